#pragma once
// What Windows tells about the user: the UI language, the locale and the administrator flag.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/system_info.h"

namespace desktop::win32 {

/// SystemInfo with GetUserDefaultUILanguage, GetUserDefaultLocaleName and IsUserAnAdmin.
class Win32SystemInfo final : public SystemInfo {
public:
    std::optional<std::uint16_t> ui_language_id() const override;
    std::optional<std::string> process_locale() const override;
    bool is_admin() const override;
    std::optional<std::filesystem::path> documents_folder() const override;
};

}  // namespace desktop::win32
