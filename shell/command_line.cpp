// Arguments are split as Windows' own programs split a simple command line (blanks between
// arguments, double quotes around blanks), which covers every argument this program takes.
// Help, version and errors go to the terminal the program was started from, or, where
// there is none (a Windows program started from its icon), into a message box.

#include "shell/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/seed.h"
#include "core/text.h"
#include "platform/win32.h"
#include "shell/seed.h"
#include "vank_version.h"

namespace {

std::vector<std::string> split_arguments(const char *line) {
    std::vector<std::string> arguments;
    if (line == nullptr) return arguments;
    const char *p = line;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') break;
        std::string argument;
        bool quoted = false;
        for (; *p != '\0' && (quoted || (*p != ' ' && *p != '\t')); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                argument += *p;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

CommandLine bad(const std::string &text) {
    CommandLine result = {};
    result.action = CommandBad;
    // What the user typed may hold a line break; the message stays one line.
    result.message = "vank: " + text_one_line(text) + " (vank --help lists the options)";
    return result;
}

// Shows `text` where the user will see it. On Windows a program built for the window
// subsystem has no console of its own: a redirected output is used as it is, else the
// console of the program that started it, else a message box. False when the text could
// not be written (a full disk, a closed output).
bool show_text(const char *text, bool error) {
#ifdef _WIN32
    const DWORD which = error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    HANDLE out = GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        if (AttachConsole(ATTACH_PARENT_PROCESS)) out = GetStdHandle(which);
        if (out == nullptr || out == INVALID_HANDLE_VALUE)
            out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    }
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE &&
        WriteFile(out, text, DWORD(std::strlen(text)), &written, nullptr))
        return true;
    // Where the output takes nothing, the box shows the text instead.
    MessageBoxA(nullptr, text, "vank", MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
    return true;
#else
    FILE *stream = error ? stderr : stdout;
    std::fputs(text, stream);
    return std::fflush(stream) == 0 && !std::ferror(stream);
#endif
}

// Prints the usage or the version; a full or closed output is said on stderr.
int show_output(const char *text) {
    if (show_text(text, false)) return 0;
    const std::string said =
        std::string("vank: cannot write to standard output (") + std::strerror(errno) + ")\n";
    show_text(said.c_str(), true);
    return 1;
}

}  // namespace

const char *command_line_usage() {
    return "Usage: vank [--seed N] [--timeline FILE]\n"
           "Shows how a self-organizing map learns; everything else is done in the window.\n"
           "\n"
           "  --seed N    start the random generator from N (0 to 4294967295) instead of\n"
           "              the time: the same seed, settings and commands give the same map\n"
           "  --timeline FILE\n"
           "              open this timeline file (File > Save Timeline or vank-train\n"
           "              --snapshots wrote it) to replay or continue its run\n"
           "  --help      show this help and end\n"
           "  --version   show the version and end\n";
}

const char *command_line_version() { return "vank " VANK_VERSION "\n"; }

CommandLine command_line_parse(const char *line) {
    CommandLine result = {};
    result.action = CommandRun;
    const std::vector<std::string> arguments = split_arguments(line);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &a = arguments[i];
        if (a == "--help") {
            result.action = CommandHelp;
            return result;
        }
        if (a == "--version") {
            result.action = CommandVersion;
            return result;
        }
        if (a == "--seed" || a.rfind("--seed=", 0) == 0) {
            std::string value;
            if (a == "--seed") {
                if (i + 1 >= arguments.size())
                    return bad("--seed needs a number from 0 to 4294967295");
                value = arguments[++i];
            } else {
                value = a.substr(7);
            }
            uint32_t seed = 0;
            if (!seed_parse(value.c_str(), &seed))
                return bad("--seed '" + value + "' is not a number from 0 to 4294967295");
            result.seed_given = true;
            result.seed = seed;
            continue;
        }
        if (a == "--timeline" || a.rfind("--timeline=", 0) == 0) {
            if (a == "--timeline") {
                if (i + 1 >= arguments.size()) return bad("--timeline needs a file name");
                result.timeline = arguments[++i];
            } else {
                result.timeline = a.substr(11);
            }
            if (result.timeline.empty()) return bad("--timeline needs a file name");
            continue;
        }
        if (a.rfind("-", 0) == 0) return bad("unknown option '" + a + "'");
        return bad("unexpected argument '" + a + "'");
    }
    return result;
}

namespace {
std::string g_timeline;
}  // namespace

const std::string &command_line_timeline() { return g_timeline; }

int command_line_start(const char *line) {
    const CommandLine options = command_line_parse(line);
    g_timeline = options.action == CommandRun ? options.timeline : std::string();
    switch (options.action) {
    case CommandHelp:
        return show_output(command_line_usage());
    case CommandVersion:
        return show_output(command_line_version());
    case CommandBad: {
        std::string text = options.message + "\n";
        show_text(text.c_str(), true);
        return kCommandLineBad;
    }
    case CommandRun:
        break;
    }
    seed_choose_startup(options.seed_given, options.seed);
    return -1;
}
