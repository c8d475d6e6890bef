// The legacy tile built-ins.
#include "engine/runner/GraphicsBuiltins.h"

void GraphicsRows_LegacyTiles() {}
