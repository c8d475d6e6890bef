// The door lists and the kinds of door an area level gets.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void MakeDoorLists(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
