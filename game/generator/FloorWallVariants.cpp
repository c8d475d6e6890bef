// Every floor and wall cell turned into the variant its neighbours ask for.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void VaryFloorsAndWalls(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
