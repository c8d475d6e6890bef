// The resource built-ins: sprites, backgrounds, texture groups, legacy sounds,
// fonts, scripts, paths, time lines, objects, rooms and asset lookups. Each
// family has its own registrar; Function_Resource_Init runs them in the fixed
// order that numbers the built-ins.
#pragma once

#include <cstdint>

#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"

// The header values that choose argument counts and whole built-ins.
struct ResourceRegistration {
    int32_t formatVersion = 800;  // 800 for a GEN8 header, 700 for GEN7 and GENL
    bool version2 = true;         // the GEN8 header's major version is above 1
};

// Registers every resource built-in for the header that was read. Run once by
// InitTSLFunctions.
void Function_Resource_Init();
// The same for given header values (tests register both forms).
void Function_Resource_InitFor(const ResourceRegistration& reg);

// The families, in registration order.
void Resource_RegisterSprites(const ResourceRegistration& reg);
void Resource_RegisterBackgrounds(const ResourceRegistration& reg);
void Resource_RegisterTextures(const ResourceRegistration& reg);
void Resource_RegisterLegacySounds(const ResourceRegistration& reg);
void Resource_RegisterFonts(const ResourceRegistration& reg);
void Resource_RegisterScripts(const ResourceRegistration& reg);
void Resource_RegisterPaths(const ResourceRegistration& reg);
void Resource_RegisterTimeLines(const ResourceRegistration& reg);
void Resource_RegisterObjects(const ResourceRegistration& reg);
void Resource_RegisterRooms(const ResourceRegistration& reg);
void Resource_RegisterAssets(const ResourceRegistration& reg);

// The delete built-ins' shared form: an index that names nothing is reported
// (not fatal) and gives 0; otherwise the record goes and the result is 1.
template <typename IsValid, typename Delete>
void Resource_DeleteOrReport(ScriptValue& result, int32_t index, IsValid isValid, Delete del, const char* missing) {
    if (!isValid(index)) {
        Error_Report(missing, false);
        result.SetReal(0.0);
        return;
    }
    del(index);
    result.SetReal(1.0);
}
