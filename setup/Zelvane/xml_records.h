#pragma once
// Attribute records out of an XML document: an untrusted document parsed without network, DTD
// loading or entity substitution, and the attributes of the elements an XPath query finds.
#include <string>
#include <string_view>
#include <vector>

#include "edius_shogun.h"
#include "xml/safe_xml.h"

namespace zelvane {

/// Parses `bytes` (the document's own encoding declaration applies). Throws std::runtime_error
/// for a document that is not well-formed or that declares entities; never opens another file
/// or reaches the network.
xml::SafeDocument read_untrusted_xml(std::string_view bytes);

/// The attributes of every element that the XPath query `path` finds, in document order.
/// Prints "found in XML count:" with the count and the last 40 characters of the query.
std::vector<AttributeRecord> _xml_getDict_by_xpath(const xml::SafeDocument& tree, std::string_view path);

}  // namespace zelvane
