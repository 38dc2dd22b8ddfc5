#pragma once
// Windows language identifiers (LANGID) and their locale names.
#include <cstdint>
#include <optional>
#include <string>

namespace text {

/// The locale name of a Windows language identifier in the form language_COUNTRY
/// (0x0407 gives "de_DE", 0x0409 "en_US", 0x0416 "pt_BR"); nullopt when not in the table.
std::optional<std::string> locale_name_for_langid(std::uint16_t langid);

}  // namespace text
