// Seeds as people type them: every text either gives exactly one seed or is refused with
// the previous value left alone.
#include <gtest/gtest.h>

#include <vector>

#include "core/seed.h"

namespace {

TEST(SeedParse, TakesDecimalSeedsOfTheWholeRangeAndNothingElse) {
    struct Case {
        const char *text;
        bool ok;
        uint32_t seed;
    };
    const std::vector<Case> cases = {
        {"0", true, 0},
        {"7", true, 7},
        {"4294967295", true, 4294967295u},
        {"  42\t", true, 42},
        {"0000000000000000123", true, 123},  // leading zeros are still decimal
        {"4294967296", false, 0},
        {"99999999999999999999999", false, 0},  // would wrap round in 64 bits
        {"", false, 0},
        {"   ", false, 0},
        {"-1", false, 0},
        {"+5", false, 0},
        {"0x10", false, 0},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"3.0", false, 0},
    };
    for (const Case &c : cases) {
        uint32_t seed = 55555;
        EXPECT_EQ(seed_parse(c.text, &seed), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(seed, c.ok ? c.seed : 55555u) << '"' << c.text << '"';
    }
    uint32_t seed = 1;
    EXPECT_FALSE(seed_parse(nullptr, &seed));
}

}  // namespace
