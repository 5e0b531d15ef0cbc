// The FLTK file chooser in a real X server (run under xvfb-run): what it shows. The test
// looks into the open chooser from an FLTK timeout, which runs inside the chooser's loop,
// and closes it from there. Typing into it is played with xdotool by fltk_dialog_test.sh.
#include <gtest/gtest.h>
// After GoogleTest: Xlib, which fl_draw.H brings, defines None.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/win32.h"

namespace {

template <typename Widget>
Widget *find_widget(Fl_Group *group) {
    for (int i = 0; i < group->children(); ++i) {
        if (Widget *w = dynamic_cast<Widget *>(group->child(i))) return w;
        if (Fl_Group *g = group->child(i)->as_group())
            if (Widget *w = find_widget<Widget>(g)) return w;
    }
    return nullptr;
}

Fl_Window *shown_window(const char *title) {
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && std::strcmp(w->label(), title) == 0) return w;
    return nullptr;
}

// The owner of the chooser, as the main window is the program's; its timers go on while
// the chooser is open, and one of them looks into it.
HWND g_owner = nullptr;
std::function<void(Fl_Window *)> g_look;
const char *g_title = nullptr;

void CALLBACK look_once_shown(HWND window, UINT, UINT_PTR id, DWORD) {
    Fl_Window *chooser = shown_window(g_title);
    if (!chooser) return;
    KillTimer(window, id);
    g_look(chooser);
}

// Opens the chooser; `look` runs once it is shown and closes it (or chooses) itself.
BOOL choose(OPENFILENAMEA *ofn, std::function<void(Fl_Window *)> look) {
    g_look = std::move(look);
    g_title = ofn->lpstrTitle;
    ofn->hwndOwner = g_owner;
    SetTimer(g_owner, 1, 20, look_once_shown);
    return GetOpenFileNameA(ofn);
}

// The save chooser and the question it asks come one after the other, each a window of
// its own with the chooser's title: each step acts on the next one to show, and the steps
// run in order.
std::vector<std::function<void(Fl_Window *)>> g_steps;
size_t g_next_step = 0;
Fl_Window *g_last_window = nullptr;

void CALLBACK run_steps(HWND window, UINT, UINT_PTR id, DWORD) {
    Fl_Window *shown = shown_window(g_title);
    if (!shown || !shown->shown() || shown == g_last_window) return;
    g_last_window = shown;
    if (g_next_step + 1 >= g_steps.size()) KillTimer(window, id);
    if (g_next_step < g_steps.size()) g_steps[g_next_step++](shown);
}

BOOL save_with_steps(OPENFILENAMEA *ofn, std::vector<std::function<void(Fl_Window *)>> steps) {
    g_steps = std::move(steps);
    g_next_step = 0;
    g_last_window = nullptr;
    g_title = ofn->lpstrTitle;
    ofn->hwndOwner = g_owner;
    SetTimer(g_owner, 2, 20, run_steps);
    return GetSaveFileNameA(ofn);
}

// The button or box whose label is `text`, or none.
template <typename Widget>
Widget *labelled(Fl_Group *group, const std::string &text) {
    for (int i = 0; i < group->children(); ++i) {
        Widget *w = dynamic_cast<Widget *>(group->child(i));
        if (w && w->label() && text == w->label()) return w;
        if (Fl_Group *g = group->child(i)->as_group())
            if (Widget *found = labelled<Widget>(g, text)) return found;
    }
    return nullptr;
}

std::vector<std::string> lines(Fl_Hold_Browser *list) {
    std::vector<std::string> all;
    for (int i = 1; i <= list->size(); ++i) all.push_back(list->text(i));
    return all;
}

class FltkChooserTest : public ::testing::Test {
protected:
    // As main() does for the program: the layer's loop then waits on the display.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(backend_start("vank_chooser_fltk_tests", &error)) << error;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "OwnerClass";
        ASSERT_NE(RegisterClassA(&wc), 0);
        g_owner = CreateWindowExA(0, "OwnerClass", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(g_owner, nullptr);
        ShowWindow(g_owner, SW_SHOWDEFAULT);
    }
    static void TearDownTestSuite() { DestroyWindow(g_owner); }

    void SetUp() override {
        char pattern[] = "/tmp/vank_chooser_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char *f : {"b.som", "A.SOM", "c.txt", ".hidden.som", "@odd.som", "plain"})
            std::fclose(std::fopen((dir + "/" + f).c_str(), "w"));
        mkdir((dir + "/sub").c_str(), 0755);
        kept = dir + "/b.som";
        std::strcpy(name, kept.c_str());
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = "self-organizing maps (*.som)\0*.som\0all files (*.*)\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name;
        ofn.nMaxFile = sizeof name;
        ofn.lpstrInitialDir = "";
        ofn.lpstrTitle = "Load Map...";
        ofn.Flags = OFN_FILEMUSTEXIST;
        ofn.lpstrDefExt = "som";
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    std::string dir, kept;
    char name[260] = {};
    OPENFILENAMEA ofn = {};
};

TEST_F(FltkChooserTest, ShowsTheProgramsFiltersWholeAndNothingElse) {
    std::vector<std::string> entries;
    std::vector<int> spare;  // pixels left beside each entry's text
    int selected = -1;
    choose(&ofn, [&](Fl_Window *chooser) {
        Fl_Choice *filter = find_widget<Fl_Choice>(chooser);
        EXPECT_NE(filter, nullptr);
        for (int i = 0; filter && i < filter->size() - 1; ++i) {
            const char *text = filter->menu()[i].label();
            entries.push_back(text ? text : "(none)");
            // The frame, the drop-down arrow and a margin take about 30 pixels.
            fl_font(filter->textfont(), filter->textsize());
            spare.push_back(filter->w() - 30 - int(fl_width(text)));
        }
        if (filter) selected = filter->value();
        chooser->do_callback();  // closing the window cancels
    });
    EXPECT_EQ(entries, (std::vector<std::string>{"self-organizing maps (*.som)", "all files (*.*)"}));
    for (int s : spare) EXPECT_GE(s, 0) << "an entry is cut";
    EXPECT_EQ(selected, 0);
}

TEST_F(FltkChooserTest, ListsFoldersFirstAndTheFilesTheFilterLetsThrough) {
    std::vector<std::string> som, all;
    std::string folder, field;
    BOOL chosen = choose(&ofn, [&](Fl_Window *chooser) {
        Fl_Hold_Browser *list = find_widget<Fl_Hold_Browser>(chooser);
        Fl_Choice *filter = find_widget<Fl_Choice>(chooser);
        Fl_Return_Button *open = find_widget<Fl_Return_Button>(chooser);
        if (!list || !filter || !open) {
            ADD_FAILURE() << "a widget of the chooser is missing";
            chooser->do_callback();
            return;
        }
        som = lines(list);
        filter->value(1);
        filter->do_callback();
        all = lines(list);
        // The chooser opened in the kept name's folder, with its last part in the field.
        for (int i = 0; i < chooser->children(); ++i) {
            Fl_Input *input = dynamic_cast<Fl_Input *>(chooser->child(i));
            if (!input) continue;
            if (input->readonly()) folder = input->value();
            else field = input->value();
        }
        // A file picked in the list is the name; Open takes it.
        list->value(4);  // "A.SOM"
        list->do_callback();
        open->do_callback();
    });
    EXPECT_EQ(som, (std::vector<std::string>{"../", "sub/", "@odd.som", "A.SOM", "b.som"}));
    EXPECT_EQ(all, (std::vector<std::string>{"../", "sub/", "@odd.som", "A.SOM", "b.som", "c.txt",
                                             "plain"}));
    EXPECT_EQ(folder, dir + "/");
    EXPECT_EQ(field, "b.som");
    EXPECT_TRUE(chosen);
    EXPECT_EQ(std::string(name), dir + "/A.SOM");
    EXPECT_EQ(ofn.nFilterIndex, 2u) << "the filter used comes back";
}

TEST_F(FltkChooserTest, APastedPathIsTakenAsItIs) {
    std::string pasted = dir + "/sub/../A.SOM\n";  // copied with its line break
    ofn.nFilterIndex = 2;
    BOOL chosen = choose(&ofn, [&](Fl_Window *chooser) {
        Fl_Input *field = nullptr;
        for (int i = 0; i < chooser->children() && !field; ++i) {
            Fl_Input *input = dynamic_cast<Fl_Input *>(chooser->child(i));
            if (input && !input->readonly()) field = input;
        }
        Fl_Return_Button *open = find_widget<Fl_Return_Button>(chooser);
        if (!field || !open) {
            ADD_FAILURE() << "a widget of the chooser is missing";
            chooser->do_callback();
            return;
        }
        field->take_focus();
        field->position(field->size(), 0);  // the name selected, as the chooser opens
        Fl::copy(pasted.c_str(), int(pasted.size()), 1);
        Fl::paste(*field, 1);
        open->do_callback();
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(std::string(name), dir + "/A.SOM");
}

// Saving: the chooser's button reads Save, and an existing file asks before it is replaced;
// No goes back to the chooser with the name in its field, Yes takes the name.
TEST_F(FltkChooserTest, TheSaveChooserAsksBeforeItReplacesAFile) {
    ofn.lpstrTitle = "Save Map...";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    const std::string question = "b.som already exists. Do you want to replace it?";
    for (const char *reply : {"&No", "&Yes"}) {
        SCOPED_TRACE(reply);
        std::strcpy(name, kept.c_str());
        bool had_save = false, asked = false, field_kept = false;
        auto accept = [&](Fl_Window *chooser) {
            Fl_Return_Button *save = find_widget<Fl_Return_Button>(chooser);
            had_save = save && save->label() && std::string(save->label()) == "&Save";
            if (save) save->do_callback();
            else chooser->do_callback();
        };
        auto answer = [&, reply](Fl_Window *box) {
            asked = labelled<Fl_Box>(box, question) != nullptr;
            Fl_Button *button = labelled<Fl_Button>(box, reply);
            if (button) button->do_callback();
            else box->do_callback();
        };
        auto cancel = [&](Fl_Window *chooser) {
            for (int i = 0; i < chooser->children(); ++i) {
                Fl_Input *input = dynamic_cast<Fl_Input *>(chooser->child(i));
                if (input && !input->readonly()) field_kept = std::string(input->value()) == "b.som";
            }
            chooser->do_callback();
        };
        const bool yes = std::string(reply) == "&Yes";
        std::vector<std::function<void(Fl_Window *)>> steps = {accept, answer};
        if (!yes) steps.push_back(cancel);
        BOOL chosen = save_with_steps(&ofn, steps);
        EXPECT_TRUE(had_save) << "the button reads Save";
        EXPECT_TRUE(asked) << "the question names the file";
        EXPECT_EQ(chosen, yes ? TRUE : FALSE);
        if (!yes) {
            EXPECT_TRUE(field_kept) << "No goes back to the chooser, with the name";
        }
        EXPECT_EQ(std::string(name), kept);
    }
}

}  // namespace
