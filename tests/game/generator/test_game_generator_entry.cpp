// The level generator's entry: the seed and the first draws of a level, the
// generator's defaults, and the two tile layers with the room background's
// colour by area and level kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/generator/GeneratorSteps.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace generator_entry {

using namespace gentest;
namespace builtin = game::builtin;

// Pins exact draws for two levels, so a change in the order or number of draws made before the
// size, mud count or start cell will most likely show here first. The other tests check ranges and
// rules instead of single values.
TEST(LevelGeneratorEntry, KnownSeedsGiveTheirLevelSizeMudCountAndWalkStart) {
    struct Case {
        // These four go to Spec in this order, so the second row asks for seed 42, loop 1, area 4
        // and level 2.
        double seed, loop, area, level;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0, 1, 0, 0, "size 67 mud 0 start 14,6"},
        {42, 1, 4, 2, "size 83 mud 1 start 16,6"},
    };
    GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        using namespace script;
        // Both levels are built in one run. An early return leaves its message in place of the
        // remaining lines, so the comparison at the end fails with the reason in its text.
        for (const Case& k : cases) {
            CInstance* gen = Build(c, Spec(k.seed, k.loop, k.area, k.level));
            if (!gen) return run.Report("no generator");
            run.Report("size " + Num(Get(gen, var::level_size)) + " mud " + Num(Get(gen, var::mud_count)) + " start " +
                       Num(Get(gen, var::player_start_x)) + "," + Num(Get(gen, var::player_start_y)));
            Sweep(c);
        }
    };
    // One line is expected per row and in row order, so a lost, repeated or extra report fails as
    // surely as a wrong number.
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.expected) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The seed is the level's stream: loop, area and level, and the run seed.
TEST(LevelGeneratorEntry, TheLevelsStreamIsItsLoopAreaAndLevel) {
    GeneratorRun run;
    // Held by shared pointer because the watcher and the body each keep their own copy of the
    // handle and must see the same list.
    auto streams = std::make_shared<std::vector<double>>();
    // Calls made by other objects, or without a first argument, are skipped. What is kept is the
    // stream number the level generator itself passes when it seeds its draws.
    run.harness.WatchScript(game::row::InitiateGenerator,
                            [streams](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                                if (self && self->objectIndex == kLevelGenerator && argc > 0 && args[0])
                                    streams->push_back(ScriptValue_ToReal(*args[0]));
                            });
    run.body = [&run, streams](CInstance* c) {
        // The number is loop x 10000 + area x 100 + level. Loop 1, area 2, level 3 gives 10203;
        // loop 0, area 5, level 0 gives 500; loop 3, area 0, level 11 gives 30011. The run seeds 0
        // and 8 leave no trace in it, nor does the location 2 of the last level.
        for (const LevelSpec& s : {Spec(0, 1, 2, 3), Spec(8, 0, 5, 0), Spec(8, 3, 0, 11, 2)}) {
            // Cleared before the build, so the line reported below holds the calls of this level
            // alone.
            streams->clear();
            if (!Build(c, s)) return run.Report("no generator");
            std::string line;
            // The numbers are joined with spaces, so a build that seeds its generator twice
            // reports two numbers and no longer matches.
            for (double v : *streams) line += (line.empty() ? "" : " ") + Num(v);
            run.Report(line);
            Sweep(c);
        }
    };
    EXPECT_EQ(run.Go(), "10203\n500\n30011\n");
}

TEST(LevelGeneratorEntry, DefaultsAndTheRangesOfTheFirstDraws) {
    struct Case {
        // Worked through for the mud count: level 2 gives 0.8, rounded to 1, hence 1-1; level 6
        // gives 2.4, hence 1-2; level 12 gives 4.8, rounded to 5 and capped, hence 1-3. Level 1.25
        // gives exactly 0.5, which goes to the even 0 and so yields 0-1; rounding it up would
        // yield 1-1.
        double area, level;
        const char* expected;
    };
    // Level sizes by area; the mud count's upper bound is round(level x 0.4)
    // (halves to even) at most 3, the range taken either way round from 1.
    const std::vector<Case> cases = {
        {0, 0, "size 65-78 mud 0-1"}, {1, 1, "size 65-78 mud 0-1"},   {2, 2, "size 65-78 mud 1-1"},
        {3, 3, "size 65-78 mud 1-1"}, {4, 4, "size 80-100 mud 1-2"},  {5, 5, "size 80-100 mud 1-2"},
        {4, 8, "size 80-100 mud 1-3"}, {0, 12, "size 65-78 mud 1-3"}, {7, 6, "size 65-78 mud 1-2"},
        {0, 1.25, "size 65-78 mud 0-1"},
    };
    // The lowest and highest values seen must equal the ends of the range exactly, so the step has
    // to run often enough to hit both. The widest range, 80-100, has 21 sizes, which leaves about
    // 19 runs for each if they fall evenly.
    constexpr int kDraws = 400;
    GeneratorRun run;
    auto draws = std::make_shared<int>(0);
    // Switched on around the step alone, so the draws made while the generator is built are not
    // counted.
    auto counting = std::make_shared<bool>(false);
    run.harness.WatchScript(game::row::irand_range, [draws, counting](CInstance*, CInstance*, int, ScriptValue**) {
        if (*counting) ++*draws;
    });
    // A draw of this kind weighs 1000, more than the 800 ranged draws a case may make in total. A
    // single one therefore spoils the count and cannot be hidden by too few of the others.
    run.harness.WatchScript(game::row::irand, [draws, counting](CInstance*, CInstance*, int, ScriptValue**) {
        if (*counting) *draws += 1000;
    });
    run.body = [&run, &cases, draws, counting](CInstance* c) {
        using namespace script;
        // One generator serves all cases. The step takes its area and level from the globals set
        // in the loop, so nothing has to be rebuilt between them.
        CInstance* gen = Build(c, Spec(3, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        generator::GenLocals locals;
        // The fields the step must fill and the values it must leave. Pointers to the variable
        // entries let one loop spoil them and another check them.
        const std::vector<std::pair<const VariableRefEntry*, double>> defaults = {
            {&var::current_tile_x, 0}, {&var::current_tile_y, 0}, {&var::gen_dir, 0},   {&var::special, 3},
            {&var::boulder_walls, 5},  {&var::big_count, 0},      {&var::big_limit, 0}, {&var::map_number, 0},
            {&var::enemy_type, 0}};
        for (const Case& k : cases) {
            SetGlobal(var::world_number, k.area);
            SetGlobal(var::level_number, k.level);
            // The starting ends lie outside any possible value and the wrong way round, so the
            // first draw replaces both.
            double sizeLo = 1e9, sizeHi = -1e9, mudLo = 1e9, mudHi = -1e9;
            std::string fault;
            *draws = 0;
            for (int n = 0; n < kDraws; ++n) {
                // None of the defaults is -7, so a field the step failed to write would still show
                // it. Spoiling the fields before each run also stops a right value from an earlier
                // run passing for a new one.
                for (const auto& d : defaults) Set(gen, *d.first, -7);
                *counting = true;
                generator::DrawSizeAndDefaults(gen, gen, locals);
                *counting = false;
                // The first wrong default is kept and later ones are dropped, which keeps the
                // report to one short line.
                for (const auto& d : defaults)
                    if (Get(gen, *d.first) != d.second && fault.empty()) fault = " default " + Num(Get(gen, *d.first));
                const double size = Get(gen, var::level_size), mud = Get(gen, var::mud_count);
                sizeLo = std::min(sizeLo, size);
                sizeHi = std::max(sizeHi, size);
                mudLo = std::min(mudLo, mud);
                mudHi = std::max(mudHi, mud);
            }
            // Two ranged draws per run make 800 for the case. The count and the fault are added to
            // the line when something is wrong, so a good case reads exactly like its table row.
            run.Report("size " + Num(sizeLo) + "-" + Num(sizeHi) + " mud " + Num(mudLo) + "-" + Num(mudHi) +
                       (*draws == 2 * kDraws ? "" : " draws " + std::to_string(*draws)) + fault);
        }
        // The flags the later steps set are cleared after the map choice.
        for (const VariableRefEntry* v : {&var::graveyard_ghost, &var::graveyard_with_ghost, &var::ice_cube_working})
            Set(gen, *v, 5);
        // The three flags were just set to 5, so the zeros reported next must come from this step.
        generator::ResetLevelFlags(gen, gen, locals);
        run.Report("flags " + Num(Get(gen, var::graveyard_ghost)) + " " + Num(Get(gen, var::graveyard_with_ghost)) +
                   " " + Num(Get(gen, var::ice_cube_working)));
        Sweep(c);
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.expected) + "\n";
    // The flags are reported once, after the last case, so their line closes the expected text.
    expected += "flags 0 0 0\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Tile codes

TEST(LevelGeneratorEntry, TheGeneratorHoldsEveryTileCodeAndTheGridSize) {
    // The codes are written out as plain numbers instead of being taken from the generator's own
    // constants, so a renumbered code fails here. They are not contiguous: the walls start at 50,
    // the solids at 100, and the big ones run from 1000 to 1100 in tens.
    const std::vector<std::pair<const VariableRefEntry*, double>> codes = {
    {&var::t_hole, -1}, {&var::t_empty, 0}, {&var::t_floor, 1}, {&var::t_floor_simple, 2}, {&var::t_floor_simple1, 3},
    {&var::t_floor_simple2, 4}, {&var::t_floor_simple3, 5}, {&var::t_floor_simple4, 6}, {&var::t_floor_simple5, 7},
    {&var::t_floor_simple6, 8}, {&var::t_floor_simple7, 9}, {&var::t_floor_stone1, 10}, {&var::t_floor_stone2, 11},
    {&var::t_floor_stone3, 12}, {&var::t_floor_sdw_simple, 13}, {&var::t_floor_sdw_simple1, 14},
    {&var::t_floor_sdw_simple2, 15}, {&var::t_floor_sdw_simple3, 16}, {&var::t_floor_sdw_stone1, 17},
    {&var::t_floor_sdw_stone2, 18}, {&var::t_floor_sdw_special1, 19}, {&var::t_floor_sdw_special2, 20},
    {&var::t_floor_sdw_special3, 21}, {&var::t_floor_dirt1, 22}, {&var::t_floor_dirt2, 23}, {&var::t_floor_dirt3, 24},
    {&var::t_floor_dirt4, 25}, {&var::t_floor_dirt5, 26}, {&var::t_floor_dirt6, 27}, {&var::t_floor_sdw_dirt1, 28},
    {&var::t_floor_sdw_dirt2, 29}, {&var::t_floor_sdw_dirt3, 30}, {&var::t_floor_track_h1, 31},
    {&var::t_floor_track_h2, 32}, {&var::t_floor_track_h3, 33}, {&var::t_floor_sdw_track_h1, 34},
    {&var::t_floor_track_v1, 35}, {&var::t_floor_track_v2, 36}, {&var::t_floor_track_v3, 37},
    {&var::t_floor_sdw_track_v1, 38}, {&var::t_floor_track_h_dirt, 39}, {&var::t_floor_sdw_track_h_dirt, 40},
    {&var::t_floor_track_v_dirt, 41}, {&var::t_floor_sdw_track_v_dirt, 42}, {&var::t_floor_track_x, 43},
    {&var::t_floor_sdw_track_x, 44}, {&var::t_floor_track_x_dirt, 45}, {&var::t_floor_sdw_track_x_dirt, 46},
    {&var::t_wall, 50}, {&var::t_wall_00, 51}, {&var::t_wall_01, 52}, {&var::t_wall_02, 53}, {&var::t_wall_03, 54},
    {&var::t_wall_04, 55}, {&var::t_wall_05, 56}, {&var::t_wall_06, 57}, {&var::t_wall_07, 58}, {&var::t_wall_08, 59},
    {&var::t_wall_09, 60}, {&var::t_wall_10, 61}, {&var::t_wall_11, 62}, {&var::t_wall_12, 63}, {&var::t_wall_13, 64},
    {&var::t_wall_bottom_00, 65}, {&var::t_wall_bottom_01, 66}, {&var::t_wall_bottom_02, 67},
    {&var::t_wall_bottom_03, 68}, {&var::t_wall_bottom_04, 69}, {&var::t_wall_bottom_05, 70},
    {&var::t_wall_special_00, 71}, {&var::t_wall_special_01, 72}, {&var::t_wall_special_02, 73},
    {&var::t_wall_special_03, 74}, {&var::t_wall_special_04, 75}, {&var::t_wall_special_05, 76},
    {&var::t_wall_anim, 77}, {&var::t_solid_00, 100}, {&var::t_solid_01, 101}, {&var::t_solid_02, 102},
    {&var::t_boulder_wall_left, 110}, {&var::t_boulder_wall_right, 111}, {&var::t_boulder_wall_bottom, 112},
    {&var::t_boulder_wall_top, 113}, {&var::t_destructible_00, 200}, {&var::t_floor_track_end_left, 400},
    {&var::t_floor_track_end_right, 401}, {&var::t_floor_track_end_bottom, 402}, {&var::t_floor_track_end_top, 403},
    {&var::t_floor_track_x_end_left, 404}, {&var::t_floor_track_x_end_right, 405},
    {&var::t_floor_track_x_end_bottom, 406}, {&var::t_floor_track_x_end_top, 407},
    {&var::t_floor_track_end_left_dirt, 408}, {&var::t_floor_track_end_right_dirt, 409},
    {&var::t_floor_track_end_bottom_dirt, 410}, {&var::t_floor_track_end_top_dirt, 411},
    {&var::t_floor_track_x_end_left_dirt, 412}, {&var::t_floor_track_x_end_right_dirt, 413},
    {&var::t_floor_track_x_end_bottom_dirt, 414}, {&var::t_floor_track_x_end_top_dirt, 415}, {&var::t_big_00, 1000},
    {&var::t_big_01, 1010}, {&var::t_big_02, 1020}, {&var::t_big_03, 1030}, {&var::t_big_04, 1040},
    {&var::t_big_05, 1050}, {&var::t_big_06, 1060}, {&var::t_big_07, 1070}, {&var::t_big_08, 1080},
    {&var::t_big_09, 1090}, {&var::t_big_10, 1100}, {&var::t_door, 2000},
    };
    GeneratorRun run;
    run.body = [&run, &codes](CInstance* c) {
        using namespace script;
        CInstance* gen = Build(c, Spec(0, 1, 3, 1));
        if (!gen) return run.Report("no generator");
        // Counts every mismatch, while the loop prints the first three. The total in the closing
        // line still tells how many codes were right when the list of names is cut short.
        int wrong = 0;
        for (const auto& [v, value] : codes)
            if (Get(gen, *v) != value) {
                // A variable entry may carry no name, and building a string from a null pointer is
                // undefined, hence the question mark.
                if (++wrong <= 3) run.Report(std::string(v->name ? v->name : "?") + " is " + Num(Get(gen, *v)));
            }
        run.Report(std::to_string(codes.size() - size_t(wrong)) + " codes, grid " + Num(Get(gen, var::grid_width)) +
                   "x" + Num(Get(gen, var::grid_height)));
        Sweep(c);
    };
    // The count comes from the table itself, so a new row needs no change here; the grid size is a
    // literal.
    EXPECT_EQ(run.Go(), std::to_string(codes.size()) + " codes, grid 30x18\n");
}

// ---------------------------------------------------------------------------
// Level layers

constexpr double Rgb(int red, int green, int blue) { return red + green * 256.0 + blue * 65536.0; }

// Finds a layer by name and returns its id as a number that can be compared with the generator's
// fields. An unset or undefined answer becomes -99999, so a layer that was not found shows up as a
// mismatch and is not converted to a number.
double LayerId(CInstance* c, const char* name) {
    script::Value id;
    script::Builtin(c, c, id, builtin::layer_get_id, name);
    return id->Kind() == kKindUnset || id->Kind() == kKindUndefined ? -99999 : id.Real();
}

// The blend colour belongs to the background element and not to its layer, so the id takes two
// lookups. The tests use it both to paint the colour beforehand and to read it afterwards.
double BackgroundElement(CInstance* c) { return Call(c, "layer_background_get_id", {LayerId(c, "Background")}); }

// What the level's layers are: their ids found by name, their depths, each
// tilemap's set, size and place, and the background's blend colour.
std::string Layers(CInstance* c, CInstance* gen) {
    using namespace script;
    std::string text;
    const double ten = LayerId(c, "TileLayer10"), minus2 = LayerId(c, "TileLayerMinus2");
    // The ids found by name are checked against those the generator stored. The note goes to the
    // front of the text, so it shows even when the depths and sizes are right.
    if (ten != Get(gen, var::layer_10) || minus2 != Get(gen, var::layer_minus_2)) text += "layers not found; ";
    text += "depths " + Num(Call(c, "layer_get_depth", {ten})) + "/" + Num(Call(c, "layer_get_depth", {minus2}));
    // The order of this pair fixes the order in the text: the set of layer 10 comes first, that of
    // layer -2 second, and Expected writes them the same way.
    for (const VariableRefEntry* map : {&var::tile_layer_10, &var::tile_layer_minus_2}) {
        const double m = Get(gen, *map);
        text += ", set " + Num(Call(c, "tilemap_get_tileset", {m})) + " " + Num(Call(c, "tilemap_get_width", {m})) +
                "x" + Num(Call(c, "tilemap_get_height", {m})) + " at " + Num(Call(c, "tilemap_get_x", {m})) + "," +
                Num(Call(c, "tilemap_get_y", {m}));
    }
    // Each tilemap lies on its own layer.
    if (Call(c, "layer_get_element_layer", {Get(gen, var::tile_layer_10)}) != ten ||
        Call(c, "layer_get_element_layer", {Get(gen, var::tile_layer_minus_2)}) != minus2)
        text += ", tilemaps on other layers";
    // Read as one number with red in the lowest byte. The swamp's 76, 125, 52 is 76 + 125 x 256 +
    // 52 x 65536 = 3439948.
    text += ", colour " + Num(Call(c, "layer_background_get_blend", {BackgroundElement(c)}));
    return text;
}

struct LayerCase {
    const char* name;
    // Location 1 is a boss level and 2 the shop. The tutorial flag is read by the test that builds
    // whole levels; the one that runs the steps alone ignores it.
    double area, location, tutorial;
    double set, colour;
};

// Must match the text of Layers character for character. Depths, size, place and the set 7 of the
// lower layer are the same for all cases, so a row gives just the upper layer's set and the
// colour.
std::string Expected(const LayerCase& k) {
    return std::string(k.name) + ": depths 10/-2, set " + Num(k.set) + " 30x18 at 32,32, set 7 30x18 at 32,32, colour " +
           Num(k.colour) + "\n";
}

// Rows shared by both tests below. The two shop rows have set 6 and colour 0 in different areas,
// so the shop overrides the area, while the boss row repeats its area's set and colour.
const std::vector<LayerCase> kAreaCases = {
    {"swamp", 0, 0, 0, 1, Rgb(76, 125, 52)},         {"graveyard", 1, 0, 0, 0, Rgb(42, 125, 109)},
    {"red forest", 2, 0, 0, 2, Rgb(158, 40, 80)},    {"dried-out lake", 3, 0, 0, 3, Rgb(164, 123, 76)},
    {"dungeon", 4, 0, 0, 4, Rgb(18, 33, 51)},        {"rift", 5, 0, 0, 5, Rgb(81, 92, 89)},
    {"shop in the swamp", 0, 2, 0, 6, 0},            {"shop in the dungeon", 4, 2, 0, 6, 0},
    {"boss of the red forest", 2, 1, 0, 2, Rgb(158, 40, 80)},
};

TEST(LevelLayers, EachStepGivesTheAreasTileSetAndColour) {
    // Copied so that the odd areas added here stay out of the other test, which builds a whole
    // level for each row.
    std::vector<LayerCase> cases = kAreaCases;
    // Outside the six areas the set falls back to 1 and the colour to 0. Area 2.5 takes the same
    // fallback, which shows that the area is compared as it is: rounding or cutting it would give
    // set 2 or 3. The shop keeps its set 6 even in area 9.
    cases.push_back({"area 6", 6, 0, 0, 1, 0});
    cases.push_back({"area -1", -1, 0, 0, 1, 0});
    cases.push_back({"area 2.5", 2.5, 0, 0, 1, 0});
    cases.push_back({"shop of area 9", 9, 2, 0, 6, 0});
    GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        using namespace script;
        CInstance* gen = Build(c, Spec(0, 1, 0, 0));
        if (!gen) return run.Report("no generator");
        generator::GenLocals locals;
        for (const LayerCase& k : cases) {
            // The level's layers go, as the loading sweeps them; the colour
            // is set apart from what the last level left.
            Value r;
            for (const char* name : {"TileLayer10", "TileLayerMinus2"})
                Builtin(c, c, r, builtin::layer_destroy, LayerId(c, name));
            // No row expects this colour, which is 1 + 2 x 256 + 3 x 65536 = 197121. The rows that
            // expect 0 therefore prove that black is written too, and not just left alone.
            Call(c, "layer_background_blend", {BackgroundElement(c), Rgb(1, 2, 3)});
            SetGlobal(var::world_number, k.area);
            SetGlobal(var::level_location, k.location);
            // Both steps are called directly on the generator built above, with the area and
            // location coming from the globals. Layers then reads the result through the stored
            // ids and the layer names.
            generator::MakeTileLayers(gen, gen, locals);
            generator::SetBackgroundColour(gen, gen, locals);
            run.Report(std::string(k.name) + ": " + Layers(c, gen));
        }
        Sweep(c);
    };
    std::string expected;
    for (const LayerCase& k : cases) expected += Expected(k);
    EXPECT_EQ(run.Go(), expected);
}

TEST(LevelLayers, BuiltLevelsHaveTheirLayersAndTheTutorialKeepsTheShopsSet) {
    std::vector<LayerCase> cases = kAreaCases;
    // The tile layers are made before the tutorial turns the level into a
    // single-layout level, the colour after it.
    cases.push_back({"tutorial from the shop", 1, 2, 1, 6, Rgb(42, 125, 109)});
    GeneratorRun run;
    run.body = [&run, &cases](CInstance* c) {
        using namespace script;
        for (const LayerCase& k : cases) {
            // Painted before the build, so the colour read afterwards must have been set while the
            // level was being generated.
            Call(c, "layer_background_blend", {BackgroundElement(c), Rgb(1, 2, 3)});
            LevelSpec s = Spec(4, 1, k.area, 1, k.location);
            // Copied to a local so that the set-up function holds the number itself and not a
            // reference to the table row.
            const double tutorial = k.tutorial;
            // Set for each row, with 0 as well as 1, so a row does not inherit the tutorial flag
            // of the one before. In the last row it makes the level show both sides: set 6 from
            // the shop it started as, and the colour of area 1.
            s.setUp = [tutorial] { SetGlobal(var::tutorial_level, tutorial); };
            CInstance* gen = Build(c, s);
            if (!gen) return run.Report("no generator");
            run.Report(std::string(k.name) + ": " + Layers(c, gen));
            Sweep(c);
        }
    };
    std::string expected;
    for (const LayerCase& k : cases) expected += Expected(k);
    EXPECT_EQ(run.Go(), expected);
}

}  // namespace generator_entry
