// The painting table of the dungeon.
#include "game/common/GameScript.h"
#include "game/generator/Painting.h"

namespace generator {

bool PaintDungeon(const PaintCell&) { return false; }

}  // namespace generator
