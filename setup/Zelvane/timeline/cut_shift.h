#pragma once
// Shifting every cut of a timeline by whole frames, for recordings whose cuts came a moment late.
#include <vector>

#include "cut.h"
#include "layout.h"

namespace zelvane {

/// Moves every cut `frames` frames (negative: earlier) at the timeline's rate: the layout's cut
/// frames, and each cut's timecode label (drop-frame labels where the clock drops) and seconds.
/// `cuts` and `layout.cuts` are the same cuts in the same order. Nothing changes for a shift of 0.
/// Throws TimeValueError when a cut would start before frame 0, ProgramFault when the two
/// lists differ in length.
void shift_cuts(std::vector<Cut>& cuts, TimelineLayout& layout, int frames);

}  // namespace zelvane
