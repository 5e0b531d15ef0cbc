// Window classes, windows, the message queue, timers and painting, as plain records.
//
// Invariants the whole file keeps:
// - A destroyed record stays in `windows` (marked destroyed) until window_reset or until
//   many later windows have been destroyed too, so a handle the program still holds after
//   DestroyWindow is recognised and refused rather than followed into freed memory, while
//   a program that opens dialogs all day does not grow without bound.
// - The queue holds posted and input messages only. WM_PAINT (a flag per window) and
//   WM_TIMER (a deadline per timer) are synthesised when nothing is queued, so input and
//   posted messages always come first and a busy timer never starves mouse drags.
// - Time is the backend's steady clock in microseconds; timers are deadlines on it, which
//   lets the headless backend run the same code on a fake clock that never sleeps.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/win32.h"

struct InstanceRecord {
    int unused;
};
struct IconRecord {
    int stock_id;
};

namespace {

struct ClassRecord {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    bool has_menu = false;
    unsigned menu_id = 0;  // menus are resources addressed by number only
};

struct WindowSlot {
    std::unique_ptr<WindowRecord> record;
    bool paint_pending = false;
    uint64_t shown_version = 0;  // the surface's version the backend was last told to show
    bool destroying = false;  // DestroyWindow is sending WM_DESTROY
};

struct TimerRecord {
    HWND window;
    UINT_PTR id;
    UINT interval_ms;
    uint64_t deadline_us;
    TIMERPROC proc;
};

// A queued message and, for a key, what the backend knew of the keyboard when it came:
// taking a key message from the queue makes its modifiers the thread's key state
// (GetKeyState) and its character what TranslateMessage turns it into, as in Win32.
struct QueuedMessage {
    MSG msg;
    bool key = false;
    unsigned modifiers = 0;  // KeyShift | KeyControl | KeyAlt
    unsigned character = 0;  // 0: the key types nothing
    // A mouse message from outside the client area (a drag that left it): it reaches the
    // window only if the window has the capture when the message is taken, so a capture
    // set by the button-down still waiting in the queue counts.
    bool outside = false;
    // The user's work on a scroll bar (window_scroll_queue): the thumb's whole position,
    // which becomes the bar's track position when the program takes the message.
    bool scroll = false;
    int scroll_track = 0;
};

struct UserState {
    std::vector<ClassRecord> classes;
    // Creation order, which is also paint order; a list keeps slots in place while a
    // window procedure creates or destroys windows.
    std::list<WindowSlot> windows;
    int destroyed_kept = 0;
    std::deque<QueuedMessage> queue;
    std::vector<TimerRecord> timers;
    // Every callback ever handed to SetTimer: DispatchMessageA calls the TIMERPROC in a
    // WM_TIMER's lParam only when it is one of these, so a posted WM_TIMER cannot make the
    // layer jump to an arbitrary address (Win32 checks the same).
    std::vector<TIMERPROC> timer_procs;
    UINT_PTR next_thread_timer_id = 0x7000;
    bool quit_pending = false;
    int quit_code = 0;
    bool quit_ever = false;
    int quit_ever_code = 0;
    // The last key message taken from the queue, for GetKeyState and TranslateMessage.
    unsigned key_modifiers = 0;
    bool last_key_taken = false;
    MSG last_key = {};
    unsigned last_key_character = 0;
    HWND capture = nullptr;
};

UserState &user() {
    static UserState s;
    return s;
}

InstanceRecord the_instance;
IconRecord stock_application_icon = {32512};
IconRecord stock_arrow_cursor = {32512};

bool same_name(const std::string &a, const char *b) {
    // Win32 class names are case-insensitive.
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z') x = (unsigned char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (unsigned char)(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

ClassRecord *find_class(const char *name) {
    for (ClassRecord &c : user().classes)
        if (same_name(c.name, name)) return &c;
    return nullptr;
}

WindowSlot *find_slot(HWND window) {
    if (!window) return nullptr;
    for (WindowSlot &s : user().windows)
        if (s.record.get() == window) return &s;
    return nullptr;
}

WindowSlot *live_slot(HWND window) {
    WindowSlot *s = find_slot(window);
    return s && !s->record->destroyed ? s : nullptr;
}

uint32_t now_ms() { return uint32_t(backend_now_us() / 1000); }

bool has_frame(DWORD style) {
    return (style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)) != 0;
}

// The outer-minus-client insets of a window on this host; AdjustWindowRect and
// CreateWindowExA share them so the program gets back the client size it asked for.
void frame_insets(DWORD style, bool menu, int *left, int *top, int *right, int *bottom) {
    int f = has_frame(style) ? window_frame_width : 0;
    *left = f;
    *right = f;
    *bottom = f;
    *top = f + ((style & WS_CAPTION) == WS_CAPTION ? window_caption_height : 0) +
           (menu ? window_menu_bar_height : 0);
}

LRESULT call_proc(WindowSlot *s, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowRecord *r = s->record.get();
    if (!r->proc) return 0;
    return r->proc(r, message, wparam, lparam);
}

void drop_window_state(HWND window) {
    UserState &u = user();
    u.queue.erase(std::remove_if(u.queue.begin(), u.queue.end(),
                                 [window](const QueuedMessage &q) { return q.msg.hwnd == window; }),
                  u.queue.end());
    u.timers.erase(std::remove_if(u.timers.begin(), u.timers.end(),
                                  [window](const TimerRecord &t) { return t.window == window; }),
                   u.timers.end());
}

MSG make_msg(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wparam;
    m.lParam = lparam;
    m.time = now_ms();
    m.pt.x = 0;
    m.pt.y = 0;
    return m;
}

// Queues input; a mouse move replaces one for the same window still waiting at the end,
// as long as both are inside the client area or both outside.
void queue_input(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool outside) {
    std::deque<QueuedMessage> &q = user().queue;
    if (message == WM_MOUSEMOVE && !q.empty() && q.back().msg.message == WM_MOUSEMOVE &&
        q.back().msg.hwnd == window && q.back().outside == outside) {
        q.back().msg = make_msg(window, message, wparam, lparam);
        return;
    }
    QueuedMessage m;
    m.msg = make_msg(window, message, wparam, lparam);
    m.outside = outside;
    q.push_back(m);
}

// Tells the backend to show every window whose surface was drawn into since it was last
// shown, and `also` (when given) in any case: the window a message was just handled for,
// whose surface a part of this layer may have written without a DC. The program draws into
// its window DCs from anywhere: a paint, a timer, a command that a key pressed in another
// window sent (TranslateAcceleratorA), so the layer looks after each message and before it
// waits, whichever window the message was for.
void present_windows(HWND also) {
    for (WindowSlot &s : user().windows) {
        WindowRecord *r = s.record.get();
        if (r->destroyed || r->kind != WindowTopLevel) continue;
        const uint64_t version = gdi_window_surface_version(r);
        if (version == s.shown_version && r != also) continue;
        s.shown_version = version;
        backend_window_present(r);
    }
}

void present_drawn_windows() { present_windows(nullptr); }

bool known_timer_proc(TIMERPROC proc) {
    const std::vector<TIMERPROC> &procs = user().timer_procs;
    return std::find(procs.begin(), procs.end(), proc) != procs.end();
}

}  // namespace

// --- records shared with the rest of the layer ------------------------------------------

HWND window_record_create(WindowKind kind, HWND owner) {
    WindowSlot slot;
    slot.record.reset(new (std::nothrow) WindowRecord);
    if (!slot.record) return nullptr;
    slot.record->kind = kind;
    slot.record->owner = owner;
    HWND h = slot.record.get();
    user().windows.push_back(std::move(slot));
    return h;
}

void window_record_destroy(HWND window) {
    WindowSlot *s = live_slot(window);
    if (!s) return;
    WindowRecord *r = s->record.get();
    drop_window_state(window);
    if (user().capture == window) user().capture = nullptr;
    s->paint_pending = false;
    gdi_window_surface_release(window);
    if (r->kind == WindowTopLevel) {
        if (r->backend) backend_window_destroy(window);
        r->backend = nullptr;
        if (r->menu) menu_free(r->menu);
        r->menu = nullptr;
    }
    r->visible = false;
    r->destroyed = true;

    // Keep the most recent destroyed records; free the oldest beyond that.
    const int keep = 64;
    UserState &u = user();
    if (++u.destroyed_kept > keep) {
        for (auto it = u.windows.begin(); it != u.windows.end(); ++it) {
            if (it->record->destroyed && it->record.get() != window) {
                u.windows.erase(it);
                u.destroyed_kept--;
                break;
            }
        }
    }
}

bool window_is_live(HWND window) { return live_slot(window) != nullptr; }

bool window_take_background(MSG *msg) {
    UserState &u = user();
    for (WindowSlot &s : u.windows) {
        WindowRecord *r = s.record.get();
        if (s.paint_pending && r->visible && !r->destroyed) {
            // Win32 leaves the paint pending until the window validates it (BeginPaint or
            // DefWindowProcA); a procedure that does neither gets WM_PAINT again.
            *msg = make_msg(r, WM_PAINT, 0, 0);
            return true;
        }
    }
    uint64_t now = backend_now_us();
    TimerRecord *due = nullptr;
    for (TimerRecord &t : u.timers)
        if (t.deadline_us <= now && (!due || t.deadline_us < due->deadline_us)) due = &t;
    if (due) {
        // A periodic timer counts its next interval from when it fired, so a late timer
        // fires once, not in a burst to catch up.
        due->deadline_us = now + uint64_t(due->interval_ms) * 1000;
        *msg = make_msg(due->window, WM_TIMER, due->id,
                        due->proc ? reinterpret_cast<LPARAM>(due->proc) : 0);
        return true;
    }
    return false;
}

bool window_take_message(MSG *msg, bool take_quit) {
    UserState &u = user();
    // A window that a modal window disables loses the capture, as Win32's default
    // handling of WM_CANCELMODE releases it: its drag cannot see the button's release.
    if (u.capture && u.capture->modal_dialogs > 0) ReleaseCapture();
    present_drawn_windows();
    if (u.queue.empty()) backend_poll();
    while (!u.queue.empty() && u.queue.front().outside && u.queue.front().msg.hwnd != u.capture)
        u.queue.pop_front();
    if (!u.queue.empty()) {
        const QueuedMessage &q = u.queue.front();
        *msg = q.msg;
        if (q.key) {
            u.key_modifiers = q.modifiers;
            u.last_key_taken = true;
            u.last_key = q.msg;
            u.last_key_character = q.character;
        }
        const bool scroll = q.scroll;
        const int track = q.scroll_track;
        u.queue.pop_front();
        if (scroll) scroll_input_taken(msg->hwnd, LOWORD(msg->wParam), track);
        return true;
    }
    if (u.quit_pending) {
        if (!take_quit) return false;
        u.quit_pending = false;
        *msg = make_msg(nullptr, WM_QUIT, WPARAM(u.quit_code), 0);
        return true;
    }
    return window_take_background(msg);
}

int64_t window_next_timer_us() {
    const std::vector<TimerRecord> &timers = user().timers;
    if (timers.empty()) return -1;
    uint64_t now = backend_now_us();
    uint64_t first = timers.front().deadline_us;
    for (const TimerRecord &t : timers) first = std::min(first, t.deadline_us);
    return first > now ? int64_t(first - now) : 0;
}

bool window_peek_message(MSG *msg) { return window_take_message(msg, true); }

bool window_wait_event() {
    present_drawn_windows();
    return backend_wait(window_next_timer_us());
}

void window_input(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // A window under a modal dialog or message box is disabled: the user cannot reach it.
    if (!window_is_live(window) || window->modal_dialogs > 0) return;
    queue_input(window, message, wparam, lparam, false);
}

void window_scroll_queue(HWND window, WPARAM wparam, int track_pos) {
    if (!window_is_live(window) || window->modal_dialogs > 0) return;
    QueuedMessage m;
    m.msg = make_msg(window, WM_VSCROLL, wparam, 0);
    m.scroll = true;
    m.scroll_track = track_pos;
    user().queue.push_back(m);
}

void window_pointer_input(HWND window, UINT message, WPARAM keys, int x, int y) {
    if (!window_is_live(window) || window->modal_dialogs > 0) return;
    bool outside = x < 0 || y < 0 || x >= window->client_width || y >= window->client_height;
    // Win32 packs the position as two 16-bit halves, negative ones in two's complement.
    queue_input(window, message, keys, MAKELPARAM(WORD(x), WORD(y)), outside);
}

void window_key_input(HWND window, bool down, UINT virtual_key, unsigned modifiers,
                      unsigned character) {
    if (!window_is_live(window) || window->modal_dialogs > 0) return;
    // With Alt held a key is a system key, whose context bit (29) TranslateAcceleratorA
    // reads; a release also has the previous-state (30) and transition (31) bits set.
    bool alt = (modifiers & KeyAlt) != 0;
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    DWORD flags = 1u | (alt ? 1u << 29 : 0u) | (down ? 0u : 3u << 30);
    QueuedMessage m;
    m.msg = make_msg(window, message, virtual_key, LPARAM(flags));
    m.key = true;
    m.modifiers = modifiers & (KeyShift | KeyControl | KeyAlt);
    m.character = down ? character : 0;
    user().queue.push_back(m);
}

void window_client_resized(HWND window, int width, int height) {
    WindowSlot *s = live_slot(window);
    if (!s) return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    WindowRecord *r = s->record.get();
    // As Win32 keeps a window sizable no smaller than its WM_GETMINMAXINFO answer.
    if (r->kind == WindowTopLevel) {
        width = std::max(width, r->min_client_width);
        height = std::max(height, r->min_client_height);
    }
    if (r->client_width == width && r->client_height == height) return;
    r->client_width = width;
    r->client_height = height;
    s->paint_pending = true;
    call_proc(s, WM_SIZE, 0, MAKELPARAM(width, height));
}

bool window_paint_pending(HWND window) {
    WindowSlot *s = live_slot(window);
    return s && s->paint_pending;
}

int window_timer_interval(HWND window, UINT_PTR id) {
    for (const TimerRecord &t : user().timers)
        if (t.window == window && t.id == id) return int(t.interval_ms);
    return -1;
}

bool window_quit_ever(int *exit_code) {
    if (exit_code) *exit_code = user().quit_ever ? user().quit_ever_code : 0;
    return user().quit_ever;
}

void window_reset() {
    UserState &u = user();
    for (WindowSlot &s : u.windows) {
        WindowRecord *r = s.record.get();
        if (r->destroyed) continue;
        gdi_window_surface_release(r);
        if (r->kind == WindowTopLevel && r->backend) backend_window_destroy(r);
        r->backend = nullptr;
    }
    u.windows.clear();
    u.destroyed_kept = 0;
    u.classes.clear();
    u.queue.clear();
    u.timers.clear();
    u.timer_procs.clear();
    u.next_thread_timer_id = 0x7000;
    u.quit_pending = false;
    u.quit_code = 0;
    u.quit_ever = false;
    u.quit_ever_code = 0;
    u.key_modifiers = 0;
    u.last_key_taken = false;
    u.last_key = MSG{};
    u.last_key_character = 0;
    u.capture = nullptr;
    menu_reset();
}

HINSTANCE window_instance() { return &the_instance; }

namespace {

// What main() asked for: none means the backend needs no starting here (tests start the
// headless one implicitly).
const char *g_start_program = nullptr;
enum class BackendStart { NotAsked, Started, Failed };
BackendStart g_backend_start = BackendStart::NotAsked;

bool backend_ready() {
    if (!g_start_program || g_backend_start == BackendStart::Started) return true;
    if (g_backend_start == BackendStart::Failed) return false;
    std::string error;
    if (!backend_start(g_start_program, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        g_backend_start = BackendStart::Failed;
        return false;
    }
    g_backend_start = BackendStart::Started;
    return true;
}

}  // namespace

void window_start_backend_on_demand(const char *program) {
    g_start_program = program ? program : "program";
    g_backend_start = BackendStart::NotAsked;
}

// --- classes and windows ---------------------------------------------------------------

ATOM WINAPI RegisterClassA(const WNDCLASSA *wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName) return 0;
    if (!backend_ready()) return 0;
    // Atoms as class names are not supported; names only.
    if (IS_INTRESOURCE(wc->lpszClassName)) return 0;
    if (find_class(wc->lpszClassName)) return 0;  // as Win32: already registered
    ClassRecord c;
    c.name = wc->lpszClassName;
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    // Menus come from numbered resources; a named menu is not supported and means none.
    if (wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName)) {
        c.has_menu = true;
        c.menu_id = LOWORD(wc->lpszMenuName);
    }
    user().classes.push_back(c);
    return ATOM(0xC000 + user().classes.size());
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    if (!rect) return FALSE;
    int l, t, r, b;
    frame_insets(style, menu != FALSE, &l, &t, &r, &b);
    rect->left -= l;
    rect->top -= t;
    rect->right += r;
    rect->bottom += b;
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    // Child windows, extended styles and creation parameters are not used on this host:
    // every window is top-level (a parent makes it an owned window, as for a top-level
    // window in Win32) and WM_CREATE carries no CREATESTRUCT.
    (void)ex_style;
    (void)instance;
    (void)param;
    if (!class_name || IS_INTRESOURCE(class_name)) return nullptr;
    ClassRecord *c = find_class(class_name);
    if (!c) return nullptr;
    if (menu && !menu_is_live(menu)) return nullptr;
    if (parent && !window_is_live(parent)) return nullptr;
    if (!menu && c->has_menu) menu = menu_create(c->menu_id);
    if (menu) {
        // A menu belongs to one window; one already shown elsewhere is refused.
        for (WindowSlot &s : user().windows)
            if (s.record->menu == menu && !s.record->destroyed) return nullptr;
    }

    HWND h = window_record_create(WindowTopLevel, parent);
    if (!h) {
        if (menu) menu_free(menu);
        return nullptr;
    }
    WindowSlot *s = find_slot(h);
    WindowRecord *r = h;
    r->proc = c->proc;
    r->title = window_name ? window_name : "";
    r->style = style;
    r->x = x;
    r->y = y;
    int l, t, rt, b;
    frame_insets(style, menu != nullptr, &l, &t, &rt, &b);
    // Win32 asks for the window's limits first of all, and makes it no smaller than the
    // minimum it is told; by default the client area may shrink to nothing.
    MINMAXINFO limits = {};
    limits.ptMinTrackSize.x = l + rt;
    limits.ptMinTrackSize.y = t + b;
    limits.ptMaxTrackSize.x = limits.ptMaxSize.x = 32767;
    limits.ptMaxTrackSize.y = limits.ptMaxSize.y = 32767;
    call_proc(s, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    s = live_slot(h);  // the procedure may have destroyed it
    if (!s) {
        if (menu) menu_free(menu);
        return nullptr;
    }
    // As on Win32 a vertical scroll bar narrows the client area (AdjustWindowRect leaves
    // it out); the backend shows it right of the client area.
    r->vscroll.present = (style & WS_VSCROLL) != 0;
    const int bar = r->vscroll.present ? window_scroll_bar_width : 0;
    r->min_client_width = std::max(int(limits.ptMinTrackSize.x) - l - rt - bar, 0);
    r->min_client_height = std::max(int(limits.ptMinTrackSize.y) - t - b, 0);
    width = std::max(width, int(limits.ptMinTrackSize.x));
    height = std::max(height, int(limits.ptMinTrackSize.y));
    r->client_width = std::max(width - l - rt - bar, 0);
    r->client_height = std::max(height - t - b, 0);
    r->menu = menu;
    if (menu) menu_attach(menu, h);
    if (!backend_window_create(h, x, y)) {
        window_record_destroy(h);
        return nullptr;
    }
    // A new window has nothing on screen yet: its whole client area needs painting.
    s->paint_pending = true;
    if (call_proc(s, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    s = live_slot(h);  // WM_CREATE may have destroyed it
    if (!s) return nullptr;
    call_proc(s, WM_SIZE, 0, MAKELPARAM(r->client_width, r->client_height));
    s = live_slot(h);
    if (!s) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

BOOL WINAPI ShowWindow(HWND window, int show) {
    WindowSlot *s = live_slot(window);
    if (!s) return FALSE;
    WindowRecord *r = s->record.get();
    bool was_visible = r->visible;
    bool visible = show != SW_HIDE;
    if (visible != was_visible) {
        r->visible = visible;
        if (visible) s->paint_pending = true;
        if (r->kind == WindowTopLevel) backend_window_shown(window);
    }
    return was_visible ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND window) {
    WindowSlot *s = live_slot(window);
    if (!s) return FALSE;
    if (s->paint_pending && s->record->visible) {
        call_proc(s, WM_PAINT, 0, 0);
        present_windows(window);
    }
    return TRUE;
}

BOOL WINAPI DestroyWindow(HWND window) {
    WindowSlot *s = live_slot(window);
    if (!s || s->destroying) return FALSE;
    s->destroying = true;
    // As Win32: the windows it owns go first. Collected before any is destroyed, since
    // their procedures may create or destroy windows.
    std::vector<HWND> owned;
    for (WindowSlot &other : user().windows)
        if (other.record->kind == WindowTopLevel && other.record->owner == window &&
            !other.record->destroyed)
            owned.push_back(other.record.get());
    for (HWND w : owned) DestroyWindow(w);
    call_proc(s, WM_DESTROY, 0, 0);
    window_record_destroy(window);
    return TRUE;
}

// --- messages ---------------------------------------------------------------------------

BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT filter_min, UINT filter_max) {
    // Filters are not supported: the program's loops take every message.
    (void)window;
    (void)filter_min;
    (void)filter_max;
    if (!msg) return -1;
    for (;;) {
        if (window_take_message(msg, true)) return msg->message == WM_QUIT ? 0 : 1;
        if (!window_wait_event()) return -1;
    }
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove) {
    // Only the form a long task uses to keep its windows painted: the paints alone
    // (WM_PAINT..WM_PAINT), taken with PM_REMOVE. Input stays queued for the message loop,
    // as on Win32; any other filter finds nothing.
    if (!msg || filter_min != WM_PAINT || filter_max != WM_PAINT || !(remove & PM_REMOVE))
        return FALSE;
    backend_poll();
    for (WindowSlot &s : user().windows) {
        WindowRecord *r = s.record.get();
        if (s.paint_pending && r->visible && !r->destroyed && (!window || window == r)) {
            *msg = make_msg(r, WM_PAINT, 0, 0);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG *msg) {
    if (!msg) return FALSE;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) return FALSE;
    // The character comes from the backend, which knows the keyboard's layout; it belongs to
    // the key message taken last, and the message handed in must be that one.
    UserState &u = user();
    const MSG &k = u.last_key;
    bool same = u.last_key_taken && k.hwnd == msg->hwnd && k.message == m &&
                k.wParam == msg->wParam && k.lParam == msg->lParam && k.time == msg->time;
    if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN) && same && u.last_key_character != 0) {
        // Posted, so it is the next message the thread takes.
        QueuedMessage c;
        c.msg = make_msg(msg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                         WPARAM(u.last_key_character), msg->lParam);
        u.queue.push_front(c);
        u.last_key_character = 0;
    }
    return TRUE;
}

SHORT WINAPI GetKeyState(int virtual_key) {
    unsigned held = user().key_modifiers;
    unsigned bit = virtual_key == VK_SHIFT     ? KeyShift
                   : virtual_key == VK_CONTROL ? KeyControl
                   : virtual_key == VK_MENU    ? KeyAlt
                                               : 0;
    return (held & bit) ? SHORT(-32768) : SHORT(0);
}

LRESULT WINAPI DispatchMessageA(const MSG *msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!known_timer_proc(proc)) return 0;
        if (msg->hwnd && !window_is_live(msg->hwnd)) return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, now_ms());
        present_windows(msg->hwnd);
        return 0;
    }
    WindowSlot *s = live_slot(msg->hwnd);
    if (!s) return 0;
    LRESULT result = call_proc(s, msg->message, msg->wParam, msg->lParam);
    present_windows(msg->hwnd);
    return result;
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // A null window posts to the thread: GetMessageA returns it, DispatchMessageA ignores it.
    if (window && !window_is_live(window)) return FALSE;
    QueuedMessage m;
    m.msg = make_msg(window, message, wparam, lparam);
    user().queue.push_back(m);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    WindowSlot *s = live_slot(window);
    if (!s) return 0;
    LRESULT result = call_proc(s, message, wparam, lparam);
    // As after a dispatched message: a command sent by a key of the accelerator table
    // (Ctrl+O's Load Map) draws straight into the window DC, and the key's release, which
    // would otherwise show it, may have gone to the chooser it opened.
    present_windows(window);
    return result;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    (void)wparam;
    (void)lparam;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        WindowSlot *s = live_slot(window);
        if (s) s->paint_pending = false;
        return 0;
    }
    default:
        return 0;
    }
}

void WINAPI PostQuitMessage(int exit_code) {
    UserState &u = user();
    u.quit_pending = true;
    u.quit_code = exit_code;
    u.quit_ever = true;
    u.quit_ever_code = exit_code;
}

// --- painting ---------------------------------------------------------------------------

BOOL WINAPI InvalidateRect(HWND window, const RECT *rect, BOOL erase) {
    // The whole client area is always invalidated, and never erased: windows here have no
    // background brush and every paint redraws everything.
    (void)rect;
    (void)erase;
    if (!window) {
        for (WindowSlot &s : user().windows)
            if (!s.record->destroyed && s.record->kind == WindowTopLevel) s.paint_pending = true;
        return TRUE;
    }
    WindowSlot *s = live_slot(window);
    if (!s) return FALSE;
    s->paint_pending = true;
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    WindowSlot *s = live_slot(window);
    if (!s || !paint) return nullptr;
    s->paint_pending = false;
    std::memset(paint, 0, sizeof *paint);
    paint->hdc = GetDC(window);
    paint->fErase = FALSE;
    paint->rcPaint.right = s->record->client_width;
    paint->rcPaint.bottom = s->record->client_height;
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint) {
    if (!window_is_live(window) || !paint) return FALSE;
    if (paint->hdc) ReleaseDC(window, paint->hdc);
    present_windows(window);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    WindowSlot *s = live_slot(window);
    if (!s || !rect) return FALSE;
    rect->left = 0;
    rect->top = 0;
    rect->right = s->record->client_width;
    rect->bottom = s->record->client_height;
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    WindowSlot *s = live_slot(window);
    if (!s || !rect || s->record->kind != WindowTopLevel) return FALSE;
    WindowRecord *r = s->record.get();
    backend_window_position(window, &r->x, &r->y);
    int l, t, rt, b;
    frame_insets(r->style, r->menu != nullptr, &l, &t, &rt, &b);
    const int bar = r->vscroll.present ? window_scroll_bar_width : 0;
    *rect = RECT{r->x, r->y, r->x + l + r->client_width + bar + rt,
                 r->y + t + r->client_height + b};
    return TRUE;
}

LONG WINAPI GetWindowLongA(HWND window, int index) {
    WindowSlot *s = live_slot(window);
    if (!s || index != GWL_STYLE || s->record->kind != WindowTopLevel) return 0;
    return LONG(s->record->style);
}

LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) {
    WindowSlot *s = live_slot(window);
    if (!s || index != GWL_STYLE || s->record->kind != WindowTopLevel) return 0;
    const LONG previous = LONG(s->record->style);
    s->record->style = DWORD(value);
    return previous;
}

BOOL WINAPI SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy,
                         UINT flags) {
    (void)insert_after;
    WindowSlot *s = live_slot(window);
    if (!s || s->record->kind != WindowTopLevel) return FALSE;
    WindowRecord *r = s->record.get();
    if (!(flags & SWP_NOMOVE)) {
        r->x = x;
        r->y = y;
    }
    int width = r->client_width, height = r->client_height;
    if (!(flags & SWP_NOSIZE)) {
        int l, t, rt, b;
        frame_insets(r->style, r->menu != nullptr, &l, &t, &rt, &b);
        const int bar = r->vscroll.present ? window_scroll_bar_width : 0;
        width = std::max(cx - l - rt - bar, 0);
        height = std::max(cy - t - b, 0);
    }
    // The backend is told first, so the size that comes back from the toolkit's own resize
    // (applied later) is the one the record already holds.
    const int old_width = r->client_width, old_height = r->client_height;
    r->client_width = std::max(width, r->min_client_width);
    r->client_height = std::max(height, r->min_client_height);
    backend_window_placed(window);
    s = live_slot(window);
    if (!s) return FALSE;
    if (r->client_width != old_width || r->client_height != old_height) {
        s->paint_pending = true;
        call_proc(s, WM_SIZE, 0, MAKELPARAM(r->client_width, r->client_height));
    }
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    WindowSlot *s = live_slot(window);
    if (!s) return FALSE;
    s->record->title = text ? text : "";
    if (s->record->kind == WindowTopLevel) backend_window_title_changed(window);
    return TRUE;
}

// --- the mouse capture -----------------------------------------------------------------

HWND WINAPI SetCapture(HWND window) {
    UserState &u = user();
    HWND previous = u.capture;
    if (!window_is_live(window)) return previous;
    u.capture = window;
    if (previous && previous != window && window_is_live(previous))
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL WINAPI ReleaseCapture(void) {
    UserState &u = user();
    HWND previous = u.capture;
    u.capture = nullptr;
    if (previous && window_is_live(previous)) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void) { return user().capture; }

// --- timers -----------------------------------------------------------------------------

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    UserState &u = user();
    if (window && !window_is_live(window)) return 0;
    // Win32 raises short intervals to 10 ms; here the layer's own clock serves 1 ms timers,
    // which the program's fastest training relies on. Zero still means "as soon as possible".
    if (elapse_ms == 0) elapse_ms = 1;
    if (elapse_ms > 0x7FFFFFFF) elapse_ms = 0x7FFFFFFF;
    TimerRecord *existing = nullptr;
    for (TimerRecord &t : u.timers)
        if (t.window == window && t.id == id) existing = &t;
    if (!window && !existing) id = u.next_thread_timer_id++;
    uint64_t deadline = backend_now_us() + uint64_t(elapse_ms) * 1000;
    if (existing) {
        existing->interval_ms = elapse_ms;
        existing->deadline_us = deadline;
        existing->proc = proc;
    } else {
        u.timers.push_back(TimerRecord{window, id, elapse_ms, deadline, proc});
    }
    if (proc && !known_timer_proc(proc)) u.timer_procs.push_back(proc);
    return id ? id : 1;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    std::vector<TimerRecord> &timers = user().timers;
    for (size_t i = 0; i < timers.size(); i++) {
        if (timers[i].window == window && timers[i].id == id) {
            timers.erase(timers.begin() + long(i));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *count) {
    if (!count) return FALSE;
    count->QuadPart = static_cast<long long>(backend_now_us());
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000000;  // the clock counts microseconds
    return TRUE;
}

// --- message boxes, icons, cursors ------------------------------------------------------

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (owner && !window_is_live(owner)) owner = nullptr;
    // Win32's default caption when none is given.
    return backend_message_box(owner, text ? text : "", caption ? caption : "Error", type);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    // Only the stock icon exists; the program's own icons are not resources here.
    if (instance || name != IDI_APPLICATION) return nullptr;
    return &stock_application_icon;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || name != IDC_ARROW) return nullptr;
    return &stock_arrow_cursor;
}
