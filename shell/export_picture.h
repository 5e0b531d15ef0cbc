// File > Export Picture...: what the window shows, at the window's size, as a PNG file.
#pragma once

// Chooses a file (filter "PNG pictures (*.png)", default extension "png"; the chooser keeps
// its own last name, apart from the map files') and writes the picture the window shows
// now into it, the same safe way maps are saved. Works while training runs: training goes
// on behind the chooser, and the picture is the one shown when the chooser closes. A
// failure is shown with the path ("cannot open file", "write error on file"), or as "not
// enough memory" when the picture cannot be made; the user's previous file then stays.
void command_export_picture();
