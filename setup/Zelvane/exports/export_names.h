#pragma once
// The names of the exported files, beside the log and named like it by the time.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace zelvane::exports {

/// The file names of one export.
struct ExportNames {
    std::vector<std::string> edl;  ///< one per edit list
    std::string layout;            ///< the FCP 7 XML of the camera tracks, for EDIUS to import
    std::string cut;               ///< the FCP 7 XML of the switched cut
    std::string cuts;              ///< the CSV
};

/// The names for an export at `now` (seconds since the epoch, truncated, as in the log's name)
/// with `edl_lists` edit lists: "fcpxml_mc_cut_transfer_<seconds>.edl" for one list (none is
/// taken as one), "fcpxml_mc_cut_transfer_<seconds>_<k>.edl" for k = 1 to n when there are n > 1;
/// "fcpxml_mc_cut_transfer_<seconds>_layout.xml", "fcpxml_mc_cut_transfer_<seconds>_cut.xml" and
/// "fcpxml_mc_cut_transfer_<seconds>_cuts.csv".
ExportNames export_names(std::chrono::system_clock::time_point now, std::size_t edl_lists);

}  // namespace zelvane::exports
