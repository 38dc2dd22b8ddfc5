// The rehearsal editor: a stand-in for EDIUS on an X11 desktop. It carries the editor's title and
// class, publishes its menu bar and controls by the X11 convention (setup/desktop/x11/
// window_convention.h), records every key event and click it receives and every time its window
// gains or loses the keyboard focus (record_line.h), and draws
// the cuts it has been keyed on a timeline.
//
//     rehearsal_editor [--mode single|dual] [--record FILE] [--title TITLE]
//
// --mode   the viewer mode: the menu item 55302 in the third menu is checked in single mode
// --record the record file (default rehearsal_record.txt in the working directory)
// --title  the window title (default "EDIUS")
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "desktop/camera_colours.h"
#include "desktop/x11/menu_bar.h"
#include "desktop/x11/window_convention.h"
#include "key_interpreter.h"
#include "record_file.h"
#include "record_line.h"

namespace {

// Set by the SIGTERM and SIGINT handler and by WM_DELETE_WINDOW; run() checks it between polls, so
// a quit takes effect within about 200 ms.
volatile std::sig_atomic_t quit_requested = 0;
void request_quit(int) {
    quit_requested = 1;
}

// The record path defaults to a file relative to the working directory; the class hint does not
// come from these options.
struct Options {
    bool single = true;
    std::string record = "rehearsal_record.txt";
    std::string title = "EDIUS";
};

// Exits with status 2 for --help as well as for errors, before the display is opened.
[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "rehearsal_editor: %s\nusage: rehearsal_editor [--mode single|dual] [--record FILE] "
                 "[--title TITLE]\n",
                 why);
    std::exit(2);
}

// Arguments are read in pairs: every argument but --help or -h needs a value, so a lone "--mode"
// stops with "missing value after --mode". A repeated option keeps its last value, so "--title A
// --title B" gives "B".
Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") usage("the stand-in editor for rehearsals");
        if (i + 1 >= argc) usage(("missing value after " + option).c_str());
        std::string value = argv[++i];
        if (option == "--mode") {
            if (value != "single" && value != "dual") usage("--mode takes single or dual");
            options.single = value == "single";
        } else if (option == "--record") {
            options.record = value;
        } else if (option == "--title") {
            options.title = value;
        } else {
            usage(("unknown option " + option).c_str());
        }
    }
    return options;
}

// One child window that stands for a control of the editor.
struct Control {
    Window window = None;
    std::string name;  // under the control convention: "Button1", "Button2", "CtsGuiClass.Halview"
    std::string text;
    int x, y, width, height;
    // Set on the first recorded click on the control and never cleared, so redraw keeps it
    // highlighted from then on.
    bool clicked = false;
};

// A camera's colour as X11 names it: the one the tool's prompt paints the camera in.
std::string camera_colour_name(int camera) {
    return desktop::colour_name(desktop::camera_colour(camera));
}

// create() must run before run(), since dispatch and redraw use top_, gc_ and the controls it
// makes. options_ and record_ are references, so the Options and RecordFile must outlive the
// Editor, as main arranges.
class Editor {
public:
    Editor(Display* display, const Options& options, rehearsal::RecordFile& record)
        : display_(display), options_(options), record_(record) {}

    void create();
    void run();

private:
    Window make_control(const std::string& class_name, const std::string& text, int x, int y, int w, int h);
    unsigned long colour(const std::string& name);
    void draw_text(Window window, int x, int y, const std::string& text, const std::string& colour_name);
    void redraw();
    void draw_timeline();
    void on_key(XKeyEvent& event, bool down);
    void on_button(const XButtonEvent& event);
    void set_identity();
    void publish_menu_bar();
    void add_controls();
    bool dispatch(XEvent& event);
    void on_focus(const XFocusChangeEvent& event);

    Display* display_;
    const Options& options_;
    rehearsal::RecordFile& record_;
    Window top_ = None;
    Window timeline_ = None;
    GC gc_ = nullptr;
    XFontStruct* font_ = nullptr;
    std::vector<Control> controls_;
    std::map<std::string, unsigned long> colours_;
    // Holds the position, the timecode entry and the cut list; key events feed it, and redraw and
    // draw_timeline read it.
    rehearsal::KeyInterpreter keys_;
    // The last key pressed, shown on the screen, with a "Ctrl+" prefix when Control was held.
    std::string last_key_;
    Atom delete_window_ = None;
};

// Caches each name's pixel, failures included: a name the server cannot allocate is stored as
// black and is not asked for again.
unsigned long Editor::colour(const std::string& name) {
    auto found = colours_.find(name);
    if (found != colours_.end()) return found->second;
    XColor exact{}, screen{};
    unsigned long pixel = BlackPixel(display_, DefaultScreen(display_));
    if (XAllocNamedColor(display_, DefaultColormap(display_, DefaultScreen(display_)), name.c_str(), &screen,
                         &exact))
        pixel = screen.pixel;
    colours_[name] = pixel;
    return pixel;
}

// Each control is a bordered child window whose WM_CLASS has instance "control" and the given
// class, and whose name is its text. The hint points into res_name and class_name, which stay
// alive until XSetClassHint has copied them.
Window Editor::make_control(const std::string& class_name, const std::string& text, int x, int y, int w,
                            int h) {
    Window window = XCreateSimpleWindow(display_, top_, x, y, static_cast<unsigned>(w),
                                        static_cast<unsigned>(h), 1, colour("#404040"), colour("#e8e8e8"));
    XStoreName(display_, window, text.c_str());
    std::string res_name = "control";
    XClassHint hint{res_name.data(), const_cast<char*>(class_name.c_str())};
    XSetClassHint(display_, window, &hint);
    // Key events are not selected here: they travel up to the top-level window.
    XSelectInput(display_, window, ExposureMask | ButtonPressMask);
    return window;
}

// Identity and menu properties are set and input is selected before mapping, so they are in place
// when the window first appears and its first Expose and MapNotify are delivered. XSync sends all
// of this to the server before run() starts.
void Editor::create() {
    int screen = DefaultScreen(display_);
    top_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 40, 40, 1000, 520, 0,
                               BlackPixel(display_, screen), colour("#f4f4f0"));
    set_identity();
    publish_menu_bar();
    XSelectInput(display_, top_,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | StructureNotifyMask |
                     FocusChangeMask);
    add_controls();
    gc_ = XCreateGC(display_, top_, 0, nullptr);
    // When the "fixed" font cannot be loaded, the GC keeps the server's default font and
    // draw_timeline estimates label widths at 6 pixels per character.
    font_ = XLoadQueryFont(display_, "fixed");
    if (font_) XSetFont(display_, gc_, font_->fid);
    XMapSubwindows(display_, top_);
    XMapRaised(display_, top_);
    XSync(display_, False);
}

// The title, class, hints, owner process and close protocol the editor's window is found by.
void Editor::set_identity() {
    XStoreName(display_, top_, options_.title.c_str());
    XChangeProperty(display_, top_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(options_.title.data()),
                    static_cast<int>(options_.title.size()));
    // The WM_CLASS of the main window is fixed here and does not follow any option.
    std::string res_name = "edius", res_class = "Canopus.Edius.1";
    XClassHint hint{res_name.data(), res_class.data()};
    XSetClassHint(display_, top_, &hint);
    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint;
    wm_hints.input = True;
    wm_hints.initial_state = NormalState;
    XSetWMHints(display_, top_, &wm_hints);
    // Format-32 property data is passed to Xlib as an array of long, which is why the pid is
    // widened to long.
    long pid = static_cast<long>(getpid());
    XChangeProperty(display_, top_, XInternAtom(display_, desktop::x11::owner_pid_property, False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    // With WM_DELETE_WINDOW registered, closing the window arrives as a ClientMessage that
    // dispatch turns into a quit, so "quit" is still recorded.
    delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, top_, &delete_window_, 1);
}

void Editor::publish_menu_bar() {
    using desktop::x11::MenuItem;
    // View is the third menu; 55302 is checked in single mode and 55303 in dual mode, so exactly
    // one of the two carries the check.
    std::vector<MenuItem> bar = {
        {std::nullopt, false, "File", {{57601, false, "Open Project", {}}, {57665, false, "Exit", {}}}},
        {std::nullopt, false, "Edit", {{57643, false, "Undo", {}}, {57644, false, "Redo", {}}}},
        {std::nullopt,
         false,
         "View",
         {{55302, options_.single, "Single Mode", {}}, {55303, !options_.single, "Dual Mode", {}}}},
        {std::nullopt, false, "Help", {{57664, false, "About", {}}}},
    };
    std::string menu = desktop::x11::format_menu_bar(bar);
    // The formatted bar is stored as UTF8_STRING bytes without a terminating null.
    XChangeProperty(display_, top_, XInternAtom(display_, desktop::x11::menu_bar_property, False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(menu.data()), static_cast<int>(menu.size()));
}

void Editor::add_controls() {
    // Controls are created and pushed in this order, and a click is named after the entry whose
    // window matches.
    controls_.push_back(
        {make_control("Button", "Stop", 10, 30, 100, 26), "Button1", "Stop", 10, 30, 100, 26});
    controls_.push_back(
        {make_control("Button", "Player", 120, 30, 100, 26), "Button2", "Player", 120, 30, 100, 26});
    controls_.push_back({make_control("CtsGuiClass.Halview", "Recorder", 230, 30, 200, 26),
                         "CtsGuiClass.Halview", "Recorder", 230, 30, 200, 26});
    // The timeline is also a control, so clicks on it are recorded as "CtsGuiClass.Timeline".
    // redraw skips it in its control loop and draw_timeline paints it instead.
    timeline_ = make_control("CtsGuiClass.Timeline", "Timeline", 10, 340, 980, 170);
    controls_.push_back({timeline_, "CtsGuiClass.Timeline", "Timeline", 10, 340, 980, 170});
}

void Editor::draw_text(Window window, int x, int y, const std::string& text, const std::string& colour_name) {
    XSetForeground(display_, gc_, colour(colour_name));
    XDrawString(display_, window, gc_, x, y, text.c_str(), static_cast<int>(text.size()));
}

// Repaints the whole window and every child from keys_ on each exposure series and each key press.
void Editor::redraw() {
    XClearWindow(display_, top_);
    draw_text(top_, 10, 16, "File   Edit   View   Help", "#202020");
    for (Control& control : controls_) {
        if (control.window == timeline_) continue;
        XSetWindowBackground(display_, control.window, colour(control.clicked ? "#ffe080" : "#e8e8e8"));
        XClearWindow(display_, control.window);
        draw_text(control.window, 8, 17, control.text, "#101010");
    }
    std::string mode = options_.single ? "single" : "dual";
    draw_text(top_, 450, 47, "viewer mode: " + mode, "#202020");
    std::string status = "position " + keys_.position();
    if (keys_.entry()) status += "   timecode entry: " + rehearsal::timecode_of_digits(*keys_.entry());
    draw_text(top_, 10, 80, status, "#202020");
    draw_text(top_, 10, 96, "last key: " + last_key_, "#606060");

    // The cut list, in columns of fourteen; the newest cuts when they do not all fit.
    const auto& cuts = keys_.cuts();
    const std::size_t per_column = 14, columns = 6;
    // At most 84 cuts (14 × 6) are listed. With 100 cuts, first is 16, so cuts 17 to 100 are
    // shown. Slot 15 lands in the second column at x = 10 + 160 = 170, y = 136 + 14 = 150.
    std::size_t first = cuts.size() > per_column * columns ? cuts.size() - per_column * columns : 0;
    draw_text(top_, 10, 118, "cuts: " + std::to_string(cuts.size()), "#202020");
    for (std::size_t i = first; i < cuts.size(); ++i) {
        std::size_t slot = i - first;
        int x = 10 + static_cast<int>(slot / per_column) * 160;
        int y = 136 + static_cast<int>(slot % per_column) * 14;
        char line[64];
        // snprintf cuts the line off at 63 characters if a timecode is unusually long.
        std::snprintf(line, sizeof line, "%3zu  %s  Cam %d", i + 1, cuts[i].timecode.c_str(), cuts[i].camera);
        draw_text(top_, x, y, line, camera_colour_name(cuts[i].camera));
    }
    draw_timeline();
    XFlush(display_);
}

void Editor::draw_timeline() {
    XClearWindow(display_, timeline_);
    const auto& cuts = keys_.cuts();
    const int left = 10, right = 970, top = 60, height = 50;
    draw_text(timeline_, 10, 14, "Timeline (multicam camera per cut)", "#202020");
    if (cuts.empty()) return;
    // Cut positions are scaled linearly from the first cut to the last over right - left - 40 =
    // 920 pixels. For first 100 and last 200, a cut at 150 lands at 10 + 50 × 920 / 100 = 470.
    // When last is not past first, span 1.0 avoids a division by zero.
    double first = rehearsal::timecode_position(cuts.front().timecode);
    double last = rehearsal::timecode_position(cuts.back().timecode);
    double span = last > first ? last - first : 1.0;
    auto x_of = [&](std::size_t i) {
        double t = rehearsal::timecode_position(cuts[i].timecode);
        return left + static_cast<int>((t - first) * (right - left - 40) / span);
    };
    int label_end[2] = {-1000, -1000};  // where the last timecode label of each row ends
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        int x0 = x_of(i);
        // The last cut runs to the right edge. std::max keeps every block at least one pixel wide
        // even when the next cut's x is not greater.
        int x1 = i + 1 < cuts.size() ? x_of(i + 1) : right;
        XSetForeground(display_, gc_, colour(camera_colour_name(cuts[i].camera)));
        XFillRectangle(display_, timeline_, gc_, x0, top, static_cast<unsigned>(std::max(1, x1 - x0)),
                       static_cast<unsigned>(height));
        XSetForeground(display_, gc_, colour("#202020"));
        XDrawLine(display_, timeline_, gc_, x0, top - 6, x0, top + height);
        // The camera number is drawn only in blocks at least 10 pixels wide, in black or white,
        // whichever contrasts with the camera colour.
        if (x1 - x0 >= 10)
            draw_text(timeline_, x0 + 2, top + height / 2 + 4, std::to_string(cuts[i].camera),
                      desktop::is_light(desktop::camera_colour(cuts[i].camera)) ? "#000000" : "#ffffff");
        // Timecodes in two rows, each label only where it does not run into the one before.
        const std::string& tc = cuts[i].timecode;
        int width = font_ ? XTextWidth(font_, tc.c_str(), static_cast<int>(tc.size()))
                          : static_cast<int>(tc.size()) * 6;
        // A label goes in the first row where it starts at least 6 pixels past the previous
        // label's end, and is dropped when neither row has room. With a 66-pixel label at x 10
        // (ending at 76), a cut at 50 goes to row 1 and a cut at 90 fits row 0. The -1000 start
        // lets the first label always fit.
        for (int row = 0; row < 2; ++row) {
            if (x0 < label_end[row] + 6) continue;
            draw_text(timeline_, x0, top + height + 14 + row * 16, tc, camera_colour_name(cuts[i].camera));
            label_end[row] = x0 + width;
            break;
        }
    }
}

void Editor::on_key(XKeyEvent& event, bool down) {
    // Index 0 is the unshifted keysym, e.g. KP_End on the keypad's 1. Index 1 is the shifted or
    // NumLock level, where keypad keys give KP_0 to KP_9, so a keypad digit is recorded as that
    // digit.
    KeySym sym = XLookupKeysym(&event, 0);
    KeySym numeric = XLookupKeysym(&event, 1);
    if (numeric >= XK_KP_0 && numeric <= XK_KP_9) sym = numeric;
    const char* name = XKeysymToString(sym);
    std::string keysym = name ? name : "keycode" + std::to_string(event.keycode);
    bool ctrl = (event.state & ControlMask) != 0;
    // Presses and releases both go through the interpreter, which may return any number of lines.
    // Only presses update last_key_ and redraw.
    for (const std::string& line : rehearsal::key_events(keys_, keysym, down, ctrl)) record_.write(line);
    if (!down) return;
    last_key_ = (ctrl ? "Ctrl+" : "") + keysym;
    redraw();
}

// dispatch passes only ButtonPress events here. A click on a control is named after the control,
// one on the main window's background "main", and clicks on any other window are ignored.
void Editor::on_button(const XButtonEvent& event) {
    const auto button =
        event.button == Button1 ? rehearsal::PointerButton::left : rehearsal::PointerButton::other;
    Control* control = nullptr;
    for (Control& candidate : controls_)
        if (candidate.window == event.window) control = &candidate;
    if (!control && event.window != top_) return;
    const std::vector<std::string> lines =
        rehearsal::button_events(button, event.type == ButtonPress, control ? control->name : "main");
    for (const std::string& line : lines) record_.write(line);
    // A control is marked clicked only when the click produced record lines.
    if (control && !lines.empty()) {
        control->clicked = true;
        redraw();
    }
}

// Only the window's own focus is recorded, not moves among its children or grabs.
void Editor::on_focus(const XFocusChangeEvent& event) {
    // NotifyInferior means focus moved between the window and its children, NotifyPointer means
    // pointer-root focus, and the NotifyNormal check drops the grab and ungrab notifications.
    if (event.window == top_ && event.mode == NotifyNormal && event.detail != NotifyInferior &&
        event.detail != NotifyPointer)
        record_.write(event.type == FocusIn ? "focus in" : "focus out");
}

// Handles one event; true when it was the top-level window's MapNotify.
bool Editor::dispatch(XEvent& event) {
    switch (event.type) {
        case Expose:
            // A count of 0 marks the last Expose of a series, so a burst gets one full redraw,
            // which also repaints the children.
            if (event.xexpose.count == 0) redraw();
            break;
        case MapNotify:
            return event.xmap.window == top_;
        case KeyPress:
        case KeyRelease:
            on_key(event.xkey, event.type == KeyPress);
            break;
        case ButtonPress:
            on_button(event.xbutton);
            break;
        case ClientMessage:
            // For WM_PROTOCOLS messages, data.l[0] holds the protocol atom. message_type itself is
            // not checked.
            if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window_) quit_requested = 1;
            break;
        case FocusIn:
        case FocusOut:
            on_focus(event.xfocus);
            break;
        default:
            break;
    }
    return false;
}

void Editor::run() {
    // The start line is written before any event is read, so it precedes all recorded input.
    record_.write(rehearsal::start_event(options_.single, options_.title));
    pollfd watched{ConnectionNumber(display_), POLLIN, 0};
    // A window manager that is still starting can drop the first map request; ask again until
    // the window is on the screen.
    bool mapped = false;
    int idle_polls = 0;
    while (!quit_requested) {
        // Until MapNotify arrives, mapping is requested again on every fifth pass. Passes are at
        // most 200 ms apart, so this is about once a second while idle.
        if (!mapped && ++idle_polls % 5 == 0) {
            XMapRaised(display_, top_);
            XFlush(display_);
        }
        // Events Xlib has already read into its queue do not wake poll, so the queue is drained
        // first. XPending also flushes pending requests.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (dispatch(event)) mapped = true;
        }
        // Wakes up now and then to notice SIGTERM.
        poll(&watched, 1, 200);
    }
    // The last record line, written however the loop ended.
    record_.write("quit");
}

}  // namespace

int main(int argc, char** argv) {
    // Bad options end the process with status 2 before the display is opened.
    Options options = parse_options(argc, argv);
    // The handlers only set the flag. run() then leaves its loop and writes "quit", and the
    // RecordFile destructor closes the file.
    std::signal(SIGTERM, request_quit);
    std::signal(SIGINT, request_quit);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "rehearsal_editor: cannot open the X display \"%s\"\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    // The record file and editor live inside the try, so the file is closed before XCloseDisplay
    // on both the normal and the failure path. A record file that cannot be opened ends here with
    // status 1.
    try {
        rehearsal::RecordFile record(options.record);
        Editor editor(display, options, record);
        editor.create();
        editor.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rehearsal_editor: %s\n", e.what());
        XCloseDisplay(display);
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}
