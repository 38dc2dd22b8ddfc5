// The console trace of the Windows GUI program: the parent's console, or in debug mode one of its own.
#include "desktop/console_attach.h"

#include <windows.h>

#include <cstdio>

namespace desktop {

void attach_console(bool debug) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && !(debug && AllocConsole())) return;
    // The C runtime set up its streams without a console: point them at the new one.
    if (!std::freopen("CONOUT$", "w", stdout) || !std::freopen("CONOUT$", "w", stderr)) return;
}

}  // namespace desktop
