// The surface, texture and texture-coordinate built-ins, and the surface draws.
#include "engine/runner/GraphicsBuiltins.h"

void GraphicsRows_TextureCoordinates() {}
void GraphicsRows_Surfaces() {}
