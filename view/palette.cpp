// A small open-addressed table from colour to GDI object. A redraw looks a colour up per
// line it draws, so the lookup is a multiply, a mask and a compare or two; the objects
// themselves are made once, the first time a colour is asked for.
#include "view/palette.h"

#include <cstdint>

namespace {

// Far more than the program's ramps use (a few hundred colours), so probes stay short.
constexpr uint32_t kSlots = 2048;
constexpr uint32_t kMaxUsed = kSlots / 2;

struct Slot {
    COLORREF colour;
    HGDIOBJ object;  // none: the slot is free
};

struct Table {
    Slot slots[kSlots];
    uint32_t used;
};

Table pens{};
Table brushes{};

HGDIOBJ table_find(Table &t, COLORREF colour, bool pen) {
    uint32_t i = (uint32_t(colour) * 2654435761u) >> 21;  // top 11 bits: 0 .. kSlots - 1
    for (;; i = (i + 1) & (kSlots - 1)) {
        Slot &s = t.slots[i];
        if (s.object && s.colour == colour) return s.object;
        if (s.object) continue;
        if (t.used >= kMaxUsed) return nullptr;
        HGDIOBJ made = pen ? HGDIOBJ(CreatePen(PS_SOLID, 1, colour))
                           : HGDIOBJ(CreateSolidBrush(colour));
        if (!made) return nullptr;
        s.colour = colour;
        s.object = made;
        ++t.used;
        return made;
    }
}

void table_release(Table &t) {
    for (Slot &s : t.slots) {
        if (s.object) DeleteObject(s.object);
        s = Slot{0, nullptr};
    }
    t.used = 0;
}

}  // namespace

HPEN palette_pen(COLORREF colour) {
    HGDIOBJ pen = table_find(pens, colour, true);
    return pen ? HPEN(pen) : HPEN(GetStockObject(BLACK_PEN));
}

HBRUSH palette_brush(COLORREF colour) {
    HGDIOBJ brush = table_find(brushes, colour, false);
    return brush ? HBRUSH(brush) : HBRUSH(GetStockObject(WHITE_BRUSH));
}

void palette_release() {
    table_release(pens);
    table_release(brushes);
}
