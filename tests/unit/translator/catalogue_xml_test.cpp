// The catalogue's XML: the exact bytes the writer produces, the white space of indent, what
// survives a round trip, and what the parser refuses to do.
#include <gtest/gtest.h>

#include "translator/catalogue_errors.h"
#include "translator/catalogue_xml.h"

namespace {

using translator::XmlDocument;
namespace xml = translator::xml;

xmlNodePtr tag(xmlNodePtr parent, const char* name, const char* value, const char* text) {
    xmlNodePtr node = xml::append(parent, name);
    xml::set_attribute(node, "value", value);
    xml::set_text(node, text);
    return node;
}

TEST(CatalogueWriter, WritesAsciiWithDecimalReferencesAndTheIndentLayout) {
    XmlDocument doc = XmlDocument::with_root("translations");
    xmlNodePtr meta = xml::append(doc.root(), "meta");
    xmlNodePtr text = xml::append(doc.root(), "text");
    // The literal is split because a hex escape takes every hex digit that follows it, so
    // "\xA7ais" would not end the escape before the 'a'.
    tag(meta, "metatag", "name",
        "Fran\xC3\xA7"
        "ais");
    tag(meta, "metatag", "linked", "");
    // Escaping differs by place. In the attribute, newline, tab and CR become &#10;, &#9; and
    // &#13;, and the quote becomes &quot;. In element text the newline stays a raw byte, and only
    // <, > and & become entities.
    tag(text, "entry", "Line one\nline \"two\"\tend\r", "Ligne <un> & deux\nfin");
    tag(text, "entry", "K\xC3\xB6ln", "Cologne \xE2\x82\xAC \xF0\x9F\x8E\xAC");
    // Without indent the serializer adds no white space (see the single-line outputs below). The
    // layout that follows comes only from this call.
    translator::indent(doc.root());

    // The expected indent layout: an element's text is a newline plus two spaces per level of the
    // child, and each child's tail is a newline plus two spaces per level of the parent. So under
    // meta (level 1) the first metatag gets 4 spaces, the second gets 2, and </meta> gets 2, after
    // the last tail.
    EXPECT_EQ(doc.serialize(),
              "<translations>\n"
              "  <meta>\n"
              "    <metatag value=\"name\">Fran&#231;ais</metatag>\n"
              "  <metatag value=\"linked\" />\n"
              "  </meta>\n"
              "<text>\n"
              "    <entry value=\"Line one&#10;line &quot;two&quot;&#9;end&#13;\">Ligne &lt;un&gt; &amp; "
              "deux\nfin</entry>\n"
              "  <entry value=\"K&#246;ln\">Cologne &#8364; &#127916;</entry>\n"
              "  </text>\n"
              "</translations>\n");
}

// The round trip decodes the numeric references into real bytes on parse. It then writes them back
// the same way.
TEST(CatalogueWriter, RoundTripKeepsKeysTextsAndTheWriterForm) {
    const std::string written =
        "<translations>\n"
        "  <meta>\n"
        "    <metatag value=\"name\">Deutsch</metatag>\n"
        "  </meta>\n"
        "<text>\n"
        "    <entry value=\"A&#10;B&#9;C&#13;\">Zeile&#13;\nzwei &gt; &#246;</entry>\n"
        "  </text>\n"
        "</translations>\n";
    XmlDocument doc = XmlDocument::parse(written);
    xmlNodePtr entry = xml::children(xml::find(doc.root(), "text")).at(0);
    EXPECT_EQ(xml::value_of(entry), "A\nB\tC\r");
    // The &#13; survives as a CR before the literal newline. A raw CR in the input would have been
    // normalized by the XML parser, but a character reference is not.
    EXPECT_EQ(xml::text(entry), "Zeile\r\nzwei > \xC3\xB6");
    translator::indent(doc.root());
    // The output is byte for byte the input, so indent changes nothing on text it already laid
    // out.
    EXPECT_EQ(doc.serialize(), written);
}

// Indent replaces white-space-only text and tails (runs of spaces, blank lines, a tab), but it
// keeps the tail "kept tail" as it is and adds no newline before entry "b".
TEST(CatalogueWriter, IndentResetsWhiteSpaceButLeavesOtherTextAlone) {
    XmlDocument doc = XmlDocument::parse(
        "<translations>   <meta>\n\n\n<metatag value=\"name\">X</metatag></meta>\t<text>"
        "<entry value=\"a\">one</entry>kept tail<entry value=\"b\" /></text></translations>");
    translator::indent(doc.root());
    EXPECT_EQ(doc.serialize(),
              "<translations>\n"
              "  <meta>\n"
              "    <metatag value=\"name\">X</metatag>\n"
              "  </meta>\n"
              "<text>\n"
              "    <entry value=\"a\">one</entry>kept tail<entry value=\"b\" />\n"
              "  </text>\n"
              "</translations>\n");
}

// An empty element and a self-closed one are the same to the parser. Setting "" turns an element
// with text into the self-closed form.
TEST(CatalogueWriter, EmptyTextIsNoText) {
    XmlDocument doc = XmlDocument::parse("<r><entry value=\"a\"></entry><entry value=\"b\">x</entry></r>");
    std::vector<xmlNodePtr> entries = xml::children(doc.root());
    EXPECT_EQ(xml::text(entries[0]), "");
    xml::set_text(entries[1], "");
    EXPECT_EQ(doc.serialize(), "<r><entry value=\"a\" /><entry value=\"b\" /></r>");
}

TEST(CatalogueWriter, RemovingAnElementTakesItsTail) {
    XmlDocument doc = XmlDocument::parse("<r><a value=\"1\" />one<a value=\"2\" />two<a value=\"3\" /></r>");
    // children lists elements only, so index 1 is the second <a> despite the text "one" before it.
    // Its tail "two" goes with it.
    xml::remove(xml::children(doc.root()).at(1));
    EXPECT_EQ(doc.serialize(), "<r><a value=\"1\" />one<a value=\"3\" /></r>");
}

// The setters take these bytes without complaint; the refusal comes at serialize. The cases are: a
// control byte, a cut multi-byte sequence, an overlong form and an encoded surrogate. Each is
// tried once as element text and once as an attribute value, in fresh documents.
TEST(CatalogueWriter, RefusesTextThatXmlCannotCarry) {
    const char* unwritable[] = {"bell \x07", "nul \x01 byte", "cut \xC3", "overlong \xC0\xAF",
                                "surrogate \xED\xA0\x80"};
    for (const char* text : unwritable) {
        XmlDocument doc = XmlDocument::with_root("r");
        xml::set_text(xml::append(doc.root(), "e"), text);
        EXPECT_THROW(doc.serialize(), translator::XmlError) << text;
        XmlDocument attribute = XmlDocument::with_root("r");
        xml::set_attribute(attribute.root(), "value", text);
        EXPECT_THROW(attribute.serialize(), translator::XmlError) << text;
    }
}

// Comments and processing instructions vanish on parse, and &amp;, &lt; and &#66; decode. On
// output only & and < are escaped again, and B stays literal.
TEST(CatalogueParser, DropsCommentsAndProcessingInstructions) {
    XmlDocument doc =
        XmlDocument::parse("<r><!-- note --><e value=\"k\">a&amp;&#66;&lt;c</e><?pi data?></r>");
    xmlNodePtr entry = xml::children(doc.root()).at(0);
    EXPECT_EQ(xml::text(entry), "a&B<c");
    EXPECT_EQ(doc.serialize(), "<r><e value=\"k\">a&amp;B&lt;c</e></r>");
}

// A file that would take libxml2 long, or let it reach outside, is a broken file with its reason
// and never a file that reads as something else (an entity in a text once gave "").
TEST(CatalogueParser, RefusesDocumentTypesEntitiesAndUnboundedShapes) {
    // Builds an <e> with count attributes in all: value plus a1 to a(count-1). So attributes(65)
    // has 65, one over the limit, and attributes(64) has exactly the limit.
    auto attributes = [](int count) {
        std::string tag = "<r><e value=\"k\"";
        for (int i = 1; i < count; ++i) tag += " a" + std::to_string(i) + "=\"x\"";
        return tag + ">t</e></r>";
    };
    const struct {
        std::string bytes;
        const char* reason;
    } refused[] = {
        {"<!DOCTYPE r [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]><r><e value=\"k\">a&secret;</e></r>",
         "document type declaration"},
        {"<!DOCTYPE r><r />", "document type declaration"},
        {"<r><e value=\"k\">Wel&come;</e></r>", "entity reference &come;"},
        {"<r><e value=\"&big;\">x</e></r>", "entity reference &big;"},
        {"<r><e value='a&x;'>x</e></r>", "entity reference &x;"},
        {attributes(65), "more than 64 attributes"},
        {"<r>" + std::string(4 * 1024 * 1024, ' ') + "</r>", "larger than 4 MB"},
        // Encodings in which '<', '=', '"' and '&' are other bytes than the check looks for.
        {"<?xml version=\"1.0\" encoding=\"UTF-7\"?><r><e value+AD0AIg-k+ACI->t</e></r>",
         "the encoding UTF-7 is not read"},
        {"\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95", "the encoding EBCDIC is not read"},
    };
    // Each case must throw XmlError whose message contains the reason as a substring. Any other
    // exception escapes and fails the test.
    for (const auto& c : refused) {
        try {
            XmlDocument::parse(c.bytes);
            ADD_FAILURE() << "parsed " << c.bytes.substr(0, 80);
        } catch (const translator::XmlError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // 64 attributes is the boundary that must still parse.
    EXPECT_EQ(xml::children(XmlDocument::parse(attributes(64)).root()).size(), 1u);
    // Markup-like text inside comments and CDATA is no markup.
    EXPECT_NO_THROW(
        XmlDocument::parse("<r><!-- <!DOCTYPE x> &y; --><e value=\"k\"><![CDATA[&z; a=b]]></e></r>"));
}

// Empty input, plain text, mismatched tags, a duplicate attribute and a declaration with no root
// each end in XmlError.
TEST(CatalogueParser, RejectsWhatIsNotACatalogueDocument) {
    const char* broken[] = {"", "not xml", "<r><unclosed></r>", "<r value=\"1\" value=\"2\" />",
                            "<?xml version=\"1.0\"?>"};
    for (const char* bytes : broken) EXPECT_THROW(XmlDocument::parse(bytes), translator::XmlError) << bytes;
}

// A child without a value attribute parses fine and fails only when value_of reads it. find
// answers nullptr for an absent child, while require throws.
TEST(CatalogueParser, ChildWithoutValueFailsTheLookupThatMeetsIt) {
    XmlDocument doc = XmlDocument::parse("<r><e>no value</e></r>");
    EXPECT_THROW(xml::value_of(xml::children(doc.root()).at(0)), translator::XmlError);
    EXPECT_EQ(xml::find(doc.root(), "missing"), nullptr);
    EXPECT_THROW(xml::require(doc.root(), "meta", "de.xml"), translator::XmlError);
}

}  // namespace
