// Routines of MiscBuiltins.h.
#include "engine/runner/MiscBuiltins.h"

// Defines the event, debug, alarm, variable, speed and extension routines with empty bodies, so a
// call returns at once, runs no event and touches no variable. BUILTIN_MISC supplies the signature
// of the built-ins, while Event_PerformDirect is a plain function outside their namespace.
void Event_PerformDirect(CInstance*, CInstance*, int32_t, int32_t) {}

namespace miscbuiltins {

BUILTIN_MISC(F_EventInherited) {}
BUILTIN_MISC(F_EventPerform) {}
BUILTIN_MISC(F_EventUser) {}
BUILTIN_MISC(F_EventPerformObject) {}
BUILTIN_MISC(F_ShowDebugMessage) {}
BUILTIN_MISC(F_ShowDebugOverlay) {}
BUILTIN_MISC(F_DebugEvent) {}
BUILTIN_MISC(F_AlarmSet) {}
BUILTIN_MISC(F_AlarmGet) {}
BUILTIN_MISC(F_VariableGlobalExists) {}
BUILTIN_MISC(F_VariableGlobalGet) {}
BUILTIN_MISC(F_VariableGlobalSet) {}
BUILTIN_MISC(F_VariableInstanceExists) {}
BUILTIN_MISC(F_VariableInstanceGet) {}
BUILTIN_MISC(F_VariableInstanceSet) {}
BUILTIN_MISC(F_VariableInstanceGetNames) {}
BUILTIN_MISC(F_VariableInstanceNamesCount) {}
BUILTIN_MISC(F_GameSetSpeed) {}
BUILTIN_MISC(F_GameGetSpeed) {}
BUILTIN_MISC(F_ExtensionGetString) {}

}  // namespace miscbuiltins
