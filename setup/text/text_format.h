#pragma once
// printf-style filling of looked-up texts: "%s" takes the positional values in order,
// "%(name)s" a named value, "%%" is a percent sign. A text whose placeholders do not match
// the values given is a FormatError: too few or too many positional values, an unknown name,
// a "%" followed by anything else, or positional and named placeholders mixed. Named values
// that the text does not use are allowed, as a catalogue text may leave one out.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace text {

/// Named values for "%(name)s" placeholders, already written as text.
using NamedValues = std::map<std::string, std::string, std::less<>>;

/// The placeholders of a text do not match the values given.
struct FormatError : zelvane::Failure {
    using zelvane::Failure::Failure;
};

/// `text` with every "%s" replaced by the next of `values` and every "%%" by "%".
std::string format_positional(std::string_view text, const std::vector<std::string>& values);

/// `text` with every "%(name)s" replaced by `values[name]` and every "%%" by "%".
std::string format_named(std::string_view text, const NamedValues& values);

/// The placeholders of `text` in order, each as written ("%s", "%(count)s"); "%%" is none.
/// Throws FormatError for a "%" that starts no valid placeholder.
std::vector<std::string> placeholders(std::string_view text);

}  // namespace text
