// The painting pass on grids of the tests' own, painted on a generator the
// real creation script built: every cell through its level's table, the
// area's cover tile where no entry names the code, nothing outside the six
// areas; the swamp's, the graveyard's and the shop's tables entry by entry,
// and their seeded rules drawing in the order of the pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "game/common/TileCodes.h"
#include "game/generator/GeneratorSteps.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace painting {

using namespace gentest;
namespace code = generator::code;
namespace builtin = game::builtin;

constexpr int32_t kSwampRoots = game::object::o_swamp_roots;
constexpr int32_t kGraveyardBush = game::object::o_graveyard_bush_00;
constexpr int32_t kGhostStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kShopWall = game::object::o_shop_wall_00;

// An instance the pass made itself (not one that a Create made in turn).
struct Made {
    int32_t object;
    double x, y, depth;
    double withGhost;  // the generator's graveyard_with_ghost as it was made
};

// What the pass makes and draws, recorded in the child run: every
// instance_create_depth the pass calls, and every irand draw's bound.
struct Recorder {
    bool on = false;
    int32_t nesting = 0;
    CInstance* gen = nullptr;
    std::vector<Made> made;
    std::vector<double> draws;
};
Recorder g_recorder;
BuiltinRoutine g_create = nullptr;

void RecordingCreate(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const bool mine = g_recorder.on && g_recorder.nesting == 0 && argc == 4;
    Made m{};
    if (mine) {
        m = {int32_t(ScriptValue_ToReal(args[3])), ScriptValue_ToReal(args[0]), ScriptValue_ToReal(args[1]),
             ScriptValue_ToReal(args[2]), script::Get(g_recorder.gen, var::graveyard_with_ghost)};
    }
    ++g_recorder.nesting;
    g_create(result, self, other, argc, args);
    --g_recorder.nesting;
    if (mine) g_recorder.made.push_back(m);
}

std::string N(double d) { return Num(d); }

// The tile set a level's floor tilemap carries: the shop's, else the area's.
double FloorSet(double area, double location) {
    if (location == 2) return 6;
    static const double kSets[6] = {1, 0, 2, 3, 4, 5};
    return area >= 0 && area <= 5 ? kSets[int32_t(area)] : 1;
}

// A generator the real creation script built, readied to paint a grid of
// the test's own as its own pass does.
struct Stage {
    CInstance* gen = nullptr;

    explicit Stage(CInstance* controller) {
        gen = Build(controller, Spec(0, 1, 0, 0));
        g_recorder.gen = gen;
        if (!g_create) controllerstep::Replace("instance_create_depth", RecordingCreate, &g_create);
    }
    double Grid() const { return script::Get(gen, var::grid); }

    // The globals the pass reads, fresh tile layers made as the generator
    // makes them, the grid all `fill`, no ghost chosen yet.
    void Ready(double area, double location, double level, double fill = code::t_empty) {
        using namespace script;
        SetGlobal(var::world_number, area);
        SetGlobal(var::level_location, location);
        SetGlobal(var::level_number, level);
        Set(gen, var::graveyard_ghost, 0);
        Set(gen, var::graveyard_with_ghost, 0);
        for (const char* name : {"TileLayer10", "TileLayerMinus2"}) {
            Value id, r;
            Builtin(gen, gen, id, builtin::layer_get_id, name);
            if (Truth(BuiltinReal(gen, gen, builtin::layer_exists, id)))
                Builtin(gen, gen, r, builtin::layer_destroy, id);
        }
        const double layer10 = BuiltinReal(gen, gen, builtin::layer_create, 10, "TileLayer10");
        const double layerMinus2 = BuiltinReal(gen, gen, builtin::layer_create, -2, "TileLayerMinus2");
        Set(gen, var::tile_layer_10,
            BuiltinReal(gen, gen, builtin::layer_tilemap_create, layer10, 32, 32, FloorSet(area, location), kGridWidth,
                        kGridHeight));
        Set(gen, var::tile_layer_minus_2,
            BuiltinReal(gen, gen, builtin::layer_tilemap_create, layerMinus2, 32, 32, 7, kGridWidth, kGridHeight));
        Call(gen, "ds_grid_set_region", {Grid(), 0, 0, kGridWidth - 1, kGridHeight - 1, fill});
    }
    void Put(int32_t x, int32_t y, double c) { Call(gen, "ds_grid_set", {Grid(), double(x), double(y), c}); }

    // The pass, as step 19 of the creation script runs it.
    void Paint() {
        g_recorder.made.clear();
        g_recorder.draws.clear();
        g_recorder.on = true;
        generator::GenLocals locals;
        generator::PaintLevel(gen, gen, locals);
        g_recorder.on = false;
    }
    double Tile10(int32_t x, int32_t y) const {
        return Call(gen, "tilemap_get", {script::Get(gen, var::tile_layer_10), double(x), double(y)});
    }
    double Cover(int32_t x, int32_t y) const {
        return Call(gen, "tilemap_get", {script::Get(gen, var::tile_layer_minus_2), double(x), double(y)});
    }
    // A cell as painted: its two tiles and what the pass made at its origin.
    std::string Painted(int32_t x, int32_t y) const {
        std::string text = "tile " + N(Tile10(x, y)) + " cover " + N(Cover(x, y));
        for (const Made& m : g_recorder.made)
            if (m.x == 32 + 16 * x && m.y == 32 + 16 * y) text += " o" + N(m.object) + "@" + N(m.depth);
        return text;
    }
    // The next `count` draws of irand(n), the generator's stream left as it was.
    std::vector<double> Predict(int32_t count, double n) const {
        script::Value saved;
        script::Read(gen, var::rnd_set.slot, *saved);
        std::vector<double> out;
        for (int32_t i = 0; i < count; ++i) out.push_back(script::ScriptReal(gen, gen, game::row::irand, n));
        script::Write(gen, var::rnd_set.slot, saved.Get());
        return out;
    }
    void Reseed(double n) const {
        script::Value r;
        script::Script(gen, gen, r, game::row::InitiateGenerator, n);
    }
};

// The run, with every irand draw's bound recorded while the pass runs.
struct PaintRun : GeneratorRun {
    PaintRun() {
        harness.WatchScript(game::row::irand, [](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (g_recorder.on) g_recorder.draws.push_back(argc > 0 ? ScriptValue_ToReal(*args[0]) : -1);
        });
    }
};

std::string Draws() {
    std::string text = N(double(g_recorder.draws.size())) + " draws";
    for (double n : g_recorder.draws)
        if (n != 99) return text + ", one of irand(" + N(n) + ")";
    return text;
}

// A table's expected entry: the code, its tile on tile_layer_10, its cover
// tile, the object it makes at the cell origin (-1 none) and at what depth.
struct Entry {
    double code;
    double tile;
    double cover;
    int32_t object;
    double depth = 0;
};
std::string Expected(const Entry& e) {
    std::string text = "tile " + N(e.tile) + " cover " + N(e.cover);
    if (e.object >= 0) text += " o" + N(e.object) + "@" + N(e.depth);
    return text;
}

// Paints the entries on cells of their own (row by row from the top left)
// and reports, per code, what its cell got and what it should have got.
void PaintEntries(PaintRun& run, Stage& stage, const std::string& name, const std::vector<Entry>& entries,
                  double area, double location) {
    stage.Ready(area, location, 0);
    for (size_t i = 0; i < entries.size(); ++i)
        stage.Put(int32_t(i) % kGridWidth, int32_t(i) / kGridWidth, entries[i].code);
    stage.Paint();
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string got = stage.Painted(int32_t(i) % kGridWidth, int32_t(i) / kGridWidth);
        const std::string want = Expected(entries[i]);
        if (got != want) run.Report(name + " code " + N(entries[i].code) + ": " + got + ", not " + want);
    }
    run.Report(name + ": " + N(double(entries.size())) + " codes painted, " + Draws());
}

// The codes no area table names: the cover tile only.
std::vector<double> Unnamed() {
    return {code::t_empty, code::t_floor, code::t_door, code::t_hole, code::t_wall, code::t_destructible_00,
            47, code::t_big_00 + 1, code::t_big_10 + 1};
}

// The floor codes 2 to 30 get their code less 1; `dirt` what a dirt floor makes.
void AddFloors(std::vector<Entry>& e, int32_t dirt) {
    for (int32_t c = 2; c <= 30; ++c) e.push_back({double(c), double(c - 1), 0, c >= 22 ? dirt : -1});
}

void CodesNoTableNamesGetTheAreasCoverTileInEveryArea(PaintRun& run, Stage& stage) {
    for (int32_t area = 0; area < 6; ++area) {
        stage.Ready(area, 0, 4);
        const std::vector<double> codes = Unnamed();
        for (size_t i = 0; i < codes.size(); ++i) stage.Put(3 + int32_t(i), 2 + int32_t(i % 3), codes[i]);
        stage.Paint();
        int32_t covered = 0, floorTiles = 0;
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x) {
                covered += stage.Cover(x, y) == area + 1;
                floorTiles += stage.Tile10(x, y) != 0;
            }
        run.Report("area " + N(area) + ": cover " + N(area + 1) + " on " + N(covered) + " cells, " + N(floorTiles) +
                   " floor tiles, " + N(double(g_recorder.made.size())) + " made, " + Draws());
    }
}
std::string CodesNoTableNamesGetTheAreasCoverTileInEveryAreaWant() {
    std::string want;
    for (int32_t area = 0; area < 6; ++area)
        want += "area " + std::to_string(area) + ": cover " + std::to_string(area + 1) +
                " on 540 cells, 0 floor tiles, 0 made, 0 draws\n";
    return want;
}

void AnAreaOutsideTheSixPaintsNothing(PaintRun& run, Stage& stage) {
    for (double area : {6.0, 7.0, -1.0}) {
        // Codes every area table names, on a level whose floor would draw for traps.
        stage.Ready(area, 0, 4, code::t_floor_simple);
        const double codes[] = {code::t_floor_dirt1, code::t_wall_00, code::t_solid_01, code::t_big_00,
                                code::t_empty, code::t_wall_anim};
        for (int32_t i = 0; i < 6; ++i) stage.Put(2 * i, i, codes[i]);
        stage.Paint();
        int32_t tiles = 0;
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x) tiles += stage.Tile10(x, y) != 0 || stage.Cover(x, y) != 0;
        run.Report("area " + N(area) + ": " + N(tiles) + " tiles, " + N(double(g_recorder.made.size())) + " made, " +
                   Draws());
    }
}
std::string AnAreaOutsideTheSixPaintsNothingWant() {
    return "area 6: 0 tiles, 0 made, 0 draws\narea 7: 0 tiles, 0 made, 0 draws\n"
           "area -1: 0 tiles, 0 made, 0 draws\n";
}

void InstancesStandAtTheirCellsOriginInPassOrder(PaintRun& run, Stage& stage) {
    struct Case {
        double area, location;
    };
    for (const Case& k : {Case{0, 0}, Case{1, 0}, Case{3, 2}}) {
        stage.Ready(k.area, k.location, 0);
        // Later rows first and later columns first: the pass still makes them row by row.
        stage.Put(29, 17, code::t_wall_00);
        stage.Put(0, 1, code::t_wall_00);
        stage.Put(29, 0, code::t_wall_00);
        stage.Put(0, 0, code::t_wall_00);
        stage.Put(12, 7, code::t_wall_00);
        stage.Put(28, 17, code::t_floor_simple3);
        stage.Paint();
        std::string line = "area " + N(k.area) + " location " + N(k.location) + ":";
        for (const Made& m : g_recorder.made) line += " (" + N(m.x) + "," + N(m.y) + ")";
        line += " tile (28,17) " + N(stage.Tile10(28, 17));
        run.Report(line);
    }
}
std::string InstancesStandAtTheirCellsOriginInPassOrderWant() {
    const std::string order = " (32,32) (496,32) (32,48) (224,144) (496,304) tile (28,17) 4\n";
    return "area 0 location 0:" + order + "area 1 location 0:" + order + "area 3 location 2:" + order;
}

void SwampEntriesPaintTheirTilesAndObjects(PaintRun& run, Stage& stage) {
    std::vector<Entry> e;
    AddFloors(e, kSwampRoots);
    for (int32_t i = 0; i <= 13; ++i) e.push_back({code::t_wall_00 + i, 0, 0, 5 + i});        // o_swamp_wall_NN
    for (int32_t i = 0; i <= 5; ++i) e.push_back({code::t_wall_bottom_00 + i, 0, 0, 19 + i});  // _bottom_NN
    for (int32_t i = 0; i <= 4; ++i) e.push_back({code::t_wall_special_00 + i, 0, 0, 25 + i});  // mushrooms
    e.push_back({code::t_wall_special_05, 0, 0, 30});  // o_swamp_rock_small_00
    e.push_back({code::t_wall_anim, 0, 0, 31});        // o_swamp_rock_small_01
    e.push_back({code::t_solid_00, 30, 0, 3});         // o_swamp_solid_rock_01
    e.push_back({code::t_solid_01, 31, 0, 0});         // o_swamp_solid_rock_00
    e.push_back({code::t_solid_02, 32, 0, 4});         // o_swamp_solid_stomp
    const int32_t bigs[11] = {32, 33, 37, 38, 39, 40, 41, 42, 34, 35, 36};
    for (int32_t i = 0; i <= 10; ++i) e.push_back({code::t_big_00 + 10 * i, 0, 0, bigs[i]});
    for (double u : Unnamed()) e.push_back({u, 0, 1, -1});
    PaintEntries(run, stage, "swamp", e, 0, 0);
}
std::string SwampEntriesPaintTheirTilesAndObjectsWant() {
    return "swamp: 79 codes painted, 0 draws\n";
}

void PlainFloorDrawsForATrapOnEveryLevelButTheFirst(PaintRun& run, Stage& stage) {
    struct Case {
        double level, location;
        bool plain;  // plain floor on every other cell, else only the other floors
    };
    const Case cases[] = {{0, 0, true}, {1, 1, true}, {2, 3, true}, {1, 0, true},
                          {2, 0, true}, {3, 0, true}, {4, 0, true}, {9, 0, true}, {4, 0, false}};
    for (const Case& k : cases) {
        stage.Ready(0, k.location, k.level, code::t_floor_simple1);
        // The other floors never draw: every one of them, on the cells between.
        int32_t n = 0, plain = 0;
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x, ++n) {
                const bool isPlain = k.plain && (x + y) % 2 == 0;
                stage.Put(x, y, isPlain ? code::t_floor_simple : double(3 + n % 28));
                plain += isPlain;
            }
        const std::vector<double> drawn = stage.Predict(plain, 99);
        stage.Paint();
        // The traps the draws call for, in the pass's order, against those made.
        const double limit = std::min(7.0, 2 * k.level);
        std::string want, got;
        size_t d = 0;
        int32_t traps = 0;
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x)
                if (k.plain && (x + y) % 2 == 0 && k.level != 0 && d < drawn.size() && drawn[d++] < limit &&
                    k.location == 0)
                    want += " (" + N(32 + 16 * x) + "," + N(32 + 16 * y) + ")@2";
        for (const Made& m : g_recorder.made) {
            if (m.object != game::object::o_swamp_trap) continue;
            got += " (" + N(m.x) + "," + N(m.y) + ")@" + N(m.depth);
            ++traps;
        }
        run.Report("level " + N(k.level) + " location " + N(k.location) + (k.plain ? "" : " no plain floor") +
                   ": " + Draws() + (got == want ? ", traps as drawn" : ", traps" + got + " not" + want) +
                   (traps ? " (some)" : " (none)"));
    }
}
std::string PlainFloorDrawsForATrapOnEveryLevelButTheFirstWant() {
    return "level 0 location 0: 0 draws, traps as drawn (none)\n"
           "level 1 location 1: 270 draws, traps as drawn (none)\n"
           "level 2 location 3: 270 draws, traps as drawn (none)\n"
           "level 1 location 0: 270 draws, traps as drawn (some)\n"
           "level 2 location 0: 270 draws, traps as drawn (some)\n"
           "level 3 location 0: 270 draws, traps as drawn (some)\n"
           "level 4 location 0: 270 draws, traps as drawn (some)\n"
           "level 9 location 0: 270 draws, traps as drawn (some)\n"
           "level 4 location 0 no plain floor: 0 draws, traps as drawn (none)\n";
}

void GraveyardEntriesPaintTheirTilesAndObjects(PaintRun& run, Stage& stage) {
    std::vector<Entry> e;
    AddFloors(e, kGraveyardBush);
    for (int32_t i = 0; i <= 13; ++i) e.push_back({code::t_wall_00 + i, 0, 0, 55 + i});        // o_graveyard_wall_NN
    for (int32_t i = 0; i <= 5; ++i) e.push_back({code::t_wall_bottom_00 + i, 0, 0, 69 + i});  // _bottom_NN
    e.push_back({code::t_wall_special_00, 0, 0, 75});  // o_graveyard_wall_bush_00
    e.push_back({code::t_wall_special_01, 0, 0, 76});  // o_graveyard_wall_bush_01
    for (int32_t i = 0; i <= 3; ++i) e.push_back({code::t_wall_special_02 + i, 0, 0, 77 + i});  // graves
    e.push_back({code::t_wall_anim, 0, 0, 81});                                                // skeleton
    // Statues have no tile; the one of t_solid_01 on a boss level is never the ghost's.
    e.push_back({code::t_solid_00, 0, 0, 52});
    e.push_back({code::t_solid_01, 0, 0, kGhostStatue});
    e.push_back({code::t_solid_02, 0, 0, 54});
    for (int32_t i = 0; i <= 6; ++i) e.push_back({code::t_big_00 + 10 * i, 0, 0, 82 + i});
    for (int32_t i = 7; i <= 10; ++i) e.push_back({code::t_big_00 + 10 * i, 0, 2, -1});
    for (double u : Unnamed()) e.push_back({u, 0, 2, -1});
    PaintEntries(run, stage, "graveyard", e, 1, 1);
    run.Report("ghost " + N(script::Get(stage.gen, var::graveyard_ghost)) + " " +
               N(script::Get(stage.gen, var::graveyard_with_ghost)));
}
std::string GraveyardEntriesPaintTheirTilesAndObjectsWant() {
    return "graveyard: 79 codes painted, 1 draws\nghost 0 0\n";
}

void OneStatueOfAnAreaLevelBecomesTheGhostsAsTheDrawsSay(PaintRun& run, Stage& stage) {
    // Moves the generator along its stream to where its next three draws
    // of irand(99) meet `fits`.
    auto streamFor = [&](auto fits) {
        stage.Reseed(7);
        for (int32_t i = 0; i < 200000; ++i) {
            if (fits(stage.Predict(3, 99))) return true;
            script::ScriptReal(stage.gen, stage.gen, game::row::irand, 99);
        }
        return false;
    };
    struct Case {
        const char* name;
        double location;
        double ghostBefore;
        int32_t statues;
        bool (*fits)(const std::vector<double>&);
    };
    // Draws on both sides of the chance's edge, 69 and 70.
    const Case cases[] = {
        {"first 69", 0, 0, 3, [](const std::vector<double>& d) { return d[0] == 69; }},
        {"first 70, second 69", 0, 0, 3, [](const std::vector<double>& d) { return d[0] == 70 && d[1] == 69; }},
        {"all high", 0, 0, 3, [](const std::vector<double>& d) { return d[0] >= 70 && d[1] >= 70 && d[2] >= 70; }},
        {"boss level, first low", 1, 0, 3, [](const std::vector<double>& d) { return d[0] < 70; }},
        {"locked level, all low", 3, 0, 3,
         [](const std::vector<double>& d) { return d[0] < 70 && d[1] < 70 && d[2] < 70; }},
        {"ghost chosen before", 0, 1, 3, [](const std::vector<double>& d) { return d[0] < 70; }},
        {"no ghost statue", 0, 0, 0, [](const std::vector<double>& d) { return d[0] < 70; }},
    };
    for (const Case& k : cases) {
        stage.Ready(1, k.location, 2, code::t_floor_simple);
        if (!streamFor(k.fits)) {
            run.Report(std::string(k.name) + ": no stream found");
            continue;
        }
        script::Set(stage.gen, var::graveyard_ghost, k.ghostBefore);
        // Later in the pass's order: (20,3), then (2,9), then (7,9); the other statues never draw.
        const int32_t at[3][2] = {{20, 3}, {2, 9}, {7, 9}};
        for (int32_t i = 0; i < k.statues; ++i) stage.Put(at[i][0], at[i][1], code::t_solid_01);
        stage.Put(5, 1, code::t_solid_00);
        stage.Put(6, 12, code::t_solid_02);
        stage.Paint();
        std::string line = std::string(k.name) + ": " + Draws() + ", made as ghost";
        for (const Made& m : g_recorder.made)
            if (m.object == kGhostStatue) line += " " + N(m.withGhost);
        line += ", flags " + N(script::Get(stage.gen, var::graveyard_ghost)) + " " +
                N(script::Get(stage.gen, var::graveyard_with_ghost));
        run.Report(line);
    }
}
std::string OneStatueOfAnAreaLevelBecomesTheGhostsAsTheDrawsSayWant() {
    return "first 69: 1 draws, made as ghost 1 0 0, flags 1 0\n"
           "first 70, second 69: 2 draws, made as ghost 0 1 0, flags 1 0\n"
           "all high: 3 draws, made as ghost 0 0 0, flags 0 0\n"
           "boss level, first low: 3 draws, made as ghost 0 0 0, flags 0 0\n"
           "locked level, all low: 3 draws, made as ghost 0 0 0, flags 0 0\n"
           "ghost chosen before: 0 draws, made as ghost 0 0 0, flags 1 0\n"
           "no ghost statue: 0 draws, made as ghost, flags 0 0\n";
}

void ShopPaintsFloorsAndWallsOnly(PaintRun& run, Stage& stage) {
    std::vector<Entry> e;
    for (int32_t k = 2; k <= 21; ++k) e.push_back({double(k), double(k - 1), 0, -1});
    // Every wall shape gets the one plain shop wall.
    for (int32_t k = 51; k <= 77; ++k) e.push_back({double(k), 0, 0, kShopWall});
    // Dirt, tracks, solids, boulder walls, track ends, big objects and the rest: nothing.
    for (int32_t k = 22; k <= 46; ++k) e.push_back({double(k), 0, 0, -1});
    for (int32_t k = 100; k <= 102; ++k) e.push_back({double(k), 0, 0, -1});
    for (int32_t k = 110; k <= 113; ++k) e.push_back({double(k), 0, 0, -1});
    for (int32_t k = 400; k <= 415; ++k) e.push_back({double(k), 0, 0, -1});
    for (int32_t k = 0; k <= 10; ++k) e.push_back({code::t_big_00 + 10 * k, 0, 0, -1});
    for (double u : Unnamed()) e.push_back({u, 0, 0, -1});
    for (double area : {0.0, 1.0, 4.0, 5.0, 6.0}) {
        PaintEntries(run, stage, "shop in area " + N(area), e, area, 2);
        int32_t covers = 0;
        for (int32_t y = 0; y < kGridHeight; ++y)
            for (int32_t x = 0; x < kGridWidth; ++x) covers += stage.Cover(x, y) != 0;
        run.Report(N(covers) + " cover tiles");
    }
}
std::string ShopPaintsFloorsAndWallsOnlyWant() {
    std::string want;
    for (const char* area : {"0", "1", "4", "5", "6"})
        want += std::string("shop in area ") + area + ": 115 codes painted, 0 draws\n0 cover tiles\n";
    return want;
}

void EachSetHoldsEveryTileItsLevelsPaint(PaintRun& run, Stage& stage) {
    // The highest tile each set's levels write: an area's solids, the dungeon's
    // last track end, the rift's opening, the shop's last floor, the cover of the rift.
    const double highest[8] = {32, 32, 32, 32, 64, 53, 20, 6};
    for (int32_t set = 0; set < 8; ++set) {
        const double layer = script::BuiltinReal(stage.gen, stage.gen, builtin::layer_create, 50);
        const double map = script::BuiltinReal(stage.gen, stage.gen, builtin::layer_tilemap_create, layer, 0, 0,
                                               double(set), 4, 4);
        std::string line = "set " + N(set) + ":";
        for (double t : {1.0, highest[set]}) {
            Call(stage.gen, "tilemap_set", {map, t, 1, 2});
            line += " " + N(Call(stage.gen, "tilemap_get", {map, 1, 2}));
        }
        run.Report(line);
    }
}
std::string EachSetHoldsEveryTileItsLevelsPaintWant() {
    return "set 0: 1 32\nset 1: 1 32\nset 2: 1 32\nset 3: 1 32\nset 4: 1 64\nset 5: 1 53\nset 6: 1 20\n"
           "set 7: 1 6\n";
}

// Runs the sections in one run of the game, one after the other on the same
// generator: a start-up costs far more than painting a grid.
std::string RunSections(std::vector<void (*)(PaintRun&, Stage&)> sections) {
    PaintRun run;
    run.body = [&run, sections](CInstance* c) {
        Stage stage(c);
        if (!stage.gen) return run.Report("no generator");
        for (auto section : sections) section(run, stage);
    };
    return run.Go();
}

TEST(PaintingFrame, CoversUnnamedCodesPaintsNothingOutsideTheAreasAndPlacesAtCellOrigins) {
    EXPECT_EQ(RunSections({CodesNoTableNamesGetTheAreasCoverTileInEveryArea, AnAreaOutsideTheSixPaintsNothing,
                           InstancesStandAtTheirCellsOriginInPassOrder, EachSetHoldsEveryTileItsLevelsPaint}),
              CodesNoTableNamesGetTheAreasCoverTileInEveryAreaWant() + AnAreaOutsideTheSixPaintsNothingWant() +
                  InstancesStandAtTheirCellsOriginInPassOrderWant() + EachSetHoldsEveryTileItsLevelsPaintWant());
}

TEST(SwampPainting, EntriesAndTrapsInPassOrder) {
    EXPECT_EQ(RunSections({SwampEntriesPaintTheirTilesAndObjects, PlainFloorDrawsForATrapOnEveryLevelButTheFirst}),
              SwampEntriesPaintTheirTilesAndObjectsWant() + PlainFloorDrawsForATrapOnEveryLevelButTheFirstWant());
}

TEST(GraveyardPainting, EntriesAndTheGhostStatue) {
    EXPECT_EQ(
        RunSections({GraveyardEntriesPaintTheirTilesAndObjects, OneStatueOfAnAreaLevelBecomesTheGhostsAsTheDrawsSay}),
        GraveyardEntriesPaintTheirTilesAndObjectsWant() + OneStatueOfAnAreaLevelBecomesTheGhostsAsTheDrawsSayWant());
}

TEST(ShopPainting, FloorsAndWallsOnlyWhateverTheArea) {
    EXPECT_EQ(RunSections({ShopPaintsFloorsAndWallsOnly}), ShopPaintsFloorsAndWallsOnlyWant());
}

}  // namespace painting
