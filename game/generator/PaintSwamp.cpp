// The painting table of the swamp.
#include "game/common/GameScript.h"
#include "game/generator/Painting.h"

namespace generator {

bool PaintSwamp(const PaintCell&) { return false; }

}  // namespace generator
