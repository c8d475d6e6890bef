// The painting table of the red forest.
#include "game/common/GameScript.h"
#include "game/generator/Painting.h"

namespace generator {

bool PaintRedForest(const PaintCell&) { return false; }

}  // namespace generator
