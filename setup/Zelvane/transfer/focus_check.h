#pragma once
// The focus check: a key goes to the editor only once its window is confirmed to have the keyboard
// focus, the check made in the last moments of the previous key's pause.
#include <functional>
#include <optional>
#include <string>

#include "desktop/desktop.h"

namespace zelvane {

class EDIUS_SHOGUN;

/// The keys of one keying into the editor's window, with their pauses, each sent once the focus is
/// confirmed (EDIUS_SHOGUN::EDIUS_set_focus).
class FocusCheckedKeys {
public:
    FocusCheckedKeys(EDIUS_SHOGUN& transfer, desktop::Desktop desktop);

    /// Sends one key spec once the focus is confirmed and calls `sent` (if any) right after the
    /// hand-off. Its pause of `delay`, counted from the hand-off, runs on while the caller goes on
    /// and ends in the next send_key (which confirms the focus in its last moments) or in
    /// finish_pause.
    void send_key(desktop::WindowHandle window, const std::string& spec, double delay,
                  const std::function<void()>& sent = {});
    /// Ends the running pause (if any) and confirms the focus for the next key in its last
    /// moments, after `before` (if any), which calls the key off by returning false.
    void ready_for_key(desktop::WindowHandle window, const std::function<bool()>& before = {});
    /// Waits out the pause of the last key sent, if it is still running.
    void finish_pause();
    /// Types the timecode text on the keypad: F5, each digit, Enter, each with the focus confirmed;
    /// calls `after_first_key` (if any) right after F5 is handed over, within its pause. Enter's
    /// pause is still running when it returns.
    void jump_to_tc(desktop::WindowHandle window, const std::string& tc,
                    const std::function<void()>& after_first_key = {});

private:
    struct RunningPause {
        desktop::Pause::Moment since;
        double seconds;
    };

    EDIUS_SHOGUN& transfer_;
    desktop::Pause& pause_;
    desktop::Keyboard& keyboard_;
    std::optional<RunningPause> running_pause_;
    bool focus_ready_ = false;  ///< the focus is confirmed for the next key
};

}  // namespace zelvane
