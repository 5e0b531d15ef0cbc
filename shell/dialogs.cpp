// The settings dialogs and the About box.
//
// The dialogs write straight into app.params on OK: a change takes effect at once, also
// while training runs behind the Parameters dialog (training reads the parameters afresh
// for every step, the delay at every timer setting).

#include "shell/dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/grid.h"
#include "core/state.h"
#include "resources/resource.h"
#include "shell/errors.h"
#include "shell/points_commands.h"
#include "shell/main_window.h"

namespace {

// LoadStringA's longest text for a list entry: 80 characters and the terminator.
constexpr int kStringMax = 81;

void combo_add_string(HWND dialog, int id, UINT string_id) {
    LoadStringA(shell_instance, string_id, shell_text, kStringMax);
    SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, (LPARAM)shell_text);
}

// The selected entry of a list, or -1 (CB_ERR) when none is.
int combo_selection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

// A digits-only field as a count. GetDlgItemInt gives 0 for text that is not a number;
// values beyond any limit are cut before they are narrowed, so a long run of digits
// cannot wrap round to a small or negative count.
int32_t dialog_get_count(HWND dialog, int id) {
    UINT value = GetDlgItemInt(dialog, id, nullptr, FALSE);
    return value > 1000000u ? 1000000 : static_cast<int32_t>(value);
}

void grid_shape_init(HWND dialog) {
    for (int shape = 0; shape < kShapeCount; ++shape)
        combo_add_string(dialog, IDC_SHAPE, IDS_SHAPE_FIRST + shape);
    // The loaded points are a ninth region, at the index of ShapePoints.
    if (app.points != nullptr) {
        char name[300];
        points_region_name(name, sizeof name);
        SendDlgItemMessageA(dialog, IDC_SHAPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    int32_t shape = app.params.shape;
    const bool points = shape == ShapePoints && app.points != nullptr;
    if (!points && (shape < 0 || shape >= kShapeCount)) shape = 0;
    SendDlgItemMessageA(dialog, IDC_SHAPE, CB_SETCURSEL, (WPARAM)shape, 0);
    SetDlgItemInt(dialog, IDC_WIDTH, static_cast<UINT>(app.params.width), FALSE);
    SetDlgItemInt(dialog, IDC_HEIGHT, static_cast<UINT>(app.params.height), FALSE);
}

void grid_shape_accept(HWND dialog) {
    TrainingParameters &params = app.params;
    int selected = combo_selection(dialog, IDC_SHAPE);
    params.shape = static_cast<PatternShape>(selected < 0 ? 0 : selected);
    params.width = dialog_get_count(dialog, IDC_WIDTH);
    params.height = dialog_get_count(dialog, IDC_HEIGHT);
    params_limit(&params);
    const MapGrid *grid = app.grid;
    if (grid != nullptr && (grid->width != params.width || grid->height != params.height))
        app_set_grid(nullptr);
}

void parameters_init(HWND dialog) {
    const TrainingParameters &params = app.params;
    dialog_set_real(dialog, IDC_WEIGHT_RANGE, params.weight_range);
    dialog_set_real(dialog, IDC_LEARNING_RATE, params.learning_rate);
    dialog_set_real(dialog, IDC_LEARNING_RATE_DECAY, params.learning_rate_decay);
    combo_add_string(dialog, IDC_NEIGHBORHOOD, IDS_RECTANGULAR);
    combo_add_string(dialog, IDC_NEIGHBORHOOD, IDS_GAUSSIAN);
    SendDlgItemMessageA(dialog, IDC_NEIGHBORHOOD, CB_SETCURSEL, params.neighborhood ? 1 : 0,
                        0);
    dialog_set_real(dialog, IDC_RADIUS, params.radius);
    dialog_set_real(dialog, IDC_RADIUS_DECAY, params.radius_decay);
    SetDlgItemInt(dialog, IDC_PATTERNS, static_cast<UINT>(params.patterns_per_redraw), FALSE);
    dialog_set_real(dialog, IDC_DELAY, params.delay);
}

void parameters_accept(HWND dialog) {
    TrainingParameters &params = app.params;
    params.weight_range = dialog_get_real(dialog, IDC_WEIGHT_RANGE);
    params.learning_rate = dialog_get_real(dialog, IDC_LEARNING_RATE);
    params.learning_rate_decay = dialog_get_real(dialog, IDC_LEARNING_RATE_DECAY);
    // No selection (CB_ERR) is not 0, so it counts as Gaussian.
    params.neighborhood = combo_selection(dialog, IDC_NEIGHBORHOOD) != 0
                              ? NeighborhoodGaussian
                              : NeighborhoodRectangular;
    params.radius = dialog_get_real(dialog, IDC_RADIUS);
    params.radius_decay = dialog_get_real(dialog, IDC_RADIUS_DECAY);
    params.patterns_per_redraw = dialog_get_count(dialog, IDC_PATTERNS);
    params.delay = dialog_get_real(dialog, IDC_DELAY);
    params_limit(&params);
}

}  // namespace

void dialog_set_real(HWND dialog, int id, double value) {
    snprintf(shell_text, sizeof shell_text, "%g", value);
    SetDlgItemTextA(dialog, id, shell_text);
}

double dialog_get_real(HWND dialog, int id) {
    char text[64];
    text[0] = '\0';
    GetDlgItemTextA(dialog, id, text, sizeof text);
    char *end = nullptr;
    double value = strtod(text, &end);
    if (end == text) return 0.0;
    // NaN passes every limit test (it compares false with each bound), so it counts as 0,
    // as text that is not a number does. An infinity ("inf", or "1e999" overflowing) is
    // just too large and is left for the limits, which give it the nearest one.
    if (std::isnan(value)) return 0.0;
    return value;
}

// Grid/Shape... and Parameters... differ only in how they fill and read their controls:
// OK reads and ends with 0, Cancel (Esc) and closing end with -1 and change nothing.
static INT_PTR settings_dialog_message(HWND dialog, UINT message, WPARAM wparam,
                                       void (*init)(HWND), void (*accept)(HWND)) {
    switch (message) {
    case WM_INITDIALOG:
        init(dialog);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            accept(dialog);
            EndDialog(dialog, 0);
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

INT_PTR CALLBACK grid_shape_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    return settings_dialog_message(dialog, message, wparam, grid_shape_init, grid_shape_accept);
}

INT_PTR CALLBACK parameters_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    return settings_dialog_message(dialog, message, wparam, parameters_init, parameters_accept);
}

INT_PTR CALLBACK about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        // Esc arrives as IDCANCEL and is ignored: only OK (or Enter) closes the box.
        if (LOWORD(wparam) == IDOK) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
