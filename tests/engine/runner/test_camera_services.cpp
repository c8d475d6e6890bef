// The runner's camera services: camera scripts run through the script table's
// road, and the view boundary events see the rectangles of the views' cameras.
#include <gtest/gtest.h>

#include "engine/code/RunState.h"
#include "engine/graphics/Camera.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CameraServices.h"
#include "engine/runner/StepPasses.h"

namespace test_camera_services {

// Installs the runner's camera services over a room of its own and checks them from outside,
// through the services table and through the hook that fills in the view rectangles for the
// boundary events. The current room, the camera list and the format switch are globals, so the
// fixture saves or clears them before a test and puts them back after it. The services have to be
// installed before the hook is fetched, because installing them is what sets it.
class CameraServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        CameraManager_Clear();
        m_oldRoom = CurrentRoom;
        m_oldVersion = Version2Mode;
        room.viewsEnabled = 1;
        CurrentRoom = &room;
        Runner_InstallCameraServices();
        // Setting a hook returns the one it replaces, so swapping in null and then setting the
        // result again reads the installed hook and leaves it in place.
        m_hook = Runner_SetViewRectsHook(nullptr);
        Runner_SetViewRectsHook(m_hook);
    }
    void TearDown() override {
        Runner_SetViewRectsHook(nullptr);
        Camera_SetServices(nullptr);
        CameraManager_Clear();
        // The global would otherwise keep pointing at the fixture's room after the fixture is
        // gone.
        CurrentRoom = m_oldRoom;
        Version2Mode = m_oldVersion;
    }

    Room room;
    ViewRectsHook m_hook = nullptr;

private:
    Room* m_oldRoom = nullptr;
    uint8_t m_oldVersion = 0;
};

TEST_F(CameraServicesTest, TheRunnerInstallsTheGlobalInstance) {
    const CameraServices& s = Camera_Services();
    EXPECT_NE(s.globalInstance, nullptr);
    EXPECT_NE(s.collectorEnabled, nullptr);
}

TEST_F(CameraServicesTest, ViewBoundariesUseTheCameraRectangleInTheLayerFormat) {
    ASSERT_NE(m_hook, nullptr);
    Camera* camera = CameraManager_CreateCamera();
    camera->viewX = 100, camera->viewY = 50, camera->viewWidth = 320, camera->viewHeight = 200, camera->angle = 10;
    room.views[0].visible = 1;
    // These numbers differ from the camera's, so the result tells its source: x is 100 from the
    // camera and 1 from the view.
    room.views[0].xview = 1, room.views[0].yview = 2, room.views[0].wview = 3, room.views[0].hview = 4;
    room.views[0].camera = camera->id;
    room.views[1].visible = 1;
    room.views[1].xview = 7, room.views[1].wview = 70;
    room.views[1].camera = 12;  // no such camera: the view's own rectangle

    BoundaryViewRect views[kBoundaryViewCount];
    Version2Mode = 1;
    ASSERT_TRUE(m_hook(views));
    EXPECT_TRUE(views[0].visible);
    EXPECT_EQ(views[0].x, 100.0f);
    EXPECT_EQ(views[0].y, 50.0f);
    EXPECT_EQ(views[0].width, 320.0f);
    EXPECT_EQ(views[0].height, 200.0f);
    EXPECT_EQ(views[0].angle, 10.0f);
    EXPECT_EQ(views[1].x, 7.0f);
    EXPECT_EQ(views[1].width, 70.0f);

    // The older format keeps the views' own rectangles.
    Version2Mode = 0;
    ASSERT_TRUE(m_hook(views));
    EXPECT_EQ(views[0].x, 1.0f);
    EXPECT_EQ(views[0].width, 3.0f);

    // Views off: no view events at all.
    room.viewsEnabled = 0;
    EXPECT_FALSE(m_hook(views));
}

}  // namespace test_camera_services
