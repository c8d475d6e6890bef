// The calendar clock: seconds since 1970-01-01 00:00 UTC from the system, or
// from a source a test installs, and the one process-wide time-zone setting
// that the date built-ins and the current_* variables read the clock in.
#pragma once

#include <cstdint>
#include <ctime>

// The date time-zone setting: 1 local time (the default), 0 UTC.
inline int32_t g_DateTimeZone = 1;
inline bool Date_ZoneIsLocal() { return g_DateTimeZone == 1; }

// Now, in whole seconds.
int64_t WallClock_Now();
// Now, broken down in the time-zone setting's zone (local or UTC); false
// when the system could not break it down.
bool WallClock_NowInZone(std::tm& out);
// Where WallClock_Now reads the time; null restores the system's clock.
using WallClockSource = int64_t (*)();
void WallClock_SetSource(WallClockSource source);
