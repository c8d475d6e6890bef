// The frame draw through the real start-up, headless on the recording device:
// a layered room with a colour-fill background, a sprite element and two
// instances runs each draw event once a frame through the layers (no second
// pass of the old stand-in), stops drawing an instance once it is
// deactivated, runs the GUI events, and the fill and the sprite element reach
// the device.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/object/VariableAccess.h"
#include "engine/room/InstanceBuiltins.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tools/datafile/WriteResources.h"

namespace wiring_frame_draw {

struct Seen {
    int32_t steps = 0;
    int32_t probeDraws = 0;
    int32_t hiddenDraws = 0;
    int32_t guiDraws = 0;
    int32_t preDraws = 0;
    bool fillDrawn = false;
    bool spriteElementDrawn = false;
    bool appSurface = false;
    int32_t appWidth = 0, appHeight = 0;
    double viewCurrent = -1, appSurfaceVariable = -1;
    int32_t appSurfaceId = -2;
};
Seen g_seen;
int32_t g_hiddenId = -1;

void ProbeStep(CInstance*, CInstance*) {
    ++g_seen.steps;
    if (g_seen.steps == 2) Instance_Deactivate(Instance_FindById(g_hiddenId));
    if (g_seen.steps < 4) return;
    if (RecordingGPUDevice* device = RecordingGPUDevice_Last()) {
        for (int32_t i = 0; i < device->DrawCount(); ++i) {
            if (device->DrawAt(i).draw.stride == sizeof(ColourVertex)) {
                for (const ColourVertex& v : device->DrawVertices<ColourVertex>(i))
                    if (v.colour == 0xFF336699u) g_seen.fillDrawn = true;
            } else if (device->DrawAt(i).draw.stride == sizeof(BatchVertex)) {
                for (const BatchVertex& v : device->DrawVertices<BatchVertex>(i))
                    if (v.x == 40.0f && v.y == 30.0f) g_seen.spriteElementDrawn = true;
            }
        }
    }
    g_seen.appSurface = Surface_Exists(Surface_GetApplicationSurface());
    g_seen.appWidth = Surface_GetWidth(Surface_GetApplicationSurface());
    g_seen.appHeight = Surface_GetHeight(Surface_GetApplicationSurface());
    rungame::EndGame(0);
}
void ProbeDraw(CInstance* self, CInstance*) {
    ++g_seen.probeDraws;
    g_seen.viewCurrent = rungame::ReadBuiltIn(self, "view_current");
    g_seen.appSurfaceVariable = rungame::ReadBuiltIn(self, "application_surface");
    g_seen.appSurfaceId = Surface_GetApplicationSurface();
}
void ProbeGui(CInstance*, CInstance*) { ++g_seen.guiDraws; }
void ProbePreDraw(CInstance*, CInstance*) { ++g_seen.preDraws; }
void HiddenDraw(CInstance*, CInstance*) { ++g_seen.hiddenDraws; }

class FrameDrawWiring : public rungame::RunnerGameTest {
protected:
    void TearDown() override {
        GPUDevice_SetFactory(nullptr);
        rungame::RunnerGameTest::TearDown();
    }
};

TEST_F(FrameDrawWiring, ALayeredRoomDrawsThroughTheLayersOnceAFrame) {
    g_seen = Seen{};
    GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    AddSprite("s_box", 8, 8);
    ObjectDesc& probe = AddObject("o_probe", {{kEventStep, 0, ProbeStep}});
    On(probe, 8, 0, Event("tsl_Object_o_probe_Draw_0", ProbeDraw));
    On(probe, 8, 64, Event("tsl_Object_o_probe_Draw_64", ProbeGui));
    On(probe, 8, 76, Event("tsl_Object_o_probe_Draw_76", ProbePreDraw));
    ObjectDesc& hidden = AddObject("o_hidden");
    On(hidden, 8, 0, Event("tsl_Object_o_hidden_Draw_0", HiddenDraw));
    RoomDesc& room = AddRoom("r_draw", 320, 240);
    room.roomFormat = 2;
    const int32_t probeId = Place(room, "o_probe", 0, 0).id;
    g_hiddenId = Place(room, "o_hidden", 10, 10).id;

    RoomLayerDesc back;
    back.name = "Back";
    back.id = 1;
    back.type = kLayerTypeBackground;
    back.depth = 100;
    back.background.sprite = ResourceRef::Index(-1);
    back.background.blend = 0xFF336699u;
    RoomLayerDesc assets;
    assets.name = "Assets";
    assets.id = 2;
    assets.type = kLayerTypeAssets;
    assets.depth = 50;
    assets.sprites.resize(1);
    assets.sprites[0].name = "graphic_1";
    assets.sprites[0].sprite = ResourceRef::Index(0);
    assets.sprites[0].x = 40;
    assets.sprites[0].y = 30;
    RoomLayerDesc instances;
    instances.name = "Instances";
    instances.id = 3;
    instances.type = kLayerTypeInstances;
    instances.depth = 0;
    instances.instanceIds = {probeId, g_hiddenId};
    room.layers = {back, assets, instances};

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_seen.steps, 4);
    // Three frames were drawn before the fourth step ended the game.
    EXPECT_EQ(g_seen.probeDraws, 3);
    EXPECT_EQ(g_seen.preDraws, 3);
    EXPECT_EQ(g_seen.guiDraws, 3);
    // Deactivated in the second step: drawn in the first frame only.
    EXPECT_EQ(g_seen.hiddenDraws, 1);
    EXPECT_TRUE(g_seen.fillDrawn);
    EXPECT_TRUE(g_seen.spriteElementDrawn);
    EXPECT_TRUE(g_seen.appSurface);
    // The variables read the frame's view and application surface.
    EXPECT_EQ(g_seen.viewCurrent, 0.0);
    EXPECT_EQ(g_seen.appSurfaceVariable, double(g_seen.appSurfaceId));
    EXPECT_GE(g_seen.appSurfaceId, 0);
    // Sized for the room at its start.
    EXPECT_EQ(g_seen.appWidth, 320);
    EXPECT_EQ(g_seen.appHeight, 240);
}

int32_t g_profiledSteps = 0;
int32_t g_profiledDraws = 0;
void EndInThirdStep(CInstance*, CInstance*) {
    if (++g_profiledSteps == 3) rungame::EndGame(0);
}
void CountDraw(CInstance*, CInstance*) { ++g_profiledDraws; }

TEST_F(FrameDrawWiring, TheProfileRecordsTheFrameDrawSections) {
    g_profiledSteps = g_profiledDraws = 0;
    ObjectDesc& probe = AddObject("o_probe", {{kEventStep, 0, EndInThirdStep}});
    On(probe, 8, 0, Event("tsl_Object_o_probe_Draw_0", CountDraw));
    RoomDesc& room = AddRoom("r_draw", 320, 240);
    Place(room, "o_probe", 0, 0);
    desc.header.debugByte = 0;  // a game run for debugging keeps a profile
    const std::string dump = dir_ + "/profile.txt";

    ASSERT_EQ(Run({"-profiledump", dump}), 0) << output;
    EXPECT_EQ(g_profiledDraws, 2);
    const std::string profile = e2e::ReadFile(dump);
    for (const char* section : {"[DrawRoom]", "[DrawTheRoom]"})
        EXPECT_NE(profile.find(section), std::string::npos) << section << " missing from:\n" << profile;
}

struct Staleness {
    bool afterUpdate = true;
    bool afterViewWrite = false;
};
Staleness g_staleness;
void WriteAView(CInstance* self, CInstance*) {
    Graphics_UpdateViewBounds();
    g_staleness.afterUpdate = Graphics_ViewBoundsStale();
    rungame::WriteBuiltIn(self, "view_xview", 5);
    g_staleness.afterViewWrite = Graphics_ViewBoundsStale();
    rungame::EndGame(0);
}

TEST_F(FrameDrawWiring, WritingAViewMakesTheCullingBoxStale) {
    g_staleness = Staleness{};
    AddObject("o_writer", {{kEventStep, 0, WriteAView}});
    RoomDesc& room = AddRoom("r_view", 320, 240);
    Place(room, "o_writer", 0, 0);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_FALSE(g_staleness.afterUpdate);
    EXPECT_TRUE(g_staleness.afterViewWrite);
}

// A surface set in the first frame's Draw and not reset until the second
// Step: that frame shows the message and loses its GUI; the next ones have it.
struct OpenTarget {
    int32_t steps = 0;
    int32_t draws = 0;
    int32_t guiDraws = 0;
    int32_t surface = -1;
};
OpenTarget g_open;
void OpenTargetStep(CInstance*, CInstance*) {
    ++g_open.steps;
    if (g_open.steps == 1) g_open.surface = Surface_Create(16, 16, -1);
    if (g_open.steps == 2) Surface_ResetTarget();
    if (g_open.steps == 4) rungame::EndGame(0);
}
void OpenTargetDraw(CInstance*, CInstance*) {
    if (++g_open.draws == 1) Surface_SetTargetFromCode(g_open.surface);
}
void OpenTargetGui(CInstance*, CInstance*) { ++g_open.guiDraws; }

TEST_F(FrameDrawWiring, ASurfaceLeftSetLosesThatFramesGuiWithTheMessage) {
    g_open = OpenTarget{};
    ObjectDesc& probe = AddObject("o_probe", {{kEventStep, 0, OpenTargetStep}});
    On(probe, 8, 0, Event("tsl_Object_o_probe_Draw_0", OpenTargetDraw));
    On(probe, 8, 64, Event("tsl_Object_o_probe_Draw_64", OpenTargetGui));
    Place(AddRoom("r_draw", 320, 240), "o_probe", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_open.surface, 0);
    EXPECT_EQ(g_open.draws, 3);
    EXPECT_EQ(g_open.guiDraws, 2);
    const std::string text = "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";
    EXPECT_NE(output.find(text), std::string::npos) << output;
    EXPECT_EQ(output.find(text), output.rfind(text)) << "shown once";
}

}  // namespace wiring_frame_draw
