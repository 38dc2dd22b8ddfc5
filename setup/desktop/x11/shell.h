#pragma once
// Opening a file with xdg-open, started directly (no shell) with the path as one argument.
#include <filesystem>
#include <vector>

#include "desktop/shell.h"

namespace desktop::x11 {

/// Shell that starts `xdg-open <absolute path>` and does not wait for the application. A folder
/// is shown by xdg-open too (it cannot select files); when it gives up within a few seconds
/// (nothing on this desktop opens folders), show_in_folder says so.
class XdgShell final : public Shell {
public:
    void open(const std::filesystem::path& file) override;
    void show_in_folder(const std::filesystem::path& folder,
                        const std::vector<std::filesystem::path>& files) override;
};

}  // namespace desktop::x11
