// The constants a resource script takes from <windows.h>. Values are Win32's published
// ones; the test checks them against platform/win32.h, which the program compiles with.
// The list holds the style, id, version and language names that dialog, menu and version
// scripts use; a script that needs another one gets "unknown identifier" and can #define it.
#include <cstring>

#include "platform/rc/rc_script.h"

namespace {

// Keeps a table from constant names to numbers and serves it in two ways. rc_builtin_constant
// walks the array from the front to find one name, while rc_builtin_count and rc_builtin_name let
// a caller step through the names by index. The preprocessor combines them when a script includes
// a system header: for each index it takes the name, then looks up that name's value and defines a
// macro from it. The table is constant and its length is worked out from the array itself, so a
// new row reaches both paths without any other change, and the functions can be called in any
// order.
struct BuiltinConstant {
    // A string literal, so the pointer stays valid for the whole run. The spelling is what a
    // script must write, since the lookup does not fold case.
    const char *name;
    // Wider than 32 bits on purpose: WS_POPUP has to stay the positive number 2147483648 while
    // IDC_STATIC stays -1. The preprocessor tests the sign to decide how to write the macro, so a
    // value stored as a negative 32-bit number would come out as a parenthesised minus expression.
    long long value;
};

// Several names may share a value, as WS_GROUP and WS_MINIMIZEBOX do with 0x00020000, because the
// meaning depends on the window that carries the bit. Names, though, have to be unique: the lookup
// stops at the first match, so a second row with the same name would have no effect. Combined
// styles are stored already joined and must be kept in step with their parts; WS_POPUPWINDOW, for
// example, is 0x80000000 | 0x00800000 | 0x00080000 = 0x80880000, that is WS_POPUP, WS_BORDER and
// WS_SYSMENU.
const BuiltinConstant kBuiltins[] = {
    // Window styles
    {"WS_OVERLAPPED", 0x00000000LL},
    {"WS_TILED", 0x00000000LL},
    {"WS_POPUP", 0x80000000LL},
    {"WS_CHILD", 0x40000000LL},
    {"WS_CHILDWINDOW", 0x40000000LL},
    {"WS_MINIMIZE", 0x20000000LL},
    {"WS_ICONIC", 0x20000000LL},
    {"WS_VISIBLE", 0x10000000LL},
    {"WS_DISABLED", 0x08000000LL},
    {"WS_CLIPSIBLINGS", 0x04000000LL},
    {"WS_CLIPCHILDREN", 0x02000000LL},
    {"WS_MAXIMIZE", 0x01000000LL},
    {"WS_CAPTION", 0x00C00000LL},
    {"WS_BORDER", 0x00800000LL},
    {"WS_DLGFRAME", 0x00400000LL},
    {"WS_VSCROLL", 0x00200000LL},
    {"WS_HSCROLL", 0x00100000LL},
    {"WS_SYSMENU", 0x00080000LL},
    {"WS_THICKFRAME", 0x00040000LL},
    {"WS_SIZEBOX", 0x00040000LL},
    {"WS_GROUP", 0x00020000LL},
    {"WS_TABSTOP", 0x00010000LL},
    {"WS_MINIMIZEBOX", 0x00020000LL},
    {"WS_MAXIMIZEBOX", 0x00010000LL},
    {"WS_OVERLAPPEDWINDOW", 0x00CF0000LL},
    {"WS_TILEDWINDOW", 0x00CF0000LL},
    {"WS_POPUPWINDOW", 0x80880000LL},
    // Extended window styles
    {"WS_EX_DLGMODALFRAME", 0x00000001LL},
    {"WS_EX_NOPARENTNOTIFY", 0x00000004LL},
    {"WS_EX_TOPMOST", 0x00000008LL},
    {"WS_EX_ACCEPTFILES", 0x00000010LL},
    {"WS_EX_TRANSPARENT", 0x00000020LL},
    {"WS_EX_TOOLWINDOW", 0x00000080LL},
    {"WS_EX_WINDOWEDGE", 0x00000100LL},
    {"WS_EX_CLIENTEDGE", 0x00000200LL},
    {"WS_EX_CONTEXTHELP", 0x00000400LL},
    {"WS_EX_CONTROLPARENT", 0x00010000LL},
    {"WS_EX_STATICEDGE", 0x00020000LL},
    {"WS_EX_APPWINDOW", 0x00040000LL},
    // Dialog styles
    {"DS_ABSALIGN", 0x01LL},
    {"DS_SYSMODAL", 0x02LL},
    {"DS_LOCALEDIT", 0x20LL},
    {"DS_SETFONT", 0x40LL},
    {"DS_MODALFRAME", 0x80LL},
    {"DS_NOIDLEMSG", 0x100LL},
    {"DS_SETFOREGROUND", 0x200LL},
    {"DS_3DLOOK", 0x0004LL},
    {"DS_FIXEDSYS", 0x0008LL},
    {"DS_NOFAILCREATE", 0x0010LL},
    {"DS_CONTROL", 0x0400LL},
    {"DS_CENTER", 0x0800LL},
    {"DS_CENTERMOUSE", 0x1000LL},
    {"DS_CONTEXTHELP", 0x2000LL},
    {"DS_SHELLFONT", 0x0048LL},
    // Edit control styles
    {"ES_LEFT", 0x0000LL},
    {"ES_CENTER", 0x0001LL},
    {"ES_RIGHT", 0x0002LL},
    {"ES_MULTILINE", 0x0004LL},
    {"ES_UPPERCASE", 0x0008LL},
    {"ES_LOWERCASE", 0x0010LL},
    {"ES_PASSWORD", 0x0020LL},
    {"ES_AUTOVSCROLL", 0x0040LL},
    {"ES_AUTOHSCROLL", 0x0080LL},
    {"ES_NOHIDESEL", 0x0100LL},
    {"ES_OEMCONVERT", 0x0400LL},
    {"ES_READONLY", 0x0800LL},
    {"ES_WANTRETURN", 0x1000LL},
    {"ES_NUMBER", 0x2000LL},
    // Combo box styles
    {"CBS_SIMPLE", 0x0001LL},
    {"CBS_DROPDOWN", 0x0002LL},
    {"CBS_DROPDOWNLIST", 0x0003LL},
    {"CBS_OWNERDRAWFIXED", 0x0010LL},
    {"CBS_OWNERDRAWVARIABLE", 0x0020LL},
    {"CBS_AUTOHSCROLL", 0x0040LL},
    {"CBS_OEMCONVERT", 0x0080LL},
    {"CBS_SORT", 0x0100LL},
    {"CBS_HASSTRINGS", 0x0200LL},
    {"CBS_NOINTEGRALHEIGHT", 0x0400LL},
    {"CBS_DISABLENOSCROLL", 0x0800LL},
    {"CBS_UPPERCASE", 0x2000LL},
    {"CBS_LOWERCASE", 0x4000LL},
    // Static control styles
    {"SS_LEFT", 0x00000000LL},
    {"SS_CENTER", 0x00000001LL},
    {"SS_RIGHT", 0x00000002LL},
    {"SS_ICON", 0x00000003LL},
    {"SS_BLACKRECT", 0x00000004LL},
    {"SS_GRAYRECT", 0x00000005LL},
    {"SS_WHITERECT", 0x00000006LL},
    {"SS_BLACKFRAME", 0x00000007LL},
    {"SS_GRAYFRAME", 0x00000008LL},
    {"SS_WHITEFRAME", 0x00000009LL},
    {"SS_SIMPLE", 0x0000000BLL},
    {"SS_LEFTNOWORDWRAP", 0x0000000CLL},
    {"SS_BITMAP", 0x0000000ELL},
    {"SS_ETCHEDHORZ", 0x00000010LL},
    {"SS_ETCHEDVERT", 0x00000011LL},
    {"SS_ETCHEDFRAME", 0x00000012LL},
    {"SS_NOPREFIX", 0x00000080LL},
    {"SS_NOTIFY", 0x00000100LL},
    {"SS_CENTERIMAGE", 0x00000200LL},
    {"SS_RIGHTJUST", 0x00000400LL},
    {"SS_REALSIZEIMAGE", 0x00000800LL},
    {"SS_SUNKEN", 0x00001000LL},
    // Button styles
    {"BS_PUSHBUTTON", 0x00000000LL},
    {"BS_DEFPUSHBUTTON", 0x00000001LL},
    {"BS_CHECKBOX", 0x00000002LL},
    {"BS_AUTOCHECKBOX", 0x00000003LL},
    {"BS_RADIOBUTTON", 0x00000004LL},
    {"BS_3STATE", 0x00000005LL},
    {"BS_AUTO3STATE", 0x00000006LL},
    {"BS_GROUPBOX", 0x00000007LL},
    {"BS_AUTORADIOBUTTON", 0x00000009LL},
    {"BS_LEFTTEXT", 0x00000020LL},
    {"BS_LEFT", 0x00000100LL},
    {"BS_RIGHT", 0x00000200LL},
    {"BS_CENTER", 0x00000300LL},
    {"BS_TOP", 0x00000400LL},
    {"BS_BOTTOM", 0x00000800LL},
    {"BS_VCENTER", 0x00000C00LL},
    {"BS_MULTILINE", 0x00002000LL},
    {"BS_FLAT", 0x00008000LL},
    // Virtual keys, for ACCELERATORS (letters and digits are their characters: "A", "7")
    {"VK_BACK", 0x08LL}, {"VK_TAB", 0x09LL}, {"VK_CLEAR", 0x0CLL}, {"VK_RETURN", 0x0DLL},
    {"VK_SHIFT", 0x10LL}, {"VK_CONTROL", 0x11LL}, {"VK_MENU", 0x12LL}, {"VK_PAUSE", 0x13LL},
    {"VK_CAPITAL", 0x14LL}, {"VK_ESCAPE", 0x1BLL}, {"VK_SPACE", 0x20LL}, {"VK_PRIOR", 0x21LL},
    {"VK_NEXT", 0x22LL}, {"VK_END", 0x23LL}, {"VK_HOME", 0x24LL}, {"VK_LEFT", 0x25LL},
    {"VK_UP", 0x26LL}, {"VK_RIGHT", 0x27LL}, {"VK_DOWN", 0x28LL}, {"VK_SELECT", 0x29LL},
    {"VK_PRINT", 0x2ALL}, {"VK_EXECUTE", 0x2BLL}, {"VK_SNAPSHOT", 0x2CLL},
    {"VK_INSERT", 0x2DLL}, {"VK_DELETE", 0x2ELL}, {"VK_HELP", 0x2FLL}, {"VK_NUMPAD0", 0x60LL},
    {"VK_NUMPAD1", 0x61LL}, {"VK_NUMPAD2", 0x62LL}, {"VK_NUMPAD3", 0x63LL},
    {"VK_NUMPAD4", 0x64LL}, {"VK_NUMPAD5", 0x65LL}, {"VK_NUMPAD6", 0x66LL},
    {"VK_NUMPAD7", 0x67LL}, {"VK_NUMPAD8", 0x68LL}, {"VK_NUMPAD9", 0x69LL},
    {"VK_MULTIPLY", 0x6ALL}, {"VK_ADD", 0x6BLL}, {"VK_SEPARATOR", 0x6CLL},
    {"VK_SUBTRACT", 0x6DLL}, {"VK_DECIMAL", 0x6ELL}, {"VK_DIVIDE", 0x6FLL}, {"VK_F1", 0x70LL},
    {"VK_F2", 0x71LL}, {"VK_F3", 0x72LL}, {"VK_F4", 0x73LL}, {"VK_F5", 0x74LL},
    {"VK_F6", 0x75LL}, {"VK_F7", 0x76LL}, {"VK_F8", 0x77LL}, {"VK_F9", 0x78LL},
    {"VK_F10", 0x79LL}, {"VK_F11", 0x7ALL}, {"VK_F12", 0x7BLL}, {"VK_F13", 0x7CLL},
    {"VK_F14", 0x7DLL}, {"VK_F15", 0x7ELL}, {"VK_F16", 0x7FLL}, {"VK_F17", 0x80LL},
    {"VK_F18", 0x81LL}, {"VK_F19", 0x82LL}, {"VK_F20", 0x83LL}, {"VK_F21", 0x84LL},
    {"VK_F22", 0x85LL}, {"VK_F23", 0x86LL}, {"VK_F24", 0x87LL}, {"VK_NUMLOCK", 0x90LL},
    {"VK_SCROLL", 0x91LL},
    // Dialog box command ids
    {"IDOK", 1},
    {"IDCANCEL", 2},
    {"IDABORT", 3},
    {"IDRETRY", 4},
    {"IDIGNORE", 5},
    {"IDYES", 6},
    {"IDNO", 7},
    {"IDC_STATIC", -1},
    // Version information (<winver.h>, which <windows.h> includes for resource scripts)
    {"VS_VERSION_INFO", 1},
    {"VS_FFI_FILEFLAGSMASK", 0x3FLL},
    {"VS_FF_DEBUG", 0x01LL},
    {"VS_FF_PRERELEASE", 0x02LL},
    {"VOS__WINDOWS32", 0x04LL},
    {"VOS_NT_WINDOWS32", 0x40004LL},
    {"VFT_APP", 0x01LL},
    {"VFT2_UNKNOWN", 0x00LL},
    // Languages, for LANGUAGE statements
    {"LANG_NEUTRAL", 0x00},
    {"LANG_ENGLISH", 0x09},
    {"SUBLANG_NEUTRAL", 0x00},
    {"SUBLANG_DEFAULT", 0x01},
    {"SUBLANG_ENGLISH_US", 0x01},
};

}  // namespace

// Returns true and stores the number when the name is in the table. On false *value is left as it
// was, so a caller that cannot be sure of the name has to test the result. The preprocessor may
// ignore it, because it passes names it has just read from this same table.
bool rc_builtin_constant(const std::string &name, long long *value) {
    for (const BuiltinConstant &c : kBuiltins) {
        // std::string compares its characters with the literal's here, not pointers, and the whole
        // name must match: "WS_CHILD" does not stop at the row for "WS_CHILDWINDOW".
        if (name == c.name) {
            *value = c.value;
            return true;
        }
    }
    // Zero is a real value for names such as WS_OVERLAPPED and LANG_NEUTRAL, so "not found" has to
    // be told through the return value and not through a special number.
    return false;
}

// Lets the translator seed its macro table with every built-in at once.
int rc_builtin_count() { return int(sizeof kBuiltins / sizeof kBuiltins[0]); }
// The index must lie between 0 and rc_builtin_count() - 1, because it goes straight into the array
// with no range check. The returned pointer refers to a string literal, so the caller neither
// frees it nor has to copy it.
const char *rc_builtin_name(int index) { return kBuiltins[index].name; }
