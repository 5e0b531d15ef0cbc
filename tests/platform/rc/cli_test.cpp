// The vank_rc program as the build runs it: what it writes, its messages and exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "tests/platform/rc/rc_test_util.h"

namespace {

// Runs the vank_rc program through the shell in a temporary folder and checks its exit status, its
// stderr and the output file it leaves. Each test writes a script into a TempDir, calls run_rc
// with the options and quoted paths, then reads the results back from that folder. The statuses
// expected are 0 for success, 1 for a script or requirement that fails and 2 for an unknown
// option.
struct RcRun {
    int status;
    std::string err;
};

RcRun run_rc(const TempDir &dir, const std::string &args) {
    // Paths are put in single quotes for the shell, so a folder name with spaces works but one
    // with a single quote would not. Stderr goes to a file in the same folder, to be read back
    // below.
    const std::string command = std::string("'") + VANK_RC_PROGRAM + "' " + args + " 2> '" +
                                dir.path("stderr.txt") + "'";
    const int raw = std::system(command.c_str());
    RcRun r;
    // WEXITSTATUS means something only after a normal exit. A program ended by a signal gives -1,
    // which matches no expected status.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = dir.read("stderr.txt");
    return r;
}

const char *const kScript =
    "#include <windows.h>\n"
    "#define IDD_BOX 5\n"
    "IDD_BOX DIALOG 0, 0, 50, 20\n"
    "STYLE WS_POPUP\n"
    "BEGIN\n"
    "  DEFPUSHBUTTON \"&OK\", IDOK, 1, 1, 20, 10\n"
    "END\n"
    "STRINGTABLE BEGIN 1 \"quote \"\" and ?\?= trigraph\" END\n";

TEST(RcProgram, WritesTheTablesAndSucceeds) {
    TempDir dir;
    dir.write("t.rc", kScript);
    const RcRun r = run_rc(dir, "--require-dialog IDD_BOX --require-string 1 -o '" + dir.path("out.cpp") +
                                  "' '" + dir.path("t.rc") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string out = dir.read("out.cpp");
    EXPECT_NE(out.find("#include \"platform/user/resource_tables.h\""), std::string::npos);
    EXPECT_NE(out.find("const RcResources rc_resources = {"), std::string::npos);
    // The style is WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON. The -1 is the text
    // ordinal, unused as the button has a text, and the 1 after it is IDOK.
    EXPECT_NE(out.find("{\"BUTTON\", \"&OK\", -1, 1, 0x50010001u, 0x00000000u, 1, 1, 20, 10}"),
              std::string::npos)
        << out;
    // Quotes are escaped, and so is '?', so that no trigraph forms.
    EXPECT_NE(out.find("\"quote \\\" and \\?\\?= trigraph\""), std::string::npos) << out;
    EXPECT_FALSE(dir.exists("out.cpp.tmp"));
}

TEST(RcProgram, FailuresExitNonZeroWithTheirLocationAndLeaveNoOutput) {
    struct Case {
        const char *what;
        const char *script;
        const char *options;
        int status;
        const char *message;  // after the script's path; whole message for usage errors
    };
    const Case cases[] = {
        {"malformed script", "1 MENU\nBEGIN\n  MENUITEM \"a, 1\nEND\n", "", 1, ":3: unterminated string\n"},
        {"missing bitmap", "\n7 BITMAP \"gone.bmp\"\n", "", 1, ":2: cannot find bitmap file 'gone.bmp'\n"},
        {"required resource absent", kScript, "--require-dialog 5,6", 1,
         ":8: the program needs dialog 6, which the script does not define\n"},
        {"required name unknown", kScript, "--require-bitmap IDB_NONE", 1, nullptr},
        {"unknown option", kScript, "--frobnicate", 2, nullptr},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write("t.rc", c.script);
        dir.write("out.cpp", "stale");  // from an earlier run: must not survive a failure
        const RcRun r = run_rc(dir, std::string(c.options) + " -o '" + dir.path("out.cpp") + "' '" +
                                      dir.path("t.rc") + "'");
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.message) {
            EXPECT_EQ(r.err, dir.path("t.rc") + c.message) << c.what;
        } else {
            EXPECT_FALSE(r.err.empty()) << c.what;
        }
        // Only status 1 promises that the stale output is gone; for the usage error the file is
        // not looked at.
        if (c.status == 1) {
            EXPECT_FALSE(dir.exists("out.cpp")) << c.what;
        }
    }
}

TEST(RcProgram, MissingScriptIsReported) {
    TempDir dir;
    const RcRun r = run_rc(dir, "-o '" + dir.path("out.cpp") + "' '" + dir.path("none.rc") + "'");
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 matches at the start only, so whatever follows this prefix in the
    // message is left open.
    EXPECT_EQ(r.err.rfind(dir.path("none.rc") + ":1: cannot read the script", 0), 0u) << r.err;
}

}  // namespace
