// The process default locale: the locale variables first, then what the C++ library makes of them.
#include "process_locale.h"

#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string_view>

namespace text {
namespace {

bool names_no_language(std::string_view name) {
    return name.empty() || name == "C" || name == "POSIX" || name == "*" || name.starts_with("C.") ||
           name.starts_with("C@");
}

// The LC_MESSAGES part of a mixed locale name; any other name whole. Messages are what the
// language is chosen for.
std::string messages_part(const std::string& name) {
    constexpr std::string_view key = "LC_MESSAGES=";
    const std::size_t at = name.find(key);
    if (at == std::string::npos) return name;
    const std::size_t start = at + key.size();
    const std::size_t end = name.find(';', start);
    return name.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::optional<std::string> process_locale_name(const EnvironmentLookup& lookup,
                                               const SystemLocaleName& system_locale) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(variable);
        if (value != nullptr && *value != '\0') {
            if (names_no_language(value)) return std::nullopt;
            return std::string(value);
        }
    }
    const std::optional<std::string> system = system_locale();
    if (!system) return std::nullopt;
    std::string name = messages_part(*system);
    // A mixed name without a messages part has no single answer.
    if (names_no_language(name) || name.find('=') != std::string::npos) return std::nullopt;
    return name;
}

std::string language_part(std::string_view locale_name) {
    return std::string(locale_name.substr(0, locale_name.find_first_of("_.@")));
}

std::optional<std::string> process_locale_name() {
    return process_locale_name([](const char* variable) { return std::getenv(variable); },
                               []() -> std::optional<std::string> {
                                   try {
                                       return std::locale("").name();
                                   } catch (const std::runtime_error&) {
                                       return std::nullopt;  // a locale the system does not have
                                   }
                               });
}

}  // namespace text
