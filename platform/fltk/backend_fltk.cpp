// The FLTK backend: each top-level window is an Fl_Window holding a menu bar and a canvas
// that shows the window's surface, FLTK events become queued input messages, and waiting
// for events is Fl::wait with the earliest timer's deadline.
//
// FLTK calls back into this file only from inside Fl::wait. Those handlers queue input and
// note size changes; they never call a window procedure, so the program never runs inside
// FLTK's event dispatch (and a window procedure may safely open dialogs, which wait too).
// The one exception is a loop FLTK runs itself inside a handler, an open menu's or that of
// a modal window of FLTK's own (the file chooser's alert): there the layer's size changes,
// paints and timers are served, as Win32's menu and modal loops do, so training goes on and
// the window is repainted behind it; input waits until it has closed.
// The canvas copies the surface only when it has been told that the program may have
// drawn (backend_window_present) or when the display needs it back (expose).
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace {

class Canvas : public Fl_Widget {
public:
    HWND window = nullptr;
    LPARAM last_position = -1;  // of the last mouse message queued, -1 for none yet
    Canvas(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override;
    int handle(int event) override;
    void mouse(UINT message, WPARAM keys, int x, int y);
};

// A window's standard vertical scroll bar, right of the canvas. It draws the record and
// reports what the user does on it (window_scroll_input), as Win32's bar sends WM_VSCROLL;
// only the program moves the position. A held arrow or trough repeats, as on Win32.
class ScrollBar : public Fl_Widget {
public:
    HWND window = nullptr;
    ScrollBar(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    ~ScrollBar() override { Fl::remove_timeout(repeat, this); }
    void draw() override;
    int handle(int event) override;

private:
    enum Part { PartNone, PartLineUp, PartLineDown, PartPageUp, PartPageDown, PartThumb };
    Part pressed = PartNone;
    int grab = 0;     // the pointer's distance from the thumb's top while it is dragged
    int pointer = 0;  // the pointer's last y, for the trough's repeat
    int dragged = -1; // the position the thumb was last dragged to, -1 before any
    int trough_top() const { return y() + w(); }
    int trough_length() const { return std::max(h() - 2 * w(), 0); }
    int thumb_length() const;
    int thumb_top(int position) const;
    int position_at(int top) const;
    Part part_at(int py) const;
    void report(Part part);
    void track(int py);  // the thumb dragged with the pointer at py
    static void repeat(void *data);
};

class HostWindow;

// An open menu runs FLTK's own loop inside the bar's event handler; the bar keeps the
// layer's timers and paints going meanwhile, as Win32's menu loop does.
class HostMenuBar : public Fl_Menu_Bar {
public:
    HostWindow *host = nullptr;
    HostMenuBar(int x, int y, int w, int h) : Fl_Menu_Bar(x, y, w, h) {}
    int handle(int event) override;
};

class HostWindow : public Fl_Window {
public:
    HWND window = nullptr;
    HostMenuBar *bar = nullptr;
    Canvas *canvas = nullptr;
    ScrollBar *scroll = nullptr;  // windows made with WS_VSCROLL
    bool resized = false;
    bool menu_changed = false;  // while a menu was open; rebuilt once it has closed
    int min_w = 0, min_h = 0;   // the smallest the window may be, menu bar included
    // What the bar shows: FLTK keeps pointers into both, so they are rebuilt together and
    // the labels live in a deque, whose elements never move.
    std::vector<Fl_Menu_Item> items;
    std::deque<std::string> labels;

    HostWindow(int x, int y, int w, int h) : Fl_Window(x, y, w, h) {}
    void resize(int x, int y, int w, int h) override {
        Fl_Window::resize(x, y, w, h);
        resized = true;
    }
    int handle(int event) override;
};

// The lists are never destroyed: windows still listed when the process ends stay
// reachable through them, instead of being reported as leaked once a static destructor
// has freed the list but not what it pointed to.
std::vector<HostWindow *> &hosts() {
    static std::vector<HostWindow *> *list = new std::vector<HostWindow *>;
    return *list;
}

bool started = false;

// Windows destroyed but not yet deleted: deleting a window while FLTK may still be inside
// one of its handlers (an open menu's loop, which can run the program's timers) would pull
// it from under FLTK, so deletion waits until the layer's own wait has returned.
std::vector<HostWindow *> &doomed() {
    static std::vector<HostWindow *> *list = new std::vector<HostWindow *>;
    return *list;
}

void setup_toolkit();

void ensure_started() {
    if (started) return;
    fl_open_display();
    // The canvas shows 24-bit pictures; a TrueColor visual keeps them exact.
    Fl::visual(FL_RGB);
    setup_toolkit();
    started = true;
}

HostWindow *host_from(void *backend) {
    return static_cast<HostWindow *>(static_cast<Fl_Window *>(backend));
}

HostWindow *host_of(HWND window) {
    if (!window_is_live(window) || window->kind != WindowTopLevel) return nullptr;
    return host_from(window->backend);
}

// The window's smallest size: the program's minimum client area (WM_GETMINMAXINFO), and
// at least as wide as the menu bar's titles, since FLTK's bar cuts off what does not fit
// where Win32's would wrap into a second row. A window manager keeps to it; without one
// (Xvfb) a smaller size is undone when it arrives.
void update_size_range(HostWindow *h) {
    if (!h->window) return;
    int bar_h = h->bar ? h->bar->h() : 0;
    int w = std::max(h->window->min_client_width, 1) + (h->scroll ? h->scroll->w() : 0);
    if (h->bar && h->bar->menu()) {
        // Laid out as FLTK's bar does: 3 pixels in, each title its text and 16 more.
        int titles = 3 + 3;
        for (const Fl_Menu_Item *m = h->bar->menu(); m && m->text; m = m->next())
            titles += m->measure(nullptr, h->bar) + 16;
        w = std::max(w, titles);
    }
    int hh = std::max(h->window->min_client_height, 1) + bar_h;
    if (w == h->min_w && hh == h->min_h) return;
    h->min_w = w;
    h->min_h = hh;
    h->size_range(w, hh);
}

// Size changes reach the records only here, after Fl::wait has returned, so WM_SIZE is
// sent from the layer's loop and not from inside FLTK's event handling.
void apply_resizes() {
    std::vector<HostWindow *> list = hosts();  // a procedure may create or destroy windows
    for (HostWindow *h : list) {
        if (std::find(hosts().begin(), hosts().end(), h) == hosts().end()) continue;
        if (!h->resized || !h->window) continue;
        h->resized = false;
        if (h->w() < h->min_w || h->h() < h->min_h) {
            h->size(std::max(h->w(), h->min_w), std::max(h->h(), h->min_h));
            h->resized = false;
        }
        window_client_resized(h->window, h->canvas->w(), h->canvas->h());
    }
}

// --- the canvas ------------------------------------------------------------------------

void convert_line(void *data, int x, int y, int w, uchar *out) {
    const PixelBuffer *s = static_cast<const PixelBuffer *>(data);
    const uint32_t *in = s->pixels.data() + size_t(y) * size_t(s->width) + size_t(x);
    for (int i = 0; i < w; i++) {
        uint32_t p = in[i];
        out[0] = uchar(p >> 16);
        out[1] = uchar(p >> 8);
        out[2] = uchar(p);
        out += 3;
    }
}

// Whether the X server takes the surface's own pixels: 32 bits each, 0x00RRGGBB in host
// byte order, which is what a 24-bit TrueColor visual stores. Then the surface goes to the
// server as it is, with no conversion (a 1000 x 1000 picture is drawn several times faster
// than through fl_draw_image's RGB bytes).
bool server_takes_surface_pixels() {
    static int answer = -1;
    if (answer >= 0) return answer == 1;
    answer = 0;
    if (!fl_display || !fl_visual || fl_visual->depth != 24) return false;
    const Visual *v = fl_visual->visual;
    if (v->red_mask != 0xff0000 || v->green_mask != 0xff00 || v->blue_mask != 0xff) return false;
    int count = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(fl_display, &count);
    for (int i = 0; i < count; i++)
        if (formats[i].depth == 24 && formats[i].bits_per_pixel == 32) answer = 1;
    if (formats) XFree(formats);
    return answer == 1;
}

bool put_surface(const PixelBuffer *s, int x, int y, int w, int h) {
    if (!server_takes_surface_pixels()) return false;
    XImage image;
    std::memset(&image, 0, sizeof image);
    const uint32_t probe = 1;
    const bool little = *reinterpret_cast<const unsigned char *>(&probe) == 1;
    image.width = s->width;
    image.height = h;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char *>(const_cast<uint32_t *>(s->pixels.data()));
    image.byte_order = little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = s->width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0xff00;
    image.blue_mask = 0xff;
    if (!XInitImage(&image)) return false;
    XPutImage(fl_display, fl_window, fl_gc, &image, 0, 0, x, y, unsigned(w), unsigned(h));
    return true;
}

void Canvas::draw() {
    const PixelBuffer *s = window_is_live(window) ? gdi_window_surface(window) : nullptr;
    int sw = 0, sh = 0;
    if (s && s->pixels.size() >= size_t(s->width) * size_t(s->height)) {
        sw = std::min(s->width, w());
        sh = std::min(s->height, h());
    }
    if (sw > 0 && sh > 0 && !put_surface(s, x(), y(), sw, sh))
        fl_draw_image(convert_line, const_cast<PixelBuffer *>(s), x(), y(), sw, sh, 3);
    // Whatever the surface does not cover (a size change not yet painted) shows white,
    // the colour a new surface starts with.
    fl_color(FL_WHITE);
    if (sw < w()) fl_rectf(x() + sw, y(), w() - sw, h());
    if (sh < h()) fl_rectf(x(), y() + sh, sw, h() - sh);
}

WPARAM key_state(int pressed_button, int released_button) {
    int state = Fl::event_state();
    WPARAM keys = 0;
    if (state & FL_SHIFT) keys |= MK_SHIFT;
    if (state & FL_CTRL) keys |= MK_CONTROL;
    bool left = (state & FL_BUTTON1) != 0, middle = (state & FL_BUTTON2) != 0,
         right = (state & FL_BUTTON3) != 0;
    // Win32 counts the button of a down message as held and that of an up message as not.
    if (pressed_button == FL_LEFT_MOUSE) left = true;
    if (pressed_button == FL_MIDDLE_MOUSE) middle = true;
    if (pressed_button == FL_RIGHT_MOUSE) right = true;
    if (released_button == FL_LEFT_MOUSE) left = false;
    if (released_button == FL_MIDDLE_MOUSE) middle = false;
    if (released_button == FL_RIGHT_MOUSE) right = false;
    if (left) keys |= MK_LBUTTON;
    if (middle) keys |= MK_MBUTTON;
    if (right) keys |= MK_RBUTTON;
    return keys;
}

// Win32 reports a move before a button message whenever the pointer has moved, and a move
// only when it has. FLTK merges pointer motion and hands it over after the button events
// that came in the same batch (a fast drag's last motion would arrive after the release);
// making the move explicit here keeps the program's drags exact.
void Canvas::mouse(UINT message, WPARAM keys, int x, int y) {
    LPARAM position = MAKELPARAM(WORD(x), WORD(y));
    if (message == WM_MOUSEMOVE) {
        if (position == last_position) return;
    } else if (position != last_position) {
        WPARAM before = keys;
        if (message == WM_LBUTTONDOWN) before &= ~WPARAM(MK_LBUTTON);
        if (message == WM_MBUTTONDOWN) before &= ~WPARAM(MK_MBUTTON);
        if (message == WM_RBUTTONDOWN) before &= ~WPARAM(MK_RBUTTON);
        if (message == WM_LBUTTONUP) before |= MK_LBUTTON;
        if (message == WM_MBUTTONUP) before |= MK_MBUTTON;
        if (message == WM_RBUTTONUP) before |= MK_RBUTTON;
        window_pointer_input(window, WM_MOUSEMOVE, before, x, y);
    }
    last_position = position;
    window_pointer_input(window, message, keys, x, y);
}

int Canvas::handle(int event) {
    int cx = Fl::event_x() - x(), cy = Fl::event_y() - y();
    // FLTK goes on reporting a drag that left the canvas (X grabs the pointer for the
    // window while a button is held); the layer hands those moves and the release to the
    // window only while the program has captured the mouse.
    bool inside = cx >= 0 && cy >= 0 && cx < w() && cy < h();
    int button = Fl::event_button();
    switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
        return 1;  // taking FL_ENTER is what makes FLTK report FL_MOVE
    case FL_PUSH: {
        UINT message = button == FL_LEFT_MOUSE     ? WM_LBUTTONDOWN
                       : button == FL_MIDDLE_MOUSE ? WM_MBUTTONDOWN
                       : button == FL_RIGHT_MOUSE  ? WM_RBUTTONDOWN
                                                   : 0;
        if (message && inside) mouse(message, key_state(button, 0), cx, cy);
        return 1;
    }
    case FL_RELEASE: {
        UINT message = button == FL_LEFT_MOUSE     ? WM_LBUTTONUP
                       : button == FL_MIDDLE_MOUSE ? WM_MBUTTONUP
                       : button == FL_RIGHT_MOUSE  ? WM_RBUTTONUP
                                                   : 0;
        if (message) mouse(message, key_state(0, button), cx, cy);
        return 1;
    }
    case FL_MOVE:
        if (inside) mouse(WM_MOUSEMOVE, key_state(0, 0), cx, cy);
        return 1;
    case FL_DRAG:
        mouse(WM_MOUSEMOVE, key_state(0, 0), cx, cy);
        return 1;
    case FL_MOUSEWHEEL: {
        // FLTK counts notches, down (towards the user) positive; Win32 counts WHEEL_DELTA
        // per notch, away from the user positive, and gives the pointer's screen position.
        int notches = Fl::event_dy();
        if (notches == 0) return 1;
        window_input(window, WM_MOUSEWHEEL,
                     MAKEWPARAM(WORD(key_state(0, 0)), WORD(-notches * WHEEL_DELTA)),
                     MAKELPARAM(WORD(Fl::event_x_root()), WORD(Fl::event_y_root())));
        return 1;
    }
    default:
        return Fl_Widget::handle(event);
    }
}

// --- the scroll bar ---------------------------------------------------------------------

// Win32's thumb never shrinks below a size that can still be grabbed.
constexpr int scroll_min_thumb = 10;

int ScrollBar::thumb_length() const {
    const ScrollBarRecord &s = window->vscroll;
    const long long span = (long long)s.max - s.min + 1;
    const int trough = trough_length();
    int length = s.page > 0 ? int((long long)trough * s.page / span) : scroll_min_thumb;
    return std::min(std::max(length, scroll_min_thumb), trough);
}

// The thumb's top for a position, and back: the free run of the trough stands for the
// positions min .. max - (page - 1).
int ScrollBar::thumb_top(int position) const {
    const ScrollBarRecord &s = window->vscroll;
    const long long last = (long long)s.max - std::max(s.page - 1, 0);
    const int run = trough_length() - thumb_length();
    if (last <= s.min || run <= 0) return trough_top();
    return trough_top() + int(((long long)position - s.min) * run / (last - s.min));
}

int ScrollBar::position_at(int top) const {
    const ScrollBarRecord &s = window->vscroll;
    const long long last = (long long)s.max - std::max(s.page - 1, 0);
    const int run = trough_length() - thumb_length();
    if (last <= s.min || run <= 0) return s.min;
    const long long offset = std::min<long long>(std::max(top - trough_top(), 0), run);
    return int(s.min + (offset * (last - s.min) + run / 2) / run);
}

ScrollBar::Part ScrollBar::part_at(int py) const {
    if (py < trough_top()) return PartLineUp;
    if (py >= trough_top() + trough_length()) return PartLineDown;
    const int top = thumb_top(window->vscroll.pos);
    if (py < top) return PartPageUp;
    if (py >= top + thumb_length()) return PartPageDown;
    return PartThumb;
}

void ScrollBar::draw() {
    const bool live = window_is_live(window);
    const bool enabled = live && window_scroll_enabled(window);
    fl_draw_box(FL_FLAT_BOX, x(), y(), w(), h(), fl_rgb_color(224, 224, 224));
    // The two arrows, each in a square button; greyed while the bar cannot be worked.
    for (int i = 0; i < 2; ++i) {
        const int by = i == 0 ? y() : y() + h() - w();
        const bool down = enabled && pressed == (i == 0 ? PartLineUp : PartLineDown);
        fl_draw_box(down ? FL_DOWN_BOX : FL_UP_BOX, x(), by, w(), w(), FL_BACKGROUND_COLOR);
        fl_color(enabled ? FL_BLACK : fl_rgb_color(160, 160, 160));
        const int cx = x() + w() / 2, cy = by + w() / 2, a = std::max(w() / 4, 2);
        if (i == 0)
            fl_polygon(cx - a, cy + a / 2, cx + a, cy + a / 2, cx, cy - a / 2 - 1);
        else
            fl_polygon(cx - a, cy - a / 2, cx + a, cy - a / 2, cx, cy + a / 2 + 1);
    }
    if (!enabled) return;
    // The thumb follows the pointer while it is dragged, before the program has seen it.
    const ScrollBarRecord &s = window->vscroll;
    const int shown = pressed == PartThumb && dragged >= 0 ? dragged
                      : s.tracking                          ? s.track_pos
                                                            : s.pos;
    fl_draw_box(FL_UP_BOX, x(), thumb_top(shown), w(), thumb_length(), FL_BACKGROUND_COLOR);
}

void ScrollBar::track(int py) {
    const int position = position_at(py - grab);
    if (position == dragged) return;
    dragged = position;
    window_scroll_input(window, SB_THUMBTRACK, position);
    redraw();
}

void ScrollBar::report(Part part) {
    static const int codes[] = {-1, SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, -1};
    if (codes[part] >= 0) window_scroll_input(window, codes[part], 0);
}

void ScrollBar::repeat(void *data) {
    ScrollBar *bar = static_cast<ScrollBar *>(data);
    if (bar->pressed == PartNone || bar->pressed == PartThumb || !window_is_live(bar->window))
        return;
    // The trough repeats only while the thumb has not yet reached the pointer.
    if ((bar->pressed == PartPageUp || bar->pressed == PartPageDown) &&
        bar->part_at(bar->pointer) != bar->pressed) {
        Fl::repeat_timeout(0.05, repeat, data);
        return;
    }
    bar->report(bar->pressed);
    Fl::repeat_timeout(0.05, repeat, data);
}

int ScrollBar::handle(int event) {
    if (!window_is_live(window)) return Fl_Widget::handle(event);
    switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    case FL_PUSH: {
        if (Fl::event_button() != FL_LEFT_MOUSE || !window_scroll_enabled(window)) return 1;
        pointer = Fl::event_y();
        pressed = part_at(pointer);
        if (pressed == PartThumb) {
            grab = pointer - thumb_top(window->vscroll.pos);
            dragged = -1;
        } else {
            report(pressed);
            Fl::add_timeout(0.4, repeat, this);
        }
        redraw();
        return 1;
    }
    case FL_DRAG:
        pointer = Fl::event_y();
        if (pressed == PartThumb) track(pointer);
        return 1;
    case FL_RELEASE: {
        if (pressed == PartNone) return 1;
        Fl::remove_timeout(repeat, this);
        // FLTK may hand over a fast drag's motion only after the release: the release's own
        // position is where the thumb was let go.
        if (pressed == PartThumb) {
            track(Fl::event_y());
            if (dragged >= 0) window_scroll_input(window, SB_THUMBPOSITION, dragged);
        }
        pressed = PartNone;
        window_scroll_input(window, SB_ENDSCROLL, 0);
        redraw();
        return 1;
    }
    default:
        return Fl_Widget::handle(event);
    }
}

// --- the window and its menu -----------------------------------------------------------

void close_pressed(Fl_Widget *widget, void *) {
    // FLTK closes a window on Escape too; a Win32 window only on its close button.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    HostWindow *h = static_cast<HostWindow *>(widget);
    if (h->window) window_input(h->window, WM_CLOSE, 0, 0);
}

void rebuild_menu(HostWindow *h);

void item_chosen(Fl_Widget *widget, void *data) {
    HostWindow *h = static_cast<HostWindow *>(widget->window());
    if (!h || !h->window) return;
    UINT id = UINT(reinterpret_cast<uintptr_t>(data));
    // FLTK flips a toggle item's mark when it is picked; in Win32 only the program checks
    // items, so the mark goes back to what the record says until the program changes it.
    const Fl_Menu_Item *picked = static_cast<Fl_Menu_ *>(widget)->mvalue();
    if (picked && (picked->flags & FL_MENU_TOGGLE)) rebuild_menu(h);
    window_input(h->window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// FLTK draws '@' as the start of a symbol; doubled it is a plain '@'. The other
// characters FLTK treats specially ('/' and a leading '_') matter only to Fl_Menu_::add,
// which is not used: the items are built directly. '&' marks the mnemonic in both.
const char *label_for(HostWindow *h, const std::string &text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '@') out += '@';
    }
    h->labels.push_back(out);
    return h->labels.back().c_str();
}

// A label "text\tkeys" shows its keys at the menu's right edge, as Win32 menus show what
// follows the tab. The keys are only shown: FLTK knows no shortcut of these items, so every
// key reaches the program, whose accelerator table decides.
constexpr Fl_Labeltype kShortcutLabel = FL_FREE_LABELTYPE;

void split_at_tab(const char *label, std::string *text, std::string *keys) {
    const char *tab = std::strchr(label, '\t');
    *text = tab ? std::string(label, size_t(tab - label)) : std::string(label);
    *keys = tab ? std::string(tab + 1) : std::string();
}

void draw_shortcut_label(const Fl_Label *label, int x, int y, int w, int h, Fl_Align align) {
    std::string text, keys;
    split_at_tab(label->value, &text, &keys);
    fl_font(label->font, label->size);
    fl_color(label->color);
    fl_draw(text.c_str(), x, y, w, h, align, nullptr, 1);
    Fl_Align right = Fl_Align((align & ~Fl_Align(FL_ALIGN_LEFT)) | FL_ALIGN_RIGHT);
    fl_draw(keys.c_str(), x, y, w, h, right, nullptr, 1);
}

void measure_shortcut_label(const Fl_Label *label, int &w, int &h) {
    std::string text, keys;
    split_at_tab(label->value, &text, &keys);
    fl_font(label->font, label->size);
    int tw = 0, th = 0, kw = 0, kh = 0;
    fl_measure(text.c_str(), tw, th, 1);
    fl_measure(keys.c_str(), kw, kh, 1);
    // Room between the two, as wide as two characters of the menu's font or more.
    w = tw + 2 * label->size + kw;
    h = std::max(th, kh);
}

void add_items(HostWindow *h, const std::vector<MenuItemRecord> &items) {
    long last = -1;  // this level's previous item, which a separator marks
    for (const MenuItemRecord &item : items) {
        if (item.kind == RcMenuSeparator) {
            if (last >= 0) h->items[size_t(last)].flags |= FL_MENU_DIVIDER;
            continue;
        }
        Fl_Menu_Item m;
        std::memset(&m, 0, sizeof m);
        m.text = label_for(h, item.text);
        if (item.text.find('\t') != std::string::npos) m.labeltype_ = kShortcutLabel;
        if (item.grayed) m.flags |= FL_MENU_INACTIVE;
        // Only a checked item is a toggle: FLTK draws a box beside every toggle item, and
        // Win32 shows nothing beside an unchecked one.
        if (item.checked) m.flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
        last = long(h->items.size());
        if (item.kind == RcMenuPopup) {
            m.flags |= FL_SUBMENU;
            h->items.push_back(m);
            add_items(h, item.children);
            Fl_Menu_Item end;
            std::memset(&end, 0, sizeof end);
            h->items.push_back(end);
        } else {
            m.callback_ = item_chosen;
            m.user_data_ = reinterpret_cast<void *>(uintptr_t(item.id));
            h->items.push_back(m);
        }
    }
}

// Nonzero while an open menu's loop runs (menus may open from within another's loop).
int menus_open = 0;

void rebuild_menu(HostWindow *h) {
    if (!h->bar) return;
    if (menus_open) {
        // The open menu points into the items; replacing them now would pull them from
        // under it.
        h->menu_changed = true;
        return;
    }
    h->menu_changed = false;
    h->bar->menu(nullptr);
    h->items.clear();
    h->labels.clear();
    if (menu_is_live(h->window->menu)) add_items(h, h->window->menu->items);
    Fl_Menu_Item end;
    std::memset(&end, 0, sizeof end);
    h->items.push_back(end);
    h->bar->menu(h->items.data());
    h->bar->redraw();
    update_size_range(h);
}

void pump_background(void *);
void schedule_background();

// Nonzero while FLTK handles an event. A Fl::wait that runs meanwhile is a loop the toolkit
// runs itself inside a handler: an open menu, or a modal window of FLTK's own, such as the
// alert its file chooser shows. The layer's own waits never run inside a handler, so while
// this is nonzero the background is served from a timeout instead: resizes, paints and
// timers go on under every such window, as under Win32's modal loops.
int handling_events = 0;

int dispatch_event(int event, Fl_Window *window) {
    if (++handling_events == 1) schedule_background();
    int result = Fl::handle_(event, window);
    if (--handling_events == 0) Fl::remove_timeout(pump_background);
    return result;
}

void setup_toolkit() {
    Fl::set_labeltype(kShortcutLabel, draw_shortcut_label, measure_shortcut_label);
    Fl::event_dispatch(dispatch_event);
}

void schedule_background() {
    Fl::remove_timeout(pump_background);
    if (!handling_events) return;
    int64_t next = window_next_timer_us();
    // Without a timer only paints can be pending, and those come from the program's own
    // calls, which run here too: a short poll is enough.
    Fl::add_timeout(next < 0 ? 0.02 : std::min(double(next) / 1e6, 0.02), pump_background);
}

// Inside a toolkit's loop: what the layer would do in the background, a few messages at a
// time so the menu or window stays responsive. Input stays queued until the loop ends.
void pump_background(void *) {
    apply_resizes();
    MSG msg;
    for (int budget = 8; budget > 0 && window_take_background(&msg); budget--)
        DispatchMessageA(&msg);
    schedule_background();
}

int HostMenuBar::handle(int event) {
    if (event != FL_PUSH && event != FL_SHORTCUT) return Fl_Menu_Bar::handle(event);
    menus_open++;
    int result = Fl_Menu_Bar::handle(event);
    menus_open--;
    if (!menus_open) {
        for (HostWindow *h : hosts())
            if (h->menu_changed && h->window) rebuild_menu(h);
    }
    return result;
}

// --- the keyboard ------------------------------------------------------------------------

// The virtual key of an FLTK key, or 0 for a key the program has no name for.
UINT virtual_key_of(int key) {
    if (key >= 'a' && key <= 'z') return UINT(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return UINT(key);
    if (key > FL_F && key <= FL_F + 24) return UINT(VK_F1 + (key - FL_F - 1));
    if (key >= FL_KP + '0' && key <= FL_KP + '9') return UINT(VK_NUMPAD0 + (key - FL_KP - '0'));
    switch (key) {
    case ' ': return VK_SPACE;
    case FL_BackSpace: return VK_BACK;
    case FL_Tab: return VK_TAB;
    case FL_Enter:
    case FL_KP_Enter: return VK_RETURN;
    case FL_Escape: return VK_ESCAPE;
    case FL_Home: return VK_HOME;
    case FL_End: return VK_END;
    case FL_Page_Up: return VK_PRIOR;
    case FL_Page_Down: return VK_NEXT;
    case FL_Left: return VK_LEFT;
    case FL_Up: return VK_UP;
    case FL_Right: return VK_RIGHT;
    case FL_Down: return VK_DOWN;
    case FL_Insert: return VK_INSERT;
    case FL_Delete: return VK_DELETE;
    case FL_Shift_L:
    case FL_Shift_R: return VK_SHIFT;
    case FL_Control_L:
    case FL_Control_R: return VK_CONTROL;
    case FL_Alt_L:
    case FL_Alt_R: return VK_MENU;
    default: return 0;
    }
}

// Whether Alt and this key open one of the bar's popups by its '&' letter: that key stays
// with FLTK's bar, which runs the menu.
bool opens_popup(const HostWindow *h, int key) {
    if (!h->bar || !menu_is_live(h->window->menu) || key >= 128 || !std::isalnum(key))
        return false;
    for (const MenuItemRecord &item : h->window->menu->items) {
        if (item.kind != RcMenuPopup || item.grayed) continue;
        size_t amp = item.text.find('&');
        while (amp != std::string::npos && amp + 1 < item.text.size() && item.text[amp + 1] == '&')
            amp = item.text.find('&', amp + 2);
        if (amp != std::string::npos && amp + 1 < item.text.size() &&
            std::tolower((unsigned char)item.text[amp + 1]) == std::tolower(key))
            return true;
    }
    return false;
}

// A key reaches the window as FL_KEYBOARD when the window has FLTK's focus, else (the
// pointer gives X's focus, as without a window manager) as FL_SHORTCUT; either is a key
// going down. Releases arrive only with the focus, which is all TranslateMessage needs.
int HostWindow::handle(int event) {
    bool down = event == FL_KEYBOARD || event == FL_SHORTCUT;
    if ((!down && event != FL_KEYUP) || !window) return Fl_Window::handle(event);
    // FLTK offers a key nobody took as a shortcut to every window in turn; only the window
    // X delivered it to takes it, so a second window does not swallow the first one's keys
    // (Alt and a menu's letter among them).
    if (event == FL_SHORTCUT && fl_xevent && shown() && fl_xevent->xany.window != fl_xid(this))
        return Fl_Window::handle(event);
    int key = Fl::event_key();
    UINT vk = virtual_key_of(key);
    int state = Fl::event_state();
    unsigned modifiers = 0;
    if (state & FL_SHIFT) modifiers |= KeyShift;
    if (state & FL_CTRL) modifiers |= KeyControl;
    if (state & FL_ALT) modifiers |= KeyAlt;
    if (vk == 0 || (down && (modifiers & KeyAlt) && opens_popup(this, key)))
        return Fl_Window::handle(event);
    unsigned character = 0;
    if (down) {
        // What the key types: a letter with Ctrl its control character, else the key's text
        // when it is one plain character (the program's ANSI calls take no others).
        const char *text = Fl::event_text();
        if ((modifiers & KeyControl) && vk >= 'A' && vk <= 'Z')
            character = vk - 'A' + 1;
        else if (Fl::event_length() == 1 && (unsigned char)text[0] < 0x80)
            character = (unsigned char)text[0];
    }
    window_key_input(window, down, vk, modifiers, character);
    return 1;
}

void reap_windows() {
    if (menus_open || handling_events) return;
    std::vector<HostWindow *> list;
    list.swap(doomed());
    for (HostWindow *h : list) delete h;
}

}  // namespace

// --- the backend ------------------------------------------------------------------------

uint64_t backend_now_us() {
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void backend_poll() {
    if (!started) return;
    Fl::wait(0.0);
    apply_resizes();
    reap_windows();
}

bool backend_wait(int64_t timeout_us) {
    if (!started) {
        // No window was ever made, so no event can come; only a timer can end the wait.
        if (timeout_us < 0) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(timeout_us));
        return true;
    }
    // Fl::wait sleeps in select() with microsecond precision, so a 1 ms timer costs no
    // extra scheduler tick; it returns as soon as an event has been handled.
    Fl::wait(timeout_us < 0 ? 1e20 : double(timeout_us) / 1e6);
    apply_resizes();
    reap_windows();
    return true;
}

bool backend_window_create(HWND window, int x, int y) {
    ensure_started();
    int bar_height = window->menu ? window_menu_bar_height : 0;
    // FLTK has no use for an empty window; the record keeps the size the program asked for.
    int cw = std::max(window->client_width, 1), ch = std::max(window->client_height, 1);
    HostWindow *h = new HostWindow(x, y, cw, ch + bar_height);
    h->window = window;
    if (bar_height) {
        h->bar = new HostMenuBar(0, 0, cw, bar_height);
        h->bar->host = h;
        h->bar->box(FL_FLAT_BOX);
    }
    h->canvas = new Canvas(0, bar_height, cw, ch);
    h->canvas->window = window;
    if (window->vscroll.present) {
        // Right of the canvas, so resizing moves it and keeps its width.
        h->size(cw + window_scroll_bar_width, ch + bar_height);
        if (h->bar) h->bar->size(cw + window_scroll_bar_width, bar_height);
        h->scroll = new ScrollBar(cw, bar_height, window_scroll_bar_width, ch);
        h->scroll->window = window;
    }
    h->end();
    h->resizable(h->canvas);
    h->callback(close_pressed);
    h->copy_label(window->title.c_str());
    h->resized = false;
    // Stored as the Fl_Window it is, which the dialogs use to place themselves over it.
    window->backend = static_cast<Fl_Window *>(h);
    hosts().push_back(h);
    rebuild_menu(h);
    update_size_range(h);
    return true;
}

void backend_window_destroy(HWND window) {
    HostWindow *h = host_from(window->backend);
    if (!h) return;
    std::vector<HostWindow *> &list = hosts();
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
    h->window = nullptr;
    h->canvas->window = nullptr;
    if (h->scroll) h->scroll->window = nullptr;
    h->hide();
    doomed().push_back(h);
    window->backend = nullptr;
}

void backend_window_placed(HWND window) {
    HostWindow *h = host_of(window);
    if (!h) return;
    const int bar = h->bar ? h->bar->h() : 0, scroll = h->scroll ? h->scroll->w() : 0;
    const int w = std::max(window->client_width, 1) + scroll;
    const int hh = std::max(window->client_height, 1) + bar;
    const bool framed =
        (window->style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)) != 0;
    if (!framed && window->x <= 0 && window->y <= 0 && w >= Fl::w() && hh >= Fl::h()) {
        // FLTK asks the window manager for full screen where there is one, and otherwise
        // drops the border and covers the screen itself.
        if (!h->fullscreen_active()) h->fullscreen();
        return;
    }
    if (h->fullscreen_active())
        h->fullscreen_off(window->x, window->y, w, hh);
    else
        h->resize(window->x, window->y, w, hh);
}

void backend_screen_size(int *width, int *height) {
    ensure_started();
    *width = Fl::w();
    *height = Fl::h();
}

void backend_window_shown(HWND window) {
    HostWindow *h = host_of(window);
    if (!h) return;
    if (window->visible)
        h->show();
    else
        h->hide();
}

void backend_window_title_changed(HWND window) {
    HostWindow *h = host_of(window);
    if (h) h->copy_label(window->title.c_str());
}

void backend_menu_changed(HWND window) {
    HostWindow *h = host_of(window);
    if (h) rebuild_menu(h);
}

void backend_scroll_bar_changed(HWND window) {
    HostWindow *h = host_of(window);
    if (h && h->scroll) h->scroll->redraw();
}

void backend_window_position(HWND window, int *x, int *y) {
    HostWindow *h = host_of(window);
    if (!h) return;
    *x = h->x();
    *y = h->y();
    if (!h->shown() || !fl_display) return;
    // The frame a window manager put around the window is what the user moves and what a
    // position given to a new window places: the outermost window below the root, which
    // without a window manager (Xvfb) is the window itself.
    Window top = fl_xid(h), root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    for (;;) {
        if (!XQueryTree(fl_display, top, &root, &parent, &children, &count)) return;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    int fx = 0, fy = 0;
    Window child = 0;
    if (XTranslateCoordinates(fl_display, top, root, 0, 0, &fx, &fy, &child)) {
        *x = fx;
        *y = fy;
    }
}

bool backend_screen(int index, RECT *area, RECT *work) {
    ensure_started();
    if (index < 0 || index >= Fl::screen_count()) return false;
    int x, y, w, h;
    Fl::screen_xywh(x, y, w, h, index);
    *area = RECT{x, y, x + w, y + h};
    Fl::screen_work_area(x, y, w, h, index);
    *work = RECT{x, y, x + w, y + h};
    return true;
}

int backend_screen_at(int x, int y) {
    ensure_started();
    int nearest = 0;
    long long best = -1;
    for (int i = 0; i < Fl::screen_count(); ++i) {
        int sx, sy, sw, sh;
        Fl::screen_xywh(sx, sy, sw, sh, i);
        const long long dx = x < sx ? sx - x : x >= sx + sw ? x - (sx + sw - 1) : 0;
        const long long dy = y < sy ? sy - y : y >= sy + sh ? y - (sy + sh - 1) : 0;
        const long long distance = dx * dx + dy * dy;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void backend_window_present(HWND window) {
    HostWindow *h = host_of(window);
    if (h) h->canvas->redraw();
}

namespace {

// The message box's answer: its buttons set it, and closing the box (its close button or
// Escape) gives the last button's: OK, or No.
struct BoxAnswer {
    bool done = false;
    int result = IDOK;
};
struct BoxButton {
    BoxAnswer *answer;
    int result;
};

void box_done(Fl_Widget *widget, void *data) {
    (void)widget;
    BoxButton *b = static_cast<BoxButton *>(data);
    b->answer->result = b->result;
    b->answer->done = true;
}

// A button that Enter presses while it has the focus (FLTK's own buttons take only Space).
class BoxPushButton : public Fl_Button {
public:
    BoxPushButton(int x, int y, int w, int h, const char *label) : Fl_Button(x, y, w, h, label) {}
    int handle(int event) override {
        if (event == FL_KEYBOARD && Fl::focus() == this &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            do_callback();
            return 1;
        }
        return Fl_Button::handle(event);
    }
};

}  // namespace

int backend_message_box(HWND owner, const char *text, const char *caption, UINT type) {
    ensure_started();
    const int margin = 12, icon = 40, button_w = 90, button_h = 26, gap = 8;
    // The error and warning icons are drawn; the other MB_ICON* kinds show the text alone.
    // A box has an OK button, or Yes and No for MB_YESNO.
    const UINT icon_kind = type & 0xF0u;
    const bool has_icon = icon_kind == MB_ICONERROR || icon_kind == MB_ICONWARNING;
    const bool yes_no = (type & 0xFu) == MB_YESNO;
    // The text often holds a file name; an '@' in it would start one of FLTK's symbols.
    std::string shown;
    for (const char *p = text; *p; p++) {
        shown += *p;
        if (*p == '@') shown += '@';
    }
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int tw = 360, th = 0;
    fl_measure(shown.c_str(), tw, th, 1);
    tw = std::max(tw + 8, 120);  // the label box's own inner margin
    th = std::max(th, has_icon ? icon : 0);
    int text_x = margin + (has_icon ? icon + margin : 0);
    const int buttons_w = yes_no ? 2 * button_w + gap : button_w;
    int width = std::max(text_x + tw + margin, buttons_w + 2 * margin);
    int height = margin + th + margin + button_h + margin;

    Fl_Window box(width, height);
    box.copy_label(caption);
    if (has_icon) {
        const bool error = icon_kind == MB_ICONERROR;
        Fl_Box *mark = new Fl_Box(FL_OVAL_BOX, margin, margin, icon, icon, error ? "X" : "!");
        mark->color(error ? FL_RED : fl_rgb_color(240, 180, 0));
        mark->labelcolor(error ? FL_WHITE : FL_BLACK);
        mark->labelfont(FL_HELVETICA_BOLD);
        mark->labelsize(22);
    }
    Fl_Box *message = new Fl_Box(text_x, margin, tw, th);
    message->copy_label(shown.c_str());
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    BoxAnswer answer;
    BoxButton ok_button = {&answer, IDOK}, yes_button = {&answer, IDYES},
              no_button = {&answer, IDNO};
    const int button_y = height - margin - button_h;
    Fl_Button *first = nullptr, *second = nullptr;
    if (yes_no) {
        first = new BoxPushButton(width - margin - buttons_w, button_y, button_w, button_h,
                                  "&Yes");
        second = new BoxPushButton(width - margin - button_w, button_y, button_w, button_h,
                                   "&No");
        first->callback(box_done, &yes_button);
        second->callback(box_done, &no_button);
        answer.result = IDNO;
        box.callback(box_done, &no_button);  // closing answers No, as Win32's Esc would
    } else {
        first = new Fl_Return_Button(width - margin - button_w, button_y, button_w, button_h,
                                     "OK");
        first->callback(box_done, &ok_button);
        box.callback(box_done, &ok_button);  // the close button and Escape count as OK
    }
    box.end();
    box.set_modal();

    // Over the owner (there may be no window manager to place it), else mid-screen.
    HostWindow *h = host_of(owner);
    if (h)
        box.position(h->x() + std::max(0, (h->w() - width) / 2),
                     h->y() + std::max(0, (h->h() - height) / 2));
    else
        box.position(std::max(0, (Fl::w() - width) / 2), std::max(0, (Fl::h() - height) / 2));
    box.show();
    // Enter presses the default button: the first, or the second with MB_DEFBUTTON2.
    (yes_no && (type & MB_DEFBUTTON2) ? second : first)->take_focus();
    // The owner is disabled while the box is open, as under Win32.
    HWND blocked = window_is_live(owner) ? owner : nullptr;
    if (blocked) blocked->modal_dialogs++;

    // The layer's own loop, so the owner's timers and paints go on behind the box.
    MSG msg;
    while (!answer.done && box.shown()) {
        if (window_peek_message(&msg)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(int(msg.wParam));  // for the outer loop
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (!window_wait_event()) {
            break;
        }
    }
    if (blocked && window_is_live(blocked)) blocked->modal_dialogs--;
    box.hide();
    return answer.result;
}

bool backend_start(const char *program, std::string *error) {
    // A window may have opened the display already (ensure_started); keep that one.
    if (started) return true;
    std::string path = program ? program : "program";
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string advice = "; run " + name + " on a desktop, or headless with: xvfb-run " + path;
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) {
        *error = name + ": cannot open an X display (DISPLAY is not set)" + advice;
        return false;
    }
    Display *d = XOpenDisplay(display);
    if (!d) {
        *error = name + ": cannot open the X display \"" + display + "\" (is DISPLAY set?)" +
                 advice;
        return false;
    }
    // FLTK takes over the connection just opened, rather than opening one of its own and
    // exiting the process when that fails.
    fl_open_display(d);
    Fl::visual(FL_RGB);
    setup_toolkit();
    // Windows are of the program's class (WM_CLASS "vank", "Vank" for bin/vank), as Wine and
    // FLTK's own show(argc, argv) name them, so that a desktop finds the program's entry
    // and icon for its windows instead of taking them all for "FLTK".
    Fl_Window::default_xclass(name.c_str());
    started = true;
    return true;
}

// The leak checker's suppression of fontconfig's caches (FLTK's text uses fontconfig too)
// lives in platform/gdi/text.cpp, which every backend links.
