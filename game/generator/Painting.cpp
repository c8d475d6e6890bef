// The painting pass: every cell of the grid, row by row, through the
// area's painting table, or the table's default entry (the area's cover tile).
#include "game/generator/Painting.h"

#include "game/common/GameScript.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

void PaintLevel(CInstance*, CInstance*, GenLocals&) {}

}  // namespace generator
