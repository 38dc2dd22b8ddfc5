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

}  // namespace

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
    : std::runtime_error(message_), message(std::move(message_)), line(line_) {}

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
