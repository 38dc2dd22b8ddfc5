#include "shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <system_error>
#include <thread>

#include "text/utf8_path.h"

extern char** environ;

namespace desktop::x11 {

void XdgShell::open(const std::filesystem::path& file) {
    std::error_code error;
    // An absolute path never starts with "-", so xdg-open cannot take it for an option.
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) throw std::system_error(error, "Shell::open: " + text::path_utf8(file));
    if (!std::filesystem::exists(absolute, error))
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "Shell::open: " + text::path_utf8(absolute));
    std::string program = "xdg-open";
    std::string argument = absolute.string();
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    int failed = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0)
        throw std::system_error(failed, std::generic_category(), "Shell::open: posix_spawnp(xdg-open)");
    // Reap the child whenever it ends, without making the caller wait for the application.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace desktop::x11
