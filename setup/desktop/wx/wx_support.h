#pragma once
// Small pieces every wx dialog of the program shares.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <string>

class wxDialog;
class wxWindow;

namespace desktop::wxui {

/// A UTF-8 text as a wxString.
wxString wx_text(const std::string& utf8);

/// Shows a dialog modally and takes it off the screen before returning its answer. Without a
/// main loop an answered dialog stays mapped until events run again, and would then sit over
/// the editor while the keys go out.
int show_and_close(wxDialog& dialog);

/// The part of the display a dialog may cover: the client area (without task bars) of the
/// display that `window` is on, the primary display when it is on none.
wxRect usable_area(const wxWindow* window);

/// The largest client size the dialog may have in `area`, its window frame taken off.
wxSize client_room(const wxRect& area, const wxDialog& dialog);

/// Lays the dialog out at its best size, but never larger than the usable area, and centres it
/// on the screen.
void fit_to_screen(wxDialog& dialog);

}  // namespace desktop::wxui
