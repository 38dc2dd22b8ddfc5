#pragma once
// Rehearsal editor processes for the tests that drive real X11 windows, and their records. The
// tests run on the display that run_with_display.sh provides (Xvfb and openbox).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/rehearsal_record.h"

extern char** environ;

namespace x11_tests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline fs::path scratch_path() {
    return fs::temp_directory_path() /
           ("zv_" + std::string(program_invocation_short_name) + "_" + std::to_string(getpid()));
}

inline fs::path scratch_dir() {
    fs::path dir = scratch_path();
    fs::create_directories(dir);
    return dir;
}

// The scratch folder goes with the test program.
class ScratchCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch_path(), ignored);
    }
};
inline const ::testing::Environment* const scratch_cleanup =
    ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

inline std::vector<std::string> read_lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 5000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// One rehearsal editor process, ended when the object goes.
class Editor {
public:
    Editor(const std::string& mode, const std::string& title, const std::string& tag) {
        record_ = scratch_dir() / ("record_" + tag + ".txt");
        fs::remove(record_);
        std::vector<std::string> args = {ZV_REHEARSAL_EDITOR, "--mode",  mode, "--record",
                                         record_.string(),    "--title", title};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        EXPECT_NE(pid_, 0) << "cannot start " << ZV_REHEARSAL_EDITOR;
        // The editor writes its start line once its window is mapped; give the window manager a
        // moment to manage it.
        EXPECT_TRUE(eventually([&] { return !read_lines(record_).empty(); })) << "the editor did not start";
        std::this_thread::sleep_for(300ms);
    }
    ~Editor() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    std::vector<std::string> events() const { return rehearsal_tests::record_events(record_); }
    /// The key and click lines only.
    std::vector<std::string> input() const {
        return rehearsal_tests::starting_with(events(), {"key ", "click "});
    }

private:
    pid_t pid_ = 0;
    fs::path record_;
};

}  // namespace x11_tests
