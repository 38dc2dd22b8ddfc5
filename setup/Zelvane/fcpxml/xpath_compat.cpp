// Attribute records by XPath, for the callers of the names in xpath_compat.h.
#include "xpath_compat.h"
#include "text/error.h"

#include <libxml/xpath.h>

#include <memory>
#include <stdexcept>

#include "Zelvane/base/console.h"

namespace zelvane {
namespace {

// A null pointer from libxml2 becomes an empty string, so a missing name, prefix or value never
// reaches the std::string constructor as null.
std::string xml_text(const xmlChar* text) {
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Rebuilds the attribute name with its prefix: prefix "xlink" and name "href" give "xlink:href".
// An attribute with no namespace, or whose namespace has no prefix, keeps its bare name.
std::string attribute_name(const xmlAttr* attribute) {
    std::string name = xml_text(attribute->name);
    if (attribute->ns && attribute->ns->prefix) return xml_text(attribute->ns->prefix) + ":" + name;
    return name;
}

// The attribute's value, its entities and character references resolved in its own document.
std::string attribute_value(const xmlAttr* attribute) {
    // The final 1 asks libxml2 to substitute entity references into the text. The returned buffer
    // belongs to the caller, so it is copied into a std::string before it is freed.
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    std::string text = xml_text(value);
    xmlFree(value);
    return text;
}

}  // namespace

// Errors from the safe parser are rewritten as Failure. A document that parses but declares
// entities is refused as well, so callers only ever get documents without entity declarations.
xml::SafeDocument read_untrusted_xml(std::string_view bytes) {
    try {
        xml::SafeDocument document = xml::SafeDocument::parse(bytes);
        if (document.declares_entities()) throw Failure("refused: the XML document declares entities");
        return document;
    } catch (const xml::ParseError& error) {
        throw Failure("not a well-formed XML document: " +
                      (error.message.empty() ? std::string("unknown error") : error.message) +
                      (error.line ? " (line " + std::to_string(*error.line) + ")" : ""));
    }
}

std::vector<AttributeRecord> _xml_getDict_by_xpath(const xml::SafeDocument& tree, std::string_view path) {
    // unique_ptr with the libxml2 free functions releases the context, and later the result, on
    // every exit, including each throw below.
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(tree.get()),
                                                                             xmlXPathFreeContext);
    if (!context) throw Failure("cannot create an XPath context");
    // The query is copied because a string_view need not end in a null byte, and
    // xmlXPathEvalExpression reads a C string.
    const std::string query(path);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), context.get()),
        xmlXPathFreeObject);
    if (!result) throw Failure("XPath query failed: " + query);

    std::vector<AttributeRecord> records;
    // A query whose result is not a node set, such as a count or a string, gives no records rather
    // than an error.
    if (result->type == XPATH_NODESET && result->nodesetval) {
        const xmlNodeSet* nodes = result->nodesetval;
        for (int i = 0; i < nodes->nodeNr; ++i) {
            const xmlNode* node = nodes->nodeTab[i];
            // Attribute and text nodes matched by the query are skipped, so the reported count can
            // be smaller than the node set.
            if (node->type != XML_ELEMENT_NODE) continue;
            AttributeRecord record;
            for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
                record.add(attribute_name(attribute), attribute_value(attribute));
            records.push_back(std::move(record));
        }
    }
    found_in_xml(records.size(), query);
    return records;
}

}  // namespace zelvane
