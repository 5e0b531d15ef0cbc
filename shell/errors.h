// How the program shows a failure: one message box with the error icon and the caption
// "vank", and the shared text buffer that every formatted text of the shell goes through.
#pragma once

#include <cstddef>

// The shared text buffer: titles, messages, strings loaded from the resources and dialog
// fields are formatted here, by one routine at a time (everything runs on the one
// user-interface thread, and no routine keeps the text past its own call).
constexpr size_t kShellTextSize = 512;
extern char shell_text[kShellTextSize];

// Shows the message of `code` (an ErrorCode; codes above 0 or below -7 show "unknown
// error") in a message box owned by the main window. The further arguments fill the
// message's printf placeholders: the codes whose message names a file (ErrFileOpen,
// ErrFileRead, ErrFileWrite) take the path as one const char *.
void show_error(int code, ...);
