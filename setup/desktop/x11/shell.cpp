// Opening a file with xdg-open, without a shell in between.
#include "shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "desktop/editor_automation.h"
#include "text/utf8_path.h"

extern char** environ;

namespace desktop::x11 {

namespace {

// Starts xdg-open with the absolute path of `file`; throws AutomationError for `where`.
pid_t start_xdg_open(const std::filesystem::path& file, const std::string& where) {
    std::error_code error;
    // An absolute path never starts with "-", so xdg-open cannot take it for an option.
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error)
        throw AutomationError(where + ": absolute(\"" + text::path_utf8(file) +
                              "\") failed: " + error.message());
    if (!std::filesystem::exists(absolute, error))
        throw AutomationError(where + ": opening \"" + text::path_utf8(absolute) +
                              "\" failed: " + (error ? error.message() : "no such file"));
    std::string program = "xdg-open";
    std::string argument = absolute.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    int failed = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0)
        throw AutomationError(where +
                              ": posix_spawnp(xdg-open) failed: " + std::string(std::strerror(failed)));
    return child;
}

// Reaps the child whenever it ends, without making the caller wait for the application.
void reap_later(pid_t child) {
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

void XdgShell::show_in_folder(const std::filesystem::path& folder,
                              const std::vector<std::filesystem::path>&) {
    const pid_t child = start_xdg_open(folder, "Shell::show_in_folder");
    // xdg-open that finds nothing to open a folder with gives up at once; one that found a file
    // manager may run as long as it does. So a quick failure is told, anything else is left be.
    for (int waited = 0; waited < 60; ++waited) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done < 0 && errno == EINTR) continue;
        if (done == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
            throw AutomationError("Shell::show_in_folder: xdg-open \"" + text::path_utf8(folder) +
                                  "\" failed (" +
                                  (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                     : std::string("ended by a signal")) +
                                  "): nothing on this desktop opens folders");
        }
        if (done < 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    reap_later(child);
}

void XdgShell::open(const std::filesystem::path& file) {
    reap_later(start_xdg_open(file, "Shell::open"));
}

}  // namespace desktop::x11
