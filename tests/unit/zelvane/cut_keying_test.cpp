// The transfer loop against the fakes: the exact key-and-pause protocol, the Esc stop, the checks
// made before the first key, a lost focus, and the log that each path leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Zelvane/edius_shogun.h"
#include "Zelvane/globals.h"
#include "support/fake_desktop.h"

namespace zelvane {
namespace {

using Strings = std::vector<std::string>;

// What the editor side receives for one cut, written out from the timecode text and the camera.
Strings expected_cut(const std::string& tc, int camera) {
    Strings p{"focus", "key {F5}", "pause 0.1"};
    for (char c : tc) {
        p.push_back("focus");
        if (c >= '0' && c <= '9') {
            p.push_back(std::string("key {VK_NUMPAD") + c + "}");
            p.push_back("pause 0.02");
        }
    }
    const Strings rest{"key {VK_RETURN}",
                       "pause 0.1",
                       "key {F5}",
                       "pause 0.1",
                       "key {v down}",
                       "pause 0.02",
                       "key {v up}",
                       "pause 0.02",
                       "key {F8}",
                       "pause 0.1",
                       "key ^{VK_NUMPAD" + std::to_string(camera) + "}",
                       "pause 0.1"};
    p.insert(p.end(), rest.begin(), rest.end());
    return p;
}

Strings concat(std::initializer_list<Strings> parts) {
    Strings all;
    for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

AttributeRecord cut(const std::string& name, const std::string& start) {
    return {{{"name", name}, {"offset", "0/1s"}, {"start", start}, {"duration", "100/25s"}}};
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

struct DebugMode {
    explicit DebugMode(bool on) : previous(DEBUG) { DEBUG = on; }
    ~DebugMode() { DEBUG = previous; }
    bool previous;
};

class CutKeying : public testing::Test {
protected:
    fakes::TempWorkingDir cwd;
    fakes::FakeDesktop fake;
    EDIUS_SHOGUN shogun{fake.view()};
    // Three cuts at 25 frames per second; the timecodes are worked out by hand.
    const Strings timecodes{"01:00:00:00", "00:04:48:05", "01:02:03:12"};
    const std::vector<int> cameras{1, 3, 2};

    void SetUp() override {
        shogun.num = 100;
        shogun.den = 2500;
        shogun.mc_angle_dict = AngleNumbers{{"Cam A", 1}, {"Cam B", 2}, {"Cam C", 3}, {"Cam J", 10}};
        shogun.mc_clip_list =
            std::vector{cut("Cam A", "90000/25s"), cut("Cam C", "7205/25s"), cut("Cam B", "3723480/1000s")};
        shogun.canopusedius = fake.editor.window;
    }

    // Runs the stage with the console captured.
    std::string send() {
        testing::internal::CaptureStdout();
        shogun.EDIUS_send_tc_list();
        return testing::internal::GetCapturedStdout();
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

TEST_F(CutKeying, KeysEveryCutThenLogsAndFinishes) {
    const std::string console = send();

    EXPECT_EQ(fake.protocol.entries,
              concat({expected_cut(timecodes[0], cameras[0]), expected_cut(timecodes[1], cameras[1]),
                      expected_cut(timecodes[2], cameras[2])}));
    EXPECT_EQ(read_file(log_path()), log_text("3", "01:00:00:00\n00:04:48:05\n01:02:03:12"));
    EXPECT_EQ(shown_kinds(), Strings{"yes_no: FINISHED_MSG"});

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
    ASSERT_EQ(shown_kinds(), (Strings{"message: You click ESC, exit now.", "yes_no: FINISHED_MSG"}));
    EXPECT_EQ(fake.dialogs.shown[0].box.title, "Finished");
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

    EXPECT_EQ(fake.protocol.entries, expected_cut(timecodes[0], cameras[0]));
    EXPECT_EQ(shown_kinds(), (Strings{"message: You click ESC, exit now.", "yes_no: FINISHED_MSG"}));
    EXPECT_EQ(read_file(log_path()), log_text("1", "01:00:00:00"));
    EXPECT_NE(console.find("### USER EXIT\n"), std::string::npos);
    EXPECT_NE(console.find("self.stopp True\n"), std::string::npos);
}

TEST_F(CutKeying, AnEmptyCutListSendsNothingAndLogsNone) {
    shogun.mc_clip_list.emplace();
    send();

    EXPECT_TRUE(fake.protocol.entries.empty());
    EXPECT_EQ(shown_kinds(), Strings{"yes_no: FINISHED_MSG"});
    EXPECT_EQ(read_file(log_path()), log_text("0", ""));
}

struct BadCase {
    const char* what;
    std::function<void(EDIUS_SHOGUN&)> spoil;
};

class BadCutList : public CutKeying, public testing::WithParamInterface<BadCase> {};

// Each fault sits after a good cut, so keying before checking would already have sent keys.
TEST_P(BadCutList, SendsNoKeyAndWritesNoLog) {
    GetParam().spoil(shogun);
    const std::string console = send();

    EXPECT_TRUE(fake.protocol.entries.empty());
    ASSERT_EQ(shown_kinds(), Strings{"message: Error occured"});
    EXPECT_EQ(fake.dialogs.shown[0].box.title, "Error");
    EXPECT_EQ(fake.dialogs.shown[0].box.icon, desktop::Icon::error);
    EXPECT_EQ(console, "Error occured\n");
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

void second_cut(EDIUS_SHOGUN& s, const std::string& name, const std::string& start) {
    (*s.mc_clip_list)[1] = cut(name, start);
}

INSTANTIATE_TEST_SUITE_P(
    CutKeying, BadCutList,
    testing::Values(BadCase{"CameraTen", [](EDIUS_SHOGUN& s) { second_cut(s, "Cam J", "7205/25s"); }},
                    BadCase{"UnknownAngle", [](EDIUS_SHOGUN& s) { second_cut(s, "Cam Z", "7205/25s"); }},
                    BadCase{"StartWithTwoSlashes", [](EDIUS_SHOGUN& s) { second_cut(s, "Cam A", "6/4/9s"); }},
                    BadCase{"StartNotANumber", [](EDIUS_SHOGUN& s) { second_cut(s, "Cam A", "abc/25s"); }},
                    BadCase{"StartZeroDenominator", [](EDIUS_SHOGUN& s) { second_cut(s, "Cam A", "25/0s"); }},
                    BadCase{"StartNegative", [](EDIUS_SHOGUN& s) { second_cut(s, "Cam A", "-25/25s"); }},
                    BadCase{"NoStart",
                            [](EDIUS_SHOGUN& s) {
                                (*s.mc_clip_list)[1] = {{{"name", "Cam A"}}};
                            }},
                    BadCase{"NoName",
                            [](EDIUS_SHOGUN& s) {
                                (*s.mc_clip_list)[1] = {{{"start", "7205/25s"}}};
                            }},
                    BadCase{"NoFrameDuration", [](EDIUS_SHOGUN& s) { s.num.reset(); }},
                    BadCase{"ZeroFrameNumerator", [](EDIUS_SHOGUN& s) { s.num = 0; }},
                    BadCase{"NoCutList", [](EDIUS_SHOGUN& s) { s.mc_clip_list.reset(); }},
                    BadCase{"NoAngleNumbering", [](EDIUS_SHOGUN& s) { s.mc_angle_dict.reset(); }},
                    BadCase{"NoEditorWindow", [](EDIUS_SHOGUN& s) { s.canopusedius.reset(); }}),
    [](const testing::TestParamInfo<BadCase>& row) { return row.param.what; });

TEST_F(CutKeying, InDebugModeTheBoxShowsTheFullReport) {
    DebugMode debug(true);
    second_cut(shogun, "Cam J", "7205/25s");
    const std::string console = send();

    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const std::string report = fake.dialogs.shown[0].box.text;
    EXPECT_EQ(report.rfind("Traceback: ", 0), 0u) << report;
    EXPECT_NE(report.find("cut 2"), std::string::npos) << report;
    EXPECT_EQ(console, report + "\n" + report + "\n");
    EXPECT_TRUE(fake.protocol.entries.empty());
}

TEST_F(CutKeying, LostFocusStopsTheKeysAndLogsTheCompleteCuts) {
    // The first cut keeps the focus (one check before F5, one per character), the second loses it
    // after its first digit and does not get it back on the retry.
    fake.editor.focus_answers.assign(1 + timecodes[0].size(), true);
    for (bool answer : {true, true, false, false}) fake.editor.focus_answers.push_back(answer);
    send();

    const Strings interrupted{"focus",      "key {F5}", "pause 0.1",  "focus", "key {VK_NUMPAD0}",
                              "pause 0.02", "focus",    "pause 0.05", "focus"};
    EXPECT_EQ(fake.protocol.entries, concat({expected_cut(timecodes[0], cameras[0]), interrupted}));
    EXPECT_EQ(shown_kinds(), (Strings{"message: Error occured", "yes_no: FINISHED_MSG"}));
    EXPECT_EQ(read_file(log_path()), log_text("1", "01:00:00:00"));
}

TEST_F(CutKeying, ALogThatCannotBeWrittenIsAFailure) {
    std::filesystem::create_directory(log_path());
    send();

    EXPECT_EQ(fake.protocol.entries.size(), 3 * expected_cut(timecodes[0], cameras[0]).size());
    EXPECT_EQ(shown_kinds(), Strings{"message: Error occured"});
}

}  // namespace
}  // namespace zelvane
