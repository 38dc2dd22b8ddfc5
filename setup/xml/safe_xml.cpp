// The safe parse, the entity-loader guard and libxml2's error texts.
#include "safe_xml.h"

#include <libxml/hash.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>

#include "text/trim.h"

namespace xml {
namespace {

xmlParserInputPtr refuse_external_entity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

bool declares(const xmlDtd* dtd) {
    if (!dtd) return false;
    auto used = [](void* table) { return table && xmlHashSize(static_cast<xmlHashTablePtr>(table)) > 0; };
    return used(dtd->entities) || used(dtd->pentities);
}

// The line of byte `at`, for messages.
int line_at(std::string_view bytes, std::size_t at) {
    int line = 1;
    for (std::size_t i = 0; i < at && i < bytes.size(); ++i)
        if (bytes[i] == '\n') ++line;
    return line;
}

bool is_predefined_entity(std::string_view name) {
    return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

// Checks the reference that starts at the '&' at `at`.
void check_reference(std::string_view bytes, std::size_t at) {
    const std::size_t end = bytes.find(';', at);
    if (end == std::string_view::npos) return;  // Not well-formed: libxml2 says so.
    const std::string_view name = bytes.substr(at + 1, end - at - 1);
    if (name.starts_with("#") || is_predefined_entity(name)) return;
    throw ParseError("entity reference &" + std::string(name.substr(0, 40)) +
                         "; is not allowed (only &lt; &gt; &amp; &apos; &quot; and character references)",
                     line_at(bytes, at));
}

// How the code units of a document are made of bytes, as libxml2 tells them from the first four.
struct Form {
    std::size_t width = 1;  // 1: bytes; 2: UTF-16; 4: UTF-32
    bool big_endian = false;
    std::size_t mark = 0;           // the byte order mark's length
    const char* foreign = nullptr;  // a form the checks cannot read
};

Form form_of(std::string_view start) {
    const auto at = [&](std::size_t i) {
        return i < start.size() ? static_cast<unsigned char>(start[i]) : 0x100u;
    };
    const auto is = [&](std::initializer_list<unsigned> bytes) {
        std::size_t i = 0;
        for (unsigned b : bytes)
            if (at(i++) != b) return false;
        return true;
    };
    if (is({0x00, 0x00, 0x00, 0x3C})) return {4, true, 0, nullptr};
    if (is({0x3C, 0x00, 0x00, 0x00})) return {4, false, 0, nullptr};
    if (is({0x00, 0x00, 0x3C, 0x00})) return {4, false, 0, "UCS-4 (byte order 2143)"};
    if (is({0x00, 0x3C, 0x00, 0x00})) return {4, false, 0, "UCS-4 (byte order 3412)"};
    if (is({0x4C, 0x6F, 0xA7, 0x94})) return {1, false, 0, "EBCDIC"};
    if (is({0x3C, 0x00, 0x3F, 0x00})) return {2, false, 0, nullptr};
    if (is({0x00, 0x3C, 0x00, 0x3F})) return {2, true, 0, nullptr};
    if (is({0xEF, 0xBB, 0xBF})) return {1, false, 3, nullptr};
    if (is({0xFE, 0xFF})) return {2, true, 2, nullptr};
    if (is({0xFF, 0xFE})) return {2, false, 2, nullptr};
    return {};
}

// The characters of `start` in `form` from its mark on, as far as they are ASCII and at most
// `limit` of them; a unit beyond ASCII ends them.
std::string ascii_units(std::string_view start, const Form& form, std::size_t limit) {
    std::string text;
    for (std::size_t at = form.mark; at + form.width <= start.size() && text.size() < limit;
         at += form.width) {
        std::uint32_t c = 0;
        for (std::size_t i = 0; i < form.width; ++i)
            c |= std::uint32_t{static_cast<unsigned char>(
                     start[at + (form.big_endian ? form.width - 1 - i : i)])}
                 << (8 * i);
        if (c == 0 || c >= 0x80) break;
        text += static_cast<char>(c);
    }
    return text;
}

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// Whether `name` (upper case) is read in `form` as the checks read that form. libxml2 keeps its
// UTF-16 reading for "UTF-16" and switches to any other name it is given, mid-document.
bool readable_as(const std::string& name, const Form& form) {
    // A declared "UTF-16" over bytes is left to libxml2, which refuses it without switching.
    static const std::string_view bytes[] = {"UTF-16",     "UTF16",      "UTF-8",     "UTF8",
                                             "ISO-8859-1", "ISO_8859-1", "ISO8859-1", "ISO-LATIN-1",
                                             "LATIN1",     "US-ASCII",   "ASCII"};
    static const std::string_view utf16le[] = {"UTF-16", "UTF16", "UTF-16LE"};
    static const std::string_view utf16be[] = {"UTF-16", "UTF16", "UTF-16BE"};
    static const std::string_view utf32le[] = {"UTF-32LE", "UCS-4LE"};
    static const std::string_view utf32be[] = {"UTF-32", "UTF-32BE", "UCS-4", "UCS-4BE", "ISO-10646-UCS-4"};
    const auto in = [&](const auto& names) {
        return std::find(std::begin(names), std::end(names), name) != std::end(names);
    };
    if (form.width == 1) return in(bytes);
    if (form.width == 2) return form.big_endian ? in(utf16be) : in(utf16le);
    return form.big_endian ? in(utf32be) : in(utf32le);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<ForeignEncoding> foreign_encoding(std::string_view start) {
    const Form form = form_of(start);
    if (form.foreign) return ForeignEncoding{ForeignEncoding::Kind::detected, form.foreign};
    const std::string text = ascii_units(start, form, max_declaration + 1);
    if (!text.starts_with("<?xml") || text.size() < 6 || !is_blank(text[5])) return std::nullopt;
    const std::size_t end = text.find("?>");
    if (end == std::string::npos && text.size() > max_declaration)
        return ForeignEncoding{ForeignEncoding::Kind::declaration_too_long, ""};
    // Up to its end, or all there is of one that stops early (libxml2 follows an encoding it has
    // read before it meets the fault).
    const std::string_view declaration = std::string_view(text).substr(0, end);
    // Every `encoding = "name"` in it: libxml2 follows the first, and a second is no excuse.
    for (std::size_t key = declaration.find("encoding"); key != std::string_view::npos;
         key = declaration.find("encoding", key + 1)) {
        std::size_t at = key + 8;
        while (at < declaration.size() && is_blank(declaration[at])) ++at;
        if (at >= declaration.size() || declaration[at] != '=') continue;
        ++at;
        while (at < declaration.size() && is_blank(declaration[at])) ++at;
        if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) continue;
        const std::size_t close = declaration.find(declaration[at], at + 1);
        if (close == std::string_view::npos) continue;
        const std::string_view name = declaration.substr(at + 1, close - at - 1);
        if (!readable_as(upper(name), form))
            return ForeignEncoding{ForeignEncoding::Kind::declared, std::string(name.substr(0, 40))};
    }
    return std::nullopt;
}

namespace {

void check_encoding(std::string_view bytes) {
    if (const std::optional<ForeignEncoding> foreign = foreign_encoding(bytes))
        throw ParseError(
            foreign->kind == ForeignEncoding::Kind::declaration_too_long
                ? "an XML declaration longer than " + std::to_string(max_declaration) + " characters"
                : "the encoding " + foreign->name +
                      " is not read (only UTF-8, UTF-16, UTF-32, ISO-8859-1 and US-ASCII)",
            1);
}

}  // namespace

void check_size(std::uint64_t size, const Bounds& bounds) {
    if (size > bounds.max_bytes)
        throw ParseError("document larger than " + std::to_string(bounds.max_bytes / (1024 * 1024)) + " MB",
                         std::nullopt);
}

namespace {

// A tag from just after its '<': its attributes are its '=' outside quotes; references inside
// quotes count too. Returns the index after its '>' (or the end).
std::size_t check_tag(std::string_view bytes, std::size_t at, const Bounds& bounds) {
    std::size_t attributes = 0;
    char quote = 0;
    for (; at < bytes.size(); ++at) {
        const char t = bytes[at];
        if (quote) {
            if (t == quote)
                quote = 0;
            else if (t == '&')
                check_reference(bytes, at);
        } else if (t == '"' || t == '\'') {
            quote = t;
        } else if (t == '=') {
            if (++attributes > bounds.max_attributes)
                throw ParseError(
                    "an element has more than " + std::to_string(bounds.max_attributes) + " attributes",
                    line_at(bytes, at));
        } else if (t == '>') {
            return at + 1;
        }
    }
    return at;
}

// The markup at `at` (a '<'): comments, CDATA and processing instructions are skipped, a DTD is
// refused, a tag is checked. Returns the index after it.
std::size_t check_markup(std::string_view bytes, std::size_t at, const Bounds& bounds) {
    auto skip_to = [&](std::size_t from, std::string_view end) {
        const std::size_t found = bytes.find(end, from);
        return found == std::string_view::npos ? bytes.size() : found + end.size();
    };
    const std::string_view rest = bytes.substr(at);
    if (rest.starts_with("<!--")) return skip_to(at + 4, "-->");
    if (rest.starts_with("<![CDATA[")) return skip_to(at + 9, "]]>");
    if (rest.starts_with("<?")) return skip_to(at + 2, "?>");
    if (rest.starts_with("<!"))
        throw ParseError("a document type declaration (DTD) is not allowed", line_at(bytes, at));
    return check_tag(bytes, at + 1, bounds);
}

}  // namespace

void check_plain(std::string_view bytes, const Bounds& bounds) {
    check_size(bytes.size(), bounds);
    check_encoding(bytes);
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        if (c == '<') {
            at = check_markup(bytes, at, bounds);
            continue;
        }
        if (c == '&') check_reference(bytes, at);
        ++at;
    }
}

RefuseExternalEntities::RefuseExternalEntities() : previous_(xmlGetExternalEntityLoader()) {
    xmlSetExternalEntityLoader(refuse_external_entity);
}

RefuseExternalEntities::~RefuseExternalEntities() {
    xmlSetExternalEntityLoader(previous_);
}

std::string error_message(const xmlError* error) {
    return error && error->message ? text::trimmed_end(error->message, " \n") : std::string();
}

ParseError::ParseError(std::string message_, std::optional<int> line_)
    : zelvane::Failure(message_), message(std::move(message_)), line(line_) {}

SafeDocument SafeDocument::parse(std::string_view bytes, int extra_options) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw ParseError("document too large", std::nullopt);
    check_encoding(bytes);
    xmlResetLastError();
    RefuseExternalEntities guard;
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  safe_parse_options | extra_options);
    if (!doc) {
        const xmlError* error = xmlGetLastError();
        throw ParseError(error_message(error), error ? std::optional<int>(error->line) : std::nullopt);
    }
    return SafeDocument(doc);
}

bool SafeDocument::declares_entities() const {
    return declares(doc_->intSubset) || declares(doc_->extSubset);
}

}  // namespace xml
