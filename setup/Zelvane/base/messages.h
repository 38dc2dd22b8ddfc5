#pragma once
// The message lookup `_`: key → display text of the current language. Start-up binds it to the
// catalogue's gettext; unbound, it answers every key with the key itself. Callers fill values in
// themselves, through fill_named() or fill_positional() so that a text whose placeholders do not fit names
// its key.
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_format.h"

namespace zelvane {

/// A lookup function; `where` is the line that asked.
using MessageLookup = std::function<std::string(std::string_view key, const std::source_location& where)>;

/// Binds `_` to `lookup` (an empty function unbinds it).
void bind_message_lookup(MessageLookup lookup);

/// The display text of `key`.
std::string _(std::string_view key, const std::source_location& where = std::source_location::current());

/// The catalogue's text of `key` has placeholders that do not fit the values the program fills in:
/// a fault of the catalogue files, not of what the user chose.
struct CatalogueTextFault : text::FormatError {
    CatalogueTextFault(std::string key_, const std::string& problem_);
    std::string key;      ///< the key whose text does not fit
    std::string problem;  ///< what does not fit, as the formatter says it
};

/// _(key) with its "%(name)s" placeholders filled in. Throws CatalogueTextFault naming the key.
std::string fill_named(std::string_view key, const text::NamedValues& values,
                       const std::source_location& where = std::source_location::current());

/// _(key) with its "%s" placeholders filled in order. Throws CatalogueTextFault naming the key.
std::string fill_positional(std::string_view key, const std::vector<std::string>& values,
                            const std::source_location& where = std::source_location::current());

/// What the user is told about `fault`: which text is broken and what to do, in their language
/// unless that text is broken too.
std::string catalogue_fault_message(const CatalogueTextFault& fault);

}  // namespace zelvane
