// Attaching to the editor, the viewer-mode click, its failures, and the focus check.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Zelvane/transfer/edius_shogun.h"
#include "support/console_capture.h"
#include "support/fake_desktop.h"

namespace zelvane {
namespace {

using Attach = fakes::FakeEditor::Attach;
using Menu = fakes::FakeEditor::Menu;
using Strings = std::vector<std::string>;

const std::pair<std::string, std::string> kEditorWindow{"EDIUS", "Canopus.Edius.1"};

class EditorConnection : public testing::Test {
protected:
    fakes::FakeDesktop fake;
    // Declared after fake so that fake is built first; shogun is constructed from fake.view() and
    // would otherwise read an unbuilt desktop.
    EDIUS_SHOGUN shogun{fake.view()};

    // Runs the stage and returns the status of the quiet stop it ended with (-1 for none).
    int get_app_status() {
        // A normal return gives -1, a QuietStop gives its status, and any other exception passes
        // through to the test, as ElementAmbiguous does further down.
        try {
            shogun.EDIUS_get_app();
        } catch (const QuietStop& stop) {
            return stop.status;
        }
        return -1;
    }

    // ASSERT_EQ inside a void helper ends only this helper, not the test, so the calling test goes
    // on with its own checks after a count mismatch.
    void expect_one_error_box(const std::string& text) {
        ASSERT_EQ(fake.dialogs.shown.size(), 1u);
        const auto& shown = fake.dialogs.shown[0];
        EXPECT_EQ(shown.kind, "message");
        EXPECT_EQ(shown.box.text, text);
        EXPECT_EQ(shown.box.title, "Error");
        EXPECT_EQ(shown.box.icon, desktop::Icon::error);
        EXPECT_EQ(shown.box.buttons, desktop::Buttons::ok);
    }
};

// One row per menu state: the checked state the fake menu reports, the console line expected for
// it, and the control expected to be clicked.
struct ModeCase {
    Menu menu;
    const char* console;
    const char* control;
};

class ViewerMode : public EditorConnection, public testing::WithParamInterface<ModeCase> {};

// The menu path read is the same for both modes; only the reported check state decides which
// control gets the single recorded click.
TEST_P(ViewerMode, ClicksTheControlOfTheCheckedMode) {
    fake.editor.menu_result = GetParam().menu;
    fakes::ConsoleCapture captured;
    const desktop::WindowHandle window = shogun.EDIUS_get_app();
    const std::string console = captured.take();

    // Exactly one attach, made with kEditorWindow, and no retry.
    EXPECT_EQ(fake.editor.attach_calls, (std::vector{kEditorWindow}));
    EXPECT_EQ(window, fake.editor.window);
    // The handle is kept in canopusedius as well as returned, and both must equal the fake
    // editor's window.
    ASSERT_TRUE(shogun.canopusedius.has_value());
    EXPECT_EQ(*shogun.canopusedius, fake.editor.window);
    EXPECT_EQ(fake.editor.menu_paths, Strings{"#2 -> $55302"});
    EXPECT_EQ(fake.protocol.entries, Strings{std::string("click ") + GetParam().control});
    // The mode line is the only console output on success, and no dialog is shown.
    EXPECT_EQ(console, std::string(GetParam().console) + "\n");
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(EditorConnection, ViewerMode,
                         testing::Values(ModeCase{Menu::checked, "single mode, 6", "Button2"},
                                         ModeCase{Menu::unchecked, "dual mode, 11", "CtsGuiClass.Halview"}));

// what names the generated test, and status is the code the QuietStop must carry.
struct FailureCase {
    const char* what;
    Attach attach;
    Menu menu;
    const char* window_title;
    int status;
};

class ConnectionFailure : public EditorConnection, public testing::WithParamInterface<FailureCase> {};

// All four failures print the same text to the console and in one error box, and nothing reaches
// the protocol, so no click, focus or key happens before the stop.
TEST_P(ConnectionFailure, ShowsTheOpenEditorBoxAndStopsWithItsStatus) {
    fake.editor.attach_result = GetParam().attach;
    fake.editor.menu_result = GetParam().menu;
    fake.editor.window_title = GetParam().window_title;
    fakes::ConsoleCapture captured;
    const int status = get_app_status();
    const std::string console = captured.take();

    EXPECT_EQ(status, GetParam().status);
    expect_one_error_box("please open EDIUS and prepare the project");
    EXPECT_EQ(console, "please open EDIUS and prepare the project\n");
    EXPECT_TRUE(fake.protocol.entries.empty()) << "nothing clicked, focused or sent";
    // Attaching is tried exactly once even when the window is found but its title is rejected.
    EXPECT_EQ(fake.editor.attach_calls, (std::vector{kEditorWindow}));
}

// Statuses: 1 when the editor is absent or has the wrong title, 2 for a rejected menu path, 3 for
// a missing menu item.
INSTANTIATE_TEST_SUITE_P(
    EditorConnection, ConnectionFailure,
    testing::Values(FailureCase{"NotRunning", Attach::not_found, Menu::checked, "EDIUS", 1},
                    // Only the bare title matches; a project name after it is another window.
                    FailureCase{"TitleWithProject", Attach::found, Menu::checked, "EDIUS - project", 1},
                    FailureCase{"MenuPathRejected", Attach::found, Menu::invalid_path, "EDIUS", 2},
                    FailureCase{"MenuItemMissing", Attach::found, Menu::not_found, "EDIUS", 3}),
    [](const testing::TestParamInfo<FailureCase>& row) { return row.param.what; });

// Unlike the other attach results, ambiguity is not turned into a QuietStop with a box; the
// exception leaves EDIUS_get_app for the caller to handle.
TEST_F(EditorConnection, AmbiguousWindowsAreLeftToTheRun) {
    fake.editor.attach_result = Attach::ambiguous;
    EXPECT_THROW(shogun.EDIUS_get_app(), desktop::ElementAmbiguous);
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(EditorConnection, AMenuReadFailureShowsItsReasonAndStopsAsAMissingItem) {
    // Any failure of the read (here the menu call itself) ends the run with a message, never as a success.
    fake.editor.menu_result = Menu::read_fails;
    fakes::ConsoleCapture captured;
    const int status = get_app_status();
    const std::string console = captured.take();

    // The status is the missing-item one even though the cause here is a failed read.
    EXPECT_EQ(status, exit_status::menu_item_not_found);
    // The reason from the failed call is set into the middle of the message verbatim.
    const std::string text =
        "The viewer mode of EDIUS cannot be read: GetMenuItemCount failed. Please close any open menu or "
        "dialog of EDIUS and start this tool again.";
    expect_one_error_box(text);
    EXPECT_EQ(console, text + "\n");
    EXPECT_TRUE(fake.protocol.entries.empty()) << "nothing clicked, focused or sent";
}

// controls lists the controls the fake editor offers. An empty click_failure means a click on a
// present control succeeds. reason is the text expected inside the message.
struct ClickFailureCase {
    const char* what;
    Menu menu;
    Strings controls;
    std::string click_failure;
    const char* console;
    const char* reason;
};

class ClickFailure : public EditorConnection, public testing::WithParamInterface<ClickFailureCase> {};

TEST_P(ClickFailure, ShowsItsReasonAndStopsTheStart) {
    fake.editor.menu_result = GetParam().menu;
    fake.editor.controls = GetParam().controls;
    fake.editor.click_failure = GetParam().click_failure;
    fakes::ConsoleCapture captured;
    const int status = get_app_status();
    const std::string console = captured.take();

    // The console gets the mode line before the error text, so the mode is read and printed before
    // the click is tried.
    EXPECT_EQ(status, exit_status::startup_failed);
    const std::string text = std::string("The viewer control of EDIUS cannot be clicked: ") +
                             GetParam().reason +
                             ". Please check that EDIUS shows its main window and start this tool again.";
    expect_one_error_box(text);
    EXPECT_EQ(console, std::string(GetParam().console) + "\n" + text + "\n");
    // A refused or impossible click leaves no protocol entry.
    EXPECT_TRUE(fake.protocol.entries.empty()) << "nothing clicked, focused or sent";
}

// In the first two rows only the other mode's control exists. In the third both exist but the
// click itself fails, and that failure text becomes the reason unchanged.
INSTANTIATE_TEST_SUITE_P(EditorConnection, ClickFailure,
                         testing::Values(ClickFailureCase{"SingleControlMissing",
                                                          Menu::checked,
                                                          {"CtsGuiClass.Halview"},
                                                          "",
                                                          "single mode, 6",
                                                          "no control Button2"},
                                         ClickFailureCase{"DualControlMissing",
                                                          Menu::unchecked,
                                                          {"Button2"},
                                                          "",
                                                          "dual mode, 11",
                                                          "no control CtsGuiClass.Halview"},
                                         ClickFailureCase{"ClickRefused",
                                                          Menu::checked,
                                                          {"Button2", "CtsGuiClass.Halview"},
                                                          "click_control: SendInput failed",
                                                          "single mode, 6",
                                                          "click_control: SendInput failed"}),
                         [](const testing::TestParamInfo<ClickFailureCase>& row) { return row.param.what; });

// levels is passed to the fake editor as given, and refused says whether the start must stop.
struct LevelsCase {
    const char* what;
    desktop::IntegrityLevels levels;
    bool refused;
};

class IntegrityLevels : public EditorConnection, public testing::WithParamInterface<LevelsCase> {};

// On refusal the menu is never read (menu_paths empty). Otherwise the stage returns normally and
// clicks Button2, the single-mode control.
TEST_P(IntegrityLevels, AnElevatedEditorIsRefusedBeforeTheModeIsRead) {
    fake.editor.levels = GetParam().levels;
    fakes::ConsoleCapture captured;
    const int status = get_app_status();

    if (GetParam().refused) {
        // Refusal stops with status 1, the same code as an editor that is not running.
        EXPECT_EQ(status, 1);
        expect_one_error_box(
            "EDIUS runs as administrator, so Windows drops the keys this tool sends. Please close this tool "
            "and "
            "start it as administrator.");
        EXPECT_TRUE(fake.editor.menu_paths.empty());
        EXPECT_TRUE(fake.protocol.entries.empty());
    } else {
        EXPECT_EQ(status, -1);
        EXPECT_TRUE(fake.dialogs.shown.empty());
        EXPECT_EQ(fake.protocol.entries, Strings{"click Button2"});
    }
}

// The rows refuse exactly where the first level is greater than the second. Equal levels, a
// greater second level and two zero levels all pass.
INSTANTIATE_TEST_SUITE_P(EditorConnection, IntegrityLevels,
                         testing::Values(LevelsCase{"HighOverMedium", {0x3000, 0x2000}, true},
                                         LevelsCase{"SystemOverHigh", {0x4000, 0x3000}, true},
                                         LevelsCase{"BothMedium", {0x2000, 0x2000}, false},
                                         LevelsCase{"BothHigh", {0x3000, 0x3000}, false},
                                         LevelsCase{"ToolHigher", {0x2000, 0x3000}, false},
                                         LevelsCase{"NoLevels", {0, 0}, false}),
                         [](const testing::TestParamInfo<LevelsCase>& row) { return row.param.what; });

// answers are handed out one per focus check. protocol is the exact expected log, and lost says
// whether FocusLost must be thrown.
struct FocusCase {
    const char* what;
    std::deque<bool> answers;
    Strings protocol;
    bool lost;
};

class FocusCheck : public EditorConnection, public testing::WithParamInterface<FocusCase> {};

// At most two checks are made, with one "pause 0.05" between them. A first success records only
// "focus", with no pause.
TEST_P(FocusCheck, RetriesOnceThenGivesUp) {
    fake.editor.focus_answers = GetParam().answers;
    if (GetParam().lost)
        EXPECT_THROW(shogun.EDIUS_set_focus(fake.editor.window), FocusLost);
    else
        EXPECT_NO_THROW(shogun.EDIUS_set_focus(fake.editor.window));
    EXPECT_EQ(fake.protocol.entries, GetParam().protocol);
    // An empty queue proves the code asked exactly as many times as answers were given, neither
    // fewer nor more.
    EXPECT_TRUE(fake.editor.focus_answers.empty()) << "every focus answer asked for";
}

// With answers {false, false} the second failure throws FocusLost after the same three log entries
// as a success on the retry.
INSTANTIATE_TEST_SUITE_P(
    EditorConnection, FocusCheck,
    testing::Values(FocusCase{"AtOnce", {true}, {"focus"}, false},
                    FocusCase{"OnTheRetry", {false, true}, {"focus", "pause 0.05", "focus"}, false},
                    FocusCase{"Never", {false, false}, {"focus", "pause 0.05", "focus"}, true}),
    [](const testing::TestParamInfo<FocusCase>& row) { return row.param.what; });

}  // namespace
}  // namespace zelvane
