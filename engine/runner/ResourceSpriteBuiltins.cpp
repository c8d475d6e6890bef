// Resource built-ins: Sprites Textures.
#include "engine/runner/ResourceBuiltins.h"

void Resource_RegisterSprites(const ResourceRegistration&) {}
void Resource_RegisterTextures(const ResourceRegistration&) {}
