// vank_rc: the build-time translator from a resource script (.rc) to the C++ tables of
// platform/user/resource_tables.h. It reads the subset of the script language that a small
// Win32 program uses: the preprocessor's #include / #define / #ifdef family, MENU,
// STRINGTABLE, DIALOG(EX) with the common control statements, BITMAP and ACCELERATORS.
// ICON and VERSIONINFO are read and checked but not emitted: on these hosts the desktop
// takes a program's icon from its icon theme and its version from the package.
//
// Every failure is reported as one "file:line: message" text and nothing is produced, so
// a faulty script stops the build where it is wrong instead of surprising the program at
// run time. Named (non-numeric) resources are not supported: the tables key by number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/resource_tables.h"

// --- The translated script, owning its texts ----------------------------------------

struct RcScriptMenuItem {
    RcMenuItemKind kind = RcMenuCommand;
    unsigned id = 0;                          // commands only
    std::string text;                         // commands and popups
    std::vector<RcScriptMenuItem> children;   // popups only
};

struct RcScriptMenu {
    unsigned id = 0;
    std::vector<RcScriptMenuItem> items;
};

struct RcScriptControl {
    std::string class_name;   // "STATIC", "EDIT", "COMBOBOX" or "BUTTON"
    bool has_text = false;    // false: no text (edits, combo boxes) or an ordinal
    std::string text;
    int text_ordinal = -1;    // CONTROL 3841, ...: the number given as text, else -1
    int id = 0;
    uint32_t style = 0;       // with the statement's implied styles
    uint32_t ex_style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct RcScriptDialog {
    unsigned id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0;       // final: STYLE (or the default), plus WS_CAPTION / DS_SETFONT
    uint32_t ex_style = 0;
    bool has_caption = false;
    std::string caption;
    bool has_font = false;
    std::string font_name;
    int font_size = 0;
    std::vector<RcScriptControl> controls;
};

struct RcScriptString {
    unsigned id = 0;
    std::string text;
};

struct RcScriptBitmap {
    unsigned id = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom
};

struct RcScriptAccelerator {
    unsigned flags = 0;   // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT (Win32's values)
    unsigned key = 0;     // a virtual-key code with FVIRTKEY, else a character code
    unsigned command = 0;
};

struct RcScriptAcceleratorTable {
    unsigned id = 0;
    std::vector<RcScriptAccelerator> entries;  // in the script's order
};

// Kept so that tests can see what the script says; the tables have no room for them.
struct RcScriptIcon {
    unsigned id = 0;
    std::string file;  // as the script names it; not opened
};

struct RcScriptVersionValue {
    std::string block;               // the enclosing BLOCK names, "StringFileInfo/040904B0"
    std::string name;
    std::vector<std::string> items;  // strings as written, numbers in decimal
};

struct RcScriptVersion {
    unsigned id = 0;
    unsigned file_version[4] = {};     // FILEVERSION a, b, c, d (missing parts are 0)
    unsigned product_version[4] = {};  // PRODUCTVERSION
    std::vector<RcScriptVersionValue> values;
};

// Where a resource was defined, for "already defined" and require messages.
struct RcLocation {
    std::string file;
    int line = 0;
};

struct RcScript {
    std::vector<RcScriptMenu> menus;
    std::vector<RcScriptDialog> dialogs;
    std::vector<RcScriptString> strings;
    std::vector<RcScriptBitmap> bitmaps;
    std::vector<RcScriptAcceleratorTable> accelerator_tables;
    std::vector<RcScriptIcon> icons;
    std::vector<RcScriptVersion> versions;
    // The macros known at the end of the script (built-ins and #defines) with their
    // values, where they evaluate to a number; lets a --require list name ids.
    std::vector<std::pair<std::string, long long>> numeric_macros;
    RcLocation end;  // the last line of the main script
};

// --- Translating ---------------------------------------------------------------------

struct RcOptions {
    std::vector<std::string> include_dirs;  // searched after the including file's folder
};

// Reads and translates the script at `path`. On failure returns false, sets *error to
// "file:line: message" and leaves *script in an unspecified state.
bool rc_translate_file(const std::string &path, const RcOptions &options, RcScript *script,
                       std::string *error);

// The same on a script held in memory; `name` is the file name used in messages and the
// folder relative to which quoted #includes and bitmap files are found.
bool rc_translate_text(const std::string &name, const std::string &text,
                       const RcOptions &options, RcScript *script, std::string *error);

// The numeric value of a constant of the built-in <windows.h> (WS_POPUP, IDOK, ...).
// Returns false for a name the table does not have.
bool rc_builtin_constant(const std::string &name, long long *value);
// The table by index (0 .. rc_builtin_count() - 1), for seeding a macro table.
int rc_builtin_count();
const char *rc_builtin_name(int index);

// --- Required resources ----------------------------------------------------------------

enum RcKind { RcKindMenu, RcKindDialog, RcKindString, RcKindBitmap, RcKindAccelerators };

struct RcRequirement {
    RcKind kind;
    std::string list;  // "256", "768-770", "1-12,16,17" or macro names such as "IDD_ABOUT"
};

// Checks that the script defines every required resource. On failure returns false with
// "file:line: message" at the script's last line (the place a missing resource belongs);
// an unknown name or a malformed list is reported as an error of the list itself.
bool rc_check_required(const RcScript &script, const std::vector<RcRequirement> &required,
                       std::string *error);

// --- Reading bitmaps and writing the tables --------------------------------------------

// Decodes a Windows BMP file (1, 4 and 8 bits with a palette, 24 and 32 bits; no
// compression; bottom-up or top-down rows). On failure returns false with a message
// (without location) in *error.
bool rc_decode_bmp(const std::vector<unsigned char> &bytes, RcScriptBitmap *bitmap,
                   std::string *error);

// The C++ source that defines rc_resources for `script`; every table sorted by id.
// `source_name` only appears in the leading comment.
std::string rc_emit_source(const RcScript &script, const std::string &source_name);
