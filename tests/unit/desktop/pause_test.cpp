// Pauses counted from a key's hand-off, with work run in their last moments: when that work runs,
// when the pause ends, and that work which overruns the end leaves nothing more to wait.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace desktop
