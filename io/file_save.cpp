// The safe save. The contents go to "<path>.tmp" (or .tmp1...) in the same folder, so that
// the final rename stays within one file system, and only a complete, closed copy takes
// the target's name.

#include "io/file_save.h"

#include <string>

namespace {

constexpr FileCalls kLibraryCalls = {fopen, fclose, rename, remove};
FileCalls g_calls = kLibraryCalls;

bool file_exists(const char *path) {
    FILE *probe = g_calls.open(path, "r");
    if (probe == nullptr) return false;
    g_calls.close(probe);
    return true;
}

// A name beside `path` that no file has yet, or an empty string when ten tries are taken.
std::string unused_name(const char *path, const char *suffix) {
    for (int i = 0; i < 10; ++i) {
        std::string name = std::string(path) + suffix;
        if (i > 0) name += std::to_string(i);
        if (!file_exists(name.c_str())) return name;
    }
    return std::string();
}

// Puts the finished file in place of the target. Some C libraries (Windows') refuse to
// rename onto an existing file; then the old file is moved aside first and put back if
// the second rename fails, so a complete file keeps one of the two names throughout.
bool replace_file(const char *from, const char *to) {
    if (g_calls.rename(from, to) == 0) return true;
    if (!file_exists(to)) return false;
    std::string aside = unused_name(to, ".old");
    if (aside.empty() || g_calls.rename(to, aside.c_str()) != 0) return false;
    if (g_calls.rename(from, to) != 0) {
        g_calls.rename(aside.c_str(), to);
        return false;
    }
    g_calls.remove(aside.c_str());
    return true;
}

}  // namespace

void file_calls_set(const FileCalls *calls) { g_calls = calls ? *calls : kLibraryCalls; }

const FileCalls &file_calls() { return g_calls; }

ErrorCode file_save(const char *path, int (*write)(FILE *stream, const void *context),
                    const void *context) {
    std::string temporary = unused_name(path, ".tmp");
    FILE *stream = temporary.empty() ? nullptr : g_calls.open(temporary.c_str(), "w");
    if (stream == nullptr) return ErrFileOpen;
    int written = write(stream, context);
    int closed = g_calls.close(stream);
    if (written != 0 || closed != 0 || !replace_file(temporary.c_str(), path)) {
        g_calls.remove(temporary.c_str());
        return ErrFileWrite;
    }
    return ErrOk;
}
