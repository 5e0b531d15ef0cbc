// Monitors: which screen a window is on and the screen's work area, from the backend's
// screens. A handle is a record per screen index, made on first use and kept for the run,
// so a handle the program holds never dangles.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/backend.h"
#include "platform/win32.h"

struct MonitorRecord {
    int index;
};

namespace {

std::vector<std::unique_ptr<MonitorRecord>> &monitors() {
    static std::vector<std::unique_ptr<MonitorRecord>> records;
    return records;
}

HMONITOR monitor_of_index(int index) {
    for (const std::unique_ptr<MonitorRecord> &m : monitors())
        if (m->index == index) return m.get();
    std::unique_ptr<MonitorRecord> record(new (std::nothrow) MonitorRecord{index});
    if (!record) return nullptr;
    monitors().push_back(std::move(record));
    return monitors().back().get();
}

bool known(HMONITOR monitor) {
    for (const std::unique_ptr<MonitorRecord> &m : monitors())
        if (m.get() == monitor) return true;
    return false;
}

}  // namespace

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
    // Every window is on some screen here, so the flags' choices for a window on none
    // (none, the primary, the nearest) all come down to the nearest screen.
    (void)flags;
    RECT frame;
    if (!GetWindowRect(window, &frame)) return monitor_of_index(0);
    return monitor_of_index(
        backend_screen_at((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
}

BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
    if (!monitor || !info || !known(monitor) || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    RECT area, work;
    if (!backend_screen(monitor->index, &area, &work)) return FALSE;
    info->rcMonitor = area;
    info->rcWork = work;
    info->dwFlags = monitor->index == 0 ? 1u : 0u;  // MONITORINFOF_PRIMARY
    return TRUE;
}
