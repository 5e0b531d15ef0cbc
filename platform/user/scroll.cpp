// Standard vertical scroll bars of top-level windows: the values the program sets, and the
// user's work on the bar, which the backend reports and which arrives as WM_VSCROLL.
//
// The record keeps Win32's invariant after every change: 0 <= page <= max - min + 1 and
// min <= pos <= max - max(page - 1, 0). The bar never hides (see win32.h): when its page
// covers the whole range it is disabled, and the backends draw it greyed without a thumb.
#include <algorithm>
#include <climits>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace {

ScrollBarRecord *vertical_bar(HWND window, int bar) {
    if (bar != SB_VERT || !window_is_live(window) || !window->vscroll.present) return nullptr;
    return &window->vscroll;
}

// The span max - min + 1 in 64 bits: a range of INT_MIN .. INT_MAX does not fit an int.
long long span_of(const ScrollBarRecord &s) { return (long long)s.max - s.min + 1; }

void keep_invariant(ScrollBarRecord *s) {
    s->page = int(std::min<long long>(std::max(s->page, 0), span_of(*s)));
    const long long last = (long long)s->max - std::max(s->page - 1, 0);
    s->pos = int(std::max<long long>(s->min, std::min<long long>(s->pos, last)));
    if (!s->tracking) s->track_pos = s->pos;
}

}  // namespace

bool window_scroll_enabled(HWND window) {
    const ScrollBarRecord *s = vertical_bar(window, SB_VERT);
    return s && s->page < span_of(*s) && s->max > s->min;
}

void window_scroll_input(HWND window, int code, int track_pos) {
    ScrollBarRecord *s = vertical_bar(window, SB_VERT);
    // A window under a modal dialog is disabled, its bar with it.
    if (!s || !window_scroll_enabled(window) || window->modal_dialogs > 0) return;
    WORD high = 0;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        const long long last = (long long)s->max - std::max(s->page - 1, 0);
        track_pos = int(std::max<long long>(s->min, std::min<long long>(track_pos, last)));
        // As on Win32 the message carries only 16 bits of the position; nTrackPos has all.
        high = WORD(track_pos);
    }
    window_scroll_queue(window, MAKEWPARAM(code, high), track_pos);
}

void scroll_input_taken(HWND window, int code, int track_pos) {
    ScrollBarRecord *s = vertical_bar(window, SB_VERT);
    if (!s) return;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        s->tracking = true;
        s->track_pos = track_pos;
    } else if (code == SB_ENDSCROLL && s->tracking) {
        s->tracking = false;
        s->track_pos = s->pos;
    } else {
        return;
    }
    backend_scroll_bar_changed(window);
}

int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
    (void)redraw;  // the backend shows the bar as it is whenever it next draws
    ScrollBarRecord *s = vertical_bar(window, bar);
    if (!s) return 0;
    if (!info || info->cbSize < sizeof(SCROLLINFO) - sizeof(int)) return s->pos;
    if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        // A range given upside down is taken as empty at its minimum.
        s->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) s->page = int(std::min<UINT>(info->nPage, UINT(INT_MAX)));
    if (info->fMask & SIF_POS) s->pos = info->nPos;
    keep_invariant(s);
    backend_scroll_bar_changed(window);
    return s->pos;
}

BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
    const ScrollBarRecord *s = vertical_bar(window, bar);
    if (!s || !info) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = s->min;
        info->nMax = s->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = UINT(s->page);
    if (info->fMask & SIF_POS) info->nPos = s->pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->track_pos;
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
        int width = 0, height = 0;
        backend_screen_size(&width, &height);
        return index == SM_CXSCREEN ? width : height;
    }
    return index == SM_CXVSCROLL ? window_scroll_bar_width : 0;
}
