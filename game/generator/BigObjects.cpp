// Big objects, dirt trails and the cells they take.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "game/GeneratorCalls.h"
#include "game/LayoutsCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"

namespace generator {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kLayoutDirtPass = 3;  // the layout loader's mode that lays the layout's dirt
// Codes from here up are dirt or anything harder: a trail neither starts on
// them nor enters them, and the cell counts as taken.
constexpr double kFirstDirt = code::t_floor_dirt1;
// The last sweep of this step keys on this: a cell with a higher code is cleared in the free grid,
// one at or below it keeps its mark.
constexpr double kLastFloor = code::t_floor_sdw_special3;
// Floor codes above this one count as shaded when a trail turns them to dirt.
constexpr double kLastPlainFloor = code::t_floor_stone3;
// A cell outside the grid reads above every number.
constexpr double kOutside = std::numeric_limits<double>::infinity();

// One placement: the arguments of the big-object placer.
struct Placement {
    // variants is how many leading codes the draw covers, so the zeros after them are padding: the
    // last swamp row has variants 3 and a fourth code of 0.
    int32_t width, height, chance, limit, variants;
    double codes[4];
    int32_t clearance;
};

using namespace code;

// Rows run from top to bottom, one placer call each, so moving a row changes what is already on
// the grid when it gets its turn.
constexpr Placement kSwamp[] = {
    {4, 4, 20, 8, 1, {t_big_07, 0, 0, 0}, 1},          {3, 3, 7, 8, 1, {t_big_06, 0, 0, 0}, 1},
    {3, 3, 40, 1, 1, {t_big_05, 0, 0, 0}, 0},          {3, 2, 10, 1, 1, {t_big_02, 0, 0, 0}, 0},
    {3, 2, 10, 1, 1, {t_big_03, 0, 0, 0}, 0},          {3, 2, 10, 1, 1, {t_big_04, 0, 0, 0}, 0},
    {2, 2, 7, 2, 1, {t_big_01, 0, 0, 0}, 0},           {2, 2, 15, 2, 1, {t_big_00, 0, 0, 0}, 1},
    {2, 2, 7, 99, 3, {t_big_08, t_big_09, t_big_10, 0}, 0},
};
constexpr Placement kGraveyard[] = {
    {4, 2, 50, 1, 1, {t_big_06, 0, 0, 0}, 2},         {3, 4, 50, 1, 1, {t_big_05, 0, 0, 0}, 2},
    {4, 4, 2, 99, 2, {t_big_03, t_big_04, 0, 0}, 1},  {3, 3, 2, 99, 2, {t_big_01, t_big_02, 0, 0}, 1},
    {2, 2, 3, 99, 1, {t_big_00, 0, 0, 0}, 0},
};
// Rows 8 and 9 name two codes but draw among four: half their objects are blanks.
constexpr Placement kRedForest[] = {
    {5, 3, 30, 2, 1, {t_big_06, 0, 0, 0}, 2},        {5, 3, 30, 3, 1, {t_big_05, 0, 0, 0}, 2},
    {3, 3, 7, 1, 1, {t_big_03, 0, 0, 0}, 0},         {3, 3, 7, 1, 1, {t_big_04, 0, 0, 0}, 0},
    {2, 2, 30, 2, 1, {t_big_02, 0, 0, 0}, 0},        {2, 2, 7, 1, 1, {t_big_01, 0, 0, 0}, 2},
    {2, 2, 20, 1, 1, {t_big_00, 0, 0, 0}, 0},        {2, 2, 5, 50, 4, {t_big_09, t_big_10, 0, 0}, 1},
    {2, 2, 5, 99, 4, {t_big_07, t_big_08, 0, 0}, 0},
};
constexpr Placement kLake[] = {
    {3, 3, 500, 1, 1, {t_big_10, 0, 0, 0}, 0}, {3, 3, 90, 1, 1, {t_big_08, 0, 0, 0}, 0},
    {3, 3, 50, 1, 1, {t_big_09, 0, 0, 0}, 0},  {3, 2, 190, 1, 1, {t_big_07, 0, 0, 0}, 0},
    {3, 2, 60, 3, 1, {t_big_06, 0, 0, 0}, 1},  {2, 2, 50, 3, 1, {t_big_01, 0, 0, 0}, 0},
    {2, 2, 40, 3, 1, {t_big_02, 0, 0, 0}, 0},  {2, 2, 40, 1, 1, {t_big_04, 0, 0, 0}, 0},
    {2, 2, 30, 2, 1, {t_big_03, 0, 0, 0}, 0},  {2, 2, 50, 1, 1, {t_big_00, 0, 0, 0}, 0},
    {2, 2, 35, 1, 1, {t_big_05, 0, 0, 0}, 0},
};
constexpr Placement kDungeonRows[] = {
    {4, 3, 100, 1, 1, {t_big_08, 0, 0, 0}, 0}, {4, 3, 100, 1, 1, {t_big_09, 0, 0, 0}, 0},
    {3, 2, 90, 1, 1, {t_big_05, 0, 0, 0}, 0},  {3, 2, 70, 1, 1, {t_big_07, 0, 0, 0}, 0},
    {2, 2, 150, 1, 1, {t_big_01, 0, 0, 0}, 0}, {2, 2, 80, 1, 1, {t_big_02, 0, 0, 0}, 0},
    {3, 2, 70, 1, 1, {t_big_06, 0, 0, 0}, 0},  {2, 2, 50, 1, 1, {t_big_03, 0, 0, 0}, 0},
    {2, 2, 35, 1, 1, {t_big_04, 0, 0, 0}, 0},  {2, 2, 100, 1, 1, {t_big_00, 0, 0, 0}, 0},
};
constexpr Placement kRift[] = {
    {4, 4, 30, 1, 1, {t_big_09, 0, 0, 0}, 0},  {2, 2, 200, 1, 1, {t_big_05, 0, 0, 0}, 0},
    {2, 2, 300, 1, 1, {t_big_00, 0, 0, 0}, 0}, {2, 2, 100, 1, 1, {t_big_01, 0, 0, 0}, 0},
    {4, 2, 20, 1, 1, {t_big_10, 0, 0, 0}, 0},  {3, 2, 20, 1, 1, {t_big_08, 0, 0, 0}, 0},
    {3, 2, 40, 1, 1, {t_big_07, 0, 0, 0}, 0},  {3, 3, 10, 4, 1, {t_big_02, 0, 0, 0}, 0},
    {2, 2, 20, 1, 1, {t_big_03, 0, 0, 0}, 0},  {2, 2, 70, 1, 1, {t_big_04, 0, 0, 0}, 0},
    {2, 2, 25, 1, 1, {t_big_06, 0, 0, 0}, 0},
};

// The tables differ in length, so each travels as a pointer with its row count; they are constants
// at namespace scope, so the pointer stays valid.
struct AreaPlacements {
    const Placement* rows;
    int32_t count;
};
// The count comes from the array's type and follows the table when rows are added: 9 for the
// swamp, 5 for the graveyard.
template <size_t N>
constexpr AreaPlacements Rows(const Placement (&rows)[N]) {
    return {rows, static_cast<int32_t>(N)};
}
// Indexed by world_number, 0 for the swamp to 5 for the rift; the order here decides which area
// gets which table.
constexpr AreaPlacements kAreas[6] = {Rows(kSwamp), Rows(kGraveyard), Rows(kRedForest),
                                      Rows(kLake),  Rows(kDungeonRows), Rows(kRift)};

// What the trails work on: the generator and its two grids.
struct Trails {
    CInstance* self;
    CInstance* other;
    // Ids of runtime grids, not copies: the const methods below still change cells, and each read
    // sees the dirt laid before it.
    double grid, freeGrid;
    int32_t width, height;

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The infinity for an outside cell fails every "below kFirstDirt" test, so callers need no
    // bounds check of their own. It does pass a "greater than 0" test, so the free grid alone
    // cannot keep a trail inside.
    double Read(double of, int32_t x, int32_t y) const {
        if (!Inside(x, y)) return kOutside;
        return script::BuiltinReal(self, other, builtin::ds_grid_get, of, x, y);
    }
    // Callers count on n itself being a possible result: a heading of 270 needs a draw of 3, and
    // the last listed cell needs a draw of count.
    double Irand(double n) const { return run::irand(self, other, {.n = n}); }
    double IrandRange(double a, double b) const { return run::irand_range(self, other, {.low = a, .high = b}); }
    // Shaded floor becomes shaded dirt, plain floor plain dirt: one draw.
    void Dirt(int32_t x, int32_t y) const {
        using namespace script;
        // The old code must be read before the write, as it picks the kind of dirt. The draw also
        // comes before the bounds check, so an outside cell would still use one up.
        const double dirt = Gt(Read(grid, x, y), kLastPlainFloor) ? IrandRange(t_floor_sdw_dirt1, t_floor_sdw_dirt3)
                                                                  : IrandRange(t_floor_dirt1, t_floor_dirt6);
        Value r;
        if (Inside(x, y)) Builtin(self, other, r, builtin::ds_grid_set, grid, x, y, dirt);
    }
    double Heading() const { return Irand(3) * 90; }
    // The box array's entry n as a cell.
    void Candidate(double n, int32_t& x, int32_t& y) const {
        // Column 0 of the box array holds x, column 1 holds y.
        const int32_t entry = static_cast<int32_t>(n);
        x = static_cast<int32_t>(script::Get(self, var::array_box, script::Element(entry, 0)));
        y = static_cast<int32_t>(script::Get(self, var::array_box, script::Element(entry, 1)));
    }
    // Whether some listed cell can still start a trail; looked at without a draw,
    // so that a list that has run out of floor cannot make the start search endless.
    bool AnyStart(double count) const {
        using namespace script;
        // count is the last index, not the number of entries: 0 still looks at one cell, -1 at
        // none.
        for (int32_t n = 0; !Gt(n, count); ++n) {
            int32_t x = 0, y = 0;
            Candidate(n, x, y);
            if (Lt(Read(grid, x, y), kFirstDirt)) return true;
        }
        return false;
    }
};

// A random walk that turns floor to dirt. The caller must have seen AnyStart return true for the
// same count, or the search for a start would never end.
void LayTrail(const Trails& t, double count, bool dungeon) {
    using namespace script;
    int32_t x = 0, y = 0;
    do {
        t.Candidate(t.Irand(count), x, y);
    } while (Ge(t.Read(t.grid, x, y), kFirstDirt));
    double heading = t.Heading();
    t.Dirt(x, y);
    // The dungeon draws twice and drops the first length; removing that draw would change the
    // sequence of random numbers there.
    double length = t.IrandRange(7, 12);
    if (dungeon) length = t.IrandRange(1, 7);
    // Length counts attempts, not cells. A length of 7 gives at most 8 dirt cells, the start
    // included, and fewer when attempts are blocked.
    for (int32_t step = 0; Lt(step, length); ++step) {
        int32_t dx = 0, dy = 0;
        if (Eq(heading, 0)) dx = 1;
        // y grows downwards on the grid, so 90 heads down and 270 up.
        if (Eq(heading, 90)) dy = 1;
        if (Eq(heading, 180)) dx = -1;
        if (Eq(heading, 270)) dy = -1;
        // Both tests are needed: the free grid keeps the trail off taken cells, while the code
        // test stops it at the border and at dirt, its own included.
        if (Gt(t.Read(t.freeGrid, x + dx, y + dy), 0) && Lt(t.Read(t.grid, x + dx, y + dy), kFirstDirt)) {
            x += dx;
            y += dy;
            t.Dirt(x, y);
            // A draw below 70 picks a new heading from all four, so it may come out the same or
            // point back at the dirt just laid, which blocks the next attempt.
            if (Lt(t.Irand(99), 70)) heading = t.Heading();
        } else {
            // A blocked attempt moves nothing but still uses up a step, so a trail caught in a
            // dead end runs out instead of looping forever.
            heading = t.Heading();
        }
    }
}

}  // namespace

// Big objects go first, then dirt, then the sweep that records both in the free grid. A shop
// returns before all three and leaves the grids as they were.
void PlaceBigObjectsAndTrails(CInstance* self, CInstance* other, GenLocals&) {
    using namespace script;
    const double location = GetGlobal(var::level_location);
    if (Eq(location, kShop)) return;
    Value r;
    const double area = GetGlobal(var::world_number);
    // A world_number outside 0 to 5 matches no table and places no big objects, but the dirt and
    // the sweep below still run.
    for (int32_t a = 0; a < 6; ++a) {
        if (!Eq(area, a)) continue;
        for (int32_t i = 0; i < kAreas[a].count; ++i) {
            const Placement& p = kAreas[a].rows[i];
            generator::PlaceBigObject(self, other, r,
                                      {.width = p.width, .height = p.height, .chance = p.chance, .limit = p.limit,
                                       .variants = p.variants, .code0 = p.codes[0], .code1 = p.codes[1],
                                       .code2 = p.codes[2], .code3 = p.codes[3], .clearance = p.clearance});
        }
    }

    const Trails t{self,
                   other,
                   Get(self, var::grid),
                   Get(self, var::free_grid),
                   static_cast<int32_t>(Get(self, var::grid_width)),
                   static_cast<int32_t>(Get(self, var::grid_height))};
    // These levels take their dirt from the layout loader, so no random trail is drawn for them.
    if (Eq(location, kSingleLayout) || Eq(location, kBossLevel)) {
        layouts::SwitchMaps(self, other, r, {.layout = Get(self, var::map_number), .pass = kLayoutDirtPass});
    } else {
        const double trails = t.IrandRange(2, 4);
        // The list's length is read once, but its cells are checked again before each trail, since
        // every trail turns some floor to dirt.
        const double count = GetGlobal(var::array_box_count);
        const bool dungeon = Eq(area, kDungeon);
        for (int32_t k = 0; Lt(k, trails); ++k) {
            // Once no listed cell is floor, none will be again: the rest are skipped.
            if (Lt(count, 0) || !t.AnyStart(count)) break;
            LayTrail(t, count, dungeon);
        }
    }

    // Runs after either kind of dirt, so cells from the layout and from trails are both marked
    // taken. It only clears marks: a cell that was already taken stays so, even if its code is
    // floor.
    for (int32_t y = 0; y < t.height; ++y)
        for (int32_t x = 0; x < t.width; ++x)
            if (Gt(t.Read(t.grid, x, y), kLastFloor)) Builtin(self, other, r, builtin::ds_grid_set, t.freeGrid, x, y, 0);
}

}  // namespace generator
