// The physics_* built-ins: skeleton that registers nothing yet.
#include "engine/physics/PhysicsBuiltins.h"

void Function_Physics_Init() {}

const char* PhysicsBuiltin_MessageName(const char* builtinName) { return builtinName; }
