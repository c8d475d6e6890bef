// The camera manager and its view cache, the camera matrices and is2D, the
// follow rules, Camera_Apply and the camera scripts.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/object/RoomSettings.h"
#include "engine/object/VariableAccess.h"
#include "tests/engine/graphics/CameraTestSupport.h"
#include "tests/engine/object/TableObjects.h"

namespace test_camera {

using camera_test_support::CameraTest;
using camera_test_support::g_recorded;

// ---------------------------------------------------------------------------
// Manager

TEST_F(CameraTest, IdsAreSlotsAndTheSlotsDoubleWhenFull) {
    // The id a new camera should get and the number of slots right after it was made.
    struct Step {
        int32_t id;
        int32_t capacity;
    };
    // The fourth camera, id 3, fills the last of four slots without growth; the fifth finds them
    // full and doubles them to 8.
    const Step steps[] = {{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 8}};
    for (const Step& s : steps) {
        const Camera* c = CameraManager_CreateCamera();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->id, s.id);
        EXPECT_EQ(CameraManager_Capacity(), s.capacity);
        EXPECT_EQ(CameraManager_GetCamera(s.id), c);
    }
    // A freed slot is taken again before the slots grow.
    CameraManager_DestroyCamera(1);
    EXPECT_EQ(CameraManager_GetCamera(1), nullptr);
    // Slot 1 was just freed, so its id comes back and the capacity stays at 8. An id can therefore
    // name a different camera later on.
    EXPECT_EQ(CameraManager_CreateCamera()->id, 1);
    EXPECT_EQ(CameraManager_Capacity(), 8);
}

// For the target and the three scripts -1 means none. The camera starts clean, not dirty, although
// its view area is still empty.
TEST_F(CameraTest, ABlankCameraHasIdentityMatricesNoTargetAndNoScripts) {
    const Camera* c = CameraManager_CreateCamera();
    Matrix identity;
    Matrix_Identity(identity);
    for (const Matrix* m : {&c->projection, &c->view, &c->viewProjection, &c->inverseProjection, &c->inverseView,
                            &c->inverseViewProjection})
        for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(m->m[i], identity.m[i]);
    EXPECT_EQ(c->target, -1);
    EXPECT_EQ(c->beginScript, -1);
    EXPECT_EQ(c->endScript, -1);
    EXPECT_EQ(c->updateScript, -1);
    // Identity matrices have neither a perspective term nor a tilt, so they count as 2D.
    EXPECT_TRUE(Camera_IsOrthographic(c));
    EXPECT_FALSE(Camera_IsDirty(c));
    EXPECT_EQ(c->viewWidth, 0.0f);
}

TEST_F(CameraTest, UnknownIdsFindNothing) {
    CameraManager_CreateCamera();
    // Negative ids, the first id past the only camera, and the ends of the int range. Lookup,
    // index search and destruction each have to take them without touching camera 0.
    for (int32_t id : {-1, -5, 1, 99, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(CameraManager_GetCamera(id), nullptr) << id;
        EXPECT_EQ(CameraManager_FindIndex(id), -1) << id;
        CameraManager_DestroyCamera(id);  // nothing happens
    }
    EXPECT_NE(CameraManager_GetCamera(0), nullptr);
}

TEST_F(CameraTest, CreateFromViewTakesTheViewRectangleBordersSpeedsAndObject) {
    RoomView view;
    // The values all differ, so a field copied from the wrong place, such as the vertical border
    // into the horizontal one, is noticed.
    view.xview = 10, view.yview = 20, view.wview = 320, view.hview = 240;
    view.hborder = 16, view.vborder = 24, view.hspeed = 4, view.vspeed = -1, view.object = 7;
    view.angle = 45.0f;  // not taken: cameras from the file start unturned
    const Camera* c = CameraManager_CreateFromView(view);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->viewX, 10.0f);
    EXPECT_EQ(c->viewY, 20.0f);
    EXPECT_EQ(c->viewWidth, 320.0f);
    EXPECT_EQ(c->viewHeight, 240.0f);
    EXPECT_EQ(c->borderX, 16.0f);
    EXPECT_EQ(c->borderY, 24.0f);
    EXPECT_EQ(c->speedX, 4.0f);
    EXPECT_EQ(c->speedY, -1.0f);
    EXPECT_EQ(c->target, 7);
    EXPECT_EQ(c->angle, 0.0f);
    // Built at the centre (170, 140): the eye's translation row.
    EXPECT_NEAR(c->view.m[12], -170.0f, 1e-3f);
    EXPECT_NEAR(c->view.m[13], -140.0f, 1e-3f);
    // An orthographic projection scales by 2 / width, so the 320 units of the view span clip space
    // from -1 to 1.
    EXPECT_NEAR(c->projection.m[0], 2.0f / 320.0f, 1e-7f);
    EXPECT_TRUE(Camera_IsOrthographic(c));
}

TEST_F(CameraTest, ACloneCopiesTheSettingsAndIsRoomOwned) {
    Camera* source = NewCamera(5, 6, 300, 200, 30);
    source->speedX = 2, source->speedY = 3, source->borderX = 4, source->borderY = 5;
    source->target = 100123, source->beginScript = 1, source->endScript = 2, source->updateScript = 3;
    // Set on the source to show that the clone inherits it. Being room-owned, by contrast, is
    // something the cloning itself gives.
    source->keepWithRoom = 1;
    // Kept by value, so that the source can be looked up again after the clone instead of going
    // through the earlier pointer.
    const int32_t sourceId = source->id;
    Camera* clone = CameraManager_CloneCamera(sourceId);
    ASSERT_NE(clone, nullptr);
    source = CameraManager_GetCamera(sourceId);  // the slots may have moved
    EXPECT_NE(clone->id, sourceId);
    EXPECT_EQ(clone->roomOwned, 1);
    EXPECT_EQ(clone->keepWithRoom, 1);
    EXPECT_EQ(clone->viewX, 5.0f);
    EXPECT_EQ(clone->angle, 30.0f);
    EXPECT_EQ(clone->speedY, 3.0f);
    EXPECT_EQ(clone->borderX, 4.0f);
    EXPECT_EQ(clone->target, 100123);
    EXPECT_EQ(clone->updateScript, 3);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(clone->view.m[i], source->view.m[i]);
        EXPECT_EQ(clone->inverseViewProjection.m[i], source->inverseViewProjection.m[i]);
    }
    EXPECT_EQ(CameraManager_CloneCamera(77), nullptr);
}

TEST_F(CameraTest, DestroyingTheActiveCameraLeavesNoActiveCamera) {
    const Camera* c = NewCamera(0, 0, 100, 100);
    CameraManager_SetActive(c->id);
    EXPECT_EQ(CameraManager_GetActive(), c);
    CameraManager_DestroyCamera(c->id);
    EXPECT_EQ(CameraManager_GetActive(), nullptr);
    // With no active camera the question still has an answer, and it is 2D.
    EXPECT_TRUE(Camera_ActiveIs2D());
}

// The cache has nine entries: 0 is the default camera and n + 1 is room view n. So view 0 is found
// at 1, view 3 at 4, and view 5, with its unknown id, gives null at 6.
TEST_F(CameraTest, TheViewCacheFollowsTheDefaultCameraAndTheRoomViews) {
    const Camera* def = CameraManager_CreateCamera();
    const Camera* v0 = CameraManager_CreateCamera();
    const Camera* v3 = CameraManager_CreateCamera();
    defaultCameraId = def->id;
    room.views[0].camera = v0->id;
    room.views[3].camera = v3->id;
    room.views[5].camera = 42;  // unknown
    CameraManager_StartRoom();
    EXPECT_NE(CameraManager_ScriptInstance(), nullptr);
    EXPECT_EQ(CameraManager_ViewCamera(0), def);
    EXPECT_EQ(CameraManager_ViewCamera(1), v0);
    EXPECT_EQ(CameraManager_ViewCamera(4), v3);
    EXPECT_EQ(CameraManager_ViewCamera(6), nullptr);
    // One past the last entry, 8, which belongs to room view 7.
    EXPECT_EQ(CameraManager_ViewCamera(9), nullptr);
    EXPECT_EQ(CameraManager_ViewCamera(-1), nullptr);

    // Destroying a view's camera leaves that view without one.
    CameraManager_DestroyCamera(v3->id);
    EXPECT_EQ(CameraManager_ViewCamera(4), nullptr);
    EXPECT_EQ(CameraManager_ViewCamera(1), v0);

    // The view's new camera arrives at the next room start.
    const Camera* replacement = CameraManager_CreateCamera();
    room.views[3].camera = replacement->id;
    // Storing an id in the room's view does not reach the cache, which is filled when the room
    // starts.
    EXPECT_EQ(CameraManager_ViewCamera(4), nullptr);
    CameraManager_StartRoom();
    EXPECT_EQ(CameraManager_ViewCamera(4), replacement);
}

TEST_F(CameraTest, RoomEndDestroysRoomOwnedCamerasUnlessKept) {
    // Ids are kept and not pointers, because ending the room frees some of these cameras and the
    // checks below must look them up afresh.
    const int32_t plain = CameraManager_CreateCamera()->id;
    const int32_t owned = CameraManager_CloneCamera(plain)->id;
    Camera* kept = CameraManager_CloneCamera(plain);
    kept->keepWithRoom = 1;
    const int32_t keptId = kept->id;
    room.views[0].camera = plain;
    CameraManager_StartRoom();
    ASSERT_NE(CameraManager_ScriptInstance(), nullptr);

    CameraManager_EndRoom();
    EXPECT_EQ(CameraManager_ScriptInstance(), nullptr);
    // This one was created directly and not cloned, so the room does not own it and it outlives
    // the room without the keep flag.
    EXPECT_NE(CameraManager_GetCamera(plain), nullptr);
    EXPECT_EQ(CameraManager_GetCamera(owned), nullptr);
    EXPECT_NE(CameraManager_GetCamera(keptId), nullptr);
    // All nine entries are emptied, even the one of the plain camera that still exists, so no view
    // camera can be used between rooms.
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(CameraManager_ViewCamera(i), nullptr);
}

TEST_F(CameraTest, ClearFreesEveryCameraAndTheScriptInstance) {
    const Camera* c = NewCamera(0, 0, 10, 10);
    CameraManager_SetActive(c->id);
    CameraManager_StartRoom();
    CameraManager_Clear();
    EXPECT_EQ(CameraManager_GetActive(), nullptr);
    EXPECT_EQ(CameraManager_ScriptInstance(), nullptr);
    // The lookup goes by number, since the camera behind c is freed by the clear.
    EXPECT_EQ(CameraManager_GetCamera(0), nullptr);
    EXPECT_EQ(CameraManager_Capacity(), 0);
    // The manager starts again from one slot.
    EXPECT_EQ(CameraManager_CreateCamera()->id, 0);
    EXPECT_EQ(CameraManager_Capacity(), 1);
}

// A camera record as save loading makes one, not yet in any slot.
Camera* LooseCamera() { return static_cast<Camera*>(MM_ALLOC(sizeof(Camera), true)); }

// Placing puts a camera made elsewhere under a chosen id, as a saved game needs. Whatever stands
// in that slot is destroyed first, and the slots grow if the id lies beyond them.
TEST_F(CameraTest, PlaceCameraGrowsToTwiceTheCapacityOrToTheIdPlusSixteen) {
    CameraManager_CreateCamera();
    const int32_t replacedId = CameraManager_CreateCamera()->id;  // capacity 2
    CameraManager_SetActive(replacedId);
    struct Case {
        int32_t id;
        int32_t capacity;
    };
    // The cases run on the same manager, so each starts from the capacity left before it. Id 1
    // fits in 2 slots, id 3 needs 4, id 5 needs 8. For id 40 twice 8 is too few, so the slots
    // become 40 + 16 = 56.
    const Case cases[] = {{1, 2}, {3, 4}, {5, 8}, {40, 56}};
    for (const Case& c : cases) {
        Camera* camera = LooseCamera();
        ASSERT_TRUE(CameraManager_PlaceCamera(camera, c.id));
        EXPECT_EQ(CameraManager_GetCamera(c.id), camera);
        EXPECT_EQ(camera->id, c.id);
        EXPECT_EQ(CameraManager_Capacity(), c.capacity);
    }
    // The camera that stood in slot 1 was destroyed, and no longer active.
    EXPECT_EQ(CameraManager_GetActive(), nullptr);
    Camera* stray = LooseCamera();
    EXPECT_FALSE(CameraManager_PlaceCamera(stray, -1));
    // A refused camera was not taken over, so it still belongs to the caller. Those placed above
    // belong to the manager.
    MM_FREE(stray);
}

// ---------------------------------------------------------------------------
// Matrices

TEST_F(CameraTest, Build2DLooksAtTheCentreWithAnOrthographicProjection) {
    Camera* c = NewCamera(100, 50, 200, 100);
    const float point[4] = {300, 150, 0, 1};  // the view's bottom-right corner in the room
    float clip[4];
    Matrix_TransformPoint(c->viewProjection, point, clip);
    EXPECT_NEAR(clip[0], 1.0f, 1e-5f);
    EXPECT_NEAR(clip[1], 1.0f, 1e-5f);  // room y down is up before the device's flip
    EXPECT_NEAR(clip[2], 0.5f, 1e-5f);  // depth 0 halfway between near 0 (z -16000) and far 32000
    EXPECT_TRUE(Camera_IsOrthographic(c));
    // The inverse takes clip space back to the room.
    float back[4];
    Matrix_TransformPoint(c->inverseViewProjection, clip, back);
    // Looser than the clip checks: one clip unit is 100 room units across this view, so rounding
    // errors grow by that much on the way back.
    EXPECT_NEAR(back[0], 300.0f, 1e-2f);
    EXPECT_NEAR(back[1], 150.0f, 1e-2f);
}

TEST_F(CameraTest, IsTwoDimensionalOnlyWithoutPerspectiveOrTiltOutOfThePlane) {
    Matrix perspective;
    Matrix_BuildPerspective(perspective, 1, 1, 1, 100);
    Matrix tiltedView;
    Matrix_Identity(tiltedView);
    // Lets x feed into depth, which leans the view out of the room's plane.
    tiltedView.At(0, 2) = 0.5f;
    Matrix skewedProjection;
    Matrix_BuildOrtho(skewedProjection, 100, 100, 0, 100);
    // Lets depth feed into y, so things at different depths would shift on the screen, without any
    // perspective.
    skewedProjection.At(2, 1) = 0.1f;

    Camera* c = NewCamera(0, 0, 100, 100, 45);  // turned in the plane: still 2D
    EXPECT_TRUE(Camera_IsOrthographic(c));
    Camera_SetProjection(c, perspective);
    EXPECT_FALSE(Camera_IsOrthographic(c));
    Camera_RebuildMatrices(c);  // a perspective camera rebuilds in 3D
    EXPECT_FALSE(Camera_IsOrthographic(c));
    // This element feeds depth into w and is zero in an orthographic projection. Its being nonzero
    // shows that the rebuild chose the 3D path and did not fall back to 2D.
    EXPECT_NE(c->projection.At(2, 3), 0.0f);

    // Each matrix gets a camera of its own, so that one that has already stopped being 2D cannot
    // hide the result of the next.
    Camera* d = NewCamera(0, 0, 100, 100);
    Camera_SetView(d, tiltedView);
    EXPECT_FALSE(Camera_IsOrthographic(d));
    Camera* e = NewCamera(0, 0, 100, 100);
    Camera_SetProjection(e, skewedProjection);
    EXPECT_FALSE(Camera_IsOrthographic(e));
}

TEST_F(CameraTest, ASingularMatrixKeepsItselfAsItsInverse) {
    Camera* c = NewCamera(0, 0, 100, 100);
    Matrix flat;
    Matrix_Identity(flat);
    // With the depth scale at zero the determinant is zero and no inverse exists. The camera then
    // stores the matrix itself, so the inverse holds defined numbers.
    flat.m[10] = 0.0f;
    Camera_SetView(c, flat);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(c->inverseView.m[i], flat.m[i]);
}

TEST_F(CameraTest, Build3DFillsTheScreenWithTheViewAreaAtDepthZero) {
    Camera* c = CameraManager_CreateCamera();
    c->viewX = 0, c->viewY = 0, c->viewWidth = 400, c->viewHeight = 200;
    // The point looked at is the centre of the 400 x 200 area.
    Camera_Build3D(c, 200, 100);
    EXPECT_FALSE(Camera_IsOrthographic(c));
    const float corner[4] = {400, 200, 0, 1};
    float clip[4];
    Matrix_TransformPoint(c->viewProjection, corner, clip);
    // A perspective projection leaves w different from 1, so the result has to be divided by it
    // before it compares with the screen's edge.
    EXPECT_NEAR(clip[0] / clip[3], 1.0f, 1e-4f);
    EXPECT_NEAR(clip[1] / clip[3], -1.0f, 1e-4f);  // the perspective height is negative
}

// ---------------------------------------------------------------------------
// Follow

struct FollowCase {
    // One horizontal follow, with all positions in room units.
    const char* what;
    // The view's left edge before the update, its width, the margin to keep around the target, and
    // the largest move in one update, where -1 means no limit.
    float view, size, border, speed;
    float target;
    int32_t roomSize;
    // The view's left edge after a single update.
    float expected;
};

TEST_F(CameraTest, FollowKeepsTheBorderClampsToTheRoomAndLimitsTheSpeed) {
    // Right border: 250 + 32 - 200 = 82. Left: 120 - 32 = 88. Centred: 500 - 50 = 450. Near the
    // far edge 990 + 32 - 200 = 822 is cut to 1000 - 200 = 800. In a room narrower than the view
    // the far edge decides: 300 - 400 = -100. A speed of 10 backwards goes from 400 towards 68 but
    // stops at 390.
    const FollowCase cases[] = {
        {"inside the borders: no move", 0, 200, 32, -1, 100, 1000, 0},
        {"past the right border", 0, 200, 32, -1, 250, 1000, 82},
        {"past the left border", 100, 200, 32, -1, 120, 1000, 88},
        {"narrower than twice the border: centred", 0, 100, 60, -1, 500, 1000, 450},
        {"exactly twice the border: centred", 0, 100, 50, -1, 500, 1000, 450},
        {"clamped at 0", 50, 200, 32, -1, 10, 1000, 0},
        {"clamped at the room's far edge", 700, 200, 32, -1, 990, 1000, 800},
        {"wider than the room: negative", 0, 400, 32, -1, 150, 300, -100},
        {"speed -1 moves in one step", 0, 200, 32, -1, 600, 1000, 432},
        {"speed 0 keeps it still", 0, 200, 32, 0, 600, 1000, 0},
        {"speed 10 moves by 10", 0, 200, 32, 10, 600, 1000, 10},
        {"speed 10 backwards", 400, 200, 32, 10, 100, 1000, 390},
        {"a move within the speed is whole", 0, 200, 32, 100, 250, 1000, 82},
        {"the target's position is floored", 0, 200, 32, -1, 250.9f, 1000, 82},
    };
    for (const FollowCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts with an empty manager, so no camera or active id is carried over.
        CameraManager_Clear();
        room.width = k.roomSize;
        room.height = k.roomSize;
        // The instances of earlier cases stay, so the case's index in the table goes into the id
        // to keep it unique.
        CInstance* target = AddInstance(100000 + static_cast<int32_t>(&k - cases), k.target, 0);
        Camera* c = NewCamera(k.view, 0, k.size, 100);
        c->borderX = k.border;
        c->speedX = k.speed;
        // No border and no speed limit vertically, so the y axis adds nothing to what the case is
        // about.
        c->borderY = 0;
        c->speedY = -1;
        c->target = target->id;
        ASSERT_EQ(Camera_Update(c), c);
        EXPECT_FLOAT_EQ(c->viewX, k.expected);
        // The matrices follow the new position.
        EXPECT_NEAR(c->inverseView.m[12], k.expected + k.size * 0.5f, 1e-2f);
        EXPECT_FALSE(Camera_IsDirty(c));
    }
}

TEST_F(CameraTest, FollowWorksTheSameVertically) {
    // The view wants to be at 700 + 50 - 200 = 550. With speed 20 the first update gets to 20;
    // without a limit the second goes the whole way.
    CInstance* target = AddInstance(100001, 0, 700);
    Camera* c = NewCamera(0, 0, 100, 200);
    c->borderX = 0, c->borderY = 50, c->speedX = -1, c->speedY = 20;
    c->target = target->id;
    Camera_Update(c);
    EXPECT_FLOAT_EQ(c->viewY, 20.0f);
    c->speedY = -1;
    Camera_Update(c);
    EXPECT_FLOAT_EQ(c->viewY, 550.0f);
}

TEST_F(CameraTest, DestroyedDeactivatedOrMissingTargetsAreNotFollowed) {
    CInstance* gone = AddInstance(100002, 900, 700);
    gone->instanceFlags |= kInstanceMarkedForDestruction;
    CInstance* asleep = AddInstance(100003, 900, 700);
    asleep->instanceFlags |= kInstanceDeactivated;
    // The last two ids have no instance at all. The other two stand far from the view on both
    // axes, so following either one would change x and y.
    for (int32_t target : {gone->id, asleep->id, 100999, -1}) {
        Camera* c = NewCamera(0, 0, 100, 100);
        c->target = target;
        Camera_Update(c);
        EXPECT_EQ(c->viewX, 0.0f) << target;
        EXPECT_EQ(c->viewY, 0.0f) << target;
    }
}

// Object 3's instance list is the given instances, in order.
TEST_F(CameraTest, AnObjectTargetFollowsItsFirstLiveInstance) {
    TableObjects::Begin();
    TableObjects::Add(3, -1, "o_target");
    CInstance* gone = AddInstance(100010, 900, 100);
    gone->instanceFlags |= kInstanceMarkedForDestruction;
    CInstance* asleep = AddInstance(100011, 800, 100);
    asleep->instanceFlags |= kInstanceDeactivated;
    AddInstance(100012, 500, 100);
    AddInstance(100013, 50, 100);
    // The order matters: the destroyed and the sleeping instance come first and have to be passed
    // over, and then the one at x 500 wins over the later one at x 50.
    for (CInstance* instance : {gone, asleep, InstanceHash::Find(100012), InstanceHash::Find(100013)})
        ObjectInstances_Join(Object_Get(3), instance);
    Camera* c = NewCamera(0, 0, 200, 200);
    c->borderX = 0, c->borderY = 0;
    c->speedX = c->speedY = -1;
    // A target may be an object's index instead of an instance's id. The ids of the instances here
    // start at 100000, well clear of such indices.
    c->target = 3;
    Camera_Update(c);
    EXPECT_FLOAT_EQ(c->viewX, 300.0f);  // 500 reached at the right edge
    c->target = 4;  // no such object
    // Put back to 0 so that a follow that should not happen would be seen.
    c->viewX = 0;
    Camera_Update(c);
    EXPECT_FLOAT_EQ(c->viewX, 0.0f);
    TableObjects::Free();
}

TEST_F(CameraTest, AnUpdateWithoutTargetRebuildsADirtyCamera) {
    Camera* c = NewCamera(0, 0, 100, 100);
    // Writing the field leaves the matrices as they were. The dirty flag is what makes the next
    // update or apply rebuild them.
    c->viewX = 300;
    c->dirty = 1;
    Camera_Update(c);
    EXPECT_FALSE(Camera_IsDirty(c));
    // The inverse view holds the eye, which is at the centre: 300 + 50.
    EXPECT_NEAR(c->inverseView.m[12], 350.0f, 1e-3f);
}

// ---------------------------------------------------------------------------
// Apply

TEST_F(CameraTest, ApplyHandsTheViewAreaAndTheFlippedProjectionOn) {
    Camera* c = NewCamera(100, 50, 200, 100);
    Camera_Apply(c);
    ASSERT_EQ(g_recorded.areas, 1);
    // The recorded area is x, y, width, height and angle, in that order.
    EXPECT_NEAR(g_recorded.area[0], 100.0f, 1e-2f);
    EXPECT_NEAR(g_recorded.area[1], 50.0f, 1e-2f);
    EXPECT_NEAR(g_recorded.area[2], 200.0f, 1e-2f);
    EXPECT_NEAR(g_recorded.area[3], 100.0f, 1e-2f);
    EXPECT_NEAR(g_recorded.area[4], 0.0f, 1e-3f);
    ASSERT_EQ(g_recorded.matrixSets, 1);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(g_recorded.view.m[i], c->view.m[i]);
    // The device gets the projection with y flipped: element [1][1] negated.
    EXPECT_EQ(g_recorded.projection.m[5], -c->projection.m[5]);
    EXPECT_EQ(g_recorded.projection.m[0], c->projection.m[0]);

    // A device whose Y already points down gets the projection as stored.
    g_recorded.yDirection = -1.0f;
    Camera_Apply(c);
    EXPECT_EQ(g_recorded.projection.m[5], c->projection.m[5]);
}

TEST_F(CameraTest, ApplyRebuildsADirtyCameraFirst) {
    Camera* c = NewCamera(0, 0, 200, 100);
    c->viewX = 40;
    c->viewY = 30;
    c->dirty = 1;
    Camera_Apply(c);
    EXPECT_FALSE(Camera_IsDirty(c));
    // The new corner arrives here, so the rebuild came before the area was worked out. In the
    // other order this would still be 0.
    EXPECT_NEAR(g_recorded.area[0], 40.0f, 1e-2f);
    EXPECT_NEAR(g_recorded.area[1], 30.0f, 1e-2f);
}

TEST_F(CameraTest, ApplyOfATurnedCameraKeepsItsSizeAndGivesItsAngle) {
    // Angle 90: clip up is room -x, so the rule's angle is 360 - 90.
    Camera* c = NewCamera(100, 50, 200, 100, 90);
    Camera_Apply(c);
    // The camera turns about its centre, so the area handed on is the unturned rectangle with the
    // angle beside it. Width and height are not swapped at a quarter turn.
    EXPECT_NEAR(g_recorded.area[0], 100.0f, 1e-2f);
    EXPECT_NEAR(g_recorded.area[1], 50.0f, 1e-2f);
    EXPECT_NEAR(g_recorded.area[2], 200.0f, 1e-2f);
    EXPECT_NEAR(g_recorded.area[3], 100.0f, 1e-2f);
    EXPECT_NEAR(g_recorded.area[4], 270.0f, 1e-2f);
}

TEST_F(CameraTest, APerspectiveCameraAppliesTheWholeRoom) {
    Camera* c = NewCamera(10, 10, 100, 100);
    Matrix perspective;
    Matrix_BuildPerspective(perspective, 1, 1, 1, 32000);
    Camera_SetProjection(c, perspective);
    EXPECT_FALSE(Camera_IsOrthographic(c));
    Camera_Apply(c);
    // A perspective view has no plain rectangle in the room, so the camera's own 10, 10, 100, 100
    // is ignored and the room's full size is handed on with angle 0.
    EXPECT_EQ(g_recorded.area[0], 0.0f);
    EXPECT_EQ(g_recorded.area[1], 0.0f);
    EXPECT_EQ(g_recorded.area[2], 1000.0f);
    EXPECT_EQ(g_recorded.area[3], 800.0f);
    EXPECT_EQ(g_recorded.area[4], 0.0f);
    CurrentRoom = nullptr;  // without a room: 1 x 1
    Camera_Apply(c);
    EXPECT_EQ(g_recorded.area[2], 1.0f);
    EXPECT_EQ(g_recorded.area[3], 1.0f);
}

TEST_F(CameraTest, CopyTransformTakesTheMatricesAndTheAreaOnly) {
    Camera* source = NewCamera(10, 20, 30, 40, 15);
    source->speedX = 9;
    source->target = 5;
    Camera* c = NewCamera(0, 0, 100, 100);
    Camera_CopyTransform(c, source);
    EXPECT_EQ(c->viewX, 10.0f);
    EXPECT_EQ(c->viewHeight, 40.0f);
    EXPECT_EQ(c->angle, 15.0f);
    // Speed and target keep the values the receiving camera had, so the copy does not begin to
    // follow what the source follows.
    EXPECT_EQ(c->speedX, 0.0f);
    EXPECT_EQ(c->target, -1);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(c->inverseViewProjection.m[i], source->inverseViewProjection.m[i]);
}

// ---------------------------------------------------------------------------
// Scripts

TEST_F(CameraTest, ScriptsRunAsTheScriptInstanceWithTheCameraCurrent) {
    Camera* c = NewCamera(0, 0, 100, 100);
    c->beginScript = 4;
    c->endScript = 5;
    // No script instance before the room starts: nothing runs.
    EXPECT_EQ(Camera_RunBeginScript(c), c);
    EXPECT_TRUE(g_recorded.scriptsRun.empty());

    CameraManager_StartRoom();
    // An id of no camera here, so that it can be told apart from the one set while the scripts
    // run.
    currentCameraId = 77;
    EXPECT_EQ(Camera_RunBeginScript(c), c);
    EXPECT_EQ(Camera_RunEndScript(c), c);
    EXPECT_EQ(g_recorded.scriptsRun, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(g_recorded.cameraDuringRun, (std::vector<int32_t>{c->id, c->id}));
    EXPECT_EQ(g_recorded.selves[0], CameraManager_ScriptInstance());
    EXPECT_EQ(currentCameraId, 77);  // restored

    // With the collector on, the global instance runs them.
    CInstance global(0, 0, 0, -1, false);
    g_recorded.collectorOn = true;
    g_recorded.global = &global;
    // The camera manager's own instance still exists at this point, so the collector setting is
    // what picks the global one.
    Camera_RunBeginScript(c);
    EXPECT_EQ(g_recorded.selves.back(), &global);
    // A global that outlasts the test, so the marker is taken out again.
    currentCameraId = -1;
}

TEST_F(CameraTest, TheUpdateScriptReplacesTheFollow) {
    CInstance* target = AddInstance(100004, 900, 700);
    Camera* c = NewCamera(0, 0, 100, 100);
    c->target = target->id;
    c->updateScript = 3;
    CameraManager_StartRoom();
    EXPECT_EQ(Camera_Update(c), c);
    EXPECT_EQ(g_recorded.scriptsRun, (std::vector<int32_t>{3}));
    // The live target at 900 would have pulled the view along, but an update script takes over the
    // whole step and this one moves nothing.
    EXPECT_EQ(c->viewX, 0.0f);
}

// A script that destroys its own camera: nothing touches the freed record
// afterwards (AddressSanitizer watches the freed block).
TEST_F(CameraTest, ACameraItsOwnScriptDestroyedIsNotTouchedAfterwards) {
    // Without a started room there is no script instance, the scripts would not run and the
    // cameras would not be destroyed.
    CameraManager_StartRoom();
    using Runner = Camera* (*)(Camera*);
    struct Case {
        const char* what;
        Runner run;
    };
    const Case cases[] = {
        {"begin", Camera_RunBeginScript},
        {"end", Camera_RunEndScript},
        {"update", Camera_Update},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Camera* c = NewCamera(0, 0, 100, 100);
        // All three are set, so whichever function the case calls finds a script to run.
        c->beginScript = c->endScript = c->updateScript = 1;
        c->dirty = 1;  // the update would rebuild it after the script
        // Saved now because c points to freed memory once the script has run.
        const int32_t id = c->id;
        CameraManager_SetActive(id);
        g_recorded.destroyDuringScript = id;
        // Null tells the caller that the camera is gone and its old pointer must not be used.
        EXPECT_EQ(k.run(c), nullptr);
        EXPECT_EQ(CameraManager_GetCamera(id), nullptr);
        EXPECT_EQ(CameraManager_GetActive(), nullptr);
    }
}

TEST_F(CameraTest, AfterAScriptTheCameraIsFoundAgainByItsId) {
    // The script frees its camera and makes another, which takes the same id.
    CameraManager_StartRoom();
    Camera* c = NewCamera(0, 0, 100, 100);
    c->updateScript = 1;
    const int32_t id = c->id;
    g_recorded.destroyDuringScript = id;
    g_recorded.createDuringScript = true;
    // The caller has to go on with the returned pointer, since c was freed during the script.
    Camera* after = Camera_Update(c);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->id, id);
    // Compared with a fresh lookup and not with c, because the allocator may give the new camera
    // the old address.
    EXPECT_EQ(after, CameraManager_GetCamera(id));
}

}  // namespace test_camera
