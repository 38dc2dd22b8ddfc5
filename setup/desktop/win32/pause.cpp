// The pause's sleeping on Windows: a high-resolution waitable timer where the system has one
// (Windows 10 1803 and later), else Sleep with the system timer at 1 ms while the keys go out.
// A plain wait ends on the system timer's tick, 15.625 ms unless a process asks for a finer one.
#include <windows.h>
// windows.h first: timeapi.h needs its types.
#include <timeapi.h>

#include <algorithm>
#include <string>

#include "desktop/pause.h"
#include "unique_handle.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace desktop {

namespace {

// The calling thread's high-resolution timer, made at its first pause and closed when it ends;
// null where the system has none (the call fails).
HANDLE thread_timer() {
    thread_local const win32::UniqueHandle timer(
        CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
    return timer.get();
}

// The system timer at 1 ms for as long as it is held, where there is no high-resolution timer.
class TimerPeriod final : public PausePrecision {
public:
    TimerPeriod() : held_(timeBeginPeriod(1) == TIMERR_NOERROR) {}
    ~TimerPeriod() override {
        if (held_) timeEndPeriod(1);
    }
    TimerPeriod(const TimerPeriod&) = delete;
    TimerPeriod& operator=(const TimerPeriod&) = delete;

private:
    bool held_;
};

}  // namespace

std::unique_ptr<PausePrecision> ThreadPause::hold_precision() {
    if (thread_timer()) return std::make_unique<PausePrecision>();
    return std::make_unique<TimerPeriod>();
}

std::string ThreadPause::timer() const {
    return thread_timer() ? "high-resolution waitable timer" : "Sleep, timeBeginPeriod(1) while held";
}

void ThreadPause::sleep_about(Moment::duration span) {
    if (HANDLE timer = thread_timer()) {
        // Relative due times are negative, in 100 ns units.
        LARGE_INTEGER due;
        due.QuadPart =
            -std::max<LONGLONG>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(span).count() / 100);
        if (SetWaitableTimerEx(timer, &due, 0, nullptr, nullptr, nullptr, 0) &&
            WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0)
            return;
    }
    // Whole milliseconds, rounded down: the re-check waits out the rest.
    Sleep(static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()));
}

Pause::Moment::duration ThreadPause::wake_margin() const {
    // A high-resolution timer wakes within about half a millisecond; Sleep at a 1 ms period ends
    // up to a tick late.
    if (thread_timer()) return std::chrono::microseconds(1000);
    return std::chrono::microseconds(2000);
}

}  // namespace desktop
