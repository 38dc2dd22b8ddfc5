#pragma once
// What the keying stage does to a rehearsal editor, for the tests that run it against one under
// Xvfb and under Wine: the record lines the keys of the three-cut fixture give, and a real pause
// that lets a test act between two keys.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "desktop/pause.h"

namespace rehearsal_tests {

/// The pauses of one cut: F5, eight digits, Enter, F5, the two halves of V, F8, the camera key.
constexpr int kPausesPerCut = 15;
/// The pauses before the first cut: after the releases of V and Ctrl, which a run that died may
/// have left down (a rehearsal editor records neither, as neither key is down).
constexpr int kPausesBeforeFirstCut = 2;

/// Sleeps for real, and lets a test look or act after each pause that follows a key. The pause
/// before the focus is asked for again (sleep) is not one of them.
class ActingPause : public desktop::Pause {
public:
    std::function<void(int count)> after;  ///< called with the number of pauses so far
    void sleep(double seconds) override { real_.sleep(seconds); }
    void sleep_since(Moment since, double seconds) override {
        real_.sleep_since(since, seconds);
        ++count_;
        if (after) after(count_);
    }
    // A pause that ends with the check for the next key: the test acts just before that check.
    void sleep_since(Moment since, double seconds, double lead, const std::function<void()>& last) override {
        real_.sleep_since(since, seconds, lead, [&] {
            ++count_;
            if (after) after(count_);
            last();
        });
    }

private:
    desktop::ThreadPause real_;
    int count_ = 0;
};

/// What the editor records for each key of each cut of kThreeCuts, in the protocol's order:
/// F5, the eight digits, Enter, F5, V's press, V's release, F8, Ctrl with the camera's digit.
// clang-format off
inline const std::vector<std::vector<std::vector<std::string>>> kCutRecords = {
    {  // 00:00:00:00 on camera 1
        {"key F5 down ctrl=0", "key F5 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key Return down ctrl=0", "key Return up ctrl=0"},
        {"key F5 down ctrl=0", "key F5 up ctrl=0"},
        {"key v down ctrl=0"},
        {"key v up ctrl=0"},
        {"key F8 down ctrl=0", "key F8 up ctrl=0"},
        {"key Control_L down ctrl=0", "key KP_1 down ctrl=1", "key KP_1 up ctrl=1", "key Control_L up ctrl=1"},
    },
    {  // 00:04:48:05 on camera 2
        {"key F5 down ctrl=0", "key F5 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_4 down ctrl=0", "key KP_4 up ctrl=0"},
        {"key KP_4 down ctrl=0", "key KP_4 up ctrl=0"},
        {"key KP_8 down ctrl=0", "key KP_8 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_5 down ctrl=0", "key KP_5 up ctrl=0"},
        {"key Return down ctrl=0", "key Return up ctrl=0"},
        {"key F5 down ctrl=0", "key F5 up ctrl=0"},
        {"key v down ctrl=0"},
        {"key v up ctrl=0"},
        {"key F8 down ctrl=0", "key F8 up ctrl=0"},
        {"key Control_L down ctrl=0", "key KP_2 down ctrl=1", "key KP_2 up ctrl=1", "key Control_L up ctrl=1"},
    },
    {  // 01:00:01:00 on camera 3
        {"key F5 down ctrl=0", "key F5 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_1 down ctrl=0", "key KP_1 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_1 down ctrl=0", "key KP_1 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"},
        {"key Return down ctrl=0", "key Return up ctrl=0"},
        {"key F5 down ctrl=0", "key F5 up ctrl=0"},
        {"key v down ctrl=0"},
        {"key v up ctrl=0"},
        {"key F8 down ctrl=0", "key F8 up ctrl=0"},
        {"key Control_L down ctrl=0", "key KP_3 down ctrl=1", "key KP_3 up ctrl=1", "key Control_L up ctrl=1"},
    },
};
// clang-format on

/// The record's lines for a press and release of `keysym`, with Control held or not.
inline std::vector<std::string> key_tap(const std::string& keysym, bool ctrl = false) {
    const std::string state = ctrl ? " ctrl=1" : " ctrl=0";
    return {"key " + keysym + " down" + state, "key " + keysym + " up" + state};
}

/// The record's lines for the first `keys` keys of cut `cut` (0-based) of kThreeCuts.
inline std::vector<std::string> cut_keys(std::size_t cut, int keys = kPausesPerCut) {
    std::vector<std::string> first;
    for (int i = 0; i < keys && i < kPausesPerCut; ++i) {
        const std::vector<std::string>& group = kCutRecords.at(cut).at(static_cast<std::size_t>(i));
        first.insert(first.end(), group.begin(), group.end());
    }
    return first;
}

}  // namespace rehearsal_tests
