// The Statistics window's axes: where steps fall on the log axis, the round tops of the
// value axes, the step labels.
#include <gtest/gtest.h>

#include <string>

#include "view/stats_render.h"

// Exact powers stay put while anything above moves up a decade: 10 ends at 10, but 11 at 100.
// Steps 0 and 1 still get a full decade, ending at 10.
TEST(StatsAxes, StepAxesEndAtThePowerOfTenAtOrAboveTheLastStep) {
    const struct {
        double steps, end;
    } cases[] = {{0, 10}, {1, 10}, {10, 10}, {11, 100}, {999, 1000}, {1000, 1000},
                 {12345, 100000}, {2147483647.0, 1e10}};
    for (const auto &c : cases) EXPECT_EQ(stats_step_axis_end(c.steps), c.end) << c.steps;
}

TEST(StatsAxes, StepsFallOnALogAxisFromStepOne) {
    const RECT plot = {100, 0, 401, 50};  // x from 100 to 400
    // The right edge is exclusive, so 300 pixels separate the first and last columns. With end
    // 1000 each of three decades takes 100 pixels, putting step 10 at 200; with end 100 each takes
    // 150, putting it at 250. Step 0 and steps past the end are held at the edges.
    const struct {
        double end, step;
        int x;
    } cases[] = {{1000, 0, 100},    {1000, 1, 100},    {1000, 10, 200}, {1000, 100, 300},
                 {1000, 1000, 400}, {1000, 5000, 400}, {100, 10, 250},  {10, 3.16227766, 250}};
    for (const auto &c : cases) EXPECT_EQ(stats_step_x(plot, c.end, c.step), c.x) << c.step;
}

TEST(StatsAxes, ValueAxesTopOutAtRoundNumbers) {
    const struct {
        double value, top;
    } cases[] = {{0.6, 1},     {1, 1},        {1.2, 2},   {2.2, 2.5}, {3, 5},
                 {0.0123, 0.02}, {0.25, 0.25}, {7, 10},    {0, 1},     {-3, 1}};
    // Tolerates a few units of rounding, since tops such as 0.02 have no exact binary form.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(stats_value_axis_top(c.value), c.top) << c.value;
}

TEST(StatsAxes, StepLabelsUseThousandsSuffixes) {
    const struct {
        double step;
        const char *label;
    } cases[] = {{1, "1"},     {100, "100"}, {1000, "1k"}, {100000, "100k"},
                 {1e6, "1M"},  {1e9, "1G"},  {1e10, "10G"}};
    for (const auto &c : cases) {
        char text[16];
        // `text` must remain an array here: sizeof on a pointer would pass the pointer's size as
        // the capacity.
        stats_step_label(c.step, text, sizeof text);
        EXPECT_STREQ(text, c.label);
    }
}
