// Help > Quick Guide: a modeless window beside the main one that shows the guide's text
// (string table entries from IDS_GUIDE_FIRST on), word-wrapped to its width and scrolled
// with the bar, the wheel and the keys. The text is drawn with the GDI text calls, so both
// builds show the same words.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

constexpr const char *kGuideWindowClass = "VankGuideClass";
constexpr const char *kGuideWindowTitle = "vank quick guide";

// The guide's client size when it first opens, where the screen has room for it beside the
// main window (shell/side_window.h; where it has not, the guide is made smaller, down to
// kGuideMinClientWidth x kGuideMinClientHeight).
constexpr int kGuideClientWidth = 460;
constexpr int kGuideClientHeight = 560;
constexpr int kGuideMinClientWidth = 260;
constexpr int kGuideMinClientHeight = 200;

// One paragraph of the guide. In the string table a heading starts with "# ", an item of a
// list with "- " and a picture with "@ " (its text names what it shows: "@ hexagonal net",
// the only one, a patch of the hexagonal lattice drawn as the map draws its links); the
// text here is without that mark.
enum GuideKind { GuideHeading, GuideBody, GuideItem, GuidePicture };
struct GuideParagraph {
    GuideKind kind;
    std::string text;
};

// The guide's paragraphs from `instance`'s strings: IDS_GUIDE_FIRST up to the first id that
// is missing (or IDS_GUIDE_LAST). Empty when the program has none.
std::vector<GuideParagraph> guide_load(HINSTANCE instance);

// The menu item and F1: opens the guide, owned by `owner`, when it is closed, and closes it
// when it is open. The item IDM_QUICK_GUIDE of the owner's menu carries a check mark while
// the guide is open. Returns whether it is open afterwards (false too when the window could
// not be made; nothing has changed then).
bool guide_window_toggle(HWND owner);

// The guide's window, or none while it is closed.
HWND guide_window();

// Whether `message` is a key the guide acts on itself (the arrows, Page Up and Down, Home
// and End) on its way to the guide. The message loop leaves such keys to the guide; the
// other keys of the menu work from the guide as from the main window (F1 closes it).
bool guide_window_takes_key(const MSG *message);

// Closes the guide if it is open; for the main window's exit.
void guide_window_close();

LRESULT CALLBACK guide_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
