// The global key listener: XInput2 raw key presses read on a thread of its own.
#include "key_listener.h"
#include "text/error.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "desktop/editor_automation.h"

namespace desktop::x11 {

X11KeyListener::~X11KeyListener() {
    stop();
}

void X11KeyListener::start(std::function<void(PressedKey)> on_press) {
    const char* who = "KeyListener::start";
    if (thread_.joinable()) throw zelvane::ProgramFault(std::string(who) + ": already listening");

    auto connection = std::make_unique<Connection>(who);
    Display* display = connection->get();
    int event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &xi_opcode_, &event, &error))
        throw AutomationError(std::string(who) +
                              ": XQueryExtension failed: the X server has no XInputExtension");
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success)
        throw AutomationError(std::string(who) + ": XIQueryVersion failed: the X server offers XInput " +
                              std::to_string(major) + "." + std::to_string(minor) + ", raw events need 2.2");

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    {
        ErrorTrap trap(display);
        XISelectEvents(display, connection->root(), &mask, 1);
        if (auto failed = trap.take())
            throw AutomationError(failure(display, who, "XISelectEvents", *failed));
    }

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw AutomationError(std::string(who) + ": pipe2 failed: " + std::strerror(errno));
    wake_read_ = fds[0];
    wake_write_ = fds[1];
    connection_ = std::move(connection);
    // From here on only the thread uses the connection, until stop() has joined it.
    thread_ = std::thread([this, callback = std::move(on_press)] { listen(callback); });
}

void X11KeyListener::listen(const std::function<void(PressedKey)>& on_press) {
    Display* display = connection_->get();
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_read_, POLLIN, 0}};
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != xi_opcode_) continue;
            if (!XGetEventData(display, cookie)) continue;
            if (cookie->evtype == XI_RawKeyPress) {
                auto* raw = static_cast<XIRawEvent*>(cookie->data);
                KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(raw->detail), 0, 0);
                try {
                    on_press(sym == XK_Escape ? PressedKey::escape : PressedKey::other);
                } catch (...) {
                    // The callback's failures are its own; the listener keeps listening.
                }
            }
            XFreeEventData(display, cookie);
        }
        watched[0].revents = watched[1].revents = 0;
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[1].revents) return;
        if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return;
    }
}

void X11KeyListener::stop() {
    if (thread_.joinable()) {
        char byte = 1;
        while (write(wake_write_, &byte, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    if (wake_read_ >= 0) close(wake_read_);
    if (wake_write_ >= 0) close(wake_write_);
    wake_read_ = wake_write_ = -1;
    connection_.reset();
}

}  // namespace desktop::x11
