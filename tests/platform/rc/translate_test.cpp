// The translator on small scripts: what it builds from each statement, and where and how
// it fails. Expected styles are those the Windows resource compilers produce for the same
// statements, since the program is built with those on Windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rc/rc_script.h"
#include "platform/win32.h"
#include "tests/platform/rc/rc_test_util.h"

namespace {

// Runs small scripts through the translator and checks either the RcScript it fills in or the
// exact message it fails with. translate_ok and translate_error wrap rc_translate_text for the two
// outcomes; tests that need headers, bitmaps or include folders write them to a TempDir and call
// rc_translate_file. Many tests are tables whose loop puts each fragment into the same surrounding
// script, and the line numbers in expected messages follow from that wrapper. Later tests pass a
// translated script on to rc_emit_source and rc_check_required, or compare the built-in constants
// with platform/win32.h.
RcScript translate_ok(const std::string &text, const std::string &name = "t.rc") {
    RcScript script;
    std::string error;
    EXPECT_TRUE(rc_translate_text(name, text, RcOptions(), &script, &error)) << error;
    return script;
}

// Returns the message of a script that must fail; its location starts with `name`, as in "t.rc:3:
// ...". EXPECT_FALSE is used because googletest's ASSERT macros return without a value, which a
// function returning a string does not allow. If the script translates after all, that is recorded
// here and the caller still compares the string.
std::string translate_error(const std::string &text, const std::string &name = "t.rc") {
    RcScript script;
    std::string error;
    EXPECT_FALSE(rc_translate_text(name, text, RcOptions(), &script, &error));
    return error;
}

// Returns a reference into `s`, so the caller must keep the script in a variable for as long as it
// uses the control.
const RcScriptControl &only_control(const RcScript &s) {
    // Static, so that the reference returned on failure stays valid after the call. ADD_FAILURE
    // does not stop the test, and the caller goes on to compare against this default control.
    static const RcScriptControl none;
    if (s.dialogs.size() != 1 || s.dialogs[0].controls.size() != 1) {
        ADD_FAILURE() << "expected one dialog with one control";
        return none;
    }
    return s.dialogs[0].controls[0];
}

TEST(RcTranslate, MenuNestingSeparatorsAndBlockForms) {
    RcScript s = translate_ok(
        "1 MENU\n"
        "BEGIN\n"
        "  POPUP \"&File\"\n"
        "  BEGIN\n"
        "    MENUITEM \"&Open\", 10\n"
        "    MENUITEM SEPARATOR\n"
        "    POPUP \"&Recent\" {\n"
        "      menuitem \"One\", 11\n"   // keywords are case-insensitive
        "    }\n"
        "    POPUP \"Empty\" BEGIN END\n"
        "  END\n"
        "  MENUITEM \"&Help\", 20\n"
        "END\n");
    // Sizes are checked with ASSERT before the elements are indexed, because a wrong count would
    // otherwise read past the end of the vector.
    ASSERT_EQ(s.menus.size(), 1u);
    const RcScriptMenu &m = s.menus[0];
    EXPECT_EQ(m.id, 1u);
    ASSERT_EQ(m.items.size(), 2u);
    const RcScriptMenuItem &file = m.items[0];
    EXPECT_EQ(file.kind, RcMenuPopup);
    EXPECT_EQ(file.text, "&File");
    // Open, the separator, Recent and Empty. A separator takes a place in the list like a command
    // does, so later items keep their position in the script.
    ASSERT_EQ(file.children.size(), 4u);
    EXPECT_EQ(file.children[0].kind, RcMenuCommand);
    EXPECT_EQ(file.children[0].text, "&Open");
    EXPECT_EQ(file.children[0].id, 10u);
    EXPECT_EQ(file.children[1].kind, RcMenuSeparator);
    EXPECT_EQ(file.children[2].kind, RcMenuPopup);
    ASSERT_EQ(file.children[2].children.size(), 1u);
    EXPECT_EQ(file.children[2].children[0].text, "One");
    EXPECT_EQ(file.children[2].children[0].id, 11u);
    EXPECT_EQ(file.children[3].kind, RcMenuPopup);
    // A popup with nothing between BEGIN and END is accepted and stays a popup with no children;
    // it is neither dropped nor turned into a command.
    EXPECT_TRUE(file.children[3].children.empty());
    EXPECT_EQ(m.items[1].kind, RcMenuCommand);
    EXPECT_EQ(m.items[1].id, 20u);
}

TEST(RcTranslate, StringEscapes) {
    struct Case {
        const char *literal;  // as written in the script
        const char *text;     // what the program gets
    };
    // Each literal is escaped twice, once for C++ and once for the script, so "\\n" here is the
    // two characters \n in the script. In the \x41\102C case the second backslash ends the hex
    // number, octal 102 is 66 or 'B', and the C stands for itself, which gives ABC. A doubled
    // quote and \" both yield one quote, and comment marks inside a string are kept as text.
    const Case cases[] = {
        {"\"plain\"", "plain"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"\"two\\nlines\"", "two\nlines"},
        {"\"a\\tb\"", "a\tb"},
        {"\"back\\\\slash\"", "back\\slash"},
        {"\"q\\\"q\"", "q\"q"},
        {"\"\\x41\\102C\"", "ABC"},
        {"L\"wide\"", "wide"},
        {"\"\"", ""},
        {"\"/* not a comment */ // nor this\"", "/* not a comment */ // nor this"},
    };
    for (const Case &c : cases) {
        RcScript s = translate_ok(std::string("STRINGTABLE\nBEGIN\n  7, ") + c.literal + "\nEND\n");
        ASSERT_EQ(s.strings.size(), 1u) << c.literal;
        EXPECT_EQ(s.strings[0].id, 7u);
        EXPECT_EQ(s.strings[0].text, c.text) << c.literal;
    }
}

TEST(RcTranslate, StringTableCommaIsOptionalAndIdsAreExpressions) {
    // The first entry has no comma between id and text, the second has one after a bracketed sum.
    // The parser must therefore tell where the id expression ends with and without the comma:
    // (2+1) gives id 3.
    RcScript s = translate_ok("STRINGTABLE\n{\n  1 \"one\"\n  (2+1) , \"three\"\n}\n");
    ASSERT_EQ(s.strings.size(), 2u);
    EXPECT_EQ(s.strings[0].id, 1u);
    EXPECT_EQ(s.strings[1].id, 3u);
    EXPECT_EQ(s.strings[1].text, "three");
}

TEST(RcTranslate, EachControlStatementWithItsImpliedStyles) {
    struct Case {
        const char *statement;
        const char *class_name;
        const char *text;  // null: none
        // The resource number a control names in place of a text, as the SS_BITMAP control does
        // with 3841; -1 when there is none.
        int ordinal;
        // Signed, because a control may have the id -1, as the static bitmap case does.
        int id;
        uint32_t style;
        uint32_t ex_style;
    };
    // A style is what the statement implies combined with what it spells out. EDITTEXT implies
    // WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0x50810000; with NOT WS_BORDER | ES_NUMBER
    // it loses 0x00800000 and gains 0x2000, which gives 0x50012000. CONTROL implies only WS_CHILD
    // | WS_VISIBLE, so its button lacks the WS_TABSTOP that DEFPUSHBUTTON brings. The last case
    // shows & and ~ working inside an expression: ES_AUTOHSCROLL is masked out again before the
    // implied bits are joined in.
    const Case cases[] = {
        {"LTEXT \"a\", 1, 1, 2, 3, 4", "STATIC", "a", -1, 1, 0x50020000u, 0},
        {"RTEXT \"a\", 2, 1, 2, 3, 4", "STATIC", "a", -1, 2, 0x50020002u, 0},
        {"CTEXT \"a\", 3, 1, 2, 3, 4", "STATIC", "a", -1, 3, 0x50020001u, 0},
        {"EDITTEXT 4, 1, 2, 3, 4", "EDIT", nullptr, -1, 4, 0x50810000u, 0},
        {"COMBOBOX 5, 1, 2, 3, 4", "COMBOBOX", nullptr, -1, 5, 0x50010001u, 0},
        {"DEFPUSHBUTTON \"b\", 6, 1, 2, 3, 4", "BUTTON", "b", -1, 6, 0x50010001u, 0},
        {"PUSHBUTTON \"b\", 7, 1, 2, 3, 4", "BUTTON", "b", -1, 7, 0x50010000u, 0},
        {"CONTROL \"c\", 8, \"Button\", BS_DEFPUSHBUTTON, 1, 2, 3, 4", "BUTTON", "c", -1, 8,
         0x50000001u, 0},
        {"CONTROL 3841, -1, \"Static\", SS_BITMAP, 1, 2, 3, 4", "STATIC", nullptr, 3841, -1,
         0x5000000eu, 0},
        {"CONTROL \"\", 9, EDIT, ES_NUMBER, 1, 2, 3, 4, WS_EX_CLIENTEDGE", "EDIT", "", -1, 9,
         0x50002000u, 0x200u},
        // NOT takes bits away from what the statement implies.
        {"CONTROL \"c\", 9, \"Button\", BS_DEFPUSHBUTTON | NOT WS_VISIBLE, 1, 2, 3, 4", "BUTTON",
         "c", -1, 9, 0x40000001u, 0},
        {"EDITTEXT 10, 1, 2, 3, 4, NOT WS_BORDER | ES_NUMBER", "EDIT", nullptr, -1, 10,
         0x50012000u, 0},
        {"LTEXT \"a\", 11, 1, 2, 3, 4, NOT WS_GROUP", "STATIC", "a", -1, 11, 0x50000000u, 0},
        {"EDITTEXT 12, 1, 2, 3, 4, NOT WS_TABSTOP, WS_EX_CLIENTEDGE", "EDIT", nullptr, -1, 12,
         0x50800000u, 0x200u},
        {"PUSHBUTTON \"b\", 13, 1, 2, 3, 4, NOT WS_VISIBLE", "BUTTON", "b", -1, 13, 0x40010000u, 0},
        {"COMBOBOX 14, 1, 2, 3, 4, CBS_DROPDOWNLIST | WS_VSCROLL", "COMBOBOX", nullptr, -1, 14,
         0x50210003u, 0},
        {"EDITTEXT 15, 1, 2, 3, 4, (ES_NUMBER | ES_AUTOHSCROLL) & ~ES_AUTOHSCROLL", "EDIT",
         nullptr, -1, 15, 0x50812000u, 0},
    };
    for (const Case &c : cases) {
        RcScript s = translate_ok(std::string("#include <windows.h>\n1 DIALOG 0, 0, 10, 10\nBEGIN\n  ") +
                                  c.statement + "\nEND\n");
        // `k` points into `s`, which lives until the end of this pass of the loop.
        const RcScriptControl &k = only_control(s);
        // Class names are compared in upper case however the script spells them: "Button" in
        // quotes becomes BUTTON, and EDIT without quotes is accepted too.
        EXPECT_EQ(k.class_name, c.class_name) << c.statement;
        // An empty text and no text are different results. CONTROL "" has a text of length zero,
        // while EDITTEXT, COMBOBOX and a control named by ordinal have none.
        EXPECT_EQ(k.has_text, c.text != nullptr) << c.statement;
        if (c.text) {
            EXPECT_EQ(k.text, c.text) << c.statement;
        }
        EXPECT_EQ(k.text_ordinal, c.ordinal) << c.statement;
        EXPECT_EQ(k.id, c.id) << c.statement;
        EXPECT_EQ(k.style, c.style) << c.statement << std::hex << " got 0x" << k.style;
        EXPECT_EQ(k.ex_style, c.ex_style) << c.statement;
        // Each case gives its rectangle as 1, 2, 3, 4, so four different numbers show whether two
        // coordinates were swapped.
        EXPECT_EQ(k.x, 1);
        EXPECT_EQ(k.y, 2);
        EXPECT_EQ(k.cx, 3);
        EXPECT_EQ(k.cy, 4);
    }
}

TEST(RcTranslate, DialogHeaders) {
    struct Case {
        const char *header;  // between the rectangle line and BEGIN
        const char *type;
        uint32_t style;
        uint32_t ex_style;
        const char *caption;  // null: none
        const char *font;     // null: none
        int font_size;
    };
    // Without a STYLE line the default applies, and CAPTION adds WS_CAPTION: 0x80880000 |
    // 0x00c00000 = 0x80c80000. A STYLE line replaces the default, so WS_BORDER and WS_SYSMENU go,
    // but the bits from CAPTION stay even when CAPTION comes first, as the 0x80c00000 case shows.
    // FONT adds DS_SETFONT, 0x40: together with DS_MODALFRAME, 0x80, this makes the low byte 0xc0
    // in the About case. Plain numbers mix with names, and 8 | (2+4) gives 0xe.
    const Case cases[] = {
        {"", "DIALOG", 0x80880000u, 0, nullptr, nullptr, 0},  // WS_POPUP | WS_BORDER | WS_SYSMENU
        {"CAPTION \"x\"\n", "DIALOG", 0x80c80000u, 0, "x", nullptr, 0},
        {"STYLE WS_POPUP\n", "DIALOG", 0x80000000u, 0, nullptr, nullptr, 0},
        {"CAPTION \"x\"\nSTYLE WS_POPUP | NOT WS_VISIBLE\nEXSTYLE WS_EX_TOPMOST\n", "DIALOG",
         0x80c00000u, 0x8u, "x", nullptr, 0},
        {"STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE\nCAPTION \"About\"\n"
         "FONT 8, \"MS Sans Serif\"\n",
         "DIALOG", 0x90c000c0u, 0, "About", "MS Sans Serif", 8},
        {"STYLE WS_POPUP\nFONT 9, \"Tahoma\", 400, 0, 1\n", "DIALOGEX", 0x80000040u, 0, nullptr,
         "Tahoma", 9},
        {"STYLE WS_POPUP | 8 | (2+4)\n", "DIALOG", 0x8000000eu, 0, nullptr, nullptr, 0},
        {"LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\nSTYLE 0x80000000L\n", "DIALOG", 0x80000000u, 0,
         nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        // DISCARDABLE stands between the type and the rectangle in each case and must be skipped
        // without shifting the four numbers after it.
        RcScript s = translate_ok(std::string("#include <windows.h>\n5 ") + c.type +
                                  " DISCARDABLE 1, 2, 30, 40\n" + c.header + "BEGIN\nEND\n");
        ASSERT_EQ(s.dialogs.size(), 1u) << c.header;
        const RcScriptDialog &d = s.dialogs[0];
        EXPECT_EQ(d.id, 5u);
        EXPECT_EQ(d.x, 1);
        EXPECT_EQ(d.y, 2);
        EXPECT_EQ(d.cx, 30);
        EXPECT_EQ(d.cy, 40);
        EXPECT_EQ(d.style, c.style) << c.header << std::hex << " got 0x" << d.style;
        EXPECT_EQ(d.ex_style, c.ex_style) << c.header;
        // The flag is checked apart from the text, so that a dialog without a CAPTION line is not
        // mistaken for one with an empty caption.
        EXPECT_EQ(d.has_caption, c.caption != nullptr) << c.header;
        if (c.caption) {
            EXPECT_EQ(d.caption, c.caption);
        }
        EXPECT_EQ(d.has_font, c.font != nullptr) << c.header;
        if (c.font) {
            EXPECT_EQ(d.font_name, c.font);
        }
        // Checked for each case, so a header without a FONT line must leave the size at 0.
        EXPECT_EQ(d.font_size, c.font_size);
        EXPECT_TRUE(d.controls.empty());
    }
}

TEST(RcTranslate, DefinesIncludesAndConditionals) {
    TempDir dir;
    dir.write("ids.h",
              "/* ids shared with the program */\n"
              "#ifndef IDS_H\n"
              "#define IDS_H\n"
              "#include \"sub/more.h\"  // relative to this header\n"
              "#define IDM_OPEN 100\n"
              "#define IDM_SAVE (IDM_OPEN + 1) /* one macro through another */\n"
              "#endif\n");
    // TempDir::write creates the sub folder itself. EMPTY is defined with no body, so using it
    // after IDM_OPEN in the script must add nothing to the id expression.
    dir.write("sub/more.h", "#define IDM_MORE 0x200\n#define EMPTY\n");
    // The headers are used through macros in three ways: PICK is the menu's own id, IDM_SAVE goes
    // through IDM_OPEN, and IDM_MORE is joined with IDOK from <windows.h>. PICK is 1 because
    // IDM_OPEN is defined by then. The #error lines stand in branches that are not taken, so
    // reaching either would make the translation fail.
    const std::string script =
        "#include <windows.h>\n"
        "#include \"ids.h\"\n"
        "#include \"ids.h\"\n"  // the guard makes the second inclusion a no-op
        "#ifdef IDM_OPEN\n"
        "#define PICK 1\n"
        "#else\n"
        "#define PICK 2\n"
        "#endif\n"
        "#ifndef IDM_OPEN\n"
        "#error not reached\n"
        "#endif\n"
        "#define TEMP 5\n"
        "#undef TEMP\n"
        "#ifdef TEMP\n"
        "#error not reached either\n"
        "#endif\n"
        "#pragma code_page(1252)\n"
        "PICK MENU\n"
        "BEGIN\n"
        "  MENUITEM \"Open\", IDM_OPEN EMPTY\n"
        "  MENUITEM \"Save\", IDM_SAVE\n"
        "  MENUITEM \"More\", IDM_MORE | IDOK\n"
        "END\n";
    dir.write("main.rc", script);
    RcScript s;
    std::string error;
    // This goes through rc_translate_file because the quoted includes have to be found on disk,
    // next to main.rc and below it.
    ASSERT_TRUE(rc_translate_file(dir.path("main.rc"), RcOptions(), &s, &error)) << error;
    ASSERT_EQ(s.menus.size(), 1u);
    EXPECT_EQ(s.menus[0].id, 1u);
    ASSERT_EQ(s.menus[0].items.size(), 3u);
    EXPECT_EQ(s.menus[0].items[0].id, 100u);
    // IDM_SAVE expands to (IDM_OPEN + 1), and IDM_OPEN in turn to 100, so the sum is 101.
    EXPECT_EQ(s.menus[0].items[1].id, 101u);
    // IDM_MORE | IDOK is 0x200 | 1.
    EXPECT_EQ(s.menus[0].items[2].id, 0x201u);
}

TEST(RcTranslate, IncludeFoldersAreSearchedAfterTheIncludingFile) {
    TempDir dir;
    dir.write("inc/ids.h", "#define IDM_A 7\n");
    dir.write("rc/main.rc", "#include \"ids.h\"\n1 MENU BEGIN MENUITEM \"a\", IDM_A END\n");
    RcOptions options;
    // There is no ids.h beside rc/main.rc, so the header can be found only through this folder.
    // Without the entry the include would fail and IDM_A would stay unknown.
    options.include_dirs.push_back(dir.path("inc"));
    RcScript s;
    std::string error;
    ASSERT_TRUE(rc_translate_file(dir.path("rc/main.rc"), options, &s, &error)) << error;
    EXPECT_EQ(s.menus[0].items[0].id, 7u);
}

TEST(RcTranslate, BitmapsAreReadRelativeToTheScript) {
    TempDir dir;
    dir.write("pics/two.bmp", bmp_24bit_2x1(0x112233, 0xabcdef));
    // The four backslashes here are two in the script, which its string escapes turn into one. The
    // translator then has to treat that backslash as a folder separator to find pics/two.bmp.
    dir.write("main.rc", "9 BITMAP \"pics\\\\two.bmp\"\n");  // written with a Windows separator
    RcScript s;
    std::string error;
    ASSERT_TRUE(rc_translate_file(dir.path("main.rc"), RcOptions(), &s, &error)) << error;
    ASSERT_EQ(s.bitmaps.size(), 1u);
    EXPECT_EQ(s.bitmaps[0].id, 9u);
    EXPECT_EQ(s.bitmaps[0].width, 2);
    EXPECT_EQ(s.bitmaps[0].height, 1);
    // The colours come back as 0x00RRGGBB in left-to-right order, although the file stores each
    // pixel as blue, green, red.
    EXPECT_EQ(s.bitmaps[0].pixels, (std::vector<uint32_t>{0x112233, 0xabcdef}));
}

TEST(RcTranslate, AcceleratorEntries) {
    struct Case {
        const char *entry;
        unsigned flags, key, command;
    };
    // What the key number means depends on the flags: with FVIRTKEY it is a virtual key code,
    // without it a character. 98 as ASCII is therefore 'b', while 0x24 as VIRTKEY is VK_HOME. A
    // quoted character needs no type word and keeps its case, and "^c" becomes 3, the place of C
    // in the alphabet. ALT may go with a character, but SHIFT and CONTROL appear here with VIRTKEY
    // only.
    const Case cases[] = {
        {"\"O\", 512, VIRTKEY, CONTROL", FVIRTKEY | FCONTROL, 'O', 512},
        {"VK_F5, 543, VIRTKEY", FVIRTKEY, VK_F5, 543},
        {"VK_SPACE, 529, VIRTKEY, SHIFT, ALT, CONTROL", FVIRTKEY | FSHIFT | FALT | FCONTROL,
         VK_SPACE, 529},
        {"\"7\", 1, VIRTKEY NOINVERT", FVIRTKEY | FNOINVERT, '7', 1},  // commas are optional
        {"\"k\", 2", 0, 'k', 2},                  // a quoted character is ASCII
        {"\"k\", 2, ALT", FALT, 'k', 2},
        {"\"^c\", 3", 0, 3, 3},                   // the control character Ctrl+C types
        {"98, 4, ASCII", 0, 'b', 4},
        {"0x24, 5, virtkey", FVIRTKEY, VK_HOME, 5},  // keywords ignore case
        {"\"\\t\", 6, ASCII", 0, '\t', 6},
    };
    for (const Case &c : cases) {
        RcScript s = translate_ok(std::string("#include <windows.h>\n257 ACCELERATORS\nBEGIN\n  ") +
                                  c.entry + "\nEND\n");
        ASSERT_EQ(s.accelerator_tables.size(), 1u) << c.entry;
        ASSERT_EQ(s.accelerator_tables[0].entries.size(), 1u) << c.entry;
        const RcScriptAccelerator &a = s.accelerator_tables[0].entries[0];
        EXPECT_EQ(s.accelerator_tables[0].id, 257u);
        EXPECT_EQ(a.flags, c.flags) << c.entry;
        EXPECT_EQ(a.key, c.key) << c.entry;
        EXPECT_EQ(a.command, c.command) << c.entry;
    }
    // Entries keep the script's order, which is the order keys are matched in.
    RcScript s = translate_ok(
        "1 ACCELERATORS LANGUAGE 9, 1 { \"b\", 20\n \"a\", 10\n \"b\", 30 }\n2 ACCELERATORS BEGIN END\n");
    // LANGUAGE 9, 1 before the opening brace is accepted, and the second table counts although it
    // has no entries.
    ASSERT_EQ(s.accelerator_tables.size(), 2u);
    ASSERT_EQ(s.accelerator_tables[0].entries.size(), 3u);
    // The keys are b, a, b. Commands 20, 10, 30 in that order show that entries are neither sorted
    // by key nor merged when a key is repeated.
    EXPECT_EQ(s.accelerator_tables[0].entries[0].command, 20u);
    EXPECT_EQ(s.accelerator_tables[0].entries[1].command, 10u);
    EXPECT_EQ(s.accelerator_tables[0].entries[2].command, 30u);
    EXPECT_TRUE(s.accelerator_tables[1].entries.empty());
}

TEST(RcTranslate, MenuLabelsKeepTheirShortcutAfterATab) {
    // The script contains a backslash and a t, not a tab; the translator's string escapes make the
    // tab that separates the label from its shortcut.
    RcScript s = translate_ok(
        "1 MENU BEGIN POPUP \"&File\" BEGIN MENUITEM \"&Load Map...\\tCtrl+O\", 512 END END\n");
    ASSERT_EQ(s.menus.size(), 1u);
    ASSERT_EQ(s.menus[0].items[0].children.size(), 1u);
    EXPECT_EQ(s.menus[0].items[0].children[0].text, "&Load Map...\tCtrl+O");
}

TEST(RcTranslate, AcceleratorFailures) {
    struct Case {
        const char *entry;
        const char *error;
    };
    // The wrapper below puts each entry on the script's fourth line, hence t.rc:4 throughout. A
    // bare number such as 65 could be a character or a virtual key, so it must name its type,
    // while a quoted character need not. The comma between key and id is required, unlike the
    // commas between the option words after them. Limits are inclusive: 255 is the highest key, so
    // 256 is refused, and 65535 the highest id.
    const Case cases[] = {
        {"65, 1", "t.rc:4: accelerator type required (ASCII or VIRTKEY) for the key '65'"},
        {"\"ab\", 1", "t.rc:4: accelerator key \"ab\" is not one character"},
        {"\"\", 1", "t.rc:4: accelerator key \"\" is not one character"},
        {"\"^1\", 1", "t.rc:4: '^' in \"^1\" must be followed by a letter"},
        {"\"o\", 1, VIRTKEY",
         "t.rc:4: a VIRTKEY key given as a string must be an upper-case letter or a digit, not \"o\""},
        {"\"^O\", 1, VIRTKEY",
         "t.rc:4: a control character \"^O\" cannot be VIRTKEY; write \"O\", VIRTKEY, CONTROL"},
        {"\"o\", 1, CONTROL", "t.rc:4: SHIFT and CONTROL apply to VIRTKEY accelerators only"},
        {"79, 1, ASCII, SHIFT", "t.rc:4: SHIFT and CONTROL apply to VIRTKEY accelerators only"},
        {"79, 1, ASCII, VIRTKEY", "t.rc:4: an accelerator is ASCII or VIRTKEY, not both"},
        {"79, 1, VIRTKEY, HOTKEY", "t.rc:4: expected ASCII, VIRTKEY, NOINVERT, ALT, SHIFT or CONTROL, found 'HOTKEY'"},
        {"256, 1, ASCII", "t.rc:4: accelerator key 256 is out of range (0 to 255)"},
        {"\"a\" 1", "t.rc:4: expected ',' between the accelerator's key and id, found '1'"},
        {"\"a\", 70000", "t.rc:4: accelerator id 70000 is out of range (0 to 65535)"},
        {"VK_NOPE, 1, VIRTKEY", "t.rc:4: unknown identifier 'VK_NOPE'"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(translate_error(std::string("#include <windows.h>\n1 ACCELERATORS\nBEGIN\n  ") +
                                  c.entry + "\nEND\n"),
                  c.error)
            << c.entry;
    }
    EXPECT_EQ(translate_error("1 ACCELERATORS\nBEGIN\n \"a\", 1\n"), "t.rc:2: BEGIN without a matching END");
    // The first location is the second definition, where the error was noticed; the one at the end
    // is where the id was first used.
    EXPECT_EQ(translate_error("1 ACCELERATORS BEGIN END\n1 ACCELERATORS BEGIN END\n"),
              "t.rc:2: accelerator table 1 is already defined at t.rc:1");
}

TEST(RcTranslate, Failures) {
    struct Case {
        const char *what;
        const char *script;
        const char *error;
    };
    const Case cases[] = {
        {"unterminated string", "1 MENU\nBEGIN\n  MENUITEM \"Open, 1\nEND\n",
         "t.rc:3: unterminated string"},
        {"string at the end of the file", "STRINGTABLE BEGIN 1 \"abc", "t.rc:1: unterminated string"},
        {"unknown escape", "STRINGTABLE\nBEGIN\n 1 \"a\\qb\"\nEND\n",
         "t.rc:3: unknown escape sequence '\\q' in string"},
        {"unterminated comment", "/* one\ntwo\n", "t.rc:1: unterminated comment"},
        {"unknown statement in a dialog",
         "1 DIALOG 0, 0, 9, 9\nBEGIN\n  GROUPBOX \"g\", 1, 0, 0, 9, 9\nEND\n",
         "t.rc:3: unknown statement 'GROUPBOX' in a dialog"},
        {"unknown statement in a menu", "1 MENU\nBEGIN\n  MENUITAM \"a\", 1\nEND\n",
         "t.rc:3: unknown statement 'MENUITAM' in a menu"},
        {"unknown statement in a dialog header", "1 DIALOG 0, 0, 9, 9\nTITLE \"x\"\nBEGIN\nEND\n",
         "t.rc:2: unknown statement 'TITLE' in a dialog header"},
        {"unknown resource type", "\n1 CURSOR \"a.cur\"\n", "t.rc:2: unknown resource type 'CURSOR'"},
        {"icon without a file", "1 ICON\n2 ICON \"b.ico\"\n",
         "t.rc:2: expected the icon's file name (a quoted string), found '2'"},
        {"duplicate icon", "1 ICON \"a.ico\"\n1 ICON \"b.ico\"\n",
         "t.rc:2: icon 1 is already defined at t.rc:1"},
        {"version information twice", "1 VERSIONINFO BEGIN END\n1 VERSIONINFO BEGIN END\n",
         "t.rc:2: version information 1 is already defined at t.rc:1"},
        {"unknown version header statement", "1 VERSIONINFO\nFILEVERSON 1,0\nBEGIN\nEND\n",
         "t.rc:2: unknown statement 'FILEVERSON' in a version header"},
        {"five version parts", "1 VERSIONINFO\nFILEVERSION 1,2,3,4,5\nBEGIN\nEND\n",
         "t.rc:2: a version has at most four parts"},
        {"version part beyond 16 bits", "1 VERSIONINFO\nPRODUCTVERSION 1,65536\nBEGIN\nEND\n",
         "t.rc:2: version part 65536 is out of range (0 to 65535)"},
        {"version information without a body", "1 VERSIONINFO\nFILEVERSION 1\n",
         "t.rc:2: expected BEGIN to open the version information, found end of file"},
        {"unclosed version block",
         "1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  VALUE \"a\", \"b\"\nEND\n",
         "t.rc:2: BEGIN without a matching END"},
        {"block without a name", "1 VERSIONINFO\nBEGIN\n BLOCK BEGIN END\nEND\n",
         "t.rc:3: expected the block's name (a quoted string), found 'BEGIN'"},
        {"value without a name", "1 VERSIONINFO\nBEGIN\n VALUE 1, 2\nEND\n",
         "t.rc:3: expected the value's name (a quoted string), found '1'"},
        {"unknown statement in version information", "1 VERSIONINFO\nBEGIN\n VALU \"a\", 1\nEND\n",
         "t.rc:3: unknown statement 'VALU' in version information"},
        {"missing END of a popup",
         "1 MENU\nBEGIN\n  POPUP \"a\"\n  BEGIN\n    MENUITEM \"b\", 2\n  END\n",
         "t.rc:2: BEGIN without a matching END"},
        {"missing END of a dialog", "1 DIALOG 0, 0, 9, 9\n{\n  LTEXT \"a\", 1, 0, 0, 9, 9\n",
         "t.rc:2: BEGIN without a matching END"},
        {"missing END of a string table", "STRINGTABLE\nBEGIN\n 1 \"a\"\n\n",
         "t.rc:2: BEGIN without a matching END"},
        {"unknown identifier as an id",
         "#include <windows.h>\n1 DIALOG 0, 0, 9, 9\nBEGIN\n  EDITTEXT IDC_NOPE, 1, 2, 3, 4\nEND\n",
         "t.rc:4: unknown identifier 'IDC_NOPE'"},
        {"unknown identifier in a style",
         "#include <windows.h>\n1 DIALOG 0, 0, 9, 9\nBEGIN\n  EDITTEXT 1, 1, 2, 3, 4, ES_NUMBERS\nEND\n",
         "t.rc:4: unknown identifier 'ES_NUMBERS'"},
        {"constants need <windows.h>", "1 DIALOG 0, 0, 9, 9\nSTYLE WS_POPUP\nBEGIN\nEND\n",
         "t.rc:2: unknown identifier 'WS_POPUP'"},
        {"an error inside a macro is reported where it is used",
         "#define BAD (1 | NOPE)\n\n1 MENU\nBEGIN\n  MENUITEM \"a\", BAD\nEND\n",
         "t.rc:5: unknown identifier 'NOPE'"},
        {"unknown identifier at the top", "IDR_MENU MENU BEGIN END\n",
         "t.rc:1: unknown identifier 'IDR_MENU'"},
        {"missing comma", "1 DIALOG 0, 0, 9, 9\nBEGIN\n  LTEXT \"a\" 1, 0, 0, 9, 9\nEND\n",
         "t.rc:3: expected ',' after the text, found '1'"},
        {"missing bitmap file", "\n3841 BITMAP \"none.bmp\"\n",
         "t.rc:2: cannot find bitmap file 'none.bmp'"},
        {"missing include file", "#include \"nope.h\"\n", "t.rc:1: cannot find include file 'nope.h'"},
        {"unknown system header", "#include <stdio.h>\n", "t.rc:1: unknown system header <stdio.h>"},
        {"#ifndef without #endif", "\n#ifndef X\n#define X\n", "t.rc:2: #ifdef or #ifndef without #endif"},
        {"#endif without #ifdef", "#endif\n", "t.rc:1: #endif without #ifdef or #ifndef"},
        {"#if", "#if 1\n#endif\n", "t.rc:1: #if is not supported; use #ifdef or #ifndef"},
        {"#error", "#error stop here\n", "t.rc:1: #error stop here"},
        {"function-like macro", "#define F(x) x\n", "t.rc:1: function-like macros are not supported"},
        {"conflicting redefinition", "#define A 1\n#define A 2\n",
         "t.rc:2: 'A' redefined (first defined at t.rc:1)"},
        {"duplicate string", "STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n",
         "t.rc:4: string 1 is already defined at t.rc:3"},
        {"duplicate dialog", "1 DIALOG 0,0,9,9 BEGIN END\n\n1 DIALOG 0,0,9,9 BEGIN END\n",
         "t.rc:3: dialog 1 is already defined at t.rc:1"},
        {"id out of range", "1 MENU\nBEGIN\n  MENUITEM \"a\", 70000\nEND\n",
         "t.rc:3: menu item id 70000 is out of range (0 to 65535)"},
        {"coordinate out of range", "1 DIALOG 0, 0, 40000, 9\nBEGIN\nEND\n",
         "t.rc:1: width 40000 is out of range (-32768 to 32767)"},
        {"number too large", "1 MENU BEGIN MENUITEM \"a\", 0x100000000 END\n",
         "t.rc:1: invalid or too large number '0x100000000'"},
        {"menu item state", "1 MENU\nBEGIN\n  MENUITEM \"a\", 1, GRAYED\nEND\n",
         "t.rc:3: menu item option 'GRAYED' is not supported"},
        {"control class the layer lacks",
         "1 DIALOG 0,0,9,9\nBEGIN\n CONTROL \"\", 1, \"msctls_trackbar32\", 0, 0, 0, 9, 9\nEND\n",
         "t.rc:3: control class \"msctls_trackbar32\" is not supported"},
        {"a resource without an id", "MENU BEGIN END\n", "t.rc:1: expected a resource id before 'MENU'"},
        {"end of file in a dialog header", "1 DIALOG 0, 0, 9, 9\nCAPTION \"x\"\n",
         "t.rc:2: expected BEGIN to open the dialog, found end of file"},
        {"deep nesting", "1 MENU BEGIN MENUITEM \"a\", ((((((((((((((((((((((((((((((((((((((((((((("
                         "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                         "(((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
                         "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1",
         "t.rc:1: expression nested too deeply"},
    };
    for (const Case &c : cases) {
        // The whole message is compared, location and quoted names included, so changing the
        // wording of an error means changing its row here.
        EXPECT_EQ(translate_error(c.script), c.error) << c.what;
    }
}

// ICON and VERSIONINFO are read whole, with what surrounds them, and kept apart: the
// tables the program reads get nothing from them.
TEST(RcTranslate, IconsAndVersionInformationAreReadButNotEmitted) {
    // The first macro holds a list with commas, so FILEVERSION PARTS has to read 1, 2, 3 out of
    // the expansion. The menu before and the string table after the version block show that
    // reading the block leaves its neighbours intact.
    const RcScript s = translate_ok(
        "#include <windows.h>\n"
        "#define PARTS 1,2,3\n"
        "#define TEXT \"1.2.3\"\n"
        "1 MENU BEGIN MENUITEM \"a\", 5 END\n"
        "7 ICON \"app.ico\"\n"
        "8 ICON DISCARDABLE \"pics\\\\small.ico\"\n"
        "VS_VERSION_INFO VERSIONINFO\n"
        "FILEVERSION PARTS\n"
        "PRODUCTVERSION 4, 5\n"
        "FILEFLAGSMASK VS_FFI_FILEFLAGSMASK\n"
        "FILEFLAGS 0L\n"
        "FILEOS VOS_NT_WINDOWS32\n"
        "FILETYPE VFT_APP\n"
        "FILESUBTYPE VFT2_UNKNOWN\n"
        "{\n"
        "  BLOCK \"StringFileInfo\"\n"
        "  BEGIN\n"
        "    BLOCK \"040904B0\"\n"
        "    BEGIN\n"
        "      VALUE \"ProductName\", \"Demo\"\n"
        "      VALUE \"ProductVersion\", TEXT\n"
        "    END\n"
        "  END\n"
        "  BLOCK \"VarFileInfo\" { VALUE \"Translation\", 0x409, 1200 }\n"
        "}\n"
        "STRINGTABLE BEGIN 3 \"after\" END\n");
    ASSERT_EQ(s.menus.size(), 1u);
    ASSERT_EQ(s.strings.size(), 1u);
    EXPECT_EQ(s.strings[0].text, "after");
    ASSERT_EQ(s.icons.size(), 2u);
    EXPECT_EQ(s.icons[0].id, 7u);
    EXPECT_EQ(s.icons[0].file, "app.ico");  // never opened: no such file exists here
    // The string escape has turned two backslashes into one. The name is kept with its Windows
    // separator, because the translator does not look the icon up.
    EXPECT_EQ(s.icons[1].file, "pics\\small.ico");
    ASSERT_EQ(s.versions.size(), 1u);
    const RcScriptVersion &v = s.versions[0];
    // VS_VERSION_INFO is a name from <windows.h> with the value 1, so the resource id may be a
    // constant as well as a number.
    EXPECT_EQ(v.id, 1u);
    // Parts that are not given are 0: 1,2,3 is stored as 1, 2, 3, 0. Copying the four numbers into
    // a vector lets googletest compare and print them together.
    EXPECT_EQ(std::vector<unsigned>(v.file_version, v.file_version + 4),
              (std::vector<unsigned>{1, 2, 3, 0}));
    EXPECT_EQ(std::vector<unsigned>(v.product_version, v.product_version + 4),
              (std::vector<unsigned>{4, 5, 0, 0}));
    // Stops the test on any other count, because the loop below indexes `expected` by the same
    // number and that array has three rows.
    ASSERT_EQ(v.values.size(), 3u);
    // Nested BLOCK names are joined with '/', so a value carries its full path and the list needs
    // no tree. Items are stored as text even when the script gives numbers, and in decimal: 0x409
    // becomes "1033".
    const struct {
        const char *block, *name;
        std::vector<std::string> items;
    } expected[] = {
        {"StringFileInfo/040904B0", "ProductName", {"Demo"}},
        {"StringFileInfo/040904B0", "ProductVersion", {"1.2.3"}},
        {"VarFileInfo", "Translation", {"1033", "1200"}},
    };
    for (size_t i = 0; i < v.values.size(); ++i) {
        EXPECT_EQ(v.values[i].block, expected[i].block) << i;
        EXPECT_EQ(v.values[i].name, expected[i].name) << i;
        EXPECT_EQ(v.values[i].items, expected[i].items) << i;
    }
    // Generates the C++ source from the same script, so the two searches below cover an icon's
    // file name and a version value that were certainly read.
    const std::string source = rc_emit_source(s, "t.rc");
    EXPECT_EQ(source.find("app.ico"), std::string::npos);
    EXPECT_EQ(source.find("Demo"), std::string::npos);
}

TEST(RcTranslate, FailuresInFilesReportThoseFiles) {
    TempDir dir;
    // The fault is on the header's third line. B is never used by the script, so the error must
    // come from reading the #define itself.
    dir.write("ids.h", "#define A 1\n\n#define B \"unterminated\n");
    const std::string good = bmp_24bit_2x1(0, 0);
    // The single row has 6 colour bytes padded to 8, so the byte cut off is only padding. The
    // reader still wants the full row and calls the pixel data truncated.
    dir.write("bad.bmp", good.substr(0, good.size() - 1));
    struct Case {
        const char *what;
        const char *script;
        // A std::string and not a literal, because the expected path contains the temporary
        // folder's name, known only when the test runs.
        std::string error;
    };
    const Case cases[] = {
        {"error in an included header", "#include \"ids.h\"\n", dir.path("ids.h") + ":3: unterminated string"},
        {"unreadable bitmap", "\n\n7 BITMAP \"bad.bmp\"\n",
         dir.path("main.rc") + ":3: bitmap file 'bad.bmp': truncated pixel data"},
    };
    for (const Case &c : cases) {
        // Overwrites the previous case's script; ids.h and bad.bmp stay in place. An error in a
        // header names the header, while an error in a bitmap names the BITMAP statement and adds
        // the reader's own message after the file name.
        dir.write("main.rc", c.script);
        RcScript s;
        std::string error;
        EXPECT_FALSE(rc_translate_file(dir.path("main.rc"), RcOptions(), &s, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(RcTranslate, RequiredResources) {
    // Six lines in all. A resource that is absent has no line of its own, so the messages below
    // give the last one, t.rc:6.
    const RcScript s = translate_ok(
        "#define IDD_ONE 768\n#define IDS_LAST 3\n"
        "IDD_ONE DIALOG 0, 0, 9, 9 BEGIN END\n"
        "1 MENU BEGIN END\n"
        "STRINGTABLE BEGIN 1 \"a\" 2 \"b\" 3 \"c\" 16 \"d\" END\n"
        "257 ACCELERATORS BEGIN END\n");
    struct Case {
        std::vector<RcRequirement> required;
        const char *error;  // null: satisfied
    };
    // "1-IDS_LAST, 16" means strings 1, 2, 3 and 16: ranges include both ends, may use names the
    // script defines, and allow a space after the comma. In "768-769" dialog 768 exists, so only
    // 769 is reported. Each kind has its own ids, which is why menu 768 is missing although a
    // dialog has that number. A list that cannot be understood, such as the backward range 3-1 or
    // an empty piece between two commas, is blamed on the option and carries no script location.
    const Case cases[] = {
        {{}, nullptr},
        {{{RcKindMenu, "1"}, {RcKindDialog, "IDD_ONE"}, {RcKindString, "1-IDS_LAST, 16"}}, nullptr},
        {{{RcKindDialog, "768-769"}}, "t.rc:6: the program needs dialog 769, which the script does not define"},
        {{{RcKindString, "1-3,17"}}, "t.rc:6: the program needs string 17, which the script does not define"},
        {{{RcKindBitmap, "3841"}}, "t.rc:6: the program needs bitmap 3841, which the script does not define"},
        {{{RcKindMenu, "768"}}, "t.rc:6: the program needs menu 768, which the script does not define"},
        {{{RcKindAccelerators, "257"}}, nullptr},
        {{{RcKindAccelerators, "256"}},
         "t.rc:6: the program needs accelerator table 256, which the script does not define"},
        {{{RcKindAccelerators, "IDR_KEYS"}},
         "--require-accelerators: 'IDR_KEYS' is not an id, a range of ids or a name the script defines"},
        {{{RcKindDialog, "IDD_TWO"}},
         "--require-dialog: 'IDD_TWO' is not an id, a range of ids or a name the script defines"},
        {{{RcKindString, "3-1"}},
         "--require-string: '3-1' is not an id, a range of ids or a name the script defines"},
        {{{RcKindString, "1,,2"}},
         "--require-string: '' is not an id, a range of ids or a name the script defines"},
    };
    for (const Case &c : cases) {
        std::string error;
        // The script is translated once and is const, so all the cases check the same resources
        // and cannot change them for each other.
        const bool ok = rc_check_required(s, c.required, &error);
        // The result is checked for both outcomes, and the message is compared only when a failure
        // is expected.
        EXPECT_EQ(ok, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_EQ(error, c.error);
        }
    }
}

// The translator's <windows.h> must agree with the header the program compiles with.
TEST(RcTranslate, BuiltinConstantsMatchTheProgramsHeader) {
    struct Case {
        const char *name;
        // Wide enough for both the top style bit, 0x80000000 for WS_POPUP, and the negative
        // IDC_STATIC, without one being mistaken for the other.
        long long value;
    };
    // Each row gives a name as text, for the translator to look up, and the same name as C++,
    // which takes its value from platform/win32.h. The two have to be spelled alike by hand. A
    // constant that is missing from this list is not compared, so one added to the translator
    // needs a row here too.
    const Case cases[] = {
        {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD},
        {"WS_MINIMIZE", WS_MINIMIZE}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
        {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
        {"WS_MAXIMIZE", WS_MAXIMIZE}, {"WS_CAPTION", WS_CAPTION}, {"WS_BORDER", WS_BORDER},
        {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_GROUP", WS_GROUP},
        {"WS_TABSTOP", WS_TABSTOP}, {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
        {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX}, {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW},
        {"DS_SETFONT", DS_SETFONT}, {"DS_MODALFRAME", DS_MODALFRAME}, {"ES_LEFT", ES_LEFT},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_NUMBER", ES_NUMBER},
        {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
        {"SS_LEFT", SS_LEFT}, {"SS_BITMAP", SS_BITMAP}, {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL},
        {"IDC_STATIC", IDC_STATIC}, {"VK_BACK", VK_BACK}, {"VK_TAB", VK_TAB},
        {"VK_RETURN", VK_RETURN}, {"VK_SHIFT", VK_SHIFT}, {"VK_CONTROL", VK_CONTROL},
        {"VK_MENU", VK_MENU}, {"VK_ESCAPE", VK_ESCAPE}, {"VK_SPACE", VK_SPACE},
        {"VK_PRIOR", VK_PRIOR}, {"VK_NEXT", VK_NEXT}, {"VK_END", VK_END}, {"VK_HOME", VK_HOME},
        {"VK_LEFT", VK_LEFT}, {"VK_UP", VK_UP}, {"VK_RIGHT", VK_RIGHT}, {"VK_DOWN", VK_DOWN},
        {"VK_INSERT", VK_INSERT}, {"VK_DELETE", VK_DELETE}, {"VK_NUMPAD0", VK_NUMPAD0},
        {"VK_F1", VK_F1}, {"VK_F5", VK_F5}, {"VK_F8", VK_F8}, {"VK_F10", VK_F10},
        {"VK_F24", VK_F24},
    };
    for (const Case &c : cases) {
        long long v = 0;
        // A name the translator does not know ends the test here with that name printed, before
        // `v` is compared.
        ASSERT_TRUE(rc_builtin_constant(c.name, &v)) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
    // And the script sees them, negative ones included.
    RcScript s = translate_ok(
        "#include <windows.h>\n1 DIALOG 0,0,9,9 BEGIN LTEXT \"a\", IDC_STATIC, 0,0,9,9 END\n");
    // The id must come through as -1 and not as 65535, its unsigned 16-bit form.
    EXPECT_EQ(only_control(s).id, -1);
}

}  // namespace
