// Synthesised keystrokes with XTest.
#include "keyboard.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "desktop/editor_automation.h"

namespace desktop::x11 {

KeySym keysym_of(Key key) {
    int k = static_cast<int>(key);
    if (key >= Key::a && key <= Key::z) return XK_a + (k - static_cast<int>(Key::a));
    if (key >= Key::digit0 && key <= Key::digit9) return XK_0 + (k - static_cast<int>(Key::digit0));
    if (key >= Key::numpad0 && key <= Key::numpad9) return XK_KP_0 + (k - static_cast<int>(Key::numpad0));
    if (key >= Key::f1 && key <= Key::f12) return XK_F1 + (k - static_cast<int>(Key::f1));
    switch (key) {
        case Key::enter:
            return XK_Return;
        case Key::escape:
            return XK_Escape;
        case Key::tab:
            return XK_Tab;
        case Key::space:
            return XK_space;
        case Key::control:
            return XK_Control_L;
        case Key::shift:
            return XK_Shift_L;
        case Key::alt:
            return XK_Alt_L;
        default:
            return NoSymbol;
    }
}

void X11Keyboard::send_events(const std::vector<KeyEvent>& events) {
    const char* who = "Keyboard::send_events";
    if (!connection_) {
        connection_ = std::make_unique<Connection>(who);
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(connection_->get(), &event_base, &error_base, &major, &minor)) {
            connection_.reset();
            throw AutomationError(std::string(who) +
                                  ": XTestQueryExtension failed: the X server has no XTEST extension");
        }
    }
    Display* display = connection_->get();

    // Resolve every key first, so that an unknown key sends nothing at all.
    std::vector<KeyCode> codes;
    codes.reserve(events.size());
    for (const KeyEvent& event : events) {
        KeySym sym = keysym_of(event.key);
        KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0)
            throw AutomationError(std::string(who) +
                                  ": XKeysymToKeycode failed: no key on this keyboard produces " +
                                  (sym == NoSymbol ? key_name(event.key) : XKeysymToString(sym)));
        codes.push_back(code);
    }
    ErrorTrap trap(display);
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!XTestFakeKeyEvent(display, codes[i], events[i].down ? True : False, CurrentTime))
            throw AutomationError(std::string(who) + ": XTestFakeKeyEvent failed for " +
                                  key_name(events[i].key));
    // Wait until the server has taken every event, so that the caller's pause comes after them.
    if (auto error = trap.take()) throw AutomationError(failure(display, who, "XTestFakeKeyEvent", *error));
}

}  // namespace desktop::x11
