// The preparation prompt: the warnings, the summary, the camera strip with its legend, the layout
// table, the resume choice, the shift of all cuts and the buttons, in one dialog that fits the
// screen.
#include "prompt_dialog.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "camera_strip_panel.h"
#include "text_table_view.h"
#include "wx_support.h"

namespace desktop::wxui {
namespace {

constexpr int gap = 8;
// An id above every id wx reserves, so answer() can tell the export-only button apart from OK and
// Cancel by the code EndModal returns.
constexpr int export_only_id = wxID_HIGHEST + 1;

// Enter takes OK wherever the focus is, unless it is on another button, which Enter presses.
void take_enter_for_ok(wxDialog& dialog, wxButton& ok) {
    // A char hook sees the key before the focused control does, so Enter in the shift field or the
    // table still closes with OK. Skipping lets Enter press another focused button and lets Enter
    // with a modifier go on as usual.
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog, &ok](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
        const wxWindow* focus = wxWindow::FindFocus();
        const bool other_button = focus && focus != &ok && dynamic_cast<const wxButton*>(focus);
        if (!enter || other_button || event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        // With OK disabled (a refused shift) Enter is swallowed and the dialog stays open.
        if (ok.IsEnabled()) dialog.EndModal(wxID_OK);
    });
}

// The legend under the strip: one swatch and text per camera, four cameras a row. (A wrap sizer
// would ask for the height of one camera a row before it knows its width.)
constexpr int legend_columns = 4;

wxSizer* legend_sizer(wxWindow* parent, const std::vector<LegendEntry>& legend) {
    // Each camera takes two grid columns, swatch and text: 6 cameras give 4 a row, 8 grid columns
    // and two rows, and 2 cameras give 4 grid columns.
    const int columns = std::min<int>(legend_columns, static_cast<int>(legend.size()));
    auto* sizer = new wxFlexGridSizer(2 * std::max(1, columns), gap / 2, 0);
    // The swatch is a square a little shorter than a line of text, but never under 8 pixels.
    const int side = std::max(8, parent->GetCharHeight() - 2);
    for (const LegendEntry& entry : legend) {
        auto* swatch = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(side, side), wxBORDER_SIMPLE);
        swatch->SetBackgroundColour(camera_colour(entry.camera));
        swatch->SetMinSize(wxSize(side, side));
        sizer->Add(swatch, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap / 2);
        sizer->Add(new wxStaticText(parent, wxID_ANY, wxControl::EscapeMnemonics(wx_text(entry.text))), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
    }
    return sizer;
}

class PromptDialog final : public wxDialog {
public:
    // The add_ steps create the controls top to bottom, which makes the tab order. The steps after
    // them need all the controls: resume_chosen sets the shift from the resume choice,
    // size_to_screen wraps the texts and sizes the scrolling parts, and check_shift judges the
    // starting shift so that OK and the line under the shift are right before the dialog shows.
    explicit PromptDialog(const PromptView& view)
        : wxDialog(nullptr, wxID_ANY, wx_text(view.title), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          view_(view) {
        // The controls in their tab order, top to bottom.
        auto* top = new wxBoxSizer(wxVERTICAL);
        add_warnings(*top);
        add_summary(*top);
        add_strip_and_table(*top);
        add_resume_choice(*top);
        add_shift(*top);
        add_buttons(*top);
        bind_keys();
        SetSizer(top);
        resume_chosen();
        size_to_screen();
        check_shift();
    }

private:
    // The warnings first and outside any scrolling: they must be read before OK.
    void add_warnings(wxSizer& top) {
        for (std::size_t i = 0; i < view_.warnings.size(); ++i) {
            auto* warning =
                new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(wx_text(view_.warnings[i])));
            warning->SetForegroundColour(warning_colour());
            warning->SetFont(warning->GetFont().Bold());
            warnings_.push_back(warning);
            // Only the last warning can carry the check-again button, and only when the view has
            // an editor check.
            const bool checked = view_.editor_check && i + 1 == view_.warnings.size();
            if (!checked) {
                top.Add(warning, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
                continue;
            }
            // The editor's warning, with the button that looks for it again.
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(warning, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
            check_again_ = new wxButton(this, wxID_ANY, wx_text(view_.editor_check->button_label));
            row->Add(check_again_, 0, wxALIGN_CENTER_VERTICAL);
            top.Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
            editor_warning_ = warning;
            check_again_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { look_for_editor(); });
        }
    }

    // The summary scrolls when it does not fit.
    void add_summary(wxSizer& top) {
        // The summary sits in a window that scrolls vertically one text line per step.
        texts_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
        texts_->SetScrollRate(0, GetCharHeight());
        auto* text_sizer = new wxBoxSizer(wxVERTICAL);
        // Names and paths may hold "&", which a label takes for a mnemonic.
        summary_ = new wxStaticText(texts_, wxID_ANY, wxControl::EscapeMnemonics(wx_text(view_.summary)));
        text_sizer->Add(summary_, 0, wxEXPAND);
        texts_->SetSizer(text_sizer);
        // Proportion 1 for now; size_to_screen later sets the proportions of the summary and the
        // table to their heights.
        top.Add(texts_, 1, wxEXPAND | wxALL, gap);
    }

    void add_strip_and_table(wxSizer& top) {
        if (!view_.strip.bands.empty())
            top.Add(new CameraStripPanel(this, view_.strip), 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
        if (!view_.legend.empty())
            top.Add(legend_sizer(this, view_.legend), 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
        // Without a layout there is no table: an empty one would only take room.
        if (!view_.layout.rows.empty()) {
            table_ = new TextTableView(this, view_.layout, false);
            top.Add(table_, 1, wxEXPAND | wxALL, gap);
        }
    }

    void add_resume_choice(wxSizer& top) {
        if (!view_.resume) return;
        if (!view_.resume->why.empty()) {
            resume_why_ =
                new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(wx_text(view_.resume->why)));
            top.Add(resume_why_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
        }
        continue_ = new wxRadioButton(this, wxID_ANY, wx_text(view_.resume->continue_label),
                                      wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        restart_ = new wxRadioButton(this, wxID_ANY, wx_text(view_.resume->restart_label));
        // Continuing is chosen at the start; resume_chosen then fills and locks the shift to
        // match.
        continue_->SetValue(true);
        top.Add(continue_, 0, wxLEFT | wxRIGHT | wxTOP, gap);
        top.Add(restart_, 0, wxLEFT | wxRIGHT | wxTOP | wxBOTTOM, gap / 2);
        continue_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { resume_chosen(); });
        restart_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { resume_chosen(); });
    }

    // The shift's field with its arrows, unit and range, and the line that says what it does.
    void add_shift(wxSizer& top) {
        auto* shift_row = new wxBoxSizer(wxHORIZONTAL);
        shift_row->Add(new wxStaticText(this, wxID_ANY, wx_text(view_.shift_label)), 0,
                       wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        // The field starts at the view's shift and is about eight characters wide, with its digits
        // right-aligned.
        shift_ = new wxTextCtrl(this, wxID_ANY, std::to_string(view_.shift_value), wxDefaultPosition,
                                wxSize(8 * GetCharWidth(), -1), wxTE_RIGHT);
        shift_row->Add(shift_, 0, wxALIGN_CENTER_VERTICAL);
        steps_ = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        steps_->SetRange(view_.shift_min, view_.shift_max);
        steps_->SetValue(view_.shift_value);
        shift_row->Add(steps_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        shift_row->Add(new wxStaticText(this, wxID_ANY, wx_text(view_.shift_unit)), 0,
                       wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        shift_row->Add(new wxStaticText(this, wxID_ANY, wx_text(view_.shift_range)), 0,
                       wxALIGN_CENTER_VERTICAL);
        top.Add(shift_row, 0, wxLEFT | wxRIGHT | wxTOP, gap);
        // Empty until check_shift writes the shift's effect or its refusal.
        shift_said_ = new wxStaticText(this, wxID_ANY, "");
        top.AddSpacer(gap / 2);
        top.Add(shift_said_, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    }

    void add_buttons(wxSizer& top) {
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        // Made before OK, so that Shift+Tab from OK reaches it.
        if (view_.write_layout_label && view_.write_layout) {
            write_layout_ = new wxButton(this, wxID_ANY, wx_text(*view_.write_layout_label));
            buttons->Add(write_layout_, 0, wxRIGHT, gap);
            write_layout_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { write_layout(); });
        }
        buttons->AddStretchSpacer();
        ok_ = new wxButton(this, wxID_OK, wx_text(view_.ok_label));
        buttons->Add(ok_, 0, wxLEFT, gap);
        if (view_.export_only_label) {
            export_only_ = new wxButton(this, export_only_id, wx_text(*view_.export_only_label));
            buttons->Add(export_only_, 0, wxLEFT, gap);
            // Export-only closes the dialog with its own id instead of wxID_OK.
            export_only_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(export_only_id); });
        }
        buttons->Add(new wxButton(this, wxID_CANCEL, wx_text(view_.cancel_label)), 0, wxLEFT, gap);
        top.Add(buttons, 0, wxEXPAND | wxALL, gap);
        // The line under the buttons exists exactly when the write-layout button does, so
        // write_layout() can rely on it.
        if (write_layout_) {
            written_ = new wxStaticText(this, wxID_ANY, "");
            top.Add(written_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
        }
    }

    // OK is the default; Enter, Escape and the shift's Up and Down keys.
    void bind_keys() {
        ok_->SetDefault();
        SetAffirmativeId(wxID_OK);
        SetEscapeId(wxID_CANCEL);
        take_enter_for_ok(*this, *ok_);
        shift_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { check_shift(); });
        // Up and Down step the shift in its field, as the arrows beside it do.
        shift_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            const int key = event.GetKeyCode();
            if (key == WXK_UP || key == WXK_DOWN) {
                step_shift(key == WXK_UP ? 1 : -1);
                return;
            }
            event.Skip();
        });
        steps_->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& event) {
            // The veto keeps the spin button from moving its own value; step_shift steps from the
            // judged shift and check_shift sets the arrows to match, so the field alone holds the
            // shift.
            event.Veto();
            step_shift(1);
        });
        steps_->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& event) {
            event.Veto();
            step_shift(-1);
        });
        // Skip lets the default handling of the event run; the focus then goes to OK instead of
        // the first control.
        Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
            event.Skip();
            ok_->SetFocus();
        });
    }

public:
    PromptAnswer answer(int code) const {
        PromptAnswer result;
        // Any other code, including the window being closed, counts as Cancel.
        result.button = code == wxID_OK          ? PromptButton::ok
                        : code == export_only_id ? PromptButton::export_only
                                                 : PromptButton::cancel;
        // A refused shift reads as 0 here; it can only come with Cancel, since a refusal disables
        // OK and export-only.
        result.shift_frames = verdict_.frames.value_or(0);
        // False when the view offers no resume choice.
        result.continue_chosen = continue_ && continue_->GetValue();
        return result;
    }

private:
    static wxColour warning_colour() { return {0xB0, 0x30, 0x00}; }
    static wxColour found_colour() { return {0x20, 0x70, 0x20}; }

    // The view's own check is used when it has one. Otherwise the whole text must be an integer
    // within the range: "12" gives 12, while "12x", an empty text, or a number too large for an
    // int (stoi throws) are refused with the text itself as the refusal.
    ShiftVerdict judge(const std::string& text) const {
        if (view_.check_shift) return view_.check_shift(text);
        ShiftVerdict verdict;
        try {
            std::size_t used = 0;
            const int frames = std::stoi(text, &used);
            if (used == text.size() && frames >= view_.shift_min && frames <= view_.shift_max)
                verdict.frames = frames;
        } catch (const std::exception&) {
        }
        if (!verdict.frames) verdict.refusal = text;
        return verdict;
    }

    // Writes the layout file and says where it went; the dialog stays open.
    void write_layout() {
        std::string line;
        try {
            // A failure's message is shown in place of the line that says where the file went.
            line = view_.write_layout(verdict_.frames.value_or(0));
        } catch (const std::exception& failure) {
            line = failure.what();
        }
        written_->SetLabel(wxControl::EscapeMnemonics(wx_text(line)));
        written_->Wrap(summary_width_);
        // The line may add height, so the dialog is fitted to the screen again.
        fit_to_screen(*this);
    }

    void check_shift() {
        verdict_ = judge(shift_->GetValue().utf8_string());
        const bool refused = !verdict_.frames;
        // A refusal disables OK, export-only and write-layout together; Cancel always stays
        // enabled.
        ok_->Enable(!refused);
        if (export_only_) export_only_->Enable(!refused);
        if (write_layout_) write_layout_->Enable(!refused);
        // Keeps the arrows at the accepted shift, so their range checks start from it.
        if (verdict_.frames) steps_->SetValue(*verdict_.frames);
        const wxString text = wx_text(refused ? verdict_.refusal : verdict_.effect);
        shift_said_->SetForegroundColour(refused ? wxColour(0xC0, 0x00, 0x00)
                                                 : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        // The label is rewrapped and laid out only when its text changed; the colour may change
        // alone, so the line is repainted every time.
        if (shift_said_->GetLabel() != text) {
            shift_said_->SetLabel(text);
            shift_said_->Wrap(summary_width_);
            Layout();
        }
        shift_said_->Refresh();
    }

    void step_shift(int by) {
        // The field is disabled while continuing, and then the keys and arrows change nothing.
        if (!shift_->IsEnabled()) return;
        const int from = verdict_.frames.value_or(0);
        // Steps from the judged shift, or from 0 when it is refused, and stays within the range:
        // with range -10..10 and shift 10, Up gives clamp(11) = 10.
        const int to = std::clamp(from + by, view_.shift_min, view_.shift_max);
        // ChangeValue sends no text event, so check_shift runs once, here, and not again from the
        // field's handler.
        shift_->ChangeValue(std::to_string(to));
        check_shift();
    }

    // Continuing keeps the stopped run's shift, so that its cuts and these meet; starting over
    // drops it.
    void resume_chosen() {
        if (!view_.resume) return;
        const bool continuing = continue_->GetValue();
        // Continuing puts the stopped run's shift in the field and locks the field and arrows;
        // starting over sets 0 and unlocks them.
        shift_->ChangeValue(std::to_string(continuing ? view_.resume->shift : 0));
        shift_->Enable(!continuing);
        steps_->Enable(!continuing);
        check_shift();
    }

    void look_for_editor() {
        const EditorLook look = view_.editor_check->look_again();
        const wxString text = wx_text(look.text);
        // Found, it is no warning any more.
        editor_warning_->SetForegroundColour(look.found ? found_colour() : warning_colour());
        editor_warning_->Refresh();
        // The same text means only the colour changed, so no new layout is needed.
        if (editor_warning_->GetLabel() == text) return;
        editor_warning_->SetLabel(text);
        editor_warning_->Wrap(warning_width_);
        Layout();
        // Fit resizes the dialog to the warning's new height.
        Fit();
    }

    // Widths first (the texts wrap to the table's width, within the screen), then the heights
    // of the two parts that scroll: the table as tall as its rows, the summary the rest.
    void size_to_screen() {
        const wxSize room = client_room(usable_area(this), *this);
        const int width =
            std::clamp(table_ ? table_->total_width() : 0, 640, std::max(640, room.x - 4 * gap));
        summary_width_ = width - 2 * gap - 24;
        summary_->Wrap(summary_width_);
        warning_width_ = summary_width_;
        // The editor's warning shares its row with the check-again button, so it wraps that much
        // narrower.
        if (check_again_) warning_width_ -= check_again_->GetBestSize().x + gap;
        for (wxStaticText* warning : warnings_)
            warning->Wrap(warning == editor_warning_ ? warning_width_ : summary_width_);
        if (resume_why_) resume_why_->Wrap(summary_width_);
        // FitInside sizes the summary's contents, so the sizer's least height is the full
        // summary's height.
        texts_->GetSizer()->FitInside(texts_);
        const int texts_wanted = texts_->GetSizer()->GetMinSize().y;
        const int table_wanted = table_ ? table_->height_for_rows(view_.layout.rows.size()) : 0;
        const int table_least =
            table_ ? table_->height_for_rows(std::min<std::size_t>(view_.layout.rows.size(), 3)) : 0;
        // The summary keeps at least four lines, or its full height when it is shorter.
        const int texts_least = std::min(texts_wanted, 4 * GetCharHeight());

        // With the two scrolling parts set to 1 pixel high, the top sizer's least height measures
        // everything else, which is the fixed part.
        texts_->SetMinSize(wxSize(width, 1));
        if (table_) table_->SetMinSize(wxSize(width, 1));
        const int fixed = GetSizer()->CalcMin().y - 2;
        const int budget = std::max(0, room.y - fixed);
        // The summary gets at most half the room while the table wants it; the table takes what is
        // left, and no more than its rows need.
        int texts_height = std::max(texts_least, std::min(texts_wanted, budget / 2));
        const int table_height = std::max(table_least, std::min(table_wanted, budget - texts_height));
        texts_height = std::max(texts_least, std::min(texts_wanted, budget - table_height));
        texts_->SetMinSize(wxSize(width, texts_height));
        // The maximum sizes keep a part from growing past its content when the dialog is enlarged.
        texts_->SetMaxSize(wxSize(-1, texts_wanted));
        if (table_) {
            table_->SetMinSize(wxSize(width, table_height));
            table_->SetMaxSize(wxSize(-1, table_wanted));
        }
        // A box sizer's least height keeps its items' proportions: proportions equal to the
        // heights keep it at their sum, and a larger dialog grows both alike.
        GetSizer()->GetItem(texts_)->SetProportion(std::max(1, texts_height));
        if (table_) GetSizer()->GetItem(table_)->SetProportion(std::max(1, table_height));
        fit_to_screen(*this);
    }

    const PromptView& view_;
    wxScrolledWindow* texts_ = nullptr;
    wxStaticText* summary_ = nullptr;
    std::vector<wxStaticText*> warnings_;
    wxStaticText* editor_warning_ = nullptr;
    wxButton* check_again_ = nullptr;
    TextTableView* table_ = nullptr;
    wxTextCtrl* shift_ = nullptr;
    wxSpinButton* steps_ = nullptr;
    wxStaticText* shift_said_ = nullptr;
    wxStaticText* resume_why_ = nullptr;
    wxRadioButton* continue_ = nullptr;
    wxRadioButton* restart_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* export_only_ = nullptr;
    ShiftVerdict verdict_;
    wxButton* write_layout_ = nullptr;
    wxStaticText* written_ = nullptr;
    int summary_width_ = 600;
    int warning_width_ = 600;
};

class TimelineChooser final : public wxDialog {
public:
    explicit TimelineChooser(const TimelineChoice& choice)
        : wxDialog(nullptr, wxID_ANY, wx_text(choice.title), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          preselected_(std::min(choice.preselected, choice.table.rows.size() - 1)) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* text = new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(wx_text(choice.text)));
        top->Add(text, 0, wxEXPAND | wxALL, gap);
        list_ = new TextTableView(this, choice.table, true);
        top->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);

        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->AddStretchSpacer();
        auto* ok = new wxButton(this, wxID_OK, wx_text(choice.ok_label));
        buttons->Add(ok, 0, wxLEFT, gap);
        buttons->Add(new wxButton(this, wxID_CANCEL, wx_text(choice.cancel_label)), 0, wxLEFT, gap);
        top->Add(buttons, 0, wxEXPAND | wxALL, gap);
        ok->SetDefault();
        SetAffirmativeId(wxID_OK);
        SetEscapeId(wxID_CANCEL);
        take_enter_for_ok(*this, *ok);
        // Activating a row (double click or Enter on it) chooses it as OK does.
        list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EndModal(wxID_OK); });

        const auto row = static_cast<long>(preselected_);
        // The preselected row is both selected and focused, so arrow keys move from it, and it is
        // scrolled into view.
        list_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list_->EnsureVisible(row);
        Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
            event.Skip();
            list_->SetFocus();
        });

        const wxSize room = client_room(usable_area(this), *this);
        const int width = std::clamp(list_->total_width(), 480, std::max(480, room.x - 4 * gap));
        text->Wrap(width);
        list_->SetMinSize(wxSize(width, 1));
        // The list is still 1 pixel high here, so the budget is the room left after the text and
        // the buttons.
        const int budget = std::max(0, room.y - top->CalcMin().y);
        const int least = list_->height_for_rows(std::min<std::size_t>(choice.table.rows.size(), 3));
        // The list is as tall as its rows within that budget, but never under three rows' height.
        list_->SetMinSize(wxSize(
            width, std::max(least, std::min(list_->height_for_rows(choice.table.rows.size()), budget))));
        SetSizer(top);
        fit_to_screen(*this);
    }

    std::size_t chosen() const {
        const long selected = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        // With no row selected the preselected row is the answer.
        return selected < 0 ? preselected_ : static_cast<std::size_t>(selected);
    }

private:
    std::size_t preselected_;
    TextTableView* list_ = nullptr;
};

}  // namespace

PromptAnswer show_prompt(const PromptView& view) {
    PromptDialog dialog(view);
    // The dialog is a local object, so answer() reads its controls after the modal run has
    // returned.
    return dialog.answer(show_and_close(dialog));
}

std::optional<std::size_t> show_timeline_chooser(const TimelineChoice& choice) {
    // An empty table shows no dialog; it also keeps the constructor's rows.size() - 1 from
    // wrapping round.
    if (choice.table.rows.empty()) return std::nullopt;
    TimelineChooser dialog(choice);
    // Cancel, Escape or closing the window gives no choice.
    if (show_and_close(dialog) != wxID_OK) return std::nullopt;
    return dialog.chosen();
}

}  // namespace desktop::wxui
