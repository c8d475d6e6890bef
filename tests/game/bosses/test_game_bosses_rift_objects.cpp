// The rift boss room's objects and the finale's, with the end credits: each
// object's parent, first sprite and visibility, the events it has of its own,
// each event's function running its one script with no arguments and every
// other event its parents' (no pre-create among them), and the frames, sizes
// and masks the scenes count on. Objects are made in a running level as
// their creators make them (instance_create_depth, nothing set afterwards).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "engine/sprite/SpriteTable.h"
#include "tests/game/common/ObjectEventsSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace bosses_rift_objects {

using controllerstep::Call;
using gametest::Live;

using Events = std::map<std::string, std::string>;  // event name, script

// One row of the expected table. The check is a comparison of text, so what is written here ends
// up letter for letter in the line that ExpectedLine builds.
struct Object {
    const char* name;
    const char* parent;
    // SpriteName gives the same "-" for a negative index, which is how o_end_credits matches.
    const char* sprite;  // its first sprite, "-" none
    bool visible;
    // Being a sorted map, it lists its events in the same order as the map of events that ran in
    // RunObjects, whatever order the table writes them in.
    Events events;
};

// The Create script carries the suffix and the Step script is the bare name: "RiftPile" gives
// Create_0=RiftPileCreate and Step_0=RiftPile. Objects that break this pattern spell out their
// events in the table.
Events CreateStep(const std::string& script) { return {{"Create_0", script + "Create"}, {"Step_0", script}}; }
// Takes its first map by value and returns the enlarged copy, so shared constants stay as they
// are. insert does not overwrite: if both maps name the same event, the script from the first one
// stays and the second is dropped silently.
Events WithMore(Events e, const Events& more) {
    e.insert(more.begin(), more.end());
    return e;
}
const Events kShadow = {{"Draw_0", "ShadowColor"}};
// These scripts are shared by several objects. RunObjects still tells the objects apart, because
// it also checks which event function made the call.
const Events kPausedEffect = {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}};
// Both ends are included: Alarms("EvilTeal", 0, 5) gives six events, Alarm_0=EvilTealAlarm0 to
// Alarm_5=EvilTealAlarm5. A last below first gives an empty map.
Events Alarms(const std::string& stem, int32_t first, int32_t last) {
    Events e;
    for (int32_t k = first; k <= last; ++k) e["Alarm_" + std::to_string(k)] = stem + "Alarm" + std::to_string(k);
    return e;
}

// The boss and its shots; the ground it throws and its vomit; the room's
// piles, teal and crow; the explosion; its vortex, the escape and the
// credits (a few at a time: a run watches at most 32 scripts).
const std::vector<std::vector<Object>>& Groups() {
    // The limit on watched scripts counts distinct names, not events: the third group has 28
    // events but needs 26 watches, since ShadowColor serves three of its objects. A new group also
    // needs the range at the instantiation below raised.
    static const std::vector<std::vector<Object>> groups = {
        {
            {"o_evil_teal", "o_Boss", "s_evil_teal_appear", false,
             WithMore({{"Create_0", "EvilTealCreate"}, {"Step_0", "EvilTeal"}, {"Other_7", "EvilTealEnd"},
                       {"Draw_0", "EvilTealDraw"}},
                      Alarms("EvilTeal", 0, 5))},
            {"o_evil_teal_shadow", "o_Delta", "s_evil_teal_shadow", false, kShadow},
            {"o_rift_boss_projectile", "o_Delta", "s_rift_boss_projectile", true, CreateStep("RiftBossProjectile")},
            {"o_rift_boss_projectile_part", "o_Delta", "s_rift_boss_projectile_part", true,
             CreateStep("RiftBossProjectilePart")},
            {"o_rift_boss_ground_hit_front", "o_Delta", "s_rift_boss_ground_hit_front", true, kPausedEffect},
            {"o_rift_boss_ground_hit_back", "o_Delta", "s_rift_boss_ground_hit_back", true, kPausedEffect},
            {"o_rift_boss_projectile_hit_wall", "o_Delta", "s_rift_boss_projectile_hit_wall", true, kPausedEffect},
        },
        {
            {"o_rift_ground_projectile", "o_Delta", "s_rift_ground_projectile", true,
             CreateStep("RiftGroundProjectile")},
            {"o_rift_ground_projectile_hit_part", "o_Delta", "s_rift_ground_projectile_hit_part", true,
             CreateStep("RiftGroundProjectileHitPart")},
            {"o_rift_ground_small_part", "o_Delta", "s_rift_ground_small_part", true,
             CreateStep("RiftGroundSmallPart")},
            {"o_rift_ground_part", "o_Delta", "s_rift_ground_part", true, CreateStep("RiftGroundPart")},
            {"o_vomit_drop", "o_Delta", "s_vomit_drop", true, CreateStep("VomitDrop")},
            {"o_vomit_drop_part", "o_Delta", "s_vomit_drop_part", true, CreateStep("VomitDropPart")},
            {"o_vomit_part", "o_Delta", "s_vomit_part", true, CreateStep("VomitPart")},
            {"o_vomit_puddle", "o_Delta", "s_vomit_puddle", true,
             WithMore(CreateStep("VomitPuddle"), {{"Alarm_0", "VomitPuddleAlarm0"}})},
            {"o_vomit_bubble", "o_Delta", "s_vomit_bubble", true,
             {{"Create_0", "VomitBubbleCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "VomitBubbleEnd"}}},
            {"o_black_matter_fake_penguin", "o_Delta", "s_black_matter_fake_penguin", true,
             {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "BlackMatterFakePenguinEnd"}}},
            {"o_black_matter_turnip", "o_Delta", "s_black_matter_turnip", true,
             {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "BlackMatterTurnipEnd"}}},
        },
        {
            {"o_rift_pile", "o_Delta", "s_rift_pile", true, CreateStep("RiftPile")},
            {"o_rift_pile_shadow", "o_Delta", "s_rift_pile_shadow", true, kShadow},
            {"o_rift_pile_part", "o_Delta", "s_rift_pile_part", true, CreateStep("RiftPilePart")},
            {"o_rift_pile_big_part", "o_Delta", "s_rift_pile_big_part", true, CreateStep("RiftPileBigPart")},
            {"o_rift_pile_final_part", "o_Delta", "s_rift_pile_final_part", true, CreateStep("RiftPileFinalPart")},
            {"o_small_teal", "o_Delta", "s_small_teal", true,
             WithMore({{"Create_0", "SmallTealCreate"}, {"Step_0", "SmallTeal"}, {"Other_7", "SmallTealEnd"}},
                      Alarms("SmallTeal", 0, 5))},
            {"o_small_teal_shadow", "o_Delta", "s_small_teal_shadow", true,
             {{"Create_0", "SmallTealShadowCreate"}, {"Draw_0", "SmallTealShadowDraw"}}},
            {"o_rift_crow", "o_Delta", "s_rift_crow_wake", true,
             {{"Create_0", "RiftCrowCreate"}, {"Alarm_0", "RiftCrowAlarm0"}, {"Step_0", "RiftCrow"},
              {"Other_7", "RiftCrowEnd"}}},
            {"o_rift_crow_shadow", "o_Delta", "s_rift_crow_shadow", true, kShadow},
            {"o_rift_crow_artefact", "o_Delta", "s_rift_crow_artefact", true, CreateStep("RiftCrowArtefact")},
            {"o_rift_crow_artefact_shadow", "o_Delta", "s_rift_crow_artefact_shadow", true, kShadow},
        },
        {
            {"o_black_explosion", "o_Delta", "s_black_explosion", true,
             WithMore(CreateStep("BlackExplosion"), Alarms("BlackExplosion", 0, 1))},
            {"o_black_explosion_smoke", "o_Delta", "s_black_explosion_smoke", false, CreateStep("BlackExplosionSmoke")},
            {"o_black_explosion_spike", "o_Delta", "s_black_explosion_spike", false, CreateStep("BlackExplosionSpike")},
            {"o_black_explosion_part", "o_Delta", "s_black_explosion_part", true, CreateStep("BlackExplosionPart")},
            {"o_black_explosion_shadow", "o_Delta", "s_black_explosion_shadow", true, kShadow},
            {"o_black_explsion_lightning", "o_Delta", "s_black_explsion_lightning", true,
             {{"Create_0", "BlackExplosionLightningCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        },
        {
            {"o_black_explosion_vortex", "o_Delta", "s_black_explosion_vortex", true,
             WithMore(CreateStep("BlackExplosionVortex"),
                      {{"Alarm_0", "BlackExplosionVortexAlarm0"}, {"Other_7", "BlackExplosionVortexEnd"}})},
            {"o_black_explosion_vortex_part", "o_Delta", "s_black_explosion_vortex_part", false,
             CreateStep("BlackExplosionVortexPart")},
            {"o_black_smoke", "o_Delta", "s_black_smoke", false,
             WithMore(CreateStep("BlackSmoke"), {{"Alarm_0", "BlackSmokeAlarm0"}})},
            {"o_nix_escape", "o_Delta", "s_nix_escape", true, CreateStep("NixEscape")},
            {"o_nix_escape_part", "o_Delta", "s_nix_escape_part", false, CreateStep("NixEscapePart")},
            {"o_nix_escape_smoke_part", "o_Delta", "s_nix_escape_smoke_part", false, CreateStep("NixEscapeSmokePart")},
            {"o_portal_part", "o_Delta", "s_portal_part", false, CreateStep("PortalPart")},
            {"o_end_credits", "o_Delta", "-", true,
             WithMore({{"Create_0", "EndCreditsCreate"}, {"Step_0", "EndCredits"}, {"Draw_0", "EndCreditsDraw"}},
                      Alarms("EndCredits", 0, 1))},
        },
    };
    // The vector is static, so the references the tests take into it stay valid for the whole run.
    return groups;
}

// The line an object should give: its name, parent, sprite and visibility,
// then its events with their scripts in name order.
std::string ExpectedLine(const Object& o) {
    // The layout must stay identical to the line put together at the end of RunObjects. For
    // example, o_rift_pile_shadow gives "o_rift_pile_shadow o_Delta s_rift_pile_shadow shown:
    // Draw_0=ShadowColor".
    std::string line = std::string(o.name) + " " + o.parent + " " + o.sprite + (o.visible ? " shown" : " hidden") + ":";
    for (const auto& [event, script] : o.events) line += " " + event + "=" + script;
    return line;
}

// A negative index, or one with no object behind it, gives "-" instead of a null dereference, so
// an object without a parent still yields a readable line.
std::string NameOf(int32_t object) {
    const ObjectDef* def = object >= 0 ? Object_Get(object) : nullptr;
    return def ? def->Name() : "-";
}
std::string SpriteName(int32_t sprite) {
    const char* name = sprite >= 0 ? Sprite_GetName(sprite) : nullptr;
    return name ? name : "-";
}

// Makes each object of the group in a running level and performs each of its
// own events: the line names the script each event's own function ran, and
// notes what is amiss (a row of another name or without code, what it does
// not take from its parents).
std::string RunObjects(const std::vector<Object>& group) {
    runstatetest::LevelRun run;
    // The state shared between the loop over the objects and the script watches: the loop says
    // which object and instance is under test, and the watches append what they see.
    struct Seen {
        int32_t object = -1;
        // Below 0 means the id is not known yet, as during creation; the watches then go by the
        // object index alone.
        double id = -1;
        // Pairs of the function at the head of the stack trace and the script it called, in call
        // order.
        std::vector<std::pair<std::string, std::string>> calls;
    };
    auto seen = std::make_shared<Seen>();
    // A set, so a script shared by several objects of the group gets one watch and each call is
    // recorded once.
    std::set<std::string> scripts;
    for (const Object& o : group)
        for (const auto& e : o.events) scripts.insert(e.second);
    for (const std::string& script : scripts)
        run.harness.WatchScript(gametest::Row("tsl_Script_" + script),
                                [seen, script](CInstance* self, CInstance*, int argc, ScriptValue**) {
                                    // Calls from other instances are left out. The id can be
                                    // compared only after instance_create_depth has returned, yet
                                    // the Create event runs before that, hence the test for an id
                                    // of 0 or more.
                                    if (!self || self->objectIndex != seen->object ||
                                        (seen->id >= 0 && self->id != seen->id))
                                        return;
                                    // The calling function is kept along with the script, so a
                                    // script reached through some other function is not credited
                                    // to the event.
                                    const StackTraceRecord* head = StackTrace_Head();
                                    // The table has no such suffix, so a script called with
                                    // arguments makes the comparison fail.
                                    seen->calls.emplace_back(head && head->name ? head->name : "?",
                                                             script + (argc ? " with arguments" : ""));
                                });
    run.setUp = [&run, &group, seen](int32_t, CInstance* c) {
        // A running level has its generator: the creatures become enemies
        // of the kind it names.
        playertest::SpawnAsGenerator generator;
        for (const Object& o : group) {
            const int32_t index = Object_FindIndex(o.name);
            const ObjectDef* def = index >= 0 ? Object_Get(index) : nullptr;
            if (!def) {
                // A missing object costs its own line and the rest of the group is still examined;
                // the text then differs from the expected one.
                run.harness.Report(std::string(o.name) + ": no such object");
                continue;
            }
            const std::string prefix = std::string("tsl_Object_") + o.name + "_";
            // Whatever is collected in the notes goes on the end of the reported line.
            // ExpectedLine has no such tail, so a single note fails the group.
            std::string notes = objectevents::InheritanceNotes(def, index);
            // Object, id and calls must be reset before the instance is made: with the previous
            // object's values still in place, the watches would ignore this one's Create script.
            seen->object = index;
            seen->id = -1;
            seen->calls.clear();
            const double id = Call(c, "instance_create_depth", {240, 150, 0, double(index)});
            seen->id = id;
            // A copy, since the list is cleared for each event performed below.
            const auto creation = seen->calls;
            std::map<std::string, std::string> ran;
            for (const objectevents::OwnEvent& e : objectevents::OwnEvents(def, index)) {
                const std::string event = objectevents::EventName(e.type, e.number);
                // The row is expected to be named after the object and event, such as
                // tsl_Object_o_rift_pile_Step_0. Another name here means the event is bound to
                // some other row.
                if (objectevents::RowName(run.harness.Rows(), e.code) != prefix + event)
                    notes += " (" + event + " row " + objectevents::RowName(run.harness.Rows(), e.code) + ")";
                if (!gametest::RowHasCode(e.code)) notes += " (" + event + " row has no code)";
                // Type 0 is the Create event. It already ran when the instance was made, so its
                // recorded calls are used instead of performing it a second time on a live
                // instance.
                if (e.type == 0) {
                    seen->calls = creation;
                } else if (CInstance* self = Live(id)) {
                    // Cleared right before the event is performed, so calls of the event before it
                    // are not counted again.
                    seen->calls.clear();
                    Call(self, "event_perform", {double(e.type), double(e.number)});
                } else {
                    // An earlier event may have destroyed the instance. The event is then listed
                    // as "gone", which matches no script in the table.
                    ran[event] = "gone";
                    continue;
                }
                std::string what;
                // Calls are joined with "+", so a script run twice reads "RiftPile+RiftPile" and
                // one that never ran leaves the event name bare. Both differ from the single
                // script expected.
                for (const auto& [caller, script] : seen->calls)
                    if (caller == prefix + event) what += (what.empty() ? "" : "+") + script;
                ran[event] = what;
            }
            // No instance has this index, so the destruction below and anything else before the
            // next object goes unrecorded.
            seen->object = -1;
            std::string line = std::string(o.name) + " " + NameOf(def->parentIndex) + " " +
                               SpriteName(def->spriteIndex) +
                               ((def->flags & kObjectFlagVisible) ? " shown" : " hidden") + ":";
            for (const auto& [event, what] : ran) line += " " + event + (what.empty() ? "" : "=" + what);
            run.harness.Report(line + notes);
            // Removed before the next object is made, so the two do not meet in the level. It may
            // already be gone through one of its own events.
            if (CInstance* self = Live(id)) Call(self, "instance_destroy", {});
        }
        run.harness.FinishAfterThisFrame();
    };
    run.enterFrame = 3;
    return run.Run(5);
}

// The parameter is an index into Groups(), which gives each group a level run and a test result of
// its own.
class RiftObjects : public ::testing::TestWithParam<size_t> {};

// Each object has its parent, first sprite and visibility and the events it
// should have, each running its one script called by the event's own
// function with no arguments; every other event is its parents'.
TEST_P(RiftObjects, EachObjectsEventsRunTheirOneScript) {
    const std::vector<Object>& group = Groups()[GetParam()];
    std::string expected;
    // Each report comes back as one line with a line break, in table order, so the expected text
    // is built the same way.
    for (const Object& o : group) expected += ExpectedLine(o) + "\n";
    EXPECT_EQ(RunObjects(group), expected);
}

// The end of the range is exclusive: 0 to 4 for the five groups. With a smaller end, groups would
// go untested without notice; with a larger one, Groups() would be read past its end.
INSTANTIATE_TEST_SUITE_P(Groups, RiftObjects, ::testing::Range(size_t(0), size_t(5)));

// The sprites the scenes count frames of, the boss's and the teal's sizes and
// the small mask the boss flies with: "name w x h frames" and, where the mask
// matters, its box.
TEST(RiftSprites, HoldTheFramesAndSizesTheScenesCountOn) {
    // Width and height must match exactly, while the frame count is a lower bound: a sprite with
    // more frames still passes.
    struct Need {
        int32_t index, width, height, minFrames;
    };
    const std::vector<Need> needs = {
        {2343, 48, 48, 2},  {2344, 48, 48, 10}, {2345, 48, 48, 10}, {2346, 48, 48, 3},  {2347, 48, 48, 3},
        {2348, 48, 48, 3},  {2349, 48, 48, 2},  {2350, 48, 48, 2},  {2353, 48, 48, 10}, {2354, 48, 48, 2},
        {2355, 48, 48, 10}, {2356, 48, 48, 5},  {2357, 48, 48, 10}, {2358, 48, 48, 2},  {2359, 48, 48, 13},
        {2360, 48, 48, 1},  {2317, 16, 16, 1},  {2318, 16, 16, 5},  {2321, 16, 16, 5},  {2322, 16, 16, 5},
        {2323, 16, 16, 6},  {2324, 16, 16, 4},  {2325, 16, 16, 12}, {2326, 16, 16, 7},  {2327, 16, 16, 2},
        {2329, 16, 16, 2},  {2330, 16, 16, 6},  {2331, 16, 16, 6},  {2332, 16, 16, 3},  {2337, 16, 16, 2},
        {2339, 16, 16, 3},  {2394, 16, 40, 4},  {2395, 16, 40, 4},  {2399, 48, 48, 6},  {2385, 64, 64, 1},
    };
    std::string expected;
    for (const Need& n : needs)
        expected += std::to_string(n.index) + " " + std::to_string(n.width) + "x" + std::to_string(n.height) + " ok\n";
    runstatetest::LevelRun run;
    run.setUp = [&run, &needs](int32_t, CInstance* c) {
        std::string seen;
        for (const Need& n : needs) {
            const double frames = Call(c, "sprite_get_number", {double(n.index)});
            const double w = Call(c, "sprite_get_width", {double(n.index)});
            const double h = Call(c, "sprite_get_height", {double(n.index)});
            seen += std::to_string(n.index) + " " + std::to_string(int32_t(w)) + "x" + std::to_string(int32_t(h)) +
                    (frames >= n.minFrames ? " ok" : " " + std::to_string(int32_t(frames)) + " frames") + "\n";
        }
        // The mask of the boss aloft is small, the spike points right from its base.
        const auto box = [c](int32_t sprite) {
            // The box edges are the first and last pixels inside it, hence the + 1: a left edge of
            // 22 and a right edge of 25 make a width of 4.
            return std::to_string(int32_t(Call(c, "sprite_get_bbox_right", {double(sprite)}) -
                                          Call(c, "sprite_get_bbox_left", {double(sprite)}) + 1)) +
                   "x" +
                   std::to_string(int32_t(Call(c, "sprite_get_bbox_bottom", {double(sprite)}) -
                                          Call(c, "sprite_get_bbox_top", {double(sprite)}) + 1));
        };
        seen += "mask 2363 " + box(2363) + "\n";
        const double spike = Sprite_FindIndex("s_black_explosion_spike");
        // An x origin of 0 puts the whole picture to the right of the instance's position, so a
        // turned spike swings about its base.
        seen += "spike origin " + std::to_string(int32_t(Call(c, "sprite_get_xoffset", {spike})));
        run.harness.Report(seen);
        run.harness.FinishAfterThisFrame();
    };
    run.enterFrame = 3;
    // The last line break comes from the report itself, since the reported text has none at its
    // end.
    EXPECT_EQ(run.Run(5), expected + "mask 2363 4x4\nspike origin 0\n");
}

}  // namespace bosses_rift_objects
