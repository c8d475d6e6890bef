// The sprite and background drawing built-ins.
#include "engine/runner/GraphicsBuiltins.h"

void GraphicsRows_DrawSelfSprite() {}
void GraphicsRows_SpriteBackgroundDraws() {}
