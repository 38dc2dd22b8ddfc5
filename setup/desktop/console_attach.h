#pragma once
// The console trace of a GUI program. On Windows, started from a console (cmd, PowerShell), the
// program writes to that console, and in debug mode without one it opens a console of its own;
// output that is already redirected (to a file or a pipe) stays where it goes. On Linux the
// program keeps the terminal it was started from, and there is nothing to do.

namespace desktop {

/// Points standard output and standard error at the console, as above; `debug` opens one where
/// there is none. Never fails: without a console the trace goes nowhere.
void attach_console(bool debug);

}  // namespace desktop
