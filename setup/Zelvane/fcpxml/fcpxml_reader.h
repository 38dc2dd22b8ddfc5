#pragma once
// Finding and reading the recorder's FCPXML file: the folder's file, its formats, assets, angles
// and cuts, checked before anything reaches the editor.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Zelvane/timeline/timecode.h"
#include "Zelvane/timeline/timeline.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "fcpxml_scan.h"
#include "preparation_facts.h"
#include "text/error.h"

namespace zelvane {

/// The largest FCPXML file the reader opens.
inline constexpr std::uint64_t max_fcpxml_bytes = 256ull * 1024 * 1024;

/// The most angles a multicam may have: Final Cut Pro's own limit.
inline constexpr std::size_t max_angles = 64;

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
    PreparationFacts prompt;                   ///< with the layout and the warnings
    std::string cuts_path;                     ///< the element path of the timeline's mc-clips
};

/// The timelines of the file that yield cuts, in the order a chooser lists them (the first is
/// the one to preselect). Throws UnusableFile when there is none.
std::vector<TimelineCandidate> candidates(const FcpxmlFacts& facts);

/// Reads candidate `index` of candidates(facts): chooses the form, checks every cut (time,
/// camera, keypad digit), lays out the clips and gathers what the prompt tells, warnings
/// included. Throws UnusableFile for the first problem found.
MulticamReading read_candidate(const FcpxmlFacts& facts, std::size_t index);
/// The same for facts the caller has no further use for: the cut records are moved out of them.
MulticamReading read_candidate(FcpxmlFacts&& facts, std::size_t index);
/// The same for `candidate`, one of candidates(facts), without flattening it again.
MulticamReading read_candidate(FcpxmlFacts&& facts, TimelineCandidate&& candidate);

/// read_candidate(facts, 0): the first timeline, for a caller that leaves no choice.
MulticamReading read_multicam(const FcpxmlFacts& facts);

}  // namespace zelvane
