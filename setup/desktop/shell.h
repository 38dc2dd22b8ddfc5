#pragma once
// Opening a file with the application the system associates with it, and a folder with its files.
#include <filesystem>
#include <vector>

namespace desktop {

class Shell {
public:
    virtual ~Shell() = default;
    /// Opens the file with its associated application (xdg-open, ShellExecuteW "open").
    /// Throws AutomationError (editor_automation.h) when the open cannot be started.
    virtual void open(const std::filesystem::path& file) = 0;
    /// Shows `folder` in the file manager with `files` (in that folder) selected where the
    /// platform can select them (Explorer); without a selection otherwise. Throws AutomationError
    /// when nothing can show the folder.
    virtual void show_in_folder(const std::filesystem::path& folder,
                                const std::vector<std::filesystem::path>& files) {
        (void)files;
        open(folder);
    }
};

}  // namespace desktop
