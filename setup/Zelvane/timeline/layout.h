#pragma once
// The timeline as EDIUS must be laid out for it: the cuts as keyed, and every camera clip on its
// track where the timeline shows it. Plain values; the reader fills them, the prompt shows them,
// the exports write them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "moment.h"
#include "timecode.h"

namespace zelvane {

/// How frames of one clock are counted and labelled.
struct FrameClock {
    FrameDuration frame;
    TimecodeFormat format = TimecodeFormat::ndf;
};

/// One cut of the timeline, as it is keyed.
struct TimelineCut {
    std::int64_t frame = 0;           ///< the timeline frame it starts on, the start timecode included
    std::int64_t end_frame = 0;       ///< the frame after its last (exclusive)
    int camera = 0;                   ///< the camera whose picture is live, 1-based
    std::string angle;                ///< that angle's name
    std::optional<int> audio_camera;  ///< the camera whose sound is live, when one is
    bool has_video = true;            ///< the live angle has a picture
    std::size_t segment = 1;          ///< the segment it belongs to, 1-based
    std::int64_t multicam_frame = 0;  ///< the multicam's frame shown at `frame`, in the timeline's clock
    std::size_t excerpt = 0;          ///< the run of storylines it comes from (0: the timeline's own)
};

/// One camera clip on its camera's track.
struct ClipInstance {
    int camera = 0;                           ///< the track, 1-based
    std::string angle;                        ///< the angle's name
    std::string clip_name;                    ///< the clip's name in the file
    std::optional<std::string> media;         ///< the media file as a local path; absent when none is found
    std::int64_t timeline_in = 0;             ///< first timeline frame it covers
    std::int64_t timeline_out = 0;            ///< the timeline frame after its last (exclusive)
    std::int64_t source_in = 0;               ///< the source frame shown at timeline_in, counted in `source`
    FrameClock source;                        ///< the source's own frame duration and labels
    std::optional<std::int64_t> media_start;  ///< the source frame the media file starts on, when known
    std::size_t segment = 1;                  ///< the segment it is laid out for, 1-based
    bool has_video = true;                    ///< its media has a picture (an audio-only one gives sound)
    bool has_audio = false;                   ///< its media carries sound
    /// The media file's length in source frames, when known.
    std::optional<std::int64_t> media_length = std::nullopt;
};

/// The whole layout of one timeline.
struct TimelineLayout {
    std::string name;                     ///< the timeline's name
    FrameClock clock;                     ///< the timeline's frame duration and labels
    std::int64_t start_frame = 0;         ///< the start timecode as a frame
    std::int64_t end_frame = 0;           ///< the frame after the timeline's last (exclusive)
    int width = 0;                        ///< the frame's width in pixels; 0 when the format gives none
    int height = 0;                       ///< the frame's height in pixels; 0 when the format gives none
    std::vector<std::string> angles;      ///< the angles' names in camera order (camera = index + 1)
    std::vector<TimelineCut> cuts;        ///< in the order they are keyed (the file's)
    std::vector<ClipInstance> instances;  ///< by segment, then camera, then timeline_in
    std::size_t segments = 0;             ///< how many segments the cuts form
};

struct FcpxmlFacts;
struct MulticamFacts;
struct AngleFacts;
struct AssetFacts;

/// One part of a cut: a stretch that one clip of the live camera covers, or no clip at all.
struct CutPart {
    std::size_t cut = 0;                     ///< the cut's index in TimelineLayout::cuts
    std::int64_t frame = 0;                  ///< its first timeline frame
    std::int64_t end_frame = 0;              ///< the frame after its last (exclusive)
    const ClipInstance* instance = nullptr;  ///< the clip that shows there; nullptr: none
};

/// The indices of `cuts` in time order; cuts at one frame keep the file's order.
std::vector<std::size_t> time_order(const std::vector<TimelineCut>& cuts);

/// Numbers the segments of `cuts`, taken in time order: a new one starts where a cut does not begin
/// at the end of the one before, shows another part of the multicam (timeline frame minus multicam
/// frame) or comes from another excerpt. Returns how many there are.
std::size_t number_segments(std::vector<TimelineCut>& cuts);

/// The multicam time at which the angles' storylines begin: the multicam's tcStart (Final Cut
/// Pro places an angle's items from 0), or 0 where every item of every angle lies at or after a
/// tcStart above 0 (the recorder places them on the multicam's own timecode).
Moment angle_origin(const MulticamFacts& multicam);

/// The time on the angles' storylines that multicam time `time` shows.
inline Moment angle_time(const MulticamFacts& multicam, Moment time) {
    return time - angle_origin(multicam);
}

/// For each segment of `cuts` and each angle of `multicam` in camera order, every item of the
/// angle's storyline that shows in the segment, clipped to it: asset-clip, clip, video, audio,
/// sync-clip (through its primary item) and ref-clip (the items of its compound clip, flattened).
/// Gaps and connected clips give none.
std::vector<ClipInstance> lay_out_angles(const FcpxmlFacts& facts, const MulticamFacts& multicam,
                                         const std::vector<TimelineCut>& cuts, const FrameClock& clock);

/// Every cut that lasts a frame or more, in time order, split where a clip of its camera (in its
/// segment) begins or ends inside it.
std::vector<CutPart> cut_parts(const TimelineLayout& layout);

/// Whether `angle` has a picture: an item of its storyline whose media has video (hasVideo "1"),
/// or a compound clip the file does not hold.
bool angle_has_video(const FcpxmlFacts& facts, const AngleFacts& angle);

/// The asset of the first item of `angle` that shows one (through sync-clips and compound
/// clips), or nullptr.
const AssetFacts* first_asset(const FcpxmlFacts& facts, const AngleFacts& angle);

/// The recorder's clips: each camera's asset where its own start places it. `cameras[i]` is the
/// angle of camera i + 1 (nullptr: none).
std::vector<ClipInstance> lay_out_recordings(const FcpxmlFacts& facts,
                                             const std::vector<const AngleFacts*>& cameras,
                                             const FrameClock& clock);

}  // namespace zelvane
