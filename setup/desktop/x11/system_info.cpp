// The user's locale, documents folder and root flag, read from the environment.
#include "system_info.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "text/process_locale.h"

namespace desktop::x11 {
namespace {

// The value of `name` in user-dirs.dirs: NAME="$HOME/Documents" or NAME="/abs/path".
std::optional<std::string> user_dirs_value(const std::filesystem::path& file, const std::string& name,
                                           const char* home) {
    // Reads line by line and stops at the first line of the form NAME="..."; a missing or
    // unreadable file gives no lines and so nullopt.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The size check keeps the closing quote apart from the opening one: XDG_DOCUMENTS_DIR=""
        // is 20 characters, 17 + 3, and yields an empty value that is refused below.
        if (line.rfind(name + "=\"", 0) != 0 || line.size() < name.size() + 3 || line.back() != '"') continue;
        // Strips NAME=" and the closing quote: for XDG_DOCUMENTS_DIR="/d" (22 characters) it takes
        // 2 characters from position 19, which gives /d.
        std::string value = line.substr(name.size() + 2, line.size() - name.size() - 3);
        if (value.rfind("$HOME", 0) == 0) {
            if (!home) return std::nullopt;
            // With HOME=/home/u, $HOME/Documents becomes /home/u/Documents; substr(5) drops
            // exactly the five characters of $HOME.
            value = home + value.substr(5);
        }
        // The first matching line decides even when it is refused here, and later lines are never
        // tried.
        if (value.empty() || value.front() != '/') return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> documents_from_environment(
    const std::function<const char*(const char*)>& lookup) {
    const char* home = lookup("HOME");
    // An empty HOME counts as unset, so it neither builds the config path nor becomes a candidate.
    if (home && !*home) home = nullptr;
    std::vector<std::filesystem::path> candidates;
    if (const char* documents = lookup("XDG_DOCUMENTS_DIR"); documents && *documents)
        candidates.emplace_back(documents);
    std::filesystem::path config;
    if (const char* value = lookup("XDG_CONFIG_HOME"); value && *value)
        config = value;
    else if (home)
        config = std::filesystem::path(home) / ".config";
    if (!config.empty())
        if (auto value = user_dirs_value(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR", home))
            candidates.emplace_back(*value);
    if (home) candidates.emplace_back(home);
    // Candidates are tried in the order they were added; a relative path, a path that is not a
    // directory and a filesystem error are all skipped.
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (candidate.is_absolute() && std::filesystem::is_directory(candidate, error)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> PosixSystemInfo::process_locale() const {
    return text::process_locale_name();
}

std::optional<std::filesystem::path> PosixSystemInfo::documents_folder() const {
    return documents_from_environment([](const char* variable) { return std::getenv(variable); });
}

bool PosixSystemInfo::is_admin() const {
    // The effective user id is tested, so a set-uid root process counts as admin.
    return geteuid() == 0;
}

}  // namespace desktop::x11
