// Writing the translated script as C++: constant arrays in an unnamed namespace and the
// one external definition, rc_resources. Tables are sorted by id so that the output
// depends only on what the script defines, not on the order it defines it in; empty tables
// are null pointers, since C++ has no empty arrays.
#include <algorithm>
#include <cstdio>

#include "platform/rc/rc_script.h"

namespace {

// A C++ string literal for any byte string. Octal escapes are always three digits so a
// following digit cannot extend them; '?' is escaped so no trigraph can form.
std::string literal(const std::string &text) {
    // The result includes its own quotes, so callers can paste it straight into an initializer; an
    // empty text gives a pair of quotes, which is not the same as the nullptr written for an
    // absent text.
    std::string out = "\"";
    // Taking the bytes as unsigned keeps those from 0x80 up in the range 128 to 255. As negative
    // chars they would print as octal numbers far longer than three digits.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char buf[8];
            // A newline becomes \012 and the byte 0xE9 becomes \351. With at most three digits,
            // the backslash, the digits and the end mark take five of the eight bytes.
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

// Prints a bit mask as an unsigned literal of fixed width: 0x10000000 gives 0x10000000u, and 0x40
// gives 0x00000040u. The longest result is eleven characters, which fits the buffer with its end
// mark.
std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08xu", v);
    return buf;
}

// Returns pointers into `items`, ordered by id, and copies no resource. The pointers hold as long
// as the vector lives and is not changed, so the argument must not be a temporary. The stable sort
// keeps script order for equal ids.
template <typename T>
std::vector<const T *> sorted(const std::vector<T> &items) {
    std::vector<const T *> out;
    for (const T &i : items) out.push_back(&i);
    std::stable_sort(out.begin(), out.end(), [](const T *a, const T *b) { return a->id < b->id; });
    return out;
}

// Emits the arrays of `items` (children first) and returns the name of their array.
std::string emit_items(const std::vector<RcScriptMenuItem> &items, const std::string &name,
                       std::string *out) {
    // One entry per item, empty where the item has no child array; the row loop below turns an
    // empty name into nullptr.
    std::vector<std::string> child_names(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // Children go to *out before this level's body is added, since C++ needs an array declared
        // before an initializer names it. Names grow with the path: item 2 of menu10 yields
        // menu10_2, and its own item 0 yields menu10_2_0, so no two arrays clash.
        if (items[i].kind == RcMenuPopup && !items[i].children.empty())
            child_names[i] = emit_items(items[i].children, name + "_" + std::to_string(i), out);
    }
    std::string body = "const RcMenuItem " + name + "[] = {\n";
    for (size_t i = 0; i < items.size(); ++i) {
        const RcScriptMenuItem &m = items[i];
        const char *kind = m.kind == RcMenuCommand ? "RcMenuCommand"
                           : m.kind == RcMenuSeparator ? "RcMenuSeparator"
                                                       : "RcMenuPopup";
        // A separator has no text, which the table shows as nullptr; a command or popup with empty
        // text still gets an empty literal.
        const bool has_text = m.kind != RcMenuSeparator;
        body += "    {" + std::string(kind) + ", " + std::to_string(m.id) + "u, " +
                (has_text ? literal(m.text) : "nullptr") + ", " +
                (child_names[i].empty() ? "nullptr" : child_names[i]) + ", " +
                std::to_string(m.children.size()) + "},\n";
    }
    *out += body + "};\n";
    return name;
}

}  // namespace

// Builds the whole file in one string. For each kind, the arrays that hold details come first and
// the table that points at them follows, because the table's rows use their names. Icons and
// version information gathered by the parser are not written.
std::string rc_emit_source(const RcScript &script, const std::string &source_name) {
    std::string out;
    out += "// The resources of " + source_name + ", as vank_rc translates them.\n";
    out += "// Generated at build time: change the script, not this file.\n";
    out += "#include \"platform/user/resource_tables.h\"\n\nnamespace {\n\n";

    const auto menus = sorted(script.menus);
    // Runs parallel to `menus`: entry i names the item array of menus[i]. The names are collected
    // first because emit_items appends to `out`, and that must not happen in the middle of the
    // table below.
    std::vector<std::string> menu_arrays;
    for (const RcScriptMenu *m : menus) {
        menu_arrays.push_back(m->items.empty()
                                  ? std::string("nullptr")
                                  : emit_items(m->items, "menu" + std::to_string(m->id), &out));
    }
    if (!menus.empty()) {
        out += "\nconst RcMenu menus[] = {\n";
        for (size_t i = 0; i < menus.size(); ++i)
            out += "    {" + std::to_string(menus[i]->id) + "u, " + menu_arrays[i] + ", " +
                   std::to_string(menus[i]->items.size()) + "},\n";
        out += "};\n";
    }

    const auto dialogs = sorted(script.dialogs);
    for (const RcScriptDialog *d : dialogs) {
        // A dialog without controls gets no array; the dialogs table tests the same condition and
        // writes nullptr with a count of 0.
        if (d->controls.empty()) continue;
        out += "\nconst RcControl dialog" + std::to_string(d->id) + "_controls[] = {\n";
        for (const RcScriptControl &c : d->controls) {
            out += "    {" + literal(c.class_name) + ", " + (c.has_text ? literal(c.text) : "nullptr") +
                   ", " + std::to_string(c.text_ordinal) + ", " + std::to_string(c.id) + ", " +
                   hex(c.style) + ", " + hex(c.ex_style) + ", " + std::to_string(c.x) + ", " +
                   std::to_string(c.y) + ", " + std::to_string(c.cx) + ", " + std::to_string(c.cy) +
                   "},\n";
        }
        out += "};\n";
    }
    if (!dialogs.empty()) {
        out += "\nconst RcDialog dialogs[] = {\n";
        for (const RcScriptDialog *d : dialogs) {
            out += "    {" + std::to_string(d->id) + "u, " + std::to_string(d->x) + ", " +
                   std::to_string(d->y) + ", " + std::to_string(d->cx) + ", " + std::to_string(d->cy) +
                   ", " + hex(d->style) + ", " + hex(d->ex_style) + ", " +
                   (d->has_caption ? literal(d->caption) : "nullptr") + ", " +
                   (d->has_font ? literal(d->font_name) : "nullptr") + ", " +
                   std::to_string(d->font_size) + ", " +
                   (d->controls.empty() ? "nullptr"
                                        : "dialog" + std::to_string(d->id) + "_controls") +
                   ", " + std::to_string(d->controls.size()) + "},\n";
        }
        out += "};\n";
    }

    const auto strings = sorted(script.strings);
    if (!strings.empty()) {
        out += "\nconst RcString strings[] = {\n";
        for (const RcScriptString *s : strings)
            out += "    {" + std::to_string(s->id) + "u, " + literal(s->text) + "},\n";
        out += "};\n";
    }

    const auto bitmaps = sorted(script.bitmaps);
    for (const RcScriptBitmap *b : bitmaps) {
        out += "\nconst uint32_t bitmap" + std::to_string(b->id) + "_pixels[] = {";
        for (size_t i = 0; i < b->pixels.size(); ++i) {
            char buf[16];
            // A pixel is written with at least six hex digits, so red 0xFF0000 and black 0x000000
            // line up. Even eight digits would fit the buffer.
            std::snprintf(buf, sizeof buf, "0x%06x,", unsigned(b->pixels[i]));
            // Starts a new line before pixels 0, 10, 20 and so on.
            out += (i % 10 == 0 ? "\n    " : " ") + std::string(buf);
        }
        out += "\n};\n";
    }
    if (!bitmaps.empty()) {
        out += "\nconst RcBitmap bitmaps[] = {\n";
        for (const RcScriptBitmap *b : bitmaps)
            out += "    {" + std::to_string(b->id) + "u, " + std::to_string(b->width) + ", " +
                   std::to_string(b->height) + ", bitmap" + std::to_string(b->id) + "_pixels},\n";
        out += "};\n";
    }

    const auto accelerators = sorted(script.accelerator_tables);
    for (const RcScriptAcceleratorTable *t : accelerators) {
        if (t->entries.empty()) continue;
        out += "\nconst RcAccelerator accelerators" + std::to_string(t->id) + "_entries[] = {\n";
        for (const RcScriptAccelerator &a : t->entries)
            out += "    {" + hex(a.flags) + ", " + std::to_string(a.key) + "u, " +
                   std::to_string(a.command) + "u},\n";
        out += "};\n";
    }
    if (!accelerators.empty()) {
        out += "\nconst RcAcceleratorTable accelerator_tables[] = {\n";
        for (const RcScriptAcceleratorTable *t : accelerators)
            out += "    {" + std::to_string(t->id) + "u, " +
                   (t->entries.empty() ? "nullptr"
                                       : "accelerators" + std::to_string(t->id) + "_entries") +
                   ", " + std::to_string(t->entries.size()) + "},\n";
        out += "};\n";
    }

    // The namespace closes first so that rc_resources lies outside it. A const at namespace scope
    // is internal unless declared extern earlier, so its outside visibility rests on the included
    // header.
    out += "\n}  // namespace\n\nconst RcResources rc_resources = {\n";
    // Writes one pointer and count pair. The initializer is positional, so the calls below must
    // keep the order of RcResources' members.
    auto table = [&](bool any, const char *name, size_t count) {
        out += std::string("    ") + (any ? name : "nullptr") + ", " + std::to_string(count) + ",\n";
    };
    table(!menus.empty(), "menus", menus.size());
    table(!dialogs.empty(), "dialogs", dialogs.size());
    table(!strings.empty(), "strings", strings.size());
    table(!bitmaps.empty(), "bitmaps", bitmaps.size());
    table(!accelerators.empty(), "accelerator_tables", accelerators.size());
    out += "};\n";
    return out;
}
