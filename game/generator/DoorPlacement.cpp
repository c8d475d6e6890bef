// The level's doors placed on its floor's edge, and the notch fill.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void PlaceDoors(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
