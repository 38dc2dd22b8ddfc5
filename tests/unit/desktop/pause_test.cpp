// Pauses counted from a key's hand-off, with work run in their last moments: when that work runs,
// when the pause ends, and that work which overruns the end leaves nothing more to wait. The
// precise pause never ends before its length, however early or late the platform's sleep wakes.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "desktop/pause.h"

namespace desktop {
namespace {

using std::chrono::duration;
using std::chrono::duration_cast;

Pause::Moment at(double seconds) {
    return Pause::Moment{} + duration_cast<Pause::Moment::duration>(duration<double>(seconds));
}

double seconds_of(Pause::Moment moment) {
    return duration<double>(moment.time_since_epoch()).count();
}

// A clock that only moves when the pause sleeps or the work in it takes time.
class ClockPause : public Pause {
public:
    void sleep(double seconds) override {
        if (seconds > 0) time += duration_cast<Moment::duration>(duration<double>(seconds));
    }
    Moment now() const override { return time; }
    void take(double seconds) { sleep(seconds); }

    Moment time = at(10);
};

struct TailCase {
    const char* what;
    double handed;      // the key's hand-off
    double work;        // how long the work in the pause takes
    double work_start;  // when it starts
    double end;         // when the pause returns
};

class PauseTail : public testing::TestWithParam<TailCase> {};

// A 0.1 s pause with 0.005 s of lead, its key handed over at `handed`, the clock standing at 10.
TEST_P(PauseTail, RunsTheWorkBeforeTheEndAndEndsAtTheDeadlineOrAfterTheWork) {
    const TailCase& row = GetParam();
    ClockPause pause;
    double started = -1;
    pause.sleep_since(at(row.handed), 0.1, 0.005, [&] {
        started = seconds_of(pause.now());
        pause.take(row.work);
    });
    EXPECT_NEAR(started, row.work_start, 1e-9);
    EXPECT_NEAR(seconds_of(pause.now()), row.end, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseTail,
                         testing::Values(TailCase{"WorkWithinTheLead", 10, 0.001, 10.095, 10.1},
                                         TailCase{"WorkAsLongAsTheLead", 10, 0.005, 10.095, 10.1},
                                         TailCase{"WorkOverrunningTheEnd", 10, 0.02, 10.095, 10.115},
                                         TailCase{"InsideTheLeadAlready", 9.903, 0.001, 10, 10.003},
                                         TailCase{"PauseOverAlready", 9.5, 0.001, 10, 10.001}),
                         [](const testing::TestParamInfo<TailCase>& row) { return row.param.what; });

TEST(Pause, WorkThatThrowsEndsThePauseThere) {
    ClockPause pause;
    EXPECT_THROW(pause.sleep_since(at(10), 0.1, 0.005, [] { throw std::runtime_error("focus lost"); }),
                 std::runtime_error);
    EXPECT_NEAR(seconds_of(pause.now()), 10.095, 1e-9);
}

// The real clock: the work never runs before the pause's last moments, and the pause never ends
// before its deadline, however late the thread wakes.
TEST(ThreadPause, WorkRunsInTheLastMomentsAndThePauseEndsNoEarlierThanItsDeadline) {
    ThreadPause pause;
    const Pause::Moment handed = pause.now();
    Pause::Moment started{};
    pause.sleep_since(handed, 0.03, 0.01, [&] { started = pause.now(); });
    const Pause::Moment end = pause.now();
    EXPECT_GE(started - handed, duration_cast<Pause::Moment::duration>(duration<double>(0.02)));
    EXPECT_GE(end - handed, duration_cast<Pause::Moment::duration>(duration<double>(0.03)));
}

// A clock that moves only when the pause sleeps or yields, with a sleep that wakes as the row says.
class WakingPause : public PrecisePause {
public:
    using Wake = Moment (*)(Moment now, Moment::duration asked);
    explicit WakingPause(Wake wake) : wake_(wake) {}
    Moment now() const override { return time; }

    Moment time = at(10);
    Moment::duration yielded{};
    int sleeps = 0;

protected:
    void sleep_about(Moment::duration span) override {
        ++sleeps;
        // Even a sleep that returns at once takes a moment.
        time = std::max(time + kCallTime, wake_(time, span));
    }
    void yield() override {
        time += kYieldStep;
        yielded += kYieldStep;
    }
    Moment::duration wake_margin() const override { return kMargin; }

private:
    Wake wake_;

public:
    static constexpr Moment::duration kMargin = std::chrono::microseconds(500);
    static constexpr Moment::duration kYieldStep = std::chrono::microseconds(3);
    static constexpr Moment::duration kCallTime = std::chrono::microseconds(1);
};

constexpr Pause::Moment::duration us(long long count) {
    return std::chrono::microseconds(count);
}

struct WakeCase {
    const char* what;
    WakingPause::Wake wake;
    Pause::Moment::duration latest;        // how far past the deadline the pause may end
    Pause::Moment::duration most_yielded;  // how long it may yield instead of sleeping
};

class PreciseWake : public testing::TestWithParam<WakeCase> {};

// Both fixed lengths, counted from a hand-off just now and from one 3 ms back (a slow send).
TEST_P(PreciseWake, ThePauseNeverEndsBeforeItsLengthAndALateWakeUpCountsOnce) {
    const WakeCase& row = GetParam();
    for (double length : {0.02, 0.1}) {
        for (double handed : {10.0, 9.997}) {
            SCOPED_TRACE(testing::Message() << length << " s from " << handed);
            WakingPause pause(row.wake);
            pause.sleep_since(at(handed), length);
            const Pause::Moment deadline =
                at(handed) + std::chrono::ceil<Pause::Moment::duration>(duration<double>(length));
            EXPECT_GE(duration<double>(pause.now() - at(handed)).count(), length);
            EXPECT_LE(pause.now() - deadline, row.latest);
            EXPECT_LE(pause.yielded, row.most_yielded);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PrecisePause, PreciseWake,
    testing::Values(
        WakeCase{"WakesOnTime", [](Pause::Moment now, Pause::Moment::duration asked) { return now + asked; },
                 WakingPause::kYieldStep, WakingPause::kMargin + WakingPause::kYieldStep},
        // Under Wine most sleeps ended early, by 0.67 ms at the median.
        WakeCase{"WakesEarly",
                 [](Pause::Moment now, Pause::Moment::duration asked) { return now + asked - us(670); },
                 WakingPause::kYieldStep, WakingPause::kMargin + WakingPause::kYieldStep},
        // winpthreads' nanosleep truncates to whole milliseconds.
        WakeCase{"TruncatedToWholeMilliseconds",
                 [](Pause::Moment now, Pause::Moment::duration asked) {
                     return now + std::chrono::floor<std::chrono::milliseconds>(asked);
                 },
                 WakingPause::kYieldStep, WakingPause::kMargin + WakingPause::kYieldStep},
        WakeCase{"WakesHalfWay",
                 [](Pause::Moment now, Pause::Moment::duration asked) { return now + asked / 2; },
                 WakingPause::kYieldStep, WakingPause::kMargin + WakingPause::kYieldStep},
        WakeCase{"SleepsNotAtAll", [](Pause::Moment now, Pause::Moment::duration) { return now; },
                 WakingPause::kYieldStep, WakingPause::kMargin + WakingPause::kYieldStep},
        // Late by less than the margin: the re-check ends the pause, not the wake-up.
        WakeCase{"WakesALittleLate",
                 [](Pause::Moment now, Pause::Moment::duration asked) { return now + asked + us(140); },
                 WakingPause::kYieldStep, WakingPause::kMargin},
        // Late by more than the margin: late by the difference, once.
        WakeCase{"WakesVeryLate",
                 [](Pause::Moment now, Pause::Moment::duration asked) { return now + asked + us(5000); },
                 us(5000) - WakingPause::kMargin, Pause::Moment::duration{}},
        // The wait ends on the next tick of a 15.625 ms system timer.
        WakeCase{"OnTheSystemTimersTick",
                 [](Pause::Moment now, Pause::Moment::duration asked) {
                     const Pause::Moment::duration tick = us(15625);
                     return Pause::Moment{} + std::chrono::ceil<std::chrono::microseconds>(
                                                  (now + asked).time_since_epoch() / tick * tick + tick);
                 },
                 us(15625), WakingPause::kMargin + WakingPause::kYieldStep}),
    [](const testing::TestParamInfo<WakeCase>& row) { return row.param.what; });

TEST(PrecisePause, APauseWhoseDeadlineHasPassedNeitherSleepsNorYields) {
    WakingPause pause([](Pause::Moment now, Pause::Moment::duration asked) { return now + asked; });
    pause.sleep_since(at(9.9), 0.02);
    pause.sleep_since(at(10), 0);
    pause.sleep(-1);
    EXPECT_EQ(pause.now(), at(10));
    EXPECT_EQ(pause.sleeps, 0);
}

// The real pause, with the platform's finer timer held: short pauses on the real clock, none early.
TEST(ThreadPause, NoPauseEndsBeforeItsLength) {
    ThreadPause pause;
    const auto precision = pause.hold_precision();
    for (int i = 0; i < 50; ++i) {
        const Pause::Moment handed = pause.now();
        pause.sleep_since(handed, 0.002);
        ASSERT_GE(pause.now() - handed, std::chrono::milliseconds(2)) << "pause " << i;
    }
}

// The keying thread's timer slack is low while the precision is held and as before after it.
TEST(ThreadPause, HoldsTheTimerSlackLowAndGivesItBack) {
    prctl(PR_SET_TIMERSLACK, 70000UL, 0, 0, 0);
    {
        ThreadPause pause;
        const auto precision = pause.hold_precision();
        EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 1);
    }
    EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 70000);
    prctl(PR_SET_TIMERSLACK, 0UL, 0, 0, 0);  // the default again
}

}  // namespace
}  // namespace desktop
