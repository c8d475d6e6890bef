// The dungeon's and the rift's objects (209 to 322): their indices and names,
// the events each has of its own, each event's function running its one
// script with no arguments, and every other event its parents' (no
// pre-create among them). Objects are made in a running level as their
// creators make them (instance_create_depth, nothing set afterwards).
#include <gtest/gtest.h>

#include <algorithm>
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

namespace env_dungeon_rift {

using controllerstep::Call;
using gametest::Live;

// Names() holds one entry per index from kFirst to kLast, so the entry at position k belongs to
// object kFirst + k. kFirstRift cuts the range in two for the test's parameters: 209 to 267 gives
// 59 objects and 268 to 322 gives 55, together 114.
constexpr int32_t kFirst = 209, kLast = 322, kFirstRift = 268;

using Events = std::map<std::string, std::string>;  // event name, script

// The list is built once, at the first call, and then kept for the life of the process, so callers
// may hold references into it. Order is what ties a name to its index: one name added or dropped
// in the middle shifts the index of each name behind it.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        const auto add = [&n](std::initializer_list<const char*> list) {
            for (const char* s : list) n.push_back(s);
        };
        // Both ends count and the number has at least two digits: the stem "o_dungeon_wall_" with
        // 0 and 13 gives the fourteen names o_dungeon_wall_00 to o_dungeon_wall_13. A name longer
        // than the buffer would be cut off by snprintf, not overflow it.
        const auto series = [&n](const char* stem, int32_t first, int32_t last) {
            char buffer[96];
            for (int32_t k = first; k <= last; ++k) {
                std::snprintf(buffer, sizeof buffer, "%s%02d", stem, int(k));
                n.push_back(buffer);
            }
        };
        // These two take 209 and 210, so the series after them starts with o_dungeon_wall_00 at
        // 211.
        add({"o_dungeon_wood", "o_dungeon_wood_shadow"});
        series("o_dungeon_wall_", 0, 13);
        series("o_dungeon_wall_bottom_", 0, 5);
        series("o_dungeon_wall_stone_", 0, 1);
        series("o_dungeon_wall_structure_", 0, 5);
        series("o_dungeon_wall_glowing_plant_", 0, 2);
        add({"o_dungeon_glowing_plant_light", "o_dungeon_wall_b_left", "o_dungeon_wall_b_right",
             "o_dungeon_wall_b_bottom", "o_dungeon_wall_b_top", "o_glowing_plant_bugs", "o_dungeon_wood_part"});
        series("o_dungeon_big_2x2_", 0, 4);
        series("o_dungeon_big_3x2_", 0, 2);
        series("o_dungeon_big_4x3_", 0, 1);
        add({"o_dungeon_boulder", "o_dungeon_boulder_shadow", "o_dungeon_boulder_part", "o_dungeon_dark",
             "o_dungeon_doors_area_column_left", "o_dungeon_doors_area_column_right",
             "o_dungeon_doors_area_column_shadow", "o_dungeon_doors_area_column_light",
             "o_dungeon_boss_floor_ground"});
        // The dungeon's names before this line number 59, which puts o_rift_wall_00 at 209 + 59 =
        // 268, the value of kFirstRift.
        series("o_rift_wall_", 0, 13);
        series("o_rift_wall_bottom_", 0, 5);
        add({"o_rift_wall_crack_00", "o_rift_wall_moss_00", "o_rift_wall_moss_01", "o_rift_wall_plant_00",
             "o_rift_wall_plant_01", "o_rift_wall_recess_00"});
        series("o_rift_wall_rock_", 0, 2);
        series("o_rift_big_2x2_", 0, 6);
        add({"o_rift_big_3x2_00", "o_rift_big_3x2_01", "o_rift_big_3x3_00", "o_rift_big_4x2_00", "o_rift_bush",
             "o_rift_bush_shadow", "o_rift_bush_part", "o_rift_rain", "o_rift_rain_drop_hit", "o_rift_clouds",
             "o_rift_dark", "o_rift_dark_patch", "o_rift_lightning", "o_rift", "o_rift_tree1", "o_rift_tree2",
             "o_rift_tree3", "o_rift_crack1", "o_rift_portal"});
        return n;
    }();
    return names;
}

// An object that is missing from this map is expected to have no events of its own, and its line
// then ends at the colon. The event keys are compared as text with what objectevents::EventName
// gives, so they must keep that spelling. The scripts stand without the "tsl_Script_" that
// RunObjects puts before them.
const std::map<std::string, Events>& OwnEvents() {
    static const std::map<std::string, Events> events = [] {
        const Events wallBoulder = {{"Create_0", "DungeonWallBoulderCreate"},
                                    {"Alarm_0", "DungeonWallBoulderAlarm0"},
                                    {"Alarm_1", "DungeonWallBoulderAlarm1"},
                                    {"Step_0", "DungeonWallBoulder"},
                                    {"Other_7", "DungeonWallBoulderEnd"}};
        const Events plant = {{"Create_0", "GlowingPlantCreate"}, {"Step_0", "GlowingPlant"}};
        const Events bigPlant = {{"Create_0", "GlowingPlantBigCreate"}, {"Step_0", "GlowingPlantBig"}};
        // The same script may serve several objects: PauseStep is run here by both columns and
        // further down by o_rift_rain_drop_hit. RunObjects tells them apart by the instance that
        // runs it.
        const Events column = {{"Create_0", "DoorsAreaColumnCreate"}, {"Step_0", "PauseStep"}};
        std::map<std::string, Events> e = {
            {"o_dungeon_wood", {{"Create_0", "DungeonWoodCreate"}, {"Destroy_0", "DungeonWoodDestroy"}}},
            {"o_dungeon_wood_part", {{"Create_0", "DungeonWoodPartCreate"}, {"Step_0", "DungeonWoodPart"}}},
            {"o_glowing_plant_bugs",
             {{"Create_0", "GlowingPlantBugsCreate"}, {"Alarm_0", "GlowingPlantBugsAlarm0"},
              {"Step_0", "GlowingPlantBugs"}}},
            {"o_dungeon_boulder",
             {{"Create_0", "DungeonBoulderCreate"}, {"Destroy_0", "DungeonBoulderDestroy"},
              {"Step_0", "DungeonBoulder"}}},
            {"o_dungeon_boulder_shadow", {{"Draw_0", "ShadowColor"}}},
            {"o_dungeon_boulder_part", {{"Create_0", "DungeonBoulderPartCreate"}, {"Step_0", "DungeonBoulderPart"}}},
            {"o_dungeon_dark",
             {{"Create_0", "DungeonDarkCreate"}, {"Destroy_0", "DungeonDarkDestroy"},
              {"Step_2", "DungeonDarkStepEnd"}, {"Draw_0", "DungeonDarkDraw"}}},
            {"o_dungeon_doors_area_column_left", column},
            {"o_dungeon_doors_area_column_right", column},
            {"o_rift_bush", {{"Create_0", "RiftBushCreate"}, {"Destroy_0", "RiftBushDestroy"}}},
            {"o_rift_bush_part", {{"Create_0", "RiftBushPartCreate"}, {"Step_0", "RiftBushPart"}}},
            {"o_rift_rain",
             {{"Create_0", "RiftRainCreate"}, {"Step_0", "RiftRain"}, {"Draw_0", "RiftRainDraw"},
              {"Destroy_0", "RiftRainDestroy"}}},
            {"o_rift_rain_drop_hit",
             {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "RiftRainDropHitEnd"}}},
            {"o_rift_clouds",
             {{"Create_0", "RiftCloudsCreate"}, {"Step_0", "RiftClouds"}, {"Draw_0", "RiftCloudsDraw"},
              {"Destroy_0", "RiftCloudsDestroy"}}},
            {"o_rift_dark", {{"Create_0", "RiftDarkCreate"}}},
            {"o_rift_portal",
             {{"Create_0", "RiftPortalCreate"}, {"Alarm_0", "RiftPortalAlarm0"}, {"Step_0", "RiftPortal"},
              {"Other_7", "RiftPortalEnd"}}},
        };
        // These loops add entries that the initializer above does not hold; each name gets its own
        // copy of the shared event set.
        for (const char* w : {"o_dungeon_wall_b_left", "o_dungeon_wall_b_right", "o_dungeon_wall_b_bottom",
                              "o_dungeon_wall_b_top"})
            e[w] = wallBoulder;
        for (const char* p : {"o_dungeon_wall_glowing_plant_00", "o_dungeon_wall_glowing_plant_01",
                              "o_dungeon_wall_glowing_plant_02"})
            e[p] = plant;
        for (const char* b : {"o_dungeon_big_2x2_01", "o_dungeon_big_2x2_02", "o_dungeon_big_2x2_03"}) e[b] = bigPlant;
        return e;
    }();
    return events;
}

// The line an object should give: index, name, its events with their scripts
// in name order.
std::string ExpectedLine(int32_t index) {
    // The index must lie within kFirst and kLast, since the subscript is not checked. The test
    // compares the size of the list before it comes here.
    const std::string& name = Names()[size_t(index - kFirst)];
    std::string line = std::to_string(index) + " " + name + ":";
    // Each event runs its script under line 2, but the rift bush's and its
    // pieces' and the dungeon's two door columns', under line 1.
    const bool lineOne = name == "o_rift_bush" || name == "o_rift_bush_part" ||
                         name == "o_dungeon_doors_area_column_left" || name == "o_dungeon_doors_area_column_right";
    const char* under = lineOne ? " line 1" : " line 2";
    if (const auto it = OwnEvents().find(name); it != OwnEvents().end())
        for (const auto& [event, script] : it->second) line += " " + event + "=" + script + under;
    return line;
}

// Makes each object of [first, last] in a running level and performs each of
// its own events: the line names the script each event's own function ran,
// and notes what is amiss (another name, a row of another name or without
// code, what it does not take from its parents).
std::string RunObjects(int32_t first, int32_t last) {
    runstatetest::LevelRun run;
    // What the script watchers and the set-up below share: which object and instance is being
    // tried, and the calls noted for it as pairs of caller and script. While object is -1 no
    // watcher notes anything.
    struct Seen {
        int32_t object = -1;
        double id = -1;
        std::vector<std::pair<std::string, std::string>> calls;
    };
    // Held by a shared pointer because the watchers and the set-up each keep a copy in their
    // lambdas, and it has to live as long as the last of them.
    auto seen = std::make_shared<Seen>();
    // A set, so that a script named by several objects or events gets one watcher and not one for
    // each mention.
    std::set<std::string> scripts;
    for (int32_t index = first; index <= last; ++index)
        if (const auto it = OwnEvents().find(Names()[size_t(index - kFirst)]); it != OwnEvents().end())
            for (const auto& e : it->second) scripts.insert(e.second);
    for (const std::string& script : scripts)
        run.harness.WatchScript(gametest::Row("tsl_Script_" + script),
                                [seen, script](CInstance* self, CInstance*, int argc, ScriptValue**) {
                                    // Calls by other instances are left out. The Create event runs
                                    // before instance_create_depth has returned the id, so while
                                    // id is still -1 the object index alone decides; afterwards
                                    // the id must match too.
                                    if (!self || self->objectIndex != seen->object ||
                                        (seen->id >= 0 && self->id != seen->id))
                                        return;
                                    // An event also names the line it runs its script under.
                                    const StackTraceRecord* head = StackTrace_Head();
                                    // The top stack record belongs to the event function that is
                                    // calling. Without one the line reads -1 and the caller "?",
                                    // which matches no event, so the call drops out of the report
                                    // further down.
                                    const std::string line = " line " + std::to_string(head ? head->line : -1);
                                    seen->calls.emplace_back(head && head->name ? head->name : "?",
                                                             script + (argc ? " with arguments" : "") + line);
                                });
    run.setUp = [&run, first, last, seen](int32_t, CInstance* c) {
        for (int32_t index = first; index <= last; ++index) {
            const std::string& name = Names()[size_t(index - kFirst)];
            const ObjectDef* def = Object_Get(index);
            if (!def) {
                // A missing object gets a line of its own and the loop goes on, so the comparison
                // still shows how the others did.
                run.harness.Report(std::to_string(index) + " " + name + ": no such object");
                continue;
            }
            const std::string prefix = "tsl_Object_" + name + "_";
            // Notes stay empty for an object in order. ExpectedLine writes none, so whatever is
            // added here makes the comparison fail and says why.
            std::string notes = objectevents::InheritanceNotes(def, index);
            if (std::string(def->Name()) != name) notes += std::string(" (named ") + def->Name() + ")";
            seen->object = index;
            seen->id = -1;
            seen->calls.clear();
            const double id = Call(c, "instance_create_depth", {240, 150, 0, double(index)});
            seen->id = id;
            // Copied now because the shared list is emptied before each performed event, while the
            // Create entry may be needed at a later turn of the loop.
            const auto creation = seen->calls;
            std::map<std::string, std::string> ran;
            for (const objectevents::OwnEvent& e : objectevents::OwnEvents(def, index)) {
                const std::string event = objectevents::EventName(e.type, e.number);
                // The code row of an event must carry the object's own name, as in
                // tsl_Object_o_rift_dark_Create_0; a row taken from another object shows up here.
                if (objectevents::RowName(run.harness.Rows(), e.code) != prefix + event)
                    notes += " (" + event + " row " + objectevents::RowName(run.harness.Rows(), e.code) + ")";
                if (!gametest::RowHasCode(e.code)) notes += " (" + event + " row has no code)";
                // Type 0 is the create event. It already ran while the instance was made, so its
                // calls are taken from the copy and it is not performed a second time.
                if (e.type == 0) {
                    seen->calls = creation;
                } else if (CInstance* self = Live(id)) {
                    seen->calls.clear();
                    Call(self, "event_perform", {double(e.type), double(e.number)});
                } else {
                    // The events are performed one after another on the same instance. If an
                    // earlier one destroyed it, the rest cannot run and read "gone" in the report.
                    ran[event] = "gone";
                    continue;
                }
                std::string what;
                // Calls made from inside another function have a different caller name and are
                // passed over. Two scripts run by the event itself are joined with "+", which
                // differs from the single script expected.
                for (const auto& [caller, script] : seen->calls)
                    if (caller == prefix + event) what += (what.empty() ? "" : "+") + script;
                ran[event] = what;
            }
            // Stops the noting until the next object takes its turn, so calls in between are not
            // counted for this one.
            seen->object = -1;
            std::string line = std::to_string(index) + " " + name + ":";
            for (const auto& [event, what] : ran) line += " " + event + (what.empty() ? "" : "=" + what);
            run.harness.Report(line + notes);
        }
        run.harness.FinishAfterThisFrame();
    };
    run.enterFrame = 3;
    return run.Run(5);
}

// The parameter is the first and the last index of a range, both included.
class DungeonRiftObjects : public ::testing::TestWithParam<std::pair<int32_t, int32_t>> {};

// Each object has its index and name and the events it should have, each
// running its one script called by the event's own function with no
// arguments; every other event is its parents'.
TEST_P(DungeonRiftObjects, EachObjectsEventsRunTheirOneScript) {
    const auto [first, last] = GetParam();
    // An assertion and not an expectation: with a shorter list the subscripts below would read
    // past its end.
    ASSERT_EQ(Names().size(), size_t(kLast - kFirst + 1));
    std::string expected;
    for (int32_t index = first; index <= last; ++index) expected += ExpectedLine(index) + "\n";
    // The whole report is compared as one text, one line for each object, so a failure shows the
    // differing lines side by side.
    EXPECT_EQ(RunObjects(first, last), expected);
}

INSTANTIATE_TEST_SUITE_P(Areas, DungeonRiftObjects,
                         ::testing::Values(std::make_pair(kFirst, kFirstRift - 1), std::make_pair(kFirstRift, kLast)));

}  // namespace env_dungeon_rift
