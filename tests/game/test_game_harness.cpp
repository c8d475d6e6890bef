// The game harness on small writer-made games: frames step on its clock,
// scripted input reaches the frames it was given for, the test acts between
// frames (creating an instance, calling a script by index), sound plays are
// recorded, and stopping runs the Game End event. On the generated game, an
// event an object lacks runs its parent's row.
#include "tests/game/common/GameHarness.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/object/ObjectDef.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/RoomEvents.h"
#include "engine/runner/MainWindow.h"
#include "game/GameCodeRefs.h"
#include "game/common/ScriptSupport.h"
#include "tests/engine/runner/startup/RunnerGame.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tools/datafile/WavImage.h"
#include "tools/datafile/WriteSounds.h"

namespace game_harness_test {

using gameharness::GameHarness;

// What the game's rows saw, frame by frame.
struct Seen {
    std::vector<bool> keyDown;
    std::vector<double> mouseX, deltaTime, currentTime, fpsReal;
    std::vector<bool> padConnected, padFace1, focus;
    std::vector<double> padStickX;
    int32_t steps = 0;
    int32_t playerCreates = 0;
    int32_t gameEnds = 0;
    int32_t sound = -1;           // the sound the step plays at frame 1
    uint32_t seedAtFirstStep = 0;
    // The clock the second step moves by its own work (microseconds), and the harness it moves.
    uint64_t secondStepWork = 0;
    gameharness::GameHarness* harness = nullptr;
};
Seen g_seen;

void ControllerStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    g_seen.keyDown.push_back(IO_KeyIsDown(65));
    g_seen.mouseX.push_back(IO_GetInputState().mouse[0].x);
    g_seen.deltaTime.push_back(rungame::ReadBuiltIn(self, "delta_time"));
    g_seen.currentTime.push_back(rungame::ReadBuiltIn(self, "current_time"));
    g_seen.fpsReal.push_back(rungame::ReadBuiltIn(self, "fps_real"));
    const CGamepad* pad = Gamepad_Get(0);
    g_seen.padConnected.push_back(pad && pad->Connected());
    g_seen.padFace1.push_back(pad && pad->ButtonDown(12));  // raw code of A
    g_seen.padStickX.push_back(pad ? pad->AxisValue(0) : -9);  // raw code of the left stick across
    g_seen.focus.push_back(Window_HasFocus());
    if (g_seen.steps == 1) g_seen.seedAtFirstStep = Random_GetSeed();
    if (g_seen.steps == 2 && g_seen.sound >= 0) Audio_PlaySound(g_seen.sound, 7, 1);
    if (g_seen.steps == 2 && g_seen.harness) g_seen.harness->AdvanceClock(g_seen.secondStepWork);
}
void ControllerGameEnd(CInstance*, CInstance*) { ++g_seen.gameEnds; }
void PlayerCreate(CInstance*, CInstance*) { ++g_seen.playerCreates; }

// A script row whose code is not written yet: returns 0.
ScriptValue* Placeholder(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}
ScriptValue* Answer(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(42);
    return result;
}

constexpr int32_t kPlayerStateRow = game::row::PlayerMoveState;

class GameHarnessTest : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        // Script rows up to the player's states, as the game numbers them.
        for (int32_t i = 0; i <= kPlayerStateRow + 4; ++i)
            Script("Row" + std::to_string(i), i == kPlayerStateRow + 1 ? Answer : Placeholder);
        AddObject("o_MainController",
                  {{kEventStep, 0, ControllerStep}, {kEventOther, kOtherGameEnd, ControllerGameEnd}});
        AddObject("o_Player", {{kEventCreate, 0, PlayerCreate}});
        Place(AddRoom("r_main", 480, 270), "o_MainController", 0, 0);
    }
    void TearDown() override {
        harness.Uninstall();
        RunnerGameTest::TearDown();
    }
    int RunFrames(int32_t frames) {
        harness.Install(frames);
        const int code = Run();
        harness.Uninstall();
        return code;
    }
    GameHarness harness;
};

TEST_F(GameHarnessTest, StepsTheFramesAskedAndStopsWithTheGameEndEvent) {
    for (const int32_t frames : {1, 5}) {
        g_seen = Seen{};
        EXPECT_EQ(RunFrames(frames), 0) << output;
        EXPECT_EQ(g_seen.steps, frames);
        EXPECT_EQ(harness.FramesStarted(), frames);
        EXPECT_TRUE(harness.Stopped());
        EXPECT_EQ(g_seen.gameEnds, 1);
    }
}

TEST_F(GameHarnessTest, KeysAndMouseReachTheFramesTheyWereGivenFor) {
    harness.HoldKey(1, 2, 65);
    harness.MouseMove(3, 123, 45);
    ASSERT_EQ(RunFrames(5), 0) << output;
    EXPECT_EQ(g_seen.keyDown, (std::vector<bool>{false, true, true, false, false}));
    ASSERT_EQ(g_seen.mouseX.size(), 5u);
    EXPECT_EQ(g_seen.mouseX[2], 0);
    EXPECT_EQ(g_seen.mouseX[3], 123);
    EXPECT_EQ(g_seen.mouseX[4], 123);
}

// Between frames the clock moves by the step time (the pacer's wait) and by
// what the test adds; within a frame only by the frame's own work. delta_time
// counts both, fps_real the last frame's own time alone: a frame that took no
// time reads as 1 microsecond.
TEST_F(GameHarnessTest, TheClockMovesByTheStepTimeAndTheSeedIsSetBeforeTheFirstFrame) {
    harness.SetStepTime(25000);
    harness.SetSeed(4242);
    harness.At(3, [this] { harness.AdvanceClock(100000); });
    g_seen.harness = &harness;
    g_seen.secondStepWork = 8000;
    ASSERT_EQ(RunFrames(5), 0) << output;
    ASSERT_EQ(g_seen.deltaTime.size(), 5u);
    for (size_t f = 1; f < 5; ++f) {
        const double expected = f == 3 ? 125000 : f == 2 ? 25000 + 8000 : 25000;
        EXPECT_EQ(g_seen.deltaTime[f], expected) << "frame " << f;
        EXPECT_NEAR(g_seen.currentTime[f] - g_seen.currentTime[f - 1], expected / 1000, 1) << "frame " << f;
        EXPECT_EQ(g_seen.fpsReal[f], f == 2 ? 1000000.0 / 8000 : 1000000.0) << "frame " << f;
    }
    EXPECT_EQ(g_seen.seedAtFirstStep, 4242u);
}

TEST_F(GameHarnessTest, TheTestCreatesAPlayerAndCallsItsStateScriptByIndexBetweenFrames) {
    double placeholder = -1, standIn = -1;
    int32_t creates = -1;
    harness.beforeFrame = [&](int32_t frame) {
        if (frame != 2) return;
        CInstance* player = Command_CreateInstance(Object_FindIndex("o_Player"), 10, 20);
        ASSERT_NE(player, nullptr);
        creates = g_seen.playerCreates;
        ScriptValue result;
        result.InitUnset();
        CallScriptByIndex(player, player, result, 0, kPlayerStateRow, nullptr);
        placeholder = result.Kind() == kKindReal ? result.real : -2;
        result.Free();
        result.InitUnset();
        CallScriptByIndex(player, player, result, 0, kPlayerStateRow + 1, nullptr);
        standIn = result.Kind() == kKindReal ? result.real : -2;
        result.Free();
    };
    ASSERT_EQ(RunFrames(4), 0) << output;
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(placeholder, 0);
    EXPECT_EQ(standIn, 42);
}

TEST_F(GameHarnessTest, SoundPlaysAreRecordedWithTheirFrame) {
    SoundDesc s;
    s.name = "snd_beep";
    s.kind = 0;
    s.extension = ".wav";
    s.fileName = "snd_beep.wav";
    s.group = ResourceRef::Index(0);
    s.data = Wav_Tone(880.0, 4800, 48000, 0.5);
    DescriptionAudio(desc).sounds.push_back(std::move(s));
    OptionsDesc options;
    options.newAudio = true;
    desc.options = options;
    g_seen.sound = 0;
    ASSERT_EQ(RunFrames(3), 0) << output;
    ASSERT_EQ(harness.sounds.size(), 1u) << output;
    EXPECT_EQ(harness.sounds[0].sound, 0);
    EXPECT_EQ(harness.sounds[0].priority, 7);
    EXPECT_TRUE(harness.sounds[0].loop);
    EXPECT_EQ(harness.sounds[0].frame, 1);
}

TEST_F(GameHarnessTest, AVirtualPadPluggedInAndOutAndItsButtonsAndSticksAreSeenByTheGame) {
    harness.PlugPad(1, 0, true);
    XInputPadState held;
    held.buttons = 1u << 12;  // A
    held.thumbLX = 16384;
    harness.PadState(2, 0, held);
    harness.PlugPad(3, 0, false);
    ASSERT_EQ(RunFrames(5), 0) << output;
    EXPECT_EQ(g_seen.padConnected, (std::vector<bool>{false, true, true, false, false}));
    EXPECT_EQ(g_seen.padFace1, (std::vector<bool>{false, false, true, false, false}));
    ASSERT_EQ(g_seen.padStickX.size(), 5u);
    EXPECT_NEAR(g_seen.padStickX[2], 0.5, 0.01);
}

TEST_F(GameHarnessTest, WithoutFocusAGameThatFreezesWhenInactiveDoesNotStep) {
    OptionsDesc options;
    options.freezeWhenInactive = true;
    desc.options = options;
    harness.SetFocus(1, false);
    harness.SetFocus(3, true);
    ASSERT_EQ(RunFrames(5), 0) << output;
    EXPECT_EQ(g_seen.steps, 3);
}

// The game sees the focus the window has: on from the start, off and on again.
TEST_F(GameHarnessTest, WindowHasFocusFollowsTheFocusSetForAFrame) {
    harness.SetFocus(2, false);
    harness.SetFocus(4, true);
    ASSERT_EQ(RunFrames(5), 0) << output;
    EXPECT_EQ(g_seen.focus, (std::vector<bool>{true, true, false, false, true}));
}

}  // namespace game_harness_test

// ---------------------------------------------------------------------------
// The generated game: its data file (written at build time) on its own code table.

namespace game_harness_generated {

using gameharness::GameHarness;
using game_harness_test::kPlayerStateRow;

// Runs in a child process: a fatal error in the game's code ends only the child.
TEST(GeneratedGameHarness, StartsTheGameCreatesThePlayerRunsAStateScriptByIndexAndStops) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    ASSERT_EQ(harness.Rows().size(), size_t(kGameCodeRows));
    EXPECT_STREQ(harness.Rows()[kPlayerStateRow].name, "tsl_Script_PlayerMoveState");
    // The controller's real creation, watched.
    int32_t creates = 0;
    uint32_t seedAtCreate = 0;
    harness.WatchEvent(game::event::o_MainController_Create_0, [&](CInstance*, CInstance*) {
        ++creates;
        seedAtCreate = Random_GetSeed();
    });
    harness.SetSeed(7);

    harness.beforeFrame = [&](int32_t frame) {
        if (frame == 0) harness.Report("controller creates " + std::to_string(creates));
        if (frame == 0) harness.Report("seed " + std::to_string(seedAtCreate));
        if (frame == 0) harness.Report("drm_free " + std::to_string(script::GlobalReal(game::var::drm_free.slot)));
        if (frame == 4) harness.Report("frames " + std::to_string(harness.FramesStarted()));
        if (frame != 2) return;
        const int32_t playerObject = Object_FindIndex("o_Player");
        playertest::SpawnAsGenerator spawn(0, true);  // the player's Create reads its number from a level generator
        CInstance* instance = Command_CreateInstance(playerObject, 100, 100);
        harness.Report("player object " + std::to_string(playerObject) + " created " +
                       std::to_string(instance && instance->objectIndex == playerObject));
        if (!instance) return;
        ScriptValue result;
        result.InitUnset();
        CallScriptByIndex(instance, instance, result, 0, kPlayerStateRow, nullptr);
        harness.Report("state script " + (result.Kind() == kKindReal ? std::to_string(int(result.real)) : "?"));
        result.Free();
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
    // The player's index is the one the game fixes; the row has no code yet: the placeholder's 0.
    EXPECT_EQ(harness.report,
              "controller creates 1\n"
              "seed 7\n"
              "drm_free 1.000000\n"
              "player object 432 created 1\n"
              "state script 0\n"
              "frames 4\n")
        << harness.output;
}

// The End Steps the watches saw, "<base> ran for <object>" once each.
std::vector<std::string> g_endSteps;
void NoteEndStep(const char* base, CInstance* self) {
    const char* name = Object_GetName(self->objectIndex);
    const std::string line = std::string(base) + " ran for " + (name ? name : "?");
    if (std::find(g_endSteps.begin(), g_endSteps.end(), line) == g_endSteps.end()) g_endSteps.push_back(line);
}

// Objects define no End Step of their own: the one their parents define runs for them, one level up (the
// controller, the service objects it makes, the main menu's scene and the logo of its first state, the player, a
// wall's skeleton) or two (breakable roots, through o_Destruct).
TEST(GeneratedGameHarness, AnEndStepAnObjectLacksRunsTheRowOfTheParentThatDefinesIt) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    const int32_t deltaEndStep = game::event::o_Delta_Step_2;
    const int32_t animEndStep = game::event::o_LevelObject_Anim_Step_2;
    ASSERT_GE(deltaEndStep, 0);
    ASSERT_GE(animEndStep, 0);
    // o_Delta's End Step is the game's own code: watched, not replaced.
    harness.WatchEvent(deltaEndStep, [](CInstance* self, CInstance*) { NoteEndStep("o_Delta", self); });
    harness.WatchEvent(animEndStep, [](CInstance* self, CInstance*) { NoteEndStep("o_LevelObject_Anim", self); });
    g_endSteps.clear();
    harness.beforeFrame = [&](int32_t frame) {
        if (frame == 2) {
            playertest::SpawnAsGenerator spawn(0, true);  // the player's Create reads its number from a level generator
            for (const char* name : {"o_Player", "o_graveyard_wall_skeleton", "o_swamp_roots"})
                if (!Command_CreateInstance(Object_FindIndex(name), 64, 64)) harness.Report(std::string("no ") + name);
        }
        if (frame != 4) return;
        std::vector<std::string> lines = g_endSteps;
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines)
            // The puffs the menu's figures jump with in their first step are the effects' own.
            if (line != "o_Delta ran for o_smoke_small") harness.Report(line);
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
    EXPECT_EQ(harness.report,
              "o_Delta ran for o_MainController\n"
              "o_Delta ran for o_MainMenuGenerator\n"
              "o_Delta ran for o_Player\n"
              // the menu's figures and the scene's animals, bubbles, dust and shimmers
              "o_Delta ran for o_PlayerMenu\n"
              "o_Delta ran for o_chicken1_mm\n"
              "o_Delta ran for o_chicken2_mm\n"
              // what the player carries, made by its Create
              "o_Delta ran for o_crosshair_red\n"
              "o_Delta ran for o_duck_mm_running\n"
              "o_Delta ran for o_fisher_mm\n"
              "o_Delta ran for o_gun\n"
              "o_Delta ran for o_gun_flash\n"
              "o_Delta ran for o_gun_tip\n"
              "o_Delta ran for o_ingame_button\n"
              "o_Delta ran for o_logo\n"
              "o_Delta ran for o_menu_world_dust\n"
              "o_Delta ran for o_music\n"
              "o_Delta ran for o_player_marker\n"
              "o_Delta ran for o_pond_animals\n"
              "o_Delta ran for o_run_dust\n"
              "o_Delta ran for o_shadow_player\n"
              "o_Delta ran for o_text_bubble\n"
              "o_Delta ran for o_text_bubble2\n"
              "o_Delta ran for o_vibration\n"
              "o_Delta ran for o_water_shimmer\n"
              "o_LevelObject_Anim ran for o_graveyard_wall_skeleton\n"
              "o_LevelObject_Anim ran for o_swamp_roots\n")
        << harness.output;
}

}  // namespace game_harness_generated

// ---------------------------------------------------------------------------
// Draw calls and the state they were made in.

namespace game_harness_draws {

BuiltinRefEntry g_refs[] = {
    {"draw_set_colour", -1}, {"draw_set_alpha", -1}, {"draw_set_halign", -1}, {"draw_rectangle", -1},
    {"draw_text", -1},       {"surface_create", -1}, {"surface_set_target", -1}, {"surface_reset_target", -1},
    {"draw_set_blend_mode", -1}, {"string_width", -1},
};
enum { kSetColour, kSetAlpha, kSetHalign, kRectangle, kText, kSurfaceCreate, kSetTarget, kResetTarget, kBlendMode, kStringWidth };

double g_surface = -1;
double g_width = -1;

void DrawEvent(CInstance* self, CInstance*) {
    using rungame::CallBoundReal;
    CallBoundReal(g_refs[kSetColour], self, {255});
    CallBoundReal(g_refs[kSetAlpha], self, {0.5});
    CallBoundReal(g_refs[kRectangle], self, {1, 2, 30, 40, 0});
    CallBoundReal(g_refs[kSetHalign], self, {1});
    CallBoundReal(g_refs[kBlendMode], self, {1});
    if (g_surface < 0) g_surface = CallBoundReal(g_refs[kSurfaceCreate], self, {64, 32});
    CallBoundReal(g_refs[kSetTarget], self, {g_surface});
    CallBoundReal(g_refs[kText], self, {5, 6, "hi"});
    g_width = CallBoundReal(g_refs[kStringWidth], self, {"hi"});
    CallBoundReal(g_refs[kResetTarget], self, {});
    CallBoundReal(g_refs[kBlendMode], self, {0});
    CallBoundReal(g_refs[kSetHalign], self, {0});
}

class GameHarnessDraws : public rungame::RunnerGameTest {};

TEST_F(GameHarnessDraws, EachDrawCallCarriesTheColourAlphaAlignmentBlendAndTargetInForce) {
    rungame::BindBuiltinRefs(g_refs);
    g_surface = -1;
    g_width = -1;
    ObjectDesc& painter = AddObject("o_painter");
    On(painter, 8, 0, Event("tsl_Object_o_painter_Draw_0", DrawEvent));
    Place(AddRoom("r_main"), "o_painter", 0, 0);
    gameharness::GameHarness harness;
    harness.Install(2);
    EXPECT_EQ(Run(), 0) << output;
    harness.Uninstall();
    ASSERT_EQ(harness.draws.size(), 4u) << output;  // a rectangle and a text in each of two frames
    for (size_t i = 0; i < harness.draws.size(); i += 2) {
        const gameharness::DrawCall& rect = harness.draws[i];
        EXPECT_EQ(rect.function, "draw_rectangle");
        EXPECT_EQ(rect.numbers, (std::vector<double>{1, 2, 30, 40, 0}));
        EXPECT_EQ(rect.colour, 255);
        EXPECT_NEAR(rect.alpha, 0.5, 1.0 / 255);  // kept as a byte
        EXPECT_EQ(rect.halign, 0);
        EXPECT_EQ(rect.blendMode, 0);
        EXPECT_NE(rect.target, g_surface);  // the frame's own target
        EXPECT_EQ(rect.frame, int32_t(i / 2));
        const gameharness::DrawCall& text = harness.draws[i + 1];
        EXPECT_EQ(text.function, "draw_text");
        EXPECT_EQ(text.text, "hi");
        EXPECT_EQ(text.halign, 1);
        EXPECT_EQ(text.blendMode, 1);
        EXPECT_EQ(text.target, g_surface);
        EXPECT_GE(g_surface, 0);
    }
    // Text is measured without a GPU (the built-in font).
    EXPECT_GT(g_width, 0);
}

}  // namespace game_harness_draws
