#pragma once
// Where the catalogue learns the user's language, a seam so that tests can give it one.
#include <cstdint>
#include <optional>
#include <string>

namespace translator {

class LocaleProbe {
public:
    virtual ~LocaleProbe() = default;

    /// The user's UI language as a Windows language identifier (0x0407 for German, Germany);
    /// nullopt where the platform has no such call or the call fails.
    virtual std::optional<std::uint16_t> ui_language_id() const = 0;

    /// The process default locale name ("de_DE", "de_DE.UTF-8"); nullopt when there is none
    /// (an unset locale, "C" or "POSIX").
    virtual std::optional<std::string> process_locale() const = 0;
};

}  // namespace translator
