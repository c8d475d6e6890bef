// Cameras through the real start-up: a layer-format game makes a camera for
// each view of a room, the running room's view names it, and the camera
// built-ins (registered before every other module) read it by id.
#include "tests/engine/runner/startup/RunnerGame.h"

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/ValueConvert.h"
#include "engine/graphics/Camera.h"
#include "engine/room/Room.h"

namespace wiring_cameras {

BuiltinRefEntry g_refs[] = {
    {"camera_get_view_width", -7},
    {"camera_get_view_height", -7},
    {"camera_get_view_x", -7},
    {"camera_get_view_target", -7},
    {"camera_destroy", -7},
};

struct Seen {
    double viewCamera = -2;
    double width = -2, height = -2, x = -2, target = -2;
    bool cameraExists = false;
    bool cachedForView0 = false;
    bool ran = false;
};
Seen g_seen;

// A built-in called by its bound index, as compiled code calls it.
double CallBound(const BuiltinRefEntry& ref, CInstance* self, double argument) {
    return rungame::CallBoundReal(ref, self, {argument});
}

void Probe(CInstance* self, CInstance*) {
    g_seen.ran = true;
    g_seen.viewCamera = rungame::ReadBuiltIn(self, "view_camera", 0);
    const double id = g_seen.viewCamera;
    g_seen.width = CallBound(g_refs[0], self, id);
    g_seen.height = CallBound(g_refs[1], self, id);
    g_seen.x = CallBound(g_refs[2], self, id);
    g_seen.target = CallBound(g_refs[3], self, id);
    const Camera* camera = CameraManager_GetCamera(static_cast<int32_t>(id));
    g_seen.cameraExists = camera != nullptr;
    g_seen.cachedForView0 = camera && CameraManager_ViewCamera(1) == camera;
    rungame::EndGame(0);
}

// A camera's begin script that destroys the camera it runs for.
struct ScriptSeen {
    int32_t cameraDuringRun = -2;
    CInstance* self = nullptr;
    CInstance* scriptInstance = nullptr;
    bool returnedNull = false;
    bool cameraGone = false;
    int32_t currentAfter = -2;
};
ScriptSeen g_script;

ScriptValue* DestroyOwnCamera(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    g_script.cameraDuringRun = currentCameraId;
    g_script.self = self;
    CallBound(g_refs[4], self, currentCameraId);
    result->SetString("a result the camera code releases");
    return result;
}

void RunBeginScript(CInstance*, CInstance*) {
    const int32_t id = CurrentRoom->views[0].camera;
    Camera* camera = CameraManager_GetCamera(id);
    if (camera) {
        camera->beginScript = 0;
        g_script.scriptInstance = CameraManager_ScriptInstance();
        g_script.returnedNull = Camera_RunBeginScript(camera) == nullptr;
        g_script.cameraGone = CameraManager_GetCamera(id) == nullptr;
        g_script.currentAfter = currentCameraId;
    }
    rungame::EndGame(0);
}

class CameraWiring : public rungame::RunnerGameTest {
protected:
    void MakeGame(EventFunction probe = Probe) {
        g_seen = Seen{};
        g_script = ScriptSeen{};
        rungame::BindBuiltinRefs(g_refs);
        Script("CameraBegin", DestroyOwnCamera);
        AddObject("o_probe", {{kEventStep, 0, probe}});
        AddObject("o_hero");
        RoomDesc& room = AddRoom("r_view", 1280, 720);
        room.flags = kRoomFlagViewsEnabled;
        RoomViewDesc view;
        view.visible = true;
        view.x = 16, view.y = 8, view.width = 320, view.height = 200;
        view.object = ResourceRef("o_hero");
        room.views.push_back(view);
        Place(room, "o_probe", 0, 0);
    }
};

TEST_F(CameraWiring, ALayerFormatGameGivesEachViewACameraTheBuiltInsRead) {
    MakeGame();
    ASSERT_GE(desc.header.majorVersion, 2u);
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_TRUE(g_seen.ran) << output;
    // The camera built-ins come first in the table, before every module of the header's registration.
    EXPECT_GE(g_refs[0].index, 0);
    EXPECT_LT(g_refs[0].index, 47);
    EXPECT_GE(g_seen.viewCamera, 0.0);
    EXPECT_TRUE(g_seen.cameraExists);
    EXPECT_TRUE(g_seen.cachedForView0);
    EXPECT_EQ(g_seen.width, 320.0);
    EXPECT_EQ(g_seen.height, 200.0);
    EXPECT_EQ(g_seen.x, 16.0);
    EXPECT_EQ(g_seen.target, double(IndexOf(resources.objects, "o_hero")));
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    // Shut-down cleared them.
    EXPECT_EQ(CameraManager_GetCamera(static_cast<int32_t>(g_seen.viewCamera)), nullptr);
    EXPECT_EQ(CameraManager_Capacity(), 0);
}

TEST_F(CameraWiring, AGameOfTheOlderFormatMakesNoCameras) {
    MakeGame();
    desc.header.majorVersion = 1;
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_TRUE(g_seen.ran) << output;
    EXPECT_EQ(g_seen.viewCamera, -1.0);
    EXPECT_FALSE(g_seen.cameraExists);
    EXPECT_EQ(g_seen.width, -1.0);  // no camera of that id
}

// The script runs through the runner's script road as the manager's script
// instance, with the camera current; the camera it destroyed is not touched.
TEST_F(CameraWiring, ABeginScriptThatDestroysItsCameraEndsWithNoCamera) {
    MakeGame(RunBeginScript);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_GE(g_script.cameraDuringRun, 0);
    ASSERT_NE(g_script.scriptInstance, nullptr);
    EXPECT_EQ(g_script.self, g_script.scriptInstance);
    EXPECT_TRUE(g_script.returnedNull);
    EXPECT_TRUE(g_script.cameraGone);
    EXPECT_EQ(g_script.currentAfter, -1);
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}

}  // namespace wiring_cameras
