#pragma once
// Where the program runs from: an installed package or the build tree, and the switches it finds.
#include <filesystem>

namespace zelvane {

/// Whether a plain file named "debug" lies in `folder` (a folder of that name does not count).
bool debug_switch_in(const std::filesystem::path& folder);

/// The folder of the running executable, links resolved.
std::filesystem::path program_folder();

/// Whether the program runs as an installed package: `_translations` holding default.xml lies in
/// `program_folder`, as `cmake --install` lays it out.
bool is_packaged(const std::filesystem::path& program_folder);

/// The catalogue folder: `_translations` beside the executable when packaged, otherwise the
/// relative path `_translations` (under the current working directory).
std::filesystem::path locale_folder(bool frozen, const std::filesystem::path& workingdir);

}  // namespace zelvane
