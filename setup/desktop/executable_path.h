#pragma once
// Where the running program's executable lies.
#include <filesystem>

namespace desktop {

/// The absolute path of the running executable, links resolved (/proc/self/exe on Linux,
/// GetModuleFileNameW on Windows). Throws std::system_error when the platform cannot say.
std::filesystem::path executable_path();

}  // namespace desktop
