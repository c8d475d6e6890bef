// The level generator's creation script, step by step: each function is one
// stretch of it, run on the generator instance (self) in the script's order,
// seeing what the steps before it left. What lives only while the script
// runs is kept in GenLocals.
#pragma once

#include <cstdint>

class CInstance;

namespace generator {

struct GenLocals {
    // The script's own grid, 1 in front of each door; made with the other
    // grids, read by the boulder walls and destroyed after them.
    double doorGrid = -1;
    // The dungeon's boulder records (a grid and a map), made with its
    // boulder walls and freed by the closing steps; -1 while none is made.
    double boulderIdGrid = -1;
    double boulderMap = -1;
};

// Step 4: the level size, the generator's defaults and the mud count.
void DrawSizeAndDefaults(CInstance* self, CInstance* other, GenLocals& locals);
// Step 5: the two tile layers and their tilemaps.
void MakeTileLayers(CInstance* self, CInstance* other, GenLocals& locals);
// Step 6: the door lists and the door kinds.
void MakeDoorLists(CInstance* self, CInstance* other, GenLocals& locals);
// Step 7: the tutorial's level kind and the layout of boss, tutorial,
// secret and locked levels, with the locked levels' rotation.
void ChooseMap(CInstance* self, CInstance* other, GenLocals& locals);
// Step 8: the ghost and ice cube flags.
void ResetLevelFlags(CInstance* self, CInstance* other, GenLocals& locals);
// Step 9: the room background's colour.
void SetBackgroundColour(CInstance* self, CInstance* other, GenLocals& locals);
// Steps 10-13: the grids, the layout, the free grid and the arena, the door grid.
void MakeGrids(CInstance* self, CInstance* other, GenLocals& locals);
void LayOutLevel(CInstance* self, CInstance* other, GenLocals& locals);
void CopyFreeGridAndArena(CInstance* self, CInstance* other, GenLocals& locals);
void MakeDoorGrid(CInstance* self, CInstance* other, GenLocals& locals);
// Step 14: the doors, the door lists' end and the notch fill.
void PlaceDoors(CInstance* self, CInstance* other, GenLocals& locals);
// Step 15: walls, pillars, boxes and solids; then the floor and wall variants.
void ShapeWalls(CInstance* self, CInstance* other, GenLocals& locals);
void VaryFloorsAndWalls(CInstance* self, CInstance* other, GenLocals& locals);
// Step 16: big objects, dirt trails, taken cells.
void PlaceBigObjectsAndTrails(CInstance* self, CInstance* other, GenLocals& locals);
// Step 17: the motion-planning and placement grids.
void MakeEnemyGrids(CInstance* self, CInstance* other, GenLocals& locals);
// Step 18: the dungeon's boulder walls and tracks; the door grid goes.
void LayBoulderWalls(CInstance* self, CInstance* other, GenLocals& locals);
// Step 19: the painting pass.
void PaintLevel(CInstance* self, CInstance* other, GenLocals& locals);
// Step 20: the closing steps, the shop's furniture, the entities, the report.
void CloseGeneration(CInstance* self, CInstance* other, GenLocals& locals);

}  // namespace generator
