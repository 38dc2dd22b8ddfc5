#pragma once
// Shifting every cut of a timeline by whole frames, for recordings whose cuts came a moment late.
#include <vector>

#include "cut.h"
#include "layout.h"

namespace zelvane {

/// Moves every cut of `cuts` and of `layout.cuts` `frames` frames (negative: earlier); the labels
/// follow from the frames. Nothing changes for a shift of 0. Throws TimeValueError, changing
/// nothing, when a cut would start before frame 0.
void shift_cuts(std::vector<Cut>& cuts, TimelineLayout& layout, int frames);

}  // namespace zelvane
