#pragma once
// The console trace of a Windows GUI program. Started from a console (cmd, PowerShell), the
// program writes to that console; in debug mode without one it opens a console of its own.
// Output that is already redirected (to a file or a pipe) stays where it goes.
#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace entry {

inline void attach_console([[maybe_unused]] bool debug) {
#ifdef _WIN32
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && !(debug && AllocConsole())) return;
    // The C runtime set up its streams without a console: point them at the new one.
    if (!std::freopen("CONOUT$", "w", stdout) || !std::freopen("CONOUT$", "w", stderr)) return;
#endif
}

}  // namespace entry
