#pragma once
// Key events sent with XTest to whatever window has the input focus.
#include <X11/X.h>

#include <memory>

#include "desktop/keyboard.h"
#include "x11_display.h"

namespace desktop::x11 {

/// The keysym that stands for a key: keypad digits are XK_KP_0..XK_KP_9, Ctrl is Control_L.
KeySym keysym_of(Key key);

/// Keyboard over one display connection, opened on first use. Keypad digits are sent as the
/// keycodes of the keypad digit keys whatever the NumLock state; nothing else is pressed with them.
class X11Keyboard final : public Keyboard {
public:
    void send_events(const std::vector<KeyEvent>& events) override;

private:
    std::unique_ptr<Connection> connection_;
};

}  // namespace desktop::x11
