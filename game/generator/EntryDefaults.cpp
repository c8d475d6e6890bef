// The generator's own values before the level is laid out: the level size,
// the defaults of the later steps, the mud count and the level flags.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void DrawSizeAndDefaults(CInstance*, CInstance*, GenLocals&) {}

void ResetLevelFlags(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
