// The safe save. The contents go to a new file in the folder of the file that finally takes
// them, so that the last step (a link or a rename) stays within one file system and only a
// complete, closed copy takes the file's name. That new file is made without a name where
// the system has such files (Linux's O_TMPFILE), so a process killed while writing leaves
// nothing behind; elsewhere it gets a short name with a random part (".vank-<10 letters or
// digits>.tmp", made with O_EXCL, tried again when taken), which fits whatever the target's
// own name is and never meets a name a killed save left behind. Which file takes the
// contents, and whether a new one can stand in for it, is decided from the target as it is
// found:
//   - a symbolic link (or a chain of them) is followed to the file it names, so the link
//     stays and the file behind it gets the new contents;
//   - a regular file is replaced by the new one, which first takes its permission bits
//     and, where allowed, its owner and group;
//   - a FIFO or a device takes the contents itself (a new file would replace the node and
//     send nothing where the node leads), as with a plain fopen(path, "w");
//   - a regular file whose folder takes no new file is written over only in a way that can
//     be undone: old and new contents both in memory, room on the disk for both (a file
//     system that writes changed blocks anew needs that much before it frees the old
//     ones), the old contents written back on any failure. It is never truncated first.
// Everything goes through the FileCalls seam; on Windows there are no links, owners, modes
// or files without a name, and those calls fall back to doing nothing.

#include "io/file_save.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

// --- names nobody else has -----------------------------------------------------------------

// Letters and digits in one case, so that names differ on file systems that ignore case.
constexpr char kNameLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// Tries for a name before a folder counts as taking no new file: with 36^10 names, taken
// names alone never use them up, only a folder that refuses every one.
constexpr int kNameTries = 100;

long process_number() {
#ifdef _WIN32
    return long(_getpid());
#else
    return long(getpid());
#endif
}

// Splitmix64 over a state seeded from the clocks, the process and an address: its own
// numbers, so a save never draws from the training's generator (which would change the map
// a seed trains). Uniqueness comes from O_EXCL; the numbers only make a clash unlikely.
uint64_t next_random() {
    static uint64_t state =
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) * 31u ^
        uint64_t(process_number()) << 40 ^ uint64_t(reinterpret_cast<uintptr_t>(&state));
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// A new name in `folder` (a folder part with its separator, or "" for the current folder).
std::string random_name(const std::string &folder) {
    std::string name = folder + ".vank-";
    uint64_t bits = next_random();
    for (int i = 0; i < 10; ++i, bits /= 36) name += kNameLetters[bits % 36];
    return name + ".tmp";
}

// --- the system's calls ------------------------------------------------------------------

#ifdef _WIN32

FILE *windows_open(const char *path, int flags, const char *mode, FileInfo *info) {
    int fd = _open(path, flags);
    if (fd < 0) return nullptr;
    struct _stat status;
    if (_fstat(fd, &status) != 0) {
        int error = errno;
        _close(fd);
        errno = error;
        return nullptr;
    }
    info->regular = (status.st_mode & _S_IFMT) == _S_IFREG;
    info->folder = (status.st_mode & _S_IFMT) == _S_IFDIR;
    info->mode = unsigned(status.st_mode) & 0777u;
    info->owner = info->group = -1;
    FILE *stream = _fdopen(fd, mode);
    if (stream == nullptr) _close(fd);
    return stream;
}

FILE *system_open_existing(const char *path, bool for_writing, FileInfo *info) {
    return windows_open(path, (for_writing ? _O_WRONLY : _O_RDONLY) | _O_TEXT,
                        for_writing ? "w" : "r", info);
}

FILE *system_open_update(const char *path, FileInfo *info) {
    return windows_open(path, _O_RDWR | _O_BINARY, "r+b", info);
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

FILE *system_create_unnamed(const char *, unsigned) {
    errno = ENOSYS;
    return nullptr;
}

int system_link_unnamed(FILE *, const char *) {
    errno = ENOSYS;
    return -1;
}

long long system_free_space(const char *folder) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return -1;
    return (long long)(available.QuadPart);
}

int system_resize(FILE *stream, long long size) {
    return _chsize_s(_fileno(stream), size) == 0 ? 0 : -1;
}

// In the user's temporary folder, deleted by the system when closed. Not tmpfile(): the
// older C library makes its file in the drive's root, where a user may not write.
FILE *system_scratch() {
    char folder[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) return nullptr;
    for (int i = 0; i < kNameTries; ++i) {
        const std::string name = random_name(folder);
        int fd = _open(name.c_str(),
                       _O_RDWR | _O_CREAT | _O_EXCL | _O_TEXT | _O_TEMPORARY | _O_SHORT_LIVED,
                       _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            FILE *stream = _fdopen(fd, "w+");
            if (stream == nullptr) _close(fd);
            return stream;
        }
        if (errno != EEXIST) break;
    }
    return nullptr;
}

// What a text stream wrote, byte for byte as it is on the disk, is read back in binary.
bool stream_to_binary(FILE *stream) { return _setmode(_fileno(stream), _O_BINARY) != -1; }

#else

FILE *posix_open(const char *path, int flags, const char *mode, FileInfo *info) {
    // O_NONBLOCK only for the open itself: a FIFO without a reader then fails with ENXIO
    // instead of blocking the program until one comes, and one without a writer opens at
    // once for reading.
    int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    info->folder = S_ISDIR(status.st_mode);
    info->mode = unsigned(status.st_mode) & 07777u;
    info->owner = long(status.st_uid);
    info->group = long(status.st_gid);
    FILE *stream = fdopen(fd, mode);
    if (stream == nullptr) ::close(fd);
    return stream;
}

FILE *system_open_existing(const char *path, bool for_writing, FileInfo *info) {
    return posix_open(path, for_writing ? O_WRONLY : O_RDONLY, for_writing ? "w" : "r", info);
}

FILE *system_open_update(const char *path, FileInfo *info) {
    return posix_open(path, O_RDWR, "r+", info);
}

FILE *system_create(const char *path, unsigned mode) {
    // O_EXCL also refuses a link of any kind under the name, so nothing is written through
    // a link someone put where the new file was to be.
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

FILE *system_create_unnamed(const char *folder, unsigned mode) {
#ifdef O_TMPFILE
    int fd = ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(mode));
    if (fd < 0) return nullptr;
    FILE *stream = fdopen(fd, "w");
    if (stream == nullptr) ::close(fd);
    return stream;
#else
    (void)folder;
    (void)mode;
    errno = ENOSYS;
    return nullptr;
#endif
}

int system_link_unnamed(FILE *stream, const char *path) {
#ifdef O_TMPFILE
    if (std::fflush(stream) != 0) return -1;
    // Through /proc, which any user may do; AT_EMPTY_PATH needs a capability most lack,
    // and is only the way where /proc is not mounted.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fileno(stream));
    if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return -1;
    return linkat(fileno(stream), "", AT_FDCWD, path, AT_EMPTY_PATH);
#else
    (void)stream;
    (void)path;
    errno = ENOSYS;
    return -1;
#endif
}

long long system_free_space(const char *folder) {
    struct statvfs status;
    if (statvfs(folder, &status) != 0) return -1;
    return (long long)(status.f_bavail) * (long long)(status.f_frsize);
}

int system_resize(FILE *stream, long long size) {
    return ftruncate(fileno(stream), off_t(size));
}

FILE *system_scratch() { return tmpfile(); }

bool stream_to_binary(FILE *) { return true; }

#endif

constexpr FileCalls kSystemCalls = {fopen,
                                    fclose,
                                    rename,
                                    remove,
                                    system_open_existing,
                                    system_create,
                                    system_read_link,
                                    system_set_owner,
                                    system_set_mode,
                                    system_create_unnamed,
                                    system_link_unnamed,
                                    system_open_update,
                                    system_free_space,
                                    system_resize,
                                    system_scratch};
FileCalls g_calls = kSystemCalls;

FILE *no_unnamed_file(const char *, unsigned) {
    errno = ENOSYS;
    return nullptr;
}

// --- the save ----------------------------------------------------------------------------

// Hops through links before giving up, as the kernel's own limit does (Linux: 40).
constexpr int kLinkHops = 40;
// Room left on the disk beyond both contents when a file is written over: what the file
// system itself takes for the blocks (their lists, its journal).
constexpr long long kSpaceMargin = 64 * 1024;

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

// The folder of `path` as a name the system opens ("." for a bare name).
std::string folder_to_open(const std::string &path) {
    const std::string folder = folder_of(path);
    return folder.empty() ? std::string(".") : folder;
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

// The new file the contents go to before they take the target's name.
struct Temporary {
    FILE *stream = nullptr;
    bool unnamed = false;  // made by create_unnamed: it gets a name only once complete
    std::string name;      // a named one's name
};

// Makes the new file in the folder of `final_name`, without a name where allowed and the
// system can, else under a name nothing has. False when the folder takes no new file.
bool temporary_create(const std::string &final_name, unsigned mode, bool allow_unnamed,
                      Temporary *t) {
    const std::string folder = folder_of(final_name);
    if (allow_unnamed) {
        t->stream = g_calls.create_unnamed(folder_to_open(final_name).c_str(), mode);
        if (t->stream != nullptr) {
            t->unnamed = true;
            return true;
        }
    }
    for (int i = 0; i < kNameTries; ++i) {
        t->name = random_name(folder);
        t->stream = g_calls.create(t->name.c_str(), mode);
        if (t->stream != nullptr) return true;
        if (errno != EEXIST) break;
    }
    t->name.clear();
    return false;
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

// Puts the finished file in place of the target. Some C libraries (Windows') refuse to
// rename onto an existing file; then the old file is moved aside first and put back if
// the second rename fails, so a complete file keeps one of the two names throughout.
bool replace_file(const std::string &from, const std::string &to) {
    if (g_calls.rename(from.c_str(), to.c_str()) == 0) return true;
    if (!name_taken(to)) return false;
    std::string aside;
    for (int i = 0; i < kNameTries && aside.empty(); ++i) {
        aside = random_name(folder_of(to));
        if (name_taken(aside)) aside.clear();
    }
    if (aside.empty() || g_calls.rename(to.c_str(), aside.c_str()) != 0) return false;
    if (g_calls.rename(from.c_str(), to.c_str()) != 0) {
        g_calls.rename(aside.c_str(), to.c_str());
        return false;
    }
    g_calls.remove(aside.c_str());
    return true;
}

enum Placed {
    PlacedDone,
    PlacedFailed,  // nothing of the new file is left
    PlacedNoName,  // a file without a name could not be given one: nothing is left either
};

// Closes the written file and gives it the target's name (`exists`: a file has it now).
Placed temporary_place(Temporary *t, const std::string &final_name, bool exists) {
    if (t->unnamed) {
        if (std::fflush(t->stream) != 0 || std::ferror(t->stream)) {
            g_calls.close(t->stream);
            return PlacedFailed;
        }
        // A name nobody has is taken at once; a file is replaced through a name of its own.
        if (!exists && g_calls.link_unnamed(t->stream, final_name.c_str()) == 0) {
            if (g_calls.close(t->stream) == 0) return PlacedDone;
            g_calls.remove(final_name.c_str());
            return PlacedFailed;
        }
        for (int i = 0; i < kNameTries; ++i) {
            const std::string name = random_name(folder_of(final_name));
            if (g_calls.link_unnamed(t->stream, name.c_str()) == 0) {
                t->name = name;
                break;
            }
            if (errno != EEXIST) break;
        }
        if (t->name.empty()) {
            g_calls.close(t->stream);
            return PlacedNoName;
        }
    }
    const bool closed = g_calls.close(t->stream) == 0;
    if (!closed || !replace_file(t->name, final_name)) {
        g_calls.remove(t->name.c_str());
        return PlacedFailed;
    }
    return PlacedDone;
}

// Writes into a stream that is the target itself, and closes it.
ErrorCode write_in_place(FILE *stream, int (*write)(FILE *, const void *), const void *context) {
    int written = write(stream, context);
    int closed = g_calls.close(stream);
    return written != 0 || closed != 0 ? ErrFileWrite : ErrOk;
}

// A new file where no other new file could be made beside it: it takes the name at once.
// Nothing is lost if it stays incomplete, and a failure removes it.
ErrorCode save_new(const std::string &name, int (*write)(FILE *, const void *),
                   const void *context) {
    FILE *stream = g_calls.create(name.c_str(), 0666u);
    if (stream == nullptr) return ErrFileOpen;
    if (write_in_place(stream, write, context) == ErrOk) return ErrOk;
    g_calls.remove(name.c_str());
    return ErrFileWrite;
}

// Bytes held in memory; malloc'd, so that running out of memory is an answer, not an end.
struct Bytes {
    char *data = nullptr;
    size_t size = 0;
    Bytes() = default;
    Bytes(const Bytes &) = delete;
    Bytes &operator=(const Bytes &) = delete;
    ~Bytes() { std::free(data); }
};

// Everything from the stream's position to its end. False on a read error or when the
// memory cannot be had.
bool read_all(FILE *stream, Bytes *bytes) {
    size_t capacity = 0;
    for (;;) {
        if (bytes->size == capacity) {
            const size_t larger = capacity == 0 ? size_t(64) << 10 : capacity * 2;
            if (larger <= capacity) return false;
            char *grown = static_cast<char *>(std::realloc(bytes->data, larger));
            if (grown == nullptr) return false;
            bytes->data = grown;
            capacity = larger;
        }
        const size_t got = std::fread(bytes->data + bytes->size, 1, capacity - bytes->size, stream);
        bytes->size += got;
        if (got == 0) return !std::ferror(stream);
    }
}

// The new contents, made in a scratch stream and read back as the disk would hold them.
// ErrFileWrite when `write` fails; ErrFileUnsafe when they cannot be had in memory.
ErrorCode make_contents(int (*write)(FILE *, const void *), const void *context, Bytes *out) {
    FILE *scratch = g_calls.scratch();
    if (scratch == nullptr) return ErrFileUnsafe;
    const int written = write(scratch, context);
    const bool read = written == 0 && std::fflush(scratch) == 0 && !std::ferror(scratch) &&
                      stream_to_binary(scratch) && std::fseek(scratch, 0, SEEK_SET) == 0 &&
                      read_all(scratch, out);
    g_calls.close(scratch);
    if (written != 0) return ErrFileWrite;
    return read ? ErrOk : ErrFileUnsafe;
}

// Makes `bytes` the whole of the open file: written from its start, then cut to their
// length, so the file is never shorter than what it holds while this runs.
bool put_contents(FILE *file, const Bytes &bytes) {
    return std::fseek(file, 0, SEEK_SET) == 0 &&
           (bytes.size == 0 || std::fwrite(bytes.data, 1, bytes.size, file) == bytes.size) &&
           std::fflush(file) == 0 && g_calls.resize(file, (long long)(bytes.size)) == 0;
}

// Replaces what the open file `name` holds by `fresh` and closes it; on failure writes
// `old` back (cut first, so that its blocks are the ones the old contents had).
ErrorCode write_over(FILE *file, const std::string &name, const Bytes &old, const Bytes &fresh) {
    if (put_contents(file, fresh)) {
        if (g_calls.close(file) == 0) return ErrOk;
        // A close that fails may have lost some of the new contents: the old ones go back
        // through a new stream.
        FileInfo info;
        file = g_calls.open_update(name.c_str(), &info);
        if (file == nullptr) return ErrFileDamaged;
    }
    std::clearerr(file);
    const bool restored =
        g_calls.resize(file, (long long)(old.size)) == 0 && put_contents(file, old);
    const bool closed = g_calls.close(file) == 0;
    return restored && closed ? ErrFileKept : ErrFileDamaged;
}

// Saves over the regular file `name` itself, as far as that can be undone (see the top).
ErrorCode save_over(const std::string &name, int (*write)(FILE *, const void *),
                    const void *context) {
    FileInfo info;
    FILE *file = g_calls.open_update(name.c_str(), &info);
    if (file == nullptr) return ErrFileUnsafe;
    Bytes old, fresh;
    ErrorCode result = ErrFileUnsafe;
    if (info.regular && read_all(file, &old)) result = make_contents(write, context, &fresh);
    if (result == ErrOk) {
        const long long room = g_calls.free_space(folder_to_open(name).c_str());
        const long long needed = (long long)(old.size) + (long long)(fresh.size) + kSpaceMargin;
        if (room < 0 || room < needed) result = ErrFileUnsafe;
    }
    if (result != ErrOk) {
        g_calls.close(file);
        return result;
    }
    return write_over(file, name, old, fresh);
}

// What file_save finds at `path` before it writes.
struct Target {
    bool exists = false;
    FileInfo old;
    FILE *stream = nullptr;  // an existing target that is no regular file, open for writing
    std::string final_name;  // the file the links lead to; empty when they lead too far
};

// Opens the target for writing without truncating it, which tells at once whether the
// user may write it at all, as fopen would, and what it is. ErrFileOpen when it may not.
ErrorCode target_find(const char *path, Target *target) {
    FILE *stream = g_calls.open_existing(path, true, &target->old);
    target->exists = stream != nullptr;
    if (!target->exists && errno != ENOENT) return ErrFileOpen;
    if (target->exists && !target->old.regular) {
        target->stream = stream;
        return ErrOk;
    }
    if (target->exists) g_calls.close(stream);
    target->final_name = final_file(path);
    return ErrOk;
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
    if (calls->create) g_calls.create_unnamed = no_unnamed_file;
    if (calls->create_unnamed) g_calls.create_unnamed = calls->create_unnamed;
    if (calls->link_unnamed) g_calls.link_unnamed = calls->link_unnamed;
    if (calls->open_update) g_calls.open_update = calls->open_update;
    if (calls->free_space) g_calls.free_space = calls->free_space;
    if (calls->resize) g_calls.resize = calls->resize;
    if (calls->scratch) g_calls.scratch = calls->scratch;
}

const FileCalls &file_calls() { return g_calls; }

ErrorCode file_save(const char *path, int (*write)(FILE *stream, const void *context),
                    const void *context) {
    Target target;
    if (target_find(path, &target) != ErrOk) return ErrFileOpen;
    if (target.stream != nullptr) return write_in_place(target.stream, write, context);
    if (target.final_name.empty()) return target.exists ? save_over(path, write, context) : ErrFileOpen;

    // A new file gets the permissions fopen would give it; a replacement starts private and
    // takes the old file's before anything is written into it. A file without a name that
    // cannot be given one (no /proc, say) is written once more under a name of its own.
    for (bool allow_unnamed : {true, false}) {
        Temporary t;
        if (!temporary_create(target.final_name, target.exists ? 0600u : 0666u, allow_unnamed,
                              &t))
            break;
        if (target.exists) keep_attributes(t.stream, target.old);
        if (write(t.stream, context) != 0) {
            g_calls.close(t.stream);
            if (!t.unnamed) g_calls.remove(t.name.c_str());
            return ErrFileWrite;
        }
        const Placed placed = temporary_place(&t, target.final_name, target.exists);
        if (placed == PlacedDone) return ErrOk;
        if (placed == PlacedFailed) return ErrFileWrite;
    }
    // The folder takes no new file.
    return target.exists ? save_over(target.final_name, write, context)
                         : save_new(target.final_name, write, context);
}

ErrorCode file_save_check(const char *path) {
    Target target;
    if (target_find(path, &target) != ErrOk) return errno == ENXIO ? ErrOk : ErrFileOpen;
    if (target.stream != nullptr) {
        g_calls.close(target.stream);
        return ErrOk;
    }
    if (!target.final_name.empty()) {
        Temporary t;
        if (temporary_create(target.final_name, 0600u, true, &t)) {
            g_calls.close(t.stream);
            if (!t.unnamed) g_calls.remove(t.name.c_str());
            return ErrOk;
        }
    }
    if (!target.exists) return ErrFileOpen;
    FileInfo info;
    FILE *file = g_calls.open_update(
        target.final_name.empty() ? path : target.final_name.c_str(), &info);
    if (file == nullptr) return ErrFileUnsafe;
    g_calls.close(file);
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

FILE *file_open_stream(const char *path) {
    FileInfo info;
    FILE *stream = g_calls.open_existing(path, false, &info);
    if (stream == nullptr || !info.folder) return stream;
    g_calls.close(stream);
    errno = EISDIR;
    return nullptr;
}

bool file_exists(const char *path) {
    struct stat status;
    return stat(path, &status) == 0 && (status.st_mode & S_IFMT) != S_IFDIR;
}
