// The main window as WinMain starts it, on the headless backend, for the shell's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/grid.h"
#include "core/state.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "view/render.h"

// Runs the program's own loop (accelerators included) over everything that is ready now,
// without moving the clock.
inline void run_loop() {
    bool idle = false;
    headless_set_idle_handler([&idle] {
        if (!idle) PostMessageA(nullptr, WM_NULL, 0, 0);
        idle = true;
        return true;
    });
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (idle && message.hwnd == nullptr && message.message == WM_NULL) break;
        main_window_handle_message(&message);
    }
    headless_set_idle_handler(nullptr);
}

// Whether the main menu's item `id` has its check mark.
inline bool menu_item_checked(UINT id) {
    for (const HeadlessMenuItem &item : headless_menu_items(GetMenu(view.window)))
        if (item.id == id) return item.checked;
    ADD_FAILURE() << "no menu item " << id;
    return false;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        app_reset();
        ASSERT_EQ(main_window_start(nullptr, nullptr, SW_SHOW), 0);
        headless_pump();  // the first paint, which also gives the drags their scale
    }

    void TearDown() override {
        main_window_finish();
        headless_reset();
        app_reset();
        file_calls_set(nullptr);
        grid_set_allocator(nullptr);
    }

    // A menu command as the menu sends it, handled at once.
    static void command(UINT id) { SendMessageA(view.window, WM_COMMAND, id, 0); }

    // The message boxes shown since the last call, as "caption|text" lines.
    static std::string take_messages() {
        std::string all;
        for (const HeadlessMessageBox &box : headless_message_boxes())
            all += box.caption + "|" + box.text + "\n";
        headless_clear_message_boxes();
        return all;
    }
};
