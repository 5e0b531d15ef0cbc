// The program's own resources as the build translated them from resources/vank.rc, read
// through the lookups the layer uses, against the menu, strings and dialogs the program
// is written for; LoadStringA on top of them; and the tables of edge.rc, which prove that
// unusual scripts come out as written.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/rc/rc_script.h"
#include "platform/user/resource_tables.h"
#include "platform/win32.h"
#include "resources/resource.h"

// Checks the translated resource tables against expected values written out by hand, so a change
// in the script, the translator or the lookups shows up as a mismatch. The VankResources tests
// mostly go through the rc_find_ lookups into tables built into the program, while the icon and
// version test runs the translator itself on vank.rc. expect_dialog and expect_distinct_mnemonics
// carry the shared checks; a fatal failure inside them ends only the helper, and the calling test
// goes on. The LoadStringA tests cover copying, cutting and termination, and the last test reads
// rc_edge_resources directly, without lookups.
extern const RcResources rc_edge_resources;

namespace {

TEST(VankResources, MainMenu) {
    struct Item {
        // Groups the flat list: a non-null value closes the previous popup and opens the next, so
        // the order of rows must follow the menu exactly.
        const char *popup;  // set on the first item of each popup
        const char *text;   // null: separator
        unsigned id;
    };
    // Ids stand here as plain numbers, so a command whose constant is renumbered fails even when
    // the script and its header change together. A row with a text and id 0 means a submenu; a row
    // without a text is a separator.
    const Item expected[] = {
        {"&File", "&Load Map...\tCtrl+O", 512},
        {nullptr, "Load &Points...", 515},
        {nullptr, "&Save Map...\tCtrl+S", 513},
        {nullptr, "&Export Picture...", 514},
        {nullptr, "Save &Timeline...", 516},
        {nullptr, "Open T&imeline...", 517},
        {nullptr, nullptr, 0},
        {nullptr, "&Quit\tCtrl+Q", 527},
        {"&Actions", "&Initialize\tCtrl+I", 528},
        {nullptr, "&Start Training\tSpace", 529},
        {nullptr, "Single Ste&p\tF8", 531},
        {nullptr, "&Replay", 532},
        {nullptr, nullptr, 0},
        {nullptr, "Reset &View\tHome", 542},
        {nullptr, "Re&draw\tF5", 543},
        {"&Settings", "&Grid/Shape...", 544},
        {nullptr, "&Parameters...", 545},
        {nullptr, "Random S&eed...", 546},
        {nullptr, "P&resets", 0},  // a submenu, checked below
        {"&View", "&Statistics", 560},
        {nullptr, "&Lattice", 564},
        {nullptr, nullptr, 0},
        {nullptr, "&Depth Shading", 561},
        {nullptr, "Colour by S&tretch", 562},
        {nullptr, "Show Sa&mples", 563},
        {nullptr, nullptr, 0},
        {nullptr, "T&hick Lines", 565},
        {nullptr, "&Full Screen\tF11", 566},
        {nullptr, "Fit &Whole Map", 567},
        {nullptr, "T&imeline", 568},
        {"&Help", "&Quick Guide\tF1", 753},
        {nullptr, "&About VANK...", 752},
    };
    const RcMenu *menu = rc_find_menu(IDR_MAINMENU);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->id, 256u);
    // Must be fatal: the loop below indexes items by popup number, and the five rows that name a
    // popup take that number up to 4.
    ASSERT_EQ(menu->item_count, 5);
    // Starting at -1 makes the first row, which names a popup, step to index 0 without checking
    // the child count of a popup that does not exist.
    int popup = -1, child = 0;
    for (const Item &e : expected) {
        if (e.popup) {
            if (popup >= 0) {
                // Runs when the next popup begins: child then holds how many rows the previous one
                // had, so an extra item in the menu is caught as well as a missing one.
                EXPECT_EQ(menu->items[popup].child_count, child) << menu->items[popup].text;
            }
            ++popup;
            child = 0;
            EXPECT_EQ(menu->items[popup].kind, RcMenuPopup);
            EXPECT_STREQ(menu->items[popup].text, e.popup);
        }
        const RcMenuItem &p = menu->items[popup];
        // Stops the test before p.children is read past its end when the menu has fewer items than
        // the list.
        ASSERT_LT(child, p.child_count) << p.text;
        const RcMenuItem &item = p.children[child++];
        if (!e.text) {
            EXPECT_EQ(item.kind, RcMenuSeparator) << p.text << " item " << child;
            continue;
        }
        if (e.id == 0) {
            // Only the submenu's kind and text are compared here, since a popup has no command id
            // to check.
            EXPECT_EQ(item.kind, RcMenuPopup) << e.text;
            EXPECT_STREQ(item.text, e.text);
            continue;
        }
        EXPECT_EQ(item.kind, RcMenuCommand) << e.text;
        EXPECT_STREQ(item.text, e.text);
        EXPECT_EQ(item.id, e.id) << e.text;
        EXPECT_EQ(item.child_count, 0);
    }
    // The last popup has no following row to trigger the count check in the loop, so it is made
    // here.
    EXPECT_EQ(menu->items[popup].child_count, child);

    // Settings > Presets, a popup inside a popup.
    const RcMenuItem &settings = menu->items[2];
    // Grid/Shape, Parameters, Random Seed and Presets make four, which puts Presets at index 3.
    ASSERT_EQ(settings.child_count, 4);
    const RcMenuItem &presets = settings.children[3];
    const char *const preset_items[] = {
        "&Quick demo: 10 x 10 square (5,000 steps)", "&Sphere 20 x 20 (30,000 steps)",
        "C&ube 20 x 20 (20,000 steps)", "&Cosine 30 x 30 (30,000 steps)",
        "&Large: 100 x 100 square (50,000 steps)", "&Hexagonal 20 x 20 square (20,000 steps)",
        "T&orus 30 x 30 in the cube (30,000 steps)"};
    // Seven built-in presets at 0 to 6, the separator at 7 and five data set presets at 8 to 12.
    // The fatal check keeps the fixed indices below within the array.
    ASSERT_EQ(presets.child_count, 7 + 1 + 5);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(presets.children[i].kind, RcMenuCommand);
        // The preset commands must be consecutive ids in menu order: the third item, i = 2, has to
        // be IDM_PRESET_FIRST + 2.
        EXPECT_EQ(presets.children[i].id, unsigned(IDM_PRESET_FIRST + i));
        EXPECT_STREQ(presets.children[i].text, preset_items[i]);
    }
    // The data sets' presets after a separator, in the order of kDataPresets.
    EXPECT_EQ(presets.children[7].kind, RcMenuSeparator);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(presets.children[8 + i].kind, RcMenuCommand);
        // Kind and id are compared for these items, but not their labels.
        EXPECT_EQ(presets.children[8 + i].id, unsigned(IDM_DATA_PRESET_FIRST + i));
    }
}

// A label's mnemonic: the letter after its one '&' ("&&" is a literal ampersand), lower
// case; 0 when the label has none, -1 when it marks more than one.
int mnemonic_of(const char *text) {
    // Doubles as the "already marked" flag: it is 0 until a letter has been found, so a second
    // mark is recognised by a nonzero value.
    int found = 0;
    for (const char *c = text; *c; ++c) {
        if (*c != '&') continue;
        if (c[1] == '&') {
            // Together with the loop's own step this passes both ampersands. Without it the second
            // one in "Fish && Chips" would count as a mark on the space after it.
            ++c;
            continue;
        }
        // A mark needs a letter after it: one at the end of the label or right before the tab that
        // starts the shortcut text gives -1, as does a second mark.
        if (c[1] == '\0' || c[1] == '\t' || found) return -1;
        // Lower case makes "&Save" and "&save" collide, as they would at the keyboard. The cast is
        // needed because tolower is undefined for negative values other than EOF, which a plain
        // char above 127 can be.
        found = tolower((unsigned char)c[1]);
    }
    return found;
}

// Alt and a letter must reach exactly one item of the open menu: in every item list of
// every menu the script defines (menu bars, popups, submenus), each item has a mnemonic and
// no two share one. Labels the shell puts in an item's place at run time count as well.
void expect_distinct_mnemonics(const RcMenuItem *items, int count, const std::string &where) {
    // The strings that replace a command's label while the program runs.
    const struct {
        // Each pair names a command in the menu and the string that can take the place of its
        // label.
        unsigned command, string;
    } replacements[] = {{IDM_START_TRAINING, IDS_STOP_TRAINING}};
    // Maps a mnemonic to the label that holds it. Each call has its own map, so the same letter
    // may be used again in a submenu or in another popup.
    std::map<int, std::string> seen;
    auto take = [&](const char *text) {
        const int key = mnemonic_of(text);
        // Returns before the map is touched, so two labels without a mnemonic are each reported as
        // such and not as sharing key 0.
        if (key <= 0) {
            ADD_FAILURE() << where << ": \"" << text << "\" has "
                          << (key == 0 ? "no mnemonic" : "more than one mnemonic");
            return;
        }
        // emplace leaves an existing entry alone, so on a clash it still points to the earlier
        // label and the message can name both.
        const auto [it, fresh] = seen.emplace(key, text);
        EXPECT_TRUE(fresh) << where << ": \"" << text << "\" and \"" << it->second
                           << "\" share the mnemonic '" << char(key) << "'";
    };
    for (int i = 0; i < count; ++i) {
        const RcMenuItem &item = items[i];
        if (item.kind == RcMenuSeparator) continue;
        take(item.text);
        for (const auto &r : replacements) {
            if (item.kind != RcMenuCommand || item.id != r.command) continue;
            const char *text = rc_find_string(r.string);
            // The string must exist, because mnemonic_of reads through the pointer at once.
            ASSERT_NE(text, nullptr) << r.string;
            const int own = mnemonic_of(item.text);
            // The item's own key is freed first so that a replacement with the same letter is not
            // reported as a clash with the label it replaces.
            seen.erase(own);  // the two labels never show together
            take(text);
            // Puts the item's own key back when the replacement uses another one. With "&Start
            // Training" and "S&top Training" both 's' and 't' stay taken, so later items in this
            // list may use neither.
            if (mnemonic_of(text) != own) seen.emplace(own, item.text);
        }
        // A submenu's own label was taken in this list above; its children start a fresh one, with
        // the path extended for messages.
        if (item.kind == RcMenuPopup)
            expect_distinct_mnemonics(item.children, item.child_count,
                                      where + " > " + item.text);
    }
}

TEST(VankResources, EveryMenuItemHasItsOwnMnemonic) {
    // Without this an empty table would let the loop run zero times and the test pass without
    // checking anything.
    ASSERT_GT(rc_resources.menu_count, 0);
    for (int m = 0; m < rc_resources.menu_count; ++m) {
        const RcMenu &menu = rc_resources.menus[m];
        expect_distinct_mnemonics(menu.items, menu.item_count,
                                  "menu " + std::to_string(menu.id));
    }
}

TEST(VankResources, MnemonicOfALabel) {
    const struct {
        const char *text;
        int key;
    } cases[] = {
        {"&File", 'f'},          {"Single Ste&p\tF8", 'p'}, {"Fish && &Chips", 'c'},
        {"No mnemonic", 0},      {"Fish && Chips", 0},       {"&Two &marks", -1},
        {"Dangling &", -1},
    };
    // The cases cover each way out of mnemonic_of: "Fish && &Chips" skips the pair and finds 'c',
    // "&Two &marks" fails on its second mark, and "Dangling &" fails at the end of the text.
    for (const auto &c : cases) EXPECT_EQ(mnemonic_of(c.text), c.key) << c.text;
}

// The keys the menu's labels show, each naming its item's command.
TEST(VankResources, AcceleratorTable) {
    struct Entry {
        unsigned flags, key, command;
    };
    // Compared index by index, so the order of entries counts, not just their presence. FVIRTKEY
    // marks the key as a virtual key code; for letters that code is the capital letter itself.
    const Entry expected[] = {
        {FVIRTKEY | FCONTROL, 'O', IDM_LOAD_MAP},   {FVIRTKEY | FCONTROL, 'S', IDM_SAVE_MAP},
        {FVIRTKEY | FCONTROL, 'Q', IDM_QUIT},       {FVIRTKEY | FCONTROL, 'I', IDM_INITIALIZE},
        {FVIRTKEY, VK_SPACE, IDM_START_TRAINING}, {FVIRTKEY, VK_HOME, IDM_RESET_VIEW},
        {FVIRTKEY, VK_F5, IDM_REDRAW},             {FVIRTKEY, VK_F8, IDM_SINGLE_STEP},
        {FVIRTKEY, VK_F1, IDM_QUICK_GUIDE},        {FVIRTKEY, VK_F11, IDM_FULL_SCREEN},
    };
    const RcAcceleratorTable *table = rc_find_accelerators(IDR_ACCELERATORS);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->id, 257u);
    // Fatal because the loop runs to the table's own count and would read past expected if the
    // table were longer.
    ASSERT_EQ(table->entry_count, int(sizeof expected / sizeof expected[0]));
    for (int i = 0; i < table->entry_count; ++i) {
        EXPECT_EQ(table->entries[i].flags, expected[i].flags) << i;
        EXPECT_EQ(table->entries[i].key, expected[i].key) << i;
        EXPECT_EQ(table->entries[i].command, expected[i].command) << i;
    }
}

TEST(VankResources, Strings) {
    struct Entry {
        unsigned id;
        const char *text;
    };
    // The ids have gaps, such as 13 to 15, and the lookups must return nothing there. Texts with
    // %s, %d, %ld or %g are formats, so a changed placeholder also fails here.
    const Entry expected[] = {
        {1, "&Start Training\tSpace"}, {2, "S&top Training\tSpace"}, {3, "Load Map..."}, {4, "Save Map..."},
        {5, "square"}, {6, "triangle"}, {7, "circle"}, {8, "sphere"}, {9, "parabola"},
        {10, "cubic"}, {11, "cosine"}, {12, "cube"}, {16, "rectangular"}, {17, "Gaussian"},
        {18, "file name too long (259 characters at most)\n%s"},
        {19, "file name too long (259 characters at most)"},
        {20, "Export Picture..."}, {21, "the seed must be a whole number from 0 to 4294967295"},
        {30, "vank statistics"}, {31, "step"}, {32, "learning rate"}, {33, "radius"},
        {34, "neighbourhood"}, {35, "map"}, {36, "region"}, {37, "QE"}, {38, "TE"},
        {39, "none"}, {40, "vank lattice"},
        {60, "Load Points..."}, {61, "Points: %s"}, {62, "vank - loading %s: %d%%"},
        {63, "the map's point file was not found, beside the map or where it was:\n%s\nThe "
             "map is loaded with its stored region."},
        {64, "%s\nThe map is loaded with its stored region."},
        {65, "%s: %ld pts, scale %g"}, {66, "the data set %s is not installed"},
        {70, "rectangular"}, {71, "hexagonal"}, {72, "open"}, {73, "wrapped"},
        {74, "a hexagonal map with wrapped edges needs an even height"},
        {75, "per-step factor"}, {76, "power law"},
        {77, "these final values cannot be reached: each must be above 0 and at most the "
             "initial one, and a power law needs at least 2 steps to change a value"},
        {80, "Save Timeline..."}, {81, "Open Timeline..."},
    };
    for (const Entry &e : expected) {
        const char *text = rc_find_string(e.id);
        ASSERT_NE(text, nullptr) << e.id;
        EXPECT_STREQ(text, e.text) << e.id;
    }
    // The loop above finds each listed string; comparing the count as well catches a string that
    // was added to the script below IDS_GUIDE_FIRST but not to this list.
    int shell_strings = 0;  // the guide's paragraphs are checked below
    for (int i = 0; i < rc_resources.string_count; ++i)
        if (rc_resources.strings[i].id < IDS_GUIDE_FIRST) ++shell_strings;
    EXPECT_EQ(shell_strings, int(sizeof expected / sizeof expected[0]));
    // Covers zero, two ids inside a gap between existing strings, and 256.
    for (unsigned missing : {0u, 13u, 15u, 256u})
        EXPECT_EQ(rc_find_string(missing), nullptr) << missing;
}

// The README's "How it learns" is the guide's first paragraph, word for word: the program
// and its front page say the same.
TEST(VankResources, TheReadmeLearnsAsTheGuideTeaches) {
    std::ifstream readme(VANK_README);
    ASSERT_TRUE(readme) << VANK_README;
    std::string line, paragraph;
    bool inside = false;
    while (std::getline(readme, line)) {
        if (line == "## How it learns") {
            inside = true;
            continue;
        }
        if (!inside) continue;
        if (line.empty()) {
            // Blank lines between the heading and the text are skipped; the first blank line after
            // some text ends the paragraph.
            if (!paragraph.empty()) break;
            continue;
        }
        // Lines are joined with one space, so the README may be wrapped at any width: "a b"
        // followed by "c" gives "a b c".
        paragraph += (paragraph.empty() ? "" : " ") + line;
    }
    // Comparing a std::string with a null pointer is undefined, so absence has to stop the test
    // first. The paragraph is at FIRST + 1 because the string at FIRST is the heading.
    ASSERT_NE(rc_find_string(IDS_GUIDE_FIRST + 1), nullptr);
    EXPECT_EQ(paragraph, rc_find_string(IDS_GUIDE_FIRST + 1));
}

// The Quick Guide's paragraphs: a run of ids from IDS_GUIDE_FIRST without a gap (the window
// reads up to the first missing one), within the kept range, opening with a heading, in
// plain printable ASCII (the same bytes mean the same letters on both builds).
TEST(VankResources, GuideParagraphs) {
    // The search looks at last + 1, so the first string is taken for granted here and checked on
    // its own further down.
    unsigned last = IDS_GUIDE_FIRST;
    while (rc_find_string(last + 1)) ++last;
    EXPECT_LE(last, unsigned(IDS_GUIDE_LAST));
    EXPECT_GT(last, unsigned(IDS_GUIDE_FIRST) + 10) << "the guide has its sections";
    // A string after a gap would still be in the table, but a reader that stops at the first
    // missing id never reaches it.
    for (unsigned id = last + 1; id <= IDS_GUIDE_LAST; ++id)
        EXPECT_EQ(rc_find_string(id), nullptr) << id << " would never be shown";
    ASSERT_NE(rc_find_string(IDS_GUIDE_FIRST), nullptr);
    // Searching backwards from position 0 can match only at the start, so 0 means the text begins
    // with "# " and npos means it does not.
    EXPECT_EQ(std::string(rc_find_string(IDS_GUIDE_FIRST)).rfind("# ", 0), 0u);
    for (unsigned id = IDS_GUIDE_FIRST; id <= last; ++id) {
        const std::string text = rc_find_string(id);
        EXPECT_FALSE(text.empty()) << id;
        // Holds whether char is signed or not: a byte above 127 is negative and fails the lower
        // bound, or is large and fails the upper. Tabs and line breaks fail too.
        for (char c : text) EXPECT_TRUE(c >= 32 && c < 127) << id << ": " << int(c);
    }
}

// Selects the window class and style bits that expect_dialog demands. Label and Picture are both
// STATIC controls, and Edit and NumberEdit differ only in ES_NUMBER.
enum Kind { Label, DropList, Edit, NumberEdit, DefaultButton, Button, Picture };

struct Control {
    Kind kind;
    int id;
    // Borrowed, not copied: a text built at run time, like the About box's version line, must
    // outlive the call to expect_dialog.
    const char *text;  // null: none
    int x, y, cx, cy;
};

void expect_dialog(unsigned id, const char *caption, int cx, int cy,
                   const std::vector<Control> &controls) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    const RcDialog *d = rc_find_dialog(id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cx, cx);
    EXPECT_EQ(d->cy, cy);
    EXPECT_STREQ(d->caption, caption);
    // A modal frame with a caption and no system menu, so no close box.
    EXPECT_EQ(d->style, uint32_t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT));
    EXPECT_EQ(d->style & WS_SYSMENU, 0u);
    EXPECT_STREQ(d->font_name, "MS Sans Serif");
    EXPECT_EQ(d->font_size, 8);
    // Controls are matched by position, so the counts must agree before the loop indexes
    // d->controls.
    ASSERT_EQ(d->control_count, int(controls.size()));
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control &e = controls[i];
        const RcControl &c = d->controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + " " + (e.text ? e.text : std::to_string(e.id)));
        EXPECT_EQ(c.id, e.id);
        if (e.text) {
            EXPECT_STREQ(c.text, e.text);
        } else {
            EXPECT_EQ(c.text, nullptr);
        }
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
        EXPECT_EQ(c.style & (WS_CHILD | WS_VISIBLE), uint32_t(WS_CHILD | WS_VISIBLE));
        switch (e.kind) {
        case Label:
            EXPECT_STREQ(c.class_name, "STATIC");
            // The low five bits of a static control's style hold its type as a number, not as
            // flags. SS_LEFT is 0, so it can only be recognised by comparing the masked value.
            EXPECT_EQ(c.style & 0x1f, SS_LEFT);
            break;
        case Picture:
            EXPECT_STREQ(c.class_name, "STATIC");
            EXPECT_EQ(c.style & 0x1f, SS_BITMAP);
            // The picture refers to its bitmap by number, which is why its text is null and the
            // number is checked instead.
            EXPECT_EQ(c.text_ordinal, IDB_ABOUT);
            break;
        case DropList:
            EXPECT_STREQ(c.class_name, "COMBOBOX");
            // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE and CBS_DROPDOWN together, so testing
            // for a single bit would accept the other combo box types.
            EXPECT_EQ(c.style & 0x3, CBS_DROPDOWNLIST);  // a list without typing
            EXPECT_NE(c.style & WS_VSCROLL, 0u);
            EXPECT_NE(c.style & WS_TABSTOP, 0u);
            break;
        case Edit:
        case NumberEdit:
            EXPECT_STREQ(c.class_name, "EDIT");
            // Checked in both directions: a NumberEdit must have ES_NUMBER, and a plain Edit must
            // lack it, because the style accepts only digits and would refuse a decimal point.
            EXPECT_EQ((c.style & ES_NUMBER) != 0, e.kind == NumberEdit);
            EXPECT_NE(c.style & WS_TABSTOP, 0u);
            break;
        case DefaultButton:
        case Button:
            EXPECT_STREQ(c.class_name, "BUTTON");
            // The button type is a number in the low four bits, 0 for a plain push button and 1
            // for the default one.
            EXPECT_EQ(c.style & 0xf, uint32_t(e.kind == DefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
            EXPECT_NE(c.style & WS_TABSTOP, 0u);
            break;
        }
    }
}

TEST(VankResources, GridShapeDialog) {
    // Each label comes right before its field because Windows passes a label's mnemonic on to the
    // next control in order. The height follows from the last row: buttons at 75, 13 high, plus a
    // margin of 5 give 93. A list's 150 is its height when dropped down.
    expect_dialog(IDD_GRID_SHAPE, "Grid/Shape...", 155, 93,
                  {
                      {Label, IDC_STATIC, "&Shape of pattern region:", 5, 7, 90, 12},
                      {DropList, 1024, nullptr, 95, 5, 55, 150},
                      {Label, IDC_STATIC, "Map &width:", 5, 20, 90, 12},
                      {NumberEdit, 1025, nullptr, 95, 18, 55, 12},
                      {Label, IDC_STATIC, "Map &height:", 5, 33, 90, 12},
                      {NumberEdit, 1026, nullptr, 95, 31, 55, 12},
                      {Label, IDC_STATIC, "&Lattice:", 5, 46, 90, 12},
                      {DropList, IDC_LATTICE, nullptr, 95, 44, 55, 150},
                      {Label, IDC_STATIC, "&Edges:", 5, 59, 90, 12},
                      {DropList, IDC_EDGES, nullptr, 95, 57, 55, 150},
                      {DefaultButton, IDOK, "&OK", 5, 75, 70, 13},
                      {Button, IDCANCEL, "&Cancel", 80, 75, 70, 13},
                  });
}

TEST(VankResources, ScheduleDialog) {
    // The rates and radii are plain edits, as they take fractions, while the step accepts digits
    // only. Four rows of 13 units from y 5 put the buttons at 57, and 57 + 13 + 5 gives the height
    // of 75.
    expect_dialog(IDD_SCHEDULE, "Schedule...", 175, 75,
                  {
                      {Label, IDC_STATIC, "Final &learning rate:", 5, 7, 105, 12},
                      {Edit, IDC_FINAL_RATE, nullptr, 115, 5, 55, 12},
                      {Label, IDC_STATIC, "Final &radius:", 5, 20, 105, 12},
                      {Edit, IDC_FINAL_RADIUS, nullptr, 115, 18, 55, 12},
                      {Label, IDC_STATIC, "At &step:", 5, 33, 105, 12},
                      {NumberEdit, IDC_SCHEDULE_STEPS, nullptr, 115, 31, 55, 12},
                      {Label, IDC_STATIC, "&Kind of decay:", 5, 46, 105, 12},
                      {DropList, IDC_DECAY_KIND, nullptr, 115, 44, 55, 150},
                      {DefaultButton, IDOK, "&OK", 5, 57, 80, 13},
                      {Button, IDCANCEL, "&Cancel", 90, 57, 80, 13},
                  });
}

TEST(VankResources, RandomSeedDialog) {
    // The largest seed is 2^32 - 1, the same limit that string 21 names. A digits-only field keeps
    // a minus sign from being typed.
    expect_dialog(IDD_RANDOM_SEED, "Random Seed...", 175, 49,
                  {
                      {Label, IDC_STATIC, "&Seed (0 to 4294967295):", 5, 7, 105, 12},
                      {NumberEdit, 1056, nullptr, 115, 5, 55, 12},
                      {DefaultButton, IDOK, "&OK", 5, 31, 80, 13},
                      {Button, IDCANCEL, "&Cancel", 90, 31, 80, 13},
                  });
}

TEST(VankResources, ParametersDialog) {
    struct Row {
        const char *label;
        int id;
        Kind kind;
    };
    const Row rows[] = {
        {"Initial &weight range:", 1040, Edit},
        {"Initial &learning rate:", 1041, Edit},
        {"Learning rate &decay exponent:", 1042, Edit},
        {"&Neighborhood type:", 1043, DropList},
        {"Initial neighborhood &radius:", 1044, Edit},
        {"R&adius decay exponent:", 1045, Edit},
        {"&Patterns between redraws:", 1046, NumberEdit},
        {"&Delay (in seconds):", 1047, Edit},
    };
    // Labels at x 5, 105 wide; fields at x 115, 55 x 12 (lists 150 deep); 13 units a row.
    std::vector<Control> controls;
    // Row 3, for example, puts its label at 7 + 39 = 46 and its field at 5 + 39 = 44; the label
    // sits 2 units lower to line up with the text in the field.
    int row = 0;
    for (const Row &r : rows) {
        controls.push_back({Label, IDC_STATIC, r.label, 5, 7 + 13 * row, 105, 12});
        controls.push_back({r.kind, r.id, nullptr, 115, 5 + 13 * row, 55, r.kind == DropList ? 150 : 12});
        ++row;
    }
    // Takes the row after the eight fields: 5 + 13 * 8 = 109.
    controls.push_back({Button, IDC_SCHEDULE, "&Schedule...", 115, 109, 55, 13});
    controls.push_back({DefaultButton, IDOK, "&OK", 5, 127, 80, 13});
    controls.push_back({Button, IDCANCEL, "&Cancel", 90, 127, 80, 13});
    expect_dialog(IDD_PARAMETERS, "Parameters...", 175, 145, controls);
}

// The About box gives the version of CMakeLists.txt's project(), the one place it is set.
TEST(VankResources, AboutDialogAndPicture) {
    // A named variable, so that the pointer from c_str() stays valid while the controls are
    // compared.
    const std::string version = std::string("Version ") + VANK_PROJECT_VERSION;
    expect_dialog(IDD_ABOUT, "About VANK", 242, 95,
                  {
                      {Label, IDC_STATIC, "VANK", 5, 5, 160, 10},
                      {Label, IDC_STATIC, "Self-Organizing Map Training Demonstration", 5, 15, 160, 10},
                      {Label, IDC_STATIC, version.c_str(), 5, 30, 160, 10},
                      {Label, IDC_STATIC, "The vank project", 5, 45, 160, 10},
                      {Label, IDC_STATIC, "Free software for teaching", 5, 55, 160, 10},
                      {Label, IDC_STATIC, "Built with C++17 and Win32", 5, 65, 160, 10},
                      {Label, IDC_STATIC, "Linux: FLTK and a software GDI", 5, 75, 160, 10},
                      {Picture, IDC_STATIC, nullptr, 170, 7, 67, 62},
                      {DefaultButton, IDOK, "&Ok", 170, 77, 67, 13},
                  });
    const RcBitmap *b = rc_find_bitmap(IDB_ABOUT);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 100);
    EXPECT_EQ(b->height, 101);
    // The range comes from the bitmap's own width and height, so it stays right even if the two
    // size checks above have failed.
    std::set<uint32_t> colours(b->pixels, b->pixels + b->width * b->height);
    EXPECT_LE(colours.size(), 16u);
    EXPECT_GE(colours.size(), 2u);  // a picture, not a blank
    // Pixels are 0x00RRGGBB, so the top byte must be clear.
    for (uint32_t c : colours) EXPECT_EQ(c >> 24, 0u);
}

// What only Windows uses, read from the script as the build translates it: the icon, and
// version information that gives project()'s version in its numbers and its texts.
TEST(VankResources, IconAndVersionInformationForWindows) {
    RcOptions options;
    options.include_dirs.push_back(VANK_GENERATED_DIR);
    RcScript script;
    std::string error;
    ASSERT_TRUE(rc_translate_file(VANK_RESOURCE_DIR "/vank.rc", options, &script, &error)) << error;

    // Fatal, because the next lines read element 0.
    ASSERT_EQ(script.icons.size(), 1u);
    EXPECT_EQ(script.icons[0].id, unsigned(IDI_VANK));
    EXPECT_EQ(script.icons[0].file, "vank.ico");

    ASSERT_EQ(script.versions.size(), 1u);
    const RcScriptVersion &v = script.versions[0];
    EXPECT_EQ(v.id, 1u);  // VS_VERSION_INFO: the one id Windows looks under
    // Parts that the version string leaves out stay 0: "1.2" reads two numbers and expects 1, 2,
    // 0, 0 in the script.
    unsigned parts[4] = {0, 0, 0, 0};
    ASSERT_GE(std::sscanf(VANK_PROJECT_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2],
                          &parts[3]), 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v.file_version[i], parts[i]) << "FILEVERSION part " << i;
        EXPECT_EQ(v.product_version[i], parts[i]) << "PRODUCTVERSION part " << i;
    }
    std::map<std::string, std::string> texts;
    for (const RcScriptVersionValue &value : v.values) {
        std::string joined;
        // A value may have several items; they are joined with spaces, so the items 1033 and 1200
        // become "1033 1200".
        for (const std::string &item : value.items) joined += (joined.empty() ? "" : " ") + item;
        texts[value.block + ":" + value.name] = joined;
    }
    // The block's name is the language and code page in hexadecimal: 0409 is 1033 and 04B0 is
    // 1200, the same pair the Translation value must give.
    const std::string strings = "StringFileInfo/040904B0:";
    EXPECT_EQ(texts[strings + "ProductName"], "vank");
    EXPECT_EQ(texts[strings + "ProductVersion"], VANK_PROJECT_VERSION);
    EXPECT_EQ(texts[strings + "FileVersion"], VANK_PROJECT_VERSION);
    // Looking up a missing key with [] yields an empty string, so this fails both for an absent
    // description and for an empty one.
    EXPECT_NE(texts[strings + "FileDescription"], "");
    // The language and code page of the strings' block: U.S. English, Unicode.
    EXPECT_EQ(texts["VarFileInfo:Translation"], "1033 1200");
}

TEST(VankResources, LookupsOfAbsentIdsGiveNone) {
    // 257 is the id of the accelerator table, and the same number must not find a menu.
    EXPECT_EQ(rc_find_menu(257), nullptr);
    EXPECT_EQ(rc_find_dialog(773), nullptr);
    EXPECT_EQ(rc_find_dialog(256), nullptr);  // ids are per kind
    EXPECT_EQ(rc_find_bitmap(3842), nullptr);
    EXPECT_EQ(rc_find_menu(768), nullptr);
    EXPECT_EQ(rc_find_accelerators(IDR_MAINMENU), nullptr);
}

TEST(LoadStringA, CopiesAtMostOneLessThanTheBufferAndTerminates) {
    struct Case {
        unsigned id;
        int buffer_max;
        int result;
        const char *text;  // what the buffer holds afterwards
    };
    const Case cases[] = {
        {1, 100, 21, "&Start Training\tSpace"},
        {1, 22, 21, "&Start Training\tSpace"},  // exactly fits with its terminator
        {1, 21, 20, "&Start Training\tSpac"},
        {1, 5, 4, "&Sta"},
        {1, 2, 1, "&"},
        {1, 1, 0, ""},
        {13, 50, 0, ""},  // no such string: empty buffer
        {16, 81, 11, "rectangular"},
    };
    for (const Case &c : cases) {
        char buffer[128];
        // The filler makes it visible which bytes the call wrote. Each buffer_max is below 128, so
        // the byte just past the stated size can be read.
        std::memset(buffer, 'x', sizeof buffer);
        // The result counts the characters without the terminator: with room for 5, "&Sta" is
        // copied and 4 returned, and with room for 1 only the terminator fits.
        EXPECT_EQ(LoadStringA(nullptr, c.id, buffer, c.buffer_max), c.result) << c.id << "/" << c.buffer_max;
        EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.buffer_max;
        EXPECT_EQ(buffer[c.buffer_max], 'x') << "wrote past the buffer";
    }
}

TEST(LoadStringA, NoBufferReceivesNothing) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // With no room not even a terminator may be written, so the first byte must keep its 'x'. A
    // negative size is treated the same way.
    EXPECT_EQ(LoadStringA(nullptr, 1, buffer, 0), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(LoadStringA(nullptr, 1, buffer, -3), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(LoadStringA(nullptr, 1, nullptr, 10), 0);
}

TEST(EdgeResources, UnusualScriptsComeOutAsWritten) {
    const RcResources &r = rc_edge_resources;
    ASSERT_EQ(r.menu_count, 2);
    EXPECT_EQ(r.menus[0].id, 3u);  // sorted by id
    EXPECT_EQ(r.menus[1].id, 9u);
    EXPECT_EQ(r.menus[1].item_count, 0);
    // An empty list is a null pointer with count 0, so code that walks the tables must go by the
    // count.
    EXPECT_EQ(r.menus[1].items, nullptr);

    const RcMenu &m = r.menus[0];
    ASSERT_EQ(m.item_count, 2);
    const RcMenuItem &outer = m.items[0];
    EXPECT_STREQ(outer.text, "&Outer");
    ASSERT_EQ(outer.child_count, 3);
    EXPECT_EQ(outer.children[0].kind, RcMenuPopup);
    ASSERT_EQ(outer.children[0].child_count, 1);
    EXPECT_STREQ(outer.children[0].children[0].text, "Deep");
    EXPECT_EQ(outer.children[0].children[0].id, 30u);
    // A popup without items keeps its place among its siblings, with no children behind it.
    EXPECT_EQ(outer.children[1].child_count, 0);
    EXPECT_EQ(outer.children[1].children, nullptr);
    EXPECT_EQ(outer.children[2].kind, RcMenuSeparator);
    EXPECT_EQ(outer.children[2].text, nullptr);
    EXPECT_EQ(m.items[1].kind, RcMenuCommand);
    EXPECT_EQ(m.items[1].id, 31u);

    ASSERT_EQ(r.dialog_count, 1);
    EXPECT_EQ(r.dialogs[0].caption, nullptr);
    EXPECT_EQ(r.dialogs[0].font_name, nullptr);
    EXPECT_EQ(r.dialogs[0].control_count, 0);
    // The style has no DS_SETFONT, which agrees with the null font name above.
    EXPECT_EQ(r.dialogs[0].style, uint32_t(WS_POPUP | WS_BORDER | WS_SYSMENU));

    ASSERT_EQ(r.string_count, 2);
    EXPECT_EQ(r.strings[0].id, 2u);
    // The accented letter must stay the single byte E9, not become the two bytes of UTF-8.
    EXPECT_STREQ(r.strings[0].text, "caf\xe9");
    EXPECT_EQ(r.strings[1].id, 40u);
    // The text ends in two question marks and a slash. The \? keeps the compiler from reading them
    // as a trigraph, which would stand for a backslash.
    EXPECT_STREQ(r.strings[1].text, "tab\there, \"quoted\", back\\slash, what?\?/");

    EXPECT_EQ(r.bitmap_count, 0);
    EXPECT_EQ(r.bitmaps, nullptr);

    ASSERT_EQ(r.accelerator_table_count, 2);
    EXPECT_EQ(r.accelerator_tables[0].id, 4u);
    ASSERT_EQ(r.accelerator_tables[0].entry_count, 2);
    // Without FVIRTKEY the key is a character code, not a virtual key; the second entry shows the
    // other form, with its modifiers.
    EXPECT_EQ(r.accelerator_tables[0].entries[0].flags, 0u);
    EXPECT_EQ(r.accelerator_tables[0].entries[0].key, 26u);
    EXPECT_EQ(r.accelerator_tables[0].entries[0].command, 41u);
    EXPECT_EQ(r.accelerator_tables[0].entries[1].flags, unsigned(FVIRTKEY | FSHIFT | FALT));
    EXPECT_EQ(r.accelerator_tables[0].entries[1].key, unsigned(VK_F5));
    EXPECT_EQ(r.accelerator_tables[1].id, 6u);
    EXPECT_EQ(r.accelerator_tables[1].entry_count, 0);
    EXPECT_EQ(r.accelerator_tables[1].entries, nullptr);
}

}  // namespace
