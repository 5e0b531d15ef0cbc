#include "core/seed.h"

bool seed_parse(const char *text, uint32_t *seed) {
    if (text == nullptr) return false;
    const char *p = text;
    while (*p == ' ' || *p == '\t') ++p;
    uint64_t value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        value = value * 10 + uint64_t(*p - '0');
        // Checked at every digit, so a long run of digits cannot wrap round.
        if (value > kSeedMax) return false;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (digits == 0 || *p != '\0') return false;
    *seed = static_cast<uint32_t>(value);
    return true;
}
