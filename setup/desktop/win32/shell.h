#pragma once
// Opening a file with its associated application through the shell.
#include <filesystem>

#include "desktop/shell.h"

namespace desktop::win32 {

/// Shell with ShellExecuteW "open".
class Win32Shell final : public Shell {
public:
    void open(const std::filesystem::path& file) override;
};

}  // namespace desktop::win32
