// The per-frame input work: the frame update that turns the messages since
// the last frame into the frame state, and the keyboard event pass over it.
// Baselines: a plain copy of the frame state's bytes, and a scan of the three
// key arrays that any keyboard pass must read. The gamepad poll of four
// standard pads is measured against reading the same four states through the
// pad interface and turning them into float buttons and axes with no pad,
// slot or vibration work.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/RatioReporter.h"
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadSystem.h"
#include "engine/input/GamepadXInput.h"
#include "engine/input/InputEvents.h"
#include "engine/input/InputState.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"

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

// Four standard pads, all connected, whose sticks move every read.
class FourPads final : public IGamepadSystem {
public:
    bool XInputLoad() override { return true; }
    bool XInputGetState(int32_t user, XInputPadState* state) override {
        ++m_reads;
        state->buttons = static_cast<uint16_t>(m_reads & 0xF00F);
        state->leftTrigger = static_cast<uint8_t>(m_reads);
        state->thumbLX = static_cast<int16_t>(m_reads * 31);
        state->thumbLY = static_cast<int16_t>(-m_reads * 17);
        return user >= 0 && user < 4;
    }
    bool XInputGetSubtype(int32_t, int32_t* subtype) override {
        *subtype = 1;
        return true;
    }
    void XInputSetState(int32_t, uint16_t, uint16_t) override {}

private:
    int32_t m_reads = 0;
};

void BM_GamepadPoll(benchmark::State& state) {
    FourPads pads;
    IGamepadSystem* previous = Gamepad_SetSystem(&pads);
    XInput_Load();
    XInput_InitSlots(0);
    for (auto _ : state) {
        XInput_Poll();
        benchmark::DoNotOptimize(Gamepad_Get(0)->AxisValue(0));
    }
    Gamepad_Shutdown();
    Gamepad_SetSystem(previous);
}
BENCHMARK(BM_GamepadPoll);

void BM_GamepadPoll_ConvertBaseline(benchmark::State& state) {
    FourPads pads;
    // The states are read through the pad interface, as any poll reads them:
    // the compiler may not see through to the stand-in and fold its reads in.
    IGamepadSystem* system = &pads;
    benchmark::DoNotOptimize(system);
    float buttons[4][16], axes[4][4];
    for (auto _ : state) {
        for (int32_t user = 0; user < 4; ++user) {
            XInputPadState s;
            system->XInputGetState(user, &s);
            for (int32_t b = 0; b < 16; ++b) buttons[user][b] = (s.buttons >> b) & 1 ? 1.0f : 0.0f;
            buttons[user][10] = s.leftTrigger / 256.0f;
            buttons[user][11] = s.rightTrigger / 256.0f;
            axes[user][0] = s.thumbLX / 32768.0f;
            axes[user][1] = s.thumbLY / 32768.0f;
            axes[user][2] = s.thumbRX / 32768.0f;
            axes[user][3] = s.thumbRY / 32768.0f;
        }
        benchmark::DoNotOptimize(buttons);
        benchmark::DoNotOptimize(axes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GamepadPoll_ConvertBaseline);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("frame input update, update/state copy", "BM_InputUpdate", "BM_InputUpdate_CopyBaseline");
        r.PrintRatio("keyboard events with no listeners, pass/key scan", "BM_KeyboardEvents",
                     "BM_KeyboardEvents_ScanBaseline");
        r.PrintRatio("four standard pads polled, poll/state conversion", "BM_GamepadPoll",
                     "BM_GamepadPoll_ConvertBaseline");
    });
}
