// The rift boss's vomit: its bursts of drops and its turn to a pile to eat.
// Does nothing yet.
#include "game/bosses/EvilTealAttack.h"

namespace evil_teal_attack {

void StartVomit(CInstance*, CInstance*, script::Frame&, double) {}
void StepVomit(CInstance*, CInstance*, script::Frame&, double) {}

}  // namespace evil_teal_attack
