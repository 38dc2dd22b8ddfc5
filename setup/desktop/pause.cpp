// The real pause: sleeping on the steady clock.
#include "pause.h"

#include <thread>

namespace desktop {

void ThreadPause::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void ThreadPause::sleep_since(Moment since, double seconds) {
    if (seconds <= 0) return;
    std::this_thread::sleep_until(since + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(seconds)));
}

}  // namespace desktop
