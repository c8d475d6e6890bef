// Frames of a room with 10,000 instances whose Step and Draw events do
// nothing, run headless; the figure is nanoseconds per instance per frame.
#include <benchmark/benchmark.h>

#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/datafile/ObjectDef.h"
#include "engine/datafile/RoomTable.h"
#include "engine/object/Instance.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/Room.h"
#include "engine/runner/Events.h"
#include "engine/runner/RunLoop.h"

namespace {

void Nothing(CInstance*, CInstance*) {}
const ScriptTableEntry kRows[] = {{"nothing", nullptr, Nothing}};
constexpr int32_t kInstances = 10000;

void BM_FrameStep(benchmark::State& state) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Code_SetSource({CodeMode::kCompiled, kRows, 1, 1, nullptr});
    Code_SetRuntimeActive(true);
    Object_InitTable();
    const int32_t object = Object_New();
    Object_Get(object)->AddEvent(3, 0, 0);
    Object_Get(object)->AddEvent(8, 0, 0);
    const int32_t roomIndex = Room_New();
    Room* room = Room_Get(roomIndex);
    room->width = 100000;
    for (int32_t i = 0; i < kInstances; ++i) Room_TemplateAddInstance(room, float(i % 1000), float(i / 1000), object);
    Room_SetOrder(&roomIndex, 1);
    Run_Start();
    for (auto _ : state) Runner_FrameStep();
    state.counters["ns_per_instance"] = benchmark::Counter(
        double(state.iterations()) * kInstances, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Runner_EndGame();
    Room_ClearAll();
    Object_FreeAll();
    ObjectInstances_Free();
    Events_Uninstall();
    RunState = 0;
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
