// The generator's last steps: the shop furnished, the layouts' fixed
// objects, the entities spawned, the ambience and the report to the controller.
#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void CloseGeneration(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
