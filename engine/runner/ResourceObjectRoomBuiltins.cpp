// Resource built-ins: Objects Rooms.
#include "engine/runner/ResourceBuiltins.h"

void Resource_RegisterObjects(const ResourceRegistration&) {}
void Resource_RegisterRooms(const ResourceRegistration&) {}
