// Resource built-ins: Paths.
#include "engine/runner/ResourceBuiltins.h"

void Resource_RegisterPaths(const ResourceRegistration&) {}
