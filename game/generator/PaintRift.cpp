// The painting table of the rift.
#include "game/common/GameScript.h"
#include "game/generator/Painting.h"

namespace generator {

bool PaintRift(const PaintCell&) { return false; }

}  // namespace generator
