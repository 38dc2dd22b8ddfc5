#pragma once
// The entry shell's console trace; the platforms' part is desktop::attach_console.
#include "desktop/console_attach.h"

namespace entry {

using desktop::attach_console;

}  // namespace entry
