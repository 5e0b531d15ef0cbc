// The seam between dialog.cpp / commdlg.cpp (templates, control records, the Dlg* calls,
// the file chooser's rules) and a backend that shows them (FLTK widgets, or the headless
// handler a test installs). The records are the truth: a backend copies them into its
// widgets when told, and reports what the user did. The dialog_user_* calls act at once
// (the headless handler runs where a procedure may run); the FLTK backend, called from
// inside FLTK's event dispatch, updates texts, selections and focus at once but queues
// clicks, Enter, Esc and closing as input for the dialog's window (WM_COMMAND, WM_CLOSE),
// which the modal loop dispatches to the dialog's window procedure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/user/resource_tables.h"
#include "platform/win32.h"

enum ControlKind { ControlStatic, ControlBitmap, ControlEdit, ControlComboList, ControlButton };

struct ControlRecord {
    ControlKind kind = ControlStatic;
    int id = -1;
    uint32_t style = 0;
    std::string text;               // statics, buttons, edits (the edit's content)
    char mnemonic = 0;              // upper-case letter or digit after '&', 0 for none
    int x = 0, y = 0, cx = 0, cy = 0;  // pixels from the dialog's client origin
    int drop_height = 0;            // combo boxes: the open list's height in pixels
    bool tab_stop = false;
    bool is_default = false;        // the BS_DEFPUSHBUTTON
    bool digits_only = false;       // ES_NUMBER
    std::vector<std::string> items; // combo boxes, in CB_ADDSTRING order
    int selection = -1;             // combo boxes: -1 when nothing is selected
    const RcBitmap *bitmap = nullptr;  // SS_BITMAP statics; none when the id is unknown
    void *backend = nullptr;        // the backend's widget
};

struct DialogRecord {
    const RcDialog *source = nullptr;
    int template_id = 0;
    HWND window = nullptr;          // the dialog's own WindowRecord
    HWND owner = nullptr;
    DLGPROC proc = nullptr;
    int base_x = 0, base_y = 0;     // dialog base units of the template's font, in pixels
    int width = 0, height = 0;      // client size in pixels
    std::vector<ControlRecord> controls;  // template order, which is also the Tab order
    int focus = -1;                 // index into controls, -1 for none
    bool ended = false;
    INT_PTR result = 0;
    void *backend = nullptr;        // the backend's window
};

// --- dialog.cpp, for the backends ------------------------------------------------------
// The dialog record behind a handle, or none when it is not an open dialog.
DialogRecord *dialog_record(HWND dialog);
// Index of the control `id`, or -1.
int dialog_control_index(const DialogRecord *d, int id);
// The command Enter gives: a focused push button's id, else the default button's, else
// IDOK.
int dialog_enter_command(const DialogRecord *d);
// What a letter's mnemonic picks, searching from after the focus: a button to click, or
// for a label the tab stop after it to focus. index -1 when no control has the letter.
struct DialogMnemonic {
    int index = -1;
    bool click = false;
};
DialogMnemonic dialog_mnemonic_control(const DialogRecord *d, char letter);
// What a user does, sent to the dialog procedure at once. Each acts as Win32's dialog
// manager would and ignores calls on an ended dialog.
void dialog_user_click(HWND dialog, int id);        // WM_COMMAND(id, BN_CLICKED)
void dialog_user_key(HWND dialog, int virtual_key); // VK_RETURN, VK_ESCAPE, VK_TAB
// Alt+letter (or the letter where the focus takes no text): a static's mnemonic focuses
// the next tab stop after it, a button's clicks the button. Returns whether it matched.
bool dialog_user_mnemonic(HWND dialog, char letter);
// The user changed an edit's text (already filtered for ES_NUMBER) or a list's selection.
void dialog_user_edit(HWND dialog, int index, const std::string &text);
void dialog_user_select(HWND dialog, int index, int selection);
void dialog_user_focus(HWND dialog, int index);
// The user closed the window through the backend: WM_CLOSE, then Cancel if unhandled.
void dialog_user_close(HWND dialog);
// Keeps only the digits of `text` (what an ES_NUMBER field accepts from typing).
std::string dialog_digits_only(const std::string &text);
// The nested modal loop: GetMessageA's order and waiting (window_peek_message,
// window_wait_event), TranslateMessage and DispatchMessageA, so the owner's timers and
// paints go on, until the dialog has ended. WM_QUIT ends it too and is posted again for
// the outer loop, as Win32 does. Returns false when WM_QUIT ended it or nothing can arrive.
bool dialog_modal_loop(DialogRecord *d);
// The same loop until done(context) holds (the file chooser's window has closed).
bool dialog_run_loop(bool (*done)(void *), void *context);

// --- the backend, for dialog.cpp --------------------------------------------------------
// Base units (average character width and height in pixels) of a template's font; a null
// name is the system's dialog font.
void dialog_backend_base_units(const char *font_name, int point_size, int *base_x,
                               int *base_y);
// Makes the backend's window and widgets for a built record, hidden. False when the backend
// cannot (the dialog then fails as DialogBoxParamA does, with -1).
bool dialog_backend_create(DialogRecord *d);
// Plays the dialog: shows it and returns once it has ended (FLTK: the modal loop; headless:
// the test's handler, then WM_CLOSE if it is still open).
void dialog_backend_run(DialogRecord *d);
// The program changed control `index` (text, items or selection) or the focus.
void dialog_backend_control_changed(DialogRecord *d, int index);
void dialog_backend_focus_changed(DialogRecord *d);
// EndDialog ran. The modal loop checks the record after every message and event, so no
// backend needs to wake it; the call is there for one that does.
void dialog_backend_ended(DialogRecord *d);
void dialog_backend_destroy(DialogRecord *d);

// --- commdlg.cpp and its backends -------------------------------------------------------
// Asks the user for a name: the settings, the name the chooser opens with and the filter
// pairs; `saving` for GetSaveFileNameA's chooser (its button reads "Save"). Returns the
// chosen name, or none when the user cancels. *filter_index (1-based) is the entry to
// show first and comes back as the one used.
std::optional<std::string> commdlg_backend_choose(const OPENFILENAMEA *settings,
                                                  const std::string &initial_name,
                                                  const std::vector<std::string> &filter_pairs,
                                                  DWORD *filter_index, bool saving);
// The chosen name breaks a must-exist rule: tell the user (`message`) and whether to ask
// again (the real chooser keeps asking; headless gives up).
bool commdlg_backend_refused(const OPENFILENAMEA *settings, const std::string &message);

// What a name typed into a chooser means: a full path as it is, "~" and "~/..." from `home`
// (when there is one), anything else from `folder`, the folder the chooser shows. "." and
// ".." are taken apart as written (as a shell's cd does) and doubled slashes dropped; a
// trailing slash stays. Line breaks around a pasted name are dropped.
std::string commdlg_resolve_name(const std::string &folder, const std::string &typed,
                                 const char *home);
