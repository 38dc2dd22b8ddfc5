#include "system_info.h"

#include <unistd.h>

#include <cstdlib>
#include <locale>

namespace desktop::x11 {
namespace {

// A locale that names no language: the C locale in any codeset, POSIX, or nothing.
bool names_no_language(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// std::locale("").name() is "LC_CTYPE=...;LC_MESSAGES=...;..." when the categories differ.
std::string messages_part(const std::string& name) {
    const std::string key = "LC_MESSAGES=";
    std::size_t at = name.find(key);
    if (at == std::string::npos) return name;
    std::size_t end = name.find(';', at);
    return name.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

}  // namespace

std::optional<std::string> locale_from_environment(const std::function<const char*(const char*)>& lookup) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(variable);
        if (value && *value) {
            std::string name = value;
            if (names_no_language(name)) return std::nullopt;
            return name;
        }
    }
    std::string name;
    try {
        name = messages_part(std::locale("").name());
    } catch (const std::runtime_error&) {
        return std::nullopt;  // the environment names a locale the system does not have
    }
    if (names_no_language(name) || name == "*") return std::nullopt;
    return name;
}

std::optional<std::string> PosixSystemInfo::process_locale() const {
    return locale_from_environment([](const char* variable) { return std::getenv(variable); });
}

bool PosixSystemInfo::is_admin() const {
    return geteuid() == 0;
}

}  // namespace desktop::x11
