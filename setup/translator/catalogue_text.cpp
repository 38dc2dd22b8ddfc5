// The catalogue's small text helpers: title case, quoting, the log's dates.
#include "translator/catalogue_text.h"

#include <cstdio>
#include <optional>

#include "text/utf8_decode.h"
#include "text/utf8_encode.h"

namespace translator {
namespace {

// Simple case pairs of the scripts European language names use. upper == lower: uncased.
struct CasePair {
    char32_t upper;
    char32_t lower;
};

CasePair case_pair(char32_t c) {
    // ASCII capitals and small letters lie 0x20 apart.
    if (c >= 'A' && c <= 'Z') return {c, c + 0x20};
    if (c >= 'a' && c <= 'z') return {c - 0x20, c};
    // The same 0x20 distance holds in this block. 0xD7 and 0xF7 are left out of the ranges and
    // fall through, so each maps to itself.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return {c, c + 0x20};
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return {c - 0x20, c};
    if (c == 0xDF) return {c, c};  // sharp s: lower case without a single capital
    // The capital of 0xFF lies outside its block, at 0x178; the next line maps it back.
    if (c == 0xFF) return {0x178, c};
    if (c == 0x178) return {c, 0xFF};
    // These two pair with ASCII letters in one direction only: 0x130 lowers to 'i' and 0x131
    // uppers to 'I', while 'i' and 'I' still pair with each other.
    if (c == 0x130) return {c, 'i'};
    if (c == 0x131) return {'I', c};
    // In these ranges capitals and small letters alternate. In even_upper ranges the even code
    // point is the capital (0x100 pairs with 0x101); in odd_upper ranges the odd one is (0x139
    // pairs with 0x13A).
    bool even_upper = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (even_upper) return c % 2 == 0 ? CasePair{c, c + 1} : CasePair{c - 1, c};
    if (odd_upper) return c % 2 == 1 ? CasePair{c, c + 1} : CasePair{c - 1, c};
    // 0x3A2 is skipped, so it maps to itself.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return {c, c + 0x20};
    // 0x3C2 uppers to 0x3A3, which lowers to 0x3C3: two small letters share one capital, so a
    // round trip does not give back 0x3C2.
    if (c >= 0x3B1 && c <= 0x3C9) return {c == 0x3C2 ? 0x3A3 : c - 0x20, c};
    if (c >= 0x410 && c <= 0x42F) return {c, c + 0x20};
    if (c >= 0x430 && c <= 0x44F) return {c - 0x20, c};
    // In this block the small letters lie 0x50 above the capitals, not 0x20.
    if (c >= 0x400 && c <= 0x40F) return {c, c + 0x50};
    if (c >= 0x450 && c <= 0x45F) return {c - 0x50, c};
    return {c, c};
}

bool is_cased(char32_t c) {
    CasePair pair = case_pair(c);
    // 0xDF has no distinct capital but still counts as cased, so it keeps a run going.
    return pair.upper != pair.lower || c == 0xDF;
}

}  // namespace

std::string title_case(std::string_view text) {
    std::string result;
    bool previous_cased = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t start = at;
        const std::optional<char32_t> code = text::next_code_point(text, at);
        if (!code) {
            // A malformed byte passes through untouched.
            result += text.substr(start, at - start);
            previous_cased = false;
            continue;
        }
        const char32_t c = *code;
        CasePair pair = case_pair(c);
        // A letter is lowered when a cased character came just before it and raised otherwise. For
        // example, "deutsch-sprache" gives "Deutsch-Sprache", because '-' maps to itself and ends
        // the run. 0xDF is kept as it is in either position.
        char32_t mapped = c == 0xDF ? c : previous_cased ? pair.lower : pair.upper;
        text::append_utf8(result, mapped);
        previous_cased = is_cased(c);
    }
    return result;
}

std::string quoted_text(std::string_view text) {
    bool has_single = text.find('\'') != std::string_view::npos;
    bool has_double = text.find('"') != std::string_view::npos;
    // "it's" is put in double quotes and needs no escaping. A text holding both kinds of quote
    // gets single quotes, and its single quotes are escaped.
    char quote = has_single && !has_double ? '"' : '\'';
    std::string result(1, quote);
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == quote || c == '\\') {
            result += '\\';
            result += c;
        } else if (c == '\n') {
            result += "\\n";
        } else if (c == '\r') {
            result += "\\r";
        } else if (c == '\t') {
            result += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Five bytes hold the backslash, the 'x', two hex digits and the NUL. Bytes from 0x80
            // up reach the last branch and pass through raw, so UTF-8 text stays as it is.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            result += escaped;
        } else {
            result += c;
        }
    }
    result += quote;
    return result;
}

std::string quoted_list(const std::vector<std::string>& texts) {
    std::string result = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) result += ", ";
        result += quoted_text(texts[i]);
    }
    return result + "]";
}

std::string iso_date_utc(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    auto micros = floor<microseconds>(when);
    auto day = floor<days>(micros);
    year_month_day date{day};
    hh_mm_ss time{floor<seconds>(micros - day)};
    // This counts the microseconds past the whole second, from 0 to 999999: for 09:15:07.123456 it
    // is 123456, written as ".123456".
    long long fraction = (micros - floor<seconds>(micros)).count();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    std::string result = text;
    if (fraction != 0) {
        std::snprintf(text, sizeof text, ".%06lld", fraction);
        result += text;
    }
    return result + "+00:00";
}

bool is_blank(std::string_view text) {
    // An empty text has no non-blank character either, so it counts as blank.
    return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

}  // namespace translator
