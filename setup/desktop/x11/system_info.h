#pragma once
// What the X11 desktop tells about the user: the process locale and whether they are root.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "desktop/system_info.h"

namespace desktop::x11 {

/// The documents folder as `lookup` (getenv by default) reads the environment: XDG_DOCUMENTS_DIR,
/// else the XDG_DOCUMENTS_DIR line of user-dirs.dirs in $XDG_CONFIG_HOME (or $HOME/.config),
/// else $HOME; the first of these that is an existing folder, nullopt when none is.
std::optional<std::filesystem::path> documents_from_environment(
    const std::function<const char*(const char*)>& lookup);

/// SystemInfo of a Linux desktop: no UI language call, the process locale
/// (text::process_locale_name), euid 0 as admin.
class PosixSystemInfo final : public SystemInfo {
public:
    std::optional<std::uint16_t> ui_language_id() const override { return std::nullopt; }
    std::optional<std::string> process_locale() const override;
    bool is_admin() const override;
    std::optional<std::filesystem::path> documents_folder() const override;
};

}  // namespace desktop::x11
