#pragma once
// Catalogue XML over libxml2's tree, seen the way the catalogue's algorithms see it: an
// element's text is the character data before its first child element, its tail the character
// data after it up to the next element. Comments and processing instructions are dropped when
// a file is read. The writer is our own: US-ASCII with decimal character references, no XML
// declaration, "<name />" for an element with neither text nor children.
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/safe_xml.h"

namespace translator {

/// A parsed or newly built catalogue XML document; owns its libxml2 tree.
class XmlDocument {
public:
    /// The largest catalogue file read; a larger one is broken.
    static constexpr std::size_t max_bytes = 4 * 1024 * 1024;

    /// Throws XmlError, as parse does, when a file of `size` bytes is larger than max_bytes.
    static void check_size(std::uint64_t size);

    /// The document in `bytes`, parsed without network access, DTD loading or entity
    /// substitution. Throws XmlError when it is not well-formed or has no root element.
    static XmlDocument parse(std::string_view bytes);

    /// A new document holding only an empty root element named `root_name`.
    static XmlDocument with_root(std::string_view root_name);

    /// The root element.
    xmlNodePtr root() const { return doc_.root(); }

    /// The whole document as the catalogue writes it (the root and its tail). Throws XmlError for
    /// text that XML cannot carry (malformed UTF-8, control characters, non-ASCII names).
    std::string serialize() const;

private:
    explicit XmlDocument(::xml::SafeDocument doc) : doc_(std::move(doc)) {}
    ::xml::SafeDocument doc_;
};

/// Sets the white space of `elem` and its descendants for writing, in place; returns `elem`.
/// With i = a line break and 2 x level blanks and j = a line break and 2 x (level - 1) blanks
/// (a bare line break at level 0): an element with children gets i plus two blanks as its text
/// and j as its tail, a childless element below level 0 gets j as its tail; texts and tails that
/// hold anything but white space are left alone.
xmlNodePtr indent(xmlNodePtr elem, int level = 0);

namespace xml {

/// The element's name.
std::string name_of(xmlNodePtr elem);

/// The child elements of `parent`, in document order.
std::vector<xmlNodePtr> children(xmlNodePtr parent);

/// The first child element of `parent` named `name`, or nullptr.
xmlNodePtr find(xmlNodePtr parent, std::string_view name);

/// The first child element of `parent` named `name`; throws XmlError naming `file` when there is none.
xmlNodePtr require(xmlNodePtr parent, std::string_view name, std::string_view file);

/// The element's `value` attribute; throws XmlError when it has none.
std::string value_of(xmlNodePtr elem);

/// What find_valued accepts besides the value.
enum class Need { any, text };

/// The first child element of `list` whose `value` attribute is `value` (with Need::text, the
/// first that also has text), or nullptr. A child without a `value` attribute met before it
/// throws XmlError.
xmlNodePtr find_valued(xmlNodePtr list, std::string_view value, Need need = Need::any);

/// Throws XmlError when `text` holds something the catalogue cannot write as XML: malformed
/// UTF-8, NUL or another control character but tab and line break, U+FFFE or U+FFFF.
void check_text(std::string_view text);

/// Sets the attribute `name` of `elem` to `value`; a NUL in `value` throws XmlError.
void set_attribute(xmlNodePtr elem, std::string_view name, std::string_view value);

/// The element's text ("" when it has none).
std::string text(xmlNodePtr elem);

/// Replaces the element's text; "" leaves it without text. A NUL in `value` throws XmlError.
void set_text(xmlNodePtr elem, std::string_view value);

/// The element's tail ("" when it has none).
std::string tail(xmlNodePtr elem);

/// Replaces the element's tail; "" leaves it without a tail.
void set_tail(xmlNodePtr elem, std::string_view value);

/// Appends a new empty child element named `name` to `parent` and returns it.
xmlNodePtr append(xmlNodePtr parent, std::string_view name);

/// Removes `child` and its tail from its parent and frees it.
void remove(xmlNodePtr child);

}  // namespace xml
}  // namespace translator
