#pragma once
// Reading the recorder's FCPXML file: an untrusted document parsed without network, DTD loading
// or entity substitution, and attribute queries by XPath.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "edius_shogun.h"
#include "fcpxml_scan.h"
#include "project_prompt.h"
#include "timecode.h"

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

/// The largest FCPXML file the reader opens.
inline constexpr std::uint64_t max_fcpxml_bytes = 256ull * 1024 * 1024;

/// A multicam file that cannot be used. `text` says what is wrong in the user's language (the
/// cut and its timecode where one is at fault); what() is the technical detail.
struct UnusableFile : std::runtime_error {
    UnusableFile(std::string text_, const std::string& detail)
        : std::runtime_error(detail), text(std::move(text_)) {}
    std::string text;
};

/// Everything the reader makes of a multicam file.
struct MulticamReading {
    bool editors_form = false;  ///< cuts named after the multicam, camera from the live video angle
    FrameDuration frame;
    TimecodeFormat timecode_format = TimecodeFormat::ndf;
    std::vector<AttributeRecord> cut_records;  ///< the timeline's mc-clips, in document order
    AngleNumbers numbering;                    ///< angle name → camera number
    std::vector<Cut> cuts;                     ///< every cut, checked
    PreparationFacts prompt;
};

/// Chooses the form, checks every cut (time, camera, keypad digit) and gathers what the prompt
/// tells. Throws UnusableFile for the first problem found.
MulticamReading read_multicam(FcpxmlFacts facts);

}  // namespace zelvane
