// The wx application object, created once without a main loop: modal dialogs run their own.
#include "gui_application.h"
#include "text/error.h"

#include <wx/app.h>
#include <wx/init.h>

#include <stdexcept>

namespace desktop {
namespace {

class Application : public wxApp {
public:
    // The program has no command line: skip wx's own option parsing.
    bool OnInit() override { return true; }
};

// Cleans up at the end of the program what ensure_gui_application started.
struct Started {
    bool started = false;
    ~Started() {
        if (started) wxEntryCleanup();
    }
};

Started& started() {
    static Started instance;
    return instance;
}

}  // namespace

void ensure_gui_application() {
    if (started().started) return;
    static char program_name[] = "start_setup";
    static char* argv[] = {program_name, nullptr};
    int argc = 1;
    wxApp::SetInstance(new Application);
    if (!wxEntryStart(argc, argv))
        throw zelvane::Failure("wxEntryStart failed: cannot start the GUI (is a display available?)");
    started().started = true;
    if (!wxTheApp->CallOnInit()) throw zelvane::Failure("wxApp::OnInit failed");
}

}  // namespace desktop
