#pragma once
// One streaming pass over an FCPXML file that keeps only what the transfer needs, as FcpxmlFacts.
// Memory stays in proportion to what is kept, never to the document's tree.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Zelvane/timeline/fcpxml_facts.h"
#include "Zelvane/transfer/resume_record.h"
#include "text/error.h"

namespace zelvane {

/// The document cannot be read as XML. `text`, when not empty, says why in the user's language.
struct XmlRefused : Failure {
    enum class Reason {
        not_well_formed,
        entities,
        tag_too_large,
        encoding_against_bom,
        foreign_encoding,
        cut_short
    };
    XmlRefused(Reason reason_, const std::string& detail, std::string text_ = {})
        : Failure(detail), reason(reason_), text(std::move(text_)) {}
    Reason reason;
    std::string text;
};

/// Reads `file` (a regular file of at most `max_bytes`) in one pass. Throws
/// desktop::InputFileError for a file that cannot be read, XmlRefused for a document that is not
/// well-formed, is cut short, declares entities, has a start tag with more than 256 attributes or
/// longer than 64 KB (refused before the parser sees it), an encoding that contradicts its
/// byte order mark, or one the byte checks cannot read (xml::foreign_encoding(), refused before
/// the parser sees a byte); never loads a DTD or anything else the document names. When `identity` is
/// given, it receives the path, size and hash of the bytes read. Attribute values come decoded:
/// "&#38;" and every other character reference once. The facts' folder is the file's.
FcpxmlFacts scan_fcpxml(const std::filesystem::path& file, std::uint64_t max_bytes,
                        FileIdentity* identity = nullptr);

/// The same pass over bytes in memory.
FcpxmlFacts scan_fcpxml_bytes(std::string_view bytes);

}  // namespace zelvane
