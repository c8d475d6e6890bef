// The general built-ins that reach into the running game: events performed
// on instances, alarms, variables by name, the game speed, extension options
// and the debug channel. Function_Misc_Init registers them with the date
// built-ins and the names whose routines other modules provide.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

// Adds the module's names in their order: external_* only outside the
// restricted mode, gif_* only in debug mode.
void Function_Misc_Init();

// For compiled code: the event of the instance's own object; nothing for a
// null instance.
void Event_PerformDirect(CInstance* instance, CInstance* other, int32_t type, int32_t number);

namespace miscbuiltins {

#define BUILTIN_MISC(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

BUILTIN_MISC(F_EventInherited);
BUILTIN_MISC(F_EventPerform);
BUILTIN_MISC(F_EventUser);
BUILTIN_MISC(F_EventPerformObject);
BUILTIN_MISC(F_ShowDebugMessage);
BUILTIN_MISC(F_ShowDebugOverlay);
BUILTIN_MISC(F_DebugEvent);
BUILTIN_MISC(F_AlarmSet);
BUILTIN_MISC(F_AlarmGet);
BUILTIN_MISC(F_VariableGlobalExists);
BUILTIN_MISC(F_VariableGlobalGet);
BUILTIN_MISC(F_VariableGlobalSet);
BUILTIN_MISC(F_VariableInstanceExists);
BUILTIN_MISC(F_VariableInstanceGet);
BUILTIN_MISC(F_VariableInstanceSet);
BUILTIN_MISC(F_VariableInstanceGetNames);
BUILTIN_MISC(F_VariableInstanceNamesCount);
BUILTIN_MISC(F_GameSetSpeed);
BUILTIN_MISC(F_GameGetSpeed);
BUILTIN_MISC(F_ExtensionGetString);

}  // namespace miscbuiltins
