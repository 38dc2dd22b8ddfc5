#pragma once
// What the keying stage does to a rehearsal editor, for the tests that run it against one under
// Xvfb and under Wine: three cuts, the record lines their keys give, and a real pause that lets a
// test act between two keys.
#include <functional>
#include <string>
#include <vector>

#include "desktop/pause.h"

namespace rehearsal_tests {

/// The pauses of one cut: F5, eight digits, Enter, F5, the two halves of V, F8, the camera key.
constexpr int kPausesPerCut = 15;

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

/// One cut of the transfer under test.
struct Cut {
    const char* angle;
    const char* start;
    const char* timecode;  ///< at 25 frames per second
    int camera;
};

/// Three cuts at 25 frames per second; 7205/25 s is 288.2 s.
inline const std::vector<Cut> kCuts = {
    {"Cam A", "0/1s", "00:00:00:00", 1},
    {"Cam B", "7205/25s", "00:04:48:05", 2},
    {"Cam C", "3601/1s", "01:00:01:00", 3},
};

/// The record's lines for a press and release of `keysym`, with Control held or not.
inline std::vector<std::string> key_tap(const std::string& keysym, bool ctrl = false) {
    const std::string state = ctrl ? " ctrl=1" : " ctrl=0";
    return {"key " + keysym + " down" + state, "key " + keysym + " up" + state};
}

/// What the editor records for the first `keys` keys of a cut, in the protocol's order: F5, the
/// eight digits, Enter, F5, V's press, V's release, F8, Ctrl with the camera's digit.
inline std::vector<std::string> cut_keys(const Cut& cut, int keys = kPausesPerCut) {
    std::vector<std::vector<std::string>> groups;
    groups.push_back(key_tap("F5"));
    for (const char* c = cut.timecode; *c; ++c)
        if (*c >= '0' && *c <= '9') groups.push_back(key_tap(std::string("KP_") + *c));
    groups.push_back(key_tap("Return"));
    groups.push_back(key_tap("F5"));
    groups.push_back({"key v down ctrl=0"});
    groups.push_back({"key v up ctrl=0"});
    groups.push_back(key_tap("F8"));
    std::vector<std::string> camera = key_tap("KP_" + std::to_string(cut.camera), true);
    camera.insert(camera.begin(), "key Control_L down ctrl=0");
    camera.push_back("key Control_L up ctrl=1");
    groups.push_back(camera);

    std::vector<std::string> first;
    for (int i = 0; i < keys && i < static_cast<int>(groups.size()); ++i)
        first.insert(first.end(), groups[static_cast<std::size_t>(i)].begin(),
                     groups[static_cast<std::size_t>(i)].end());
    return first;
}

}  // namespace rehearsal_tests
