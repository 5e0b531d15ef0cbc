// vank-train's entry point; the program is train_main, which the tests run in-process.
#include "cli/train.h"

int main(int argc, char **argv) { return train_main(argc - 1, argv + 1); }
