// The web backend: each top-level window is a panel of the page (web_page.js) with its
// title, its menu bar and a canvas that shows the window's surface; what the user does
// there waits in the page's queue until backend_poll takes it, and waiting for events
// suspends the program (Asyncify) until an event or the earliest timer's deadline.
//
// The program thus runs only from its own loops, never inside the browser's event
// handlers, as with the other backends; a modal loop (a dialog, a message box, the file
// chooser) is the layer's own loop waiting in the same way, so training and painting go on
// behind it. A surface reaches its canvas once per wait, when it has changed.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_page.h"
#include "platform/win32.h"

namespace {

struct WebWindow {
    HWND window = nullptr;
    bool dirty = true;
    LPARAM last_position = -1;  // of the last mouse message queued, -1 for none yet
    std::vector<uint8_t> rgba;  // the surface as the canvas takes it
};

std::vector<WebWindow *> &web_windows() {
    static std::vector<WebWindow *> *list = new std::vector<WebWindow *>;
    return *list;
}

WebWindow *web_of(HWND window) {
    for (WebWindow *w : web_windows())
        if (w->window == window) return w;
    return nullptr;
}

// Box serials answered by the user since they were opened.
std::vector<int> &boxes_done() {
    static std::vector<int> *list = new std::vector<int>;
    return *list;
}

std::string menu_json(const std::vector<MenuItemRecord> &items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemRecord &item = items[i];
        if (i) out += ',';
        out += "{\"k\":" + std::to_string(int(item.kind)) + ",\"id\":" + std::to_string(item.id) +
               ",\"t\":" + web_json_string(web_utf8_of(item.text)) +
               ",\"g\":" + (item.grayed ? "1" : "0") + ",\"c\":" + (item.checked ? "1" : "0");
        if (item.kind == RcMenuPopup) out += ",\"s\":" + menu_json(item.children);
        out += '}';
    }
    return out + "]";
}

void send_menu(HWND window) {
    std::string json = "null";
    if (window->menu && menu_is_live(window->menu))
        json = menu_json(window->menu->items);
    web_page_window_menu(window, json);
}

// Win32 reports a move before a button message whenever the pointer has moved, and a move
// only when it has; the page's pointer events need not come that way.
void mouse(WebWindow *w, UINT message, WPARAM keys, int x, int y) {
    LPARAM position = MAKELPARAM(WORD(x), WORD(y));
    if (message == WM_MOUSEMOVE) {
        if (position == w->last_position) return;
    } else if (position != w->last_position) {
        WPARAM before = keys;
        if (message == WM_LBUTTONDOWN) before &= ~WPARAM(MK_LBUTTON);
        if (message == WM_RBUTTONDOWN) before &= ~WPARAM(MK_RBUTTON);
        if (message == WM_MBUTTONDOWN) before &= ~WPARAM(MK_MBUTTON);
        if (message == WM_LBUTTONUP) before |= MK_LBUTTON;
        if (message == WM_RBUTTONUP) before |= MK_RBUTTON;
        if (message == WM_MBUTTONUP) before |= MK_MBUTTON;
        window_pointer_input(w->window, WM_MOUSEMOVE, before, x, y);
    }
    w->last_position = position;
    window_pointer_input(w->window, message, keys, x, y);
}

bool is_mouse_message(int message) {
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return true;
    default:
        return false;
    }
}

void handle_event(const WebEvent &e) {
    HWND window = reinterpret_cast<HWND>(e.window);
    if (e.kind >= WebEventDialogClick && e.kind <= WebEventDialogClose) {
        web_dialog_event(e);
        return;
    }
    if (e.kind == WebEventBoxDone) {
        boxes_done().push_back(int(e.window));
        return;
    }
    if (e.kind == WebEventChooserDone) {
        web_chooser_event(e);
        return;
    }
    WebWindow *w = web_of(window);
    if (!w || !window_is_live(window)) return;
    switch (e.kind) {
    case WebEventMouse:
        if (is_mouse_message(e.a)) mouse(w, UINT(e.a), WPARAM(e.b), e.c, e.d);
        break;
    case WebEventKey:
        window_key_input(window, e.a != 0, UINT(e.b), unsigned(e.c), unsigned(e.d));
        break;
    case WebEventCommand:
        window_input(window, WM_COMMAND, MAKEWPARAM(WORD(e.a), 0), 0);
        break;
    case WebEventClose:
        window_input(window, WM_CLOSE, 0, 0);
        break;
    case WebEventWheel:
        window_input(window, WM_MOUSEWHEEL,
                     MAKEWPARAM(WORD(e.a), WORD(short(e.b * WHEEL_DELTA))),
                     MAKELPARAM(WORD(e.c), WORD(e.d)));
        break;
    case WebEventResize:
        window_client_resized(window, std::max(e.a, window->min_client_width),
                              std::max(e.b, window->min_client_height));
        web_page_window_size(window, window->client_width, window->client_height);
        break;
    case WebEventScroll:
        window_scroll_input(window, e.a, e.b);
        break;
    default:
        break;
    }
}

// Copies every changed surface to its canvas.
void present_all() {
    for (WebWindow *w : web_windows()) {
        if (!w->dirty || !window_is_live(w->window) || !w->window->visible) continue;
        w->dirty = false;
        const PixelBuffer *s = gdi_window_surface(w->window);
        if (!s || s->width <= 0 || s->height <= 0) continue;
        w->rgba.resize(size_t(s->width) * size_t(s->height) * 4);
        uint8_t *out = w->rgba.data();
        for (uint32_t p : s->pixels) {
            *out++ = uint8_t(p >> 16);
            *out++ = uint8_t(p >> 8);
            *out++ = uint8_t(p);
            *out++ = 255;
        }
        web_page_window_pixels(w->window, w->rgba.data(), s->width, s->height);
    }
}

std::string scroll_json(const ScrollBarRecord &bar, bool enabled) {
    return "{\"min\":" + std::to_string(bar.min) + ",\"max\":" + std::to_string(bar.max) +
           ",\"page\":" + std::to_string(bar.page) + ",\"pos\":" +
           std::to_string(bar.tracking ? bar.track_pos : bar.pos) +
           ",\"on\":" + (enabled ? "true" : "false") + "}";
}

}  // namespace

// --- the backend ------------------------------------------------------------------------

uint64_t backend_now_us() { return uint64_t(web_now_ms() * 1000.0); }

void backend_poll() {
    WebEvent e;
    while (web_take_event(&e)) handle_event(e);
    web_downloads_flush();
}

bool backend_wait(int64_t timeout_us) {
    web_downloads_flush();
    present_all();
    web_wait(timeout_us < 0 ? -1.0 : double(timeout_us) / 1000.0);
    WebEvent e;
    while (web_take_event(&e)) handle_event(e);
    return true;
}

bool backend_window_create(HWND window, int x, int y) {
    WebWindow *w = new WebWindow;
    w->window = window;
    web_windows().push_back(w);
    window->backend = w;
    std::string json = "{\"title\":" + web_json_string(web_utf8_of(window->title)) +
                       ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
                       ",\"w\":" + std::to_string(window->client_width) +
                       ",\"h\":" + std::to_string(window->client_height) +
                       ",\"minW\":" + std::to_string(window->min_client_width) +
                       ",\"minH\":" + std::to_string(window->min_client_height) +
                       ",\"scroll\":" + (window->vscroll.present ? "true" : "false") + "}";
    web_page_window_create(window, json);
    send_menu(window);
    if (window->vscroll.present)
        web_page_window_scroll(window, scroll_json(window->vscroll, window_scroll_enabled(window)));
    return true;
}

void backend_window_destroy(HWND window) {
    WebWindow *w = web_of(window);
    if (!w) return;
    std::vector<WebWindow *> &list = web_windows();
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    web_page_window_destroy(window);
    window->backend = nullptr;
    delete w;
}

// A placed window takes its new place and client size on the page. One without a frame
// that covers the screen (the page's viewport) covers the page, without its title bar.
void backend_window_placed(HWND window) {
    WebWindow *w = web_of(window);
    if (!w) return;
    const bool framed =
        (window->style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)) != 0;
    int screen_w = 0, screen_h = 0;
    backend_screen_size(&screen_w, &screen_h);
    const bool full = !framed && window->x <= 0 && window->y <= 0 &&
                      window->client_width >= screen_w &&
                      window->client_height + (window->menu ? window_menu_bar_height : 0) >=
                          screen_h;
    web_page_window_place(window, "{\"x\":" + std::to_string(window->x) +
                                      ",\"y\":" + std::to_string(window->y) +
                                      ",\"full\":" + (full ? "true" : "false") + "}");
    web_page_window_size(window, window->client_width, window->client_height);
    w->dirty = true;
}

void backend_screen_size(int *width, int *height) { web_page_screen_size(width, height); }

void backend_window_shown(HWND window) {
    if (!web_of(window)) return;
    web_page_window_show(window, window->visible);
    if (window->visible) web_of(window)->dirty = true;
}

void backend_window_title_changed(HWND window) {
    if (web_of(window)) web_page_window_title(window, web_utf8_of(window->title));
}

void backend_menu_changed(HWND window) {
    if (web_of(window)) send_menu(window);
}

void backend_scroll_bar_changed(HWND window) {
    if (web_of(window))
        web_page_window_scroll(window, scroll_json(window->vscroll, window_scroll_enabled(window)));
}

void backend_window_present(HWND window) {
    WebWindow *w = web_of(window);
    if (w) w->dirty = true;
}

int backend_message_box(HWND owner, const char *text, const char *caption, UINT type) {
    static int serial = 0;
    const int mine = ++serial;
    std::string json = "{\"text\":" + web_json_string(web_utf8_of(text ? text : "")) +
                       ",\"caption\":" + web_json_string(web_utf8_of(caption ? caption : "")) +
                       ",\"error\":" + ((type & 0xF0u) == MB_ICONERROR ? "true" : "false") + "}";
    web_page_box_open(mine, owner, json);
    // The owner is disabled while the box is open, as under Win32.
    HWND blocked = window_is_live(owner) ? owner : nullptr;
    if (blocked) blocked->modal_dialogs++;
    auto answered = [mine] {
        std::vector<int> &done = boxes_done();
        auto it = std::find(done.begin(), done.end(), mine);
        if (it == done.end()) return false;
        done.erase(it);
        return true;
    };
    // The layer's own loop, so the owner's timers and paints go on behind the box.
    MSG msg;
    while (!answered()) {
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
    web_page_box_close(mine);
    // The page's box has one button. A Yes/No question does not come up here (a save is a
    // download into a folder emptied first, so it never replaces a file); were one asked,
    // its answer would be the one that changes nothing.
    return (type & 0xFu) == MB_YESNO ? IDNO : IDOK;
}

void backend_window_position(HWND window, int *x, int *y) {
    // The page moves a window without telling; the record keeps where it was placed.
    (void)window;
    (void)x;
    (void)y;
}

bool backend_screen(int index, RECT *area, RECT *work) {
    if (index != 0) return false;
    int width = 0, height = 0;
    web_page_screen_size(&width, &height);
    // A page not laid out yet: the size of a small screen.
    if (width <= 0 || height <= 0) {
        width = 1024;
        height = 768;
    }
    *area = *work = RECT{0, 0, width, height};
    return true;
}

int backend_screen_at(int x, int y) {
    (void)x;
    (void)y;
    return 0;
}

bool backend_start(const char *program, std::string *error) {
    (void)error;
    // The page's program lives in its memory's file system, as /vank/ and its name, with
    // whatever files the build put beside it; /proc/self/exe names it there as on Linux.
    std::string name = program ? program : "vank";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.empty() || name == "this.program") name = "vank";
    symlink(("/vank/" + name).c_str(), "/proc/self/exe");
    return true;
}
