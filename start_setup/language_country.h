#pragma once
// The entry shell's LOCALE value: the locale name without codeset or modifier.
#include <optional>
#include <string>

namespace entry {

/// "de_DE" of "de_DE.UTF-8", "de_DE@euro" or "de_DE.UTF-8@euro"; a name without either part is
/// kept whole. Absent for no locale and for a name that is nothing but codeset or modifier.
inline std::optional<std::string> language_country(std::optional<std::string> locale) {
    if (!locale) return std::nullopt;
    const std::string::size_type end = locale->find_first_of(".@");
    if (end != std::string::npos) locale->erase(end);
    if (locale->empty()) return std::nullopt;
    return locale;
}

}  // namespace entry
