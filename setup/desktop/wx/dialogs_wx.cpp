// The dialogs of the program, shown with wxWidgets. Every dialog is modal and has no parent.
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

#include "desktop/desktop.h"
#include "desktop/dialogs.h"
#include "prompt_dialog.h"
#include "wx_support.h"
#include "yes_no_dialog.h"

namespace desktop {
namespace {

using wxui::show_and_close;
using wxui::wx_text;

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
        return wxui::show_yes_no(text, title, yes_label, no_label);
    }

    PromptAnswer prompt(const PromptView& view) override { return wxui::show_prompt(view); }

    std::optional<std::size_t> choose_timeline(const TimelineChoice& choice) override {
        return wxui::show_timeline_chooser(choice);
    }
};

}  // namespace

std::unique_ptr<Dialogs> make_dialogs() {
    return std::make_unique<WxDialogs>();
}

}  // namespace desktop
