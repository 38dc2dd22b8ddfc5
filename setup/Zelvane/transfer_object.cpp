// Construction of the transfer object, its error box, the Esc callback and the folder prompt.
#include <filesystem>
#include <stdexcept>

#include "console.h"
#include "desktop/utf8_path.h"
#include "edius_shogun.h"
#include "globals.h"
#include "messages.h"

namespace zelvane {

// on_press reads this through an atomic load. It must hold the transfer before Esc is pressed;
// otherwise the press only produces a debug trace.
std::atomic<EDIUS_SHOGUN*> _edius_tc{nullptr};

// Searches linearly in stored order, so with a duplicate key the first entry wins. Returns null
// when the name is absent.
const std::string* AttributeRecord::find(std::string_view name) const {
    for (const auto& [key, value] : attributes)
        if (key == name) return &value;
    return nullptr;
}

// Throws std::out_of_range naming the attribute when it is absent.
const std::string& AttributeRecord::at(std::string_view name) const {
    if (const std::string* value = find(name)) return *value;
    throw std::out_of_range("missing attribute \"" + std::string(name) + "\"");
}

EDIUS_SHOGUN::EDIUS_SHOGUN(desktop::Desktop desktop, double delay_tc_, double delay_mc_)
    : delay_tc(delay_tc_), delay_mc(delay_mc_), desktop_(desktop) {}

void EDIUS_SHOGUN::message_box_error(const std::string& text) {
    console_line(text);
    desktop_.dialogs.message_box({text, _("Error"), desktop::Buttons::ok, desktop::Icon::error, false});
}

// Every exception is swallowed here, so the callback never throws; in DEBUG mode the full report
// is traced. Keys other than Esc are ignored.
void on_press(desktop::PressedKey key) {
    try {
        if (key != desktop::PressedKey::escape) return;
        EDIUS_SHOGUN* transfer = _edius_tc.load();
        if (!transfer) throw std::logic_error("no transfer object in _edius_tc");
        // Only sets the stopp flag; stopping is left to the code that reads it.
        transfer->stopp = true;
        console_line("### USER EXIT");
    } catch (...) {
        if (DEBUG) console_line(full_report(std::current_exception()));
    }
}

void EDIUS_SHOGUN::get_source_folder() {
    const std::string welcome =
        _("Atomos Shogun Sumo FCPXML multicam to EDIUS transfer tool.\nClick OK to choose the folder contain "
          "FCPXML file.");
    desktop_.dialogs.message_box(
        {welcome, _("Welcome") + " - v" + PROGRAM_VERSION, desktop::Buttons::ok, desktop::Icon::none, false});
    const std::string message = _("Choose folder contain FCPXML");
    // Asks again until the choice is an existing folder. An empty choice throws QuietStop with
    // exit_status::done.
    for (;;) {
        std::string chosen = desktop_.dialogs.choose_folder(message);
        if (chosen.empty()) throw QuietStop{exit_status::done};
        std::error_code error;
        // An error from is_directory counts as not a folder, and the prompt repeats.
        if (std::filesystem::is_directory(desktop::utf8_path(chosen), error)) {
            console_line(chosen);
            source_folder = desktop::utf8_path(chosen);
            return;
        }
    }
}

}  // namespace zelvane
