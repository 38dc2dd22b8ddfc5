#pragma once
// A small window in the bottom-right corner of the screen that shows how far the transfer is.
// It stays above every other window and never takes the keyboard focus, so the keys keep going
// to the editor. The program runs no event loop: the window repaints when it is shown again.
#include <string>

namespace desktop {

/// What the progress window shows.
struct Progress {
    std::string text;  ///< one line of UTF-8 text
    double done = 0;   ///< the share of the bar that is filled, 0 to 1
};

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    /// Shows the window with `progress`, or repaints it when it is up already, without taking
    /// the focus. The text is also the window's title, so that other programs can read it.
    /// Throws AutomationError when the window cannot be made.
    virtual void show(const Progress& progress) = 0;

    /// Takes the window off the screen; does nothing when it is not up.
    virtual void close() = 0;
};

}  // namespace desktop
