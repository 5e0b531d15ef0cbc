// GetOpenFileNameA and GetSaveFileNameA: the rules of the file choosers, whichever backend
// asks the user. The backend only gets a name from the user; the default extension, the
// must-exist flags, the question before replacing a file and writing the name back into the
// caller's buffer are decided here, so a headless test sees exactly what a user of the real
// chooser would get.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/dialogs/backend_dialog.h"

namespace {

DWORD g_extended_error = 0;

// The filter's "description\0pattern\0" pairs up to the closing empty string.
std::vector<std::string> filter_pairs(const char *filter) {
    std::vector<std::string> pairs;
    if (!filter) return pairs;
    while (*filter) {
        pairs.emplace_back(filter);
        filter += pairs.back().size() + 1;
    }
    // A description without its pattern is dropped: the list must come in pairs.
    if (pairs.size() % 2) pairs.pop_back();
    return pairs;
}

size_t base_name_offset(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool names_a_file(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Win32 appends the default extension to a name typed without one. A name that already
// names a file (a map saved without extension, a device such as /dev/null) is taken as it
// was typed: the user chose that file, not a new one beside it.
std::string with_default_extension(const std::string &name, const char *extension) {
    if (!extension || names_a_file(name)) return name;
    while (*extension == '.') ++extension;
    if (!*extension) return name;
    std::string base = name.substr(base_name_offset(name));
    if (base.empty() || base.find('.') != std::string::npos) return name;
    return name + "." + extension;
}

bool is_directory(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why the name cannot be taken, or "" when it can.
std::string refusal(const std::string &name, DWORD flags) {
    if (flags & OFN_FILEMUSTEXIST) {
        struct stat st;
        if (stat(name.c_str(), &st) != 0)
            return name + "\nFile not found.\nCheck the file name and try again.";
    }
    if (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) {
        size_t base = base_name_offset(name);
        std::string folder = base == 0 ? "." : name.substr(0, base);
        if (!is_directory(folder))
            return name + "\nPath does not exist.\nCheck the path and try again.";
    }
    return "";
}

// "." and ".." taken apart by their text; ".." at the root stays at the root.
std::string lexically_normal(const std::string &path) {
    bool absolute = !path.empty() && path[0] == '/';
    bool trailing = !path.empty() && path.back() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos
                                                                         : slash - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(part);
            trailing = true;
        } else if (part == ".") {
            trailing = true;
        } else if (!part.empty()) {
            parts.push_back(part);
            trailing = false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!path.empty() && path.back() == '/') trailing = true;
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    if (trailing && !parts.empty()) out += '/';
    if (out.empty()) out = ".";
    return out;
}

}  // namespace

std::string commdlg_resolve_name(const std::string &folder, const std::string &typed,
                                 const char *home) {
    std::string name = typed;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    while (!name.empty() && (name[0] == '\n' || name[0] == '\r')) name.erase(0, 1);
    std::string path;
    if ((name == "~" || name.compare(0, 2, "~/") == 0) && home && home[0])
        path = std::string(home) + "/" + name.substr(1);
    else if (!name.empty() && name[0] == '/')
        path = name;
    else
        path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
    return lexically_normal(path);
}

namespace {

// Win32's question before a save chooser replaces a file, with the file's own name. Yes
// takes the name; No, or closing the box, goes back to the chooser. No is the button Enter
// presses: a name picked by mistake costs the file only after a second, deliberate choice.
bool replace_confirmed(const OPENFILENAMEA *ofn, const std::string &name) {
    const std::string question =
        name.substr(base_name_offset(name)) + " already exists. Do you want to replace it?";
    return MessageBoxA(ofn->hwndOwner, question.c_str(),
                       ofn->lpstrTitle ? ofn->lpstrTitle : "Save As",
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

BOOL run_chooser(LPOPENFILENAMEA ofn, bool saving) {
    g_extended_error = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    // The caller's name need not be terminated within the buffer; never read past it.
    std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    std::vector<std::string> pairs = filter_pairs(ofn->lpstrFilter);
    DWORD filter_index = ofn->nFilterIndex == 0 ? 1 : ofn->nFilterIndex;
    if (filter_index > pairs.size() / 2) filter_index = 1;

    std::string name;
    for (;;) {
        DWORD shown_filter = filter_index;
        std::optional<std::string> chosen =
            commdlg_backend_choose(ofn, initial, pairs, &filter_index, saving);
        // A filter the chooser added itself (FLTK's custom pattern) is none of the caller's.
        if (filter_index < 1 || filter_index > pairs.size() / 2) filter_index = shown_filter;
        if (!chosen || chosen->empty()) return FALSE;
        // A folder's name, as typed, is never a file to open or write (the extension
        // would otherwise turn it into another name).
        name = with_default_extension(*chosen, ofn->lpstrDefExt);
        std::string problem = is_directory(*chosen) || is_directory(name)
                                  ? *chosen + "\nThis is a folder; choose a file in it."
                                  : refusal(name, ofn->Flags);
        if (!problem.empty()) {
            // The real chooser says why and asks again, with the name still in its field.
            if (!commdlg_backend_refused(ofn, problem)) return FALSE;
        } else if (!saving || !(ofn->Flags & OFN_OVERWRITEPROMPT) || !names_a_file(name) ||
                   replace_confirmed(ofn, name)) {
            break;
        }
        initial = name;
    }

    // A name that does not fit is refused whole: a cut path would name another file. The
    // caller's buffer keeps its old content (Win32 puts the size it needs in its first two
    // bytes; no caller here reads them, and a kept name is worth more).
    if (name.size() + 1 > ofn->nMaxFile) {
        g_extended_error = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, name.c_str(), name.size() + 1);

    size_t base = base_name_offset(name);
    size_t dot = name.find_last_of('.');
    ofn->nFileOffset = WORD(std::min<size_t>(base, 0xFFFF));
    ofn->nFileExtension =
        (dot == std::string::npos || dot < base) ? 0 : WORD(std::min<size_t>(dot + 1, 0xFFFF));
    ofn->nFilterIndex = pairs.empty() ? 0 : filter_index;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string title = name.substr(base);
        size_t count = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.data(), count);
        ofn->lpstrFileTitle[count] = '\0';
    }
    return TRUE;
}

}  // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) { return run_chooser(ofn, false); }

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn) { return run_chooser(ofn, true); }

DWORD WINAPI CommDlgExtendedError(void) { return g_extended_error; }
