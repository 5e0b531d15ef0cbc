// The web dialog backend: a dialog is a panel of the page over a veil that keeps the user
// from the other windows, with HTML controls at the record's pixel positions; the records
// stay the truth. As in the FLTK backend, edits, list selections and the focus reach the
// records at once, while clicks, Enter, Esc and closing are queued as input for the
// dialog's window, so the dialog procedure runs from the modal loop's DispatchMessageA.
//
// The file chooser is the browser's: for a file to open (GetOpenFileNameA) the page's file
// picker, whose file is copied into the page's memory under /uploads; for one to write, a
// panel that asks for the name, under which the file goes to the user as a download once
// the program has written it into /downloads. Nothing leaves the browser otherwise.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dialogs/backend_dialog.h"
#include "platform/internal.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_page.h"

namespace {

const char kUploads[] = "/uploads";
const char kDownloads[] = "/downloads";

const char *kind_name(ControlKind kind) {
    switch (kind) {
    case ControlStatic: return "static";
    case ControlBitmap: return "bitmap";
    case ControlEdit: return "edit";
    case ControlComboList: return "list";
    case ControlButton: return "button";
    }
    return "static";
}

std::string control_json(const ControlRecord &c) {
    std::string items = "[";
    for (size_t i = 0; i < c.items.size(); ++i)
        items += (i ? "," : "") + web_json_string(web_utf8_of(c.items[i]));
    items += "]";
    return std::string("{\"k\":\"") + kind_name(c.kind) + "\",\"id\":" + std::to_string(c.id) +
           ",\"x\":" + std::to_string(c.x) + ",\"y\":" + std::to_string(c.y) +
           ",\"w\":" + std::to_string(c.cx) + ",\"h\":" + std::to_string(c.cy) +
           ",\"t\":" + web_json_string(web_utf8_of(c.text)) +
           ",\"tab\":" + (c.tab_stop ? "true" : "false") +
           ",\"def\":" + (c.is_default ? "true" : "false") +
           ",\"digits\":" + (c.digits_only ? "true" : "false") +
           ",\"items\":" + items + ",\"sel\":" + std::to_string(c.selection) + "}";
}

void queue_command(DialogRecord *d, int id) {
    window_input(d->window, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
}

std::vector<uint8_t> rgba_of(const RcBitmap *b) {
    std::vector<uint8_t> out(size_t(b->width) * size_t(b->height) * 4);
    for (size_t i = 0; i < size_t(b->width) * size_t(b->height); ++i) {
        out[i * 4 + 0] = uint8_t(b->pixels[i] >> 16);
        out[i * 4 + 1] = uint8_t(b->pixels[i] >> 8);
        out[i * 4 + 2] = uint8_t(b->pixels[i]);
        out[i * 4 + 3] = 255;
    }
    return out;
}

// The chooser that waits for the page's answer.
struct ChooserWait {
    int serial = 0;
    bool answered = false;
    bool chosen = false;
    std::string text;
};
ChooserWait *g_chooser = nullptr;
// A save chooser has named a file in /downloads that has not gone to the user yet; until
// then every look for events also looks there (the program writes it after the chooser).
bool g_download_expected = false;

bool chooser_answered(void *context) { return static_cast<ChooserWait *>(context)->answered; }

// A name typed for a download is a file name alone: what a path would say about folders
// means nothing here, so only its last part counts.
std::string file_part(const std::string &typed) {
    std::string name = typed;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' '))
        name.pop_back();
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void empty_folder(const char *folder) {
    DIR *dir = opendir(folder);
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string &name : names) unlink((std::string(folder) + "/" + name).c_str());
}

std::string base_name(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// --- events from the page -------------------------------------------------------------

void web_dialog_event(const WebEvent &e) {
    HWND dialog = reinterpret_cast<HWND>(e.window);
    DialogRecord *d = dialog_record(dialog);
    if (!d || d->ended) return;
    const bool valid = e.a >= 0 && e.a < int(d->controls.size());
    switch (e.kind) {
    case WebEventDialogClick:
        if (valid) {
            dialog_user_focus(dialog, e.a);
            queue_command(d, d->controls[size_t(e.a)].id);
        }
        break;
    case WebEventDialogEdit:
        if (valid && d->controls[size_t(e.a)].kind == ControlEdit) {
            std::string text = web_cp1252_of(e.text);
            if (d->controls[size_t(e.a)].digits_only) text = dialog_digits_only(text);
            dialog_user_edit(dialog, e.a, text);
            // The page's field shows what the record took (the digits of a paste).
            if (text != web_cp1252_of(e.text)) dialog_backend_control_changed(d, e.a);
        }
        break;
    case WebEventDialogSelect:
        if (valid) dialog_user_select(dialog, e.a, e.b);
        break;
    case WebEventDialogFocus:
        dialog_user_focus(dialog, valid ? e.a : -1);
        break;
    case WebEventDialogKey:
        if (e.a == VK_RETURN) queue_command(d, dialog_enter_command(d));
        if (e.a == VK_ESCAPE) queue_command(d, IDCANCEL);
        break;
    case WebEventDialogLetter: {
        const char letter = char(e.a);
        // A plain letter is a mnemonic only where the focus takes no text, as in Win32.
        const bool focus_takes_text =
            d->focus >= 0 && d->controls[size_t(d->focus)].kind != ControlButton;
        if (e.b == 0 && focus_takes_text) break;
        DialogMnemonic m = dialog_mnemonic_control(d, letter);
        if (m.index < 0) break;
        dialog_user_focus(dialog, m.index);
        dialog_backend_focus_changed(d);
        if (m.click) queue_command(d, d->controls[size_t(m.index)].id);
        break;
    }
    case WebEventDialogClose:
        window_input(dialog, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void web_chooser_event(const WebEvent &e) {
    if (!g_chooser || g_chooser->serial != int(e.window)) return;
    g_chooser->answered = true;
    g_chooser->chosen = e.a != 0;
    g_chooser->text = e.text;
}

void web_downloads_flush() {
    if (!g_download_expected) return;
    DIR *dir = opendir(kDownloads);
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string &name : names) {
        std::string path = std::string(kDownloads) + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::vector<uint8_t> bytes;
        if (FILE *f = std::fopen(path.c_str(), "rb")) {
            uint8_t chunk[65536];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
                bytes.insert(bytes.end(), chunk, chunk + n);
            std::fclose(f);
            web_page_download(web_utf8_of(name), bytes.data(), bytes.size());
        }
        unlink(path.c_str());
        g_download_expected = false;
    }
}

// --- the backend, for dialog.cpp ------------------------------------------------------

void dialog_backend_base_units(const char *font_name, int point_size, int *base_x,
                               int *base_y) {
    if (!font_name || point_size <= 0) {
        // The system font of a template without a FONT statement.
        *base_x = 8;
        *base_y = 16;
        return;
    }
    // The page draws the controls' text at the size whose units these are: 6 x 13 at 8
    // points, in proportion for other sizes.
    *base_x = (6 * point_size + 4) / 8;
    *base_y = (13 * point_size + 4) / 8;
}

bool dialog_backend_create(DialogRecord *d) {
    d->backend = d;  // the page keeps the widgets; the record only notes they exist
    return true;
}

void dialog_backend_run(DialogRecord *d) {
    std::string controls = "[";
    for (size_t i = 0; i < d->controls.size(); ++i)
        controls += (i ? "," : "") + control_json(d->controls[i]);
    controls += "]";
    const bool close_box = (d->source->style & WS_SYSMENU) != 0;
    std::string json = "{\"title\":" + web_json_string(web_utf8_of(d->window->title)) +
                       ",\"w\":" + std::to_string(d->width) + ",\"h\":" + std::to_string(d->height) +
                       ",\"px\":" + std::to_string(d->base_x * 7 / 4.0) +
                       ",\"closeBox\":" + (close_box ? "true" : "false") +
                       ",\"controls\":" + controls + "}";
    web_page_dialog_open(d->window, d->owner, json);
    for (size_t i = 0; i < d->controls.size(); ++i) {
        const ControlRecord &c = d->controls[i];
        if (c.kind == ControlBitmap && c.bitmap) {
            std::vector<uint8_t> rgba = rgba_of(c.bitmap);
            web_page_dialog_bitmap(d->window, int(i), rgba.data(), c.bitmap->width,
                                   c.bitmap->height);
        }
    }
    web_page_dialog_focus(d->window, d->focus);
    dialog_modal_loop(d);
    web_page_dialog_close(d->window);
}

void dialog_backend_control_changed(DialogRecord *d, int index) {
    if (!d->backend || index < 0 || index >= int(d->controls.size())) return;
    web_page_dialog_control(d->window, index, control_json(d->controls[size_t(index)]));
}

void dialog_backend_focus_changed(DialogRecord *d) {
    if (d->backend) web_page_dialog_focus(d->window, d->focus);
}

void dialog_backend_ended(DialogRecord *) {
    // The modal loop checks the record after every event; nothing to wake.
}

void dialog_backend_destroy(DialogRecord *d) {
    if (d->backend) web_page_dialog_close(d->window);
    d->backend = nullptr;
}

// --- commdlg.cpp's backend ------------------------------------------------------------

std::optional<std::string> commdlg_backend_choose(const OPENFILENAMEA *settings,
                                                  const std::string &initial_name,
                                                  const std::vector<std::string> &filter_pairs,
                                                  DWORD *filter_index, bool saving) {
    static int serial = 0;
    ChooserWait wait;
    wait.serial = ++serial;
    const bool open = !saving;
    std::string accept;
    // The picker offers the files of the filter shown first ("*.som;*.txt" as ".som,.txt").
    size_t pattern = 2 * (*filter_index - 1) + 1;
    if (pattern < filter_pairs.size()) {
        const std::string &p = filter_pairs[pattern];
        size_t start = 0;
        while (start < p.size()) {
            size_t end = p.find(';', start);
            if (end == std::string::npos) end = p.size();
            std::string one = p.substr(start, end - start);
            if (one.size() > 2 && one.compare(0, 2, "*.") == 0)
                accept += (accept.empty() ? "" : ",") + one.substr(1);
            start = end + 1;
        }
    }
    std::string json = std::string("{\"open\":") + (open ? "true" : "false") +
                       ",\"title\":" +
                       web_json_string(web_utf8_of(settings->lpstrTitle ? settings->lpstrTitle
                                                                        : "")) +
                       ",\"name\":" + web_json_string(web_utf8_of(base_name(initial_name))) +
                       ",\"accept\":" + web_json_string(accept) + "}";
    HWND owner = settings->hwndOwner;
    HWND blocked = window_is_live(owner) ? owner : nullptr;
    if (blocked) ++blocked->modal_dialogs;
    g_chooser = &wait;
    web_page_chooser_open(wait.serial, owner, json);
    // Training and painting go on behind the chooser, as behind a dialog.
    dialog_run_loop(chooser_answered, &wait);
    g_chooser = nullptr;
    web_page_chooser_close(wait.serial);
    if (blocked && window_is_live(blocked)) --blocked->modal_dialogs;
    if (!wait.answered || !wait.chosen) return std::nullopt;
    const std::string name = file_part(web_cp1252_of(wait.text));
    if (name.empty()) return std::nullopt;
    if (open) return std::string(kUploads) + "/" + name;  // the page has put it there
    mkdir(kDownloads, 0755);
    empty_folder(kDownloads);
    g_download_expected = true;
    return std::string(kDownloads) + "/" + name;
}

bool commdlg_backend_refused(const OPENFILENAMEA *settings, const std::string &message) {
    backend_message_box(settings->hwndOwner, message.c_str(),
                        settings->lpstrTitle ? settings->lpstrTitle : "", MB_OK);
    return true;
}
