// The FLTK dialog backend: a modal Fl_Double_Window with real widgets at the record's pixel
// positions (the file chooser is beside it, in backend_fltk_chooser.cpp). The records stay the truth: a widget reports a
// change back at once (edits, list selections, focus), and what the dialog procedure must
// see (clicks, Enter, Esc, closing) is queued as input for the dialog's window, so the
// procedure runs from the modal loop's DispatchMessageA and never inside FLTK's event
// dispatch, the same as every window procedure of this layer.
//
// Keys are the dialog manager's: the window takes every shortcut itself (Enter, Esc,
// Alt+mnemonics) instead of letting FLTK's buttons match their own '&' letters, so a letter
// typed into a field never presses a button.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/backend.h"
#include "platform/dialogs/backend_dialog.h"
#include "platform/fltk/backend_fltk_dialog.h"
#include "platform/internal.h"

namespace {

// "MS Sans Serif" has no counterpart here. Helvetica (whatever face the host maps it to)
// is drawn at the size whose own average character width and height come closest to the
// Win32 font's base units at 96 dpi (6 x 13 at 8 points), and the dialog is laid out with
// the measured units, so the template's proportions hold for the face actually drawn.
constexpr Fl_Font kDialogFont = fltk_dialog_face;

struct FontChoice {
    int size = 0;
    int base_x = 0, base_y = 0;
};

void measure(int size, int *base_x, int *base_y) {
    fl_font(kDialogFont, size);
    // Win32's rule: the average width of the 52 letters, rounded, and the font's height.
    int letters = int(fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    *base_x = std::max(1, (letters / 26 + 1) / 2);
    *base_y = std::max(1, fl_height());
}

FontChoice choose_font(int want_x, int want_y) {
    FontChoice best;
    int best_error = -1;
    for (int size = 6; size <= 48; ++size) {
        FontChoice c;
        c.size = size;
        measure(size, &c.base_x, &c.base_y);
        int error = std::abs(c.base_x - want_x) * 2 + std::abs(c.base_y - want_y);
        if (best_error < 0 || error < best_error) {
            best = c;
            best_error = error;
        }
    }
    return best;
}

// The face for a template's font: 0 points is a template without a FONT statement, which
// Win32 shows in the system font (base units 8 x 16).
const FontChoice &dialog_font(int point_size) {
    static std::vector<std::pair<int, FontChoice>> cache;
    for (const auto &e : cache)
        if (e.first == point_size) return e.second;
    int want_x = 8, want_y = 16;
    if (point_size > 0) {
        want_x = (6 * point_size + 4) / 8;
        want_y = (13 * point_size + 4) / 8;
    }
    cache.emplace_back(point_size, choose_font(want_x, want_y));
    return cache.back().second;
}

// A static text that is one line high but a little too wide for its face here would wrap
// into a second line that its rectangle cuts off; a size or two smaller keeps it whole.
int fitting_size(const std::string &text, int width, int height, int size) {
    // The '&' that marks the mnemonic takes no room; "&&" shows one.
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    for (int s = size; s >= std::max(6, size - 2); --s) {
        fl_font(kDialogFont, s);
        int w = 0, h = 0;
        fl_measure(shown.c_str(), w, h, 0);
        if (w <= width || h * 2 <= height) return s;
    }
    return size;
}

// A static whose '&' letter is drawn underlined, as FLTK does for buttons, and whose text
// starts at its rectangle's edge like Win32's (FLTK's boxes inset a label by 3 pixels).
class LabelBox : public Fl_Box {
public:
    LabelBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) { set_flag(SHORTCUT_LABEL); }
    void draw() override {
        draw_box();
        draw_label(x(), y(), w(), h());
    }
};

// Lists show their entries as plain text: FLTK would read '&' as a mnemonic.
std::string menu_label(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

struct ControlWidgets {
    Fl_Widget *widget = nullptr;
    std::unique_ptr<Fl_RGB_Image> image;
    std::vector<unsigned char> image_bytes;
    std::vector<std::string> labels;     // lists: the entries as FLTK shows them
    std::vector<Fl_Menu_Item> items;     // lists: the menu, ending with an empty item
};

class DialogWindow;

struct FltkDialog {
    DialogWindow *window = nullptr;
    std::vector<ControlWidgets> controls;
    int font_size = 11;
};

FltkDialog *fltk_of(const DialogRecord *d) { return static_cast<FltkDialog *>(d->backend); }

// The widget's index among the dialog's controls, or -1 (the focus may be elsewhere).
int index_of(const DialogRecord *d, const Fl_Widget *w) {
    FltkDialog *f = fltk_of(d);
    if (!f || !w) return -1;
    for (size_t i = 0; i < f->controls.size(); ++i)
        if (f->controls[i].widget == w) return int(i);
    return -1;
}

void sync_focus(DialogRecord *d) { dialog_user_focus(d->window, index_of(d, Fl::focus())); }

// Moves the keyboard focus as Win32's dialog manager does: an edit that gets it from the
// keyboard has its whole text selected, so typing replaces it.
void focus_widget(DialogRecord *d, int index) {
    FltkDialog *f = fltk_of(d);
    if (!f || index < 0 || index >= int(f->controls.size())) return;
    Fl_Widget *w = f->controls[size_t(index)].widget;
    if (!w || !w->take_focus()) return;
    if (d->controls[size_t(index)].kind == ControlEdit) {
        Fl_Input *input = static_cast<Fl_Input *>(w);
        input->position(input->size(), 0);
    }
}

void queue_command(DialogRecord *d, int id) {
    window_input(d->window, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
}

class DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(HWND dialog, int w, int h, const char *caption)
        : Fl_Double_Window(w, h, caption), dialog_(dialog) {}

    int handle(int event) override {
        if (event == FL_KEYBOARD && step_list()) return 1;
        if (event != FL_SHORTCUT) return Fl_Double_Window::handle(event);
        DialogRecord *d = dialog_record(dialog_);
        if (!d || d->ended) return 1;
        sync_focus(d);
        int key = Fl::event_key();
        if (key == FL_Enter || key == FL_KP_Enter) {
            queue_command(d, dialog_enter_command(d));
            return 1;
        }
        if (key == FL_Escape) {
            queue_command(d, IDCANCEL);
            return 1;
        }
        const char *text = Fl::event_text();
        bool alt = Fl::event_state(FL_ALT) != 0;
        char letter = 0;
        if (key < 128 && std::isalnum(key)) letter = char(key);
        else if (text && text[0] && !text[1] && std::isalnum((unsigned char)text[0])) letter = text[0];
        // A plain letter is a mnemonic only where the focus takes no text, as in Win32.
        bool focus_takes_text = d->focus >= 0 && d->controls[size_t(d->focus)].kind != ControlButton;
        if (letter && (alt || !focus_takes_text)) {
            DialogMnemonic m = dialog_mnemonic_control(d, letter);
            if (m.index >= 0) {
                focus_widget(d, m.index);
                sync_focus(d);
                if (m.click) queue_command(d, d->controls[size_t(m.index)].id);
                return 1;
            }
        }
        return 0;
    }

private:
    // Up and Down on a closed list step through its entries, as in a Win32 drop-down list,
    // instead of moving the focus to the next field.
    bool step_list() {
        int key = Fl::event_key();
        if (key != FL_Up && key != FL_Down) return false;
        Fl_Choice *choice = dynamic_cast<Fl_Choice *>(Fl::focus());
        DialogRecord *d = dialog_record(dialog_);
        if (!choice || !d || index_of(d, choice) < 0) return false;
        int count = choice->size() - 1;  // without the terminating item
        if (count <= 0) return true;
        int v = choice->value();
        int next = key == FL_Up ? std::max(0, v - 1) : std::min(count - 1, v < 0 ? 0 : v + 1);
        if (next != v) {
            choice->value(next);
            choice->do_callback();
        }
        return true;
    }

    HWND dialog_;
};

// An edit that takes only digits from typing and pasting (ES_NUMBER).
class DigitsInput : public Fl_Input {
public:
    DigitsInput(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}

    int handle(int event) override {
        if (event == FL_KEYBOARD && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
            const char *text = Fl::event_text();
            int length = Fl::event_length();
            if (length > 0 && (unsigned char)text[0] >= ' ' && text[0] != 127) {
                std::string digits = dialog_digits_only(std::string(text, size_t(length)));
                if (digits.size() != size_t(length)) {
                    fl_beep();
                    return 1;
                }
            }
        }
        if (event == FL_PASTE) {
            std::string digits = dialog_digits_only(Fl::event_text() ? Fl::event_text() : "");
            replace(position(), mark(), digits.c_str(), int(digits.size()));
            return 1;
        }
        return Fl_Input::handle(event);
    }
};

void on_button(Fl_Widget *w, void *data) {
    HWND dialog = static_cast<HWND>(data);
    DialogRecord *d = dialog_record(dialog);
    if (!d || d->ended) return;
    int i = index_of(d, w);
    if (i >= 0) queue_command(d, d->controls[size_t(i)].id);
}

void on_edit(Fl_Widget *w, void *data) {
    HWND dialog = static_cast<HWND>(data);
    DialogRecord *d = dialog_record(dialog);
    if (!d) return;
    dialog_user_edit(dialog, index_of(d, w), static_cast<Fl_Input *>(w)->value());
}

void on_list(Fl_Widget *w, void *data) {
    HWND dialog = static_cast<HWND>(data);
    DialogRecord *d = dialog_record(dialog);
    if (!d) return;
    dialog_user_select(dialog, index_of(d, w), static_cast<Fl_Choice *>(w)->value());
}

void on_window(Fl_Widget *, void *data) {
    HWND dialog = static_cast<HWND>(data);
    DialogRecord *d = dialog_record(dialog);
    if (!d || d->ended) return;
    // FLTK calls a window's callback for Esc as well as for the frame's close button.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        queue_command(d, IDCANCEL);
    else
        window_input(dialog, WM_CLOSE, 0, 0);
}

void fill_list(ControlWidgets &cw, const ControlRecord &c, int font_size) {
    Fl_Choice *choice = static_cast<Fl_Choice *>(cw.widget);
    std::vector<std::string> labels;
    for (const std::string &item : c.items) labels.push_back(menu_label(item));
    std::vector<Fl_Menu_Item> items(labels.size() + 1);
    for (size_t i = 0; i < items.size(); ++i) {
        std::memset(&items[i], 0, sizeof items[i]);
        if (i < labels.size()) {
            items[i].text = labels[i].c_str();
            items[i].labelfont_ = kDialogFont;
            items[i].labelsize_ = font_size;
        }
    }
    // The widget reads the array in place: switch it over before the old one goes.
    choice->menu(items.data());
    cw.labels.swap(labels);
    cw.items.swap(items);
    choice->value(c.selection >= 0 && c.selection < int(c.items.size()) ? c.selection : -1);
    choice->redraw();
}

Fl_Widget *make_widget(HWND dialog, ControlWidgets &cw, const ControlRecord &c, int font_size) {
    Fl_Widget *w = nullptr;
    switch (c.kind) {
    case ControlStatic: {
        Fl_Box *box = new LabelBox(c.x, c.y, c.cx, c.cy);
        box->copy_label(c.text.c_str());
        // SS_LEFT: left and top, wrapped at the control's width and cut at its height, like
        // Win32's static text.
        box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
        box->labelfont(kDialogFont);
        box->labelsize(fitting_size(c.text, c.cx, c.cy, font_size));
        return box;
    }
    case ControlBitmap: {
        Fl_Box *box = new Fl_Box(c.x, c.y, c.cx, c.cy);
        if (c.bitmap && c.bitmap->width > 0 && c.bitmap->height > 0) {
            const RcBitmap *b = c.bitmap;
            cw.image_bytes.resize(size_t(b->width) * size_t(b->height) * 3);
            for (size_t i = 0; i < size_t(b->width) * size_t(b->height); ++i) {
                cw.image_bytes[i * 3] = (unsigned char)(b->pixels[i] >> 16);
                cw.image_bytes[i * 3 + 1] = (unsigned char)(b->pixels[i] >> 8);
                cw.image_bytes[i * 3 + 2] = (unsigned char)b->pixels[i];
            }
            cw.image = std::make_unique<Fl_RGB_Image>(cw.image_bytes.data(), b->width, b->height, 3);
            box->image(cw.image.get());
            box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
        }
        w = box;
        break;
    }
    case ControlEdit: {
        Fl_Input *input = c.digits_only ? new DigitsInput(c.x, c.y, c.cx, c.cy)
                                        : new Fl_Input(c.x, c.y, c.cx, c.cy);
        input->value(c.text.c_str());
        input->textfont(kDialogFont);
        input->textsize(font_size);
        input->when(FL_WHEN_CHANGED);
        input->callback(on_edit, dialog);
        w = input;
        break;
    }
    case ControlComboList: {
        Fl_Choice *choice = new Fl_Choice(c.x, c.y, c.cx, c.cy);
        choice->textfont(kDialogFont);
        choice->textsize(font_size);
        choice->down_box(FL_BORDER_BOX);
        choice->callback(on_list, dialog);
        choice->when(FL_WHEN_CHANGED);
        cw.widget = choice;
        fill_list(cw, c, font_size);
        w = choice;
        break;
    }
    case ControlButton: {
        Fl_Button *button = c.is_default ? new Fl_Return_Button(c.x, c.y, c.cx, c.cy)
                                         : new Fl_Button(c.x, c.y, c.cx, c.cy);
        button->copy_label(c.text.c_str());
        button->callback(on_button, dialog);
        w = button;
        break;
    }
    }
    w->labelfont(kDialogFont);
    w->labelsize(font_size);
    if (!c.tab_stop) w->clear_visible_focus();
    return w;
}

// Where the owner's client area starts on the screen, or none.
bool owner_origin(HWND owner, int *x, int *y) {
    if (!owner || !window_is_live(owner) || !owner->backend) return false;
    Fl_Window *w = static_cast<Fl_Window *>(owner->backend);
    if (owner->kind == WindowDialog) {
        *x = w->x();
        *y = w->y();
    } else {
        *x = w->x();
        *y = w->y() + window_menu_bar_height;
    }
    return true;
}

}  // namespace

int fltk_dialog_font_size(int point_size) { return dialog_font(point_size).size; }

// Win32 places a dialog at its template's position from the owner's client origin. With
// no owner it is centred on the screen; either way it stays on the screen.
void fltk_place_window(Fl_Window *w, HWND owner, int dx, int dy) {
    int x = 0, y = 0;
    if (owner_origin(owner, &x, &y)) {
        x += dx;
        y += dy;
    } else {
        x = (Fl::w() - w->w()) / 2;
        y = (Fl::h() - w->h()) / 2;
    }
    x = std::max(0, std::min(x, Fl::w() - w->w()));
    y = std::max(0, std::min(y, Fl::h() - w->h()));
    w->position(x, y);
}

void dialog_backend_base_units(const char *font_name, int point_size, int *base_x,
                               int *base_y) {
    fl_open_display();
    const FontChoice &f = dialog_font(font_name && point_size > 0 ? point_size : 0);
    *base_x = f.base_x;
    *base_y = f.base_y;
}

bool dialog_backend_create(DialogRecord *d) {
    auto f = std::make_unique<FltkDialog>();
    f->font_size =
        dialog_font(d->source->font_name && d->source->font_size > 0 ? d->source->font_size : 0)
            .size;
    f->window = new DialogWindow(d->window, d->width, d->height, d->window->title.c_str());
    f->window->copy_label(d->window->title.c_str());
    f->controls.resize(d->controls.size());
    d->backend = f.get();
    for (size_t i = 0; i < d->controls.size(); ++i) {
        ControlWidgets &cw = f->controls[i];
        cw.widget = make_widget(d->window, cw, d->controls[i], f->font_size);
    }
    f->window->end();
    f->window->set_modal();
    // Closing through the frame (where a window manager still offers it) is WM_CLOSE, which
    // the procedure decides about.
    f->window->callback(on_window, d->window);
    fltk_place_window(f->window, d->owner, int(std::lround(d->source->x * d->base_x / 4.0)),
                      int(std::lround(d->source->y * d->base_y / 8.0)));
    d->window->backend = f->window;
    f.release();
    return true;
}

namespace {

// A dialog without WS_SYSMENU has no close box. FLTK cannot say so, but window managers
// read the Motif hints: a frame with border and title, that can be moved and nothing more.
void drop_close_box(Fl_Window *w) {
    if (!fl_display || !w->shown()) return;
    struct {
        unsigned long flags, functions, decorations;
        long input_mode;
        unsigned long status;
    } hints = {1 | 2, 4, 2 | 8, 0, 0};  // functions | decorations; move; border | title
    Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, fl_xid(w), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&hints), 5);
}

}  // namespace

void dialog_backend_run(DialogRecord *d) {
    FltkDialog *f = fltk_of(d);
    f->window->show();
    if (!(d->source->style & WS_SYSMENU)) drop_close_box(f->window);
    dialog_backend_focus_changed(d);
    dialog_modal_loop(d);
    f->window->hide();
}

void dialog_backend_control_changed(DialogRecord *d, int index) {
    FltkDialog *f = fltk_of(d);
    if (!f || index < 0 || index >= int(f->controls.size())) return;
    const ControlRecord &c = d->controls[size_t(index)];
    ControlWidgets &cw = f->controls[size_t(index)];
    switch (c.kind) {
    case ControlStatic:
    case ControlButton:
        cw.widget->copy_label(c.text.c_str());
        cw.widget->redraw();
        break;
    case ControlEdit:
        static_cast<Fl_Input *>(cw.widget)->value(c.text.c_str());
        break;
    case ControlComboList:
        fill_list(cw, c, f->font_size);
        break;
    case ControlBitmap:
        break;
    }
}

void dialog_backend_focus_changed(DialogRecord *d) {
    FltkDialog *f = fltk_of(d);
    if (f && f->window->shown()) focus_widget(d, d->focus);
}

void dialog_backend_ended(DialogRecord *) {
    // The modal loop checks the record after every event; nothing to wake.
}

void dialog_backend_destroy(DialogRecord *d) {
    FltkDialog *f = fltk_of(d);
    if (!f) return;
    d->window->backend = nullptr;
    d->backend = nullptr;
    // Deleting the window deletes its widgets; the images and menus go with the record.
    delete f->window;
    delete f;
}
