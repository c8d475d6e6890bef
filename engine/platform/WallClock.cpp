// The calendar clock and its test seam.
#include "engine/platform/WallClock.h"

#include <ctime>

namespace {

int64_t SystemNow() { return static_cast<int64_t>(std::time(nullptr)); }

WallClockSource g_source = SystemNow;

}  // namespace

int64_t WallClock_Now() { return g_source(); }

// Reads the same clock source as WallClock_Now, so a source installed by a test also decides this
// breakdown.
bool WallClock_NowInZone(std::tm& out) {
    const std::time_t now = static_cast<std::time_t>(WallClock_Now());
    return (Date_ZoneIsLocal() ? localtime_r(&now, &out) : gmtime_r(&now, &out)) != nullptr;
}

// Takes effect from the next read; a null never reaches g_source, so WallClock_Now calls it
// unchecked.
void WallClock_SetSource(WallClockSource source) { g_source = source ? source : SystemNow; }
