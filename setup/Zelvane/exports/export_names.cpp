// File names of the exports.
#include "export_names.h"

namespace zelvane::exports {

ExportNames export_names(std::chrono::system_clock::time_point now, std::size_t edl_lists) {
    // The stem uses whole seconds since the clock's epoch, so two exports in the same second get
    // the same names.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    const std::string stem = "fcpxml_mc_cut_transfer_" + std::to_string(seconds);
    ExportNames names;
    // Zero or one list gets the plain ".edl" name. Several lists get "_1.edl", "_2.edl" and so on,
    // in the order edl_lists returns them.
    if (edl_lists <= 1) {
        names.edl.push_back(stem + ".edl");
    } else {
        for (std::size_t k = 1; k <= edl_lists; ++k)
            names.edl.push_back(stem + "_" + std::to_string(k) + ".edl");
    }
    names.layout = stem + "_layout.xml";
    names.cut = stem + "_cut.xml";
    names.cuts = stem + "_cuts.csv";
    return names;
}

}  // namespace zelvane::exports
