// Accelerator tables from the program's resources, and the translation of a key message
// into the command its table names.
//
// TranslateAcceleratorA follows Win32: the first entry that matches the key decides; a
// virtual key matches only with exactly its Shift, Ctrl and Alt held (as of the message,
// GetKeyState), a character on WM_CHAR / WM_SYSCHAR with its Alt. A command that names an
// item of the window's menu is not sent while that item is greyed, the window is disabled
// (a modal dialog is up) or the mouse is captured (a drag is on); the key still counts as
// translated, so it reaches nothing else. A command that no menu item has is always sent.
#include <memory>
#include <new>
#include <vector>

#include "platform/backend.h"
#include "platform/user/resource_tables.h"
#include "platform/win32.h"

// A loaded table; the handle the program holds. Tables live as long as the program, as
// resources do on Win32, so a handle never dangles.
struct AcceleratorRecord {
    const RcAcceleratorTable *table;
};

namespace {

std::vector<std::unique_ptr<AcceleratorRecord>> &loaded() {
    static std::vector<std::unique_ptr<AcceleratorRecord>> records;
    return records;
}

const RcAcceleratorTable *table_of(HACCEL handle) {
    for (const std::unique_ptr<AcceleratorRecord> &r : loaded())
        if (r.get() == handle) return r->table;
    return nullptr;
}

bool held(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

bool matches(const RcAccelerator &a, const MSG &msg) {
    bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    if (a.flags & FVIRTKEY) {
        if (!key || a.key != msg.wParam) return false;
        unsigned now = (held(VK_SHIFT) ? FSHIFT : 0u) | (held(VK_CONTROL) ? FCONTROL : 0u) |
                       (held(VK_MENU) ? FALT : 0u);
        return now == (a.flags & (FSHIFT | FCONTROL | FALT));
    }
    if (key || a.key != (msg.wParam & 0xFF)) return false;
    bool alt = (DWORD(msg.lParam) & (1u << 29)) != 0;
    return alt == ((a.flags & FALT) != 0);
}

bool command_allowed(HWND window, UINT command) {
    MenuItemRecord *item = menu_find_command(window->menu, command);
    if (!item) return true;
    return !item->grayed && window->modal_dialogs == 0 && GetCapture() == nullptr;
}

}  // namespace

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
    (void)instance;  // one program, one resource table
    // Tables are found by number only, as the program names them.
    if (!name || !IS_INTRESOURCE(name)) return nullptr;
    const RcAcceleratorTable *table = rc_find_accelerators(LOWORD(name));
    if (!table) return nullptr;
    for (const std::unique_ptr<AcceleratorRecord> &r : loaded())
        if (r->table == table) return r.get();
    std::unique_ptr<AcceleratorRecord> record(new (std::nothrow) AcceleratorRecord{table});
    if (!record) return nullptr;
    loaded().push_back(std::move(record));
    return loaded().back().get();
}

int WINAPI TranslateAcceleratorA(HWND window, HACCEL handle, LPMSG msg) {
    const RcAcceleratorTable *table = table_of(handle);
    if (!table || !msg || !window_is_live(window)) return 0;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
    for (int i = 0; i < table->entry_count; ++i) {
        const RcAccelerator &a = table->entries[i];
        if (!matches(a, *msg)) continue;
        // High word 1: the command comes from an accelerator, not from a menu or control.
        if (command_allowed(window, a.command))
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(a.command, 1), 0);
        return 1;
    }
    return 0;
}
