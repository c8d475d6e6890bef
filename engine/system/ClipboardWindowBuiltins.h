// The clipboard and main-window built-ins of the event and variable registrar: the clipboard's
// text, the window's title, handle and graphics device as pointer values, and
// the process priority. Function_EventVariable_Init registers them.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

// The nice value set_program_priority asks for: -3 idle (19), -2 and -1
// lowered (10, 5), 1 raised (-5), 2 high (-10), 3 real time (-20); 0 and
// every other value normal (0).
int32_t ProgramPriority_NiceValue(int32_t value);
// Sets the calling thread's nice value; false when refused (a raise without
// the right). Tests install their own; null restores the real one. Returns
// the previous one.
using ProgramPrioritySetter = bool (*)(int32_t nice);
ProgramPrioritySetter ProgramPriority_SetSetter(ProgramPrioritySetter setter);

namespace clipboard_window {

#define CLIPBOARD_WINDOW_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

CLIPBOARD_WINDOW_BUILTIN(F_ClipboardGetText);
CLIPBOARD_WINDOW_BUILTIN(F_ClipboardHasText);
CLIPBOARD_WINDOW_BUILTIN(F_ClipboardSetText);
CLIPBOARD_WINDOW_BUILTIN(F_SetApplicationTitle);
CLIPBOARD_WINDOW_BUILTIN(F_SetProgramPriority);
CLIPBOARD_WINDOW_BUILTIN(F_WindowDevice);
CLIPBOARD_WINDOW_BUILTIN(F_WindowHandle);

#undef CLIPBOARD_WINDOW_BUILTIN

}  // namespace clipboard_window
