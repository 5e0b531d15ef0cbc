// The process entry point on hosts without Win32: hands over to the program's WinMain as
// Windows would. The backend that shows windows starts when the program registers its
// first window class, so a program that only prints (its --help) runs without a display;
// when it cannot start, the layer says so on stderr in one line and the registration fails.
#include <string>

#include "platform/backend.h"
#include "platform/win32.h"

int main(int argc, char **argv) {
    const char *program = argc > 0 && argv[0] ? argv[0] : "program";
    window_start_backend_on_demand(program);
    // Win32 hands WinMain the arguments after the program's name, as one line.
    std::string command_line;
    for (int i = 1; i < argc; i++) {
        if (i > 1) command_line += ' ';
        command_line += argv[i];
    }
    return WinMain(window_instance(), nullptr, &command_line[0], SW_SHOWDEFAULT);
}
