// The installed controller interfaces.
#include "engine/input/GamepadSystem.h"

namespace {
IGamepadSystem g_null;
IGamepadSystem* g_system = &g_null;
}  // namespace

IGamepadSystem& Gamepad_System() { return *g_system; }

IGamepadSystem* Gamepad_SetSystem(IGamepadSystem* system) {
    // The null system is reported as a null pointer, so passing the returned value back in later
    // restores what was installed.
    IGamepadSystem* old = g_system == &g_null ? nullptr : g_system;
    g_system = system ? system : &g_null;
    return old;
}
