// Segments of the cuts and the camera clips that each segment shows.
#include "layout.h"

#include <algorithm>

#include "fcpxml_scan.h"
#include "media_path.h"
#include "moment.h"

namespace zelvane {
namespace {

// Parses the attribute as FCPXML rational time only when it is present. When it is absent, the
// caller's `absent` value comes back unparsed, so callers passing {} get a default-constructed
// Moment for a missing start, offset or duration.
Moment time_or(const AttributeRecord& record, std::string_view attribute, Moment absent) {
    const auto text = record.find(attribute);
    return text ? Moment::of(RationalTime::from_text(*text)) : absent;
}

// Linear search in file order, so the first asset with a matching id wins. An asset without an id
// never matches, and nullptr means no asset has that id.
const AssetFacts* asset_of(const FcpxmlFacts& facts, std::string_view id) {
    for (const AssetFacts& asset : facts.assets)
        if (asset.record.find("id") == id) return &asset;
    return nullptr;
}

// The asset a clip shows: its own ref, or for a clip that wraps its media, its first child's.
const AssetFacts* clip_asset(const FcpxmlFacts& facts, const StoryElement& clip) {
    // A clip with its own ref never falls through to its children. If that ref names no asset, the
    // result is nullptr.
    if (const auto ref = clip.record.find("ref")) return asset_of(facts, *ref);
    // Children are tried in order, and the first child whose ref resolves to an asset decides.
    for (const StoryElement& child : clip.children)
        if (const auto ref = child.record.find("ref"))
            if (const AssetFacts* asset = asset_of(facts, *ref)) return asset;
    return nullptr;
}

// The clock of a source: its asset's format where that has a frame duration.
FrameClock source_clock(const FcpxmlFacts& facts, const AssetFacts* asset, const AttributeRecord& clip,
                        const FrameClock& timeline) {
    // Starts from the timeline's clock, so only the frame duration and the timecode kind can
    // differ from it.
    FrameClock clock = timeline;
    // The format loop does not stop at a match. If several formats share the id and carry a
    // frameDuration, the last one wins, and an asset without a usable format keeps the timeline's
    // frame.
    if (asset)
        if (const auto id = asset->record.find("format"))
            for (const AttributeRecord& format : facts.formats)
                if (format.find("id") == *id)
                    if (const auto duration = format.find("frameDuration"))
                        clock.frame = FrameDuration::from_text(*duration);
    // Only the exact value "DF" selects drop frame; any other tcFormat value selects non-drop. A
    // clip without tcFormat keeps the timeline's kind.
    if (const auto format = clip.find("tcFormat"))
        clock.format = *format == "DF" ? TimecodeFormat::df : TimecodeFormat::ndf;
    return clock;
}

// Fills the parts of a ClipInstance that depend only on the clip and its asset; callers add the
// camera, angle and frame positions. With no asset, the media, start, length and the video and
// audio flags keep their defaults.
ClipInstance instance_of(const FcpxmlFacts& facts, const StoryElement& clip, const FrameClock& timeline) {
    ClipInstance instance;
    const AssetFacts* asset = clip_asset(facts, clip);
    // The name falls back from the clip's name to the asset's name, then to an empty string.
    instance.clip_name = std::string(clip.record.find("name").value_or(
        asset ? asset->record.find("name").value_or("") : std::string_view()));
    // The asset's src takes precedence over its media representation's src.
    if (asset) {
        if (const auto src = asset->record.find("src"))
            instance.media = local_path(*src);
        else if (asset->media_rep_src)
            instance.media = local_path(*asset->media_rep_src);
    }
    instance.source = source_clock(facts, asset, clip.record, timeline);
    // The asset's own start is the media file's first frame; a compound clip has none.
    if (asset) {
        // Start and length are counted in frames of the source clock, not the timeline's.
        if (asset->record.find("start"))
            instance.media_start = time_or(asset->record, "start", {}).frame(instance.source.frame);
        if (asset->record.find("duration"))
            instance.media_length = time_or(asset->record, "duration", {}).frame(instance.source.frame);
        // An asset that says nothing of either is taken to have a picture, as a clip of it shows.
        const auto video = asset->record.find("hasVideo");
        const auto audio = asset->record.find("hasAudio");
        // Any hasAudio attribute without hasVideo, even hasAudio="0", means no picture. A hasVideo
        // attribute counts only when it is exactly "1".
        instance.has_video = video ? *video == "1" : !audio;
        // Audio counts only for hasAudio exactly "1"; an absent attribute means no audio.
        instance.has_audio = audio == "1";
    }
    return instance;
}

// Elements carrying a lane attribute are never laid out, whatever their kind; only the four listed
// kinds on the storyline itself are.
bool is_laid_out(const StoryElement& element) {
    return !element.record.find("lane") &&
           (element.kind == StoryKind::asset_clip || element.kind == StoryKind::clip ||
            element.kind == StoryKind::video || element.kind == StoryKind::ref_clip);
}

// The clip's own start (absent: its asset's) plus `distance`, as a frame of the source's clock.
std::int64_t source_frame(const FcpxmlFacts& facts, const StoryElement& clip, Moment distance,
                          const FrameClock& source) {
    // Example: no start on the clip, asset start 3600s and distance 2s at frame 1/25 give 3602 ×
    // 25 = 90050.
    const AssetFacts* asset = clip_asset(facts, clip);
    const Moment asset_start = asset ? time_or(asset->record, "start", {}) : Moment{};
    return (time_or(clip.record, "start", asset_start) + distance).frame(source.frame);
}

// The frame count is widened to WideInt before multiplying by num. Example: 50 frames at
// 1001/30000 give 50050/30000 s.
Moment frames_as_time(std::int64_t frames, const FrameDuration& frame) {
    return Moment::of(static_cast<WideInt>(frames) * frame.num, frame.den);
}

}  // namespace

// Numbers segments from 1 and returns how many there are (0 for no cuts). A cut joins the previous
// cut's segment only if it starts on that cut's end frame, shows the same excerpt and keeps the
// same timeline-minus-multicam offset. Example: cut A has frame 0, end 100 and multicam 500; cut B
// has frame 100 and multicam 600. Both offsets are −500, so B joins A. With multicam 700, B's
// offset is −600 and B starts segment 2.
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

std::vector<ClipInstance> lay_out_angles(const FcpxmlFacts& facts, const MulticamFacts& multicam,
                                         const std::vector<TimelineCut>& cuts, const FrameClock& clock) {
    std::vector<ClipInstance> result;
    // Groups consecutive cuts that share a segment number, so number_segments must have run and
    // each segment's cuts must be adjacent.
    for (std::size_t first = 0; first < cuts.size();) {
        std::size_t last = first;
        while (last + 1 < cuts.size() && cuts[last + 1].segment == cuts[first].segment) ++last;
        // The segment's multicam range and how far the timeline lies from it, in timeline frames.
        const std::int64_t delta = cuts[first].frame - cuts[first].multicam_frame;
        const std::int64_t from = cuts[first].multicam_frame;
        // Example: first cut frame 1000, multicam 200, and last end 1300 give delta 800, from 200
        // and to 500.
        const std::int64_t to = from + (cuts[last].end_frame - cuts[first].frame);
        for (std::size_t a = 0; a < multicam.angles.size(); ++a)
            for (const StoryElement& clip : multicam.angles[a].storyline.children) {
                if (!is_laid_out(clip)) continue;
                const Moment offset = time_or(clip.record, "offset", {});
                // The clip's span in its angle's storyline is counted in timeline frames, to
                // compare with the segment's multicam range.
                const std::int64_t clip_from = offset.frame(clock.frame);
                const std::int64_t clip_to =
                    (offset + time_or(clip.record, "duration", {})).frame(clock.frame);
                // Only the overlap of clip and segment is kept; empty or merely touching spans are
                // skipped. A clip that spans two segments yields one instance per segment.
                const std::int64_t shown_from = std::max(clip_from, from), shown_to = std::min(clip_to, to);
                if (shown_from >= shown_to) continue;
                ClipInstance instance = instance_of(facts, clip, clock);
                // Cameras are numbered from 1 by the angle's position in the multicam.
                instance.camera = static_cast<int>(a + 1);
                instance.angle = std::string(multicam.angles[a].record.find("name").value_or(""));
                // Continuing the example: clip offsets 300..600 clip to 300..500, which maps to
                // timeline 1100..1300.
                instance.timeline_in = shown_from + delta;
                instance.timeline_out = shown_to + delta;
                // The time from the clip's offset to the shown start, never below the default
                // Moment, is added to the clip's own start in source frames.
                instance.source_in =
                    source_frame(facts, clip, max(Moment{}, frames_as_time(shown_from, clock.frame) - offset),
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
    // The clip reference is tried first. If it names no asset, the search falls back to the name.
    if (angle.clip_ref)
        if (const AssetFacts* asset = asset_of(facts, *angle.clip_ref)) return asset;
    // Walks the assets backwards, so the last asset with the angle's name wins.
    for (auto other = facts.assets.rbegin(); other != facts.assets.rend(); ++other)
        if (other->record.find("name") == angle.record.find("name")) return &*other;
    return nullptr;
}

// Unlike instance_of, a missing hasVideo counts as no picture here; only exactly "1" does.
bool shows_video(const AssetFacts* asset) {
    return asset && asset->record.find("hasVideo") == "1";
}

}  // namespace

// Any laid-out reference clip counts as video without inspection. Other clips need an asset with
// hasVideo="1". Angles whose laid-out clips are all audio return false without the name fallback.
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
        // An empty camera slot or an unresolved asset is skipped, but numbering still follows the
        // slot index. The camera after a gap keeps its number.
        if (!cameras[c]) continue;
        const AngleFacts& angle = *cameras[c];
        const AssetFacts* asset = recorded_asset(facts, angle);
        if (!asset) continue;
        // A synthetic asset clip referring to the asset's id, with no name or tcFormat. The
        // instance therefore takes the asset's name and the timeline's timecode kind.
        StoryElement clip{StoryKind::asset_clip,
                          AttributeRecord{{{"ref", asset->record.find("id").value_or("")}}},
                          {},
                          false,
                          {},
                          {}};
        ClipInstance instance = instance_of(facts, clip, clock);
        instance.camera = static_cast<int>(c + 1);
        instance.angle = std::string(angle.record.find("name").value_or(""));
        const Moment start = time_or(asset->record, "start", {});
        // A recording is placed on the timeline by its asset's own start and duration. The source
        // in-point is that same start on the source clock.
        instance.timeline_in = start.frame(clock.frame);
        instance.timeline_out = (start + time_or(asset->record, "duration", {})).frame(clock.frame);
        instance.source_in = start.frame(instance.source.frame);
        result.push_back(std::move(instance));
    }
    return result;
}

}  // namespace zelvane
