// The program's list of resources it cannot start without, checked against the script so
// that a missing one stops the build instead of failing a lookup at run time.
#include "platform/rc/rc_script.h"

namespace {

// Each requirement's list is cut at its commas, each item becomes an inclusive range of ids, and
// each id is looked up in the script's table for that kind. Names are resolved through the
// script's numeric macros, so a list can follow the script's own numbering. The first unreadable
// item or absent id ends the check with one message, leaving later problems unreported.
const char *kind_word(RcKind kind) {
    switch (kind) {
    case RcKindMenu: return "menu";
    case RcKindDialog: return "dialog";
    case RcKindString: return "string";
    case RcKindBitmap: return "bitmap";
    case RcKindAccelerators: return "accelerator table";
    }
    return "resource";
}

// The command-line option that names the kind.
std::string option_of(RcKind kind) {
    return kind == RcKindAccelerators ? "--require-accelerators"
                                      : std::string("--require-") + kind_word(kind);
}

std::string trim(const std::string &s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// A decimal id or the name of a macro that the script defines as a number.
bool resolve(const RcScript &script, const std::string &word, long long *id) {
    // An empty word, as from "1,,2" or "5-", would otherwise pass the digit test below and make
    // stoll throw.
    if (word.empty()) return false;
    if (word.find_first_not_of("0123456789") == std::string::npos) {
        // Six digits are enough for 65535 and cannot overflow stoll; leading zeros count, so
        // "0000012" is refused.
        if (word.size() > 6) return false;
        *id = std::stoll(word);
    } else {
        bool found = false;
        // The scan runs to the end, so the last entry wins if a name occurs twice.
        for (const auto &m : script.numeric_macros) {
            if (m.first == word) {
                *id = m.second;
                found = true;
            }
        }
        if (!found) return false;
    }
    // Macros can hold negative or large values, so the range is tested for both forms; this keeps
    // the later cast to unsigned lossless.
    return *id >= 0 && *id <= 65535;
}

bool defines(const RcScript &script, RcKind kind, unsigned id) {
    auto has = [id](const auto &list) {
        for (const auto &r : list)
            if (r.id == id) return true;
        return false;
    };
    switch (kind) {
    case RcKindMenu: return has(script.menus);
    case RcKindDialog: return has(script.dialogs);
    case RcKindString: return has(script.strings);
    case RcKindBitmap: return has(script.bitmaps);
    case RcKindAccelerators: return has(script.accelerator_tables);
    }
    return false;
}

}  // namespace

bool rc_check_required(const RcScript &script, const std::vector<RcRequirement> &required,
                       std::string *error) {
    for (const RcRequirement &r : required) {
        size_t start = 0;
        for (;;) {
            size_t comma = r.list.find(',', start);
            std::string item = trim(r.list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            size_t dash = item.find('-');
            long long first, last;
            // A single id becomes a range of one. "770-768" is refused here, since the loop below
            // would otherwise check nothing and succeed.
            bool ok = dash == std::string::npos
                          ? resolve(script, item, &first) && (last = first, true)
                          : resolve(script, trim(item.substr(0, dash)), &first) &&
                                resolve(script, trim(item.substr(dash + 1)), &last) && first <= last;
            if (!ok) {
                *error = option_of(r.kind) + ": '" + item +
                         "' is not an id, a range of ids or a name the script defines";
                return false;
            }
            for (long long id = first; id <= last; ++id) {
                if (!defines(script, r.kind, unsigned(id))) {
                    *error = script.end.file + ":" + std::to_string(script.end.line) + ": the program needs " +
                             kind_word(r.kind) + " " + std::to_string(id) +
                             ", which the script does not define";
                    return false;
                }
            }
            // For "1-12,16,17" start moves 0, 5, 8. An empty list still yields one empty item,
            // which is an error.
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return true;
}
