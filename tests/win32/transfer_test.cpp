// The real transfer stages (EDIUS_get_app, EDIUS_send_tc_list) with the Win32 backends against
// the rehearsal editor; only the dialogs are scripted. Every check is on what the editor recorded.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Zelvane/transfer/edius_shogun.h"
#include "desktop/win32/editor_automation.h"
#include "desktop/win32/key_listener.h"
#include "desktop/win32/keyboard.h"
#include "desktop/win32/progress_window.h"
#include "desktop/win32/system_info.h"
#include "desktop/win32/wide_text.h"
#include "rehearsal_process.h"
#include "support/bound_catalogue.h"
#include "support/fake_desktop.h"
#include "support/keying_protocol.h"
#include "support/rehearsal_record.h"
#include "support/three_cuts.h"

namespace {

using namespace std::chrono_literals;

using rehearsal_tests::cut_keys;
using rehearsal_tests::key_tap;
using rehearsal_tests::kPausesBeforeFirstCut;
using rehearsal_tests::kPausesPerCut;

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The last few entries, for failure messages: the lists are too long for GoogleTest to show whole.
std::string tail(const std::vector<std::string>& lines) {
    std::string text = std::to_string(lines.size()) + " lines, ending";
    for (std::size_t i = lines.size() > 6 ? lines.size() - 6 : 0; i < lines.size(); ++i)
        text += " | " + lines[i];
    return text;
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The user clicks `other` once the editor has what was sent so far: the keys already handed to
// SendInput reach the window that is in front when Windows delivers them, which under load can
// come after the pause.
void take_focus_once_received(wine_tests::RecordedEditor& editor, wine_tests::RecordedEditor& other,
                              const std::vector<std::string>& keys_so_far) {
    editor.wait_for(
        [&](const auto& events) {
            return rehearsal_tests::starting_with(events, "key ").size() >= keys_so_far.size();
        },
        3s);
    other.bring_to_front();
}

class Transfer : public ::testing::Test {
protected:
    Transfer() { zelvane::_edius_tc = &transfer_; }
    ~Transfer() override {
        listener_.stop();
        zelvane::_edius_tc = nullptr;
    }

    // Wine keeps a program's menus to itself, so the editor whose mode menu is read runs here.
    wine_tests::InProcessEditor& start_editor(const char* mode) {
        editor_ =
            std::make_unique<wine_tests::InProcessEditor>(folder_.path(), wine_tests::EditorOptions{mode});
        return *editor_;
    }

    // Keys the reader's cuts of the three-cut fixture into the attached window, as the program
    // does; the exit status when it ends by a QuietStop.
    std::optional<int> send() {
        try {
            transfer_.EDIUS_send_tc_list(rehearsal_tests::kThreeCuts, window_);
        } catch (const zelvane::QuietStop& stop) {
            return stop.status;
        }
        return std::nullopt;
    }

    std::vector<std::string> shown_texts(const std::string& kind) const {
        std::vector<std::string> texts;
        for (const auto& shown : dialogs_.shown)
            if (shown.kind == kind) texts.push_back(shown.box.text);
        return texts;
    }

    // The one log file of the transfer in the working directory.
    std::string log_text() const {
        std::vector<std::filesystem::path> logs;
        for (const auto& entry : std::filesystem::directory_iterator(working_dir_.path()))
            if (entry.path().filename().string().rfind("fcpxml_mc_cut_transfer_log_", 0) == 0)
                logs.push_back(entry.path());
        return logs.size() == 1 ? read_file(logs.front()) : "(" + std::to_string(logs.size()) + " log files)";
    }

    wine_tests::TempFolder folder_;
    fakes::TempWorkingDir working_dir_;
    std::unique_ptr<wine_tests::InProcessEditor> editor_;
    fakes::ScriptedDialogs dialogs_;
    desktop::win32::Win32EditorAutomation automation_;
    desktop::win32::Win32Keyboard keyboard_;
    rehearsal_tests::ActingPause pause_;
    desktop::win32::Win32KeyListener listener_;
    fakes::FakeShell shell_;
    desktop::win32::Win32SystemInfo system_;
    desktop::SystemClock clock_;
    desktop::win32::Win32ProgressWindow progress_;
    zelvane::EDIUS_SHOGUN transfer_{
        {dialogs_, automation_, keyboard_, pause_, listener_, shell_, system_, clock_, progress_}};
    desktop::WindowHandle window_{};
};

class TransferInMode : public Transfer, public ::testing::WithParamInterface<const char*> {};

TEST_P(TransferInMode, ClicksTheModesControlThenKeysEveryCutInProtocolOrder) {
    const bool single = std::string(GetParam()) == "single";
    wine_tests::InProcessEditor& editor = start_editor(GetParam());

    window_ = transfer_.EDIUS_get_app();
    EXPECT_EQ(send(), std::nullopt);

    std::vector<std::string> expected_keys;
    for (std::size_t cut = 0; cut < rehearsal_tests::kThreeCuts.size(); ++cut)
        append(expected_keys, cut_keys(cut));
    const auto events = editor.wait_for([&](const auto& e) {
        return rehearsal_tests::starting_with(e, "key ").size() >= expected_keys.size();
    });
    EXPECT_EQ(rehearsal_tests::starting_with(events, "key "), expected_keys);

    // The mode's control is clicked once, before the first key.
    EXPECT_EQ(rehearsal_tests::starting_with(events, "click "),
              std::vector<std::string>{single ? "click Button2" : "click CtsGuiClass.Halview"});
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[1].rfind("click ", 0), 0u) << "the click comes right after the editor has started";

    EXPECT_EQ(rehearsal_tests::starting_with(events, "cut "),
              (std::vector<std::string>{"cut 00:00:00:00 1", "cut 00:04:48:05 2", "cut 01:00:01:00 3"}));
    EXPECT_EQ(log_text(),
              "App did send the following list of timecodes (count: 3) to EDIUS:\r\n\r\n"
              "00:00:00:00\r\n00:04:48:05\r\n01:00:01:00");
    EXPECT_TRUE(shown_texts("message").empty()) << "no error box";
}

INSTANTIATE_TEST_SUITE_P(Modes, TransferInMode, ::testing::Values("single", "dual"));

TEST_F(Transfer, EscSentWithSendInputStopsBeforeTheNextCut) {
    wine_tests::InProcessEditor& editor = start_editor("single");
    listener_.start(zelvane::on_press);
    window_ = transfer_.EDIUS_get_app();
    // Esc right after the first cut's last key, the way a user's would come.
    pause_.after = [&](int count) {
        // Counted from the first cut on.
        if ((count -= kPausesBeforeFirstCut) <= 0) return;
        if (count != kPausesPerCut) return;
        keyboard_.send("{ESC}");
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!transfer_.stopp && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
    };

    EXPECT_EQ(send(), std::nullopt);

    EXPECT_TRUE(transfer_.stopp) << "the hook heard the Esc";
    std::vector<std::string> expected_keys = cut_keys(0);
    append(expected_keys, key_tap("Escape"));
    const auto events = editor.wait_for(
        [&](const auto& e) {
            return rehearsal_tests::starting_with(e, "key ").size() >= expected_keys.size();
        },
        3s);
    EXPECT_EQ(rehearsal_tests::starting_with(events, "key "), expected_keys)
        << "the cut in progress is completed, the next one not begun";
    EXPECT_EQ(shown_texts("message"), std::vector<std::string>{"You click ESC, exit now."});
    EXPECT_EQ(log_text(),
              "App did send the following list of timecodes (count: 1) to EDIUS:\r\n\r\n00:00:00:00");
}

TEST_F(Transfer, AnotherWindowTakingTheFocusStopsEveryFurtherKey) {
    wine_tests::InProcessEditor& editor = start_editor("single");
    wine_tests::RehearsalEditor other(folder_.path(), {"single", "Other program"});
    window_ = transfer_.EDIUS_get_app();
    // The user clicks another program after the second digit of the second cut.
    constexpr int keys_of_second_cut = 3;  // F5 and two digits
    std::vector<std::string> expected_keys = cut_keys(0);
    append(expected_keys, cut_keys(1, keys_of_second_cut));
    pause_.after = [&](int count) {
        // Counted from the first cut on.
        if ((count -= kPausesBeforeFirstCut) <= 0) return;
        if (count == kPausesPerCut + keys_of_second_cut)
            take_focus_once_received(editor, other, expected_keys);
    };

    EXPECT_EQ(send(), zelvane::exit_status::transfer_failed);

    EXPECT_EQ(editor.keys(), expected_keys) << tail(editor.keys()) << "\nexpected " << tail(expected_keys);
    EXPECT_TRUE(other.keys().empty()) << "nothing was typed into the other program: " << tail(other.keys());
    EXPECT_EQ(GetForegroundWindow(), other.window()) << "the focus stays where the user put it";
    EXPECT_EQ(shown_texts("message"), std::vector<std::string>{"FOCUS_LOST_MSG"});
    EXPECT_EQ(shown_texts("yes_no"),
              std::vector<std::string>{
                  "Stopped after 1 of 3 cuts\nstopped in cut 2 (00:04:48:05)\n\nSTOPPED_LOG_MSG"});
    EXPECT_EQ(log_text(),
              "App did send the following list of timecodes (count: 1) to EDIUS:\r\n\r\n00:00:00:00")
        << "only the cut whose keys all went out is logged";
}

class FocusTakenAfterTheLastDigit : public Transfer, public ::testing::WithParamInterface<int> {};

// The user clicks another program in the pause before one of the second cut's keys after its
// last digit: that key and every later one go nowhere.
TEST_P(FocusTakenAfterTheLastDigit, NoFurtherKeyGoesOutAnywhere) {
    const int position = GetParam();
    wine_tests::InProcessEditor& editor = start_editor("single");
    wine_tests::RehearsalEditor other(folder_.path(), {"single", "Other program"});
    window_ = transfer_.EDIUS_get_app();
    std::vector<std::string> expected_keys = cut_keys(0);
    append(expected_keys, cut_keys(1, position));
    pause_.after = [&](int count) {
        // Counted from the first cut on.
        if ((count -= kPausesBeforeFirstCut) <= 0) return;
        if (count == kPausesPerCut + position) take_focus_once_received(editor, other, expected_keys);
    };

    EXPECT_EQ(send(), zelvane::exit_status::transfer_failed);

    EXPECT_EQ(editor.keys(), expected_keys) << tail(editor.keys()) << "\nexpected " << tail(expected_keys);
    // V, down when the focus went, is let go; a release types nothing.
    const std::vector<std::string> other_keys =
        position == 12 ? std::vector<std::string>{"key v up ctrl=0"} : std::vector<std::string>{};
    EXPECT_EQ(other.keys(), other_keys) << "nothing was typed into the other program: " << tail(other.keys());
    EXPECT_EQ(GetForegroundWindow(), other.window());
    EXPECT_EQ(shown_texts("yes_no"),
              std::vector<std::string>{
                  "Stopped after 1 of 3 cuts\nstopped in cut 2 (00:04:48:05)\n\nSTOPPED_LOG_MSG"});
    EXPECT_EQ(log_text(),
              "App did send the following list of timecodes (count: 1) to EDIUS:\r\n\r\n00:00:00:00");
}

// Enter, V's release and the camera chord.
INSTANTIATE_TEST_SUITE_P(Keys, FocusTakenAfterTheLastDigit, ::testing::Values(9, 12, 14),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return row.param == 9 ? "Enter" : row.param == 12 ? "VUp" : "Camera";
                         });

// The progress window is up while the cuts are keyed, counts them, and never takes the focus
// from the editor; it is gone before the finish dialog.
TEST_F(Transfer, TheProgressWindowCountsTheCutsAndNeverTakesTheFocus) {
    fakes::BoundCatalogue catalogue{
        {{"PROGRESS_MSG", "Cut %(cut)s of %(count)s, %(timecode)s, camera %(camera)s, %(left)s s left"}}};
    wine_tests::InProcessEditor& editor = start_editor("single");
    window_ = transfer_.EDIUS_get_app();
    std::vector<std::string> first_pause_of_cut;
    int unfocused = 0, without_window = 0;
    pause_.after = [&](int count) {
        // Counted from the first cut on.
        if ((count -= kPausesBeforeFirstCut) <= 0) return;
        if (GetForegroundWindow() != editor.window()) ++unfocused;
        HWND window = static_cast<HWND>(progress_.window());
        if (!window || !IsWindowVisible(window)) {
            ++without_window;
            return;
        }
        if (count % kPausesPerCut == 1) {
            wchar_t text[256] = L"";
            GetWindowTextW(window, text, 256);
            first_pause_of_cut.push_back(desktop::win32::narrow(text));
        }
    };

    EXPECT_EQ(send(), std::nullopt);

    EXPECT_EQ(unfocused, 0) << "pauses after which the editor was not the foreground window";
    EXPECT_EQ(without_window, 0) << "pauses after which the progress window was not on the screen";
    EXPECT_EQ(first_pause_of_cut, (std::vector<std::string>{"Cut 1 of 3, 00:00:00:00, camera 1, 2 s left",
                                                            "Cut 2 of 3, 00:04:48:05, camera 2, 1 s left",
                                                            "Cut 3 of 3, 01:00:01:00, camera 3, 1 s left"}));
    EXPECT_EQ(progress_.window(), nullptr) << "closed before the finish dialog";
    EXPECT_EQ(FindWindowW(desktop::win32::progress_window_class, nullptr), nullptr);
}

TEST(Win32ProgressWindow, ShowsItsTextWithoutEverTakingTheForeground) {
    wine_tests::TempFolder folder;
    wine_tests::RehearsalEditor editor(folder.path(), {"single", "EDIUS"});
    editor.bring_to_front();
    desktop::win32::Win32ProgressWindow progress;

    progress.show({"Cut 1 of 2 \u00b7 10:00:00:00", 0});
    HWND window = static_cast<HWND>(progress.window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowW(desktop::win32::progress_window_class, nullptr), window);
    const LONG_PTR styles = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_EQ(styles & WS_EX_NOACTIVATE, WS_EX_NOACTIVATE);
    EXPECT_EQ(styles & WS_EX_TOPMOST, WS_EX_TOPMOST);
    EXPECT_EQ(styles & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT work{}, placed{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(window, &placed);
    EXPECT_GT(placed.left, (work.left + work.right) / 2) << "in the right half";
    EXPECT_GT(placed.top, (work.top + work.bottom) / 2) << "in the bottom half";
    EXPECT_LE(placed.right, work.right);
    EXPECT_LE(placed.bottom, work.bottom);

    progress.show({"Cut 2 of 2 \u00b7 10:00:04:00", 0.5});
    EXPECT_EQ(progress.window(), window) << "the same window, repainted";
    wchar_t text[128] = L"";
    GetWindowTextW(window, text, 128);
    EXPECT_EQ(desktop::win32::narrow(text), "Cut 2 of 2 \u00b7 10:00:04:00");
    // A click on it does not activate it either.
    EXPECT_EQ(SendMessageW(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(window),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(GetForegroundWindow(), editor.window()) << "the editor keeps the foreground";
    EXPECT_TRUE(editor.keys().empty());

    progress.close();
    EXPECT_EQ(progress.window(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    progress.close();  // closing twice does nothing
}

}  // namespace
