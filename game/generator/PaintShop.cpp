// The painting table of the shop level.
#include "game/common/GameScript.h"
#include "game/generator/Painting.h"

namespace generator {

bool PaintShop(const PaintCell&) { return false; }

}  // namespace generator
