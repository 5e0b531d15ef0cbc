// Point files from disk: the reader of core/points fed from a regular file, and where the
// data sets live. The data sets are looked for only in places fixed by where the program
// is and where it was built, never in places the environment names.

#include "io/point_load.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "io/file_save.h"

namespace {

struct Progress {
    void (*progress)(void *, int64_t, int64_t);
    void *context;
    int64_t total;
};

void forward(void *context, int64_t bytes) {
    const Progress *p = static_cast<const Progress *>(context);
    p->progress(p->context, bytes, p->total);
}

// The folder of the running program, with its last separator; empty when unknown.
std::string program_folder() {
    char path[4096];
#ifdef _WIN32
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return std::string();
#else
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
#endif
    std::string folder(path, size_t(n));
    const size_t slash = folder.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool is_file(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == S_IFREG;
}

}  // namespace

PointSet *point_file_load(const char *path, char *message, size_t size,
                          void (*progress)(void *context, int64_t bytes, int64_t total),
                          void *context) {
    FILE *stream = file_open_regular(path);
    if (stream == nullptr) {
        std::snprintf(message, size, error_message(ErrFileOpen), path);
        return nullptr;
    }
    Progress p{progress, context, -1};
    struct stat st;
    if (stat(path, &st) == 0) p.total = int64_t(st.st_size);
    PointError error;
    PointSet *set = point_file_read(stream, &error, 0, progress ? forward : nullptr, &p);
    file_calls().close(stream);
    if (set == nullptr) {
        point_error_text(&error, path, message, size);
        return nullptr;
    }
    if (!point_set_set_path(set, path)) {
        point_set_delete(set);
        std::snprintf(message, size, "%s", error_message(ErrNoMemory));
        return nullptr;
    }
    return set;
}

bool data_set_path(const char *name, char *out, size_t size) {
    const std::string folder = program_folder();
    std::string candidates[3];
    int n = 0;
    if (!folder.empty()) {
        candidates[n++] = folder + "examples/data/" + name;
        candidates[n++] = folder + "../share/vank/data/" + name;
    }
#ifdef VANK_SOURCE_DATA_DIR
    candidates[n++] = std::string(VANK_SOURCE_DATA_DIR "/") + name;
#endif
    for (int i = 0; i < n; ++i)
        if (is_file(candidates[i]) && candidates[i].size() < size) {
            std::memcpy(out, candidates[i].c_str(), candidates[i].size() + 1);
            return true;
        }
    return false;
}
