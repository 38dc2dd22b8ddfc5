// The message lookup `_` and its binding.
#include "messages.h"

namespace zelvane {
namespace {

MessageLookup& bound_lookup() {
    static MessageLookup lookup;
    return lookup;
}

}  // namespace

void bind_message_lookup(MessageLookup lookup) { bound_lookup() = std::move(lookup); }

std::string _(std::string_view key, const std::source_location& where) {
    const MessageLookup& lookup = bound_lookup();
    return lookup ? lookup(key, where) : std::string(key);
}

}  // namespace zelvane
