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
    bool folder = false;
    unsigned mode = 0;     // permission bits (07777)
    long owner = -1;       // user and group ids; -1 where the system has none
    long group = -1;
};

// The system calls made on files, so that a test can fail a write, a close or a rename as a
// full disk or a vanished folder would, or refuse what a user without root's rights could
// not do. Streams are in text mode unless said otherwise. Calls that fail set errno.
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
    // Creates a file without a name in `folder`, for writing, with permission bits `mode`
    // (less the umask): nothing of it stays when the process dies before link_unnamed.
    // None where the system or the folder's file system has no such files.
    FILE *(*create_unnamed)(const char *folder, unsigned mode);
    // Gives a file from create_unnamed the name `path` (its content flushed first); 0, or
    // -1 (EEXIST when the name is taken).
    int (*link_unnamed)(FILE *stream, const char *path);
    // Opens an existing file for reading and writing in binary, without creating,
    // truncating or waiting, and fills *info; as open_existing otherwise.
    FILE *(*open_update)(const char *path, FileInfo *info);
    // Bytes the process may still write on the file system that holds `folder`; -1 when
    // the system cannot tell.
    long long (*free_space)(const char *folder);
    // Makes the open file `size` bytes long; 0 or -1.
    int (*resize)(FILE *stream, long long size);
    // A stream for writing and reading back (text mode), away from the user's folders,
    // gone once closed; none when no such stream can be had.
    FILE *(*scratch)();
};

// Replaces the calls; members left null, or none at all, are the system's own. A test that
// replaces `create` but not `create_unnamed` means every new file to go through its
// `create`: files without a name are then not made.
void file_calls_set(const FileCalls *calls);

// The calls in force (every member set).
const FileCalls &file_calls();

// Writes the file at `path` through `write`, which is given the open stream (text mode)
// and `context` and returns 0 or -1; `write` may be called more than once and must write
// the same each time. Returns ErrOk; ErrFileOpen when nothing could be opened for writing
// (the file or its folder may not be written, a FIFO has no reader, a folder has the
// name); ErrFileWrite when `write` failed or the file could not be closed or put in place;
// ErrFileKept, ErrFileDamaged or ErrFileUnsafe for a file written over (below).
//
// The contents go to a new file beside the target (beside the file a symbolic link names,
// following a chain of links), made without a name where the system can, else under a
// short name of its own that nothing else has. It takes the old file's permission bits,
// and its owner and group where the process may set them, and replaces the target only
// once written and closed: on failure the previous file is as it was and no other file is
// left. Where the target exists and is not a regular file (a FIFO, a device), the contents
// are written into the target itself, as a plain fopen(path, "w") would.
//
// Where the folder takes no new file but the regular file may be written, the save writes
// over the file only when it can be undone: the old contents are kept in memory, the new
// ones made first, the disk checked to have room for both, and on any failure the old
// contents are written back (ErrFileKept; ErrFileDamaged if even that fails). When the
// old contents cannot be read or kept, or there is not the room, the file is left alone
// (ErrFileUnsafe). The file is never truncated before its new contents are complete.
ErrorCode file_save(const char *path, int (*write)(FILE *stream, const void *context),
                    const void *context);

// What file_save(path) would meet, found without writing anything: ErrOk when it can go
// ahead; ErrFileOpen where it could not open anything; ErrFileUnsafe where the folder takes
// no new file and the file's contents could not be kept. A FIFO nobody reads yet passes
// (a reader may come). For a program that works a long time before it saves.
ErrorCode file_save_check(const char *path);

// Opens the file at `path` for reading in text mode, without waiting for anything: what is
// not a regular file (a FIFO, a device, a folder) is refused like a file that cannot be
// opened. None on failure; the caller closes the stream through file_calls().close.
FILE *file_open_regular(const char *path);

// Opens `path` for reading in text mode, for a program that reads what the user names on
// its command line: a regular file, a FIFO or a pipe (as from <(command)), a device.
// Never waits for a writer: a FIFO nobody writes reads as empty. A folder is refused. None
// on failure; the caller closes the stream through file_calls().close.
FILE *file_open_stream(const char *path);

// Whether anything but a folder has the name `path` (a file, a device, a FIFO, a link to
// one of them). Looks, never opens.
bool file_exists(const char *path);
