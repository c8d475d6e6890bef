// Frames of a room with 10,000 instances whose Step and Draw events do
// nothing, run headless; the figure is nanoseconds per instance per frame.
// The baseline is the same frame's dispatch over plain structs: the same
// passes over the same number of records (previous positions and
// animation, the three steps, motion, the instances' draw and the draw
// event walks, each event walked only when some object has it), each asking
// a record's object whether it has the event and calling the same empty
// handler through its code row, so that load on the machine shows in both
// and the ratio stays. It runs twice: over records as small as they are,
// and over records spread as far apart as the engine's instances.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/Events.h"
#include "engine/runner/RunLoop.h"

namespace {

void Nothing(CInstance*, CInstance*) {}
const ScriptTableEntry kRows[] = {{"nothing", nullptr, Nothing}};
constexpr int32_t kInstances = 10000;
constexpr double kGoalNsPerInstance = 40.0;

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

// --- the baseline: the same passes over plain structs ---------------------------

// The event kinds the frame walks, in the frame's order.
enum PlainEvent { kBeginStep, kStep, kEndStep, kDrawBegin, kDraw, kDrawEnd, kPreDraw, kPostDraw, kGuiBegin, kGui, kGuiEnd, kPlainEvents };

struct PlainObject {
    const ScriptTableEntry* events[kPlainEvents] = {};
    std::vector<struct PlainInstance*> instances;  // in creation order
};

struct PlainInstance {
    PlainObject* object;
    int64_t stamp;
    uint32_t flags;  // 1 destroyed, 2 deactivated, 4 visible
    float x, y, xprevious, yprevious;
    float imageIndex = 0.0f, imageSpeed = 1.0f;
    float friction = 0.0f, gravity = 0.0f, hspeed = 0.0f, vspeed = 0.0f;
    PlainInstance* next = nullptr;  // depth order
    PlainInstance* prev = nullptr;
};

struct PlainRoom {
    PlainObject object;
    PlainInstance* first = nullptr;
    PlainInstance* last = nullptr;
    int64_t passCounter = 0;
    float frames = 0.0f;  // no sprite: no frames
};

void PlainRun(const ScriptTableEntry* row) {
    if (row) row->event(nullptr, nullptr);
}

// A step pass: the object's instances, live and older than the pass.
void PlainStepPass(PlainRoom& room, PlainEvent event) {
    const int64_t pass = room.passCounter++;
    PlainObject& o = room.object;
    if (!o.events[event]) return;
    for (PlainInstance* instance : o.instances)
        if ((instance->flags & 3) == 0 && instance->stamp <= pass) PlainRun(o.events[event]);
}

// A draw walk: the room's list from its deepest end, each visible instance
// asked whether its object has the event; none when no object has it. The
// instances' own draw walks always.
void PlainDrawWalk(PlainRoom& room, PlainEvent event) {
    if (event != kDraw && !room.object.events[event]) return;
    for (PlainInstance* instance = room.last; instance; instance = instance->prev)
        if ((instance->flags & 7) == 4) PlainRun(instance->object->events[event]);
}

void PlainFrame(PlainRoom& room) {
    for (PlainInstance* instance = room.first; instance; instance = instance->next) {
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        instance->imageIndex += instance->imageSpeed;
        if (instance->imageIndex >= room.frames) instance->imageIndex -= room.frames;
    }
    PlainStepPass(room, kBeginStep);
    PlainStepPass(room, kStep);
    for (PlainInstance* instance = room.first; instance; instance = instance->next) {
        if (instance->flags & 3) continue;
        if (instance->friction != 0.0f || instance->gravity != 0.0f) instance->hspeed *= 0.5f;
        if (instance->hspeed != 0.0f || instance->vspeed != 0.0f) {
            instance->x += instance->hspeed;
            instance->y += instance->vspeed;
        }
    }
    PlainStepPass(room, kEndStep);
    PlainDrawWalk(room, kPreDraw);
    PlainDrawWalk(room, kDrawBegin);
    PlainDrawWalk(room, kDraw);
    PlainDrawWalk(room, kDrawEnd);
    PlainDrawWalk(room, kPostDraw);
    PlainDrawWalk(room, kGuiBegin);
    PlainDrawWalk(room, kGui);
    PlainDrawWalk(room, kGuiEnd);
}

// `stride` 0: each record on its own, as small as it is; otherwise the
// records lie `stride` bytes apart in one block, as far apart as the
// engine's instances, so that the walks wait on memory as the engine's do.
void BM_PlainStructFrame(benchmark::State& state, size_t stride) {
    PlainRoom room;
    room.object.events[kStep] = &kRows[0];
    room.object.events[kDraw] = &kRows[0];
    std::vector<PlainInstance*> records;
    stride = (stride + alignof(PlainInstance) - 1) / alignof(PlainInstance) * alignof(PlainInstance);
    std::vector<unsigned char> block(stride ? stride * kInstances + alignof(PlainInstance) : 0);
    unsigned char* base = block.data() + (alignof(PlainInstance) - reinterpret_cast<uintptr_t>(block.data()) % alignof(PlainInstance)) % alignof(PlainInstance);
    for (int32_t i = 0; i < kInstances; ++i) {
        const PlainInstance made{&room.object, 0, 4, float(i % 1000), float(i / 1000), 0.0f, 0.0f};
        auto* instance = stride ? new (base + stride * size_t(i)) PlainInstance(made) : new PlainInstance(made);
        instance->prev = room.last;
        (room.last ? room.last->next : room.first) = instance;
        room.last = instance;
        room.object.instances.push_back(instance);
        records.push_back(instance);
    }
    for (auto _ : state) {
        PlainFrame(room);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_instance"] = benchmark::Counter(
        double(state.iterations()) * kInstances, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (!stride)
        for (PlainInstance* instance : records) delete instance;
}
BENCHMARK_CAPTURE(BM_PlainStructFrame, compact, size_t(0))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainStructFrame, instance_sized, sizeof(CInstance))->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        const char* compact = "BM_PlainStructFrame/compact";
        const char* sized = "BM_PlainStructFrame/instance_sized";
        if (!r.Has("BM_FrameStep")) return;
        // Times are in the benchmarks' unit, microseconds.
        const auto perInstance = [&](const char* name) { return r.Time(name) * 1000.0 / kInstances; };
        const double engine = perInstance("BM_FrameStep");
        std::printf("frame ns per instance: engine %.1f (goal <= %.0f%s), plain structs %.1f, plain structs as far "
                    "apart as instances %.1f\n",
                    engine, kGoalNsPerInstance, engine <= kGoalNsPerInstance ? "" : ", missed", perInstance(compact),
                    perInstance(sized));
        r.PrintRatio("frame, engine vs plain structs", "BM_FrameStep", compact);
        r.PrintRatio("frame, engine vs plain structs as far apart as instances", "BM_FrameStep", sized);
    });
}
