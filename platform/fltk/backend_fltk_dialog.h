// What the FLTK dialog backend shares with the file chooser beside it: the face the
// dialogs are drawn in and where a window over its owner opens.
#pragma once

#include <FL/Enumerations.H>

#include "platform/win32.h"

class Fl_Window;

// The face of every dialog (Helvetica, whatever the host maps it to).
constexpr Fl_Font fltk_dialog_face = FL_HELVETICA;

// The face's size for a template's font of `point_size` points (0: the system font).
int fltk_dialog_font_size(int point_size);

// Puts `w` at (dx, dy) pixels from the owner's client origin, or mid-screen without an
// owner; either way on the screen.
void fltk_place_window(Fl_Window *w, HWND owner, int dx, int dy);
