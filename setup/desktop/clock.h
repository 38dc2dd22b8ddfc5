#pragma once
// The wall clock, a seam so that tests can fix the log name and backup counters.
#include <chrono>

namespace desktop {

class Clock {
public:
    virtual ~Clock() = default;
    /// The current time.
    virtual std::chrono::system_clock::time_point now() const = 0;
};

/// The real clock: std::chrono::system_clock.
class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace desktop
