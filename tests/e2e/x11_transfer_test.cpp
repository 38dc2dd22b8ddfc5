// The real keying stage with the X11 backends and the X11 progress window against rehearsal
// editors, on the display that run_with_display.sh provides (Xvfb and openbox); only the dialogs
// are scripted. The checks are on what the editors recorded and on the windows themselves.
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines None as a macro.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zelvane/base/messages.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "desktop/desktop.h"
#include "desktop/x11/progress_window.h"
#include "desktop/x11/x11_display.h"
#include "support/bound_catalogue.h"
#include "support/fake_desktop.h"
#include "support/keying_protocol.h"
#include "support/rehearsal_record.h"
#include "support/three_cuts.h"
#include "x11_editor_process.h"

namespace {

using namespace x11_tests;
using namespace rehearsal_tests;

// What the progress window shows and whether it is on the screen, read as another program would.
struct ProgressSeen {
    bool mapped = false;
    std::string name;
};

class ProgressReader {
public:
    ProgressReader() : display_(XOpenDisplay(nullptr)) {}
    ~ProgressReader() {
        if (display_) XCloseDisplay(display_);
    }
    ProgressReader(const ProgressReader&) = delete;
    ProgressReader& operator=(const ProgressReader&) = delete;

    std::optional<ProgressSeen> read() {
        // Windows come and go while the tree is walked; their errors are no failure here.
        desktop::x11::ErrorTrap trap(display_);
        std::optional<ProgressSeen> seen;
        find(DefaultRootWindow(display_), seen);
        trap.take();
        return seen;
    }

private:
    void find(Window window, std::optional<ProgressSeen>& seen) {
        XClassHint hint{};
        if (XGetClassHint(display_, window, &hint)) {
            const bool ours =
                hint.res_class && std::string(hint.res_class) == desktop::x11::progress_window_class;
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
            if (ours) {
                XWindowAttributes attributes{};
                XGetWindowAttributes(display_, window, &attributes);
                ProgressSeen found{attributes.map_state == IsViewable, ""};
                XTextProperty name{};
                if (XGetWMName(display_, window, &name) && name.value) {
                    char** list = nullptr;
                    int count = 0;
                    if (Xutf8TextPropertyToTextList(display_, &name, &list, &count) >= Success && count > 0)
                        found.name = list[0];
                    if (list) XFreeStringList(list);
                    XFree(name.value);
                }
                seen = found;
                return;
            }
        }
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
        for (unsigned int i = 0; i < count && !seen; ++i) find(children[i], seen);
        if (children) XFree(children);
    }

    Display* display_;
};

class X11Transfer : public ::testing::Test {
protected:
    // The cuts come from the reader, out of the three-cut fixture, as in the program.
    X11Transfer() {
        const std::filesystem::path folder = working_dir_.path() / "shoot";
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(std::filesystem::path(ZV_FIXTURES) / "fcpxml" / kThreeCutsFixture,
                                   folder / "Rehearsal.fcpxml");
        cuts_ = transfer_.parse_fcpxml(folder).cuts;
        dialogs_.shown.clear();
    }

    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through run_with_display.sh, which starts Xvfb";
    }

    std::optional<int> send() {
        try {
            transfer_.EDIUS_send_tc_list(cuts_, window_);
        } catch (const zelvane::QuietStop& stop) {
            return stop.status;
        }
        return std::nullopt;
    }

    std::vector<std::string> shown_texts() const {
        std::vector<std::string> texts;
        for (const auto& shown : dialogs_.shown) texts.push_back(shown.kind + ": " + shown.box.text);
        return texts;
    }

    fakes::BoundCatalogue texts_{fakes::Texts{{"PROGRESS_MSG",
                                               "Cut %(cut)s of %(count)s \u00b7 %(timecode)s \u00b7 camera "
                                               "%(camera)s \u00b7 about %(left)s s left \u00b7 Esc stops"}}};
    fakes::TempWorkingDir working_dir_;
    fakes::ScriptedDialogs dialogs_;
    std::unique_ptr<desktop::EditorAutomation> automation_ = desktop::make_editor_automation();
    std::unique_ptr<desktop::Keyboard> keyboard_ = desktop::make_keyboard();
    ActingPause pause_;
    fakes::FakeListener listener_;
    fakes::FakeShell shell_;
    fakes::FakeSystemInfo system_;
    desktop::SystemClock clock_;
    std::unique_ptr<desktop::ProgressWindow> progress_ = desktop::make_progress_window();
    zelvane::EDIUS_SHOGUN transfer_{
        {dialogs_, *automation_, *keyboard_, pause_, listener_, shell_, system_, clock_, *progress_}};
    std::vector<zelvane::Cut> cuts_;
    desktop::WindowHandle window_{};
};

TEST_F(X11Transfer, TheProgressWindowCountsTheCutsWhileTheEditorKeepsTheFocus) {
    Editor editor("single", "EDIUS", "progress");
    window_ = automation_->attach("EDIUS", "Canopus.Edius.1");
    ProgressReader reader;
    std::unique_ptr<desktop::EditorAutomation> observer = desktop::make_editor_automation();
    std::vector<std::string> first_pause_of_cut;
    int unfocused = 0, without_window = 0;
    pause_.after = [&](int count) {
        // Counted from the first cut on.
        if ((count -= kPausesBeforeFirstCut) <= 0) return;
        if (!observer->has_focus(window_)) ++unfocused;
        const std::optional<ProgressSeen> seen = reader.read();
        if (!seen || !seen->mapped) ++without_window;
        if (count % kPausesPerCut == 1) first_pause_of_cut.push_back(seen ? seen->name : "(no window)");
    };

    EXPECT_EQ(send(), std::nullopt);

    EXPECT_EQ(unfocused, 0) << "pauses after which the editor did not have the focus";
    EXPECT_EQ(without_window, 0) << "pauses after which the progress window was not on the screen";
    EXPECT_EQ(first_pause_of_cut,
              (std::vector<std::string>{
                  "Cut 1 of 3 \u00b7 00:00:00:00 \u00b7 camera 1 \u00b7 about 2 s left \u00b7 Esc stops",
                  "Cut 2 of 3 \u00b7 00:04:48:05 \u00b7 camera 2 \u00b7 about 1 s left \u00b7 Esc stops",
                  "Cut 3 of 3 \u00b7 01:00:01:00 \u00b7 camera 3 \u00b7 about 1 s left \u00b7 Esc stops"}));
    EXPECT_EQ(reader.read().has_value(), false) << "the window is gone before the finish dialog";

    std::vector<std::string> expected;
    for (std::size_t cut = 0; cut < kThreeCuts.size(); ++cut) {
        const std::vector<std::string> keys = cut_keys(cut);
        expected.insert(expected.end(), keys.begin(), keys.end());
    }
    ASSERT_TRUE(eventually([&] { return starting_with(editor.events(), "key ").size() >= expected.size(); }));
    const std::vector<std::string> events = editor.events();
    EXPECT_EQ(starting_with(events, "key "), expected);
    // From the first key to the last the editor's window never lost the focus.
    const auto first_key = std::find_if(events.begin(), events.end(),
                                        [](const std::string& e) { return e.rfind("key ", 0) == 0; });
    const auto last_key = std::find_if(events.rbegin(), events.rend(),
                                       [](const std::string& e) { return e.rfind("key ", 0) == 0; });
    EXPECT_EQ(std::count(first_key, last_key.base(), "focus out"), 0);
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"yes_no: 3 of 3 cuts\n\nFINISHED_MSG"});
}

class X11FocusTaken : public X11Transfer, public ::testing::WithParamInterface<int> {};

// Another program takes the focus in the pause before one of the second cut's keys after its last
// digit: that key and every later one go nowhere, and the transfer ends in cut 2.
TEST_P(X11FocusTaken, NoFurtherKeyGoesOutAnywhere) {
    const int position = GetParam();
    Editor editor("single", "EDIUS", "taken_" + std::to_string(position));
    Editor other("single", "Other program", "other_" + std::to_string(position));
    window_ = automation_->attach("EDIUS", "Canopus.Edius.1");
    std::unique_ptr<desktop::EditorAutomation> user = desktop::make_editor_automation();
    const desktop::WindowHandle other_window = user->attach("Other program", "Canopus.Edius.1");
    pause_.after = [&](int count) {
        // Counted from the first cut on.
        if ((count -= kPausesBeforeFirstCut) <= 0) return;
        if (count != kPausesPerCut + position) return;
        user->set_focus(other_window);
        eventually([&] { return user->has_focus(other_window); }, 3000ms);
    };

    EXPECT_EQ(send(), zelvane::exit_status::transfer_failed);

    std::vector<std::string> expected = cut_keys(0);
    const std::vector<std::string> second = cut_keys(1, position);
    expected.insert(expected.end(), second.begin(), second.end());
    // V, down when the focus went, is let go; its release goes to the other window and types nothing.
    const std::vector<std::string> other_keys =
        position == 12 ? std::vector<std::string>{"key v up ctrl=0"} : std::vector<std::string>{};
    eventually([&] { return starting_with(editor.events(), "key ").size() >= expected.size(); }, 2000ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(starting_with(editor.events(), "key "), expected);
    EXPECT_EQ(starting_with(other.events(), "key "), other_keys)
        << "nothing was typed into the other program";
    EXPECT_TRUE(user->has_focus(other_window)) << "the focus stays where the user put it";
    EXPECT_EQ(shown_texts(),
              (std::vector<std::string>{
                  "message: FOCUS_LOST_MSG",
                  "yes_no: Stopped after 1 of 3 cuts\nstopped in cut 2 (00:04:48:05)\n\nSTOPPED_LOG_MSG"}));
}

// Enter, V's release and the camera chord: keys that come after the last digit.
INSTANTIATE_TEST_SUITE_P(AfterTheLastDigit, X11FocusTaken, ::testing::Values(9, 12, 14),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return row.param == 9 ? "Enter" : row.param == 12 ? "VUp" : "Camera";
                         });

}  // namespace
