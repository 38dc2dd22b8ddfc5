// The console trace on Linux: the terminal the program was started from, inherited.
#include "desktop/console_attach.h"

namespace desktop {

void attach_console(bool) {}

}  // namespace desktop
