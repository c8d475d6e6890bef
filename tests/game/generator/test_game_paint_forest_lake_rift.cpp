// The painting tables of the red forest, the dried-out lake and the rift,
// inside one run of the game: every code a table names gets its tile and
// its object, every other code the area's cover tile; the red forest's
// dirt draws for its spores and the lake's plain floor for its mud, in the
// pass's cell order and nowhere else; a whole level built by the real
// generator is painted cell by cell as its grid says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ValueConvert.h"
#include "engine/object/VariableAccess.h"
#include "game/generator/GeneratorSteps.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace paint_forest_lake_rift {

using namespace gentest;

constexpr double kEmpty = 0;
constexpr double kFloorSimple = 2;
constexpr double kFloorSimple1 = 3;
constexpr double kDirt1 = 22;

std::string Format(const char* pattern, int32_t n) {
    char text[80];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Line by line, so that a long table shows the cases that differ.
void ExpectLines(const std::string& report, const std::vector<std::string>& expected) {
    const std::vector<std::string> lines = Lines(report);
    EXPECT_EQ(lines.size(), expected.size()) << report;
    for (size_t i = 0; i < lines.size() && i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
}

// The generator's tile layers, while the step that makes them has not
// landed beside these tables: when a first build leaves no "TileLayer10",
// each later generator gets the two layers and tilemaps that step makes
// (the area's tile set, the cover set 7) as it seeds its stream.
struct TileLayerStandIn {
    bool on = false;
};
double LayerId(CInstance* self, const char* name) {
    script::Value id;
    script::Builtin(self, self, id, game::builtin::layer_get_id, name);
    return id.Real();
}
void MakeTileLayers(CInstance* gen) {
    using namespace script;
    namespace builtin = game::builtin;
    const double area = GetGlobal(var::world_number);
    double tileSet = area >= 2 && area <= 5 ? area : (area == 1 ? 0 : 1);
    if (GetGlobal(var::level_location) == 2) tileSet = 6;
    Value l10, l2;
    Builtin(gen, gen, l10, builtin::layer_create, 10, "TileLayer10");
    Builtin(gen, gen, l2, builtin::layer_create, -2, "TileLayerMinus2");
    Set(gen, var::layer_10, l10.Real());
    Set(gen, var::layer_minus_2, l2.Real());
    Set(gen, var::tile_layer_minus_2,
        BuiltinReal(gen, gen, builtin::layer_tilemap_create, l2.Real(), 32, 32, 7, kGridWidth, kGridHeight));
    Set(gen, var::tile_layer_10,
        BuiltinReal(gen, gen, builtin::layer_tilemap_create, l10.Real(), 32, 32, tileSet, kGridWidth, kGridHeight));
}
void StandInTileLayers(GeneratorRun& run, TileLayerStandIn& s) {
    run.harness.WatchScript(game::row::InitiateGenerator, [&s](CInstance* self, CInstance*, int, ScriptValue**) {
        if (s.on && self && self->objectIndex == kLevelGenerator && LayerId(self, "TileLayer10") < 0)
            MakeTileLayers(self);
    });
}
// At the start of a run's body: whether the stand-in is needed.
void DecideTileLayers(CInstance* controller, TileLayerStandIn& s) {
    s.on = false;
    if (Build(controller, Spec(0, 1, 0, 0))) s.on = LayerId(controller, "TileLayer10") < 0;
    Sweep(controller);
}

// ---------------------------------------------------------------------------
// The tables as the areas' painting rules give them: a code, its tile on the
// floor tilemap (0 none) and its object ("" none).

struct Entry {
    double code;
    int32_t tile;
    std::string object;
};

struct Area {
    const char* name;
    int32_t world;
    int32_t cover;
    std::vector<Entry> entries;
    std::string dirtObject;  // what the table puts on dirt (the red forest's off an area level)
};

// Floors and dirt: the tile of the code's value less 1; dirt also its object.
void AddFloors(std::vector<Entry>& e, const std::string& dirtObject) {
    for (int32_t k = 2; k <= 30; ++k) e.push_back({double(k), k - 1, k >= 22 ? dirtObject : ""});
}
// Walls 00-13 and wall bottoms 00-05: the object of the same number.
void AddWalls(std::vector<Entry>& e, const std::string& prefix) {
    for (int32_t n = 0; n <= 13; ++n) e.push_back({double(51 + n), 0, Format((prefix + "wall_%02d").c_str(), n)});
    for (int32_t n = 0; n <= 5; ++n)
        e.push_back({double(65 + n), 0, Format((prefix + "wall_bottom_%02d").c_str(), n)});
}
void AddBigs(std::vector<Entry>& e, const std::vector<std::string>& names) {
    for (size_t n = 0; n < names.size(); ++n) e.push_back({1000.0 + 10.0 * double(n), 0, names[n]});
}

Area RedForest() {
    Area a{"red forest", 2, 3, {}, "o_redforest_plant"};
    AddFloors(a.entries, a.dirtObject);
    AddWalls(a.entries, "o_redforest_");
    for (int32_t n = 0; n <= 3; ++n) a.entries.push_back({double(71 + n), 0, Format("o_redforest_wall_bush_%02d", n)});
    a.entries.push_back({75, 0, "o_redforest_wall_crystal_00"});
    a.entries.push_back({76, 0, "o_redforest_wall_rock_00"});
    a.entries.push_back({77, 0, "o_redforest_wall_rock_01"});
    a.entries.push_back({100, 30, "o_redforest_solid_rock_00"});
    a.entries.push_back({101, 31, "o_redforest_solid_rock_01"});
    a.entries.push_back({102, 32, "o_redforest_solid_plant_00"});
    AddBigs(a.entries, {"o_redforest_big_2x2_00", "o_redforest_big_2x2_01", "o_redforest_big_2x2_02",
                        "o_redforest_big_3x3_00", "o_redforest_big_3x3_01", "o_redforest_big_5x3_00",
                        "o_redforest_big_5x3_01", "o_redforest_big_2x2_03", "o_redforest_big_2x2_04",
                        "o_redforest_big_2x2_05", "o_redforest_big_2x2_06"});
    return a;
}

Area Lake() {
    Area a{"lake", 3, 4, {}, "o_driedoutlake_plant"};
    AddFloors(a.entries, a.dirtObject);
    AddWalls(a.entries, "o_driedoutlake_");
    for (int32_t n = 0; n <= 2; ++n)
        a.entries.push_back({double(71 + n), 0, Format("o_driedoutlake_wall_bone_%02d", n)});
    a.entries.push_back({74, 0, "o_driedoutlake_wall_salt_00"});
    a.entries.push_back({75, 0, "o_driedoutlake_wall_tree_00"});
    a.entries.push_back({76, 0, "o_driedoutlake_wall_tree_01"});
    a.entries.push_back({77, 0, "o_driedoutlake_wall_animal_00"});
    a.entries.push_back({100, 30, "o_driedoutlake_wall_rock0"});
    a.entries.push_back({101, 31, "o_driedoutlake_wall_rock1"});
    a.entries.push_back({102, 32, "o_driedoutlake_wall_shell"});
    AddBigs(a.entries, {"o_driedoutlake_big_2x2_00", "o_driedoutlake_big_2x2_01", "o_driedoutlake_big_2x2_02",
                        "o_driedoutlake_big_2x2_03", "o_driedoutlake_big_2x2_04", "o_driedoutlake_big_2x2_05",
                        "o_driedoutlake_big_3x2_00", "o_driedoutlake_big_3x2_01", "o_driedoutlake_big_3x3_00",
                        "o_driedoutlake_big_3x3_01", "o_driedoutlake_big_3x3_02"});
    return a;
}

Area Rift() {
    Area a{"rift", 5, 6, {}, "o_rift_bush"};
    AddFloors(a.entries, a.dirtObject);
    AddWalls(a.entries, "o_rift_");
    a.entries.push_back({71, 0, "o_rift_wall_crack_00"});
    a.entries.push_back({72, 0, "o_rift_wall_moss_00"});
    a.entries.push_back({73, 0, "o_rift_wall_moss_01"});
    a.entries.push_back({74, 0, "o_rift_wall_plant_00"});
    a.entries.push_back({75, 0, "o_rift_wall_plant_01"});
    a.entries.push_back({76, 0, "o_rift_wall_recess_00"});
    a.entries.push_back({77, 0, "o_rift_wall_recess_00"});
    for (int32_t n = 0; n <= 2; ++n) a.entries.push_back({double(100 + n), 30 + n, Format("o_rift_wall_rock_%02d", n)});
    AddBigs(a.entries, {"o_rift_big_2x2_00", "o_rift_big_2x2_01", "o_rift_big_2x2_02", "o_rift_big_2x2_03",
                        "o_rift_big_2x2_04", "o_rift_big_2x2_05", "o_rift_big_2x2_06", "o_rift_big_3x2_00",
                        "o_rift_big_3x2_01", "o_rift_big_3x3_00", "o_rift_big_4x2_00"});
    return a;
}

// Codes no table of these areas names (the dungeon's tracks and boulder
// walls among them, and a big object's footprint, its code + 1), and
// codes within the runtime's tolerance of a named one.
const std::vector<double> kUnnamed = {-1,  0,   1,   31,  34,  38,  42,   46,   47,   50,   78,  99,   103, 110,
                                      111, 112, 113, 200, 400, 407, 411,  415,  1001, 1011, 1061, 1101, 2000, 2.5};
const std::vector<double> kNearlyNamed = {2.000004, 1099.999996};

// The entry that names the code, or null.
const Entry* Named(const Area& a, double code) {
    for (const Entry& e : a.entries)
        if (std::fabs(e.code - code) <= 1e-5) return &e;
    return nullptr;
}

// ---------------------------------------------------------------------------
// What a painting pass did: the tiles it wrote (through a wrapper around
// tilemap_set), the instances it made, the draws it took.

struct TileWrite {
    double map, tile;
    int32_t x, y;
};
std::vector<TileWrite>* g_tileWrites = nullptr;
BuiltinRoutine g_tilemapSet = nullptr;
void RecordTilemapSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_tilemapSet(result, self, other, argc, args);
    if (g_tileWrites && argc == 4)
        g_tileWrites->push_back({ScriptValue_ToReal(args[0]), ScriptValue_ToReal(args[1]),
                                 int32_t(ScriptValue_ToReal(args[2])), int32_t(ScriptValue_ToReal(args[3]))});
}

struct Made {
    std::string object;
    double x, y, depth;
};

struct Painted {
    std::vector<TileWrite> tiles;
    std::vector<Made> made;
    std::vector<std::string> draws;  // "irand(n)" and "irand_range(a,b)", in order
};

// The generator's seeded draws while `on`.
struct Draws {
    bool on = false;
    std::vector<std::string> calls;
};
void WatchDraws(GeneratorRun& run, Draws& d) {
    run.harness.WatchScript(game::row::irand, [&d](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (d.on) d.calls.push_back("irand(" + (argc > 0 ? Num(ScriptValue_ToReal(*args[0])) : "") + ")");
    });
    run.harness.WatchScript(game::row::irand_range, [&d](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (d.on)
            d.calls.push_back("irand_range(" + (argc > 1 ? Num(ScriptValue_ToReal(*args[0])) + "," +
                                                               Num(ScriptValue_ToReal(*args[1]))
                                                         : "") +
                              ")");
    });
}

double Draw(CInstance* gen, int32_t n) { return script::ScriptReal(gen, gen, game::row::irand, n); }
double DrawRange(CInstance* gen, int32_t a, int32_t b) {
    return script::ScriptReal(gen, gen, game::row::irand_range, a, b);
}
void Reseed(CInstance* gen, double number) {
    script::Value r;
    script::Script(gen, gen, r, game::row::InitiateGenerator, number);
}

// Clears what the build left on the tilemaps and in the room (but the
// generator), writes `codes` into grid from cell (0, 0) on, row by row (the
// other cells t_empty), seeds the generator's stream with `seedNumber` and
// runs the generator's painting pass.
Painted Paint(GeneratorRun& run, Draws& draws, CInstance* gen, const std::vector<double>& codes,
              double seedNumber) {
    for (CInstance* i : LevelInstances())
        if (i != gen) Call(i, "instance_destroy", {});
    const double grid = script::Get(gen, var::grid);
    const double map10 = script::Get(gen, var::tile_layer_10);
    const double map2 = script::Get(gen, var::tile_layer_minus_2);
    for (int32_t y = 0; y < kGridHeight; ++y)
        for (int32_t x = 0; x < kGridWidth; ++x) {
            const size_t i = size_t(y * kGridWidth + x);
            script::Value r;
            script::Builtin(gen, gen, r, game::builtin::ds_grid_set, grid, x, y,
                            i < codes.size() ? codes[i] : kEmpty);
            script::Builtin(gen, gen, r, game::builtin::tilemap_set, map10, 0, x, y);
            script::Builtin(gen, gen, r, game::builtin::tilemap_set, map2, 0, x, y);
        }
    Reseed(gen, seedNumber);
    Painted p;
    g_tileWrites = &p.tiles;
    controllerstep::Replace("tilemap_set", RecordTilemapSet, &g_tilemapSet);
    const size_t mark = run.harness.created.size();
    draws.calls.clear();
    draws.on = true;
    generator::GenLocals locals;
    generator::PaintLevel(gen, gen, locals);
    draws.on = false;
    controllerstep::Replace("tilemap_set", g_tilemapSet);
    g_tileWrites = nullptr;
    // The shadows that breakable decor makes under itself in its Create are the decor's, not the painter's.
    static const std::set<std::string> kDecorShadows = {"o_swamp_roots_shadow", "o_graveyard_bush_00_shadow",
                                                        "o_redforest_plant_shadow", "o_driedoutlake_plant_shadow",
                                                        "o_rift_bush_shadow"};
    for (size_t i = mark; i < run.harness.created.size(); ++i)
        if (CInstance* made = InstanceHash::Find(run.harness.created[i].id)) {
            const std::string name = Selector_GetObjectName(made->objectIndex);
            if (!kDecorShadows.count(name)) p.made.push_back({name, made->x, made->y, MadeDepth(made)});
        }
    p.draws = draws.calls;
    return p;
}

double OriginX(int32_t x) { return 32.0 + 16.0 * x; }
double OriginY(int32_t y) { return 32.0 + 16.0 * y; }

// A cell as the pass left it: "L10 t" / "M2 t" for each tile written there
// (floor or cover tilemap), then each instance made at its origin.
std::string CellText(CInstance* gen, const Painted& p, int32_t x, int32_t y) {
    const double map10 = script::Get(gen, var::tile_layer_10);
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    for (const TileWrite& t : p.tiles)
        if (t.x == x && t.y == y) add((t.map == map10 ? "L10 " : "M2 ") + Num(t.tile));
    for (const Made& m : p.made)
        if (m.x == OriginX(x) && m.y == OriginY(y)) add(m.object + (m.depth != 0 ? " depth " + Num(m.depth) : ""));
    return text.empty() ? "nothing" : text;
}
std::string Expected(const Area& a, const Entry* e) {
    if (!e) return "M2 " + Num(a.cover);
    std::string text = e->tile ? "L10 " + Num(e->tile) : "";
    if (!e->object.empty()) text += (text.empty() ? "" : " ") + e->object;
    return text.empty() ? "nothing" : text;
}

// Counts equal neighbours: "irand(99) x9".
std::string Runs(const std::vector<std::string>& calls) {
    if (calls.empty()) return "none";
    std::string text;
    for (size_t i = 0; i < calls.size();) {
        size_t j = i;
        while (j < calls.size() && calls[j] == calls[i]) ++j;
        text += (text.empty() ? "" : " ") + calls[i] + " x" + std::to_string(j - i);
        i = j;
    }
    return text;
}

// The codes of the entry table: every named code, then the unnamed and the nearly named ones.
std::vector<double> CaseCodes(const Area& a) {
    std::vector<double> codes;
    for (const Entry& e : a.entries) codes.push_back(e.code);
    for (double c : kUnnamed) codes.push_back(c);
    for (double c : kNearlyNamed) codes.push_back(c);
    return codes;
}

struct AreaCase {
    Area area;
    double location;  // level_location while painting
    std::string draws;
};

std::vector<AreaCase> EntryCases() {
    // The red forest paints off an area level here, so that its dirt gets
    // plants only; the lake's plain floor draws but gets no mud on level 0.
    return {{RedForest(), 1, "irand(99) x9"}, {Lake(), 0, "irand(99) x2"}, {Rift(), 0, "none"}};
}

std::vector<std::string> ExpectedEntryLines(const AreaCase& c) {
    std::vector<std::string> lines;
    const std::vector<double> codes = CaseCodes(c.area);
    int32_t objects = 0;
    for (double code : codes) {
        const Entry* e = Named(c.area, code);
        lines.push_back(std::string(c.area.name) + " " + Num(code) + ": " + Expected(c.area, e));
        if (e && !e->object.empty()) ++objects;
    }
    lines.push_back(std::string(c.area.name) + " other cells: M2 " + Num(c.area.cover));
    lines.push_back(std::string(c.area.name) + " made " + std::to_string(objects) + ", draws " + c.draws);
    return lines;
}

TEST(AreaPainting, EveryCodeGetsItsEntryAndEveryOtherTheCoverTile) {
    GeneratorRun run;
    Draws draws;
    WatchDraws(run, draws);
    TileLayerStandIn layers;
    StandInTileLayers(run, layers);
    run.body = [&run, &draws, &layers](CInstance* c) {
        DecideTileLayers(c, layers);
        for (const AreaCase& k : EntryCases()) {
            CInstance* gen = Build(c, Spec(5, 1, k.area.world, 0));
            if (!gen) return run.Report(std::string(k.area.name) + ": no generator");
            script::SetGlobal(var::level_location, k.location);
            script::SetGlobal(var::level_number, 0);
            script::Set(gen, var::mud_count, 0);
            const std::vector<double> codes = CaseCodes(k.area);
            const Painted p = Paint(run, draws, gen, codes, 777);
            for (size_t i = 0; i < codes.size(); ++i)
                run.Report(std::string(k.area.name) + " " + Num(codes[i]) + ": " +
                           CellText(gen, p, int32_t(i) % kGridWidth, int32_t(i) / kGridWidth));
            std::string rest = "M2 " + Num(k.area.cover);
            for (size_t i = codes.size(); i < size_t(kGridWidth * kGridHeight); ++i) {
                const std::string cell = CellText(gen, p, int32_t(i) % kGridWidth, int32_t(i) / kGridWidth);
                if (cell != "M2 " + Num(k.area.cover)) {
                    rest = "cell " + std::to_string(i) + " " + cell;
                    break;
                }
            }
            run.Report(std::string(k.area.name) + " other cells: " + rest);
            run.Report(std::string(k.area.name) + " made " + std::to_string(p.made.size()) + ", draws " +
                       Runs(p.draws));
            Sweep(c);
        }
        // The rift's shop goes to the shop's table: none of the rift's
        // objects and not its cover tile.
        const Area rift = Rift();
        CInstance* gen = Build(c, Spec(5, 1, 5, 2, 2));
        if (!gen) return run.Report("rift shop: no generator");
        const Painted p = Paint(run, draws, gen, CaseCodes(rift), 777);
        std::set<std::string> riftObjects;
        for (const Entry& e : rift.entries) riftObjects.insert(e.object);
        int32_t riftMade = 0, covers = 0;
        for (const Made& m : p.made) riftMade += riftObjects.count(m.object) ? 1 : 0;
        for (const TileWrite& t : p.tiles)
            covers += t.map == script::Get(gen, var::tile_layer_minus_2) && t.tile == 6 ? 1 : 0;
        run.Report("rift shop: rift objects " + std::to_string(riftMade) + ", cover tiles " + std::to_string(covers));
        Sweep(c);
    };
    std::vector<std::string> expected;
    for (const AreaCase& k : EntryCases())
        for (const std::string& line : ExpectedEntryLines(k)) expected.push_back(line);
    expected.push_back("rift shop: rift objects 0, cover tiles 0");
    ExpectLines(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The red forest's spores: one draw per dirt cell in the pass's order,
// whatever the level; only an area level's draws below 5 make spores.

// A grid of dirt (each of the nine codes in turn) among plain floor and walls.
std::vector<double> SporeGrid() {
    std::vector<double> codes;
    for (int32_t i = 0; i < kGridWidth * kGridHeight; ++i)
        codes.push_back(i % 3 == 0 ? 22 + (i / 3) % 9 : (i % 3 == 1 ? kFloorSimple : 51));
    return codes;
}

struct SporeCase {
    double seed, location;
    const char* expected;  // what the pass made on dirt
};
const std::vector<SporeCase> kSporeCases = {
    {11, 0, "spores and plants"},
    {12, 0, "spores and plants"},
    {11, 1, "plants only"},
    {11, 3, "plants only"},
};

TEST(AreaPainting, RedForestDirtDrawsOnceForASporeOrAPlant) {
    GeneratorRun run;
    Draws draws;
    WatchDraws(run, draws);
    TileLayerStandIn layers;
    StandInTileLayers(run, layers);
    run.body = [&run, &draws, &layers](CInstance* c) {
        DecideTileLayers(c, layers);
        const std::vector<double> codes = SporeGrid();
        for (const SporeCase& k : kSporeCases) {
            CInstance* gen = Build(c, Spec(k.seed, 1, 2, 3));
            if (!gen) return run.Report("no generator");
            script::SetGlobal(var::level_location, k.location);
            const double seedNumber = 10000 + 200 + 3;
            const Painted p = Paint(run, draws, gen, codes, seedNumber);
            const double next = Draw(gen, 1000000);
            // The same stream again, drawn by hand: the spores and plants it
            // gives, cell by cell, and the draw after the last.
            Reseed(gen, seedNumber);
            std::vector<Made> expected;
            int32_t spores = 0, plants = 0;
            for (int32_t i = 0; i < int32_t(codes.size()); ++i) {
                if (codes[size_t(i)] < 22 || codes[size_t(i)] > 30) continue;
                const bool spore = Draw(gen, 99) < 5 && k.location == 0;
                expected.push_back({spore ? "o_redforest_spore" : "o_redforest_plant", OriginX(i % kGridWidth),
                                    OriginY(i / kGridWidth), 0});
            }
            const bool sameNext = Draw(gen, 1000000) == next;
            std::vector<Made> onDirt;
            for (const Made& m : p.made) {
                if (m.object == "o_redforest_spore") ++spores;
                if (m.object == "o_redforest_plant") ++plants;
                if (m.object == "o_redforest_spore" || m.object == "o_redforest_plant") onDirt.push_back(m);
            }
            bool same = onDirt.size() == expected.size();
            for (size_t i = 0; same && i < expected.size(); ++i)
                same = onDirt[i].object == expected[i].object && onDirt[i].x == expected[i].x &&
                       onDirt[i].y == expected[i].y && onDirt[i].depth == 0;
            const std::string kind = spores && plants ? "spores and plants" : (plants ? "plants only" : "spores only");
            run.Report("seed " + Num(k.seed) + " location " + Num(k.location) + ": " + kind + ", " +
                       (same ? "as drawn" : "not as drawn") + ", " + (sameNext ? "next draw follows" : "draws differ") +
                       ", draws " + Runs(p.draws) + ", dirt cells " + std::to_string(spores + plants));
            Sweep(c);
        }
    };
    int32_t dirtCells = 0;
    for (double code : SporeGrid()) dirtCells += code >= 22 && code <= 30 ? 1 : 0;
    std::vector<std::string> expected;
    for (const SporeCase& k : kSporeCases)
        expected.push_back("seed " + Num(k.seed) + " location " + Num(k.location) + ": " + k.expected +
                           ", as drawn, next draw follows, draws irand(99) x" + std::to_string(dirtCells) +
                           ", dirt cells " + std::to_string(dirtCells));
    ExpectLines(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The lake's mud: one draw per plain floor cell; a draw of 0 or 1 makes a
// group of three puddles, each drawn x then y from -8 to 8 off the cell's
// origin, where the level may have one; each group spends one of mud_count.

// Plain floor everywhere but a few cells of other floors and dirt, which draw nothing.
std::vector<double> MudGrid() {
    std::vector<double> codes(size_t(kGridWidth * kGridHeight), kFloorSimple);
    for (size_t i = 7; i < codes.size(); i += 23) codes[i] = i % 2 ? kFloorSimple1 : kDirt1;
    return codes;
}

struct MudCase {
    const char* name;
    double level, mud, location, tOn;
};
const std::vector<MudCase> kMudCases = {
    {"level 2 budget 2", 2, 2, 0, 0},  {"single layout budget 3", 2, 3, 3, 0}, {"level 0", 0, 3, 0, 0},
    {"boss level", 2, 3, 1, 0},        {"no budget", 2, 0, 0, 0},              {"tournament", 0, 1, 1, 1},
    {"t_on 2", 2, 3, 0, 2},
};
// The groups a case allows out of `hits` draws below 2, as the rule reads.
int32_t AllowedGroups(const MudCase& k, int32_t hits) {
    if (k.tOn == 1) return hits;
    if (k.level > 0 && k.location != 1 && k.tOn == 0) return std::min(hits, int32_t(std::max(0.0, k.mud)));
    return 0;
}

TEST(AreaPainting, LakePlainFloorDrawsOnceAndMudComesInGroupsOfThree) {
    GeneratorRun run;
    Draws draws;
    WatchDraws(run, draws);
    TileLayerStandIn layers;
    StandInTileLayers(run, layers);
    run.body = [&run, &draws, &layers](CInstance* c) {
        DecideTileLayers(c, layers);
        const std::vector<double> codes = MudGrid();
        for (const MudCase& k : kMudCases) {
            CInstance* gen = Build(c, Spec(3, 1, 3, 4));
            if (!gen) return run.Report("no generator");
            script::SetGlobal(var::level_number, k.level);
            script::SetGlobal(var::level_location, k.location);
            script::SetGlobal(var::t_on, k.tOn);
            script::Set(gen, var::mud_count, k.mud);
            const double seedNumber = 10304;
            const Painted p = Paint(run, draws, gen, codes, seedNumber);
            const double mudAfter = script::Get(gen, var::mud_count);
            const double next = Draw(gen, 1000000);
            // The same stream by hand: the draws of 0 or 1, and as many
            // groups as the case allows, in cell order.
            Reseed(gen, seedNumber);
            std::vector<std::string> calls;
            std::vector<Made> expected;
            int32_t hits = 0, groups = 0;
            bool nearOrigin = true;
            for (int32_t i = 0; i < int32_t(codes.size()); ++i) {
                const double ox = OriginX(i % kGridWidth), oy = OriginY(i / kGridWidth);
                if (codes[size_t(i)] == kDirt1) expected.push_back({"o_driedoutlake_plant", ox, oy, 0});
                if (codes[size_t(i)] != kFloorSimple) continue;
                calls.push_back("irand(99)");
                if (Draw(gen, 99) >= 2) continue;
                ++hits;
                if (groups >= AllowedGroups(k, hits)) continue;
                ++groups;
                for (int32_t n = 0; n < 3; ++n) {
                    calls.push_back("irand_range(-8,8)");
                    calls.push_back("irand_range(-8,8)");
                    const double dx = DrawRange(gen, -8, 8);
                    const double dy = DrawRange(gen, -8, 8);
                    nearOrigin = nearOrigin && std::fabs(dx) <= 8 && std::fabs(dy) <= 8;
                    expected.push_back({"o_mud_puddle", ox + dx, oy + dy, 2});
                }
            }
            const bool sameNext = Draw(gen, 1000000) == next;
            bool same = p.made.size() == expected.size();
            for (size_t i = 0; same && i < expected.size(); ++i)
                same = p.made[i].object == expected[i].object && p.made[i].x == expected[i].x &&
                       p.made[i].y == expected[i].y && p.made[i].depth == expected[i].depth;
            int32_t puddles = 0;
            for (const Made& m : p.made) puddles += m.object == "o_mud_puddle" ? 1 : 0;
            run.Report(std::string(k.name) + ": hits " + std::to_string(hits) + " puddles " + std::to_string(puddles) +
                       " mud " + Num(mudAfter) + (same ? ", as drawn" : ", not as drawn") +
                       (p.draws == calls ? ", draws in order" : ", draws " + Runs(p.draws)) +
                       (sameNext ? ", next draw follows" : ", draws differ") +
                       (nearOrigin ? "" : ", a puddle far off"));
            Sweep(c);
        }
    };
    const std::vector<std::string> lines = Lines(run.Go());
    ASSERT_EQ(lines.size(), kMudCases.size()) << run.harness.output;
    for (size_t i = 0; i < kMudCases.size(); ++i) {
        const MudCase& k = kMudCases[i];
        int32_t hits = -1, puddles = -1;
        double mud = 0;
        char rest[200] = {};
        const std::string head = std::string(k.name) + ": hits %d puddles %d mud %lf%199[^\n]";
        ASSERT_EQ(std::sscanf(lines[i].c_str(), head.c_str(), &hits, &puddles, &mud, rest), 4) << lines[i];
        // With 500-odd plain cells the stream gives more draws of 0 or 1
        // than any budget here: the budget, not the chance, bounds the groups.
        EXPECT_GT(hits, 3) << lines[i];
        const int32_t groups = AllowedGroups(k, hits);
        EXPECT_EQ(puddles, 3 * groups) << lines[i];
        EXPECT_EQ(mud, k.mud - groups) << lines[i];
        EXPECT_EQ(std::string(rest), ", as drawn, draws in order, next draw follows") << lines[i];
    }
}

// ---------------------------------------------------------------------------
// Whole levels built by the real generator: each cell of the final grid
// shows on the tilemaps as its entry says, and each of the table's objects
// stands on a cell whose entry makes it.

struct BuildCase {
    Area area;
    double seed, level;
};

TEST(AreaPainting, BuiltLevelsShowTheirGridCellByCell) {
    GeneratorRun run;
    TileLayerStandIn layers;
    StandInTileLayers(run, layers);
    run.body = [&run, &layers](CInstance* c) {
        DecideTileLayers(c, layers);
        const std::vector<BuildCase> cases = {
            {RedForest(), 8, 3}, {RedForest(), 9, 5}, {Lake(), 8, 3}, {Lake(), 42, 5}, {Rift(), 8, 3}, {Rift(), 9, 1},
        };
        for (const BuildCase& k : cases) {
            CInstance* gen = Build(c, Spec(k.seed, 1, k.area.world, k.level));
            if (!gen) return run.Report("no generator");
            std::set<std::string> tableObjects = {"o_redforest_spore", "o_mud_puddle"};
            for (const Entry& e : k.area.entries) tableObjects.insert(e.object);
            tableObjects.erase("");
            const double map10 = script::Get(gen, var::tile_layer_10);
            const double map2 = script::Get(gen, var::tile_layer_minus_2);
            // The table's instances by cell; a puddle lies off its cell's origin.
            std::vector<std::vector<std::string>> atCell(size_t(kGridWidth * kGridHeight));
            int32_t offCell = 0;
            for (CInstance* i : LevelInstances()) {
                const std::string name = Selector_GetObjectName(i->objectIndex);
                if (!tableObjects.count(name) || name == "o_mud_puddle") continue;
                const double cx = (i->x - 32) / 16, cy = (i->y - 32) / 16;
                if (cx != std::floor(cx) || cy != std::floor(cy) || cx < 0 || cy < 0 || cx >= kGridWidth ||
                    cy >= kGridHeight) {
                    ++offCell;
                    continue;
                }
                atCell[size_t(cy * kGridWidth + cx)].push_back(name);
            }
            std::string first;
            for (int32_t y = 0; y < kGridHeight && first.empty(); ++y)
                for (int32_t x = 0; x < kGridWidth && first.empty(); ++x) {
                    const double code = Cell(gen, x, y);
                    const Entry* e = Named(k.area, code);
                    const double tile10 = Call(gen, "tilemap_get", {map10, double(x), double(y)});
                    const double tile2 = Call(gen, "tilemap_get", {map2, double(x), double(y)});
                    const std::vector<std::string>& there = atCell[size_t(y * kGridWidth + x)];
                    bool objectOk = e && !e->object.empty() ? there.size() == 1 : there.empty();
                    // The red forest's dirt may hold a spore in place of its plant.
                    const bool sporeDirt = k.area.world == 2 && e && e->code >= 22 && e->code <= 30;
                    if (objectOk && e && !e->object.empty())
                        objectOk = there[0] == e->object || (sporeDirt && there[0] == "o_redforest_spore");
                    const bool ok = tile10 == (e ? e->tile : 0) && tile2 == (e ? 0 : k.area.cover) && objectOk;
                    if (!ok)
                        first = "cell " + std::to_string(x) + "," + std::to_string(y) + " code " + Num(code) +
                                " has " + Num(tile10) + "/" + Num(tile2) + " and " + std::to_string(there.size()) +
                                " objects";
                }
            run.Report(std::string(k.area.name) + " seed " + Num(k.seed) + ": " +
                       (first.empty() ? "as the grid" : first) + (offCell ? ", objects off their cells" : ""));
            Sweep(c);
        }
    };
    ExpectLines(run.Go(),
                std::vector<std::string>({"red forest seed 8: as the grid", "red forest seed 9: as the grid",
                                        "lake seed 8: as the grid", "lake seed 42: as the grid",
                                        "rift seed 8: as the grid", "rift seed 9: as the grid"}));
}

}  // namespace paint_forest_lake_rift
