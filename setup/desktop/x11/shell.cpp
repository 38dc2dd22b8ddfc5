// Opening a file with xdg-open, without a shell in between.
#include "shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "desktop/editor_automation.h"
#include "text/utf8_path.h"

extern char** environ;

namespace desktop::x11 {

void XdgShell::open(const std::filesystem::path& file) {
    std::error_code error;
    // An absolute path never starts with "-", so xdg-open cannot take it for an option.
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error)
        throw AutomationError("Shell::open: absolute(\"" + text::path_utf8(file) +
                              "\") failed: " + error.message());
    if (!std::filesystem::exists(absolute, error))
        throw AutomationError("Shell::open: opening \"" + text::path_utf8(absolute) +
                              "\" failed: " + (error ? error.message() : "no such file"));
    std::string program = "xdg-open";
    std::string argument = absolute.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    int failed = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0)
        throw AutomationError("Shell::open: posix_spawnp(xdg-open) failed: " +
                              std::string(std::strerror(failed)));
    // Reap the child whenever it ends, without making the caller wait for the application.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace desktop::x11
