// Menu bars built from the program's menu resources, and the calls that change them.
//
// A menu is a tree of MenuItemRecords copied from the resource table, so the program can
// change ids, texts and states without touching the read-only table. Every change ends
// with backend_menu_changed, after which the backend shows the record as it now is.
// Commands are addressed by their current id, searched depth first in display order, as
// Win32 does: after an id changes, the old id no longer names the item.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/backend.h"
#include "platform/user/resource_tables.h"
#include "platform/win32.h"

namespace {

// MF_BYPOSITION is not part of the program's subset; EnableMenuItem, CheckMenuItem and
// GetMenuState still honour it for the menu bar's own popups.
constexpr UINT menu_by_position = 0x0400;

std::vector<std::unique_ptr<MenuRecord>> &live_menus() {
    static std::vector<std::unique_ptr<MenuRecord>> menus;
    return menus;
}

bool copy_items(const RcMenuItem *items, int count, std::vector<MenuItemRecord> *out) {
    if (count < 0 || (count > 0 && !items)) return false;
    out->reserve(size_t(count));
    for (int i = 0; i < count; i++) {
        const RcMenuItem &src = items[i];
        MenuItemRecord item;
        item.kind = src.kind;
        item.id = src.kind == RcMenuCommand ? src.id : 0;
        if (src.kind != RcMenuSeparator && src.text) item.text = src.text;
        if (src.kind == RcMenuPopup && !copy_items(src.children, src.child_count, &item.children))
            return false;
        out->push_back(std::move(item));
    }
    return true;
}

MenuItemRecord *find_in(std::vector<MenuItemRecord> &items, UINT id) {
    for (MenuItemRecord &item : items) {
        if (item.kind == RcMenuCommand && item.id == id) return &item;
        if (item.kind == RcMenuPopup) {
            MenuItemRecord *found = find_in(item.children, id);
            if (found) return found;
        }
    }
    return nullptr;
}

void changed(HMENU menu) {
    if (menu->window && window_is_live(menu->window)) backend_menu_changed(menu->window);
}

}  // namespace

HMENU menu_create(unsigned id) {
    const RcMenu *source = rc_find_menu(id);
    if (!source) return nullptr;
    std::unique_ptr<MenuRecord> menu(new (std::nothrow) MenuRecord);
    if (!menu || !copy_items(source->items, source->item_count, &menu->items)) return nullptr;
    HMENU h = menu.get();
    live_menus().push_back(std::move(menu));
    return h;
}

void menu_free(HMENU menu) {
    std::vector<std::unique_ptr<MenuRecord>> &menus = live_menus();
    for (size_t i = 0; i < menus.size(); i++) {
        if (menus[i].get() == menu) {
            menus.erase(menus.begin() + long(i));
            return;
        }
    }
}

void menu_attach(HMENU menu, HWND window) {
    if (menu_is_live(menu)) menu->window = window;
}

bool menu_is_live(HMENU menu) {
    if (!menu) return false;
    for (const std::unique_ptr<MenuRecord> &m : live_menus())
        if (m.get() == menu) return true;
    return false;
}

MenuItemRecord *menu_find_command(HMENU menu, UINT id) {
    if (!menu_is_live(menu)) return nullptr;
    return find_in(menu->items, id);
}

void menu_reset() { live_menus().clear(); }

HMENU WINAPI GetMenu(HWND window) {
    if (!window_is_live(window)) return nullptr;
    return window->menu;
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT id, UINT enable) {
    if (!menu_is_live(menu)) return -1;
    MenuItemRecord *item = nullptr;
    if (enable & menu_by_position) {
        if (id < menu->items.size()) item = &menu->items[id];
    } else {
        item = find_in(menu->items, id);
    }
    if (!item) return -1;
    BOOL previous = item->grayed ? BOOL(MF_GRAYED) : BOOL(MF_ENABLED);
    bool grayed = (enable & (MF_GRAYED | MF_DISABLED)) != 0;
    if (item->grayed != grayed) {
        item->grayed = grayed;
        changed(menu);
    }
    return previous;
}

BOOL WINAPI SetMenuItemInfoA(HMENU menu, UINT item_ref, BOOL by_position,
                             LPCMENUITEMINFOA info) {
    // Programs written for older Windows pass the record without its last field.
    if (!menu_is_live(menu) || !info || info->cbSize < offsetof(MENUITEMINFOA, hbmpItem))
        return FALSE;
    MenuItemRecord *item = nullptr;
    if (by_position) {
        if (item_ref < menu->items.size()) item = &menu->items[item_ref];
    } else {
        item = find_in(menu->items, item_ref);
    }
    if (!item) return FALSE;

    // Check every requested change before making any, so a refused call changes nothing.
    bool set_text = (info->fMask & MIIM_STRING) != 0;
    if (info->fMask & MIIM_TYPE) {
        // Only text items exist here; separators and owner-drawn types are not supported.
        if (info->fType != MFT_STRING) return FALSE;
        set_text = true;
    }
    if (set_text && (!info->dwTypeData || item->kind == RcMenuSeparator)) return FALSE;
    if ((info->fMask & MIIM_ID) && item->kind != RcMenuCommand) return FALSE;

    if (info->fMask & MIIM_ID) item->id = info->wID;
    if (set_text) item->text = info->dwTypeData;
    if (info->fMask & MIIM_STATE) {
        item->grayed = (info->fState & (MF_GRAYED | MF_DISABLED)) != 0;
        item->checked = (info->fState & MFS_CHECKED) != 0;
    }
    changed(menu);
    return TRUE;
}

DWORD WINAPI CheckMenuItem(HMENU menu, UINT id, UINT check) {
    if (!menu_is_live(menu)) return DWORD(-1);
    MenuItemRecord *item = nullptr;
    if (check & menu_by_position) {
        if (id < menu->items.size()) item = &menu->items[id];
    } else {
        item = find_in(menu->items, id);
    }
    if (!item || item->kind == RcMenuSeparator) return DWORD(-1);
    DWORD previous = item->checked ? DWORD(MF_CHECKED) : DWORD(MF_UNCHECKED);
    bool checked = (check & MF_CHECKED) != 0;
    if (item->checked != checked) {
        item->checked = checked;
        changed(menu);
    }
    return previous;
}

UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags) {
    if (!menu_is_live(menu)) return UINT(-1);
    MenuItemRecord *item = nullptr;
    if (flags & menu_by_position) {
        if (id < menu->items.size()) item = &menu->items[id];
    } else {
        item = find_in(menu->items, id);
    }
    if (!item) return UINT(-1);
    // Only the greyed and checked states are kept; defaults and the like do not exist here.
    return (item->grayed ? UINT(MF_GRAYED) : UINT(MF_ENABLED)) |
           (item->checked ? UINT(MF_CHECKED) : UINT(MF_UNCHECKED));
}
