// The interaction module: the built-ins that read and clear the keyboard and
// mouse state, wait for a key or a button, synthesise keys, open the file
// dialogs, show errors, and keep the splash, message and legacy show settings
// that nothing else reads. Function_Interaction_Init registers them with the
// names whose routines other modules fill in (joysticks, message and input
// dialogs, high scores). Main thread only.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

// Sets the dialog caption to "Made with Tessic", then adds the module's 112
// names in their order.
void Function_Interaction_Init();

// keyboard_check: 0 is true when no code 0..255 is held, 1 when any is;
// 256 and above (and negative codes) are false; else the frame's held state.
bool Keyboard_CheckDirect(int32_t key);

// Whether a double click counts (device_mouse_dbclick_enable).
bool Mouse_DoubleClickEnabled();

// What the splash_set_* and show_* built-ins store; nothing reads it back.
struct SplashSettings {
    char* caption = nullptr;  // own copy
    bool fullscreen = false;
    bool border = false;
    int32_t width = 0, height = 0;
    bool adapt = false;
    bool top = false;
    int32_t colour = 0;
    bool main = false;
    double scale = 0.0;
    bool cursor = false;
    bool interrupt = false;
    bool stopKey = false;
    bool stopMouse = false;
};
const SplashSettings& Splash_Settings();
// Frees the caption; everything back to its default (shut-down, tests).
void Splash_ResetSettings();

// The pause between two pumps of keyboard_wait and mouse_wait (50 ms), and
// of splash frames; tests install one that does not sleep. Null restores
// the real one. Returns the previous one.
using InteractionSleeper = void (*)(int32_t milliseconds);
InteractionSleeper Interaction_SetSleeper(InteractionSleeper sleeper);
void Interaction_Sleep(int32_t milliseconds);

namespace interaction {

#define INTERACTION_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Splash and show settings
INTERACTION_BUILTIN(F_SplashSetCaption);
INTERACTION_BUILTIN(F_SplashSetFullscreen);
INTERACTION_BUILTIN(F_SplashSetBorder);
INTERACTION_BUILTIN(F_SplashSetSize);
INTERACTION_BUILTIN(F_SplashSetAdapt);
INTERACTION_BUILTIN(F_SplashSetTop);
INTERACTION_BUILTIN(F_SplashSetColour);
INTERACTION_BUILTIN(F_SplashSetMain);
INTERACTION_BUILTIN(F_SplashSetScale);
INTERACTION_BUILTIN(F_SplashSetCursor);
INTERACTION_BUILTIN(F_SplashSetInterrupt);
INTERACTION_BUILTIN(F_SplashSetStopKey);
INTERACTION_BUILTIN(F_SplashSetStopMouse);
INTERACTION_BUILTIN(F_SplashShowImage);
INTERACTION_BUILTIN(F_SplashShowText);
INTERACTION_BUILTIN(F_SplashShowVideo);
INTERACTION_BUILTIN(F_ShowImage);
INTERACTION_BUILTIN(F_ShowVideo);
INTERACTION_BUILTIN(F_ShowText);
INTERACTION_BUILTIN(F_ShowInfo);
INTERACTION_BUILTIN(F_LoadInfo);

// Messages that are not built on this platform
INTERACTION_BUILTIN(F_ShowMessageExt);
INTERACTION_BUILTIN(F_ShowError);
INTERACTION_BUILTIN(F_MessageAlpha);
INTERACTION_BUILTIN(F_MessageBackground);
INTERACTION_BUILTIN(F_MessageButton);
INTERACTION_BUILTIN(F_MessageButtonFont);
INTERACTION_BUILTIN(F_MessageCaption);
INTERACTION_BUILTIN(F_MessageInputColour);
INTERACTION_BUILTIN(F_MessageInputFont);
INTERACTION_BUILTIN(F_MessageMouseColour);
INTERACTION_BUILTIN(F_MessagePosition);
INTERACTION_BUILTIN(F_MessageSize);
INTERACTION_BUILTIN(F_MessageTextFont);
INTERACTION_BUILTIN(F_ShowMenu);
INTERACTION_BUILTIN(F_ShowMenuPos);

// get_* dialogs
INTERACTION_BUILTIN(F_GetColour);
INTERACTION_BUILTIN(F_GetOpenFilename);
INTERACTION_BUILTIN(F_GetOpenFilenameExt);
INTERACTION_BUILTIN(F_GetSaveFilename);
INTERACTION_BUILTIN(F_GetSaveFilenameExt);
INTERACTION_BUILTIN(F_GetDirectory);
INTERACTION_BUILTIN(F_GetDirectoryAlt);

// Keyboard
INTERACTION_BUILTIN(F_KeyboardCheck);
INTERACTION_BUILTIN(F_KeyboardCheckPressed);
INTERACTION_BUILTIN(F_KeyboardCheckReleased);
INTERACTION_BUILTIN(F_KeyboardCheckDirect);
INTERACTION_BUILTIN(F_KeyboardGetNumlock);
INTERACTION_BUILTIN(F_KeyboardSetNumlock);
INTERACTION_BUILTIN(F_KeyboardKeyPress);
INTERACTION_BUILTIN(F_KeyboardKeyRelease);
INTERACTION_BUILTIN(F_KeyboardGetMap);
INTERACTION_BUILTIN(F_KeyboardSetMap);
INTERACTION_BUILTIN(F_KeyboardUnsetMap);

// Mouse (device 0), and the same checks of any device
INTERACTION_BUILTIN(F_MouseCheckButton);
INTERACTION_BUILTIN(F_MouseCheckButtonPressed);
INTERACTION_BUILTIN(F_MouseCheckButtonReleased);
INTERACTION_BUILTIN(F_MouseWheelUp);
INTERACTION_BUILTIN(F_MouseWheelDown);
INTERACTION_BUILTIN(F_DeviceMouseDbclickEnable);
INTERACTION_BUILTIN(F_DeviceMouseCheckButton);
INTERACTION_BUILTIN(F_DeviceMouseCheckButtonPressed);
INTERACTION_BUILTIN(F_DeviceMouseCheckButtonReleased);
INTERACTION_BUILTIN(F_DeviceMouseX);
INTERACTION_BUILTIN(F_DeviceMouseY);

// Virtual keyboard: nothing on this platform
INTERACTION_BUILTIN(F_KeyboardVirtualShow);
INTERACTION_BUILTIN(F_KeyboardVirtualHide);
INTERACTION_BUILTIN(F_KeyboardVirtualStatus);
INTERACTION_BUILTIN(F_KeyboardVirtualHeight);

// Clearing and waiting
INTERACTION_BUILTIN(F_KeyboardClear);
INTERACTION_BUILTIN(F_MouseClear);
INTERACTION_BUILTIN(F_IoClear);
INTERACTION_BUILTIN(F_IoHandle);
INTERACTION_BUILTIN(F_KeyboardWait);
INTERACTION_BUILTIN(F_MouseWait);

// Browser and GPIO: nothing
INTERACTION_BUILTIN(F_BrowserInputCapture);
INTERACTION_BUILTIN(F_Nothing);

#undef INTERACTION_BUILTIN

}  // namespace interaction
