// The window program's command line: vank [--seed N] [--timeline FILE] [--help] [--version]. Everything else
// is done in the window; an option the program does not know stops it before any window
// opens.
#pragma once

#include <cstdint>
#include <string>

enum CommandLineAction {
    CommandRun,      // start the window
    CommandHelp,     // print the usage and end with 0
    CommandVersion,  // print the version and end with 0
    CommandBad,      // print `message` and end with kCommandLineBad
};

// The exit code of a command line that cannot be followed.
constexpr int kCommandLineBad = 2;

struct CommandLine {
    CommandLineAction action;
    bool seed_given;    // --seed N: start the generator from N instead of the time
    uint32_t seed;
    std::string timeline;  // --timeline FILE: the timeline to open in the window, or empty
    std::string message;  // CommandBad: the one line that says what is wrong
};

// Parses WinMain's command line: the arguments after the program's name as one line,
// separated by blanks, a double-quoted stretch counting as part of one argument. Accepts
// "--seed N" and "--seed=N"; the last --seed counts. The first --help or --version wins
// over what follows; a bad argument before it makes the line bad. None is no arguments.
CommandLine command_line_parse(const char *line);

// The usage text and the version line, each ending in a newline.
const char *command_line_usage();
const char *command_line_version();

// The timeline file the last command_line_start was given (--timeline), or empty; the
// window opens it once it is up.
const std::string &command_line_timeline();

// WinMain's first step: parses `line`, shows the usage, the version or the error, and
// chooses the start-up seed. Returns -1 when the window is to start, else the exit code
// (1 when the usage or the version could not be written, with a line on stderr).
int command_line_start(const char *line);
