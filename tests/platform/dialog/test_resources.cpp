// The resources the dialog tests open: a form laid out like the program's settings dialogs,
// a box with a picture and no Cancel button, and a template without a default button.
#include "tests/platform/dialog/test_resources.h"

namespace {

// In a Win32 dialog the order of the entries is the tab order, and a label's & letter moves the
// focus to the next control that can take it, so each STATIC has to stay directly before its
// field. Labels have id -1 and no WS_TABSTOP. The combo box's height of 150 covers its
// dropped-down list, not just the closed box.
const RcControl form_controls[] = {
    {"STATIC", "Initial &weight range:", -1, -1, WS_CHILD | WS_VISIBLE, 0, 5, 7, 105, 12},
    {"EDIT", nullptr, -1, kFormReal, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
     0, 115, 5, 55, 12},
    {"STATIC", "&Neighborhood type:", -1, -1, WS_CHILD | WS_VISIBLE, 0, 5, 20, 105, 12},
    {"COMBOBOX", nullptr, -1, kFormList,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 115, 18, 55, 150},
    {"STATIC", "&Patterns between redraws:", -1, -1, WS_CHILD | WS_VISIBLE, 0, 5, 33, 105, 12},
    {"EDIT", nullptr, -1, kFormDigits,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 0, 115, 31, 55,
     12},
    {"STATIC", "&Delay (in seconds):", -1, -1, WS_CHILD | WS_VISIBLE, 0, 5, 46, 105, 12},
    {"EDIT", nullptr, -1, kFormDelay, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
     0, 115, 44, 55, 12},
    {"BUTTON", "&OK", -1, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 5, 62, 80,
     13},
    {"BUTTON", "&Cancel", -1, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 90, 62,
     80, 13},
};

// The picture's STATIC has no text and names its bitmap by id in the third field, which is -1 in
// the other entries; that id must also appear in bitmaps.
const RcControl about_controls[] = {
    {"STATIC", "VANK", -1, -1, WS_CHILD | WS_VISIBLE, 0, 5, 5, 145, 10},
    {"STATIC", nullptr, kPictureBitmap, -1, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 145, 7, 67, 62},
    {"BUTTON", "&Ok", -1, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 145, 77, 65,
     13},
};

// Neither BS_DEFPUSHBUTTON nor IDOK or IDCANCEL may appear here, or the template would no longer
// be the case without a default button.
const RcControl plain_controls[] = {
    {"EDIT", "start", -1, 300, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 40, 12},
    {"BUTTON", "Go", -1, 301, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 20, 40, 13},
};

#define LABEL(text, y) {"STATIC", text, -1, -1, WS_CHILD | WS_VISIBLE, 0, 5, y, 105, 12}
// Pass a y 2 less than the LABEL beside it, as in 7 and 5, to keep the text level with the edit's
// contents.
#define FIELD(id, style, y) \
    {"EDIT", nullptr, -1, id, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | (style), 0, 115, y, 55, 12}
// Rows are 13 units apart, so the eighth label is at 7 + 7 * 13 = 98. Ids rise by one per row, and
// 1040, 1043, 1046 and 1047 are the same kinds of control as in form_controls.
const RcControl parameters_controls[] = {
    LABEL("Initial &weight range:", 7), FIELD(1040, ES_AUTOHSCROLL, 5),
    LABEL("Initial &learning rate:", 20), FIELD(1041, ES_AUTOHSCROLL, 18),
    LABEL("Learning rate &decay exponent:", 33), FIELD(1042, ES_AUTOHSCROLL, 31),
    LABEL("&Neighborhood type:", 46),
    {"COMBOBOX", nullptr, -1, 1043, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
     115, 44, 55, 150},
    LABEL("Initial neighborhood &radius:", 59), FIELD(1044, ES_AUTOHSCROLL, 57),
    LABEL("R&adius decay exponent:", 72), FIELD(1045, ES_AUTOHSCROLL, 70),
    LABEL("&Patterns between redraws:", 85), FIELD(1046, ES_NUMBER | ES_AUTOHSCROLL, 83),
    LABEL("&Delay (in seconds):", 98), FIELD(1047, ES_AUTOHSCROLL, 96),
    {"BUTTON", "&OK", -1, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 5, 114, 80, 13},
    {"BUTTON", "&Cancel", -1, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 90, 114, 80, 13},
};
#undef LABEL
#undef FIELD

// No length is stored with the pixels: the six values must match the 3 x 2 size given in bitmaps.
const uint32_t picture_pixels[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0x000000, 0x808080};

// Control counts come from sizeof, so a list can grow without an edit here, but the dialog's
// height must still hold it: the Parameters buttons end at 114 + 13 = 127 of 132. Only the plain
// dialog omits DS_SETFONT, along with its font name and size.
const RcDialog dialogs[] = {
    {kFormDialog, 20, 20, 175, 80, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0,
     "Parameters...", "MS Sans Serif", 8, form_controls, int(sizeof form_controls / sizeof *form_controls)},
    {kAboutDialog, 20, 20, 215, 95, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT, 0,
     "About VANK", "MS Sans Serif", 8, about_controls,
     int(sizeof about_controls / sizeof *about_controls)},
    {kParametersDialog, 20, 20, 175, 132, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT,
     0, "Parameters...", "MS Sans Serif", 8, parameters_controls,
     int(sizeof parameters_controls / sizeof *parameters_controls)},
    {kPlainDialog, 0, 0, 60, 40, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, "Plain", nullptr,
     0, plain_controls, int(sizeof plain_controls / sizeof *plain_controls)},
};

const RcBitmap bitmaps[] = {{kPictureBitmap, 3, 2, picture_pixels}};

}  // namespace

// Each pointer is followed by its entry count, and a null table has count 0. The bitmap count is a
// literal 1, so a second bitmap needs it raised.
const RcResources rc_resources = {nullptr, 0, dialogs, int(sizeof dialogs / sizeof *dialogs),
                                  nullptr, 0, bitmaps, 1, nullptr, 0};
