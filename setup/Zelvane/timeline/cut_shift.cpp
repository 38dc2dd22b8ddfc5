// Shifting every cut of a timeline by whole frames.
#include "cut_shift.h"

#include <stdexcept>
#include <string>

namespace zelvane {

void shift_cuts(std::vector<Cut>& cuts, TimelineLayout& layout, int frames) {
    if (frames == 0) return;
    // Every cut first, so that a refused shift leaves both lists as they were.
    const auto refuse_early = [frames](std::int64_t frame) {
        if (frame + frames < 0)
            throw TimeValueError("a shift of " + std::to_string(frames) +
                                 " frames moves a cut before frame 0");
    };
    for (const Cut& cut : cuts) refuse_early(cut.frame);
    for (const TimelineCut& cut : layout.cuts) refuse_early(cut.frame);
    for (Cut& cut : cuts) cut.frame += frames;
    for (TimelineCut& cut : layout.cuts) {
        // The picture shown at the new start is the multicam's frame that far away too, so the
        // segments stay as they are.
        cut.frame += frames;
        cut.end_frame += frames;
        cut.multicam_frame += frames;
    }
}

}  // namespace zelvane
