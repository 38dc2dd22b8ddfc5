#pragma once
// The prompt that tells the user how to prepare the EDIUS project before any keystroke is sent.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Zelvane/fcpxml/preparation_facts.h"
#include "Zelvane/timeline/layout.h"
#include "Zelvane/timeline/timecode.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "desktop/dialogs.h"
#include "desktop/editor_automation.h"

namespace zelvane {

/// Where a stopped transfer may continue.
struct ResumePoint {
    std::size_t cut = 0;   ///< the first cut to send, 1-based
    std::string timecode;  ///< its timecode, HH:MM:SS:FF
    int shift = 0;         ///< the frames the stopped transfer shifted every cut by; shown at first
    std::string file;      ///< the name of the file it transferred, for the reason the choice is offered
    std::optional<std::chrono::sys_seconds> stopped;  ///< when it stopped; nullopt when not known
};

/// A moment on the user's clock: the date as YYYY-MM-DD and the time as HH:MM (local time);
/// nullopt when the system cannot tell the local time of it.
std::optional<std::pair<std::string, std::string>> local_date_time(std::chrono::sys_seconds moment);

/// What the prompt offers beside OK and Cancel.
struct PromptOffer {
    std::optional<ResumePoint> resume;  ///< offers to continue there, preselected
    bool export_only = false;           ///< offers the "Export only" button
    /// Offers the "Write layout file" button and its steps in the text: writes the layout file
    /// (and the other cut lists) for the shift set and returns the line the prompt shows.
    std::function<std::string(int)> write_layout = nullptr;
};

/// Why shifting every cut by `frames` is refused, or nullopt when the shift may be used: no cut may
/// start before frame 0 (00:00:00:00). One shift for all keeps the cuts' spacing, so none meet.
std::optional<std::string> shift_refusal(const TimelineLayout& layout, int frames);

/// The EDIUS name of camera `camera`'s video track: 1V, 2V, ...
std::string edius_track(int camera);

/// The text beside the shift's field: its range and which way is later.
std::string shift_range_text(int least, int most);

/// What the text in the shift's field means for `layout`: refused when it is no whole number,
/// lies outside `least` to `most` or moves a cut before 00:00:00:00 (shift_refusal), else the
/// shift with which way it moves the cuts and where cut 1 then starts.
desktop::ShiftVerdict shift_verdict(const TimelineLayout& layout, std::string_view text, int least, int most);

/// Everything the prompt dialog shows, built from the facts: the summary (preparation_prompt_text,
/// then with a write_layout offer _("IMPORT_LAYOUT_MSG"): import the layout file, set the
/// multicam's cameras, press OK), the warnings, the camera strip and the layout table, all in the
/// catalogue's words.
desktop::PromptView preparation_view(const PreparationFacts& facts, const PromptOffer& offer = {});

/// The prompt's whole text for the console: the warnings, the summary, then one line per layout row.
std::string prompt_console_text(const desktop::PromptView& view);

/// The warning that EDIUS is not open yet, when no window of it is found (looking only); none when
/// it is open or when the desktop cannot tell.
std::optional<std::string> editor_missing_warning(desktop::EditorAutomation& editor);

/// The frame rate as text with up to three decimals and the catalogue's decimal mark
/// (1001/30000 gives 29.97, 1001/24000 gives 23.976, 100/2500 gives 25).
std::string frame_rate_text(FrameDuration frame);

/// The prompt's text: _("TIMELINE_DETAILS") with the timeline, rate, timecode kind and cuts, then
/// _("Please open EDIUS. Create project") with its three named values (and the new ones, which a
/// catalogue text may use too). Throws CatalogueTextFault for placeholders that do not fit.
std::string preparation_prompt_text(const PreparationFacts& facts);

/// One timeline of the file, as the timeline chooser lists it.
struct TimelineOption {
    bool compound_clip = false;  ///< a compound clip; a project's sequence otherwise
    std::string name;
    std::size_t cuts = 0;
    std::string length;  ///< its length as shown (a timecode)
};

/// The timeline to transfer: the only one without asking, else the one chosen in the dialog
/// titled _("Choose the timeline"), the first preselected. Throws QuietStop 0 on Cancel and
/// ProgramFault for no timelines.
std::size_t choose_timeline(desktop::Dialogs& dialogs, const std::vector<TimelineOption>& timelines);

/// Shows the prompt dialog titled _("Please read carefully") with editor_missing_warning added to the
/// facts' warnings (and a "Check again" button that looks again and replaces that warning), after
/// printing its whole text, and prints "ret" with the answer. Returns the
/// answer on OK and on Export only; throws QuietStop 0 on Cancel.
desktop::PromptAnswer preparation_prompt(desktop::Dialogs& dialogs, desktop::EditorAutomation& editor,
                                         const PreparationFacts& facts, const PromptOffer& offer = {});

}  // namespace zelvane
