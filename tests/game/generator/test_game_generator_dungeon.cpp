// The dungeon's boulder walls, tracks and track ends, and its painting
// table, on grids the tests write into a generator built by the real start-up:
// the step and the table run on them directly, the draws are watched at the
// seeded generator's rows, and the boulder walls' Create is watched to show
// when they get their track's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"
#include "game/generator/Painting.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace generator_dungeon {

using namespace gentest;
namespace code = generator::code;

constexpr double kDungeon = 4;
constexpr int32_t kGridKind = 5;  // ds_exists kinds
constexpr int32_t kMapKind = 1;

// The draws of the seeded generator while a test looks: "i<n>" for irand(n),
// "r<a>-<b>" for irand_range(a, b), in order.
struct DrawLog {
    bool on = false;
    std::vector<std::string> draws;
    bool drawnWithNoneLeft = false;  // a draw while boulder_walls was 0 or less
    std::string Text() const {
        std::string t;
        for (const std::string& d : draws) t += (t.empty() ? "" : " ") + d;
        return t;
    }
    int32_t Count(const std::string& d) const { return int32_t(std::count(draws.begin(), draws.end(), d)); }
};

void WatchDraws(GeneratorRun& run, const std::shared_ptr<DrawLog>& log) {
    run.harness.WatchScript(game::row::irand, [log](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!log->on || argc < 1) return;
        log->draws.push_back("i" + Num(ScriptValue_ToReal(*args[0])));
        if (script::Le(script::Get(self, var::boulder_walls), 0)) log->drawnWithNoneLeft = true;
    });
    run.harness.WatchScript(game::row::irand_range, [log](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (!log->on || argc < 2) return;
        log->draws.push_back("r" + Num(ScriptValue_ToReal(*args[0])) + "-" + Num(ScriptValue_ToReal(*args[1])));
    });
}

double GridOf(CInstance* gen) { return script::Get(gen, var::grid); }
void FillGrid(CInstance* gen, double v) { Call(gen, "ds_grid_clear", {GridOf(gen), v}); }
void Put(CInstance* gen, int32_t x, int32_t y, double v) {
    Call(gen, "ds_grid_set", {GridOf(gen), double(x), double(y), v});
}

// The script's values as the door step leaves them: a door grid of 0s.
generator::GenLocals FreshLocals(CInstance* gen) {
    generator::GenLocals locals;
    locals.doorGrid = Call(gen, "ds_grid_create", {double(kGridWidth), double(kGridHeight)});
    Call(gen, "ds_grid_clear", {locals.doorGrid, 0});
    return locals;
}

// The boulder records of one run of the step, gone before the next.
void FreeRecords(CInstance* gen, const generator::GenLocals& locals) {
    if (Call(gen, "ds_exists", {locals.boulderIdGrid, kGridKind}) > 0.5)
        Call(gen, "ds_grid_destroy", {locals.boulderIdGrid});
    if (Call(gen, "ds_exists", {locals.boulderMap, kMapKind}) > 0.5) Call(gen, "ds_map_destroy", {locals.boulderMap});
}

// Runs the boulder step on the generator's grid as the test wrote it.
void LayBoulders(CInstance* gen, generator::GenLocals& locals, double area, double location) {
    script::SetGlobal(var::world_number, area);
    script::SetGlobal(var::level_location, location);
    generator::LayBoulderWalls(gen, gen, locals);
}

// A record's value: boulder_map under the id's text and the suffix.
std::string Record(CInstance* gen, double map, const std::string& key) {
    script::Value v;
    script::Builtin(gen, gen, v, game::builtin::ds_map_find_value, map, key.c_str());
    return script::IsNumber(*v) ? Num(v.Real()) : "missing";
}
std::string Records(CInstance* gen, double map, int32_t id) {
    const std::string k = std::to_string(id);
    return Record(gen, map, k + "_start_x") + " " + Record(gen, map, k + "_end_x") + " " +
           Record(gen, map, k + "_start_y") + " " + Record(gen, map, k + "_end_y");
}
// What the record of the wall at (x, y) with code `wall` and track length j must hold.
std::string ExpectedRecords(int32_t x, int32_t y, double wall, int32_t j) {
    double sx = 16 * x + 40, ex = sx, sy = 16 * y + 40, ey = sy;
    if (wall == code::t_boulder_wall_left) {
        sx = 16 * x + 48;
        ex = 16 * (x + j) + 48;
    } else if (wall == code::t_boulder_wall_right) {
        sx = 16 * x + 32;
        ex = 16 * (x - j) + 32;
    } else if (wall == code::t_boulder_wall_bottom) {
        sy = 16 * y + 32;
        ey = 16 * (y - j) + 32;
    } else if (wall == code::t_boulder_wall_top) {
        sy = 16 * y + 48;
        ey = 16 * (y + j) + 48;
    }
    return Num(sx) + " " + Num(ex) + " " + Num(sy) + " " + Num(ey);
}

// The two tile layers of a dungeon level as the creation script makes them,
// where the build has made none.
void EnsureTileLayers(CInstance* gen) {
    using namespace script;
    auto works = [gen](const VariableRefEntry& map) { return Call(gen, "tilemap_get", {Get(gen, map), 0, 0}) >= 0; };
    if (works(var::tile_layer_10) && works(var::tile_layer_minus_2)) return;
    Set(gen, var::layer_10, BuiltinReal(gen, gen, game::builtin::layer_create, 10, "TileLayer10"));
    Set(gen, var::layer_minus_2, BuiltinReal(gen, gen, game::builtin::layer_create, -2, "TileLayerMinus2"));
    Set(gen, var::tile_layer_minus_2, BuiltinReal(gen, gen, game::builtin::layer_tilemap_create,
                                                  Get(gen, var::layer_minus_2), 32, 32, 7, kGridWidth, kGridHeight));
    Set(gen, var::tile_layer_10, BuiltinReal(gen, gen, game::builtin::layer_tilemap_create, Get(gen, var::layer_10),
                                             32, 32, kDungeon, kGridWidth, kGridHeight));
}

bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

// A layout's boulder walls each lay their track over every kind of cell:
// plain floor draws a track, shadowed and dirt floor take their own track,
// a track of the other orientation becomes its crossing, and the rest stays;
// the walk ends at the first wall or on the grid's outermost cells.
TEST(DungeonBoulderWalls, LayoutWallsLayTracksOverEveryKindOfCell) {
    struct Track {
        int32_t x, y;
        double wall;
        std::vector<double> cells;  // the cells ahead, as written
        std::vector<double> after;  // and as they must end; -100 a horizontal, -200 a vertical plain-floor track
        int32_t length;             // j
    };
    constexpr double H = -100, V = -200;
    const std::vector<Track> tracks = {
        // Every kind of cell under a horizontal track, up to a wall.
        {1, 2, code::t_boulder_wall_left,
         {2, 13, 22, 28, 35, 38, 41, 42, 31, 43, -1, 0, 19},
         {H, 34, 39, 40, 43, 44, 45, 46, 31, 43, -1, 0, H},
         13},
        // And under a vertical one.
        {26, 0, code::t_boulder_wall_top,
         {12, 17, 27, 30, 32, 34, 39, 40, 36, 44},
         {V, 38, 41, 42, 43, 44, 45, 46, 36, 44},
         10},
        {14, 5, code::t_boulder_wall_right, {3, 4, 5, 6}, {H, H, H, H}, 4},
        // A wall right in front still gives one cell, and the walk goes on past it.
        {20, 15, code::t_boulder_wall_bottom, {50, 2, 2}, {50, V, V}, 3},
        // The walk keeps off the grid's outermost cells.
        {26, 14, code::t_boulder_wall_left, {2, 2, 2}, {H, H, 2}, 2},
        {28, 3, code::t_boulder_wall_bottom, {13, 13, 13}, {38, 38, 13}, 2},
        {2, 8, code::t_boulder_wall_right, {22, 22}, {39, 22}, 1},
        {8, 15, code::t_boulder_wall_top, {28, 28}, {42, 28}, 1},
        // A wall on the last column: its one cell is outside and nothing is written.
        {29, 10, code::t_boulder_wall_left, {}, {}, 1},
    };
    auto log = std::make_shared<DrawLog>();
    GeneratorRun run;
    WatchDraws(run, log);
    run.body = [&run, &tracks, log](CInstance* c) {
        CInstance* gen = Build(c, Spec(0, 1, kDungeon, 1, 1));
        if (!gen) return run.Report("no generator");
        FillGrid(gen, code::t_wall);
        auto step = [](const Track& t) {
            if (t.wall == code::t_boulder_wall_left) return std::pair<int, int>(1, 0);
            if (t.wall == code::t_boulder_wall_right) return std::pair<int, int>(-1, 0);
            if (t.wall == code::t_boulder_wall_bottom) return std::pair<int, int>(0, -1);
            return std::pair<int, int>(0, 1);
        };
        for (const Track& t : tracks) {
            Put(gen, t.x, t.y, t.wall);
            const auto [dx, dy] = step(t);
            for (size_t i = 0; i < t.cells.size(); ++i)
                Put(gen, t.x + int32_t(i + 1) * dx, t.y + int32_t(i + 1) * dy, t.cells[i]);
        }
        generator::GenLocals locals = FreshLocals(gen);
        script::Set(gen, var::boulder_walls, 5);
        log->on = true;
        LayBoulders(gen, locals, kDungeon, 1);
        log->on = false;
        run.Report("draws " + log->Text());
        run.Report("boulder_walls " + Num(script::Get(gen, var::boulder_walls)));
        for (const Track& t : tracks) {
            const auto [dx, dy] = step(t);
            std::string cells;
            for (size_t i = 0; i < t.after.size(); ++i) {
                const double v = Cell(gen, t.x + int32_t(i + 1) * dx, t.y + int32_t(i + 1) * dy);
                const bool ok = t.after[i] == H   ? InRange(v, 31, 33)
                                : t.after[i] == V ? InRange(v, 35, 37)
                                                  : v == t.after[i];
                cells += ok ? "." : " " + Num(v) + " ";
            }
            const double id = Call(gen, "ds_grid_get", {locals.boulderIdGrid, double(t.x), double(t.y)});
            run.Report(Num(t.x) + "," + Num(t.y) + " " + Num(Cell(gen, t.x, t.y)) + " [" + cells + "] id " + Num(id) +
                       " " + Records(gen, locals.boulderMap, int32_t(id)));
        }
        run.Report("next id " + Records(gen, locals.boulderMap, int32_t(tracks.size())));
        run.Report("door grid " + Num(Call(gen, "ds_exists", {locals.doorGrid, kGridKind})));
        FreeRecords(gen, locals);
        Sweep(c);
    };
    const std::string got = run.Go();
    // Ids follow the scan, row by row.
    std::vector<const Track*> order;
    for (const Track& t : tracks) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const Track* a, const Track* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    // One draw per plain-floor cell, in the order the walls are found and the cells walked.
    std::string draws;
    for (const Track* t : order)
        for (double a : t->after)
            if (a == H || a == V) draws += std::string(draws.empty() ? "" : " ") + (a == H ? "r31-33" : "r35-37");
    std::string want = "draws " + draws + "\nboulder_walls 5\n";
    for (const Track& t : tracks) {
        const int32_t id = int32_t(std::find(order.begin(), order.end(), &t) - order.begin());
        want += Num(t.x) + "," + Num(t.y) + " " + Num(t.wall) + " [" + std::string(t.after.size(), '.') + "] id " +
                Num(id) + " " + ExpectedRecords(t.x, t.y, t.wall, t.length) + "\n";
    }
    want += "next id missing missing missing missing\ndoor grid 0\n";
    EXPECT_EQ(got, want);
}

// Random placement on an area level: a wall with room for a track becomes
// a boulder wall by a draw of 7 in 100 (a bottom wall, upwards only, 5 in
// 100); the step is run again on the same grid until the draws place it.
// A track walked at random stops at the grid's border.
TEST(DungeonBoulderWalls, RandomWallsLayTracksUpToTheBorder) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> cells;  // x, y, code, on a grid of t_empty
        std::vector<std::array<int32_t, 2>> doorMarks;
        int32_t wx, wy;  // the wall that may become a boulder wall
    };
    std::vector<Case> cases;
    {
        // Room only to the right, floor up to the last column.
        Case c{"right", {{20, 6, code::t_wall_00}}, {}, 20, 6};
        for (int32_t x = 21; x < kGridWidth; ++x) c.cells.push_back({double(x), 6, code::t_floor_simple});
        cases.push_back(c);
        // A bottom wall on the last row, shadowed floor up to the first.
        Case b{"bottom", {{10, 17, code::t_wall_bottom_01}}, {}, 10, 17};
        for (int32_t y = 0; y < 17; ++y) b.cells.push_back({10, double(y), code::t_floor_sdw_simple});
        cases.push_back(b);
        // The same walls next to the cells in front of doors are never chosen.
        Case bd = b;
        bd.name = "bottom, door mark on its own cell";
        bd.doorMarks = {{10, 17}};
        cases.push_back(bd);
        Case cd{"right, door mark below", c.cells, {{20, 7}}, 20, 6};
        cases.push_back(cd);
        // Any other wall needs room above the last three rows.
        Case low{"right, in the last three rows", {{5, 15, code::t_wall_03}}, {}, 5, 15};
        for (int32_t x = 0; x < kGridWidth; ++x)
            for (int32_t y = 12; y < kGridHeight; ++y)
                if (x != 5 || y != 15) low.cells.push_back({double(x), double(y), code::t_floor_simple});
        cases.push_back(low);
    }
    constexpr int32_t kTries = 400;
    auto log = std::make_shared<DrawLog>();
    GeneratorRun run;
    WatchDraws(run, log);
    run.body = [&run, &cases, log](CInstance* c) {
        CInstance* gen = Build(c, Spec(7, 1, kDungeon, 2));
        if (!gen) return run.Report("no generator");
        for (const Case& k : cases) {
            int32_t attempts = 0, sideDraws = 0, chanceDraws = 0, otherDraws = 0;
            std::string placed = "not placed", lastDraws;
            while (attempts < kTries && lastDraws.empty()) {
                ++attempts;
                FillGrid(gen, code::t_empty);
                for (const auto& cell : k.cells) Put(gen, int32_t(cell[0]), int32_t(cell[1]), cell[2]);
                generator::GenLocals locals = FreshLocals(gen);
                for (const auto& m : k.doorMarks)
                    Call(gen, "ds_grid_set", {locals.doorGrid, double(m[0]), double(m[1]), 1});
                script::Set(gen, var::boulder_walls, 5);
                log->draws.clear();
                log->on = true;
                LayBoulders(gen, locals, kDungeon, 0);
                log->on = false;
                sideDraws += log->Count("i2");
                chanceDraws += log->Count("i99");
                otherDraws += int32_t(log->draws.size()) - log->Count("i2") - log->Count("i99");
                const double wall = Cell(gen, k.wx, k.wy);
                if (wall >= code::t_boulder_wall_left && wall <= code::t_boulder_wall_top) {
                    // The track as the grid shows it, up to the first wall or the border:
                    // h and v for plain horizontal and vertical tracks, other codes as they are.
                    const int32_t dx = wall == code::t_boulder_wall_left ? 1 : wall == code::t_boulder_wall_right ? -1 : 0;
                    const int32_t dy = wall == code::t_boulder_wall_top ? 1 : wall == code::t_boulder_wall_bottom ? -1 : 0;
                    int32_t j = 0;
                    std::string track;
                    for (int32_t x = k.wx + dx, y = k.wy + dy; x >= 0 && y >= 0 && x < kGridWidth && y < kGridHeight;
                         x += dx, y += dy, ++j) {
                        const double v = Cell(gen, x, y);
                        if (v >= 50) break;
                        track += InRange(v, 31, 33) ? " h" : InRange(v, 35, 37) ? " v" : " " + Num(v);
                    }
                    const std::string records = Records(gen, locals.boulderMap, 0);
                    placed = "wall " + Num(wall) + " track" + track + " id " +
                             Num(Call(gen, "ds_grid_get", {locals.boulderIdGrid, double(k.wx), double(k.wy)})) +
                             " records " + records +
                             (records == ExpectedRecords(k.wx, k.wy, wall, j) ? " as walked" : " not as walked") +
                             ", boulder_walls " + Num(script::Get(gen, var::boulder_walls));
                    lastDraws = log->Text();
                }
                FreeRecords(gen, locals);
            }
            run.Report(std::string(k.name) + ": " + placed);
            if (!lastDraws.empty()) run.Report("  last draws " + lastDraws);
            run.Report(std::string("  side draws ") +
                       (sideDraws == attempts ? "one a try" : sideDraws ? "some" : "none") + ", chance draws " +
                       (chanceDraws ? "some" : "none") + ", other draws " + Num(otherDraws));
        }
        Sweep(c);
    };
    auto repeat = [](const char* s, int32_t n) {
        std::string out;
        for (int32_t i = 0; i < n; ++i) out += s;
        return out;
    };
    EXPECT_EQ(run.Go(),
              // To the right up to the last column: the side draw, the chance draw, one draw per plain cell.
              "right: wall 110 track" + repeat(" h", 9) + " id 0 records " +
                  ExpectedRecords(20, 6, code::t_boulder_wall_left, 9) +
                  " as walked, boulder_walls 4\n"
                  "  last draws i2 i99" +
                  repeat(" r31-33", 9) +
                  "\n"
                  "  side draws one a try, chance draws some, other draws 9\n"
                  // Upwards from the last row to the first: no side draw, shadowed floor draws nothing.
                  "bottom: wall 112 track" +
                  repeat(" 38", 17) + " id 0 records " + ExpectedRecords(10, 17, code::t_boulder_wall_bottom, 17) +
                  " as walked, boulder_walls 4\n"
                  "  last draws i99\n"
                  "  side draws none, chance draws some, other draws 0\n"
                  // Beside a door: never a candidate, never a draw.
                  "bottom, door mark on its own cell: not placed\n"
                  "  side draws none, chance draws none, other draws 0\n"
                  "right, door mark below: not placed\n"
                  "  side draws none, chance draws none, other draws 0\n"
                  // Low walls draw their side each time but never have room.
                  "right, in the last three rows: not placed\n"
                  "  side draws one a try, chance draws none, other draws 0\n");
}

// On a field of walls with room on both sides, random placement stops at
// five boulder walls: no draw once none is left, ids in scan order, every
// record as its track was walked; none left at the start places none.
TEST(DungeonBoulderWalls, RandomPlacementStopsAtFiveWalls) {
    auto log = std::make_shared<DrawLog>();
    GeneratorRun run;
    WatchDraws(run, log);
    run.body = [&run, log](CInstance* c) {
        CInstance* gen = Build(c, Spec(3, 2, kDungeon, 4));
        if (!gen) return run.Report("no generator");
        // Columns of walls four apart over plain floor: every wall has room to the left and right.
        auto field = [gen] {
            FillGrid(gen, code::t_floor_simple);
            for (int32_t x = 3; x < kGridWidth - 3; x += 4)
                for (int32_t y = 0; y < kGridHeight; ++y) Put(gen, x, y, code::t_wall_05);
        };
        for (double start : {0.0, 5.0}) {
            int32_t passes = 0;
            std::string outcome = "never five";
            for (; passes < 50; ++passes) {
                field();
                const uint64_t before = GridHash(gen);
                generator::GenLocals locals = FreshLocals(gen);
                script::Set(gen, var::boulder_walls, start);
                log->draws.clear();
                log->drawnWithNoneLeft = false;
                log->on = true;
                LayBoulders(gen, locals, kDungeon, 0);
                log->on = false;
                if (start == 0) {
                    outcome = std::string(GridHash(gen) == before ? "grid unchanged" : "grid changed") + ", draws " +
                              Num(double(log->draws.size())) + ", boulder_walls " +
                              Num(script::Get(gen, var::boulder_walls));
                    FreeRecords(gen, locals);
                    break;
                }
                // The walls in scan order with their ids and whether each record is as walked.
                int32_t walls = 0;
                bool idsInOrder = true, recordsAsWalked = true;
                for (int32_t y = 0; y < kGridHeight; ++y)
                    for (int32_t x = 0; x < kGridWidth; ++x) {
                        const double v = Cell(gen, x, y);
                        if (v < code::t_boulder_wall_left || v > code::t_boulder_wall_top) continue;
                        const int32_t dx = v == code::t_boulder_wall_left ? 1 : v == code::t_boulder_wall_right ? -1 : 0;
                        int32_t j = 0;
                        for (int32_t cx = x + dx; dx != 0 && cx >= 0 && cx < kGridWidth && Cell(gen, cx, y) < 50; cx += dx)
                            ++j;
                        idsInOrder = idsInOrder &&
                                     Call(gen, "ds_grid_get", {locals.boulderIdGrid, double(x), double(y)}) == walls;
                        recordsAsWalked = recordsAsWalked && dx != 0 && j >= 3 &&
                                          Records(gen, locals.boulderMap, walls) == ExpectedRecords(x, y, v, j);
                        ++walls;
                    }
                const std::string summary = Num(walls) + " walls, boulder_walls " +
                                            Num(script::Get(gen, var::boulder_walls)) +
                                            (idsInOrder ? ", ids in scan order" : ", ids out of order") +
                                            (recordsAsWalked ? ", records as walked" : ", records differ") +
                                            (log->drawnWithNoneLeft ? ", a draw with none left" : "");
                FreeRecords(gen, locals);
                if (walls > 5 || !idsInOrder || !recordsAsWalked || log->drawnWithNoneLeft) {
                    outcome = summary;
                    break;
                }
                if (walls == 5) {
                    outcome = summary;
                    break;
                }
            }
            run.Report("start " + Num(start) + ": " + outcome);
        }
        Sweep(c);
    };
    EXPECT_EQ(run.Go(),
              "start 0: grid unchanged, draws 0, boulder_walls 0\n"
              "start 5: 5 walls, boulder_walls 0, ids in scan order, records as walked\n");
}

// Track cells next to solid blocks become track ends: a horizontal track or
// crossing against a block to its left or right, a vertical one against a
// block above or below; the last rule that holds wins, shadowed tracks never
// end, and neighbours in the grid's last column and row do not count.
TEST(DungeonBoulderWalls, TracksEndAgainstSolidBlocks) {
    struct Case {
        double v;
        const char* solids;  // l r a b: the block's sides
        double after;
        int32_t x = -1, y = -1;  // a cell of its own; else the next free one
    };
    const std::vector<Case> cases = {
        {31, "l", 400}, {32, "r", 401}, {33, "lr", 401}, {39, "l", 408}, {39, "r", 409},
        {35, "b", 402}, {36, "a", 403}, {37, "ab", 403}, {41, "b", 410}, {41, "a", 411},
        {43, "l", 404}, {43, "r", 405}, {43, "b", 406}, {43, "a", 407}, {43, "la", 407},
        {45, "l", 412}, {45, "r", 413}, {45, "b", 414}, {45, "a", 415}, {45, "rb", 414},
        // The wrong side for the track's direction, shadowed tracks, other blockers.
        {35, "lr", 35}, {31, "ab", 31}, {41, "l", 41}, {39, "a", 39},
        {34, "lrab", 34}, {38, "lrab", 38}, {40, "lrab", 40}, {42, "lrab", 42}, {44, "lrab", 44}, {46, "lrab", 46},
        {2, "lrab", 2}, {22, "lrab", 22},
        // Neighbours on the grid's edges.
        {31, "l", 400, 1, 7}, {31, "r", 31, 28, 7}, {35, "a", 403, 13, 1}, {35, "b", 35, 27, 16},
    };
    // Blockers that are not solid blocks: walls, boulder walls, doors, destructibles.
    const std::vector<double> blockers = {code::t_wall_00, code::t_boulder_wall_left, code::t_door,
                                          code::t_destructible_00, code::t_wall_anim};
    auto log = std::make_shared<DrawLog>();
    GeneratorRun run;
    WatchDraws(run, log);
    run.body = [&run, &cases, &blockers, log](CInstance* c) {
        CInstance* gen = Build(c, Spec(0, 1, kDungeon, 0));
        if (!gen) return run.Report("no generator");
        FillGrid(gen, code::t_empty);
        // Cells of their own three apart, away from the edges the edge cases use.
        std::vector<std::array<int32_t, 2>> at;
        int32_t next = 0;
        auto place = [&](int32_t x, int32_t y, double v, const char* sides, double block) {
            Put(gen, x, y, v);
            for (const char* s = sides; *s; ++s) {
                const int32_t nx = x + (*s == 'l' ? -1 : *s == 'r' ? 1 : 0), ny = y + (*s == 'a' ? -1 : *s == 'b' ? 1 : 0);
                Put(gen, nx, ny, block);
            }
        };
        auto nextFree = [&] {
            const int32_t x = 4 + 3 * (next % 8), y = 4 + 3 * (next / 8);
            ++next;
            return std::array<int32_t, 2>{x, y};
        };
        for (const Case& k : cases) {
            const std::array<int32_t, 2> p = k.x >= 0 ? std::array<int32_t, 2>{k.x, k.y} : nextFree();
            at.push_back(p);
            place(p[0], p[1], k.v, k.solids, code::t_solid_00 + double(at.size() % 3));
        }
        std::vector<std::array<int32_t, 2>> blockedAt;
        for (double b : blockers) {
            blockedAt.push_back(nextFree());
            place(blockedAt.back()[0], blockedAt.back()[1], code::t_floor_track_x, "lrab", b);
        }
        // No boulder wall left to place: only the track ends are made.
        generator::GenLocals locals = FreshLocals(gen);
        script::Set(gen, var::boulder_walls, 0);
        log->on = true;
        LayBoulders(gen, locals, kDungeon, 0);
        log->on = false;
        for (size_t i = 0; i < cases.size(); ++i)
            run.Report(Num(cases[i].v) + " " + cases[i].solids + " " + Num(Cell(gen, at[i][0], at[i][1])));
        for (size_t i = 0; i < blockers.size(); ++i)
            run.Report("43 by " + Num(blockers[i]) + " " + Num(Cell(gen, blockedAt[i][0], blockedAt[i][1])));
        run.Report("draws " + Num(double(log->draws.size())));
        FreeRecords(gen, locals);
        Sweep(c);
    };
    std::string want;
    for (const Case& k : cases) want += Num(k.v) + " " + k.solids + " " + Num(k.after) + "\n";
    for (double b : blockers) want += "43 by " + Num(b) + " 43\n";
    want += "draws 0\n";
    EXPECT_EQ(run.Go(), want);
}

// Outside the dungeon the step leaves the grid alone, draws nothing and
// makes no records; the door grid goes in every area.
TEST(DungeonBoulderWalls, OtherAreasOnlyLoseTheDoorGrid) {
    auto log = std::make_shared<DrawLog>();
    GeneratorRun run;
    WatchDraws(run, log);
    run.body = [&run, log](CInstance* c) {
        for (double area : {0.0, 1.0, 2.0, 3.0, 5.0, 4.0}) {
            for (double location : {0.0, 1.0}) {
                CInstance* gen = Build(c, Spec(11, 1, area, 3, location));
                if (!gen) return run.Report("no generator");
                // Walls with room all round and tracks against blocks.
                FillGrid(gen, code::t_floor_simple);
                for (int32_t x = 3; x < kGridWidth - 3; x += 4)
                    for (int32_t y = 0; y < kGridHeight; ++y) Put(gen, x, y, code::t_wall_00);
                for (int32_t x = 0; x < kGridWidth; ++x) Put(gen, x, 17, code::t_wall_bottom_00);
                Put(gen, 1, 5, code::t_floor_track_h1);
                Put(gen, 0, 5, code::t_solid_01);
                Put(gen, 20, 9, code::t_boulder_wall_top);
                const uint64_t before = GridHash(gen);
                generator::GenLocals locals = FreshLocals(gen);
                script::Set(gen, var::boulder_walls, 5);
                log->draws.clear();
                log->on = true;
                LayBoulders(gen, locals, area, location);
                log->on = false;
                const bool made = locals.boulderIdGrid >= 0 &&
                                  Call(gen, "ds_exists", {locals.boulderIdGrid, kGridKind}) > 0.5 &&
                                  locals.boulderMap >= 0 && Call(gen, "ds_exists", {locals.boulderMap, kMapKind}) > 0.5;
                run.Report("area " + Num(area) + " location " + Num(location) + ": grid " +
                           (GridHash(gen) == before ? "unchanged" : "changed") + ", draws " +
                           (log->draws.empty() ? "none" : "some") + ", records " + (made ? "made" : "none") +
                           ", door grid " + (Call(gen, "ds_exists", {locals.doorGrid, kGridKind}) > 0.5 ? "kept" : "gone"));
                FreeRecords(gen, locals);
                Sweep(c);
            }
        }
    };
    std::string want;
    for (const char* area : {"0", "1", "2", "3", "5"})
        for (const char* location : {"0", "1"})
            want += std::string("area ") + area + " location " + location +
                    ": grid unchanged, draws none, records none, door grid gone\n";
    want += "area 4 location 0: grid changed, draws some, records made, door grid gone\n";
    want += "area 4 location 1: grid changed, draws some, records made, door grid gone\n";
    EXPECT_EQ(run.Go(), want);
}

// Through the whole creation script: only a dungeon level that is not an
// area level asks the layout for its boulder walls.
TEST(DungeonBoulderWalls, LayoutLevelsOfTheDungeonAskForTheirBoulderWalls) {
    auto asked = std::make_shared<int32_t>(0);
    GeneratorRun run;
    run.harness.WatchScript(game::row::SwitchMaps, [asked](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (argc == 2 && ScriptValue_ToReal(*args[1]) == 7 && self && self->objectIndex == kLevelGenerator) ++*asked;
    });
    run.body = [&run, asked](CInstance* c) {
        for (double area : {4.0, 1.0})
            for (double location : {0.0, 1.0, 3.0}) {
                *asked = 0;
                if (!Build(c, Spec(5, 1, area, 2, location))) return run.Report("no generator");
                run.Report("area " + Num(area) + " location " + Num(location) + ": " + Num(*asked));
                Sweep(c);
            }
    };
    EXPECT_EQ(run.Go(),
              "area 4 location 0: 0\narea 4 location 1: 1\narea 4 location 3: 1\n"
              "area 1 location 0: 0\narea 1 location 1: 0\narea 1 location 3: 0\n");
}

// The dungeon's painting table, one cell per code it names and a few it
// does not: each entry's tile on the floor layer, the cover tile 5 for the
// rest, and each entry's instances at the cell's corner at depth 0.
TEST(DungeonPainting, EveryCodeGivesItsTileAndInstances) {
    struct Expect {
        double code;
        double tile10 = 0;  // 0: none
        double cover = 0;
        std::vector<std::string> objects;
    };
    std::vector<Expect> table;
    char name[64];
    for (int32_t k = 2; k <= 30; ++k) table.push_back({double(k), double(k - 1), 0, {}});
    for (int32_t k = 22; k <= 30; ++k) table[size_t(k - 2)].objects = {"o_dungeon_wood", "o_dungeon_wood_shadow@1"};
    // Tracks: 31-34 horizontal, 35-38 vertical, 39-42 on dirt, 43-46 crossings.
    const double trackTiles[16] = {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48};
    const bool trackWood[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1};
    for (int32_t i = 0; i < 16; ++i) {
        table.push_back({double(31 + i), trackTiles[i], 0, {}});
        if (trackWood[i]) table.back().objects = {"o_dungeon_wood", "o_dungeon_wood_shadow@1"};
    }
    // Track ends: left, right, bottom, top of each group; tiles top, bottom, left, right.
    const double endTiles[16] = {51, 52, 50, 49, 55, 56, 54, 53, 59, 60, 58, 57, 63, 64, 62, 61};
    for (int32_t i = 0; i < 16; ++i) {
        table.push_back({double(400 + i), endTiles[i], 0, {}});
        if (i >= 8) table.back().objects = {"o_dungeon_wood", "o_dungeon_wood_shadow@1"};
    }
    for (int32_t i = 0; i <= 13; ++i) {
        std::snprintf(name, sizeof name, "o_dungeon_wall_%02d", i);
        table.push_back({double(51 + i), 0, 0, {name}});
    }
    for (int32_t i = 0; i <= 5; ++i) {
        std::snprintf(name, sizeof name, "o_dungeon_wall_bottom_%02d", i);
        table.push_back({double(65 + i), 0, 0, {name}});
    }
    table.push_back({71, 0, 0, {"o_dungeon_wall_stone_00"}});
    table.push_back({72, 0, 0, {"o_dungeon_wall_stone_01"}});
    for (int32_t i = 0; i <= 4; ++i) {
        std::snprintf(name, sizeof name, "o_dungeon_wall_structure_%02d", i);
        table.push_back({double(73 + i), 0, 0, {name}});
    }
    for (int32_t i = 0; i <= 2; ++i) {
        std::snprintf(name, sizeof name, "o_dungeon_wall_glowing_plant_%02d", i);
        table.push_back({double(100 + i), double(30 + i), 0, {name}});
    }
    table.push_back({110, 0, 0, {"o_dungeon_wall_b_left"}});
    table.push_back({111, 0, 0, {"o_dungeon_wall_b_right"}});
    table.push_back({112, 0, 0, {"o_dungeon_wall_b_bottom"}});
    table.push_back({113, 0, 0, {"o_dungeon_wall_b_top"}});
    const char* bigs[10] = {"o_dungeon_big_2x2_00", "o_dungeon_big_2x2_01", "o_dungeon_big_2x2_02",
                            "o_dungeon_big_2x2_03", "o_dungeon_big_2x2_04", "o_dungeon_big_3x2_00",
                            "o_dungeon_big_3x2_01", "o_dungeon_big_3x2_02", "o_dungeon_big_4x3_00",
                            "o_dungeon_big_4x3_01"};
    for (int32_t i = 0; i < 10; ++i) table.push_back({1000.0 + 10 * i, 0, 0, {bigs[i]}});
    const size_t named = table.size();
    // Codes the table does not name: the cover tile alone.
    for (double k : {-1.0, 0.0, 1.0, 47.0, 50.0, 78.0, 103.0, 114.0, 200.0, 416.0, 1001.0, 1091.0, 1100.0, 2000.0})
        table.push_back({k, 0, 5, {}});

    // The boulder walls' records: ids and the four ends under each id's text.
    struct Boulder {
        double code;
        int32_t id;
    };
    const std::vector<Boulder> boulders = {{110, 0}, {111, 3}, {112, 12}, {113, 1}};
    auto extents = [](int32_t id) {
        return std::vector<double>{100.0 + id, 200.0 + id, 300.0 + id, 400.0 + id};
    };
    auto createdWith = std::make_shared<std::vector<std::string>>();
    GeneratorRun run;
    // What the boulder walls hold while their Create runs.
    run.harness.WatchScript(game::row::DungeonWallBoulderCreate, [createdWith](CInstance* self, CInstance*, int,
                                                                                ScriptValue**) {
        if (!self || self->objectIndex < 243 || self->objectIndex > 246) return;
        script::Value v;
        const bool has = script::Read(self, var::active_start_x.slot, *v) && v->Kind() != kKindUnset;
        createdWith->push_back(has ? "with extents" : "without extents");
    });
    run.body = [&run, &table, &boulders, &extents, createdWith](CInstance* c) {
        CInstance* gen = Build(c, Spec(0, 1, kDungeon, 1));
        if (!gen) return run.Report("no generator");
        // The level built so far goes, as the loading sweeps it (its crates
        // leave nothing behind); its grid gets one cell per code.
        const double own = script::Get(c, var::state);
        script::Set(c, var::state, game::row::LoadingState);
        for (CInstance* i : LevelInstances())
            if (i != gen) Call(i, "instance_destroy", {});
        script::Set(c, var::state, own);
        EnsureTileLayers(gen);
        const double tiles10 = script::Get(gen, var::tile_layer_10), tilesMinus2 = script::Get(gen, var::tile_layer_minus_2);
        Call(gen, "tilemap_clear", {tiles10, 0});
        Call(gen, "tilemap_clear", {tilesMinus2, 0});
        FillGrid(gen, code::t_empty);
        for (size_t i = 0; i < table.size(); ++i) Put(gen, int32_t(i % kGridWidth), int32_t(i / kGridWidth), table[i].code);
        generator::GenLocals locals;
        locals.boulderIdGrid = Call(gen, "ds_grid_create", {double(kGridWidth), double(kGridHeight)});
        Call(gen, "ds_grid_clear", {locals.boulderIdGrid, 0});
        locals.boulderMap = Call(gen, "ds_map_create", {});
        for (const Boulder& b : boulders) {
            size_t i = 0;
            while (table[i].code != b.code) ++i;
            Call(gen, "ds_grid_set", {locals.boulderIdGrid, double(i % kGridWidth), double(i / kGridWidth), double(b.id)});
            const std::vector<double> e = extents(b.id);
            const char* suffixes[4] = {"_start_x", "_end_x", "_start_y", "_end_y"};
            for (int32_t s = 0; s < 4; ++s) {
                script::Value r;
                script::Builtin(gen, gen, r, game::builtin::ds_map_set, locals.boulderMap,
                                (std::to_string(b.id) + suffixes[s]).c_str(), e[size_t(s)]);
            }
        }
        script::SetGlobal(var::world_number, kDungeon);
        script::SetGlobal(var::level_location, 0);
        createdWith->clear();
        generator::PaintLevel(gen, gen, locals);
        // The instances by cell.
        std::map<std::pair<int32_t, int32_t>, std::vector<CInstance*>> byCell;
        int32_t elsewhere = 0;
        for (CInstance* i : LevelInstances()) {
            // The plants' own glows and bugs are theirs, not the painting's.
            if (i == gen || i->objectIndex == game::object::o_glowing_plant_bugs ||
                i->objectIndex == game::object::o_dungeon_glowing_plant_light)
                continue;
            const int32_t x = int32_t(i->x) - 32, y = int32_t(i->y) - 32;
            if (x < 0 || y < 0 || x % 16 || y % 16 || i->x != float(x + 32) || i->y != float(y + 32)) {
                ++elsewhere;
                continue;
            }
            byCell[{x / 16, y / 16}].push_back(i);
        }
        for (int32_t cell = 0; cell < kGridWidth * kGridHeight; ++cell) {
            const int32_t x = cell % kGridWidth, y = cell / kGridWidth;
            const double t10 = Call(gen, "tilemap_get", {tiles10, double(x), double(y)});
            const double tm2 = Call(gen, "tilemap_get", {tilesMinus2, double(x), double(y)});
            std::string line = Num(Cell(gen, x, y)) + ": " + Num(t10) + " " + Num(tm2);
            for (CInstance* i : byCell[{x, y}]) {
                script::Value n;
                controllerstep::CallValue(gen, "object_get_name", {double(i->objectIndex)}, n);
                line += std::string(" ") + (n->GetStringText() ? n->GetStringText() : "?");
                if (MadeDepth(i) != 0) line += "@" + Num(MadeDepth(i));
                if (i->objectIndex >= 243 && i->objectIndex <= 246)
                    line += " " + Num(script::Get(i, var::active_start_x)) + " " + Num(script::Get(i, var::active_end_x)) +
                            " " + Num(script::Get(i, var::active_start_y)) + " " + Num(script::Get(i, var::active_end_y));
            }
            if (cell < int32_t(table.size()) || t10 != 0 || tm2 != 5 || !byCell[{x, y}].empty()) run.Report(line);
        }
        run.Report("elsewhere " + Num(elsewhere));
        std::string created;
        for (const std::string& s : *createdWith) created += " " + s;
        run.Report("created" + created);
        Call(gen, "ds_grid_destroy", {locals.boulderIdGrid});
        Call(gen, "ds_map_destroy", {locals.boulderMap});
        Sweep(c);
    };
    std::string want;
    for (size_t i = 0; i < table.size(); ++i) {
        const Expect& e = table[i];
        want += Num(e.code) + ": " + Num(e.tile10) + " " + Num(e.cover);
        for (const std::string& o : e.objects) {
            want += " " + o;
            for (const Boulder& b : boulders)
                if (b.code == e.code) {
                    const std::vector<double> x = extents(b.id);
                    want += " " + Num(x[0]) + " " + Num(x[1]) + " " + Num(x[2]) + " " + Num(x[3]);
                }
        }
        want += "\n";
    }
    want += "elsewhere 0\ncreated without extents without extents without extents without extents\n";
    EXPECT_EQ(run.Go(), want);
    EXPECT_EQ(named, 105u);
}

// The records the boulder step writes are the ones the painting reads: each
// painted boulder wall holds its own track's two ends.
TEST(DungeonPainting, BoulderWallsHoldTheEndsOfTheTracksTheyLaid) {
    struct Wall {
        int32_t x, y;
        double code;
        int32_t length;  // floor cells written ahead of it, up to a wall
    };
    const std::vector<Wall> walls = {{2, 4, code::t_boulder_wall_left, 7},
                                     {15, 12, code::t_boulder_wall_bottom, 6},
                                     {27, 14, code::t_boulder_wall_right, 11},
                                     {20, 1, code::t_boulder_wall_top, 5}};
    GeneratorRun run;
    run.body = [&run, &walls](CInstance* c) {
        CInstance* gen = Build(c, Spec(9, 1, kDungeon, 0, 1));
        if (!gen) return run.Report("no generator");
        for (CInstance* i : LevelInstances())
            if (i != gen) Call(i, "instance_destroy", {});
        EnsureTileLayers(gen);
        FillGrid(gen, code::t_wall_00);
        for (const Wall& w : walls) {
            Put(gen, w.x, w.y, w.code);
            const int32_t dx = w.code == code::t_boulder_wall_left ? 1 : w.code == code::t_boulder_wall_right ? -1 : 0;
            const int32_t dy = w.code == code::t_boulder_wall_top ? 1 : w.code == code::t_boulder_wall_bottom ? -1 : 0;
            for (int32_t i = 1; i <= w.length; ++i) Put(gen, w.x + i * dx, w.y + i * dy, code::t_floor_stone2);
        }
        generator::GenLocals locals = FreshLocals(gen);
        LayBoulders(gen, locals, kDungeon, 1);
        generator::PaintLevel(gen, gen, locals);
        for (const Wall& w : walls) {
            std::string held = "none";
            for (CInstance* i : LevelInstances())
                if (i != gen && i->x == float(16 * w.x + 32) && i->y == float(16 * w.y + 32))
                    held = Num(i->objectIndex) + " " + Num(script::Get(i, var::active_start_x)) + " " +
                           Num(script::Get(i, var::active_end_x)) + " " + Num(script::Get(i, var::active_start_y)) +
                           " " + Num(script::Get(i, var::active_end_y));
            run.Report(held);
        }
        FreeRecords(gen, locals);
        Sweep(c);
    };
    std::string want;
    for (const Wall& w : walls) {
        const int32_t object = w.code == code::t_boulder_wall_left    ? 243
                               : w.code == code::t_boulder_wall_right ? 244
                               : w.code == code::t_boulder_wall_bottom ? 245
                                                                       : 246;
        want += Num(object) + " " + ExpectedRecords(w.x, w.y, w.code, w.length) + "\n";
    }
    EXPECT_EQ(run.Go(), want);
}

}  // namespace generator_dungeon
