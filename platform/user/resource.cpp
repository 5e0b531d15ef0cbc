// The program's resources on this host: the tables vank_rc made from the script (linked in
// as rc_resources) and the USER calls that read them. The tables are small (a menu, three
// dialogs, a dozen strings, an accelerator table), so the lookups scan them.
#include "platform/user/resource_tables.h"
#include "platform/win32.h"

namespace {

template <typename T>
const T *find_by_id(const T *items, int count, unsigned id) {
    for (int i = 0; i < count; ++i)
        if (items[i].id == id) return &items[i];
    return nullptr;
}

}  // namespace

const RcMenu *rc_find_menu(unsigned id) {
    return find_by_id(rc_resources.menus, rc_resources.menu_count, id);
}

const RcDialog *rc_find_dialog(unsigned id) {
    return find_by_id(rc_resources.dialogs, rc_resources.dialog_count, id);
}

const char *rc_find_string(unsigned id) {
    const RcString *s = find_by_id(rc_resources.strings, rc_resources.string_count, id);
    return s ? s->text : nullptr;
}

const RcBitmap *rc_find_bitmap(unsigned id) {
    return find_by_id(rc_resources.bitmaps, rc_resources.bitmap_count, id);
}

const RcAcceleratorTable *rc_find_accelerators(unsigned id) {
    return find_by_id(rc_resources.accelerator_tables, rc_resources.accelerator_table_count, id);
}

// As in Win32: copies at most buffer_max - 1 characters and always terminates; returns the
// number copied, 0 (with an empty buffer) for a string the program does not have. A
// missing or zero-sized buffer receives nothing.
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_max) {
    (void)instance;  // one program, one resource table
    if (!buffer || buffer_max <= 0) return 0;
    const char *text = rc_find_string(id);
    int n = 0;
    if (text) {
        while (n < buffer_max - 1 && text[n] != '\0') {
            buffer[n] = text[n];
            ++n;
        }
    }
    buffer[n] = '\0';
    return n;
}
