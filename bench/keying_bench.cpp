// Benchmark, not a test: keys N cuts (40 and 400 by default) into the rehearsal editor through
// the real keying stage, the X11 backends and the progress window, and prints the wall time
// against the sum of the fixed pauses (0.70 s a cut), with the time each key send and each focus
// check took. It never fails on a time.
//
//   keying_bench REHEARSAL_EDITOR [--after-send] [N...]     on the display in $DISPLAY
//
// --after-send sleeps each pause after the send has returned, the way the pacing was before it
// counted from the hand-off, for comparison.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Zelvane/transfer/edius_shogun.h"
#include "desktop/desktop.h"
#include "pause_figures.h"
#include "support/fake_desktop.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

Clock::duration to_duration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Times every call of the wrapped keyboard.
class TimingKeyboard : public desktop::Keyboard {
public:
    explicit TimingKeyboard(desktop::Keyboard& real) : real_(real) {}
    void send(std::string_view spec) override {
        const auto start = Clock::now();
        if (!first) first = start;
        real_.send(spec);
        times.push_back(seconds_between(start, Clock::now()));
    }
    void send_events(const std::vector<desktop::KeyEvent>& events) override { real_.send_events(events); }
    std::vector<double> times;
    std::optional<Clock::time_point> first;

private:
    desktop::Keyboard& real_;
};

// Times every focus call (set_focus and the has_focus check after it, together).
class TimingEditor : public desktop::EditorAutomation {
public:
    explicit TimingEditor(desktop::EditorAutomation& real) : real_(real) {}
    desktop::WindowHandle attach(const std::string& title, const std::string& window_class) override {
        return real_.attach(title, window_class);
    }
    std::size_t count_windows(const std::string& title, const std::string& window_class) override {
        return real_.count_windows(title, window_class);
    }
    bool is_menu_item_checked(desktop::WindowHandle window, const std::string& path) override {
        return real_.is_menu_item_checked(window, path);
    }
    void click_control(desktop::WindowHandle window, const std::string& control) override {
        real_.click_control(window, control);
    }
    void set_focus(desktop::WindowHandle window) override {
        started_ = Clock::now();
        real_.set_focus(window);
    }
    bool has_focus(desktop::WindowHandle window) override {
        const bool focused = real_.has_focus(window);
        times.push_back(seconds_between(started_, Clock::now()));
        return focused;
    }
    desktop::IntegrityLevels integrity_levels(desktop::WindowHandle window) override {
        return real_.integrity_levels(window);
    }
    std::vector<double> times;

private:
    desktop::EditorAutomation& real_;
    Clock::time_point started_;
};

// Each pause slept in full after the send returned: the send time adds to it.
class AfterSendPause : public desktop::Pause {
public:
    void sleep(double seconds) override { real_.sleep(seconds); }
    void sleep_since(Moment, double seconds) override { real_.sleep(seconds); }
    // The focus check came after the whole pause, right before its key.
    void sleep_since(Moment, double seconds, double, const std::function<void()>& last) override {
        real_.sleep(seconds);
        last();
    }
    std::unique_ptr<desktop::PausePrecision> hold_precision() override { return real_.hold_precision(); }

private:
    desktop::ThreadPause real_;
};

// Measures how late each pause ends against its deadline: the time the system takes to wake the
// thread, which the program does not control.
class LatenessPause : public desktop::Pause {
public:
    explicit LatenessPause(desktop::Pause& real) : real_(real) {}
    void sleep(double seconds) override { real_.sleep(seconds); }
    void sleep_since(Moment since, double seconds) override {
        pauses.push_back({since, seconds});
        real_.sleep_since(since, seconds);
        const auto deadline =
            since + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        lateness.push_back(std::max(0.0, seconds_between(deadline, Clock::now())));
    }
    // Only the wake-ups count as lateness: the first one as far as it pushed the work in the
    // pause's last moments past the deadline, the second one after that work. Work that itself
    // runs past the deadline is the program's.
    void sleep_since(Moment since, double seconds, double lead, const std::function<void()>& last) override {
        pauses.push_back({since, seconds});
        const Clock::time_point deadline = since + to_duration(seconds);
        Clock::time_point woke{}, done{};
        real_.sleep_since(since, seconds, lead, [&] {
            woke = Clock::now();
            last();
            done = Clock::now();
        });
        const Clock::time_point end = Clock::now();
        const double first = std::max(0.0, seconds_between(deadline - to_duration(lead), woke));
        const double past = std::max(0.0, seconds_between(deadline, done));
        const double pushed = std::min(first, past);
        lateness.push_back(pushed + std::max(0.0, seconds_between(std::max(deadline, done), end)));
        if (past > pushed) overruns.push_back(past - pushed);
    }
    std::unique_ptr<desktop::PausePrecision> hold_precision() override { return real_.hold_precision(); }

    /// The gap from each key's hand-off to the next one's, against the key's fixed pause. Each key
    /// has one pause, waited for once, so consecutive pauses are consecutive keys.
    std::vector<bench_figures::Gap> gaps() const {
        std::vector<bench_figures::Gap> result;
        for (std::size_t i = 0; i + 1 < pauses.size(); ++i)
            result.push_back({pauses[i].seconds, seconds_between(pauses[i].since, pauses[i + 1].since)});
        return result;
    }

    std::vector<double> overruns;  ///< how far work in a pause's last moments ran past its end
    std::vector<double> lateness;
    struct Waited {
        Moment since;
        double seconds;
    };
    std::vector<Waited> pauses;  ///< in the order they were waited for

private:
    desktop::Pause& real_;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// A recorder's file of `cuts` cuts at 25 frames per second, 4 s apart from 10:00:00:00, the
// three cameras in turn.
void write_shoot(const std::filesystem::path& file, int cuts) {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.8\">\n<resources>\n"
           "<format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\"/>\n"
           "<media id=\"r9\" name=\"Shoot\"><multicam format=\"r1\">\n";
    for (int cam = 1; cam <= 3; ++cam)
        out << "<mc-angle name=\"CAM" << cam << "\" angleID=\"a" << cam << "\"/>\n";
    out << "</multicam></media>\n</resources>\n<library><event name=\"Shoot\"><project name=\"Shoot\">\n"
           "<sequence format=\"r1\"><spine>\n";
    for (int i = 0; i < cuts; ++i) {
        const std::string start = std::to_string(90000 + 100 * i) + "/25s";
        out << "<mc-clip ref=\"r9\" name=\"CAM" << i % 3 + 1 << "\" offset=\"" << start << "\" start=\""
            << start << "\" duration=\"100/25s\"/>\n";
    }
    out << "</spine></sequence>\n</project></event></library>\n</fcpxml>\n";
}

void bench(int cuts, bool after_send, desktop::EditorAutomation& automation, desktop::Keyboard& keyboard,
           desktop::ProgressWindow& progress) {
    fakes::TempWorkingDir working_dir;
    fakes::ScriptedDialogs dialogs;
    TimingEditor editor(automation);
    TimingKeyboard timed(keyboard);
    desktop::ThreadPause deadline_pause;
    AfterSendPause after_send_pause;
    LatenessPause pause(after_send ? static_cast<desktop::Pause&>(after_send_pause) : deadline_pause);
    fakes::FakeListener listener;
    fakes::FakeShell shell;
    fakes::FakeSystemInfo system;
    desktop::SystemClock clock;
    zelvane::EDIUS_SHOGUN transfer{{dialogs, editor, timed, pause, listener, shell, system, clock, progress}};
    std::fflush(stdout);
    const int saved = dup(1);
    std::freopen("/dev/null", "w", stdout);  // the console trace is not what is measured
    // The cuts come from the reader, as in the program.
    const std::filesystem::path folder = working_dir.path() / "shoot";
    std::filesystem::create_directory(folder);
    write_shoot(folder / "Shoot.fcpxml", cuts);
    const std::vector<zelvane::Cut> read = transfer.parse_fcpxml(folder).cuts;
    const desktop::WindowHandle window = automation.attach("EDIUS", "Canopus.Edius.1");
    transfer.EDIUS_send_tc_list(read, window);
    const auto end = Clock::now();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);

    const double pauses = cuts * (10 * transfer.delay_tc + 5 * transfer.delay_mc);
    const double wall = timed.first ? seconds_between(*timed.first, end) : 0;
    std::printf("cuts:                          %d (pauses %s)\n", cuts,
                after_send ? "after the send returned" : "from the hand-off");
    std::printf("key sends:                     %zu of %d\n", timed.times.size(), cuts * 15);
    std::printf("sum of the fixed pauses:       %.3f s\n", pauses);
    std::printf("first key to the stage's end:  %.3f s\n", wall);
    std::printf("overhead:                      %.3f %% (%.2f ms a cut)\n", (wall / pauses - 1) * 100,
                (wall - pauses) / cuts * 1000);
    std::printf("key send, median / worst:      %.1f / %.1f us\n", median(timed.times) * 1e6,
                worst(timed.times) * 1e6);
    std::printf("focus check, median / worst:   %.1f / %.1f us (%zu checks)\n", median(editor.times) * 1e6,
                worst(editor.times) * 1e6, editor.times.size());
    double late = 0;
    for (double value : pause.lateness) late += value;
    std::printf("pause ends late, median / worst: %.1f / %.1f us, in all %.3f s\n",
                median(pause.lateness) * 1e6, worst(pause.lateness) * 1e6, late);
    double over = 0;
    for (double value : pause.overruns) over += value;
    std::printf("checks past their pause's end: %zu, worst %.1f us, in all %.3f s\n", pause.overruns.size(),
                worst(pause.overruns) * 1e6, over);
    std::printf("overhead without the lateness: %.3f %%\n", ((wall - late) / pauses - 1) * 100);
    std::printf("pauses on:                     %s\n", desktop::ThreadPause().timer().c_str());
    bench_figures::print_gaps(pause.gaps(), "");
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "usage: keying_bench REHEARSAL_EDITOR [N...] with $DISPLAY set\n");
        return 2;
    }
    std::vector<int> counts;
    bool after_send = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--after-send")
            after_send = true;
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) counts = {40, 400};

    const std::filesystem::path record =
        std::filesystem::temp_directory_path() / ("zv_bench_record_" + std::to_string(getpid()) + ".txt");
    std::string editor_path = argv[1], mode_flag = "--mode", mode = "single", record_flag = "--record",
                record_path = record.string();
    char* editor_argv[] = {editor_path.data(), mode_flag.data(),   mode.data(),
                           record_flag.data(), record_path.data(), nullptr};
    pid_t editor_pid = 0;
    if (posix_spawn(&editor_pid, editor_argv[0], nullptr, nullptr, editor_argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }
    // The editor writes its start line once its window is up.
    for (int i = 0; i < 100; ++i) {
        std::error_code error;
        if (std::filesystem::file_size(record, error) > 0 && !error) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::unique_ptr<desktop::EditorAutomation> automation = desktop::make_editor_automation();
    std::unique_ptr<desktop::Keyboard> keyboard = desktop::make_keyboard();
    std::unique_ptr<desktop::ProgressWindow> progress = desktop::make_progress_window();
    for (int cuts : counts) bench(cuts, after_send, *automation, *keyboard, *progress);

    kill(editor_pid, SIGTERM);
    waitpid(editor_pid, nullptr, 0);
    std::filesystem::remove(record);
    return 0;
}
