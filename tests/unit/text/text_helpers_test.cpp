// ASCII letter case, the trimming of message ends and the start of a long value in a message.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "text/ascii_case.h"
#include "text/character_references.h"
#include "text/shortened.h"
#include "text/trim.h"
#include "text/utf8_decode.h"
#include "text/utf8_encode.h"

namespace {

TEST(AsciiCase, ChangesOnlyAsciiLetters) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"Shoot.FCPXML", "shoot.fcpxml", "SHOOT.FCPXML"},
        {"vk_Numpad7", "vk_numpad7", "VK_NUMPAD7"},
        // UTF-8 bytes pass unchanged, whatever a C locale would make of them.
        {"K\xc3\xb6ln \xc3\x84", "k\xc3\xb6ln \xc3\x84", "K\xc3\xb6LN \xc3\x84"},
        {"@[`{", "@[`{", "@[`{"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::ascii_lower(c.text), c.lower) << c.text;
        EXPECT_EQ(text::ascii_upper(c.text), c.upper) << c.text;
    }
}

TEST(AsciiCase, IgnoresTheCLocale) {
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    // A Latin-1 locale would make 0xE4 a letter; where none is installed this still holds.
    std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1");
    EXPECT_EQ(text::ascii_upper("\xe4x"), "\xe4X");
    std::setlocale(LC_CTYPE, before.c_str());
}

TEST(TrimmedEnd, DropsOnlyTrailingCharactersOfTheSet) {
    EXPECT_EQ(text::trimmed_end("Access is denied.\r\n"), "Access is denied.");
    EXPECT_EQ(text::trimmed_end("Access is denied.\r\n", "\r\n ."), "Access is denied");
    EXPECT_EQ(text::trimmed_end(" \n inner \n text\n \n"), " \n inner \n text");
    EXPECT_EQ(text::trimmed_end("\r\n \n"), "");
    EXPECT_EQ(text::trimmed_end("kept"), "kept");
}

TEST(Shortened, KeepsTheFirst64BytesWithoutSplittingACharacter) {
    const std::string a64(64, 'a');
    struct Case {
        std::string value;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"7205/25s", "7205/25s"},
        {a64, a64},
        {a64 + "b", a64 + "..."},
        {std::string(200, '1'), std::string(64, '1') + "..."},
        // A two-byte letter across the limit goes whole into the cut; one that ends at it stays.
        {std::string(63, 'a') + "\xc3\xb6" + "x", std::string(63, 'a') + "..."},
        {std::string(62, 'a') + "\xc3\xb6" + "x", std::string(62, 'a') + "\xc3\xb6" + "..."},
        {std::string(62, 'a') + "\xf0\x9f\x8e\xac", std::string(62, 'a') + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(text::shortened(c.value), c.shown) << c.value.size() << " bytes";
}

// What libxml2 hands over of an attribute, and the text the file means by it.
TEST(CharacterReferences, AreDecodedOnceFromTheLeft) {
    const struct {
        const char* given;
        const char* decoded;
    } cases[] = {
        {"Tom &#38; Jerry", "Tom & Jerry"},
        {"&#38;#38;", "&#38;"},  // the file wrote "&amp;#38;": the text "&#38;"
        {"&#38;amp;", "&amp;"},
        {"Zo&#235; &#xE4;&#xe4; &#x1F3AC;", "Zo\xc3\xab \xc3\xa4\xc3\xa4 \xf0\x9f\x8e\xac"},
        {"&#60;1&#62; &#34;q&#34; &#39;", "<1> \"q\" '"},
        {"no references", "no references"},
        {"", ""},
        // No character XML allows, or no reference at all: as written.
        {"&#0; &#xD800; &#x110000; &#99999999999;", "&#0; &#xD800; &#x110000; &#99999999999;"},
        {"& &# &#; &#x; &#12 &#1a; &#X41; &amp;", "& &# &#; &#x; &#12 &#1a; &#X41; &amp;"},
        {"end &", "end &"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::decode_character_references(c.given), c.decoded) << c.given;
}

// The one decoder: a well-formed sequence is one code point; anything else is one byte refused,
// so that the caller can go on at the next byte.
TEST(Utf8Decode, ReadsWellFormedSequencesAndRefusesOneByteOfAnythingElse) {
    const struct {
        const char* bytes;
        std::optional<char32_t> code;
        std::size_t used;
    } cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9", U'\u00E9', 2},
        {"\xE2\x82\xAC", U'\u20AC', 3},
        {"\xF0\x9F\x8E\xAC", U'\U0001F3AC', 4},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"\xC0\xAF", std::nullopt, 1},          // overlong "/"
        {"\xE0\x80\xAF", std::nullopt, 1},      // overlong "/"
        {"\xF0\x80\x80\xAF", std::nullopt, 1},  // overlong "/"
        {"\xED\xA0\x80", std::nullopt, 1},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt, 1},  // beyond U+10FFFF
        {"\xE2\x82", std::nullopt, 1},          // cut short
        {"\xE2\x28\xA1", std::nullopt, 1},      // a byte that does not continue it
        {"\x80", std::nullopt, 1},              // a continuation byte alone
        {"\xF8\x88\x80\x80\x80", std::nullopt, 1},
    };
    for (const auto& c : cases) {
        std::size_t at = 0;
        EXPECT_EQ(text::next_code_point(c.bytes, at), c.code) << c.bytes;
        EXPECT_EQ(at, c.used) << c.bytes;
    }
}

TEST(Utf8Decode, EveryScalarValueRoundTripsThroughTheEncoder) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        std::string bytes;
        text::append_utf8(bytes, code);
        std::size_t at = 0;
        ASSERT_EQ(text::next_code_point(bytes, at), code);
        ASSERT_EQ(at, bytes.size());
    }
}

}  // namespace
