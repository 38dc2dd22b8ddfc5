#pragma once
// The XPath way to attribute records, kept for the callers that use these names: the stages read
// the file in one streaming pass (fcpxml_scan.h) and use neither. An untrusted document is parsed
// without network, DTD loading or entity substitution.
#include <string>
#include <string_view>
#include <vector>

#include "Zelvane/timeline/attribute_record.h"
#include "xml/safe_xml.h"

namespace zelvane {

/// Parses `bytes` (the document's own encoding declaration applies). Throws Failure
/// for a document that is not well-formed or that declares entities; never opens another file
/// or reaches the network.
xml::SafeDocument read_untrusted_xml(std::string_view bytes);

/// The attributes of every element that the XPath query `path` finds, in document order.
/// Prints "found in XML count:" with the count and the last 40 characters of the query.
std::vector<AttributeRecord> _xml_getDict_by_xpath(const xml::SafeDocument& tree, std::string_view path);

}  // namespace zelvane
