// Benchmark, not a test: the real pause alone, paced as the cuts are keyed (a cut's fifteen
// pauses, ten of 0.02 s and five of 0.1 s, each counted from its key's hand-off), with no key sent
// and no window system, so that it builds for Windows with the Win32 pause too. Prints the
// distribution of (gap - nominal) for each length and the overhead above the sum of the pauses.
// It never fails on a time.
//
//   pause_bench [--sleep-until] [--note TEXT] [N...]     N cuts, 40 and 400 by default
//
// --sleep-until paces with std::this_thread::sleep_until instead, the way the pauses slept before,
// for comparison; --note prints TEXT beside every figure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/pause.h"
#include "pause_figures.h"

namespace {

using Clock = std::chrono::steady_clock;

// The lengths of one cut's pauses in the order its keys go out: F5, eight digits, Enter, F5, the
// two halves of V, F8 and the camera key.
const std::vector<double> kCutPauses = {0.1,  0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02,
                                        0.02, 0.1,  0.1,  0.02, 0.02, 0.1,  0.1};

// One sleep_until to the deadline, as the pause was before it re-checked the clock.
class SleepUntilPause final : public desktop::Pause {
public:
    void sleep(double seconds) override { sleep_since(now(), seconds); }
    void sleep_since(Moment since, double seconds) override {
        if (seconds <= 0) return;
        std::this_thread::sleep_until(
            since + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    }
};

void bench(int cuts, desktop::Pause& pause, const std::string& timer, const std::string& note) {
    std::vector<Clock::time_point> handed;
    std::vector<double> nominal;
    handed.reserve(static_cast<std::size_t>(cuts) * kCutPauses.size() + 1);
    double sum = 0;
    {
        const std::unique_ptr<desktop::PausePrecision> precision = pause.hold_precision();
        for (int cut = 0; cut < cuts; ++cut) {
            for (double length : kCutPauses) {
                handed.push_back(pause.now());
                nominal.push_back(length);
                sum += length;
                pause.sleep_since(handed.back(), length);
            }
        }
        handed.push_back(pause.now());
    }
    std::vector<bench_figures::Gap> gaps;
    for (std::size_t i = 0; i + 1 < handed.size(); ++i)
        gaps.push_back({nominal[i], std::chrono::duration<double>(handed[i + 1] - handed[i]).count()});
    const double wall = std::chrono::duration<double>(handed.back() - handed.front()).count();
    std::printf("cuts:                          %d, %zu pauses on %s%s\n", cuts, gaps.size(), timer.c_str(),
                note.c_str());
    std::printf("sum of the fixed pauses:       %.3f s\n", sum);
    std::printf("first hand-off to the end:     %.3f s\n", wall);
    std::printf("overhead:                      %.3f %% (%.3f ms a cut)%s\n", (wall / sum - 1) * 100,
                (wall - sum) / cuts * 1000, note.c_str());
    bench_figures::print_gaps(gaps, note);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    bool sleep_until = false;
    std::string note;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sleep-until") {
            sleep_until = true;
        } else if (arg == "--note" && i + 1 < argc) {
            note = std::string("  (") + argv[++i] + ")";
        } else if (const int count = std::atoi(argv[i]); count > 0) {
            counts.push_back(count);
        } else {
            std::fprintf(stderr, "usage: pause_bench [--sleep-until] [--note TEXT] [N...]\n");
            return 2;
        }
    }
    if (counts.empty()) counts = {40, 400};

    desktop::ThreadPause precise;
    SleepUntilPause before;
    desktop::Pause& pause = sleep_until ? static_cast<desktop::Pause&>(before) : precise;
    const std::string timer = sleep_until ? "std::this_thread::sleep_until" : precise.timer();
    for (int cuts : counts) bench(cuts, pause, timer, note);
    return 0;
}
