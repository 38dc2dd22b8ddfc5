#pragma once
// Process-wide values, set once during start-up.
#include <filesystem>
#include <optional>
#include <string>

namespace zelvane {

extern std::optional<std::string> LANGUAGE;  ///< the system's default locale name, reported only
extern bool FROZEN;                          ///< running as an installed package
extern std::filesystem::path WORKINGDIR;     ///< the package folder, or the program's folder
extern bool ROOT;                            ///< running with administrator rights, reported only
extern bool DEBUG;                           ///< a plain file "debug" was in the working directory
extern std::filesystem::path LOCALE_FOLDER;  ///< the catalogue folder

}  // namespace zelvane
