#pragma once
// The global key listener: XInput2 raw key presses on the root window, which arrive whatever
// window has the focus, read on a thread of its own over a connection of its own.
#include <functional>
#include <memory>
#include <thread>

#include "desktop/key_listener.h"
#include "x11_display.h"

namespace desktop::x11 {

/// KeyListener over XI_RawKeyPress of all master devices. stop() wakes the thread through a
/// pipe and joins it.
class X11KeyListener final : public KeyListener {
public:
    ~X11KeyListener() override;
    void start(std::function<void(PressedKey)> on_press) override;
    void stop() override;

private:
    void listen(const std::function<void(PressedKey)>& on_press);

    std::unique_ptr<Connection> connection_;
    int xi_opcode_ = 0;
    int wake_read_ = -1;
    int wake_write_ = -1;
    std::thread thread_;
};

}  // namespace desktop::x11
