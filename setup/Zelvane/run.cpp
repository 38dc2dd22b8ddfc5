// The run: the transfer object, the Esc listener around the four stages, and the quiet end.
#include "console.h"
#include "edius_shogun.h"
#include "globals.h"

namespace zelvane {
namespace {

// Keeps the transfer object in _edius_tc while the run lasts.
class TransferSlot {
public:
    explicit TransferSlot(EDIUS_SHOGUN& transfer) { _edius_tc = &transfer; }
    ~TransferSlot() { _edius_tc = nullptr; }
    TransferSlot(const TransferSlot&) = delete;
    TransferSlot& operator=(const TransferSlot&) = delete;
};

// Listens for Esc from construction until the run ends, however it ends.
class ListeningForEsc {
public:
    explicit ListeningForEsc(desktop::KeyListener& listener) : listener_(listener) {
        listener_.start(on_press);
    }
    ~ListeningForEsc() { listener_.stop(); }
    ListeningForEsc(const ListeningForEsc&) = delete;
    ListeningForEsc& operator=(const ListeningForEsc&) = delete;

private:
    desktop::KeyListener& listener_;
};

}  // namespace

void run(desktop::Desktop desktop) {
    if (DEBUG)
        desktop.dialogs.message_box(
            {"You enabled debug mode.", "DEBUG True", desktop::Buttons::ok, desktop::Icon::none, true});
    try {
        EDIUS_SHOGUN transfer(desktop);
        TransferSlot slot(transfer);
        // Declared after the slot, so the listener thread has stopped before the slot is cleared.
        ListeningForEsc listening(desktop.listener);

        console_line("get source folder");
        transfer.get_source_folder();
        console_line("parse fcpxml");
        transfer.parse_fcpxml(transfer.source_folder);
        console_line("get _edius_tc");
        transfer.EDIUS_get_app();
        console_line("send timecode to EDIUS");
        transfer.EDIUS_send_tc_list();
    } catch (const QuietStop&) {
        throw;
    } catch (...) {
        if (DEBUG) console_line(full_report(std::current_exception()));
    }
}

}  // namespace zelvane
