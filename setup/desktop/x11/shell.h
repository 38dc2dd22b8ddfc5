#pragma once
// Opening a file with xdg-open, started directly (no shell) with the path as one argument.
#include "desktop/shell.h"

namespace desktop::x11 {

/// Shell that starts `xdg-open <absolute path>` and does not wait for the application.
class XdgShell final : public Shell {
public:
    void open(const std::filesystem::path& file) override;
};

}  // namespace desktop::x11
