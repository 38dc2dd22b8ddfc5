// The prompt's warnings.
#include "prompt_warnings.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "Zelvane/base/messages.h"

namespace zelvane {

// Labels the frame in the clock's nominal rate and timecode format.
std::string shown_timecode(std::int64_t frame, const FrameClock& clock) {
    return shown_frame_label(frame, clock.frame.nominal_rate(), clock.format);
}

// Gives, for each segment number (index + 1), the number it is shown as. A segment is merged into
// the one before when its first cut in file order starts at the end frame of the cut just before
// it in file order and keeps the same timeline-minus-multicam offset. resize also fills any
// skipped segment numbers with the same value. Example: segments 1, 2, 3 where 2 continues 1 give
// [1, 1, 2]. Cuts with segment 0 are skipped and do not become `before`.
std::vector<std::size_t> shown_segments(const TimelineLayout& layout) {
    std::vector<std::size_t> shown;
    const TimelineCut* before = nullptr;
    for (const TimelineCut& cut : layout.cuts) {
        if (cut.segment == 0) continue;
        if (shown.size() < cut.segment) {
            const bool seamless = before && cut.frame == before->end_frame &&
                                  cut.frame - cut.multicam_frame == before->frame - before->multicam_frame;
            const std::size_t number = shown.empty() ? 1 : shown.back() + (seamless ? 0 : 1);
            shown.resize(cut.segment, number);
        }
        before = &cut;
    }
    return shown;
}

namespace {

void pictureless_angles(const TimelineLayout& layout, std::vector<std::string>& warnings) {
    // One warning per camera, at its first cut, by camera number.
    std::map<int, std::size_t> first_cut;
    for (std::size_t i = 0; i < layout.cuts.size(); ++i)
        if (!layout.cuts[i].has_video) first_cut.emplace(layout.cuts[i].camera, i);
    for (const auto& [camera, i] : first_cut) {
        const TimelineCut& cut = layout.cuts[i];
        warnings.push_back(
            fill_positional("Camera %s (angle %s) has no picture, but it is live from cut %s at %s: EDIUS "
                            "shows no picture there.",
                            {std::to_string(cut.camera), "\"" + cut.angle + "\"", std::to_string(i + 1),
                             shown_timecode(cut.frame, layout.clock)}));
    }
}

// Cuts keyed out of time order: EDIUS shows them in time order, each up to the next in time.
void cuts_out_of_order(const TimelineLayout& layout, std::vector<std::string>& warnings) {
    // Only neighbours in file order are compared, and each backward step gives its own warning.
    // Cut numbers are 1-based, so cut i + 1 is compared with cut i.
    for (std::size_t i = 1; i < layout.cuts.size(); ++i)
        if (layout.cuts[i].frame < layout.cuts[i - 1].frame)
            warnings.push_back(
                fill_positional("Cut %s at %s comes before cut %s at %s.",
                                {std::to_string(i + 1), shown_timecode(layout.cuts[i].frame, layout.clock),
                                 std::to_string(i), shown_timecode(layout.cuts[i - 1].frame, layout.clock)}));
}

// Parts of cuts where a camera that has clips shows none with a picture; one line per camera,
// at its first such part in time.
void parts_without_picture(const TimelineLayout& layout, std::vector<std::string>& warnings) {
    // Cameras with no clip at all are left out of this warning.
    std::set<int> with_clips;
    for (const ClipInstance& instance : layout.instances) with_clips.insert(instance.camera);
    // The stored pointers point into `parts`, which outlives `found` in this function.
    std::map<int, std::pair<const CutPart*, std::size_t>> found;  // camera: first part, how many
    const std::vector<CutPart> parts = cut_parts(layout);
    for (const CutPart& part : parts) {
        const TimelineCut& cut = layout.cuts[part.cut];
        // An angle with no picture at all is told on its own.
        if (!cut.has_video || !with_clips.contains(cut.camera)) continue;
        if (part.instance && part.instance->has_video) continue;
        // Only a camera's first part is inserted, but the count is bumped every time, so the first
        // part makes it 1.
        auto [at, added] = found.emplace(cut.camera, std::pair{&part, 0});
        ++at->second.second;
    }
    for (const auto& [camera, first] : found) {
        const CutPart& part = *first.first;
        std::vector<std::string> values{std::to_string(part.cut + 1), std::to_string(camera),
                                        shown_timecode(part.frame, layout.clock),
                                        shown_timecode(part.end_frame, layout.clock)};
        // With exactly one part the short form is used; otherwise the message counts the parts
        // beyond the first.
        if (first.second == 1) {
            warnings.push_back(fill_positional("Cut %s: camera %s has no picture from %s to %s.", values));
        } else {
            values.push_back(std::to_string(first.second - 1));
            warnings.push_back(fill_positional(
                "Cut %s: camera %s has no picture from %s to %s, and in %s more places.", values));
        }
    }
}

void cuts_before_the_start(const TimelineLayout& layout, std::vector<std::string>& warnings) {
    // When `early` is above 0 the cuts are non-empty, so dereferencing min_element is valid. It
    // gives the earliest frame, not the first keyed one.
    const auto early = std::count_if(layout.cuts.begin(), layout.cuts.end(),
                                     [&](const TimelineCut& cut) { return cut.frame < layout.start_frame; });
    if (early == 0) return;
    warnings.push_back(fill_positional(
        "%s cuts lie before the start timecode %s, the first at %s: EDIUS cannot reach them unless the "
        "project "
        "starts that early.",
        {std::to_string(early), shown_timecode(layout.start_frame, layout.clock),
         shown_timecode(
             std::min_element(layout.cuts.begin(), layout.cuts.end(),
                              [](const TimelineCut& a, const TimelineCut& b) { return a.frame < b.frame; })
                 ->frame,
             layout.clock)}));
}

void cameras_to_show(const TimelineLayout& layout, std::vector<std::string>& warnings) {
    std::set<int> cameras;
    // The set is ascending, so rbegin is the highest camera number and the list is sorted.
    // Example: cuts to cameras 3, 1, 3 give "at least 3" and "1, 3".
    for (const TimelineCut& cut : layout.cuts) cameras.insert(cut.camera);
    if (cameras.empty()) return;
    std::string listed;
    for (int camera : cameras) listed += (listed.empty() ? "" : ", ") + std::to_string(camera);
    warnings.push_back(
        fill_positional("Set the EDIUS multicam to show at least %s cameras: the cuts switch to cameras %s.",
                        {std::to_string(*cameras.rbegin()), listed}));
}

// The switching mode the cuts' sound needs: EDIUS cuts the sound with the picture (Cut Video and
// Audio) or leaves one track's sound running through every cut (Cut Video).
void switching_mode(const TimelineLayout& layout, std::vector<std::string>& warnings) {
    std::set<int> sound_cameras;
    // Counts the cuts whose sound camera differs from their picture camera, and remembers the
    // first of them in file order.
    std::size_t other_sound = 0;
    const TimelineCut* first_other = nullptr;
    for (const TimelineCut& cut : layout.cuts) {
        if (!cut.audio_camera) continue;
        sound_cameras.insert(*cut.audio_camera);
        if (*cut.audio_camera == cut.camera) continue;
        ++other_sound;
        if (!first_other) first_other = &cut;
    }
    // No cut names a sound camera, so no mode is advised.
    if (sound_cameras.empty()) return;
    // When every cut's sound matches its picture and several cameras give sound, Cut Video and
    // Audio follows them. A single matching sound camera falls through to the next case instead.
    if (other_sound == 0 && sound_cameras.size() > 1) {
        warnings.push_back(
            _("The sound of each cut comes with its picture: in EDIUS set *Mode ▸ Multicam "
              "Switching* to *Cut Video and Audio*."));
        return;
    }
    // The angle name comes from the first cut showing that camera; failing that, from `angles` by
    // camera index; otherwise it stays empty.
    if (sound_cameras.size() == 1) {
        const int camera = *sound_cameras.begin();
        std::string angle;
        for (const TimelineCut& cut : layout.cuts)
            if (cut.camera == camera) {
                angle = cut.angle;
                break;
            }
        if (angle.empty() && camera >= 1 && static_cast<std::size_t>(camera) <= layout.angles.size())
            angle = layout.angles[static_cast<std::size_t>(camera - 1)];
        warnings.push_back(fill_positional(
            "The sound of camera %s (angle %s) runs through every cut: in EDIUS, *Mode ▸ Multicam "
            "Switching* is *Cut Video* by default; leave it on *Cut Video*.",
            {std::to_string(camera), "\"" + angle + "\""}));
        return;
    }
    // Reaching this point means several sound cameras and at least one mismatched cut, so
    // `first_other` is set. Its 1-based number comes from its offset in `cuts`.
    warnings.push_back(fill_positional(
        "In %s cuts the sound comes from another angle than the picture, from cut %s at %s on: neither of "
        "EDIUS's multicam switching modes follows that; set the sound on its own track after the keying.",
        {std::to_string(other_sound), std::to_string(first_other - layout.cuts.data() + 1),
         shown_timecode(first_other->frame, layout.clock)}));
}

}  // namespace

// The warnings appear in the order of these calls.
std::vector<std::string> prompt_warnings(const TimelineLayout& layout) {
    std::vector<std::string> warnings;
    cuts_out_of_order(layout, warnings);
    pictureless_angles(layout, warnings);
    parts_without_picture(layout, warnings);
    cuts_before_the_start(layout, warnings);
    const std::vector<std::size_t> segments = shown_segments(layout);
    // Segments that continue the one before seamlessly are laid out as one.
    const std::size_t merged = segments.empty() ? 0 : segments.size() - segments.back();
    // If the merged count reaches or exceeds `layout.segments`, the result is 1 part and no
    // warning follows.
    const std::size_t parts = layout.segments > merged ? layout.segments - merged : 1;
    if (parts > 1)
        warnings.push_back(fill_positional(
            "The pictures come from %s parts of the multicam: lay the clips out per segment as the table "
            "lists them.",
            {std::to_string(parts)}));
    cameras_to_show(layout, warnings);
    switching_mode(layout, warnings);
    return warnings;
}

}  // namespace zelvane
