// The wait for the catalogue's lock, the same on every platform, against scripted single tries:
// how long it waits, how often it lets the lock file be made anew, and what it hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "translator/catalogue_disk.h"
#include "translator/catalogue_errors.h"

namespace {

using translator::disk::LockTry;
using Clock = std::chrono::steady_clock;

struct HeldLock final : translator::CatalogueLock {};

struct GaveUp : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Plays `script` one try at a time, then repeats its last entry.
class ScriptedTurns final : public translator::disk::LockTurns {
public:
    explicit ScriptedTurns(std::vector<LockTry> script) : script_(std::move(script)) {}

    LockTry try_once(std::unique_ptr<translator::CatalogueLock>& held) override {
        const LockTry result = script_[std::min(tries, script_.size() - 1)];
        ++tries;
        if (result == LockTry::held) held = std::make_unique<HeldLock>();
        return result;
    }
    [[noreturn]] void give_up() override { throw GaveUp("the lock file kept going"); }

    std::size_t tries = 0;

private:
    std::vector<LockTry> script_;
};

std::unique_ptr<translator::CatalogueLock> wait(ScriptedTurns& turns, std::chrono::milliseconds how_long) {
    return translator::disk::wait_for_lock(turns, how_long, "/catalogue", "/catalogue/.lock");
}

TEST(LockWait, HandsBackTheLockOfTheTryThatHeldIt) {
    ScriptedTurns turns({LockTry::busy, LockTry::remade, LockTry::passed, LockTry::held});
    EXPECT_NE(wait(turns, std::chrono::seconds(10)), nullptr);
    EXPECT_EQ(turns.tries, 4u);
}

TEST(LockWait, ABusyLockFailsAfterTheWaitNamingTheFolderAndTheLock) {
    for (const LockTry endless : {LockTry::busy, LockTry::passed}) {
        ScriptedTurns turns({endless});
        const Clock::time_point start = Clock::now();
        try {
            wait(turns, std::chrono::milliseconds(50));
            ADD_FAILURE() << "held a lock that was never free";
        } catch (const translator::LockError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("/catalogue/.lock"), std::string::npos) << what;
            EXPECT_NE(what.find("50 ms"), std::string::npos) << what;
            EXPECT_NE(what.find("try again"), std::string::npos) << what;
        }
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
        EXPECT_GT(turns.tries, 1u);
    }
}

TEST(LockWait, ALockFileThatKeepsGoingIsRemadeAHundredTimesThenGivenUp) {
    ScriptedTurns turns({LockTry::remade});
    EXPECT_THROW(wait(turns, std::chrono::seconds(10)), GaveUp);
    EXPECT_EQ(turns.tries, static_cast<std::size_t>(translator::disk::max_lock_remakes) + 1);
    EXPECT_EQ(translator::disk::max_lock_remakes, 100);

    // Remade names do not wait out the deadline: even a zero wait lets them be tried.
    ScriptedTurns late({LockTry::remade, LockTry::remade, LockTry::held});
    EXPECT_NE(wait(late, std::chrono::milliseconds(0)), nullptr);
}

}  // namespace
