#pragma once
// Process-wide values, decided once by the entry.
#include <filesystem>
#include <optional>
#include <string>

namespace zelvane {

extern bool FROZEN;                          ///< running as an installed package
extern bool DEBUG;                           ///< a plain file "debug" was in the working directory
extern std::filesystem::path LOCALE_FOLDER;  ///< the catalogue folder

}  // namespace zelvane
