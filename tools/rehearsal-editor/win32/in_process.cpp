// The rehearsal editor inside another program's process, for the end-to-end tests under Wine.
// Wine keeps menus per process, so the program's menu read only works on an editor window of its
// own process. rehearsal_hook.exe sets a system-wide CBT hook with this DLL, so Windows (and Wine)
// loads it into every process that creates a window. In the host named by ZV_REHEARSAL_HOST
// (start_setup.exe when unset) it starts the editor window on a thread of its own; in any other
// process it does nothing.
//
// Environment: ZV_REHEARSAL_MODE (single|dual, default single), ZV_REHEARSAL_RECORD (the record
// file, default none), ZV_REHEARSAL_HOST (the host's file name).
#include <windows.h>

#include <cwctype>
#include <string>

#include "rehearsal_window.h"

namespace {

std::wstring environment(const wchar_t* name, const wchar_t* fallback) {
    wchar_t value[2048];
    const DWORD length = GetEnvironmentVariableW(name, value, sizeof value / sizeof value[0]);
    if (length == 0 || length >= sizeof value / sizeof value[0]) return fallback;
    return value;
}

std::wstring lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool is_host() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    std::wstring name(path, length);
    const auto slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    return lower(name) == lower(environment(L"ZV_REHEARSAL_HOST", L"start_setup.exe"));
}

DWORD WINAPI editor_thread(void*) {
    rehearsal::Options options;
    options.single_mode = environment(L"ZV_REHEARSAL_MODE", L"single") != L"dual";
    options.record = environment(L"ZV_REHEARSAL_RECORD", L"");
    return static_cast<DWORD>(rehearsal::run_editor(options));
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK rehearsal_cbt_hook(int code, WPARAM w, LPARAM l) {
    return CallNextHookEx(nullptr, code, w, l);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    DisableThreadLibraryCalls(module);
    if (!is_host()) return TRUE;
    // Stays loaded for the life of the host, whatever the hook does: the editor runs on.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&editor_thread), &pinned);
    // The thread starts once the loader is done with this DLL.
    HANDLE thread = CreateThread(nullptr, 0, editor_thread, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
    return TRUE;
}
