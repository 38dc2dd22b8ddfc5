#pragma once
// Finding and reading the recorder's FCPXML file: the folder's file, its formats, assets, angles
// and cuts, checked before anything reaches the editor.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "edius_shogun.h"
#include "fcpxml_scan.h"
#include "project_prompt.h"
#include "text/error.h"
#include "timecode.h"

namespace zelvane {

/// The largest FCPXML file the reader opens.
inline constexpr std::uint64_t max_fcpxml_bytes = 256ull * 1024 * 1024;

/// A multicam file that cannot be used. `text` says what is wrong in the user's language (the
/// cut and its timecode where one is at fault); what() is the technical detail.
struct UnusableFile : Failure {
    UnusableFile(std::string text_, const std::string& detail) : Failure(detail), text(std::move(text_)) {}
    std::string text;
};

/// Everything the reader makes of a multicam file.
struct MulticamReading {
    bool editors_form = false;  ///< cuts named after the multicam, camera from the live video angle
    FrameDuration frame;
    TimecodeFormat timecode_format = TimecodeFormat::ndf;
    std::vector<AttributeRecord> cut_records;  ///< the timeline's mc-clips, in document order
    AngleNumbers numbering;                    ///< angle name → camera number
    std::vector<Cut> cuts;                     ///< every cut, checked
    PreparationFacts prompt;
};

/// Chooses the form, checks every cut (time, camera, keypad digit) and gathers what the prompt
/// tells. Throws UnusableFile for the first problem found.
MulticamReading read_multicam(FcpxmlFacts facts);

}  // namespace zelvane
