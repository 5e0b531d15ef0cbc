// The program's own resources as the build translated them from resources/vank.rc, read
// through the lookups the layer uses, against the menu, strings and dialogs the program
// is written for; LoadStringA on top of them; and the tables of edge.rc, which prove that
// unusual scripts come out as written.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/user/resource_tables.h"
#include "platform/win32.h"
#include "resources/resource.h"

extern const RcResources rc_edge_resources;

namespace {

TEST(VankResources, MainMenu) {
    struct Item {
        const char *popup;  // set on the first item of each popup
        const char *text;   // null: separator
        unsigned id;
    };
    const Item expected[] = {
        {"&File", "&Load Map...", 512},
        {nullptr, "&Save Map...", 513},
        {nullptr, nullptr, 0},
        {nullptr, "&Quit", 527},
        {"&Actions", "&Initialize", 528},
        {nullptr, "&Start Training", 529},
        {nullptr, nullptr, 0},
        {nullptr, "Reset &View", 542},
        {nullptr, "Re&draw", 543},
        {"&Settings", "&Grid/Shape...", 544},
        {nullptr, "&Parameters...", 545},
        {"&Help", "&About VANK...", 752},
    };
    const RcMenu *menu = rc_find_menu(IDR_MAINMENU);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->id, 256u);
    ASSERT_EQ(menu->item_count, 4);
    int popup = -1, child = 0;
    for (const Item &e : expected) {
        if (e.popup) {
            if (popup >= 0) {
                EXPECT_EQ(menu->items[popup].child_count, child) << menu->items[popup].text;
            }
            ++popup;
            child = 0;
            EXPECT_EQ(menu->items[popup].kind, RcMenuPopup);
            EXPECT_STREQ(menu->items[popup].text, e.popup);
        }
        const RcMenuItem &p = menu->items[popup];
        ASSERT_LT(child, p.child_count) << p.text;
        const RcMenuItem &item = p.children[child++];
        if (!e.text) {
            EXPECT_EQ(item.kind, RcMenuSeparator) << p.text << " item " << child;
            continue;
        }
        EXPECT_EQ(item.kind, RcMenuCommand) << e.text;
        EXPECT_STREQ(item.text, e.text);
        EXPECT_EQ(item.id, e.id) << e.text;
        EXPECT_EQ(item.child_count, 0);
    }
    EXPECT_EQ(menu->items[popup].child_count, child);
}

TEST(VankResources, Strings) {
    struct Entry {
        unsigned id;
        const char *text;
    };
    const Entry expected[] = {
        {1, "&Start Training"}, {2, "S&top Training"}, {3, "Load Map..."}, {4, "Save Map..."},
        {5, "square"}, {6, "triangle"}, {7, "circle"}, {8, "sphere"}, {9, "parabola"},
        {10, "cubic"}, {11, "cosine"}, {12, "cube"}, {16, "rectangular"}, {17, "Gaussian"},
        {18, "file name too long (259 characters at most)\n%s"},
        {19, "file name too long (259 characters at most)"},
    };
    for (const Entry &e : expected) {
        const char *text = rc_find_string(e.id);
        ASSERT_NE(text, nullptr) << e.id;
        EXPECT_STREQ(text, e.text) << e.id;
    }
    EXPECT_EQ(rc_resources.string_count, int(sizeof expected / sizeof expected[0]));
    for (unsigned missing : {0u, 13u, 15u, 256u})
        EXPECT_EQ(rc_find_string(missing), nullptr) << missing;
}

enum Kind { Label, DropList, Edit, NumberEdit, DefaultButton, Button, Picture };

struct Control {
    Kind kind;
    int id;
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
            EXPECT_EQ(c.style & 0x1f, SS_LEFT);
            break;
        case Picture:
            EXPECT_STREQ(c.class_name, "STATIC");
            EXPECT_EQ(c.style & 0x1f, SS_BITMAP);
            EXPECT_EQ(c.text_ordinal, IDB_ABOUT);
            break;
        case DropList:
            EXPECT_STREQ(c.class_name, "COMBOBOX");
            EXPECT_EQ(c.style & 0x3, CBS_DROPDOWNLIST);  // a list without typing
            EXPECT_NE(c.style & WS_VSCROLL, 0u);
            EXPECT_NE(c.style & WS_TABSTOP, 0u);
            break;
        case Edit:
        case NumberEdit:
            EXPECT_STREQ(c.class_name, "EDIT");
            EXPECT_EQ((c.style & ES_NUMBER) != 0, e.kind == NumberEdit);
            EXPECT_NE(c.style & WS_TABSTOP, 0u);
            break;
        case DefaultButton:
        case Button:
            EXPECT_STREQ(c.class_name, "BUTTON");
            EXPECT_EQ(c.style & 0xf, uint32_t(e.kind == DefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
            EXPECT_NE(c.style & WS_TABSTOP, 0u);
            break;
        }
    }
}

TEST(VankResources, GridShapeDialog) {
    expect_dialog(IDD_GRID_SHAPE, "Grid/Shape...", 155, 67,
                  {
                      {Label, IDC_STATIC, "&Shape of pattern region:", 5, 7, 90, 12},
                      {DropList, 1024, nullptr, 95, 5, 55, 150},
                      {Label, IDC_STATIC, "Map &width:", 5, 20, 90, 12},
                      {NumberEdit, 1025, nullptr, 95, 18, 55, 12},
                      {Label, IDC_STATIC, "Map &height:", 5, 33, 90, 12},
                      {NumberEdit, 1026, nullptr, 95, 31, 55, 12},
                      {DefaultButton, IDOK, "&OK", 5, 49, 70, 13},
                      {Button, IDCANCEL, "&Cancel", 80, 49, 70, 13},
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
    int row = 0;
    for (const Row &r : rows) {
        controls.push_back({Label, IDC_STATIC, r.label, 5, 7 + 13 * row, 105, 12});
        controls.push_back({r.kind, r.id, nullptr, 115, 5 + 13 * row, 55, r.kind == DropList ? 150 : 12});
        ++row;
    }
    controls.push_back({DefaultButton, IDOK, "&OK", 5, 114, 80, 13});
    controls.push_back({Button, IDCANCEL, "&Cancel", 90, 114, 80, 13});
    expect_dialog(IDD_PARAMETERS, "Parameters...", 175, 132, controls);
}

TEST(VankResources, AboutDialogAndPicture) {
    expect_dialog(IDD_ABOUT, "About VANK", 215, 95,
                  {
                      {Label, IDC_STATIC, "VANK", 5, 5, 145, 10},
                      {Label, IDC_STATIC, "Self-Organizing Map Training Demonstration", 5, 15, 145, 10},
                      {Label, IDC_STATIC, "Version 1.0.0", 5, 30, 135, 10},
                      {Label, IDC_STATIC, "The vank project", 5, 45, 135, 10},
                      {Label, IDC_STATIC, "Free software for teaching", 5, 55, 135, 10},
                      {Label, IDC_STATIC, "Built with C++17 and Win32", 5, 65, 135, 10},
                      {Label, IDC_STATIC, "Linux: FLTK and a software GDI", 5, 75, 135, 10},
                      {Picture, IDC_STATIC, nullptr, 145, 7, 67, 62},
                      {DefaultButton, IDOK, "&Ok", 145, 77, 65, 13},
                  });
    const RcBitmap *b = rc_find_bitmap(IDB_ABOUT);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 100);
    EXPECT_EQ(b->height, 101);
    std::set<uint32_t> colours(b->pixels, b->pixels + b->width * b->height);
    EXPECT_LE(colours.size(), 16u);
    EXPECT_GE(colours.size(), 2u);  // a picture, not a blank
    for (uint32_t c : colours) EXPECT_EQ(c >> 24, 0u);
}

TEST(VankResources, LookupsOfAbsentIdsGiveNone) {
    EXPECT_EQ(rc_find_menu(257), nullptr);
    EXPECT_EQ(rc_find_dialog(771), nullptr);
    EXPECT_EQ(rc_find_dialog(256), nullptr);  // ids are per kind
    EXPECT_EQ(rc_find_bitmap(3842), nullptr);
    EXPECT_EQ(rc_find_menu(768), nullptr);
}

TEST(LoadStringA, CopiesAtMostOneLessThanTheBufferAndTerminates) {
    struct Case {
        unsigned id;
        int buffer_max;
        int result;
        const char *text;  // what the buffer holds afterwards
    };
    const Case cases[] = {
        {1, 100, 15, "&Start Training"},
        {1, 16, 15, "&Start Training"},  // exactly fits with its terminator
        {1, 15, 14, "&Start Trainin"},
        {1, 5, 4, "&Sta"},
        {1, 2, 1, "&"},
        {1, 1, 0, ""},
        {13, 50, 0, ""},  // no such string: empty buffer
        {16, 81, 11, "rectangular"},
    };
    for (const Case &c : cases) {
        char buffer[128];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadStringA(nullptr, c.id, buffer, c.buffer_max), c.result) << c.id << "/" << c.buffer_max;
        EXPECT_STREQ(buffer, c.text) << c.id << "/" << c.buffer_max;
        EXPECT_EQ(buffer[c.buffer_max], 'x') << "wrote past the buffer";
    }
}

TEST(LoadStringA, NoBufferReceivesNothing) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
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
    EXPECT_EQ(r.dialogs[0].style, uint32_t(WS_POPUP | WS_BORDER | WS_SYSMENU));

    ASSERT_EQ(r.string_count, 2);
    EXPECT_EQ(r.strings[0].id, 2u);
    EXPECT_STREQ(r.strings[0].text, "caf\xe9");
    EXPECT_EQ(r.strings[1].id, 40u);
    EXPECT_STREQ(r.strings[1].text, "tab\there, \"quoted\", back\\slash, what?\?/");

    EXPECT_EQ(r.bitmap_count, 0);
    EXPECT_EQ(r.bitmaps, nullptr);
}

}  // namespace
