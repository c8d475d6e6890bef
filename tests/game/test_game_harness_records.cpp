// The harness's first-room hook, its binding guard and watches, and its
// records of instances, sound changes, shader and GPU calls, whole texts and
// the engine's own sprite draws, through the real start-up on the generated
// game (each run in a child process, reporting what it saw) and on small
// writer-made games.
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/sprite/SpriteTable.h"
#include "game/GameCodeRefs.h"
#include "game/common/ScriptSupport.h"
#include "tests/engine/runner/startup/RunnerGame.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace game_harness_records {

using gameharness::BuiltinCall;
using gameharness::DrawCall;
using gameharness::GameHarness;
using gameharness::InstanceRecord;

// Whole values print without a decimal point and the rest with %g. The split matters for large
// numbers: 16777215 prints as itself, where %g would give 1.67772e+07. The cast to int64_t needs a
// finite value within that type's range.
std::string Num(double d) {
    char text[32];
    std::snprintf(text, sizeof text, d == double(int64_t(d)) ? "%.0f" : "%g", d);
    return text;
}
// Puts the space before each number, so the result can be appended straight to a function's name
// and an empty list adds nothing: {3, 0.25, 100} gives " 3 0.25 100".
std::string Nums(const std::vector<double>& numbers) {
    std::string line;
    for (double d : numbers) line += " " + Num(d);
    return line;
}
// Building a std::string from a null pointer is undefined, so an index without a name becomes "?"
// and shows up as a mismatch in the report.
std::string ObjectName(int32_t object) {
    const char* name = Object_GetName(object);
    return name ? name : "?";
}
double DrmFree() { return script::GlobalReal(game::var::drm_free.slot); }

// The scene the main menu's object makes in its Create, in its order (the
// duck makes its shadow in its own Create): each instance as
// "<before><object><after>".
std::string MenuScene(const std::string& before, const std::string& after) {
    // The order of the rows is part of what the tests expect, because the harness's records are
    // written out in the order they were added. A count stands for that many consecutive instances
    // of one object, so the table expands to 32 entries, 17 of them o_water_shimmer.
    const std::pair<const char*, int32_t> scene[] = {
        {"o_main_menu_background", 1}, {"o_main_menu_stone_bottom", 1}, {"o_pond_animals", 1},
        {"o_water_shimmer", 17},       {"o_fisher_mm", 1},              {"o_duck_mm_running", 1},
        {"o_shadow_mainmenu", 1},      {"o_chicken1_mm", 1},          {"o_text_bubble", 1},            {"o_chicken2_mm", 1},
        {"o_text_bubble2", 1},         {"o_menu_world_dust", 1},        {"o_PlayerMenu", 4}};
    std::string text;
    for (const auto& [name, count] : scene)
        for (int32_t k = 0; k < count; ++k) text += before + name + after;
    return text;
}

// ---------------------------------------------------------------------------
// The hook before the first room's instances

struct HookCase {
    const char* name;
    bool setDrmFree;  // the hook clears drm_free, which the build settings set to 1
    uint32_t seed;    // 0: none set
    std::string expected;
};

// The order is proved by the report itself: the hook, the controller's Create and frame 0 each add
// a line as they run, and the whole text is compared. A hook that ran late or twice would change
// the order, the counts or the number of lines.
TEST(GeneratedGameHarnessHook, RunsOnceBeforeRoomZerosInstancesAreMadeAndAfterTheGlobalInitialisation) {
    // The two cases differ in what the hook leaves behind. Both hook lines show drm_free 1, since
    // the hook reports before it writes; in the second case the controller's Create then sees 0,
    // which shows that the write came after the global initialisation and was not overwritten.
    const HookCase cases[] = {
        {"a hook that only looks", false, 0,
         "hook: instances made 0, controllers 0, drm_free 1, seed 0\n"
         "controller Create: drm_free 1, seed 0\n"
         "frame 0: hook runs 1, made o_MainController at frame -1 o_MainMenuGenerator at frame -1" +
             MenuScene(" ", " at frame -1") + " o_music at frame -1 o_vibration at frame -1\n"},
        {"a hook that sets a global, with a seed", true, 99,
         "hook: instances made 0, controllers 0, drm_free 1, seed 99\n"
         "controller Create: drm_free 0, seed 99\n"
         "frame 0: hook runs 1, made o_MainController at frame -1 o_MainMenuGenerator at frame -1" +
             MenuScene(" ", " at frame -1") + " o_music at frame -1 o_vibration at frame -1\n"},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness harness;
        gametest::UseGameTable(harness);
        // A seed of 0 leaves SetSeed uncalled, and the expected text for that case has
        // Random_GetSeed returning 0 both in the hook and in the controller's Create.
        if (c.seed) harness.SetSeed(c.seed);
        // Declared inside the loop, so each case counts from zero. The run happens in a child
        // process, so the count reaches the comparison as report text; the parent's own copy does
        // not tell what the child did.
        int32_t hookRuns = 0;
        harness.beforeFirstRoom = [&] {
            ++hookRuns;
            // Reported before drm_free is touched, so the line shows the state the hook was
            // handed: no instance recorded as made, no live controller, the build setting's value
            // and the seed already in place.
            harness.Report("hook: instances made " + std::to_string(harness.created.size()) + ", controllers " +
                           std::to_string(gametest::LiveInstances("o_MainController").size()) + ", drm_free " +
                           Num(DrmFree()) + ", seed " + std::to_string(Random_GetSeed()));
            if (c.setDrmFree) script::SetGlobal(game::var::drm_free, 0.0);
        };
        // The controller's Create has no code yet: watched, it shows what room 0's first instance sees.
        harness.WatchEvent(game::event::o_MainController_Create_0, [&](CInstance*, CInstance*) {
            harness.Report("controller Create: drm_free " + Num(DrmFree()) + ", seed " + std::to_string(Random_GetSeed()));
        });
        // By frame 0 the first room's instances exist, so the list holds the whole start-up. Their
        // records carry frame -1, the number used for what is made before the first frame.
        harness.beforeFrame = [&](int32_t frame) {
            if (frame != 0) return;
            std::string line = "frame 0: hook runs " + std::to_string(hookRuns) + ", made";
            for (const InstanceRecord& r : harness.created)
                line += " " + ObjectName(r.object) + " at frame " + std::to_string(r.frame);
            harness.Report(line);
        };
        EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
        EXPECT_EQ(harness.report, c.expected) << harness.output;
    }
}

// Stand-ins bound and rows watched from the hook are the ones room 0 runs;
// the same from before the run. A script row watched in the hook is called
// through the watch (the scripts were bound before the hook ran).
TEST(GeneratedGameHarnessHook, StandInsBoundAndRowsWatchedFromItAreTheOnesTheRunUses) {
    for (const bool fromHook : {true, false}) {
        SCOPED_TRACE(fromHook ? "from the hook" : "before the run");
        GameHarness harness;
        gametest::UseGameTable(harness);
        harness.SetSeed(5);
        int32_t stateCalls = 0, creates = 0;
        uint32_t seedAtCreate = 0;
        // One binder serves both ways in, so the two runs can differ only in when it is called. It
        // captures the counters by reference, and they are declared in the same loop body so that
        // they outlive the run.
        const auto bind = [&] {
            harness.WatchEvent(game::event::o_MainController_Create_0, [&](CInstance*, CInstance*) {
                ++creates;
                seedAtCreate = Random_GetSeed();
            });
            // The watch reports the argument count it is given. The call in frame 1 passes the
            // single value 3.0, so the line must say 1, and it must come before the line with the
            // script's answer, which is written once the call has returned.
            harness.WatchScript(game::row::PlayerMoveState, [&](CInstance*, CInstance*, int argc, ScriptValue**) {
                ++stateCalls;
                harness.Report("state script watched with " + std::to_string(argc) + " arguments");
            });
        };
        if (fromHook)
            harness.beforeFirstRoom = bind;
        else
            bind();
        // Frame 0 comes after room 0's instances were made, so the counters filled by the
        // controller's Create can be read here. One Create with seed 5 shows that the watch was in
        // place in time and that the seed was already set.
        harness.beforeFrame = [&](int32_t frame) {
            if (frame == 0)
                harness.Report("controller creates " + std::to_string(creates) + ", seed " +
                               std::to_string(seedAtCreate));
            if (frame != 1) return;
            // The script is called with a real instance as both self and other. The loop looks
            // each id up and keeps the last; the pointer stays null if no controller is live.
            CInstance* controller = nullptr;
            for (int32_t id : gametest::LiveInstances("o_MainController")) controller = InstanceHash::Find(id);
            script::Value r;
            // The per-player artefact the state reads, as a run's reset leaves it.
            script::SetGlobal(game::var::artefact_crutch, 0, 0);
            script::Script(controller, controller, r, game::row::PlayerMoveState, 3.0);
            harness.Report("state script gave " + Num(r.Real()) + " after " + std::to_string(stateCalls) +
                           " watched call");
        };
        EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
        EXPECT_EQ(harness.report,
                  "controller creates 1, seed 5\n"
                  "state script watched with 1 arguments\n"
                  "state script gave 0 after 1 watched call\n")
            << harness.output;
    }
}

// ---------------------------------------------------------------------------
// The binding guard

ScriptValue* ScriptProbe(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    // Answers through the result slot it is handed and returns that same slot. The binding test
    // does not call it: it compares this function's address with the one in the harness's table.
    result->SetReal(7);
    return result;
}
void EventProbe(CInstance*, CInstance*) {}

// One attempt to bind. The row's name and the form asked for are separate, so that a script can be
// offered to an event row and the other way round.
struct BindCase {
    const char* row;
    bool asScript;
    const char* failure;  // after "row <index> <row name> "; empty: the bind holds
};

// Builds the whole refusal text with the row's index looked up by name, so the expectation does
// not depend on where the row stands in the table.
std::string Refusal(const char* row) {
    return "row " + std::to_string(gametest::Row(row)) + " " + row +
           " has the game's own code: a stand-in may not replace it (watch it instead)";
}

TEST(GameHarnessBinding, AStandInGoesOnlyAtAnUnwrittenRowOfItsOwnForm) {
    const BindCase cases[] = {
        {"tsl_Object_o_Delta_Step_2", false, "has the game's own code: a stand-in may not replace it (watch it instead)"},
        {"tsl_Script_DeltaEndStep", true, "has the game's own code: a stand-in may not replace it (watch it instead)"},
        {"tsl_Object_o_Delta_Step_2", true, "is an event row, not a script row"},
        {"tsl_Script_Unused1465", false, "is a script row, not an event row"},
        {"tsl_Object_Unused_Other_3332", false, ""},
        {"tsl_Script_Unused1465", true, ""},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.asScript ? " as a script" : " as an event"));
        // A precondition of the refusal cases: if this row had no code, there would be nothing for
        // the guard to protect. ASSERT ends the test here, which is clearer than a confusing
        // mismatch further down.
        ASSERT_TRUE(gametest::RowHasCode(gametest::Row("tsl_Object_o_Delta_Step_2")));
        GameHarness harness;
        gametest::UseGameTable(harness);
        const int32_t row = gametest::Row(c.row);
        ASSERT_GE(row, 0);
        // Wrapped in a lambda so that the same attempt can run inside the macro that expects a
        // failure and, in the other branch, plainly, where a reported failure would fail the test.
        const auto bind = [&] {
            if (c.asScript)
                harness.BindScript(row, ScriptProbe);
            else
                harness.BindEvent(row, EventProbe);
        };
        // Tests the first character: an empty string means that the bind must hold.
        if (*c.failure) {
            const std::string failure = "row " + std::to_string(row) + " " + c.row + " " + c.failure;
            // The macro from gtest-spi passes when the statement raises exactly one non-fatal
            // failure whose message contains this text, so neither silence nor a second failure is
            // accepted.
            EXPECT_NONFATAL_FAILURE(bind(), failure);
            // The message alone does not show that the row was left as it was. Both pointers are
            // compared with the game's table, so a refused script must not have landed in the
            // event column either.
            EXPECT_EQ(harness.Rows()[size_t(row)].script, g_GameCodeTable[row].script);
            EXPECT_EQ(harness.Rows()[size_t(row)].event, g_GameCodeTable[row].event);
        } else {
            bind();
            if (c.asScript)
                EXPECT_EQ(harness.Rows()[size_t(row)].script, &ScriptProbe);
            else
                EXPECT_EQ(harness.Rows()[size_t(row)].event, &EventProbe);
        }
    }
    // The two indices just outside the table: valid rows run from 0 to kGameCodeRows - 1, so -1
    // and kGameCodeRows are the nearest wrong ones on each side. They must be reported as missing
    // and not used as an index.
    GameHarness harness;
    gametest::UseGameTable(harness);
    for (const int32_t row : {-1, kGameCodeRows})
        EXPECT_NONFATAL_FAILURE(harness.BindEvent(row, EventProbe), "no row " + std::to_string(row) + " in the table");
}

// Refused in the real start-up too: the report says so and the game's own row still runs.
TEST(GameHarnessBinding, AStandInOverTheGamesCodeIsRefusedFromTheHookAndTheRowKeepsRunning) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    const int32_t row = game::event::o_Delta_Step_2;
    int32_t endSteps = 0;
    // The controller's own End Steps, whatever else the start-up makes.
    harness.WatchEvent(row, [&](CInstance* self, CInstance*) {
        if (self && self->objectIndex == Object_FindIndex("o_MainController")) ++endSteps;
    });
    // The watch on the same row was set before the run and the bind is tried in the hook, so this
    // also shows that a refused bind leaves an existing watch working.
    harness.beforeFirstRoom = [&] { harness.BindEvent(row, EventProbe); };
    // With a run of 2 frames this function is still called with frame 2. By then frames 0 and 1
    // have run their End Steps, which gives the expected count of 2.
    harness.beforeFrame = [&](int32_t frame) {
        if (frame == 2) harness.Report("End Steps run " + std::to_string(endSteps));
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
    // The refusal comes back as a report line starting with "harness: " and the child still exits
    // with 0, so a refused bind shows in the text and not in the exit code.
    EXPECT_EQ(harness.report, "harness: " + Refusal("tsl_Object_o_Delta_Step_2") + "\nEnd Steps run 2\n")
        << harness.output;
}

// ---------------------------------------------------------------------------
// Instances made and destroyed

// "<made|destroyed> <object> <label> frame <f>", the ids labelled by the test.
// Unlabelled ids are written from `base` on (player + n), so puffs that the
// menu's figures jump with at the start-up, which are left out, move none.
std::string InstanceLines(const GameHarness& harness, const std::map<int32_t, std::string>& labels, int32_t base) {
    // Writes the created list in full and then the destroyed list. The lines are therefore in time
    // order within each list but not across the two: a later creation stands above an earlier
    // destruction.
    std::string lines;
    const auto add = [&](const char* what, const std::vector<InstanceRecord>& records) {
        for (const InstanceRecord& r : records) {
            if (ObjectName(r.object) == "o_smoke_small") continue;
            // A label wins over the id. Without one, the id is written relative to the base: with
            // base 500, id 498 becomes "id player - 2" and id 501 becomes "id player + 1". The
            // sign is written apart from the absolute value to leave a space between them.
            const auto label = labels.find(r.id);
            const int32_t offset = r.id - base;
            const std::string id = "id player " + std::string(offset < 0 ? "- " : "+ ") + std::to_string(std::abs(offset));
            lines += std::string(what) + " " + ObjectName(r.object) + " " +
                     (label == labels.end() ? id : label->second) + " frame " + std::to_string(r.frame) + "\n";
        }
    };
    add("made", harness.created);
    add("destroyed", harness.destroyed);
    return lines;
}

// The two ways of making an instance, and below the two ways of destroying one: calling the
// engine's command directly, or going through the built-in that game code uses. Both must leave
// the same records, so the cases share one expected text.
enum class Make { kCommand, kBuiltin };
enum class Unmake { kCommand, kBuiltin };
struct LifeCase {
    const char* name;
    Make make;
    Unmake unmake;
};

// Made before its Create runs, destroyed before its Destroy event runs; the
// controller placed by room 0, and the service objects its creation makes
// with the main menu's scene, are made before the first frame, the duck's
// run dust in frame 0, the logo of its first state in frame 1.
TEST(GeneratedGameHarnessRecords, InstancesMadeAndDestroyedCarryTheirObjectIdAndFrame) {
    const LifeCase cases[] = {
        {"the engine's commands", Make::kCommand, Unmake::kCommand},
        {"the game's built-ins", Make::kBuiltin, Unmake::kBuiltin},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness harness;
        gametest::UseGameTable(harness);
        // Filled while the child runs and read there at frame 3. Labels may be added after the
        // record was made, because the records keep ids and the names are put in when the lines
        // are written.
        std::map<int32_t, std::string> labels;
        int32_t player = -1;
        harness.WatchEvent(game::event::o_Player_Create_0, [&](CInstance* self, CInstance*) {
            // Looking at the last record is enough because the watch runs ahead of the event's own
            // code: the gun, shadow and other instances that the player's Create makes would
            // otherwise stand behind the player's record.
            const bool seen = !harness.created.empty() && harness.created.back().id == self->id;
            harness.Report(std::string("player Create: made record ") + (seen ? "before it" : "missing"));
        });
        harness.WatchEvent(game::event::o_Player_Destroy_0, [&](CInstance* self, CInstance*) {
            // The record has to be the newest one when the Destroy event is watched, so a record
            // added after the event had run would be reported as missing.
            const bool seen = !harness.destroyed.empty() && harness.destroyed.back().id == self->id;
            harness.Report(std::string("player Destroy: destroyed record ") + (seen ? "before it" : "missing"));
        });
        harness.beforeFrame = [&](int32_t frame) {
            if (frame == 0) {
                for (int32_t id : gametest::LiveInstances("o_MainController")) labels[id] = "controller";
                for (const char* service : {"o_MainMenuGenerator", "o_music", "o_vibration"})
                    for (int32_t id : gametest::LiveInstances(service)) labels[id] = "service";
                // What the menu's object made: every instance after it up to the music player.
                const std::vector<int32_t> menu = gametest::LiveInstances("o_MainMenuGenerator");
                const std::vector<int32_t> music = gametest::LiveInstances("o_music");
                // Relies on ids growing in the order instances are made: what the menu's object
                // makes lies strictly between its own id and the music player's. The two empty
                // checks guard the [0] accesses.
                for (const InstanceRecord& r : harness.created)
                    if (!menu.empty() && !music.empty() && r.id > menu[0] && r.id < music[0]) labels[r.id] = "scene";
            }
            if (frame == 1) {
                const int32_t object = Object_FindIndex("o_Player");
                // Must stand before the player is made and lives to the end of this block. That is
                // why the expected text has an o_LevelGenerator made just ahead of the player, at
                // player - 1, and destroyed in the same frame 1.
                playertest::SpawnAsGenerator spawn(0, true);  // the player's Create reads its number there
                if (c.make == Make::kCommand) {
                    CInstance* made = Command_CreateInstance(object, 40, 50);
                    player = made ? made->id : -1;
                } else {
                    // The built-in takes x, y, depth and object, all as reals, and answers the new
                    // id as a real, hence the cast back. The command above returns a pointer that
                    // may be null, which becomes -1.
                    player = int32_t(script::BuiltinReal(nullptr, nullptr, game::builtin::instance_create_depth, 40.0,
                                                         50.0, 0.0, double(object)));
                }
                labels[player] = "player";
            }
            if (frame == 2) {
                // The first state's second step made the title logo.
                for (int32_t id : gametest::LiveInstances("o_logo")) labels[id] = "logo";
                // Looked up again by id instead of keeping the pointer from frame 1. The built-in
                // below gets no arguments: the instance to destroy is the self it is called with.
                CInstance* instance = InstanceHash::Find(player);
                if (c.unmake == Unmake::kCommand)
                    Command_DestroyInstance(instance);
                else
                    script::BuiltinReal(instance, instance, game::builtin::instance_destroy);
            }
            // Frame 3 is the first call after the destruction in frame 2. The lines already end in
            // a newline and the report adds its own, so the expected text ends in two.
            if (frame == 3) harness.Report(InstanceLines(harness, labels, player));
        };
        EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 3), 0) << harness.output;
        EXPECT_EQ(harness.report,
                  "player Create: made record before it\n"
                  "player Destroy: destroyed record before it\n"
                  "made o_MainController controller frame -1\n"
                  "made o_MainMenuGenerator service frame -1\n" +
                      MenuScene("made ", " scene frame -1\n") +
                      "made o_music service frame -1\n"
                      "made o_vibration service frame -1\n"
                      // the menu's running duck kicks up its first dust in its first step
                      "made o_run_dust id player - 2 frame 0\n"
                      // the level generator the player's number is read from, standing for the spawning
                      "made o_LevelGenerator id player - 1 frame 1\n"
                      "made o_Player player frame 1\n"
                      // what the player's Create makes for it
                      "made o_gun id player + 1 frame 1\n"
                      "made o_gun_tip id player + 2 frame 1\n"
                      "made o_gun_flash id player + 3 frame 1\n"
                      "made o_ingame_button id player + 4 frame 1\n"
                      "made o_ingame_button_text id player + 5 frame 1\n"
                      "made o_player_marker id player + 6 frame 1\n"
                      "made o_shadow_player id player + 7 frame 1\n"
                      "made o_crosshair_red id player + 8 frame 1\n"
                      "made o_logo logo frame 1\n"
                      "destroyed o_LevelGenerator id player - 1 frame 1\n"
                      "destroyed o_Player player frame 2\n\n")
            << harness.output;
    }
}

// On a small game, in-process: a copy is made too; the instances the game's
// end takes away are not destroyed.
namespace lifecycle_game {

// The names are given here with index -1 and are resolved by BindBuiltinRefs at the start of the
// test, which has to happen before a step calls through them.
BuiltinRefEntry g_refs[] = {{"instance_create_depth", -1}, {"instance_copy", -1}, {"instance_destroy", -1}};
// Indices into g_refs, so the two lists must keep the same order.
enum { kCreate, kCopy, kDestroy };
// Set for the length of the run so that the plain event function can reach the harness, and
// cleared afterwards because it points at a local of the test.
GameHarness* g_harness = nullptr;
std::vector<InstanceRecord> g_made, g_destroyed;  // what the step did, as it saw it
int32_t g_thing = -1;

// Makes the thing in frame 1, copies it in frame 2 and destroys it in frame 3, noting each act in
// the form the harness should record it. FramesStarted already counts the current frame, so one is
// taken off: during frame 1 it returns 2.
void ControllerStep(CInstance* self, CInstance*) {
    const int32_t frame = g_harness->FramesStarted() - 1;
    const int32_t object = Object_FindIndex("o_thing");
    CInstance* thing = InstanceHash::Find(g_thing);
    if (frame == 1) {
        g_thing = int32_t(rungame::CallBoundReal(g_refs[kCreate], self, {5, 6, 0, object}));
        g_made.push_back({object, g_thing, frame});
    } else if (frame == 2 && thing) {
        // The copy's id goes into the list but g_thing keeps the original's. Frame 3 therefore
        // destroys the original, and the copy is still alive when the game ends, which is what the
        // check on the destroyed list needs.
        g_made.push_back({object, int32_t(rungame::CallBoundReal(g_refs[kCopy], thing, {1})), frame});
    } else if (frame == 3 && thing) {
        rungame::CallBoundReal(g_refs[kDestroy], thing, {});
        g_destroyed.push_back({object, g_thing, frame});
    }
}

class LifecycleGame : public rungame::RunnerGameTest {};

// Runs in this process, so the records can be compared directly as lists instead of as report
// text. The controller and the copy outlive the steps; if the game's end counted as destruction,
// the destroyed list would hold more than the one expected entry.
TEST_F(LifecycleGame, MadeCopiedAndDestroyedInstancesAreRecordedAndTheGamesEndDestroysNone) {
    rungame::BindBuiltinRefs(g_refs);
    AddObject("o_controller", {{kEventStep, 0, ControllerStep}});
    AddObject("o_thing");
    const int32_t controllerId = Place(AddRoom("r_main"), "o_controller", 0, 0).id;
    desc.header.lastInstanceId += 1;  // the ids the game makes follow the placed one
    GameHarness harness;
    g_harness = &harness;
    // These are globals of the namespace and would keep the entries of an earlier run in the same
    // process, so all three are reset. The first expected record is the controller that the room
    // places, at frame -1.
    g_made = {{0, controllerId, -1}};  // o_controller is object 0
    g_destroyed.clear();
    g_thing = -1;
    // Installed before Run and removed after it. The harness's own lists are still read after
    // Uninstall, so the object has to outlive the run.
    harness.Install(5);
    EXPECT_EQ(Run(), 0) << output;
    harness.Uninstall();
    g_harness = nullptr;
    // Expects the controller, the thing and the copy. It is an ASSERT because the next line
    // indexes up to 2, which would run past the end if a step had not done its part.
    ASSERT_EQ(g_made.size(), 3u);
    EXPECT_NE(g_made[1].id, g_made[2].id);
    EXPECT_EQ(harness.created, g_made);
    EXPECT_EQ(harness.destroyed, g_destroyed);
}

}  // namespace lifecycle_game

// ---------------------------------------------------------------------------
// Sound changes, shader and GPU calls

struct CallCase {
    const BuiltinRefEntry* ref;
    std::vector<builtincall::Arg> args;
    // Null when the call should not appear in the list under test: it is still made, but left out
    // of the expected lines.
    const char* list;  // which record list holds it
};

// Writes records in the same form as the expected lines the test builds from its cases. An
// instance other than the controller is written by its id, so a call put down to the wrong
// instance shows in the comparison.
std::string CallLines(const char* list, const std::vector<BuiltinCall>& calls, int32_t controller) {
    std::string lines;
    for (const BuiltinCall& call : calls)
        lines += std::string(list) + " " + call.function + Nums(call.numbers) + " frame " + std::to_string(call.frame) +
                 (call.instance == controller ? " by the controller" : " by " + std::to_string(call.instance)) + "\n";
    return lines;
}

// The controller makes the calls in its End Step (o_Delta's, watched) at frame 2.
TEST(GeneratedGameHarnessRecords, SoundChangesShaderAndGpuCallsAreRecordedWithTheirArgumentsFrameAndInstance) {
    namespace b = game::builtin;
    const std::vector<CallCase> cases = {
        {&b::audio_play_sound, {3, 1, 0}, nullptr},  // a play is a play record, not a change
        {&b::audio_sound_gain, {3, 0.25, 100}, "sound"},
        {&b::audio_sound_pitch, {3, 1.5}, "sound"},
        {&b::audio_pause_sound, {3}, "sound"},
        {&b::audio_resume_sound, {3}, "sound"},
        {&b::audio_sound_set_track_position, {3, 0.125}, "sound"},
        {&b::audio_pause_all, {}, "sound"},
        {&b::audio_resume_all, {}, "sound"},
        {&b::audio_stop_sound, {3}, "sound"},
        {&b::audio_stop_all, {}, "sound"},
        {&b::shader_set, {0}, "shader"},
        {&b::shader_reset, {}, "shader"},
        {&b::gpu_set_blendmode, {1}, "gpu"},
        {&b::gpu_set_blendmode_ext, {2, 5}, "gpu"},
        {&b::gpu_set_blendenable, {0}, "gpu"},
        {&b::gpu_set_blendenable, {1}, "gpu"},
    };
    std::string expected;
    // The report writes the three lists one after another, so the expected lines are grouped the
    // same way. Within a list they keep the order of the calls.
    for (const char* list : {"sound", "shader", "gpu"})
        for (const CallCase& c : cases) {
            if (!c.list || std::string(c.list) != list) continue;
            expected += std::string(list) + " " + c.ref->name;
            for (const builtincall::Arg& a : c.args) expected += " " + Num(a.number);
            expected += " frame 2 by the controller\n";
        }
    expected += "plays 1\n";

    GameHarness harness;
    gametest::UseGameTable(harness);
    int32_t controller = -1;
    std::string lines;
    // Only the calls made here: the controller's own Post-Draw sets the blending every frame.
    const auto made = [](const std::vector<BuiltinCall>& calls, size_t from) {
        // Keeps the entries from a size noted earlier. The clamp makes an index beyond the end
        // give an empty list instead of an invalid iterator.
        return std::vector<BuiltinCall>(calls.begin() + std::ptrdiff_t(std::min(from, calls.size())), calls.end());
    };
    harness.WatchEvent(game::event::o_Delta_Step_2, [&](CInstance* self, CInstance*) {
        // Three frames started means that frame 2 is running. The event belongs to o_Delta, so the
        // object check keeps other instances that run it from making the calls a second time.
        if (harness.FramesStarted() != 3 || Object_FindIndex("o_MainController") != self->objectIndex) return;
        controller = self->id;
        // The sizes before the calls mark where the test's own entries begin; earlier ones belong
        // to the rest of the run.
        const size_t sounds = harness.soundChanges.size(), shaders = harness.shaderCalls.size(),
                     gpu = harness.gpuCalls.size();
        // Each call returns a value that the caller owns and has to release, even where the answer
        // is of no interest.
        for (const CallCase& c : cases) rungame::CallBound(*c.ref, self, c.args).Free();
        // Written out at once, inside the End Step, so that what the controller's drawing later
        // adds to the GPU list in this frame stays out.
        lines = CallLines("sound", made(harness.soundChanges, sounds), controller) +
                CallLines("shader", made(harness.shaderCalls, shaders), controller) +
                CallLines("gpu", made(harness.gpuCalls, gpu), controller);
    });
    harness.beforeFrame = [&](int32_t frame) {
        if (frame != 3) return;
        // The plays of frame 2, where the calls are made (the start-up plays its title chime before).
        int32_t plays = 0;
        for (const gameharness::SoundStart& s : harness.sounds) plays += s.frame == 2 ? 1 : 0;
        harness.Report(lines + "plays " + std::to_string(plays));
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 3), 0) << harness.output;
    EXPECT_EQ(harness.report, expected) << harness.output;
}

// ---------------------------------------------------------------------------
// The engine generator's draws

// "<key>: <line>" lines of a report, each line without its key, in turn.
std::string Keyed(const std::string& report, const std::string& key) {
    // Picks one kind of line out of a mixed report. The key must stand at the start and be
    // followed by a colon and a space, so "record" matches "record: random 10" but neither
    // "records: some" nor "recorded answer: 4".
    std::string lines;
    for (size_t at = 0; at < report.size();) {
        // A last line without a newline makes find return npos; the clamp to the report's size
        // then takes the rest, and the next position ends the loop.
        const size_t end = std::min(report.find('\n', at), report.size());
        const std::string line = report.substr(at, end - at);
        if (line.rfind(key + ": ", 0) == 0) lines += line.substr(key.size() + 2) + "\n";
        at = end + 1;
    }
    return lines;
}

// Asked for, every draw the controller makes in its End Step at frame 2 is
// recorded in turn, with its arguments, what it drew (the call's own
// answer), the frame and the instance; a seed set is no draw, and no other
// record list gains an entry. Not asked for, none of the run's draws is.
TEST(GeneratedGameHarnessRecords, RandomDrawsAreRecordedInTurnWithWhatTheyDrewOnlyWhenAskedFor) {
    namespace b = game::builtin;
    const std::vector<CallCase> cases = {
        {&b::random_set_seed, {42}, nullptr},
        {&b::random, {10}, "random"},
        {&b::random_range, {2, 5}, "random"},
        {&b::irandom, {6}, "random"},
        {&b::irandom_range, {-3, 3}, "random"},
        {&b::choose, {4, 8, 15}, "random"},
        {&b::irandom, {6}, "random"},
    };
    // Both the expected lines and the lines reported at the time of each call come from here, so
    // they have the same form as the records written at frame 3.
    const auto call = [](const CallCase& c) {
        std::string line = c.ref->name;
        for (const builtincall::Arg& a : c.args) line += " " + Num(a.number);
        return line + " frame 2 by the controller";
    };
    std::string expected;
    for (const CallCase& c : cases)
        if (c.list) expected += call(c) + "\n";
    // The same calls are made in both runs. Without the flag the calls and answers must still be
    // reported, while the list of draws stays empty.
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked for" : "not asked for");
        GameHarness harness;
        gametest::UseGameTable(harness);
        harness.recordRandomDraws = asked;
        // The range of records that belongs to the calls below. The rest of the run may draw as
        // well, so the entries before and after it are left out of the comparison.
        size_t first = 0, last = 0;
        harness.WatchEvent(game::event::o_Delta_Step_2, [&](CInstance* self, CInstance*) {
            if (harness.FramesStarted() != 3 || Object_FindIndex("o_MainController") != self->objectIndex) return;
            // The total size of four other record lists. Taken before and after the calls, the
            // difference has to be 0, so a draw that was also filed elsewhere would show up.
            const auto others = [&harness] {
                return harness.draws.size() + harness.soundChanges.size() + harness.shaderCalls.size() +
                       harness.gpuCalls.size();
            };
            const size_t before = others();
            first = harness.randomDraws.size();
            for (const CallCase& c : cases) {
                ScriptValue r = rungame::CallBound(*c.ref, self, c.args);
                if (c.list) {
                    harness.Report("call: " + call(c));
                    // -99 marks an answer that is not a real. It lies outside what these calls can
                    // draw, so it cannot pass for a genuine result.
                    harness.Report("answer: " + Num(r.Kind() == kKindReal ? r.real : -99));
                }
                r.Free();
            }
            last = harness.randomDraws.size();
            harness.Report("other records: " + std::to_string(others() - before));
        });
        harness.beforeFrame = [&](int32_t frame) {
            if (frame != 3) return;
            const std::vector<int32_t> controllers = gametest::LiveInstances("o_MainController");
            const int32_t controller = controllers.empty() ? -1 : controllers[0];
            // With recording off both bounds stay 0 and the loop writes nothing. The second bound
            // keeps the index inside the list.
            for (size_t i = first; i < last && i < harness.randomDraws.size(); ++i) {
                const gameharness::RandomDraw& d = harness.randomDraws[i];
                harness.Report("record: " + d.function + Nums(d.numbers) + " frame " + std::to_string(d.frame) +
                               (d.instance == controller ? " by the controller" : " by " + Num(d.instance)));
                harness.Report("recorded answer: " + Num(d.result));
            }
            // Looks at the whole run and not just the range above, so with recording off a single
            // draw recorded anywhere would turn "none" into "some".
            harness.Report("records: " + std::string(harness.randomDraws.empty() ? "none" : "some"));
        };
        EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 3), 0) << harness.output;
        EXPECT_EQ(Keyed(harness.report, "call"), expected);
        EXPECT_EQ(Keyed(harness.report, "record"), asked ? expected : "");
        // The answers are compared with what the calls themselves returned in the same run, so the
        // test does not depend on particular random numbers. Both sides go through Num, which
        // shows six significant digits for fractions.
        EXPECT_EQ(Keyed(harness.report, "recorded answer"), asked ? Keyed(harness.report, "answer") : "");
        EXPECT_EQ(Keyed(harness.report, "records"), asked ? "some\n" : "none\n");
        EXPECT_EQ(Keyed(harness.report, "other records"), "0\n");
    }
}

// ---------------------------------------------------------------------------
// Draw records: whole texts, and the sprites the engine draws itself

struct TextCase {
    const BuiltinRefEntry* ref;
    std::vector<builtincall::Arg> args;
};

TEST(GeneratedGameHarnessRecords, DrawRecordsKeepEveryTextArgumentWhole) {
    namespace b = game::builtin;
    std::string longText;
    // Gives 3090 characters in 20 lines: the separator is a newline after word19, word39 and so
    // on, and a space elsewhere. A record that cut the text at a fixed length or at a line break
    // would not match.
    for (int i = 0; i < 400; ++i) longText += "word" + std::to_string(i) + (i % 20 == 19 ? "\n" : " ");
    const std::vector<TextCase> cases = {
        {&b::draw_text, {10, 20, longText}},
        {&b::draw_text_ext, {0, 0, "line one\nline two#three", 12, 200}},
        {&b::draw_text_transformed, {5, 6, "鳥の歌 · ünïcödé", 2, 2, 90}},
        {&b::draw_text, {1, 2, ""}},
    };
    std::string expected;
    // A draw record keeps numbers and texts in separate lists, so the expected line does too:
    // draw_text_ext with 0, 0, a text, 12 and 200 becomes "draw_text_ext 0 0 12 200" followed by
    // the text in brackets.
    for (const TextCase& c : cases) {
        expected += c.ref->name;
        for (const builtincall::Arg& a : c.args)
            if (!a.isString) expected += " " + Num(a.number);
        for (const builtincall::Arg& a : c.args)
            if (a.isString) expected += " [" + a.text + "]";
        expected += "\n";
    }

    GameHarness harness;
    gametest::UseGameTable(harness);
    // Only the draws made here: the controller's own Post-Draw draws the game's image every frame.
    size_t first = 0, last = 0;
    // The calls are made from within one of the controller's Draw events, in frame 1, when two
    // frames have started. The list's size before and after them marks the test's own records.
    harness.WatchEvent(game::event::o_MainController_Draw_64, [&](CInstance* self, CInstance*) {
        if (harness.FramesStarted() != 2) return;
        first = harness.draws.size();
        for (const TextCase& c : cases) rungame::CallBound(*c.ref, self, c.args).Free();
        last = harness.draws.size();
    });
    harness.beforeFrame = [&](int32_t frame) {
        if (frame != 2) return;
        std::string lines;
        for (size_t i = first; i < last && i < harness.draws.size(); ++i) {
            const DrawCall& d = harness.draws[i];
            if (d.byEngine || d.frame != 1) continue;
            lines += d.function + Nums(d.numbers);
            for (const std::string& t : d.texts) lines += " [" + t + "]";
            // The record also has a single text field, which has to equal the first entry of the
            // list. A difference adds words to the line and so fails the comparison, while
            // agreement adds nothing.
            lines += (d.text == (d.texts.empty() ? "" : d.texts[0]) ? "" : " (first text differs)");
            lines += "\n";
        }
        harness.Report(lines);
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
    EXPECT_EQ(harness.report, expected + "\n") << harness.output;
}

struct DefaultDrawCase {
    const char* object;
    int32_t x, y;
    double xscale, yscale, angle, blend, alpha;
    const char* expected;  // the engine's draw of it at frame 2, or "" for none
};

// Each instance is drawn as it stands: its sprite, frame, place, scale, angle, blend and alpha.
TEST(GeneratedGameHarnessRecords, AnInstanceWithNoDrawEventIsDrawnByTheEngineAsADrawRecord) {
    // The first case gives both scales, the angle, the blend and the alpha distinct values, so
    // that two swapped fields would show. The second is a plain draw at another place, with an
    // object whose sprite has a different name from its own.
    const DefaultDrawCase cases[] = {
        {"o_graveyard_big_2x2_00", 64, 80, 2, 0.5, 45, 255, 0.5,
         "o_graveyard_big_2x2_00 sprite s_graveyard_big_2x2_00: image 0 at 64 80 scale 2 0.5 angle 45 blend 255 "
         "alpha 0.5\n"},
        {"o_dungeon_wall_b_left", 100, 120, 1, 1, 0, 16777215, 1,
         "o_dungeon_wall_b_left sprite s_dungeon_wall_b_left_2: image 0 at 100 120 scale 1 1 angle 0 blend 16777215 "
         "alpha 1\n"},
        // No sprite: nothing to draw. (A second controller would run the whole
        // creation and game end again.)
        {"o_rift_dark_patch", 10, 10, 1, 1, 0, 16777215, 1, ""},
    };
    std::string expected;
    for (const DefaultDrawCase& c : cases) expected += c.expected;

    GameHarness harness;
    gametest::UseGameTable(harness);
    std::map<int32_t, size_t> made;  // id -> case
    harness.beforeFrame = [&](int32_t frame) {
        // Made before frame 1 runs, looked at in the draws of frame 2 and reported before frame 3,
        // so the draws examined come from a complete frame in which the instances already existed.
        if (frame == 1)
            for (size_t k = 0; k < std::size(cases); ++k) {
                const DefaultDrawCase& c = cases[k];
                CInstance* i = Command_CreateInstance(Object_FindIndex(c.object), float(c.x), float(c.y));
                if (!i) continue;
                made[i->id] = k;
                // Written after creation, so these values replace what the instance started with.
                // Speed and image are set to 0 because an animation running on between frames 1
                // and 2 could change the expected "image 0".
                const std::pair<const char*, double> values[] = {
                    {"image_speed", 0},         {"image_index", 0},        {"image_xscale", c.xscale},
                    {"image_yscale", c.yscale}, {"image_angle", c.angle},  {"image_blend", c.blend},
                    {"image_alpha", c.alpha}};
                for (const auto& [name, value] : values) rungame::WriteBuiltIn(i, name, value);
            }
        if (frame != 3) return;
        // One slot for each case, so the report follows the order of the cases whatever order the
        // engine draws them in. Appending to the slot makes a second draw of the same instance
        // visible as an extra line.
        std::vector<std::string> lines(std::size(cases));
        for (const DrawCall& d : harness.draws) {
            // Leaves out draws made by game code, draws of other frames and instances this test
            // did not make. The count check also keeps the map lookups below from inserting new
            // entries.
            if (!d.byEngine || d.frame != 2 || !made.count(d.instance)) continue;
            // The numbers of an engine draw are read by position: sprite, image, x, y, the two
            // scales, angle, blend and alpha, at 0 to 8.
            const char* sprite = Sprite_GetName(int32_t(d.numbers[0]));
            lines[made[d.instance]] += std::string(cases[made[d.instance]].object) + " sprite " + (sprite ? sprite : "?") +
                                       ": image" + Nums({d.numbers[1]}) + " at" + Nums({d.numbers[2], d.numbers[3]}) +
                                       " scale" + Nums({d.numbers[4], d.numbers[5]}) + " angle" + Nums({d.numbers[6]}) +
                                       " blend" + Nums({d.numbers[7]}) + " alpha" + Nums({d.numbers[8]}) +
                                       (d.function == "draw_self" ? "" : " (not draw_self)") + "\n";
        }
        std::string all;
        for (const std::string& line : lines) all += line;
        harness.Report(all);
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 3), 0) << harness.output;
    EXPECT_EQ(harness.report, expected + "\n") << harness.output;
}

// ---------------------------------------------------------------------------
// The live instances of an object

struct FindCase {
    const char* object;
    const char* expected;  // the labels of its live instances, in instance_find's order
};

// Descendants count, destroyed instances do not; the order is instance_find's.
TEST(GeneratedGameHarnessRecords, TheLiveInstancesOfAnObjectAreTheOnesInstanceFindCounts) {
    // Two skeletons and one set of roots are made and the first skeleton is destroyed. The roots
    // are also found under o_Destruct, and both survivors under o_LevelObject_Anim, the skeleton
    // first because it was made first.
    const FindCase cases[] = {
        {"o_graveyard_wall_skeleton", "skeleton2"},
        {"o_swamp_roots", "roots"},
        {"o_Destruct", "roots"},
        {"o_LevelObject_Anim", "skeleton2 roots"},
        {"o_Player", ""},
    };
    std::string expected;
    for (const FindCase& c : cases) expected += std::string(c.object) + ": " + c.expected + "\n";

    GameHarness harness;
    gametest::UseGameTable(harness);
    std::map<int32_t, std::string> labels;
    harness.beforeFrame = [&](int32_t frame) {
        if (frame == 1) {
            // Two instances of one object, so that destroying one leaves the other to be found
            // under the same name.
            const char* made[][2] = {{"o_graveyard_wall_skeleton", "skeleton1"},
                                     {"o_graveyard_wall_skeleton", "skeleton2"},
                                     {"o_swamp_roots", "roots"}};
            for (const auto& m : made)
                if (CInstance* i = Command_CreateInstance(Object_FindIndex(m[0]), 32, 32)) labels[i->id] = m[1];
        }
        if (frame == 2)
            for (const auto& [id, label] : labels)
                if (label == "skeleton1") Command_DestroyInstance(InstanceHash::Find(id));
        // Read one frame after the destruction, when the destroyed skeleton must no longer be
        // counted.
        if (frame != 3) return;
        std::string lines;
        for (const FindCase& c : cases) {
            const std::vector<int32_t> ids = gametest::LiveInstances(c.object);
            const double object = Object_FindIndex(c.object);
            std::string line = std::string(c.object) + ": ";
            for (size_t n = 0; n < ids.size(); ++n) {
                // The separator comes from the second entry on. An instance this test did not make
                // is written by its id, so a stray one shows in the report.
                line += (n ? " " : "") + std::string(labels.count(ids[n]) ? labels[ids[n]] : std::to_string(ids[n]));
                // Asks the built-in for the same position in turn. Agreement adds nothing to the
                // line; a different id is written behind the entry, so the report tells which
                // position was wrong.
                const double found = script::BuiltinReal(nullptr, nullptr, game::builtin::instance_find, object, double(n));
                if (found != ids[n]) line += " (instance_find " + Num(found) + ")";
            }
            // The loop above goes no further than the helper's own list, so it could not notice an
            // instance that only the built-in knows of. Comparing the totals covers that, and it
            // also checks o_Player, where the loop does not run at all.
            const double number = script::BuiltinReal(nullptr, nullptr, game::builtin::instance_number, object);
            if (number != double(ids.size())) line += " (instance_number " + Num(number) + ")";
            lines += line + "\n";
        }
        harness.Report(lines);
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 3), 0) << harness.output;
    EXPECT_EQ(harness.report, expected + "\n") << harness.output;
}

}  // namespace game_harness_records
