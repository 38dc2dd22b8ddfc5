// The Esc listener's side of the transfer: the slot that reaches the running transfer object and the
// callback that sets its stop flag.
#include "Zelvane/base/console.h"
#include "Zelvane/base/globals.h"
#include "edius_shogun.h"
#include "text/error.h"

namespace zelvane {

std::atomic<EDIUS_SHOGUN*> _edius_tc{nullptr};

void on_press(desktop::PressedKey key) {
    try {
        if (key != desktop::PressedKey::escape) return;
        EDIUS_SHOGUN* transfer = _edius_tc.load();
        if (!transfer) throw ProgramFault("no transfer object in _edius_tc");
        transfer->stopp = true;
        console_line("### USER EXIT");
    } catch (...) {
        if (DEBUG) console_line(full_report(std::current_exception()));
    }
}

}  // namespace zelvane
