// A player's starting gun, its held gun, tip and flash, and its ability.
#include "game/player/PlayerParts.h"

namespace player {

void CreateAbility(CInstance*, CInstance*, CreateLocals&) {}

void CreateGun(CInstance*, CInstance*, CreateLocals&) {}

}  // namespace player
