#pragma once
// What the X11 desktop tells about the user: the process locale and whether they are root.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "desktop/system_info.h"

namespace desktop::x11 {

/// The locale name that LC_ALL, LC_MESSAGES or LANG (the first one set and not empty) or else
/// std::locale("") gives, as `lookup` (getenv by default) reads the variables; nullopt for C,
/// C.<codeset>, POSIX and an empty name.
std::optional<std::string> locale_from_environment(const std::function<const char*(const char*)>& lookup);

/// The documents folder as `lookup` (getenv by default) reads the environment: XDG_DOCUMENTS_DIR,
/// else the XDG_DOCUMENTS_DIR line of user-dirs.dirs in $XDG_CONFIG_HOME (or $HOME/.config),
/// else $HOME; the first of these that is an existing folder, nullopt when none is.
std::optional<std::filesystem::path> documents_from_environment(
    const std::function<const char*(const char*)>& lookup);

/// SystemInfo of a Linux desktop: no UI language call, the process locale, euid 0 as admin.
class PosixSystemInfo final : public SystemInfo {
public:
    std::optional<std::uint16_t> ui_language_id() const override { return std::nullopt; }
    std::optional<std::string> process_locale() const override;
    bool is_admin() const override;
    std::optional<std::filesystem::path> documents_folder() const override;
};

}  // namespace desktop::x11
