// Modal dialogs: templates become records, the Dlg* calls read and write those records, and
// a backend shows them. Every open dialog is on a stack (a dialog procedure may open
// another dialog); a handle is valid for the Dlg* calls only while its dialog is on it, so
// a stale handle gets the documented failure instead of touching freed memory.
//
// The records hold the controls' state (texts, list entries, selection, focus); the backend
// mirrors them and reports the user's actions back through dialog_user_*, so a dialog
// procedure sees the same messages whichever backend plays the user.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/dialogs/backend_dialog.h"
#include "platform/internal.h"

namespace {

// Win32's notification code of a button click, in WM_COMMAND's high word.
constexpr WORD kButtonClicked = 0;
constexpr uint32_t kStaticTypeMask = 0x1F;
constexpr uint32_t kButtonTypeMask = 0x0F;

std::vector<std::unique_ptr<DialogRecord>> &open_dialogs() {
    static std::vector<std::unique_ptr<DialogRecord>> dialogs;
    return dialogs;
}

// MulDiv: the rounding Win32 uses to map dialog units to pixels.
int mul_div(int value, int numerator, int denominator) {
    long long product = (long long)value * numerator;
    long long half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

char mnemonic_of(const std::string &text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {  // "&&" is a literal ampersand
            ++i;
            continue;
        }
        return char(std::toupper((unsigned char)text[i + 1]));
    }
    return 0;
}

bool equals_ignoring_case(const char *a, const char *b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper((unsigned char)*a) != std::toupper((unsigned char)*b)) return false;
    return *a == *b;
}

ControlRecord control_from_template(const RcControl &c, int base_x, int base_y) {
    ControlRecord r;
    r.id = c.id;
    r.style = c.style;
    r.text = c.text ? c.text : "";
    r.x = mul_div(c.x, base_x, 4);
    r.y = mul_div(c.y, base_y, 8);
    r.cx = mul_div(c.cx, base_x, 4);
    r.cy = mul_div(c.cy, base_y, 8);
    r.tab_stop = (c.style & WS_TABSTOP) != 0;
    const char *cls = c.class_name ? c.class_name : "";
    if (equals_ignoring_case(cls, "EDIT")) {
        r.kind = ControlEdit;
        r.digits_only = (c.style & ES_NUMBER) != 0;
    } else if (equals_ignoring_case(cls, "COMBOBOX")) {
        // Only lists that cannot be typed in are offered; a CBS_DROPDOWN template gets the
        // same list, without its edit field.
        r.kind = ControlComboList;
        r.text.clear();
        // The template's height is the open list's; the closed box is one line of text.
        r.drop_height = r.cy;
        r.cy = base_y + 8;
    } else if (equals_ignoring_case(cls, "BUTTON")) {
        // Push buttons only; other button styles show as push buttons.
        r.kind = ControlButton;
        r.is_default = (c.style & kButtonTypeMask) == BS_DEFPUSHBUTTON;
    } else if ((c.style & kStaticTypeMask) == SS_BITMAP) {
        r.kind = ControlBitmap;
        r.text.clear();
        r.bitmap = c.text_ordinal >= 0 ? rc_find_bitmap(unsigned(c.text_ordinal)) : nullptr;
        // A bitmap static takes the size of its picture, as Win32's does.
        if (r.bitmap) {
            r.cx = r.bitmap->width;
            r.cy = r.bitmap->height;
        }
    } else {
        // STATIC text, and any class this layer does not know, shown as text.
        r.kind = ControlStatic;
    }
    if (r.kind == ControlStatic || r.kind == ControlButton) r.mnemonic = mnemonic_of(r.text);
    return r;
}

INT_PTR send_to_proc(DialogRecord *d, UINT message, WPARAM wparam, LPARAM lparam) {
    return d->proc(d->window, message, wparam, lparam);
}

void send_command(DialogRecord *d, int id) {
    send_to_proc(d, WM_COMMAND, MAKEWPARAM(WORD(id), kButtonClicked), 0);
}

int first_tab_stop(const DialogRecord *d) {
    for (size_t i = 0; i < d->controls.size(); ++i)
        if (d->controls[i].tab_stop) return int(i);
    return -1;
}

int next_tab_stop(const DialogRecord *d, int from) {
    int n = int(d->controls.size());
    for (int step = 1; step <= n; ++step) {
        int i = ((from < 0 ? -1 : from) + step) % n;
        if (d->controls[size_t(i)].tab_stop) return i;
    }
    return -1;
}

void set_focus(DialogRecord *d, int index) {
    if (index == d->focus) return;
    d->focus = index;
    dialog_backend_focus_changed(d);
}

ControlRecord *find_control(HWND dialog, int id, DialogRecord **out_dialog = nullptr) {
    DialogRecord *d = dialog_record(dialog);
    if (!d) return nullptr;
    int i = dialog_control_index(d, id);
    if (i < 0) return nullptr;
    if (out_dialog) *out_dialog = d;
    return &d->controls[size_t(i)];
}

void control_changed(DialogRecord *d, const ControlRecord *c) {
    dialog_backend_control_changed(d, int(c - d->controls.data()));
}

// What GetDlgItemTextA reads: a list's selected entry, otherwise the control's text.
const std::string &control_text(const ControlRecord &c) {
    static const std::string empty;
    if (c.kind == ControlComboList)
        return c.selection >= 0 ? c.items[size_t(c.selection)] : empty;
    return c.text;
}

// The dialog's window procedure: messages sent or dispatched to the dialog reach its
// dialog procedure, and what that leaves alone gets the dialog manager's defaults.
LRESULT CALLBACK dialog_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DialogRecord *d = dialog_record(window);
    if (!d) return 0;
    INT_PTR handled = send_to_proc(d, message, wparam, lparam);
    if (!handled && message == WM_CLOSE && !d->ended) send_command(d, IDCANCEL);
    return handled;
}

void drop_dialog(DialogRecord *d) {
    HWND window = d->window;
    if (window) {
        window->dialog = nullptr;
        window_record_destroy(window);
    }
    auto &open = open_dialogs();
    for (size_t i = 0; i < open.size(); ++i) {
        if (open[i].get() == d) {
            open.erase(open.begin() + long(i));
            return;
        }
    }
}

}  // namespace

DialogRecord *dialog_record(HWND dialog) {
    if (!dialog) return nullptr;
    for (auto &d : open_dialogs())
        if (d->window == dialog) return d.get();
    return nullptr;
}

int dialog_control_index(const DialogRecord *d, int id) {
    for (size_t i = 0; i < d->controls.size(); ++i)
        if (d->controls[i].id == id) return int(i);
    return -1;
}

std::string dialog_digits_only(const std::string &text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

void dialog_user_click(HWND dialog, int id) {
    DialogRecord *d = dialog_record(dialog);
    if (!d || d->ended) return;
    int i = dialog_control_index(d, id);
    if (i < 0 || d->controls[size_t(i)].kind != ControlButton) return;
    if (d->controls[size_t(i)].tab_stop) set_focus(d, i);
    send_command(d, id);
}

int dialog_enter_command(const DialogRecord *d) {
    // A focused push button takes Enter itself; otherwise the default button's id, or
    // IDOK when the template has no default button (Win32's DM_GETDEFID).
    if (d->focus >= 0 && d->controls[size_t(d->focus)].kind == ControlButton)
        return d->controls[size_t(d->focus)].id;
    int id = IDOK;
    for (const ControlRecord &c : d->controls)
        if (c.kind == ControlButton && c.is_default) id = c.id;
    return id;
}

void dialog_user_key(HWND dialog, int virtual_key) {
    DialogRecord *d = dialog_record(dialog);
    if (!d || d->ended) return;
    switch (virtual_key) {
    case VK_RETURN:
        send_command(d, dialog_enter_command(d));
        return;
    case VK_ESCAPE:
        // Sent whether or not the dialog has a Cancel button: the procedure decides.
        send_command(d, IDCANCEL);
        return;
    case VK_TAB:
        set_focus(d, next_tab_stop(d, d->focus));
        return;
    default:
        if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9'))
            dialog_user_mnemonic(dialog, char(virtual_key));
        return;
    }
}

DialogMnemonic dialog_mnemonic_control(const DialogRecord *d, char letter) {
    DialogMnemonic m;
    char want = char(std::toupper((unsigned char)letter));
    int n = int(d->controls.size());
    if (!want || n == 0) return m;
    // Search from after the focus, so a letter used twice moves between its owners.
    for (int step = 1; step <= n; ++step) {
        int i = (d->focus + step + n) % n;
        const ControlRecord &c = d->controls[size_t(i)];
        if (c.mnemonic != want) continue;
        if (c.kind == ControlButton) {
            m.index = i;
            m.click = true;
        } else {
            m.index = next_tab_stop(d, i);
        }
        return m;
    }
    return m;
}

bool dialog_user_mnemonic(HWND dialog, char letter) {
    DialogRecord *d = dialog_record(dialog);
    if (!d || d->ended) return false;
    DialogMnemonic m = dialog_mnemonic_control(d, letter);
    if (m.index < 0) return false;
    if (m.click)
        dialog_user_click(dialog, d->controls[size_t(m.index)].id);
    else
        set_focus(d, m.index);
    return true;
}

void dialog_user_edit(HWND dialog, int index, const std::string &text) {
    DialogRecord *d = dialog_record(dialog);
    if (!d || d->ended || index < 0 || index >= int(d->controls.size())) return;
    ControlRecord &c = d->controls[size_t(index)];
    if (c.kind != ControlEdit) return;
    c.text = c.digits_only ? dialog_digits_only(text) : text;
}

void dialog_user_select(HWND dialog, int index, int selection) {
    DialogRecord *d = dialog_record(dialog);
    if (!d || d->ended || index < 0 || index >= int(d->controls.size())) return;
    ControlRecord &c = d->controls[size_t(index)];
    if (c.kind != ControlComboList) return;
    c.selection = (selection >= 0 && selection < int(c.items.size())) ? selection : -1;
}

void dialog_user_focus(HWND dialog, int index) {
    DialogRecord *d = dialog_record(dialog);
    if (!d || index < -1 || index >= int(d->controls.size())) return;
    d->focus = index;  // the backend moved it already
}

void dialog_user_close(HWND dialog) {
    DialogRecord *d = dialog_record(dialog);
    if (!d || d->ended) return;
    // A procedure that leaves WM_CLOSE alone gets Cancel, as from Win32's default handling.
    dialog_window_proc(dialog, WM_CLOSE, 0, 0);
}

bool dialog_run_loop(bool (*done)(void *), void *context) {
    // GetMessageA's order and waiting, one turn at a time, so that the loop can stop as
    // soon as its condition holds after a backend's event dispatch.
    MSG msg;
    while (!done(context)) {
        if (!window_peek_message(&msg)) {
            if (!window_wait_event()) return false;
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The outer loop must see WM_QUIT too, so the program still ends.
            PostQuitMessage(int(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

bool dialog_modal_loop(DialogRecord *d) {
    return dialog_run_loop([](void *p) { return static_cast<DialogRecord *>(p)->ended; }, d);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR template_name, HWND owner, DLGPROC proc,
                               LPARAM init_param) {
    // Templates are found by number only; the program names none by string.
    if (!proc || !IS_INTRESOURCE(template_name)) return -1;
    unsigned id = LOWORD(template_name);
    const RcDialog *t = rc_find_dialog(id);
    if (!t) return -1;

    auto record = std::make_unique<DialogRecord>();
    DialogRecord *d = record.get();
    d->source = t;
    d->template_id = int(id);
    d->owner = owner;
    d->proc = proc;
    dialog_backend_base_units(t->font_name, t->font_size, &d->base_x, &d->base_y);
    d->width = mul_div(t->cx, d->base_x, 4);
    d->height = mul_div(t->cy, d->base_y, 8);
    for (int i = 0; i < t->control_count; ++i)
        d->controls.push_back(control_from_template(t->controls[i], d->base_x, d->base_y));

    HWND w = window_record_create(WindowDialog, owner);
    if (!w) return -1;
    d->window = w;
    w->proc = dialog_window_proc;
    w->title = t->caption ? t->caption : "";
    w->client_width = d->width;
    w->client_height = d->height;
    w->dialog = d;

    open_dialogs().push_back(std::move(record));
    if (!dialog_backend_create(d)) {
        drop_dialog(d);
        return -1;
    }

    // The first tab stop has the focus; WM_INITDIALOG's TRUE asks for exactly that, and
    // FALSE (the procedure placed it) changes nothing here, since no call moves the focus.
    d->focus = first_tab_stop(d);
    send_to_proc(d, WM_INITDIALOG, 0, init_param);
    if (!d->ended) {
        // The owner is disabled while the dialog is open, as Win32 does for a modal one.
        bool block_owner = owner && window_is_live(owner);
        if (block_owner) ++owner->modal_dialogs;
        w->visible = true;
        dialog_backend_run(d);
        if (block_owner && window_is_live(owner)) --owner->modal_dialogs;
    }
    w->visible = false;
    INT_PTR result = d->ended ? d->result : -1;
    dialog_backend_destroy(d);
    drop_dialog(d);
    return result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    DialogRecord *d = dialog_record(dialog);
    if (!d) return FALSE;
    if (!d->ended) {
        d->ended = true;
        d->result = result;
        dialog_backend_ended(d);
    }
    return TRUE;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam,
                                   LPARAM lparam) {
    DialogRecord *d = nullptr;
    ControlRecord *c = find_control(dialog, id, &d);
    if (!c || c->kind != ControlComboList) return 0;
    switch (message) {
    case CB_ADDSTRING: {
        const char *text = (const char *)lparam;
        if (!text) return CB_ERR;
        c->items.push_back(text);
        control_changed(d, c);
        return LRESULT(c->items.size() - 1);
    }
    case CB_SETCURSEL: {
        // An index out of range (and -1) clears the selection and reports CB_ERR.
        INT_PTR index = INT_PTR(wparam);
        c->selection = (index >= 0 && index < INT_PTR(c->items.size())) ? int(index) : -1;
        control_changed(d, c);
        return c->selection < 0 ? CB_ERR : c->selection;
    }
    case CB_GETCURSEL:
        return c->selection < 0 ? CB_ERR : c->selection;
    default:
        return 0;
    }
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    DialogRecord *d = nullptr;
    ControlRecord *c = find_control(dialog, id, &d);
    if (!c) return FALSE;
    // A list that cannot be typed in shows only its entries; its text does not change.
    if (c->kind == ControlComboList || c->kind == ControlBitmap) return TRUE;
    // Typing is filtered for ES_NUMBER; the program's own text is not, as in Win32.
    c->text = text ? text : "";
    if (c->kind != ControlEdit) c->mnemonic = mnemonic_of(c->text);
    control_changed(d, c);
    return TRUE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int buffer_max) {
    if (!buffer || buffer_max <= 0) return 0;
    buffer[0] = '\0';
    ControlRecord *c = find_control(dialog, id);
    if (!c) return 0;
    const std::string *text = &control_text(*c);
    size_t count = std::min(text->size(), size_t(buffer_max) - 1);
    std::memcpy(buffer, text->data(), count);
    buffer[count] = '\0';
    return UINT(count);
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    char text[16];
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", int(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL is_signed) {
    if (translated) *translated = FALSE;
    ControlRecord *c = find_control(dialog, id);
    if (!c) return 0;
    const char *text = control_text(*c).c_str();
    // Blanks around the number are allowed; anything else, an empty field or a value out of
    // range is not a number, and gives 0.
    const char *p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (is_signed && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (*p < '0' || *p > '9') return 0;
    unsigned long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + unsigned(*p - '0');
        if (value > 0xFFFFFFFFull) return 0;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return 0;
    if (is_signed) {
        if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return 0;
        if (negative) value = (~value + 1) & 0xFFFFFFFFull;
    }
    if (translated) *translated = TRUE;
    return UINT(value);
}
