// Load Map and Save Map with their file chooser.
#pragma once

#include "io/file_save.h"  // FileCalls and file_calls_set, the seam tests fail
#include "platform/win32.h"

// One file chooser's state, kept for the whole run so that it opens with the last chosen
// name. Map files have one, pictures another.
struct FileChooser {
    const char *filter;     // filter pairs, as lpstrFilter takes them
    const char *extension;  // the default extension, without the dot
    char name[260];         // the kept name (MAX_PATH); empty at start-up
    OPENFILENAMEA dialog;
};

// Shows `chooser` with `title`: for loading the open chooser, where the file must exist;
// for saving the save chooser, where its folder must exist and picking a file that exists
// asks whether to replace it (No goes back to the chooser).
// A name typed without an extension gets the default one unless it names a file already.
// Returns the chosen path (the kept name), or none when the user cancels or the chooser
// fails. A name of 260 characters or more is refused with a message that shows it, and
// the last name stays the kept one.
const char *file_chooser_run(FileChooser *chooser, const char *title, bool for_loading);

// Shows the map files' chooser with `title`, as file_chooser_run does.
// The chooser state lives for the whole run, so it opens with the last chosen name.
// Returns the chosen path (valid until the next call), or none when the user cancels or
// the chooser fails. A name of 260 characters or more is refused with a message that
// shows it (the program keeps names of MAX_PATH), and the last name stays the kept one.
const char *choose_file(const char *title, bool for_loading);

// Load Map: chooses a file and replaces the map by the one read from it, setting the shape
// from the file and the step count to 0 (the width and height settings stay). On a file
// that cannot be opened or read the user is told, with the path, and map, shape and count
// stay as they were. Returns 0 on success, -1 otherwise (also when the user cancels).
int command_load_map();

// Save Map: chooses a file in the save chooser (which asks before it replaces one) and
// writes the map with the current shape through file_save: a failed save ("write error on file"
// with the path) leaves a previous regular file as it was and no temporary file behind.
// With no map it says so and chooses nothing.
void command_save_map();
