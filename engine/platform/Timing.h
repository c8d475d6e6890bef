// The engine's microsecond clock and its precise sleep: a coarse timer wait,
// then the sleep margin napped in short waits that keep the message pump
// running, and a short final spin for a precise wake-up.
#pragma once

#include <cstdint>

// Where the clock reads its time. A counter with a frequency, or, when the
// system reports no counter, a millisecond tick. Tests install their own.
struct TimingClockSource {
    bool (*queryFrequency)(uint64_t* frequency);  // false when there is no counter
    uint64_t (*readCounter)();
    uint64_t (*readTickMilliseconds)();
    // Blocks until the counter reaches the value (or a little later). A
    // source without it, or a clock without a counter, spins its margins.
    void (*waitUntilCounter)(uint64_t counter) = nullptr;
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

// The first counter value at which Timing_Time reads at least this many
// microseconds: where a wait on the counter must end. Needs a counter.
uint64_t Timing_CounterAt(uint64_t time);

// Sleeps d microseconds (at most 3 seconds) and returns the clock at the end,
// or 0 when d <= 0.
uint64_t Timing_SleepImpl(int64_t microseconds);
uint64_t Timing_SleepMicroseconds(int64_t microseconds);

// Milliseconds at the end of every sleep spent pumping messages (default 10).
int32_t Timing_GetSleepMargin();
void Timing_SetSleepMargin(int32_t milliseconds);

// Until the runner installs its pump the margin pumps nothing, and then it
// is napped in one wait. Null restores that.
void Timing_SetMessagePump(TimingMessagePump pump);

// Test seams. Null restores the system's clock (CLOCK_MONOTONIC) or sleeper
// (clock_nanosleep). Change the clock source only before other threads read
// the clock, then run Timing_Init.
void Timing_SetClockSource(const TimingClockSource* source);
void Timing_SetCoarseSleeper(TimingCoarseSleeper sleeper);

inline constexpr int32_t kTimingDefaultSleepMargin = 10;
inline constexpr int64_t kTimingMaxSleepMicroseconds = 3000000;
// The margin is napped in waits of at most this long while a pump runs, so
// messages are still served about once a millisecond.
inline constexpr uint64_t kTimingPumpIntervalMicroseconds = 1000;
// The last part of a sleep is spun: a timed wait wakes up to a couple of
// hundred microseconds late.
inline constexpr uint64_t kTimingFinalSpinMicroseconds = 200;
