// The seed of the program's random generator: given on the command line (vank --seed N)
// or taken from the clock at start-up, and changed in the Random Seed dialog. The seed in
// use is the one the generator was last started from.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// What start-up seeds the generator with: `seed` when `given`, else the clock's seconds.
// Set by WinMain from the command line before the window starts.
void seed_choose_startup(bool given, uint32_t seed);

// Start-up's seeding (main_window_start): the chosen seed or the time.
void seed_start();

// Starts the generator afresh from `seed` and makes it the seed in use.
void seed_reseed(uint32_t seed);

// The seed the generator was last started from.
uint32_t seed_in_use();

// Random Seed... (dialog IDD_RANDOM_SEED): shows the seed in use and lets the user type
// another. OK with a seed reseeds the generator at once and ends with 0; OK with text that
// is no seed says so and keeps the dialog open; Cancel and closing end with -1.
INT_PTR CALLBACK random_seed_dialog_proc(HWND dialog, UINT message, WPARAM wparam,
                                         LPARAM lparam);
