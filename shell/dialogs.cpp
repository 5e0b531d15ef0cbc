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
#include "shell/stats_window.h"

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

// A list of `count` strings from `first`, with entry `selected` chosen (0 when it is
// outside the list).
void combo_fill(HWND dialog, int id, UINT first, int count, int selected) {
    for (int i = 0; i < count; ++i) combo_add_string(dialog, id, first + static_cast<UINT>(i));
    if (selected < 0 || selected >= count) selected = 0;
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, (WPARAM)selected, 0);
}

void show_message(HWND dialog, UINT string_id) {
    LoadStringA(shell_instance, string_id, shell_text, kShellTextSize);
    MessageBoxA(dialog, shell_text, "vank", MB_OK | MB_ICONERROR);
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
    combo_fill(dialog, IDC_LATTICE, IDS_LATTICE_FIRST, kLatticeTypeCount, app.params.lattice);
    combo_fill(dialog, IDC_EDGES, IDS_EDGES_FIRST, kLatticeEdgesCount, app.params.edges);
}

// False, changing nothing, when the settings make a hexagonal torus of odd height: the
// message says so and the dialog stays open.
bool grid_shape_accept(HWND dialog) {
    TrainingParameters params = app.params;
    int selected = combo_selection(dialog, IDC_SHAPE);
    params.shape = static_cast<PatternShape>(selected < 0 ? 0 : selected);
    params.width = dialog_get_count(dialog, IDC_WIDTH);
    params.height = dialog_get_count(dialog, IDC_HEIGHT);
    params.lattice = combo_selection(dialog, IDC_LATTICE);
    params.edges = combo_selection(dialog, IDC_EDGES);
    params_limit(&params);
    if (!lattice_valid(params.lattice, params.edges, params.width, params.height)) {
        show_message(dialog, IDS_HEX_TORUS_ODD);
        return false;
    }
    app.params = params;
    // A map of another size or lattice is discarded, so the next Initialize makes the new one.
    const MapGrid *grid = app.grid;
    if (grid != nullptr && (grid->width != params.width || grid->height != params.height ||
                            grid->lattice != params.lattice || grid->edges != params.edges))
        app_set_grid(nullptr);
    return true;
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

// The schedule's settings when the Parameters dialog opened, for Cancel to put back after
// the Schedule dialog applied new ones.
TrainingParameters g_params_at_open;
bool g_schedule_applied = false;

bool parameters_accept(HWND dialog) {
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
    return true;
}

// Cancel after the Schedule dialog: the schedule as it was when the dialog opened.
void parameters_cancel() {
    if (!g_schedule_applied) return;
    TrainingParameters &params = app.params;
    params.learning_rate = g_params_at_open.learning_rate;
    params.learning_rate_decay = g_params_at_open.learning_rate_decay;
    params.radius = g_params_at_open.radius;
    params.radius_decay = g_params_at_open.radius_decay;
    g_schedule_applied = false;
    stats_window_after_command();
}

// A real for a field that must read back as exactly this double: the shortest "%.*g"
// that strtod turns back into it.
void dialog_set_exact(HWND dialog, int id, double value) {
    for (int digits = 6; digits <= 17; ++digits) {
        snprintf(shell_text, kShellTextSize, "%.*g", digits, value);
        if (strtod(shell_text, nullptr) == value) break;
    }
    SetDlgItemTextA(dialog, id, shell_text);
}

// The Schedule dialog's owner (the Parameters dialog) and the step count it last used.
HWND g_schedule_owner = nullptr;
int32_t g_schedule_steps = 10000;

// The Parameters dialog's initial rate and radius, limited as its OK would limit them.
TrainingParameters schedule_start() {
    TrainingParameters params = app.params;
    params.learning_rate = dialog_get_real(g_schedule_owner, IDC_LEARNING_RATE);
    params.learning_rate_decay = dialog_get_real(g_schedule_owner, IDC_LEARNING_RATE_DECAY);
    params.radius = dialog_get_real(g_schedule_owner, IDC_RADIUS);
    params.radius_decay = dialog_get_real(g_schedule_owner, IDC_RADIUS_DECAY);
    params_limit(&params);
    return params;
}

// Opens with the values the Parameters dialog's schedule gives at the last step count.
void schedule_init(HWND dialog) {
    const TrainingParameters p = schedule_start();
    dialog_set_real(dialog, IDC_FINAL_RATE,
                    schedule_value(p.learning_rate, p.learning_rate_decay, g_schedule_steps));
    dialog_set_real(dialog, IDC_FINAL_RADIUS,
                    schedule_value(p.radius, p.radius_decay, g_schedule_steps));
    SetDlgItemInt(dialog, IDC_SCHEDULE_STEPS, static_cast<UINT>(g_schedule_steps), FALSE);
    combo_add_string(dialog, IDC_DECAY_KIND, IDS_DECAY_FACTOR);
    combo_add_string(dialog, IDC_DECAY_KIND, IDS_DECAY_POWER);
    SendDlgItemMessageA(dialog, IDC_DECAY_KIND, CB_SETCURSEL, p.learning_rate_decay > 0 ? 0 : 1,
                        0);
}

// Works out both decays; false (with a message) when either final value cannot be reached.
// Otherwise fills them into the Parameters dialog and applies the schedule at once, so the
// Statistics window shows it; Cancel there puts the old one back.
bool schedule_accept(HWND dialog) {
    TrainingParameters p = schedule_start();
    const double final_rate = dialog_get_real(dialog, IDC_FINAL_RATE);
    const double final_radius = dialog_get_real(dialog, IDC_FINAL_RADIUS);
    int32_t steps = dialog_get_count(dialog, IDC_SCHEDULE_STEPS);
    if (steps < 1) steps = 1;
    const bool factor = combo_selection(dialog, IDC_DECAY_KIND) == 0;
    double rate_decay = 0, radius_decay = 0;
    if (!schedule_decay_for(p.learning_rate, final_rate, steps, factor, &rate_decay) ||
        !schedule_decay_for(p.radius, final_radius, steps, factor, &radius_decay)) {
        show_message(dialog, IDS_SCHEDULE_UNREACHABLE);
        return false;
    }
    g_schedule_steps = steps;
    dialog_set_exact(g_schedule_owner, IDC_LEARNING_RATE_DECAY, rate_decay);
    dialog_set_exact(g_schedule_owner, IDC_RADIUS_DECAY, radius_decay);
    TrainingParameters &params = app.params;
    params.learning_rate = p.learning_rate;
    params.learning_rate_decay = rate_decay;
    params.radius = p.radius;
    params.radius_decay = radius_decay;
    g_schedule_applied = true;
    stats_window_after_command();
    return true;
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

// The settings dialogs differ only in how they fill and read their controls: OK reads and
// ends with 0 (unless the values are refused: then the dialog stays open), Cancel (Esc) and
// closing end with -1 and change nothing (`cancel`, when there is one, undoes what the
// dialog applied on the way).
static INT_PTR settings_dialog_message(HWND dialog, UINT message, WPARAM wparam,
                                       void (*init)(HWND), bool (*accept)(HWND),
                                       void (*cancel)() = nullptr) {
    switch (message) {
    case WM_INITDIALOG:
        init(dialog);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            if (accept(dialog)) EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            if (cancel) cancel();
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        if (cancel) cancel();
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
    if (message == WM_INITDIALOG) {
        g_params_at_open = app.params;
        g_schedule_applied = false;
    }
    if (message == WM_COMMAND && LOWORD(wparam) == IDC_SCHEDULE) {
        g_schedule_owner = dialog;
        DialogBoxParamA(shell_instance, MAKEINTRESOURCEA(IDD_SCHEDULE), dialog,
                        schedule_dialog_proc, 0);
        return TRUE;
    }
    return settings_dialog_message(dialog, message, wparam, parameters_init, parameters_accept,
                                   parameters_cancel);
}

INT_PTR CALLBACK schedule_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    return settings_dialog_message(dialog, message, wparam, schedule_init, schedule_accept);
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
