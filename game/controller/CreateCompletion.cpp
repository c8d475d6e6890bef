// The end of the controller's creation: options, bindings, seeds, requests.
#include "game/controller/ControllerCreateLate.h"

namespace controller {

// Not written yet: the creation ends after the save file.
void CompleteCreation(CInstance*, CInstance*, script::Frame&, double) {}

}  // namespace controller
