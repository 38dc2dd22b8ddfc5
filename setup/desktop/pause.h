#pragma once
// Sleeping between keystrokes; tests record the pauses instead of waiting.
#include <chrono>
#include <functional>

namespace desktop {

class Pause {
public:
    /// A moment on the monotonic clock.
    using Moment = std::chrono::steady_clock::time_point;

    virtual ~Pause() = default;
    /// Blocks the calling thread for `seconds`.
    virtual void sleep(double seconds) = 0;

    /// The current moment, taken when a key is handed to the system.
    virtual Moment now() const { return std::chrono::steady_clock::now(); }

    /// Blocks until `seconds` after `since`, at once when that moment has passed: a pause that
    /// starts when its key was handed over, so the time the send took counts towards it.
    virtual void sleep_since(Moment since, double seconds) {
        const std::chrono::duration<double> spent = now() - since;
        const double left = seconds - spent.count();
        sleep(left > 0 ? left : 0);
    }

    /// sleep_since that runs `last` `lead` seconds before the pause ends: work that must come
    /// right before the next key goes into the pause instead of after it. Work that overruns the
    /// end leaves nothing more to wait; a throw from `last` ends the pause there.
    virtual void sleep_since(Moment since, double seconds, double lead, const std::function<void()>& last) {
        sleep_since(since, seconds - lead);
        last();
        sleep_since(since, seconds);
    }
};

/// The real pause: std::this_thread::sleep_for and sleep_until.
class ThreadPause final : public Pause {
public:
    using Pause::sleep_since;
    void sleep(double seconds) override;
    void sleep_since(Moment since, double seconds) override;
};

}  // namespace desktop
