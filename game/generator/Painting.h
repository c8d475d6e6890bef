// The painting pass's shared ground: the cell being painted and the rules
// every area's table keeps. Each table is one function that runs the entry
// naming the cell's code and says whether one did; the pass runs the
// area's default entry when none did.
#pragma once

#include <cstdint>

class CInstance;

namespace generator {

struct GenLocals;

struct PaintCell {
    CInstance* self;   // the generator
    CInstance* other;
    int32_t x, y;      // the cell
    double code;       // grid[x, y]
    double originX, originY;  // the cell's top-left corner in the room
    const GenLocals* locals = nullptr;  // the creation script's own values (the dungeon's boulder records)
};

// Rules every table keeps.
// A floor or dirt-floor code (2 to 30).
inline bool IsFloorOrDirt(double code) { return code > 1.5 && code < 30.5; }
// Sets the floor tile of the code, its value less 1, on tile_layer_10.
void FloorTile(const PaintCell& cell);
// Sets tile `tile` at the cell on tile_layer_10 (0, the empty tile, is never written).
void Tile10(const PaintCell& cell, double tile);
// The default entry: the area's cover tile, world_number + 1, on tile_layer_minus_2.
void CoverTile(const PaintCell& cell);
// Makes an instance of `object` at the cell's origin plus (dx, dy); its id.
double CreateAt(const PaintCell& cell, int32_t object, double depth, double dx = 0, double dy = 0);

// The tables; true when an entry of the table named the code.
bool PaintSwamp(const PaintCell& cell);
bool PaintGraveyard(const PaintCell& cell);
bool PaintRedForest(const PaintCell& cell);
bool PaintLake(const PaintCell& cell);
bool PaintDungeon(const PaintCell& cell);
bool PaintRift(const PaintCell& cell);
bool PaintShop(const PaintCell& cell);

}  // namespace generator
