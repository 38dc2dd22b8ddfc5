// A writer that waits for the catalogue's lock while other processes take it over and over, each
// holding it for a few milliseconds, as a busy catalogue sees it: every one of its writes must
// get through within its wait, none may fail.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "catalogue_fixture.h"
#include "translator/catalogue_disk.h"

namespace {

using namespace catalogue_test;
using Clock = std::chrono::steady_clock;

constexpr int kHolders = 3;
constexpr auto kBusyFor = std::chrono::seconds(6);

// A child process that takes the lock for 2 ms, lets it go for 1 ms and takes it again until
// `until`; it ends with status 0 when it always got it.
pid_t start_holder(const std::filesystem::path& folder, Clock::time_point until) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int status = 0;
    try {
        while (Clock::now() < until) {
            {
                auto held = translator::disk::lock_folder(folder, std::chrono::seconds(10));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (const std::exception&) {
        status = 1;
    }
    ::_exit(status);
}

TEST(LockWaiters, AWriterNeverFailsWhileOthersHoldTheLockForMillisecondsOverAndOver) {
    Catalogue catalogue(Backend::disk);
    catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
    catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
    Translator t(catalogue.options({.locale = "de"}));

    const Clock::time_point until = Clock::now() + kBusyFor;
    std::vector<pid_t> holders;
    for (int i = 0; i < kHolders; ++i) holders.push_back(start_holder(catalogue.folder(), until));

    int writes = 0;
    int failed = 0;
    Clock::duration longest{};
    while (Clock::now() < until) {
        const Clock::time_point start = Clock::now();
        try {
            t.settext("Welcome", "Willkommen " + std::to_string(writes));
        } catch (const translator::LockError& error) {
            ++failed;
            ADD_FAILURE() << error.what();
        }
        longest = std::max(longest, Clock::now() - start);
        ++writes;
    }
    for (pid_t holder : holders) {
        int status = -1;
        ASSERT_EQ(::waitpid(holder, &status, 0), holder);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a holder failed to take the lock";
    }
    EXPECT_EQ(failed, 0);
    EXPECT_GT(writes, 0);
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen " + std::to_string(writes - 1));
    std::printf(
        "figures: holders=%d busy for=%llds writes=%d failed=%d longest wait ms=%lld\n", kHolders,
        static_cast<long long>(kBusyFor.count()), writes, failed,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
}

}  // namespace
