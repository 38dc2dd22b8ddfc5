// The Win32 rehearsal editor's window: its menu, controls and keys, and the record it writes.
#include "rehearsal_window.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "desktop/camera_colours.h"
#include "desktop/win32/wide_text.h"
#include "key_interpreter.h"
#include "record_file.h"
#include "record_line.h"

namespace rehearsal {
namespace {

using desktop::win32::narrow;
using desktop::win32::widen;

constexpr UINT kModeCommand = 55302;
constexpr UINT kExitCommand = 100;
constexpr UINT kPropertiesCommand = 210;
constexpr UINT kPlayButton = 1, kViewerButton = 2;
constexpr const wchar_t* kHalviewClass = L"CtsGuiClass.Halview";

struct Editor {
    Options options;
    RecordFile* record = nullptr;
    HWND main = nullptr;
    HWND status = nullptr;
    HWND timeline = nullptr;
    std::map<HWND, std::string> labels;  // control → its name in the record
    KeyInterpreter keys;
};

// Window procedures run on the thread that made the window; each editor thread has its own.
thread_local Editor* current = nullptr;
Editor& editor() {
    return *current;
}

void show_status() {
    const KeyInterpreter& keys = editor().keys;
    std::string text = std::string(editor().options.single_mode ? "Single" : "Dual") +
                       " viewer mode   position " + keys.position();
    if (keys.entry()) text += "   timecode entry: " + timecode_of_digits(*keys.entry());
    SetWindowTextW(editor().status, widen(text).c_str());
}

void set_mode(bool single) {
    editor().options.single_mode = single;
    editor().record->write(single ? "mode single" : "mode dual");
    show_status();
}

// The timeline list, one line a cut in timeline order, each with its camera's colour. Only the
// cut just made changes: refilling
// the whole list takes longer than a cut's pause once it holds a few dozen lines under Wine, and
// the keys behind it would wait in the queue.
void show_cut_at_position() {
    const std::vector<Cut>& cuts = editor().keys.cuts();
    const std::string& position = editor().keys.position();
    const auto found =
        std::find_if(cuts.begin(), cuts.end(), [&](const Cut& cut) { return cut.timecode == position; });
    if (found == cuts.end()) return;
    const auto index = static_cast<WPARAM>(found - cuts.begin());
    // As many lines as cuts: the switch replaced the camera of a cut already listed.
    const auto lines = SendMessageW(editor().timeline, LB_GETCOUNT, 0, 0);
    if (lines == static_cast<LRESULT>(cuts.size()))
        SendMessageW(editor().timeline, LB_DELETESTRING, index, 0);
    const std::wstring line = widen(found->timecode + "  Cam " + std::to_string(found->camera));
    const LRESULT row =
        SendMessageW(editor().timeline, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(line.c_str()));
    if (row >= 0) SendMessageW(editor().timeline, LB_SETITEMDATA, static_cast<WPARAM>(row), found->camera);
}

// One line of the timeline list: a swatch in the camera's colour (the tool's prompt paints the
// camera alike), then its text.
void draw_cut_line(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1)) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const desktop::Rgb rgb = desktop::camera_colour(static_cast<int>(item.itemData));
    const int side = item.rcItem.bottom - item.rcItem.top - 4;
    RECT swatch{item.rcItem.left + 2, item.rcItem.top + 2, item.rcItem.left + 2 + side,
                item.rcItem.bottom - 2};
    HBRUSH brush = CreateSolidBrush(RGB(rgb.red, rgb.green, rgb.blue));
    FillRect(item.hDC, &swatch, brush);
    DeleteObject(brush);
    const auto length = SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(0, length)) + 1, L'\0');
    SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(0, length)));
    RECT area = item.rcItem;
    area.left += side + 8;
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(item.hDC, text.c_str(), -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void record_key(const MSG& message, bool down) {
    const bool extended = (message.lParam & (1 << 24)) != 0;
    const bool is_ctrl =
        message.wParam == VK_CONTROL || message.wParam == VK_LCONTROL || message.wParam == VK_RCONTROL;
    // The Control state before the event: for the Control key itself the key state already
    // counts this event, the previous-state bit does not.
    const bool ctrl =
        is_ctrl ? (down ? (message.lParam & (1 << 30)) != 0 : true) : (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const std::string keysym = keysym_of_virtual_key(static_cast<unsigned>(message.wParam), extended);
    const std::vector<std::string> lines = key_events(editor().keys, keysym, down, ctrl);
    for (const std::string& line : lines) editor().record->write(line);
    if (!down) return;
    if (lines.back().rfind("cut ", 0) == 0) show_cut_at_position();
    show_status();
}

// Records the input messages of the thread, whichever of its windows they are for.
void record_input(const MSG& message) {
    switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            record_key(message, message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN);
            break;
        }
        // WM_LBUTTON* is the primary button, whichever the user set as that; a second press soon
        // after the first on a window class with CS_DBLCLKS (buttons) comes as WM_LBUTTONDBLCLK.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP: {
            const bool left = message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONDBLCLK ||
                              message.message == WM_LBUTTONUP;
            const bool down = message.message != WM_LBUTTONUP && message.message != WM_RBUTTONUP;
            auto label = editor().labels.find(message.hwnd);
            const std::string control = label != editor().labels.end() ? label->second : "main";
            for (const std::string& line :
                 button_events(left ? PointerButton::left : PointerButton::other, down, control))
                editor().record->write(line);
            break;
        }
        default:
            break;
    }
}

void handle(MSG& message) {
    record_input(message);
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// Input still queued is recorded before the sync line, so a test that sends kSyncMessage after
// its input reads a complete record.
void drain_input() {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) ||
           PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
        handle(message);
}

HWND add_child(const wchar_t* window_class, const wchar_t* text, DWORD style, int x, int y, int w, int h,
               UINT id, const std::string& label) {
    HWND child = CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                 editor().main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    editor().labels[child] = label;
    return child;
}

void create_children() {
    editor().status = add_child(L"Static", L"", SS_LEFT, 10, 10, 600, 20, 10, "Static1");
    add_child(L"Button", L"Play", BS_PUSHBUTTON, 10, 40, 120, 30, kPlayButton, "Button1");
    add_child(L"Button", L"Single viewer", BS_PUSHBUTTON, 140, 40, 120, 30, kViewerButton, "Button2");
    add_child(kHalviewClass, L"Dual viewer", WS_BORDER, 270, 40, 200, 100, 11, "CtsGuiClass.Halview");
    editor().timeline = add_child(
        L"ListBox", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
        10, 150, 460, 200, 12, "ListBox1");
    show_status();
}

HMENU create_menu_bar() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kExitCommand, L"E&xit");
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 200, L"&Undo");
    AppendMenuW(edit, MF_STRING, kPropertiesCommand, L"&Properties...");
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING, 300, L"&Timeline");
    // Its check mark is set when the menu is about to open, the way MFC applications do it.
    AppendMenuW(view, MF_STRING, kModeCommand, L"&Single viewer mode");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    return bar;
}

LRESULT CALLBACK halview_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        DrawTextW(dc, L"Dual viewer", -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A window of the editor's own over its main window, as a dialog of EDIUS would be.
void open_properties(HWND owner) {
    HWND popup = CreateWindowExW(0, L"Static", L"Properties", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                 100, 100, 240, 120, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    editor().record->write("properties open");
    SetForegroundWindow(popup);
}

LRESULT CALLBACK main_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DRAWITEM:
            if (reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->hwndItem == editor().timeline) {
                draw_cut_line(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
                return TRUE;
            }
            return DefWindowProcW(window, message, wparam, lparam);
        case WM_INITMENUPOPUP:
            CheckMenuItem(reinterpret_cast<HMENU>(wparam), kModeCommand,
                          MF_BYCOMMAND | (editor().options.single_mode ? MF_CHECKED : MF_UNCHECKED));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wparam) == kModeCommand) set_mode(!editor().options.single_mode);
            if (LOWORD(wparam) == kExitCommand) DestroyWindow(window);
            if (LOWORD(wparam) == kPropertiesCommand) open_properties(window);
            if (lparam && HIWORD(wparam) == BN_CLICKED) SetFocus(window);  // keys go to the main window again
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wparam) != WA_INACTIVE) SetFocus(window);
            return 0;
        case kSyncMessage:
            drain_input();
            editor().record->write("sync");
            return 1;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

bool parse_options(int count, wchar_t** args, Options& options) {
    for (int i = 1; i < count; ++i) {
        const std::wstring arg = args[i];
        if (i + 1 >= count) return false;
        const std::wstring value = args[++i];
        if (arg == L"--mode" && (value == L"single" || value == L"dual"))
            options.single_mode = value == L"single";
        else if (arg == L"--record")
            options.record = value;
        else if (arg == L"--title")
            options.title = value;
        else if (arg == L"--class")
            options.window_class = value;
        else
            return false;
    }
    return true;
}

namespace {

// The main window's class and the recorder's; a second editor in the same process finds them
// registered already.
bool register_classes(HINSTANCE instance, const std::wstring& window_class) {
    WNDCLASSEXW main_class{};
    main_class.cbSize = sizeof main_class;
    main_class.lpfnWndProc = main_proc;
    main_class.hInstance = instance;
    main_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    main_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    main_class.lpszClassName = window_class.c_str();
    WNDCLASSEXW halview_class = main_class;
    halview_class.lpfnWndProc = halview_proc;
    halview_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    halview_class.lpszClassName = kHalviewClass;
    for (const WNDCLASSEXW* registered : {&main_class, &halview_class})
        if (!RegisterClassExW(registered) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    return true;
}

}  // namespace

int run_editor(const Options& options, const std::function<void(HWND)>& on_ready) {
    RecordFile record(options.record);
    if (!record.ok()) return 2;
    Editor state;
    state.options = options;
    state.record = &record;
    current = &state;

    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!register_classes(instance, options.window_class)) {
        current = nullptr;
        return 3;
    }
    state.main = CreateWindowExW(0, options.window_class.c_str(), options.title.c_str(), WS_OVERLAPPEDWINDOW,
                                 CW_USEDEFAULT, CW_USEDEFAULT, 500, 420, nullptr, create_menu_bar(), instance,
                                 nullptr);
    if (!state.main) {
        current = nullptr;
        return 3;
    }
    create_children();
    ShowWindow(state.main, SW_SHOWNORMAL);
    UpdateWindow(state.main);
    record.write(start_event(options.single_mode, narrow(options.title)));
    if (on_ready) on_ready(state.main);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) handle(message);
    current = nullptr;
    return 0;
}

}  // namespace rehearsal
