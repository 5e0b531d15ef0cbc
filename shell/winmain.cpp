// The program's entry point. It lives apart from the library so that the tests, which
// link vank_shell, start the same window without entering the loop.

#include "shell/command_line.h"
#include "shell/main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    // Help, the version and a bad option end the program before any window exists.
    int ended = command_line_start(command_line);
    if (ended >= 0) return ended;
    int failed = main_window_start(instance, previous, show);
    if (failed != 0) {
        main_window_finish();
        return failed;
    }
    int code = main_window_run();
    main_window_finish();
    return code;
}
