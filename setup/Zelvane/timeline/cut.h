#pragma once
// One cut of the timeline as the reader has checked it, as the keying and the log take it.
#include <cstdint>
#include <string>

#include "layout.h"
#include "moment.h"
#include "timecode.h"

namespace zelvane {

/// One cut as the reader has checked it: what the keying types and switches to. Its labels are
/// made from its frame where they are shown, keyed, logged or written.
struct Cut {
    std::int64_t frame = 0;  ///< the timeline frame it starts on, the start timecode included
    int camera = 0;          ///< the camera live from the cut on, 1..9
    FrameClock clock;        ///< the timeline's frame duration and labels

    /// Its timecode label HH:MM:SS:FF as the keypad types it (":" before the frames throughout).
    std::string tc() const { return frame_label(frame, clock.frame.nominal_rate(), clock.format); }
    /// Its time in seconds, for the console trace.
    double seconds() const {
        return static_cast<double>(frame) * static_cast<double>(clock.frame.num) /
               static_cast<double>(clock.frame.den);
    }
    /// The timeline's frame rate, for the console trace.
    double fps() const { return clock.frame.rate(); }

    /// Equal cuts start on one frame, on one camera, of clocks with the same frame duration (100/2500
    /// is 1/25) and labels.
    friend bool operator==(const Cut& a, const Cut& b) {
        return a.frame == b.frame && a.camera == b.camera && a.clock.format == b.clock.format &&
               WideInt{a.clock.frame.num} * b.clock.frame.den ==
                   WideInt{b.clock.frame.num} * a.clock.frame.den;
    }
};

}  // namespace zelvane
