// The X11 backends behind the platform seams.
#include "desktop/desktop.h"
#include "editor_automation.h"
#include "key_listener.h"
#include "keyboard.h"
#include "progress_window.h"
#include "shell.h"
#include "system_info.h"

namespace desktop {

// Each factory returns a new object that the caller owns; the X11 classes serve as the desktop
// interfaces here.
std::unique_ptr<EditorAutomation> make_editor_automation() {
    return std::make_unique<x11::X11EditorAutomation>();
}
std::unique_ptr<Keyboard> make_keyboard() {
    return std::make_unique<x11::X11Keyboard>();
}
std::unique_ptr<KeyListener> make_key_listener() {
    return std::make_unique<x11::X11KeyListener>();
}
// Opening files and folders goes through xdg-open rather than through an X11 call.
std::unique_ptr<Shell> make_shell() {
    return std::make_unique<x11::XdgShell>();
}
// Locale, documents folder and admin flag come from POSIX calls and environment variables, not
// from the X server.
std::unique_ptr<SystemInfo> make_system_info() {
    return std::make_unique<x11::PosixSystemInfo>();
}
std::unique_ptr<ProgressWindow> make_progress_window() {
    return std::make_unique<x11::X11ProgressWindow>();
}

}  // namespace desktop
