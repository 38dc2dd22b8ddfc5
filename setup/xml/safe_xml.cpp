// The safe parse, the entity-loader guard and libxml2's error texts.
#include "safe_xml.h"

#include <libxml/hash.h>
#include <libxml/xmlerror.h>

#include <climits>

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

}  // namespace

void check_size(std::uint64_t size, const Bounds& bounds) {
    if (size > bounds.max_bytes)
        throw ParseError("document larger than " + std::to_string(bounds.max_bytes / (1024 * 1024)) + " MB",
                         std::nullopt);
}

void check_plain(std::string_view bytes, const Bounds& bounds) {
    check_size(bytes.size(), bounds);
    auto skip_to = [&](std::size_t from, std::string_view end) {
        const std::size_t found = bytes.find(end, from);
        return found == std::string_view::npos ? bytes.size() : found + end.size();
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const char c = bytes[at];
        if (c == '&') {
            check_reference(bytes, at);
            ++at;
            continue;
        }
        if (c != '<') {
            ++at;
            continue;
        }
        const std::string_view rest = bytes.substr(at);
        if (rest.starts_with("<!--")) {
            at = skip_to(at + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            at = skip_to(at + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            at = skip_to(at + 2, "?>");
        } else if (rest.starts_with("<!")) {
            throw ParseError("a document type declaration (DTD) is not allowed", line_at(bytes, at));
        } else {
            // A tag: its attributes are its '=' outside quotes; references inside quotes count too.
            std::size_t attributes = 0;
            char quote = 0;
            for (++at; at < bytes.size(); ++at) {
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
                        throw ParseError("an element has more than " + std::to_string(bounds.max_attributes) +
                                             " attributes",
                                         line_at(bytes, at));
                } else if (t == '>') {
                    ++at;
                    break;
                }
            }
        }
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
