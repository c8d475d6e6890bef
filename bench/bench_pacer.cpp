// The frame pacer at 60 frames per second while nothing happens: 600 passes
// of the run loop over an empty room, idle and with every core kept busy by
// other processes. The figures are the process's share of a core and the
// frame rate reached. The baseline is the wait the pacer had before: the
// sleep's margin spun on the clock and each frame counted from the end of
// its wait.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/Timing.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/Events.h"
#include "engine/runner/RunLoop.h"

namespace {

constexpr int kFullFrames = 600;
// Six frames, a tenth of a second, when the program is only checked.
int Frames() { return BenchCheckRun() ? 6 : kFullFrames; }
constexpr int32_t kRate = 60;

// The system's clock without a wait on it: the sleep spins its margin, as it did.
bool SpinFrequency(uint64_t* frequency) {
    *frequency = 1000000000u;
    return true;
}
uint64_t SpinCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}
uint64_t SpinTick() { return SpinCounter() / 1000000u; }
const TimingClockSource kSpinningClock{SpinFrequency, SpinCounter, SpinTick};

double Seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One busy process per core this program may run on; the pacer's process
// does not count their time.
class Load {
public:
    explicit Load(bool on) {
        if (!on) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        int cores = 1;
        if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
        for (int i = 0; i < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) children_.push_back(pid);
        }
    }
    ~Load() {
        for (pid_t pid : children_) kill(pid, SIGKILL);
        for (pid_t pid : children_) waitpid(pid, nullptr, 0);
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::vector<pid_t> children_;
};

void Nothing(CInstance*, CInstance*) {}
const ScriptTableEntry kRows[] = {{"nothing", nullptr, Nothing}};

// An empty room at 60 frames per second, started.
void StartGame() {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Code_SetSource({CodeMode::kCompiled, kRows, 1, 1, nullptr});
    Code_SetRuntimeActive(true);
    Object_InitTable();
    const int32_t roomIndex = Room_New();
    Room_Get(roomIndex)->speed = kRate;
    Room_SetOrder(&roomIndex, 1);
    Run_Start();
}

void EndGame() {
    Runner_EndGame();
    Room_ClearAll();
    Object_FreeAll();
    ObjectInstances_Free();
    Events_Uninstall();
    RunState = 0;
}

struct Figures {
    double cpuShare = 0;  // of one core
    double fps = 0;
};
Figures g_figures[2][2];  // [pacer][loaded]

// Runs one pass before the measured ones so both start on a frame boundary.
template <typename Pass>
void Measure(benchmark::State& state, int which, Pass pass) {
    const bool loaded = state.range(0) != 0;
    StartGame();
    Figures figures;
    for (auto _ : state) {
        Load load(loaded);
        pass();
        const double wall0 = Seconds(CLOCK_MONOTONIC);
        const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        const int frames = Frames();
        for (int frame = 0; frame < frames; ++frame) pass();
        const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
        figures.cpuShare = (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / wall;
        figures.fps = frames / wall;
    }
    EndGame();
    g_figures[which][loaded ? 1 : 0] = figures;
    state.counters["cpu_share_pct"] = figures.cpuShare * 100.0;
    state.counters["fps"] = figures.fps;
}

// The pass as it was: the sleep's margin spun, the frame counted from the
// end of the wait.
void BM_SpinningWait(benchmark::State& state) {
    Timing_SetClockSource(&kSpinningClock);
    Timing_Init();
    uint64_t lastFrameStart = Timing_Time();
    Measure(state, 0, [&] {
        const uint64_t now = Timing_Time();
        const uint64_t sleep = Pacer_SleepTime(kRate, static_cast<int64_t>(now - lastFrameStart));
        if (sleep > 0) Timing_SleepMicroseconds(static_cast<int64_t>(sleep));
        lastFrameStart = Timing_Time();
        Runner_FrameStep();
    });
    Timing_SetClockSource(nullptr);
    Timing_Init();
}
BENCHMARK(BM_SpinningWait)->Arg(0)->Arg(1)->ArgName("loaded")->Iterations(1)->Unit(benchmark::kMillisecond);

// The run loop's own pass on the system's clock.
void BM_Pacer(benchmark::State& state) {
    Timing_SetClockSource(nullptr);
    Timing_Init();
    Measure(state, 1, [] { TimingWait(); });
}
BENCHMARK(BM_Pacer)->Arg(0)->Arg(1)->ArgName("loaded")->Iterations(1)->Unit(benchmark::kMillisecond);

void Report(const RatioReporter&) {
    for (int loaded = 0; loaded < 2; ++loaded) {
        const Figures& before = g_figures[0][loaded];
        const Figures& after = g_figures[1][loaded];
        if (before.fps <= 0 || after.fps <= 0) continue;
        const char* label = loaded ? "loaded" : "idle";
        std::printf("ratio cpu_share_%s = %.3f (pacer %.1f%% of a core, spinning wait %.1f%%)\n", label,
                    after.cpuShare / before.cpuShare, after.cpuShare * 100.0, before.cpuShare * 100.0);
        const double off = after.fps / kRate - 1.0;
        std::printf("frame rate %s: pacer %.3f, spinning wait %.3f (goal 60 within 1%%%s)\n", label, after.fps,
                    before.fps, off < 0.01 && off > -0.01 ? "" : ", missed");
    }
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Report); }
