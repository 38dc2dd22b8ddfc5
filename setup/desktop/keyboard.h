#pragma once
// Synthesised keystrokes to whatever window has the focus.
#include <string_view>
#include <vector>

#include "key_spec.h"

namespace desktop {

class Keyboard {
public:
    virtual ~Keyboard() = default;

    /// Sends one key spec: parses it, then sends its events in order.
    virtual void send(std::string_view spec) { send_events(parse_key_spec(spec)); }

    /// Sends key events in order (XTest on X11, SendInput on Windows); throws AutomationError
    /// (editor_automation.h) when they cannot be sent.
    virtual void send_events(const std::vector<KeyEvent>& events) = 0;
};

}  // namespace desktop
