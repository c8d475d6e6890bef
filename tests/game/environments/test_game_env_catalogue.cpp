// The four areas' objects (swamp, graveyard, red forest, dried-out lake):
// their indices and names, the events each has of its own, each event running
// its one script and every other event its parents'; the animated
// decor's start frames and speeds; and a pause that freezes every one of them.
// Objects are made in a running level as their creators make them
// (instance_create_depth, nothing set afterwards).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "tests/game/common/ObjectEventsSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace env_catalogue {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr int32_t kFirst = 0;
constexpr int32_t kLast = 208;

using gametest::Live;

// An object's events of its own: "Create_0" and so on,
// each with the script it runs.
using Events = std::vector<std::pair<std::string, std::string>>;

// The name of each index, 0 to 208.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        const auto add = [&n](const std::string& name) { n.push_back(name); };
        const auto series = [&n](const char* stem, int32_t first, int32_t last) {
            char buffer[96];
            for (int32_t k = first; k <= last; ++k) {
                std::snprintf(buffer, sizeof buffer, "%s%02d", stem, int(k));
                n.push_back(buffer);
            }
        };
        // The swamp.
        add("o_swamp_solid_rock_00");
        add("o_swamp_roots");
        add("o_swamp_roots_shadow");
        add("o_swamp_solid_rock_01");
        add("o_swamp_solid_stomp");
        series("o_swamp_wall_", 0, 13);
        series("o_swamp_wall_bottom_", 0, 5);
        series("o_swamp_mushroom_small_", 0, 4);
        series("o_swamp_rock_small_", 0, 1);
        series("o_swamp_big_2x2_", 0, 4);
        series("o_swamp_big_3x2_", 0, 2);
        series("o_swamp_big_3x3_", 0, 1);
        add("o_swamp_big_4x4_00");
        for (const char* s : {"o_swamp_root_part", "o_swamp_butterfly", "o_swamp_trap", "o_swamp_trap_spikes",
                              "o_swamp_doors_area_column_left", "o_swamp_doors_area_column_right",
                              "o_swamp_doors_area_column_shadow", "o_swamp_doors_area_column_light",
                              "o_swamp_boss_floor_rocks"})
            add(s);
        // The graveyard.
        series("o_graveyard_statue_", 0, 2);
        series("o_graveyard_wall_", 0, 13);
        series("o_graveyard_wall_bottom_", 0, 5);
        series("o_graveyard_wall_bush_", 0, 1);
        series("o_graveyard_wall_grave_", 0, 3);
        add("o_graveyard_wall_skeleton");
        add("o_graveyard_big_2x2_00");
        series("o_graveyard_big_3x3_", 0, 1);
        series("o_graveyard_big_4x4_", 0, 1);
        add("o_graveyard_big_3x4_00");
        add("o_graveyard_big_4x2_00");
        for (const char* s : {"o_graveyard_bush_00", "o_graveyard_bush_00_shadow", "o_graveyard_leaf",
                              "o_graveyard_fog", "o_graveyard_fog_part", "o_graveyard_ghost_statue_fire",
                              "o_graveyard_ghost", "o_graveyard_ghost_shadow", "o_graveyard_doors_area_column_shadow",
                              "o_graveyard_doors_area1_column", "o_graveyard_doors_area2_column",
                              "o_graveyard_doors_area1_column_light", "o_graveyard_doors_area2_column_light",
                              "o_graveyard_boss_floor_rocks1", "o_graveyard_boss_floor_rocks2"})
            add(s);
        // The red forest.
        series("o_redforest_solid_rock_", 0, 1);
        add("o_redforest_solid_plant_00");
        series("o_redforest_wall_", 0, 13);
        series("o_redforest_wall_bottom_", 0, 5);
        series("o_redforest_wall_bush_", 0, 3);
        add("o_redforest_wall_crystal_00");
        series("o_redforest_wall_rock_", 0, 1);
        for (const char* s : {"o_redforest_plant", "o_redforest_plant_shadow", "o_redforest_spore",
                              "o_redforest_spore_shadow"})
            add(s);
        series("o_redforest_big_2x2_", 0, 6);
        series("o_redforest_big_3x3_", 0, 1);
        series("o_redforest_big_5x3_", 0, 1);
        for (const char* s : {"o_redforest_plant_part", "o_redforest_tree_leaf", "o_redforest_sunlight",
                              "o_redforest_sunlight_part", "o_redforest_spore_smoke", "o_redforest_area_column",
                              "o_redforest_area_column_light", "o_redforest_area_column_shadow",
                              "o_redforest_boss_floor_rocks"})
            add(s);
        // The dried-out lake.
        add("o_driedoutlake_plant");
        add("o_driedoutlake_plant_shadow");
        series("o_driedoutlake_wall_", 0, 13);
        series("o_driedoutlake_wall_bottom_", 0, 5);
        series("o_driedoutlake_wall_bone_", 0, 2);
        add("o_driedoutlake_wall_salt_00");
        series("o_driedoutlake_wall_tree_", 0, 1);
        add("o_driedoutlake_wall_animal_00");
        series("o_driedoutlake_big_2x2_", 0, 5);
        series("o_driedoutlake_big_3x2_", 0, 1);
        series("o_driedoutlake_big_3x3_", 0, 2);
        for (const char* s : {"o_driedoutlake_plant_part", "o_driedoutlake_wall_rock0", "o_driedoutlake_wall_rock1",
                              "o_driedoutlake_wall_shell", "o_driedoutlake_flakes", "o_driedoutlake_flake",
                              "o_driedoutlake_small_flake", "o_driedoutlake_area_column",
                              "o_driedoutlake_area_column_light", "o_driedoutlake_area_column_shadow",
                              "o_driedoutlake_boss_floor_trail"})
            add(s);
        return n;
    }();
    return names;
}

// The objects that have events of their own.
const std::map<std::string, Events>& OwnEvents() {
    static const std::map<std::string, Events> events = [] {
        const Events column = {{"Create_0", "DoorsAreaColumnCreate"}, {"Step_0", "PauseStep"}};
        const Events lakeBlock = {
            {"Create_0", "DriedOutLakeBigCreate"}, {"Step_0", "PauseStep"}, {"Alarm_0", "DriedOutLakeBigAlarm0"}};
        std::map<std::string, Events> e = {
            {"o_swamp_roots", {{"Create_0", "SwampRootsCreate"}, {"Destroy_0", "SwampRootsDestroy"}}},
            {"o_swamp_big_2x2_02", {{"Create_0", "SwampBig2x2_02Create"}, {"Step_0", "PauseStep"}}},
            {"o_swamp_root_part", {{"Create_0", "RootPartCreate"}, {"Step_0", "RootPart"}}},
            {"o_swamp_butterfly", {{"Create_0", "SwampButterflyCreate"}, {"Step_0", "SwampButterfly"}}},
            {"o_swamp_trap",
             {{"Create_0", "SwampTrapCreate"}, {"Step_0", "SwampTrap"}, {"Alarm_0", "SwampTrapAlarm0"},
              {"Alarm_1", "SwampTrapAlarm1"}}},
            {"o_swamp_doors_area_column_left", column},
            {"o_swamp_doors_area_column_right", column},
            {"o_graveyard_statue_01",
             {{"Create_0", "GraveyardStatue01Create"}, {"Step_0", "GraveyardStatue01"},
              {"Alarm_0", "GraveyardStatue01Alarm0"}}},
            {"o_graveyard_wall_skeleton", {{"Create_0", "GraveyardWallSkeletonCreate"}, {"Step_0", "PauseStep"}}},
            {"o_graveyard_big_4x2_00", {{"Create_0", "GraveyardBig4x2_00Create"}, {"Step_0", "PauseStep"}}},
            {"o_graveyard_bush_00", {{"Create_0", "GraveyardBushCreate"}, {"Destroy_0", "GraveyardBushDestroy"}}},
            {"o_graveyard_leaf", {{"Create_0", "GraveyardLeafCreate"}, {"Step_0", "GraveyardLeaf"}}},
            {"o_graveyard_fog", {{"Create_0", "GraveyardFogCreate"}, {"Step_0", "GraveyardFog"}}},
            {"o_graveyard_ghost_statue_fire",
             {{"Create_0", "GraveyardStatue01FireCreate"}, {"Step_0", "PauseStep"},
              {"Other_7", "GraveyardStatue01FireEnd"}}},
            {"o_graveyard_ghost",
             {{"Create_0", "GraveyardGhostCreate"}, {"Step_0", "GraveyardGhost"}, {"Alarm_0", "GraveyardGhostAlarm0"},
              {"Other_7", "GraveyardGhostEnd"}}},
            {"o_graveyard_doors_area1_column", column},
            {"o_graveyard_doors_area2_column", column},
            {"o_redforest_solid_plant_00", {{"Create_0", "RedForestSolidPlantCreate"}, {"Step_0", "PauseStep"}}},
            {"o_redforest_plant", {{"Create_0", "RedForestPlantCreate"}, {"Destroy_0", "RedForestPlantDestroy"}}},
            {"o_redforest_spore", {{"Create_0", "RedForestSporeCreate"}, {"Destroy_0", "RedForestSporeDestroy"}}},
            {"o_redforest_big_5x3_00",
             {{"Create_0", "RedForestBig5x3_00Ceate"}, {"Step_0", "RedForestBig5x3"},
              {"Alarm_0", "RedForestBig5x3Alarm0"}}},
            {"o_redforest_big_5x3_01",
             {{"Create_0", "RedForestBig5x3_01Ceate"}, {"Step_0", "RedForestBig5x3"},
              {"Alarm_0", "RedForestBig5x3Alarm0"}}},
            {"o_redforest_plant_part", {{"Create_0", "RedForestPlantPartCreate"}, {"Step_0", "RedForestPlantPart"}}},
            {"o_redforest_tree_leaf", {{"Create_0", "RedForestTreeLeafCreate"}, {"Step_0", "RedForestTreeLeaf"}}},
            {"o_redforest_sunlight", {{"Create_0", "RedForestSunlightCreate"}, {"Step_0", "RedForestSunlight"}}},
            {"o_redforest_spore_smoke",
             {{"Create_0", "RedForestSporeSmokeCreate"}, {"Step_0", "RedForestSporeSmoke"}}},
            {"o_redforest_area_column", column},
            {"o_driedoutlake_plant",
             {{"Create_0", "DriedOutLakePlantCreate"}, {"Destroy_0", "DriedOutLakePlantDestroy"}}},
            {"o_driedoutlake_wall_animal_00",
             {{"Create_0", "DriedOutLakeWallAnimalCreate"}, {"Step_0", "PauseStep"},
              {"Alarm_0", "DriedOutLakeWallAnimalAlarm0"}, {"Other_7", "DriedOutLakeWallAnimalEnd"}}},
            {"o_driedoutlake_plant_part",
             {{"Create_0", "DriedOutLakePlantPartCreate"}, {"Step_0", "DriedOutLakePlantPart"}}},
            {"o_driedoutlake_flakes", {{"Create_0", "DriedOutLakeFlakesCreate"}, {"Step_0", "DriedOutLakeFlakes"}}},
            {"o_driedoutlake_flake", {{"Create_0", "DriedOutLakeFlakeCreate"}, {"Step_0", "DriedOutLakeFlake"}}},
            {"o_driedoutlake_small_flake",
             {{"Create_0", "DriedOutLakeSmallFlakeCreate"}, {"Step_0", "DriedOutLakeSmallFlake"}}},
            {"o_driedoutlake_area_column", column},
        };
        for (const char* b : {"o_driedoutlake_big_2x2_00", "o_driedoutlake_big_2x2_01", "o_driedoutlake_big_2x2_02",
                              "o_driedoutlake_big_2x2_05", "o_driedoutlake_big_3x2_00", "o_driedoutlake_big_3x3_00",
                              "o_driedoutlake_big_3x3_01"})
            e[b] = lakeBlock;
        return e;
    }();
    return events;
}

using objectevents::EventName;

// The line the binding run writes for an object: index, name, then each
// event with the script it ran.
inline std::string ExpectedLine(int32_t index, const std::string& name) {
    std::string line = std::to_string(index) + " " + name + ":";
    const auto it = OwnEvents().find(name);
    if (it == OwnEvents().end()) return line;
    for (const char* event : {"Create_0", "Step_0", "Alarm_0", "Alarm_1", "Destroy_0", "Other_7"})
        for (const auto& [e, script] : it->second)
            if (e == event) line += " " + e + "=" + script;
    return line;
}

// The objects in groups whose scripts fit the harness's watches.
inline std::vector<std::vector<int32_t>> BindingGroups() {
    std::vector<std::vector<int32_t>> groups(1);
    std::set<std::string> scripts;
    for (int32_t index = kFirst; index <= kLast; ++index) {
        const auto it = OwnEvents().find(Names()[size_t(index)]);
        std::set<std::string> more = scripts;
        if (it != OwnEvents().end())
            for (const auto& e : it->second) more.insert(e.second);
        if (more.size() > 28) {
            groups.emplace_back();
            more.clear();
            for (const auto& e : it->second) more.insert(e.second);
        }
        groups.back().push_back(index);
        scripts = std::move(more);
    }
    return groups;
}

// Makes each object of the group in a running level and performs each of
// its own events on it: the line names the script each event's own function
// called for it. Noted besides: an object of another name, an event row of
// another name or without code, and what it does not take from its parents
// (a pre-create among them). A "chain" line gives the parent chain the data
// file holds.
inline std::string RunGroup(const std::vector<int32_t>& group) {
    runstatetest::LevelRun run;
    struct Seen {
        int32_t object = -1;
        double id = -1;
        std::vector<std::pair<std::string, std::string>> calls;  // the event function, what ran
    };
    auto seen = std::make_shared<Seen>();
    const auto mine = [seen](CInstance* self) {
        return self && self->objectIndex == seen->object && (seen->id < 0 || self->id == seen->id);
    };
    std::set<std::string> scripts;
    for (int32_t index : group) {
        const auto it = OwnEvents().find(Names()[size_t(index)]);
        if (it != OwnEvents().end())
            for (const auto& e : it->second) scripts.insert(e.second);
    }
    for (const std::string& script : scripts)
        run.harness.WatchScript(gametest::Row("tsl_Script_" + script),
                                [seen, mine, script](CInstance* self, CInstance*, int argc, ScriptValue**) {
                                    if (!mine(self)) return;
                                    const StackTraceRecord* head = StackTrace_Head();
                                    seen->calls.emplace_back(head && head->name ? head->name : "?",
                                                             script + (argc ? " with arguments" : ""));
                                });
    run.setUp = [&run, &group, seen](int32_t, CInstance* c) {
        const auto rowName = [&run](int32_t code) { return objectevents::RowName(run.harness.Rows(), code); };
        for (int32_t index : group) {
            const std::string& name = Names()[size_t(index)];
            const ObjectDef* def = Object_Get(index);
            if (!def) {
                run.harness.Report(std::to_string(index) + " " + name + ": no such object");
                continue;
            }
            std::string chain;
            for (const ObjectDef* p = def->parent; p; p = p->parent) chain += std::string(">") + p->Name();
            run.harness.Report("chain " + std::to_string(index) + " =" + chain);
            const std::vector<objectevents::OwnEvent> own = objectevents::OwnEvents(def, index);
            const std::string prefix = std::string("tsl_Object_") + name + "_";
            const auto ranBy = [&](const std::string& event) {
                std::string ran;
                for (const auto& [caller, what] : seen->calls)
                    if (caller == prefix + event) ran += (ran.empty() ? "" : "+") + what;
                return ran;
            };
            std::string notes = objectevents::InheritanceNotes(def, index);
            if (std::string(def->Name()) != name) notes += std::string(" (named ") + def->Name() + ")";
            seen->object = index;
            seen->id = -1;
            seen->calls.clear();
            const double id = Call(c, "instance_create_depth", {240, 150, 0, double(index)});
            seen->id = id;
            const auto creation = seen->calls;
            std::string line = std::to_string(index) + " " + name + ":";
            for (const objectevents::OwnEvent& e : own) {
                const int32_t t = e.type, n = e.number, code = e.code;
                const std::string event = EventName(t, n);
                line += " " + event;
                if (rowName(code) != prefix + event) notes += " (" + event + " row " + rowName(code) + ")";
                if (!gametest::RowHasCode(code)) notes += " (" + event + " row has no code)";
                if (t == 0) {
                    seen->calls = creation;
                    const std::string ran = ranBy(event);
                    line += ran.empty() ? "" : "=" + ran;
                    continue;
                }
                CInstance* self = Live(id);
                if (!self) {
                    line += " gone";
                    continue;
                }
                seen->calls.clear();
                Call(self, "event_perform", {double(t), double(n)});
                const std::string ran = ranBy(event);
                line += ran.empty() ? "" : "=" + ran;
            }
            seen->object = -1;
            run.harness.Report(line + notes);
        }
        run.harness.FinishAfterThisFrame();
    };
    run.enterFrame = 3;
    return run.Run(5);
}

// Every one of the 209 objects has its index and name, and the events the
// catalogue gives it: each runs its one script, called by the event's own
// function with no arguments, and every event of its parent chain it has
// none of its own of is the parents' (no pre-create among them). Events that
// belong to no object of the catalogue would show as a line of their own.
TEST(EnvironmentCatalogue, EachObjectsEventsRunTheirOneScriptAndItTakesItsParentsEvents) {
    ASSERT_EQ(Names().size(), size_t(kLast - kFirst + 1));
    std::string got, expected;
    std::map<int32_t, std::string> chains;
    for (const auto& group : BindingGroups()) {
        std::istringstream in(RunGroup(group));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("chain ", 0) == 0) {
                const size_t eq = line.find(" =");
                chains[std::atoi(line.c_str() + 6)] = line.substr(eq + 2);
            } else {
                got += line + "\n";
            }
        }
    }
    for (int32_t index = kFirst; index <= kLast; ++index)
        expected += ExpectedLine(index, Names()[size_t(index)]) + "\n";
    EXPECT_EQ(got, expected);
    // What breaks lies under the breakable decor's parent.
    for (int32_t breakable : {1, 89, 134, 136, 158})
        EXPECT_EQ(chains[breakable], ">o_Destruct>o_LevelObject_Anim>o_LevelObject") << breakable;
    // The handler counts the catalogues state: the script-running events of
    // all four areas (the swamp 16, the graveyard 24, the red forest 22, the
    // lake 37).
    int32_t lakeEvents = 0, events = 0;
    for (size_t at = 0; at < got.size();) {
        const size_t end = got.find('\n', at);
        const std::string line = got.substr(at, end - at);
        const int32_t index = std::atoi(line.c_str());
        int32_t n = 0;
        for (size_t k = line.find('='); k != std::string::npos; k = line.find('=', k + 1)) ++n;
        if (index >= 158) lakeEvents += n;
        events += n;
        at = end == std::string::npos ? got.size() : end + 1;
    }
    EXPECT_EQ(lakeEvents, 37);
    EXPECT_EQ(events, 99);
}

// The animated decor: each copy starts on a frame of its own from the
// engine's generator (the wall skeleton 0 to 40, the 4x2 block and the
// swamp's 2x2 block 0 to 3) and animates at its own speed times dtr through
// its parent's delta end step; a pause stands the animation and the end of
// the pause gives the speed back.
TEST(EnvironmentCatalogue, TheAnimatedDecorStartsOnARandomFrameAndAnimatesAtItsSpeedUnlessPaused) {
    struct Kind {
        int32_t object;
        double speed;
        double lastFrame;
    };
    const std::vector<Kind> kinds = {{game::object::o_graveyard_wall_skeleton, 0.25, 40},
                                     {game::object::o_graveyard_big_4x2_00, 0.25, 3},
                                     {game::object::o_swamp_big_2x2_02, 0.17, 3}};
    constexpr int32_t kCopies = 12;
    runstatetest::LevelRun run;
    std::map<int32_t, std::vector<double>> ids;
    std::map<int32_t, std::vector<double>> lastIndex;
    run.setUp = [&](int32_t, CInstance* c) {
        for (const Kind& k : kinds)
            for (int32_t n = 0; n < kCopies; ++n)
                ids[k.object].push_back(
                    Call(c, "instance_create_depth", {48.0 + 16 * n, 80.0 + k.object, 0, double(k.object)}));
    };
    // Frames 3-5 run at dtr 1, 6-8 at dtr 2, 9-11 paused, 12-14 at dtr 1
    // again. Before frame f the test reads what frame f - 1 left.
    const auto dtrOf = [](int32_t frame) { return frame >= 6 && frame <= 8 ? 2.0 : 1.0; };
    const auto pausedIn = [](int32_t frame) { return frame >= 9 && frame <= 11; };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        for (const Kind& k : kinds) {
            std::set<double> starts;
            int32_t outside = 0, moved = 0;
            std::set<std::string> speeds;
            for (size_t n = 0; n < ids[k.object].size(); ++n) {
                CInstance* i = Live(ids[k.object][n]);
                if (!i) continue;
                const double image = script::Get(i, var::image_index);
                if (frame == 3) {
                    // Just made: the Create's frame, before any end step.
                    starts.insert(image);
                    if (image < 0 || image > k.lastFrame || std::fabs(image - std::round(image)) > 1e-9) ++outside;
                }
                if (lastIndex[k.object].size() <= n) lastIndex[k.object].push_back(image);
                if (std::fabs(image - lastIndex[k.object][n]) > 1e-9) ++moved;
                lastIndex[k.object][n] = image;
                // image_speed is kept in single precision.
                const auto near = [](double v) { return Num(std::round(v * 1e6) / 1e6); };
                speeds.insert("delta " + near(script::Get(i, var::delta_image_speed)) + " image " +
                              near(script::Get(i, var::image_speed)));
            }
            std::string line = "object " + std::to_string(k.object) + " before " + std::to_string(frame) + " =";
            if (frame == 3)
                line += " starts " + std::to_string(starts.size()) + " outside " + std::to_string(outside);
            else
                line += " moved " + std::to_string(moved);
            for (const std::string& s : speeds) line += "; " + s;
            run.harness.Report(line);
        }
        *run.dtr = dtrOf(frame);
        script::SetGlobal(var::paused, pausedIn(frame) ? 1 : 0);
    };
    const auto lines = controllerstep::Lines(run.Run(15));
    for (const Kind& k : kinds) {
        const std::string stem = "object " + std::to_string(k.object) + " before ";
        const auto line = [&](int32_t frame) {
            const auto it = lines.find(stem + std::to_string(frame));
            return it == lines.end() ? std::string("missing") : it->second;
        };
        SCOPED_TRACE(stem);
        // Twelve draws of 41 or 4 values: more than one start, all in range.
        const std::string first = line(3);
        EXPECT_EQ(first.find("starts 1 "), std::string::npos) << first;
        EXPECT_NE(first.find("outside 0;"), std::string::npos) << first;
        EXPECT_NE(first.find("; delta " + Num(k.speed) + " image"), std::string::npos) << first;
        for (int32_t frame = 4; frame <= 15; ++frame) {
            const int32_t ran = frame - 1;  // the frame whose result this reads
            const std::string speed = pausedIn(ran) ? "delta 0 image 0" : "delta " + Num(k.speed) + " image " +
                                                                             Num(k.speed * dtrOf(ran));
            // The engine moves the picture by the speed the last end step
            // left: the first paused step still moves, the first step after
            // the pause not yet.
            const std::string moved = pausedIn(ran - 1) ? "moved 0" : "moved " + std::to_string(kCopies);
            EXPECT_EQ(line(frame), moved + "; " + speed)
                << "after frame " << ran;
        }
    }
}

// A pause freezes every object of the four areas and whatever they made:
// one of each is made in a running level and runs three steps, then the
// game pauses. After the first paused step (which still shows the motion
// and the animation the last running step set), nothing more moves,
// animates, fades, turns, scales, comes or goes until the pause ends.
TEST(EnvironmentCatalogue, APauseFreezesEveryAreaObjectAndWhatItMade) {
    runstatetest::LevelRun run;
    // The trap's spikes and the fog's bands exist only as what the trap and
    // the fog make and drive: those two make theirs.
    run.setUp = [](int32_t, CInstance* c) {
        for (int32_t index = kFirst; index <= kLast; ++index)
            if (index != 46 && index != 93)
                Call(c, "instance_create_depth",
                     {40.0 + 24 * (index % 20), 40.0 + 24 * (index / 20), 0, double(index)});
    };
    // Running in frames 3-5, paused in 6-10, running again from 11.
    const auto snapshot = [] {
        std::string s;
        for (int32_t index = kFirst; index <= kLast; ++index)
            for (int32_t id : gameharness::LiveInstances(index)) {
                CInstance* i = InstanceHash::Find(id);
                if (!i || i->objectIndex != index) continue;
                s += std::to_string(index) + "#" + std::to_string(id);
                for (const VariableRefEntry* v : {&var::x, &var::y, &var::image_alpha, &var::image_xscale,
                                                  &var::image_yscale, &var::image_angle, &var::sprite_index})
                    s += " " + Num(script::Get(i, *v));
                // The frame shown (a picture of one frame shows it however its index counts).
                const double sprite = script::Get(i, var::sprite_index);
                const double frames = sprite >= 0 ? Call(i, "sprite_get_number", {sprite}) : 0;
                if (frames > 0)
                    s += " frame " + Num(std::fmod(std::floor(script::Get(i, var::image_index)), frames));
                s += "\n";
            }
        return s;
    };
    run.beforeStep = [&run, snapshot](int32_t frame, CInstance*) {
        if (frame == 7 || frame == 11) run.harness.Report("paused snapshot " + std::to_string(frame) + " =\n" +
                                                          snapshot() + "end");
        if (frame == 6) run.harness.Report("instances before the pause = " + std::to_string(snapshot().size()));
        script::SetGlobal(var::paused, frame >= 6 && frame <= 10 ? 1 : 0);
    };
    const std::string report = run.Run(12);
    const auto between = [&report](const std::string& head) {
        const size_t at = report.find(head);
        if (at == std::string::npos) return std::string("missing");
        const size_t end = report.find("\nend", at);
        return report.substr(at + head.size(), end - at - head.size());
    };
    const std::string first = between("paused snapshot 7 =\n"), last = between("paused snapshot 11 =\n");
    EXPECT_NE(first, "missing");
    EXPECT_GT(first.size(), size_t(207 * 20)) << "every object was made and is still there";
    EXPECT_EQ(first, last);
}

}  // namespace env_catalogue
