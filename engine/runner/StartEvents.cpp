// The clock seed of the engine's generator and the audio status event of the game's start.
#include "engine/runner/StartEvents.h"

#include <ctime>

#include "engine/function/DsMap.h"
#include "engine/function/RandomSeed.h"
#include "engine/system/AsyncEvents.h"

uint32_t Runner_ClockSeed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t micros = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
    return static_cast<uint32_t>(micros);
}

void Runner_SeedRandomFromClock() { Random_SetSeed(Runner_ClockSeed()); }

void Runner_PostAudioSystemStatus() {
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0, "audio_system_status", "status", 0.0, "available");
    if (map < 0) return;
    Async_PostMapEvent(map, kAsyncEventSystem);
}
