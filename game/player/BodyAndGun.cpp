// A player's body and held gun around its state script: depth, lives,
// recoil, angle and facing; then the gun, shadow, hit flash and marker follow.
#include "game/player/PlayerParts.h"

namespace player {

void BodyDepthAndLives(CInstance*, CInstance*, const StepLocals&) {}

void GunRecoilAndAngle(CInstance*, CInstance*, const StepLocals&) {}

void GunShadowAndMarker(CInstance*, CInstance*, const StepLocals&) {}

}  // namespace player
