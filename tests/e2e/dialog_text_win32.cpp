// Prints what a dialog shows, the way a screen reader reads it: the text of every static control
// of the visible top-level window titled TITLE, one a line, in UTF-8. For the end-to-end tests
// under Wine, whose dialogs draw their text themselves, out of reach of the X server.
//
//   dialog_text.exe TITLE [SECONDS] [--buttons]
//
// Waits up to SECONDS (default 10) for the window; exits 1 when it does not come. With --buttons it
// then prints a line per push button: "button", its label, "whole" or "cut" (whether the label's
// width in the dialog font fits inside the button), the label's width and the button's, tab
// separated.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

struct Search {
    const wchar_t* title;
    HWND found = nullptr;
};

std::wstring text_of(HWND window) {
    // Asked with a timeout: a window of a hung program must not hang the test.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return L"";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        return L"";
    text.resize(copied);
    return text;
}

BOOL CALLBACK find_top(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(window) && text_of(window) == search->title) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK add_static(HWND window, LPARAM data) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (IsWindowVisible(window) && _wcsicmp(name, L"Static") == 0) {
        std::wstring text = text_of(window);
        if (!text.empty()) *reinterpret_cast<std::wstring*>(data) += text + L"\n";
    }
    return TRUE;
}

// The label as drawn: "&&" is one ampersand, a single "&" marks the mnemonic and is not drawn.
std::wstring drawn(const std::wstring& label) {
    std::wstring text;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == L'&' && i + 1 < label.size()) ++i;
        text += label[i];
    }
    return text;
}

// The font dialogs write their text in (the program's controls and the message box both take it).
// A font handle of the program's own is of no use here: GDI handles belong to their process.
HFONT message_font() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// A push button's label and whether it fits: its width in the dialog font, with the room the frame
// and the focus rectangle take on each side (3 px each), within the button's client width.
BOOL CALLBACK add_button(HWND window, LPARAM data) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    const LONG_PTR kind = GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
    if (!IsWindowVisible(window) || _wcsicmp(name, L"Button") != 0 ||
        (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON))
        return TRUE;
    const std::wstring label = drawn(text_of(window));
    HDC dc = GetDC(nullptr);
    HFONT font = message_font();
    HGDIOBJ before = font ? SelectObject(dc, font) : nullptr;
    SIZE size = {};
    GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
    if (before) SelectObject(dc, before);
    if (font) DeleteObject(font);
    ReleaseDC(nullptr, dc);
    RECT client = {};
    GetClientRect(window, &client);
    const LONG needed = size.cx + 2 * 6;
    *reinterpret_cast<std::wstring*>(data) +=
        L"button\t" + label + L"\t" + (needed <= client.right ? L"whole" : L"cut") + L"\t" +
        std::to_wstring(needed) + L"\t" + std::to_wstring(client.right) + L"\n";
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputws(L"usage: dialog_text.exe TITLE [SECONDS] [--buttons]\n", stderr);
        return 2;
    }
    const double seconds = argc > 2 ? std::wcstod(argv[2], nullptr) : 10;
    const bool buttons = argc > 3 && std::wcscmp(argv[3], L"--buttons") == 0;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    Search search{argv[1]};
    std::wstring text;
    for (;;) {
        search.found = nullptr;
        EnumWindows(find_top, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            text.clear();
            EnumChildWindows(search.found, add_static, reinterpret_cast<LPARAM>(&text));
            if (!text.empty()) {
                if (buttons) EnumChildWindows(search.found, add_button, reinterpret_cast<LPARAM>(&text));
                break;
            }
        }
        if (GetTickCount64() > deadline) {
            std::fwprintf(stderr, L"no window titled \"%ls\" with text within %g s\n", argv[1], seconds);
            return 1;
        }
        Sleep(200);
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
    return 0;
}
