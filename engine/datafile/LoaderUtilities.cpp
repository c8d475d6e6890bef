// Loader-side utilities.
#include "engine/datafile/LoaderUtilities.h"

#include <cstdio>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"

namespace {
// Holds the physics context text, cut to 255 characters, which one function sets and the message
// hook adds to its reports; the date, variable and array helpers keep no state here.
char g_physicsContext[256] = "";
}

struct tm Date_CurrentTm() {
    struct tm out {};
    WallClock_NowInZone(out);
    return out;
}

bool Variable_InstanceExists(CInstance* instance, const char* name) {
    if (!instance || !name) return false;
    // Built-in names are looked up first, so they win over an instance slot of the same name.
    const int32_t builtin = Variable_BuiltIn_Find(name);
    int32_t id = builtin;
    if (id < 0) {
        const int32_t slot = Variable_FindSlotIndex(instance, name);
        if (slot < 0) return false;
        // Own slots share one id range with the built-ins by starting at kVariableIdBase: slot 5
        // is read as kVariableIdBase + 5.
        id = kVariableIdBase + slot;
    }
    ScriptValue value;
    value.InitUnset();
    const bool read = Variable_GetValue_Direct(instance, id, NoArrayIndex, value);
    // The kind has to be taken before Free releases the value. A variable that exists but holds
    // the unset kind counts as absent.
    const bool set = read && value.Kind() != kKindUnset;
    value.Free();
    return set;
}

void Physics_SetMessageContext(const char* text) {
    std::snprintf(g_physicsContext, sizeof g_physicsContext, "%s", text ? text : "");
}

void Physics_MessageHook(bool suppress, const wchar_t* message) {
    if (suppress) return;
    // Longer reports are cut to 1023 characters, which loses the end of the context first.
    char text[1024];
    // A message the C locale cannot convert still reports the context.
    if (std::snprintf(text, sizeof text, "%ls %s", message ? message : L"", g_physicsContext) < 0)
        std::snprintf(text, sizeof text, "? %s", g_physicsContext);
    Error_Report(text, false);
}

int32_t CInstanceArray_AddUnique(CInstanceArray& array, CInstance* instance) {
    for (int32_t i = 0; i < array.count; ++i)
        if (array.items[i] == instance) return i;
    // Compares by pointer: with A and B stored, adding B gives 1, while adding C appends it and
    // gives 2.
    return array.Add(instance) ? array.count - 1 : -1;
}
