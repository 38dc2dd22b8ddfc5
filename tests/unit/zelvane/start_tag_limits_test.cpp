// The start-tag watch: what counts as a start tag, its length and its attributes, in every
// encoding it reads and however the document is cut into chunks.
#include "Zelvane/fcpxml/start_tag_limits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvane {
namespace {

// Builds `count` attributes, each led by a space so the text can follow a tag name directly:
// `count` 2 gives " a0='0' a1='1'".
std::string attributes(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    return text;
}

// The document whole, then split at every chunk size from 1 to 7 bytes: all give one answer.
std::optional<TagTooLarge> watch(const std::string& document) {
    // The whole document goes in one call, and its answer is the reference that every split below
    // must match.
    StartTagLimits whole;
    const std::optional<TagTooLarge> found = whole.feed(document);
    for (std::size_t size = 1; size <= 7; ++size) {
        StartTagLimits split;
        std::optional<TagTooLarge> split_found;
        // Feeding stops at the first finding, so later chunks are never fed, and the last chunk
        // may be short: 10 bytes at size 4 are fed as 4, 4 and 2.
        for (std::size_t at = 0; at < document.size() && !split_found; at += size)
            split_found = split.feed(std::string_view(document).substr(at, size));
        EXPECT_EQ(split_found.has_value(), found.has_value()) << "chunks of " << size;
        // Kind and line are compared only when both feeds found something; a mismatch in presence
        // is already reported above.
        if (split_found && found) {
            EXPECT_EQ(split_found->kind, found->kind) << "chunks of " << size;
            EXPECT_EQ(split_found->line, found->line) << "chunks of " << size;
        }
    }
    return found;
}

std::string utf16(const std::string& ascii, bool big_endian) {
    // Each ASCII character becomes two bytes with a zero byte on the side the mark gives, so only
    // ASCII input yields valid UTF-16.
    std::string wide = big_endian ? "\xfe\xff" : "\xff\xfe";
    for (char c : ascii) wide += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    return wide;
}

std::string utf32le(const std::string& ascii) {
    // The explicit length of 4 keeps the two zero bytes, which a plain C string would end at.
    std::string wide("\xff\xfe\0\0", 4);
    for (char c : ascii) wide += std::string{c, '\0', '\0', '\0'};
    return wide;
}

using Kind = TagTooLarge::Kind;

struct Case {
    const char* name;
    std::string document;
    // Empty means the document must pass; `line` is then unchecked and stays 0.
    std::optional<Kind> refused;
    std::uint64_t line = 0;
};

TEST(StartTagLimits, CountsOnlyStartTagsWhereverTheChunksEnd) {
    // 257 attributes is one over the 256 that the first case shows passing.
    const std::string big = "<x" + attributes(257) + ">";
    // Over 70 000 bytes, this tag would be refused for its length, so it appears only where tags
    // must not count.
    const std::string long_tag = "<x v='" + std::string(70'000, 'v') + "'/>";
    // "<r v='" is 6 bytes and "'/>" is 3, so 65 536 − 9 letters make a tag of exactly 65 536
    // bytes, and 65 536 − 8 make one byte over.
    const Case cases[] = {
        {"256 attributes", "<r" + attributes(256) + "/>", std::nullopt},
        {"257 attributes", "<?xml version='1.0'?>\n<r>\n" + big + "</x></r>", Kind::attributes, 3},
        {"empty-element tag of 257", "<r" + attributes(257) + "/>", Kind::attributes, 1},
        {"a tag of 64 KB", "<r v='" + std::string(65'536 - 9, 'v') + "'/>", std::nullopt},
        {"a tag of 64 KB and a byte", "<r v='" + std::string(65'536 - 8, 'v') + "'/>", Kind::length, 1},
        {"a long text", "<r>" + std::string(1'000'000, 't') + "</r>", std::nullopt},
        {"a long end tag", "<r></r" + std::string(100'000, ' ') + ">", std::nullopt},
        {"'>' and '=' in quotes", "<r v=\"a>b=c\"" + attributes(256) + "/>", Kind::attributes, 1},
        {"the other quote in quotes", "<r v=\"it's\" w='say \"=\"'" + attributes(255) + "/>",
         Kind::attributes, 1},
        {"in a comment", "<r><!-- " + big + long_tag + " --></r>", std::nullopt},
        {"after a comment with dashes", "<r><!-- a - b -- c ---->" + big + "</r>", Kind::attributes, 1},
        {"in CDATA", "<r><![CDATA[" + big + "]] ]>" + long_tag + "]]></r>", std::nullopt},
        {"after CDATA", "<r><![CDATA[x]]]>" + big + "</r>", Kind::attributes, 1},
        {"in a processing instruction", "<?pi " + big + " ? > ?><r/>", std::nullopt},
        {"after a processing instruction", "<?pi '?>" + big, Kind::attributes, 1},
        {"in the internal subset",
         "<!DOCTYPE r [<!ATTLIST r v CDATA '" + big + "]>'><!-- ']> " + big + " --><?pi \"]> ?>]><r/>",
         std::nullopt},
        {"after the internal subset", "<!DOCTYPE r SYSTEM 'x>y' [<!ELEMENT r ANY>]>\n" + big,
         Kind::attributes, 2},
        {"UTF-16LE", utf16("<r>\n" + big + "</r>", false), Kind::attributes, 2},
        {"UTF-16BE", utf16("<r>\n" + big + "</r>", true), Kind::attributes, 2},
        {"UTF-16LE under the limits", utf16("<r" + attributes(256) + "/>", false), std::nullopt},
        {"UTF-32LE", utf32le("<r>" + big + "</r>"), Kind::attributes, 1},
        // Lengths are bytes: 32 800 UTF-16 characters are more than 64 KB.
        {"UTF-16 length", utf16("<r v='" + std::string(32'800, 'v') + "'/>", false), Kind::length, 1},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF<r>" + big, Kind::attributes, 1},
        {"shorter than four bytes", "<r>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TagTooLarge> found = watch(c.document);
        // ASSERT rather than EXPECT, so a missing finding is never dereferenced below.
        ASSERT_EQ(found.has_value(), c.refused.has_value());
        if (!found) continue;
        EXPECT_EQ(found->kind, *c.refused);
        EXPECT_EQ(found->line, c.line);
    }
}

TEST(StartTagLimits, TheFirstFindingStays) {
    // One object fed twice, so what it found in the first feed is still in it for the second.
    StartTagLimits limits;
    const std::optional<TagTooLarge> found = limits.feed("<r" + attributes(300) + ">");
    ASSERT_TRUE(found.has_value());
    // The second feed holds only small tags, yet it still returns a finding of the attributes
    // kind, the first feed's.
    const std::optional<TagTooLarge> later = limits.feed("</r><ok/>");
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->kind, Kind::attributes);
}

}  // namespace
}  // namespace zelvane
