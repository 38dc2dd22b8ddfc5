#pragma once
// Everything the run touches outside its own memory, handed to the transfer object in one bundle.
#include <memory>

#include "clock.h"
#include "dialogs.h"
#include "editor_automation.h"
#include "key_listener.h"
#include "keyboard.h"
#include "pause.h"
#include "progress_window.h"
#include "shell.h"
#include "system_info.h"

namespace desktop {

/// Non-owning view of the seams the run uses.
struct Desktop {
    Dialogs& dialogs;
    EditorAutomation& editor;
    Keyboard& keyboard;
    Pause& pause;
    KeyListener& listener;
    Shell& shell;
    SystemInfo& system;
    Clock& clock;
    ProgressWindow& progress;
};

// Each platform folder (x11/, win32/) defines these factories for its backends.
std::unique_ptr<EditorAutomation> make_editor_automation();
std::unique_ptr<Keyboard> make_keyboard();
std::unique_ptr<KeyListener> make_key_listener();
std::unique_ptr<Shell> make_shell();
std::unique_ptr<SystemInfo> make_system_info();
std::unique_ptr<ProgressWindow> make_progress_window();

// The wx folder defines this one.
std::unique_ptr<Dialogs> make_dialogs();

}  // namespace desktop
