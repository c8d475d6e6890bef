// The main menu's upkeep in the controller's step, while the menu's scene
// generator exists. It comes with its own code; until then these blocks do
// nothing but keep their places in the step.
#include "game/controller/StepBlocks.h"

namespace controller {

void MenuUpkeepBeforeDispatch(CInstance*, CInstance*, const StepLocals&) {}
void MenuHintSpacing(CInstance*, CInstance*, const StepLocals&) {}
void MenuAxisRepeat(CInstance*, CInstance*, const StepLocals&) {}

}  // namespace controller
