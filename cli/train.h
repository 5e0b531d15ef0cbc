// vank-train: the engine of the window without a window. For a seed and settings it trains
// the same map the window trains, bit for bit, and writes it as the window's Save Map does;
// its pictures are the window's pictures at the same client size.
#pragma once

#include "cli/options.h"

// Exit codes.
constexpr int kTrainOk = 0;
constexpr int kTrainFailed = 1;  // a file that cannot be read or written, no memory
constexpr int kTrainBadLine = 2;

// The whole program: parses the arguments after the program's name, prints the help, the
// version, the notes and the one-line error where they apply, runs, and returns the exit
// code. Leaves the engine's state as it found it at start-up (no map).
int train_main(int argc, const char *const *argv);

// Runs parsed options: makes or loads the map, trains, writes frames, the map file and
// the picture. A failure prints its one line on stderr and returns kTrainFailed; a file
// that fails is not left behind half written (files are saved as Save Map saves them).
int train_run(const TrainOptions &options);
