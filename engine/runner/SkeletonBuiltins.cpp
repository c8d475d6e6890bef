// The skeleton animation and drawing built-ins.
#include "engine/runner/GraphicsBuiltins.h"

void GraphicsRows_SkeletonsBeforeBlend() {}
void GraphicsRows_SkeletonsAfterBlend() {}
