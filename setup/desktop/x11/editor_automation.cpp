// The editor's windows, menus and controls on X11, as window_convention.h describes them.
#include "editor_automation.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/automation_failures.h"
#include "desktop/control_names.h"
#include "menu_bar.h"
#include "window_convention.h"

namespace desktop::x11 {
namespace {

// A failed call on a window of the editor: BadWindow means the window does not exist (any more),
// worded as on Win32 with the X error after it; anything else is a failure of the call.
[[noreturn]] void fail(Display* display, const char* who, Window window, const char* call,
                       const XErrorRecord& error) {
    if (error.error_code == BadWindow)
        throw ElementNotFound(no_such_window(who, window) + " (" + call +
                              " failed: " + describe(display, error) + ")");
    throw AutomationError(failure(display, who, call, error));
}

void collect_descendants(Display* display, Window window, std::vector<Window>& out) {
    for (Window child : children_of(display, window)) {
        out.push_back(child);
        collect_descendants(display, child, out);
    }
}

bool is_within(Display* display, Window window, Window ancestor, Window root) {
    while (window != None && window != root) {
        if (window == ancestor) return true;
        window = parent_of(display, window);
    }
    return window == ancestor;
}

// The deepest mapped window that contains the root point (x, y).
Window window_at(Display* display, Window root, int x, int y) {
    Window current = root;
    for (int depth = 0; depth < 64; ++depth) {
        int local_x = 0, local_y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, root, current, x, y, &local_x, &local_y, &child) || child == None)
            break;
        current = child;
    }
    return current;
}

bool window_manager_runs(const Connection& connection) {
    Display* display = connection.get();
    Atom check = connection.atom("_NET_SUPPORTING_WM_CHECK");
    auto child = read_window_property(display, connection.root(), check);
    if (!child) return false;
    // A stale property from a window manager that has gone points at nothing, or not back at itself.
    auto self = read_window_property(display, *child, check);
    return self && *self == *child;
}

// Asks the window manager (when one runs) to activate the window, raises it and, when it is
// viewable, gives it the input focus directly.
void activate(const Connection& connection, Window window, const char* who) {
    Display* display = connection.get();
    ErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) {
        if (auto error = trap.take()) fail(display, who, window, "XGetWindowAttributes", *error);
        throw ElementNotFound(no_such_window(who, window));
    }
    if (window_manager_runs(connection)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = connection.atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // source: a pager, which window managers obey without a user time
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, connection.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        if (auto error = trap.take()) fail(display, who, window, "XSendEvent(_NET_ACTIVE_WINDOW)", *error);
    }
    XRaiseWindow(display, window);
    if (auto error = trap.take()) fail(display, who, window, "XRaiseWindow", *error);
    if (attributes.map_state == IsViewable) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        // BadMatch: the window was unmapped in between; has_focus will tell.
        if (auto error = trap.take(); error && error->error_code != BadMatch)
            fail(display, who, window, "XSetInputFocus", *error);
    }
}

// The _NET_WM_PID of `window` or of its nearest ancestor that has one.
std::optional<unsigned long> owner_pid(const Connection& connection, Window window) {
    Display* display = connection.get();
    const Atom pid = connection.atom(owner_pid_property);
    for (int depth = 0; window != None && window != connection.root() && depth < 64; ++depth) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<unsigned long> value;
        if (XGetWindowProperty(display, window, pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && type == XA_CARDINAL && format == 32 && count == 1)
            value = reinterpret_cast<unsigned long*>(data)[0];
        if (data) XFree(data);
        if (value) return value;
        window = parent_of(display, window);
    }
    return std::nullopt;
}

// Whether a window of another program than the editor and this one has the focus. A window that
// does not say whose it is counts as another program's.
bool another_program_has_focus(const Connection& connection, Window editor) {
    Display* display = connection.get();
    ErrorTrap trap(display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == connection.root()) return false;
    const std::optional<unsigned long> holder = owner_pid(connection, focus);
    const std::optional<unsigned long> editor_pid = owner_pid(connection, editor);
    if (trap.take()) return false;  // the window went while we looked: nobody holds it now
    if (!holder) return true;
    return holder != editor_pid && *holder != static_cast<unsigned long>(getpid());
}

}  // namespace

Connection& X11EditorAutomation::connection(const char* who) {
    if (!connection_) connection_ = std::make_unique<Connection>(who);
    return *connection_;
}

std::vector<Window> X11EditorAutomation::top_level_windows(const char* who, const std::string& title,
                                                           const std::string& window_class) {
    Connection& x = connection(who);
    Display* display = x.get();
    Atom wm_state = x.atom("WM_STATE");
    Window root = x.root();

    std::vector<Window> matches;
    {
        // Windows may vanish while the tree is walked; their errors are not failures.
        ErrorTrap trap(display);
        std::vector<std::pair<Window, bool>> pending;  // window, is a child of the root
        for (Window child : children_of(display, root)) pending.emplace_back(child, true);
        while (!pending.empty()) {
            auto [window, root_child] = pending.back();
            pending.pop_back();
            if (root_child || has_property(display, window, wm_state)) {
                auto name = window_title(display, window);
                if (name && *name == title) {
                    auto found_class = x11::window_class(display, window);
                    if (found_class && *found_class == window_class) matches.push_back(window);
                }
            }
            for (Window child : children_of(display, window)) pending.emplace_back(child, false);
        }
        trap.take();
    }
    return matches;
}

std::size_t X11EditorAutomation::count_windows(const std::string& title, const std::string& window_class) {
    return top_level_windows("EditorAutomation::count_windows", title, window_class).size();
}

WindowHandle X11EditorAutomation::attach(const std::string& title, const std::string& window_class) {
    const char* who = "EditorAutomation::attach";
    const std::vector<Window> matches = top_level_windows(who, title, window_class);
    if (matches.empty()) throw ElementNotFound(no_top_level_window(who, title, window_class));
    if (matches.size() > 1)
        throw ElementAmbiguous(several_top_level_windows(
            who, title, window_class, std::vector<std::uint64_t>(matches.begin(), matches.end())));
    return WindowHandle{matches.front()};
}

bool X11EditorAutomation::is_menu_item_checked(WindowHandle window, const std::string& menu_path) {
    const char* who = "EditorAutomation::is_menu_item_checked";
    const std::vector<MenuStep> steps = parse_menu_path(menu_path, who);
    Connection& x = connection(who);
    Display* display = x.get();
    Window target = static_cast<Window>(window.id);

    std::optional<std::string> text;
    {
        ErrorTrap trap(display);
        text = read_text_property(display, target, x.atom(menu_bar_property));
        if (auto error = trap.take()) fail(display, who, target, "XGetWindowProperty(_ZV_MENUBAR)", *error);
    }
    if (!text) throw ElementNotFound(no_menu_bar(who, target));
    std::vector<MenuItem> bar;
    try {
        bar = parse_menu_bar(*text);
    } catch (const AutomationError& e) {
        throw AutomationError(std::string(who) + ": " + e.what());
    }
    try {
        return find_menu_item(bar, steps).checked;
    } catch (const ElementNotFound& e) {
        throw ElementNotFound(std::string(who) + ": " + e.what());
    }
}

namespace {

// The descendant of `top` that is the control named `control`.
Window find_control_window(Display* display, Window top, const std::string& control, const char* who) {
    ErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, top, &attributes)) {
        if (auto error = trap.take()) fail(display, who, top, "XGetWindowAttributes", *error);
        throw ElementNotFound(no_such_window(who, top));
    }
    std::vector<Window> descendants;
    collect_descendants(display, top, descendants);
    std::vector<ChildControl> facts;
    facts.reserve(descendants.size());
    for (Window child : descendants)
        facts.push_back(
            {x11::window_class(display, child).value_or(""), wm_name(display, child).value_or("")});
    trap.take();  // controls that vanished meanwhile simply have no name
    auto index = find_control(facts, control);
    if (!index) throw ElementNotFound(no_control(who, top, control));
    return descendants[*index];
}

// The middle of the control `target` in root coordinates; it must still exist and be viewable.
std::pair<int, int> control_centre(Display* display, Window target, Window root, const std::string& control,
                                   const char* who) {
    ErrorTrap trap(display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, target, &attributes)) {
        if (auto error = trap.take()) fail(display, who, target, "XGetWindowAttributes", *error);
        throw ElementNotFound(std::string(who) + ": control \"" + control + "\" no longer exists");
    }
    if (attributes.map_state != IsViewable)
        throw AutomationError(std::string(who) + ": control \"" + control + "\" (" + window_id_text(target) +
                              ") is not viewable");
    int x_root = 0, y_root = 0;
    Window ignored = None;
    XTranslateCoordinates(display, target, root, attributes.width / 2, attributes.height / 2, &x_root,
                          &y_root, &ignored);
    if (auto error = trap.take()) fail(display, who, target, "XTranslateCoordinates", *error);
    return {x_root, y_root};
}

// The window manager raises the editor asynchronously: waits until the control is on top at
// that point, so that the click cannot land in another window.
void wait_until_on_top(Display* display, Window root, Window target, std::pair<int, int> at,
                       const std::string& control, const char* who) {
    ErrorTrap trap(display);
    Window under = None;
    for (int attempt = 0; attempt < 100; ++attempt) {
        under = window_at(display, root, at.first, at.second);
        if (is_within(display, under, target, root)) break;
        under = None;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    trap.take();
    if (under == None) throw AutomationError(control_covered(who, control, at.first, at.second));
}

void click_at(Display* display, Window root, Window target, std::pair<int, int> at, const char* who) {
    ErrorTrap trap(display);
    if (!XTestFakeMotionEvent(display, -1, at.first, at.second, CurrentTime) ||
        !XTestFakeButtonEvent(display, Button1, True, CurrentTime) ||
        !XTestFakeButtonEvent(display, Button1, False, CurrentTime))
        throw AutomationError(std::string(who) + ": XTestFakeButtonEvent failed (no XTEST extension?)");
    if (auto error = trap.take()) fail(display, who, target, "XTestFakeButtonEvent", *error);

    // A window manager that binds clicks on clients holds the press under its own grab and
    // replays it later; keys sent meanwhile would overtake the click. The pointer can be grabbed
    // again once the click has gone through.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
            GrabSuccess) {
            XUngrabPointer(display, CurrentTime);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    trap.take();
}

}  // namespace

void X11EditorAutomation::click_control(WindowHandle window, const std::string& control) {
    const char* who = "EditorAutomation::click_control";
    Connection& x = connection(who);
    Display* display = x.get();
    const Window top = static_cast<Window>(window.id);
    const Window target = find_control_window(display, top, control, who);
    activate(x, top, who);
    const std::pair<int, int> at = control_centre(display, target, x.root(), control, who);
    wait_until_on_top(display, x.root(), target, at, control, who);
    click_at(display, x.root(), target, at, who);
}

void X11EditorAutomation::set_focus(WindowHandle window) {
    const char* who = "EditorAutomation::set_focus";
    Connection& x = connection(who);
    // The run asks before every keystroke; a window that has the focus already needs nothing.
    if (has_focus(window)) {
        focus_given_ = window.id;
        return;
    }
    // Another program's window that took the focus since it was given stays focused: the user
    // chose it, and the keys must not be typed there.
    if (focus_given_ == window.id && another_program_has_focus(x, static_cast<Window>(window.id))) return;
    activate(x, static_cast<Window>(window.id), who);
}

bool X11EditorAutomation::has_focus(WindowHandle window) {
    const char* who = "EditorAutomation::has_focus";
    Connection& x = connection(who);
    Display* display = x.get();
    Window root = x.root();
    ErrorTrap trap(display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == PointerRoot) {
        // Focus follows the pointer: keys go to the window under it.
        Window root_return = None, child = None;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display, root, &root_return, &child, &rx, &ry, &wx, &wy, &mask)) return false;
        focus = window_at(display, root, rx, ry);
    }
    if (focus == None) return false;
    bool inside = is_within(display, focus, static_cast<Window>(window.id), root);
    // A window that vanished during the walk does not hold the focus.
    if (trap.take()) return false;
    return inside;
}

IntegrityLevels X11EditorAutomation::integrity_levels(WindowHandle) {
    return {0, 0};
}

}  // namespace desktop::x11
