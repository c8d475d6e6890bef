// The wall around the floor, the pillars, the box spots and the solids.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void ShapeWalls(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
