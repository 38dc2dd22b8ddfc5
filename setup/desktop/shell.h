#pragma once
// Opening a file with the application the system associates with it.
#include <filesystem>

namespace desktop {

class Shell {
public:
    virtual ~Shell() = default;
    /// Opens the file with its associated application (xdg-open, ShellExecuteW "open").
    /// Throws AutomationError (editor_automation.h) when the open cannot be started.
    virtual void open(const std::filesystem::path& file) = 0;
};

}  // namespace desktop
