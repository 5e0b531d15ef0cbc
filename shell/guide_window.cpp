// The Quick Guide window.
//
// Its state is one record, alive from WM_CREATE to WM_DESTROY: the paragraphs (loaded once
// per opening), the two fonts, the layout (each paragraph's top at the current width) and an
// off-screen picture. The layout is the only thing that depends on the width, so it is made
// again on every WM_SIZE, and the scroll bar's range follows it; the scroll position is the
// bar's own (the program keeps no second copy), a pixel offset into the laid-out text.
// Every paint draws the visible paragraphs into the picture and copies it in one go, so
// scrolling does not flicker.

#include "shell/guide_window.h"

#include <algorithm>

#include "core/lattice.h"
#include "resources/resource.h"
#include "shell/main_window.h"
#include "shell/side_window.h"

namespace {

// A notch of the wheel (WHEEL_DELTA) scrolls three lines, Windows' default.
constexpr int kWheelLines = 3;

// Layout, in pixels.
constexpr int kMarginX = 14;
constexpr int kMarginY = 10;
constexpr int kItemIndent = 16;    // an item's text; its dash stands in the indent
constexpr int kNarrowest = 40;     // text is wrapped to at least this width
constexpr int kBodyHeight = -14;   // character heights, as CreateFontA takes them
constexpr int kHeadingHeight = -17;
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;

// Room for any string table entry (Win32 allows 4097 characters); the guide's are far
// shorter.
constexpr int kParagraphMax = 4098;

struct GuideState {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::vector<GuideParagraph> paragraphs;
    std::vector<int> tops;     // each paragraph's top in the laid-out text
    std::vector<int> heights;  // and its height
    int content_height = 0;    // the whole text with its margins
    int layout_width = -1;     // the client width the layout was made for
    int client_height = 0;
    int line = 16;             // one line of body text: the step of the arrows and keys
    int wheel_rest = 0;        // wheel movement short of a notch, kept for the next one
    HFONT body_font = nullptr;
    HFONT heading_font = nullptr;
    HDC memory_dc = nullptr;
    HBITMAP picture = nullptr;
    int picture_width = 0, picture_height = 0;
};

GuideState guide;
SidePlace guide_place = {};  // where the guide opens, for the whole run

HFONT make_font(int height, int weight) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, "Tahoma");
}

HFONT font_of(GuideKind kind) {
    return kind == GuideHeading ? guide.heading_font : guide.body_font;
}

// The box a paragraph's text is wrapped in, across the client width, from `top`.
RECT text_box(GuideKind kind, int width, int top, int height) {
    RECT box;
    box.left = kMarginX + (kind == GuideItem ? kItemIndent : 0);
    box.right = std::max(width - kMarginX, int(box.left) + kNarrowest);
    box.top = top;
    box.bottom = top + height;
    return box;
}

// The picture of the hexagonal lattice: kNetColumns x kNetRows nodes, a node's spacing two
// lines of text, each node linked to its right neighbour and its two neighbours in the
// next row, exactly the pairs core/lattice.h calls neighbours.
constexpr int kNetColumns = 9;
constexpr int kNetRows = 5;
constexpr double kRowStep = 0.8660254037844386;  // sqrt(3) / 2

int net_spacing() { return 2 * guide.line; }
int net_height() { return int((kNetRows - 1) * kRowStep * net_spacing()) + 1; }

void net_draw(HDC target, int top) {
    const Lattice lattice{kNetColumns, kNetRows, LatticeHexagonal, EdgesOpen};
    const int s = net_spacing();
    auto at = [&](int r, int c, int *x, int *y) {
        *x = kMarginX + kItemIndent + int((c + (r & 1) * 0.5) * s);
        *y = top + int((kNetRows - 1 - r) * kRowStep * s);
    };
    for (int r = 0; r < kNetRows; ++r)
        for (int c = 0; c < kNetColumns; ++c)
            for (int dr = 0; dr <= 1; ++dr)
                for (int dcol = -1; dcol <= 1; ++dcol) {
                    const int r2 = r + dr, c2 = c + dcol;
                    if ((dr == 0 && dcol != 1) || r2 >= kNetRows || c2 < 0 || c2 >= kNetColumns ||
                        !lattice_adjacent(lattice, r2, c2, r, c))
                        continue;
                    int x0, y0, x1, y1;
                    at(r, c, &x0, &y0);
                    at(r2, c2, &x1, &y1);
                    MoveToEx(target, x0, y0, nullptr);
                    LineTo(target, x1, y1);
                }
}

// Space above a paragraph: headings stand apart from what came before them.
int space_before(size_t index) {
    if (index == 0) return 0;
    return guide.paragraphs[index].kind == GuideHeading ? guide.line : guide.line / 2;
}

void lay_out(int width) {
    guide.layout_width = width;
    guide.tops.assign(guide.paragraphs.size(), 0);
    guide.heights.assign(guide.paragraphs.size(), 0);
    int y = kMarginY;
    for (size_t i = 0; i < guide.paragraphs.size(); ++i) {
        const GuideParagraph &p = guide.paragraphs[i];
        y += space_before(i);
        RECT box = text_box(p.kind, width, 0, 0);
        int height = guide.line;
        if (p.kind == GuidePicture) {
            height = net_height();
        } else if (guide.memory_dc != nullptr) {
            HGDIOBJ old = SelectObject(guide.memory_dc, font_of(p.kind));
            height = DrawTextA(guide.memory_dc, p.text.c_str(), int(p.text.size()), &box,
                               kTextFormat | DT_CALCRECT);
            SelectObject(guide.memory_dc, old);
        }
        guide.tops[i] = y;
        guide.heights[i] = height;
        y += height;
    }
    guide.content_height = y + kMarginY;
}

int scroll_position() {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    if (!GetScrollInfo(guide.window, SB_VERT, &info)) return 0;
    return info.nPos;
}

// The bar's range is the laid-out text and its page the client height. Disabled rather than
// hidden when everything fits: a bar that came and went would change the client width,
// and with it the layout, under the reader.
void update_scroll_bar() {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = std::max(guide.content_height - 1, 0);
    info.nPage = UINT(std::max(guide.client_height, 0));
    SetScrollInfo(guide.window, SB_VERT, &info, TRUE);
}

void scroll_to(int position) {
    const int before = scroll_position();
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS | SIF_DISABLENOSCROLL;
    info.nPos = position;
    // The bar keeps the position within the text; what it kept is what is shown.
    if (SetScrollInfo(guide.window, SB_VERT, &info, TRUE) != before)
        InvalidateRect(guide.window, nullptr, FALSE);
}

void scroll_by(int delta) { scroll_to(scroll_position() + delta); }

// A page less one line, so the line at the edge stays in sight.
int page_step() { return std::max(guide.client_height - guide.line, guide.line); }

void on_vertical_scroll(WORD code) {
    switch (code) {
    case SB_LINEUP: scroll_by(-guide.line); break;
    case SB_LINEDOWN: scroll_by(guide.line); break;
    case SB_PAGEUP: scroll_by(-page_step()); break;
    case SB_PAGEDOWN: scroll_by(page_step()); break;
    case SB_TOP: scroll_to(0); break;
    case SB_BOTTOM: scroll_to(guide.content_height); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message's own position has only 16 bits; the bar's has all of them.
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(guide.window, SB_VERT, &info)) scroll_to(info.nTrackPos);
        break;
    }
    default: break;
    }
}

void on_wheel(short delta) {
    guide.wheel_rest += delta;
    const int notches = guide.wheel_rest / WHEEL_DELTA;
    guide.wheel_rest -= notches * WHEEL_DELTA;
    // Turning the wheel away from the user moves up in the text.
    if (notches != 0) scroll_by(-notches * kWheelLines * guide.line);
}

// Returns true for a key the guide acts on. F1 reaches the guide only when the menu's keys
// are not translated (they send the item's command, which closes the guide as well).
bool on_key(WPARAM key) {
    switch (key) {
    case VK_UP: scroll_by(-guide.line); return true;
    case VK_DOWN: scroll_by(guide.line); return true;
    case VK_PRIOR: scroll_by(-page_step()); return true;
    case VK_NEXT: scroll_by(page_step()); return true;
    case VK_HOME: scroll_to(0); return true;
    case VK_END: scroll_to(guide.content_height); return true;
    case VK_F1: guide_window_toggle(guide.owner); return true;
    default: return false;
    }
}

bool scroll_key(WPARAM key) {
    return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
           key == VK_HOME || key == VK_END;
}

void on_size(int width, int height) {
    guide.client_height = height;
    if (width != guide.layout_width) lay_out(width);
    update_scroll_bar();
    InvalidateRect(guide.window, nullptr, FALSE);
}

void paint(HDC target) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(guide.window, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0 || guide.memory_dc == nullptr) return;
    if (guide.picture == nullptr || guide.picture_width != width ||
        guide.picture_height != height) {
        HBITMAP picture = CreateCompatibleBitmap(target, width, height);
        if (picture == nullptr) return;
        SelectObject(guide.memory_dc, picture);
        if (guide.picture != nullptr) DeleteObject(guide.picture);
        guide.picture = picture;
        guide.picture_width = width;
        guide.picture_height = height;
    }
    HDC dc = guide.memory_dc;
    FillRect(dc, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const int offset = scroll_position();
    HGDIOBJ old = SelectObject(dc, guide.body_font);
    for (size_t i = 0; i < guide.paragraphs.size(); ++i) {
        const int top = guide.tops[i] - offset;
        if (top >= height || top + guide.heights[i] <= 0) continue;
        const GuideParagraph &p = guide.paragraphs[i];
        if (p.kind == GuidePicture) {
            net_draw(dc, top);
            continue;
        }
        RECT box = text_box(p.kind, width, top, guide.heights[i]);
        SelectObject(dc, font_of(p.kind));
        DrawTextA(dc, p.text.c_str(), int(p.text.size()), &box, kTextFormat);
        if (p.kind == GuideItem) TextOutA(dc, kMarginX + 3, top, "-", 1);
    }
    SelectObject(dc, old);
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}

bool on_create(HWND window) {
    guide.window = window;
    guide.paragraphs = guide_load(shell_instance);
    guide.body_font = make_font(kBodyHeight, FW_NORMAL);
    guide.heading_font = make_font(kHeadingHeight, FW_BOLD);
    HDC window_dc = GetDC(window);
    guide.memory_dc = CreateCompatibleDC(window_dc);
    if (window_dc != nullptr) ReleaseDC(window, window_dc);
    if (guide.body_font == nullptr || guide.heading_font == nullptr ||
        guide.memory_dc == nullptr)
        return false;
    HGDIOBJ old = SelectObject(guide.memory_dc, guide.body_font);
    TEXTMETRICA metrics = {};
    if (GetTextMetricsA(guide.memory_dc, &metrics))
        guide.line = std::max(int(metrics.tmHeight + metrics.tmExternalLeading), 1);
    SelectObject(guide.memory_dc, old);
    return true;
}

void release() {
    if (guide.memory_dc != nullptr) DeleteDC(guide.memory_dc);
    if (guide.picture != nullptr) DeleteObject(guide.picture);
    if (guide.body_font != nullptr) DeleteObject(guide.body_font);
    if (guide.heading_font != nullptr) DeleteObject(guide.heading_font);
    guide = GuideState{};
}

void set_menu_check(HWND owner, bool open) {
    if (owner == nullptr) return;
    CheckMenuItem(GetMenu(owner), IDM_QUICK_GUIDE,
                  MF_BYCOMMAND | (open ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

std::vector<GuideParagraph> guide_load(HINSTANCE instance) {
    std::vector<GuideParagraph> paragraphs;
    std::vector<char> text(kParagraphMax);
    for (UINT id = IDS_GUIDE_FIRST; id <= IDS_GUIDE_LAST; ++id) {
        const int length = LoadStringA(instance, id, text.data(), int(text.size()));
        if (length <= 0) break;
        GuideParagraph p = {GuideBody, std::string(text.data(), size_t(length))};
        if (p.text.rfind("# ", 0) == 0) {
            p.kind = GuideHeading;
            p.text.erase(0, 2);
        } else if (p.text.rfind("- ", 0) == 0) {
            p.kind = GuideItem;
            p.text.erase(0, 2);
        } else if (p.text.rfind("@ ", 0) == 0) {
            p.kind = GuidePicture;
            p.text.erase(0, 2);
        }
        paragraphs.push_back(std::move(p));
    }
    return paragraphs;
}

HWND guide_window() { return guide.window; }

bool guide_window_takes_key(const MSG *message) {
    return guide.window != nullptr && message->hwnd == guide.window &&
           message->message == WM_KEYDOWN && scroll_key(message->wParam);
}

bool guide_window_toggle(HWND owner) {
    if (guide.window != nullptr) {
        DestroyWindow(guide.window);
        return false;
    }
    {
        WNDCLASSA window_class = {};
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = guide_window_proc;
        window_class.hInstance = shell_instance;
        window_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        window_class.lpszClassName = kGuideWindowClass;
        // Registered on every opening: when the class is still there from an earlier one
        // this fails, and the class there serves as well.
        RegisterClassA(&window_class);
    }
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VSCROLL;
    RECT frame = {0, 0, kGuideClientWidth, kGuideClientHeight};
    AdjustWindowRect(&frame, style, FALSE);
    RECT smallest = {0, 0, kGuideMinClientWidth, kGuideMinClientHeight};
    AdjustWindowRect(&smallest, style, FALSE);
    // AdjustWindowRect leaves the scroll bar out of the frame; the client area keeps the
    // width asked for beside it.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const RECT place = side_window_place(&guide_place, frame.right - frame.left + bar,
                                         frame.bottom - frame.top,
                                         smallest.right - smallest.left + bar,
                                         smallest.bottom - smallest.top);
    guide.owner = owner;
    HWND window = CreateWindowExA(0, kGuideWindowClass, kGuideWindowTitle, style, place.left,
                                  place.top, place.right - place.left, place.bottom - place.top,
                                  owner, nullptr, shell_instance, nullptr);
    if (window == nullptr) {
        release();
        return false;
    }
    side_window_opened(&guide_place, window);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    set_menu_check(owner, true);
    return true;
}

void guide_window_close() {
    if (guide.window != nullptr) DestroyWindow(guide.window);
}

LRESULT CALLBACK guide_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        // Without its fonts or its picture the guide cannot show anything: no window then.
        return on_create(window) ? 0 : -1;
    case WM_SIZE:
        on_size(LOWORD(lparam), HIWORD(lparam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (dc != nullptr) {
            paint(dc);
            EndPaint(window, &ps);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // every paint covers the whole client area
    case WM_VSCROLL:
        on_vertical_scroll(LOWORD(wparam));
        return 0;
    case WM_MOUSEWHEEL:
        on_wheel(GET_WHEEL_DELTA_WPARAM(wparam));
        return 0;
    case WM_KEYDOWN:
        if (on_key(wparam)) return 0;
        break;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY: {
        HWND owner = guide.owner;
        side_window_closed(&guide_place);
        release();
        set_menu_check(owner, false);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
