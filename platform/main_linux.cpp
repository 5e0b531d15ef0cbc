// The process entry point on hosts without Win32: checks that the backend can show windows,
// then hands over to the program's WinMain as Windows would.
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/win32.h"

int main(int argc, char **argv) {
    const char *program = argc > 0 && argv[0] ? argv[0] : "program";
    std::string error;
    if (!backend_start(program, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Win32 hands WinMain the arguments after the program's name, as one line.
    std::string command_line;
    for (int i = 1; i < argc; i++) {
        if (i > 1) command_line += ' ';
        command_line += argv[i];
    }
    return WinMain(window_instance(), nullptr, &command_line[0], SW_SHOWDEFAULT);
}
