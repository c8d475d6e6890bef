// The painting table of the dried-out lake.
#include "game/common/GameScript.h"
#include "game/generator/Painting.h"

namespace generator {

bool PaintLake(const PaintCell&) { return false; }

}  // namespace generator
