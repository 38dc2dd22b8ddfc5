// The one safe libxml2 parse: what it refuses, what it reports, and the global state it leaves.
#include <gtest/gtest.h>

#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "xml/safe_xml.h"

namespace {

xmlParserInputPtr other_loader(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

TEST(SafeXml, LeavesTheCallersEntityLoaderInPlace) {
    const xmlExternalEntityLoader before = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(other_loader);
    {
        xml::RefuseExternalEntities guard;
        EXPECT_NE(xmlGetExternalEntityLoader(), other_loader);
    }
    EXPECT_EQ(xmlGetExternalEntityLoader(), other_loader);
    EXPECT_THROW(xml::SafeDocument::parse("<a>"), xml::ParseError);
    EXPECT_EQ(xmlGetExternalEntityLoader(), other_loader);
    xmlSetExternalEntityLoader(before);
}

TEST(SafeXml, ReportsLibxmlsMessageWithoutItsLineBreakAndTheLine) {
    try {
        xml::SafeDocument::parse("<a>\n<b>\n</a>");
        FAIL() << "a mismatched end tag parsed";
    } catch (const xml::ParseError& error) {
        EXPECT_FALSE(error.message.empty());
        EXPECT_NE(error.message.back(), '\n') << error.message;
        EXPECT_EQ(error.line, 3);
    }
}

TEST(SafeXml, TellsEntityDeclarationsAndKeepsThemUnexpanded) {
    const xml::SafeDocument plain = xml::SafeDocument::parse("<!DOCTYPE a><a x=\"1\"/>");
    EXPECT_FALSE(plain.declares_entities());
    const xml::SafeDocument declaring =
        xml::SafeDocument::parse("<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>");
    EXPECT_TRUE(declaring.declares_entities());
    // Unexpanded: the element holds a reference to the entity, not its text.
    ASSERT_NE(declaring.root()->children, nullptr);
    EXPECT_EQ(declaring.root()->children->type, XML_ENTITY_REF_NODE);
}

// `ascii` in two- or four-byte units, with a byte order mark where `mark`.
std::string wide(std::string_view ascii, std::size_t width, bool big_endian, bool mark = false) {
    std::string text;
    const auto unit = [&](std::uint32_t c) {
        for (std::size_t i = 0; i < width; ++i)
            text += static_cast<char>((c >> (8 * (big_endian ? width - 1 - i : i))) & 0xff);
    };
    if (mark) unit(0xFEFF);
    for (char c : ascii) unit(static_cast<unsigned char>(c));
    return text;
}

std::string declaring(std::string_view encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?><a/>";
}

// What the byte checks can follow: bytes as UTF-8, Latin-1 or ASCII, UTF-16 and UTF-32 in units
// as libxml2 tells them from the first bytes; everything else is named, as declared or as shown.
TEST(SafeXml, TellsTheEncodingsTheByteChecksCannotRead) {
    using Kind = xml::ForeignEncoding::Kind;
    const struct {
        const char* name;
        std::string bytes;
        std::optional<Kind> kind;  // nullopt: readable
        std::string encoding;
    } cases[] = {
        {"no declaration", "<a/>", std::nullopt, ""},
        {"no encoding declared", "<?xml version=\"1.0\"?><a/>", std::nullopt, ""},
        {"UTF-8 in lower case", declaring("utf-8"), std::nullopt, ""},
        {"Latin-1", declaring("ISO-8859-1"), std::nullopt, ""},
        {"Latin-1 by its short name", declaring("latin1"), std::nullopt, ""},
        {"ASCII", declaring("US-ASCII"), std::nullopt, ""},
        {"UTF-16 over bytes, which libxml2 refuses itself", declaring("UTF-16"), std::nullopt, ""},
        {"UTF-7", declaring("UTF-7"), Kind::declared, "UTF-7"},
        {"EBCDIC declared with blanks around =", "<?xml version='1.0' encoding = 'IBM037'?><a/>",
         Kind::declared, "IBM037"},
        {"another single-byte code page", declaring("windows-1252"), Kind::declared, "windows-1252"},
        {"a second encoding", "<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-7\"?><a/>",
         Kind::declared, "UTF-7"},
        {"a declaration that does not end", "<?xml version=\"1.0\" encoding=\"UTF-7\"", Kind::declared,
         "UTF-7"},
        {"after a UTF-8 byte order mark", "\xEF\xBB\xBF" + declaring("UTF-7"), Kind::declared, "UTF-7"},
        {"a processing instruction is no declaration", "<?xml-model encoding=\"UTF-7\"?><a/>", std::nullopt,
         ""},
        {"EBCDIC bytes", "\x4C\x6F\xA7\x94\x93\x40\xA5\x85", Kind::detected, "EBCDIC"},
        {"UCS-4 in byte order 2143", std::string("\0\0<\0", 4), Kind::detected, "UCS-4 (byte order 2143)"},
        {"UCS-4 in byte order 3412", std::string("\0<\0\0", 4), Kind::detected, "UCS-4 (byte order 3412)"},
        {"UTF-16LE with a mark", wide(declaring("UTF-16"), 2, false, true), std::nullopt, ""},
        {"UTF-16BE without a mark", wide(declaring("UTF-16BE"), 2, true), std::nullopt, ""},
        {"UTF-16 declaring UTF-7", wide(declaring("UTF-7"), 2, false, true), Kind::declared, "UTF-7"},
        {"UTF-16LE declaring the other order", wide(declaring("UTF-16BE"), 2, false, true), Kind::declared,
         "UTF-16BE"},
        {"UTF-16 declaring UTF-8", wide(declaring("UTF-8"), 2, true, true), Kind::declared, "UTF-8"},
        {"UTF-32BE", wide(declaring("UTF-32"), 4, true), std::nullopt, ""},
        {"UTF-32LE", wide(declaring("UTF-32LE"), 4, false), std::nullopt, ""},
        {"UTF-32LE declaring big-endian UTF-32", wide(declaring("UTF-32"), 4, false), Kind::declared,
         "UTF-32"},
        {"a declaration too long to be one",
         "<?xml version=\"1.0\"" + std::string(xml::max_declaration, ' ') + " encoding=\"UTF-7\"?><a/>",
         Kind::declaration_too_long, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<xml::ForeignEncoding> found = xml::foreign_encoding(c.bytes);
        ASSERT_EQ(found.has_value(), c.kind.has_value());
        if (!found) continue;
        EXPECT_EQ(found->kind, *c.kind);
        EXPECT_EQ(found->name, c.encoding);
    }
}

// `ascii` in UTF-7 with its markup characters in base64, as an encoder may write them: the byte
// checks see no '=', '"', '&' or ';' in it.
std::string utf7_markup(std::string_view ascii) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (char c : ascii) {
        if (c != '=' && c != '"' && c != '&' && c != ';') {
            text += c;
            continue;
        }
        const unsigned u = static_cast<unsigned char>(c);
        text += {'+', digits[u >> 10], digits[(u >> 4) & 63], digits[(u & 15) << 2], '-'};
    }
    return text;
}

// libxml2 with iconv reads UTF-7 (the shape below parses with 65 attributes when let through);
// the byte check refuses it before libxml2 sees it, and the safe parse refuses it on its own.
TEST(SafeXml, RefusesAForeignEncodingBeforeTheByteCheckCounts) {
    std::string tag = "<r><e value=\"k\"";
    for (int i = 1; i < 65; ++i) tag += " a" + std::to_string(i) + "=\"x\"";
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + utf7_markup(tag + ">t</e></r>");
    ASSERT_EQ(std::count(bytes.begin(), bytes.end(), '='), 2) << "only the declaration's are bytes";
    // Let through, libxml2 reads the element with all its attributes.
    xmlDocPtr raw = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  xml::safe_parse_options);
    ASSERT_NE(raw, nullptr);
    int read = 0;
    for (xmlAttrPtr a = xmlDocGetRootElement(raw)->children->properties; a; a = a->next) ++read;
    xmlFreeDoc(raw);
    EXPECT_EQ(read, 65);
    for (const auto& check : {std::function<void()>([&] {
                                  xml::check_plain(bytes, {1 << 20, 64});
                              }),
                              std::function<void()>([&] { xml::SafeDocument::parse(bytes); })}) {
        try {
            check();
            ADD_FAILURE() << "read as UTF-7";
        } catch (const xml::ParseError& error) {
            EXPECT_EQ(error.message,
                      "the encoding UTF-7 is not read (only UTF-8, UTF-16, UTF-32, ISO-8859-1 and US-ASCII)");
        }
    }
}

}  // namespace
