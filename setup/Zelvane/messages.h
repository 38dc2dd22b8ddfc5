#pragma once
// The message lookup `_`: key → display text of the current language. Start-up binds it to the
// catalogue's gettext; unbound, it answers every key with the key itself. Callers fill values in
// themselves (text::format_positional / format_named).
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace zelvane {

/// A lookup function; `where` is the line that asked.
using MessageLookup = std::function<std::string(std::string_view key, const std::source_location& where)>;

/// Binds `_` to `lookup` (an empty function unbinds it).
void bind_message_lookup(MessageLookup lookup);

/// The display text of `key`.
std::string _(std::string_view key, const std::source_location& where = std::source_location::current());

}  // namespace zelvane
