/*
 * Builds a copy byte by byte, swapping control characters for visible escapes.
 */
#include "core/text.h"

#include <cstdio>

std::string text_one_line(const std::string &text) {
    std::string shown;
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up (UTF-8) would compare below 0x20 and be
        // escaped.
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += ch;
        } else if (ch == '\n') {
            shown += "\\n";
        } else if (ch == '\r') {
            shown += "\\r";
        } else if (ch == '\t') {
            shown += "\\t";
        } else {
            // Holds four characters and the terminator: byte 27 gives \x1B.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        }
    }
    return shown;
}
