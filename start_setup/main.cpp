// The entry shell: the environment probe, start-up, the run, and the "Error" box for anything
// that escapes them.
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "Zelvane/base/console.h"
#include "Zelvane/base/globals.h"
#include "Zelvane/run/program_layout.h"
#include "Zelvane/run/startup.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "desktop/console_attach.h"
#include "desktop/desktop.h"
#include "desktop/wx/gui_application.h"
#include "language_country.h"
#include "text/utf8_path.h"

namespace {

// The last resort: the failure's full report in a box, the GUI created first if need be.
void show_failure(const std::string& report) {
    try {
        desktop::ensure_gui_application();
        desktop::make_dialogs()->message_box(
            {report, "Error", desktop::Buttons::ok, desktop::Icon::error, false});
    } catch (...) {
        // No box can be shown (no display, say): the console is all that is left.
        std::cerr << report << '\n' << zelvane::full_report(std::current_exception()) << std::endl;
    }
}

}  // namespace

int main() {
    using namespace zelvane;
    try {
        // Debug mode and the package are decided once, here; the console comes first.
        DEBUG = debug_switch_in(std::filesystem::current_path());
        desktop::attach_console(DEBUG);
        std::shared_ptr<desktop::SystemInfo> system = desktop::make_system_info();
        // Reported only: the program does not act on them.
        const std::optional<std::string> language = entry::language_country(system->process_locale());
        const std::filesystem::path working_dir = program_folder();
        FROZEN = is_packaged(working_dir);
        const bool root = system->is_admin();
        console_line("FROZEN", flag_text(FROZEN));
        console_line("WORKINGDIR", text::path_utf8(working_dir));
        console_line("ROOT", flag_text(root));
        console_line("LOCALE", language.value_or("None"));

        startup(system, working_dir);

        std::unique_ptr<desktop::Dialogs> dialogs = desktop::make_dialogs();
        std::unique_ptr<desktop::EditorAutomation> editor = desktop::make_editor_automation();
        std::unique_ptr<desktop::Keyboard> keyboard = desktop::make_keyboard();
        std::unique_ptr<desktop::KeyListener> listener = desktop::make_key_listener();
        std::unique_ptr<desktop::Shell> shell = desktop::make_shell();
        std::unique_ptr<desktop::ProgressWindow> progress = desktop::make_progress_window();
        desktop::ThreadPause pause;
        desktop::SystemClock clock;
        run({*dialogs, *editor, *keyboard, pause, *listener, *shell, *system, clock, *progress});
        return 0;
    } catch (const Stop& stop) {
        return stop.status;
    } catch (...) {
        show_failure(full_report(std::current_exception()));
        return exit_status::startup_failed;
    }
}
