// A player's hero at creation: lives, speeds, the run-start modifiers, the
// hero's effects on the level, its sprites and sounds.
#include "game/player/PlayerParts.h"

namespace player {

void CreateSpeeds(CInstance*, CInstance*, CreateLocals&) {}

void CreateLives(CInstance*, CInstance*, CreateLocals&) {}

void CreateSkin(CInstance*, CInstance*, CreateLocals&) {}

void CreateHeroLevelEffects(CInstance*, CInstance*, CreateLocals&) {}

void CreateHeroPassives(CInstance*, CInstance*, CreateLocals&) {}

}  // namespace player
