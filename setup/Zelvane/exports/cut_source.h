#pragma once
// What every export needs of a cut's part: the source frames it takes from its clip, and timecode labels as
// edit lists write them.
#include <cstdint>
#include <string>
#include <string_view>

#include "Zelvane/timeline/layout.h"
#include "text/file_name.h"

namespace zelvane::exports {

/// The source frame (in the instance's own clock) that `instance` shows at timeline frame
/// `frame` (>= instance.timeline_in) of a timeline counted in `timeline`. Throws TimeValueError
/// when the arithmetic does not fit.
std::int64_t source_frame_at(const ClipInstance& instance, const FrameClock& timeline, std::int64_t frame);

/// The frame of `to` that holds the start of frame `frame` (>= 0) of `from`: the time of that
/// frame counted in `to`'s frames, rounded down. Throws TimeValueError when it does not fit.
std::int64_t frame_in_clock(std::int64_t frame, const FrameClock& from, const FrameClock& to);

/// The label of `frame` in `clock`, with ";" before the frames when the clock drops frames.
std::string edit_label(std::int64_t frame, const FrameClock& clock);

/// Whether `clock` labels its frames in drop frame.
bool is_drop_frame(const FrameClock& clock);

using text::file_name_of;

}  // namespace zelvane::exports
