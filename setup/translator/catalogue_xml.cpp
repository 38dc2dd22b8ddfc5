// Reading catalogue files with libxml2 and writing them in the catalogue's own layout.
#include "translator/catalogue_xml.h"

#include <libxml/parser.h>

#include <cstdio>
#include <optional>

#include "text/utf8_decode.h"
#include "translator/catalogue_errors.h"
#include "translator/catalogue_text.h"

namespace translator {
namespace {

const xmlChar* as_xml(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

std::string as_text(const xmlChar* text) {
    // A null libxml2 string, such as a missing attribute value, reads as "".
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool is_text_node(xmlNodePtr node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// The catalogue sees elements and character data only, as its algorithms are written for.
void drop_markup_but_elements(xmlNodePtr parent) {
    // next is taken before the node may be freed, because node->next cannot be read after freeing.
    // Text and CDATA nodes are kept, child elements are walked, and every other node is unlinked
    // and freed.
    for (xmlNodePtr node = parent->children; node != nullptr;) {
        xmlNodePtr next = node->next;
        if (node->type == XML_ELEMENT_NODE) {
            drop_markup_but_elements(node);
        } else if (!is_text_node(node)) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        node = next;
    }
}

// Removes the character data from `first` up to the next element.
void remove_text_run(xmlNodePtr first) {
    // Only text nodes are freed. The walk stops at the first element, so that element and
    // everything after it stay.
    while (first != nullptr && first->type != XML_ELEMENT_NODE) {
        xmlNodePtr next = first->next;
        if (is_text_node(first)) {
            xmlUnlinkNode(first);
            xmlFreeNode(first);
        }
        first = next;
    }
}

std::string text_run(xmlNodePtr first) {
    std::string text;
    // Adjacent text nodes are joined, so a run split over several nodes reads as one string.
    for (xmlNodePtr node = first; node != nullptr && node->type != XML_ELEMENT_NODE; node = node->next)
        if (is_text_node(node)) text += as_text(node->content);
    return text;
}

std::string describe_code_point(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// The next code point of `text`; throws XmlError for malformed UTF-8.
char32_t decode(std::string_view text, std::size_t& at) {
    const std::optional<char32_t> code = text::next_code_point(text, at);
    if (!code) throw XmlError("text is not valid UTF-8");
    return *code;
}

// The entity or reference written for `c`, or nullptr where it is written as it is. Attribute
// values also keep their line breaks and tabs as references, so that they survive a parser's
// attribute-value normalisation.
const char* escape_of(char32_t c, bool attribute) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '\r':
            // A carriage return becomes a reference in both text and attributes, since a parser
            // would turn a literal one into a line break.
            return "&#13;";
        default:
            break;
    }
    if (!attribute) return nullptr;
    switch (c) {
        case '"':
            return "&quot;";
        case '\n':
            return "&#10;";
        case '\t':
            return "&#9;";
        default:
            return nullptr;
    }
}

// Character data or an attribute value, escaped, with everything outside ASCII as a decimal
// character reference.
void append_escaped(std::string& out, std::string_view text, bool attribute) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = decode(text, at);
        // The escape is looked up before the control-character test, so '\r' becomes "&#13;"
        // instead of being refused. '\n' and '\t' pass the test and are written as they are in
        // character data.
        if (const char* escape = escape_of(c, attribute)) {
            out += escape;
            continue;
        }
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0xFFFE || c == 0xFFFF)
            throw XmlError("character " + describe_code_point(c) + " cannot be written in XML");
        // For example, 'a' is written as its byte and U+00E9 as "&#233;", so the output holds
        // ASCII only.
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    }
}

std::string checked_name(const xmlChar* prefix, const xmlChar* local) {
    std::string name = prefix ? as_text(prefix) + ":" + as_text(local) : as_text(local);
    // Names cannot use character references, so a name with any byte from 0x80 up is refused
    // rather than escaped.
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            throw XmlError("name cannot be written in US-ASCII: " + name);
    return name;
}

void write_element(std::string& out, xmlNodePtr elem) {
    std::string name = checked_name(elem->ns ? elem->ns->prefix : nullptr, elem->name);
    out += '<';
    out += name;
    // Namespace declarations come first, then the attributes, and each value is escaped as an
    // attribute.
    for (xmlNsPtr ns = elem->nsDef; ns != nullptr; ns = ns->next) {
        out +=
            ns->prefix ? " " + checked_name(BAD_CAST "xmlns", ns->prefix) + "=\"" : std::string(" xmlns=\"");
        append_escaped(out, as_text(ns->href), true);
        out += '"';
    }
    for (xmlAttrPtr attr = elem->properties; attr != nullptr; attr = attr->next) {
        out += ' ';
        out += checked_name(attr->ns ? attr->ns->prefix : nullptr, attr->name);
        out += "=\"";
        // xmlNodeGetContent hands back a new string, which is freed once it has been copied into
        // text.
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
        std::string text = as_text(value);
        xmlFree(value);
        append_escaped(out, text, true);
        out += '"';
    }
    bool has_content = false;
    // An element whose only text nodes are empty counts as having no content and is written as
    // "<name />".
    for (xmlNodePtr node = elem->children; node != nullptr && !has_content; node = node->next)
        has_content =
            node->type == XML_ELEMENT_NODE || (is_text_node(node) && node->content && *node->content);
    if (!has_content) {
        out += " />";
        return;
    }
    out += '>';
    // Only elements and text are written; any other node left in the tree is skipped.
    for (xmlNodePtr node = elem->children; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            write_element(out, node);
        else if (is_text_node(node))
            append_escaped(out, as_text(node->content), false);
    }
    out += "</" + name + ">";
}

// libxml2 ends its strings at a NUL: one inside a value would cut it silently.
void refuse_nul(std::string_view value) {
    if (value.find('\0') != std::string_view::npos)
        throw XmlError("character " + describe_code_point(0) + " cannot be written in XML");
}

xmlNodePtr new_text(xmlNodePtr near, std::string_view value) {
    // The text node is built from the length, not from a NUL-terminated string, so the value needs
    // no terminator.
    return xmlNewDocTextLen(near->doc, reinterpret_cast<const xmlChar*>(value.data()),
                            static_cast<int>(value.size()));
}

}  // namespace

namespace {

[[noreturn]] void throw_parse_error(const ::xml::ParseError& error) {
    // The line number is included only when the parser reported one.
    const std::string message = error.message.empty() ? "not well-formed" : error.message;
    throw XmlError("XML parse error, " +
                   (error.line ? "line " + std::to_string(*error.line) + ": " + message : message));
}

// Catalogue files are small and plain; anything else is a broken file, refused unparsed.
constexpr ::xml::Bounds kBounds{.max_bytes = XmlDocument::max_bytes, .max_attributes = 64};

}  // namespace

void XmlDocument::check_size(std::uint64_t size) {
    // These are the same bounds parse uses, so a file can be turned away by its size before its
    // bytes are read.
    try {
        ::xml::check_size(size, kBounds);
    } catch (const ::xml::ParseError& error) {
        throw_parse_error(error);
    }
}

XmlDocument XmlDocument::parse(std::string_view bytes) {
    // check_plain tests the raw bytes against kBounds before libxml2 parses them. Its ParseError,
    // like the parser's own, becomes an XmlError.
    try {
        ::xml::check_plain(bytes, kBounds);
        // XML_PARSE_NOCDATA makes CDATA sections arrive as plain text nodes.
        XmlDocument result(::xml::SafeDocument::parse(bytes, XML_PARSE_NOCDATA));
        if (result.root() == nullptr) throw XmlError("XML document has no root element");
        // Only the root and its descendants are stripped; nodes beside the root stay as they were
        // read.
        drop_markup_but_elements(result.root());
        return result;
    } catch (const ::xml::ParseError& error) {
        throw_parse_error(error);
    }
}

XmlDocument XmlDocument::with_root(std::string_view root_name) {
    XmlDocument result(::xml::SafeDocument(xmlNewDoc(BAD_CAST "1.0")));
    // The name is copied into a std::string so that libxml2 gets a NUL-terminated name.
    std::string name(root_name);
    xmlDocSetRootElement(result.doc_.get(), xmlNewDocNode(result.doc_.get(), nullptr, as_xml(name), nullptr));
    return result;
}

std::string XmlDocument::serialize() const {
    std::string out;
    // The document node's children are the root and whatever lies beside it; no XML declaration is
    // written.
    for (xmlNodePtr node = doc_.get()->children; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            write_element(out, node);
        else if (is_text_node(node))
            append_escaped(out, as_text(node->content), false);
    }
    return out;
}

xmlNodePtr indent(xmlNodePtr elem, int level) {
    // For example, at level 2 i is a line break and four blanks, and j is a line break and two
    // blanks.
    std::string i = "\n" + std::string(2 * static_cast<std::size_t>(level), ' ');
    std::string j = level > 0 ? "\n" + std::string(2 * static_cast<std::size_t>(level - 1), ' ') : "\n";
    std::vector<xmlNodePtr> kids = xml::children(elem);
    if (!kids.empty()) {
        // The text is set before the children are indented and the tail after them, each only when
        // it was blank.
        if (is_blank(xml::text(elem))) xml::set_text(elem, i + "  ");
        for (xmlNodePtr kid : kids) indent(kid, level + 1);
        if (is_blank(xml::tail(elem))) xml::set_tail(elem, j);
    } else if (level > 0 && is_blank(xml::tail(elem))) {
        xml::set_tail(elem, j);
    }
    return elem;
}

namespace xml {

std::string name_of(xmlNodePtr elem) {
    return as_text(elem->name);
}

std::vector<xmlNodePtr> children(xmlNodePtr parent) {
    std::vector<xmlNodePtr> result;
    for (xmlNodePtr node = parent->children; node != nullptr; node = node->next)
        if (node->type == XML_ELEMENT_NODE) result.push_back(node);
    return result;
}

xmlNodePtr find(xmlNodePtr parent, std::string_view name) {
    // Only elements without a namespace match; an element with a namespace and the same local name
    // is passed over.
    for (xmlNodePtr node = parent->children; node != nullptr; node = node->next)
        if (node->type == XML_ELEMENT_NODE && node->ns == nullptr && as_text(node->name) == name) return node;
    return nullptr;
}

xmlNodePtr require(xmlNodePtr parent, std::string_view name, std::string_view file) {
    xmlNodePtr found = find(parent, name);
    if (found == nullptr) throw XmlError(std::string(file) + " has no <" + std::string(name) + "> element");
    return found;
}

std::string value_of(xmlNodePtr elem) {
    xmlChar* value = xmlGetNoNsProp(elem, BAD_CAST "value");
    if (value == nullptr) throw XmlError("<" + name_of(elem) + "> element without a value attribute");
    std::string result = as_text(value);
    // xmlGetNoNsProp returns a copy that the caller frees.
    xmlFree(value);
    return result;
}

xmlNodePtr find_valued(xmlNodePtr list, std::string_view value, Need need) {
    // value_of throws for a child without a value attribute, so meeting one before the match ends
    // the search with XmlError.
    for (xmlNodePtr child : children(list))
        if (value_of(child) == value && (need == Need::any || !text(child).empty())) return child;
    return nullptr;
}

void check_text(std::string_view text) {
    std::string scratch;
    // The text goes through the same escaping the writer uses and the result is dropped, so
    // anything that would make serialize throw throws here, early.
    append_escaped(scratch, text, false);
}

void set_attribute(xmlNodePtr elem, std::string_view name, std::string_view value) {
    // The NUL check comes first because as_xml hands libxml2 a C string, which would end at the
    // first NUL.
    refuse_nul(value);
    std::string attribute(name);
    std::string text(value);
    xmlSetProp(elem, as_xml(attribute), as_xml(text));
}

std::string text(xmlNodePtr elem) {
    return text_run(elem->children);
}

void set_text(xmlNodePtr elem, std::string_view value) {
    refuse_nul(value);
    // Once the old run is gone, the new text goes in front of whatever child now comes first, so
    // it stays ahead of the child elements.
    remove_text_run(elem->children);
    if (value.empty()) return;
    xmlNodePtr node = new_text(elem, value);
    if (elem->children != nullptr)
        xmlAddPrevSibling(elem->children, node);
    else
        xmlAddChild(elem, node);
}

std::string tail(xmlNodePtr elem) {
    return text_run(elem->next);
}

void set_tail(xmlNodePtr elem, std::string_view value) {
    // The tail is reached through elem->next, and the new text node goes directly after elem,
    // where the old run was.
    remove_text_run(elem->next);
    if (!value.empty()) xmlAddNextSibling(elem, new_text(elem, value));
}

xmlNodePtr append(xmlNodePtr parent, std::string_view name) {
    std::string element(name);
    // The new element goes after the last child, and so after that child's tail.
    return xmlAddChild(parent, xmlNewDocNode(parent->doc, nullptr, as_xml(element), nullptr));
}

void remove(xmlNodePtr child) {
    // The tail is removed first because it is reached through child->next, which no longer leads
    // to it once child is unlinked.
    set_tail(child, "");
    xmlUnlinkNode(child);
    xmlFreeNode(child);
}

}  // namespace xml
}  // namespace translator
