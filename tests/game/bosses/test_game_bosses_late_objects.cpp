// The red forest's, the dried-out lake's and the dungeon's boss objects: their
// indices, names and parents, the events each has of its own, each event's
// function running its one script with no arguments, and every other event
// its parents' (no pre-create among them); and the sprites their
// fights read (frame counts, sizes, masks, the parts' names). Objects are
// made in a running level as their creators make them
// (instance_create_depth, nothing set afterwards).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "tests/game/common/ObjectEventsSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace bosses_late_objects {

using controllerstep::Call;
using gametest::Live;

using Events = std::map<std::string, std::string>;  // event name, script

// One expected row of the tables below. The index is what instances are made with; name and parent
// are compared as text against the definition found under that index.
struct Object {
    int32_t index;
    const char* name;
    const char* parent;
    // The value the instance's visible variable should have straight after its creation, so after
    // its Create event has run.
    bool visible;
    // Only the events the object defines itself. An empty map is a claim too: if the object turns
    // out to have an event of its own, its line gains that event and no longer matches.
    Events events;
};

// Looks an asset up by name, with the given instance as both self and other. The result is
// negative when no asset has that name, which the sprite test relies on.
double Asset(CInstance* c, const std::string& name) {
    return script::BuiltinReal(c, c, game::builtin::asset_get_index, name.c_str());
}

// Shared by the shadow objects that draw through the same script. Each row copies the map, and the
// script counts once however many objects of a run use it.
const Events kShadow = {{"Draw_0", "ShadowColor"}};

// The table is built on the first call and kept until the program ends, so references to it stay
// good. Row order matters: Runs() packs objects in this order and the reports are compared in it.
const std::vector<Object>& RedForest() {
    static const std::vector<Object> objects = {
        {718, "o_redforest_boss", "o_Boss", true,
         {{"Create_0", "RedForestBossCreate"}, {"Step_0", "RedForestBoss"}, {"Alarm_0", "RedForestBossAlarm0"},
          {"Alarm_1", "RedForestBossAlarm1"}, {"Alarm_2", "RedForestBossAlarm2"}, {"Alarm_3", "RedForestBossAlarm3"},
          {"Alarm_4", "RedForestBossAlarm4"}, {"Other_7", "RedForestBossEnd"}}},
        {735, "o_redforest_boss_shadow", "o_Delta", true, {}},
        {728, "o_redforest_boss_ground", "o_Delta", true, {}},
        {722, "o_redforest_boss_crystal", "o_Delta", false,
         {{"Create_0", "RedForestBossCrystalCreate"}, {"Step_0", "RedForestBossCrystal"}}},
        {724, "o_redforest_boss_crystal_shadow", "o_Delta", false, kShadow},
        {723, "o_redforest_boss_crystal_part", "o_Delta", true,
         {{"Create_0", "RedForestBossCrystalPartCreate"}, {"Step_0", "RedForestBossCrystalPart"}}},
        {730, "o_redforest_boss_projectile", "o_Delta", true,
         {{"Create_0", "RedForestBossProjectileCreate"}, {"Step_0", "RedForestBossProjectile"},
          {"Alarm_0", "RedForestBossProjectileAlarm0"}}},
        {732, "o_redforest_boss_projectile_shadow", "o_Delta", true, kShadow},
        {695, "o_redforest_boss_projectile_stuck", "o_Delta", true,
         {{"Create_0", "RedForestBossProjectileStuckCreate"}, {"Destroy_0", "RedForestBossProjectileStuckDestroy"}}},
        {734, "o_redforest_boss_projectile_stuck_shadow", "o_Delta", true, kShadow},
        {733, "o_redforest_boss_projectile_spark", "o_Delta", true,
         {{"Create_0", "PauseCreate"}, {"Step_0", "RedForestBossProjectileSpark"},
          {"Other_7", "RedForestBossProjectileSparkEnd"}}},
        {731, "o_redforest_boss_projectile_part", "o_Delta", true,
         {{"Create_0", "RedForestBossProjectilePartCreate"}, {"Step_0", "RedForestBossProjectilePart"}}},
        {729, "o_redforest_boss_idicator", "o_Delta", false,
         {{"Create_0", "RedForestBossIndicatorCreate"}, {"Step_0", "RedForestBossIndicator"},
          {"Draw_0", "RedForestBossIndicatorDraw"}}},
        {719, "o_redforest_boss_ashes", "o_Delta", true, {{"Create_0", "RedForestBossAshesCreate"}}},
        {720, "o_redforest_boss_ashes_shadow", "o_Delta", true, {}},
        {721, "o_redforest_boss_ashes_smoke", "o_Delta", true,
         {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "RedForestBossAshesSmokeEnd"}}},
        {725, "o_redforest_boss_end_part", "o_Delta", true,
         {{"Create_0", "RedForestBossEndPartCreate"}, {"Step_0", "RedForestBossEndPart"}}},
        {727, "o_redforest_boss_end_part_shadow", "o_Delta", true, kShadow},
    };
    return objects;
}

// Here o_driedoutlake_boss_mud_ground is listed with no events, so everything it does must come
// from its parents.
const std::vector<Object>& Lake() {
    static const std::vector<Object> objects = {
        {512, "o_driedoutlake_boss", "o_Boss", true,
         {{"Create_0", "DriedOutLakeBossCreate"}, {"Step_0", "DriedOutLakeBoss"}, {"Alarm_0", "DriedOutLakeBossAlarm0"},
          {"Alarm_1", "DriedOutLakeBossAlarm1"}, {"Other_7", "DriedOutLakeBossEnd"}}},
        {517, "o_driedoutlake_boss_shadow", "o_Delta", true, kShadow},
        {514, "o_driedoutlake_boss_mud", "o_Delta", true,
         {{"Create_0", "DriedOutLakeBossMudCreate"}, {"Step_0", "DriedOutLakeBossMud"},
          {"Alarm_0", "DriedOutLakeBossMudAlarm0"}, {"Alarm_1", "DriedOutLakeBossMudAlarm1"},
          {"Draw_0", "DriedOutLakeBossMudDraw"}, {"Other_7", "DriedOutLakeBossMudEnd"}}},
        {515, "o_driedoutlake_boss_mud_ground", "o_Delta", true, {}},
        {513, "o_driedoutlake_boss_dead", "o_Delta", true,
         {{"Create_0", "DriedOutLakeBossDeadCreate"}, {"Step_0", "DriedOutLakeBossDead"},
          {"Other_7", "DriedOutLakeBossDeadEnd"}}},
        {516, "o_driedoutlake_boss_part", "o_Delta", true,
         {{"Create_0", "DriedOutLakeBossPartCreate"}, {"Step_0", "DriedOutLakeBossPart"}}},
    };
    return objects;
}

// Two rows have o_Boss as parent, the boss and its tail; the others have o_Delta. Scripts such as
// PauseStep appear in several rows, which is why they are gathered in sets before being watched.
const std::vector<Object>& Dungeon() {
    static const std::vector<Object> objects = {
        {711, "o_dungeon_boss", "o_Boss", true,
         {{"Create_0", "DungeonBossCreate"}, {"Step_0", "DungeonBoss"}, {"Alarm_0", "DungeonBossAlarm0"},
          {"Alarm_1", "DungeonBossAlarm1"}, {"Alarm_2", "DungeonBossAlarm2"}, {"Alarm_3", "DungeonBossAlarm3"},
          {"Alarm_4", "DungeonBossAlarm4"}, {"Alarm_5", "DungeonBossAlarm5"}, {"Alarm_6", "DungeonBossAlarm6"},
          {"Draw_0", "DungeonBossDraw"}, {"Destroy_0", "DungeonBossDestroy"}, {"Other_7", "DungeonBossEnd"}}},
        {712, "o_dungeon_boss_dead", "o_Delta", true, {}},
        {713, "o_dungeon_boss_hole", "o_Delta", true,
         {{"Create_0", "DungeonBossHoleCreate"}, {"Step_0", "DungeonBossHole"}}},
        {714, "o_dungeon_boss_small_larva", "o_Delta", true,
         {{"Create_0", "DungeonBossSmallLarvaCreate"}, {"Step_0", "DungeonBossSmallLarva"},
          {"Other_7", "DungeonBossSmallLarvaEnd"}}},
        {521, "o_dungeon_boss_projectile", "o_Delta", true,
         {{"Create_0", "DungeonBossProjectileCreate"}, {"Step_0", "DungeonBossProjectile"},
          {"Alarm_0", "DungeonBossProjectileAlarm0"}}},
        {523, "o_dungeon_boss_projectile_shadow", "o_Delta", true, kShadow},
        {522, "o_dungeon_boss_projectile_part", "o_Delta", true,
         {{"Create_0", "DungeonBossProjectilePartCreate"}, {"Step_0", "DungeonBossProjectilePart"}}},
        {524, "o_dungeon_boss_small_stone", "o_Delta", true,
         {{"Create_0", "DungeonBossSmallStoneCreate"}, {"Step_0", "DungeonBossSmallStone"}}},
        {518, "o_dungeon_boss_drop", "o_Delta", true,
         {{"Create_0", "DungeonBossDropCreate"}, {"Step_0", "DungeonBossDrop"}, {"Destroy_0", "DungeonBossDropDestroy"}}},
        {526, "o_dungeon_boss_splat", "o_Delta", true, {{"Create_0", "DungeonBossSplatCreate"}}},
        {527, "o_dungeon_boss_tail", "o_Boss", false,
         {{"Create_0", "DungeonBossTailCreate"}, {"Step_0", "DungeonBossTail"}, {"Alarm_0", "DungeonBossTailAlarm0"},
          {"Alarm_1", "DungeonBossTailAlarm1"}, {"Draw_0", "DungeonBossTailDraw"}, {"Other_7", "DungeonBossTailEnd"}}},
        {585, "o_dungeon_boss_tail_ground", "o_Delta", true,
         {{"Create_0", "DungeonBossTailGroundCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "DungeonBossTailGroundEnd"}}},
        {519, "o_dungeon_boss_explosion_part", "o_Delta", true,
         {{"Create_0", "DungeonBossExplosionPartCreate"}, {"Step_0", "DungeonBossExplosionPart"}}},
        {525, "o_dungeon_boss_splash", "o_Delta", true,
         {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {520, "o_dungeon_boss_part", "o_Delta", true,
         {{"Create_0", "DungeonBossPartCreate"}, {"Step_0", "DungeonBossPart"}}},
    };
    return objects;
}

// The line an object should give: index, name, parent, visibility, its
// events with their scripts in name order.
std::string ExpectedLine(const Object& o) {
    // RunObjects builds its line in the same form, so the two must change together. Index 724, for
    // example, gives "724 o_redforest_boss_crystal_shadow < o_Delta hidden: Draw_0=ShadowColor".
    std::string line = std::to_string(o.index) + " " + o.name + " < " + o.parent + (o.visible ? "" : " hidden") + ":";
    // The map yields its keys sorted, so Alarm_0 comes before Create_0 whatever order the table
    // lists them in. An object without events ends at the colon.
    for (const auto& [event, script] : o.events) line += " " + event + "=" + script;
    return line;
}

// A new instance for the events after one that took the instance away (a
// boss's defeat); its creation's calls are not the event's.
template <typename Seen>
CInstance* Renewed(CInstance* c, int32_t object, double& id, Seen& seen) {
    // While this runs, seen.id still holds the old instance's id, so the watcher drops what the
    // new instance's Create event calls. The id is written back through the reference, so the
    // events that follow use the new instance.
    id = Call(c, "instance_create_depth", {240, 150, 0, double(object)});
    seen.id = id;
    // Null if the new instance is already gone as well; the caller then reports the event as
    // "gone".
    return Live(id);
}

// Makes each object in a running level and performs each of its own events:
// the line names the parent, whether it starts seen, and the script each
// event's own function ran, and notes what is amiss (another name, a row of
// another name or without code, what it does not take from its parents).
std::string RunObjects(const std::vector<Object>& objects) {
    runstatetest::LevelRun run;
    // What the script watchers and the loop over the objects share: which object and instance to
    // listen to, and the calls heard, each as the calling function's name and the script. An id of
    // -1 means the id is not known yet, and any instance of the object is accepted.
    struct Seen {
        int32_t object = -1;
        double id = -1;
        std::vector<std::pair<std::string, std::string>> calls;
    };
    // Held through a shared pointer because each watcher keeps its own copy of it, and they must
    // all see the same state.
    auto seen = std::make_shared<Seen>();
    // A set, so a script used by several objects of the run is watched once and its calls are
    // recorded once.
    std::set<std::string> scripts;
    for (const Object& o : objects)
        for (const auto& e : o.events) scripts.insert(e.second);
    for (const std::string& script : scripts)
        run.harness.WatchScript(gametest::Row("tsl_Script_" + script),
                                [seen, script](CInstance* self, CInstance*, int argc, ScriptValue**) {
                                    // Drops calls made without an instance, by instances of other
                                    // objects and, once the id is known, by other instances of the
                                    // same object.
                                    if (!self || self->objectIndex != seen->object ||
                                        (seen->id >= 0 && self->id != seen->id))
                                        return;
                                    // The innermost stack record names the function that called
                                    // the script, which is how a call made by the event itself is
                                    // told from one made deeper down. Without a name it becomes
                                    // "?", which can match no event's function.
                                    const StackTraceRecord* head = StackTrace_Head();
                                    // Arguments are not expected, so a call with any gets a suffix
                                    // that makes the object's line differ.
                                    seen->calls.emplace_back(head && head->name ? head->name : "?",
                                                             script + (argc ? " with arguments" : ""));
                                });
    // run and objects are captured by reference; both outlive the callback because run.Run is
    // called before this function returns.
    run.setUp = [&run, &objects, seen](int32_t, CInstance* c) {
        for (const Object& o : objects) {
            const ObjectDef* def = Object_Get(o.index);
            if (!def) {
                // A missing object gets a line of its own and the loop goes on, so the remaining
                // objects are still checked and the run still finishes.
                run.harness.Report(std::to_string(o.index) + " " + o.name + ": no such object");
                continue;
            }
            // With the event's name added this is the function expected to run it, such as
            // tsl_Object_o_dungeon_boss_Step_0.
            const std::string prefix = std::string("tsl_Object_") + o.name + "_";
            // Notes stay empty when all is well. They are added at the end of the line, so a
            // single one is enough to fail the comparison and say why.
            std::string notes = objectevents::InheritanceNotes(def, o.index);
            if (std::string(def->Name()) != o.name) notes += std::string(" (named ") + def->Name() + ")";
            const std::string parent = def->parent && def->parent->Name() ? def->parent->Name() : "none";
            // These three must be set before the instance is made: its Create event runs inside
            // instance_create_depth, before the id is returned, so only the object index can pick
            // out its calls.
            seen->object = o.index;
            seen->id = -1;
            seen->calls.clear();
            double id = Call(c, "instance_create_depth", {240, 150, 0, double(o.index)});
            // From here on only this instance's calls are recorded.
            seen->id = id;
            // Read before any other event is performed, since those could change it. An instance
            // that did not survive its creation counts as hidden.
            const bool visible = Live(id) && script::Get(Live(id), game::var::visible) != 0;
            // Kept as a copy because the list is cleared for each later event, and the Create
            // event need not come first in the loop below.
            const auto creation = seen->calls;
            std::map<std::string, std::string> ran;
            // Goes through the events the definition really has, not those in the table, so one
            // too many shows up as well as one too few.
            for (const objectevents::OwnEvent& e : objectevents::OwnEvents(def, o.index)) {
                const std::string event = objectevents::EventName(e.type, e.number);
                // Compares the name of the row behind the event's code with the expected function
                // name, so an event wired to another object's function is noted even if it runs
                // the right script.
                if (objectevents::RowName(run.harness.Rows(), e.code) != prefix + event)
                    notes += " (" + event + " row " + objectevents::RowName(run.harness.Rows(), e.code) + ")";
                if (!gametest::RowHasCode(e.code)) notes += " (" + event + " row has no code)";
                // Type 0 is the Create event. It already ran when the instance was made, so its
                // recorded calls are used instead of performing it again.
                if (e.type == 0) {
                    seen->calls = creation;
                } else if (CInstance* self = Live(id) ? Live(id) : Renewed(c, o.index, id, *seen)) {
                    // Leaves only the calls of the event about to be performed.
                    seen->calls.clear();
                    Call(self, "event_perform", {double(e.type), double(e.number)});
                } else {
                    // No live instance could be had even after making a new one. The word is no
                    // script's name, so the line cannot match.
                    ran[event] = "gone";
                    continue;
                }
                std::string what;
                // Counts only scripts called directly by the event's own function; what those
                // scripts call in turn is left out. Two direct calls are joined with a plus sign,
                // so a script run twice does not pass for one run.
                for (const auto& [caller, script] : seen->calls)
                    if (caller == prefix + event) what += (what.empty() ? "" : "+") + script;
                // Stays empty if the event's function called no watched script; the event is then
                // printed without an equals sign.
                ran[event] = what;
            }
            // Stops the recording until the next object sets its own index.
            seen->object = -1;
            std::string line = std::to_string(o.index) + " " + o.name + " < " + parent + (visible ? "" : " hidden") + ":";
            for (const auto& [event, what] : ran) line += " " + event + (what.empty() ? "" : "=" + what);
            run.harness.Report(line + notes);
        }
        run.harness.FinishAfterThisFrame();
    };
    // The text returned holds one line per object, in the order of the list passed in.
    run.enterFrame = 3;
    return run.Run(5);
}

// The objects in runs whose scripts the harness can watch at once (32 rows,
// a few of them the level run's own), in the areas' order.
constexpr size_t kWatchable = 24;
const std::vector<std::vector<Object>>& Runs() {
    // Built once, on first use, so the number of test parameters and the lists the tests read come
    // from the same split.
    static const std::vector<std::vector<Object>> runs = [] {
        // Starts with one empty run, so r.back() is valid for the first object.
        std::vector<std::vector<Object>> r(1);
        std::set<std::string> watched;
        for (const std::vector<Object>* area : {&RedForest(), &Lake(), &Dungeon()})
            for (const Object& o : *area) {
                // The scripts the run would need with this object added. Those already watched add
                // nothing: o_redforest_boss_projectile_shadow leaves the total at 16, as
                // ShadowColor is in it already.
                std::set<std::string> more = watched;
                for (const auto& e : o.events) more.insert(e.second);
                // Exactly 24 still fits. The first run reaches 23 scripts with
                // o_redforest_boss_projectile_part; o_redforest_boss_idicator would make it 26, so
                // it opens the second run. That one reaches 24 with o_driedoutlake_boss_dead and
                // is then full.
                if (more.size() > kWatchable) {
                    r.emplace_back();
                    // The new run starts from this object's scripts alone. An object is never
                    // split between runs, so no single one may need more than the limit; the
                    // largest, o_dungeon_boss, needs 12.
                    more.clear();
                    for (const auto& e : o.events) more.insert(e.second);
                }
                r.back().push_back(o);
                watched = more;
            }
        return r;
    }();
    return runs;
}

// The parameter is a position in Runs(), so one test covers a whole group of objects in a single
// level run.
class LateBossObjects : public ::testing::TestWithParam<size_t> {};

// Each object has its index, name and parent, starts seen or hidden as its
// fight wants, and has the events it should have, each running its one
// script called by the event's own function with no arguments; every other
// event is its parents'.
TEST_P(LateBossObjects, EachObjectsEventsRunTheirOneScript) {
    // Stops the test before the list is indexed with a position that does not exist.
    ASSERT_LT(GetParam(), Runs().size());
    const std::vector<Object>& objects = Runs()[GetParam()];
    std::string expected;
    for (const Object& o : objects) expected += ExpectedLine(o) + "\n";
    // Compares the whole report at once, so a failure shows the differing objects' lines side by
    // side, with their notes.
    EXPECT_EQ(RunObjects(objects), expected);
}

// Every object of the three fights, once.
TEST(LateBossObjectList, RunsHoldEveryObjectOnce) {
    // The set keeps distinct indices while count takes every entry, so they differ as soon as an
    // index is repeated.
    std::set<int32_t> seen;
    size_t count = 0;
    for (const auto& run : Runs())
        for (const Object& o : run) seen.insert(o.index), ++count;
    // Shows that the split into runs neither dropped an object nor added one.
    EXPECT_EQ(count, RedForest().size() + Lake().size() + Dungeon().size());
    // Shows that no two rows share an index, within one table or between them.
    EXPECT_EQ(seen.size(), count);
}

// The range leaves out its end, giving positions 0 to size minus 1. When added rows open another
// run, it gets its test without a change here.
INSTANTIATE_TEST_SUITE_P(Bosses, LateBossObjects, ::testing::Range(size_t(0), Runs().size()));

// What the fights read of their pictures: each sprite's frames (at least the
// frames a fight plays through), size and collision box, the numbered parts'
// pictures by name.
TEST(LateBossAssets, SpritesAreWhatTheFightsRead) {
    // Both frame limits are inclusive: 8 and 8 demands exactly eight frames, 3 and 8 accepts three
    // to eight. Width and height must match exactly.
    struct Sprite {
        int32_t index, minFrames, maxFrames, width, height;
    };
    // Bosses 48 by 48; the sprites whose frames the fights count or hold.
    const Sprite sprites[] = {
        {2173, 1, 99, 48, 48}, {2174, 2, 99, 48, 48}, {2179, 3, 99, 48, 48}, {2181, 1, 99, 48, 48},
        {2182, 4, 99, 48, 48}, {2185, 3, 8, 96, 56},  {2189, 8, 8, 96, 56},  {2193, 5, 99, 48, 48},
        {2197, 1, 99, 48, 48}, {2200, 10, 99, 48, 48}, {2201, 1, 99, 48, 48}, {2267, 1, 99, 48, 48},
        {2269, 4, 99, 48, 48}, {2270, 4, 99, 48, 48}, {2275, 4, 99, 48, 48}, {2257, 4, 99, 32, 40},
        {2262, 4, 99, 32, 16}, {2263, 4, 99, 32, 16},
    };
    // A family of sprites named by the stem followed by a number counted from 0.
    struct Named {
        const char* stem;
        int32_t count;
    };
    // A count of 13 stands for s_redforest_boss_crystal0 to s_redforest_boss_crystal12. For the
    // shadows the number comes after the whole stem, as in s_redforest_boss_crystal_shadow0.
    const Named named[] = {{"s_redforest_boss_crystal", 13},         {"s_redforest_boss_crystal_shadow", 13},
                           {"s_redforest_boss_end_part", 10},        {"s_redforest_boss_end_part_shadow", 10},
                           {"s_dungeon_boss_part", 8},               {"s_dungeon_boss_part_shadow", 8}};
    runstatetest::LevelRun run;
    // Filled side by side in the callback, line for line, and compared once the run is over.
    std::string seen, expected;
    run.setUp = [&](int32_t, CInstance* c) {
        for (const Sprite& s : sprites) {
            const double frames = Call(c, "sprite_get_number", {double(s.index)});
            const double w = Call(c, "sprite_get_width", {double(s.index)}), h = Call(c, "sprite_get_height", {double(s.index)});
            const bool ok = frames >= s.minFrames && frames <= s.maxFrames;
            // Within the limits the count itself is not printed, so the line can equal the
            // expected one. Outside them it is: seven frames for 2189 would give "2189 frames 7
            // 96x56" against "2189 frames ok 96x56".
            seen += std::to_string(s.index) + (ok ? " frames ok " : " frames " + std::to_string(int(frames)) + " ") +
                    std::to_string(int(w)) + "x" + std::to_string(int(h)) + "\n";
            expected += std::to_string(s.index) + " frames ok " + std::to_string(s.width) + "x" + std::to_string(s.height) + "\n";
        }
        // Masks: the lake boss's body box holds its small one; its empty one meets nothing.
        const auto box = [&](int32_t index) {
            return std::to_string(int(Call(c, "sprite_get_bbox_left", {double(index)}))) + "," +
                   std::to_string(int(Call(c, "sprite_get_bbox_top", {double(index)}))) + "," +
                   std::to_string(int(Call(c, "sprite_get_bbox_right", {double(index)}))) + "," +
                   std::to_string(int(Call(c, "sprite_get_bbox_bottom", {double(index)})));
        };
        // Each box is printed as left, top, right, bottom. The small box 20,24,27,31 lies inside
        // the body's 8,12,39,44 on all four sides.
        seen += "body " + box(2203) + " small " + box(2204) + " tail " + box(2266) + " dungeon " + box(2268) + "\n";
        expected += "body 8,12,39,44 small 20,24,27,31 tail 10,14,21,37 dungeon 14,16,33,41\n";
        for (const Named& n : named) {
            // Counts the names that exist instead of stopping at the first gap, so the failure
            // text tells how many of the family are there.
            int32_t found = 0;
            for (int32_t k = 0; k < n.count; ++k)
                if (Asset(c, std::string(n.stem) + std::to_string(k)) >= 0) ++found;
            // Tries the name just past the last one, s_dungeon_boss_part8 for a count of 8. If it
            // exists the family has grown, and " and more" makes the lines differ.
            const bool past = Asset(c, std::string(n.stem) + std::to_string(n.count)) >= 0;
            seen += std::string(n.stem) + " " + std::to_string(found) + (past ? " and more" : "") + "\n";
            expected += std::string(n.stem) + " " + std::to_string(n.count) + "\n";
        }
        run.harness.FinishAfterThisFrame();
    };
    run.enterFrame = 3;
    // The returned report is not used here; the result comes back through the two captured
    // strings.
    run.Run(5);
    EXPECT_EQ(seen, expected);
}

}  // namespace bosses_late_objects
