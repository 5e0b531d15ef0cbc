// Writing a file so that a failure never costs the user the previous one, opening a file to
// read without waiting, and the seam through which tests fail the system's file calls.
// Used by every front end that reads or writes files the user chose (the window's Load Map,
// Save Map and Export Picture, the command-line trainer).
#pragma once

#include <cstddef>
#include <cstdio>

#include "core/state.h"

// What an open file is, as far as saving over it needs to know.
struct FileInfo {
    bool regular = false;  // a regular file, not a FIFO, a device or a folder
    unsigned mode = 0;     // permission bits (07777)
    long owner = -1;       // user and group ids; -1 where the system has none
    long group = -1;
};

// The system calls made on files, so that a test can fail a write, a close or a rename as a
// full disk or a vanished folder would, or refuse what a user without root's rights could
// not do. Streams are in text mode. Calls that fail set errno.
struct FileCalls {
    FILE *(*open)(const char *path, const char *mode);  // fopen
    int (*close)(FILE *stream);                         // fclose
    int (*rename)(const char *from, const char *to);    // rename
    int (*remove)(const char *path);                    // remove
    // Opens an existing file for writing or for reading without creating or truncating it
    // and without waiting (a FIFO with nobody at its other end fails at once when written,
    // opens at once when read), and fills *info. None when it cannot; errno is ENOENT when
    // nothing has the name.
    FILE *(*open_existing)(const char *path, bool for_writing, FileInfo *info);
    // Creates a new file for writing with permission bits `mode` (less the umask); fails with
    // EEXIST when anything has the name already, a dangling link included.
    FILE *(*create)(const char *path, unsigned mode);
    // The text of the symbolic link `path` (not terminated) and its length, or -1 when
    // `path` is no link (always, where the system has none).
    long (*read_link)(const char *path, char *buffer, size_t size);
    // Gives an open file an owner and group (-1 keeps either) or permission bits; 0 on
    // success, -1 where the process may not (or the system has no such thing).
    int (*set_owner)(FILE *stream, long owner, long group);
    int (*set_mode)(FILE *stream, unsigned mode);
};

// Replaces the calls; members left null, or none at all, are the system's own.
void file_calls_set(const FileCalls *calls);

// The calls in force (every member set).
const FileCalls &file_calls();

// Writes the file at `path` through `write`, which is given the open stream (text mode)
// and `context` and returns 0 or -1. Returns ErrOk; ErrFileOpen when nothing could be
// opened for writing (the file or its folder may not be written, a FIFO has no reader);
// ErrFileWrite when `write` failed or the file could not be closed or put in place.
//
// The contents go to a temporary file beside the target (beside the file a symbolic link
// names, following a chain of links), which takes the old file's permission bits, and its
// owner and group where the process may set them, and replaces it only once written and
// closed: on failure the previous file is as it was and no temporary file is left. Where
// the target exists and is not a regular file (a FIFO, a device), or no file can be made
// beside it (a folder the user may not write to), the contents are written into the target
// itself, as a plain fopen(path, "w") would; a failure may then leave it incomplete.
ErrorCode file_save(const char *path, int (*write)(FILE *stream, const void *context),
                    const void *context);

// Opens the file at `path` for reading in text mode, without waiting for anything: what is
// not a regular file (a FIFO, a device, a folder) is refused like a file that cannot be
// opened. None on failure; the caller closes the stream through file_calls().close.
FILE *file_open_regular(const char *path);

// Whether anything but a folder has the name `path` (a file, a device, a FIFO, a link to
// one of them). Looks, never opens.
bool file_exists(const char *path);
