// Settings > Presets: the menu offers exactly the presets of the table, in its order and with
// its step counts; choosing one sets every setting at once and treats the map as the
// Grid/Shape dialog does; while training the items are greyed and a stray command is refused.

#include <string>

#include "core/presets.h"
#include "tests/shell/shell_fixture.h"

namespace {

// "5,000" for 5000: the step counts as the menu writes them.
std::string with_thousands(int32_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string without_mnemonic(const std::string &text) {
    std::string out;
    for (char c : text)
        if (c != '&') out += c;
    return out;
}

// The items of the Presets popup in display order.
std::vector<HeadlessMenuItem> preset_items() {
    std::vector<HeadlessMenuItem> items;
    bool inside = false;
    for (const HeadlessMenuItem &item : headless_menu_items(GetMenu(view.window))) {
        if (item.popup) {
            inside = item.text == "P&resets";
            continue;
        }
        if (inside) items.push_back(item);
    }
    return items;
}

bool same_settings(const TrainingParameters &a, const TrainingParameters &b) {
    return a.shape == b.shape && a.width == b.width && a.height == b.height &&
           a.weight_range == b.weight_range && a.learning_rate == b.learning_rate &&
           a.learning_rate_decay == b.learning_rate_decay && a.neighborhood == b.neighborhood &&
           a.radius == b.radius && a.radius_decay == b.radius_decay &&
           a.patterns_per_redraw == b.patterns_per_redraw && a.delay == b.delay;
}

}  // namespace

TEST_F(ShellTest, ThePresetsMenuListsTheTableWithItsStepCounts) {
    const std::vector<HeadlessMenuItem> items = preset_items();
    // The regions' presets, a separator, then the data sets'.
    ASSERT_EQ(int32_t(items.size()), kPresetCount + 1 + kDataPresetCount);
    ASSERT_LE(IDM_PRESET_FIRST + kPresetCount - 1, IDM_PRESET_LAST);
    ASSERT_LE(IDM_DATA_PRESET_FIRST + kDataPresetCount - 1, IDM_DATA_PRESET_LAST);
    EXPECT_EQ(items[kPresetCount].id, 0u);
    std::string mnemonics;
    for (int32_t i = 0; i < kPresetCount + kDataPresetCount; ++i) {
        const bool data = i >= kPresetCount;
        const TrainingPreset &preset = data ? kDataPresets[i - kPresetCount] : kPresets[i];
        const HeadlessMenuItem &item = items[data ? i + 1 : i];
        SCOPED_TRACE(preset.key);
        EXPECT_EQ(item.id, data ? UINT(IDM_DATA_PRESET_FIRST + i - kPresetCount)
                                : UINT(IDM_PRESET_FIRST + i));
        EXPECT_EQ(without_mnemonic(item.text),
                  std::string(preset.title) + " (" + with_thousands(preset.steps) + " steps)");
        const size_t amp = item.text.find('&');
        ASSERT_NE(amp, std::string::npos) << "every item has a mnemonic";
        const char key = char(tolower((unsigned char)item.text[amp + 1]));
        EXPECT_EQ(mnemonics.find(key), std::string::npos) << "mnemonic '" << key << "' twice";
        mnemonics += key;
    }
}

struct PresetMapCase {
    const char *what;
    int32_t map_width, map_height;  // 0: no map
    bool kept;
};

TEST_F(ShellTest, ChoosingAPresetSetsEverySettingAndDiscardsAMapThatNoLongerFits) {
    const PresetMapCase cases[] = {
        {"no map", 0, 0, false},
        {"a map of the preset's size stays", 20, 20, true},
        {"a map of another size goes", 10, 10, false},
    };
    const int32_t sphere = 1;
    ASSERT_STREQ(kPresets[sphere].key, "sphere");
    for (const PresetMapCase &c : cases) {
        SCOPED_TRACE(c.what);
        app_set_grid(nullptr);
        app.params = params_default();
        if (c.map_width != 0) {
            app.params.width = c.map_width;
            app.params.height = c.map_height;
            command(IDM_INITIALIZE);
            ASSERT_NE(app.grid, nullptr);
        }
        const MapGrid *before = app.grid;
        headless_pump();
        command(IDM_PRESET_FIRST + sphere);
        // The new shape and size show at the next paint.
        EXPECT_TRUE(headless_paint_pending(view.window));
        EXPECT_TRUE(same_settings(app.params, kPresets[sphere].params));
        EXPECT_EQ(app.grid, c.kept ? before : nullptr);
        EXPECT_EQ(app.training, 0) << "the user starts training as before";
        EXPECT_EQ(headless_timer_interval(view.window, 1), -1);
    }
    EXPECT_EQ(take_messages(), "");
}

TEST_F(ShellTest, PresetsAreRefusedWhileTraining) {
    command(IDM_START_TRAINING);
    ASSERT_EQ(app.training, 1);
    for (int32_t i = 0; i < kPresetCount; ++i)
        EXPECT_FALSE(headless_choose_menu(view.window, IDM_PRESET_FIRST + i)) << i;
    const TrainingParameters before = app.params;
    const MapGrid *grid = app.grid;
    command(IDM_PRESET_FIRST + 4);  // a command already on its way when training started
    EXPECT_TRUE(same_settings(app.params, before));
    EXPECT_EQ(app.grid, grid);

    command(IDM_STOP_TRAINING);
    for (const HeadlessMenuItem &item : preset_items()) EXPECT_FALSE(item.grayed) << item.text;
    ASSERT_TRUE(headless_choose_menu(view.window, IDM_PRESET_FIRST + 4));
    headless_pump();
    EXPECT_TRUE(same_settings(app.params, kPresets[4].params));
    EXPECT_EQ(app.grid, nullptr);
}

namespace {

// Runs the training timer until training stops by itself, for at most `batches` batches.
void train_until_stopped(int batches) {
    for (int i = 0; i < batches && app.training != 0; ++i) {
        headless_advance_clock(10);
        headless_pump();
    }
}

bool menu_offers_start() {
    for (const HeadlessMenuItem &item : headless_menu_items(GetMenu(view.window)))
        if (item.id == IDM_START_TRAINING) return true;
    return false;
}

}  // namespace

// A preset's training stops by itself at the preset's step count, as vank-train --preset
// does: the last batch is cut short to land on it, whatever the batch size; Start Training
// then goes on. The count holds for the preset's settings after Initialize too, and a
// stopped run started again still stops there.
TEST_F(ShellTest, APresetsTrainingStopsAtItsStepCount) {
    const TrainingPreset &quick = kPresets[0];
    ASSERT_STREQ(quick.key, "quick");
    command(IDM_PRESET_FIRST + 0);
    app.params.patterns_per_redraw = 300;  // as the Parameters dialog would set it
    ASSERT_NE(quick.steps % 300, 0);

    command(IDM_START_TRAINING);
    headless_advance_clock(10);
    headless_pump();
    command(IDM_STOP_TRAINING);
    EXPECT_EQ(app.steps, 600);
    command(IDM_START_TRAINING);
    train_until_stopped(100);
    EXPECT_EQ(app.training, 0);
    EXPECT_EQ(app.steps, quick.steps);
    EXPECT_EQ(app.params.patterns_per_redraw, 300) << "the batch size the settings show";
    EXPECT_EQ(headless_timer_interval(view.window, 1), -1);
    EXPECT_TRUE(menu_offers_start());
    EXPECT_NE(headless_window_title(view.window).find("5000"), std::string::npos)
        << headless_window_title(view.window);

    // Going on: no limit for a run that starts at or past it.
    command(IDM_START_TRAINING);
    train_until_stopped(3);
    EXPECT_EQ(app.training, 1);
    EXPECT_EQ(app.steps, quick.steps + 4 * 300);

    // Initialize restarts the count: the preset's run stops at its count again.
    command(IDM_STOP_TRAINING);
    command(IDM_INITIALIZE);
    command(IDM_START_TRAINING);
    train_until_stopped(100);
    EXPECT_EQ(app.training, 0);
    EXPECT_EQ(app.steps, quick.steps);
    EXPECT_EQ(take_messages(), "");
}

// Settings of the user's own have no limit: a region or size of another than the preset's
// drops it, as does a loaded map (tested with the file commands' chooser elsewhere).
TEST_F(ShellTest, TrainingWithoutAPresetHasNoLimit) {
    command(IDM_PRESET_FIRST + 0);
    app.params.patterns_per_redraw = 1000;
    headless_set_dialog_handler([](HWND dialog, int) {
        SetDlgItemInt(dialog, IDC_WIDTH, 11, FALSE);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    command(IDM_GRID_SHAPE);
    headless_set_dialog_handler(nullptr);
    ASSERT_EQ(app.params.width, 11);
    command(IDM_START_TRAINING);
    train_until_stopped(6);
    EXPECT_EQ(app.training, 1);
    EXPECT_EQ(app.steps, 7000);
    command(IDM_STOP_TRAINING);
}
