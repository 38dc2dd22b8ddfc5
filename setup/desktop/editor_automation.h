#pragma once
// Desktop UI automation of the editor: find and attach by title and class, read a menu check mark,
// click a named child control, move and check the keyboard focus.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "text/error.h"

namespace desktop {

/// Opaque handle of a top-level window (an HWND on Windows, an X11 Window id on X11).
struct WindowHandle {
    std::uint64_t id = 0;
    friend bool operator==(WindowHandle, WindowHandle) = default;
};

/// Any failure of the desktop that an automation, keyboard, listener or shell backend meets,
/// worded "who: what failed: why" alike on every platform (automation_failures.h); who is the
/// seam's operation ("EditorAutomation::attach"). Besides it only std::bad_alloc passes, and the
/// zelvane::Failure of a text too long for any Win32 call (wide_text.h) and the
/// zelvane::ProgramFault of a misuse that key_listener.h names.
struct AutomationError : zelvane::Failure {
    using zelvane::Failure::Failure;
};
/// No window, menu, menu item or control matches.
struct ElementNotFound : AutomationError {
    using AutomationError::AutomationError;
};
/// More than one top-level window matches.
struct ElementAmbiguous : AutomationError {
    using AutomationError::AutomationError;
};
/// A menu path that does not parse ("#N" and "$ID" steps joined by " -> ").
struct InvalidMenuPath : AutomationError {
    using AutomationError::AutomationError;
};

/// Mandatory integrity levels of two processes (Windows RIDs such as 0x2000 medium, 0x3000 high);
/// both 0 where the platform has no such notion.
struct IntegrityLevels {
    std::uint32_t editor = 0;
    std::uint32_t own = 0;
};

class EditorAutomation {
public:
    virtual ~EditorAutomation() = default;

    /// The one top-level window whose title is exactly `title` and whose class is exactly
    /// `window_class`. Throws ElementNotFound for none and ElementAmbiguous for several.
    virtual WindowHandle attach(const std::string& title, const std::string& window_class) = 0;

    /// How many top-level windows have exactly this title and class. Only looks: no click, no
    /// key, no focus change, so it may be asked before the user has agreed to anything.
    virtual std::size_t count_windows(const std::string& title, const std::string& window_class) = 0;

    /// Whether the menu item at `menu_path` (for example "#2 -> $55302") of the window is checked.
    /// Throws InvalidMenuPath when the path does not parse, ElementNotFound for a missing window,
    /// menu or item.
    virtual bool is_menu_item_checked(WindowHandle window, const std::string& menu_path) = 0;

    /// Clicks the child control named `control` ("Button2", "CtsGuiClass.Halview") with a real
    /// pointer click at its centre. Throws ElementNotFound when no child has that name.
    virtual void click_control(WindowHandle window, const std::string& control) = 0;

    /// Asks the window manager to give the window the keyboard focus; does not wait for it.
    virtual void set_focus(WindowHandle window) = 0;

    /// Whether the window (or one of its children) has the keyboard focus now.
    virtual bool has_focus(WindowHandle window) = 0;

    /// The integrity levels of the window's process and of this process.
    virtual IntegrityLevels integrity_levels(WindowHandle window) = 0;
};

}  // namespace desktop
