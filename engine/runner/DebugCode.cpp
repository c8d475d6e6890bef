// Watch and condition code from the debugging tool.
#include "engine/runner/DebugCode.h"

// Answers with fixed results: no watch or condition code is read or run, and a watch's result is
// the text "Unable to evaluate".
bool Debug_ReadCode(IBuffer*, DebugCode*) { return false; }
void Debug_FreeCode(DebugCode*) {}
void Debug_RunCode(const char*, DebugCode*, ScriptValue* out) { out->SetString("Unable to evaluate"); }
void Debug_EvaluateCondition(const uint8_t*, uint32_t, ScriptValue*) {}
bool Debug_WriteWatches(IBuffer*, IBuffer*) { return true; }
bool Debug_SetBreakpointsFromRequest(IBuffer*) { return true; }
