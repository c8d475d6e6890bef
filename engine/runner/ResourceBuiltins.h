// The resource built-ins: sprites, backgrounds, texture groups, legacy sounds,
// fonts, scripts, paths, time lines, objects, rooms and asset lookups. Each
// family has its own registrar; Function_Resource_Init runs them in the fixed
// order that numbers the built-ins.
#pragma once

#include <cstdint>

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
