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

class FileSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_calls_set(nullptr);
        g_system = file_calls();
        g_as_user = g_disk_full = false;
        FileCalls calls = {};
        calls.open = user_open;
        calls.open_existing = user_open_existing;
        calls.create = user_create;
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
