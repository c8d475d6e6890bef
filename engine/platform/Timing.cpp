// Microsecond clock on CLOCK_MONOTONIC and the timer-plus-nap sleep.
#include "engine/platform/Timing.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;

bool SystemQueryFrequency(uint64_t* frequency) {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0) return false;
    *frequency = kNanosecondsPerSecond;  // the counter is read in nanoseconds
    return true;
}

uint64_t SystemReadCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * kNanosecondsPerSecond + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t SystemReadTickMilliseconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// An absolute deadline: a signal that interrupts the wait does not move it.
void SystemWaitUntilCounter(uint64_t counter) {
    const timespec due{static_cast<time_t>(counter / kNanosecondsPerSecond),
                       static_cast<long>(counter % kNanosecondsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {}
}

constexpr TimingClockSource kSystemClock{SystemQueryFrequency, SystemReadCounter, SystemReadTickMilliseconds,
                                         SystemWaitUntilCounter};

void SystemCoarseSleep(int64_t milliseconds) {
    // An absolute deadline, so a signal that interrupts the wait does not stretch it.
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    due.tv_sec += static_cast<time_t>(milliseconds / 1000);
    due.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (due.tv_nsec >= 1000000000L) {
        due.tv_nsec -= 1000000000L;
        ++due.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {}
}

void NoMessagePump() {}

// Written by Timing_Init before other threads start; read-only afterwards.
TimingClockSource g_clock = kSystemClock;
uint64_t g_frequency = 0;   // 0: no counter, the millisecond tick is used
uint64_t g_startCount = 0;

std::atomic<int32_t> g_sleepMargin{kTimingDefaultSleepMargin};
std::atomic<TimingCoarseSleeper> g_coarseSleeper{SystemCoarseSleep};
std::atomic<TimingMessagePump> g_messagePump{NoMessagePump};

}  // namespace

void Timing_Init() {
    uint64_t frequency = 0;
    if (g_clock.queryFrequency(&frequency) && frequency != 0) {
        g_frequency = frequency;
        g_startCount = g_clock.readCounter();
    } else {
        g_frequency = 0;
        g_startCount = g_clock.readTickMilliseconds() * 1000u;
    }
}

uint64_t Timing_Time() {
    if (g_frequency == 0) return g_clock.readTickMilliseconds() * 1000u - g_startCount;
    // Multiply before dividing for precision; 128 bits keep the product from
    // wrapping (a nanosecond counter would wrap 64 bits after about five hours).
    const uint64_t elapsed = g_clock.readCounter() - g_startCount;
    return static_cast<uint64_t>(static_cast<unsigned __int128>(elapsed) * 1000000u / g_frequency);
}

uint64_t Timing_StartCount() { return g_startCount; }

uint64_t Timing_CounterAt(uint64_t time) {
    // Rounded up: Timing_Time truncates, so the counter a tick earlier reads less.
    const unsigned __int128 ticks = (static_cast<unsigned __int128>(time) * g_frequency + 999999u) / 1000000u;
    return g_startCount + static_cast<uint64_t>(ticks);
}

namespace {

bool CanNap() { return g_frequency != 0 && g_clock.waitUntilCounter != nullptr; }

}  // namespace

uint64_t Timing_SleepImpl(int64_t microseconds) {
    if (microseconds <= 0) return 0;
    if (microseconds > kTimingMaxSleepMicroseconds) microseconds = kTimingMaxSleepMicroseconds;

    const uint64_t start = Timing_Time();

    // The margin is unsigned: a negative one stored is a margin longer than any sleep.
    const int64_t margin = static_cast<uint32_t>(g_sleepMargin.load(std::memory_order_relaxed));
    const int64_t coarseMs = (microseconds - margin * 1000) / 1000;  // truncates toward zero
    if (coarseMs > 0) g_coarseSleeper.load(std::memory_order_relaxed)(coarseMs);

    // The last margin milliseconds run the pump for a responsive window. They
    // are napped rather than spun, so an idle frame costs no processor time:
    // in one wait when there is no pump, else in waits of about a millisecond
    // between pumps. Only the final few hundred microseconds are spun, for a
    // precise wake-up.
    const uint64_t end = start + static_cast<uint64_t>(microseconds);
    const TimingMessagePump pump = g_messagePump.load(std::memory_order_relaxed);
    const bool pumping = pump != NoMessagePump;
    const bool canNap = CanNap();
    uint64_t now;
    for (;;) {
        pump();
        now = Timing_Time();
        if (now < start || now >= end) break;  // done, or the clock went back
        if (canNap && end - now > kTimingFinalSpinMicroseconds) {
            uint64_t wake = end - kTimingFinalSpinMicroseconds;
            if (pumping && wake - now > kTimingPumpIntervalMicroseconds) wake = now + kTimingPumpIntervalMicroseconds;
            g_clock.waitUntilCounter(Timing_CounterAt(wake));
        }
    }
    return now;
}

uint64_t Timing_SleepMicroseconds(int64_t microseconds) { return Timing_SleepImpl(microseconds); }

int32_t Timing_GetSleepMargin() { return g_sleepMargin.load(std::memory_order_relaxed); }
void Timing_SetSleepMargin(int32_t milliseconds) { g_sleepMargin.store(milliseconds, std::memory_order_relaxed); }

void Timing_SetMessagePump(TimingMessagePump pump) {
    g_messagePump.store(pump ? pump : NoMessagePump, std::memory_order_relaxed);
}

void Timing_SetClockSource(const TimingClockSource* source) { g_clock = source ? *source : kSystemClock; }

void Timing_SetCoarseSleeper(TimingCoarseSleeper sleeper) {
    g_coarseSleeper.store(sleeper ? sleeper : SystemCoarseSleep, std::memory_order_relaxed);
}
