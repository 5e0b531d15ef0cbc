// The translator's front end: a lexer, a small preprocessor and the statement parser.
//
// The script is first turned into one flat list of tokens: each file is lexed, its
// directives are obeyed (#include splices another file's tokens in place, #define adds a
// macro, #ifdef/#ifndef/#else/#endif drop inactive text) and every identifier that names a
// macro is replaced by the macro's tokens. Expanded tokens carry the location of their use,
// so an error inside a macro's value is reported where the script used it. The parser then
// walks that list once, front to back; the first error ends the translation.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/rc/rc_script.h"
#include "platform/win32.h"

namespace {

// Turns resource script text into a filled RcScript in two passes that share one Translator.
// preprocess_text lexes a file, obeys its directives and appends expanded tokens to the shared
// list, calling itself through do_include for other files. Once that list is complete, Parser
// reads it and supplies expressions and small pieces of syntax, while ScriptBuilder recognises the
// statements and stores the resources. Failures travel as false returns, with the message left in
// Translator::error. Number-like macros are evaluated last, when the set of macros is final.
enum TokenKind { TokIdent, TokNumber, TokString, TokPunct, TokEnd };

// Passed and stored by value, so a macro body or a saved position does not depend on the list it
// came from.
struct Token {
    TokenKind kind = TokEnd;
    std::string text;       // identifier, punctuation, number as written, string's value
    // Filled by the lexer for TokNumber and by do_include for built-in constants; for other kinds
    // it stays 0 and is not read.
    long long value = 0;    // numbers
    int file = 0;           // index into Translator::files
    int line = 0;
    // Marks where a directive starts and also where it ends: a directive runs up to the next token
    // with this flag. Tokens after a backslash continuation do not carry it, which is how a long
    // #define stays one directive.
    bool first_on_line = false;  // nothing but blanks before it on its line
    // Lets do_define tell "#define A (1)", an ordinary macro, from "#define A(x)", which it
    // refuses.
    bool space_before = false;
};

// The body is kept as written and expanded at each use, so it sees the macros that exist then, not
// those at the #define. An empty body is legal and makes the name vanish where it is used.
struct Macro {
    std::vector<Token> body;
    RcLocation where;
};

// State shared by both passes and by nested includes. It lives for one translation, so macros do
// not leak from one script to the next.
struct Translator {
    // Borrowed from the caller, which must keep the options alive until the translation ends.
    const RcOptions *options = nullptr;
    // Entry 0 is the script itself. Each quoted include appends one entry, even for a file seen
    // before, and none is removed, so the indexes stored in tokens stay valid.
    std::vector<std::string> files;  // names as used in messages
    std::map<std::string, Macro> macros;
    // Parser holds a reference to this list, so nothing may be added once parsing has begun.
    std::vector<Token> tokens;       // the preprocessed script
    std::string error;

    std::string where(int file, int line) const {
        return files[file] + ":" + std::to_string(line);
    }
    // Returns false so that a caller can report and leave in one statement: return tr.fail(...).
    // It overwrites an earlier message, so callers stop at the first failure.
    bool fail(int file, int line, const std::string &message) {
        error = where(file, line) + ": " + message;
        return false;
    }
    bool fail(const Token &t, const std::string &message) { return fail(t.file, t.line, message); }
};

// Gives a token's form for messages. A string is shown by its value after escapes, not as the
// script spelled it.
std::string describe(const Token &t) {
    switch (t.kind) {
    case TokEnd: return "end of file";
    case TokString: return "\"" + t.text + "\"";
    default: return "'" + t.text + "'";
    }
}

// Only `a` is folded to upper case, so `keyword` must be passed in capitals; "Begin" matches
// "BEGIN", but a keyword given as "Begin" would match nothing. The folding covers ASCII letters
// alone and does not depend on the locale.
bool same_word(const std::string &a, const char *keyword) {
    // Statement keywords are case-insensitive in resource scripts; macro names are not.
    size_t n = std::strlen(keyword);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != keyword[i]) return false;
    }
    return true;
}

// The kind is checked first, so a quoted "END" is text and does not close a block.
bool is_keyword(const Token &t, const char *keyword) {
    return t.kind == TokIdent && same_word(t.text, keyword);
}

// The lexer makes each punctuation token one character long, so comparing a single character is
// enough.
bool is_punct(const Token &t, char c) {
    return t.kind == TokPunct && t.text.size() == 1 && t.text[0] == c;
}

// Keeps the slash so a file name can be appended directly: "ui/app.rc" gives "ui/", and "app.rc"
// gives an empty string, meaning the current folder. Backslashes must already have been changed by
// host_path.
std::string folder_of(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Binary mode leaves CR bytes for the lexer and keeps bitmap data intact. An empty file succeeds
// with empty text: copying nothing marks the string stream as failed, but the test looks at `in`.
// *text is set on success only.
bool read_whole_file(const std::string &path, std::string *text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    *text = buffer.str();
    return true;
}

// Tests by opening, so a file that exists but cannot be read counts as absent and the search goes
// on.
bool file_exists(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return bool(in);
}

// Scripts written on Windows separate folders with backslashes.
std::string host_path(std::string path) {
    for (char &c : path)
        if (c == '\\') c = '/';
    return path;
}

// Finds a file named in the script: relative to the naming file's folder first, then in
// the include folders. Returns the empty string when none exists.
std::string find_file(const Translator &tr, int naming_file, const std::string &name) {
    // The name has already been through string escapes, so a script's "res\\a.bmp" arrives with
    // one backslash and becomes "res/a.bmp".
    std::string relative = host_path(name);
    // A path from the root is tried as it stands and is not combined with the include folders.
    if (!relative.empty() && relative[0] == '/') return file_exists(relative) ? relative : "";
    // For a file included as "ui/main.rc" that names "a.bmp", this tries "ui/a.bmp" first,
    // whatever folder the program runs in.
    std::string candidate = folder_of(tr.files[naming_file]) + relative;
    if (file_exists(candidate)) return candidate;
    for (const std::string &dir : tr.options->include_dirs) {
        // An empty include folder means the current folder; joining it with a slash would turn the
        // name into a path from the root.
        candidate = dir.empty() ? relative : host_path(dir) + "/" + relative;
        if (file_exists(candidate)) return candidate;
    }
    return "";
}

// --- Lexer -------------------------------------------------------------------------------

bool parse_number(const std::string &text, long long *value) {
    size_t i = 0;
    int base = 10;
    // Chooses the base as C does: 0x1F is hexadecimal, 010 is octal and equals 8, and a single 0
    // stays decimal because the text must be longer than one character.
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
        if (i == text.size()) return false;
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
    }
    unsigned long long v = 0;
    // C suffixes are cut from the end before the digits are read: "10UL" leaves "10". None of
    // those letters is a hex digit, so 0xFF loses nothing.
    size_t digits_end = text.size();
    while (digits_end > i && std::strchr("uUlL", text[digits_end - 1])) --digits_end;
    // Catches text such as "0xL", which has a prefix and a suffix but no digit between them.
    if (digits_end == i) return false;
    for (; i < digits_end; ++i) {
        char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Refuses a digit the base does not have, as in 08 or 12a.
        if (d >= base) return false;
        v = v * unsigned(base) + unsigned(d);
        // Checked after each digit, so `v` enters a step below 2^32 and the multiplication cannot
        // overflow 64 bits. 4294967295 is the largest number accepted.
        if (v > 0xFFFFFFFFull) return false;
    }
    *value = (long long)v;
    return true;
}

// Written with plain ranges because the ctype functions depend on the locale and need an unsigned
// value.
bool is_ident_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }

// *pos must stand on the opening quote and is left just after the closing one; the value is
// appended to *out. *line is read for messages and not changed, since a string may not run over a
// line end.
bool lex_string(Translator &tr, int file, const std::string &src, size_t *pos, int *line,
                std::string *out) {
    const int start_line = *line;
    size_t i = *pos + 1;  // after the opening quote
    for (;;) {
        // The bounds test has to come first, as the file may end inside the string.
        if (i >= src.size() || src[i] == '\n' || src[i] == '\r')
            return tr.fail(file, start_line, "unterminated string");
        char c = src[i];
        if (c == '"') {
            // Must be decided before the quote is taken as the end: "a""b" is one string with the
            // value a"b.
            if (i + 1 < src.size() && src[i + 1] == '"') {  // "" stands for one quote
                out->push_back('"');
                i += 2;
                continue;
            }
            *pos = i + 1;
            return true;
        }
        if (c != '\\') {
            out->push_back(c);
            ++i;
            continue;
        }
        // A backslash at the end of a line does not continue a string, unlike a backslash between
        // tokens.
        if (i + 1 >= src.size() || src[i + 1] == '\n' || src[i + 1] == '\r')
            return tr.fail(file, start_line, "unterminated string");
        char e = src[i + 1];
        i += 2;
        int v = -1;
        switch (e) {
        case 'n': v = '\n'; break;
        case 't': v = '\t'; break;
        case 'r': v = '\r'; break;
        case 'a': v = '\a'; break;
        case 'b': v = '\b'; break;
        case 'f': v = '\f'; break;
        case 'v': v = '\v'; break;
        case '\\': v = '\\'; break;
        case '"': v = '"'; break;
        case '\'': v = '\''; break;
        case '?': v = '?'; break;
        case 'x': {
            int digits = 0;
            v = 0;
            // Takes two hex digits at most, so \x41B is the letter A followed by B. C would read
            // all the digits as one number.
            while (digits < 2 && i < src.size() && std::isxdigit((unsigned char)src[i])) {
                char h = src[i++];
                // Setting bit 0x20 makes the letter lower case: 'C' becomes 'c', and 'c' - 'a' +
                // 10 is 12.
                v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            if (digits == 0) return tr.fail(file, *line, "\\x without hex digits in string");
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                // An octal escape takes up to three digits in all, so \1012 is 'A' (octal 101,
                // decimal 65) followed by the character 2.
                v = e - '0';
                for (int digits = 1; digits < 3 && i < src.size() && src[i] >= '0' && src[i] <= '7';
                     ++digits)
                    v = v * 8 + (src[i++] - '0');
            } else {
                return tr.fail(file, *line,
                               std::string("unknown escape sequence '\\") + e + "' in string");
            }
        }
        // Texts are emitted as literals with no length beside them, so a zero byte would cut one
        // short. \0 and \x00 both arrive here as 0.
        if (v == 0) return tr.fail(file, *line, "a string cannot hold a NUL character");
        out->push_back(char(v));
    }
}

// Appends the tokens of one whole file to *out, with directives still among them. Text inside an
// inactive #ifdef is lexed too, so an unterminated string or stray character there is an error as
// well.
bool lex(Translator &tr, int file, const std::string &src, std::vector<Token> *out) {
    int line = 1;
    // Both start as true because the start of the file counts as the start of a line.
    bool first = true, space = true;
    size_t i = 0;
    while (i < src.size()) {
        char c = src[i];
        if (c == '\n') {
            ++line;
            first = space = true;
            ++i;
            continue;
        }
        // CR counts as a blank, so CRLF files need no other treatment and the LF alone advances
        // the line number.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            space = true;
            ++i;
            continue;
        }
        if (c == '\\' && (i + 1 < src.size() && (src[i + 1] == '\n' || src[i + 1] == '\r'))) {
            // A continued line: the next physical line belongs to this one.
            i += src[i + 1] == '\r' && i + 2 < src.size() && src[i + 2] == '\n' ? 3 : 2;
            // The line number moves on for correct messages, but `first` is left alone; setting it
            // would end the directive being continued.
            ++line;
            space = true;
            continue;
        }
        // Stops in front of the newline, so the branch above counts the line and sets the flags.
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            while (i < src.size() && src[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            int start = line;
            size_t end = src.find("*/", i + 2);
            if (end == std::string::npos) return tr.fail(file, start, "unterminated comment");
            for (size_t k = i; k < end; ++k)
                if (src[k] == '\n') ++line;
            i = end + 2;
            // A comment separates tokens like a blank but does not touch `first`. A '#' after a
            // comment at the start of a line still opens a directive, and a comment that spans
            // lines inside a directive does not end it.
            space = true;
            continue;
        }
        Token t;
        t.file = file;
        t.line = line;
        t.first_on_line = first;
        t.space_before = space;
        // The L counts as a string prefix only when the quote follows at once; otherwise it begins
        // an ordinary identifier.
        if (c == '"' || (c == 'L' && i + 1 < src.size() && src[i + 1] == '"')) {
            if (c == 'L') ++i;  // wide strings read as narrow: the tables hold char texts
            t.kind = TokString;
            if (!lex_string(tr, file, src, &i, &line, &t.text)) return false;
        } else if (c >= '0' && c <= '9') {
            // Reads on through letters as well as digits, so 0x1F and 10L stay in one piece and
            // "12abc" is refused as a whole, not split into a number and a name.
            size_t start = i;
            while (i < src.size() && is_ident_char(src[i])) ++i;
            t.kind = TokNumber;
            t.text = src.substr(start, i - start);
            if (!parse_number(t.text, &t.value))
                return tr.fail(file, line, "invalid or too large number '" + t.text + "'");
        } else if (is_ident_start(c)) {
            size_t start = i;
            while (i < src.size() && is_ident_char(src[i])) ++i;
            t.kind = TokIdent;
            t.text = src.substr(start, i - start);
        } else if ((unsigned char)c < 0x20 || (unsigned char)c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02x", (unsigned char)c);
            return tr.fail(file, line, std::string("stray character ") + buf);
        } else {
            t.kind = TokPunct;
            // Operators are not combined: "||" gives two tokens of one '|' each.
            t.text = std::string(1, c);
            ++i;
        }
        out->push_back(t);
        first = space = false;
    }
    return true;
}

// --- Preprocessor ------------------------------------------------------------------------

const int kMaxIncludeDepth = 32;
// Limits how many macros may be open inside one another, and so the recursion of expand. It does
// not limit how many tokens an expansion yields.
const int kMaxExpansionDepth = 64;

// Appends `t` to `out`, replacing a macro name by its value (recursively; a macro does not
// expand inside its own value, as in C). Expanded tokens take `site`'s location.
bool expand(Translator &tr, const Token &t, const Token &site, std::vector<std::string> *active,
            std::vector<Token> *out) {
    if (t.kind == TokIdent) {
        auto m = tr.macros.find(t.text);
        if (m != tr.macros.end()) {
            bool recursive = false;
            // `active` lists the macros being expanded, from outermost to innermost. A name found
            // there is passed on as a plain identifier, which the parser later reports as unknown.
            for (const std::string &a : *active) recursive = recursive || a == t.text;
            if (!recursive) {
                if (active->size() >= size_t(kMaxExpansionDepth))
                    return tr.fail(site, "macros nested too deeply in '" + t.text + "'");
                // The name is active just while its body is expanded, so the same macro can be
                // used again by the next token. With A defined as B and B as 5, a use of A pushes
                // A, then B, emits 5 and pops both.
                active->push_back(t.text);
                for (const Token &b : m->second.body)
                    if (!expand(tr, b, site, active, out)) return false;
                active->pop_back();
                return true;
            }
        }
    }
    // Kind, text and value are kept, and file and line come from the use. When `t` is its own
    // site, as for ordinary script tokens, the copy equals the original.
    Token copy = t;
    copy.file = site.file;
    copy.line = site.line;
    out->push_back(copy);
    return true;
}

// One entry for each open #ifdef or #ifndef, with the innermost last.
struct Conditional {
    bool taking;        // this branch's text is kept
    // Needed at #else: in skipped text neither branch may become active, whatever the inner test
    // said.
    bool parent_taking; // the enclosing text is kept
    bool seen_else;
    // Kept so that a missing #endif is reported at the line that opened the conditional, not at
    // the end of the file.
    Token opened;
};

// Declared early because do_include and preprocess_text call each other.
bool preprocess_text(Translator &tr, int file, const std::string &text, int depth);

// `args` are the tokens after the word include, not macro-expanded, so a macro in place of the
// file name ends in the last error below. A quoted name pulls in a file; a name in angle brackets
// defines the built-in constants and reads nothing from disk.
bool do_include(Translator &tr, const Token &hash, const std::vector<Token> &args, int depth) {
    if (args.empty()) return tr.fail(hash, "#include without a file name");
    // The script has depth 0 and each include adds one, up to 32. This also ends a file that
    // includes itself without a guard.
    if (depth + 1 > kMaxIncludeDepth) return tr.fail(hash, "#include nested too deeply");
    if (args[0].kind == TokString) {
        if (args.size() > 1) return tr.fail(args[1], "unexpected " + describe(args[1]) + " after #include");
        std::string path = find_file(tr, hash.file, args[0].text);
        if (path.empty()) return tr.fail(hash, "cannot find include file '" + args[0].text + "'");
        std::string text;
        if (!read_whole_file(path, &text))
            return tr.fail(hash, "cannot read include file '" + args[0].text + "'");
        // The name must be added before the text is lexed, because the tokens store this entry's
        // index and messages look it up.
        tr.files.push_back(path);
        return preprocess_text(tr, int(tr.files.size()) - 1, text, depth + 1);
    }
    if (is_punct(args[0], '<')) {
        std::string name;
        size_t k = 1;
        // The lexer has split the name into pieces such as windows, '.' and h; joining their texts
        // restores it without any blanks.
        for (; k < args.size() && !is_punct(args[k], '>'); ++k) name += args[k].text;
        if (k == args.size()) return tr.fail(hash, "#include <" + name + " without '>'");
        // Folded to lower case because Windows scripts spell header names in mixed case, as in
        // <WinResrc.h>.
        std::string lower;
        for (char c : name) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // The system headers a resource script includes all come down to one table.
        static const char *const known[] = {"windows.h", "winresrc.h", "winres.h", "winuser.h",
                                            "afxres.h"};
        bool found = false;
        for (const char *h : known) found = found || lower == h;
        if (!found) return tr.fail(hash, "unknown system header <" + name + ">");
        for (int b = 0; b < rc_builtin_count(); ++b) {
            const char *bname = rc_builtin_name(b);
            // A definition the script made before the include is kept, and a second system include
            // changes nothing.
            if (tr.macros.count(bname)) continue;
            Macro m;
            // The token's location stays at its defaults, since expand replaces it with the place
            // of use.
            Token v;
            v.kind = TokNumber;
            rc_builtin_constant(bname, &v.value);
            if (v.value < 0) {
                // Negative built-ins (IDC_STATIC) are written as C writes them: (-1).
                Token open, minus, close;
                open.kind = minus.kind = close.kind = TokPunct;
                open.text = "(";
                minus.text = "-";
                close.text = ")";
                // A number token holds no sign, so the magnitude goes in the token and the minus
                // becomes a token of its own. -1 ends up as the four tokens "(", "-", "1", ")".
                v.value = -v.value;
                v.text = std::to_string(v.value);
                m.body = {open, minus, v, close};
            } else {
                v.text = std::to_string(v.value);
                m.body = {v};
            }
            m.where = RcLocation{"<" + name + ">", 0};
            tr.macros[bname] = m;
        }
        return true;
    }
    return tr.fail(hash, "#include expects \"file\" or <file>");
}

// Compares spelling, not value: 16 and 0x10 count as different bodies, while spacing is ignored.
// Built-ins are spelled in decimal, so repeating IDOK as 1 after a system include is accepted, but
// repeating it as 0x1 is a redefinition.
bool same_body(const std::vector<Token> &a, const std::vector<Token> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].text != b[i].text) return false;
    return true;
}

bool do_define(Translator &tr, const Token &hash, const std::vector<Token> &args) {
    if (args.empty() || args[0].kind != TokIdent)
        return tr.fail(hash, "#define expects a macro name");
    // As in C, the blank decides: "#define A(x)" would take a parameter, while "#define A (1)" has
    // the body (1).
    if (args.size() > 1 && is_punct(args[1], '(') && !args[1].space_before)
        return tr.fail(hash, "function-like macros are not supported");
    Macro m;
    // The body is stored without expansion, so it may use macros that are defined later. With
    // nothing after the name it is empty.
    m.body.assign(args.begin() + 1, args.end());
    m.where = RcLocation{tr.files[hash.file], hash.line};
    auto old = tr.macros.find(args[0].text);
    // An identical repeat is accepted, so a header included twice causes no error.
    if (old != tr.macros.end() && !same_body(old->second.body, m.body)) {
        const RcLocation &w = old->second.where;
        return tr.fail(hash, "'" + args[0].text + "' redefined (first defined at " + w.file +
                                 (w.line > 0 ? ":" + std::to_string(w.line) : "") + ")");
    }
    tr.macros[args[0].text] = m;
    return true;
}

// Processes one file and appends its surviving tokens to tr.tokens. Since an include is handled at
// the moment it is met, its tokens land between those before and those after it.
bool preprocess_text(Translator &tr, int file, const std::string &text, int depth) {
    std::vector<Token> raw;
    if (!lex(tr, file, text, &raw)) return false;

    // Local to the file, so an #ifdef must be closed in the file that opened it.
    std::vector<Conditional> conditions;
    std::vector<std::string> active;
    auto taking = [&]() { return conditions.empty() || conditions.back().taking; };

    for (size_t i = 0; i < raw.size();) {
        const Token &t = raw[i];
        // A '#' further along a line is not a directive and goes on to the parser as punctuation.
        if (!(is_punct(t, '#') && t.first_on_line)) {
            if (taking() && !expand(tr, t, t, &active, &tr.tokens)) return false;
            ++i;
            continue;
        }
        const Token hash = t;
        size_t j = i + 1;
        std::vector<Token> line;
        while (j < raw.size() && !raw[j].first_on_line) line.push_back(raw[j++]);
        // Moves past the directive's line before it is handled, so each `continue` below goes on
        // with the line after it.
        i = j;
        if (line.empty()) continue;  // a lone '#' does nothing
        const Token name = line[0];
        std::vector<Token> args(line.begin() + 1, line.end());
        if (name.kind != TokIdent) return tr.fail(hash, "invalid preprocessor directive");
        const std::string &d = name.text;

        if (d == "ifdef" || d == "ifndef") {
            if (args.size() != 1 || args[0].kind != TokIdent)
                return tr.fail(hash, "#" + d + " expects one macro name");
            bool defined = tr.macros.count(args[0].text) != 0;
            bool parent = taking();
            // Pushed in skipped text too, so that each #endif closes its own #ifdef. There
            // `parent` is false, which keeps both branches off.
            conditions.push_back({parent && (d == "ifdef" ? defined : !defined), parent, false, hash});
            continue;
        }
        if (d == "else") {
            if (conditions.empty()) return tr.fail(hash, "#else without #ifdef or #ifndef");
            Conditional &c = conditions.back();
            // Without this check a second #else would switch the first branch back on.
            if (c.seen_else) return tr.fail(hash, "second #else for the same #if");
            c.seen_else = true;
            // The else branch is taken when the first was not (and the enclosing text is).
            c.taking = c.parent_taking && !c.taking;
            continue;
        }
        if (d == "endif") {
            if (conditions.empty()) return tr.fail(hash, "#endif without #ifdef or #ifndef");
            conditions.pop_back();
            continue;
        }
        // Refused in skipped text as well: an #if that was passed over would leave its #endif to
        // close the wrong conditional.
        if (d == "if" || d == "elif") {
            return tr.fail(hash, "#" + d + " is not supported; use #ifdef or #ifndef");
        }
        // Has to come after the conditional directives, which count even in skipped text, and
        // before those that change macros or read files.
        if (!taking()) continue;  // other directives in skipped text are not obeyed

        if (d == "include") {
            if (!do_include(tr, hash, args, depth)) return false;
        } else if (d == "define") {
            if (!do_define(tr, hash, args)) return false;
        } else if (d == "undef") {
            // Undefining a name that is not a macro is accepted and does nothing, as in C.
            if (args.size() != 1 || args[0].kind != TokIdent)
                return tr.fail(hash, "#undef expects one macro name");
            tr.macros.erase(args[0].text);
        } else if (d == "pragma") {
            // #pragma code_page(...) and the like change nothing for these tables.
        } else if (d == "error") {
            std::string message;
            // The message is rebuilt from tokens with one blank between them, so the original
            // spacing and the quotes of strings are gone.
            for (const Token &a : args) message += (message.empty() ? "" : " ") + a.text;
            return tr.fail(hash, "#error " + message);
        } else {
            return tr.fail(hash, "unknown preprocessor directive #" + d);
        }
    }
    if (!conditions.empty())
        return tr.fail(conditions.back().opened, "#ifdef or #ifndef without #endif");
    return true;
}

// --- Parser ------------------------------------------------------------------------------

struct Parser {
    Translator &tr;
    // A reference, not a copy: the list must outlive the parser and must not grow while it is in
    // use.
    const std::vector<Token> &toks;
    size_t pos = 0;
    // Returned in place of a token past the end. Its kind, TokEnd, matches no keyword or
    // punctuation, and its location is used for errors about missing text.
    Token end_token;
    int nesting = 0;  // of parentheses and unary operators, so no input exhausts the stack

    Parser(Translator &t, const std::vector<Token> &list, const Token &end)
        : tr(t), toks(list), end_token(end) {}

    const Token &peek() const { return pos < toks.size() ? toks[pos] : end_token; }
    // Does not move past the end, so it can be called again there and yields end_token each time.
    const Token &next() { return pos < toks.size() ? toks[pos++] : end_token; }
    bool at_end() const { return pos >= toks.size(); }

    // Consumes the character when it is there and reports it when it is not. `what` completes the
    // message, as in "expected ',' after x, found 'y'".
    bool expect_punct(char c, const char *what) {
        const Token &t = peek();
        if (!is_punct(t, c))
            return tr.fail(t, std::string("expected '") + c + "' " + what + ", found " + describe(t));
        next();
        return true;
    }
    bool comma(const char *what) { return expect_punct(',', what); }

    // Macros are already replaced, so an identifier that is no statement word is most likely a
    // misspelt or undefined name and is reported as such. Other tokens get the "expected ...
    // found" form.
    bool unexpected_word(const Token &t, const char *expected) {
        if (t.kind == TokIdent && !is_statement_word(t))
            return tr.fail(t, "unknown identifier '" + t.text + "'");
        return tr.fail(t, std::string("expected ") + expected + ", found " + describe(t));
    }

    // This list only helps choose the wording of errors; adding a word to it does not make the
    // parser accept a new statement.
    static bool is_statement_word(const Token &t) {
        static const char *const words[] = {
            "BEGIN", "END", "MENU", "MENUEX", "POPUP", "MENUITEM", "SEPARATOR", "STRINGTABLE",
            "DIALOG", "DIALOGEX", "CAPTION", "STYLE", "EXSTYLE", "FONT", "BITMAP", "CONTROL",
            "LTEXT", "RTEXT", "CTEXT", "EDITTEXT", "COMBOBOX", "DEFPUSHBUTTON", "PUSHBUTTON",
            "NOT", "LANGUAGE", "CHARACTERISTICS", "VERSION", "CLASS", "ACCELERATORS", "ASCII",
            "VIRTKEY", "NOINVERT", "ALT", "SHIFT", "ICON", "VERSIONINFO"};
        for (const char *w : words)
            if (is_keyword(t, w)) return true;
        return false;
    }

    // expr := and ('|' and)*; and := sum ('&' sum)*; sum := unary (('+'|'-') unary)*
    bool primary(long long *v) {
        const Token &t = peek();
        // The counter goes up for each open parenthesis and each leading sign, so "((((" and
        // "----" are both stopped at 256 levels.
        if (nesting >= 256) return tr.fail(t, "expression nested too deeply");
        ++nesting;
        bool ok = primary_inner(t, v);
        // Lowered on failure as well as success, because the result is held in `ok` first.
        --nesting;
        return ok;
    }
    bool primary_inner(const Token &t, long long *v) {
        if (t.kind == TokNumber) {
            *v = t.value;
            next();
            return true;
        }
        if (is_punct(t, '(')) {
            next();
            // Starts again at the loosest operator, so parentheses may hold a whole expression.
            if (!expr(v)) return false;
            return expect_punct(')', "to close the parenthesis");
        }
        if (is_punct(t, '-') || is_punct(t, '~') || is_punct(t, '+')) {
            char op = t.text[0];
            next();
            // The operand is a primary, so a sign binds tighter than any binary operator: -1 + 3
            // is 2. Signs may be stacked, as in ~-1.
            if (!primary(v)) return false;
            if (op == '-') *v = -*v;
            // Works on all 64 bits, so ~1 is -2. It is meant to be masked with & or cut to 32 bits
            // by style(); used alone as an id it falls outside the range.
            if (op == '~') *v = ~*v;
            return true;
        }
        return unexpected_word(t, "a number");
    }
    // Works from left to right, so 10 - 3 - 2 is 5. Sums bind tighter than & and & tighter than |,
    // as in C: 1 | 6 & 3 + 1 is 1 | (6 & 4), which gives 5.
    bool sum(long long *v) {
        if (!primary(v)) return false;
        while (is_punct(peek(), '+') || is_punct(peek(), '-')) {
            char op = next().text[0];
            long long r;
            if (!primary(&r)) return false;
            *v = op == '+' ? *v + r : *v - r;
        }
        return true;
    }
    bool conj(long long *v) {
        if (!sum(v)) return false;
        while (is_punct(peek(), '&')) {
            next();
            long long r;
            if (!sum(&r)) return false;
            *v &= r;
        }
        return true;
    }
    bool expr(long long *v) {
        if (!conj(v)) return false;
        while (is_punct(peek(), '|')) {
            next();
            long long r;
            if (!conj(&r)) return false;
            *v |= r;
        }
        return true;
    }

    bool int_in(long long lo, long long hi, const char *what, long long *v) {
        // Copied before the expression is read, so a range error points at its first token and not
        // at what follows it.
        const Token at = peek();
        if (!expr(v)) return false;
        // Both limits are allowed. An id of 70000 is reported as "is out of range (0 to 65535)".
        if (*v < lo || *v > hi)
            return tr.fail(at, std::string(what) + " " + std::to_string(*v) + " is out of range (" +
                                   std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return true;
    }
    // Coordinates must fit a signed 16-bit number; the same range serves for widths and heights,
    // so a negative size is accepted here.
    bool coordinate(int *out, const char *what) {
        long long v;
        if (!int_in(-32768, 32767, what, &v)) return false;
        *out = int(v);
        return true;
    }

    // A style: terms joined by '|'; "NOT term" clears the term's bits from what the
    // statement implies, as in "EDITTEXT id, x, y, cx, cy, NOT WS_BORDER".
    bool style(uint32_t *bits) {
        // Works on the bits already in *bits, so the caller sets the implied styles first. From
        // WS_BORDER | WS_TABSTOP (0x00810000), "NOT WS_BORDER" leaves 0x00010000.
        for (;;) {
            bool negate = false;
            if (is_keyword(peek(), "NOT")) {
                next();
                negate = true;
            }
            long long v;
            // Reads a term with conj and not expr, because expr would swallow the '|' and with it
            // the chance to see NOT in front of the next term. NOT inside parentheses is not
            // understood.
            if (!conj(&v)) return false;
            // Terms take effect from left to right, so a bit cleared by NOT can be set again by a
            // later term.
            if (negate) *bits &= ~uint32_t(v);
            else *bits |= uint32_t(v);
            if (!is_punct(peek(), '|')) return true;
            next();
        }
    }

    // Takes exactly one string token; strings written side by side are not joined.
    bool string_token(std::string *out, const char *what) {
        const Token &t = peek();
        if (t.kind != TokString)
            return tr.fail(t, std::string("expected ") + what + " (a quoted string), found " + describe(t));
        *out = t.text;
        next();
        return true;
    }

    // Braces and words are interchangeable and need not match: a block opened by BEGIN may be
    // closed by '}'.
    bool is_begin(const Token &t) { return is_keyword(t, "BEGIN") || is_punct(t, '{'); }
    bool is_end_word(const Token &t) { return is_keyword(t, "END") || is_punct(t, '}'); }

    // Hands back the opening token so that a block left open can be reported where it began.
    bool begin_block(Token *opened, const char *what) {
        const Token &t = peek();
        if (!is_begin(t))
            return unexpected_word(t, (std::string("BEGIN to open ") + what).c_str());
        *opened = t;
        next();
        return true;
    }
    bool unclosed(const Token &opened) {
        return tr.fail(opened, "BEGIN without a matching END");
    }

    // Memory attributes and optional statements between a resource's type and its body;
    // they mean nothing on this host.
    bool skip_attributes() {
        static const char *const attrs[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE",
                                            "DISCARDABLE", "PURE", "IMPURE", "SHARED",
                                            "NONSHARED"};
        for (;;) {
            bool hit = false;
            for (const char *a : attrs) hit = hit || is_keyword(peek(), a);
            if (!hit) return true;
            next();
        }
    }
    bool skip_optional_statements() {
        for (;;) {
            // The values must be valid expressions, but they are read and dropped.
            long long v;
            if (is_keyword(peek(), "LANGUAGE")) {
                next();
                if (!expr(&v) || !comma("between LANGUAGE's values") || !expr(&v)) return false;
            } else if (is_keyword(peek(), "CHARACTERISTICS") || is_keyword(peek(), "VERSION")) {
                next();
                if (!expr(&v)) return false;
            } else {
                return true;
            }
        }
    }
};

// Reads one statement after another through `p` and adds the finished resources to `script`. Both
// references and the pointer belong to the caller and must outlive the builder.
struct ScriptBuilder {
    Translator &tr;
    Parser &p;
    RcScript *script;
    // Maps each kind and id to the place of its definition. A menu and a dialog may share the id
    // 101; two menus may not.
    std::map<std::pair<int, unsigned>, RcLocation> defined;

    // Called before a resource's body is read, so a duplicate is reported at its own id even when
    // the body has errors too.
    bool claim(int kind, unsigned id, const Token &at, const char *what) {
        auto key = std::make_pair(kind, id);
        auto old = defined.find(key);
        if (old != defined.end())
            return tr.fail(at, std::string(what) + " " + std::to_string(id) +
                                   " is already defined at " + old->second.file + ":" +
                                   std::to_string(old->second.line));
        defined[key] = RcLocation{tr.files[at.file], at.line};
        return true;
    }

    // Reads items up to the END that closes `opened` and consumes it. A popup calls this again for
    // its children with its own opening token, so a missing END is reported at the innermost block
    // still open.
    bool menu_items(std::vector<RcScriptMenuItem> *items, const Token &opened) {
        for (;;) {
            const Token t = p.peek();
            if (t.kind == TokEnd) return p.unclosed(opened);
            if (p.is_end_word(t)) {
                p.next();
                return true;
            }
            RcScriptMenuItem item;
            if (is_keyword(t, "MENUITEM")) {
                p.next();
                if (is_keyword(p.peek(), "SEPARATOR")) {
                    p.next();
                    item.kind = RcMenuSeparator;
                } else {
                    item.kind = RcMenuCommand;
                    long long id;
                    // The && and || chains here are ordered: each call consumes tokens, so their
                    // order is the syntax of the statement and the first failure stops it.
                    if (!p.string_token(&item.text, "the item's text") ||
                        !p.comma("between the item's text and id") ||
                        !p.int_in(0, 65535, "menu item id", &id))
                        return false;
                    item.id = unsigned(id);
                    if (!no_menu_options()) return false;
                }
            } else if (is_keyword(t, "POPUP")) {
                p.next();
                item.kind = RcMenuPopup;
                Token inner;
                if (!p.string_token(&item.text, "the popup's text") || !no_menu_options() ||
                    !p.begin_block(&inner, "the popup") || !menu_items(&item.children, inner))
                    return false;
            } else if (t.kind == TokIdent && !Parser::is_statement_word(t)) {
                return tr.fail(t, "unknown statement '" + t.text + "' in a menu");
            } else {
                return tr.fail(t, "expected MENUITEM, POPUP or END in a menu, found " + describe(t));
            }
            // Added after the popup's children are in place, because the vector stores a copy.
            items->push_back(item);
        }
    }

    // The table has no room for item states; a script that asks for one must hear so.
    bool no_menu_options() {
        if (!is_punct(p.peek(), ',')) return true;
        p.next();
        // Looks at the word after the comma so that the message can name the option.
        const Token &t = p.peek();
        return tr.fail(t, "menu item option " + describe(t) + " is not supported");
    }

    bool menu(unsigned id, const Token &at) {
        if (!claim(RcKindMenu, id, at, "menu")) return false;
        RcScriptMenu m;
        m.id = id;
        Token opened;
        if (!p.skip_attributes() || !p.skip_optional_statements() ||
            !p.begin_block(&opened, "the menu") || !menu_items(&m.items, opened))
            return false;
        // The menu is added when it is complete; a failure above leaves the list as it was.
        script->menus.push_back(m);
        return true;
    }

    // A string table has no id of its own. The strings of all tables go into one list, and each
    // string's id is claimed across all of them.
    bool stringtable(const Token &at) {
        (void)at;
        Token opened;
        if (!p.skip_attributes() || !p.skip_optional_statements() ||
            !p.begin_block(&opened, "the string table"))
            return false;
        for (;;) {
            const Token t = p.peek();
            if (t.kind == TokEnd) return p.unclosed(opened);
            if (p.is_end_word(t)) {
                p.next();
                return true;
            }
            if (t.kind == TokIdent && !Parser::is_statement_word(t))
                return tr.fail(t, "unknown identifier '" + t.text + "'");
            long long id;
            RcScriptString s;
            if (!p.int_in(0, 65535, "string id", &id)) return false;
            // The comma between id and text is optional: 5, "Open" and 5 "Open" mean the same.
            if (is_punct(p.peek(), ',')) p.next();
            if (!p.string_token(&s.text, "the string")) return false;
            s.id = unsigned(id);
            // Claimed at `t`, the first token of the id, so the message about a duplicate points
            // there.
            if (!claim(RcKindString, s.id, t, "string")) return false;
            script->strings.push_back(s);
        }
    }

    // The order of fields in a control statement: FormText has text and then id, FormNoText starts
    // with the id, and FormGeneric has text or an ordinal, id, class and style before the
    // rectangle.
    enum ControlForm { FormText, FormNoText, FormGeneric };

    struct ControlStatement {
        const char *word;
        ControlForm form;
        const char *class_name;
        uint32_t implied;  // besides WS_CHILD | WS_VISIBLE, which every control has
    };

    // Returns a row of a static table, which stays valid and is not freed, or null when the token
    // is no control statement. The keyword test ignores case.
    static const ControlStatement *control_statement(const Token &t) {
        static const ControlStatement statements[] = {
            {"LTEXT", FormText, "STATIC", SS_LEFT | WS_GROUP},
            {"RTEXT", FormText, "STATIC", 0x2u /* SS_RIGHT */ | WS_GROUP},
            {"CTEXT", FormText, "STATIC", 0x1u /* SS_CENTER */ | WS_GROUP},
            {"EDITTEXT", FormNoText, "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP},
            {"COMBOBOX", FormNoText, "COMBOBOX", 0x1u /* CBS_SIMPLE */ | WS_TABSTOP},
            {"DEFPUSHBUTTON", FormText, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"PUSHBUTTON", FormText, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP},
            {"CONTROL", FormGeneric, nullptr, 0},
        };
        for (const ControlStatement &s : statements)
            if (is_keyword(t, s.word)) return &s;
        return nullptr;
    }

    // Accepts the class as a quoted string or a bare word in any case, and stores the table's
    // capital spelling: "Button" becomes BUTTON. Code that uses the result can compare it exactly.
    bool control_class(std::string *out) {
        const Token t = p.peek();
        std::string name;
        if (t.kind == TokString || t.kind == TokIdent) name = t.text;
        else return p.unexpected_word(t, "the control's class");
        static const char *const known[] = {"STATIC", "EDIT", "COMBOBOX", "BUTTON"};
        for (const char *k : known) {
            if (same_word(name, k)) {
                *out = k;
                p.next();
                return true;
            }
        }
        return tr.fail(t, "control class " + describe(t) + " is not supported");
    }

    // Reads x, y, width and height with the commas between them. It leaves a comma after the
    // height alone, since the caller decides whether more fields may follow.
    bool rectangle(RcScriptControl *c) {
        return p.coordinate(&c->x, "x") && p.comma("after x") && p.coordinate(&c->y, "y") &&
               p.comma("after y") && p.coordinate(&c->cx, "width") && p.comma("after the width") &&
               p.coordinate(&c->cy, "height");
    }

    bool control(const ControlStatement &s, bool extended, RcScriptControl *c) {
        long long v;
        // Set before a style field is read so that NOT can remove implied bits. EDITTEXT starts at
        // 0x50810000, and "NOT WS_BORDER" brings it to 0x50010000.
        c->style = WS_CHILD | WS_VISIBLE | s.implied;
        if (s.form == FormText) {
            c->has_text = true;
            if (!p.string_token(&c->text, "the control's text") || !p.comma("after the text"))
                return false;
        } else if (s.form == FormGeneric) {
            // CONTROL may give a number in place of the text. It then has no text, and the number
            // is kept in text_ordinal.
            if (p.peek().kind == TokString) {
                c->has_text = true;
                c->text = p.next().text;
            } else {
                if (!p.int_in(0, 65535, "text ordinal", &v)) return false;
                c->text_ordinal = int(v);
            }
            if (!p.comma("after the text")) return false;
        }
        // The range covers both ways to write an id: signed, such as IDC_STATIC's -1, and unsigned
        // up to 65535.
        if (!p.int_in(-32768, 65535, "control id", &v)) return false;
        c->id = int(v);
        if (s.form == FormGeneric) {
            // Here the style is required and comes before the rectangle; the other forms have it
            // after the rectangle and may omit it.
            if (!p.comma("after the id") || !control_class(&c->class_name) ||
                !p.comma("after the class") || !p.style(&c->style) || !p.comma("after the style") ||
                !rectangle(c))
                return false;
            if (is_punct(p.peek(), ',')) {
                p.next();
                if (!p.style(&c->ex_style)) return false;
            }
        } else {
            c->class_name = s.class_name;
            if (!p.comma("after the id") || !rectangle(c)) return false;
            if (is_punct(p.peek(), ',')) {
                p.next();
                if (!p.style(&c->style)) return false;
                // The extended style is tried only after a style, so a control that needs just the
                // extended one must still write a style in front of it.
                if (is_punct(p.peek(), ',')) {
                    p.next();
                    if (!p.style(&c->ex_style)) return false;
                }
            }
        }
        // Reached after both style fields, so a third trailing value is the one taken as the help
        // id. In a plain DIALOG the comma is left and ends in an error.
        if (extended && is_punct(p.peek(), ',')) {  // DIALOGEX: a help id, unused here
            p.next();
            if (!p.expr(&v)) return false;
        }
        return true;
    }

    bool dialog(unsigned id, const Token &at, bool extended) {
        if (!claim(RcKindDialog, id, at, "dialog")) return false;
        RcScriptDialog d;
        d.id = id;
        long long v;
        if (!p.skip_attributes()) return false;
        // `box` lends only its four coordinates; the rest of it is ignored.
        RcScriptControl box;  // reuse the rectangle reader
        if (!rectangle(&box)) return false;
        d.x = box.x;
        d.y = box.y;
        d.cx = box.cx;
        d.cy = box.cy;
        if (extended && is_punct(p.peek(), ',')) {
            p.next();
            if (!p.expr(&v)) return false;
        }
        // Tells "STYLE 0" from no STYLE at all, since the second case gets default bits.
        bool style_given = false;
        uint32_t style = 0;
        for (;;) {
            const Token t = p.peek();
            // Leaves the opening word in place; begin_block below consumes it and remembers where
            // it stands.
            if (p.is_begin(t)) break;
            p.next();
            if (is_keyword(t, "STYLE")) {
                style_given = true;
                // Cleared so that a repeated STYLE replaces the earlier one and does not add to
                // it.
                style = 0;
                if (!p.style(&style)) return false;
            } else if (is_keyword(t, "EXSTYLE")) {
                d.ex_style = 0;
                if (!p.style(&d.ex_style)) return false;
            } else if (is_keyword(t, "CAPTION")) {
                d.has_caption = true;
                if (!p.string_token(&d.caption, "the caption")) return false;
            } else if (is_keyword(t, "FONT")) {
                d.has_font = true;
                if (!p.int_in(1, 32767, "font size", &v) || !p.comma("after the font size") ||
                    !p.string_token(&d.font_name, "the font name"))
                    return false;
                d.font_size = int(v);
                // DIALOGEX adds weight, italic and character set; they are not kept.
                for (int extra = 0; extra < 3 && is_punct(p.peek(), ','); ++extra) {
                    p.next();
                    if (!p.expr(&v)) return false;
                }
            } else if (is_keyword(t, "LANGUAGE")) {
                if (!p.expr(&v) || !p.comma("between LANGUAGE's values") || !p.expr(&v)) return false;
            } else if (is_keyword(t, "CHARACTERISTICS") || is_keyword(t, "VERSION")) {
                if (!p.expr(&v)) return false;
            } else if (is_keyword(t, "MENU") || is_keyword(t, "CLASS")) {
                // These carry a meaning the dialog table cannot hold, so the script is refused and
                // the option is not silently dropped.
                return tr.fail(t, "dialog option '" + t.text + "' is not supported");
            } else if (t.kind == TokEnd) {
                return tr.fail(t, "expected BEGIN to open the dialog, found end of file");
            } else if (t.kind == TokIdent && !Parser::is_statement_word(t)) {
                return tr.fail(t, "unknown statement '" + t.text + "' in a dialog header");
            } else {
                return tr.fail(t, "expected BEGIN to open the dialog, found " + describe(t));
            }
        }
        // Without STYLE a dialog is a bordered popup with a system menu; a caption and a
        // font add their bits whatever STYLE says, as the Windows compilers do.
        d.style = style_given ? style : (WS_POPUP | WS_BORDER | WS_SYSMENU);
        // Without STYLE the bits start at 0x80880000; a caption makes them 0x80C80000, as
        // WS_CAPTION includes WS_BORDER, and a font then gives 0x80C80040.
        if (d.has_caption) d.style |= WS_CAPTION;
        if (d.has_font) d.style |= DS_SETFONT;

        Token opened;
        if (!p.begin_block(&opened, "the dialog")) return false;
        for (;;) {
            const Token t = p.peek();
            if (t.kind == TokEnd) return p.unclosed(opened);
            if (p.is_end_word(t)) {
                p.next();
                break;
            }
            const ControlStatement *s = control_statement(t);
            if (!s) {
                if (t.kind == TokIdent)
                    return tr.fail(t, "unknown statement '" + t.text + "' in a dialog");
                return tr.fail(t, "expected a control statement or END, found " + describe(t));
            }
            // The statement word is consumed here, so control() starts at its first field.
            p.next();
            RcScriptControl c;
            if (!control(*s, extended, &c)) return false;
            d.controls.push_back(c);
        }
        script->dialogs.push_back(d);
        return true;
    }

    // One table entry: event, id [, type] [, options]. The event is a quoted character
    // ("a", or "^A" for the control character Ctrl+A types), or a number that the type
    // says is a character code (ASCII) or a virtual-key code (VIRTKEY).
    bool accelerator(RcScriptAccelerator *a) {
        const Token event = p.peek();
        long long v;
        bool from_string = event.kind == TokString;
        bool caret = false;
        if (from_string) {
            p.next();
            const std::string &text = event.text;
            // A '^' alone is one character long and stands for itself; only the two-character form
            // names a control character.
            caret = text.size() == 2 && text[0] == '^';
            if (caret) {
                char c = text[1];
                if (!std::isalpha((unsigned char)c))
                    return tr.fail(event, "'^' in " + describe(event) + " must be followed by a letter");
                // Keeps the low five bits of the capital letter: 'A' is 0x41 and gives 1, 'Z' is
                // 0x5A and gives 26, and "^a" equals "^A".
                a->key = unsigned(std::toupper((unsigned char)c) & 0x1F);
            } else if (text.size() == 1) {
                // The cast keeps characters from 0x80 up positive, so the key lies between 1 and
                // 255 and not near the top of the unsigned range.
                a->key = (unsigned char)text[0];
            } else {
                return tr.fail(event, "accelerator key " + describe(event) + " is not one character");
            }
        } else {
            if (!p.int_in(0, 255, "accelerator key", &v)) return false;
            a->key = unsigned(v);
        }
        if (!p.comma("between the accelerator's key and id") ||
            !p.int_in(0, 65535, "accelerator id", &v))
            return false;
        a->command = unsigned(v);

        bool ascii = false, virtkey = false;
        // Remembers the latest option so that errors about a combination point at it, or at the
        // key when there was none.
        Token last = event;
        for (;;) {
            // After a comma an option has to follow. Without one, an option word still continues
            // the entry, and anything else belongs to the next entry or closes the table.
            if (is_punct(p.peek(), ',')) {
                p.next();
            } else if (!accelerator_option(p.peek())) {
                break;
            }
            const Token t = p.next();
            last = t;
            if (is_keyword(t, "ASCII")) ascii = true;
            else if (is_keyword(t, "VIRTKEY")) virtkey = true;
            else if (is_keyword(t, "NOINVERT")) a->flags |= FNOINVERT;
            else if (is_keyword(t, "ALT")) a->flags |= FALT;
            else if (is_keyword(t, "SHIFT")) a->flags |= FSHIFT;
            else if (is_keyword(t, "CONTROL")) a->flags |= FCONTROL;
            else
                return tr.fail(t, "expected ASCII, VIRTKEY, NOINVERT, ALT, SHIFT or CONTROL, found " +
                                      describe(t));
        }
        if (ascii && virtkey) return tr.fail(last, "an accelerator is ASCII or VIRTKEY, not both");
        // A quoted key without a type is a character; a number could be either a character or a
        // virtual key, so it must say which.
        if (!from_string && !ascii && !virtkey)
            return tr.fail(event, "accelerator type required (ASCII or VIRTKEY) for the key " +
                                      describe(event));
        if (virtkey) {
            a->flags |= FVIRTKEY;
            // A string names the key of a letter or digit, which Win32 numbers by its
            // upper-case character; "^A" is a character, not a key.
            if (caret)
                return tr.fail(event, "a control character " + describe(event) +
                                          " cannot be VIRTKEY; write \"" + event.text.substr(1) +
                                          "\", VIRTKEY, CONTROL");
            // 'A' to 'Z' and '0' to '9' have the same codes as characters and as virtual keys. A
            // small 'a' is 0x61, which is VK_NUMPAD1, so accepting it would bind another key.
            if (from_string && !std::isupper((int)a->key) && !std::isdigit((int)a->key))
                return tr.fail(event, "a VIRTKEY key given as a string must be an upper-case "
                                      "letter or a digit, not " + describe(event));
        } else if (a->flags & (FSHIFT | FCONTROL)) {
            // A character already says whether Shift or Ctrl made it.
            return tr.fail(last, "SHIFT and CONTROL apply to VIRTKEY accelerators only");
        }
        return true;
    }

    // Tells whether an option follows without a comma. It must list the same words as the chain in
    // accelerator().
    static bool accelerator_option(const Token &t) {
        static const char *const words[] = {"ASCII", "VIRTKEY", "NOINVERT", "ALT", "SHIFT",
                                            "CONTROL"};
        for (const char *w : words)
            if (is_keyword(t, w)) return true;
        return false;
    }

    bool accelerators(unsigned id, const Token &at) {
        if (!claim(RcKindAccelerators, id, at, "accelerator table")) return false;
        RcScriptAcceleratorTable table;
        table.id = id;
        Token opened;
        if (!p.skip_attributes() || !p.skip_optional_statements() ||
            !p.begin_block(&opened, "the accelerator table"))
            return false;
        for (;;) {
            const Token t = p.peek();
            if (t.kind == TokEnd) return p.unclosed(opened);
            if (p.is_end_word(t)) {
                p.next();
                break;
            }
            if (t.kind == TokIdent && !Parser::is_statement_word(t))
                return tr.fail(t, "unknown identifier '" + t.text + "'");
            RcScriptAccelerator a;
            if (!accelerator(&a)) return false;
            // Entries keep the script's order, and repeated keys are not looked for.
            table.entries.push_back(a);
        }
        script->accelerator_tables.push_back(table);
        return true;
    }

    bool bitmap(unsigned id, const Token &at) {
        if (!claim(RcKindBitmap, id, at, "bitmap")) return false;
        if (!p.skip_attributes()) return false;
        const Token name = p.peek();
        std::string file;
        if (!p.string_token(&file, "the bitmap's file name")) return false;
        // Searched relative to the file that names the bitmap, which may be an included one, and
        // not relative to the main script.
        std::string path = find_file(tr, name.file, file);
        if (path.empty()) return tr.fail(name, "cannot find bitmap file '" + file + "'");
        std::string bytes;
        if (!read_whole_file(path, &bytes))
            return tr.fail(name, "cannot read bitmap file '" + file + "'");
        RcScriptBitmap b;
        b.id = id;
        std::string why;
        // The file is decoded during parsing, so a damaged bitmap stops the translation with a
        // message at its name in the script.
        if (!rc_decode_bmp(std::vector<unsigned char>(bytes.begin(), bytes.end()), &b, &why))
            return tr.fail(name, "bitmap file '" + file + "': " + why);
        script->bitmaps.push_back(b);
        return true;
    }

    // Claim kinds beyond RcKind's, which only names what --require lists can ask for.
    static constexpr int kClaimIcon = 100, kClaimVersion = 101;

    // Records the file name as written; the file is neither searched for nor opened.
    bool icon(unsigned id, const Token &at) {
        if (!claim(kClaimIcon, id, at, "icon") || !p.skip_attributes()) return false;
        RcScriptIcon icon;
        icon.id = id;
        if (!p.string_token(&icon.file, "the icon's file name")) return false;
        script->icons.push_back(icon);
        return true;
    }

    // FILEVERSION 1, 2, 3, 4: up to four parts of 16 bits each.
    bool version_parts(unsigned *parts) {
        // Parts the script leaves out count as 0, so "1, 2" means 1, 2, 0, 0. `parts` must have
        // room for four numbers.
        for (int i = 0; i < 4; ++i) parts[i] = 0;
        for (int i = 0;; ++i) {
            long long v;
            if (!p.int_in(0, 65535, "version part", &v)) return false;
            parts[i] = unsigned(v);
            if (!is_punct(p.peek(), ',')) return true;
            // Checked before the comma is consumed and the loop goes on, so parts[4] is not
            // written.
            if (i == 3) return tr.fail(p.peek(), "a version has at most four parts");
            p.next();
        }
    }

    // The statements of a BLOCK (or of the resource itself): BLOCK "name" { ... } and
    // VALUE "name", item, item ... with strings or numbers as items.
    bool version_block(RcScriptVersion *version, const std::string &path, const Token &opened,
                       int depth) {
        // `path` is the chain of enclosing block names joined by '/', and empty at the top. A
        // block B inside a block A gets the path "A/B", which its values store, so the nesting
        // survives in a flat list.
        for (;;) {
            const Token t = p.peek();
            if (t.kind == TokEnd) return p.unclosed(opened);
            if (p.is_end_word(t)) {
                p.next();
                return true;
            }
            if (is_keyword(t, "BLOCK")) {
                p.next();
                std::string name;
                Token inner;
                if (!p.string_token(&name, "the block's name")) return false;
                // The outermost level has depth 0 and each block adds one, which bounds the
                // recursion at 16 nested blocks.
                if (depth >= 16) return tr.fail(t, "version blocks nested too deeply");
                if (!p.begin_block(&inner, "the block") ||
                    !version_block(version, path.empty() ? name : path + "/" + name, inner,
                                   depth + 1))
                    return false;
            } else if (is_keyword(t, "VALUE")) {
                p.next();
                RcScriptVersionValue value;
                value.block = path;
                if (!p.string_token(&value.name, "the value's name")) return false;
                // The list may be empty: a VALUE with just a name is stored with no items.
                while (is_punct(p.peek(), ',')) {
                    p.next();
                    if (p.peek().kind == TokString) {
                        value.items.push_back(p.next().text);
                        continue;
                    }
                    long long v;
                    if (!p.expr(&v)) return false;
                    // Numbers are kept as decimal text beside the strings, so 0x409 is stored as
                    // "1033" and the difference between the two is lost.
                    value.items.push_back(std::to_string(v));
                }
                version->values.push_back(value);
            } else if (t.kind == TokIdent && !Parser::is_statement_word(t)) {
                return tr.fail(t, "unknown statement '" + t.text + "' in version information");
            } else {
                return tr.fail(t, "expected BLOCK, VALUE or END in version information, found " +
                                      describe(t));
            }
        }
    }

    bool version_info(unsigned id, const Token &at) {
        if (!claim(kClaimVersion, id, at, "version information")) return false;
        RcScriptVersion version;
        version.id = id;
        for (;;) {
            const Token t = p.peek();
            if (p.is_begin(t)) break;
            if (t.kind == TokEnd)
                return tr.fail(t, "expected BEGIN to open the version information, found end of file");
            // Consumed before the word is examined, so each branch starts at the statement's
            // values.
            p.next();
            long long v;
            if (is_keyword(t, "FILEVERSION")) {
                if (!version_parts(version.file_version)) return false;
            } else if (is_keyword(t, "PRODUCTVERSION")) {
                if (!version_parts(version.product_version)) return false;
            } else if (is_keyword(t, "FILEFLAGSMASK") || is_keyword(t, "FILEFLAGS") ||
                       is_keyword(t, "FILEOS") || is_keyword(t, "FILETYPE") ||
                       is_keyword(t, "FILESUBTYPE")) {
                // The number must parse but is not stored.
                if (!p.expr(&v)) return false;
            } else if (t.kind == TokIdent && !Parser::is_statement_word(t)) {
                return tr.fail(t, "unknown statement '" + t.text + "' in a version header");
            } else {
                return tr.fail(t, "expected BEGIN to open the version information, found " +
                                      describe(t));
            }
        }
        Token opened;
        if (!p.begin_block(&opened, "the version information") ||
            !version_block(&version, "", opened, 0))
            return false;
        script->versions.push_back(version);
        return true;
    }

    // Reads top-level statements until the tokens run out. STRINGTABLE and LANGUAGE start with
    // their own word and are tested first; the rest start with an id followed by a type.
    bool run() {
        while (!p.at_end()) {
            const Token t = p.peek();
            long long v;
            if (is_keyword(t, "STRINGTABLE")) {
                p.next();
                if (!stringtable(t)) return false;
                continue;
            }
            if (is_keyword(t, "LANGUAGE")) {
                p.next();
                if (!p.expr(&v) || !p.comma("between LANGUAGE's values") || !p.expr(&v))
                    return false;
                continue;
            }
            // Without this test "MENU BEGIN" would be reported as a missing number, which says
            // less about what is wrong.
            if (t.kind == TokIdent && Parser::is_statement_word(t))
                return tr.fail(t, "expected a resource id before " + describe(t));
            // The id is a whole expression, so a macro or a sum such as 100 + 1 is accepted in
            // front of the type.
            if (!p.int_in(0, 65535, "resource id", &v)) return false;
            const unsigned id = unsigned(v);
            // A type missing at the end of the script gives end_token here and falls through to
            // the last error.
            const Token type = p.next();
            bool ok;
            if (is_keyword(type, "MENU")) ok = menu(id, t);
            else if (is_keyword(type, "DIALOG")) ok = dialog(id, t, false);
            else if (is_keyword(type, "DIALOGEX")) ok = dialog(id, t, true);
            else if (is_keyword(type, "BITMAP")) ok = bitmap(id, t);
            else if (is_keyword(type, "ACCELERATORS")) ok = accelerators(id, t);
            else if (is_keyword(type, "ICON")) ok = icon(id, t);
            else if (is_keyword(type, "VERSIONINFO")) ok = version_info(id, t);
            else if (type.kind == TokIdent)
                return tr.fail(type, "unknown resource type '" + type.text + "'");
            else
                return tr.fail(type, "expected a resource type after the id, found " + describe(type));
            if (!ok) return false;
        }
        return true;
    }
};

// Evaluates each macro that stands for a number, for --require lists that name ids.
void collect_numeric_macros(Translator &tr, RcScript *script) {
    for (const auto &m : tr.macros) {
        std::vector<Token> expanded;
        // Starts with the macro's own name, as if it were being expanded, so a macro that mentions
        // itself is not unrolled again.
        std::vector<std::string> active{m.first};
        // A default token serves both as the location for expansion and as the parser's end token,
        // since its kind is TokEnd.
        Token site;
        bool ok = true;
        for (const Token &b : m.second.body) ok = ok && expand(tr, b, site, &active, &expanded);
        // Skips macros with no value, such as include guards.
        if (!ok || expanded.empty()) continue;
        Parser p(tr, expanded, site);
        long long v;
        // A macro that is no number is not an error here, but the attempt leaves a message behind;
        // the earlier text is put back after each try.
        std::string saved = tr.error;
        // at_end makes sure the whole body was one expression: a macro defined as 1, 2 is left
        // out. Built-ins are stored too if the script included a system header.
        if (p.expr(&v) && p.at_end()) script->numeric_macros.emplace_back(m.first, v);
        tr.error = saved;
    }
}

// A final newline ends the last line and does not start another: "a\nb\n" has 2 lines, "a" has 1,
// and empty text counts as 1. The result is thus a usable line number for messages at the end.
int count_lines(const std::string &text) {
    int lines = 1;
    for (char c : text) lines += c == '\n';
    if (!text.empty() && text.back() == '\n') --lines;
    return lines;
}

}  // namespace

bool rc_translate_text(const std::string &name, const std::string &text,
                       const RcOptions &options, RcScript *script, std::string *error) {
    *script = RcScript();
    Translator tr;
    tr.options = &options;
    // Must be in place before lexing, because tokens and messages use index 0 for the script.
    tr.files.push_back(host_path(name));
    script->end = RcLocation{tr.files[0], count_lines(text)};
    Token end;
    end.kind = TokEnd;
    end.file = 0;
    end.line = script->end.line;

    bool ok = preprocess_text(tr, 0, text, 0);
    if (ok) {
        // Created after preprocessing has finished, because it refers to tr.tokens and starts at
        // the front.
        Parser parser(tr, tr.tokens, end);
        ScriptBuilder builder{tr, parser, script, {}};
        ok = builder.run();
    }
    if (!ok) {
        *error = tr.error;
        return false;
    }
    // Runs last, so macros removed by #undef are absent and the rest have their final values.
    collect_numeric_macros(tr, script);
    return true;
}

// Reads the file and passes its path on as the name, so that messages show it and includes are
// searched from its folder. When the file cannot be read, *script is left unchanged.
bool rc_translate_file(const std::string &path, const RcOptions &options, RcScript *script,
                       std::string *error) {
    std::string text;
    if (!read_whole_file(path, &text)) {
        *error = path + ":1: cannot read the script: " + std::strerror(errno);
        return false;
    }
    return rc_translate_text(path, text, options, script, error);
}
