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
};

/// The choice between continuing a stopped transfer and starting over.
struct ResumeChoice {
    std::string continue_label;  ///< "Continue from cut N (TIMECODE)", preselected
    std::string restart_label;   ///< "Start from cut 1"
};

/// The preparation prompt: what to set up in the editor, and how to go on.
struct PromptView {
    std::string title;
    std::string summary;                ///< on top; wraps
    std::vector<std::string> warnings;  ///< one line each, below the summary
    CameraStrip strip;
    TextTable layout;         ///< scrolls when it does not fit
    std::string shift_label;  ///< the text before the shift's number ("Shift all cuts by")
    std::string shift_unit;   ///< the text after it ("frames")
    int shift_min = -100;     ///< the smallest shift, in frames
    int shift_max = 100;      ///< the largest shift, in frames
    int shift_value = 0;      ///< the shift shown at first
    /// The reason a shift is refused, or nullopt when it may be used; may be empty (no check).
    std::function<std::optional<std::string>(int)> check_shift;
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
    /// refuses the shift set. The write-layout button calls write_layout and shows its line; the
    /// prompt stays open.
    virtual PromptAnswer prompt(const PromptView& view) = 0;

    /// Shows the list of timelines, `preselected` selected; Enter, a double click and OK take the
    /// selected row. Returns its index, or nullopt for Cancel, Escape or closing the window.
    virtual std::optional<std::size_t> choose_timeline(const TimelineChoice& choice) = 0;
};

}  // namespace desktop
