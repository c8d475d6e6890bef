// The event and variable built-ins, which reach into the running game: events
// performed on instances, alarms, variables by name, with the game speed,
// extension options and the debug channel. Function_EventVariable_Init registers them with the date
// built-ins and the names whose routines other modules provide.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

// Adds the module's names in their order: external_* only outside the
// restricted mode, gif_* only in debug mode.
void Function_EventVariable_Init();

// For compiled code: the event of the instance's own object; nothing for a
// null instance.
void Event_PerformDirect(CInstance* instance, CInstance* other, int32_t type, int32_t number);

namespace event_variable {

#define EVENT_VARIABLE_BUILTIN(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

EVENT_VARIABLE_BUILTIN(F_EventInherited);
EVENT_VARIABLE_BUILTIN(F_EventPerform);
EVENT_VARIABLE_BUILTIN(F_EventUser);
EVENT_VARIABLE_BUILTIN(F_EventPerformObject);
EVENT_VARIABLE_BUILTIN(F_ShowDebugMessage);
EVENT_VARIABLE_BUILTIN(F_ShowDebugOverlay);
EVENT_VARIABLE_BUILTIN(F_DebugEvent);
EVENT_VARIABLE_BUILTIN(F_AlarmSet);
EVENT_VARIABLE_BUILTIN(F_AlarmGet);
EVENT_VARIABLE_BUILTIN(F_VariableGlobalExists);
EVENT_VARIABLE_BUILTIN(F_VariableGlobalGet);
EVENT_VARIABLE_BUILTIN(F_VariableGlobalSet);
EVENT_VARIABLE_BUILTIN(F_VariableInstanceExists);
EVENT_VARIABLE_BUILTIN(F_VariableInstanceGet);
EVENT_VARIABLE_BUILTIN(F_VariableInstanceSet);
EVENT_VARIABLE_BUILTIN(F_VariableInstanceGetNames);
EVENT_VARIABLE_BUILTIN(F_VariableInstanceNamesCount);
EVENT_VARIABLE_BUILTIN(F_GameSetSpeed);
EVENT_VARIABLE_BUILTIN(F_GameGetSpeed);
EVENT_VARIABLE_BUILTIN(F_ExtensionGetString);

}  // namespace event_variable
