// The runner's input interface and the built-in variables' input services
// over the engine-side keyboard and mouse state: runstate and variable stand
// below input, so they reach it through what is installed here. The run loop
// calls the input phases itself.
#include "engine/runner/InputServices.h"

#include "engine/input/GamepadXInput.h"
#include "engine/input/InputEvents.h"
#include "engine/input/InputRecord.h"
#include "engine/input/InputState.h"
#include "engine/input/VirtualKeys.h"
#include "engine/runner/MainWindow.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/PauseEvent.h"
#include "engine/variable/VariableServices.h"

namespace {

class EngineRunnerInput final : public IRunnerInput {
public:
    void Init() override { IO_Init(); }
    void OpenRecording(const char* recordFile, const char* playbackFile) override {
        IO_OpenRecording(recordFile, playbackFile);
    }
    // Before each pass of the frame pacer: the presses the messages left.
    void SavePrevious() override { IO_CopyPendingPressRecords(); }
    void Update() override { IO_Update(); }
    // After each frame the pacer runs, over what it drew.
    void EndFrame() override { IO_DrawVirtualKeys(); }
    void ClearState() override { IO_ClearInputState(); }
    void FreeEventLists() override { IO_Shutdown(); }
    // The debug overlay's click: the left button of device 0 went down this frame.
    bool LeftClicked(float* x, float* y) override {
        if (!Mouse_ButtonPressed(1, 0)) return false;
        const InputMouseDevice& mouse = IO_GetInputState().mouse[0];
        *x = static_cast<float>(mouse.x);
        *y = static_cast<float>(mouse.y);
        return true;
    }
};

class EngineVariableInput final : public VariableInputServices {
public:
    int32_t MouseGetButton(int32_t device) override { return Mouse_GetButton(device); }
    void MouseSetButton(int32_t button, int32_t device) override { Mouse_SetButton(button, device); }
    int32_t MouseGetLastButton(int32_t device) override { return Mouse_GetLastButton(device); }
    void MouseSetLastButton(int32_t button, int32_t device) override { Mouse_SetLastButton(button, device); }
    int32_t KeyboardGetKey() override { return IO_GetKeyboardKey(); }
    // Codes of 256 and above (negative ones included) are out of range.
    void KeyboardSetKey(uint32_t key) override {
        if (key < static_cast<uint32_t>(kInputKeyCount)) IO_SetKeyboardKey(static_cast<int32_t>(key));
    }
    int32_t KeyboardGetLastKey() override { return IO_GetLastKey(); }
    void KeyboardSetLastKey(int32_t key) override { IO_SetLastKey(key); }
    uint32_t KeyboardGetLastChar() override { return static_cast<uint32_t>(IO_GetLastChar()); }
    void KeyboardSetLastChar(uint8_t character) override { IO_SetLastChar(character); }
    const char* KeyboardGetString() override { return IO_GetKeyboardString(); }
    void KeyboardSetString(const char* text) override { IO_SetKeyboardString(text); }
};

EngineRunnerInput g_runnerInput;
EngineVariableInput g_variableInput;
bool g_installed = false;

}  // namespace

bool Runner_InputInstalled() { return g_installed; }

void Runner_InstallInput(bool on) {
    if (on == g_installed) return;
    g_installed = on;
    if (on) {
        RunnerHost_SetInput(&g_runnerInput);
        VariableServices_SetInput(&g_variableInput);
        Events_ResetMouseRoomPoints();
        Runner_InstallGamepads(true);
        Window_SetPauseHook(PauseEvent_Register);
        return;
    }
    Runner_InstallGamepads(false);
    const WindowPauseHook pause = Window_SetPauseHook(nullptr);
    if (pause != PauseEvent_Register) Window_SetPauseHook(pause);
    PauseEvent_Reset();
    // A test may have put its own in meanwhile: leave that alone.
    if (&RunnerHost_Input() == &g_runnerInput) RunnerHost_SetInput(nullptr);
    if (&VariableServices_Input() == &g_variableInput) VariableServices_SetInput(nullptr);
    // The next game starts from a clean state, as the first did.
    IO_Init();
}
