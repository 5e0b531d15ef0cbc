// The program's entry point as the layer's main() calls it: the whole run from start-up to
// the exit code, and a start-up that cannot make its window.

#include <gtest/gtest.h>

#include "core/state.h"
#include "platform/headless/headless.h"
#include "platform/win32.h"
#include "resources/resource.h"
#include "view/render.h"

namespace {

class WinMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        app_reset();
    }
    void TearDown() override {
        headless_reset();
        app_reset();
    }
};

LRESULT CALLBACK other_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

TEST_F(WinMainTest, RunsUntilQuitAndEndsWithExitCodeZero) {
    int idle = 0;
    headless_set_idle_handler([&] {
        ++idle;
        if (idle == 1) return headless_choose_menu(view.window, IDM_START_TRAINING);
        if (app.steps >= 3) return headless_choose_menu(view.window, IDM_QUIT);
        return false;
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
    EXPECT_EQ(app.steps, 3);
    // Everything the run made is released: no map, no camera.
    EXPECT_EQ(app.grid, nullptr);
    EXPECT_EQ(view.camera, nullptr);
}

TEST_F(WinMainTest, AClassThatCannotBeRegisteredEndsWithAFailureCode) {
    WNDCLASSA taken = {};
    taken.lpfnWndProc = other_proc;
    taken.lpszClassName = "VankClass";
    ASSERT_NE(RegisterClassA(&taken), 0);
    EXPECT_NE(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
    EXPECT_EQ(view.window, nullptr);
    EXPECT_EQ(view.camera, nullptr);
}

TEST_F(WinMainTest, ALoopThatCannotGetMessagesIsNotASuccess) {
    // With nothing to do and no timer, the headless GetMessageA fails instead of waiting
    // for ever.
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 1);
}
