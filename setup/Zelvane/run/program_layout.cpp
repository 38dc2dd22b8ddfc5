// The packaged-or-build-tree decision and the debug switch.
#include "program_layout.h"

#include <system_error>

#include "desktop/executable_path.h"

namespace zelvane {

// The error_code overload never throws: a missing or unreadable path, or one that is not a regular
// file, just gives false.
bool debug_switch_in(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / "debug", error);
}

std::filesystem::path program_folder() {
    return desktop::executable_path().parent_path();
}

bool is_packaged(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / "_translations" / "default.xml", error);
}

// When not frozen, workingdir is ignored and the relative path resolves against the current
// directory at the time it is used.
std::filesystem::path locale_folder(bool frozen, const std::filesystem::path& workingdir) {
    return frozen ? workingdir / "_translations" : std::filesystem::path("_translations");
}

}  // namespace zelvane
