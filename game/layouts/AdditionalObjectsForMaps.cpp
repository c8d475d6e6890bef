// The objects particular hand-made layouts need that their cell codes cannot
// say: each boss room's boss and decor, single props, machines, gun pickups,
// the tutorial's objects, the combination wall and the rift boss's scene.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "game/BossesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/LayoutsCalls.h"
#include "game/common/GameScript.h"
#include "game/layouts/LayoutRows.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// The engine's value for no instance, which instance_nearest returns when it finds none.
constexpr double kNoone = -4;

// Objects, by their indices in the game data.
constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
// The wall blocks that CombinationWall looks up and destroys to make its holes.
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kTargetController = game::object::o_target_controller;
constexpr int32_t kMachine = game::object::o_machine;
constexpr int32_t kEagleCousin = game::object::o_eagle_cousin_pm;
constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kLarvaHole = game::object::o_dungeon_boss_hole;
constexpr int32_t kLarva = game::object::o_dungeon_boss_small_larva;
constexpr int32_t kRiftPile = game::object::o_rift_pile;

// One object to create: room position in pixels and drawing depth, where a lower depth is drawn in
// front. Several entries use minus their y as depth, so that things lower on the screen cover
// those behind them.
struct Placed {
    game::ObjectIndex object;
    double x, y, depth;
};

// The logs stand on the cells (21, 9) and (8, 9) that AdditionalEnemyGridChanges blocks for map 6,
// so a log that moves needs its blocked cell moved too. The door columns at x 252 and 292 are
// centred on the boss's x, 272.
constexpr Placed kSwampArena[] = {
    {game::object::o_swamp_log, 377, 184, 0},                        // o_swamp_log
    {game::object::o_swamp_log, 167, 184, 0},                        // o_swamp_log
    {game::object::o_swamp_boss, 272, 192, 0},                       // o_swamp_boss
    {game::object::o_swamp_boss_floor_rocks, 257, 106, 3},           // o_swamp_boss_floor_rocks
    {game::object::o_swamp_doors_area_column_left, 252, 99, 0},      // o_swamp_doors_area_column_left
    {game::object::o_swamp_doors_area_column_right, 292, 99, 0},     // o_swamp_doors_area_column_right
    {game::object::o_swamp_doors_area_column_light, 252, 83, -100},  // o_swamp_doors_area_column_light
    {game::object::o_swamp_doors_area_column_light, 292, 83, -100},  // o_swamp_doors_area_column_light
    {game::object::o_swamp_doors_area_column_shadow, 252, 99, 8},    // o_swamp_doors_area_column_shadow
    {game::object::o_swamp_doors_area_column_shadow, 292, 99, 8},    // o_swamp_doors_area_column_shadow
};
// Two doorways, with columns at x 188 and 228 and at 316 and 356. Their middles, 208 and 336, lie
// equally far from the boss at x 272.
constexpr Placed kGraveyardArena[] = {
    {game::object::o_graveyard_boss, 272, 192, 0},               // o_graveyard_boss
    {game::object::o_graveyard_boss_floor_rocks1, 199, 109, 3},  // o_graveyard_boss_floor_rocks1
    {game::object::o_graveyard_boss_floor_rocks2, 325, 107, 3},  // o_graveyard_boss_floor_rocks2
    {game::object::o_graveyard_doors_area1_column, 188, 99, 0},  // o_graveyard_doors_area1_column
    {game::object::o_graveyard_doors_area1_column, 228, 99, 0},
    {game::object::o_graveyard_doors_area1_column_light, 188, 83, -100},  // o_graveyard_doors_area1_column_light
    {game::object::o_graveyard_doors_area1_column_light, 228, 83, -100},
    {game::object::o_graveyard_doors_area_column_shadow, 188, 99, 8},  // o_graveyard_doors_area_column_shadow
    {game::object::o_graveyard_doors_area_column_shadow, 228, 99, 8},
    {game::object::o_graveyard_doors_area2_column, 316, 99, 0},  // o_graveyard_doors_area2_column
    {game::object::o_graveyard_doors_area2_column, 356, 99, 0},
    {game::object::o_graveyard_doors_area2_column_light, 316, 83, -100},  // o_graveyard_doors_area2_column_light
    {game::object::o_graveyard_doors_area2_column_light, 356, 83, -100},
    {game::object::o_graveyard_doors_area_column_shadow, 316, 99, 8},  // o_graveyard_doors_area_column_shadow
    {game::object::o_graveyard_doors_area_column_shadow, 356, 99, 8},
};
constexpr Placed kRedForestArena[] = {
    {game::object::o_redforest_boss, 272, 182, 0},              // o_redforest_boss
    {game::object::o_redforest_boss_ground, 272, 182, 3},       // o_redforest_boss_ground
    {game::object::o_redforest_boss_floor_rocks, 263, 108, 3},  // o_redforest_boss_floor_rocks
    {game::object::o_redforest_area_column, 252, 99, 0},        // o_redforest_area_column
    {game::object::o_redforest_area_column, 292, 99, 0},
    {game::object::o_redforest_area_column_light, 252, 83, -100},  // o_redforest_area_column_light
    {game::object::o_redforest_area_column_light, 292, 83, -100},
    {game::object::o_redforest_area_column_shadow, 252, 99, 8},  // o_redforest_area_column_shadow
    {game::object::o_redforest_area_column_shadow, 292, 99, 8},
};
constexpr Placed kLakeArena[] = {
    {game::object::o_driedoutlake_boss_mud_ground, 272, 185, 9},   // o_driedoutlake_boss_mud_ground
    {game::object::o_driedoutlake_boss_mud, 272, 186, 1},          // o_driedoutlake_boss_mud
    {game::object::o_driedoutlake_boss, 272, 188, -188},           // o_driedoutlake_boss
    {game::object::o_driedoutlake_boss_floor_trail, 258, 111, 3},  // o_driedoutlake_boss_floor_trail
    {game::object::o_driedoutlake_area_column, 250, 99, 0},        // o_driedoutlake_area_column
    {game::object::o_driedoutlake_area_column, 294, 99, 0},
    {game::object::o_driedoutlake_area_column_light, 250, 83, -100},  // o_driedoutlake_area_column_light
    {game::object::o_driedoutlake_area_column_light, 294, 83, -100},
    {game::object::o_driedoutlake_area_column_shadow, 250, 99, 8},  // o_driedoutlake_area_column_shadow
    {game::object::o_driedoutlake_area_column_shadow, 294, 99, 8},
};
// After the hole and the larva ring.
constexpr Placed kDungeonArena[] = {
    {game::object::o_dungeon_boss, 273, 192, 0},                       // o_dungeon_boss, a pixel right of its hole
    {game::object::o_dungeon_boss_floor_ground, 271, 111, 3},          // o_dungeon_boss_floor_ground
    {game::object::o_dungeon_doors_area_column_left, 250, 99, 0},      // o_dungeon_doors_area_column_left
    {game::object::o_dungeon_doors_area_column_right, 294, 99, 0},     // o_dungeon_doors_area_column_right
    {game::object::o_dungeon_doors_area_column_light, 250, 83, -100},  // o_dungeon_doors_area_column_light
    {game::object::o_dungeon_doors_area_column_light, 294, 83, -100},
    {game::object::o_dungeon_doors_area_column_shadow, 250, 99, 8},  // o_dungeon_doors_area_column_shadow
    {game::object::o_dungeon_doors_area_column_shadow, 294, 99, 8},
};

// The order matters: PlaceForMap gives entry 0 an animation speed by its index and creates the
// rest plainly.
constexpr Placed kPipes[] = {
    {game::object::o_green_pipe1, 247, 105, 0},         // o_green_pipe1
    {game::object::o_green_pipe1_puddle, 241, 117, 3},  // o_green_pipe1_puddle
    {game::object::o_green_pipe2, 264, 105, 0},         // o_green_pipe2
    {game::object::o_green_pipe_steps, 262, 120, 3},    // o_green_pipe_steps
};
// Stands over cell (14, 9), which AdditionalEnemyGridChanges blocks for map 9; the two places have
// to agree.
constexpr Placed kPoop[] = {
    {game::object::o_poop, 264, 175, 0},         // o_poop
    {game::object::o_poop_shadow, 264, 184, 0},  // o_poop_shadow
};
// The first two entries are animated by index in PlaceForMap, so a new rock without animation
// belongs after them.
constexpr Placed kFesteringRocks[] = {
    {game::object::o_swamp_rock_fester_left, 312, 182, 0},    // o_swamp_rock_fester_left
    {game::object::o_swamp_rock_fester_right, 328, 175, 0},   // o_swamp_rock_fester_right
    {game::object::o_swamp_rock_fester_center, 324, 184, 0},  // o_swamp_rock_fester_center
    {game::object::o_swamp_rock_fester_shadow, 321, 181, 0},  // o_swamp_rock_fester_shadow
};
constexpr Placed kDeadWorm[] = {
    {game::object::o_dead_worm, 288, 176, -176},  // o_dead_worm
};
constexpr Placed kNest[] = {
    {game::object::o_nest, 352, 176, -176},       // o_nest
    {game::object::o_nest_shadow, 352, 186, 0},   // o_nest_shadow
    {game::object::o_nest_chicken, 240, 160, 0},  // o_nest_chicken
    {game::object::o_nest_chicken, 257, 192, 0}, {game::object::o_nest_chicken, 280, 138, 0},
    {game::object::o_nest_chicken, 290, 145, 0}, {game::object::o_nest_chicken, 387, 162, 0},
    {game::object::o_nest_chicken, 392, 175, 0},
};
constexpr Placed kWheelbarrow[] = {
    {game::object::o_tealt, 280, 168, 0},               // o_tealt
    {game::object::o_wheelbarrow, 200, 227, -227},      // o_wheelbarrow
    {game::object::o_wheelbarrow_shadow, 200, 226, 0},  // o_wheelbarrow_shadow
    {game::object::o_redforest_hole0, 200, 152, 1},     // o_redforest_hole0
    {game::object::o_redforest_hole1, 232, 200, 1},     // o_redforest_hole1
    {game::object::o_redforest_hole2, 376, 200, 1},     // o_redforest_hole2
};
constexpr Placed kTutorial[] = {
    {game::object::o_tutorial_controls, 64, 64, 9},  // o_tutorial_controls
    {game::object::o_tutorial_eagle, 296, 198, 0},   // o_tutorial_eagle
};

// Created before the tiles and piles of the scene, while kRiftCreatures comes after them.
constexpr Placed kRiftScenery[] = {
    {game::object::o_rift, 208, 80, -96},           // o_rift
    {game::object::o_rift_tree1, 16, 176, -192},    // o_rift_tree1
    {game::object::o_rift_tree2, 16, 272, -288},    // o_rift_tree2
    {game::object::o_rift_tree3, 480, 208, -224},   // o_rift_tree3
    {game::object::o_rift_crack1, 480, 272, -288},  // o_rift_crack1
};
constexpr Placed kRiftCreatures[] = {
    {game::object::o_rift_portal, 256, 80, -97},  // o_rift_portal
    {game::object::o_small_teal, 271, 90, -98},   // o_small_teal
    {game::object::o_rift_crow, 212, 134, -134},  // o_rift_crow
    {game::object::o_evil_teal, 272, 143, -143},  // o_evil_teal
};
// The portal's tiles on the generator's tile layer, rows 4 to 6, cells 11 to 18.
constexpr int32_t kRiftTileRow = 4;
constexpr int32_t kRiftTileColumn = 11;
// Written to the tilemap cell by cell, with the table's row and column added to the first cell:
// the 48 in the second row goes to column 12, row 5.
constexpr double kRiftTiles[3][8] = {
    {40, 41, 42, 43, 44, 45, 46, 47},
    {1, 48, 49, 50, 51, 52, 53, 1},
    {1, 1, 35, 36, 37, 1, 38, 39},
};
// A pile's position and the number stored in its pile_num once it exists.
struct Pile {
    double x, y, number;
};
// The order decides which piles appear, because RiftScene takes them from the front: a count of 2
// gives those at (193, 148) and (385, 218). The loop there is also bound to these six entries.
constexpr Pile kPiles[6] = {{193, 148, 1}, {385, 218, 2}, {353, 160, 3},
                            {171, 231, 3}, {424, 158, 1}, {133, 194, 2}};

// The machine of one map. There is no depth field, because PlaceForMap derives it as minus y.
struct Machine {
    double map, kind, x, y;
};
// Each map number stands here once, and none of them is in another table or branch of PlaceForMap.
// The search stops at the first match, so a second entry for a map would never be placed.
constexpr Machine kMachines[] = {
    {33, 0, 192, 100},  {34, 1, 192, 116},  {35, 2, 356, 132},  {41, 0, 208, 180},  {42, 1, 304, 116},
    {43, 2, 224, 116},  {62, 0, 176, 100},  {63, 0, 368, 84},   {64, 1, 192, 116},  {65, 1, 384, 68},
    {66, 2, 352, 100},  {67, 2, 400, 196},  {68, 0, 400, 84},   {69, 0, 256, 132},  {70, 1, 128, 84},
    {71, 1, 224, 100},  {72, 2, 256, 116},  {73, 2, 400, 180},  {93, 0, 144, 100},  {94, 0, 352, 212},
    {95, 0, 144, 116},  {96, 1, 240, 116},  {97, 1, 288, 164},  {98, 1, 224, 148},  {99, 2, 160, 148},
    {100, 2, 256, 180}, {101, 2, 208, 196}, {121, 0, 192, 196}, {122, 0, 304, 196}, {123, 0, 384, 148},
    {124, 2, 112, 132}, {125, 2, 336, 196}, {126, 2, 192, 212}, {127, 1, 368, 228}, {128, 1, 208, 148},
    {129, 1, 272, 132}, {147, 0, 144, 196}, {148, 0, 272, 180}, {149, 0, 272, 148}, {150, 1, 208, 212},
    {151, 1, 384, 84},  {152, 1, 352, 212}, {153, 2, 128, 180}, {154, 2, 176, 116}, {155, 2, 176, 212},
};

// A map and the position of the single object it gets; the table it stands in decides which object
// that is.
struct Spot {
    double map, x, y;
};
constexpr Spot kEagleCousins[] = {{49, 376, 168}, {50, 227, 152}, {51, 408, 216}, {92, 416, 192}};
constexpr Spot kGunPickups[] = {
    {52, 262, 172}, {53, 152, 208}, {54, 136, 104}, {55, 296, 168},  {56, 392, 216},  {57, 344, 168},
    {81, 144, 144}, {82, 272, 160}, {117, 88, 184}, {118, 160, 184}, {156, 256, 172}, {157, 256, 116},
};
// PlaceForMap tests these after its single map numbers and before the machine, eagle cousin and
// gun tables.
constexpr double kCombinationMaps[] = {17, 36, 37, 38, 39, 40, 90, 91, 130, 131, 145, 146};

// The combination wall's row of blocks (`x` cells at y 136, the run through
// x 216) in the map's layout: its first cell and its length. The two holes
// are placed from the row's own start, and cells past the eight that three
// groups of 1 to 3 and two holes take go too, so the wall reads the
// combination on every map (map 131's row starts a cell further left).
struct WallRow {
    // The defaults also serve as the fallback when a row can't be read: eight cells from position
    // 10, which is x 216 to x 328.
    int32_t first = 10, cells = 8;  // cell positions, x = 56 + 16 * position
};
constexpr int32_t kWallLayoutRow = 6;   // y = 40 + 16 * row = 136
constexpr int32_t kWallThrough = 10;    // x 216
// The digits 1, 2 and 3 add up to 6 blocks in any order, and the two holes bring it to 8.
constexpr int32_t kWallGroupsCells = 8;
// Starts from the cell at x 216 and widens left and right while the neighbours are 'x', so other
// runs of blocks in the same row are not counted. Being constexpr, it lets the asserts below check
// the layouts at compile time.
constexpr WallRow WallRowOf(int32_t map) {
    WallRow row;
    // A map number outside the layout table would index past it, so it gets the default wall.
    if (map < 0 || map >= layouts::kLayoutCount) return row;
    const char* cells = layouts::kLayoutRows[map][kWallLayoutRow];
    int32_t length = 0;
    while (cells[length]) ++length;
    // The length is tested first, so a short row is never read past its end. A row without a block
    // at x 216 keeps the defaults.
    if (kWallThrough >= length || cells[kWallThrough] != 'x') return row;
    int32_t first = kWallThrough, last = kWallThrough;
    while (first > 0 && cells[first - 1] == 'x') --first;
    while (last + 1 < length && cells[last + 1] == 'x') ++last;
    row.first = first;
    row.cells = last - first + 1;
    return row;
}
static_assert(WallRowOf(17).first == 10 && WallRowOf(17).cells == 8, "map 17's wall from x 216");
// Positions 9 to 17, x 200 to x 328: one cell more than the combination needs, which
// CombinationWall removes.
static_assert(WallRowOf(131).first == 9 && WallRowOf(131).cells == 9, "map 131's wall from x 200");
// Centre-to-centre spacing is 16 pixels: position 10 gives 216 and position 9 gives 200.
constexpr double WallCellX(int32_t position) { return 56.0 + 16.0 * position; }

// Boss numbers: the second index of the encounter counts in col_boss.
constexpr int32_t kSwampBoss = 0, kGraveyardBoss = 1, kRedForestBoss = 2, kLakeBoss = 3, kDungeonBoss = 4,
                  kRiftBoss = 5;

// Carries the calling instance and its other, which the engine calls need, through the helpers.
struct Maker {
    CInstance* self;
    CInstance* other;

    // Returns the new instance's id. The engine runs the object's Create event before this
    // returns, so globals it reads must be set beforehand, and variables set on the returned id
    // override what it wrote.
    double Create(double x, double y, double depth, int32_t object) const {
        return script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth, object);
    }
    // The list's length is deduced from the array, so a table can grow without a count to update.
    template <size_t N>
    void CreateAll(const Placed (&list)[N]) const {
        for (const Placed& p : list) Create(p.x, p.y, p.depth, p.object);
    }
};

// The boss's encounter count in the collection log goes up by one.
void CountEncounter(int32_t boss) {
    using namespace script;
    // Used for both the read and the write, so the count that goes up is the one that was read.
    const int32_t element = Element(0, boss);
    SetOf(kController, var::col_boss, GetOf(kController, var::col_boss, element) + 1, element);
}

// For boss rooms that are a plain list. It runs once for each layout built, so the count rises
// when the room is set up, not when the boss is beaten.
template <size_t N>
void Arena(const Maker& m, const Placed (&list)[N], int32_t boss) {
    m.CreateAll(list);
    CountEncounter(boss);
}

void DungeonArena(const Maker& m) {
    using namespace script;
    m.Create(272, 192, -1, kLarvaHole);
    // The ring is cosmetic: the engine's own generator draws it.
    const double count = BuiltinReal(m.self, m.other, builtin::irandom_range, 20, 25);
    // Both bounds of irandom_range are included, so there are 20 to 25 larvae.
    for (int32_t n = 0; Lt(n, count); ++n) {
        const double distance = BuiltinReal(m.self, m.other, builtin::irandom_range, 35, 48);
        // Whole degrees from 0 to 359; 360 would be the same direction as 0 and make it twice as
        // likely.
        const double direction = BuiltinReal(m.self, m.other, builtin::irandom, 359);
        // The lengthdir pair turns distance and direction into an offset from the hole's centre.
        // Distance 40 in direction 90 lands at (272, 152), since the room's y grows downwards.
        const double x = 272 + BuiltinReal(m.self, m.other, builtin::lengthdir_x, distance, direction);
        const double y = 192 + BuiltinReal(m.self, m.other, builtin::lengthdir_y, distance, direction);
        m.Create(x, y, 0, kLarva);
    }
    Arena(m, kDungeonArena, kDungeonBoss);
}

// Two holes in the wall row at y 136 split its blocks into groups that show
// the shuffled combination, which the target controller then holds.
void CombinationWall(const Maker& m, double map) {
    using namespace script;
    // Local copies, because the With in `open` runs its body as the block that was found, and the
    // members of the const Maker can't be rebound.
    CInstance* self = m.self;
    CInstance* other = m.other;
    const WallRow row = WallRowOf(int32_t(map));
    Value list, r;
    // The engine does not free a list by itself, so each path from here has to reach the
    // ds_list_destroy below.
    Builtin(self, other, list, builtin::ds_list_create);
    Builtin(self, other, r, builtin::ds_list_add, list, 1, 2, 3);
    Builtin(self, other, r, builtin::ds_list_shuffle, list);

    // Zero-filled, and the loop stops one short of the end, so the text is terminated at any
    // length. A shuffled list of 3, 1, 2 gives "312".
    char combi[16] = {};
    size_t length = 0;
    for (int32_t i = 0; i < 3; ++i) {
        Value digit;
        Builtin(self, other, r, builtin::ds_list_find_value, list, i);
        Builtin(self, other, digit, builtin::string, r);
        const char* text = digit->Kind() == kKindString ? digit->GetStringText() : nullptr;
        for (; text && *text && length + 1 < sizeof combi; ++text) combi[length++] = *text;
    }

    // Opens one cell of the wall. The point test comes first because instance_nearest finds a
    // block at any distance: without it, a cell that is already empty would cost the wall some
    // other block.
    const auto open = [&](double px) {
        const double py = 136;
        if (Truth(BuiltinReal(self, other, builtin::collision_point, px, py, kDestruct, 0, 1))) {
            const double nearest = BuiltinReal(self, other, builtin::instance_nearest, px, py, kDestruct);
            if (Ne(nearest, kNoone))
                With(self, other, int32_t(nearest), [&] { Builtin(self, other, r, builtin::instance_destroy); });
        }
    };
    // The offset counts the cells used by earlier groups and holes. With 3, 1, 2 from x 216, the
    // first hole is at 216 + 16 * 3 = 264 and the offset becomes 4; the second is at 216 + 16 * 5
    // = 296. That leaves groups of 3, 1 and 2 blocks, and the last group needs no hole after it.
    double offset = 0;
    for (int32_t i = 0; i < 2; ++i) {
        const double v = BuiltinReal(self, other, builtin::ds_list_find_value, list, i);
        open(WallCellX(row.first) + 16 * (offset + v));
        offset = offset + v + 1;
    }
    // Does nothing for a wall of eight cells. On map 131 it opens position 17, x 328; otherwise
    // the last group would show one block too many.
    for (int32_t k = kWallGroupsCells; k < row.cells; ++k) open(WallCellX(row.first + k));
    Builtin(self, other, r, builtin::ds_list_destroy, list);

    const double controller = m.Create(272, 209, 0, kTargetController);
    const Value text(combi);
    // Set after creation, so the controller's Create event can't replace it. The text was built
    // from the same list as the holes, which keeps wall and controller in agreement.
    WriteTo(int32_t(controller), var::combi.slot, text.Get());
}

void RiftScene(const Maker& m) {
    using namespace script;
    CInstance* self = m.self;
    CInstance* other = m.other;
    Value r;
    // The portal area is cleared for the eye only; the blocks stay.
    With(self, other, kLevelObject, [&] {
        // Inside the With, self is the level object being visited, so these are its own
        // coordinates. Clearing `visible` stops the drawing but leaves collisions as they were.
        const double x = Get(self, var::x), y = Get(self, var::y);
        if (Ge(x, 208) && Lt(x, 336) && Lt(y, 96)) Set(self, var::visible, 0);
    });
    m.CreateAll(kRiftScenery);

    // Read from the calling instance again, after the With has ended. The script therefore has to
    // run as the instance that holds the tile layer.
    const double tilemap = Get(self, var::tile_layer_10);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 8; ++column)
            Builtin(self, other, r, builtin::tilemap_set, tilemap, kRiftTiles[row][column], kRiftTileColumn + column,
                    kRiftTileRow + row);

    // More artefacts collected in the run, more piles.
    const double n = GetGlobal(var::artefacts_collected);
    // One step for every five artefacts, with the part left over in `rest`. For 12 artefacts q is
    // 2, base is 3 and rest is 2.
    const double q = std::trunc(std::trunc(n) / 5);
    const double base = BuiltinReal(self, other, builtin::min, 6, q + 1);
    const double rest = std::fmod(n, 5);
    double count = base;
    // A further pile is possible but not certain: 12 artefacts give 3 or 4 piles. With 2 or fewer,
    // base is 1 and rest at most 2, so there is one pile without a roll. A base of 6 already uses
    // the whole table.
    if (Lt(base, 6) && (Gt(base, 1) || Gt(rest, 2)))
        count = BuiltinReal(self, other, builtin::irandom_range, base,
                            BuiltinReal(self, other, builtin::min, 6, base + 1));
    // True when the roll added a pile or when more than two artefacts are left over. With 12
    // artefacts, a count of 4 is staged and a count of 3 is not.
    const bool staged = !(Eq(count, base) && Le(rest, 2));
    for (int32_t i = 0; i < 6 && Lt(i, count); ++i) {
        const double pile = m.Create(kPiles[i].x, kPiles[i].y, 0, kRiftPile);
        SetOf(int32_t(pile), var::pile_num, kPiles[i].number);
        // The first pile keeps the stage it was created with, even when the scene is staged; so do
        // all piles when it is not.
        if (i >= 1 && staged)
            SetOf(int32_t(pile), var::stage,
                  bosses::PilesStartingStage(self, other, {.pile = i, .base = base, .count = count}));
    }

    m.CreateAll(kRiftCreatures);
    CountEncounter(kRiftBoss);
}

template <size_t N>
bool In(const double (&maps)[N], double map) {
    // Compares with the script's own Eq, like the other map tests here.
    for (double k : maps)
        if (script::Eq(k, map)) return true;
    return false;
}

// Creates a placed object and sets its animation speed, which its Create set.
void CreateAnimated(const Maker& m, const Placed& p, double speed) {
    script::SetOf(int32_t(m.Create(p.x, p.y, p.depth, p.object)), var::delta_image_speed, speed);
}

// The one branch of the map's number, if it has one.
void PlaceForMap(const Maker& m, double map) {
    using namespace script;
    // Each branch returns, so a map gets at most one set of objects.
    if (Eq(map, 6)) return Arena(m, kSwampArena, kSwampBoss);
    if (Eq(map, 7)) return Arena(m, kGraveyardArena, kGraveyardBoss);
    if (Eq(map, 16)) return Arena(m, kRedForestArena, kRedForestBoss);
    if (Eq(map, 80)) return Arena(m, kLakeArena, kLakeBoss);
    if (Eq(map, 104)) return DungeonArena(m);
    if (Eq(map, 132)) return RiftScene(m);

    if (Eq(map, 8)) {
        // The first pipe is created here with its speed, so the loop starts at 1; starting at 0
        // would place it twice.
        CreateAnimated(m, kPipes[0], 0.2);
        for (size_t k = 1; k < std::size(kPipes); ++k) m.Create(kPipes[k].x, kPipes[k].y, kPipes[k].depth, kPipes[k].object);
        return;
    }
    if (Eq(map, 9)) return m.CreateAll(kPoop);
    if (Eq(map, 14)) {
        CreateAnimated(m, kFesteringRocks[0], 0.15);
        CreateAnimated(m, kFesteringRocks[1], 0.15);
        // Starts after the two animated rocks, which already exist.
        for (size_t k = 2; k < std::size(kFesteringRocks); ++k)
            m.Create(kFesteringRocks[k].x, kFesteringRocks[k].y, kFesteringRocks[k].depth, kFesteringRocks[k].object);
        return;
    }
    if (Eq(map, 58)) return m.CreateAll(kDeadWorm);
    if (Eq(map, 59)) return m.CreateAll(kNest);
    if (Eq(map, 60)) return m.CreateAll(kWheelbarrow);
    if (Eq(map, 61)) return m.CreateAll(kTutorial);

    if (In(kCombinationMaps, map)) return CombinationWall(m, map);

    for (const Machine& k : kMachines) {
        if (!Eq(map, k.map)) continue;
        // The machine's Create takes its kind from here.
        SetGlobal(var::temp_var, k.kind);
        // Depth is minus y, so a machine further down the room is drawn in front: at y 228 it gets
        // -228, at y 84 only -84.
        m.Create(k.x, k.y, -k.y, kMachine);
        return;
    }
    for (const Spot& s : kEagleCousins) {
        if (!Eq(map, s.map)) continue;
        m.Create(s.x, s.y, -s.y, kEagleCousin);
        return;
    }
    for (const Spot& s : kGunPickups) {
        if (!Eq(map, s.map)) continue;
        // The item's Create makes itself the pickup of this gun.
        SetGlobal(var::item_is, 2);
        // Chosen before the item is created, because its Create event reads the global during the
        // call below.
        SetGlobal(var::item_is_gun, layouts::ChooseSecretLevelGun(m.self, m.other));
        m.Create(s.x, s.y, 0, kItem);
        // Cleared once the pickup exists, so that an item created later does not find this gun's
        // number still set.
        SetGlobal(var::item_is_gun, -1);
        return;
    }
}

}  // namespace

// Hands the calling instance and the map number to PlaceForMap and returns 0 for each map. A map
// with no branch and no table entry gets no objects.
ScriptValue* tsl_Script_AdditionalObjectsForMaps(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                 ScriptValue** args) {
    const layouts::AdditionalObjectsForMapsParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    PlaceForMap(Maker{self, other}, params.map());
    return result;
}
