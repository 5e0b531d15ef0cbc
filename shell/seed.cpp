#include "shell/seed.h"

#include <cstdio>
#include <ctime>

#include "core/seed.h"
#include "core/state.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/main_window.h"

namespace {

bool g_startup_given = false;
uint32_t g_startup_seed = 0;
uint32_t g_in_use = 0;

// The field holds at most ten digits; a few more are read so that a longer number is
// refused rather than cut to ten.
constexpr int kSeedText = 24;

void seed_init(HWND dialog) {
    char text[kSeedText];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(g_in_use));
    SetDlgItemTextA(dialog, IDC_SEED, text);
}

// True when the field holds a seed and the generator was reseeded with it.
bool seed_accept(HWND dialog) {
    char text[kSeedText];
    text[0] = '\0';
    GetDlgItemTextA(dialog, IDC_SEED, text, sizeof text);
    uint32_t seed = 0;
    if (!seed_parse(text, &seed)) {
        LoadStringA(shell_instance, IDS_SEED_INVALID, shell_text, kShellTextSize);
        MessageBoxA(dialog, shell_text, "vank", MB_OK | MB_ICONERROR);
        return false;
    }
    seed_reseed(seed);
    return true;
}

}  // namespace

void seed_choose_startup(bool given, uint32_t seed) {
    g_startup_given = given;
    g_startup_seed = seed;
}

void seed_start() {
    seed_reseed(g_startup_given ? g_startup_seed : static_cast<uint32_t>(time(nullptr)));
}

void seed_reseed(uint32_t seed) {
    random_seed(seed);
    g_in_use = seed;
}

uint32_t seed_in_use() { return g_in_use; }

INT_PTR CALLBACK random_seed_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        seed_init(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            if (seed_accept(dialog)) EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, -1);
        return TRUE;
    default:
        return FALSE;
    }
}
