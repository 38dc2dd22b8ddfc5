#pragma once
// One streaming pass over an FCPXML file that keeps only what the transfer needs: the formats,
// the assets, every multicam's angles, the timeline's cuts and where the other mc-clips are.
// Memory stays in proportion to what is kept, never to the document's tree.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "edius_shogun.h"

namespace zelvane {

/// One source clip: its attributes and the src of its first media-rep (FCPXML 1.9 on).
struct AssetFacts {
    AttributeRecord record;
    std::optional<std::string> media_rep_src;
};

/// One camera angle: its attributes and the ref of its first asset-clip or video child.
struct AngleFacts {
    AttributeRecord record;
    std::optional<std::string> clip_ref;
};

/// The multicam of one media resource.
struct MulticamFacts {
    std::string media_id;
    std::string media_name;
    std::vector<AngleFacts> angles;  ///< in document order
};

/// One mc-clip of the timeline: its attributes and the angleID of its live video source.
struct CutFacts {
    AttributeRecord record;
    bool has_video_source = false;           ///< an mc-source with srcEnable video or all (or none given)
    std::optional<std::string> video_angle;  ///< that source's angleID; absent, it names no angle
};

/// The first sequence whose spine holds mc-clips.
struct TimelineFacts {
    std::string project_name;
    AttributeRecord sequence;  ///< the sequence's attributes (format, tcStart, tcFormat)
    std::string path;          ///< the cuts' element path, "//fcpxml/library/event/.../mc-clip"
    std::vector<CutFacts> cuts;
};

/// A place that holds mc-clips which are not the timeline's cuts.
struct McClipPlace {
    enum class Kind { project, event, clip, file };
    Kind kind;
    std::string name;
    std::size_t count = 0;
};

/// Everything one pass keeps.
struct FcpxmlFacts {
    std::vector<AttributeRecord> formats;  ///< //fcpxml/resources/format
    std::vector<AssetFacts> assets;        ///< //fcpxml/resources/asset
    std::vector<MulticamFacts> multicams;  ///< //fcpxml/resources/media/multicam
    std::optional<TimelineFacts> timeline;
    std::size_t mc_clips = 0;               ///< every mc-clip in the file
    std::vector<McClipPlace> other_places;  ///< where the others are, in order of appearance
};

/// The document cannot be read as XML.
struct XmlRefused : Failure {
    enum class Reason { not_well_formed, entities };
    XmlRefused(Reason reason_, const std::string& detail) : Failure(detail), reason(reason_) {}
    Reason reason;
};

/// Reads `file` (a regular file of at most `max_bytes`) in one pass. Throws
/// desktop::InputFileError for a file that cannot be read, XmlRefused for a document that is not
/// well-formed or declares entities; never loads a DTD or anything else the document names.
FcpxmlFacts scan_fcpxml(const std::filesystem::path& file, std::uint64_t max_bytes);

/// The same pass over bytes in memory.
FcpxmlFacts scan_fcpxml_bytes(std::string_view bytes);

}  // namespace zelvane
