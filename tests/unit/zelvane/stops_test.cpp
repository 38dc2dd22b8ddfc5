// A stop thrown from inside any stage, through every handler on its way, ends the run with its
// own status: no handler of failures takes it for one, shows an error box or puts another status
// in its place.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "Zelvane/base/globals.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "support/console_capture.h"
#include "support/fake_desktop.h"
#include "text/error.h"

namespace {

namespace fs = std::filesystem;

static_assert(!std::is_base_of_v<std::exception, zelvane::Stop>, "a stop is no std::exception");
static_assert(std::is_base_of_v<zelvane::Stop, zelvane::QuietStop>);
static_assert(!std::is_base_of_v<zelvane::Error, zelvane::QuietStop>, "a stop is no failure");

// No status of the program's own, so that it can only be the stop's.
constexpr int stop_status = 42;

// Throws the stop at the `nth` seam call named `call`, and remembers how many dialogs had been
// shown by then.
class Tripwire {
public:
    Tripwire(std::string call, int nth) : call_(std::move(call)), nth_(nth) {}
    void pass(const std::string& call, std::size_t dialogs_shown) {
        if (call != call_ || ++seen_ != nth_) return;
        shown_before = dialogs_shown;
        throw zelvane::QuietStop{stop_status};
    }
    std::optional<std::size_t> shown_before;  ///< set when the stop was thrown

private:
    std::string call_;
    int nth_;
    int seen_ = 0;
};

// Every seam of the run, each able to throw the stop from its own calls: "welcome", "folder",
// "timeline", "prompt", "finish" (the Yes/No at the end); "attach", "count_windows",
// "integrity_levels", "menu"; "documents_folder", "now", "open", "progress", "listen"; and each
// protocol entry ("key {F8}", "pause 0.02", "focus", "click Button2").
struct TrippingDesktop {
    explicit TrippingDesktop(Tripwire& wire_) : wire(wire_) {
        protocol.observer = [this](const std::string& entry) { wire.pass(entry, dialogs.shown.size()); };
    }

    struct Dialogs : fakes::ScriptedDialogs {
        Tripwire* wire = nullptr;
        void pass(const std::string& call) { wire->pass(call, shown.size()); }
        desktop::Answer message_box(const desktop::MessageBox& box) override {
            if (box.title.rfind("Welcome", 0) == 0) pass("welcome");
            return ScriptedDialogs::message_box(box);
        }
        std::string choose_folder(const std::string& message) override {
            pass("folder");
            return ScriptedDialogs::choose_folder(message);
        }
        std::optional<std::size_t> choose_timeline(const desktop::TimelineChoice& choice) override {
            pass("timeline");
            return ScriptedDialogs::choose_timeline(choice);
        }
        desktop::PromptAnswer prompt(const desktop::PromptView& view) override {
            pass("prompt");
            return ScriptedDialogs::prompt(view);
        }
        bool yes_no(const std::string& text, const std::string& title, const std::string& yes,
                    const std::string& no) override {
            pass("finish");
            return ScriptedDialogs::yes_no(text, title, yes, no);
        }
    };
    struct Editor : fakes::FakeEditor {
        using FakeEditor::FakeEditor;
        TrippingDesktop* all = nullptr;
        desktop::WindowHandle attach(const std::string& title, const std::string& window_class) override {
            all->pass("attach");
            return FakeEditor::attach(title, window_class);
        }
        std::size_t count_windows(const std::string& title, const std::string& window_class) override {
            all->pass("count_windows");
            return FakeEditor::count_windows(title, window_class);
        }
        desktop::IntegrityLevels integrity_levels(desktop::WindowHandle handle) override {
            all->pass("integrity_levels");
            return FakeEditor::integrity_levels(handle);
        }
        bool is_menu_item_checked(desktop::WindowHandle handle, const std::string& path) override {
            all->pass("menu");
            return FakeEditor::is_menu_item_checked(handle, path);
        }
    };
    struct System : fakes::FakeSystemInfo {
        TrippingDesktop* all = nullptr;
        std::optional<fs::path> documents_folder() const override {
            all->pass("documents_folder");
            return FakeSystemInfo::documents_folder();
        }
    };
    struct Clock : fakes::FixedClock {
        TrippingDesktop* all = nullptr;
        std::chrono::system_clock::time_point now() const override {
            all->pass("now");
            return FixedClock::now();
        }
    };
    struct Shell : fakes::FakeShell {
        TrippingDesktop* all = nullptr;
        void open(const fs::path& file) override {
            all->pass("open");
            FakeShell::open(file);
        }
    };
    struct Progress : fakes::RecordingProgress {
        using RecordingProgress::RecordingProgress;
        TrippingDesktop* all = nullptr;
        void show(const desktop::Progress& progress) override {
            all->pass("progress");
            RecordingProgress::show(progress);
        }
    };
    struct Listener : fakes::FakeListener {
        TrippingDesktop* all = nullptr;
        void start(std::function<void(desktop::PressedKey)> on_press) override {
            FakeListener::start(std::move(on_press));
            all->pass("listen");
        }
    };

    void pass(const std::string& call) { wire.pass(call, dialogs.shown.size()); }

    desktop::Desktop view() {
        dialogs.wire = &wire;
        editor.all = system.all = clock.all = shell.all = progress.all = listener.all = this;
        return {dialogs, editor, keyboard, pause, listener, shell, system, clock, progress};
    }

    Tripwire& wire;
    fakes::Protocol protocol;
    Dialogs dialogs;
    Editor editor{protocol};
    fakes::RecordingKeyboard keyboard{protocol};
    fakes::RecordingPause pause{protocol};
    Listener listener;
    Shell shell;
    System system;
    Clock clock;
    Progress progress{dialogs};
};

// The console's stage labels, in the order the run prints them.
const std::vector<std::string> stage_labels{"get source folder", "parse fcpxml", "get _edius_tc",
                                            "send timecode to EDIUS"};

struct Case {
    const char* stage;    ///< where the stop comes from, for the failure message
    const char* call;     ///< the seam call that throws it
    int nth;              ///< which call of that name
    std::size_t reached;  ///< how many stage labels the console shows by then
    const char* fixture;  ///< the multicam file in the chosen folder
    bool open_log = false;
};

// The stage, where a failing case names its row.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.stage << " (" << c.call << " #" << c.nth << ")";
}

const Case cases[] = {
    {"start: the Esc listener", "listen", 1, 0, "three_cuts_25p.fcpxml"},
    {"folder: the welcome box", "welcome", 1, 1, "three_cuts_25p.fcpxml"},
    {"folder: the chooser", "folder", 1, 1, "three_cuts_25p.fcpxml"},
    {"reading: the timeline chooser", "timeline", 1, 2, "two_projects.fcpxml"},
    {"reading: the last transfer's resume record", "documents_folder", 1, 2, "three_cuts_25p.fcpxml"},
    {"prompt: the look for the editor", "count_windows", 1, 2, "three_cuts_25p.fcpxml"},
    {"prompt: the dialog", "prompt", 1, 2, "three_cuts_25p.fcpxml"},
    {"editor connection: attach", "attach", 1, 3, "three_cuts_25p.fcpxml"},
    {"editor connection: its privileges", "integrity_levels", 1, 3, "three_cuts_25p.fcpxml"},
    {"editor connection: the viewer mode", "menu", 1, 3, "three_cuts_25p.fcpxml"},
    {"editor connection: the viewer control", "click Button2", 1, 3, "three_cuts_25p.fcpxml"},
    {"keying: the releases before the first key", "key {VK_CONTROL up}", 1, 4, "three_cuts_25p.fcpxml"},
    {"keying: the focus", "focus", 1, 4, "three_cuts_25p.fcpxml"},
    {"keying: the progress window", "progress", 2, 4, "three_cuts_25p.fcpxml"},
    {"keying: a camera key", "key ^{VK_NUMPAD2}", 1, 4, "three_cuts_25p.fcpxml"},
    {"keying: a key's pause", "pause 0.02", 12, 4, "three_cuts_25p.fcpxml"},
    {"keying: letting V go", "key {v up}", 2, 4, "three_cuts_25p.fcpxml"},
    {"log: its time", "now", 2, 4, "three_cuts_25p.fcpxml"},
    {"finish: the dialog", "finish", 1, 4, "three_cuts_25p.fcpxml"},
    {"finish: opening the log", "open", 1, 4, "three_cuts_25p.fcpxml", true},
};

class Stops : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { zelvane::DEBUG = false; }
    void TearDown() override { zelvane::DEBUG = false; }
};

TEST_P(Stops, AStopFromInsideTheStageEndsTheRunWithItsStatusAndNoErrorBox) {
    const Case& c = GetParam();
    fakes::TempWorkingDir workdir;
    const fs::path shoot = workdir.path() / "Shoot";
    fs::create_directory(shoot);
    fs::copy_file(fs::path(ZV_FIXTURES) / "fcpxml" / c.fixture, shoot / "Shoot.fcpxml");

    Tripwire wire(c.call, c.nth);
    TrippingDesktop desktop(wire);
    desktop.dialogs.folder_answers.push_back(shoot.string());
    if (c.open_log) desktop.dialogs.yes_no_answers.push_back(true);

    fakes::ConsoleCapture captured;
    std::optional<int> status;
    try {
        zelvane::run(desktop.view());
    } catch (const zelvane::Stop& stop) {
        status = stop.status;
    }
    const std::string console = captured.take();

    ASSERT_TRUE(wire.shown_before) << "the run never made the call " << c.call << "\n" << console;
    EXPECT_EQ(status, stop_status) << console;
    // The stop ends the run where it is thrown: nothing more is shown, no error box above all.
    EXPECT_EQ(desktop.dialogs.shown.size(), *wire.shown_before);
    for (const auto& shown : desktop.dialogs.shown) {
        EXPECT_NE(shown.box.icon, desktop::Icon::error) << shown.box.title << ": " << shown.box.text;
        EXPECT_NE(shown.box.title, "Error") << shown.box.text;
    }
    // It came from the stage named, and no later stage began.
    for (std::size_t label = 0; label < stage_labels.size(); ++label)
        EXPECT_EQ(console.find(stage_labels[label] + "\n") != std::string::npos, label < c.reached)
            << stage_labels[label] << "\n"
            << console;
    EXPECT_FALSE(desktop.listener.running);
    EXPECT_EQ(zelvane::_edius_tc.load(), nullptr);
}

// The stage in letters and digits only, as a test name must be.
std::string case_name(const testing::TestParamInfo<Case>& row) {
    std::string name;
    for (const char* c = row.param.stage; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryStage, Stops, testing::ValuesIn(cases), case_name);

}  // namespace
