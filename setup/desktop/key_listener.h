#pragma once
// A system-wide key listener that calls back on its own thread for every key press.
#include <functional>

namespace desktop {

/// The keys the listener tells apart; only Esc matters to the run.
enum class PressedKey { escape, other };

class KeyListener {
public:
    virtual ~KeyListener() = default;

    /// Starts listening; `on_press` is called on the listener's thread for every key press
    /// anywhere on the desktop. Throws AutomationError (editor_automation.h) when the
    /// platform refuses, and zelvane::ProgramFault ("KeyListener::start: already listening") when it
    /// listens already: a second start without stop is a programming error, not a desktop failure.
    virtual void start(std::function<void(PressedKey)> on_press) = 0;

    /// Stops listening and joins the thread; safe to call twice or without start.
    virtual void stop() = 0;
};

}  // namespace desktop
