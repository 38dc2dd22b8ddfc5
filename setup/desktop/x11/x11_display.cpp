// The display connection, the X error trap and the property readers every X11 backend shares.
#include "x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "desktop/editor_automation.h"
#include "text/utf8_encode.h"

namespace desktop::x11 {
namespace {

// Shared by every trap in the process: the handler installed before record_error, and for each
// display with an open trap the first error recorded, nullopt until one arrives. The mutex guards
// both.
struct TrapRegistry {
    std::mutex mutex;
    XErrorHandler previous = nullptr;
    std::map<Display*, std::optional<XErrorRecord>> errors;
};

TrapRegistry& registry() {
    // A function-local static, built on first use.
    static TrapRegistry instance;
    return instance;
}

// Installed as the process-wide Xlib error handler. While a trap is open on the display, only the
// first error is kept and later ones are dropped; returning 0 lets the program go on. Errors on
// any other display go to the previous handler, which is called after the lock is released.
int record_error(Display* display, XErrorEvent* event) {
    TrapRegistry& traps = registry();
    XErrorHandler forward = nullptr;
    {
        std::lock_guard lock(traps.mutex);
        auto found = traps.errors.find(display);
        if (found != traps.errors.end()) {
            if (!found->second)
                found->second = XErrorRecord{event->error_code, event->request_code, event->minor_code,
                                             event->resourceid};
            return 0;
        }
        forward = traps.previous;
    }
    return forward ? forward(display, event) : 0;
}

// Latin-1 bytes equal the first 256 code points, so each byte is passed on as a code point.
std::string latin1_to_utf8(const unsigned char* text, std::size_t size) {
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) ::text::append_utf8(out, text[i]);
    return out;
}

}  // namespace

Connection::Connection(const char* who) {
    // XOpenDisplay(nullptr) reads DISPLAY; the message repeats its value, which is empty when the
    // variable is unset.
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        const char* name = std::getenv("DISPLAY");
        throw AutomationError(std::string(who) + ": XOpenDisplay failed: cannot open display \"" +
                              (name ? name : "") + "\"");
    }
}

Connection::~Connection() {
    if (display_) XCloseDisplay(display_);
}

Atom Connection::atom(const char* name) const {
    // only_if_exists is False, so the atom is created when the server does not have it yet.
    return XInternAtom(display_, name, False);
}

namespace {

// Waits until the server has answered every request sent so far. A request that returned a reply
// (XGetInputFocus, XQueryTree) has done that already, so the round trip of XSync is only paid
// when something is still outstanding: the focus check before every keystroke stays cheap.
void settle(Display* display) {
    // The last request sent has serial XNextRequest - 1; once the server has processed it, no
    // error from earlier requests can still be on its way.
    if (XNextRequest(display) - 1 != XLastKnownRequestProcessed(display)) XSync(display, False);
}

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    TrapRegistry& traps = registry();
    std::lock_guard lock(traps.mutex);
    // Someone (GDK) may have replaced our handler since the last trap: chain to theirs.
    XErrorHandler previous = XSetErrorHandler(record_error);
    // Only a foreign handler is remembered, so installing the trap again over record_error never
    // makes it forward to itself.
    if (previous != record_error) traps.previous = previous;
    // A new trap starts this display's slot empty.
    traps.errors[display_] = std::nullopt;
}

ErrorTrap::~ErrorTrap() {
    // Outstanding requests are settled first so that their errors land in this trap, not in the
    // previous handler after the slot is erased.
    settle(display_);
    TrapRegistry& traps = registry();
    std::lock_guard lock(traps.mutex);
    traps.errors.erase(display_);
}

std::optional<XErrorRecord> ErrorTrap::take() {
    // Every request sent before take() has reported by now. The slot is then cleared, so a second
    // take() with no new error returns nullopt while the trap stays open.
    settle(display_);
    TrapRegistry& traps = registry();
    std::lock_guard lock(traps.mutex);
    auto& slot = traps.errors[display_];
    auto error = slot;
    slot.reset();
    return error;
}

std::string describe(Display* display, const XErrorRecord& error) {
    // The result reads: the error text, then "request NAME (major.minor)", or only major.minor
    // when the error database has no name for the major code, then the resource in hex.
    char text[256] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    char request[128] = "";
    std::string major = std::to_string(error.request_code);
    XGetErrorDatabaseText(display, "XRequest", major.c_str(), "", request, sizeof request);
    char resource[32];
    std::snprintf(resource, sizeof resource, "0x%lx", error.resource);
    std::string out = text;
    out += ", request ";
    out += request[0] ? std::string(request) + " (" + major + "." + std::to_string(error.minor_code) + ")"
                      : major + "." + std::to_string(error.minor_code);
    out += ", resource ";
    out += resource;
    return out;
}

std::string failure(Display* display, const char* who, const char* call, const XErrorRecord& error) {
    return std::string(who) + ": " + call + " failed: " + describe(display, error);
}

std::optional<std::string> read_text_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Up to 64 MiB: far more than any title or menu bar, and no more than the server holds.
    if (XGetWindowProperty(display, window, property, 0, 1L << 24, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
        return std::nullopt;
    // Only 8-bit data is text: UTF8_STRING is taken as it is and STRING is converted from Latin-1.
    // Any other type gives nullopt, as a missing property does.
    std::optional<std::string> text;
    if (data && format == 8) {
        if (type == XInternAtom(display, "UTF8_STRING", False))
            text = std::string(reinterpret_cast<char*>(data), count);
        else if (type == XA_STRING)
            text = latin1_to_utf8(data, count);
    }
    if (data) XFree(data);
    return text;
}

std::optional<std::string> window_title(Display* display, Window window) {
    // WM_NAME is read only when _NET_WM_NAME is missing or is not 8-bit text of those two types.
    if (auto net = read_text_property(display, window, XInternAtom(display, "_NET_WM_NAME", False)))
        return net;
    return wm_name(display, window);
}

bool has_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 reads only the type: an existing property reports its type even with no data,
    // and a missing one reports None.
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    if (data) XFree(data);
    return type != None;
}

std::optional<Window> read_window_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // One 32-bit item of type WINDOW is requested. A property of another type returns its real
    // type and no data, so the result is nullopt.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) != Success)
        return std::nullopt;
    std::optional<Window> value;
    // Format-32 data arrives as an array of long, whatever the server's word size.
    if (data && type == XA_WINDOW && format == 32 && count >= 1)
        value = reinterpret_cast<unsigned long*>(data)[0];
    if (data) XFree(data);
    return value;
}

Window parent_of(Display* display, Window window) {
    Window root = None, parent = None;
    Window* list = nullptr;
    unsigned int count = 0;
    // A failed query gives None, which looks the same as the root window's own parent.
    if (!XQueryTree(display, window, &root, &parent, &list, &count)) parent = None;
    if (list) XFree(list);
    return parent;
}

std::optional<std::string> wm_name(Display* display, Window window) {
    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || !property.value) return std::nullopt;
    std::optional<std::string> title;
    char** list = nullptr;
    int count = 0;
    // The converter returns Success or a positive count of characters it could not convert, and
    // both are accepted; only the first string is kept. When conversion fails outright, 8-bit data
    // falls back to Latin-1.
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list && count > 0)
        title = list[0];
    else if (property.format == 8)
        title = latin1_to_utf8(property.value, property.nitems);
    if (list) XFreeStringList(list);
    XFree(property.value);
    return title;
}

std::optional<std::string> window_class(Display* display, Window window) {
    XClassHint hint{};
    // Only the class part is returned; res_name is freed unread.
    if (!XGetClassHint(display, window, &hint)) return std::nullopt;
    std::optional<std::string> name;
    if (hint.res_class) name = hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return name;
}

std::vector<Window> children_of(Display* display, Window window) {
    Window root = None, parent = None;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> children;
    // The children come in XQueryTree's stacking order, bottom first; a failed query gives an
    // empty list, the same as a window with no children.
    if (XQueryTree(display, window, &root, &parent, &list, &count) && list)
        children.assign(list, list + count);
    if (list) XFree(list);
    return children;
}

}  // namespace desktop::x11
