// The one safe libxml2 parse: what it refuses, what it reports, and the global state it leaves.
#include <gtest/gtest.h>

#include <libxml/parserInternals.h>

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

}  // namespace
