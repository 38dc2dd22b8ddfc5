// The printf-style formatter of looked-up texts.
#include "text_format.h"

namespace text {
namespace {

// One piece of a parsed text: literal text, or a placeholder ("" for %s, else the name).
struct Piece {
    // True for a placeholder, whose `text` is its name ("" for %s); false for literal text.
    bool placeholder;
    std::string text;
};

// Always starts and ends with a literal piece, which can be empty: "a %s b" gives "a ", the
// placeholder "", then " b".
std::vector<Piece> parse(std::string_view text) {
    std::vector<Piece> pieces;
    std::string literal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            literal += text[i];
            continue;
        }
        // A '%' as the last character starts no placeholder.
        if (i + 1 >= text.size()) throw FormatError("incomplete format: \"" + std::string(text) + "\"");
        char next = text[i + 1];
        if (next == '%') {
            literal += '%';
            ++i;
        } else if (next == 's') {
            pieces.push_back({false, literal});
            pieces.push_back({true, ""});
            literal.clear();
            ++i;
        } else if (next == '(') {
            // The name runs to the first ')', and an 's' must follow it: "%(n)d" is refused.
            std::size_t close = text.find(')', i + 2);
            if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != 's')
                throw FormatError("unsupported named placeholder in \"" + std::string(text) + "\"");
            pieces.push_back({false, literal});
            pieces.push_back({true, std::string(text.substr(i + 2, close - i - 2))});
            literal.clear();
            // Leaves i on the 's', which the loop's ++i steps past.
            i = close + 1;
        } else {
            throw FormatError("unsupported format character '" + std::string(1, next) + "' in \"" +
                              std::string(text) + "\"");
        }
    }
    pieces.push_back({false, literal});
    return pieces;
}

}  // namespace

// `used` counts the values consumed: "%s of %s" with {"2","5"} gives "2 of 5". One value throws at
// the second %s, and three throw after the loop.
std::string format_positional(std::string_view text, const std::vector<std::string>& values) {
    std::string out;
    std::size_t used = 0;
    for (const Piece& piece : parse(text)) {
        if (!piece.placeholder) {
            out += piece.text;
        } else if (!piece.text.empty()) {
            throw FormatError("named placeholder %(" + piece.text + ")s needs named values");
        } else if (used == values.size()) {
            throw FormatError("not enough values for \"" + std::string(text) + "\"");
        } else {
            out += values[used++];
        }
    }
    if (used != values.size()) throw FormatError("not all values used by \"" + std::string(text) + "\"");
    return out;
}

// Names are only looked up, so values the text never names are allowed.
std::string format_named(std::string_view text, const NamedValues& values) {
    std::string out;
    for (const Piece& piece : parse(text)) {
        if (!piece.placeholder) {
            out += piece.text;
            continue;
        }
        // A %s in a named text is refused, so positional and named placeholders cannot be mixed.
        if (piece.text.empty()) throw FormatError("positional %s in a text filled with named values");
        auto found = values.find(piece.text);
        if (found == values.end()) throw FormatError("no value named \"" + piece.text + "\"");
        out += found->second;
    }
    return out;
}

// Rebuilds each placeholder as written: the name "count" gives "%(count)s". A "%%" gives nothing,
// because parse folded it into a literal.
std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> found;
    for (const Piece& piece : parse(text))
        if (piece.placeholder) found.push_back(piece.text.empty() ? "%s" : "%(" + piece.text + ")s");
    return found;
}

}  // namespace text
