// The message lookup `_`, its binding, and the filling of looked-up texts.
#include "messages.h"

namespace zelvane {
namespace {

// A function-local static avoids the order of static initialisation. It starts as an empty
// function, so `_` returns keys unchanged until something is bound.
MessageLookup& bound_lookup() {
    static MessageLookup lookup;
    return lookup;
}

}  // namespace

void bind_message_lookup(MessageLookup lookup) {
    bound_lookup() = std::move(lookup);
}

// Unbound, "Finished" comes back as "Finished".
std::string _(std::string_view key, const std::source_location& where) {
    const MessageLookup& lookup = bound_lookup();
    return lookup ? lookup(key, where) : std::string(key);
}

// The base is built before the members, so key_ is still intact when it is concatenated, and is
// only moved afterwards.
CatalogueTextFault::CatalogueTextFault(std::string key_, const std::string& problem_)
    : text::FormatError("the catalogue text of \"" + key_ + "\" does not fit: " + problem_),
      key(std::move(key_)),
      problem(problem_) {}

// A FormatError from the formatter is rethrown as CatalogueTextFault carrying the key.
// fill_positional does the same.
std::string fill_named(std::string_view key, const text::NamedValues& values,
                       const std::source_location& where) {
    try {
        return text::format_named(_(key, where), values);
    } catch (const text::FormatError& failure) {
        throw CatalogueTextFault(std::string(key), failure.what());
    }
}

std::string fill_positional(std::string_view key, const std::vector<std::string>& values,
                            const std::source_location& where) {
    try {
        return text::format_positional(_(key, where), values);
    } catch (const text::FormatError& failure) {
        throw CatalogueTextFault(std::string(key), failure.what());
    }
}

// The catalogue text for this message may itself be broken. In that case the fixed English text
// below, with the same two placeholders, is used instead.
std::string catalogue_fault_message(const CatalogueTextFault& fault) {
    const text::NamedValues values{{"key", fault.key}, {"problem", fault.problem}};
    try {
        return fill_named("CATALOGUE_TEXT_MSG", values);
    } catch (const CatalogueTextFault&) {
        // The message about broken texts is broken itself: say it in the program's own words.
        return text::format_named(
            "The text \"%(key)s\" of the message catalogue does not fit this version of the tool "
            "(%(problem)s).\n\nPlease correct it in the tool's _translations folder, or install the tool "
            "again.",
            values);
    }
}

}  // namespace zelvane
