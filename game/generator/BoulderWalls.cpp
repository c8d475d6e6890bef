// The dungeon's boulder walls and their tracks: a few walls become boulder
// walls (at random on an area level, from the layout otherwise), each lays a
// straight track across the floor in front of it and records the track's
// two ends for its instance; then track cells against solid blocks become
// track ends. The door grid goes in every area.
#include <cstdio>
#include <limits>

#include "game/LayoutsCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;


// v within the codes lo to hi, as the runtime compares.
bool In(double v, double lo, double hi) { return Ge(v, lo) && Le(v, hi); }
// A cell the track counts as floor, or passes over: every code below 50.
bool BelowWall(double v) { return Lt(v, code::t_wall); }
bool Solid(double v) { return In(v, code::t_solid_00, code::t_solid_02); }

struct Direction {
    int32_t dx, dy;
};
constexpr Direction kRight{1, 0}, kLeft{-1, 0}, kUp{0, -1}, kDown{0, 1};

// What the step works on, read once.
struct Boulders {
    CInstance* self;
    CInstance* other;
    double grid;
    double doorGrid;
    double idGrid = -1;
    double map = -1;
    int32_t width;
    int32_t height;
    double nextId = 0;  // boulder_id
    bool layout = false;

    // A cell of grid; one outside compares above every code.
    double At(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return std::numeric_limits<double>::infinity();
        return BuiltinReal(self, other, builtin::ds_grid_get, grid, x, y);
    }
    void Put(int32_t x, int32_t y, double v) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        Value r;
        Builtin(self, other, r, builtin::ds_grid_set, grid, x, y, v);
    }
    double Draw(double n) const { return run::irand(self, other, {.n = n}); }
    double DrawRange(double a, double b) const { return run::irand_range(self, other, {.low = a, .high = b}); }
};

// The code a track cell becomes, from t as read, in *out; false when no row
// names t (crossings, holes, empty cells, a track of the same orientation).
bool TrackCode(const Boulders& b, double t, bool vertical, double* out) {
    if (In(t, code::t_floor, code::t_floor_stone3) || In(t, code::t_floor_sdw_special1, code::t_floor_sdw_special3))
        *out = vertical ? b.DrawRange(code::t_floor_track_v1, code::t_floor_track_v3)
                        : b.DrawRange(code::t_floor_track_h1, code::t_floor_track_h3);
    else if (In(t, code::t_floor_sdw_simple, code::t_floor_sdw_stone2))
        *out = vertical ? code::t_floor_sdw_track_v1 : code::t_floor_sdw_track_h1;
    else if (In(t, code::t_floor_dirt1, code::t_floor_dirt6))
        *out = vertical ? code::t_floor_track_v_dirt : code::t_floor_track_h_dirt;
    else if (In(t, code::t_floor_sdw_dirt1, code::t_floor_sdw_dirt3))
        *out = vertical ? code::t_floor_sdw_track_v_dirt : code::t_floor_sdw_track_h_dirt;
    // A track of the other orientation becomes the crossing of its kind.
    else if (In(t, vertical ? code::t_floor_track_h1 : code::t_floor_track_v1,
                vertical ? code::t_floor_track_h3 : code::t_floor_track_v3))
        *out = code::t_floor_track_x;
    else if (Eq(t, vertical ? code::t_floor_sdw_track_h1 : code::t_floor_sdw_track_v1))
        *out = code::t_floor_sdw_track_x;
    else if (Eq(t, vertical ? code::t_floor_track_h_dirt : code::t_floor_track_v_dirt))
        *out = code::t_floor_track_x_dirt;
    else if (Eq(t, vertical ? code::t_floor_sdw_track_h_dirt : code::t_floor_sdw_track_v_dirt))
        *out = code::t_floor_sdw_track_x_dirt;
    else
        return false;
    return true;
}

// Whether a layout's walk may go on to the cell at distance `next`: it stays
// off the grid's outermost cells.
bool InsideBorder(const Boulders& b, int32_t x, int32_t y, Direction d, int32_t next) {
    if (d.dx > 0) return x + next < b.width - 1;
    if (d.dx < 0) return x - next > 0;
    if (d.dy < 0) return y - next > 0;
    return y + next < b.height - 1;
}

// Lays the track from the wall at (x, y) and returns its length in cells.
// The walk ends at the first cell of 50 or more; a cell outside the grid
// reads so, which ends a walk at the border.
int32_t LayTrack(const Boulders& b, int32_t x, int32_t y, Direction d) {
    const bool vertical = d.dy != 0;
    int32_t j = 0;
    do {
        const int32_t cx = x + (j + 1) * d.dx, cy = y + (j + 1) * d.dy;
        double become = 0;
        if (TrackCode(b, b.At(cx, cy), vertical, &become)) b.Put(cx, cy, become);
        ++j;
    } while ((!b.layout || InsideBorder(b, x, y, d, j + 1)) && BelowWall(b.At(x + (j + 1) * d.dx, y + (j + 1) * d.dy)));
    return j;
}

// The wall's id at its cell and the two ends of its track, in room pixels,
// under the keys of its id's text.
void WriteRecord(Boulders& b, int32_t x, int32_t y, double wall, int32_t j) {
    Value r, prefix;
    Builtin(b.self, b.other, r, builtin::ds_grid_set, b.idGrid, x, y, b.nextId);
    Builtin(b.self, b.other, prefix, builtin::string, b.nextId);
    const char* text = prefix->GetStringText();
    double startX = 16.0 * x + 40, endX = startX, startY = 16.0 * y + 40, endY = startY;
    if (Eq(wall, code::t_boulder_wall_left)) {
        startX = 16.0 * x + 48;
        endX = 16.0 * (x + j) + 48;
    } else if (Eq(wall, code::t_boulder_wall_right)) {
        startX = 16.0 * x + 32;
        endX = 16.0 * (x - j) + 32;
    } else if (Eq(wall, code::t_boulder_wall_bottom)) {
        startY = 16.0 * y + 32;
        endY = 16.0 * (y - j) + 32;
    } else {
        startY = 16.0 * y + 48;
        endY = 16.0 * (y + j) + 48;
    }
    const struct {
        const char* suffix;
        double value;
    } entries[4] = {{"_start_x", startX}, {"_end_x", endX}, {"_start_y", startY}, {"_end_y", endY}};
    for (const auto& e : entries) {
        char key[64];
        std::snprintf(key, sizeof key, "%s%s", text ? text : "", e.suffix);
        Builtin(b.self, b.other, r, builtin::ds_map_set, b.map, key, e.value);
    }
    b.nextId += 1;
}

void Place(Boulders& b, int32_t x, int32_t y, double wall, Direction d) {
    b.Put(x, y, wall);
    Set(b.self, var::boulder_walls, Get(b.self, var::boulder_walls) - 1);
    WriteRecord(b, x, y, wall, LayTrack(b, x, y, d));
}

// How many of the three cells from the wall in direction d are floor
// (above 0, below 50), with the room rules of each direction.
int32_t RoomAhead(const Boulders& b, int32_t x, int32_t y, int32_t dir, Direction d) {
    int32_t n = 0;
    for (int32_t i = 1; i <= 3; ++i) {
        const int32_t cx = x + i * d.dx, cy = y + i * d.dy;
        if (dir == 0 && !(cx < b.width - 3)) continue;
        if (!(cy < b.height - 3) || cx < 0) continue;
        const double v = b.At(cx, cy);
        if (Gt(v, 0) && BelowWall(v)) ++n;
    }
    return n;
}

// A few walls at random, in scan order; each scan reads what earlier walls laid.
void RandomPlacement(Boulders& b) {
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) {
            if (!Gt(Get(b.self, var::boulder_walls), 0)) continue;
            const double v = b.At(x, y);
            if (!In(v, code::t_wall, code::t_wall_anim)) continue;
            // No boulder wall right above a cell in front of a door.
            const int32_t below = y + 1 < b.height - 1 ? y + 1 : b.height - 1;
            Value mark;
            Builtin(b.self, b.other, mark, builtin::ds_grid_get, b.doorGrid, x, below);
            if (!IsNumber(*mark) || Ne(mark.Real(), 0)) continue;
            if (In(v, code::t_wall_bottom_00, code::t_wall_bottom_05)) {
                // Only a bottom wall gets an upward track.
                int32_t n = 0;
                for (int32_t i = 1; i <= 3; ++i) {
                    if (y - i < 0) continue;
                    const double above = b.At(x, y - i);
                    if (Gt(above, 0) && BelowWall(above)) ++n;
                }
                if (n == 3 && Lt(b.Draw(99), 5)) Place(b, x, y, code::t_boulder_wall_bottom, kUp);
                continue;
            }
            const double drawn = b.Draw(2);
            const int32_t dir = Eq(drawn, 1) ? 1 : Eq(drawn, 2) ? 2 : 0;
            const Direction d = dir == 1 ? kLeft : dir == 2 ? kDown : kRight;
            if (RoomAhead(b, x, y, dir, d) != 3 || !Lt(b.Draw(99), 7)) continue;
            Place(b, x, y,
                  dir == 1   ? code::t_boulder_wall_right
                  : dir == 2 ? code::t_boulder_wall_top
                             : code::t_boulder_wall_left,
                  d);
        }
    }
}

// The layout's own boulder walls; only their tracks are laid here.
void LayoutPlacement(Boulders& b) {
    Value r;
    layouts::SwitchMaps(b.self, b.other, r, {.layout = Get(b.self, var::map_number), .pass = 7});
    b.layout = true;
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) {
            const double v = b.At(x, y);
            const Direction* d = Eq(v, code::t_boulder_wall_left)     ? &kRight
                                 : Eq(v, code::t_boulder_wall_right)  ? &kLeft
                                 : Eq(v, code::t_boulder_wall_bottom) ? &kUp
                                 : Eq(v, code::t_boulder_wall_top)    ? &kDown
                                                                      : nullptr;
            if (d) WriteRecord(b, x, y, v, LayTrack(b, x, y, *d));
        }
    }
}

// Track cells with a solid block beside them along their own direction
// become track ends; each rule tests the cell's code as first read, and the
// last rule that holds wins.
void TrackEnds(const Boulders& b) {
    struct Rule {
        int32_t dx, dy;
        bool vertical;
        double plain, dirt, cross, crossDirt;
    };
    constexpr Rule kRules[4] = {
        {-1, 0, false, code::t_floor_track_end_left, code::t_floor_track_end_left_dirt,
         code::t_floor_track_x_end_left, code::t_floor_track_x_end_left_dirt},
        {1, 0, false, code::t_floor_track_end_right, code::t_floor_track_end_right_dirt,
         code::t_floor_track_x_end_right, code::t_floor_track_x_end_right_dirt},
        {0, 1, true, code::t_floor_track_end_bottom, code::t_floor_track_end_bottom_dirt,
         code::t_floor_track_x_end_bottom, code::t_floor_track_x_end_bottom_dirt},
        {0, -1, true, code::t_floor_track_end_top, code::t_floor_track_end_top_dirt, code::t_floor_track_x_end_top,
         code::t_floor_track_x_end_top_dirt},
    };
    for (int32_t y = 0; y < b.height; ++y) {
        for (int32_t x = 0; x < b.width; ++x) {
            const double v = b.At(x, y);
            for (const Rule& rule : kRules) {
                const int32_t nx = x + rule.dx, ny = y + rule.dy;
                // The right and lower neighbours are looked at only inside the grid's last column and row.
                const bool inside = rule.dx < 0   ? nx >= 0
                                    : rule.dx > 0 ? nx < b.width - 1
                                    : rule.dy > 0 ? ny < b.height - 1
                                                  : ny >= 0;
                if (!inside || !Solid(b.At(nx, ny))) continue;
                double end = -1;
                if (rule.vertical ? In(v, code::t_floor_track_v1, code::t_floor_track_v3)
                                  : In(v, code::t_floor_track_h1, code::t_floor_track_h3))
                    end = rule.plain;
                else if (Eq(v, rule.vertical ? code::t_floor_track_v_dirt : code::t_floor_track_h_dirt))
                    end = rule.dirt;
                else if (Eq(v, code::t_floor_track_x))
                    end = rule.cross;
                else if (Eq(v, code::t_floor_track_x_dirt))
                    end = rule.crossDirt;
                if (end >= 0) b.Put(x, y, end);
            }
        }
    }
}

}  // namespace

void LayBoulderWalls(CInstance* self, CInstance* other, GenLocals& locals) {
    Value r;
    if (Eq(GetGlobal(var::world_number), kDungeon)) {
        Boulders b{self,
                   other,
                   Get(self, var::grid),
                   locals.doorGrid,
                   -1,
                   -1,
                   int32_t(Get(self, var::grid_width)),
                   int32_t(Get(self, var::grid_height)),
                   0,
                   false};
        b.idGrid = BuiltinReal(self, other, builtin::ds_grid_create, b.width, b.height);
        Builtin(self, other, r, builtin::ds_grid_set_region, b.idGrid, 0, 0, b.width - 1, b.height - 1, 0);
        b.map = BuiltinReal(self, other, builtin::ds_map_create);
        locals.boulderIdGrid = b.idGrid;
        locals.boulderMap = b.map;
        if (Eq(GetGlobal(var::level_location), 0))
            RandomPlacement(b);
        else
            LayoutPlacement(b);
        TrackEnds(b);
    }
    Builtin(self, other, r, builtin::ds_grid_destroy, locals.doorGrid);
}

}  // namespace generator
