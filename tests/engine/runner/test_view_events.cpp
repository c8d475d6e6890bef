// The view half of the boundary pass (Outside View and Boundary View of each
// visible view, through the view-rectangle hook) and the physics world taking
// the place of speeds and paths in the motion phase.
#include "engine/runner/StepPasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/room/RoomEvents.h"
#include "tests/engine/runner/FrameGameSupport.h"

namespace view_events {

using frametest::g_log;
using frametest::Log;

void OnOutsideView0(CInstance* self, CInstance*) { Log("outside view 0", self); }
void OnOutsideView7(CInstance* self, CInstance*) { Log("outside view 7", self); }
void OnBoundaryView0(CInstance* self, CInstance*) { Log("boundary view 0", self); }
void OnBoundaryView7(CInstance* self, CInstance*) { Log("boundary view 7", self); }

enum Row { kOutside0, kOutside7, kBoundary0, kBoundary7 };
const ScriptTableEntry kRows[] = {
    {"outside_view_0", nullptr, OnOutsideView0},
    {"outside_view_7", nullptr, OnOutsideView7},
    {"boundary_view_0", nullptr, OnBoundaryView0},
    {"boundary_view_7", nullptr, OnBoundaryView7},
};

// Sprite 0: 20 x 20 with its origin in the middle, so the box of an instance
// at (x, y) runs from x - 10 to x + 9.
class BoxSprites : public InstanceSprites {
public:
    BoxSprites() {
        shape.frameCount = 1;
        shape.width = 20;
        shape.height = 20;
        shape.bbox = InstanceBBox{0, 0, 19, 19};
        shape.xOrigin = 10;
        shape.yOrigin = 10;
    }
    const SpriteShape* Find(int32_t spriteIndex) override { return spriteIndex == 0 ? &shape : nullptr; }
    SpriteShape shape;
};

class ViewEventsTest : public frametest::GameFixture {
protected:
    const ScriptTableEntry* Rows() const override { return kRows; }
    int32_t RowCount() const override { return static_cast<int32_t>(std::size(kRows)); }
    void SetUp() override {
        GameFixture::SetUp();
        previousSprites_ = Instance_SetSprites(&sprites_);
    }
    void TearDown() override {
        if (CurrentRoom) CurrentRoom->physicsWorld = nullptr;
        Runner_SetViewRectsHook(nullptr);
        Runner_SetPhysicsStepHook(nullptr);
        GameFixture::TearDown();
        Instance_SetSprites(previousSprites_);
    }
    // One object with all four view events, one instance of it in a 1000 x
    // 1000 room; `shaped` gives it sprite 0.
    CInstance* StartWithOne(bool shaped) {
        const int32_t object = MakeObject({{kEventOther, kOtherOutsideView0, kOutside0},
                                           {kEventOther, kOtherOutsideView0 + 7, kOutside7},
                                           {kEventOther, kOtherBoundaryView0, kBoundary0},
                                           {kEventOther, kOtherBoundaryView0 + 7, kBoundary7}});
        MakeRooms(object, {{500.0f, 500.0f}}, 1, 1000, 1000);
        Start();
        CInstance* instance = Nth(0);
        if (instance && shaped) instance->SetSprite(0);
        return instance;
    }
    BoxSprites sprites_;
    InstanceSprites* previousSprites_ = nullptr;
};

struct ViewCase {
    const char* what;
    float angle;  // of view 0, which shows (100, 100) .. (300, 200)
    bool shaped;
    float x, y;
    std::vector<std::string> log;
};

// The room's own views: view 0 as in the cases, view 7 visible over the whole
// room (so nothing is outside it), views 1 to 6 hidden.
TEST_F(ViewEventsTest, OutsideAndBoundaryViewFollowTheRoomsVisibleViewsEveryPass) {
    const ViewCase cases[] = {
        {"box well inside", 0.0f, true, 200.0f, 150.0f, {}},
        {"box across the left edge", 0.0f, true, 100.0f, 150.0f, {"boundary view 0 0"}},
        {"box across the bottom edge", 0.0f, true, 200.0f, 195.0f, {"boundary view 0 0"}},
        {"box just touching the right edge", 0.0f, true, 310.0f, 150.0f, {"boundary view 0 0"}},
        {"box just past the right edge", 0.0f, true, 311.0f, 150.0f, {"outside view 0 0"}},
        {"box far away", 0.0f, true, 800.0f, 800.0f, {"outside view 0 0"}},
        {"box across view 7's edge", 0.0f, true, 5.0f, 500.0f, {"outside view 0 0", "boundary view 7 0"}},
        {"position on the edge", 0.0f, false, 100.0f, 150.0f, {}},
        {"position just outside", 0.0f, false, 99.5f, 150.0f, {"outside view 0 0"}},
        {"position across view 7's edge: no box, no Boundary View", 0.0f, false, 0.0f, 500.0f,
         {"outside view 0 0"}},
        // Turned a quarter: the area is (150, 50) .. (250, 250).
        {"turned: inside the turned area, outside the straight one", 90.0f, false, 200.0f, 240.0f, {}},
        {"turned: inside the straight area, outside the turned one", 90.0f, false, 120.0f, 150.0f,
         {"outside view 0 0"}},
        {"turned: box across a turned edge", 90.0f, true, 150.0f, 100.0f, {"boundary view 0 0"}},
        // Turned an eighth: a corner of the straight bounds lies outside the turned area.
        {"turned 45: the bounds' corner is behind an edge", 45.0f, true, 95.0f, 60.0f, {"outside view 0 0"}},
        {"turned 45: the centre", 45.0f, true, 200.0f, 150.0f, {}},
        {"turned by a hair counts as straight", 0.00005f, true, 311.0f, 150.0f, {"outside view 0 0"}},
    };
    CInstance* instance = StartWithOne(false);
    ASSERT_NE(instance, nullptr);
    Room* room = CurrentRoom;
    room->viewsEnabled = 1;
    for (RoomView& view : room->views) view.visible = 0;
    room->views[0] = RoomView{};
    room->views[0].visible = 1;
    room->views[0].xview = 100.0f;
    room->views[0].yview = 100.0f;
    room->views[0].wview = 200.0f;
    room->views[0].hview = 100.0f;
    room->views[7] = RoomView{};
    room->views[7].visible = 1;
    room->views[7].wview = 1000.0f;
    room->views[7].hview = 1000.0f;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        room->views[0].angle = c.angle;
        instance->SetSprite(c.shaped ? 0 : -1);
        instance->SetPosition(c.x, c.y);
        for (int pass = 0; pass < 2; ++pass) {  // the same again in the next pass
            g_log.clear();
            Runner_BoundaryEvents();
            EXPECT_EQ(g_log, c.log) << "pass " << pass;
        }
    }
    // Views off for the room, or view 0 hidden: no view events at all.
    instance->SetSprite(0);
    instance->SetPosition(800.0f, 800.0f);
    room->views[0].angle = 0.0f;
    room->viewsEnabled = 0;
    g_log.clear();
    Runner_BoundaryEvents();
    EXPECT_TRUE(g_log.empty());
    room->viewsEnabled = 1;
    room->views[0].visible = 0;
    Runner_BoundaryEvents();
    EXPECT_TRUE(g_log.empty());
}

BoundaryViewRect g_hookViews[kBoundaryViewCount];
int g_hookCalls = 0;
bool HookViews(BoundaryViewRect (&views)[kBoundaryViewCount]) {
    ++g_hookCalls;
    for (int32_t n = 0; n < kBoundaryViewCount; ++n) views[n] = g_hookViews[n];
    return true;
}

TEST_F(ViewEventsTest, AnInstalledHookReplacesTheRoomsViews) {
    CInstance* instance = StartWithOne(true);
    ASSERT_NE(instance, nullptr);
    CurrentRoom->viewsEnabled = 0;  // the hook decides, not the room
    for (BoundaryViewRect& v : g_hookViews) v = BoundaryViewRect{};
    g_hookViews[7] = BoundaryViewRect{true, 0.0f, 0.0f, 100.0f, 100.0f, 0.0f};
    g_hookCalls = 0;
    EXPECT_EQ(Runner_SetViewRectsHook(HookViews), &Runner_RoomViewRects);
    instance->SetPosition(100.0f, 50.0f);
    g_log.clear();
    Runner_BoundaryEvents();
    EXPECT_EQ(g_log, (std::vector<std::string>{"boundary view 7 0"}));
    instance->SetPosition(500.0f, 500.0f);
    g_log.clear();
    Runner_BoundaryEvents();
    EXPECT_EQ(g_log, (std::vector<std::string>{"outside view 7 0"}));
    EXPECT_EQ(g_hookCalls, 2);
    // Null puts the room's views back: with the room's views off nothing fires.
    EXPECT_EQ(Runner_SetViewRectsHook(nullptr), &HookViews);
    g_log.clear();
    Runner_BoundaryEvents();
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(g_hookCalls, 2);
}

// ---------------------------------------------------------------------------
// Physics world

struct PhysicsCall {
    PhysicsWorld* world;
    float rate;
    bool anyPath;
};
std::vector<PhysicsCall> g_physicsCalls;
void RecordPhysicsStep(PhysicsWorld* world, float rate, bool anyPath) {
    g_physicsCalls.push_back({world, rate, anyPath});
}

TEST_F(ViewEventsTest, ARoomWithAPhysicsWorldStepsTheWorldInsteadOfMovingInstances) {
    CInstance* instance = StartWithOne(false);
    ASSERT_NE(instance, nullptr);
    instance->hspeed = 3.0f;
    CurrentRoom->speed = 45;
    g_physicsCalls.clear();

    // Without a world: speeds move the instance, the hook is not asked.
    Runner_SetPhysicsStepHook(RecordPhysicsStep);
    EXPECT_FALSE(Runner_StepMotion(false));
    EXPECT_FLOAT_EQ(instance->x, 503.0f);
    EXPECT_TRUE(g_physicsCalls.empty());

    static int worldStandIn = 0;
    PhysicsWorld* world = reinterpret_cast<PhysicsWorld*>(&worldStandIn);
    CurrentRoom->physicsWorld = world;
    for (bool anyPath : {false, true}) {
        SCOPED_TRACE(anyPath);
        g_physicsCalls.clear();
        EXPECT_TRUE(Runner_StepMotion(anyPath));
        EXPECT_FLOAT_EQ(instance->x, 503.0f);  // not moved by its speed
        ASSERT_EQ(g_physicsCalls.size(), 1u);
        EXPECT_EQ(g_physicsCalls[0].world, world);
        EXPECT_FLOAT_EQ(g_physicsCalls[0].rate, 45.0f);  // the room speed without layers
        EXPECT_EQ(g_physicsCalls[0].anyPath, anyPath);
    }
    // No hook installed: the world still takes the place of motion, nothing runs.
    Runner_SetPhysicsStepHook(nullptr);
    g_physicsCalls.clear();
    EXPECT_TRUE(Runner_StepMotion(false));
    EXPECT_FLOAT_EQ(instance->x, 503.0f);
    EXPECT_TRUE(g_physicsCalls.empty());
    CurrentRoom->physicsWorld = nullptr;
}

}  // namespace view_events
