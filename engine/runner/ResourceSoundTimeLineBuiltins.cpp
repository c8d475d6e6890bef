// Resource built-ins: LegacySounds TimeLines.
#include "engine/runner/ResourceBuiltins.h"

void Resource_RegisterLegacySounds(const ResourceRegistration&) {}
void Resource_RegisterTimeLines(const ResourceRegistration&) {}
