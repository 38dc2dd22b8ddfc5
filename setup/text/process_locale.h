#pragma once
// The process default locale as the environment names it, for the catalogue's language guess and
// the entry shell's LOCALE line, and the language part of a locale name.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace text {

/// Reads one environment variable; nullptr when it is not set (getenv, or a table in tests).
using EnvironmentLookup = std::function<const char*(const char*)>;

/// The locale the C++ library makes of the environment (std::locale("").name()); nullopt when it
/// refuses it.
using SystemLocaleName = std::function<std::optional<std::string>()>;

/// The process default locale name ("de_DE", "de_DE.UTF-8"): the first of LC_ALL, LC_MESSAGES and
/// LANG that is set and not empty, else `system_locale`, of which a mixed name
/// ("LC_CTYPE=...;LC_MESSAGES=...;...") gives its LC_MESSAGES part. nullopt for a name that names
/// no language: empty, "C", "POSIX", "C.<codeset>", "C@<modifier>" and "*" (an unnamed locale).
std::optional<std::string> process_locale_name(const EnvironmentLookup& lookup,
                                               const SystemLocaleName& system_locale);

/// process_locale_name() with getenv and std::locale("").
std::optional<std::string> process_locale_name();

/// The language part of a locale name, before any territory, codeset or modifier: "de_DE.UTF-8"
/// and "de@euro" give "de"; "" for a name that starts with one of them.
std::string language_part(std::string_view locale_name);

}  // namespace text
