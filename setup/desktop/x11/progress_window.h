#pragma once
// The progress window on X11: a plain Xlib window that no window manager gives the focus to.
//
// It says so in every way a window manager reads: WM_HINTS with input False, no WM_TAKE_FOCUS,
// _NET_WM_WINDOW_TYPE_NOTIFICATION, _NET_WM_USER_TIME 0 (not to be focused when mapped), and
// _NET_WM_STATE_ABOVE for staying on top. The class part of its WM_CLASS is "Zelvane.Progress";
// WM_NAME and _NET_WM_NAME carry the text it shows.
#include <memory>

#include "desktop/progress_window.h"

namespace desktop::x11 {

/// The class part of the progress window's WM_CLASS.
inline constexpr const char* progress_window_class = "Zelvane.Progress";

/// ProgressWindow over a display connection of its own, drawn with Xft.
class X11ProgressWindow final : public ProgressWindow {
public:
    X11ProgressWindow();
    ~X11ProgressWindow() override;
    void show(const Progress& progress) override;
    void close() override;

private:
    struct Shown;
    std::unique_ptr<Shown> shown_;
};

}  // namespace desktop::x11
