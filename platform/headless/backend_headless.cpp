// The headless backend: no display, a fake clock that moves only when a test (or a wait
// with a deadline) moves it, message boxes recorded instead of shown, and the user played
// by the test through headless.h. Tests thus run the program's real message handling,
// timers included, without sleeping.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/internal.h"

namespace {

// The one set of facts behind the fake platform. The layer's backend_ calls read and write it from
// one side, the test's headless_ calls from the other. Time goes forward only in backend_wait and
// headless_advance_clock, so two reads of the clock with neither between them are equal.
struct HeadlessState {
    uint64_t now_us = 0;
    // Per window, the surface's version that the layer last told the backend to show: what
    // a display would show now.
    std::map<HWND, uint64_t> shown;
    RECT screen = {0, 0, kHeadlessScreenWidth, kHeadlessScreenHeight};
    RECT work = {0, 0, kHeadlessScreenWidth, kHeadlessScreenHeight};
    std::vector<HeadlessMessageBox> boxes;
    HeadlessMessageBoxAnswer answer;
    HeadlessIdleHandler idle;
};

// Built on first use, so it is ready whichever static initialiser or test calls first.
HeadlessState &headless() {
    static HeadlessState s;
    return s;
}

// Lists the tree in the order a user reads it: a popup's row, then its children one level deeper.
// A popup holding two commands, followed by a second popup, gives depths 0, 1, 1, 0. Rows that are
// not commands get id 0.
void flatten(const std::vector<MenuItemRecord> &items, int depth,
             std::vector<HeadlessMenuItem> *out) {
    for (const MenuItemRecord &item : items) {
        HeadlessMenuItem h;
        h.id = item.kind == RcMenuCommand ? item.id : 0;
        h.text = item.text;
        h.grayed = item.grayed;
        h.checked = item.checked;
        h.separator = item.kind == RcMenuSeparator;
        h.popup = item.kind == RcMenuPopup;
        h.depth = depth;
        out->push_back(h);
        if (item.kind == RcMenuPopup) flatten(item.children, depth + 1, out);
    }
}

// Whether every popup on the way to the command is enabled, as a user must open each.
bool reachable(const std::vector<MenuItemRecord> &items, UINT id, bool *found) {
    for (const MenuItemRecord &item : items) {
        if (item.kind == RcMenuCommand && item.id == id) {
            *found = true;
            return !item.grayed;
        }
        if (item.kind == RcMenuPopup) {
            bool ok = reachable(item.children, id, found);
            // `found` tells "not in this popup" from "there but grayed", as both return false. The
            // search ends at the first item with the id, even a grayed one, so a duplicate further
            // on is not considered. The caller must pass `found` as false.
            if (*found) return ok && !item.grayed;
        }
    }
    return false;
}

// headless_key hands a test's modifiers on without translating them, and us_character tests them
// against the layer's bits, so the values must agree.
static_assert(int(HeadlessKeyShift) == int(KeyShift) &&
                  int(HeadlessKeyControl) == int(KeyControl) && int(HeadlessKeyAlt) == int(KeyAlt),
              "headless.h's modifiers are the layer's");

// What a key types on a US keyboard with `modifiers` held; 0 for nothing.
unsigned us_character(int key, unsigned modifiers) {
    bool shift = (modifiers & KeyShift) != 0, control = (modifiers & KeyControl) != 0;
    if (key >= 'A' && key <= 'Z') {
        // Control with a letter types its place in the alphabet, Shift or not: A gives 1, Z gives
        // 26.
        if (control) return unsigned(key - 'A' + 1);
        return unsigned(shift ? key : key - 'A' + 'a');
    }
    if (key >= '0' && key <= '9') {
        if (control) return 0;
        // The string is indexed by the digit, so it starts with the character above 0: Shift+2
        // takes index 2, '@'.
        return unsigned(shift ? ")!@#$%^&*("[key - '0'] : key);
    }
    switch (key) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return control ? '\n' : '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_TAB: return control ? 0 : '\t';
    case VK_BACK: return control ? 0x7F : 0x08;
    default: return 0;
    }
}

}  // namespace

// --- the backend ------------------------------------------------------------------------

uint64_t backend_now_us() { return headless().now_us; }

void backend_poll() {}

// Stands in for sleeping. The idle handler goes first, and if it returns true the clock stays
// where it is. Otherwise the whole timeout passes at once: a wait of 15000 adds 15000
// microseconds.
bool backend_wait(int64_t timeout_us) {
    HeadlessState &h = headless();
    if (h.idle) {
        // Copied: the handler may replace itself.
        HeadlessIdleHandler idle = h.idle;
        if (idle()) return true;
    }
    // A negative timeout means no deadline. With no display and no idle handler that acted,
    // nothing could end such a wait, so it reports false instead of hanging.
    if (timeout_us < 0) return false;
    h.now_us += uint64_t(timeout_us);
    return true;
}

bool backend_window_create(HWND window, int x, int y) {
    (void)window;
    (void)x;
    (void)y;
    return true;
}

// The map is keyed by handle, so an entry left behind would pass its version on to a later window
// given the same handle.
void backend_window_destroy(HWND window) { headless().shown.erase(window); }
void backend_window_placed(HWND window) { (void)window; }

void backend_window_position(HWND window, int *x, int *y) {
    // The record's own position is where the window is: no one else moves it here.
    (void)window;
    (void)x;
    (void)y;
}

bool backend_screen(int index, RECT *area, RECT *work) {
    // There is one screen, number 0; for another index the rectangles are left untouched.
    if (index != 0) return false;
    *area = headless().screen;
    *work = headless().work;
    return true;
}

int backend_screen_at(int x, int y) {
    (void)x;
    (void)y;
    return 0;
}

void backend_screen_size(int *width, int *height) {
    *width = headless().screen.right - headless().screen.left;
    *height = headless().screen.bottom - headless().screen.top;
}
void backend_window_shown(HWND window) { (void)window; }
void backend_window_title_changed(HWND window) { (void)window; }
void backend_menu_changed(HWND window) { (void)window; }
void backend_scroll_bar_changed(HWND window) { (void)window; }
void backend_window_present(HWND window) {
    headless().shown[window] = gdi_window_surface_version(window);
}

int backend_message_box(HWND owner, const char *text, const char *caption, UINT type) {
    HeadlessMessageBox box{owner, text, caption, type};
    // Recorded before the answer is asked for, so the answer function already finds this box in
    // the list. It is given the local `box`, not the list's element, which a nested message box
    // could move by growing the vector.
    headless().boxes.push_back(box);
    if (headless().answer) {
        // Copied: the answer may replace itself.
        HeadlessMessageBoxAnswer answer = headless().answer;
        return answer(box);
    }
    // The low four bits choose the buttons; icon and default-button flags lie above them and must
    // be masked off before comparing.
    return (type & 0xFu) == MB_YESNO ? IDYES : IDOK;
}

bool backend_start(const char *program, std::string *error) {
    (void)program;
    (void)error;
    return true;
}

// --- headless.h -------------------------------------------------------------------------

void headless_reset() {
    // Comes before the clearing below, so that anything backend calls leave in the state during it
    // is wiped too.
    window_reset();
    HeadlessState &h = headless();
    h.now_us = 0;
    h.shown.clear();
    h.screen = h.work = RECT{0, 0, kHeadlessScreenWidth, kHeadlessScreenHeight};
    h.boxes.clear();
    h.answer = nullptr;
    h.idle = nullptr;
    headless_dialog_reset();
}

// Widened before multiplying, as a 32-bit product would wrap after about 71 minutes. Only the
// clock moves here; no message is dispatched.
void headless_advance_clock(uint32_t ms) { headless().now_us += uint64_t(ms) * 1000; }

uint64_t headless_now_ms() { return headless().now_us / 1000; }

int headless_pump() {
    // A procedure that never validates its paint would be handed WM_PAINT forever; stop
    // after a bound far beyond any test's needs instead of hanging the test run.
    const int limit = 1000000;
    int count = 0;
    MSG msg;
    // The bound is tested first, so no message is taken and then dropped when it is reached. A
    // return value equal to the limit means the pump was cut short.
    while (count < limit && window_take_message(&msg, false)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        count++;
    }
    return count;
}

bool headless_quit_posted(int *exit_code) { return window_quit_ever(exit_code); }

void headless_set_idle_handler(HeadlessIdleHandler handler) { headless().idle = std::move(handler); }

void headless_set_client_size(HWND window, int width, int height) {
    window_client_resized(window, width, height);
}

std::string headless_window_title(HWND window) {
    return window_is_live(window) ? window->title : std::string();
}

bool headless_paint_pending(HWND window) { return window_paint_pending(window); }

void headless_set_screen(const RECT &area, const RECT &work) {
    headless().screen = area;
    headless().work = work;
}

// Writes the record directly and sends no message. backend_window_position leaves its arguments
// alone, so this position stands.
void headless_move_window(HWND window, int x, int y) {
    if (!window_is_live(window)) return;
    window->x = x;
    window->y = y;
}

bool headless_screen_current(HWND window) {
    if (!window_is_live(window)) return false;
    auto it = headless().shown.find(window);
    // A window never presented counts as showing version 0.
    const uint64_t shown = it == headless().shown.end() ? 0 : it->second;
    return shown == gdi_window_surface_version(window);
}

int headless_timer_interval(HWND window, UINT_PTR id) { return window_timer_interval(window, id); }

void headless_input(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    window_input(window, message, wparam, lparam);
}

void headless_close_window(HWND window) { window_input(window, WM_CLOSE, 0, 0); }

void headless_mouse(HWND window, UINT message, WPARAM keys, int x, int y) {
    window_pointer_input(window, message, keys, x, y);
}

void headless_key(HWND window, int virtual_key, unsigned modifiers) {
    // The character goes with the press only; the release passes 0, so one call types at most one
    // character.
    window_key_input(window, true, UINT(virtual_key), modifiers,
                     us_character(virtual_key, modifiers));
    window_key_input(window, false, UINT(virtual_key), modifiers, 0);
}

std::vector<HeadlessMenuItem> headless_menu_items(HMENU menu) {
    std::vector<HeadlessMenuItem> out;
    if (menu_is_live(menu)) flatten(menu->items, 0, &out);
    return out;
}

bool headless_choose_menu(HWND window, UINT id) {
    // A user cannot reach the menu of a window while a modal dialog blocks it, so the choice is
    // refused then too.
    if (!window_is_live(window) || window->modal_dialogs > 0 || !menu_is_live(window->menu))
        return false;
    bool found = false;
    if (!reachable(window->menu->items, id, &found)) return false;
    // A zero high word and a zero lParam mark the command as coming from a menu, not from an
    // accelerator or a control.
    window_input(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return true;
}

// A reference to the live list: later boxes, clearing and headless_reset change what the caller
// sees, so copy it to compare before and after.
const std::vector<HeadlessMessageBox> &headless_message_boxes() { return headless().boxes; }

void headless_clear_message_boxes() { headless().boxes.clear(); }

void headless_set_message_box_answer(HeadlessMessageBoxAnswer answer) {
    headless().answer = std::move(answer);
}

// --- scroll bars -------------------------------------------------------------------------

HeadlessScrollBar headless_scroll_bar(HWND window) {
    // Returned as constructed for a dead window or one without a vertical bar, so check `present`
    // before the other fields. It is a snapshot; call again after headless_scroll.
    HeadlessScrollBar bar;
    if (!window_is_live(window) || !window->vscroll.present) return bar;
    const ScrollBarRecord &s = window->vscroll;
    bar.present = true;
    bar.enabled = window_scroll_enabled(window);
    bar.min = s.min;
    bar.max = s.max;
    bar.page = s.page;
    bar.pos = s.pos;
    bar.track_pos = s.track_pos;
    bar.tracking = s.tracking;
    return bar;
}

void headless_scroll(HWND window, int code, int track_pos) {
    window_scroll_input(window, code, track_pos);
}
