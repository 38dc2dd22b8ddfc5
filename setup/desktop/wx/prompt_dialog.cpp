// The preparation prompt: summary and warnings, the camera strip, the layout table, the shift of
// all cuts, the resume choice and its buttons, in one dialog that fits the screen.
#include "prompt_dialog.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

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
constexpr int export_only_id = wxID_HIGHEST + 1;

// Enter takes OK wherever the focus is, unless it is on another button, which Enter presses.
void take_enter_for_ok(wxDialog& dialog, wxButton& ok) {
    dialog.Bind(wxEVT_CHAR_HOOK, [&dialog, &ok](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
        const wxWindow* focus = wxWindow::FindFocus();
        const bool other_button = focus && focus != &ok && dynamic_cast<const wxButton*>(focus);
        if (!enter || other_button || event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        if (ok.IsEnabled()) dialog.EndModal(wxID_OK);
    });
}

class PromptDialog final : public wxDialog {
public:
    explicit PromptDialog(const PromptView& view)
        : wxDialog(nullptr, wxID_ANY, wx_text(view.title), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          view_(view) {
        auto* top = new wxBoxSizer(wxVERTICAL);

        // The summary and the warnings scroll together when they do not fit.
        texts_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
        texts_->SetScrollRate(0, GetCharHeight());
        auto* text_sizer = new wxBoxSizer(wxVERTICAL);
        // Names and paths may hold "&", which a label takes for a mnemonic.
        summary_ = new wxStaticText(texts_, wxID_ANY, wxControl::EscapeMnemonics(wx_text(view.summary)));
        text_sizer->Add(summary_, 0, wxEXPAND | wxBOTTOM, gap);
        for (const std::string& line : view.warnings) {
            auto* warning = new wxStaticText(texts_, wxID_ANY, wxControl::EscapeMnemonics(wx_text(line)));
            warning->SetForegroundColour(wxColour(0xB0, 0x30, 0x00));
            warning->SetFont(warning->GetFont().Bold());
            warnings_.push_back(warning);
            text_sizer->Add(warning, 0, wxEXPAND | wxBOTTOM, gap / 2);
        }
        texts_->SetSizer(text_sizer);
        top->Add(texts_, 1, wxEXPAND | wxALL, gap);

        if (!view.strip.bands.empty())
            top->Add(new CameraStripPanel(this, view.strip), 0, wxEXPAND | wxLEFT | wxRIGHT, gap);

        // Without a layout there is no table: an empty one would only take room.
        if (!view.layout.rows.empty()) {
            table_ = new TextTableView(this, view.layout, false);
            top->Add(table_, 2, wxEXPAND | wxALL, gap);
        }

        auto* shift_row = new wxBoxSizer(wxHORIZONTAL);
        shift_row->Add(new wxStaticText(this, wxID_ANY, wx_text(view.shift_label)), 0,
                       wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        shift_ =
            new wxSpinCtrl(this, wxID_ANY, std::to_string(view.shift_value), wxDefaultPosition, wxDefaultSize,
                           wxSP_ARROW_KEYS, view.shift_min, view.shift_max, view.shift_value);
        shift_row->Add(shift_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        shift_row->Add(new wxStaticText(this, wxID_ANY, wx_text(view.shift_unit)), 0,
                       wxALIGN_CENTER_VERTICAL);
        top->Add(shift_row, 0, wxLEFT | wxRIGHT, gap);
        refusal_ = new wxStaticText(this, wxID_ANY, "");
        refusal_->SetForegroundColour(wxColour(0xC0, 0x00, 0x00));
        top->Add(refusal_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap / 2);

        if (view.resume) {
            continue_ = new wxRadioButton(this, wxID_ANY, wx_text(view.resume->continue_label),
                                          wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
            auto* restart = new wxRadioButton(this, wxID_ANY, wx_text(view.resume->restart_label));
            continue_->SetValue(true);
            top->Add(continue_, 0, wxLEFT | wxRIGHT | wxTOP, gap);
            top->Add(restart, 0, wxLEFT | wxRIGHT | wxTOP, gap / 2);
        }

        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        // Made before OK, so that Shift+Tab from OK reaches it.
        if (view.write_layout_label && view.write_layout) {
            write_layout_ = new wxButton(this, wxID_ANY, wx_text(*view.write_layout_label));
            buttons->Add(write_layout_, 0, wxRIGHT, gap);
            write_layout_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { write_layout(); });
        }
        buttons->AddStretchSpacer();
        ok_ = new wxButton(this, wxID_OK, wx_text(view.ok_label));
        buttons->Add(ok_, 0, wxLEFT, gap);
        if (view.export_only_label) {
            export_only_ = new wxButton(this, export_only_id, wx_text(*view.export_only_label));
            buttons->Add(export_only_, 0, wxLEFT, gap);
            export_only_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(export_only_id); });
        }
        buttons->Add(new wxButton(this, wxID_CANCEL, wx_text(view.cancel_label)), 0, wxLEFT, gap);
        top->Add(buttons, 0, wxEXPAND | wxALL, gap);
        if (write_layout_) {
            written_ = new wxStaticText(this, wxID_ANY, "");
            top->Add(written_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
        }

        ok_->SetDefault();
        SetAffirmativeId(wxID_OK);
        SetEscapeId(wxID_CANCEL);
        take_enter_for_ok(*this, *ok_);
        shift_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { check_shift(); });
        shift_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { check_shift(); });
        Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
            event.Skip();
            ok_->SetFocus();
        });

        SetSizer(top);
        size_to_screen();
        check_shift();
    }

    PromptAnswer answer(int code) const {
        PromptAnswer result;
        result.button = code == wxID_OK          ? PromptButton::ok
                        : code == export_only_id ? PromptButton::export_only
                                                 : PromptButton::cancel;
        result.shift_frames = shift_->GetValue();
        result.continue_chosen = continue_ && continue_->GetValue();
        return result;
    }

private:
    // Writes the layout file and says where it went; the dialog stays open.
    void write_layout() {
        std::string line;
        try {
            line = view_.write_layout(shift_->GetValue());
        } catch (const std::exception& failure) {
            line = failure.what();
        }
        written_->SetLabel(wx_text(line));
        written_->Wrap(summary_width_);
        fit_to_screen(*this);
    }

    void check_shift() {
        std::optional<std::string> refused;
        if (view_.check_shift) refused = view_.check_shift(shift_->GetValue());
        ok_->Enable(!refused);
        if (export_only_) export_only_->Enable(!refused);
        if (write_layout_) write_layout_->Enable(!refused);
        const wxString text = refused ? wx_text(*refused) : wxString();
        if (refusal_->GetLabel() != text) {
            refusal_->SetLabel(text);
            refusal_->Wrap(summary_width_);
            Layout();
        }
    }

    // Widths first (the texts wrap to the table's width, within the screen), then the heights
    // of the two parts that scroll, shared out so that the dialog fits the screen.
    void size_to_screen() {
        const wxSize room = client_room(usable_area(this), *this);
        const int width =
            std::clamp(table_ ? table_->total_width() : 0, 640, std::max(640, room.x - 4 * gap));
        summary_width_ = width - 2 * gap - 24;
        summary_->Wrap(summary_width_);
        for (wxStaticText* warning : warnings_) warning->Wrap(summary_width_);
        texts_->GetSizer()->FitInside(texts_);
        const int texts_wanted = texts_->GetSizer()->GetMinSize().y;
        const int table_wanted = table_ ? table_->height_for_rows(view_.layout.rows.size()) : 0;
        const int table_least =
            table_ ? table_->height_for_rows(std::min<std::size_t>(view_.layout.rows.size(), 3)) : 0;
        const int texts_least = std::min(texts_wanted, 4 * GetCharHeight());

        texts_->SetMinSize(wxSize(width, 1));
        if (table_) table_->SetMinSize(wxSize(width, 1));
        const int fixed = GetSizer()->CalcMin().y - 2;
        const int budget = std::max(0, room.y - fixed);
        // The table takes what is left once the texts have at most half the room.
        int texts_height = std::max(texts_least, std::min(texts_wanted, budget / 2));
        int table_height = std::max(table_least, std::min(table_wanted, budget - texts_height));
        texts_height = std::max(texts_least, std::min(texts_wanted, budget - table_height));
        texts_->SetMinSize(wxSize(width, texts_height));
        if (table_) table_->SetMinSize(wxSize(width, table_height));
        fit_to_screen(*this);
    }

    const PromptView& view_;
    wxScrolledWindow* texts_ = nullptr;
    wxStaticText* summary_ = nullptr;
    std::vector<wxStaticText*> warnings_;
    TextTableView* table_ = nullptr;
    wxSpinCtrl* shift_ = nullptr;
    wxStaticText* refusal_ = nullptr;
    wxRadioButton* continue_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* export_only_ = nullptr;
    wxButton* write_layout_ = nullptr;
    wxStaticText* written_ = nullptr;
    int summary_width_ = 600;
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
        list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EndModal(wxID_OK); });

        const auto row = static_cast<long>(preselected_);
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
        const int budget = std::max(0, room.y - top->CalcMin().y);
        const int least = list_->height_for_rows(std::min<std::size_t>(choice.table.rows.size(), 3));
        list_->SetMinSize(wxSize(
            width, std::max(least, std::min(list_->height_for_rows(choice.table.rows.size()), budget))));
        SetSizer(top);
        fit_to_screen(*this);
    }

    std::size_t chosen() const {
        const long selected = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        return selected < 0 ? preselected_ : static_cast<std::size_t>(selected);
    }

private:
    std::size_t preselected_;
    TextTableView* list_ = nullptr;
};

}  // namespace

PromptAnswer show_prompt(const PromptView& view) {
    PromptDialog dialog(view);
    return dialog.answer(show_and_close(dialog));
}

std::optional<std::size_t> show_timeline_chooser(const TimelineChoice& choice) {
    if (choice.table.rows.empty()) return std::nullopt;
    TimelineChooser dialog(choice);
    if (show_and_close(dialog) != wxID_OK) return std::nullopt;
    return dialog.chosen();
}

}  // namespace desktop::wxui
