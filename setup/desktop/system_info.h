#pragma once
// Facts about the user's system that the program reports or uses to pick its language.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    /// The user's UI language as a Windows language identifier (0x0407 for German, Germany);
    /// nullopt where the platform has no such call or the call fails.
    virtual std::optional<std::uint16_t> ui_language_id() const = 0;
    /// The process default locale name ("de_DE", "de_DE.UTF-8"); nullopt when there is none
    /// (an unset locale, "C" or "POSIX").
    virtual std::optional<std::string> process_locale() const = 0;
    /// Whether the user runs with administrator rights (IsUserAnAdmin; euid 0 on X11).
    virtual bool is_admin() const = 0;
    /// The user's documents folder, where files go when the working directory takes none
    /// (the Known Folder Documents; XDG_DOCUMENTS_DIR, else $HOME); nullopt when there is none.
    virtual std::optional<std::filesystem::path> documents_folder() const = 0;
};

}  // namespace desktop
