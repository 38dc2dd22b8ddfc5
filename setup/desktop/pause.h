#pragma once
// Sleeping between keystrokes; tests record the pauses instead of waiting.
namespace desktop {

class Pause {
public:
    virtual ~Pause() = default;
    /// Blocks the calling thread for `seconds`.
    virtual void sleep(double seconds) = 0;
};

/// The real pause: std::this_thread::sleep_for.
class ThreadPause final : public Pause {
public:
    void sleep(double seconds) override;
};

}  // namespace desktop
