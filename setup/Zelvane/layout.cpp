// Segments of the cuts and the camera clips that each segment shows.
#include "layout.h"

#include <algorithm>

#include "fcpxml_scan.h"
#include "media_path.h"
#include "moment.h"

namespace zelvane {
namespace {

Moment time_or(const AttributeRecord& record, std::string_view attribute, Moment absent) {
    const auto text = record.find(attribute);
    return text ? Moment::of(RationalTime::from_text(*text)) : absent;
}

const AssetFacts* asset_of(const FcpxmlFacts& facts, std::string_view id) {
    const std::vector<std::size_t>& found = positions_of(facts.index.assets_by_id, id);
    return found.empty() ? nullptr : &facts.assets[found.front()];
}

// The asset a clip shows: its own ref, or for a clip that wraps its media, its first child's.
const AssetFacts* clip_asset(const FcpxmlFacts& facts, const StoryElement& clip) {
    if (const auto ref = clip.record.find("ref")) return asset_of(facts, *ref);
    for (const StoryElement& child : clip.children)
        if (const auto ref = child.record.find("ref"))
            if (const AssetFacts* asset = asset_of(facts, *ref)) return asset;
    return nullptr;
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

ClipInstance instance_of(const FcpxmlFacts& facts, const StoryElement& clip, const FrameClock& timeline) {
    ClipInstance instance;
    const AssetFacts* asset = clip_asset(facts, clip);
    instance.clip_name = std::string(clip.record.find("name").value_or(
        asset ? asset->record.find("name").value_or("") : std::string_view()));
    if (asset) {
        if (const auto src = asset->record.find("src"))
            instance.media = local_path(*src);
        else if (asset->media_rep_src)
            instance.media = local_path(*asset->media_rep_src);
    }
    instance.source = source_clock(facts, asset, clip.record, timeline);
    // The asset's own start is the media file's first frame; a compound clip has none.
    if (asset)
        if (asset->record.find("start"))
            instance.media_start = time_or(asset->record, "start", {}).frame(instance.source.frame);
    return instance;
}

bool is_laid_out(const StoryElement& element) {
    return !element.record.find("lane") &&
           (element.kind == StoryKind::asset_clip || element.kind == StoryKind::clip ||
            element.kind == StoryKind::video || element.kind == StoryKind::ref_clip);
}

// The clip's own start (absent: its asset's) plus `distance`, as a frame of the source's clock.
std::int64_t source_frame(const FcpxmlFacts& facts, const StoryElement& clip, Moment distance,
                          const FrameClock& source) {
    const AssetFacts* asset = clip_asset(facts, clip);
    const Moment asset_start = asset ? time_or(asset->record, "start", {}) : Moment{};
    return (time_or(clip.record, "start", asset_start) + distance).frame(source.frame);
}

Moment frames_as_time(std::int64_t frames, const FrameDuration& frame) {
    return Moment::of(static_cast<WideInt>(frames) * frame.num, frame.den);
}

}  // namespace

std::size_t number_segments(std::vector<TimelineCut>& cuts) {
    std::size_t segment = 0;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const bool joined =
            i > 0 && cuts[i].frame == cuts[i - 1].end_frame && cuts[i].excerpt == cuts[i - 1].excerpt &&
            cuts[i].frame - cuts[i].multicam_frame == cuts[i - 1].frame - cuts[i - 1].multicam_frame;
        if (!joined) ++segment;
        cuts[i].segment = segment;
    }
    return segment;
}

namespace {

// One laid-out clip of an angle's storyline with its frames on the multicam's clock.
struct AngleClip {
    const StoryElement* clip = nullptr;
    Moment offset;
    std::int64_t from = 0, to = 0;
    std::size_t order = 0;  ///< its place among the angle's laid-out clips
};

// An angle's laid-out clips sorted by their first frame, with the latest end up to each, so that a
// segment finds the clips it shows by binary search instead of visiting every clip of the angle.
struct AngleClips {
    std::vector<AngleClip> by_from;
    std::vector<std::int64_t> latest_to;  ///< the largest `to` of by_from[0..i]

    AngleClips(const StoryElement& storyline, const FrameClock& clock) {
        for (const StoryElement& clip : storyline.children) {
            if (!is_laid_out(clip)) continue;
            const Moment offset = time_or(clip.record, "offset", {});
            by_from.push_back({&clip, offset, offset.frame(clock.frame),
                               (offset + time_or(clip.record, "duration", {})).frame(clock.frame),
                               by_from.size()});
        }
        std::stable_sort(by_from.begin(), by_from.end(),
                         [](const AngleClip& a, const AngleClip& b) { return a.from < b.from; });
        latest_to.reserve(by_from.size());
        for (const AngleClip& clip : by_from)
            latest_to.push_back(latest_to.empty() ? clip.to : std::max(latest_to.back(), clip.to));
    }

    // The clips that overlap [from, to), in storyline order.
    std::vector<const AngleClip*> shown(std::int64_t from, std::int64_t to) const {
        std::vector<const AngleClip*> result;
        // Before the first whose latest end passes `from`, nothing reaches into the range.
        auto i = static_cast<std::size_t>(std::upper_bound(latest_to.begin(), latest_to.end(), from) -
                                          latest_to.begin());
        for (; i < by_from.size() && by_from[i].from < to; ++i)
            if (std::max(by_from[i].from, from) < std::min(by_from[i].to, to)) result.push_back(&by_from[i]);
        std::sort(result.begin(), result.end(),
                  [](const AngleClip* a, const AngleClip* b) { return a->order < b->order; });
        return result;
    }
};

}  // namespace

std::vector<ClipInstance> lay_out_angles(const FcpxmlFacts& facts, const MulticamFacts& multicam,
                                         const std::vector<TimelineCut>& cuts, const FrameClock& clock) {
    std::vector<ClipInstance> result;
    std::vector<AngleClips> angles;
    angles.reserve(multicam.angles.size());
    for (const AngleFacts& angle : multicam.angles) angles.emplace_back(angle.storyline, clock);
    for (std::size_t first = 0; first < cuts.size();) {
        std::size_t last = first;
        while (last + 1 < cuts.size() && cuts[last + 1].segment == cuts[first].segment) ++last;
        // The segment's multicam range and how far the timeline lies from it, in timeline frames.
        const std::int64_t delta = cuts[first].frame - cuts[first].multicam_frame;
        const std::int64_t from = cuts[first].multicam_frame;
        const std::int64_t to = from + (cuts[last].end_frame - cuts[first].frame);
        for (std::size_t a = 0; a < multicam.angles.size(); ++a)
            for (const AngleClip* shown : angles[a].shown(from, to)) {
                const StoryElement& clip = *shown->clip;
                const std::int64_t shown_from = std::max(shown->from, from),
                                   shown_to = std::min(shown->to, to);
                ClipInstance instance = instance_of(facts, clip, clock);
                instance.camera = static_cast<int>(a + 1);
                instance.angle = std::string(multicam.angles[a].record.find("name").value_or(""));
                instance.timeline_in = shown_from + delta;
                instance.timeline_out = shown_to + delta;
                instance.source_in = source_frame(
                    facts, clip, max(Moment{}, frames_as_time(shown_from, clock.frame) - shown->offset),
                    instance.source);
                instance.segment = cuts[first].segment;
                result.push_back(std::move(instance));
            }
        first = last + 1;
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

bool shows_video(const AssetFacts* asset) {
    return asset && asset->record.find("hasVideo") == "1";
}

}  // namespace

bool angle_has_video(const FcpxmlFacts& facts, const AngleFacts& angle) {
    bool laid_out = false;
    for (const StoryElement& clip : angle.storyline.children) {
        if (!is_laid_out(clip)) continue;
        laid_out = true;
        if (clip.kind == StoryKind::ref_clip) return true;
        if (shows_video(clip_asset(facts, clip))) return true;
    }
    // A recorder's angle holds no clips: it is named after its asset.
    return !laid_out && shows_video(recorded_asset(facts, angle));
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
        ClipInstance instance = instance_of(facts, clip, clock);
        instance.camera = static_cast<int>(c + 1);
        instance.angle = std::string(angle.record.find("name").value_or(""));
        const Moment start = time_or(asset->record, "start", {});
        instance.timeline_in = start.frame(clock.frame);
        instance.timeline_out = (start + time_or(asset->record, "duration", {})).frame(clock.frame);
        instance.source_in = start.frame(instance.source.frame);
        result.push_back(std::move(instance));
    }
    return result;
}

}  // namespace zelvane
