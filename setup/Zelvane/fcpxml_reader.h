#pragma once
// Reading the recorder's FCPXML file: an untrusted document parsed without network, DTD loading
// or entity substitution, and attribute queries by XPath.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "edius_shogun.h"

struct _xmlDoc;

namespace zelvane {

/// A parsed XML document; owns the libxml2 tree.
class XmlDocument {
public:
    /// Parses `bytes` (the document's own encoding declaration applies). Throws std::runtime_error
    /// for a document that is not well-formed or that declares entities; never opens another file
    /// or reaches the network.
    static XmlDocument parse(std::string_view bytes);

    /// The libxml2 tree.
    _xmlDoc* tree() const { return doc_.get(); }

private:
    struct Free {
        void operator()(_xmlDoc* doc) const;
    };
    std::unique_ptr<_xmlDoc, Free> doc_;
};

/// The attributes of every element that the XPath query `path` finds, in document order.
/// Prints "found in XML count:" with the count and the last 40 characters of the query.
std::vector<AttributeRecord> _xml_getDict_by_xpath(const XmlDocument& tree, std::string_view path);

/// The records as one console value: [{'name': 'value', ...}, ...].
std::string records_text(const std::vector<AttributeRecord>& records);

}  // namespace zelvane
