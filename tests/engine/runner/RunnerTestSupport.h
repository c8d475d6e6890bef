// Shared by the runner's start-up tests: a microsecond clock that moves only
// when the test moves it (or by a fixed step on every reading), and captures
// of the debug and normal consoles.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/code/Console.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Timing.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace runnertest {

// Microseconds; every reading adds `step`.
inline uint64_t g_now = 0;
inline uint64_t g_step = 0;

inline bool ClockFrequency(uint64_t* frequency) {
    *frequency = 1000000;
    return true;
}
inline uint64_t ClockCounter() {
    const uint64_t now = g_now;
    g_now += g_step;
    return now;
}
inline uint64_t ClockTick() { return g_now / 1000; }
inline const TimingClockSource kClock{ClockFrequency, ClockCounter, ClockTick};
inline void NoSleep(int64_t milliseconds) { g_now += static_cast<uint64_t>(milliseconds) * 1000; }

// Installs the fake clock at 0 (Timing_Init reads it once).
inline void UseFakeClock(uint64_t step = 0) {
    g_now = 0;
    g_step = 0;
    Timing_SetClockSource(&kClock);
    Timing_SetCoarseSleeper(NoSleep);
    Timing_Init();
    g_step = step;
}
inline void UseSystemClock() {
    Timing_SetClockSource(nullptr);
    Timing_SetCoarseSleeper(nullptr);
    Timing_Init();
}

using consoletest::CaptureConsole;

// Captures the debug console (and the engine's debug output hook) and the normal console.
class ConsoleCapture {
public:
    ConsoleCapture() {
        s_self = this;
        previousDebug_ = Console_SetDebug(&debug);
        previousOutput_ = Console_SetOutput(&output);
        previousHook_ = DebugOutput_SetHook([](const char* text) { s_self->debug.text += text; });
    }
    ~ConsoleCapture() {
        DebugOutput_SetHook(previousHook_);
        Console_SetOutput(previousOutput_);
        Console_SetDebug(previousDebug_);
        s_self = nullptr;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    CaptureConsole debug;
    CaptureConsole output;

private:
    static inline ConsoleCapture* s_self = nullptr;
    tagIConsole* previousDebug_;
    tagIConsole* previousOutput_;
    DebugOutputHook previousHook_;
};

}  // namespace runnertest
