// The main window's engine side (first form: input forwarding only).
#include "engine/runner/MainWindow.h"

#include "engine/runner/InputState.h"
#include "engine/runner/RunnerHost.h"

namespace {
MainWindowState g_state;
WindowPauseHook g_pauseHook = nullptr;
WindowDeviceChangeHook g_deviceHook = nullptr;
}  // namespace

void Window_ClampCreateSize(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t*) {}

bool Window_Create(int32_t width, int32_t height) {
    g_state.created = RunnerHost_Window().Create(width, height);
    return g_state.created;
}

void Window_Destroy() {
    RunnerHost_Window().Destroy();
    g_state = MainWindowState{};
}

bool Window_HasFocus() { return g_state.focus; }
void Window_BringToFront() { RunnerHost_Window().BringToFront(); }
const MainWindowState& Window_MainState() { return g_state; }
void Window_ResetMainState() { g_state = MainWindowState{}; }

bool Window_Proc(const WindowMessage& m) {
    switch (m.kind) {
        case WindowMessageKind::kKeyDown: Input_OnKeyDown(static_cast<uint32_t>(m.key), m.repeat); break;
        case WindowMessageKind::kKeyUp: Input_OnKeyUp(static_cast<uint32_t>(m.key)); break;
        case WindowMessageKind::kChar: Input_OnChar(m.code); break;
        case WindowMessageKind::kMouseMove: Input_OnMouseMove(m.x, m.y); break;
        case WindowMessageKind::kButtonDown: Input_OnMouseDown(m.button, m.x, m.y); break;
        case WindowMessageKind::kButtonUp: Input_OnMouseUp(m.button, m.x, m.y); break;
        case WindowMessageKind::kWheel:
            if (m.delta > 0) Input_OnWheelUp();
            if (m.delta < 0) Input_OnWheelDown();
            break;
        case WindowMessageKind::kClose:
        case WindowMessageKind::kDestroy: return false;
        default: break;
    }
    return true;
}

WindowPauseHook Window_SetPauseHook(WindowPauseHook hook) {
    WindowPauseHook old = g_pauseHook;
    g_pauseHook = hook;
    return old;
}

WindowDeviceChangeHook Window_SetDeviceChangeHook(WindowDeviceChangeHook hook) {
    WindowDeviceChangeHook old = g_deviceHook;
    g_deviceHook = hook;
    return old;
}
