// The rift boss's throw: the ground it tears up and the three shots it
// throws. Does nothing yet.
#include "game/bosses/EvilTealAttack.h"

namespace evil_teal_attack {

void StartThrow(CInstance*, CInstance*, script::Frame&, double) {}
void StepThrow(CInstance*, CInstance*, script::Frame&, double) {}

}  // namespace evil_teal_attack
