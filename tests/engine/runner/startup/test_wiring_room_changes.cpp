// Room changes and game restarts through the real start-up, headless: a room
// start clears the effect built-ins' particles (their systems live on), a
// room change keeps the keys and buttons held, and a restarted game draws
// from the state its first start had (draw colour and alpha, GPU state,
// texture filtering, window colour); a package's end function that fails
// leaves the GPU state as the game left it.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/input/InputState.h"
#include "engine/particle/ParticleEffects.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/room/RoomSwitch.h"
#include "engine/variable/VariableServices.h"
#include "tools/datafile/WriteExtensions.h"

namespace wiring_room_changes {

enum Ref {
    kEffectAbove,
    kRoomGoto,
    kGameRestart,
    kDrawSetColour,
    kDrawGetColour,
    kDrawSetAlpha,
    kDrawGetAlpha,
    kGpuSetZfunc,
    kGpuGetZfunc,
    kGpuSetBlendmode,
    kGpuGetBlendmode,
    kTextureSetInterpolation,
    kGpuGetTexfilter,
    kWindowSetColour,
    kWindowGetColour,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"effect_create_above", -7},       {"room_goto", -7},          {"game_restart", -7},
    {"draw_set_colour", -7},           {"draw_get_colour", -7},    {"draw_set_alpha", -7},
    {"draw_get_alpha", -7},            {"gpu_set_zfunc", -7},      {"gpu_get_zfunc", -7},
    {"gpu_set_blendmode", -7},         {"gpu_get_blendmode", -7},  {"texture_set_interpolation", -7},
    {"gpu_get_texfilter", -7},         {"window_set_colour", -7},  {"window_get_colour", -7},
};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

class RoomChangeWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::BindBuiltinRefs(g_refs);
    }
    // Two rooms, each with one instance of its own object.
    void TwoRooms(std::initializer_list<Handler> first, std::initializer_list<Handler> second) {
        AddObject("o_first", first);
        AddObject("o_second", second);
        Place(AddRoom("r_first"), "o_first", 0, 0);
        Place(AddRoom("r_second"), "o_second", 0, 0);
        desc.header.lastInstanceId += 2;
    }
};

// ---------------------------------------------------------------------------
// The effect built-ins' particles

struct EffectSeen {
    int32_t madeInFirst = -1, atSecondStart = -1;
    bool systemLivesOn = false;
};
EffectSeen g_effects;

void EffectFirstStep(CInstance* self, CInstance*) {
    Call(kEffectAbove, self, {0, 50, 50, 1, 0xFFFFFF});  // ef_explosion, medium
    g_effects.madeInFirst = ParticleSystem_CountParticles(Effect_AboveSystem());
    Call(kRoomGoto, self, {1});
}
void EffectSecondCreate(CInstance*, CInstance*) {
    g_effects.atSecondStart = ParticleSystem_CountParticles(Effect_AboveSystem());
    g_effects.systemLivesOn = ParticleSystem_Exists(Effect_AboveSystem());
    rungame::EndGame(0);
}

TEST_F(RoomChangeWiring, TheEffectParticlesOfARoomGoWhenTheNextRoomStarts) {
    g_effects = EffectSeen{};
    TwoRooms({{kEventStep, 0, EffectFirstStep}}, {{kEventCreate, 0, EffectSecondCreate}});
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_GT(g_effects.madeInFirst, 0);
    EXPECT_EQ(g_effects.atSecondStart, 0);
    EXPECT_TRUE(g_effects.systemLivesOn);
}

// ---------------------------------------------------------------------------
// Input held across a room change

struct HeldSeen {
    int32_t frame = 0;
    bool downInSecond = false, pressedInSecond = false, buttonInSecond = false;
    int32_t keyInSecond = -1;
};
HeldSeen g_held;

// Frame 1 presses a key and a button as the window would between frames;
// frame 2 sees them held and leaves the room.
void HeldFirstStep(CInstance* self, CInstance*) {
    if (++g_held.frame == 1) {
        Input_OnKeyDown(65, false);
        Input_OnMouseDown(1, 3, 4);
    } else if (IO_KeyIsDown(65)) {
        Call(kRoomGoto, self, {1});
    } else {
        rungame::EndGame(7);
    }
}
void HeldSecondStep(CInstance*, CInstance*) {
    g_held.downInSecond = IO_KeyIsDown(65);
    g_held.pressedInSecond = IO_KeyPressed(65);
    g_held.buttonInSecond = Mouse_ButtonHeld(1, 0);
    g_held.keyInSecond = VariableServices_Input().KeyboardGetKey();
    Input_OnKeyUp(65);
    Input_OnMouseUp(1, 3, 4);
    rungame::EndGame(0);
}

TEST_F(RoomChangeWiring, AKeyAndAButtonHeldThroughARoomChangeStayHeld) {
    g_held = HeldSeen{};
    TwoRooms({{kEventStep, 0, HeldFirstStep}}, {{kEventStep, 0, HeldSecondStep}});
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_TRUE(g_held.downInSecond);
    EXPECT_FALSE(g_held.pressedInSecond) << "a held key gives no second press";
    EXPECT_TRUE(g_held.buttonInSecond);
    EXPECT_EQ(g_held.keyInSecond, 65);
}

// ---------------------------------------------------------------------------
// A restarted game's drawing state

struct DrawState {
    double colour = -9, alpha = -9, zfunc = -9, blendmode = -9, texfilter = -9, window = -9;
};
struct RestartSeen {
    int32_t games = 0;
    DrawState first, changed, restarted;
};
RestartSeen g_restart;

DrawState ReadDrawState(CInstance* self) {
    DrawState d;
    d.colour = Call(kDrawGetColour, self);
    d.alpha = Call(kDrawGetAlpha, self);
    d.zfunc = Call(kGpuGetZfunc, self);
    d.blendmode = Call(kGpuGetBlendmode, self);
    d.texfilter = Call(kGpuGetTexfilter, self);
    d.window = Call(kWindowGetColour, self);
    return d;
}

// The first game reads its start, changes everything and restarts; the
// restarted game reads its start and ends.
void RestartStep(CInstance* self, CInstance*) {
    if (++g_restart.games == 1) {
        g_restart.first = ReadDrawState(self);
        Call(kDrawSetColour, self, {0x0000FF});
        Call(kDrawSetAlpha, self, {0.5});
        Call(kGpuSetZfunc, self, {7});
        Call(kGpuSetBlendmode, self, {1});
        Call(kTextureSetInterpolation, self, {0});
        Call(kWindowSetColour, self, {0x00FF00});
        g_restart.changed = ReadDrawState(self);
        Call(kGameRestart, self);
    } else {
        g_restart.restarted = ReadDrawState(self);
        rungame::EndGame(0);
    }
}

void ExpectSame(const DrawState& a, const DrawState& b) {
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.zfunc, b.zfunc);
    EXPECT_EQ(a.blendmode, b.blendmode);
    EXPECT_EQ(a.texfilter, b.texfilter);
    EXPECT_EQ(a.window, b.window);
}

class RestartWiring : public RoomChangeWiring {
protected:
    void BuildGame() {
        g_restart = RestartSeen{};
        // The device starts with texture filtering on; the options' window colour is grey.
        desc.header.infoFlags |= 1u << 3;
        OptionsDesc options;
        options.windowColour = 0x808080;
        desc.options = options;
        AddObject("o_restart", {{kEventStep, 0, RestartStep}});
        Place(AddRoom("r_restart"), "o_restart", 0, 0);
        desc.header.lastInstanceId += 1;
    }
};

TEST_F(RestartWiring, ARestartedGameDrawsFromTheStateItsFirstStartHad) {
    BuildGame();
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_restart.games, 2) << output;
    const DrawState& first = g_restart.first;
    EXPECT_EQ(first.colour, 0);
    EXPECT_EQ(first.alpha, 1);
    EXPECT_EQ(first.texfilter, 1) << "the creation flags' filtering";
    EXPECT_EQ(first.window, 0x808080);
    // Everything the first game changed took.
    const DrawState& changed = g_restart.changed;
    EXPECT_EQ(changed.colour, 0x0000FF);
    EXPECT_EQ(changed.alpha, 127.0 / 255.0);
    EXPECT_EQ(changed.zfunc, 7);
    EXPECT_EQ(changed.blendmode, 1);
    EXPECT_EQ(changed.texfilter, 0);
    EXPECT_EQ(changed.window, 0x00FF00);
    ExpectSame(g_restart.restarted, first);
}

// A package whose end function cannot be found fails the game's end: the
// error is shown, and the GPU state stays as the game left it for the
// restarted game (whose own start still sets the draw colour and the
// texture filtering).
TEST_F(RestartWiring, AFailedEndFunctionLeavesTheGpuStateAsTheGameLeftIt) {
    BuildGame();
    ExtensionFileDesc file;
    file.fileName = "libabsent.so";
    file.finalFunction = "nowhere";
    ExtensionPackageDesc package;
    package.name = "Helpers";
    package.files = {file};
    desc.extraChunks.push_back(ExtensionChunk({package}));
    const int code = Run();
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("Could not locate finalization function nowhere"), std::string::npos) << output;
    ASSERT_EQ(g_restart.games, 2) << output;
    const DrawState& kept = g_restart.restarted;
    EXPECT_EQ(kept.zfunc, 7);
    EXPECT_EQ(kept.blendmode, 1);
    EXPECT_EQ(kept.colour, 0);
    EXPECT_EQ(kept.texfilter, 1);
}

}  // namespace wiring_room_changes
