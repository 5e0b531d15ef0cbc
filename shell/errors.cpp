// show_error: the one place where an ErrorCode becomes words on the screen.

#include "shell/errors.h"

#include <cstdarg>
#include <cstdio>

#include "core/state.h"
#include "platform/win32.h"
#include "view/render.h"

char shell_text[kShellTextSize];

void show_error(int code, ...) {
    if (code > 0 || code < kErrLowest) code = ErrUnknown;
    va_list args;
    va_start(args, code);
    // The format comes from the fixed message table, never from the user; a path that
    // holds '%' is an argument and printed as it is.
    vsnprintf(shell_text, sizeof shell_text, error_message(code), args);
    va_end(args);
    MessageBoxA(view.window, shell_text, "vank", MB_OK | MB_ICONERROR);
}
