// The resource module's registrar.
#include "engine/runner/ResourceBuiltins.h"

void Function_Resource_InitFor(const ResourceRegistration& reg) {
    // The order is the call numbering of compiled code: it never changes.
    Resource_RegisterSprites(reg);
    Resource_RegisterBackgrounds(reg);
    Resource_RegisterTextures(reg);
    Resource_RegisterLegacySounds(reg);
    Resource_RegisterFonts(reg);
    Resource_RegisterScripts(reg);
    Resource_RegisterPaths(reg);
    Resource_RegisterTimeLines(reg);
    Resource_RegisterObjects(reg);
    Resource_RegisterRooms(reg);
    Resource_RegisterAssets(reg);
}

void Function_Resource_Init() { Function_Resource_InitFor(ResourceRegistration{}); }

void Resource_RegisterScripts(const ResourceRegistration&) {}
void Resource_RegisterAssets(const ResourceRegistration&) {}
