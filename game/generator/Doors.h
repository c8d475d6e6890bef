// The door step's shared ground: the kinds an area level's doors get, the
// placement of one door per kind on the floor's top edge, and the notch fill.
// Run on the generator (self) inside its creation script.
#pragma once

#include <cstdint>

#include "game/generator/GeneratorSteps.h"

class CInstance;

namespace generator {

// The area level's door kinds appended to door_types, with the door counters
// they raise; the number of doors (door_types' size).
int32_t ChooseDoorTypes(CInstance* self, CInstance* other);

// One door per entry of door_types, in list order, each in the first two-cell
// gap of the floor's top edge found under a drawn column pair; the cells in
// front of it are marked in free_grid, grid and the door grid. A door no
// remaining column pair has a gap for is left out, with a console line.
void PlaceAreaDoors(CInstance* self, CInstance* other, GenLocals& locals, int32_t doorCount);

// Floor spikes one cell wide are eaten from the floor's top edge down.
void FillNotches(CInstance* self, CInstance* other);

// The number of levels of the current area: the main controller's
// world_levels entry of world_number. A level_number equal to it is the
// area's last level, a lower one is before the last.
double LevelsOfArea();

}  // namespace generator
