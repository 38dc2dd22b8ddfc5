// Segments of the cuts and the camera clips that each segment shows.
#include "layout.h"

#include <algorithm>
#include <map>
#include <utility>

#include "fcpxml_facts.h"
#include "media_path.h"
#include "moment.h"
#include "timeline.h"

namespace zelvane {
namespace {

// How deep clips and sync-clips are followed to their media.
constexpr int max_container_depth = 16;

Moment time_or(const AttributeRecord& record, std::string_view attribute, Moment absent) {
    const auto text = record.find(attribute);
    return text ? Moment::of(RationalTime::from_text(*text)) : absent;
}

const AssetFacts* asset_of(const FcpxmlFacts& facts, std::string_view id) {
    const std::vector<std::size_t>& found = positions_of(facts.index.assets_by_id, id);
    return found.empty() ? nullptr : &facts.assets[found.front()];
}

// The clock of a source: its asset's format where that has a frame duration.
FrameClock source_clock(const FcpxmlFacts& facts, const AssetFacts* asset, const AttributeRecord& clip,
                        const FrameClock& timeline) {
    FrameClock clock = timeline;
    if (asset)
        if (const auto id = asset->record.find("format"))
            for (std::size_t at : positions_of(facts.index.formats_by_id, *id))
                if (const auto duration = facts.formats[at].find("frameDuration"))
                    clock.frame = FrameDuration::from_text(*duration);
    if (const auto format = clip.find("tcFormat"))
        clock.format = *format == "DF" ? TimecodeFormat::df : TimecodeFormat::ndf;
    return clock;
}

bool shows_video(const AssetFacts* asset) {
    return asset && asset->record.find("hasVideo") == "1";
}

bool is_media(StoryKind kind) {
    return kind == StoryKind::asset_clip || kind == StoryKind::video || kind == StoryKind::audio ||
           kind == StoryKind::clip || kind == StoryKind::sync_clip;
}

bool is_container(StoryKind kind) {
    return kind == StoryKind::clip || kind == StoryKind::sync_clip;
}

bool is_primary(const StoryElement& element) {
    return !element.record.find("lane");
}

// The item of a clip or sync-clip that holds its media at its own time `local`: the primary item
// there, else its first primary item.
const StoryElement* primary_item(const StoryElement& container, Moment local) {
    const StoryElement* first = nullptr;
    for (const StoryElement& child : container.children) {
        if (!is_primary(child) || !is_media(child.kind)) continue;
        if (!first) first = &child;
        const Moment offset = time_or(child.record, "offset", {});
        if (offset <= local && local < offset + time_or(child.record, "duration", {})) return &child;
    }
    return first;
}

// Where an item's own time begins: its start; absent, its asset's start for media, its primary
// item's offset for a clip or sync-clip (so that it begins with what it holds).
Moment start_of(const FcpxmlFacts& facts, const StoryElement& item) {
    if (const auto start = item.record.find("start")) return Moment::of(RationalTime::from_text(*start));
    if (is_container(item.kind)) {
        const StoryElement* inner = primary_item(item, {});
        return inner ? time_or(inner->record, "offset", {}) : Moment{};
    }
    const auto ref = item.record.find("ref");
    const AssetFacts* asset = ref ? asset_of(facts, *ref) : nullptr;
    return asset ? time_or(asset->record, "start", {}) : Moment{};
}

// What an item shows at its own time `local`: the asset and the asset's time, through clips and
// sync-clips down to their primary items.
struct Source {
    const AssetFacts* asset = nullptr;
    Moment time;
    const StoryElement* media = nullptr;  ///< the item that refers to the asset
};

Source source_at(const FcpxmlFacts& facts, const StoryElement& item, Moment local, int depth = 0) {
    if (is_container(item.kind) && depth < max_container_depth) {
        if (const StoryElement* inner = primary_item(item, local))
            return source_at(facts, *inner,
                             start_of(facts, *inner) + (local - time_or(inner->record, "offset", {})),
                             depth + 1);
        return {nullptr, local, &item};
    }
    const auto ref = item.record.find("ref");
    return {ref ? asset_of(facts, *ref) : nullptr, local, &item};
}

// One stretch of an angle that one item shows: [from, to) in angle time, the item's own time at
// `from`.
struct Piece {
    Moment from, to;
    const StoryElement* item = nullptr;
    Moment local;
};

// The primary items of `storyline` in [low, high) of its own time (unbounded for an angle's own
// storyline), placed at their time + `shift` in angle time; a ref-clip's compound clip is
// flattened into the items it shows.
void collect_pieces(const FcpxmlFacts& facts, const StoryElement& storyline, bool bounded, Moment low,
                    Moment high, Moment shift, int depth, std::vector<Piece>& pieces) {
    for (const StoryElement& item : storyline.children) {
        if (!is_primary(item) || !(is_media(item.kind) || item.kind == StoryKind::ref_clip)) continue;
        const Moment offset = time_or(item.record, "offset", {});
        const Moment end = offset + time_or(item.record, "duration", {});
        const Moment from = bounded ? max(offset, low) : offset;
        const Moment to = bounded ? min(end, high) : end;
        if (!(from < to)) continue;
        if (item.kind == StoryKind::ref_clip) {
            const auto ref = item.record.find("ref");
            const SequenceFacts* compound = ref ? compound_of(facts, *ref) : nullptr;
            if (compound) {
                if (depth + 1 > max_compound_depth) continue;
                const Moment start =
                    time_or(item.record, "start", time_or(compound->sequence, "tcStart", {}));
                collect_pieces(facts, compound->spine, true, start + (from - offset), start + (to - offset),
                               shift + offset - start, depth + 1, pieces);
                continue;
            }
            // A compound clip the file does not hold: an offline clip of its name.
        }
        pieces.push_back({from + shift, to + shift, &item, start_of(facts, item) + (from - offset)});
    }
}

std::vector<Piece> pieces_of(const FcpxmlFacts& facts, const AngleFacts& angle) {
    std::vector<Piece> pieces;
    collect_pieces(facts, angle.storyline, false, {}, {}, {}, 0, pieces);
    return pieces;
}

ClipInstance instance_of(const FcpxmlFacts& facts, const StoryElement& item, const Source& source,
                         const FrameClock& timeline) {
    ClipInstance instance;
    const AssetFacts* asset = source.asset;
    instance.clip_name = std::string(item.record.find("name").value_or(
        asset ? asset->record.find("name").value_or("") : std::string_view()));
    if (asset) {
        if (const auto src = asset->record.find("src"))
            instance.media = media_file(*src, facts.folder);
        else if (asset->media_rep_src)
            instance.media = media_file(*asset->media_rep_src, facts.folder);
    }
    const StoryElement& labelled = item.record.find("tcFormat") || !source.media ? item : *source.media;
    instance.source = source_clock(facts, asset, labelled.record, timeline);
    // The asset's own start is the media file's first frame; a compound clip has none.
    if (asset) {
        if (asset->record.find("start"))
            instance.media_start = time_or(asset->record, "start", {}).frame(instance.source.frame);
        if (asset->record.find("duration"))
            instance.media_length = time_or(asset->record, "duration", {}).frame(instance.source.frame);
        instance.has_audio = asset->record.find("hasAudio") == "1";
    }
    instance.has_video = shows_video(asset);
    return instance;
}

Moment frames_as_time(std::int64_t frames, const FrameDuration& frame) {
    return Moment::of(static_cast<WideInt>(frames) * frame.num, frame.den);
}

}  // namespace

std::vector<std::size_t> time_order(const std::vector<TimelineCut>& cuts) {
    std::vector<std::size_t> order(cuts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The recorder's cuts, and most edits', come in time order already.
    const auto later = [](const TimelineCut& a, const TimelineCut& b) { return a.frame < b.frame; };
    if (std::is_sorted(cuts.begin(), cuts.end(), later)) return order;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return cuts[a].frame < cuts[b].frame; });
    return order;
}

std::size_t number_segments(std::vector<TimelineCut>& cuts) {
    std::size_t segment = 0;
    const TimelineCut* before = nullptr;
    for (std::size_t i : time_order(cuts)) {
        TimelineCut& cut = cuts[i];
        const bool joined = before && cut.frame == before->end_frame && cut.excerpt == before->excerpt &&
                            cut.frame - cut.multicam_frame == before->frame - before->multicam_frame;
        if (!joined) ++segment;
        cut.segment = segment;
        // A cut that shows no frame leaves the segment to the one before it.
        if (cut.end_frame > cut.frame || !before) before = &cut;
    }
    return segment;
}

Moment angle_origin(const MulticamFacts& multicam) {
    const Moment tc_start = time_or(multicam.record, "tcStart", {});
    if (!(Moment{} < tc_start)) return {};
    bool placed = false;
    for (const AngleFacts& angle : multicam.angles)
        for (const StoryElement& item : angle.storyline.children) {
            if (!is_primary(item)) continue;
            if (time_or(item.record, "offset", {}) < tc_start) return tc_start;
            placed = true;
        }
    // Every item at or after tcStart: the angles are laid out on the multicam's own timecode.
    return placed ? Moment{} : tc_start;
}

namespace {

// An angle's pieces sorted by their first frame, with the latest end up to each, so that a segment
// finds the pieces it shows by binary search instead of visiting every piece of the angle.
struct AnglePieces {
    struct Placed {
        std::int64_t from = 0, to = 0;
        std::size_t order = 0;  ///< its index in `pieces`, the angle's own order
    };
    std::vector<Piece> pieces;
    std::vector<Placed> by_from;
    std::vector<std::int64_t> latest_to;  ///< the largest `to` of by_from[0..i]

    AnglePieces(std::vector<Piece> angle_pieces, const FrameClock& clock) : pieces(std::move(angle_pieces)) {
        by_from.reserve(pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i)
            by_from.push_back({pieces[i].from.frame(clock.frame), pieces[i].to.frame(clock.frame), i});
        std::stable_sort(by_from.begin(), by_from.end(),
                         [](const Placed& a, const Placed& b) { return a.from < b.from; });
        latest_to.reserve(by_from.size());
        for (const Placed& placed : by_from)
            latest_to.push_back(latest_to.empty() ? placed.to : std::max(latest_to.back(), placed.to));
    }

    // The pieces that overlap [from, to), in the angle's order.
    std::vector<const Placed*> shown(std::int64_t from, std::int64_t to) const {
        std::vector<const Placed*> result;
        // Before the first whose latest end passes `from`, nothing reaches into the range.
        auto i = static_cast<std::size_t>(std::upper_bound(latest_to.begin(), latest_to.end(), from) -
                                          latest_to.begin());
        for (; i < by_from.size() && by_from[i].from < to; ++i)
            if (std::max(by_from[i].from, from) < std::min(by_from[i].to, to)) result.push_back(&by_from[i]);
        std::sort(result.begin(), result.end(),
                  [](const Placed* a, const Placed* b) { return a->order < b->order; });
        return result;
    }
};

}  // namespace

std::vector<ClipInstance> lay_out_angles(const FcpxmlFacts& facts, const MulticamFacts& multicam,
                                         const std::vector<TimelineCut>& cuts, const FrameClock& clock) {
    std::vector<AnglePieces> angles;
    angles.reserve(multicam.angles.size());
    for (const AngleFacts& angle : multicam.angles) angles.emplace_back(pieces_of(facts, angle), clock);
    const std::int64_t origin = angle_origin(multicam).frame(clock.frame);
    // The cuts of each segment, which follow each other in time.
    std::map<std::size_t, std::pair<std::int64_t, std::int64_t>> ranges;  // segment: timeline from, to
    std::map<std::size_t, std::int64_t> deltas;  // segment: timeline frame minus angle frame
    for (const TimelineCut& cut : cuts) {
        if (cut.end_frame <= cut.frame && ranges.count(cut.segment)) continue;
        auto [range, added] = ranges.emplace(cut.segment, std::pair{cut.frame, cut.end_frame});
        if (!added) {
            range->second.first = std::min(range->second.first, cut.frame);
            range->second.second = std::max(range->second.second, cut.end_frame);
        }
        deltas.emplace(cut.segment, cut.frame - (cut.multicam_frame - origin));
    }
    std::vector<ClipInstance> result;
    for (const auto& [segment, range] : ranges) {
        const std::int64_t delta = deltas.at(segment);
        const std::int64_t from = range.first - delta, to = range.second - delta;
        for (std::size_t a = 0; a < angles.size(); ++a)
            for (const AnglePieces::Placed* placed : angles[a].shown(from, to)) {
                const Piece& piece = angles[a].pieces[placed->order];
                const std::int64_t shown_from = std::max(placed->from, from);
                const std::int64_t shown_to = std::min(placed->to, to);
                const Moment local =
                    piece.local + max(Moment{}, frames_as_time(shown_from, clock.frame) - piece.from);
                const Source source = source_at(facts, *piece.item, local);
                ClipInstance instance = instance_of(facts, *piece.item, source, clock);
                instance.camera = static_cast<int>(a + 1);
                instance.angle = std::string(multicam.angles[a].record.find("name").value_or(""));
                instance.timeline_in = shown_from + delta;
                instance.timeline_out = shown_to + delta;
                instance.source_in = source.time.frame(instance.source.frame);
                instance.segment = segment;
                result.push_back(std::move(instance));
            }
    }
    return result;
}

namespace {

// The asset a recorder's angle shows: the one its clip refers to, else the last of its name.
const AssetFacts* recorded_asset(const FcpxmlFacts& facts, const AngleFacts& angle) {
    if (angle.clip_ref)
        if (const AssetFacts* asset = asset_of(facts, *angle.clip_ref)) return asset;
    const auto name = angle.record.find("name");
    if (!name) {
        // A nameless angle matches the last asset that has no name either.
        for (auto other = facts.assets.rbegin(); other != facts.assets.rend(); ++other)
            if (!other->record.find("name")) return &*other;
        return nullptr;
    }
    const std::vector<std::size_t>& found = positions_of(facts.index.assets_by_name, *name);
    return found.empty() ? nullptr : &facts.assets[found.back()];
}

}  // namespace

bool angle_has_video(const FcpxmlFacts& facts, const AngleFacts& angle) {
    const std::vector<Piece> pieces = pieces_of(facts, angle);
    for (const Piece& piece : pieces) {
        const Source source = source_at(facts, *piece.item, piece.local);
        // A compound clip the file does not hold may show anything.
        if (piece.item->kind == StoryKind::ref_clip || shows_video(source.asset)) return true;
    }
    // A recorder's angle holds no clips: it is named after its asset.
    return pieces.empty() && shows_video(recorded_asset(facts, angle));
}

const AssetFacts* first_asset(const FcpxmlFacts& facts, const AngleFacts& angle) {
    for (const Piece& piece : pieces_of(facts, angle))
        if (const AssetFacts* asset = source_at(facts, *piece.item, piece.local).asset) return asset;
    return nullptr;
}

std::vector<ClipInstance> lay_out_recordings(const FcpxmlFacts& facts,
                                             const std::vector<const AngleFacts*>& cameras,
                                             const FrameClock& clock) {
    std::vector<ClipInstance> result;
    for (std::size_t c = 0; c < cameras.size(); ++c) {
        if (!cameras[c]) continue;
        const AngleFacts& angle = *cameras[c];
        const AssetFacts* asset = recorded_asset(facts, angle);
        if (!asset) continue;
        StoryElement clip;
        clip.kind = StoryKind::asset_clip;
        clip.record = AttributeRecord{{{"ref", asset->record.find("id").value_or("")}}};
        const Moment start = time_or(asset->record, "start", {});
        ClipInstance instance = instance_of(facts, clip, {asset, start, &clip}, clock);
        instance.camera = static_cast<int>(c + 1);
        instance.angle = std::string(angle.record.find("name").value_or(""));
        instance.timeline_in = start.frame(clock.frame);
        instance.timeline_out = (start + time_or(asset->record, "duration", {})).frame(clock.frame);
        instance.source_in = start.frame(instance.source.frame);
        result.push_back(std::move(instance));
    }
    return result;
}

std::vector<CutPart> cut_parts(const TimelineLayout& layout) {
    // Each camera's instances of each segment, in timeline order.
    std::map<std::pair<int, std::size_t>, std::vector<const ClipInstance*>> tracks;
    for (const ClipInstance& instance : layout.instances)
        tracks[{instance.camera, instance.segment}].push_back(&instance);
    for (auto& [key, instances] : tracks)
        std::stable_sort(
            instances.begin(), instances.end(),
            [](const ClipInstance* a, const ClipInstance* b) { return a->timeline_in < b->timeline_in; });
    std::vector<CutPart> parts;
    parts.reserve(layout.cuts.size());
    for (std::size_t i : time_order(layout.cuts)) {
        const TimelineCut& cut = layout.cuts[i];
        if (cut.end_frame <= cut.frame) continue;
        std::int64_t at = cut.frame;
        const auto track = tracks.find({cut.camera, cut.segment});
        if (track != tracks.end())
            for (const ClipInstance* instance : track->second) {
                if (instance->timeline_out <= at) continue;
                if (instance->timeline_in >= cut.end_frame) break;
                if (instance->timeline_in > at) parts.push_back({i, at, instance->timeline_in, nullptr});
                const std::int64_t from = std::max(at, instance->timeline_in);
                at = std::min(cut.end_frame, instance->timeline_out);
                parts.push_back({i, from, at, instance});
                if (at == cut.end_frame) break;
            }
        if (at < cut.end_frame) parts.push_back({i, at, cut.end_frame, nullptr});
    }
    return parts;
}

}  // namespace zelvane
