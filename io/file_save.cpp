// The safe save. The contents go to "<file>.tmp" (or .tmp1...) in the folder of the file
// that finally takes them, so that the last rename stays within one file system and only a
// complete, closed copy takes the file's name. Which file that is, and whether a temporary
// one can stand in for it, is decided from the target as it is found:
//   - a symbolic link (or a chain of them) is followed to the file it names, so the link
//     stays and the file behind it gets the new contents;
//   - a regular file is replaced by the temporary one, which first takes its permission
//     bits and, where allowed, its owner and group;
//   - a FIFO or a device takes the contents itself (a temporary file would replace the node
//     and send nothing where the node leads), and so does a file whose folder takes no new
//     file, as with a plain fopen(path, "w").
// Everything goes through the FileCalls seam; on Windows there are no links, owners or
// modes to keep, and those calls fall back to doing nothing.

#include "io/file_save.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// --- the system's calls ------------------------------------------------------------------

#ifdef _WIN32

FILE *system_open_existing(const char *path, bool for_writing, FileInfo *info) {
    int fd = _open(path, (for_writing ? _O_WRONLY : _O_RDONLY) | _O_TEXT);
    if (fd < 0) return nullptr;
    struct _stat status;
    if (_fstat(fd, &status) != 0) {
        int error = errno;
        _close(fd);
        errno = error;
        return nullptr;
    }
    info->regular = (status.st_mode & _S_IFMT) == _S_IFREG;
    info->mode = unsigned(status.st_mode) & 0777u;
    info->owner = info->group = -1;
    FILE *stream = _fdopen(fd, for_writing ? "w" : "r");
    if (stream == nullptr) _close(fd);
    return stream;
}

FILE *system_create(const char *path, unsigned) {
    // Windows keeps no permission bits beyond read-only, which a new file never has.
    int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    FILE *stream = _fdopen(fd, "w");
    if (stream == nullptr) _close(fd);
    return stream;
}

long system_read_link(const char *, char *, size_t) {
    errno = EINVAL;
    return -1;
}

int system_set_owner(FILE *, long, long) { return -1; }
int system_set_mode(FILE *, unsigned) { return -1; }

#else

FILE *system_open_existing(const char *path, bool for_writing, FileInfo *info) {
    // O_NONBLOCK only for the open itself: a FIFO without a reader then fails with ENXIO
    // instead of blocking the program until one comes, and one without a writer opens at
    // once for reading.
    int flags = (for_writing ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path, flags);
    if (fd < 0) return nullptr;
    struct stat status;
    int state = fstat(fd, &status) == 0 ? fcntl(fd, F_GETFL) : -1;
    // Later writes wait for a slow reader as a plain fopen's would.
    if (state < 0 || fcntl(fd, F_SETFL, state & ~O_NONBLOCK) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    info->regular = S_ISREG(status.st_mode);
    info->mode = unsigned(status.st_mode) & 07777u;
    info->owner = long(status.st_uid);
    info->group = long(status.st_gid);
    FILE *stream = fdopen(fd, for_writing ? "w" : "r");
    if (stream == nullptr) ::close(fd);
    return stream;
}

FILE *system_create(const char *path, unsigned mode) {
    // O_EXCL also refuses a link of any kind under the name, so nothing is written through
    // a link someone put where the temporary file was to be.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode_t(mode));
    if (fd < 0) return nullptr;
    FILE *stream = fdopen(fd, "w");
    if (stream == nullptr) ::close(fd);
    return stream;
}

long system_read_link(const char *path, char *buffer, size_t size) {
    return long(readlink(path, buffer, size));
}

int system_set_owner(FILE *stream, long owner, long group) {
    return fchown(fileno(stream), uid_t(owner), gid_t(group));
}

int system_set_mode(FILE *stream, unsigned mode) {
    return fchmod(fileno(stream), mode_t(mode));
}

#endif

constexpr FileCalls kSystemCalls = {fopen,         fclose,         rename,
                                    remove,        system_open_existing,
                                    system_create, system_read_link, system_set_owner,
                                    system_set_mode};
FileCalls g_calls = kSystemCalls;

// --- the save ----------------------------------------------------------------------------

// Hops through links before giving up, as the kernel's own limit does (Linux: 40).
constexpr int kLinkHops = 40;
// Names tried for the temporary file: .tmp, .tmp1 ... .tmp9.
constexpr int kTemporaryNames = 10;

// The folder part of a path, with its slash ("" for a bare name).
std::string folder_of(const std::string &path) {
    size_t slash = path.find_last_of('/');
#ifdef _WIN32
    size_t backslash = path.find_last_of("\\:");
    if (backslash != std::string::npos && (slash == std::string::npos || backslash > slash))
        slash = backslash;
#endif
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of links ends in (the path itself when it is no link), whether or not
// that file exists; empty when the chain is too long or a link's text too long to read.
std::string final_file(const char *path) {
    std::string current = path;
    for (int hop = 0; hop < kLinkHops; ++hop) {
        char text[4096];
        long length = g_calls.read_link(current.c_str(), text, sizeof text);
        if (length < 0) return current;
        if (size_t(length) >= sizeof text) return std::string();
        std::string target(text, size_t(length));
        current = target[0] == '/' ? target : folder_of(current) + target;
    }
    return std::string();
}

// Creates a temporary file beside `path` and names it in *name; none when no name is free
// or the folder takes no new file.
FILE *create_beside(const std::string &path, unsigned mode, std::string *name) {
    for (int i = 0; i < kTemporaryNames; ++i) {
        *name = path + ".tmp";
        if (i > 0) *name += std::to_string(i);
        FILE *stream = g_calls.create(name->c_str(), mode);
        if (stream != nullptr) return stream;
        if (errno != EEXIST) break;
    }
    name->clear();
    return nullptr;
}

// The old file's owner, group and permission bits for the new one, as far as the process
// may set them: someone else's file still keeps its group where the user is in that group.
// The owner goes first, because changing it clears the set-id bits that the mode restores.
void keep_attributes(FILE *stream, const FileInfo &old) {
    if (g_calls.set_owner(stream, old.owner, old.group) != 0)
        g_calls.set_owner(stream, -1, old.group);
    g_calls.set_mode(stream, old.mode);
}

// Whether anything has the name: looked up, never opened (opening a FIFO or a device to
// find out would act on it).
bool name_taken(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// A name beside `path` that nothing has yet, or an empty string when ten tries are taken.
std::string unused_name(const std::string &path, const char *suffix) {
    for (int i = 0; i < kTemporaryNames; ++i) {
        std::string name = path + suffix;
        if (i > 0) name += std::to_string(i);
        if (!name_taken(name)) return name;
    }
    return std::string();
}

// Puts the finished file in place of the target. Some C libraries (Windows') refuse to
// rename onto an existing file; then the old file is moved aside first and put back if
// the second rename fails, so a complete file keeps one of the two names throughout.
bool replace_file(const std::string &from, const std::string &to) {
    if (g_calls.rename(from.c_str(), to.c_str()) == 0) return true;
    if (!name_taken(to)) return false;
    std::string aside = unused_name(to, ".old");
    if (aside.empty() || g_calls.rename(to.c_str(), aside.c_str()) != 0) return false;
    if (g_calls.rename(from.c_str(), to.c_str()) != 0) {
        g_calls.rename(aside.c_str(), to.c_str());
        return false;
    }
    g_calls.remove(aside.c_str());
    return true;
}

// Writes into a stream that is the target itself, and closes it.
ErrorCode write_in_place(FILE *stream, int (*write)(FILE *, const void *), const void *context) {
    int written = write(stream, context);
    int closed = g_calls.close(stream);
    return written != 0 || closed != 0 ? ErrFileWrite : ErrOk;
}

}  // namespace

void file_calls_set(const FileCalls *calls) {
    g_calls = kSystemCalls;
    if (calls == nullptr) return;
    if (calls->open) g_calls.open = calls->open;
    if (calls->close) g_calls.close = calls->close;
    if (calls->rename) g_calls.rename = calls->rename;
    if (calls->remove) g_calls.remove = calls->remove;
    if (calls->open_existing) g_calls.open_existing = calls->open_existing;
    if (calls->create) g_calls.create = calls->create;
    if (calls->read_link) g_calls.read_link = calls->read_link;
    if (calls->set_owner) g_calls.set_owner = calls->set_owner;
    if (calls->set_mode) g_calls.set_mode = calls->set_mode;
}

const FileCalls &file_calls() { return g_calls; }

ErrorCode file_save(const char *path, int (*write)(FILE *stream, const void *context),
                    const void *context) {
    // The target as it is: opening it for writing (without truncating it) tells at once
    // whether the user may write it at all, as fopen would, and what it is.
    FileInfo old;
    FILE *target = g_calls.open_existing(path, true, &old);
    bool exists = target != nullptr;
    if (!exists && errno != ENOENT) return ErrFileOpen;
    if (exists && !old.regular) return write_in_place(target, write, context);
    if (exists) g_calls.close(target);

    // A new file gets the permissions fopen would give it; a replacement starts private and
    // takes the old file's before anything is written into it.
    std::string final_name = final_file(path);
    std::string temporary;
    FILE *stream =
        final_name.empty() ? nullptr : create_beside(final_name, exists ? 0600u : 0666u, &temporary);
    if (stream == nullptr) {
        FILE *in_place = g_calls.open(path, "w");
        if (in_place == nullptr) return ErrFileOpen;
        return write_in_place(in_place, write, context);
    }
    if (exists) keep_attributes(stream, old);
    int written = write(stream, context);
    int closed = g_calls.close(stream);
    if (written != 0 || closed != 0 || !replace_file(temporary, final_name)) {
        g_calls.remove(temporary.c_str());
        return ErrFileWrite;
    }
    return ErrOk;
}

FILE *file_open_regular(const char *path) {
    FileInfo info;
    FILE *stream = g_calls.open_existing(path, false, &info);
    if (stream == nullptr || info.regular) return stream;
    g_calls.close(stream);
    errno = EINVAL;
    return nullptr;
}

bool file_exists(const char *path) {
    struct stat status;
    return stat(path, &status) == 0 && (status.st_mode & S_IFMT) != S_IFDIR;
}
