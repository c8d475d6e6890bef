// The engine's microsecond clock and its precise sleep: a coarse timer wait
// followed by a short spin that keeps the message pump running.
#pragma once

#include <cstdint>

// Where the clock reads its time. A counter with a frequency, or, when the
// system reports no counter, a millisecond tick. Tests install their own.
struct TimingClockSource {
    bool (*queryFrequency)(uint64_t* frequency);  // false when there is no counter
    uint64_t (*readCounter)();
    uint64_t (*readTickMilliseconds)();
};

// The coarse wait: blocks the calling thread for about this many milliseconds (> 0).
using TimingCoarseSleeper = void (*)(int64_t milliseconds);
// The message pump run while spinning.
using TimingMessagePump = void (*)();

// Starts the clock at 0. Running it again (a restart) starts it again at 0.
void Timing_Init();
// Microseconds since Timing_Init. Safe from any thread.
uint64_t Timing_Time();
// The raw counter value Timing_Init read (the millisecond tick times 1000
// when there is no counter); mixed into clock seeds.
uint64_t Timing_StartCount();

// Sleeps d microseconds (at most 3 seconds) and returns the clock at the end,
// or 0 when d <= 0.
uint64_t Timing_SleepImpl(int64_t microseconds);
uint64_t Timing_SleepMicroseconds(int64_t microseconds);

// Milliseconds spent spinning at the end of every sleep (default 10).
int32_t Timing_GetSleepMargin();
void Timing_SetSleepMargin(int32_t milliseconds);

// Until the runner installs its pump the spin pumps nothing. Null restores that.
void Timing_SetMessagePump(TimingMessagePump pump);

// Test seams. Null restores the system's clock (CLOCK_MONOTONIC) or sleeper
// (clock_nanosleep). Change the clock source only before other threads read
// the clock, then run Timing_Init.
void Timing_SetClockSource(const TimingClockSource* source);
void Timing_SetCoarseSleeper(TimingCoarseSleeper sleeper);

inline constexpr int32_t kTimingDefaultSleepMargin = 10;
inline constexpr int64_t kTimingMaxSleepMicroseconds = 3000000;
