// vank_rc [-I folder]... [--require-menu|dialog|string|bitmap|accelerators LIST]...
//         -o OUT.cpp SCRIPT.rc
//
// Translates SCRIPT.rc into OUT.cpp, which defines rc_resources. The output is written
// only when the whole script translated and every required resource is there, and it is
// replaced in one step, so a failed run never leaves a half-written or stale-looking file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/rc/rc_script.h"

namespace {

// Reads the command line, translates the script in memory and then puts the output in place. usage
// reports a bad command line and hands back 2, which main returns before it has touched a file; a
// failure in translating, checking or writing gives 1, and success gives 0. Translation and the
// check of required resources fill one script and one error string, and the emitter runs once both
// have passed.
int usage(const char *message) {
    std::fprintf(stderr, "vank_rc: %s\n", message);
    std::fprintf(stderr,
                 "usage: vank_rc [-I folder]... [--require-menu|--require-dialog|"
                 "--require-string|--require-bitmap|--require-accelerators LIST]... "
                 "-o OUT.cpp SCRIPT.rc\n"
                 "LIST: ids, ranges and names, separated by commas: 1-12,16,IDS_GAUSSIAN\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    RcOptions options;
    std::vector<RcRequirement> required;
    std::string output, script_path;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the current option and moves `i` past it, so the loop does not
        // read it again as an option or script. It returns false when the option stands last.
        auto value = [&](std::string *out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "-o") {
            if (!value(&output)) return usage("-o needs a file name");
        } else if (arg == "-I") {
            if (!value(&v)) return usage("-I needs a folder");
            options.include_dirs.push_back(v);
        } else if (arg.size() > 2 && arg.compare(0, 2, "-I") == 0) {
            options.include_dirs.push_back(arg.substr(2));
        } else if (arg == "--require-menu" || arg == "--require-dialog" ||
                   arg == "--require-string" || arg == "--require-bitmap" ||
                   arg == "--require-accelerators") {
            if (!value(&v)) return usage((arg + " needs a list").c_str());
            RcKind kind = arg == "--require-menu"     ? RcKindMenu
                          : arg == "--require-dialog" ? RcKindDialog
                          : arg == "--require-string" ? RcKindString
                          : arg == "--require-bitmap" ? RcKindBitmap
                                                      : RcKindAccelerators;
            // The list is kept as text, because it may name ids whose macros are known only after
            // the script has been translated.
            required.push_back(RcRequirement{kind, v});
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else if (script_path.empty()) {
            script_path = arg;
        } else {
            return usage("more than one script given");
        }
    }
    if (script_path.empty()) return usage("no script given");
    if (output.empty()) return usage("no output file given (-o)");

    RcScript script;
    std::string error;
    // The order matters: the check needs the filled script, and || skips it when translation has
    // failed, so `error` keeps the first message.
    if (!rc_translate_file(script_path, options, &script, &error) ||
        !rc_check_required(script, required, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // Removes the result of an earlier run too, so a build cannot go on with tables that no
        // longer match the script.
        std::remove(output.c_str());
        return 1;
    }

    std::string name = script_path;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::string source = rc_emit_source(script, name);

    // Placed beside the output so that the rename stays within one folder.
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << source;
        // Closing before the test flushes the buffer, so a full disk shows up here and not after
        // the rename.
        out.close();
        if (!out) {
            std::fprintf(stderr, "vank_rc: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "vank_rc: cannot replace %s: %s\n", output.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
