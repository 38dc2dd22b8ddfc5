// The Yes/No choice with labels of the program's own.
#include "yes_no_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/platinfo.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

#include "wx_support.h"

namespace desktop::wxui {
namespace {

class YesNoDialog final : public wxDialog {
public:
    YesNoDialog(const std::string& text, const std::string& title, const std::string& yes_label,
                const std::string& no_label)
        : wxDialog(nullptr, wxID_ANY, wx_text(title)) {
        const int gap = FromDIP(10);
        auto* body = new wxBoxSizer(wxHORIZONTAL);
        const wxBitmap icon = wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX);
        if (icon.IsOk()) body->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxRIGHT, gap);
        const wxString shown = wxControl::EscapeMnemonics(wx_text(text));
        auto* message = new wxStaticText(this, wxID_ANY, shown);
        message->SetMinSize(wrapped_size(shown, std::max(FromDIP(400), usable_area(nullptr).width * 2 / 3)));
        body->Add(message, 1, wxALIGN_CENTER_VERTICAL);

        // Each button takes the width its label needs, never less than the platform's usual one.
        auto* buttons = new wxStdDialogButtonSizer();
        yes_ = new wxButton(this, wxID_YES, wxControl::EscapeMnemonics(wx_text(yes_label)));
        buttons->AddButton(yes_);
        buttons->AddButton(new wxButton(this, wxID_NO, wxControl::EscapeMnemonics(wx_text(no_label))));
        buttons->Realize();

        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(body, 1, wxEXPAND | wxALL, gap);
        top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
        SetSizerAndFit(top);
        answer_with_buttons();
        CentreOnScreen();
    }

private:
    // The room the text takes with its lines longer than `width` broken at blanks. Measured on a
    // hidden copy: the label keeps its text as it is, the static control breaks it at the same
    // blanks itself, and a screen reader reads it whole. One line more, in case the control
    // breaks a line earlier than the measure did.
    wxSize wrapped_size(const wxString& text, int width) {
        auto* probe = new wxStaticText(this, wxID_ANY, text);
        probe->Hide();
        probe->Wrap(width);
        const wxSize size = probe->GetBestSize() + wxSize(0, probe->GetCharHeight());
        probe->Destroy();
        return size;
    }

    // Yes is the default and has the focus; No, Escape and the window's close box answer No.
    void answer_with_buttons() {
        yes_->SetDefault();
        SetAffirmativeId(wxID_YES);
        SetEscapeId(wxID_NO);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_YES); }, wxID_YES);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_NO); }, wxID_NO);
        Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
            event.Skip();
            yes_->SetFocus();
        });
    }

    wxButton* yes_ = nullptr;
};

}  // namespace

bool show_yes_no(const std::string& text, const std::string& title, const std::string& yes_label,
                 const std::string& no_label) {
    // GTK's message dialog already gives each button its label's width and wraps its text
    // without changing it; only the Windows message box keeps its buttons at a fixed width.
    if (wxPlatformInfo::Get().GetPortId() != wxPORT_MSW) {
        wxMessageDialog dialog(nullptr, wx_text(text), wx_text(title), wxYES_NO | wxCENTRE);
        dialog.SetYesNoLabels(wx_text(yes_label), wx_text(no_label));
        dialog.CentreOnScreen();
        // Escape and closing the window answer neither Yes nor No: both count as No.
        return show_and_close(dialog) == wxID_YES;
    }
    YesNoDialog dialog(text, title, yes_label, no_label);
    return show_and_close(dialog) == wxID_YES;
}

}  // namespace desktop::wxui
