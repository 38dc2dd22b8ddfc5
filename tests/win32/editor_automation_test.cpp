// The Win32 editor automation against rehearsal editor processes: attach, menu, click, focus.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/automation_failures.h"
#include "desktop/win32/editor_automation.h"
#include "rehearsal_process.h"
#include "support/menu_failures.h"
#include "support/rehearsal_record.h"

namespace {

using desktop::ElementAmbiguous;
using desktop::ElementNotFound;
using desktop::InvalidMenuPath;
using wine_tests::RecordedEditor;
using wine_tests::RehearsalEditor;

class EditorAutomation : public ::testing::Test {
protected:
    // Each editor gets its own process. The reference stays valid while the fixture lives, because
    // unique_ptr keeps the editor's address fixed when editors_ grows.
    RecordedEditor& start(RecordedEditor::Options options = {}) {
        editors_.push_back(std::make_unique<RehearsalEditor>(folder_.path(), std::move(options)));
        return *editors_.back();
    }
    // Wine keeps a program's menus to itself: menu reads need the editor in this process.
    RecordedEditor& start_in_process(RecordedEditor::Options options = {}) {
        // Same as start(), except that the editor runs on a thread of this process.
        editors_.push_back(std::make_unique<wine_tests::InProcessEditor>(folder_.path(), std::move(options)));
        return *editors_.back();
    }

    // Members are destroyed in reverse order, so editors_ closes every editor before folder_
    // removes the folder that holds their record files.
    wine_tests::TempFolder folder_;
    std::vector<std::unique_ptr<RecordedEditor>> editors_;
    desktop::win32::Win32EditorAutomation automation_;
};

// --- attach -------------------------------------------------------------------------------------

struct AttachCase {
    // The instantiation lambda turns this into the test name's suffix.
    const char* name;
    // One editor is started for each entry, in order. A default Options has to be found by the
    // exact attach call, as the "one" case shows.
    std::vector<RecordedEditor::Options> windows;
    enum { found, not_found, ambiguous } outcome;
    // An index into editors_, counted in start order.
    int expected_index = 0;  ///< which window is found
};

class Attach : public EditorAutomation, public ::testing::WithParamInterface<AttachCase> {};

// Each case starts its windows and then attaches by exact title and class.
TEST_P(Attach, MatchesTitleAndClassExactly) {
    const AttachCase& c = GetParam();
    for (const auto& options : c.windows) start(options);
    switch (c.outcome) {
        case AttachCase::found:
            EXPECT_EQ(automation_.attach("EDIUS", "Canopus.Edius.1"), editors_[c.expected_index]->handle());
            break;
        case AttachCase::not_found:
            // rfind with position 0 can only match at the start, so this checks that the message
            // begins with the text; more detail may follow it.
            try {
                automation_.attach("EDIUS", "Canopus.Edius.1");
                ADD_FAILURE() << "found a window";
            } catch (const ElementNotFound& e) {
                // Both backends word it alike: who, then what is missing.
                EXPECT_EQ(std::string(e.what()).rfind("EditorAutomation::attach: no top-level window titled "
                                                      "\"EDIUS\" of class \"Canopus.Edius.1\"",
                                                      0),
                          0u)
                    << e.what();
            }
            break;
        case AttachCase::ambiguous:
            // Two windows with the same exact title and class make the lookup ambiguous rather
            // than picking one.
            EXPECT_THROW(automation_.attach("EDIUS", "Canopus.Edius.1"), ElementAmbiguous);
            break;
    }
}

// "project_after_title" shows that a title which only starts with "EDIUS" does not match.
// "exact_beside_longer" starts the longer title first at index 0, so the exact match at index 1 is
// the one found.
INSTANTIATE_TEST_SUITE_P(
    Windows, Attach,
    ::testing::Values(
        AttachCase{"none", {}, AttachCase::not_found}, AttachCase{"one", {{}}, AttachCase::found},
        AttachCase{
            "project_after_title", {{"single", "EDIUS - project", "Canopus.Edius.1"}}, AttachCase::not_found},
        AttachCase{"other_case", {{"single", "edius", "Canopus.Edius.1"}}, AttachCase::not_found},
        AttachCase{"other_class", {{"single", "EDIUS", "Canopus.Edius.2"}}, AttachCase::not_found},
        AttachCase{"exact_beside_longer",
                   {{"single", "EDIUS - project", "Canopus.Edius.1"}, {}},
                   AttachCase::found,
                   1},
        AttachCase{"two", {{}, {"dual", "EDIUS", "Canopus.Edius.1"}}, AttachCase::ambiguous}),
    [](const auto& row) { return std::string(row.param.name); });

// --- menu ---------------------------------------------------------------------------------------

TEST_F(EditorAutomation, ModeItemIsCheckedInSingleModeOnly) {
    // Both editors run in process; the dual one is titled "EDIUS 2".
    RecordedEditor& single = start_in_process({"single"});
    RecordedEditor& dual = start_in_process({"dual", "EDIUS 2"});
    // The editor sets the check mark only when the menu is about to open, so this also shows
    // that the init messages reach it.
    EXPECT_TRUE(automation_.is_menu_item_checked(single.handle(), "#2 -> $55302"));
    // In these paths, "#n" picks a menu or item by position and "$n" picks an item by the number
    // that WM_COMMAND sends.
    EXPECT_FALSE(automation_.is_menu_item_checked(dual.handle(), "#2 -> $55302"));
    // The spaces around "->" are optional.
    EXPECT_TRUE(automation_.is_menu_item_checked(single.handle(), "#2->#1"));  // the same item by position

    // Choosing the item switches the mode; the next read sees it.
    SendMessageW(single.window(), WM_COMMAND, 55302, 0);
    // SendMessageW returns only after the editor has handled the command, so this read already
    // sees the new mode.
    EXPECT_FALSE(automation_.is_menu_item_checked(single.handle(), "#2 -> $55302"));
    EXPECT_EQ(rehearsal_tests::starting_with(single.events(), "mode "),
              std::vector<std::string>{"mode dual"});
}

// The cases that name nothing show that positions count from 1 (#0 names nothing), that there is
// no third menu, no item $55399, and no fifth item in menu 2.
TEST_F(EditorAutomation, MenuPathFailuresAreTold) {
    RecordedEditor& editor = start_in_process();
    // Unparsable paths are rejected before the window is looked at.
    for (const char* path :
         {"", "#2 > $55302", "2 -> $55302", "#2 -> ", "#two", "View -> Single viewer mode"})
        EXPECT_THROW(automation_.is_menu_item_checked(editor.handle(), path), InvalidMenuPath) << path;
    // Parsable paths that name nothing.
    for (const char* path :
         {"#3 -> $55302", "#2 -> $55399", "#0 -> $55302", "#2 -> $55302 -> #0", "#2 -> #5"})
        EXPECT_THROW(automation_.is_menu_item_checked(editor.handle(), path), ElementNotFound) << path;

    // Worded as on X11.
    for (const rehearsal_tests::MenuFailure& c : rehearsal_tests::kMenuFailures) {
        // Each row of the shared table holds the failure kind and the exact text. A throw of the
        // other kind is caught by the other handler and fails its kind check.
        SCOPED_TRACE(c.path);
        try {
            automation_.is_menu_item_checked(editor.handle(), c.path);
            ADD_FAILURE() << "no failure";
        } catch (const InvalidMenuPath& e) {
            EXPECT_EQ(c.kind, rehearsal_tests::MenuFailure::invalid) << e.what();
            EXPECT_EQ(std::string(e.what()), c.text);
        } catch (const ElementNotFound& e) {
            EXPECT_EQ(c.kind, rehearsal_tests::MenuFailure::not_found) << e.what();
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }

    // The handle is copied before close(), because close() clears the window, after which handle()
    // gives 0.
    const desktop::WindowHandle gone = editor.handle();
    editor.close();
    try {
        automation_.is_menu_item_checked(gone, "#2 -> $55302");
        ADD_FAILURE() << "a window that has gone has a menu item";
    } catch (const ElementNotFound& e) {
        EXPECT_EQ(std::string(e.what()), "EditorAutomation::is_menu_item_checked: window " +
                                             desktop::window_id_text(gone.id) + " does not exist");
    }
    // Even with the window gone, a path that cannot be parsed is still reported as
    // InvalidMenuPath, because the path is parsed before the window is looked at.
    EXPECT_THROW(automation_.is_menu_item_checked(gone, "#2 >"), InvalidMenuPath);
}

// --- click --------------------------------------------------------------------------------------

struct ClickCase {
    const char* control;
    // A nullptr here means the click must throw ElementNotFound and record nothing.
    const char* lands_on;  ///< what the editor records, or nullptr: no such control
};

// The cases run in order against one editor, and each successful click adds exactly one "click"
// line to its record.
constexpr ClickCase kClickCases[] = {
    {"Button2", "Button2"},
    {"CtsGuiClass.Halview", "CtsGuiClass.Halview"},
    {"Button1", "Button1"},  // "Button0" and "Button1" both name the first
    {"Button0", "Button1"},
    {"Button", "Button1"},         // the class alone: the first of it
    {"Single viewer", "Button2"},  // by window text
    {"Dual viewer", "CtsGuiClass.Halview"},
    {"Button3", nullptr},  // only two buttons
    {"Button02", nullptr},
    {"Halview", nullptr},  // no partial matches
    {"button2", nullptr},  // no case folding
    {"", nullptr},
};

class Click : public EditorAutomation, public ::testing::WithParamInterface<const char*> {};

TEST_P(Click, LandsOnTheNamedControl) {
    // The test parameter is the editor mode, so the whole table runs once for single mode and once
    // for dual mode.
    RecordedEditor& editor = start({GetParam()});
    // The number of click lines expected so far, compared with the record after every case.
    std::size_t clicks = 0;
    for (const ClickCase& c : kClickCases) {
        SCOPED_TRACE(c.control);
        if (!c.lands_on) {
            EXPECT_THROW(automation_.click_control(editor.handle(), c.control), ElementNotFound);
            // A failed lookup must leave the number of recorded clicks where it was.
            EXPECT_EQ(editor.clicks().size(), clicks);
            continue;
        }
        automation_.click_control(editor.handle(), c.control);
        ++clicks;
        const auto events = editor.wait_for(
            [&](const auto& e) { return rehearsal_tests::starting_with(e, "click ").size() >= clicks; });
        const auto recorded = rehearsal_tests::starting_with(events, "click ");
        ASSERT_EQ(recorded.size(), clicks);
        EXPECT_EQ(recorded.back(), std::string("click ") + c.lands_on);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Click, ::testing::Values("single", "dual"));

TEST_F(EditorAutomation, ClickBringsACoveredEditorToTheFront) {
    RecordedEditor& editor = start();
    RecordedEditor& cover = start({"single", "Cover"});
    // The cover sits exactly over the editor.
    RECT area{};
    GetWindowRect(editor.window(), &area);
    // The cover is placed over the editor's exact screen rectangle, so a click at the control's
    // screen position would land on the cover unless the editor is raised first.
    SetWindowPos(cover.window(), HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, 0);
    cover.bring_to_front();

    automation_.click_control(editor.handle(), "Button2");
    // The editor's record has to hold its start line and one click; the cover must record none.
    EXPECT_EQ(
        editor.wait_for([](const auto& e) { return !rehearsal_tests::starting_with(e, "click ").empty(); })
            .size(),
        2u)
        << "start line and one click";
    EXPECT_EQ(editor.clicks(), std::vector<std::string>{"click Button2"});
    EXPECT_TRUE(cover.clicks().empty());
}

// --- focus --------------------------------------------------------------------------------------

TEST_F(EditorAutomation, FocusIsTakenOnceAndNotWrestedBack) {
    // The second editor, titled "Other program", stands in for some other application that holds
    // the foreground.
    RecordedEditor& editor = start();
    RecordedEditor& other = start({"single", "Other program"});
    other.bring_to_front();
    EXPECT_FALSE(automation_.has_focus(editor.handle()));

    automation_.set_focus(editor.handle());
    ASSERT_TRUE(wine_tests::wait_for_foreground(editor.window()));
    EXPECT_TRUE(automation_.has_focus(editor.handle()));
    EXPECT_FALSE(automation_.has_focus(other.handle()));

    // Another program takes the focus: it stays there.
    other.bring_to_front();
    // This automation object has already taken the focus once, so this call leaves the other
    // program in front.
    automation_.set_focus(editor.handle());
    EXPECT_FALSE(automation_.has_focus(editor.handle()));
    EXPECT_EQ(GetForegroundWindow(), other.window());

    // A new transfer (a new automation object) takes it again.
    desktop::win32::Win32EditorAutomation fresh;
    fresh.set_focus(editor.handle());
    EXPECT_TRUE(wine_tests::wait_for_foreground(editor.window()));

    // The handle is copied before close(), which clears the window.
    const desktop::WindowHandle gone = other.handle();
    other.close();
    // For a window that no longer exists, has_focus answers false, while set_focus throws.
    EXPECT_FALSE(automation_.has_focus(gone));
    EXPECT_THROW(automation_.set_focus(gone), ElementNotFound);
}

TEST_F(EditorAutomation, FocusComesBackFromTheEditorsOwnWindow) {
    RecordedEditor& editor = start();
    automation_.set_focus(editor.handle());
    ASSERT_TRUE(wine_tests::wait_for_foreground(editor.window()));

    // The editor opens a window of its own; it takes the foreground from the main window.
    PostMessageW(editor.window(), WM_COMMAND, 210, 0);
    // PostMessageW returns without waiting, so the test polls every 10 ms, for up to 5 s, until
    // the foreground leaves the main window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (GetForegroundWindow() == editor.window() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The popup's owner is the editor's main window, which shows the popup belongs to the editor.
    ASSERT_EQ(GetWindow(GetForegroundWindow(), GW_OWNER), editor.window()) << "the popup is in front";
    EXPECT_FALSE(automation_.has_focus(editor.handle())) << "keys would go to the popup";

    // Unlike a foreground taken by another program, a popup owned by the editor does not stop this
    // object from taking the focus back.
    automation_.set_focus(editor.handle());
    EXPECT_TRUE(wine_tests::wait_for_foreground(editor.window()));
    EXPECT_TRUE(automation_.has_focus(editor.handle()));
}

TEST_F(EditorAutomation, IntegrityLevelsOfTheSameUserAreEqual) {
    RecordedEditor& editor = start();
    // The editor and the test run as the same user here, so both levels match, and both must be
    // above zero.
    const desktop::IntegrityLevels levels = automation_.integrity_levels(editor.handle());
    EXPECT_EQ(levels.editor, levels.own);
    EXPECT_GT(levels.own, 0u);
}

}  // namespace
