// The pause's sleeping on Linux: clock_nanosleep on the monotonic clock (the steady clock's), with
// the keying thread's timer slack lowered while the keys go out.
#include "desktop/pause.h"

#include <sys/prctl.h>
#include <time.h>

#include <string>

namespace desktop {

namespace {

// The kernel wakes a sleeping thread some tens of microseconds late on an idle machine even with
// the slack low; the sleep ends this far before the deadline and the re-check ends the pause.
constexpr auto wake_early = std::chrono::microseconds(200);

// The kernel may defer a wake-up by the thread's timer slack (50 us by default) to batch it with
// others; 1 ns is the lowest (0 would mean the default again).
constexpr unsigned long low_slack_ns = 1;

class LowTimerSlack final : public PausePrecision {
public:
    LowTimerSlack() : saved_(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
        if (saved_ > 0) prctl(PR_SET_TIMERSLACK, low_slack_ns, 0, 0, 0);
    }
    ~LowTimerSlack() override {
        if (saved_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(saved_), 0, 0, 0);
    }
    LowTimerSlack(const LowTimerSlack&) = delete;
    LowTimerSlack& operator=(const LowTimerSlack&) = delete;

private:
    int saved_;  // the slack before, or -1 where it cannot be read (and is left alone)
};

}  // namespace

std::unique_ptr<PausePrecision> ThreadPause::hold_precision() {
    return std::make_unique<LowTimerSlack>();
}

std::string ThreadPause::timer() const {
    return "clock_nanosleep(CLOCK_MONOTONIC), timer slack " + std::to_string(low_slack_ns) + " ns while held";
}

void ThreadPause::sleep_about(Moment::duration span) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span);
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(whole.count());
    wait.tv_nsec =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(span - whole).count());
    // A signal ends the sleep early (EINTR); the caller's re-check sleeps again.
    clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, nullptr);
}

Pause::Moment::duration ThreadPause::wake_margin() const {
    return wake_early;
}

}  // namespace desktop
