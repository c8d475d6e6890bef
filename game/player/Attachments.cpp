// A player's pad, aim assist and first aim, and the objects that follow it:
// the button prompt and its text, the marker, the shadow and the crosshair.
#include "game/player/PlayerParts.h"

namespace player {

void CreatePad(CInstance*, CInstance*, CreateLocals&) {}

void CreateAutoaim(CInstance*, CInstance*, CreateLocals&) {}

void CreateFireDir(CInstance*, CInstance*, CreateLocals&) {}

void CreateAttachments(CInstance*, CInstance*, CreateLocals&) {}

void CreateCrosshair(CInstance*, CInstance*, CreateLocals&) {}

void HideInStory(CInstance*, CInstance*, CreateLocals&) {}

void CreateMouseCrosshair(CInstance*, CInstance*, CreateLocals&) {}

}  // namespace player
