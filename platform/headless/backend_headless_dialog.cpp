// The headless twin of the dialog backend: no widgets; a test's handler plays the user
// through the same Win32 calls the dialog procedure uses, and a test's chooser function
// stands in for the file chooser. Font metrics are fixed at Win32's classic values at 96
// dpi ("MS Sans Serif" 8 has base units 6 x 13), so positions are the same on every host.
#include "platform/dialogs/backend_dialog.h"
#include "platform/headless/headless.h"
#include "platform/internal.h"

namespace {

HeadlessDialogHandler &dialog_handler() {
    static HeadlessDialogHandler handler;
    return handler;
}

HeadlessFileChooser &file_chooser() {
    static HeadlessFileChooser chooser;
    return chooser;
}

bool g_chooser_saves = false;  // the chooser now asked is GetSaveFileNameA's

const char *class_name_of(ControlKind kind) {
    switch (kind) {
    case ControlEdit: return "EDIT";
    case ControlComboList: return "COMBOBOX";
    case ControlButton: return "BUTTON";
    case ControlStatic:
    case ControlBitmap: break;
    }
    return "STATIC";
}

}  // namespace

void headless_dialog_reset() {
    dialog_handler() = nullptr;
    file_chooser() = nullptr;
}

void dialog_backend_base_units(const char *font_name, int point_size, int *base_x,
                               int *base_y) {
    if (!font_name || point_size <= 0) {
        // The system font of a template without a FONT statement.
        *base_x = 8;
        *base_y = 16;
        return;
    }
    // 6 x 13 at 8 points, in proportion for other sizes.
    *base_x = (6 * point_size + 4) / 8;
    *base_y = (13 * point_size + 4) / 8;
}

bool dialog_backend_create(DialogRecord *) { return true; }

void dialog_backend_run(DialogRecord *d) {
    HWND dialog = d->window;
    if (dialog_handler()) {
        // A copy: the handler may install another one for a nested dialog.
        HeadlessDialogHandler handler = dialog_handler();
        handler(dialog, d->template_id);
    }
    if (!d->ended) dialog_user_close(dialog);
    // A procedure that refuses even to close would leave a real user stuck; a test must not
    // hang, so the dialog ends here as if it had failed.
    if (!d->ended) EndDialog(dialog, -1);
}

void dialog_backend_control_changed(DialogRecord *, int) {}
void dialog_backend_focus_changed(DialogRecord *) {}
void dialog_backend_ended(DialogRecord *) {}
void dialog_backend_destroy(DialogRecord *) {}

void headless_set_dialog_handler(HeadlessDialogHandler handler) {
    dialog_handler() = std::move(handler);
}

void headless_dialog_click(HWND dialog, int id) { dialog_user_click(dialog, id); }

void headless_dialog_key(HWND dialog, int virtual_key) { dialog_user_key(dialog, virtual_key); }

void headless_dialog_type(HWND dialog, int id, const char *text) {
    DialogRecord *d = dialog_record(dialog);
    if (!d) return;
    int index = dialog_control_index(d, id);
    if (index < 0) return;
    dialog_user_focus(dialog, index);
    dialog_user_edit(dialog, index, text ? text : "");
}

std::vector<std::string> headless_combo_items(HWND dialog, int id) {
    DialogRecord *d = dialog_record(dialog);
    if (!d) return {};
    int index = dialog_control_index(d, id);
    if (index < 0) return {};
    return d->controls[size_t(index)].items;
}

bool headless_dialog_ended(HWND dialog, INT_PTR *result) {
    DialogRecord *d = dialog_record(dialog);
    if (!d) return true;
    if (d->ended && result) *result = d->result;
    return d->ended;
}

HeadlessDialogInfo headless_dialog_info(HWND dialog) {
    HeadlessDialogInfo info;
    DialogRecord *d = dialog_record(dialog);
    if (!d) return info;
    info.caption = d->window->title;
    info.width = d->width;
    info.height = d->height;
    info.base_x = d->base_x;
    info.base_y = d->base_y;
    for (size_t i = 0; i < d->controls.size(); ++i) {
        const ControlRecord &c = d->controls[i];
        HeadlessControl h;
        h.id = c.id;
        h.class_name = class_name_of(c.kind);
        h.text = c.kind == ControlComboList
                     ? (c.selection >= 0 ? c.items[size_t(c.selection)] : std::string())
                     : c.text;
        h.x = c.x;
        h.y = c.y;
        h.cx = c.cx;
        h.cy = c.cy;
        h.tab_stop = c.tab_stop;
        h.focused = int(i) == d->focus;
        h.is_default = c.is_default;
        h.is_bitmap = c.bitmap != nullptr;
        info.controls.push_back(h);
    }
    return info;
}

// --- file chooser ------------------------------------------------------------------------

void headless_set_file_chooser(HeadlessFileChooser chooser) {
    file_chooser() = std::move(chooser);
}

std::optional<std::string> commdlg_backend_choose(const OPENFILENAMEA *settings,
                                                  const std::string &initial_name,
                                                  const std::vector<std::string> &,
                                                  DWORD *, bool saving) {
    if (!file_chooser()) return std::nullopt;
    HeadlessFileChooser chooser = file_chooser();
    // The test sees the name the chooser opens with in lpstrFile, as a user sees it in the
    // field: the caller's, or after a question answered No the name chosen before.
    std::vector<char> field(initial_name.begin(), initial_name.end());
    field.push_back('\0');
    OPENFILENAMEA shown = *settings;
    shown.lpstrFile = field.data();
    g_chooser_saves = saving;
    std::optional<std::string> chosen = chooser(&shown);
    g_chooser_saves = false;
    return chosen;
}

bool headless_chooser_saves() { return g_chooser_saves; }

bool commdlg_backend_refused(const OPENFILENAMEA *, const std::string &) { return false; }
