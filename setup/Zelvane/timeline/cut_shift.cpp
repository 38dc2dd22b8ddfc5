// Shifting every cut of a timeline by whole frames.
#include "cut_shift.h"

#include <stdexcept>
#include <string>

#include "timecode.h"

namespace zelvane {

void shift_cuts(std::vector<Cut>& cuts, TimelineLayout& layout, int frames) {
    if (frames == 0) return;
    if (cuts.size() != layout.cuts.size())
        throw ProgramFault("the layout has " + std::to_string(layout.cuts.size()) + " cuts, the list " +
                           std::to_string(cuts.size()));
    const std::int64_t rate = layout.clock.frame.nominal_rate();
    // Every label first, so that a refused shift leaves both lists as they were.
    std::vector<std::string> labels;
    labels.reserve(cuts.size());
    for (const TimelineCut& cut : layout.cuts) {
        if (cut.frame + frames < 0)
            throw TimeValueError("a shift of " + std::to_string(frames) +
                                 " frames moves a cut before frame 0");
        labels.push_back(frame_label(cut.frame + frames, rate, layout.clock.format));
    }
    const double seconds = static_cast<double>(frames) * static_cast<double>(layout.clock.frame.num) /
                           static_cast<double>(layout.clock.frame.den);
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        TimelineCut& cut = layout.cuts[i];
        // The picture shown at the new start is the multicam's frame that far away too, so the
        // segments stay as they are.
        cut.frame += frames;
        cut.end_frame += frames;
        cut.multicam_frame += frames;
        cuts[i].tc = std::move(labels[i]);
        cuts[i].seconds += seconds;
    }
}

}  // namespace zelvane
