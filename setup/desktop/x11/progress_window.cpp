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

}  // namespace

void X11ProgressWindow::show(const Progress& progress) {
    const char* who = "ProgressWindow::show";
    if (!shown_) {
        auto shown = std::make_unique<Shown>();
        Display* display = shown->connection.get();
        const int screen = DefaultScreen(display);
        shown->font = XftFontOpenName(display, screen, font_name);
        if (!shown->font)
            throw AutomationError(std::string(who) + ": XftFontOpenName failed for " + font_name);
        shown->height =
            margin + shown->font->ascent + shown->font->descent + margin / 2 + bar_height + margin;
        shown->width = std::max(min_width, text_width(display, shown->font, progress.text) + 2 * margin);
        int x = 0, y = 0;
        place(display, shown->width, shown->height, x, y);

        ErrorTrap trap(display);
        shown->window =
            XCreateSimpleWindow(display, shown->connection.root(), x, y, static_cast<unsigned>(shown->width),
                                static_cast<unsigned>(shown->height), 1, BlackPixel(display, screen),
                                WhitePixel(display, screen));
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = False;
        hints.initial_state = NormalState;
        XSetWMHints(display, shown->window, &hints);
        XSizeHints size{};
        size.flags = USPosition | PPosition | PMinSize | PMaxSize;
        size.x = x;
        size.y = y;
        size.min_width = size.max_width = shown->width;
        size.min_height = size.max_height = shown->height;
        XSetWMNormalHints(display, shown->window, &size);
        XClassHint class_hint{const_cast<char*>("start_setup"), const_cast<char*>(progress_window_class)};
        XSetClassHint(display, shown->window, &class_hint);
        set_atoms(display, shown->window, shown->connection.atom("_NET_WM_WINDOW_TYPE"),
                  {shown->connection.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")});
        set_atoms(display, shown->window, shown->connection.atom("_NET_WM_STATE"),
                  {shown->connection.atom("_NET_WM_STATE_ABOVE")});
        const unsigned long never = 0;
        XChangeProperty(display, shown->window, shown->connection.atom("_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&never), 1);
        XSelectInput(display, shown->window, ExposureMask);
        shown->gc = XCreateGC(display, shown->window, 0, nullptr);
        shown->draw = XftDrawCreate(display, shown->window, DefaultVisual(display, screen),
                                    DefaultColormap(display, screen));
        XRenderColor black{0, 0, 0, 0xffff};
        shown->colour_allocated =
            XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen),
                               &black, &shown->text_colour);
        XMapWindow(display, shown->window);
        if (auto error = trap.take())
            throw AutomationError(failure(display, who, "XCreateSimpleWindow", *error));
        if (!shown->draw || !shown->colour_allocated)
            throw AutomationError(std::string(who) + ": XftDrawCreate or XftColorAllocValue failed");
        shown_ = std::move(shown);
    }

    Shown& shown = *shown_;
    Display* display = shown.connection.get();
    ErrorTrap trap(display);
    // The events that came in since the last repaint ask for nothing this repaint does not do.
    XEvent event;
    while (XCheckWindowEvent(display, shown.window, ExposureMask, &event)) {
    }
    const int wanted = std::max(min_width, text_width(display, shown.font, progress.text) + 2 * margin);
    if (wanted > shown.width) {
        shown.width = wanted;
        int x = 0, y = 0;
        place(display, shown.width, shown.height, x, y);
        XSizeHints size{};
        size.flags = USPosition | PPosition | PMinSize | PMaxSize;
        size.x = x;
        size.y = y;
        size.min_width = size.max_width = shown.width;
        size.min_height = size.max_height = shown.height;
        XSetWMNormalHints(display, shown.window, &size);
        XMoveResizeWindow(display, shown.window, x, y, static_cast<unsigned>(shown.width),
                          static_cast<unsigned>(shown.height));
    }
    const auto* text = reinterpret_cast<const unsigned char*>(progress.text.data());
    const int length = static_cast<int>(progress.text.size());
    XChangeProperty(display, shown.window, shown.connection.atom("_NET_WM_NAME"),
                    shown.connection.atom("UTF8_STRING"), 8, PropModeReplace, text, length);
    Xutf8SetWMProperties(display, shown.window, progress.text.c_str(), nullptr, nullptr, 0, nullptr, nullptr,
                         nullptr);

    XClearWindow(display, shown.window);
    XftDrawStringUtf8(shown.draw, &shown.text_colour, shown.font, margin, margin + shown.font->ascent, text,
                      length);
    const int bar_y = margin + shown.font->ascent + shown.font->descent + margin / 2;
    const int bar_width = shown.width - 2 * margin;
    const double done = std::clamp(progress.done, 0.0, 1.0);
    XSetForeground(display, shown.gc, BlackPixel(display, DefaultScreen(display)));
    XDrawRectangle(display, shown.window, shown.gc, margin, bar_y, static_cast<unsigned>(bar_width - 1),
                   static_cast<unsigned>(bar_height - 1));
    const int filled = static_cast<int>(std::lround(done * (bar_width - 4)));
    if (filled > 0)
        XFillRectangle(display, shown.window, shown.gc, margin + 2, bar_y + 2, static_cast<unsigned>(filled),
                       static_cast<unsigned>(bar_height - 4));
    if (auto error = trap.take()) throw AutomationError(failure(display, who, "XftDrawStringUtf8", *error));
}

void X11ProgressWindow::close() {
    shown_.reset();
}

}  // namespace desktop::x11
