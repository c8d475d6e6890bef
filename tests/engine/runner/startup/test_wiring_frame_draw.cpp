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
#include "engine/graphics/Display.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/object/VariableAccess.h"
#include "engine/room/InstanceBuiltins.h"
#include "engine/room/Room.h"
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

// ---------------------------------------------------------------------------
// Views at a size, view ports without the application surface and the GUI's
// offsets, each read by the built-ins a script calls.

BuiltinRefEntry g_viewRefs[] = {
    {"matrix_get", -7},
    {"window_set_size", -7},
    {"application_surface_enable", -7},
    {"display_set_gui_maximise", -7},
};
enum ViewRef { kMatrixGet, kWindowSetSize, kAppSurfaceEnable, kGuiMaximise };

// Elements 12, 13 and 14 (the translation) of matrix_get(matrix_view).
struct Translation {
    double x = -1, y = -1, z = -1;
};
Translation ViewTranslation(CInstance* self) {
    Translation t;
    ScriptValue m = rungame::CallBound(g_viewRefs[kMatrixGet], self, {0});  // matrix_view
    if (m.Kind() == kKindArray && m.arr && m.arr->rowCount > 0 && m.arr->rows[0].length == 16) {
        const ScriptValue* v = m.arr->rows[0].values;
        t = {v[12].real, v[13].real, v[14].real};
    }
    m.Free();
    return t;
}

struct ViewSeen {
    int32_t steps = 0;
    Translation beforeFirstDraw, afterResize;
};
ViewSeen g_views;

void ViewAtASizeStep(CInstance* self, CInstance*) {
    ++g_views.steps;
    if (g_views.steps == 1) {
        g_views.beforeFirstDraw = ViewTranslation(self);
        rungame::CallBoundReal(g_viewRefs[kWindowSetSize], self, {300, 200});
    } else {
        // The display's step before this frame gave the drawable area the new size.
        g_views.afterResize = ViewTranslation(self);
        rungame::EndGame(0);
    }
}

// Before the first draw the view is the default view of the drawable area
// (the window's from the graphics start-up, the room's when the room start
// sizes it), and after a resize, before the next draw, the default view of
// the new size: its centre is the view matrix's translation, negated.
TEST_F(FrameDrawWiring, TheDefaultViewFollowsTheDrawableSizeBeforeAnyDraw) {
    struct Case {
        uint32_t major;
        int32_t windowWidth, windowHeight;
        const char* what;
    };
    const Case cases[] = {
        {2, 320, 240, "the graphics start-up's view of the window, the room as large"},
        {2, 640, 480, "the room start's view of the room"},
        {1, 640, 480, "the legacy view of an older game"},
    };
    bool first = true;
    for (const Case& c : cases) {
        if (!first) StartNewGame();
        first = false;
        g_views = ViewSeen{};
        rungame::BindBuiltinRefs(g_viewRefs);
        desc.header.majorVersion = c.major;
        desc.header.windowWidth = c.windowWidth;
        desc.header.windowHeight = c.windowHeight;
        AddObject("o_probe", {{kEventStep, 0, ViewAtASizeStep}});
        Place(AddRoom("r_view", 320, 240), "o_probe", 0, 0);
        ASSERT_EQ(Run(), 0) << c.what << "\n" << output;
        ASSERT_EQ(g_views.steps, 2) << c.what;
        EXPECT_EQ(g_views.beforeFirstDraw.x, -160) << c.what;
        EXPECT_EQ(g_views.beforeFirstDraw.y, -120) << c.what;
        EXPECT_EQ(g_views.beforeFirstDraw.z, 16000) << c.what;
        EXPECT_EQ(g_views.afterResize.x, -150) << c.what;
        EXPECT_EQ(g_views.afterResize.y, -100) << c.what;
        EXPECT_EQ(g_views.afterResize.z, 16000) << c.what;
    }
}

struct PortSeen {
    int32_t steps = 0;
    bool disable = false;
    // The viewport of each view as its instance's Draw found it, in the third frame.
    int32_t viewport[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
};
PortSeen g_ports;

void PortStep(CInstance* self, CInstance*) {
    ++g_ports.steps;
    if (g_ports.steps == 1 && g_ports.disable) rungame::CallBoundReal(g_viewRefs[kAppSurfaceEnable], self, {0});
    if (g_ports.steps == 4) rungame::EndGame(0);
}
void PortDraw(CInstance* self, CInstance*) {
    if (g_ports.steps != 3) return;
    const int32_t view = int32_t(rungame::ReadBuiltIn(self, "view_current"));
    if (view < 0 || view > 1) return;
    int32_t* v = g_ports.viewport[view];
    Graphics_GetViewport(&v[0], &v[1], &v[2], &v[3]);
}

// Two views side by side with ports of 160 x 240 in a 640 x 480 window: on
// the application surface (sized to the ports' extent, 320 x 240) each port
// keeps its size; with the surface disabled its size is the window's, and the
// ports are scaled to fill it.
TEST_F(FrameDrawWiring, ViewPortsFillTheWindowWithoutTheApplicationSurface) {
    struct Case {
        bool disable;
        int32_t expected[2][4];
    };
    const Case cases[] = {
        {false, {{0, 0, 160, 240}, {160, 0, 160, 240}}},
        {true, {{0, 0, 320, 480}, {320, 0, 320, 480}}},
    };
    bool first = true;
    for (const Case& c : cases) {
        if (!first) StartNewGame();
        first = false;
        g_ports = PortSeen{};
        g_ports.disable = c.disable;
        rungame::BindBuiltinRefs(g_viewRefs);
        desc.header.windowWidth = 640;
        desc.header.windowHeight = 480;
        ObjectDesc& probe = AddObject("o_probe", {{kEventStep, 0, PortStep}});
        On(probe, 8, 0, Event("tsl_Object_o_probe_Draw_0", PortDraw));
        RoomDesc& room = AddRoom("r_ports", 320, 240);
        room.flags = kRoomFlagViewsEnabled;
        for (int32_t i = 0; i < 2; ++i) {
            RoomViewDesc view;
            view.visible = true;
            view.x = 160 * i, view.y = 0, view.width = 160, view.height = 240;
            view.portX = 160 * i, view.portY = 0, view.portWidth = 160, view.portHeight = 240;
            room.views.push_back(view);
        }
        Place(room, "o_probe", 0, 0);
        ASSERT_EQ(Run(), 0) << output;
        for (int32_t v = 0; v < 2; ++v)
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(g_ports.viewport[v][k], c.expected[v][k])
                    << (c.disable ? "disabled" : "enabled") << ", view " << v << ", field " << k;
    }
}

struct GuiSeen {
    int32_t steps = 0;
    Translation gui;
};
GuiSeen g_gui;

void GuiStep(CInstance* self, CInstance*) {
    ++g_gui.steps;
    // Offsets as a game fits its picture: half the window less half the picture.
    if (g_gui.steps == 1) rungame::CallBoundReal(g_viewRefs[kGuiMaximise], self, {2, 2, 68.97, 40.5});
    if (g_gui.steps == 3) rungame::EndGame(0);
}
void GuiDraw(CInstance* self, CInstance*) {
    if (g_gui.steps == 2) g_gui.gui = ViewTranslation(self);
}

// The maximised GUI is moved by its offsets as given, fractions and all: the
// view's translation is -floor(window / 2) plus the offset, in float.
TEST_F(FrameDrawWiring, TheMaximisedGuiTakesItsOffsetsAsFloats) {
    g_gui = GuiSeen{};
    rungame::BindBuiltinRefs(g_viewRefs);
    desc.header.windowWidth = 1001;
    desc.header.windowHeight = 701;
    ObjectDesc& probe = AddObject("o_probe", {{kEventStep, 0, GuiStep}});
    On(probe, 8, 64, Event("tsl_Object_o_probe_Draw_64", GuiDraw));
    Place(AddRoom("r_gui", 480, 270), "o_probe", 0, 0);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_gui.gui.x, double(-500.0f + 68.97f));
    EXPECT_EQ(g_gui.gui.y, -309.5);
    EXPECT_EQ(g_gui.gui.z, 16000);
}

}  // namespace wiring_frame_draw
