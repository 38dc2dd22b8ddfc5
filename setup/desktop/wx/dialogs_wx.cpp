// The dialogs of the program, shown with wxWidgets. Every dialog is modal and has no parent.
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

#include "desktop/desktop.h"
#include "desktop/dialogs.h"

namespace desktop {
namespace {

wxString wx_text(const std::string& utf8) {
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

// Shows a dialog modally and takes it off the screen before returning. Without a main loop an
// answered dialog stays mapped until events run again, and would then sit over the editor
// while the keys go out.
template <class Dialog>
int show_and_close(Dialog& dialog) {
    int answer = dialog.ShowModal();
    dialog.Hide();
    if (wxTheApp) wxTheApp->Yield(true);
    return answer;
}

class WxDialogs final : public Dialogs {
public:
    Answer message_box(const MessageBox& box) override {
        long style = wxCENTRE | (box.buttons == Buttons::ok_cancel ? wxOK | wxCANCEL : wxOK);
        if (box.icon == Icon::error) style |= wxICON_ERROR;
        if (box.stay_on_top) style |= wxSTAY_ON_TOP;
        wxMessageDialog dialog(nullptr, wx_text(box.text), wx_text(box.title), style);
        int answer = show_and_close(dialog);
        if (box.buttons == Buttons::ok) return Answer::ok;
        return answer == wxID_OK ? Answer::ok : Answer::cancel;
    }

    std::string choose_folder(const std::string& message) override {
        // The message is the chooser's title; an empty start path leaves the start to the platform.
        wxDirDialog dialog(nullptr, wx_text(message), wxEmptyString,
                           wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (show_and_close(dialog) != wxID_OK) return "";
        return dialog.GetPath().utf8_string();
    }

    bool yes_no(const std::string& text, const std::string& title, const std::string& yes_label,
                const std::string& no_label) override {
        wxMessageDialog dialog(nullptr, wx_text(text), wx_text(title), wxYES_NO | wxCENTRE);
        dialog.SetYesNoLabels(wx_text(yes_label), wx_text(no_label));
        dialog.CentreOnScreen();
        // Escape and closing the window answer neither Yes nor No: both count as No.
        return show_and_close(dialog) == wxID_YES;
    }
};

}  // namespace

std::unique_ptr<Dialogs> make_dialogs() {
    return std::make_unique<WxDialogs>();
}

}  // namespace desktop
