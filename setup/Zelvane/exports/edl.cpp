// CMX 3600 lists: fixed columns, eight-character reels, at most 999 events a list.
#include "edl.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "Zelvane/timeline/moment.h"
#include "cut_source.h"
#include "reel_names.h"
#include "utf8_text.h"

namespace zelvane::exports {
namespace {

// The limit covers the name plus any " (k/n)" suffix, and leaves out the "TITLE: " prefix.
constexpr std::size_t title_length = 70;

// A label that keeps the list's columns: HH:MM:SS:FF, eleven characters.
std::string column_label(std::int64_t frame, const FrameClock& clock) {
    std::string label = edit_label(frame, clock);
    // A label of any other length would shift every later column, so it is refused instead of
    // written.
    if (label.size() != 11) throw EdlError("timecode " + label + " does not fit an edit list's columns");
    return label;
}

std::string title_line(const TimelineLayout& layout, std::size_t list, std::size_t lists) {
    std::string title = ascii_fold(layout.name);
    for (char& c : title)
        if (c < 0x20 || c == 0x7F) c = ' ';
    const std::string suffix =
        lists > 1 ? " (" + std::to_string(list) + "/" + std::to_string(lists) + ")" : std::string();
    // Only the name is shortened, so the suffix always survives: " (2/3)" takes 6 characters and
    // leaves 64 for the name.
    if (title.size() > title_length - suffix.size()) title.resize(title_length - suffix.size());
    return "TITLE: " + title + suffix + "\n";
}

// Columns 1-3 event, 6-13 reel, 15-18 channel, 21-24 transition, 26-28 its duration (empty for a
// cut), then the four timecodes from column 30, one blank between them.
std::string event_line(std::size_t number, const std::string& reel, const char* channel,
                       const std::string& source_in, const std::string& source_out,
                       const std::string& record_in, const std::string& record_out) {
    char line[128];
    // The event number is zero-padded to three digits and the reel padded to eight. The transition
    // is always "C", and "%3s" with an empty string writes three blanks for the duration a cut
    // does not have.
    std::snprintf(line, sizeof line, "%03zu  %-8s %-4s  %-4s %3s %s %s %s %s\n", number, reel.c_str(),
                  channel, "C", "", source_in.c_str(), source_out.c_str(), record_in.c_str(),
                  record_out.c_str());
    return line;
}

// Compares frame lengths by cross-multiplying, so 1001/30000 and 2002/60000 count as the same
// clock; the drop-frame labelling must match as well.
bool same_clock(const FrameClock& a, const FrameClock& b) {
    return static_cast<WideInt>(a.frame.num) * b.frame.den ==
               static_cast<WideInt>(b.frame.num) * a.frame.den &&
           is_drop_frame(a) == is_drop_frame(b);
}

// "59.94 NDF": frames a second to three decimals at most, and the counting.
std::string rate_text(const FrameClock& clock) {
    // Frames a second in thousandths, rounded half up through the +1 and /2. For 60000/1001 this
    // gives 120000000/1001 = 119880, then (119880 + 1) / 2 = 59940.
    const WideInt thousandths = (static_cast<WideInt>(clock.frame.den) * 2000 / clock.frame.num + 1) / 2;
    std::string text = std::to_string(static_cast<std::int64_t>(thousandths / 1000));
    // Adding 1000 keeps leading zeros: 940 gives "940", trimmed to "94" for "59.94", and 5
    // thousandths give "005".
    std::string decimals = std::to_string(static_cast<std::int64_t>(1000 + thousandths % 1000)).substr(1);
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    if (!decimals.empty()) text += "." + decimals;
    return text + (is_drop_frame(clock) ? " DF" : " NDF");
}

std::string angle_text(const TimelineCut& cut) {
    return one_line(cut.angle) + " (CAMERA " + std::to_string(cut.camera) + ")";
}

std::string event_text(const TimelineLayout& layout, const std::map<std::string, std::string>& reels,
                       std::size_t number, const CutPart& part) {
    const TimelineCut& cut = layout.cuts[part.cut];
    const std::string record_in = column_label(part.frame, layout.clock);
    const std::string record_out = column_label(part.end_frame, layout.clock);
    const ClipInstance* instance = part.instance;
    const bool clip = instance != nullptr && instance->media.has_value();
    const bool picture = clip && cut.has_video && instance->has_video;
    // The clip's own audio goes with the event only when the cut takes its audio from the same
    // camera.
    const bool own_audio = cut.audio_camera == cut.camera;
    if (clip && (picture || own_audio)) {
        // The list has one clock: the source's frame counted in it, and the record length after it,
        // so that no reader takes the event for a change of speed.
        const std::int64_t source_frame = source_frame_at(*instance, layout.clock, part.frame);
        // The source frame counted in the timeline clock and rounded down. The source out is then
        // this plus the record length, so both durations match.
        const std::int64_t source_in = frame_in_clock(source_frame, instance->source, layout.clock);
        // With no picture the channel is "AA". A picture with its own audio gives "AA/V", and a
        // picture alone gives "V".
        const char* channel = !picture ? "AA" : own_audio ? "AA/V" : "V";
        std::string text =
            event_line(number, reels.at(*instance->media), channel, column_label(source_in, layout.clock),
                       column_label(source_in + (part.end_frame - part.frame), layout.clock), record_in,
                       record_out) +
            "* FROM CLIP NAME: " + one_line(file_name_of(*instance->media)) + "\n";
        // The clip's own timecodes go into a comment only when its clock differs from the list's
        // in frame length or in drop-frame counting.
        if (!same_clock(instance->source, layout.clock))
            text += "* SOURCE TC: " + edit_label(source_frame, instance->source) + " " +
                    edit_label(source_frame_at(*instance, layout.clock, part.end_frame), instance->source) +
                    " (" + rate_text(instance->source) + ")\n";
        return text;
    }
    // Black for as long as the part lasts, from a source clock that is the timeline's own.
    const std::string text =
        event_line(number, std::string(black_reel), "V", column_label(0, layout.clock),
                   column_label(part.end_frame - part.frame, layout.clock), record_in, record_out);
    if (!clip) return text + "* NO CLIP FOUND FOR ANGLE: " + angle_text(cut) + "\n";
    // Here there is a clip, but it gives no picture and the audio comes from another camera.
    return text + "* NO PICTURE IN ANGLE: " + angle_text(cut) + "\n";
}

}  // namespace

std::vector<std::string> edl_lists(const TimelineLayout& layout) {
    const std::map<std::string, std::string> reels = reel_names(layout);
    const std::vector<CutPart> parts = cut_parts(layout);
    // Rounds up: 999 parts take one list and 1000 take two. With no parts there is still one list,
    // holding only its header.
    const std::size_t lists = std::max<std::size_t>(1, (parts.size() + max_edl_events - 1) / max_edl_events);
    const char* fcm = is_drop_frame(layout.clock) ? "FCM: DROP FRAME\n" : "FCM: NON-DROP FRAME\n";
    std::vector<std::string> texts;
    for (std::size_t list = 0; list < lists; ++list) {
        std::string text = title_line(layout, list + 1, lists) + fcm + "\n";
        const std::size_t first = list * max_edl_events;
        const std::size_t last = std::min(parts.size(), first + max_edl_events);
        for (std::size_t i = first; i < last; ++i)
            text += event_text(layout, reels, i - first + 1, parts[i]) + "\n";
        texts.push_back(std::move(text));
    }
    return texts;
}

}  // namespace zelvane::exports
