// The three modal dialogs: Grid/Shape... (769), Parameters... (770) and About (768).
// Grid/Shape... and Parameters... copy app.params into their controls when they open and,
// on OK, read them back in the order of the fields and apply the accepted ranges
// (params_limit). Each ends with 0 for OK and -1 for Cancel, Esc or closing; About ends
// with 0 and ignores Esc.
#pragma once

#include "platform/win32.h"

// On OK also discards the map when its size or lattice no longer matches the new settings
// (a loaded map of another size included), so the next Initialize makes one of the new
// size. A new shape alone keeps the map. A hexagonal lattice with wrapped edges and an odd
// height is refused with a message; the dialog stays open.
INT_PTR CALLBACK grid_shape_dialog_proc(HWND dialog, UINT message, WPARAM wparam,
                                        LPARAM lparam);
// Its "Schedule..." button opens the Schedule dialog (772) over it.
INT_PTR CALLBACK parameters_dialog_proc(HWND dialog, UINT message, WPARAM wparam,
                                        LPARAM lparam);
// The Schedule dialog: the final learning rate and radius, the step they are reached at and
// the kind of decay. OK works out the decays from the Parameters dialog's initial values,
// writes them into its decay fields (with every digit they need) and applies the schedule
// at once, so the Statistics window shows it; Cancel in the Parameters dialog puts the old
// schedule back. Final values that cannot be reached get a message and the dialog stays.
INT_PTR CALLBACK schedule_dialog_proc(HWND dialog, UINT message, WPARAM wparam,
                                      LPARAM lparam);
INT_PTR CALLBACK about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Writes `value` into the control `id` with "%g" (six significant digits).
void dialog_set_real(HWND dialog, int id, double value);

// Reads at most 63 characters of the control's text and converts them as strtod does
// (leading blanks skipped, stops at the first character that does not fit). Text that is
// not a number, and text that converts to a value that is not finite ("nan", "inf",
// "infinity", or a number too large for a double), gives 0, which the limits then treat
// like any other entry.
double dialog_get_real(HWND dialog, int id);
