// Construction of the transfer object, its run folders and its error box.
#include <stdexcept>

#include "Zelvane/base/console.h"
#include "Zelvane/base/messages.h"
#include "edius_shogun.h"
#include "transfer_log.h"

namespace zelvane {

EDIUS_SHOGUN::EDIUS_SHOGUN(desktop::Desktop desktop, double delay_tc_, double delay_mc_)
    : delay_tc(delay_tc_), delay_mc(delay_mc_), desktop_(desktop) {}

std::shared_ptr<const RunFolders> EDIUS_SHOGUN::run_folders() {
    // Built on the first call from the documents folder, then cached, so every later call returns
    // the same object. The object is const, so callers cannot change it.
    if (!run_folders_) run_folders_ = std::make_shared<const RunFolders>(desktop_.system.documents_folder());
    return run_folders_;
}

void EDIUS_SHOGUN::message_box_error(const std::string& text) {
    // The text is traced to the console before the box is shown.
    console_line(text);
    desktop_.dialogs.message_box({text, _("Error"), desktop::Buttons::ok, desktop::Icon::error, false});
}

}  // namespace zelvane
