#pragma once
// What the preparation prompt tells the user, as the reader finds it in the file.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Zelvane/timeline/layout.h"
#include "Zelvane/timeline/timecode.h"

namespace zelvane {

/// One angle line of the preparation prompt.
struct AngleLine {
    int camera = 0;
    std::string angle;                ///< the angle's name
    std::optional<std::string> clip;  ///< the clip's media as a local path; absent when none is found
};

/// What the preparation prompt tells the user, as the reader found it.
struct PreparationFacts {
    std::optional<std::string> format_name;  ///< the timeline format's name, for the hint
    std::string timeline;                    ///< the timeline's (project's) name
    FrameDuration frame;
    TimecodeFormat timecode_format = TimecodeFormat::ndf;
    std::string timecode_start;
    std::vector<AngleLine> angles;  ///< by camera (the prompt shows them by camera in any case)
    std::size_t cut_count = 0;
    std::string first_cut, last_cut;    ///< timecodes of the first and the last cut
    std::vector<int> cameras;           ///< the cameras the cuts use, ascending
    std::size_t not_transferred = 0;    ///< mc-clips of the file that are not the timeline's cuts
    TimelineLayout layout;              ///< the cuts and every camera clip where it goes
    std::vector<std::string> warnings;  ///< one line each, shown before OK
};

}  // namespace zelvane
