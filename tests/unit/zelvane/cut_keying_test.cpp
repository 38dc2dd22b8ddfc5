// The transfer loop against the fakes: the exact key-and-pause protocol, the Esc stop, the checks
// made before the first key, a lost focus, the log that each path leaves, and how a failure ends.
// The keying takes the reader's checked cuts and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "support/bound_catalogue.h"
#include "support/console_capture.h"
#include "support/fake_desktop.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

using Strings = std::vector<std::string>;

// What the editor side receives for each cut of the fixture: the focus confirmed before every
// key, each key followed by its pause. A separator of the timecode has its focus check within
// the pause of the digit before it.
// clang-format off
// Before the run's first key: V and Ctrl let go, should a run that died have left them down.
const Strings kReleases{
    "focus", "key {v up}", "pause 0.02",
    "focus", "key {VK_CONTROL up}", "pause 0.02",
};

// 01:00:00:00 on camera 1.
const Strings kCut1{
    "focus", "key {F5}", "pause 0.1",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD1}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_RETURN}", "pause 0.1",
    "focus", "key {F5}", "pause 0.1",
    "focus", "key {v down}", "pause 0.02",
    "focus", "key {v up}", "pause 0.02",
    "focus", "key {F8}", "pause 0.1",
    "focus", "key ^{VK_NUMPAD1}", "pause 0.1",
};

// 00:04:48:05 on camera 3.
const Strings kCut2{
    "focus", "key {F5}", "pause 0.1",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD4}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD4}", "pause 0.02",
    "focus", "key {VK_NUMPAD8}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD5}", "pause 0.02",
    "focus", "key {VK_RETURN}", "pause 0.1",
    "focus", "key {F5}", "pause 0.1",
    "focus", "key {v down}", "pause 0.02",
    "focus", "key {v up}", "pause 0.02",
    "focus", "key {F8}", "pause 0.1",
    "focus", "key ^{VK_NUMPAD3}", "pause 0.1",
};

// 01:02:03:12 on camera 2.
const Strings kCut3{
    "focus", "key {F5}", "pause 0.1",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD1}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD2}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD3}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD1}", "pause 0.02",
    "focus", "key {VK_NUMPAD2}", "pause 0.02",
    "focus", "key {VK_RETURN}", "pause 0.1",
    "focus", "key {F5}", "pause 0.1",
    "focus", "key {v down}", "pause 0.02",
    "focus", "key {v up}", "pause 0.02",
    "focus", "key {F8}", "pause 0.1",
    "focus", "key ^{VK_NUMPAD2}", "pause 0.1",
};

// 00:00:01:00 on camera 2.
const Strings kOneSecondOnCamera2{
    "focus", "key {F5}", "pause 0.1",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD1}", "focus", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_NUMPAD0}", "pause 0.02",
    "focus", "key {VK_RETURN}", "pause 0.1",
    "focus", "key {F5}", "pause 0.1",
    "focus", "key {v down}", "pause 0.02",
    "focus", "key {v up}", "pause 0.02",
    "focus", "key {F8}", "pause 0.1",
    "focus", "key ^{VK_NUMPAD2}", "pause 0.1",
};
// clang-format on

Strings concat(std::initializer_list<Strings> parts) {
    Strings all;
    for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kHeader = "App did send the following list of timecodes (count: %s) to EDIUS:\n\n";

std::string log_text(const std::string& count, const std::string& timecodes) {
    std::string header = kHeader;
    header.replace(header.find("%s"), 2, count);
    return header + timecodes;
}

using Texts = fakes::Texts;
using Catalogue = fakes::BoundCatalogue;

struct DebugMode {
    explicit DebugMode(bool on) : previous(DEBUG) { DEBUG = on; }
    ~DebugMode() { DEBUG = previous; }
    bool previous;
};

class KeyingStage : public testing::Test {
protected:
    fakes::TempWorkingDir cwd;
    fakes::FakeDesktop fake;
    EDIUS_SHOGUN shogun{fake.view()};
    // Three cuts at 25 frames per second, as the reader checks them: 01:00:00:00, 00:04:48:05 and
    // 01:02:03:12.
    static constexpr FrameClock p25{{1, 25}, TimecodeFormat::ndf};
    std::vector<Cut> cuts{{90000, 1, p25}, {7205, 3, p25}, {93087, 2, p25}};
    desktop::WindowHandle window = fake.editor.window;
    std::size_t first = 0;

    // The exit status the stage ended with, when it ended by a QuietStop.
    std::optional<int> status;

    // Keys the fixture's cuts through `transfer` (the fixture's by default) with the console captured.
    std::string send(EDIUS_SHOGUN* transfer = nullptr) {
        fakes::ConsoleCapture captured;
        try {
            (transfer ? *transfer : shogun).EDIUS_send_tc_list(cuts, window, first);
        } catch (const QuietStop& stop) {
            status = stop.status;
        }
        return captured.take();
    }

    std::filesystem::path log_path() const {
        return std::filesystem::current_path() / "fcpxml_mc_cut_transfer_log_1700000000.txt";
    }

    std::vector<std::string> shown_kinds() const {
        std::vector<std::string> kinds;
        for (const auto& shown : fake.dialogs.shown) kinds.push_back(shown.kind + ": " + shown.box.text);
        return kinds;
    }
};

using CutKeying = KeyingStage;

TEST_F(CutKeying, KeysEveryCutThenLogsAndFinishes) {
    const std::string console = send();

    EXPECT_EQ(fake.protocol.entries, concat({kReleases, kCut1, kCut2, kCut3}));
    EXPECT_EQ(read_file(log_path()), log_text("3", "01:00:00:00\n00:04:48:05\n01:02:03:12"));
    EXPECT_EQ(shown_kinds(), Strings{"yes_no: 3 of 3 cuts\n\nFINISHED_MSG"});

    // The trace of the 288.2 s cut: its stop check, its timecode line, its eight digits.
    const std::string second_cut =
        "self.stopp False\n_timecode start,fps: 00:04:48:05 288.2 25\n"
        "send: 0 {VK_NUMPAD0}\nsend: 0 {VK_NUMPAD0}\nsend: 0 {VK_NUMPAD0}\n"
        "send: 4 {VK_NUMPAD4}\nsend: 4 {VK_NUMPAD4}\nsend: 8 {VK_NUMPAD8}\n"
        "send: 0 {VK_NUMPAD0}\nsend: 5 {VK_NUMPAD5}\nself.stopp False\n";
    EXPECT_NE(console.find(second_cut), std::string::npos) << console;
}

TEST_F(CutKeying, EscBeforeTheFirstCutSendsNothingAndLogsNone) {
    shogun.stopp = true;
    const std::string console = send();

    EXPECT_TRUE(fake.protocol.entries.empty());
    EXPECT_EQ(console, "self.stopp True\n");
    ASSERT_EQ(shown_kinds(), (Strings{"message: You click ESC, exit now.",
                                      "yes_no: Stopped after 0 of 3 cuts\nstopped before cut 1 (01:00:00:00)"
                                      "\n\nSTOPPED_LOG_MSG"}));
    EXPECT_EQ(fake.dialogs.shown[0].box.title, "Stopped");
    EXPECT_EQ(fake.dialogs.shown[1].box.title, "Stopped");
    EXPECT_EQ(status, std::nullopt) << "an Esc is the user's choice, no failure";
    EXPECT_EQ(fake.dialogs.shown[0].box.buttons, desktop::Buttons::ok);
    EXPECT_EQ(read_file(log_path()), log_text("0", ""));
}

TEST_F(CutKeying, EscDuringACutCompletesItAndStartsNoOther) {
    _edius_tc = &shogun;
    bool pressed = false;
    fake.protocol.observer = [&](const std::string& entry) {
        if (entry == "key {v down}" && !pressed) {
            pressed = true;
            on_press(desktop::PressedKey::escape);
        }
    };
    const std::string console = send();
    _edius_tc = nullptr;

    EXPECT_EQ(fake.protocol.entries, concat({kReleases, kCut1}));
    EXPECT_EQ(shown_kinds(), (Strings{"message: You click ESC, exit now.",
                                      "yes_no: Stopped after 1 of 3 cuts\nstopped before cut 2 (00:04:48:05)"
                                      "\n\nSTOPPED_LOG_MSG"}));
    EXPECT_EQ(read_file(log_path()), log_text("1", "01:00:00:00"));
    EXPECT_NE(console.find("### USER EXIT\n"), std::string::npos);
    EXPECT_NE(console.find("self.stopp True\n"), std::string::npos);
}

// A drop-frame timeline's timecodes are keyed and logged as the editor takes them, with ':', and
// shown with ';' before the frames in the progress window and the Stopped dialog, which says that
// running again on the same file continues.
TEST_F(CutKeying, DropFrameTimecodesAreShownWithASemicolonAndTheStopSaysHowToGoOn) {
    Catalogue catalogue(Texts{{"PROGRESS_MSG", "%(cut)s %(timecode)s"}});
    zelvane::Preparation preparation;
    preparation.layout.clock = {{1001, 30000}, zelvane::TimecodeFormat::df};
    // 01:00:00;00, 00:04:48;05 and 01:02:03;12 at 29.97 frames a second, drop frame.
    preparation.cuts = {{107892, 1, preparation.layout.clock},
                        {8637, 3, preparation.layout.clock},
                        {111590, 2, preparation.layout.clock}};
    preparation.resume = zelvane::ResumeRecord{
        {"/shoot/Concert.fcpxml", 10, 20}, "Concert", 3, 0, 0, false, 0, "", std::nullopt};
    _edius_tc = &shogun;
    bool pressed = false;
    fake.protocol.observer = [&](const std::string& entry) {
        if (entry == "key {v down}" && !pressed) {
            pressed = true;
            on_press(desktop::PressedKey::escape);
        }
    };
    {
        fakes::ConsoleCapture captured;
        try {
            shogun.EDIUS_send_tc_list(preparation, window, {});
        } catch (const QuietStop& stop) {
            status = stop.status;
        }
    }
    _edius_tc = nullptr;

    EXPECT_EQ(fake.progress.texts, Strings{"1 01:00:00;00"});
    EXPECT_EQ(shown_kinds(),
              (Strings{"message: You click ESC, exit now.",
                       "yes_no: Stopped after 1 of 3 cuts\nstopped before cut 2 (00:04:48;05)\n"
                       "Run this tool again on the same file to continue from cut 2.\n\n"
                       "STOPPED_LOG_MSG"}));
    EXPECT_EQ(read_file(log_path()), log_text("1", "01:00:00:00"));
}

TEST_F(CutKeying, AnEmptyCutListSendsNothingAndLogsNone) {
    cuts.clear();
    send();

    EXPECT_TRUE(fake.protocol.entries.empty());
    EXPECT_EQ(shown_kinds(), Strings{"yes_no: 0 of 0 cuts\n\nFINISHED_MSG"});
    EXPECT_EQ(read_file(log_path()), log_text("0", ""));
}

struct BadCase {
    const char* what;
    std::function<void(std::vector<Cut>&, std::size_t&)> spoil;
};

class BadCutList : public KeyingStage, public testing::WithParamInterface<BadCase> {};

// Each fault sits after a good cut, so keying before checking would already have sent keys.
TEST_P(BadCutList, SendsNoKeyWritesNoLogAndEndsWithStatus6) {
    GetParam().spoil(cuts, first);
    const std::string console = send();

    EXPECT_EQ(status, exit_status::transfer_failed);
    EXPECT_TRUE(fake.protocol.entries.empty());
    ASSERT_EQ(shown_kinds(), Strings{"message: Error occured"});
    EXPECT_EQ(fake.dialogs.shown[0].box.title, "Error");
    EXPECT_EQ(fake.dialogs.shown[0].box.icon, desktop::Icon::error);
    EXPECT_EQ(console, "Error occured\n");
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

INSTANTIATE_TEST_SUITE_P(
    CutKeying, BadCutList,
    testing::Values(BadCase{"CutOnCameraTen", [](std::vector<Cut>& c, std::size_t&) { c[1].camera = 10; }},
                    BadCase{"CutOnCameraZero", [](std::vector<Cut>& c, std::size_t&) { c[1].camera = 0; }},
                    BadCase{"CutOnANegativeCamera",
                            [](std::vector<Cut>& c, std::size_t&) { c[1].camera = -1; }},
                    BadCase{"FirstCutBeyondTheList", [](std::vector<Cut>&, std::size_t& f) { f = 4; }}),
    [](const testing::TestParamInfo<BadCase>& row) { return row.param.what; });

TEST_F(KeyingStage, InDebugModeTheBoxShowsTheFullReport) {
    DebugMode debug(true);
    cuts[1].camera = 10;
    const std::string console = send();

    EXPECT_EQ(status, exit_status::transfer_failed);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const std::string report = fake.dialogs.shown[0].box.text;
    EXPECT_EQ(report.rfind("Traceback: ", 0), 0u) << report;
    EXPECT_NE(report.find("cut 2"), std::string::npos) << report;
    EXPECT_EQ(console, report + "\n" + report + "\n");
    EXPECT_TRUE(fake.protocol.entries.empty());
}

// The 15 keys of a cut, in the order they go out.
const char* const kKeyNames[] = {"F5",      "Digit1", "Digit2", "Digit3", "Digit4",
                                 "Digit5",  "Digit6", "Digit7", "Digit8", "Enter",
                                 "F5Again", "VDown",  "VUp",    "F8",     "Camera"};

class FocusLostBefore : public KeyingStage, public testing::WithParamInterface<int> {
protected:
    int key() const { return GetParam(); }
};

// The second cut loses the focus just before one of its keys and does not get it back on the
// retry: that key and every later one stay unsent (but a held V is let go), and only the first
// cut is logged.
TEST_P(FocusLostBefore, NoFurtherKeyGoesOutAndOnlyCompleteCutsAreLogged) {
    const Strings first_cut = concat({kReleases, kCut1});
    const Strings& second = kCut2;
    std::size_t keys = 0, cut_at = 0;
    for (std::size_t i = 0; i < second.size(); ++i)
        if (second[i].rfind("key ", 0) == 0 && keys++ == static_cast<std::size_t>(key())) {
            cut_at = i - 1;  // the focus check right before that key
            break;
        }
    ASSERT_EQ(second[cut_at], "focus");
    const Strings before(second.begin(), second.begin() + static_cast<std::ptrdiff_t>(cut_at));
    const auto checks = std::count(first_cut.begin(), first_cut.end(), "focus") +
                        std::count(before.begin(), before.end(), "focus");
    fake.editor.focus_answers.assign(static_cast<std::size_t>(checks), true);
    fake.editor.focus_answers.insert(fake.editor.focus_answers.end(), {false, false});

    send();

    Strings stop{"focus", "pause 0.05", "focus"};
    // V is down by then: it is let go, or the system would repeat it into the other window.
    if (std::string(kKeyNames[key()]) == "VUp") stop.push_back("key {v up}");
    EXPECT_EQ(fake.protocol.entries, concat({first_cut, before, stop}));
    EXPECT_EQ(status, exit_status::transfer_failed);
    EXPECT_EQ(
        shown_kinds(),
        (Strings{"message: FOCUS_LOST_MSG",
                 "yes_no: Stopped after 1 of 3 cuts\nstopped in cut 2 (00:04:48:05)\n\nSTOPPED_LOG_MSG"}));
    EXPECT_EQ(read_file(log_path()), log_text("1", "01:00:00:00"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cwd.path()), {}), 1)
        << "the final log replaced the one in progress";
    ASSERT_FALSE(fake.progress.events.empty());
    EXPECT_EQ(fake.progress.events.back(), "close after 0 dialogs") << "the window goes before the first box";
}

INSTANTIATE_TEST_SUITE_P(CutKeying, FocusLostBefore, testing::Range(0, 15),
                         [](const testing::TestParamInfo<int>& row) { return kKeyNames[row.param]; });

TEST_F(CutKeying, ProgressCountsTheCutsAndClosesBeforeTheFinishDialog) {
    Catalogue catalogue(Texts{{"PROGRESS_MSG",
                               "Cut %(cut)s of %(count)s \u00b7 %(timecode)s \u00b7 camera "
                               "%(camera)s \u00b7 about %(left)s s left \u00b7 Esc stops"}});
    send();

    // The time left is what the pauses of the cuts still to come take, this one included.
    EXPECT_EQ(fake.progress.events, (Strings{"show Cut 1 of 3 \u00b7 01:00:00:00 \u00b7 camera 1 \u00b7 "
                                             "about 2 s left \u00b7 Esc stops | 0.00",
                                             "show Cut 2 of 3 \u00b7 00:04:48:05 \u00b7 camera 3 \u00b7 "
                                             "about 1 s left \u00b7 Esc stops | 0.33",
                                             "show Cut 3 of 3 \u00b7 01:02:03:12 \u00b7 camera 2 \u00b7 "
                                             "about 1 s left \u00b7 Esc stops | 0.66",
                                             "close after 0 dialogs"}));
}

TEST_F(CutKeying, ProgressOfALongShootEstimatesFromThePauses) {
    Catalogue catalogue(
        Texts{{"PROGRESS_MSG", "Cut %(cut)s of %(count)s, camera %(camera)s, %(left)s s left"}});
    cuts.clear();
    for (int i = 0; i < 40; ++i) {
        cuts.push_back({25 * i, i % 2 ? 2 : 1, p25});  // 00:00:ii:00
    }
    send();

    ASSERT_EQ(fake.progress.texts.size(), 40u);
    EXPECT_EQ(fake.progress.texts[11], "Cut 12 of 40, camera 2, 20 s left");
    EXPECT_EQ(fake.progress.texts[39], "Cut 40 of 40, camera 2, 1 s left");
}

TEST_F(CutKeying, AFailingProgressWindowDoesNotStopTheTransfer) {
    struct Broken : fakes::RecordingProgress {
        using RecordingProgress::RecordingProgress;
        int shows = 0;
        void show(const desktop::Progress&) override {
            ++shows;
            throw desktop::AutomationError("no window today");
        }
    } broken{fake.dialogs};
    desktop::Desktop seams = fake.view();
    EDIUS_SHOGUN transfer{{seams.dialogs, seams.editor, seams.keyboard, seams.pause, seams.listener,
                           seams.shell, seams.system, seams.clock, broken}};
    fakes::ConsoleCapture captured;
    transfer.EDIUS_send_tc_list(cuts, window);
    const std::string console = captured.take();

    EXPECT_EQ(broken.shows, 1) << "tried once, then left alone";
    EXPECT_NE(console.find("progress window: no window today\n"), std::string::npos) << console;
    EXPECT_EQ(read_file(log_path()), log_text("3", "01:00:00:00\n00:04:48:05\n01:02:03:12"));
}

// A pause that shows where its last moments begin and where it ends.
class MomentsPause : public desktop::Pause {
public:
    explicit MomentsPause(fakes::Protocol& protocol) : protocol_(protocol) {}
    void sleep(double) override { protocol_.add("sleep"); }
    void sleep_since(Moment, double) override { protocol_.add("pause ends"); }
    void sleep_since(Moment, double, double, const std::function<void()>& last) override {
        protocol_.add("last moments");
        last();
        protocol_.add("pause ends");
    }

private:
    fakes::Protocol& protocol_;
};

// The focus for a key is confirmed in the last moments of the pause before it, so that nothing
// lies between the end of a pause and the next key; only the stage's first key has no pause
// before it. The last key's pause is waited out before the stage ends.
TEST_F(CutKeying, EveryKeyButTheFirstGoesOutTheMomentItsPauseEnds) {
    MomentsPause pause{fake.protocol};
    desktop::Desktop seams = fake.view();
    EDIUS_SHOGUN transfer{{seams.dialogs, seams.editor, seams.keyboard, pause, seams.listener, seams.shell,
                           seams.system, seams.clock, seams.progress}};
    fakes::ConsoleCapture captured;
    transfer.EDIUS_send_tc_list(cuts, window);

    const Strings& entries = fake.protocol.entries;
    std::size_t keys = 0;
    std::ptrdiff_t moments_at = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == "last moments") moments_at = static_cast<std::ptrdiff_t>(i);
        if (entries[i].rfind("key ", 0) != 0) continue;
        if (keys++ == 0) {
            EXPECT_EQ(i, 1u);
            EXPECT_EQ(entries[0], "focus");
            continue;
        }
        ASSERT_EQ(entries[i - 1], "pause ends") << "before key " << keys << ", " << entries[i];
        ASSERT_GE(moments_at, 0);
        EXPECT_EQ(entries[static_cast<std::size_t>(moments_at) + 1], "focus") << "checked for key " << keys;
    }
    EXPECT_EQ(keys, 2u + 3u * 15);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "pause ends");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "focus"), 2 + 3 * 18)
        << "each separator checked too";
}

TEST_F(CutKeying, TheLogInProgressNamesEachCutOnceItsLastKeyIsOut) {
    Catalogue catalogue(Texts{{"Transfer in progress. These timecodes have reached EDIUS:", "In progress:"}});
    const std::filesystem::path in_progress =
        cwd.path() / "fcpxml_mc_cut_transfer_in_progress_1700000000.txt";
    // What the file holds when each camera key goes out, and during the pause after it.
    Strings at_camera_key, in_pause;
    bool after_camera = false;
    fake.protocol.observer = [&](const std::string& entry) {
        if (entry.rfind("key ^", 0) == 0) {
            at_camera_key.push_back(read_file(in_progress));
            after_camera = true;
        } else if (after_camera && entry == "pause 0.1") {
            in_pause.push_back(read_file(in_progress));
            after_camera = false;
        }
    };
    send();

    EXPECT_EQ(at_camera_key, (Strings{"In progress:\n\n", "In progress:\n\n01:00:00:00\n",
                                      "In progress:\n\n01:00:00:00\n00:04:48:05\n"}));
    EXPECT_EQ(in_pause,
              (Strings{"In progress:\n\n01:00:00:00\n", "In progress:\n\n01:00:00:00\n00:04:48:05\n",
                       "In progress:\n\n01:00:00:00\n00:04:48:05\n01:02:03:12\n"}));
    EXPECT_FALSE(std::filesystem::exists(in_progress)) << "replaced by the final log";
    EXPECT_EQ(read_file(log_path()), log_text("3", "01:00:00:00\n00:04:48:05\n01:02:03:12"));
}

TEST_F(CutKeying, WithNoLogAnywhereTheFinishBoxStillComesWithCountReasonAndStatus6) {
    Catalogue catalogue(Texts{{"NO_LOG_MSG", "Sent %(count)s, no log: %(reason)s"}});
    // A folder where the log should go: the file cannot replace it.
    std::filesystem::create_directory(log_path());
    send();

    EXPECT_EQ(fake.protocol.entries.size(), kReleases.size() + kCut1.size() + kCut2.size() + kCut3.size());
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const auto& box = fake.dialogs.shown[0];
    EXPECT_EQ(box.kind, "message");
    EXPECT_EQ(box.box.icon, desktop::Icon::error);
    EXPECT_EQ(box.box.title, "Finished");
    EXPECT_EQ(box.box.text.rfind("3 of 3 cuts\n\nSent 3, no log: cannot rename ", 0), 0u) << box.box.text;
    EXPECT_NE(box.box.text.find(text::path_utf8(log_path())), std::string::npos) << box.box.text;
    EXPECT_EQ(status, exit_status::transfer_failed);
    EXPECT_TRUE(std::filesystem::exists(cwd.path() / "fcpxml_mc_cut_transfer_in_progress_1700000000.txt"))
        << "the record in progress is all that is left, so it stays";
}

// The keys come from the cuts handed over, whatever the object's data model holds.
TEST_F(KeyingStage, TheCutsHandedOverAreKeyedWhateverTheDataModelHolds) {
    shogun.mc_angle_dict = AngleNumbers{{"Cam A", 1}};
    shogun.mc_clip_list = std::vector<AttributeRecord>{{{{"name", "Cam A"}, {"start", "0s"}}}};
    cuts = {{25, 2, p25}};  // 00:00:01:00
    send();

    EXPECT_EQ(fake.protocol.entries, concat({kReleases, kOneSecondOnCamera2}));
    EXPECT_EQ(read_file(log_path()), log_text("1", "00:00:01:00"));
}

// A later run goes on from a given cut: only the cuts from there on are keyed and logged, and the
// progress and a stop keep the numbers of the whole list.
TEST_F(KeyingStage, KeyingFromALaterCutSendsAndLogsOnlyTheRestOfTheList) {
    Catalogue catalogue(Texts{{"PROGRESS_MSG", "Cut %(cut)s of %(count)s"}});
    first = 1;
    send();

    EXPECT_EQ(fake.protocol.entries, concat({kReleases, kCut2, kCut3}));
    std::string header = log_text("2", "");
    header.insert(header.size() - 2, "\nThis run continued a stopped transfer from cut 2 (00:04:48:05).");
    EXPECT_EQ(read_file(log_path()), header + "00:04:48:05\n01:02:03:12");
    EXPECT_EQ(fake.progress.texts, (Strings{"Cut 2 of 3", "Cut 3 of 3"}));
    EXPECT_EQ(shown_kinds(), Strings{"yes_no: 3 of 3 cuts\n\nFINISHED_MSG"}) << "counted over the whole list";
    EXPECT_EQ(status, std::nullopt);
}

TEST_F(KeyingStage, KeyingFromTheEndOfTheListSendsNothingAndLogsNone) {
    first = cuts.size();
    send();

    EXPECT_TRUE(fake.protocol.entries.empty());
    EXPECT_EQ(shown_kinds(), Strings{"yes_no: 3 of 3 cuts\n\nFINISHED_MSG"});
    EXPECT_EQ(read_file(log_path()), log_text("0", ""));
}

// A shell that cannot open anything, as without xdg-open or when ShellExecuteW fails.
class FailingShell : public desktop::Shell {
public:
    void open(const std::filesystem::path&) override {
        throw desktop::AutomationError("xdg-open: not found");
    }
};

TEST_F(KeyingStage, ALogTheShellCannotOpenIsNamedWithItsPathAndEndsWithStatus6) {
    Catalogue catalogue(Texts{{"LOG_NOT_OPENED_MSG", "Not opened (%(reason)s), open %(path)s yourself"}});
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "plain");
        DebugMode mode(debug);
        FailingShell shell;
        fakes::FakeDesktop desktop;
        desktop.dialogs.yes_no_answers = {true};
        desktop::Desktop seams = desktop.view();
        EDIUS_SHOGUN transfer{{seams.dialogs, seams.editor, seams.keyboard, seams.pause, seams.listener,
                               shell, seams.system, seams.clock, seams.progress}};
        window = desktop.editor.window;
        status.reset();
        send(&transfer);

        EXPECT_EQ(status, exit_status::transfer_failed);
        ASSERT_EQ(desktop.dialogs.shown.size(), 2u);
        EXPECT_EQ(desktop.dialogs.shown[0].kind, "yes_no");
        const auto& box = desktop.dialogs.shown[1].box;
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.icon, desktop::Icon::error);
        const std::string told =
            "Not opened (xdg-open: not found), open " + text::path_utf8(log_path()) + " yourself";
        if (debug)
            EXPECT_EQ(box.text.rfind(told + "\n\nTraceback: ", 0), 0u) << box.text;
        else
            EXPECT_EQ(box.text, told);
        EXPECT_EQ(read_file(log_path()), log_text("3", "01:00:00:00\n00:04:48:05\n01:02:03:12"))
            << "the log is there to open";
    }
}

// A catalogue text of the keying that does not fit its values: the box names the key, and the
// transfer ends with status 6 whether it broke before the first key or after the last.
struct BrokenText {
    const char* name;
    const char* key;
    bool keyed;     ///< whether the cuts went out before the text was needed
    Strings boxes;  ///< what the dialogs showed, after the box about the text
};

void PrintTo(const BrokenText& row, std::ostream* out) {
    *out << row.key;
}

class BrokenKeyingText : public KeyingStage, public testing::WithParamInterface<BrokenText> {};

TEST_P(BrokenKeyingText, IsNamedAndEndsWithStatus6) {
    const BrokenText& row = GetParam();
    Catalogue catalogue(
        Texts{{row.key, "%(count)s of %(nothing)s"}, {"CATALOGUE_TEXT_MSG", "Broken %(key)s: %(problem)s"}});
    send();

    EXPECT_EQ(status, exit_status::transfer_failed);
    EXPECT_EQ(fake.protocol.entries.size(),
              row.keyed ? kReleases.size() + kCut1.size() + kCut2.size() + kCut3.size() : 0u);
    Strings boxes{std::string("message: Broken ") + row.key + ": no value named \"nothing\""};
    boxes.insert(boxes.end(), row.boxes.begin(), row.boxes.end());
    EXPECT_EQ(shown_kinds(), boxes);
}

INSTANTIATE_TEST_SUITE_P(
    CutKeying, BrokenKeyingText,
    testing::Values(
        BrokenText{"Progress",
                   "PROGRESS_MSG",
                   false,
                   {"yes_no: Stopped after 0 of 3 cuts\nstopped in cut 1 (01:00:00:00)\n\nSTOPPED_LOG_MSG"}},
        BrokenText{"Finish", "FINISHED_MSG", true, {}}),
    [](const testing::TestParamInfo<BrokenText>& row) { return row.param.name; });

}  // namespace
}  // namespace zelvane
