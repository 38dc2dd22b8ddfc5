#pragma once
// The global key listener: a low-level keyboard hook on a thread of its own.
#include <cstdint>
#include <functional>
#include <thread>

#include "desktop/key_listener.h"

namespace desktop::win32 {

/// KeyListener with a WH_KEYBOARD_LL hook on its own thread and message loop.
class Win32KeyListener final : public KeyListener {
public:
    ~Win32KeyListener() override;
    void start(std::function<void(PressedKey)> on_press) override;
    void stop() override;

private:
    std::thread thread_;
    std::uint32_t thread_id_ = 0;
};

}  // namespace desktop::win32
