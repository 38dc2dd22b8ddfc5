// The wait for a catalogue folder's lock, shared by the platforms' single tries.
#include <algorithm>
#include <thread>

#include "translator/catalogue_disk.h"
#include "translator/catalogue_errors.h"

namespace translator::disk {
namespace {

LockError timed_out(std::chrono::milliseconds wait, const std::string& folder, const std::string& lock) {
    std::string message = "another program is writing the catalogue in " + folder;
    message += " (its lock " + lock + " stayed taken for " + std::to_string(wait.count()) + " ms)";
    message += "; try again when it has finished";
    return LockError(message);
}

}  // namespace

std::unique_ptr<CatalogueLock> wait_for_lock(LockTurns& turns, std::chrono::milliseconds wait,
                                             const std::string& folder, const std::string& lock) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    int remakes = 0;
    // Every turn either holds, remakes the name (a bounded number of times) or meets the
    // deadline, so no kind of ".lock" keeps the wait going for ever.
    for (;;) {
        std::unique_ptr<CatalogueLock> held;
        const LockTry result = turns.try_once(held);
        if (result == LockTry::held) return held;
        if (result == LockTry::remade) {
            if (++remakes > max_lock_remakes) turns.give_up();
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) throw timed_out(wait, folder, lock);
        if (result == LockTry::busy) {
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(5));
        }
    }
}

}  // namespace translator::disk
