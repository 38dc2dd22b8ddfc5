// The editor's windows, menus and controls through Win32.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/automation_failures.h"
#include "desktop/control_names.h"
#include "desktop/menu_path.h"
#include "editor_automation.h"
#include "last_error.h"
#include "unique_handle.h"
#include "wide_text.h"

namespace desktop::win32 {
namespace {

// Long enough for a busy application to answer, short enough not to hang on a hung one.
constexpr UINT kMessageTimeoutMs = 2000;
// How long a click waits for the window to come to the front over its control.
constexpr auto kClickWait = std::chrono::seconds(2);

HWND to_hwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window.id));
}
WindowHandle to_handle(HWND window) {
    return {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window))};
}

std::string class_name(HWND window) {
    wchar_t name[257];
    const int length = GetClassNameW(window, name, 257);
    return length > 0 ? narrow({name, static_cast<std::size_t>(length)}) : std::string();
}

// A top-level window's caption; GetWindowTextW reads it without sending a message.
std::string caption(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return narrow(text);
}

// A control's text, also from another process (GetWindowTextW would give "" there).
std::string control_text(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length) ||
        length == 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                             reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                             &copied))
        return {};
    text.resize(static_cast<std::size_t>(copied));
    return narrow(text);
}

HWND existing_window(WindowHandle window, const char* where) {
    HWND hwnd = to_hwnd(window);
    if (!hwnd || !IsWindow(hwnd)) throw ElementNotFound(no_such_window(where, window.id));
    return hwnd;
}

// Sends a menu init message and waits for the window to handle it.
void send_menu_init(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const char* name) {
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored))
        throw AutomationError(last_call_failure("EditorAutomation::is_menu_item_checked",
                                                std::string("SendMessageTimeoutW(") + name + ")"));
}

// The position of the item that `step` names in `menu`, or -1.
int resolve_step(HMENU menu, const MenuStep& step) {
    const int count = GetMenuItemCount(menu);
    if (count < 0)
        throw AutomationError(
            last_call_failure("EditorAutomation::is_menu_item_checked", "GetMenuItemCount"));
    if (step.by == MenuStep::By::position)
        return step.value < static_cast<std::uint32_t>(count) ? static_cast<int>(step.value) : -1;
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_ID;
        if (GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &item) && item.wID == step.value)
            return position;
    }
    return -1;
}

struct TopLevelSearch {
    std::wstring title;
    std::wstring window_class;
    std::vector<HWND> found;
};

BOOL CALLBACK collect_top_level(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<TopLevelSearch*>(search_address);
    if (!IsWindowVisible(window)) return TRUE;
    if (widen(class_name(window)) == search.window_class && widen(caption(window)) == search.title)
        search.found.push_back(window);
    return TRUE;
}

struct ChildSearch {
    std::vector<HWND> handles;
    std::vector<ChildControl> children;
};

BOOL CALLBACK collect_child(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<ChildSearch*>(search_address);
    if (!IsWindowVisible(window)) return TRUE;
    search.handles.push_back(window);
    search.children.push_back({class_name(window), control_text(window)});
    return TRUE;
}

bool shows(HWND control, POINT point) {
    HWND hit = WindowFromPoint(point);
    return hit == control || (hit && IsChild(control, hit));
}

// Presses and releases the primary button at `point` (screen coordinates).
void click_at(POINT point) {
    if (!SetCursorPos(point.x, point.y))
        throw AutomationError(last_call_failure("EditorAutomation::click_control", "SetCursorPos"));
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;  // the primary button is the right one
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    if (SendInput(2, inputs, sizeof(INPUT)) != 2)
        throw AutomationError(last_call_failure("EditorAutomation::click_control", "SendInput"));
}

bool focused(HWND window) {
    return GetForegroundWindow() == window;
}

// The mandatory integrity level (a SECURITY_MANDATORY_*_RID) of a process; nullopt when this
// process may not read its token.
std::optional<std::uint32_t> process_integrity(HANDLE process, const std::string& whose) {
    const std::string where = "EditorAutomation::integrity_levels (" + whose + ")";
    HANDLE opened = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &opened)) {
        if (GetLastError() == ERROR_ACCESS_DENIED) return std::nullopt;
        throw AutomationError(last_call_failure(where, "OpenProcessToken"));
    }
    const UniqueHandle token(opened);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size ? size : sizeof(TOKEN_MANDATORY_LABEL));
    const BOOL read = GetTokenInformation(token.get(), TokenIntegrityLevel, buffer.data(),
                                          static_cast<DWORD>(buffer.size()), &size);
    const DWORD error = GetLastError();
    if (!read) {
        if (error == ERROR_ACCESS_DENIED) return std::nullopt;
        throw AutomationError(call_failure(where, "GetTokenInformation(TokenIntegrityLevel)", error));
    }
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0) return 0;
    return static_cast<std::uint32_t>(*GetSidSubAuthority(sid, count - 1u));
}

// The top-level windows with exactly this title and class, in EnumWindows order.
TopLevelSearch top_level_windows(const char* who, const std::string& title, const std::string& window_class) {
    TopLevelSearch search{widen(title), widen(window_class), {}};
    SetLastError(0);
    if (!EnumWindows(collect_top_level, reinterpret_cast<LPARAM>(&search)) && GetLastError() != 0)
        throw AutomationError(last_call_failure(who, "EnumWindows"));
    return search;
}

}  // namespace

std::size_t Win32EditorAutomation::count_windows(const std::string& title, const std::string& window_class) {
    return top_level_windows("EditorAutomation::count_windows", title, window_class).found.size();
}

WindowHandle Win32EditorAutomation::attach(const std::string& title, const std::string& window_class) {
    const TopLevelSearch search = top_level_windows("EditorAutomation::attach", title, window_class);
    if (search.found.empty())
        throw ElementNotFound(no_top_level_window("EditorAutomation::attach", title, window_class));
    if (search.found.size() > 1) {
        std::vector<std::uint64_t> ids;
        for (HWND found : search.found) ids.push_back(to_handle(found).id);
        throw ElementAmbiguous(
            several_top_level_windows("EditorAutomation::attach", title, window_class, ids));
    }
    return to_handle(search.found.front());
}

bool Win32EditorAutomation::is_menu_item_checked(WindowHandle window, const std::string& menu_path) {
    const char* who = "EditorAutomation::is_menu_item_checked";
    const std::vector<MenuStep> steps = parse_menu_path(menu_path, who);
    HWND hwnd = existing_window(window, who);
    HMENU menu = GetMenu(hwnd);
    if (!menu) throw ElementNotFound(no_menu_bar(who, window.id));
    send_menu_init(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0, "WM_INITMENU");

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int position = resolve_step(menu, steps[i]);
        if (position < 0)
            throw ElementNotFound(std::string(who) + ": " +
                                  menu_step_failure(steps, i, MenuStepFailure::no_item));
        if (i + 1 == steps.size()) {
            const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
            if (state == static_cast<UINT>(-1))
                throw ElementNotFound(last_call_failure(who, "GetMenuState for step " +
                                                                 std::to_string(i + 1) + " of \"" +
                                                                 format_menu_path(steps) + "\""));
            return (state & MF_CHECKED) != 0;
        }
        HMENU submenu = GetSubMenu(menu, position);
        if (!submenu)
            throw ElementNotFound(std::string(who) + ": " +
                                  menu_step_failure(steps, i, MenuStepFailure::no_submenu));
        send_menu_init(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu),
                       MAKELPARAM(static_cast<WORD>(position), FALSE), "WM_INITMENUPOPUP");
        menu = submenu;
    }
    return false;  // not reached: parse_menu_path gives at least one step
}

void Win32EditorAutomation::click_control(WindowHandle window, const std::string& control) {
    HWND hwnd = existing_window(window, "EditorAutomation::click_control");
    ChildSearch search;
    EnumChildWindows(hwnd, collect_child, reinterpret_cast<LPARAM>(&search));
    const auto index = find_control(search.children, control);
    if (!index) throw ElementNotFound(no_control("EditorAutomation::click_control", window.id, control));
    HWND child = search.handles[*index];

    RECT area{};
    if (!GetWindowRect(child, &area))
        throw AutomationError(last_call_failure("EditorAutomation::click_control", "GetWindowRect"));
    const POINT centre{area.left + (area.right - area.left) / 2, area.top + (area.bottom - area.top) / 2};

    // A click on a covered control would land in whatever covers it.
    const auto deadline = std::chrono::steady_clock::now() + kClickWait;
    if (!shows(child, centre)) set_focus(window);
    while (!shows(child, centre)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw AutomationError(
                control_covered("EditorAutomation::click_control", control, centre.x, centre.y));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    click_at(centre);
}

void Win32EditorAutomation::set_focus(WindowHandle window) {
    HWND hwnd = existing_window(window, "EditorAutomation::set_focus");
    if (focused(hwnd)) {
        focus_given_ = window.id;
        return;
    }
    HWND foreground = GetForegroundWindow();
    DWORD foreground_process = 0;
    const DWORD foreground_thread =
        foreground ? GetWindowThreadProcessId(foreground, &foreground_process) : 0;
    DWORD editor_process = 0;
    GetWindowThreadProcessId(hwnd, &editor_process);
    // The editor's own windows (a popup of its) and this program's give the focus back; another
    // program that took it from the editor keeps it.
    if (focus_given_ == window.id && foreground && foreground_process != GetCurrentProcessId() &&
        foreground_process != editor_process)
        return;

    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    // Windows lets a thread that shares the foreground thread's input state move the foreground.
    const DWORD own_thread = GetCurrentThreadId();
    const bool attached = foreground_thread && foreground_thread != own_thread &&
                          AttachThreadInput(own_thread, foreground_thread, TRUE);
    BringWindowToTop(hwnd);
    SetForegroundWindow(hwnd);
    if (attached) AttachThreadInput(own_thread, foreground_thread, FALSE);
    if (focused(hwnd)) focus_given_ = window.id;
}

bool Win32EditorAutomation::has_focus(WindowHandle window) {
    HWND hwnd = to_hwnd(window);
    return hwnd && IsWindow(hwnd) && focused(hwnd);
}

IntegrityLevels Win32EditorAutomation::integrity_levels(WindowHandle window) {
    HWND hwnd = existing_window(window, "EditorAutomation::integrity_levels");
    DWORD editor_pid = 0;
    if (!GetWindowThreadProcessId(hwnd, &editor_pid) || editor_pid == 0)
        throw AutomationError(
            last_call_failure("EditorAutomation::integrity_levels", "GetWindowThreadProcessId"));

    IntegrityLevels levels;
    const auto own = process_integrity(GetCurrentProcess(), "own process");
    if (!own)
        throw AutomationError(call_failure("EditorAutomation::integrity_levels",
                                           "OpenProcessToken (own process)", ERROR_ACCESS_DENIED));
    levels.own = *own;

    // A process of the same user whose token this one may not read runs elevated: count it as
    // one level above this process, so that the keys are not sent into the void.
    const std::uint32_t above = levels.own + 0x1000;  // low, medium, high and system lie 0x1000 apart
    const UniqueHandle editor(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, editor_pid));
    if (!editor) {
        if (GetLastError() != ERROR_ACCESS_DENIED)
            throw AutomationError(last_call_failure("EditorAutomation::integrity_levels",
                                                    "OpenProcess(" + std::to_string(editor_pid) + ")"));
        levels.editor = above;
        return levels;
    }
    levels.editor = process_integrity(editor.get(), "editor").value_or(above);
    return levels;
}

}  // namespace desktop::win32
