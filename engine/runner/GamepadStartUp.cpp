// The gamepads' place in the runner: the frame's poll and the run's
// shut-down in the input layer, the window's device changes and the
// restart's announcement of the connected pads.
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadBuiltins.h"
#include "engine/input/GamepadXInput.h"
#include "engine/input/InputState.h"
#include "engine/runner/MainWindow.h"
#include "engine/runner/Transitions.h"

namespace {
bool g_installed = false;
}  // namespace

void Runner_InstallGamepads(bool on) {
    if (on == g_installed) return;
    g_installed = on;
    IO_SetGamepadPoll(on ? XInput_Poll : nullptr);
    IO_SetGamepadShutdown(on ? Gamepad_Shutdown : nullptr);
    TransitionHooks hooks = Runner_TransitionHooks();
    if (on) {
        Window_SetDeviceChangeHook(Gamepad_DeviceChanged);
        hooks.announceGamepads = Gamepad_AnnounceAll;
        Runner_SetTransitionHooks(hooks);
        return;
    }
    // The built-ins' registration put the joystick events in the frame.
    Joystick_InstallEvents(false);
    // A test may have put its own in meanwhile: leave that alone.
    const WindowDeviceChangeHook previous = Window_SetDeviceChangeHook(nullptr);
    if (previous != Gamepad_DeviceChanged) Window_SetDeviceChangeHook(previous);
    if (hooks.announceGamepads == Gamepad_AnnounceAll) {
        hooks.announceGamepads = nullptr;
        Runner_SetTransitionHooks(hooks);
    }
}
