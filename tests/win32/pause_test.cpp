// The Win32 pause under Wine: with the finer timer held, no pause ends before its length. The
// runtime's plain sleep_until ended most 20 ms waits early here.
#include <gtest/gtest.h>

#include <chrono>

#include "desktop/pause.h"

namespace {

TEST(Win32Pause, NoPauseEndsBeforeItsLength) {
    desktop::ThreadPause pause;
    const auto precision = pause.hold_precision();
    for (double length : {0.02, 0.1, 0.0015}) {
        for (int i = 0; i < 10; ++i) {
            const desktop::Pause::Moment handed = pause.now();
            pause.sleep_since(handed, length);
            ASSERT_GE(std::chrono::duration<double>(pause.now() - handed).count(), length)
                << length << " s, pause " << i << ", on " << pause.timer();
        }
    }
}

}  // namespace
