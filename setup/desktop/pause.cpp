// Pauses that never end early: the platform sleeps, the steady clock decides when it is over.
#include "pause.h"

#include <thread>

namespace desktop {

namespace {

// Rounded up, so that a pause's deadline is never a nanosecond before its fixed length.
Pause::Moment::duration length_of(double seconds) {
    return std::chrono::ceil<Pause::Moment::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

void PrecisePause::sleep(double seconds) {
    if (seconds > 0) wait_until(now() + length_of(seconds));
}

void PrecisePause::sleep_since(Moment since, double seconds) {
    if (seconds > 0) wait_until(since + length_of(seconds));
}

void PrecisePause::wait_until(Moment deadline) {
    const Moment::duration margin = wake_margin();
    for (Moment current = now(); current < deadline; current = now()) {
        const Moment::duration left = deadline - current;
        if (left > margin)
            sleep_about(left - margin);
        else
            yield();
    }
}

void PrecisePause::yield() {
    std::this_thread::yield();
}

}  // namespace desktop
