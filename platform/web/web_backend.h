// Shared between the web backend's files: backend_web.cpp takes the page's events and hands
// those of dialogs and choosers to backend_web_dialog.cpp.
#pragma once

#include "platform/web/web_page.h"

// An event of a dialog (WebEventDialogClick .. WebEventDialogClose).
void web_dialog_event(const WebEvent &event);
// The page's chooser has an answer (WebEventChooserDone).
void web_chooser_event(const WebEvent &event);
// Files the program has saved since a save chooser named them go to the user as
// downloads, and leave the page's memory.
void web_downloads_flush();
