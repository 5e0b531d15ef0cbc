// GetOpenFileNameA with a test's chooser: what the user typed becomes the caller's name after
// the default extension and the must-exist rules, and the caller's buffer is never overrun.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dialogs/backend_dialog.h"
#include "platform/headless/headless.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace {

// Drives GetOpenFileNameA with a scripted answer in place of a user. The fixture gives each test a
// temporary folder with one empty file and an OPENFILENAMEA pointing at its own name buffer;
// choose installs the answer and makes the call, after which the outcome is read from the return
// value, the buffer and the offsets in ofn. Tests that need to see what the chooser is handed
// install their own instead. CommDlgExtendedError is read straight after a call, to tell a cancel
// from a failure. The last test uses no fixture and checks commdlg_resolve_name alone.
const char kFilter[] = "self-organizing maps (*.som)\0*.som\0all files (*.*)\0*.*\0";

class CommdlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        // mkdtemp writes the final name over the X's, so this has to be a writable array, and dir
        // is taken from it only afterwards.
        char pattern[] = "/tmp/vank_commdlg_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        existing = dir + "/present.som";
        FILE *f = std::fopen(existing.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        std::memset(name, 0, sizeof name);
        ofn = OPENFILENAMEA();
        ofn.lStructSize = sizeof ofn;
        // The list is pairs of description and pattern, ended by an empty string; the literal's
        // own terminator supplies that last zero.
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name;
        ofn.nMaxFile = sizeof name;
        ofn.lpstrInitialDir = "";
        ofn.lpstrDefExt = "som";
    }
    void TearDown() override {
        std::remove(existing.c_str());
        // rmdir removes only an empty folder, so a test has to delete whatever it adds to dir.
        rmdir(dir.c_str());
        headless_reset();
    }
    // The user types `typed` (or cancels with none).
    BOOL choose(std::optional<std::string> typed, DWORD flags) {
        // Replaces the flags of the previous call rather than adding to them.
        ofn.Flags = flags;
        // The answer is captured by copy and the chooser stays installed after the call, until
        // another one or a reset replaces it.
        headless_set_file_chooser([typed](const OPENFILENAMEA *) { return typed; });
        return GetOpenFileNameA(&ofn);
    }
    std::string dir, existing;
    char name[260];
    OPENFILENAMEA ofn;
};

TEST_F(CommdlgTest, DefaultExtensionIsAppendedToANameWithoutOne) {
    struct Case {
        std::string typed, result;
    } cases[] = {
        {dir + "/test", dir + "/test.som"},
        {dir + "/test.txt", dir + "/test.txt"},
        {dir + "/present.som", dir + "/present.som"},
        {"relative", "relative.som"},
        // A file named exactly as typed is that file, whatever its kind.
        {dir + "/bare", dir + "/bare"},
        {"/dev/null", "/dev/null"},
    };
    // Has to exist before the loop: without the file, the name would gain .som just as dir +
    // "/test" does.
    FILE *bare = std::fopen((dir + "/bare").c_str(), "w");
    ASSERT_NE(bare, nullptr);
    std::fclose(bare);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(choose(c.typed, OFN_PATHMUSTEXIST));
        EXPECT_EQ(std::string(name), c.result);
        size_t slash = c.result.rfind('/');
        // The offset is the index just after the last slash: 5 for /dev/null, and 0 for
        // relative.som, which has none.
        EXPECT_EQ(ofn.nFileOffset, slash == std::string::npos ? 0 : slash + 1);
        // With no dot, rfind gives npos and npos + 1 wraps to 0, so the whole name is expected,
        // which means an nFileExtension of 0.
        EXPECT_EQ(std::string(name + ofn.nFileExtension), c.result.substr(c.result.rfind('.') + 1));
    }
    // A dot in a folder's name is not an extension.
    ASSERT_EQ(mkdir((dir + "/a.b").c_str(), 0700), 0);
    EXPECT_TRUE(choose(dir + "/a.b/map", OFN_PATHMUSTEXIST));
    EXPECT_EQ(std::string(name), dir + "/a.b/map.som");
    rmdir((dir + "/a.b").c_str());
    // Without a default extension the name stays as typed.
    ofn.lpstrDefExt = nullptr;
    EXPECT_TRUE(choose(dir + "/other", OFN_PATHMUSTEXIST));
    EXPECT_EQ(std::string(name), dir + "/other");
    EXPECT_EQ(ofn.nFileExtension, 0);
    // Left in place, this file would make TearDown's rmdir fail.
    std::remove((dir + "/bare").c_str());
}

TEST_F(CommdlgTest, MustExistFlags) {
    // The first row passes only if the extension is added before the existence check: "present" is
    // not there, but present.som is.
    struct Case {
        const char *what;
        std::string typed;
        DWORD flags;
        BOOL ok;
    } cases[] = {
        {"an existing file to load", dir + "/present", OFN_FILEMUSTEXIST, TRUE},
        {"a missing file to load", dir + "/absent", OFN_FILEMUSTEXIST, FALSE},
        {"a missing file in an existing folder to save", dir + "/new", OFN_PATHMUSTEXIST, TRUE},
        {"a file in a missing folder", dir + "/nowhere/new", OFN_PATHMUSTEXIST, FALSE},
        {"a file in a missing folder, no flags", dir + "/nowhere/new", 0, TRUE},
        {"a folder instead of a file", dir, OFN_PATHMUSTEXIST, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled for each case, since an accepted name overwrites the buffer.
        std::strcpy(name, "kept.som");
        EXPECT_EQ(choose(c.typed, c.flags), c.ok);
        // A refused name leaves the caller's buffer as it was.
        if (!c.ok) {
            EXPECT_STREQ(name, "kept.som");
        }
    }
}

TEST_F(CommdlgTest, ChooserOpensWithTheKeptNameAndSettings) {
    std::strcpy(name, "last.som");
    ofn.lpstrTitle = "Load Map...";
    ofn.Flags = OFN_FILEMUSTEXIST;
    std::string seen_name, seen_title;
    DWORD seen_flags = 0;
    headless_set_file_chooser([&](const OPENFILENAMEA *s) -> std::optional<std::string> {
        // Copied while the chooser runs, because the same buffer holds the chosen path once the
        // call has returned.
        seen_name = s->lpstrFile;
        seen_title = s->lpstrTitle;
        seen_flags = s->Flags;
        return existing;
    });
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(seen_name, "last.som");
    EXPECT_EQ(seen_title, "Load Map...");
    EXPECT_EQ(seen_flags, DWORD(OFN_FILEMUSTEXIST));
    EXPECT_EQ(std::string(name), existing);
    EXPECT_EQ(ofn.nFilterIndex, 1u);
}

TEST_F(CommdlgTest, CancelAndNoChooser) {
    std::strcpy(name, "kept.som");
    EXPECT_FALSE(choose(std::nullopt, OFN_PATHMUSTEXIST));
    EXPECT_STREQ(name, "kept.som");
    // A cancel is FALSE with an error code of 0; a failure such as a buffer that is too small
    // leaves a code.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // An empty name counts as a cancel, and so does having no chooser installed.
    EXPECT_FALSE(choose(std::string(), OFN_PATHMUSTEXIST));
    headless_set_file_chooser(nullptr);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(name, "kept.som");
}

TEST_F(CommdlgTest, NameThatDoesNotFitIsRefusedWithoutOverrun) {
    std::string typed = dir + "/abcdef";  // becomes ".../abcdef.som"
    std::string result = typed + ".som";
    char small[300];
    struct Case {
        // The size counts the terminator, so result.size() is one byte short and result.size() + 1
        // fits exactly.
        size_t max;
        BOOL ok;
    } cases[] = {{result.size(), FALSE}, {result.size() + 1, TRUE}, {5, FALSE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.max);
        // The filler shows any write beyond the size the call was told; the array is larger than
        // that size so that such a write can be seen.
        std::memset(small, '#', sizeof small);
        // Four bytes, to bring the terminator of "old" along.
        std::memcpy(small, "old", 4);
        ofn.lpstrFile = small;
        ofn.nMaxFile = DWORD(c.max);
        EXPECT_EQ(choose(typed, OFN_PATHMUSTEXIST), c.ok);
        EXPECT_STREQ(small, c.ok ? result.c_str() : "old");
        // The first byte past the declared buffer. In the case that fits, the terminator sits
        // right before it.
        EXPECT_EQ(small[c.max], '#');
        // The caller can tell a name too long for its buffer from a cancel.
        EXPECT_EQ(CommDlgExtendedError(), c.ok ? 0u : DWORD(FNERR_BUFFERTOOSMALL));
    }
    // A caller's name that fills the whole buffer without a terminator is read no further.
    std::memset(small, 'x', sizeof small);
    ofn.lpstrFile = small;
    ofn.nMaxFile = 4;
    size_t seen = 0;
    headless_set_file_chooser([&](const OPENFILENAMEA *s) -> std::optional<std::string> {
        // Four x's fill the declared size with no zero among them, so the count has to be bounded
        // by nMaxFile.
        seen = strnlen(s->lpstrFile, s->nMaxFile);
        return std::nullopt;
    });
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(seen, 4u);
    // With no room for even a terminator, or with no structure at all, the call returns FALSE.
    ofn.nMaxFile = 0;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
}

TEST_F(CommdlgTest, FileTitleGetsTheBaseName) {
    // "map.som" is seven characters and fills this exactly with its terminator; "longer.som" loses
    // its last three.
    char title[8];
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ASSERT_TRUE(choose(dir + "/map", OFN_PATHMUSTEXIST));
    EXPECT_STREQ(title, "map.som");
    // Unlike a full path that does not fit, a title that is too long is cut and the call still
    // succeeds.
    ASSERT_TRUE(choose(dir + "/longer", OFN_PATHMUSTEXIST));
    EXPECT_STREQ(title, "longer.");  // cut to the buffer, always terminated
}

// What a name typed into the chooser's field means, with the chooser showing /w/maps/.
TEST(CommdlgResolveName, ReadsFullRelativeHomeAndBareNames) {
    // A leading slash starts at the root, ~ alone or ~/ at home, and anything else in the shown
    // folder. Then . and .. are folded: ../x leaves /w/maps for /w and gives /w/x, while climbing
    // past the root stays at the root. A trailing slash is kept, so a folder can be told from a
    // file.
    const struct {
        const char *typed;
        const char *home;
        const char *path;
    } cases[] = {
        {"map.som", "/home/u", "/w/maps/map.som"},
        {"/a/b/c.som", "/home/u", "/a/b/c.som"},
        {"sub/x", "/home/u", "/w/maps/sub/x"},
        {"./x", "/home/u", "/w/maps/x"},
        {"../x", "/home/u", "/w/x"},
        {"../../../../x", "/home/u", "/x"},
        {"/a/./b/../c", "/home/u", "/a/c"},
        {"a//b", "/home/u", "/w/maps/a/b"},
        {"sub/", "/home/u", "/w/maps/sub/"},
        {"..", "/home/u", "/w/"},
        {"~/x.som", "/home/u", "/home/u/x.som"},
        {"~/x.som", "/home/u/", "/home/u/x.som"},
        {"~", "/home/u", "/home/u/"},
        {"~x", "/home/u", "/w/maps/~x"},          // another user's home is not looked up
        {"~/x.som", nullptr, "/w/maps/~/x.som"},  // no home: a folder named ~
        {"/w/maps/x.som\n", "/home/u", "/w/maps/x.som"},  // pasted with its line break
        {"my map.som", "/home/u", "/w/maps/my map.som"},
        {"", "/home/u", "/w/maps/"},
        {"/", "/home/u", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(commdlg_resolve_name("/w/maps/", c.typed, c.home), c.path) << '"' << c.typed << '"';
    // The folder may come without its trailing slash; the separator is supplied when joining.
    EXPECT_EQ(commdlg_resolve_name("/w/maps", "x", nullptr), "/w/maps/x");
}

}  // namespace
