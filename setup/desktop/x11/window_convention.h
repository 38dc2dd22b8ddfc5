#pragma once
// The convention an editor window follows on X11 so that the editor automation can drive it.
//
// X11 has no menus or named controls of its own, so the editor describes them on its windows:
//
// Top-level window. Found by its title and class: _NET_WM_NAME (UTF8_STRING), or WM_NAME when
// that is missing, must equal the title exactly, and the class part of WM_CLASS must equal the
// class exactly. Top-level means a child of the root or a window with WM_STATE (a client that a
// window manager has reparented into its frame); the whole tree under the root is searched.
//
// Menu bar. The property _ZV_MENUBAR (type UTF8_STRING) on the top-level window lists every menu
// item, one line per item, lines ended by "\n", parents before their items, siblings in order:
//
//     POSITION <TAB> ID <TAB> STATE <TAB> LABEL
//
//   POSITION  zero-based positions from the menu bar down, joined by ".": "2" is the third menu of
//             the bar, "2.0" the first item in it. Each item's last position is the number of
//             siblings listed before it.
//   ID        the item's command identifier in decimal, or "-" for an item without one (a
//             submenu or a separator).
//   STATE     "checked" or "unchecked".
//   LABEL     the item's text, the rest of the line.
//
// An item that has items below it opens a submenu. A menu path is steps joined by "->" (blanks
// around the arrow are ignored): "#N" is the item at zero-based position N of the current level,
// "$ID" the first item at that level whose command identifier is ID. Every step but the last
// must open a submenu. "#2 -> $55302" reads the item 55302 in the third menu of the bar.
// A path that does not parse is InvalidMenuPath; a missing window, menu bar, item or submenu is
// ElementNotFound; a malformed _ZV_MENUBAR is a plain AutomationError.
//
// Controls. Every descendant window of the top-level window is a control: the class part of its
// WM_CLASS is the control's class and its WM_NAME the control's text. Descendants are taken
// depth first, each window's children in XQueryTree order. A control name matches, in this
// order: the first control whose text equals it, the first control whose class equals it, and
// for a name of the form CLASS followed by a number N, the N-th control of class CLASS, where 0
// and 1 both mean the first, 2 the second and so on. Matches are exact: no case folding, no
// partial names. Class names may contain dots ("CtsGuiClass.Halview").
//
// Focus. set_focus asks the window manager to activate the window (_NET_ACTIVE_WINDOW) and sets
// the input focus on it. Once it has seen the window focused, it does not take the focus back
// from another program's window that took it since (the owner is the _NET_WM_PID of the focused
// window or its nearest ancestor; a window without one counts as another program's): the user
// chose that window, and keys typed there would do harm. From the editor's own windows and from
// this program's it does take the focus back.
//
// A click is a real XTest pointer click (button 1) at the centre of the control, after the
// top-level window has been raised and only when the control is what lies under that point.

namespace desktop::x11 {

/// The property on the top-level window that lists the menu bar (type UTF8_STRING).
inline constexpr const char* menu_bar_property = "_ZV_MENUBAR";

/// The property that names the process owning a window (type CARDINAL).
inline constexpr const char* owner_pid_property = "_NET_WM_PID";

}  // namespace desktop::x11
