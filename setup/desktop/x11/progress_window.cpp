// The progress window: an Xlib window drawn with Xft that never takes the focus.
#include "progress_window.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>

#include "desktop/editor_automation.h"
#include "x11_display.h"

namespace desktop::x11 {
namespace {

constexpr int margin = 12;      // around the text and the bar, px
constexpr int bar_height = 10;  // px
constexpr int min_width = 420;  // px
constexpr const char* font_name = "sans-serif:pixelsize=14";

// One connection and font for every progress window of the process, opened on first use and
// kept until the process ends: Xft and Xrender keep caches for each display that go wrong when a
// display is closed and another one opened in its place.
struct SharedDisplay {
    Connection connection{"ProgressWindow::show"};
    XftFont* font = nullptr;
};

SharedDisplay& shared_display() {
    static SharedDisplay* shared = new SharedDisplay;
    return *shared;
}

}  // namespace

struct X11ProgressWindow::Shown {
    Connection& connection = shared_display().connection;
    Window window = None;
    GC gc = nullptr;
    XftFont* font = nullptr;
    XftDraw* draw = nullptr;
    XftColor text_colour{};
    bool colour_allocated = false;
    int width = 0, height = 0;

    void open(const std::string& text);
    void create_window(int x, int y);
    void set_window_kind();
    void set_size_hints(int x, int y);
    void fit(const std::string& text);
    void set_title(const std::string& text);
    void paint(const Progress& progress);

    ~Shown() {
        Display* display = connection.get();
        if (draw) XftDrawDestroy(draw);
        if (colour_allocated)
            XftColorFree(display, DefaultVisual(display, DefaultScreen(display)),
                         DefaultColormap(display, DefaultScreen(display)), &text_colour);
        if (gc) XFreeGC(display, gc);
        if (window != None) XDestroyWindow(display, window);
        XSync(display, False);
    }
};

X11ProgressWindow::X11ProgressWindow() = default;
X11ProgressWindow::~X11ProgressWindow() = default;

namespace {

void set_atoms(Display* display, Window window, Atom property, std::initializer_list<Atom> values) {
    std::vector<unsigned long> data(values.begin(), values.end());
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

int text_width(Display* display, XftFont* font, const std::string& text) {
    XGlyphInfo extents{};
    XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(text.data()),
                       static_cast<int>(text.size()), &extents);
    return extents.xOff;
}

// The window's place: the bottom-right corner of the screen, clear of a panel along the edge.
void place(Display* display, int width, int height, int& x, int& y) {
    const int screen = DefaultScreen(display);
    x = std::max(0, DisplayWidth(display, screen) - width - 16);
    y = std::max(0, DisplayHeight(display, screen) - height - 48);
}

constexpr const char* who = "ProgressWindow::show";

}  // namespace

// The font, the window sized for the first text, its hints and what it draws with.
void X11ProgressWindow::Shown::open(const std::string& text) {
    Display* display = connection.get();
    const int screen = DefaultScreen(display);
    font = XftFontOpenName(display, screen, font_name);
    if (!font) throw AutomationError(std::string(who) + ": XftFontOpenName failed for " + font_name);
    height = margin + font->ascent + font->descent + margin / 2 + bar_height + margin;
    width = std::max(min_width, text_width(display, font, text) + 2 * margin);
    int x = 0, y = 0;
    place(display, width, height, x, y);

    ErrorTrap trap(display);
    create_window(x, y);
    XMapWindow(display, window);
    if (auto error = trap.take()) throw AutomationError(failure(display, who, "XCreateSimpleWindow", *error));
    if (!draw || !colour_allocated)
        throw AutomationError(std::string(who) + ": XftDrawCreate or XftColorAllocValue failed");
}

void X11ProgressWindow::Shown::create_window(int x, int y) {
    Display* display = connection.get();
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, connection.root(), x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 1, BlackPixel(display, screen),
                                 WhitePixel(display, screen));
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = False;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);
    set_size_hints(x, y);
    set_window_kind();
    XSelectInput(display, window, ExposureMask);
    gc = XCreateGC(display, window, 0, nullptr);
    draw = XftDrawCreate(display, window, DefaultVisual(display, screen), DefaultColormap(display, screen));
    XRenderColor black{0, 0, 0, 0xffff};
    colour_allocated = XftColorAllocValue(display, DefaultVisual(display, screen),
                                          DefaultColormap(display, screen), &black, &text_colour);
}

// Its class, a notification kept above the others, and no user time, so that it never takes
// the focus.
void X11ProgressWindow::Shown::set_window_kind() {
    Display* display = connection.get();
    XClassHint class_hint{const_cast<char*>("start_setup"), const_cast<char*>(progress_window_class)};
    XSetClassHint(display, window, &class_hint);
    set_atoms(display, window, connection.atom("_NET_WM_WINDOW_TYPE"),
              {connection.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")});
    set_atoms(display, window, connection.atom("_NET_WM_STATE"), {connection.atom("_NET_WM_STATE_ABOVE")});
    const unsigned long never = 0;
    XChangeProperty(display, window, connection.atom("_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&never), 1);
}

// The place and the one size the window may have.
void X11ProgressWindow::Shown::set_size_hints(int x, int y) {
    XSizeHints size{};
    size.flags = USPosition | PPosition | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    XSetWMNormalHints(connection.get(), window, &size);
}

// Widens the window, never narrows it, when `text` needs more room.
void X11ProgressWindow::Shown::fit(const std::string& text) {
    Display* display = connection.get();
    const int wanted = std::max(min_width, text_width(display, font, text) + 2 * margin);
    if (wanted <= width) return;
    width = wanted;
    int x = 0, y = 0;
    place(display, width, height, x, y);
    set_size_hints(x, y);
    XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void X11ProgressWindow::Shown::set_title(const std::string& text) {
    Display* display = connection.get();
    XChangeProperty(display, window, connection.atom("_NET_WM_NAME"), connection.atom("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    Xutf8SetWMProperties(display, window, text.c_str(), nullptr, nullptr, 0, nullptr, nullptr, nullptr);
}

// The text and, below it, the bar filled to `progress.done`.
void X11ProgressWindow::Shown::paint(const Progress& progress) {
    Display* display = connection.get();
    XClearWindow(display, window);
    XftDrawStringUtf8(draw, &text_colour, font, margin, margin + font->ascent,
                      reinterpret_cast<const unsigned char*>(progress.text.data()),
                      static_cast<int>(progress.text.size()));
    const int bar_y = margin + font->ascent + font->descent + margin / 2;
    const int bar_width = width - 2 * margin;
    const double done = std::clamp(progress.done, 0.0, 1.0);
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    XDrawRectangle(display, window, gc, margin, bar_y, static_cast<unsigned>(bar_width - 1),
                   static_cast<unsigned>(bar_height - 1));
    const int filled = static_cast<int>(std::lround(done * (bar_width - 4)));
    if (filled > 0)
        XFillRectangle(display, window, gc, margin + 2, bar_y + 2, static_cast<unsigned>(filled),
                       static_cast<unsigned>(bar_height - 4));
}

void X11ProgressWindow::show(const Progress& progress) {
    if (!shown_) {
        auto shown = std::make_unique<Shown>();
        shown->open(progress.text);
        shown_ = std::move(shown);
    }
    Shown& shown = *shown_;
    Display* display = shown.connection.get();
    ErrorTrap trap(display);
    // The events that came in since the last repaint ask for nothing this repaint does not do.
    XEvent event;
    while (XCheckWindowEvent(display, shown.window, ExposureMask, &event)) {
    }
    shown.fit(progress.text);
    shown.set_title(progress.text);
    shown.paint(progress);
    if (auto error = trap.take()) throw AutomationError(failure(display, who, "XftDrawStringUtf8", *error));
}

void X11ProgressWindow::close() {
    shown_.reset();
}

}  // namespace desktop::x11
