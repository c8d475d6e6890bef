// The level's two tile layers with their tilemaps, and the room
// background's colour by area.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void MakeTileLayers(CInstance*, CInstance*, GenLocals&) {}

void SetBackgroundColour(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
