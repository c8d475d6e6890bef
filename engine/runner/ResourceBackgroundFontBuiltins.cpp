// Resource built-ins: Backgrounds Fonts.
#include "engine/runner/ResourceBuiltins.h"

void Resource_RegisterBackgrounds(const ResourceRegistration&) {}
void Resource_RegisterFonts(const ResourceRegistration&) {}
