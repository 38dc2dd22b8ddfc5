#pragma once
// What the user should know before pressing OK: one line each, from the layout alone.
#include <string>
#include <vector>

#include "layout.h"

namespace zelvane {

/// The warnings of `layout`, in this order: cuts out of time order, live angles without a picture,
/// parts of cuts where the live camera shows no picture, cuts before the start timecode, more than one
/// segment, the cameras EDIUS's multicam must show, sound from another angle than the picture.
std::vector<std::string> prompt_warnings(const TimelineLayout& layout);

/// For each segment of `layout` (index segment - 1), the number it is shown with: a segment that
/// continues the one before seamlessly (it starts where that one ends and shows the multicam at
/// the same offset; only the excerpt differs) shares its number. Numbers count from 1.
std::vector<std::size_t> shown_segments(const TimelineLayout& layout);

/// The label of `frame` in `clock`, with ";" before the frames where frames are dropped.
std::string shown_timecode(std::int64_t frame, const FrameClock& clock);

}  // namespace zelvane
