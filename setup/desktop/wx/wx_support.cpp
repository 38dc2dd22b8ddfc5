// Small pieces every wx dialog of the program shares.
#include "wx_support.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>

#include <algorithm>

namespace desktop::wxui {

wxString wx_text(const std::string& utf8) {
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

int show_and_close(wxDialog& dialog) {
    const int answer = dialog.ShowModal();
    dialog.Hide();
    if (wxTheApp) wxTheApp->Yield(true);
    return answer;
}

wxRect usable_area(const wxWindow* window) {
    const int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    const wxDisplay display(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
    return display.GetClientArea();
}

wxSize client_room(const wxRect& area, const wxDialog& dialog) {
    // The window manager's frame comes on top of the dialog's own size; before the dialog is
    // first shown it may not be known yet, so leave room for a title bar at least.
    const wxSize frame = dialog.GetSize() - dialog.GetClientSize();
    return {area.width - std::max(frame.x, 16), area.height - std::max(frame.y, 48)};
}

void fit_to_screen(wxDialog& dialog) {
    const wxRect area = usable_area(&dialog);
    const wxSize most = client_room(area, dialog);
    dialog.SetMaxClientSize(most);
    dialog.Fit();
    const wxSize best = dialog.GetClientSize();
    dialog.SetClientSize(std::min(best.x, most.x), std::min(best.y, most.y));
    dialog.CentreOnScreen();
}

}  // namespace desktop::wxui
