#pragma once
// Sleeping between keystrokes; tests record the pauses instead of waiting.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace desktop {

/// Held while the keys go out: the platform's finer timing for the calling thread, given back
/// when the object is destroyed, however the keying ends.
class PausePrecision {
public:
    virtual ~PausePrecision() = default;
};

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

    /// The finer timing for the pauses of the calling thread, for as long as the result is held;
    /// a pause that needs none gives an object that holds nothing.
    virtual std::unique_ptr<PausePrecision> hold_precision() { return std::make_unique<PausePrecision>(); }
};

/// A pause that never ends before its deadline, whatever the platform's sleep does: it sleeps to
/// a margin before the deadline, re-checks the clock after every wake-up, sleeps again when woken
/// early, and yields through the last fraction of a millisecond.
class PrecisePause : public Pause {
public:
    using Pause::sleep_since;
    void sleep(double seconds) override;
    void sleep_since(Moment since, double seconds) override;

    /// Returns at `deadline` or after it, never before.
    void wait_until(Moment deadline);

protected:
    /// Sleeps about `span`: the platform may end the sleep before it or after it.
    virtual void sleep_about(Moment::duration span) = 0;
    /// Gives the core away for a moment, in the last fraction of a pause.
    virtual void yield();
    /// How long before the deadline the sleep is asked to end, so that the platform's usual late
    /// wake-up still falls before the deadline and the re-check ends the pause.
    virtual Moment::duration wake_margin() const = 0;
};

/// The real pause. Its sleeping is the platform's, defined in each backend folder's pause.cpp.
class ThreadPause final : public PrecisePause {
public:
    std::unique_ptr<PausePrecision> hold_precision() override;
    /// The timer the pauses sleep on, for benchmarks.
    std::string timer() const;

protected:
    void sleep_about(Moment::duration span) override;
    Moment::duration wake_margin() const override;
};

}  // namespace desktop
