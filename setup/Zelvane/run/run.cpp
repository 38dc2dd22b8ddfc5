// The run: the transfer object, the Esc listener around the four stages, and the quiet end.
#include <filesystem>
#include <optional>
#include <vector>

#include "Zelvane/base/console.h"
#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/exports/export_files.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "Zelvane/transfer/transfer_log.h"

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

// The failure's own words, or its full report in debug mode.
std::string failure_text() {
    if (DEBUG) return full_report(std::current_exception());
    try {
        throw;
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown failure";
    }
}

// Starts listening for Esc; without the listener Esc could not stop a transfer, so no transfer
// starts: the user is told, and the run ends with startup_failed.
std::optional<ListeningForEsc> listen_for_esc(desktop::Desktop& desktop, EDIUS_SHOGUN& transfer) {
    std::string failure;
    try {
        return std::optional<ListeningForEsc>(std::in_place, desktop.listener);
    } catch (const Stop&) {
        desktop.listener.stop();
        throw;
    } catch (...) {
        desktop.listener.stop();
        failure = failure_text();
    }
    transfer.message_box_error(
        fill_positional("The Esc key cannot be watched (%s), so a transfer could not be stopped. Please "
                        "start the tool again.",
                        {failure}));
    throw QuietStop{exit_status::startup_failed};
}

// A failure no stage reported: the user still hears of it, and the run does not end as done. A
// catalogue text that does not fit is named, as the user can mend it.
void report_unreported(desktop::Desktop& desktop) {
    std::string text;
    try {
        throw;
    } catch (const CatalogueTextFault& fault) {
        text = with_debug_report(catalogue_fault_message(fault), std::current_exception());
    } catch (...) {
        text = fill_positional("The tool stopped on an unexpected failure (%s). Please start it again.",
                               {failure_text()});
    }
    console_line(text);
    desktop.dialogs.message_box({text, _("Error"), desktop::Buttons::ok, desktop::Icon::error, false});
}

}  // namespace

void run(desktop::Desktop desktop) {
    if (DEBUG)
        desktop.dialogs.message_box(
            {"You enabled debug mode.", "DEBUG True", desktop::Buttons::ok, desktop::Icon::none, true});
    EDIUS_SHOGUN transfer(desktop);
    TransferSlot slot(transfer);
    // Made after the slot, so the listener thread has stopped before the slot is cleared.
    const std::optional<ListeningForEsc> listening = listen_for_esc(desktop, transfer);
    try {
        console_line("get source folder");
        const std::filesystem::path folder = transfer.get_source_folder();
        console_line("parse fcpxml");
        const Preparation preparation = transfer.parse_fcpxml(folder);
        if (preparation.export_only) {
            // The editor is never looked for: nothing reaches it.
            console_line("export cut list");
            show_export_end(desktop,
                            write_exports(preparation.layout, desktop.clock.now(), *transfer.run_folders()));
            return;
        }
        console_line("get _edius_tc");
        const desktop::WindowHandle window = transfer.EDIUS_get_app();
        console_line("send timecode to EDIUS");
        transfer.EDIUS_send_tc_list(preparation, window, [&](auto now, const auto& log_folder) {
            return export_after_keying(preparation.layout, now, *transfer.run_folders(), log_folder);
        });
    } catch (const Failure&) {
        // A stop passes: it is no failure.
        report_unreported(desktop);
        throw QuietStop{exit_status::startup_failed};
    }
}

}  // namespace zelvane
