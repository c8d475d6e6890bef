// The keyboard and mouse events of a frame on a running game: keyboard, key
// press and key release per code with any key and no key, the mouse's held,
// pressed and released steps (local ones only under the pointer, the order
// by the header's major version), enter and leave, and the wheel.
#include "engine/input/InputEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameHeader.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/input/GamepadBuiltins.h"
#include "engine/input/InputState.h"
#include "engine/io/TextAndNumberHelpers.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/Display.h"
#include "engine/runner/InputServices.h"
#include "engine/runstate/RunnerHost.h"
#include "tests/engine/datafile/ChunkTestSupport.h"
#include "tests/engine/runner/FrameGameSupport.h"

namespace input_events {

using frametest::g_log;

// Names the running event from the event context, so one row serves them all.
std::string EventName(int32_t type, int32_t subtype) {
    // A type outside these four becomes "other", so an event nobody expected shows up as a wrong
    // log line instead of passing unseen.
    const char* kind = type == kEventKeyboard     ? "keyboard"
                       : type == kEventKeyPress   ? "press"
                       : type == kEventKeyRelease ? "release"
                       : type == kEventMouse      ? "mouse"
                                                  : "other";
    // A key press of code 65 gives "press 65"; the log line then ends with the instance's number,
    // as in "press 65 0".
    return std::string(kind) + " " + std::to_string(subtype);
}

// The handler takes type and subtype from EventContext, so it must run inside an event dispatch
// for the name to mean anything.
void OnEvent(CInstance* self, CInstance*) {
    frametest::Log(EventName(EventContext.type, EventContext.subtype), self);
}

// The object OnSpawn creates. It is -1 until a test stores the index MakeObject returned, which
// has to happen before the event can run.
int32_t g_spawnObject = -1;
// Logs, then makes another instance of the object at the same place.
void OnSpawn(CInstance* self, CInstance*) {
    frametest::Log("spawn", self);
    Command_CreateInstance(g_spawnObject, self->x, self->y);
}

// These values index kRows, so both must keep the same order: kLog is entry 0, "on_event", and
// kSpawn is entry 1, "spawn".
enum Row { kLog, kSpawn };
const ScriptTableEntry kRows[] = {{"on_event", nullptr, OnEvent}, {"spawn", nullptr, OnSpawn}};

// Sprite 0: 20 x 20 with its origin at the top-left corner.
class BoxSprites : public InstanceSprites {
public:
    // The box's right and bottom edges belong to it: 20 pixels from 0 end at 19, so an instance at
    // (10, 10) covers 10 to 29 on both axes.
    BoxSprites() {
        shape.frameCount = 1;
        shape.width = 20;
        shape.height = 20;
        shape.bbox = InstanceBBox{0, 0, 19, 19};
    }
    // Hands out a pointer to the member, so this object has to outlive its time as the installed
    // sprite source. Any index but 0 has no shape.
    const SpriteShape* Find(int32_t spriteIndex) override { return spriteIndex == 0 ? &shape : nullptr; }
    SpriteShape shape;
};

// The pointer where the test puts it, in client coordinates.
class PointerWindow : public IRunnerWindow {
public:
    // Every device gets a successful answer, but the ones other than 0 are reported at (0, 0)
    // wherever the test points.
    bool MousePosition(int32_t device, int32_t* x, int32_t* y) override {
        *x = device == 0 ? x_ : 0;
        *y = device == 0 ? y_ : 0;
        return true;
    }
    // The start position lies outside the 100 x 100 client area and so off every box, until a test
    // calls PointAt.
    int32_t x_ = -50, y_ = -50;
};

// Reads a header chunk that gives the game this major version.
void UseMajorVersion(uint32_t majorVersion) {
    // The version comes from a parsed header, so the events see it the way they would in a loaded
    // game. The assertion below it ends just this helper when it fails, not the calling test.
    chunktest::ReadEarlyHeader("GEN8", 7, {{chunktest::kHeaderMajorVersion, majorVersion}});
    ASSERT_EQ(GameData_MajorVersion(), majorVersion);
}

using Log = std::vector<std::string>;

// Runs a small game with its own sprites, pointer and display size. Input_On... calls fill the
// pending input, IO_Update turns it into the frame's state, and the Events_ calls raise the events
// whose handlers write g_log. The globals replaced in SetUp are put back in TearDown, so a new one
// needs a line in both.
class InputEventsTest : public frametest::GameFixture {
protected:
    const ScriptTableEntry* Rows() const override { return kRows; }
    int32_t RowCount() const override { return static_cast<int32_t>(std::size(kRows)); }

    void SetUp() override {
        GameFixture::SetUp();
        // Saved before any test reads a header through UseMajorVersion, and written back in
        // TearDown.
        version2_ = Version2Mode;
        majorSwitch_ = Support_GetMajorVersionSwitch();
        // Both setters return what was installed before; TearDown needs those pointers to undo the
        // swap.
        previousSprites_ = Instance_SetSprites(&sprites_);
        previousWindow_ = RunnerHost_SetWindow(&window_);
        // A reference, so the sizes written below change the shared display itself; hence the two
        // copies taken first.
        DisplayDevice& d = Graphics_Display();
        displayWidth_ = d.windowWidth;
        displayHeight_ = d.windowHeight;
        // The client area as large as the room: window and room points agree.
        d.windowWidth = 100;
        d.windowHeight = 100;
        // Mouse events are raised only while the window counts as shown.
        g_WindowHidden = 0;
        // Start-up, then the first update, which seeds the pending copy.
        IO_Init();
        IO_Update();
        // Clears the points an earlier test left behind; NoMouseEventsBeforeTheWindowIsShown
        // relies on x starting at 0.
        Events_ResetMouseRoomPoints();
    }
    void TearDown() override {
        // The game is taken down first, while the test's sprites and window are still installed.
        GameFixture::TearDown();
        IO_Init();
        Events_ResetMouseRoomPoints();
        g_WindowHidden = 1;
        GameHeader_Reset();
        // Written after the header reset, so that the saved values are the ones that remain,
        // whatever the reset does to them.
        Version2Mode = version2_;
        Support_SetMajorVersionSwitch(majorSwitch_);
        Graphics_Display().windowWidth = displayWidth_;
        Graphics_Display().windowHeight = displayHeight_;
        // window_ and sprites_ are members of the fixture and die with it, so the globals must
        // stop pointing at them here.
        RunnerHost_SetWindow(previousWindow_);
        Instance_SetSprites(previousSprites_);
    }

    // One object logging these events, its instances at the positions (with
    // the 20 x 20 box), in a 100 x 100 room.
    void StartWith(const std::vector<std::pair<int32_t, int32_t>>& events,
                   const std::vector<std::pair<float, float>>& positions) {
        std::vector<EventRow> rows;
        // Each event uses the same logging row; the event context tells them apart when they run.
        for (const auto& [type, subtype] : events) rows.push_back({type, subtype, kLog});
        const int32_t object = MakeObject(rows);
        StartRoom(object, positions);
        // The instances exist only once the room has started, so the sprite is set afterwards. An
        // instance made later misses this loop and has to be given sprite 0 by its test.
        for (CInstance* i = CurrentRoom ? CurrentRoom->activeInstances.first : nullptr; i; i = i->next)
            i->SetSprite(0);
    }
    // The room's instances get the ids 0, 1, ... of the log in order, and
    // instances made later the ids after them.
    static void StartRoom(int32_t object, const std::vector<std::pair<float, float>>& positions) {
        // One below the first id, so that the first instance made takes kFirstInstanceId and is
        // number 0 in the log.
        InstanceIdCounter = kFirstInstanceId - 1;
        MakeRooms(object, positions);
        Start();
        // Sets the counter to the last id the positions used: with two positions the next instance
        // gets kFirstInstanceId + 2, log number 2.
        InstanceIdCounter = kFirstInstanceId - 1 + static_cast<int32_t>(positions.size());
    }
    // The instance of log number n.
    static CInstance* Numbered(int32_t n) {
        // Walks the active list and compares ids. Without a room, or when no instance has that id,
        // the result is null, so callers that dereference it must know the instance exists.
        for (CInstance* i = CurrentRoom ? CurrentRoom->activeInstances.first : nullptr; i; i = i->next)
            if (i->id == kFirstInstanceId + n) return i;
        return nullptr;
    }
    // The frame's update, then its keyboard events; what they logged.
    static Log KeyboardFrame() {
        // Emptied before the update, so the result holds this frame's events alone. Input for the
        // frame must have been sent before the call.
        g_log.clear();
        IO_Update();
        Events_Keyboard();
        return g_log;
    }
    // The mouse counterpart of KeyboardFrame; keyboard events do not run here, even if keys are
    // down.
    static Log MouseFrame() {
        g_log.clear();
        IO_Update();
        Events_Mouse();
        return g_log;
    }
    // Moves the position the window reports, which is what decides the instance under the pointer.
    // The coordinates passed to Input_OnMouseDown do not replace it.
    void PointAt(int32_t x, int32_t y) {
        window_.x_ = x;
        window_.y_ = y;
    }

    BoxSprites sprites_;
    PointerWindow window_;
    InstanceSprites* previousSprites_ = nullptr;
    IRunnerWindow* previousWindow_ = nullptr;
    int32_t displayWidth_ = 0, displayHeight_ = 0;
    uint8_t version2_ = 0;
    bool majorSwitch_ = false;
};

// ---------------------------------------------------------------------------
// Keyboard

std::vector<std::pair<int32_t, int32_t>> KeyEvents(std::initializer_list<int32_t> subtypes) {
    // Pairs each of the three event types with each subtype: four codes give twelve events. They
    // are grouped by type, unlike the expected logs, which go code by code.
    std::vector<std::pair<int32_t, int32_t>> events;
    for (int32_t type : {kEventKeyboard, kEventKeyPress, kEventKeyRelease})
        for (int32_t s : subtypes) events.push_back({type, s});
    return events;
}

// One key message from the window; repeat marks a key-down sent again for a held key and is
// ignored for a key-up.
struct KeyMessage {
    bool down;
    uint32_t key;
    bool repeat = false;
};

// One frame of a sequence. Keys stay held from one row to the next, so a row's expected log
// depends on the rows before it.
struct KeyFrameCase {
    const char* what;
    std::vector<KeyMessage> messages;  // sent before the frame
    Log log;
};

// Feeds the messages in their listed order, which matters when one key goes down and up before the
// same frame.
void Send(const std::vector<KeyMessage>& messages) {
    for (const KeyMessage& m : messages) {
        if (m.down)
            Input_OnKeyDown(m.key, m.repeat);
        else
            Input_OnKeyUp(m.key);
    }
}

// Plays the rows as consecutive frames without resetting the input between them, so rows cannot be
// reordered or removed on their own.
void RunKeyFrames(const std::vector<KeyFrameCase>& frames) {
    for (const KeyFrameCase& f : frames) {
        SCOPED_TRACE(f.what);
        Send(f.messages);
        g_log.clear();
        IO_Update();
        Events_Keyboard();
        EXPECT_EQ(g_log, f.log);
    }
}

// Keys at the edges of the eight-key blocks the pass reads together: the
// first and last event codes and the codes either side of a block's edge.
TEST_F(InputEventsTest, KeyEventsAtBlockEdgesKeepTheirOrder) {
    // Divided by eight, 8 and 15 both give block 1, 16 gives block 2 and 255 gives block 31: both
    // ends of one block, the start of the next and the very last code.
    StartWith(KeyEvents({8, 15, 16, 255}), {{10.0f, 10.0f}});
    // The keys go down in descending order while the log ascends, so the order comes from the
    // codes and not from arrival. Within a code the held event precedes the press, and a release
    // takes its code's place in the same pass.
    RunKeyFrames({
        {"all four go down",
         {{true, 255}, {true, 16}, {true, 15}, {true, 8}},
         {"keyboard 8 0", "press 8 0", "keyboard 15 0", "press 15 0", "keyboard 16 0", "press 16 0",
          "keyboard 255 0", "press 255 0"}},
        {"16 goes up, the rest held",
         {{false, 16}},
         {"keyboard 8 0", "keyboard 15 0", "release 16 0", "keyboard 255 0"}},
        {"all go up", {{false, 8}, {false, 15}, {false, 255}}, {"release 8 0", "release 15 0", "release 255 0"}},
        {"nothing", {}, {}},
    });
}

TEST_F(InputEventsTest, KeyEventsFollowHeldPressedAndReleasedCodesThenAnyOrNoKey) {
    StartWith(KeyEvents({kKeyboardNoKey, kKeyboardAnyKey, 65, 66}), {{10.0f, 10.0f}});
    // Each type chooses between any key (1) and no key (0) by itself, after the codes. When A goes
    // down, keyboard and press end with 1 but release with 0. The repeated key-down raises no
    // second press, and a tap counts as held for its frame though the key is already up.
    RunKeyFrames({
        {"nothing held: the no-key events", {}, {"keyboard 0 0", "press 0 0", "release 0 0"}},
        {"A goes down", {{true, 65}}, {"keyboard 65 0", "press 65 0", "keyboard 1 0", "press 1 0", "release 0 0"}},
        {"A repeats and B goes down: ascending codes",
         {{true, 65, true}, {true, 66}},
         {"keyboard 65 0", "keyboard 66 0", "press 66 0", "keyboard 1 0", "press 1 0", "release 0 0"}},
        {"both held", {}, {"keyboard 65 0", "keyboard 66 0", "keyboard 1 0", "press 0 0", "release 0 0"}},
        {"B goes up", {{false, 66}}, {"keyboard 65 0", "release 66 0", "keyboard 1 0", "press 0 0", "release 1 0"}},
        {"A goes up", {{false, 65}}, {"release 65 0", "keyboard 0 0", "press 0 0", "release 1 0"}},
        {"A tapped between frames: pressed and released in one frame",
         {{true, 65}, {false, 65}},
         {"keyboard 65 0", "press 65 0", "release 65 0", "keyboard 1 0", "press 1 0", "release 1 0"}},
        {"nothing again", {}, {"keyboard 0 0", "press 0 0", "release 0 0"}},
    });
}

TEST_F(InputEventsTest, TheShiftSidesRaiseTheirOwnEventsBesideTheSharedCode) {
    // 16 is the shared Shift code, 160 the left key and 161 the right. The shared code arrives
    // twice in the first frame yet is pressed once, and it stays held until its own key-up
    // message.
    StartWith(KeyEvents({16, 160, 161}), {{10.0f, 10.0f}});
    // The window sends the shared code before each side's own.
    RunKeyFrames({
        {"both shifts go down",
         {{true, 16}, {true, 160}, {true, 16}, {true, 161}},
         {"keyboard 16 0", "press 16 0", "keyboard 160 0", "press 160 0", "keyboard 161 0", "press 161 0"}},
        {"the right one goes up; the shared code stays down",
         {{false, 161}},
         {"keyboard 16 0", "keyboard 160 0", "release 161 0"}},
        {"the left one goes up, and with it the shared code",
         {{false, 160}, {false, 16}},
         {"release 16 0", "release 160 0"}},
    });
}

TEST_F(InputEventsTest, CodesEightTo255RaiseEventsAndCodesBelowNothingNotEvenAnyKey) {
    // Code 7 has handlers of its own, so its silence shows that the pass skips it and not that
    // nobody listens.
    StartWith(KeyEvents({kKeyboardNoKey, kKeyboardAnyKey, 7, 8, 255}), {{10.0f, 10.0f}});
    // Code 7 is never released in these rows; the any-key events of the later frames come from 8
    // and 255. In the last row one key's release and another's press make all three types end with
    // any key.
    RunKeyFrames({
        {"code 7 down", {{true, 7}}, {"keyboard 0 0", "press 0 0", "release 0 0"}},
        {"code 8 down too", {{true, 8}}, {"keyboard 8 0", "press 8 0", "keyboard 1 0", "press 1 0", "release 0 0"}},
        {"code 255 down, 8 up",
         {{false, 8}, {true, 255}},
         {"release 8 0", "keyboard 255 0", "press 255 0", "keyboard 1 0", "press 1 0", "release 1 0"}},
    });
}

TEST_F(InputEventsTest, AnInstanceMadeInAKeyPressEventSitsOutThatDispatch) {
    // The handler makes another instance of its own object, so a dispatch that also visited new
    // instances would keep feeding itself.
    g_spawnObject = MakeObject({{kEventKeyPress, 65, kSpawn}});
    StartRoom(g_spawnObject, {{10.0f, 10.0f}});
    Input_OnKeyDown(65, false);
    EXPECT_EQ(KeyboardFrame(), (Log{"spawn 0"}));
    EXPECT_EQ(KeyboardFrame(), Log{});  // held: no press
    // Up and down again before one frame makes a fresh press, which a key that simply stays held
    // would not give.
    Input_OnKeyUp(65);
    Input_OnKeyDown(65, false);
    // Both the first and the one it made; not the two made now.
    EXPECT_EQ(KeyboardFrame(), (Log{"spawn 0", "spawn 1"}));
    int32_t count = 0;
    for (CInstance* i = CurrentRoom->activeInstances.first; i; i = i->next) ++count;
    // One instance makes one on the first press, giving 2; those two make one each on the second,
    // giving 4.
    EXPECT_EQ(count, 4);
}

TEST_F(InputEventsTest, EventsSkipDeactivatedAndDestroyedInstances) {
    StartWith(KeyEvents({kKeyboardNoKey}), {{10.0f, 10.0f}, {20.0f, 20.0f}, {30.0f, 30.0f}});
    ASSERT_NE(Numbered(2), nullptr);
    // Numbers 0 and 2 are taken out by different flags while staying in the room's list, leaving
    // number 1 alone to log, on either side of a skipped one.
    Numbered(0)->instanceFlags |= kInstanceDeactivated;
    Numbered(2)->instanceFlags |= kInstanceMarkedForDestruction;
    EXPECT_EQ(KeyboardFrame(), (Log{"keyboard 0 1", "press 0 1", "release 0 1"}));
    Numbered(0)->instanceFlags &= ~kInstanceDeactivated;
    Numbered(2)->instanceFlags &= ~kInstanceMarkedForDestruction;
}

// ---------------------------------------------------------------------------
// Mouse

TEST_F(InputEventsTest, HeldComesBeforePressedInOldGamesAndAfterItInLayeredOnes) {
    struct Case {
        uint32_t majorVersion;
        Log log;
    };
    const Case cases[] = {
        {1, {"mouse 0 0", "mouse 50 0", "mouse 4 0", "mouse 12 0", "mouse 53 0"}},
        {2, {"mouse 4 0", "mouse 12 0", "mouse 53 0", "mouse 0 0", "mouse 50 0"}},
    };
    // Subtype 3, the no-button event, is listed although neither log has it: it must stay silent
    // while a button is down.
    StartWith({{kEventMouse, 0}, {kEventMouse, 3}, {kEventMouse, 4}, {kEventMouse, 12}, {kEventMouse, 50},
               {kEventMouse, 53}},
              {{10.0f, 10.0f}});
    PointAt(15, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE("major version " + std::to_string(c.majorVersion));
        // The version changes while the room keeps running, so the order has to be chosen at
        // dispatch and not when the room starts.
        UseMajorVersion(c.majorVersion);
        Input_OnMouseDown(1, 15, 15);
        EXPECT_EQ(MouseFrame(), c.log);
        // The release gets a frame of its own, whose log is ignored, so that the next case's
        // button-down counts as a new press.
        Input_OnMouseUp(1, 15, 15);
        MouseFrame();
    }
}

TEST_F(InputEventsTest, EachButtonHasItsOwnHeldPressedAndReleasedEvents) {
    std::vector<std::pair<int32_t, int32_t>> events;
    // Enter and leave are left out because they depend on the pointer crossing a box and would add
    // a line to the first frame.
    for (int32_t s = 0; s <= 13; ++s)
        if (s != kMouseEnter && s != kMouseLeave) events.push_back({kEventMouse, s});
    for (int32_t s = 50; s <= 58; ++s) events.push_back({kEventMouse, s});
    StartWith(events, {{10.0f, 10.0f}});
    PointAt(15, 15);
    UseMajorVersion(1);
    // For button b the local events are b - 1 held, b + 3 pressed and b + 6 released, and the
    // global ones 49 + b, 52 + b and 55 + b. Button 2 thus logs 1 and 51, then 5 and 54. Subtype
    // 12 follows each pressed button's local event, so two buttons give it twice, and 13 does the
    // same for releases.
    Input_OnMouseDown(2, 15, 15);
    Input_OnMouseDown(3, 15, 15);
    EXPECT_EQ(MouseFrame(), (Log{"mouse 1 0", "mouse 51 0", "mouse 2 0", "mouse 52 0", "mouse 5 0", "mouse 12 0",
                                 "mouse 54 0", "mouse 6 0", "mouse 12 0", "mouse 55 0"}));
    Input_OnMouseUp(2, 15, 15);
    EXPECT_EQ(MouseFrame(), (Log{"mouse 2 0", "mouse 52 0", "mouse 8 0", "mouse 13 0", "mouse 57 0"}));
    Input_OnMouseUp(3, 15, 15);
    // No button is held any more, so the no-button event 3 leads the log; in the frame before,
    // button 3 still kept it away.
    EXPECT_EQ(MouseFrame(), (Log{"mouse 3 0", "mouse 9 0", "mouse 13 0", "mouse 58 0"}));
    // A click between frames: pressed (and so held for the frame's held
    // step) and released in the one frame.
    Input_OnMouseDown(1, 15, 15);
    Input_OnMouseUp(1, 15, 15);
    EXPECT_EQ(MouseFrame(), (Log{"mouse 0 0", "mouse 50 0", "mouse 4 0", "mouse 12 0", "mouse 53 0", "mouse 7 0",
                                 "mouse 13 0", "mouse 56 0"}));
    EXPECT_EQ(MouseFrame(), (Log{"mouse 3 0"}));
}

TEST_F(InputEventsTest, LocalEventsGoOnlyToInstancesUnderThePointer) {
    struct Case {
        const char* what;
        int32_t x, y;
        Log log;
    };
    // Instance 0 covers (10, 10) .. (29, 29), instance 1 (20, 20) .. (39, 39).
    const Case cases[] = {
        {"over the first only", 12, 15, {"mouse 0 0", "mouse 50 0", "mouse 50 1"}},
        {"over both", 25, 25, {"mouse 0 0", "mouse 0 1", "mouse 50 0", "mouse 50 1"}},
        {"over the second only", 35, 39, {"mouse 0 1", "mouse 50 0", "mouse 50 1"}},
        {"just past the second's box", 40, 39, {"mouse 50 0", "mouse 50 1"}},
        {"over neither", 80, 80, {"mouse 50 0", "mouse 50 1"}},
    };
    StartWith({{kEventMouse, 0}, {kEventMouse, 50}}, {{10.0f, 10.0f}, {20.0f, 20.0f}});
    UseMajorVersion(1);
    // The button goes down once and stays down for all the cases; the frame after it uses up the
    // press, and from then on only the pointer moves.
    Input_OnMouseDown(1, 0, 0);
    MouseFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointAt(c.x, c.y);
        EXPECT_EQ(MouseFrame(), c.log);
        EXPECT_EQ(Events_MouseRoomPoints().x, c.x);
        EXPECT_EQ(Events_MouseRoomPoints().y, c.y);
    }
    // The previous point is the one of the frame before: the last case is at (80, 80), the one
    // before it at (40, 39).
    EXPECT_EQ(Events_MouseRoomPoints().previousX, 40);
    EXPECT_EQ(Events_MouseRoomPoints().previousY, 39);
}

TEST_F(InputEventsTest, NoButtonGoesToTheInstanceUnderThePointerEveryFrame) {
    StartWith({{kEventMouse, kMouseNoButton}}, {{10.0f, 10.0f}, {60.0f, 60.0f}});
    PointAt(65, 65);
    EXPECT_EQ(MouseFrame(), (Log{"mouse 3 1"}));
    // The pointer has not moved since the last frame, so the event repeats by state and not by
    // movement.
    EXPECT_EQ(MouseFrame(), (Log{"mouse 3 1"}));
    Input_OnMouseDown(3, 65, 65);
    EXPECT_EQ(MouseFrame(), Log{});
}

TEST_F(InputEventsTest, EnterAndLeaveFollowThePointerAcrossFrames) {
    struct Step {
        const char* what;
        int32_t x, y;
        Log log;
    };
    // Listed under both subtypes: the hover state is updated once a frame.
    const Step steps[] = {
        {"outside", 80, 80, {}},
        {"moves in", 15, 15, {"mouse 10 0"}},
        {"stays in", 20, 20, {}},
        {"moves out", 50, 15, {"mouse 11 0"}},
        {"stays out", 60, 15, {}},
        {"back in", 29, 29, {"mouse 10 0"}},
    };
    // The box ends at 29, so the last step, at (29, 29), enters on its corner pixel. The steps
    // share one instance and its hover state, so their order matters.
    StartWith({{kEventMouse, kMouseEnter}, {kEventMouse, kMouseLeave}}, {{10.0f, 10.0f}});
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        PointAt(s.x, s.y);
        EXPECT_EQ(MouseFrame(), s.log);
    }
}

TEST_F(InputEventsTest, AnInstanceFirstSeenUnderThePointerIsEntered) {
    StartWith({{kEventMouse, kMouseLeave}, {kEventMouse, kMouseEnter}}, {{10.0f, 10.0f}});
    ASSERT_NE(Numbered(0), nullptr);
    // 2 is the value before the first hover update. That update raises an enter if the pointer is
    // inside, and, as the test above shows, no leave if it is outside.
    EXPECT_EQ(Numbered(0)->hoverWord, 2);
    PointAt(12, 12);
    EXPECT_EQ(MouseFrame(), (Log{"mouse 10 0"}));
    // One made now waits a frame before it is updated.
    CInstance* made = Command_CreateInstance(Numbered(0)->objectIndex, 10.0f, 10.0f);
    ASSERT_NE(made, nullptr);
    made->SetSprite(0);
    g_log.clear();
    // Called directly, with no IO_Update before it. Instance 0 is already entered, so the empty
    // log and the untouched hoverWord show that the new instance was passed over.
    Events_MouseEnterLeave();
    EXPECT_EQ(g_log, Log{});
    EXPECT_EQ(made->hoverWord, 2);
    EXPECT_EQ(MouseFrame(), (Log{"mouse 10 1"}));
}

TEST_F(InputEventsTest, TheWheelRaisesItsGlobalEvents) {
    StartWith({{kEventMouse, kMouseWheelUp}, {kEventMouse, kMouseWheelDown}}, {{10.0f, 10.0f}, {60.0f, 60.0f}});
    // Outside both boxes (the second ends at 79), yet both instances log: the wheel does not ask
    // what is under the pointer.
    PointAt(90, 90);
    Input_OnWheelUp();
    EXPECT_EQ(MouseFrame(), (Log{"mouse 60 0", "mouse 60 1"}));
    Input_OnWheelDown();
    EXPECT_EQ(MouseFrame(), (Log{"mouse 61 0", "mouse 61 1"}));
    // Both directions in one frame are both kept, and up runs first for all instances before down.
    Input_OnWheelUp();
    Input_OnWheelDown();
    EXPECT_EQ(MouseFrame(), (Log{"mouse 60 0", "mouse 60 1", "mouse 61 0", "mouse 61 1"}));
    EXPECT_EQ(MouseFrame(), Log{});
}

TEST_F(InputEventsTest, NoMouseEventsBeforeTheWindowIsShown) {
    StartWith({{kEventMouse, kMouseNoButton}, {kEventMouse, kMouseWheelUp}, {kEventMouse, kMouseEnter}},
              {{10.0f, 10.0f}});
    g_WindowHidden = 1;
    PointAt(15, 15);
    // The hidden frame's update uses up this wheel step, so it is absent from the first shown
    // frame's log. The enter does appear there, because the hover state was not updated while
    // hidden.
    Input_OnWheelUp();
    EXPECT_EQ(MouseFrame(), Log{});
    EXPECT_EQ(Events_MouseRoomPoints().x, 0);
    g_WindowHidden = 0;
    EXPECT_EQ(MouseFrame(), (Log{"mouse 3 0", "mouse 10 0"}));
}

// ---------------------------------------------------------------------------
// Through the frame

TEST_F(InputEventsTest, TheInstalledInputRunsTheEventsInTheFrame) {
    StartWith({{kEventKeyPress, 65}, {kEventMouse, kMouseGlobalLeftPressed}}, {{10.0f, 10.0f}});
    Runner_InstallInput(true);
    Input_OnKeyDown(65, false);
    Input_OnMouseDown(1, 5, 5);
    g_log.clear();
    // The test makes no IO_Update call here: the frame itself takes the pending input and runs
    // both event phases.
    TimingWait();
    EXPECT_EQ(g_log, (Log{"press 65 0", "mouse 53 0"}));
    // Taken away again: a press in the frame state raises nothing in the frame.
    Runner_InstallInput(false);
    IO_Update();  // the first update after the reset
    Input_OnKeyDown(65, false);
    IO_Update();
    // Makes sure the press really is in the frame state, so the empty log below can only come from
    // the removed phases.
    ASSERT_TRUE(IO_KeyPressed(65));
    g_log.clear();
    TimingWait();
    EXPECT_EQ(g_log, Log{});
}

// The joystick phase belongs to the gamepads: installing the keyboard and
// mouse phases leaves it as it was (their removal takes the gamepads' down too).
TEST_F(InputEventsTest, InstallingTheInputKeepsTheJoystickPhase) {
    StartWith({}, {});
    // The setting outlives the fixture, so it is put back at the end.
    const bool saved = Joystick_EventsInstalled();
    for (bool joystick : {true, false}) {
        SCOPED_TRACE(joystick);
        // Set again on each pass, because the removal that ended the pass before also took this
        // phase down.
        Joystick_InstallEvents(joystick);
        Runner_InstallInput(true);
        EXPECT_TRUE(Runner_InputInstalled());
        EXPECT_EQ(Joystick_EventsInstalled(), joystick);
        Runner_InstallInput(false);
        EXPECT_FALSE(Runner_InputInstalled());
    }
    Joystick_InstallEvents(saved);
}

}  // namespace input_events
