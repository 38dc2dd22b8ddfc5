#pragma once
// Opening a file with its associated application through the shell.
#include <filesystem>
#include <vector>

#include "desktop/shell.h"

namespace desktop::win32 {

/// Shell with ShellExecuteW "open".
class Win32Shell final : public Shell {
public:
    void open(const std::filesystem::path& file) override;
    void show_in_folder(const std::filesystem::path& folder,
                        const std::vector<std::filesystem::path>& files) override;
};

}  // namespace desktop::win32
