// Texts the user typed, as the two front ends' messages show them.
#pragma once

#include <string>

// `text` with every control character written as a C escape (\n, \r, \t, \xHH), so that a
// value holding a line break stays on its message's one line. Other bytes are kept.
std::string text_one_line(const std::string &text);
