// The file chooser of GetOpenFileNameA and GetSaveFileNameA on FLTK, built from plain
// widgets in the manner of Win32's open and save dialogs: the folder shown with a button up
// to its parent, a list of its folders and of the files the chosen filter lets through, a
// name field, the filter list, Open (Save, for saving) and Cancel.
//
// It is our own rather than FLTK 1.3's Fl_File_Chooser because that one rewrites what is
// typed: its name field completes from the list and changes folder while the user types, so
// a whole path typed or pasted into it comes out garbled; it also rewrites the filters
// ("*.*" becomes "*", a "Custom Filter" entry is added) and reports problems through its own
// alerts, whose loop runs none of this layer's timers. Fl_Native_File_Chooser is no way out
// either: where GTK is present it opens GTK's dialog, which blocks the FLTK loop and so the
// training behind it. Here the field is a plain Fl_Input that keeps exactly what the user
// typed until Enter or Open, and the name is then read as commdlg_resolve_name says (a full
// path, "~/", a path from the folder shown, or a bare name). The window runs in the layer's
// own loop (dialog_run_loop), so the owner's timers and paints go on behind it, and the
// rules of the chosen name (must exist, default extension) stay in commdlg.cpp.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Return_Button.H>
#include <FL/filename.H>
#include <FL/fl_draw.H>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/dialogs/backend_dialog.h"
#include "platform/fltk/backend_fltk_dialog.h"
#include "platform/internal.h"

namespace {

// Win32 patterns ("*.som", "*.a;*.b", "*.*") as fl_filename_match's: "*.*" means every
// file, with or without a dot in its name.
std::string fltk_pattern(const std::string &pattern) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t semi = pattern.find(';', start);
        std::string p =
            pattern.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (p == "*.*") p = "*";
        if (!p.empty()) parts.push_back(p);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    if (parts.empty()) return "*";
    if (parts.size() == 1) return parts[0];
    std::string joined = "{";
    for (size_t i = 0; i < parts.size(); ++i) joined += (i ? "," : "") + parts[i];
    return joined + "}";
}

std::string lower(std::string text) {
    for (char &c : text) c = char(std::tolower((unsigned char)c));
    return text;
}

// FLTK draws '&' as a mnemonic and '@' as a symbol; these texts are to be shown as they are.
std::string plain_label(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '&' || c == '@') out += c;
        out += c;
    }
    return out;
}

bool is_folder(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string with_slash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string working_folder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? with_slash(buffer) : std::string("/");
}

struct Entry {
    std::string name;
    bool folder = false;
};

// The folders of `folder` and its files that `pattern` lets through (matched without regard
// to case, as Win32 does), folders first, each part sorted without regard to case. Hidden
// names (a leading dot) are left out, as Win32 leaves out hidden files.
std::vector<Entry> folder_entries(const std::string &folder, const std::string &pattern) {
    std::vector<Entry> entries;
    if (folder != "/") entries.push_back({"..", true});
    DIR *dir = opendir(folder.c_str());
    if (!dir) return entries;
    std::string lower_pattern = lower(pattern);
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        Entry entry{name, is_folder(folder + name)};
        if (entry.folder || fl_filename_match(lower(name).c_str(), lower_pattern.c_str()))
            entries.push_back(entry);
    }
    closedir(dir);
    std::sort(entries.begin() + (folder != "/" ? 1 : 0), entries.end(),
              [](const Entry &a, const Entry &b) {
                  if (a.folder != b.folder) return a.folder;
                  int order = strcasecmp(a.name.c_str(), b.name.c_str());
                  return order != 0 ? order < 0 : a.name < b.name;
              });
    return entries;
}

class ChooserWindow;

struct Chooser {
    ChooserWindow *window = nullptr;
    Fl_Output *folder_field = nullptr;
    Fl_Hold_Browser *list = nullptr;
    Fl_Input *name = nullptr;
    Fl_Choice *filter = nullptr;
    std::vector<std::string> filter_labels;  // as FLTK shows them; the menu points into them
    std::vector<Fl_Menu_Item> filter_menu;
    std::vector<std::string> patterns;  // fl_filename_match's, one per filter
    std::string folder;                 // absolute, with a trailing slash
    std::vector<Entry> entries;         // the list's lines, in order
    const char *home = nullptr;
    char accept_letter = 'o';           // the mnemonic of Open, or of Save
    std::optional<std::string> result;
    bool closed = false;
};

void show_folder(Chooser *c, const std::string &folder) {
    c->folder = with_slash(folder);
    c->folder_field->value(c->folder.c_str());
    // The end of a long path is the part that tells folders apart.
    c->folder_field->position(c->folder_field->size());
    int index = c->filter->value();
    const std::string &pattern =
        index >= 0 && size_t(index) < c->patterns.size() ? c->patterns[size_t(index)] : "*";
    c->entries = folder_entries(c->folder, pattern);
    c->list->clear();
    for (const Entry &e : c->entries) {
        std::string line = e.name + (e.folder ? "/" : "");
        c->list->add(line.c_str());
    }
    c->list->topline(1);
}

void enter_folder(Chooser *c, const std::string &path) {
    show_folder(c, commdlg_resolve_name(c->folder, path, nullptr));
}

void finish(Chooser *c, std::optional<std::string> result) {
    c->result = std::move(result);
    c->closed = true;
}

const Entry *selected_entry(Chooser *c) {
    int line = c->list->value();
    if (line < 1 || size_t(line) > c->entries.size()) return nullptr;
    return &c->entries[size_t(line) - 1];
}

// Open, Enter or a double click: a folder is entered, anything else is the chosen name.
void accept(Chooser *c) {
    const Entry *selected = selected_entry(c);
    if (Fl::focus() == c->list && selected && selected->folder) {
        enter_folder(c, selected->name);
        return;
    }
    std::string typed = c->name->value();
    if (typed.empty()) {
        if (selected && selected->folder) enter_folder(c, selected->name);
        return;
    }
    std::string path = commdlg_resolve_name(c->folder, typed, c->home);
    if (is_folder(path)) {
        show_folder(c, path);
        c->name->value("");
        c->name->take_focus();
        return;
    }
    finish(c, path);
}

class ChooserWindow : public Fl_Double_Window {
public:
    ChooserWindow(int w, int h, Chooser *c) : Fl_Double_Window(w, h), chooser_(c) {}

    // The window takes the keys a Win32 dialog manager takes, before FLTK's buttons match
    // their own '&' letters, so a letter typed into the field never presses a button.
    int handle(int event) override {
        if (event != FL_SHORTCUT) return Fl_Double_Window::handle(event);
        int key = Fl::event_key();
        if (key == FL_Enter || key == FL_KP_Enter) {
            accept(chooser_);
            return 1;
        }
        if (key == FL_Escape) {
            finish(chooser_, std::nullopt);
            return 1;
        }
        if (!Fl::event_state(FL_ALT)) return 0;
        switch (key) {
        case 'i': chooser_->list->take_focus(); return 1;
        case 'n': chooser_->name->take_focus(); chooser_->name->position(chooser_->name->size(), 0); return 1;
        case 't': chooser_->filter->take_focus(); return 1;
        default:
            if (key != chooser_->accept_letter) return 0;
            accept(chooser_);
            return 1;
        }
    }

private:
    Chooser *chooser_;
};

void on_list(Fl_Widget *, void *data) {
    Chooser *c = static_cast<Chooser *>(data);
    const Entry *e = selected_entry(c);
    if (!e) return;
    bool double_click = Fl::event() == FL_RELEASE && Fl::event_clicks() > 0;
    if (!e->folder) c->name->value(e->name.c_str());
    if (double_click) {
        if (e->folder) enter_folder(c, e->name);
        else accept(c);
    }
}

void on_filter(Fl_Widget *, void *data) {
    Chooser *c = static_cast<Chooser *>(data);
    show_folder(c, c->folder);
}

// A label whose '&' letter is drawn underlined, as the dialogs' labels are.
class LabelBox : public Fl_Box {
public:
    LabelBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) { set_flag(SHORTCUT_LABEL); }
};

Fl_Box *label(int x, int y, int w, int h, const char *text, int size) {
    Fl_Box *box = new LabelBox(x, y, w, h);
    box->copy_label(text);
    box->labelfont(fltk_dialog_face);
    box->labelsize(size);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return box;
}

}  // namespace

std::optional<std::string> commdlg_backend_choose(const OPENFILENAMEA *settings,
                                                  const std::string &initial_name,
                                                  const std::vector<std::string> &filter_pairs,
                                                  DWORD *filter_index, bool saving) {
    fl_open_display();
    Chooser c;
    c.home = std::getenv("HOME");
    c.accept_letter = saving ? 's' : 'o';
    const int size = fltk_dialog_font_size(8);
    fl_font(fltk_dialog_face, size);

    for (size_t i = 0; i + 1 < filter_pairs.size(); i += 2) {
        c.filter_labels.push_back(plain_label(filter_pairs[i]));
        c.patterns.push_back(fltk_pattern(filter_pairs[i + 1]));
    }
    if (c.patterns.empty()) {
        c.filter_labels.push_back(plain_label("*.*"));
        c.patterns.push_back("*");
    }

    // Every filter is shown whole: the list is as wide as its longest entry needs.
    const int margin = 8, row = 24, gap = 6, button_w = 84;
    int label_w = 0;
    for (const char *t : {"Look in:", "File name:", "Files of type:"})
        label_w = std::max(label_w, int(fl_width(t)));
    label_w += 10;
    int filter_w = 0;
    for (const std::string &l : c.filter_labels) {
        int w = 0, h = 0;
        fl_measure(l.c_str(), w, h, 0);
        filter_w = std::max(filter_w, w);
    }
    filter_w += 32;  // the box's frame and the drop-down arrow
    int field_w = std::max(300, filter_w);
    int width = margin + label_w + field_w + gap + button_w + margin;
    int list_h = 200;
    int height = margin + row + gap + list_h + gap + row + gap + row + margin;

    c.window = new ChooserWindow(width, height, &c);
    const char *fallback_title = saving ? "Save As" : "Open";
    c.window->copy_label(settings->lpstrTitle ? settings->lpstrTitle : fallback_title);
    int y = margin;
    label(margin, y, label_w, row, "Look &in:", size);
    c.folder_field = new Fl_Output(margin + label_w, y, field_w, row);
    c.folder_field->textfont(fltk_dialog_face);
    c.folder_field->textsize(size);
    c.folder_field->clear_visible_focus();
    Fl_Button *up = new Fl_Button(margin + label_w + field_w + gap, y, row + 4, row, "@8->");
    up->labelsize(size);
    up->tooltip("Up one level");
    up->clear_visible_focus();
    up->callback([](Fl_Widget *, void *data) { enter_folder(static_cast<Chooser *>(data), ".."); },
                 &c);
    y += row + gap;
    c.list = new Fl_Hold_Browser(margin, y, width - 2 * margin, list_h);
    c.list->textfont(fltk_dialog_face);
    c.list->textsize(size);
    c.list->format_char(0);  // file names are text, not formatting codes
    c.list->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
    c.list->callback(on_list, &c);
    y += list_h + gap;
    label(margin, y, label_w, row, "File &name:", size);
    c.name = new Fl_Input(margin + label_w, y, field_w, row);
    c.name->textfont(fltk_dialog_face);
    c.name->textsize(size);
    Fl_Return_Button *open = new Fl_Return_Button(margin + label_w + field_w + gap, y, button_w,
                                                  row, saving ? "&Save" : "&Open");
    open->labelfont(fltk_dialog_face);
    open->labelsize(size);
    open->callback([](Fl_Widget *, void *data) { accept(static_cast<Chooser *>(data)); }, &c);
    y += row + gap;
    label(margin, y, label_w, row, "Files of &type:", size);
    c.filter = new Fl_Choice(margin + label_w, y, field_w, row);
    c.filter->textfont(fltk_dialog_face);
    c.filter->textsize(size);
    c.filter->down_box(FL_BORDER_BOX);
    c.filter_menu.resize(c.filter_labels.size() + 1);
    for (size_t i = 0; i < c.filter_menu.size(); ++i) {
        std::memset(&c.filter_menu[i], 0, sizeof c.filter_menu[i]);
        if (i < c.filter_labels.size()) {
            c.filter_menu[i].text = c.filter_labels[i].c_str();
            c.filter_menu[i].labelfont_ = fltk_dialog_face;
            c.filter_menu[i].labelsize_ = size;
        }
    }
    c.filter->menu(c.filter_menu.data());
    DWORD shown = *filter_index >= 1 && *filter_index <= c.patterns.size() ? *filter_index : 1;
    c.filter->value(int(shown) - 1);
    c.filter->callback(on_filter, &c);
    Fl_Button *cancel =
        new Fl_Button(margin + label_w + field_w + gap, y, button_w, row, "Cancel");
    cancel->labelfont(fltk_dialog_face);
    cancel->labelsize(size);
    cancel->callback([](Fl_Widget *, void *data) { finish(static_cast<Chooser *>(data), std::nullopt); },
                     &c);
    c.window->end();
    c.window->callback([](Fl_Widget *, void *data) { finish(static_cast<Chooser *>(data), std::nullopt); },
                       &c);

    // Win32 opens in the folder of the name it is given, with the name's last part in the
    // field; a name whose folder is gone is shown whole in the default folder.
    std::string start = settings->lpstrInitialDir && settings->lpstrInitialDir[0]
                            ? commdlg_resolve_name(working_folder(), settings->lpstrInitialDir, c.home)
                            : working_folder();
    if (!is_folder(start)) start = working_folder();
    std::string field = initial_name;
    if (!initial_name.empty()) {
        std::string path = commdlg_resolve_name(start, initial_name, c.home);
        size_t slash = path.find_last_of('/');
        std::string folder = path.substr(0, slash + 1);
        if (is_folder(folder)) {
            start = folder;
            field = path.substr(slash + 1);
        }
    }
    show_folder(&c, start);
    c.name->value(field.c_str());

    // The chooser is modal to the owner, as Win32's is; the owner's timers and paints
    // keep running in the loop below.
    c.window->set_modal();
    fltk_place_window(c.window, settings->hwndOwner, 20, 20);
    HWND owner = settings->hwndOwner;
    bool block_owner = owner && window_is_live(owner);
    if (block_owner) ++owner->modal_dialogs;
    c.window->show();
    // The name is selected whole, so typing replaces it.
    c.name->take_focus();
    c.name->position(c.name->size(), 0);
    bool ran = dialog_run_loop([](void *p) { return static_cast<Chooser *>(p)->closed; }, &c);
    if (block_owner && window_is_live(owner)) --owner->modal_dialogs;
    c.window->hide();
    *filter_index = DWORD(c.filter->value() + 1);
    delete c.window;
    if (!ran) return std::nullopt;
    return c.result;
}

bool commdlg_backend_refused(const OPENFILENAMEA *settings, const std::string &message) {
    MessageBoxA(settings->hwndOwner, message.c_str(),
                settings->lpstrTitle ? settings->lpstrTitle : "Open", MB_OK | MB_ICONERROR);
    return true;
}
