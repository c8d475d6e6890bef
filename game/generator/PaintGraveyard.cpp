// The painting table of the graveyard.
#include "game/common/GameScript.h"
#include "game/generator/Painting.h"

namespace generator {

bool PaintGraveyard(const PaintCell&) { return false; }

}  // namespace generator
