// Finding and reading the FCPXML file: formats, assets, angles and cuts.
#include "fcpxml_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "Zelvane/base/console.h"
#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/timeline/media_path.h"
#include "Zelvane/timeline/prompt_warnings.h"
#include "desktop/input_file.h"
#include "text/ascii_case.h"
#include "text/shortened.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

UnusableFile time_problem(std::string_view value, std::string_view where, const std::exception& failure) {
    return UnusableFile(
        fill_positional("The time value \"%s\" of %s cannot be read: it must be a number of seconds such as "
                        "1001/30000s, not negative, with a denominator above zero.",
                        {text::shortened(value), std::string(where)}),
        failure.what());
}

// The time value of `attribute`; a missing one is "0s".
RationalTime time_value(const AttributeRecord& record, std::string_view attribute, std::string_view where) {
    const auto text = record.find(attribute);
    try {
        return RationalTime::from_text(text.value_or("0s"));
    } catch (const TimeValueError& failure) {
        throw time_problem(text.value_or(""), where, failure);
    }
}

std::string value_or_empty(const AttributeRecord& record, std::string_view name) {
    return std::string(record.find(name).value_or(""));
}

std::string places_text(const std::vector<McClipPlace>& places) {
    std::string text;
    for (const McClipPlace& place : places) {
        const std::string name = "\"" + text::shortened(place.name) + "\"";
        std::string where;
        switch (place.kind) {
            case McClipPlace::Kind::project:
                where = fill_positional("project %s", {name});
                break;
            case McClipPlace::Kind::event:
                where = fill_positional("event %s", {name});
                break;
            case McClipPlace::Kind::clip:
                where = fill_positional("clip %s", {name});
                break;
            case McClipPlace::Kind::file:
                where = "fcpxml";
                break;
        }
        text += (text.empty() ? "" : ", ") + where + " (" + std::to_string(place.count) + ")";
    }
    return text;
}

// The first asset the angle's items show; a time that cannot be read is the layout's to tell.
const AssetFacts* shown_asset(const FcpxmlFacts& facts, const AngleFacts& angle) {
    try {
        return first_asset(facts, angle);
    } catch (const TimeValueError&) {
        return nullptr;
    }
}

// The clip of an angle, as a local path: the asset its clip refers to, else the first its items show (a
// sync-clip's, a compound clip's), else the asset of its name.
std::optional<std::string> angle_clip(const FcpxmlFacts& facts, const AngleFacts& angle) {
    auto clip_of = [&facts](const AssetFacts& asset) -> std::optional<std::string> {
        if (const auto src = asset.record.find("src")) return media_file(*src, facts.folder);
        if (asset.media_rep_src) return media_file(*asset.media_rep_src, facts.folder);
        return std::nullopt;
    };
    // An empty value also matches an asset that lacks the attribute: that takes the whole list.
    const auto matching = [&](const FactsIndex::Positions& index, std::string_view attribute,
                              std::string_view value) {
        if (!value.empty()) return positions_of(index, value);
        std::vector<std::size_t> all;
        for (std::size_t at = 0; at < facts.assets.size(); ++at)
            if (value_or_empty(facts.assets[at].record, attribute).empty()) all.push_back(at);
        return all;
    };
    if (angle.clip_ref)
        for (std::size_t at : matching(facts.index.assets_by_id, "id", *angle.clip_ref))
            if (auto clip = clip_of(facts.assets[at])) return clip;
    if (!angle.clip_ref)
        if (const AssetFacts* asset = shown_asset(facts, angle))
            if (auto clip = clip_of(*asset)) return clip;
    if (const auto name = angle.record.find("name")) {
        // A later asset of the same name replaces an earlier one.
        const std::vector<std::size_t> named = matching(facts.index.assets_by_name, "name", *name);
        for (auto at = named.rbegin(); at != named.rend(); ++at)
            if (auto clip = clip_of(facts.assets[*at])) return clip;
    }
    return std::nullopt;
}

// "Cut 3 at 01:00:04:12: problem", or without a timecode when none could be worked out.
UnusableFile cut_problem(std::size_t number, const std::optional<std::string>& tc, const std::string& problem,
                         const std::string& detail) {
    std::string text = tc ? fill_positional("Cut %s at %s: %s", {std::to_string(number), *tc, problem})
                          : fill_positional("Cut %s: %s", {std::to_string(number), problem});
    return UnusableFile(text, "cut " + std::to_string(number) + ": " + detail);
}

// An angle of the file by its name: its position across the file, 1-based, and its facts. A name
// that occurs twice keeps the later.
struct NamedAngle {
    int position = 0;
    const AngleFacts* angle = nullptr;
};

// Everything one reading works with.
struct Reading {
    const FcpxmlFacts& facts;
    const SequenceFacts& sequence;
    std::vector<FlatCut> cuts;
    MulticamReading result;
    const AttributeRecord* format = nullptr;
    const MulticamFacts* multicam = nullptr;  ///< the cuts' multicam, in the editor's form
    std::map<std::string, NamedAngle, std::less<>> angle_named;
    std::set<int> cameras;
    std::map<const AngleFacts*, bool> has_video;  ///< angle_has_video, worked out once an angle
    std::optional<RationalTime> start;            ///< the start timecode's time, read once
};

// The angle named `name`; the recorder's form names every cut after one.
const AngleFacts& angle_named(const Reading& r, std::string_view name) {
    const auto found = r.angle_named.find(name);
    if (found == r.angle_named.end()) throw ProgramFault("no angle named " + std::string(name));
    return *found->second.angle;
}

bool has_video(Reading& r, const AngleFacts& angle) {
    const auto [known, added] = r.has_video.try_emplace(&angle, false);
    if (added) known->second = angle_has_video(r.facts, angle);
    return known->second;
}

UnusableFile story_problem(const StoryTimeError& failure) {
    const UnusableFile problem = time_problem(failure.value, failure.attribute, failure);
    return failure.cut == 0 ? problem : cut_problem(failure.cut, std::nullopt, problem.text, problem.what());
}

// Times that each read well but whose sums leave the arithmetic's range.
UnusableFile sum_problem(const TimeValueError& failure) {
    return UnusableFile(fill_positional("It cannot be read (%s).", {failure.what()}), failure.what());
}

UnusableFile deep_problem(const TooDeep& failure) {
    return UnusableFile(fill_positional("Its compound clips lie inside each other more than %s levels deep.",
                                        {std::to_string(max_compound_depth)}),
                        failure.what());
}

UnusableFile cuts_problem(const TooManyCuts& failure) {
    return UnusableFile(
        fill_positional("The timeline %s has more than %s cuts; no recording has that many, so the "
                        "file is damaged or of another kind.",
                        {"\"" + text::shortened(failure.timeline) + "\"", std::to_string(max_timeline_cuts)}),
        failure.what());
}

UnusableFile excerpts_problem(const TooManyExcerpts& failure) {
    return UnusableFile(
        fill_positional(
            "The timeline %s shows compound clips more than %s times; no edit does "
            "that, so the file is damaged or of another kind.",
            {"\"" + text::shortened(failure.timeline) + "\"", std::to_string(max_timeline_excerpts)}),
        failure.what());
}

// The storyline's own failures, for the failure being handled, as an unusable file; any other
// passes as it is.
[[noreturn]] void refuse_storyline() {
    try {
        throw;
    } catch (const StoryTimeError& failure) {
        throw story_problem(failure);
    } catch (const TooDeep& failure) {
        throw deep_problem(failure);
    } catch (const TooManyExcerpts& failure) {
        throw excerpts_problem(failure);
    } catch (const TooManyCuts& failure) {
        throw cuts_problem(failure);
    } catch (const TimeValueError& failure) {
        throw sum_problem(failure);
    }
}

std::vector<FlatCut> flattened(const FcpxmlFacts& facts, const Storyline& storyline) {
    try {
        return flatten(facts, storyline);
    } catch (const Failure&) {
        refuse_storyline();
    }
}

// The timeline's format: the one the sequence names, else the first.
void choose_format(Reading& r) {
    if (const auto id = r.sequence.sequence.find("format")) {
        for (const AttributeRecord& candidate : r.facts.formats)
            if (value_or_empty(candidate, "id") == *id) r.format = &candidate;
    } else if (!r.facts.formats.empty()) {
        r.format = &r.facts.formats.front();
    }
    if (!r.format || !r.format->find("frameDuration"))
        throw UnusableFile(_("It names no video format with a frame duration."),
                           "no format with a frameDuration");
    try {
        r.result.frame = FrameDuration::from_text(*r.format->find("frameDuration"));
    } catch (const TimeValueError& failure) {
        throw time_problem(*r.format->find("frameDuration"), "frameDuration", failure);
    }
    if (r.result.frame.num >= r.result.frame.den)
        throw UnusableFile(fill_positional("Its frame duration %s is a second or more; a video frame lasts a "
                                           "fraction of a second, such as 1001/30000s.",
                                           {text::shortened(*r.format->find("frameDuration"))}),
                           "a frameDuration of a second or more");
    if (value_or_empty(r.sequence.sequence, "tcFormat") == "DF")
        r.result.timecode_format = TimecodeFormat::df;
}

// Angles by name across the file, in document order; a repeated name keeps the later.
// Gives how many angles the file has.
int name_angles(Reading& r) {
    int position = 0;
    for (const MulticamFacts& multicam : r.facts.multicams)
        for (const AngleFacts& angle : multicam.angles) {
            ++position;
            if (const auto name = angle.record.find("name"))
                r.angle_named.insert_or_assign(std::string(*name), NamedAngle{position, &angle});
        }
    return position;
}

// The camera numbering, made once for the form: the recorder's angles are numbered across the
// file, those of the editor's multicam within it.
void number_cameras(Reading& r) {
    AngleNumbers& numbering = r.result.numbering;
    if (r.result.editors_form && r.multicam) {
        for (std::size_t a = 0; a < r.multicam->angles.size(); ++a)
            numbering[value_or_empty(r.multicam->angles[a].record, "name")] = static_cast<int>(a + 1);
    } else if (!r.result.editors_form) {
        for (const auto& [name, named] : r.angle_named)
            numbering.emplace_hint(numbering.end(), name, named.position);
    }
}

// The form follows from the angles: the recorder names every cut after an angle.
void number_angles(Reading& r) {
    const int all = name_angles(r);
    r.result.editors_form = std::any_of(r.cuts.begin(), r.cuts.end(), [&](const FlatCut& cut) {
        const auto name = cut.clip->record.find("name");
        return !name || !r.angle_named.contains(*name);
    });
    const auto first_ref = r.cuts.front().clip->record.find("ref");
    if (r.result.editors_form && first_ref) r.multicam = multicam_of(r.facts, *first_ref);
    const std::size_t angles = r.multicam ? r.multicam->angles.size() : static_cast<std::size_t>(all);
    if (angles > max_angles)
        throw UnusableFile(
            fill_positional("Its multicam clip has %s angles, more than the %s that Final Cut Pro "
                            "allows.",
                            {std::to_string(angles), std::to_string(max_angles)}),
            "too many angles");
    number_cameras(r);
}

// The camera of an editor's cut: the angle of its live video source.
int editors_camera(const Reading& r, const FlatCut& cut, const Cut& keyed) {
    const auto first_ref = r.cuts.front().clip->record.find("ref");
    if (!r.multicam)
        throw cut_problem(cut.number, keyed.tc(),
                          fill_positional("its multicam clip %s is not in the file.",
                                          {std::string(first_ref.value_or("-"))}),
                          "no multicam for ref");
    if (!cut.clip->has_video_source)
        throw cut_problem(cut.number, keyed.tc(), _("it has no video angle."), "no mc-source with video");
    if (cut.clip->video_angle == no_angle)
        throw cut_problem(cut.number, keyed.tc(), _("it has no video angle."),
                          "its video source has no angleID");
    // Only an angleID given on both sides matches.
    for (std::size_t a = 0; a < r.multicam->angles.size(); ++a)
        if (r.multicam->angles[a].record.find("angleID") == r.facts.angle_ids[cut.clip->video_angle])
            return static_cast<int>(a + 1);
    throw cut_problem(
        cut.number, keyed.tc(),
        fill_positional("its video angle %s is not an angle of its multicam clip.",
                        {"\"" + text::shortened(r.facts.angle_ids[cut.clip->video_angle]) + "\""}),
        "unknown angleID");
}

// The frame a cut starts on: the editor's where the timeline shows its mc-clip, the recorder's its
// mc-clip's own start as the pass read it (a missing one is 0s).
std::int64_t cut_frame(const Reading& r, const FlatCut& cut) {
    if (r.result.editors_form) return cut.at.frame(r.result.frame);
    const StoryTime& start = cut.clip->start;
    // An unreadable start is read again from its text, which says what is wrong with it.
    if (start.unreadable()) time_value(cut.clip->record, "start", "start");
    return start.absent() ? 0 : start.value.frame(r.result.frame);
}

// Cut `i`'s frame, or the reason it has none.
std::int64_t checked_frame(const Reading& r, std::size_t i) {
    const char* attribute = r.result.editors_form ? "offset" : "start";
    try {
        return cut_frame(r, r.cuts[i]);
    } catch (const UnusableFile& problem) {
        throw cut_problem(i + 1, std::nullopt, problem.text, problem.what());
    } catch (const TimeValueError& failure) {
        const UnusableFile problem =
            time_problem(r.cuts[i].clip->record.find(attribute).value_or(""), attribute, failure);
        throw cut_problem(i + 1, std::nullopt, problem.text, problem.what());
    }
}

// Time, multicam and camera of one cut, as the keying needs them.
Cut check_cut(Reading& r, std::size_t i) {
    const FlatCut& cut = r.cuts[i];
    const AttributeRecord& record = cut.clip->record;
    Cut keyed{checked_frame(r, i), 0, {r.result.frame, r.result.timecode_format}};
    const auto first_ref = r.cuts.front().clip->record.find("ref");
    const auto ref = record.find("ref");
    if (ref.has_value() != first_ref.has_value() || (ref && *ref != *first_ref))
        throw cut_problem(
            i + 1, keyed.tc(),
            fill_positional("it comes from the multicam clip %s, but cut 1 comes from %s: all cuts of the "
                            "timeline must come from one multicam clip.",
                            {std::string(ref.value_or("-")), std::string(first_ref.value_or("-"))}),
            "a second multicam");
    keyed.camera = r.result.editors_form ? editors_camera(r, cut, keyed)
                                         : r.angle_named.find(*record.find("name"))->second.position;
    if (keyed.camera > 9)
        throw cut_problem(
            i + 1, keyed.tc(),
            fill_positional("it is on camera %s, but EDIUS switches only cameras 1 to 9 from the keypad.",
                            {std::to_string(keyed.camera)}),
            "camera " + std::to_string(keyed.camera));
    r.cameras.insert(keyed.camera);
    return keyed;
}

// The first cut, in the file's order, whose label cannot be made, as an unusable file.
[[noreturn]] void refuse_label(const Reading& r) {
    const char* attribute = r.result.editors_form ? "offset" : "start";
    for (std::size_t i = 0; i < r.result.cuts.size(); ++i) try {
            r.result.cuts[i].tc();
        } catch (const TimeValueError& failure) {
            const UnusableFile problem =
                time_problem(r.cuts[i].clip->record.find(attribute).value_or(""), attribute, failure);
            throw cut_problem(i + 1, std::nullopt, problem.text, problem.what());
        }
    throw ProgramFault("a cut's label failed once only");
}

// Every cut's label can be made: labels grow with the frame, so the latest cut's tells.
void check_labels(const Reading& r) {
    const std::vector<Cut>& cuts = r.result.cuts;
    const auto latest = std::max_element(cuts.begin(), cuts.end(),
                                         [](const Cut& a, const Cut& b) { return a.frame < b.frame; });
    if (latest == cuts.end()) return;
    try {
        latest->tc();
    } catch (const TimeValueError&) {
        refuse_label(r);
    }
}

// The mc-clips the cuts come from, each once (an excerpt may show one again), in address order.
std::vector<const StoryElement*> distinct_clips(const std::vector<FlatCut>& cuts) {
    std::vector<const StoryElement*> clips;
    clips.reserve(cuts.size());
    for (const FlatCut& cut : cuts) clips.push_back(cut.clip);
    std::sort(clips.begin(), clips.end());
    clips.erase(std::unique(clips.begin(), clips.end()), clips.end());
    return clips;
}

// The time of the start timecode, read once: the editor's sequence's tcStart, the recorder's first
// asset's start (0 without assets).
RationalTime start_time(Reading& r) {
    if (!r.start) {
        if (r.result.editors_form)
            r.start = time_value(r.sequence.sequence, "tcStart", "tcStart");
        else
            r.start = r.facts.assets.empty() ? RationalTime{}
                                             : time_value(r.facts.assets.front().record, "start", "start");
    }
    return *r.start;
}

// The start timecode's label.
std::string start_label(Reading& r) {
    const RationalTime start = start_time(r);
    try {
        return timecode_of(start, r.result.frame, r.result.timecode_format);
    } catch (const TimeValueError& failure) {
        const bool editors = r.result.editors_form;
        if (!editors && r.facts.assets.empty()) throw;
        const AttributeRecord& record = editors ? r.sequence.sequence : r.facts.assets.front().record;
        const char* attribute = editors ? "tcStart" : "start";
        throw time_problem(*record.find(attribute), attribute, failure);
    }
}

// One line per angle: the editor's multicam's in its order, the recorder's by camera.
void list_angles(Reading& r, PreparationFacts& prompt) {
    if (r.result.editors_form) {
        for (std::size_t a = 0; a < r.multicam->angles.size(); ++a)
            prompt.angles.push_back({static_cast<int>(a + 1),
                                     value_or_empty(r.multicam->angles[a].record, "name"),
                                     angle_clip(r.facts, r.multicam->angles[a])});
        return;
    }
    for (const auto& [name, named] : r.angle_named)
        prompt.angles.push_back({named.position, name, angle_clip(r.facts, *named.angle)});
    // The angles are kept by name; the user lays the tracks out by camera.
    std::stable_sort(prompt.angles.begin(), prompt.angles.end(),
                     [](const AngleLine& a, const AngleLine& b) { return a.camera < b.camera; });
}

// The prompt's summary and angle lines, as before the layout existed.
void fill_prompt(Reading& r) {
    MulticamReading& reading = r.result;
    PreparationFacts& prompt = reading.prompt;
    if (const auto name = r.format->find("name")) prompt.format_name = std::string(*name);
    prompt.timeline = r.sequence.name;
    prompt.frame = reading.frame;
    prompt.timecode_format = reading.timecode_format;
    prompt.timecode_start = start_label(r);
    list_angles(r, prompt);
    prompt.cut_count = reading.cuts.size();
    prompt.first_cut = reading.cuts.front().tc();
    prompt.last_cut = reading.cuts.back().tc();
    prompt.cameras.assign(r.cameras.begin(), r.cameras.end());
    prompt.not_transferred = r.facts.mc_clips - distinct_clips(r.cuts).size();
}

// The camera whose angle has the angleID at `place` of the facts' list (the last such), if any: of
// the editor's multicam, or of the recorder's angles across the file.
std::optional<int> camera_of_angle(const Reading& r, std::uint32_t place) {
    std::optional<int> camera;
    if (place == no_angle) return camera;
    if (r.result.editors_form) {
        for (std::size_t a = 0; a < r.multicam->angles.size(); ++a)
            if (r.multicam->angles[a].record.find("angleID") == r.facts.angle_ids[place])
                camera = static_cast<int>(a + 1);
        return camera;
    }
    // The recorder's sound: the angle of the mc-source that enables audio ("all" or "audio").
    for (const auto& [name, named] : r.angle_named)
        if (named.angle->record.find("angleID") == r.facts.angle_ids[place]) camera = named.position;
    return camera;
}

// Cut `i` as the layout keeps it, with the multicam time it shows.
TimelineCut laid_out_cut(Reading& r, std::size_t i, const TimelineLayout& layout) {
    const FlatCut& flat = r.cuts[i];
    TimelineCut cut;
    cut.camera = r.result.cuts[i].camera;
    cut.frame = r.result.cuts[i].frame;
    if (r.result.editors_form) {
        cut.end_frame = flat.end.frame(layout.clock.frame);
        cut.multicam_frame = flat.multicam_at.frame(layout.clock.frame);
        cut.excerpt = flat.excerpt;
        cut.has_video = has_video(r, r.multicam->angles[static_cast<std::size_t>(cut.camera - 1)]);
    } else {
        // The recorder's cuts follow each other; its times are its clips' own.
        const Moment start = flat.clip->start.absent() ? Moment{} : flat.clip->start.value;
        cut.multicam_frame = cut.frame;
        cut.end_frame = (start + (flat.end - flat.at)).frame(layout.clock.frame);
        cut.has_video = has_video(r, angle_named(r, *flat.clip->record.find("name")));
    }
    cut.audio_camera = camera_of_angle(r, flat.clip->audio_angle);
    cut.angle = layout.angles.at(static_cast<std::size_t>(cut.camera - 1));
    return cut;
}

// The cuts as the layout keeps them.
void lay_out_cuts(Reading& r, TimelineLayout& layout) {
    layout.cuts.reserve(r.cuts.size());
    for (std::size_t i = 0; i < r.cuts.size(); ++i) layout.cuts.push_back(laid_out_cut(r, i, layout));
    // Each cut lasts at most to the next in time, as EDIUS shows them after the keying: the
    // recorder's cuts follow each other, and of two at one frame the later keyed wins.
    const std::vector<std::size_t> order = time_order(layout.cuts);
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
        TimelineCut& cut = layout.cuts[order[k]];
        const std::int64_t next = layout.cuts[order[k + 1]].frame;
        cut.end_frame = r.result.editors_form ? std::min(cut.end_frame, next) : next;
    }
    layout.segments = number_segments(layout.cuts);
}

// A frame size in pixels from the format's attribute; 0 when it is absent or no plain number.
int pixels(const AttributeRecord& format, std::string_view attribute) {
    const auto text = format.find(attribute);
    int value = 0;
    if (!text ||
        std::from_chars(text->data(), text->data() + text->size(), value).ptr != text->data() + text->size())
        return 0;
    return value > 0 ? value : 0;
}

// The angle of each camera, in camera order (nullptr: none).
std::vector<const AngleFacts*> camera_angles(const Reading& r) {
    std::vector<const AngleFacts*> cameras;
    if (r.result.editors_form) {
        for (const AngleFacts& angle : r.multicam->angles) cameras.push_back(&angle);
        return cameras;
    }
    for (const auto& [name, named] : r.angle_named) {
        if (cameras.size() < static_cast<std::size_t>(named.position))
            cameras.resize(static_cast<std::size_t>(named.position));
        cameras[static_cast<std::size_t>(named.position - 1)] = named.angle;
    }
    return cameras;
}

// Every cut and camera clip where the timeline shows it.
TimelineLayout lay_out(Reading& r) {
    TimelineLayout layout;
    layout.name = r.sequence.name;
    layout.clock = {r.result.frame, r.result.timecode_format};
    layout.width = pixels(*r.format, "width");
    layout.height = pixels(*r.format, "height");
    const std::vector<const AngleFacts*> cameras = camera_angles(r);
    for (const AngleFacts* angle : cameras)
        layout.angles.push_back(angle ? value_or_empty(angle->record, "name") : "");
    lay_out_cuts(r, layout);
    layout.start_frame = Moment::of(start_time(r)).frame(layout.clock.frame);
    layout.instances = r.result.editors_form ? lay_out_angles(r.facts, *r.multicam, layout.cuts, layout.clock)
                                             : lay_out_recordings(r.facts, cameras, layout.clock);
    const auto duration = r.sequence.sequence.find("duration");
    layout.end_frame =
        duration ? layout.start_frame + Moment::of(time_value(r.sequence.sequence, "duration", "duration"))
                                            .frame(layout.clock.frame)
                 : layout.cuts.back().end_frame;
    return layout;
}

}  // namespace

std::vector<TimelineCandidate> candidates(const FcpxmlFacts& facts) {
    try {
        std::vector<TimelineCandidate> found = timeline_candidates(facts);
        if (!found.empty()) return found;
    } catch (const Failure&) {
        refuse_storyline();
    }
    std::string text = _("No timeline in it has multicam clips in its storyline.");
    if (!facts.other_places.empty())
        text += "\n" +
                fill_positional("Multicam clips were found only here: %s", {places_text(facts.other_places)});
    throw UnusableFile(text, "no sequence has mc-clips in its spine");
}

namespace {

// The mc-clips of every storyline of `facts` that are among `wanted` (sorted), in address order.
std::vector<StoryElement*> owned_clips(FcpxmlFacts& facts, const std::vector<const StoryElement*>& wanted) {
    std::vector<StoryElement*> found;
    found.reserve(wanted.size());
    std::vector<StoryElement*> open;
    open.reserve(facts.projects.size() + facts.compounds.size());
    for (SequenceFacts& project : facts.projects) open.push_back(&project.spine);
    for (SequenceFacts& compound : facts.compounds) open.push_back(&compound.spine);
    while (!open.empty()) {
        StoryElement& element = *open.back();
        open.pop_back();
        for (StoryElement& child : element.children) {
            if (child.kind == StoryKind::mc_clip && std::binary_search(wanted.begin(), wanted.end(), &child))
                found.push_back(&child);
            open.push_back(&child);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The cuts' mc-clip records in the cuts' order: moved out of `owned` (the facts read, which the
// caller gives up) where each mc-clip makes one cut, else copied. The flattening's room goes first.
std::vector<AttributeRecord> cut_records(std::vector<FlatCut> cuts, FcpxmlFacts* owned) {
    std::vector<const StoryElement*> clips;
    clips.reserve(cuts.size());
    for (const FlatCut& cut : cuts) clips.push_back(cut.clip);
    std::vector<FlatCut>().swap(cuts);
    std::vector<const StoryElement*> wanted = clips;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const std::vector<StoryElement*> found =
        owned && wanted.size() == clips.size() ? owned_clips(*owned, wanted) : std::vector<StoryElement*>{};
    std::vector<AttributeRecord> records;
    records.reserve(clips.size());
    for (const StoryElement* clip : clips) {
        if (found.size() != wanted.size()) {
            records.push_back(clip->record);
            continue;
        }
        const auto at = std::lower_bound(wanted.begin(), wanted.end(), clip) - wanted.begin();
        records.push_back(std::move(found[static_cast<std::size_t>(at)]->record));
    }
    return records;
}

// Reads the flattened cuts `flat` of `storyline`; with `owned` (the same facts, which the caller
// gives up), the cut records are moved out of them.
MulticamReading read_timeline(const FcpxmlFacts& facts, const Storyline& storyline, std::vector<FlatCut> flat,
                              FcpxmlFacts* owned) {
    if (flat.empty()) flat = flattened(facts, storyline);
    Reading r{facts, *storyline.sequence, std::move(flat), {}, nullptr, nullptr, {}, {}, {}, {}};
    choose_format(r);
    number_angles(r);
    r.result.cuts.reserve(r.cuts.size());
    for (std::size_t i = 0; i < r.cuts.size(); ++i) r.result.cuts.push_back(check_cut(r, i));
    check_labels(r);
    fill_prompt(r);
    try {
        r.result.prompt.layout = lay_out(r);
    } catch (const TimeValueError& failure) {
        throw UnusableFile(fill_positional("It cannot be read (%s).", {failure.what()}), failure.what());
    }
    r.result.prompt.warnings = prompt_warnings(r.result.prompt.layout);
    r.result.cuts_path = storyline.sequence->path + "/mc-clip";
    r.result.cut_records = cut_records(std::move(r.cuts), owned);
    return std::move(r.result);
}

}  // namespace

MulticamReading read_candidate(const FcpxmlFacts& facts, std::size_t index) {
    TimelineCandidate candidate = std::move(candidates(facts).at(index));
    return read_timeline(facts, candidate.storyline, std::move(candidate.flat), nullptr);
}

MulticamReading read_candidate(FcpxmlFacts&& facts, std::size_t index) {
    return read_candidate(std::move(facts), std::move(candidates(facts).at(index)));
}

MulticamReading read_candidate(FcpxmlFacts&& facts, TimelineCandidate&& candidate) {
    return read_timeline(facts, candidate.storyline, std::move(candidate.flat), &facts);
}

MulticamReading read_multicam(const FcpxmlFacts& facts) {
    return read_candidate(facts, 0);
}

}  // namespace zelvane
