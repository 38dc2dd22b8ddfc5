// The Win32 backends behind desktop.h's factories.
#include "desktop/desktop.h"
#include "editor_automation.h"
#include "key_listener.h"
#include "keyboard.h"
#include "progress_window.h"
#include "shell.h"
#include "system_info.h"

namespace desktop {

// Each factory returns a new Win32 backend for its interface, owned by the caller through the
// unique_ptr; nothing is shared between calls, so two calls give two independent objects.
std::unique_ptr<EditorAutomation> make_editor_automation() {
    return std::make_unique<win32::Win32EditorAutomation>();
}
// A fresh Win32Keyboard has no keys recorded as down, so each release it sends is checked against
// what the system holds.
std::unique_ptr<Keyboard> make_keyboard() {
    return std::make_unique<win32::Win32Keyboard>();
}
std::unique_ptr<KeyListener> make_key_listener() {
    return std::make_unique<win32::Win32KeyListener>();
}
std::unique_ptr<Shell> make_shell() {
    return std::make_unique<win32::Win32Shell>();
}
std::unique_ptr<SystemInfo> make_system_info() {
    return std::make_unique<win32::Win32SystemInfo>();
}
std::unique_ptr<ProgressWindow> make_progress_window() {
    return std::make_unique<win32::Win32ProgressWindow>();
}

}  // namespace desktop
