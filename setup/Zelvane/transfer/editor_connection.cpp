// Attaching to the running EDIUS, reading its viewer mode, and moving the keyboard focus to it.
#include "Zelvane/base/console.h"
#include "Zelvane/base/messages.h"
#include "editor_window.h"
#include "edius_shogun.h"

namespace zelvane {
namespace {

// Third menu of the menu bar, then the item with command 55302: checked in single viewer mode.
constexpr const char* mode_menu_item = "#2 -> $55302";
constexpr const char* single_mode_control = "Button2";
constexpr const char* dual_mode_control = "CtsGuiClass.Halview";

// Windows silently drops synthesised keys aimed at a process of higher integrity, so an
// elevated EDIUS would receive nothing while the transfer looked successful.
void refuse_elevated_editor(EDIUS_SHOGUN& transfer, desktop::EditorAutomation& editor,
                            desktop::WindowHandle window) {
    const desktop::IntegrityLevels levels = editor.integrity_levels(window);
    if (levels.editor <= levels.own) return;
    transfer.message_box_error(
        _("EDIUS runs as administrator, so Windows drops the keys this tool sends. Please close this "
          "tool and start it as administrator."));
    throw QuietStop{exit_status::editor_not_found};
}

bool reads_single_mode(EDIUS_SHOGUN& transfer, desktop::EditorAutomation& editor,
                       desktop::WindowHandle window) {
    try {
        return editor.is_menu_item_checked(window, mode_menu_item);
    } catch (const desktop::InvalidMenuPath&) {
        transfer.message_box_error(_("please open EDIUS and prepare the project"));
        throw QuietStop{exit_status::menu_path_rejected};
    } catch (const desktop::ElementNotFound&) {
        transfer.message_box_error(_("please open EDIUS and prepare the project"));
        throw QuietStop{exit_status::menu_item_not_found};
    } catch (const std::exception& failure) {
        // Without the mode no cut can be keyed right: a failed read must not pass as success.
        transfer.message_box_error(fill_positional(
            "The viewer mode of EDIUS cannot be read: %s. Please close any open menu or dialog of EDIUS "
            "and start this tool again.",
            {failure.what()}));
        throw QuietStop{exit_status::menu_item_not_found};
    }
}

void click_viewer_control(EDIUS_SHOGUN& transfer, desktop::EditorAutomation& editor,
                          desktop::WindowHandle window, bool single_mode) {
    try {
        editor.click_control(window, single_mode ? single_mode_control : dual_mode_control);
    } catch (const std::exception& failure) {
        transfer.message_box_error(fill_positional(
            "The viewer control of EDIUS cannot be clicked: %s. Please check that EDIUS shows its main "
            "window and start this tool again.",
            {failure.what()}));
        throw QuietStop{exit_status::startup_failed};
    }
}

}  // namespace

desktop::WindowHandle EDIUS_SHOGUN::EDIUS_get_app() {
    desktop::EditorAutomation& editor = desktop_.editor;
    desktop::WindowHandle window;
    try {
        window = editor.attach(editor_title, editor_class);
    } catch (const desktop::ElementNotFound&) {
        message_box_error(_("please open EDIUS and prepare the project"));
        throw QuietStop{exit_status::editor_not_found};
    }
    canopusedius = window;
    refuse_elevated_editor(*this, editor, window);
    const bool single_mode = reads_single_mode(*this, editor, window);
    console_line(single_mode ? "single mode, 6" : "dual mode, 11");
    click_viewer_control(*this, editor, window, single_mode);
    return window;
}

}  // namespace zelvane
