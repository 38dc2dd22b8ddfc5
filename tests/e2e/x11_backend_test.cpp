// The X11 backends against real windows: rehearsal editors started by the tests on the display
// that run_with_display.sh provides (Xvfb and openbox).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/automation_failures.h"
#include "desktop/desktop.h"
#include "support/key_sequence.h"
#include "support/menu_failures.h"
#include "x11_editor_process.h"

namespace {

using namespace x11_tests;

// Each test gets a fresh EditorAutomation and Keyboard from the desktop factories, made only after
// DISPLAY is confirmed, so a run without a display stops in the set-up with a hint rather than
// deep inside a backend.
class X11Backend : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
        // missing display.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through run_with_display.sh, which starts Xvfb";
        automation = desktop::make_editor_automation();
        keyboard = desktop::make_keyboard();
    }
    std::unique_ptr<desktop::EditorAutomation> automation;
    std::unique_ptr<desktop::Keyboard> keyboard;
};

TEST_F(X11Backend, AttachWantsTheExactTitleAndClass) {
    // A window titled "EDIUS - project" is open while the bare title "EDIUS" is asked for, so
    // attach must not match on a prefix; the message is checked with rfind(..., 0) == 0, a
    // starts-with test that lets the backend add detail after it.
    Editor project("single", "EDIUS - project", "project");
    try {
        automation->attach("EDIUS", "Canopus.Edius.1");
        ADD_FAILURE() << "found a window";
    } catch (const desktop::ElementNotFound& e) {
        // Both backends word it alike: who, then what is missing.
        EXPECT_EQ(
            std::string(e.what()).rfind(
                "EditorAutomation::attach: no top-level window titled \"EDIUS\" of class \"Canopus.Edius.1\"",
                0),
            0u)
            << e.what();
    }
    {
        Editor editor("single", "EDIUS", "exact");
        desktop::WindowHandle window = automation->attach("EDIUS", "Canopus.Edius.1");
        EXPECT_NE(window.id, 0u);
        // Each of these three changes one thing (a shorter class, a shorter title, another case)
        // and each must miss: both title and class match exactly and case-sensitively.
        EXPECT_THROW(automation->attach("EDIUS", "Canopus.Edius"), desktop::ElementNotFound);
        EXPECT_THROW(automation->attach("EDIU", "Canopus.Edius.1"), desktop::ElementNotFound);
        EXPECT_THROW(automation->attach("edius", "Canopus.Edius.1"), desktop::ElementNotFound);
        // The project window is still open here, so attaching by its full title must find it and
        // give an id other than window's.
        EXPECT_NE(automation->attach("EDIUS - project", "Canopus.Edius.1").id, window.id);

        // A second window with the same title and class makes attach throw ElementAmbiguous
        // instead of choosing one of them.
        Editor second("dual", "EDIUS", "second");
        EXPECT_THROW(automation->attach("EDIUS", "Canopus.Edius.1"), desktop::ElementAmbiguous);
    }
}

// The editor is started once per viewer mode; $55302 must read checked only in single and $55303
// only in dual. An unknown item and a step below a leaf are ElementNotFound, while a path lacking
// the " -> " separator is InvalidMenuPath.
TEST_F(X11Backend, MenuCheckMarkFollowsTheViewerMode) {
    for (const char* mode : {"single", "dual"}) {
        Editor editor(mode, "EDIUS", std::string("menu_") + mode);
        desktop::WindowHandle window = automation->attach("EDIUS", "Canopus.Edius.1");
        EXPECT_EQ(automation->is_menu_item_checked(window, "#2 -> $55302"), std::string(mode) == "single")
            << mode;
        EXPECT_EQ(automation->is_menu_item_checked(window, "#2 -> $55303"), std::string(mode) == "dual")
            << mode;
        EXPECT_THROW(automation->is_menu_item_checked(window, "#2 -> $99999"), desktop::ElementNotFound);
        EXPECT_THROW(automation->is_menu_item_checked(window, "#2 -> $55302 -> #0"),
                     desktop::ElementNotFound);
        EXPECT_THROW(automation->is_menu_item_checked(window, "#2 $55302"), desktop::InvalidMenuPath);
    }
}

TEST_F(X11Backend, MenuPathFailuresAreWordedAsOnWin32) {
    Editor editor("single", "EDIUS", "menu_failures");
    desktop::WindowHandle window = automation->attach("EDIUS", "Canopus.Edius.1");
    // Each kMenuFailures entry gives the kind of failure and its exact text; SCOPED_TRACE tags any
    // mismatch with the path, a call that returns is caught by ADD_FAILURE, and catching the other
    // kind fails on c.kind.
    for (const rehearsal_tests::MenuFailure& c : rehearsal_tests::kMenuFailures) {
        SCOPED_TRACE(c.path);
        try {
            automation->is_menu_item_checked(window, c.path);
            ADD_FAILURE() << "no failure";
        } catch (const desktop::InvalidMenuPath& e) {
            EXPECT_EQ(c.kind, rehearsal_tests::MenuFailure::invalid) << e.what();
            EXPECT_EQ(std::string(e.what()), c.text);
        } catch (const desktop::ElementNotFound& e) {
            EXPECT_EQ(c.kind, rehearsal_tests::MenuFailure::not_found) << e.what();
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

TEST_F(X11Backend, MenuOfAWindowWithoutMenuBarOrGoneIsNotFound) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // A plain 50 by 50 window with no menu bar, made on the test's own connection; XSync makes the
    // server create it before the backend asks about it.
    Window plain = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    XSync(display, False);
    // Worded as on Win32; here the X error follows.
    const std::string window = desktop::window_id_text(plain);
    try {
        automation->is_menu_item_checked({plain}, "#2 -> $55302");
        ADD_FAILURE() << "a window without a menu bar has a menu item";
    } catch (const desktop::ElementNotFound& e) {
        EXPECT_EQ(std::string(e.what()),
                  "EditorAutomation::is_menu_item_checked: window " + window + " has no menu bar");
    }
    // After the destroy is synced the id names no window; only the prefix up to " (" is fixed,
    // since the X error text follows it.
    XDestroyWindow(display, plain);
    XSync(display, False);
    try {
        automation->is_menu_item_checked({plain}, "#2 -> $55302");
        ADD_FAILURE() << "a window that has gone has a menu item";
    } catch (const desktop::ElementNotFound& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "EditorAutomation::is_menu_item_checked: window " + window + " does not exist (", 0),
                  0u)
            << e.what();
    }
    // A path that does not parse is reported as such before the window is looked at.
    EXPECT_THROW(automation->is_menu_item_checked({plain}, "View"), desktop::InvalidMenuPath);
    XCloseDisplay(display);
}

TEST_F(X11Backend, ClickLandsOnTheNamedControl) {
    Editor editor("single", "EDIUS", "click");
    desktop::WindowHandle window = automation->attach("EDIUS", "Canopus.Edius.1");
    // The editor records clicks in the order received; a bare "CtsGuiClass" (a prefix of a real
    // name) and a button that is not there must both be refused and add nothing to the record.
    automation->click_control(window, "Button2");
    automation->click_control(window, "CtsGuiClass.Halview");
    automation->click_control(window, "Button1");
    EXPECT_THROW(automation->click_control(window, "Button9"), desktop::ElementNotFound);
    EXPECT_THROW(automation->click_control(window, "CtsGuiClass"), desktop::ElementNotFound);
    std::vector<std::string> expected = {"click Button2", "click CtsGuiClass.Halview", "click Button1"};
    // Input reaches the editor's record asynchronously, so the test waits until it has at least
    // the expected count before comparing the whole list.
    EXPECT_TRUE(eventually([&] { return editor.input().size() >= expected.size(); }));
    EXPECT_EQ(editor.input(), expected);
}

TEST_F(X11Backend, FocusMovesToTheEditorAndIsReportedOnlyThere) {
    // Two editors with different titles: after each set_focus only the focused one may report
    // has_focus, which shows has_focus is not just true for any editor window.
    Editor first("single", "EDIUS", "focus_a");
    desktop::WindowHandle a = automation->attach("EDIUS", "Canopus.Edius.1");
    Editor second("single", "EDIUS 2", "focus_b");
    desktop::WindowHandle b = automation->attach("EDIUS 2", "Canopus.Edius.1");

    automation->set_focus(a);
    EXPECT_TRUE(eventually([&] { return automation->has_focus(a); }));
    EXPECT_FALSE(automation->has_focus(b));
    automation->set_focus(b);
    EXPECT_TRUE(eventually([&] { return automation->has_focus(b); }));
    EXPECT_FALSE(automation->has_focus(a));
    // A window that does not exist: the failure names the operation, the call and the X error.
    try {
        automation->set_focus({0x7ffffff0});
        ADD_FAILURE() << "set_focus on a window that does not exist";
    } catch (const desktop::AutomationError& e) {
        // Only substrings are checked, so the rest of the X error text is free to vary.
        std::string what = e.what();
        EXPECT_NE(what.find("set_focus"), std::string::npos) << what;
        EXPECT_NE(what.find("BadWindow"), std::string::npos) << what;
    }
}

TEST_F(X11Backend, KeysArriveAsSentWithCtrlOnlyOnTheChord) {
    Editor editor("single", "EDIUS", "keys");
    desktop::WindowHandle window = automation->attach("EDIUS", "Canopus.Edius.1");
    // Keys are sent only once the editor is seen to hold the focus, since the editor's record is
    // what is compared.
    automation->set_focus(window);
    ASSERT_TRUE(eventually([&] { return automation->has_focus(window); }));
    for (const char* spec : {"{F5}", "{VK_NUMPAD0}", "{VK_NUMPAD9}", "{VK_RETURN}", "{v down}", "{v up}",
                             "{F8}", "^{VK_NUMPAD3}"})
        keyboard->send(spec);
    // Each plain spec yields a down and an up with ctrl=0, while "{v down}" and "{v up}" yield one
    // half each. The chord wraps KP_3 in Control_L: ctrl reads 0 on the Control_L press itself and
    // 1 on every event after it, its own release included.
    std::vector<std::string> expected = {
        "key F5 down ctrl=0",        "key F5 up ctrl=0",     "key KP_0 down ctrl=0",
        "key KP_0 up ctrl=0",        "key KP_9 down ctrl=0", "key KP_9 up ctrl=0",
        "key Return down ctrl=0",    "key Return up ctrl=0", "key v down ctrl=0",
        "key v up ctrl=0",           "key F8 down ctrl=0",   "key F8 up ctrl=0",
        "key Control_L down ctrl=0", "key KP_3 down ctrl=1", "key KP_3 up ctrl=1",
        "key Control_L up ctrl=1",
    };
    EXPECT_TRUE(eventually([&] { return editor.input().size() >= expected.size(); }));
    EXPECT_EQ(editor.input(), expected);
}

// The Win32 editor under Wine is held to the same fixture (tests/win32/keyboard_test.cpp).
TEST_F(X11Backend, KeySequenceGivesTheRecordLinesBothEditorsShare) {
    // The key steps and the lines they must produce both come from the shared fixture
    // ZV_KEY_SEQUENCE names; key_record picks the key lines out of the editor's events before the
    // comparison.
    const auto steps = rehearsal_tests::read_key_sequence(ZV_KEY_SEQUENCE);
    const auto expected = rehearsal_tests::expected_lines(steps);
    Editor editor("single", "EDIUS", "sequence");
    desktop::WindowHandle window = automation->attach("EDIUS", "Canopus.Edius.1");
    automation->set_focus(window);
    ASSERT_TRUE(eventually([&] { return automation->has_focus(window); }));
    for (const auto& step : steps) keyboard->send(step.spec);
    EXPECT_TRUE(
        eventually([&] { return rehearsal_tests::key_record(editor.events()).size() >= expected.size(); }));
    EXPECT_EQ(rehearsal_tests::key_record(editor.events()), expected);
}

TEST_F(X11Backend, ListenerHearsEscapeWhateverHasTheFocusAndStopsCleanly) {
    Editor editor("single", "EDIUS", "listener");
    auto listener = desktop::make_key_listener();
    // Atomic counters, since the callback may run on another thread than the test's.
    std::atomic<int> escapes{0}, others{0};
    listener->start(
        [&](desktop::PressedKey key) { ++(key == desktop::PressedKey::escape ? escapes : others); });
    // A second start while the listener runs is a ProgramFault. Of the three sends, ESC counts one
    // escape, and others reaches 3: F5, then the Control and the numpad key of the chord.
    EXPECT_THROW(listener->start([](desktop::PressedKey) {}), zelvane::ProgramFault);
    keyboard->send("{ESC}");
    keyboard->send("{F5}");
    keyboard->send("^{VK_NUMPAD1}");
    EXPECT_TRUE(eventually([&] { return escapes == 1 && others == 3; }))
        << "escapes " << escapes << ", others " << others;
    listener->stop();
    // A second stop must do nothing; the ESC after it is given a fixed 200 ms, since nothing
    // should arrive to wait for.
    listener->stop();
    keyboard->send("{ESC}");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(escapes, 1);
    // It starts again after a stop.
    listener->start([&](desktop::PressedKey key) { escapes += key == desktop::PressedKey::escape; });
    keyboard->send("{ESC}");
    EXPECT_TRUE(eventually([&] { return escapes == 2; }));
    listener->stop();
}

// A fake xdg-open placed first on PATH appends "$#|$1" per call to calls.txt. The file name holds
// quotes, an ampersand, $HOME and a semicolon, which a shell would split or expand, so "1|" plus
// the exact path shows one argument passed unchanged.
TEST(X11Shell, OpensTheFileWithXdgOpenAsOneArgument) {
    fs::path dir = scratch_dir() / "shell";
    fs::create_directories(dir / "bin");
    fs::path calls = dir / "calls.txt";
    fs::path fake = dir / "bin" / "xdg-open";
    {
        std::ofstream script(fake);
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << calls.string() << "'\n";
    }
    fs::permissions(fake, fs::perms::owner_all);
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);

    fs::path log = dir / "log with 'quotes' & $HOME; rm -rf x.txt";
    std::ofstream(log) << "x";
    auto shell = desktop::make_shell();
    shell->open(log);
    EXPECT_TRUE(eventually([&] { return !read_lines(calls).empty(); }));
    EXPECT_EQ(read_lines(calls), std::vector<std::string>{"1|" + log.string()});
    try {
        // A missing file must fail with a message that starts with "Shell::open: " and names the
        // path.
        shell->open(dir / "missing.txt");
        ADD_FAILURE() << "no failure for a missing file";
    } catch (const desktop::AutomationError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("Shell::open: ", 0), 0u) << what;
        EXPECT_NE(what.find((dir / "missing.txt").string()), std::string::npos) << what;
    }
    setenv("PATH", old_path.c_str(), 1);
}

// A folder is shown by xdg-open too; when it gives up (nothing opens folders here) the caller is
// told why, so that the dialog can say it, and a handler that keeps running is left be.
TEST(X11Shell, ShowingAFolderThatNothingOpensFails) {
    fs::path dir = scratch_dir() / "shell_folder";
    fs::create_directories(dir / "bin");
    fs::path fake = dir / "bin" / "xdg-open";
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
    auto shell = desktop::make_shell();
    // Rewrites the fake xdg-open with the given body and makes it executable again, so each case
    // below runs its own script.
    const auto script = [&](const std::string& body) {
        std::ofstream(fake) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(fake, fs::perms::owner_all);
    };

    // The fake gives up with exit status 3; the expected message names the folder itself, quoted,
    // not the file to select, followed by the status.
    script("echo 'xdg-open: no method available for opening' >&2; exit 3");
    try {
        shell->show_in_folder(dir, {dir / "a.edl"});
        ADD_FAILURE() << "no failure when xdg-open gives up";
    } catch (const desktop::AutomationError& e) {
        const std::string what = e.what();
        EXPECT_EQ(
            what.rfind("Shell::show_in_folder: xdg-open \"" + dir.string() + "\" failed (exit status 3)", 0),
            0u)
            << what;
    }
    // With a fake that succeeds, showing the folder with nothing selected must not throw.
    script("exit 0");
    EXPECT_NO_THROW(shell->show_in_folder(dir, {}));
    setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
