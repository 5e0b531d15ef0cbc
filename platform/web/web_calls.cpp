// The calls between the backend and web_page.js (web_page.h), and the text conversions at
// that border. Each EM_JS body only hands its arguments to the page's object, VankPage.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/web/web_page.h"

namespace {

// Returns the event's kind, with 0 for an empty queue, which is the value of WebEventNone. HEAP32
// is indexed in 4-byte units, so the byte address is shifted right by 2. The `| 0` turns a field
// the page left undefined into 0. The text can't go through the int array, so it is parked in
// VankPage.eventText, where the next event taken overwrites it.
EM_JS(int, js_take_event, (int *fields), {
    var e = VankPage.takeEvent();
    if (!e) return 0;
    HEAP32[(fields >> 2) + 0] = e.w | 0;
    HEAP32[(fields >> 2) + 1] = e.a | 0;
    HEAP32[(fields >> 2) + 2] = e.b | 0;
    HEAP32[(fields >> 2) + 3] = e.c | 0;
    HEAP32[(fields >> 2) + 4] = e.d | 0;
    VankPage.eventText = e.s || "";
    return e.k;
});

// The text of the event js_take_event took, in memory from malloc that the caller frees.
EM_JS(char *, js_event_text, (), {
    var s = VankPage.eventText;
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    if (p) stringToUTF8(s, p, n);
    return p;
});

EM_ASYNC_JS(void, js_wait, (double timeout_ms), { await VankPage.wait(timeout_ms); });

// `name` selects the method of VankPage. A null `json` arrives there as null; anything else must
// be a complete JSON text, because JSON.parse throws on malformed input. A bare `true`, number or
// quoted string is complete too, and some callers below pass just that.
EM_JS(void, js_call, (const char *name, int a, const char *json), {
    VankPage[UTF8ToString(name)](a, json ? JSON.parse(UTF8ToString(json)) : null);
});
EM_JS(void, js_call2, (const char *name, int a, int b, const char *json), {
    VankPage[UTF8ToString(name)](a, b, json ? JSON.parse(UTF8ToString(json)) : null);
});
// subarray is a view of the program's memory, not a copy: the page sees the caller's buffer
// itself, `width * height * 4` bytes of it, so the pixels count only for the duration of the call.
EM_JS(void, js_pixels, (const char *name, int a, int b, const uint8_t *rgba, int width,
                        int height), {
    VankPage[UTF8ToString(name)](a, b, HEAPU8.subarray(rgba, rgba + width * height * 4), width,
                                 height);
});
EM_JS(int, js_screen_side, (int height), {
    return height ? (window.innerHeight | 0) : (window.innerWidth | 0);
});
// slice copies the bytes, unlike the view in js_pixels, so the download doesn't depend on the
// caller's buffer, which web_downloads_flush releases right after the call.
EM_JS(void, js_download, (const char *name, const uint8_t *bytes, int size), {
    VankPage.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});

// The page knows a window by its pointer as an int; the same number comes back in
// WebEvent::window, from which the dialog code recovers the HWND.
int handle(HWND window) { return int(reinterpret_cast<uintptr_t>(window)); }

// Windows-1252's characters 0x80..0x9F; its other bytes are the Unicode characters of the
// same number. Undefined positions map to themselves.
const uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

bool web_take_event(WebEvent *event) {
    int fields[5];
    int kind = js_take_event(fields);
    // On an empty queue `event` is left untouched.
    if (kind == WebEventNone) return false;
    event->kind = kind;
    // Going through unsigned undoes handle() without sign extension for an address whose top bit
    // is set.
    event->window = uintptr_t(unsigned(fields[0]));
    event->a = fields[1];
    event->b = fields[2];
    event->c = fields[3];
    event->d = fields[4];
    // Must follow js_take_event before another event is taken. A failed allocation gives null,
    // which becomes an empty text; free accepts null.
    char *text = js_event_text();
    event->text = text ? text : "";
    std::free(text);
    return true;
}

void web_wait(double timeout_ms) { js_wait(timeout_ms); }
double web_now_ms() { return emscripten_get_now(); }

std::string web_utf8_of(const std::string &text) {
    std::string out;
    for (unsigned char c : text) {
        // The euro sign, byte 0x80, becomes 0x20AC here and leaves as E2 82 AC; 0xE9 stays 0xE9
        // and leaves as C3 A9. The table holds nothing above 0x2122, so three bytes are enough.
        uint32_t u = c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c;
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string web_cp1252_of(const std::string &utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t u = c;
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (length > 1) {
            // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
            // four. E2 82 AC gives 2, then 0x82, then 0x20AC.
            u = c & (0x3F >> (length - 1));
            // The size check keeps a sequence cut off at the end of the text from being read past
            // it.
            for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
                u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        // Stays if nothing below matches, so a four-byte character becomes one '?', not four.
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            byte = char(u);
        } else {
            for (int k = 0; k < 32; ++k)
                if (kCp1252High[k] == u) byte = char(0x80 + k);
        }
        out += byte;
    }
    return out;
}

std::string web_json_string(const std::string &utf8) {
    std::string out = "\"";
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and
    // be escaped as control characters. This way they pass through unchanged.
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

void web_page_window_create(HWND w, const std::string &json) {
    js_call("windowCreate", handle(w), json.c_str());
}
void web_page_window_destroy(HWND w) { js_call("windowDestroy", handle(w), nullptr); }
void web_page_window_show(HWND w, bool visible) {
    js_call("windowShow", handle(w), visible ? "true" : "false");
}
void web_page_window_title(HWND w, const std::string &utf8) {
    // Quoted because js_call parses its last argument as JSON; the page receives a plain string.
    js_call("windowTitle", handle(w), web_json_string(utf8).c_str());
}
void web_page_window_menu(HWND w, const std::string &json) {
    js_call("windowMenu", handle(w), json.c_str());
}
void web_page_window_place(HWND w, const std::string &json) {
    js_call("windowPlace", handle(w), json.c_str());
}
void web_page_screen_size(int *width, int *height) {
    *width = js_screen_side(0);
    *height = js_screen_side(1);
}
void web_page_window_size(HWND w, int width, int height) {
    // js_call2 carries two ints, the handle and the width, so the height travels as a JSON number.
    js_call2("windowSize", handle(w), width, std::to_string(height).c_str());
}
void web_page_window_scroll(HWND w, const std::string &json) {
    js_call("windowScroll", handle(w), json.c_str());
}
void web_page_window_pixels(HWND w, const uint8_t *rgba, int width, int height) {
    js_pixels("windowPixels", handle(w), 0, rgba, width, height);
}
void web_page_box_open(int serial, HWND owner, const std::string &json) {
    js_call2("boxOpen", serial, handle(owner), json.c_str());
}
void web_page_box_close(int serial) { js_call("boxClose", serial, nullptr); }
void web_page_dialog_open(HWND dialog, HWND owner, const std::string &json) {
    js_call2("dialogOpen", handle(dialog), handle(owner), json.c_str());
}
void web_page_dialog_bitmap(HWND dialog, int index, const uint8_t *rgba, int width,
                            int height) {
    js_pixels("dialogBitmap", handle(dialog), index, rgba, width, height);
}
void web_page_dialog_control(HWND dialog, int index, const std::string &json) {
    js_call2("dialogControl", handle(dialog), index, json.c_str());
}
void web_page_dialog_focus(HWND dialog, int index) {
    js_call2("dialogFocus", handle(dialog), index, nullptr);
}
void web_page_dialog_close(HWND dialog) { js_call("dialogClose", handle(dialog), nullptr); }
void web_page_chooser_open(int serial, HWND owner, const std::string &json) {
    js_call2("chooserOpen", serial, handle(owner), json.c_str());
}
void web_page_chooser_close(int serial) { js_call("chooserClose", serial, nullptr); }
void web_page_download(const std::string &name, const uint8_t *bytes, size_t size) {
    js_download(name.c_str(), bytes, int(size));
}
