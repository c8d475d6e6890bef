// The dungeon's boulder walls and their tracks.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void LayBoulderWalls(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
