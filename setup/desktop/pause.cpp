#include "pause.h"

#include <chrono>
#include <thread>

namespace desktop {

void ThreadPause::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace desktop
