// Seeds of the program's random generator as people write them: on the command line of
// both programs and in the window's Random Seed dialog.
#pragma once

#include <cstdint>

// The largest seed, the generator's seed being 32 bits.
constexpr uint32_t kSeedMax = 4294967295u;

// Reads a seed written in decimal digits, 0 to 4294967295, with nothing else but blanks
// (spaces, tabs) before or after it: no sign, no other base, no fraction. Returns false,
// leaving *seed alone, for any other text (also an empty one or a number beyond the range).
bool seed_parse(const char *text, uint32_t *seed);
