// The program's resources as the resource translator emits them from its .rc script, and
// the lookups the layer's USER functions use. The program links exactly one definition of
// rc_resources (the translator's output), as a Windows program carries its resource section.
#pragma once

#include <cstdint>

enum RcMenuItemKind { RcMenuCommand, RcMenuSeparator, RcMenuPopup };

struct RcMenuItem {
    RcMenuItemKind kind;
    unsigned id;                   // commands only
    const char *text;              // commands and popups, with '&' mnemonics as written
    const RcMenuItem *children;    // popups only
    int child_count;
};

struct RcMenu {
    unsigned id;
    const RcMenuItem *items;       // the menu bar's popups
    int item_count;
};

struct RcControl {
    const char *class_name;        // "STATIC", "EDIT", "COMBOBOX" or "BUTTON", upper case
    const char *text;              // may be null (edits, combo boxes, ordinal texts)
    int text_ordinal;              // a numeric text such as a bitmap's id, or -1
    int id;
    uint32_t style;                // including the statement's implied styles
    uint32_t ex_style;
    int x, y, cx, cy;              // dialog units
};

struct RcDialog {
    unsigned id;
    int x, y, cx, cy;              // dialog units
    uint32_t style;
    uint32_t ex_style;
    const char *caption;
    const char *font_name;
    int font_size;                 // points
    const RcControl *controls;
    int control_count;
};

struct RcString {
    unsigned id;
    const char *text;
};

struct RcBitmap {
    unsigned id;
    int width, height;
    const uint32_t *pixels;        // 0x00RRGGBB, rows top to bottom
};

// One entry of an accelerator table, as Win32's ACCEL holds it: `flags` are FVIRTKEY (the
// key is a virtual-key code, else a character), FNOINVERT, FSHIFT, FCONTROL and FALT.
struct RcAccelerator {
    unsigned flags;
    unsigned key;
    unsigned command;
};

struct RcAcceleratorTable {
    unsigned id;
    const RcAccelerator *entries;  // in the script's order, which is the order keys match in
    int entry_count;
};

struct RcResources {
    const RcMenu *menus;
    int menu_count;
    const RcDialog *dialogs;
    int dialog_count;
    const RcString *strings;
    int string_count;
    const RcBitmap *bitmaps;
    int bitmap_count;
    const RcAcceleratorTable *accelerator_tables;
    int accelerator_table_count;
};

extern const RcResources rc_resources;

// Lookups by id; none when the program has no such resource.
const RcMenu *rc_find_menu(unsigned id);
const RcDialog *rc_find_dialog(unsigned id);
const char *rc_find_string(unsigned id);
const RcBitmap *rc_find_bitmap(unsigned id);
const RcAcceleratorTable *rc_find_accelerators(unsigned id);
