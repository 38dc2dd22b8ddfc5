// The reading stage: the folder's FCPXML file, its trace on the console, the reader's checked
// cuts, and the box that says why a file cannot be used.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Zelvane/base/console.h"
#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/exports/export_files.h"
#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/timeline/cut_shift.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "Zelvane/transfer/resume_file.h"
#include "Zelvane/transfer/resume_record.h"
#include "Zelvane/transfer/transfer_log.h"
#include "desktop/input_file.h"
#include "project_prompt.h"
#include "text/ascii_case.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

// The folder's FCPXML file: the last one of the listing. Lists the folder on the console.
std::optional<std::filesystem::path> find_fcpxml(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(text::path_utf8(entry.path().filename()));
    std::string listing;
    for (const auto& name : names) listing += (listing.empty() ? "" : " ") + name;
    console_line(listing);

    auto chosen = std::find_if(names.rbegin(), names.rend(), [](const std::string& name) {
        return text::ascii_upper(name).ends_with(".FCPXML");
    });
    if (chosen == names.rend()) return std::nullopt;
    return folder / text::utf8_path(*chosen);
}

// What the pass found, on the console: formats, assets and angles.
void report_facts(const FcpxmlFacts& facts) {
    found_in_xml(facts.formats.size(), "//fcpxml/resources/format");
    console_line("->project_settings", records_text(facts.formats));
    std::vector<AttributeRecord> listed;
    listed.reserve(facts.assets.size());
    for (const AssetFacts& asset : facts.assets) listed.push_back(asset.record);
    found_in_xml(listed.size(), "//fcpxml/resources/asset");
    console_line("assets_list", records_text(listed));
    listed.clear();
    for (const MulticamFacts& multicam : facts.multicams)
        for (const AngleFacts& angle : multicam.angles) listed.push_back(angle.record);
    found_in_xml(listed.size(), "ces/media/multicam/mc-angle");
    console_line("mc_angle_list", records_text(listed));
}

// The length of a candidate as a timecode at its own timeline's rate; "" when its format cannot be
// read (reading it says why, should it be chosen).
std::string length_text(const FcpxmlFacts& facts, const TimelineCandidate& candidate) {
    const AttributeRecord& sequence = candidate.storyline.sequence->sequence;
    const AttributeRecord* format = facts.formats.empty() ? nullptr : &facts.formats.front();
    if (const auto id = sequence.find("format")) {
        const std::vector<std::size_t>& found = positions_of(facts.index.formats_by_id, *id);
        format = found.empty() ? nullptr : &facts.formats[found.back()];
    }
    const auto duration = format ? format->find("frameDuration") : std::nullopt;
    if (!duration) return "";
    try {
        const FrameDuration frame = FrameDuration::from_text(*duration);
        if (frame.num >= frame.den) return "";
        const auto tc_format = sequence.find("tcFormat");
        const TimecodeFormat kind =
            tc_format && *tc_format == "DF" ? TimecodeFormat::df : TimecodeFormat::ndf;
        return shown_timecode(frame_label(candidate.length.frame(frame), frame.nominal_rate(), kind),
                              drops_frames(frame.nominal_rate(), kind));
    } catch (const TimeValueError&) {
        return "";
    }
}

// The file's timelines (`found`) as the chooser lists them.
std::vector<TimelineOption> timeline_options(const FcpxmlFacts& facts,
                                             const std::vector<TimelineCandidate>& found) {
    std::vector<TimelineOption> options;
    options.reserve(found.size());
    for (const TimelineCandidate& candidate : found)
        options.push_back({candidate.kind == Storyline::Kind::compound, candidate.name, candidate.cuts,
                           length_text(facts, candidate)});
    return options;
}

// The timeline to read: the only one, or the one chosen in the timeline chooser (Cancel ends the
// run). The console says which one it is.
std::size_t chosen_timeline(desktop::Dialogs& dialogs, const std::vector<TimelineOption>& options) {
    const std::size_t chosen = choose_timeline(dialogs, options);
    console_line("timeline_chosen", std::to_string(chosen + 1) + " of " + std::to_string(options.size()) +
                                        ": " + (options[chosen].compound_clip ? "compound clip" : "project") +
                                        " \"" + options[chosen].name + "\"");
    return chosen;
}

// What is wrong with the file, in the user's words, for the failure being handled.
std::string file_problem() {
    try {
        throw;
    } catch (const UnusableFile& problem) {
        return problem.text;
    } catch (const desktop::InputFileError& failure) {
        using Reason = desktop::InputFileError::Reason;
        if (failure.reason == Reason::not_regular) return _("It is not a regular file.");
        if (failure.reason == Reason::too_large) return _("It is larger than 256 MB.");
        return fill_positional("It cannot be read (%s).", {failure.detail});
    } catch (const XmlRefused& failure) {
        if (!failure.text.empty()) return failure.text;
        return failure.reason == XmlRefused::Reason::entities
                   ? _("It declares XML entities, which this tool does not read.")
                   : fill_positional("It is not well-formed XML (%s).", {failure.what()});
    } catch (const std::exception& failure) {
        return fill_positional("It cannot be read (%s).", {failure.what()});
    } catch (...) {
        return fill_positional("It cannot be read (%s).", {"unknown failure"});
    }
}

// The message text, with the failure's full report in debug mode.
std::string with_report(std::string message, bool parsing) {
    std::string text = with_debug_report(std::move(message), std::current_exception());
    if (DEBUG && parsing) console_line("error during fcpxml parsing");
    return text;
}

// Where the stopped transfer may continue, labelled as its shift put it; nullopt when the shift
// no longer fits the timeline.
std::optional<ResumePoint> resume_point(const TimelineLayout& layout, const ResumeOffer& offer,
                                        const std::filesystem::path& file) {
    if (offer.first_cut >= layout.cuts.size() || shift_refusal(layout, offer.shift)) return std::nullopt;
    const std::int64_t frame = layout.cuts[offer.first_cut].frame + offer.shift;
    return ResumePoint{offer.first_cut + 1,
                       frame_label(frame, layout.clock.frame.nominal_rate(), layout.clock.format),
                       offer.shift, text::path_utf8(file.filename()), offer.stopped};
}

// What the keying needs from the reading and the user's answer: the cuts shifted as chosen (when
// continuing, as the stopped transfer shifted them, so that its cuts and these meet), the first
// cut to key, and the resume record to keep.
Preparation prepared(MulticamReading reading, const std::filesystem::path& file, const FileIdentity& identity,
                     std::uint64_t run, const std::optional<ResumeOffer>& continuing,
                     const desktop::PromptAnswer& answer) {
    const int shift = continuing ? continuing->shift : answer.shift_frames;
    shift_cuts(reading.cuts, reading.prompt.layout, shift);
    Preparation preparation;
    preparation.file = file;
    preparation.cuts = std::move(reading.cuts);
    preparation.first = continuing ? continuing->first_cut : 0;
    preparation.export_only = answer.button == desktop::PromptButton::export_only;
    preparation.shift = shift;
    preparation.layout = std::move(reading.prompt.layout);
    preparation.resume = ResumeRecord{
        identity, reading.prompt.timeline, preparation.cuts.size(), 0, shift, false, run, "", std::nullopt};
    return preparation;
}

// What the folder's file holds, as far as the chooser needs it.
struct ScannedFile {
    std::optional<std::filesystem::path> file;
    std::optional<FcpxmlFacts> facts;
    std::vector<TimelineCandidate> found;
    std::vector<TimelineOption> options;
    FileIdentity identity;
};

// Scans the folder's file, if it has one, into `scanned` (its facts also on the console);
// `shown` names the file once it is found.
void scan_folder(const std::filesystem::path& folder, std::string& shown, ScannedFile& scanned) {
    scanned.file = find_fcpxml(folder);
    if (!scanned.file) return;
    shown = text::path_utf8(*scanned.file);
    scanned.facts = scan_fcpxml(*scanned.file, max_fcpxml_bytes, &scanned.identity);
    report_facts(*scanned.facts);
    scanned.found = candidates(*scanned.facts);
    scanned.options = timeline_options(*scanned.facts, scanned.found);
}

// What the prompt offers besides OK: where a stopped transfer may go on, and the layout file for
// the shift set (the cuts move, the camera clips stay where they are).
PromptOffer prompt_offer(const MulticamReading& reading, const std::optional<ResumeOffer>& resume,
                         const std::filesystem::path& file, desktop::Desktop& desktop,
                         std::shared_ptr<const RunFolders> folders) {
    PromptOffer offer{resume ? resume_point(reading.prompt.layout, *resume, file) : std::nullopt, true, {}};
    offer.write_layout = [&desktop, &reading, folders = std::move(folders)](int shift) {
        if (std::optional<std::string> refused = shift_refusal(reading.prompt.layout, shift)) return *refused;
        TimelineLayout layout = reading.prompt.layout;
        std::vector<Cut> keyed;  // only the layout's cuts are written
        shift_cuts(keyed, layout, shift);
        return write_layout_files(desktop, layout, *folders);
    };
    return offer;
}

// The chosen timeline read; the other timelines' cuts and the facts go, before the prompt's view
// takes its room.
MulticamReading read_chosen(ScannedFile& scanned, std::size_t chosen) {
    MulticamReading reading = read_candidate(std::move(*scanned.facts), std::move(scanned.found.at(chosen)));
    std::vector<TimelineCandidate>().swap(scanned.found);
    scanned.facts.reset();
    found_in_xml(reading.cuts.size(), reading.cuts_path);
    return reading;
}

}  // namespace

Preparation EDIUS_SHOGUN::parse_fcpxml(const std::filesystem::path& folder) {
    // What the error box names: the folder, and the file once one is chosen.
    std::string shown = text::path_utf8(folder);
    ScannedFile scanned;
    try {
        scan_folder(folder, shown, scanned);
    } catch (...) {
        // Nothing here stops the run by itself, so whatever arrives is a failure.
        refuse_file(shown);
    }
    if (!scanned.facts) {
        message_box_error(fill_positional("No FCPXML file found in %s", {shown}));
        throw QuietStop{exit_status::no_fcpxml};
    }
    const std::size_t chosen = chosen_timeline(desktop_.dialogs, scanned.options);
    std::optional<MulticamReading> reading;
    try {
        reading = read_chosen(scanned, chosen);
    } catch (...) {
        refuse_file(shown);
    }
    num = reading->frame.num;
    den = reading->frame.den;
    const FoundResume records = find_resume_record(*run_folders(), scanned.identity);
    const std::optional<ResumeOffer> resume =
        resume_offer(records.last, scanned.identity, reading->prompt.timeline, reading->cuts.size());
    const PromptOffer offer = prompt_offer(*reading, resume, *scanned.file, desktop_, run_folders());
    desktop::PromptAnswer answer;
    try {
        answer = preparation_prompt(desktop_.dialogs, desktop_.editor, reading->prompt, offer);
    } catch (const CatalogueTextFault& fault) {
        // The file is fine; a text of the tool's own catalogue is not.
        message_box_error(with_report(catalogue_fault_message(fault), false));
        throw QuietStop{exit_status::startup_failed};
    }
    mc_clip_list = std::move(reading->cut_records);
    mc_angle_dict = std::move(reading->numbering);
    return prepared(std::move(*reading), *scanned.file, scanned.identity, records.next_run,
                    offer.resume && answer.continue_chosen ? resume : std::nullopt, answer);
}

// Tells the user why the file `shown` cannot be used, for the failure being handled, and ends
// the run: status 7 for a catalogue text of the tool's own, 5 for the file.
void EDIUS_SHOGUN::refuse_file(const std::string& shown) {
    try {
        throw;
    } catch (const Stop&) {
        throw;  // a stop is no fault of the file
    } catch (const CatalogueTextFault& fault) {
        message_box_error(with_report(catalogue_fault_message(fault), false));
        throw QuietStop{exit_status::startup_failed};
    } catch (...) {
        message_box_error(with_report(fill_positional("The multicam file %s cannot be used:", {shown}) +
                                          "\n\n" + file_problem() + "\n\n" +
                                          _("Please choose a folder with the FCPXML file of a multicam "
                                            "timeline, or export the timeline again."),
                                      true));
        throw QuietStop{exit_status::unusable_fcpxml};
    }
}

}  // namespace zelvane
