#pragma once
// What one pass over an FCPXML file keeps: the formats, the assets, every multicam's angles, the
// storylines of projects and compound clips, the event's clips and where the other mc-clips are.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "attribute_record.h"
#include "moment.h"

namespace zelvane {

/// One source clip: its attributes and the src of its first media-rep (FCPXML 1.9 on).
struct AssetFacts {
    AttributeRecord record;
    std::optional<std::string> media_rep_src;
};

/// A time attribute of a storyline element as the pass read it: its value, or absent, or text
/// that is no time value, told apart by denominators that no value has.
struct StoryTime {
    Moment value{0, 0};  ///< den 0: absent; den -1: unreadable (the text stays in the record)
    bool absent() const { return value.den == 0; }
    bool unreadable() const { return value.den < 0; }
};

/// What an element of a storyline is.
enum class StoryKind : unsigned char {
    spine,
    mc_clip,
    ref_clip,
    asset_clip,
    clip,
    sync_clip,
    video,
    audio,
    gap,
    title
};

/// No angle: the place of an angleID in FcpxmlFacts::angle_ids that there is none of.
inline constexpr std::uint32_t no_angle = ~std::uint32_t{0};

/// One element of a storyline with the storyline elements inside it (connected clips, which carry
/// a `lane`, and secondary storylines). An mc-clip keeps all its attributes and its live sources;
/// any other element only those the timeline needs (offset, start, duration, ref, lane, name,
/// format, tcStart, tcFormat). A file holds one per cut, so the small fields sit together.
struct StoryElement {
    StoryKind kind = StoryKind::spine;
    bool has_video_source = false;  ///< an mc-source with srcEnable video or all (or none given)
    bool in_lane = false;           ///< it has a `lane`: a connected clip, not in the storyline itself
    /// That source's angleID, as its place in FcpxmlFacts::angle_ids; no_angle: it names none.
    std::uint32_t video_angle = no_angle;
    std::uint32_t audio_angle = no_angle;  ///< the angleID of the first source with audio or all
    AttributeRecord record;
    std::vector<StoryElement> children;  ///< in document order
    StoryTime offset, duration, start;   ///< its times, read once
};

/// One camera angle: its attributes, the ref of its first asset-clip or video child, and its
/// storyline (the children of the mc-angle).
struct AngleFacts {
    AttributeRecord record;
    std::optional<std::string> clip_ref;
    StoryElement storyline;
};

/// The multicam of one media resource.
struct MulticamFacts {
    std::string media_id;
    std::string media_name;
    AttributeRecord record;          ///< the multicam's attributes (format, tcStart, tcFormat)
    std::vector<AngleFacts> angles;  ///< in document order
};

/// A sequence: of a project (a timeline) or of a media resource (a compound clip).
struct SequenceFacts {
    std::string name;          ///< the project's or the compound clip's name
    std::string media_id;      ///< the media resource's id; empty for a project
    AttributeRecord sequence;  ///< the sequence's attributes (format, duration, tcStart, tcFormat)
    std::string path;          ///< its spine's element path, "//fcpxml/library/event/.../spine"
    StoryElement spine;
};

/// A ref-clip that an event lists: a clip of the event browser.
struct EventClip {
    std::string event;
    std::string ref;
};

/// A place that holds mc-clips which are not in a project's primary storyline.
struct McClipPlace {
    enum class Kind { project, event, clip, file };
    Kind kind;
    std::string name;
    std::size_t count = 0;
};

/// The facts' look-ups by name, made once at the end of the pass: the positions in the facts'
/// vectors of each id and name, in document order.
struct FactsIndex {
    using Positions = std::map<std::string, std::vector<std::size_t>, std::less<>>;
    Positions formats_by_id;    ///< `formats` by `id`
    Positions assets_by_id;     ///< `assets` by `id`
    Positions assets_by_name;   ///< `assets` by `name`
    Positions multicams_by_id;  ///< `multicams` by `media_id`
    Positions compounds_by_id;  ///< `compounds` by `media_id`
};

/// Everything one pass keeps.
struct FcpxmlFacts {
    std::vector<AttributeRecord> formats;   ///< //fcpxml/resources/format
    std::vector<AssetFacts> assets;         ///< //fcpxml/resources/asset
    std::vector<MulticamFacts> multicams;   ///< //fcpxml/resources/media/multicam
    std::vector<SequenceFacts> projects;    ///< the sequence of every project, in document order
    std::vector<SequenceFacts> compounds;   ///< //fcpxml/resources/media/sequence
    std::vector<EventClip> event_clips;     ///< the ref-clips directly in events, in document order
    std::size_t mc_clips = 0;               ///< every mc-clip in the file
    std::vector<McClipPlace> other_places;  ///< where those not in a project's primary storyline are
    std::string folder;                     ///< the folder of the file read (UTF-8); empty for bytes
    std::vector<std::string> angle_ids;     ///< each angleID the mc-clips' live sources name, once
    FactsIndex index;
};

/// The positions of `key` in `positions`, in document order; empty when there is none.
inline const std::vector<std::size_t>& positions_of(const FactsIndex::Positions& positions,
                                                    std::string_view key) {
    static const std::vector<std::size_t> none;
    const auto found = positions.find(key);
    return found == positions.end() ? none : found->second;
}

}  // namespace zelvane
