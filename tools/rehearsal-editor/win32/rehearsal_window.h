#pragma once
// The rehearsal editor's window: a stand-in for EDIUS with its main window's title and class, the
// viewer-mode menu item and the two viewer controls. It understands its keys as the X11 rehearsal
// editor does (key_interpreter.h), shows the timeline it has been keyed and writes every key event
// and click it receives to a record file in the same line format (record_line.h).
//
// The window:
//   title "EDIUS", class "Canopus.Edius.1" (both can be changed)
//   menu bar File, Edit, View; Edit holds "Properties...", command 210, which opens a window of
//   the editor's own (owned by the main window, class "Static", title "Properties"); View (the third, "#2")
//   holds "Single viewer mode", command 55302, checked in single mode. Like an MFC application the editor
//   sets that check mark only when the menu is about to open (WM_INITMENUPOPUP); choosing the item switches
//   the mode. children in creation (and enumeration) order: Static "status", Button "Play", Button "Single
//   viewer" (so "Button2"), "CtsGuiClass.Halview" "Dual viewer", ListBox (the timeline).
//
// kSyncMessage, sent to the main window, records every input event still queued, then "sync",
// and returns 1: a test that sends it after its input then reads a complete record.
#include <windows.h>

#include <functional>
#include <string>

namespace rehearsal {

/// WM_APP + 1: record the queued input, then "sync".
inline constexpr UINT kSyncMessage = WM_APP + 1;

/// How the editor starts.
struct Options {
    bool single_mode = true;                         ///< the viewer mode (checked menu item)
    std::wstring record;                             ///< the record file; empty: none
    std::wstring title = L"EDIUS";                   ///< the main window's title
    std::wstring window_class = L"Canopus.Edius.1";  ///< the main window's class
};

/// Reads "--mode single|dual", "--record FILE", "--title TEXT", "--class NAME"; false on anything else.
bool parse_options(int count, wchar_t** args, Options& options);

/// Creates the editor window on the calling thread and runs its message loop until the window
/// is closed. `on_ready` is called with the main window once it is shown and "start" is recorded.
/// Returns 0, or 2 when the record file cannot be made, 3 when the window cannot.
int run_editor(const Options& options, const std::function<void(HWND)>& on_ready = {});

}  // namespace rehearsal
