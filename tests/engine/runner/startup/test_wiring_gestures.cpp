// Gestures through the real start-up, headless: a click sent as the window's
// messages becomes a tap performed as the local gesture event of the instance
// under it and as the global one, with event_data naming the tap's map while
// they run; a game of header major version 1 sees no gesture events.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/input/Gestures.h"
#include "engine/input/InputState.h"

namespace wiring_gestures {

constexpr int32_t kEventBeginStepSubtype = 1;
constexpr int32_t kEventGestureType = 13;

int32_t g_frame = -1;
std::vector<std::string> g_log;
double g_dataOutside = 0.0;

void BeginStep(CInstance* self, CInstance*) {
    ++g_frame;
    g_dataOutside = rungame::ReadBuiltIn(self, "event_data");
}

// Both gesture events: which one ran, with the tap's values from event_data.
void OnTap(CInstance* self, CInstance*) {
    const int32_t map = static_cast<int32_t>(rungame::ReadBuiltIn(self, "event_data"));
    const CDS_HashMap* m = DsMap_Get(map);
    std::string line = std::string(EventContext.subtype == 0 ? "local" : "global") + " tap";
    if (m)
        line += " " + std::to_string(int(rungame::MapReal(m, "tapcount"))) + " " +
                std::to_string(int(rungame::MapReal(m, "posX"))) + "," + std::to_string(int(rungame::MapReal(m, "posY")));
    g_log.push_back(line);
}

// A click at (120, 130), pressed in one frame and released in the next.
void Step(CInstance*, CInstance*) {
    if (g_frame == 1) {
        Input_OnMouseMove(120, 130);
        Input_OnMouseDown(1, 120, 130);
    } else if (g_frame == 2) {
        Input_OnMouseUp(1, 120, 130);
    } else if (g_frame == 8) {
        rungame::EndGame(0);
    }
}

class GesturesWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_frame = -1;
        g_log.clear();
        g_dataOutside = 0.0;
        // A loaded machine must not make the click a drag.
        Gesture_Settings().dragTime = 60000000;
    }
    void TearDown() override {
        Gesture_Settings() = GestureSettings{};
        RunnerGameTest::TearDown();
    }

    void Build(uint32_t majorVersion) {
        desc.header.majorVersion = majorVersion;
        AddSprite("s_pad", 64, 64);
        ObjectDesc& pad = AddObject("o_pad");
        pad.sprite = ResourceRef("s_pad");
        On(pad, kEventStep, kEventBeginStepSubtype, Event("tsl_Object_o_pad_Step_1", BeginStep));
        On(pad, kEventStep, 0, Event("tsl_Object_o_pad_Step_0", Step));
        On(pad, kEventGestureType, 0, Event("tsl_Object_o_pad_Gesture_0", OnTap));
        On(pad, kEventGestureType, 64, Event("tsl_Object_o_pad_Gesture_64", OnTap));
        // A second pad far from the click: only the global event reaches it.
        ObjectDesc& far = AddObject("o_far");
        far.sprite = ResourceRef("s_pad");
        On(far, kEventGestureType, 0, Event("tsl_Object_o_far_Gesture_0", OnTap));
        RoomDesc& room = AddRoom("r_pad", 800, 480);
        Place(room, "o_pad", 100, 100);
        Place(room, "o_far", 500, 300);
        desc.header.lastInstanceId += 2;
    }
};

TEST_F(GesturesWiring, AClickBecomesATapOnTheInstanceUnderItWithItsMap) {
    Build(2);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_log, (std::vector<std::string>{"local tap 1 120,130", "global tap 1 120,130"}));
    EXPECT_EQ(g_dataOutside, -1.0);
}

TEST_F(GesturesWiring, GamesBeforeMajorVersionTwoSeeNoGestures) {
    Build(1);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_TRUE(g_log.empty()) << ::testing::PrintToString(g_log);
}

}  // namespace wiring_gestures
