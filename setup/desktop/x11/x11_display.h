#pragma once
// The pieces every X11 backend shares: an owned display connection, a trap that turns X protocol
// errors into exceptions naming the function and the call, and property readers.
//
// Xlib reports protocol errors through one process-wide handler. Ours records errors of the
// connections we opened and hands every other display's errors (GTK's, say) to the handler that
// was installed before it, so the toolkit's own error handling keeps working.
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace desktop::x11 {

/// One connection to the X server named by $DISPLAY, closed on destruction.
class Connection {
public:
    /// Opens the display; throws AutomationError naming `who` ("KeyListener::start") and the
    /// display when it cannot.
    explicit Connection(const char* who);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// The Xlib display.
    Display* get() const { return display_; }
    /// The root window of the default screen.
    Window root() const { return DefaultRootWindow(display_); }
    /// The atom of `name`, created when the server does not know it yet.
    Atom atom(const char* name) const;

private:
    Display* display_ = nullptr;
};

/// A protocol error recorded for one of our connections.
struct XErrorRecord {
    unsigned char error_code = 0;
    unsigned char request_code = 0;
    unsigned char minor_code = 0;
    unsigned long resource = 0;
};

/// Records the X errors of one connection while it lives; `take` syncs and reports them.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    /// Waits for the server to answer everything sent so far and returns the first error since
    /// the trap (or the last take), forgetting it.
    std::optional<XErrorRecord> take();

private:
    Display* display_;
};

/// "BadWindow (invalid Window parameter), request 20.0, resource 0x400001" for messages.
std::string describe(Display* display, const XErrorRecord& error);

/// "<who>: <call> failed: <X error>" as the text of a failure.
std::string failure(Display* display, const char* who, const char* call, const XErrorRecord& error);

/// The UTF-8 text of a property of type UTF8_STRING (or STRING, read as Latin-1); nullopt when the
/// window has no such property or has gone (errors are caught by the caller's trap).
std::optional<std::string> read_text_property(Display* display, Window window, Atom property);

/// WM_NAME as UTF-8, in whatever encoding it carries (STRING, COMPOUND_TEXT, UTF8_STRING).
std::optional<std::string> wm_name(Display* display, Window window);

/// The window's title: _NET_WM_NAME (UTF-8), or else WM_NAME.
std::optional<std::string> window_title(Display* display, Window window);

/// Whether the window carries `property` at all.
bool has_property(Display* display, Window window, Atom property);

/// The first value of a property of type WINDOW; nullopt when missing.
std::optional<Window> read_window_property(Display* display, Window window, Atom property);

/// The parent of `window`; None when it has gone.
Window parent_of(Display* display, Window window);

/// The class part of WM_CLASS; nullopt when the window has none.
std::optional<std::string> window_class(Display* display, Window window);

/// The children of `window` in XQueryTree order (bottom of the stack first); empty when it has
/// none or has gone.
std::vector<Window> children_of(Display* display, Window window);

}  // namespace desktop::x11
