#pragma once
// Captures the console trace for its lifetime, in place of standard output, and puts the sink
// before it back when it goes.
#include <mutex>
#include <string>
#include <string_view>

#include "Zelvane/base/console.h"

namespace fakes {

class ConsoleCapture final : public zelvane::ConsoleSink {
public:
    ConsoleCapture() : previous_(zelvane::set_console_sink(this)) {}
    ~ConsoleCapture() override { zelvane::set_console_sink(previous_); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    void write(std::string_view line) override {
        const std::lock_guard<std::mutex> guard(lock_);
        text_ += line;
    }

    /// Everything written so far.
    std::string text() const {
        const std::lock_guard<std::mutex> guard(lock_);
        return text_;
    }

    /// Everything written so far, and starts again from nothing.
    std::string take() {
        const std::lock_guard<std::mutex> guard(lock_);
        std::string taken;
        taken.swap(text_);
        return taken;
    }

private:
    zelvane::ConsoleSink* previous_;
    mutable std::mutex lock_;
    std::string text_;
};

}  // namespace fakes
