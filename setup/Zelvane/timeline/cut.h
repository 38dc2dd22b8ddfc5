#pragma once
// One cut of the timeline as the reader has checked it, as the keying and the log take it.
#include <string>

namespace zelvane {

/// One cut as the reader has checked it: what the keying types and switches to.
struct Cut {
    std::string tc;        ///< the cut's timecode text, HH:MM:SS:FF
    int camera = 0;        ///< the camera live from the cut on, 1..9
    double seconds = 0.0;  ///< the cut's time in seconds, for the console trace
    double fps = 0.0;      ///< the timeline's frame rate, for the console trace

    friend bool operator==(const Cut&, const Cut&) = default;
};

}  // namespace zelvane
