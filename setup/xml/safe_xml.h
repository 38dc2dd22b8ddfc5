#pragma once
// libxml2 on bytes that come from outside: no network, no DTD loading, no entity substitution,
// and no external entity loaded whatever the document names. The reader and the catalogue parse
// through here, each adding its own options.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/error.h"

namespace xml {

/// No network, and libxml2's own printing of errors and warnings off. Without XML_PARSE_NOENT and
/// XML_PARSE_DTDLOAD nothing is substituted or fetched.
inline constexpr int safe_parse_options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

/// Puts a loader that refuses every external entity in place for its lifetime, then restores the
/// one before it.
class RefuseExternalEntities {
public:
    RefuseExternalEntities();
    ~RefuseExternalEntities();
    RefuseExternalEntities(const RefuseExternalEntities&) = delete;
    RefuseExternalEntities& operator=(const RefuseExternalEntities&) = delete;

private:
    xmlExternalEntityLoader previous_;
};

/// libxml2's message of `error` without its line break; empty when there is none.
std::string error_message(const xmlError* error);

/// A document that does not parse: libxml2's message (empty when it gave none) and its line.
struct ParseError : zelvane::Failure {
    ParseError(std::string message_, std::optional<int> line_);
    std::string message;
    std::optional<int> line;
};

/// What a document may hold before it is refused unread.
struct Bounds {
    std::size_t max_bytes;       ///< the document's size
    std::size_t max_attributes;  ///< attributes of one element
};

/// Throws ParseError when a document of `size` bytes is larger than `bounds` allows: a file is
/// refused by its size before it is read.
void check_size(std::uint64_t size, const Bounds& bounds);

/// Throws ParseError, before libxml2 sees the bytes, for a document larger than `bounds`
/// allows, a foreign encoding (foreign_encoding() above), a document type declaration, a reference to an
/// entity other than the five that XML predefines (in text or in an attribute value; character references are
/// fine) and an element with more attributes than `bounds` allows. Takes time in proportion to the size.
void check_plain(std::string_view bytes, const Bounds& bounds);

/// An encoding in which the byte checks would not see the markup: libxml2 (with iconv) reads
/// UTF-7, EBCDIC and the like, where '<', '=', '"' and '&' are other bytes.
struct ForeignEncoding {
    enum class Kind {
        declared,              ///< the XML declaration names it
        detected,              ///< the first bytes show it
        declaration_too_long,  ///< the XML declaration is longer than max_declaration
    };
    Kind kind;
    std::string name;  ///< as declared (at most 40 characters), or the family the bytes show
};

/// The most characters of an XML declaration; no writer makes a longer one.
inline constexpr std::size_t max_declaration = 1024;
/// How many first bytes foreign_encoding() needs: a declaration of max_declaration characters
/// and one more, in four-byte units after a byte order mark.
inline constexpr std::size_t encoding_check_bytes = 4 + 4 * (max_declaration + 1);

/// Whether a document that begins with `start` (at least its first encoding_check_bytes, or all
/// of it) is in an encoding other than those the byte checks read: UTF-8, ISO-8859-1 and US-ASCII
/// in bytes, UTF-16 in two-byte and UTF-32 in four-byte units as libxml2 tells them from the
/// first bytes (a declaration must then name that form, or none).
std::optional<ForeignEncoding> foreign_encoding(std::string_view start);

/// An owned libxml2 document.
class SafeDocument {
public:
    /// Parses `bytes` with safe_parse_options and `extra_options` (XML_PARSE_NOCDATA, say), the
    /// document's own encoding declaration applying. Throws ParseError.
    static SafeDocument parse(std::string_view bytes, int extra_options = 0);

    /// Takes ownership of `doc`, a document built in memory.
    explicit SafeDocument(xmlDocPtr doc) : doc_(doc) {}

    xmlDocPtr get() const { return doc_.get(); }
    xmlNodePtr root() const { return xmlDocGetRootElement(doc_.get()); }

    /// Whether the document type declares any entity, the way documents reach outside files or
    /// blow up in memory.
    bool declares_entities() const;

private:
    struct Free {
        void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
    };
    std::unique_ptr<xmlDoc, Free> doc_;
};

}  // namespace xml
