// Reading gamedata.sav at start, or a first run's values without it.
#include "game/controller/ControllerCreateLate.h"

namespace controller {

// Not written yet: nothing is read.
double LoadSaveFile(CInstance*, CInstance*, script::Frame&) { return 0; }

}  // namespace controller
