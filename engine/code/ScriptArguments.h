// The running script's arguments, as the argument variables (argument0 to
// argument15, argument[i], argument_count) see them: a process-wide frame set
// by every script call and restored when the call returns. Header-only, so the
// call paths set it without linking to the variables module.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

// Compiled scripts receive an array of pointers to the caller's values; the
// interpreter keeps its arguments as one contiguous array. A frame holds
// whichever its caller has (pointers when both are given).
struct ScriptArgumentFrame {
    int32_t count = 0;
    ScriptValue** pointers = nullptr;
    ScriptValue* values = nullptr;

    // Argument i, which the caller has checked against count.
    ScriptValue* At(int32_t i) const { return pointers ? pointers[i] : &values[i]; }
};

inline ScriptArgumentFrame g_ScriptArguments;

// Makes the arguments current for its lifetime and restores the caller's.
class ScriptArgumentsScope {
public:
    ScriptArgumentsScope(int32_t count, ScriptValue** pointers) : m_saved(g_ScriptArguments) {
        g_ScriptArguments.count = (pointers && count > 0) ? count : 0;
        g_ScriptArguments.pointers = pointers;
        g_ScriptArguments.values = nullptr;
    }
    ScriptArgumentsScope(int32_t count, ScriptValue* values) : m_saved(g_ScriptArguments) {
        g_ScriptArguments.count = (values && count > 0) ? count : 0;
        g_ScriptArguments.pointers = nullptr;
        g_ScriptArguments.values = values;
    }
    ~ScriptArgumentsScope() { g_ScriptArguments = m_saved; }
    ScriptArgumentsScope(const ScriptArgumentsScope&) = delete;
    ScriptArgumentsScope& operator=(const ScriptArgumentsScope&) = delete;

private:
    ScriptArgumentFrame m_saved;
};
