// Which hand-made layout a boss, tutorial, secret or locked level uses, with
// the locked levels' rotation.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void ChooseMap(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
