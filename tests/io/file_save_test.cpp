// The safe save against what a user's target can be: a link, a file with its own mode and
// owner, a FIFO, a device, a file in a folder the user may not write to, a full disk; and
// opening files to read without waiting.
//
// The tests may run as root, whom the kernel lets write anything. Where a case needs a
// user's limits, the file-call seam refuses what the permission bits refuse (as the kernel
// does for the owner), so the case means the same for root and for anyone else.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/file_save.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// In text mode, as the map is written (on Windows, lines end in CR LF on the disk).
std::string read_text(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

int write_string(FILE *stream, const void *context) {
    return std::fputs(static_cast<const char *>(context), stream) < 0 ? -1 : 0;
}

const char kNewMap[] = "3 1 1\n 0.000000  0.000000  1.000000\n";

// --- the seam: a user's permissions, a full disk ---------------------------------------
FileCalls g_system;
bool g_as_user = false;  // refuse writes the owner's permission bits refuse
bool g_disk_full = false;  // a new file lands on a full disk
int g_names_taken = 0;      // so many new names are taken (-1: every one), as by other files
long long g_free_space = -2;  // what the disk has room for; -2: what it says
long g_write_budget = -1;   // bytes written over a file before its disk is full; -1: no end
bool g_restore_fails = false;  // the disk stays full once a write over a file failed
bool g_fail_close_over = false;  // closing a file written over fails once
bool g_fail_close = false;  // closing a new file fails
bool g_fail_rename = false;
std::vector<std::string> g_created;  // names the save tried for new files

bool write_denied(const std::string &path) {
    struct stat status;
    return g_as_user && stat(path.c_str(), &status) == 0 && !(status.st_mode & S_IWUSR);
}

std::string folder_of(const std::string &path) {
    std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

FILE *user_open(const char *path, const char *mode) {
    bool writing = mode[0] != 'r' || std::strchr(mode, '+') != nullptr;
    if (writing && (fs::exists(path) ? write_denied(path) : write_denied(folder_of(path)))) {
        errno = EACCES;
        return nullptr;
    }
    return g_system.open(path, mode);
}

FILE *user_open_existing(const char *path, bool for_writing, FileInfo *info) {
    if (for_writing && write_denied(path)) {
        errno = EACCES;
        return nullptr;
    }
    return g_system.open_existing(path, for_writing, info);
}

#ifndef _WIN32
// A stream on a full disk: every write fails with ENOSPC. Not /dev/full: the save gives the
// stream it writes the old file's mode and owner, and would give them to the device.
FILE *full_disk_stream() {
    cookie_io_functions_t calls = {};
    calls.write = [](void *, const char *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    return fopencookie(nullptr, "w", calls);
}

#endif

FILE *user_create(const char *path, unsigned mode) {
    g_created.push_back(path);
    if (g_names_taken != 0) {
        if (g_names_taken > 0) --g_names_taken;
        errno = EEXIST;
        return nullptr;
    }
    if (write_denied(folder_of(path))) {
        errno = EACCES;
        return nullptr;
    }
    if (g_disk_full) {
        // The name is taken as on a real disk; the data cannot be stored.
        FILE *file = g_system.create(path, mode);
        if (file == nullptr) return nullptr;
        g_system.close(file);
#ifndef _WIN32
        return full_disk_stream();
#endif
        return nullptr;
    }
    return g_system.create(path, mode);
}

int user_close(FILE *stream) {
    int result = g_system.close(stream);
    return g_fail_close ? EOF : result;
}

int user_rename(const char *from, const char *to) {
    if (g_fail_rename) {
        errno = EIO;
        return -1;
    }
    return g_system.rename(from, to);
}

long long user_free_space(const char *folder) {
    return g_free_space == -2 ? g_system.free_space(folder) : g_free_space;
}

#ifndef _WIN32
// A file written over, on a disk that fills after g_write_budget bytes: the stream writes
// into the real file until then and fails with ENOSPC after.
struct OverFile {
    int fd;
    long written;
    bool full;
};
OverFile g_over = {-1, 0, false};

FILE *over_stream(int fd) {
    g_over = OverFile{fd, 0, false};
    cookie_io_functions_t calls = {};
    calls.read = [](void *, char *buffer, size_t size) -> ssize_t {
        return read(g_over.fd, buffer, size);
    };
    calls.write = [](void *, const char *buffer, size_t size) -> ssize_t {
        // The disk fills: what fits is written and the write fails, as the kernel's next
        // write would. Afterwards it has room again, unless the restore is to fail too.
        if (g_over.full) {
            errno = ENOSPC;
            return -1;
        }
        size_t room = size;
        if (g_write_budget >= 0 && g_over.written + long(size) > g_write_budget)
            room = size_t(g_write_budget - g_over.written);
        ssize_t done = room > 0 ? write(g_over.fd, buffer, room) : 0;
        if (done > 0) g_over.written += long(done);
        if (room == size) return done;
        g_write_budget = -1;
        g_over.full = g_restore_fails;
        errno = ENOSPC;
        return -1;
    };
    calls.seek = [](void *, off64_t *offset, int whence) -> int {
        off_t at = lseek(g_over.fd, off_t(*offset), whence);
        if (at < 0) return -1;
        *offset = at;
        return 0;
    };
    calls.close = [](void *) -> int {
        int result = close(g_over.fd);
        g_over.fd = -1;
        if (g_fail_close_over) {
            g_fail_close_over = false;
            return -1;
        }
        return result;
    };
    return fopencookie(nullptr, "r+", calls);
}

bool read_denied(const std::string &path) {
    struct stat status;
    return g_as_user && stat(path.c_str(), &status) == 0 && !(status.st_mode & S_IRUSR);
}

FILE *user_open_update(const char *path, FileInfo *info) {
    if (write_denied(path) || read_denied(path)) {
        errno = EACCES;
        return nullptr;
    }
    FILE *real = g_system.open_update(path, info);
    if (real == nullptr) return nullptr;
    int fd = dup(fileno(real));
    g_system.close(real);
    return over_stream(fd);
}

int user_resize(FILE *, long long size) { return ftruncate(g_over.fd, off_t(size)); }
#endif

class FileSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_calls_set(nullptr);
        g_system = file_calls();
        g_as_user = g_disk_full = g_restore_fails = g_fail_close_over = false;
        g_fail_close = g_fail_rename = false;
        g_names_taken = 0;
        g_free_space = -2;
        g_write_budget = -1;
        g_created.clear();
        FileCalls calls = {};
        calls.open = user_open;
        calls.open_existing = user_open_existing;
        calls.create = user_create;
        calls.close = user_close;
        calls.rename = user_rename;
        calls.free_space = user_free_space;
#ifndef _WIN32
        calls.open_update = user_open_update;
        calls.resize = user_resize;
#endif
        file_calls_set(&calls);
        dir = fs::temp_directory_path() / ("vank_io_" + std::to_string(counter++) + "_" +
                                           std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(dir);
        fs::create_directories(dir);
#ifndef _WIN32
        umask(022);  // so that a new file's 644 differs from a kept 600
#endif
    }

    void TearDown() override {
        file_calls_set(nullptr);
        std::error_code ignored;
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(dir, ignored))
            if (e.is_directory(ignored)) fs::permissions(e.path(), fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }

public:
    // Every name under the folder, with "/" after folders, " -> text" after links and "|"
    // after FIFOs.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(dir)) {
            std::string name = e.path().lexically_relative(dir).generic_string();
            if (e.is_symlink()) name += " -> " + fs::read_symlink(e.path()).string();
            else if (e.is_directory()) name += "/";
            else if (e.is_fifo()) name += "|";
            names.insert(name);
        }
        return names;
    }

    std::string path(const std::string &name) const { return (dir / name).string(); }

    static int counter;
    fs::path dir;
};

int FileSaveTest::counter = 0;

TEST_F(FileSaveTest, ANewFileOrAReplacedOneTakesTheContentsAndNoTemporaryFileStays) {
    ASSERT_EQ(file_save(path("new.som").c_str(), write_string, kNewMap), ErrOk);
    write_text(dir / "old.som", "previous map");
    ASSERT_EQ(file_save(path("old.som").c_str(), write_string, kNewMap), ErrOk);
    EXPECT_EQ(read_text(dir / "new.som"), kNewMap);
    EXPECT_EQ(read_text(dir / "old.som"), kNewMap);
    EXPECT_EQ(entries(), (std::set<std::string>{"new.som", "old.som"}));
}

// Where no new name can be had the file itself takes the contents, through the system's own
// calls for keeping the old ones (on Windows too).
TEST_F(FileSaveTest, WhereNoNameIsFreeTheFileItselfIsWrittenOver) {
    write_text(dir / "map.som", std::string(300, 'x'));
    g_names_taken = -1;
    ASSERT_EQ(file_save(path("map.som").c_str(), write_string, kNewMap), ErrOk);
    EXPECT_EQ(read_text(dir / "map.som"), kNewMap);
    EXPECT_EQ(entries(), std::set<std::string>{"map.som"});
}

TEST_F(FileSaveTest, AFolderIsNoFileToWrite) {
    fs::create_directory(dir / "maps.som");
    EXPECT_EQ(file_save(path("maps.som").c_str(), write_string, kNewMap), ErrFileOpen);
    EXPECT_EQ(entries(), std::set<std::string>{"maps.som/"});
}

#ifndef _WIN32

// The targets a user may choose, each with what saving into it must leave behind.
TEST_F(FileSaveTest, SavingWritesIntoWhatTheUserChose) {
    struct Case {
        const char *what;
        std::function<std::string()> arrange;  // makes the files; returns the target
        ErrorCode result;
        std::set<std::string> entries;  // what the folder holds afterwards
        const char *file_with_contents;  // which of them holds the new map
    };
    const Case cases[] = {
        {"a link is followed to its file, and stays a link",
         [&] {
             write_text(dir / "real.som", "previous map");
             fs::create_symlink("real.som", dir / "link.som");
             return path("link.som");
         },
         ErrOk, {"real.som", "link.som -> real.som"}, "real.som"},
        {"a chain of links, relative to each link's folder, ends in its file",
         [&] {
             fs::create_directory(dir / "maps");
             write_text(dir / "maps/real.som", "previous map");
             fs::create_symlink("real.som", dir / "maps/inner.som");
             fs::create_symlink("maps/inner.som", dir / "outer.som");
             return path("outer.som");
         },
         ErrOk,
         {"maps/", "maps/real.som", "maps/inner.som -> real.som", "outer.som -> maps/inner.som"},
         "maps/real.som"},
        {"a link to a file not there yet makes the file",
         [&] {
             fs::create_symlink("later.som", dir / "link.som");
             return path("link.som");
         },
         ErrOk, {"later.som", "link.som -> later.som"}, "later.som"},
        {"a file in a folder the user may not write to is written in place",
         [&] {
             fs::create_directory(dir / "shared");
             write_text(dir / "shared/map.som", "previous map");
             fs::permissions(dir / "shared", fs::perms::owner_read | fs::perms::owner_exec);
             return path("shared/map.som");
         },
         ErrOk, {"shared/", "shared/map.som"}, "shared/map.som"},
        {"a new file in a folder the user may not write to cannot be made",
         [&] {
             fs::create_directory(dir / "shared");
             fs::permissions(dir / "shared", fs::perms::owner_read | fs::perms::owner_exec);
             return path("shared/map.som");
         },
         ErrFileOpen, {"shared/"}, nullptr},
        {"a file the user may not write is refused, as fopen refuses it",
         [&] {
             write_text(dir / "locked.som", "previous map");
             fs::permissions(dir / "locked.som", fs::perms::owner_read);
             return path("locked.som");
         },
         ErrFileOpen, {"locked.som"}, nullptr},
        {"a FIFO nobody reads is refused at once, not waited on",
         [&] {
             mkfifo(path("pipe.som").c_str(), 0644);
             return path("pipe.som");
         },
         ErrFileOpen, {"pipe.som|"}, nullptr},
        {"a full disk keeps the previous file",
         [&] {
             write_text(dir / "keep.som", "previous map");
             g_disk_full = true;
             return path("keep.som");
         },
         ErrFileWrite, {"keep.som"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        g_as_user = true;
        std::string target = c.arrange();
        EXPECT_EQ(file_save(target.c_str(), write_string, kNewMap), c.result);
        g_as_user = g_disk_full = false;
        EXPECT_EQ(entries(), c.entries);
        for (const std::string &entry : c.entries) {
            if (entry.back() == '/' || entry.back() == '|' || entry.find(" -> ") != std::string::npos)
                continue;
            bool has_new = c.file_with_contents && entry == c.file_with_contents;
            EXPECT_EQ(read_text(dir / entry), has_new ? kNewMap : "previous map") << entry;
        }
    }
}

int write_failing(FILE *, const void *) { return -1; }

ino_t inode_of(const fs::path &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A file whose folder takes no new file is written over only where that can be undone;
// otherwise it keeps what it held, and the result says which happened.
TEST_F(FileSaveTest, WritingOverAFileIsUndoneOnAnyFailureOrNotBegun) {
    const std::string kPrevious = "previous map";
    const long long kBoth = (long long)(kPrevious.size() + std::strlen(kNewMap)) + 64 * 1024;
    struct Case {
        const char *what;
        std::string old;  // what the file holds before
        std::function<void()> arrange;
        int (*writer)(FILE *, const void *);
        ErrorCode result;
        const char *left;  // what the file holds afterwards; none: not checked
    };
    const Case cases[] = {
        {"longer contents replace the old", kPrevious, [] {}, write_string, ErrOk, kNewMap},
        {"shorter contents replace the old, whose rest is cut", std::string(500, 'x'), [] {},
         write_string, ErrOk, kNewMap},
        {"the disk has just the room for both contents", kPrevious,
         [&] { g_free_space = kBoth; }, write_string, ErrOk, kNewMap},
        {"the disk has not the room for both: left alone", kPrevious,
         [&] { g_free_space = kBoth - 1; }, write_string, ErrFileUnsafe, "previous map"},
        {"the disk cannot tell its room: left alone", kPrevious, [] { g_free_space = -1; },
         write_string, ErrFileUnsafe, "previous map"},
        {"a file that may be written but not read cannot be kept: left alone", kPrevious,
         [&] { chmod(path("shared/map.som").c_str(), 0200); }, write_string, ErrFileUnsafe,
         "previous map"},
        {"the new contents cannot be made: left alone", kPrevious, [] {}, write_failing,
         ErrFileWrite, "previous map"},
        {"the disk fills while writing: the old contents go back", kPrevious,
         [] { g_write_budget = 10; }, write_string, ErrFileKept, "previous map"},
        {"the disk fills, also for the old contents: said so", kPrevious,
         [] {
             g_write_budget = 10;
             g_restore_fails = true;
         },
         write_string, ErrFileDamaged, nullptr},
        {"the close fails: the old contents go back", kPrevious,
         [] { g_fail_close_over = true; }, write_string, ErrFileKept, "previous map"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        fs::create_directory(dir / "shared");
        write_text(dir / "shared/map.som", c.old);
        const ino_t before = inode_of(dir / "shared/map.som");
        fs::permissions(dir / "shared", fs::perms::owner_read | fs::perms::owner_exec);
        g_as_user = true;
        c.arrange();
        EXPECT_EQ(file_save(path("shared/map.som").c_str(), c.writer, kNewMap), c.result);
        g_as_user = false;
        EXPECT_EQ(entries(), (std::set<std::string>{"shared/", "shared/map.som"}));
        EXPECT_EQ(inode_of(dir / "shared/map.som"), before);
        if (c.left) {
            EXPECT_EQ(read_text(dir / "shared/map.som"), c.left);
        }
    }
}

// The new file beside the target never meets another file's name, whatever is left in the
// folder and however long the target's name is.
TEST_F(FileSaveTest, TheNewFileBesideTheTargetAlwaysFindsAName) {
    struct Case {
        const char *what;
        std::string name;  // the target, which holds "previous map"
        std::function<void()> arrange;
        ErrorCode result;
        bool replaced;  // a new file took the name (else: written over, or left)
        std::set<std::string> others;  // what else the folder holds afterwards
    };
    const std::string longest(255, 'm');
    const std::string fixed_names = "map.som.tmp";
    const Case cases[] = {
        {"the names a killed save of old left behind are taken", "map.som",
         [&] {
             for (int i = 0; i < 10; ++i)
                 write_text(dir / (fixed_names + (i ? std::to_string(i) : "")), "left");
         },
         ErrOk, true,
         {"map.som.tmp", "map.som.tmp1", "map.som.tmp2", "map.som.tmp3", "map.som.tmp4",
          "map.som.tmp5", "map.som.tmp6", "map.som.tmp7", "map.som.tmp8", "map.som.tmp9"}},
        {"a name of 255 bytes", longest, [] {}, ErrOk, true, {}},
        {"the first names tried are taken", "map.som", [] { g_names_taken = 3; }, ErrOk, true,
         {}},
        {"every name is taken: the file is written over", "map.som",
         [] { g_names_taken = -1; }, ErrOk, false, {}},
        {"the close fails", "map.som", [] { g_fail_close = true; }, ErrFileWrite, false, {}},
        {"the rename fails", "map.som", [] { g_fail_rename = true; }, ErrFileWrite, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        write_text(dir / c.name, "previous map");
        const ino_t before = inode_of(dir / c.name);
        c.arrange();
        EXPECT_EQ(file_save(path(c.name).c_str(), write_string, kNewMap), c.result);
        g_fail_close = false;
        std::set<std::string> expected = c.others;
        expected.insert(c.name);
        EXPECT_EQ(entries(), expected);
        EXPECT_EQ(read_text(dir / c.name), c.result == ErrOk ? kNewMap : "previous map");
        EXPECT_EQ(inode_of(dir / c.name) != before, c.replaced);
        for (const std::string &other : c.others) EXPECT_EQ(read_text(dir / other), "left");
        // Each name tried was short and new.
        std::set<std::string> tried(g_created.begin(), g_created.end());
        EXPECT_EQ(tried.size(), g_created.size());
        for (const std::string &name : g_created) {
            const std::string file = fs::path(name).filename().string();
            EXPECT_EQ(file.size(), 20u) << file;
            EXPECT_EQ(file.rfind(".vank-", 0), 0u) << file;
        }
    }
}

// With the system's own calls the new file has no name until it is complete, so a save
// killed while writing leaves nothing in the folder.
TEST_F(FileSaveTest, WhileTheContentsAreWrittenNoOtherNameIsInTheFolder) {
    int probe = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "the file system has no files without a name";
    close(probe);
    file_calls_set(nullptr);
    struct Seen {
        const FileSaveTest *test;
        std::set<std::string> names;
    } seen{this, {}};
    auto write_looking = [](FILE *stream, const void *context) {
        Seen *s = static_cast<Seen *>(const_cast<void *>(context));
        s->names = s->test->entries();
        return write_string(stream, kNewMap);
    };
    write_text(dir / "old.som", "previous map");
    ASSERT_EQ(chmod(path("old.som").c_str(), 0640), 0);
    for (const char *name : {"old.som", "new.som"}) {
        SCOPED_TRACE(name);
        const std::set<std::string> before = entries();
        ASSERT_EQ(file_save(path(name).c_str(), write_looking, &seen), ErrOk);
        EXPECT_EQ(seen.names, before);
        EXPECT_EQ(read_text(dir / name), kNewMap);
    }
    EXPECT_EQ(entries(), (std::set<std::string>{"old.som", "new.som"}));
    struct stat status;
    ASSERT_EQ(stat(path("old.som").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// vank-train asks before a long run whether its files can be saved at the end, and the
// answer is the save's own: nothing is written, nothing left.
TEST_F(FileSaveTest, TheCheckBeforeALongRunAnswersAsTheSaveWould) {
    struct Case {
        const char *what;
        std::function<std::string()> arrange;
        ErrorCode result;
    };
    const Case cases[] = {
        {"a new file in a folder that takes it", [&] { return path("new.som"); }, ErrOk},
        {"an existing file", [&] {
             write_text(dir / "map.som", "previous map");
             return path("map.som");
         }, ErrOk},
        {"a folder", [&] {
             fs::create_directory(dir / "maps");
             return path("maps");
         }, ErrFileOpen},
        {"a file in a missing folder", [&] { return path("missing/new.som"); }, ErrFileOpen},
        {"a new file in a folder that takes none", [&] {
             fs::create_directory(dir / "shared");
             fs::permissions(dir / "shared", fs::perms::owner_read | fs::perms::owner_exec);
             return path("shared/new.som");
         }, ErrFileOpen},
        {"a file to write over in a folder that takes none", [&] {
             fs::create_directory(dir / "shared");
             write_text(dir / "shared/map.som", "previous map");
             fs::permissions(dir / "shared", fs::perms::owner_read | fs::perms::owner_exec);
             return path("shared/map.som");
         }, ErrOk},
        {"the same, but the file cannot be read", [&] {
             fs::create_directory(dir / "shared");
             write_text(dir / "shared/map.som", "previous map");
             chmod(path("shared/map.som").c_str(), 0200);
             fs::permissions(dir / "shared", fs::perms::owner_read | fs::perms::owner_exec);
             return path("shared/map.som");
         }, ErrFileUnsafe},
        {"a file the user may not write", [&] {
             write_text(dir / "locked.som", "previous map");
             fs::permissions(dir / "locked.som", fs::perms::owner_read);
             return path("locked.som");
         }, ErrFileOpen},
        {"a FIFO nobody reads yet", [&] {
             mkfifo(path("pipe").c_str(), 0644);
             return path("pipe");
         }, ErrOk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        g_as_user = true;
        const std::string target = c.arrange();
        g_as_user = false;
        const std::set<std::string> before = entries();
        g_as_user = true;
        EXPECT_EQ(file_save_check(target.c_str()), c.result);
        g_as_user = false;
        EXPECT_EQ(entries(), before);
    }
}

TEST_F(FileSaveTest, TheReplacementKeepsTheModeOwnerAndGroup) {
    write_text(dir / "private.som", "previous map");
    ASSERT_EQ(chmod(path("private.som").c_str(), 0600), 0);
    // Only root may give a file to someone else; anyone else keeps their own ids.
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path("private.som").c_str(), 4321, 4322), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(path("private.som").c_str(), &before), 0);

    ASSERT_EQ(file_save(path("private.som").c_str(), write_string, kNewMap), ErrOk);
    struct stat after;
    ASSERT_EQ(stat(path("private.som").c_str(), &after), 0);
    EXPECT_EQ(read_text(dir / "private.som"), kNewMap);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);

    // A new file gets what fopen would give it.
    ASSERT_EQ(file_save(path("fresh.som").c_str(), write_string, kNewMap), ErrOk);
    ASSERT_EQ(stat(path("fresh.som").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0644u);
}

TEST_F(FileSaveTest, AFifoWithAReaderGetsTheContentsAndStaysAFifo) {
    ASSERT_EQ(mkfifo(path("pipe.som").c_str(), 0644), 0);
    int reader = open(path("pipe.som").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(file_save(path("pipe.som").c_str(), write_string, kNewMap), ErrOk);
    char got[256] = {};
    ssize_t length = read(reader, got, sizeof got - 1);
    close(reader);
    EXPECT_EQ(std::string(got, length > 0 ? size_t(length) : 0), kNewMap);
    EXPECT_EQ(entries(), std::set<std::string>{"pipe.som|"});
}

TEST_F(FileSaveTest, ADeviceTakesTheContentsItselfAndReportsItsErrors) {
    struct stat before, after;
    ASSERT_EQ(stat("/dev/full", &before), 0);
    EXPECT_EQ(file_save("/dev/full", write_string, kNewMap), ErrFileWrite);
    EXPECT_EQ(file_save("/dev/null", write_string, kNewMap), ErrOk);
    ASSERT_EQ(stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_mode, before.st_mode) << "a device keeps its permissions";
    for (const char *stray : {"/dev/full.tmp", "/dev/null.tmp", "/dev/full.som"})
        EXPECT_FALSE(fs::exists(stray)) << stray;
}

TEST_F(FileSaveTest, ReadingOpensOnlyRegularFilesAndNeverWaits) {
    write_text(dir / "map.som", kNewMap);
    mkfifo(path("pipe.som").c_str(), 0644);  // no writer: a plain fopen would wait forever
    fs::create_directory(dir / "folder.som");
    const struct {
        std::string path;
        bool opens;
    } cases[] = {
        {path("map.som"), true},
        {path("pipe.som"), false},
        {path("folder.som"), false},
        {"/dev/zero", false},
        {path("absent.som"), false},
    };
    for (const auto &c : cases) {
        FILE *stream = file_open_regular(c.path.c_str());
        EXPECT_EQ(stream != nullptr, c.opens) << c.path;
        if (stream) {
            char line[16] = {};
            EXPECT_NE(std::fgets(line, sizeof line, stream), nullptr);
            EXPECT_STREQ(line, "3 1 1\n");
            file_calls().close(stream);
        }
    }
}

// The trainer's --load: a file, a pipe from <(command), a FIFO; never a wait for a writer
// that does not come, never a folder.
TEST_F(FileSaveTest, AStreamToReadIsAnythingButAFolderAndNeverWaits) {
    write_text(dir / "map.som", kNewMap);
    mkfifo(path("pipe.som").c_str(), 0644);
    fs::create_directory(dir / "folder.som");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], kNewMap, std::strlen(kNewMap)), ssize_t(std::strlen(kNewMap)));
    close(ends[1]);
    const struct {
        std::string path;
        bool opens;
        const char *first_line;
    } cases[] = {
        {path("map.som"), true, "3 1 1\n"},
        {"/dev/fd/" + std::to_string(ends[0]), true, "3 1 1\n"},
        {path("pipe.som"), true, nullptr},  // nobody writes: read as empty at once
        {path("folder.som"), false, nullptr},
        {path("absent.som"), false, nullptr},
    };
    for (const auto &c : cases) {
        FILE *stream = file_open_stream(c.path.c_str());
        EXPECT_EQ(stream != nullptr, c.opens) << c.path;
        if (stream) {
            char line[16] = {};
            const char *got = std::fgets(line, sizeof line, stream);
            if (c.first_line) {
                EXPECT_STREQ(got, c.first_line) << c.path;
            } else {
                EXPECT_EQ(got, nullptr) << c.path;
            }
            file_calls().close(stream);
        }
    }
    close(ends[0]);
}

TEST_F(FileSaveTest, ANameThatExistsIsAnythingButAFolder) {
    write_text(dir / "map", "x");
    mkfifo(path("pipe").c_str(), 0644);
    fs::create_symlink("map", dir / "link");
    fs::create_symlink("nothing", dir / "dangling");
    fs::create_directory(dir / "folder");
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {path("map"), true},         {path("pipe"), true},      {"/dev/full", true},
        {path("link"), true},        {path("dangling"), false}, {path("folder"), false},
        {path("absent"), false},
    };
    for (const auto &c : cases) EXPECT_EQ(file_exists(c.path.c_str()), c.exists) << c.path;
}

#endif

}  // namespace
