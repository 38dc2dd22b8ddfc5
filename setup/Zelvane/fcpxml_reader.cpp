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

#include "console.h"
#include "desktop/input_file.h"
#include "globals.h"
#include "messages.h"
#include "project_prompt.h"
#include "text/ascii_case.h"
#include "text/shortened.h"
#include "text/utf8_path.h"
#include "xml_records.h"

namespace zelvane {
namespace {

// Compares bytes exactly; the caller upper-cases the name first, so ".fcpxml" and ".FcpXml" both
// match.
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The user text shows the shortened value and the place named by `where`. The parser's own message
// is kept as the technical detail.
UnusableFile time_problem(std::string_view value, std::string_view where, const std::exception& failure) {
    return UnusableFile(
        fill_positional("The time value \"%s\" of %s cannot be read: it must be a number of seconds such as "
                        "1001/30000s, not negative, with a denominator above zero.",
                        {text::shortened(value), std::string(where)}),
        failure.what());
}

// The time value of `attribute`; a missing one is "0s".
RationalTime time_value(const AttributeRecord& record, std::string_view attribute, std::string_view where) {
    // A missing attribute reads as "0s", that is zero. A value that is present but unreadable
    // throws, and the raw text is reported.
    const auto text = record.find(attribute);
    try {
        return RationalTime::from_text(text.value_or("0s"));
    } catch (const TimeValueError& failure) {
        throw time_problem(text.value_or(""), where, failure);
    }
}

// Two steps can fail: reading the text, which time_value reports itself, and turning the time into
// a timecode for this frame duration and format. Both steps report the same attribute value.
std::string timecode_at(const AttributeRecord& record, std::string_view attribute, std::string_view where,
                        FrameDuration frame, TimecodeFormat format) {
    RationalTime time = time_value(record, attribute, where);
    try {
        return timecode_of(time, frame, format);
    } catch (const TimeValueError& failure) {
        throw time_problem(*record.find(attribute), where, failure);
    }
}

std::string value_or_empty(const AttributeRecord& record, std::string_view name) {
    return std::string(record.find(name).value_or(""));
}

// Joins the places in order. For example, project "A" holding 2 and the file holding 1 give
// `project "A" (2), fcpxml (1)`.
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

// The clip of an angle: the asset its clip refers to, else the asset of its name.
std::optional<std::string> angle_clip(const AngleFacts& angle, const std::vector<AssetFacts>& assets) {
    // An asset's own src wins over the src of its first media-rep; with neither, the asset gives
    // no clip and the search goes on.
    auto clip_of = [](const AssetFacts& asset) -> std::optional<std::string> {
        if (const auto src = asset.record.find("src")) return std::string(*src);
        return asset.media_rep_src;
    };
    // Assets are searched in order by id. An asset whose id matches but that has no clip does not
    // end the search.
    if (angle.clip_ref)
        for (const AssetFacts& asset : assets)
            if (value_or_empty(asset.record, "id") == *angle.clip_ref)
                if (auto clip = clip_of(asset)) return clip;
    if (const auto name = angle.record.find("name"))
        // A later asset of the same name replaces an earlier one.
        for (auto asset = assets.rbegin(); asset != assets.rend(); ++asset)
            if (value_or_empty(asset->record, "name") == *name)
                if (auto clip = clip_of(*asset)) return clip;
    return std::nullopt;
}

// "Cut 3 at 01:00:04:12: problem", or without a timecode when none could be worked out.
UnusableFile cut_problem(std::size_t number, const std::optional<std::string>& tc, const std::string& problem,
                         const std::string& detail) {
    // The user text carries the timecode when there is one. The detail always begins "cut N: " so
    // the log names the cut even without a timecode.
    std::string text = tc ? fill_positional("Cut %s at %s: %s", {std::to_string(number), *tc, problem})
                          : fill_positional("Cut %s: %s", {std::to_string(number), problem});
    return UnusableFile(text, "cut " + std::to_string(number) + ": " + detail);
}

}  // namespace

// Cuts are checked in document order and the first problem throws, so the message always names the
// earliest bad cut.
MulticamReading read_multicam(FcpxmlFacts facts) {
    if (!facts.timeline) {
        std::string text = _("No timeline in it has multicam clips in its storyline.");
        if (!facts.other_places.empty())
            text += "\n" + fill_positional("Multicam clips were found only here: %s",
                                           {places_text(facts.other_places)});
        throw UnusableFile(text, "no sequence has mc-clips in its spine");
    }
    TimelineFacts& timeline = *facts.timeline;
    MulticamReading reading;

    // The timeline's format: the one the sequence names, else the first.
    const AttributeRecord* format = nullptr;
    // If the sequence names a format, the last format with that id is taken. If none has that id,
    // format stays null and the file is refused; there is no fallback to the first format.
    if (const auto id = timeline.sequence.find("format")) {
        for (const AttributeRecord& candidate : facts.formats)
            if (value_or_empty(candidate, "id") == *id) format = &candidate;
    } else if (!facts.formats.empty()) {
        format = &facts.formats.front();
    }
    if (!format || !format->find("frameDuration"))
        throw UnusableFile(_("It names no video format with a frame duration."),
                           "no format with a frameDuration");
    try {
        reading.frame = FrameDuration::from_text(*format->find("frameDuration"));
    } catch (const TimeValueError& failure) {
        throw time_problem(*format->find("frameDuration"), "frameDuration", failure);
    }
    // A frame of a second or more is refused: 1/1s and 2/1s fail, while 1001/30000s passes.
    if (reading.frame.num >= reading.frame.den)
        throw UnusableFile(fill_positional("Its frame duration %s is a second or more; a video frame lasts a "
                                           "fraction of a second, such as 1001/30000s.",
                                           {text::shortened(*format->find("frameDuration"))}),
                           "a frameDuration of a second or more");
    // Only the exact text "DF" selects drop-frame. A missing or other value keeps non-drop.
    if (value_or_empty(timeline.sequence, "tcFormat") == "DF") reading.timecode_format = TimecodeFormat::df;

    // Angles numbered across the file, in document order; a repeated name keeps the later number.
    std::map<std::string, const AngleFacts*> angle_named;
    // Every angle advances the position, even one with no name. So angles A, (unnamed) and C
    // across two multicams give A=1 and C=3.
    int position = 0;
    for (const MulticamFacts& multicam : facts.multicams)
        for (const AngleFacts& angle : multicam.angles) {
            ++position;
            if (const auto name = angle.record.find("name")) {
                reading.numbering[std::string(*name)] = position;
                angle_named[std::string(*name)] = &angle;
            }
        }

    std::vector<CutFacts>& cuts = timeline.cuts;
    // The name form is used only when every cut has a name that is an angle name. One unnamed cut,
    // or one cut with an unknown name, switches the whole timeline to the editor's form.
    reading.editors_form = std::any_of(cuts.begin(), cuts.end(), [&](const CutFacts& cut) {
        const auto name = cut.record.find("name");
        return !name || reading.numbering.count(std::string(*name)) == 0;
    });

    const auto first_ref = cuts.front().record.find("ref");
    const MulticamFacts* multicam = nullptr;
    // The multicam is looked up only in the editor's form, by matching the first cut's ref to a
    // media id; the last match wins.
    if (reading.editors_form && first_ref)
        for (const MulticamFacts& candidate : facts.multicams)
            if (candidate.media_id == *first_ref) multicam = &candidate;

    std::set<int> cameras;
    reading.cuts.reserve(cuts.size());
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const CutFacts& cut = cuts[i];
        const std::size_t number = i + 1;
        // The editor's form reads each cut's offset, its place on the timeline; the name form
        // reads its start.
        const char* attribute = reading.editors_form ? "offset" : "start";
        RationalTime time;
        std::string tc;
        // A time that cannot be read has no timecode either, so the cut problem is raised without
        // one.
        try {
            time = time_value(cut.record, attribute, attribute);
            tc = timecode_at(cut.record, attribute, attribute, reading.frame, reading.timecode_format);
        } catch (const UnusableFile& problem) {
            throw cut_problem(number, std::nullopt, problem.text, problem.what());
        }

        const auto ref = cut.record.find("ref");
        // A cut must have a ref exactly when cut 1 does, and the two refs must be equal. A missing
        // side is shown as "-".
        if (ref.has_value() != first_ref.has_value() || (ref && *ref != *first_ref))
            throw cut_problem(
                number, tc,
                fill_positional(
                    "it comes from the multicam clip %s, but cut 1 comes from %s: all cuts of the "
                    "timeline must come from one multicam clip.",
                    {std::string(ref.value_or("-")), std::string(first_ref.value_or("-"))}),
                "a second multicam");

        int camera = 0;
        if (!reading.editors_form) {
            // This at() cannot miss: the name form is chosen only when every cut's name is in
            // numbering.
            camera = reading.numbering.at(cut.record.at("name"));
        } else {
            if (!multicam)
                throw cut_problem(number, tc,
                                  fill_positional("its multicam clip %s is not in the file.",
                                                  {std::string(first_ref.value_or("-"))}),
                                  "no multicam for ref");
            if (!cut.has_video_source)
                throw cut_problem(number, tc, _("it has no video angle."), "no mc-source with video");
            if (!cut.video_angle)
                throw cut_problem(number, tc, _("it has no video angle."), "its video source has no angleID");
            // Only an angleID given on both sides matches.
            for (std::size_t a = 0; a < multicam->angles.size() && camera == 0; ++a)
                if (multicam->angles[a].record.find("angleID") == *cut.video_angle)
                    camera = static_cast<int>(a + 1);
            if (camera == 0)
                throw cut_problem(number, tc,
                                  fill_positional("its video angle %s is not an angle of its multicam clip.",
                                                  {"\"" + text::shortened(*cut.video_angle) + "\""}),
                                  "unknown angleID");
        }
        // Both forms give a camera of 1 or more, so only the upper bound is checked. In the name
        // form, numbers run across the whole file, so they can pass 9 even when each multicam has
        // fewer angles.
        if (camera > 9)
            throw cut_problem(
                number, tc,
                fill_positional("it is on camera %s, but EDIUS switches only cameras 1 to 9 from the keypad.",
                                {std::to_string(camera)}),
                "camera " + std::to_string(camera));
        cameras.insert(camera);
        reading.cuts.push_back({std::move(tc), camera, time.seconds()});
    }

    PreparationFacts& prompt = reading.prompt;
    if (const auto name = format->find("name")) prompt.format_name = std::string(*name);
    prompt.timeline = timeline.project_name;
    prompt.frame = reading.frame;
    prompt.timecode_format = reading.timecode_format;
    // The editor's form takes the start from the sequence's tcStart, where a missing value reads
    // as 0s, and lists the chosen multicam's angles in order.
    if (reading.editors_form) {
        prompt.timecode_start =
            timecode_at(timeline.sequence, "tcStart", "tcStart", reading.frame, reading.timecode_format);
        for (std::size_t a = 0; a < multicam->angles.size(); ++a)
            prompt.angles.push_back({static_cast<int>(a + 1),
                                     value_or_empty(multicam->angles[a].record, "name"),
                                     angle_clip(multicam->angles[a], facts.assets)});
        // Angles of one multicam are numbered within it.
        reading.numbering.clear();
        // This replaces the file-wide numbers. If a first multicam holds A and B and a second
        // holds C, choosing the second makes C camera 1 instead of 3.
        for (const AngleLine& line : prompt.angles) reading.numbering[line.angle] = line.camera;
    } else {
        // The name form takes the start from the first asset's start, or from frame 0 when there
        // are no assets.
        prompt.timecode_start = facts.assets.empty()
                                    ? frame_label(0, reading.frame.nominal_rate(), reading.timecode_format)
                                    : timecode_at(facts.assets.front().record, "start", "start",
                                                  reading.frame, reading.timecode_format);
        // std::map iterates by name, so angles are listed in alphabetical order, not by camera.
        for (const auto& [name, camera] : reading.numbering)
            prompt.angles.push_back({camera, name, angle_clip(*angle_named.at(name), facts.assets)});
    }
    prompt.cut_count = reading.cuts.size();
    prompt.first_cut = reading.cuts.front().tc;
    prompt.last_cut = reading.cuts.back().tc;
    prompt.cameras.assign(cameras.begin(), cameras.end());
    // mc_clips counts every mc-clip in the file, the cuts among them, so the difference is the
    // number left behind elsewhere.
    prompt.not_transferred = facts.mc_clips - cuts.size();

    reading.cut_records.reserve(cuts.size());
    // The records are moved out, which is possible because facts is owned by this function.
    for (CutFacts& cut : cuts) reading.cut_records.push_back(std::move(cut.record));
    return reading;
}

void EDIUS_SHOGUN::parse_fcpxml(const std::optional<std::filesystem::path>& folder) {
    // What the error box names: the folder, and the file once one is chosen.
    std::string shown;
    // Called only from the catch handlers below, so current_exception() is the one being handled.
    // It always ends by throwing QuietStop, after showing a message box.
    const auto fail = [&](const std::string& problem) {
        std::string message =
            fill_positional("The multicam file %s cannot be used:", {shown}) + "\n\n" + problem + "\n\n" +
            _("Please choose a folder with the FCPXML file of a multicam timeline, or export the "
              "timeline again.");
        if (DEBUG) {
            const std::string report = full_report(std::current_exception());
            console_line(report);
            console_line("error during fcpxml parsing");
            message += "\n\n" + report;
        }
        message_box_error(message);
        throw QuietStop{exit_status::unusable_fcpxml};
    };

    try {
        // A missing folder ends in the std::exception handler with "no source folder"; shown is
        // still empty at that point.
        if (!folder) throw std::invalid_argument("no source folder");
        shown = text::path_utf8(*folder);

        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(*folder))
            names.push_back(text::path_utf8(entry.path().filename()));
        std::string listing;
        for (const auto& name : names) listing += (listing.empty() ? "" : " ") + name;
        console_line(listing);

        // The search runs from the end, so the last name in directory iteration order with the
        // extension, in any letter case, is chosen.
        auto chosen = std::find_if(names.rbegin(), names.rend(), [](const std::string& name) {
            return ends_with(text::ascii_upper(name), ".FCPXML");
        });
        if (chosen == names.rend()) {
            message_box_error(fill_positional("No FCPXML file found in %s", {text::path_utf8(*folder)}));
            throw QuietStop{exit_status::no_fcpxml};
        }
        const std::filesystem::path file = *folder / text::utf8_path(*chosen);
        shown = text::path_utf8(file);

        FcpxmlFacts facts = scan_fcpxml(file, max_fcpxml_bytes);
        console_line("found in XML count:", facts.formats.size(), "//fcpxml/resources/format");
        console_line("->project_settings", records_text(facts.formats));
        std::vector<AttributeRecord> listed;
        for (const AssetFacts& asset : facts.assets) listed.push_back(asset.record);
        console_line("found in XML count:", listed.size(), "//fcpxml/resources/asset");
        console_line("assets_list", records_text(listed));
        listed.clear();
        for (const MulticamFacts& multicam : facts.multicams)
            for (const AngleFacts& angle : multicam.angles) listed.push_back(angle.record);
        console_line("found in XML count:", listed.size(), "ces/media/multicam/mc-angle");
        console_line("mc_angle_list", records_text(listed));
        listed.clear();
        if (facts.timeline) {
            const std::string& path = facts.timeline->path;
            // Only the last 40 characters of a long path are printed.
            console_line("found in XML count:", facts.timeline->cuts.size(),
                         path.size() > 40 ? path.substr(path.size() - 40) : path);
        }

        MulticamReading reading = read_multicam(std::move(facts));
        // The frame is stored before the prompt, but the cut lists are stored only after the
        // prompt returns.
        num = reading.frame.num;
        den = reading.frame.den;
        preparation_prompt(desktop_.dialogs, reading.prompt);

        mc_clip_list = std::move(reading.cut_records);
        mc_angle_dict = std::move(reading.numbering);
        cut_list = std::move(reading.cuts);
    } catch (const QuietStop&) {
        // QuietStop passes through untouched, so it keeps its exit status and no second message
        // box appears.
        throw;
    } catch (const CatalogueTextFault& fault) {
        // The file is fine; a text of the tool's own catalogue is not.
        std::string message = catalogue_fault_message(fault);
        if (DEBUG) {
            const std::string report = full_report(std::current_exception());
            console_line(report);
            message += "\n\n" + report;
        }
        message_box_error(message);
        // A catalogue fault stops with the startup status, not the unusable-file status, and skips
        // fail().
        throw QuietStop{exit_status::startup_failed};
    } catch (const UnusableFile& problem) {
        fail(problem.text);
    } catch (const desktop::InputFileError& failure) {
        using Reason = desktop::InputFileError::Reason;
        // Each read failure gets its own sentence; any reason other than the two named shows the
        // detail it carries.
        fail(failure.reason == Reason::not_regular ? _("It is not a regular file.")
             : failure.reason == Reason::too_large
                 ? _("It is larger than 256 MB.")
                 : fill_positional("It cannot be read (%s).", {failure.detail}));
    } catch (const XmlRefused& failure) {
        // The refusal's own text is preferred. Without it, entity refusal and malformed XML each
        // get a standard sentence.
        fail(!failure.text.empty() ? failure.text
             : failure.reason == XmlRefused::Reason::entities
                 ? _("It declares XML entities, which this tool does not read.")
                 : fill_positional("It is not well-formed XML (%s).", {failure.what()}));
    } catch (const std::exception& failure) {
        // Placed after the derived types above, because an earlier std::exception handler would
        // catch them first and lose their user texts.
        fail(fill_positional("It cannot be read (%s).", {failure.what()}));
    } catch (...) {
        fail(fill_positional("It cannot be read (%s).", {"unknown failure"}));
    }
}

}  // namespace zelvane
