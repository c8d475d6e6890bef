// Big objects, dirt trails and the cells they take.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void PlaceBigObjectsAndTrails(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
