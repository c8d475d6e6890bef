// The per-frame input work: the frame update that turns the messages since
// the last frame into the frame state, and the keyboard event pass over it.
// Baselines: a plain copy of the frame state's bytes, and a scan of the three
// key arrays that any keyboard pass must read.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/RatioReporter.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/runner/InputEvents.h"
#include "engine/runner/InputState.h"

namespace {

// A frame with some input: a key goes down and up, text, a click and a move.
void FeedFrame(int64_t frame) {
    const uint32_t key = 65 + static_cast<uint32_t>(frame % 26);
    Input_OnKeyDown(key, false);
    Input_OnChar(key);
    Input_OnMouseMove(static_cast<int32_t>(frame % 640), 100);
    if (frame & 1) {
        Input_OnMouseDown(1, 10, 10);
    } else {
        Input_OnMouseUp(1, 10, 10);
        Input_OnKeyUp(key);
    }
}

void BM_InputUpdate(benchmark::State& state) {
    IO_Init();
    int64_t frame = 0;
    for (auto _ : state) {
        FeedFrame(frame++);
        IO_Update();
        benchmark::DoNotOptimize(IO_GetInputState().keyDown[65]);
    }
}
BENCHMARK(BM_InputUpdate);

void BM_InputUpdate_CopyBaseline(benchmark::State& state) {
    static InputState from, to;
    int64_t frame = 0;
    for (auto _ : state) {
        from.keyDown[frame & 255] ^= 1;
        std::memcpy(&to, &from, sizeof to);
        benchmark::DoNotOptimize(&to);
        benchmark::ClobberMemory();
        ++frame;
    }
}
BENCHMARK(BM_InputUpdate_CopyBaseline);

void BM_KeyboardEvents(benchmark::State& state) {
    IO_Init();
    Input_OnKeyDown(65, false);
    IO_Update();
    for (auto _ : state) Events_Keyboard();
}
BENCHMARK(BM_KeyboardEvents);

void BM_KeyboardEvents_ScanBaseline(benchmark::State& state) {
    IO_Init();
    Input_OnKeyDown(65, false);
    IO_Update();
    const InputState& s = IO_GetInputState();
    for (auto _ : state) {
        int32_t any = 0;
        for (int32_t k = kKeyboardFirstEventKey; k < kInputKeyCount; ++k)
            any += s.keyDown[k] | s.keyPressed[k] | s.keyReleased[k];
        benchmark::DoNotOptimize(any);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeyboardEvents_ScanBaseline);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("frame input update, update/state copy", "BM_InputUpdate", "BM_InputUpdate_CopyBaseline");
        r.PrintRatio("keyboard events with no listeners, pass/key scan", "BM_KeyboardEvents",
                     "BM_KeyboardEvents_ScanBaseline");
    });
}
