// Writing a file so that a failure never costs the user the previous one, and the seam
// through which tests fail the C library's file calls. Used by every front end that writes
// files the user chose (the window's Save Map and Export Picture, the command-line trainer).
#pragma once

#include <cstdio>

#include "core/state.h"

// The C library calls made on files, so that a test can fail a write, a close or a rename
// as a full disk or a vanished folder would.
struct FileCalls {
    FILE *(*open)(const char *path, const char *mode);
    int (*close)(FILE *stream);
    int (*rename)(const char *from, const char *to);
    int (*remove)(const char *path);
};

// Replaces the calls (none restores the C library's fopen, fclose, rename and remove).
void file_calls_set(const FileCalls *calls);

// The calls in force.
const FileCalls &file_calls();

// Writes the file at `path` through `write`, which is given the open stream (text mode)
// and `context` and returns 0 or -1. The contents go to a temporary file beside the target,
// which replaces it only once written and closed. Returns ErrOk; ErrFileOpen when no file
// could be opened for writing; ErrFileWrite when `write` failed, the close failed or the
// target could not be replaced. On failure the previous file is as it was and no temporary
// file is left behind.
ErrorCode file_save(const char *path, int (*write)(FILE *stream, const void *context),
                    const void *context);
