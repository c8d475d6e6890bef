// The gesture recognisers on input fed as the window's messages would feed
// it (the mouse on device 0, further touches on 1..9), one frame at a time
// on a stepped clock: taps and their counts, double taps, drags and flicks,
// pinches and rotations, the values of their maps, and the built-ins.
#include "engine/input/Gestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/function/DsMap.h"
#include "engine/input/InputState.h"
#include "engine/platform/Timing.h"
#include "tests/engine/BuiltinCallTestSupport.h"

namespace test_gestures {

constexpr int64_t kFrame = 16667;  // microseconds of a 60 Hz frame

uint64_t g_counter = 0;
bool Frequency(uint64_t* f) {
    *f = 1000000;
    return true;
}
uint64_t Counter() { return g_counter; }
uint64_t Ticks() { return g_counter / 1000; }
const TimingClockSource kSteppedClock{Frequency, Counter, Ticks};

double Value(int32_t map, const char* key) {
    const CDS_HashMap* m = DsMap_Get(map);
    if (!m) return -999.0;
    ScriptValue k;
    k.InitUnset();
    k.SetString(key);
    const DsMapEntry* entry = m->Find(k);
    k.Free();
    return entry && entry->value.Kind() == kKindReal ? entry->value.real : -999.0;
}

const char* const kNames[] = {"tap",       "double tap", "drag start", "dragging",     "drag end",
                              "flick",     "pinch start", "pinch in",  "pinch out",    "pinch end",
                              "rotate start", "rotating", "rotate end"};

// One recognised event as the tests compare it: the name and the frame.
struct Seen {
    int32_t frame;
    int32_t kind;
    int32_t map;  // valid only until the next frame
};

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_counter = 1000000;
        Timing_SetClockSource(&kSteppedClock);
        Timing_Init();
        IO_Init();
        IO_PullPendingInput();  // the first pull seeds the pending copy
        Gesture_Settings() = GestureSettings{};
    }
    void TearDown() override {
        Gesture_Shutdown();
        IO_Init();
        Timing_SetClockSource(nullptr);
        Timing_Init();
    }

    // One frame: the clock moves on, the pending input becomes the frame's,
    // and the gestures run; `check` sees each event while its map lives.
    template <typename Check>
    void Frame(Check&& check, int64_t step = kFrame) {
        g_counter += static_cast<uint64_t>(step);
        IO_PullPendingInput();
        Gesture_Step();
        int32_t kind = 0, map = -1;
        for (int32_t i = 0; Gesture_QueuedEvent(i, &kind, &map); ++i) {
            log.push_back(std::to_string(frame) + " " + kNames[kind]);
            check(Seen{frame, kind, map});
        }
        ++frame;
    }
    void Frame(int64_t step = kFrame) {
        Frame([](const Seen&) {}, step);
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Frame();
    }

    // The mouse button 1 on device 0; touches on the other devices.
    static void Down(int32_t device, int32_t x, int32_t y) {
        if (device == 0) {
            Input_OnMouseMove(x, y);
            Input_OnMouseDown(1, x, y);
        } else {
            Input_OnTouchDown(device, x, y);
        }
    }
    static void Move(int32_t device, int32_t x, int32_t y) {
        if (device == 0)
            Input_OnMouseMove(x, y);
        else
            Input_OnTouchMove(device, x, y);
    }
    static void Up(int32_t device, int32_t x, int32_t y) {
        if (device == 0)
            Input_OnMouseUp(1, x, y);
        else
            Input_OnTouchUp(device, x, y);
    }

    int32_t frame = 0;
    std::vector<std::string> log;
};

TEST_F(GestureTest, AQuickStillClickIsOneTapWithItsPosition) {
    Down(0, 100, 120);
    Frame();
    Up(0, 100, 120);
    std::vector<double> values;
    Frames(1);
    Frame([&](const Seen& s) {
        for (const char* key : {"tapcount", "touch", "rawposX", "rawposY", "posX", "rawstartposX", "diffX"})
            values.push_back(Value(s.map, key));
    });
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"2 tap"}));
    EXPECT_EQ(values, (std::vector<double>{1, 0, 100, 120, 100, 100, 0}));
    EXPECT_EQ(Gesture_RecogniserCount(), 0);
    EXPECT_EQ(Gesture_TrackCount(), 0);
}

TEST_F(GestureTest, ThreeQuickClicksCountTheirTapsAndGiveOneDoubleTap) {
    std::vector<double> counts;
    const auto check = [&](const Seen& s) {
        if (s.kind == kGestureTap) counts.push_back(Value(s.map, "tapcount"));
    };
    for (int32_t click = 0; click < 3; ++click) {
        Down(0, 50, 50);
        Frame(check);
        Up(0, 50, 50);
        Frame(check);
        Frame(check);
    }
    for (int32_t i = 0; i < 12; ++i) Frame(check);
    EXPECT_EQ(counts, (std::vector<double>{1, 2, 3}));
    int32_t doubles = 0;
    for (const std::string& line : log) doubles += line.ends_with("double tap");
    EXPECT_EQ(doubles, 1) << ::testing::PrintToString(log);
}

TEST_F(GestureTest, WithoutTapCountingTwoClicksAreOnlyADoubleTap) {
    Gesture_Settings().tapCount = false;
    Down(0, 50, 50);
    Frame();
    Up(0, 50, 50);
    Frame();
    Down(0, 51, 50);
    Frame();
    Up(0, 51, 50);
    Frames(12);
    EXPECT_EQ(log, (std::vector<std::string>{"3 double tap"}));
}

TEST_F(GestureTest, HoldingStartsADragThatReportsEachFramesMovementAndFlicks) {
    Down(0, 10, 10);
    Frame();
    Frames(10);  // the drag time, still
    std::vector<double> diffs;
    double startX = -1.0, isFlick = -1.0;
    const auto check = [&](const Seen& s) {
        if (s.kind == kGestureDragStart) startX = Value(s.map, "rawposX");
        if (s.kind == kGestureDragging) diffs.push_back(Value(s.map, "diffX"));
        if (s.kind == kGestureDragEnd) isFlick = Value(s.map, "isflick");
    };
    Frame(check);
    for (int32_t x = 20; x <= 40; x += 10) {
        Move(0, x, 10);
        Frame(check);
    }
    Up(0, 40, 10);
    Frame(check);
    Frames(2);
    EXPECT_EQ(startX, 10.0);
    // The movement of the last frame, not the distance from the start.
    EXPECT_EQ(diffs, (std::vector<double>{10, 10, 10}));
    EXPECT_EQ(isFlick, 1.0);  // 10 pixels in a 60th of a second: over 2 inches a second
    EXPECT_EQ(log, (std::vector<std::string>{"11 drag start", "12 dragging", "13 dragging", "14 dragging",
                                             "15 drag end", "15 flick"}));
}

// The drag end's flick by the speed of the last movement and the time it took.
TEST_F(GestureTest, FlickNeedsTheSpeedAndNoElapsedTimeGivesNone) {
    const struct {
        int32_t step;          // pixels in the last held frame
        int64_t releaseAfter;  // microseconds from that frame to the release frame
        double isFlick;
    } cases[] = {
        {1, kFrame, 0.0},   // 60 pixels a second: under 2 inches a second at 96 DPI
        {10, kFrame, 1.0},  // 600 pixels a second
        {10, 0, 0.0},       // no time elapsed: speed 0
    };
    for (const auto& c : cases) {
        SetUp();
        log.clear();
        Down(0, 100, 100);
        Frames(13);
        Move(0, 100 + c.step, 100);
        Frame();
        Up(0, 100 + c.step, 100);
        double isFlick = -1.0;
        Frame([&](const Seen& s) {
            if (s.kind == kGestureDragEnd) isFlick = Value(s.map, "isflick");
        }, c.releaseAfter);
        EXPECT_EQ(isFlick, c.isFlick) << c.step << " " << c.releaseAfter;
        Gesture_Shutdown();
    }
}

TEST_F(GestureTest, AMoveBeyondTheDragDistanceStartsADragAtOnce) {
    Down(0, 10, 10);
    Frame();
    Move(0, 30, 10);  // 20 pixels: over 0.1 inch
    Frame();
    Frames(2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "2 drag start");
}

TEST_F(GestureTest, TwoTouchesMovingTogetherPinchWithTheirScales) {
    Down(0, 100, 100);
    Down(1, 300, 100);
    Frame();
    std::vector<std::string> scales;
    const auto check = [&](const Seen& s) {
        if (s.kind >= kGesturePinchStart && s.kind <= kGesturePinchEnd)
            scales.push_back(std::string(kNames[s.kind]) + " " + std::to_string(Value(s.map, "relativescale")) + " " +
                             std::to_string(Value(s.map, "absolutescale")) + " " +
                             std::to_string(Value(s.map, "touch2")) + " " + std::to_string(Value(s.map, "rawmidpointX")));
    };
    Move(1, 200, 100);  // B towards A: a pinch
    Frame(check);
    Frame(check);      // the pinch starts at distance 100
    Move(1, 150, 100);  // 50: half the start, half the last
    Frame(check);
    Move(1, 250, 100);  // 150
    Frame(check);
    Up(1, 250, 100);
    Frame(check);
    Frames(2);
    EXPECT_EQ(scales, (std::vector<std::string>{
                          "pinch start 1.000000 1.000000 1.000000 150.000000",
                          "pinch in 0.500000 0.500000 1.000000 125.000000",
                          "pinch out 3.000000 1.500000 1.000000 175.000000",
                          "pinch end 1.000000 1.500000 1.000000 175.000000",
                      }));
}

// Which motions of two touches 200 pixels apart on a line start a pinch.
TEST_F(GestureTest, APinchStartsOnlyForMotionAlongTheLineBetweenTheTouches) {
    const struct {
        const char* name;
        int32_t ax, ay, bx, by;  // each frame's movement of A (device 0) and B (device 1)
        bool pinch;
    } cases[] = {
        {"B towards A", 0, 0, -5, 0, true},
        {"B away from A", 0, 0, 5, 0, true},
        {"B across the line", 0, 0, 0, 5, false},
        {"both apart", -5, 0, 5, 0, true},
        {"both the same way", 5, 0, 5, 0, false},
        {"both across, opposite", 0, 5, 0, -5, false},
    };
    for (const auto& c : cases) {
        SetUp();
        log.clear();
        int32_t ax = 100, ay = 100, bx = 300, by = 100;
        Down(0, ax, ay);
        Down(1, bx, by);
        Frame();
        bool pinched = false;
        for (int32_t i = 0; i < 6; ++i) {
            ax += c.ax, ay += c.ay, bx += c.bx, by += c.by;
            Move(0, ax, ay);
            Move(1, bx, by);
            Frame([&](const Seen& s) { pinched |= s.kind == kGesturePinchStart; });
        }
        EXPECT_EQ(pinched, c.pinch) << c.name;
        Gesture_Shutdown();
    }
}

// A turn must last the rotate time: the same angle turned at once starts nothing.
TEST_F(GestureTest, ARotationNeedsHistoryOfTheRotateTime) {
    Down(0, 200, 200);
    Down(1, 300, 200);
    Frame();
    Move(1, 200 + 71, 200 + 71);  // 45 degrees in one frame
    Frame();
    Frame();
    for (const std::string& line : log) EXPECT_EQ(line.find("rotate"), std::string::npos) << line;
}

TEST_F(GestureTest, APinchFromTouchesAtOnePointScalesFromOne) {
    Down(0, 100, 100);
    Down(1, 200, 100);
    Frame();
    std::vector<std::string> scales;
    const auto check = [&](const Seen& s) {
        if (s.kind >= kGesturePinchStart && s.kind <= kGesturePinchEnd)
            scales.push_back(std::string(kNames[s.kind]) + " " + std::to_string(Value(s.map, "relativescale")) + " " +
                             std::to_string(Value(s.map, "absolutescale")));
    };
    Move(0, 150, 100);
    Frame(check);  // A moves towards B: the pinch is made
    Move(0, 200, 100);
    Frame(check);  // it starts with both at one point: distance 0
    Move(0, 250, 100);
    Frame(check);  // from 0: both scales 1, so nothing is queued
    Move(0, 300, 100);
    Frame(check);
    EXPECT_EQ(scales, (std::vector<std::string>{"pinch start 1.000000 1.000000", "pinch out 2.000000 1.000000"}));
}

TEST_F(GestureTest, ATouchCirclingAnotherRotatesAndTouchesAtOnePointTurnNothing) {
    Down(0, 200, 200);
    const auto at = [](double degrees, int32_t* x, int32_t* y) {
        *x = static_cast<int32_t>(std::lround(200 + 100 * std::cos(degrees * M_PI / 180.0)));
        *y = static_cast<int32_t>(std::lround(200 + 100 * std::sin(degrees * M_PI / 180.0)));
    };
    int32_t x = 0, y = 0;
    at(0, &x, &y);
    Down(1, x, y);
    Frame();
    std::vector<double> relative;
    double absolute = 0.0;
    int32_t starts = 0, pinches = 0;
    const auto check = [&](const Seen& s) {
        if (s.kind == kGestureRotateStart) ++starts;
        if (s.kind == kGestureRotating) {
            relative.push_back(std::round(Value(s.map, "relativeangle")));
            absolute = Value(s.map, "absoluteangle");
        }
        if (s.kind >= kGesturePinchStart && s.kind <= kGesturePinchEnd) ++pinches;
    };
    for (int32_t step = 1; step <= 14; ++step) {
        at(step * 3.0, &x, &y);
        Move(1, x, y);
        Frame(check);
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(pinches, 0);
    ASSERT_FALSE(relative.empty());
    for (double r : relative) EXPECT_EQ(r, 3.0);
    EXPECT_NEAR(absolute, 3.0 * static_cast<double>(relative.size()), 1.5);
    const size_t before = relative.size();
    Move(1, 200, 200);  // onto the other touch: no line, no turn
    Frame(check);
    EXPECT_EQ(relative.size(), before);
    Move(1, 200, 300);  // straight below: 90 degrees, from the last line at 42
    Frame(check);
    ASSERT_EQ(relative.size(), before + 1);
    EXPECT_EQ(relative.back(), 48.0);
    Up(1, 200, 300);
    Frame(check);
    EXPECT_EQ(log.back(), std::to_string(frame - 1) + " rotate end");
}

TEST_F(GestureTest, ReleasedTracksGoOneFrameAfterTheRelease) {
    Down(2, 10, 10);
    Frame();
    EXPECT_EQ(Gesture_TrackCount(), 1);
    Up(2, 10, 10);
    Frame();
    EXPECT_EQ(Gesture_TrackCount(), 1);
    Frame();
    EXPECT_EQ(Gesture_TrackCount(), 0);
}

TEST(GestureInput, TouchesHoldButtonOneOnTheirDeviceOnly) {
    IO_Init();
    Input_OnTouchDown(3, 40, 50);
    Input_OnTouchDown(10, 1, 1);  // no such device
    Input_OnTouchDown(0, 1, 1);   // device 0 is the mouse's
    IO_PullPendingInput();
    EXPECT_TRUE(Mouse_ButtonHeld(1, 3));
    EXPECT_TRUE(Mouse_ButtonPressed(1, 3));
    EXPECT_EQ(IO_GetInputState().mouse[3].x, 40);
    EXPECT_EQ(IO_GetInputState().mouse[3].y, 50);
    EXPECT_FALSE(Mouse_ButtonHeld(1, 0));
    Input_OnTouchMove(3, 60, 70);
    Input_OnTouchUp(3, 61, 71);
    IO_PullPendingInput();
    EXPECT_FALSE(Mouse_ButtonHeld(1, 3));
    EXPECT_TRUE(Mouse_ButtonReleased(1, 3));
    EXPECT_EQ(IO_GetInputState().mouse[3].x, 61);
    // A touch that begins and ends between two frames is both pressed and
    // released in the next, as a click is.
    Input_OnTouchDown(4, 5, 6);
    Input_OnTouchUp(4, 5, 6);
    IO_Update();
    EXPECT_FALSE(Mouse_ButtonHeld(1, 4));
    EXPECT_TRUE(Mouse_ButtonPressed(1, 4));
    EXPECT_TRUE(Mouse_ButtonReleased(1, 4));
    IO_Update();
    EXPECT_FALSE(Mouse_ButtonPressed(1, 4));
    EXPECT_FALSE(Mouse_ButtonReleased(1, 4));
    IO_Init();
}

class GestureBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        Function_FreeTable();
        Function_Gesture_Init();
        Gesture_Settings() = GestureSettings{};
    }
    void TearDown() override {
        Function_FreeTable();
        Gesture_Settings() = GestureSettings{};
    }
};

TEST_F(GestureBuiltins, SettersStoreAndGettersReturnInSeconds) {
    using builtincall::Call;
    using builtincall::Real;
    EXPECT_DOUBLE_EQ(Real("gesture_get_double_tap_time", {}), 0.1);
    Call("gesture_double_tap_time", {0.3}).Free();
    EXPECT_DOUBLE_EQ(Real("gesture_get_double_tap_time", {}), 0.3);
    EXPECT_EQ(Gesture_Settings().doubleTapTime, 300000);
    const struct {
        const char* setter;
        const char* getter;
        double start, value;
    } rows[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.16, 0.5},
        {"gesture_drag_distance", "gesture_get_drag_distance", 0.1, 0.25},
        {"gesture_flick_speed", "gesture_get_flick_speed", 2.0, 3.5},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.1, 0.2},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", 0.1, 0.3},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 45.0, 30.0},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 45.0, 20.0},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 5.0, 10.0},
        {"gesture_rotate_time", "gesture_get_rotate_time", 0.16, 0.25},
        {"gesture_tap_count", "gesture_get_tap_count", 1.0, 0.0},
    };
    for (const auto& r : rows) {
        EXPECT_DOUBLE_EQ(Real(r.getter, {}), r.start) << r.getter;
        Call(r.setter, {r.value}).Free();
        EXPECT_DOUBLE_EQ(Real(r.getter, {}), r.value) << r.getter;
        EXPECT_EQ(builtincall::RegisteredCount(r.setter), 1);
        EXPECT_EQ(builtincall::RegisteredCount(r.getter), 0);
    }
    Call("gesture_tap_count", {5}).Free();
    EXPECT_DOUBLE_EQ(Real("gesture_get_tap_count", {}), 1.0);
}

}  // namespace test_gestures
