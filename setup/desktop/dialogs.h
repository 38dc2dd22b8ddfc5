#pragma once
// Every dialog the run shows. The wx backend shows real dialogs; tests script the answers.
// The calls take plain data only: every text is already in the user's language.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

/// Buttons of a message box.
enum class Buttons { ok, ok_cancel };
/// Icon of a message box.
enum class Icon { none, error };
/// What the user answered in a message box.
enum class Answer { ok, cancel };

/// One message box, as the run describes it.
struct MessageBox {
    std::string text;
    std::string title;
    Buttons buttons = Buttons::ok;
    Icon icon = Icon::none;
    bool stay_on_top = false;  ///< kept above every other window
};

/// One cut of the camera strip: a band from `start` to `end` on the strip's scale.
struct StripBand {
    std::int64_t start = 0;  ///< where the band begins (inclusive)
    std::int64_t end = 0;    ///< where it ends (exclusive)
    int camera = 0;          ///< the camera written on it; its colour follows from it
    std::string label;       ///< the text under its start (its timecode)
};

/// A picture of the timeline: one coloured band per cut, on one scale for all of them.
struct CameraStrip {
    std::int64_t begin = 0;  ///< the scale's first position (the strip's left edge)
    std::int64_t end = 0;    ///< the scale's end (the right edge, exclusive)
    std::vector<StripBand> bands;
    std::string end_label;  ///< the text under the right edge; may be empty
};

/// A table of texts: a heading per column, then the rows.
struct TextTable {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;  ///< each as long as `headings`
    /// Per row, the camera whose colour swatch goes before the row's first cell; empty: no swatches.
    std::vector<int> swatches;
};

/// One camera of the legend beside the camera strip.
struct LegendEntry {
    int camera = 0;    ///< its number; the swatch's colour follows from it (camera_colours.h)
    std::string text;  ///< what follows the swatch: number, angle name and EDIUS track
};

/// The choice between continuing a stopped transfer and starting over.
struct ResumeChoice {
    std::string why;             ///< above the choice: the stopped run it continues (file, time, cut)
    std::string continue_label;  ///< "Continue from cut N (TIMECODE)", preselected
    std::string restart_label;   ///< "Start from cut 1"
    int shift = 0;               ///< the stopped run's shift, kept while continuing; restarting drops it
};

/// What the prompt makes of the text in the shift's field.
struct ShiftVerdict {
    std::optional<int> frames;  ///< the shift, when the text may be used
    std::string refusal;        ///< why it may not; empty when it may
    std::string effect;  ///< with a usable shift: which way the cuts move, the first cut's new timecode
};

/// What looking for the editor again found.
struct EditorLook {
    bool found = false;  ///< the editor is open now
    std::string text;    ///< for the warning's place: the warning again, or a note that it is open
};

/// The warning that the editor is not open, with a button that looks for it again.
struct EditorCheck {
    std::string button_label;  ///< "Check again"
    std::function<EditorLook()> look_again;
};

/// The preparation prompt: what to set up in the editor, and how to go on.
struct PromptView {
    std::string title;
    std::string summary;                ///< below the warnings; wraps
    std::vector<std::string> warnings;  ///< one sentence each, on top, never scrolled away
    /// Set when the last warning says the editor is not open: that warning gets the button.
    std::optional<EditorCheck> editor_check;
    CameraStrip strip;
    std::vector<LegendEntry> legend;  ///< the cameras by number, beside the strip
    TextTable layout;                 ///< as tall as its rows, up to the screen; scrolls beyond
    std::string shift_label;          ///< the text before the shift's number ("Shift all cuts by")
    std::string shift_unit;           ///< the text after it ("frames")
    std::string shift_range;          ///< beside the unit: the range and which way is later
    int shift_min = -100;             ///< the smallest shift, in frames
    int shift_max = 100;              ///< the largest shift, in frames
    int shift_value = 0;              ///< the shift shown at first
    /// Judges the text in the shift's field; may be empty (any number in range is used).
    std::function<ShiftVerdict(const std::string&)> check_shift;
    std::optional<ResumeChoice> resume;            ///< absent when there is nothing to continue
    std::string ok_label;                          ///< the default button; Enter takes it
    std::optional<std::string> export_only_label;  ///< a third button, when offered
    /// A button that writes the layout file while the prompt stays open, when offered.
    std::optional<std::string> write_layout_label;
    /// Called by that button with the shift set; returns the line to show under the buttons (where
    /// the file went, or what went wrong and what to do).
    std::function<std::string(int)> write_layout;
    std::string cancel_label;  ///< Escape takes it
};

/// The button the prompt was left by.
enum class PromptButton { ok, export_only, cancel };

/// What the user chose in the prompt.
struct PromptAnswer {
    PromptButton button = PromptButton::cancel;
    int shift_frames = 0;          ///< the shift set when the button was pressed
    bool continue_chosen = false;  ///< continuing was chosen (false when none was offered)
};

/// The timelines of a file to choose one from.
struct TimelineChoice {
    std::string title;
    std::string text;             ///< above the list
    TextTable table;              ///< one row per timeline: kind, name, cuts, length
    std::size_t preselected = 0;  ///< the row selected at first
    std::string ok_label;
    std::string cancel_label;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    /// Shows a modal message box and returns the answer (always `ok` for an OK-only box).
    virtual Answer message_box(const MessageBox& box) = 0;

    /// Shows a folder chooser that starts with an empty path and only accepts existing folders.
    /// Returns the chosen path as UTF-8, or "" when the user cancelled.
    virtual std::string choose_folder(const std::string& message) = 0;

    /// Shows a Yes/No dialog centred on the screen with custom button labels.
    /// Returns true only for Yes; No, Escape and closing the window all give false.
    virtual bool yes_no(const std::string& text, const std::string& title, const std::string& yes_label,
                        const std::string& no_label) = 0;

    /// Shows the preparation prompt, centred and never taller than the screen. OK is the default
    /// button; Escape and closing the window answer cancel. OK stays disabled while check_shift
    /// refuses the shift's text, and the refusal is shown; the editor check's button may be
    /// pressed any number of times before the prompt is left. The write-layout button calls
    /// write_layout and shows its line; the prompt stays open.
    virtual PromptAnswer prompt(const PromptView& view) = 0;

    /// Shows the list of timelines, `preselected` selected; Enter, a double click and OK take the
    /// selected row. Returns its index, or nullopt for Cancel, Escape or closing the window.
    virtual std::optional<std::size_t> choose_timeline(const TimelineChoice& choice) = 0;
};

}  // namespace desktop
