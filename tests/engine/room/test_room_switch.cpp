// Room switching: the room and game commands with their pending-room codes
// and texts, the room end and room start (events, creation code, working
// copies), persistent rooms and persistent instances carried across.
#include "tests/engine/room/LifecycleTestSupport.h"

#include "engine/variable/GameStateVariables.h"

namespace room_switch {

using namespace roomtest;

// Builds small rooms in a table, moves between them with the room commands and the switch
// functions, and checks the outcome mainly by comparing one ordered text log. The fixture's event
// callback writes to g_codeRuns, where code runs also land, so an expected list fixes the order
// across events and scripts. A typical test adds rooms, makes a working copy current with
// Room_StartRoom, sets PendingRoom by command or by hand, and lets Room_SwitchToPending carry out
// the change. These are shared globals, so a test clears the log after the first start when it
// wants to see the switch alone.
std::vector<std::pair<int32_t, std::string>> g_debuggerLines;
// Has no fixture to write to, hence the list at namespace level. Each entry holds its own
// std::string copy, so it stays valid if the sender reuses its text buffer.
void RecordDebugger(int32_t level, const char* text) { g_debuggerLines.emplace_back(level, text); }

// The subtype matters just for kEventOther. Unlisted events still get a name, so an unexpected one
// shows up in the log and breaks an exact comparison instead of vanishing.
const char* EventName(int32_t type, int32_t subtype) {
    switch (type) {
        case kEventPreCreate: return "precreate";
        case kEventCreate: return "create";
        case kEventDestroy: return "destroy";
        case kEventCleanUp: return "cleanup";
        case kEventOther:
            switch (subtype) {
                case kOtherGameStart: return "gamestart";
                case kOtherGameEnd: return "gameend";
                case kOtherRoomStart: return "roomstart";
                case kOtherRoomEnd: return "roomend";
                default: return "other";
            }
        default: return "event";
    }
}

// Starts each test with no current room and an empty debugger list, so that the code under test
// makes whatever room becomes current.
class RoomSwitchTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        // The switch makes its own working copies; the fixture's room is not one.
        Room_Destroy(room);
        // The pointer still names the room just destroyed, so it is cleared along with the
        // current-room globals; index -1 goes with having no room.
        room = nullptr;
        CurrentRoom = nullptr;
        CurrentRoomIndex = -1;
        g_debuggerLines.clear();
        Command_SetDebuggerOutput(RecordDebugger);
        // One log of events and code runs, in the order they happen.
        events.onEvent = [this](CInstance* self, int32_t type, int32_t subtype) {
            // An entry reads like "create@100001": event name, then the instance's id.
            g_codeRuns.push_back(std::string(EventName(type, subtype)) + "@" + std::to_string(self->id));
            // The test's own hook runs after the entry is logged, so anything the hook causes
            // appears later in the log than the event that set it off.
            if (onEvent) onEvent(self, type, subtype);
        };
        // The second number of a pair given to AddRoom picks one of these two objects: {100002, 1}
        // places a persistent instance, {100001, 0} a plain one.
        objects.Add(0, 0);                                            // plain
        objects.Add(1, 0, kObjectDefVisible | kObjectDefPersistent);  // persistent
    }
    void TearDown() override {
        Command_SetDebuggerOutput(nullptr);
        // The restart test changes this global, so it is put back to 1 for the tests that follow.
        HeaderDebugByte = 1;
        RoomTest::TearDown();
    }

    // A table room with an owned template of placed instances (id, object).
    Room* AddRoom(const std::vector<std::pair<int32_t, int32_t>>& placed, int32_t creationCode = -1) {
        Room* r = Room_Create();
        Room_CreateBlankTemplate(r);
        std::vector<RoomTemplateInstance> records;
        for (auto [id, object] : placed) {
            RoomTemplateInstance t;
            t.id = id;
            t.objectIndex = object;
            records.push_back(t);
        }
        RoomTemplate_SetInstances(r->roomTemplate, records.data(), int32_t(records.size()));
        // The default of -1 leaves the room without creation code; 0 and above are set as given.
        if (creationCode >= 0) Room_SetCreationCode(r, creationCode);
        // Rooms are numbered in the order they are added, so a test's first AddRoom is room 0 and
        // its second is room 1.
        tableRooms.Add(r);
        return r;
    }

    // Optional and empty unless a test assigns it; the logging callback checks it before the call.
    std::function<void(CInstance*, int32_t, int32_t)> onEvent;
    TableRooms tableRooms;
};

// ---------------------------------------------------------------------------
// Commands

TEST_F(RoomSwitchTest, GotoAValidRoomSetsThePendingRoomAndTheTransitionKind) {
    AddRoom({});
    AddRoom({});
    // A nonzero start value, so that the 0 expected below must come from the command.
    g_GameState.transitionKind = 5;
    Command_GotoRoom(1);
    EXPECT_EQ(PendingRoom, 1);
    EXPECT_EQ(g_GameState.transitionKind, 0);
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(RoomSwitchTest, GotoARoomThatDoesNotExistIsFatalAndLeavesTheAbortCode) {
    AddRoom({});
    // With one room in the table, 0 is the sole valid number: 17 is far outside, -1 lies below the
    // range and 1 is the first number past its end.
    for (int32_t bad : {17, -1, 1}) {
        SCOPED_TRACE(bad);
        // Error state and console are reset on each pass, so a message from the previous bad
        // number cannot satisfy the checks.
        Error_ResetState();
        console.lines.clear();
        Command_GotoRoom(bad);
        EXPECT_TRUE(console.Contains("Unexisting room number: " + std::to_string(bad)));
        EXPECT_TRUE(console.Contains("FATAL"));
        EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner);
    }
}

TEST_F(RoomSwitchTest, NextAndPreviousFollowTheRoomOrderAndStopAtItsEnds) {
    for (int i = 0; i < 3; ++i) AddRoom({});
    // The order lists room numbers, so neighbours differ from plain counting. Room 0 stands in the
    // middle: next from it gives 1, previous gives 2. Room 2 is the first and room 1 the last,
    // which is where the two errors are expected.
    tableRooms.SetOrder({2, 0, 1});
    struct Case {
        int32_t current;
        bool next;
        int32_t pending;
        const char* error;  // null: none
    };
    const Case cases[] = {
        {2, true, 0, nullptr},
        {0, true, 1, nullptr},
        {1, true, kPendingRoomCloseRunner, "Moving to next room after the last room."},
        {1, false, 0, nullptr},
        {0, false, 2, nullptr},
        {2, false, kPendingRoomCloseRunner, "Moving to previous room before the first room."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + (c.next ? " next" : " previous"));
        Error_ResetState();
        console.lines.clear();
        // Cleared so that a result left by the previous case cannot pass for this one.
        PendingRoom = kPendingRoomNone;
        CurrentRoomIndex = c.current;
        if (c.next)
            Command_GotoNextRoom();
        else
            Command_GotoPreviousRoom();
        EXPECT_EQ(PendingRoom, c.pending);
        if (c.error)
            EXPECT_TRUE(console.Contains(c.error)) << ::testing::PrintToString(console.lines);
        else
            EXPECT_TRUE(console.lines.empty());
    }
}

TEST_F(RoomSwitchTest, TheLastRoomCommandOfAFrameWins) {
    AddRoom({});
    AddRoom({});
    // Restarting the room makes the current number pending, so 0 here is distinguishable from the
    // 1 that the goto asked for.
    CurrentRoomIndex = 0;
    Command_GotoRoom(1);
    Command_RestartRoom();
    EXPECT_EQ(PendingRoom, 0);
    Command_RestartGame();
    EXPECT_EQ(PendingRoom, kPendingRoomRestartGame);
}

TEST_F(RoomSwitchTest, RestartTellsTheDebuggerOnlyForALayerGameRunForDebugging) {
    struct Case {
        uint8_t layers;
        uint8_t debugByte;
        bool told;
    };
    // The message needs both conditions: layers on and a debug byte of 0. The other two cases each
    // break one of them, and the restart itself is still requested in all three.
    for (const Case& c : {Case{1, 0, true}, Case{0, 0, false}, Case{1, 1, false}}) {
        g_debuggerLines.clear();
        Version2Mode = c.layers;
        HeaderDebugByte = c.debugByte;
        Command_RestartGame();
        EXPECT_EQ(PendingRoom, kPendingRoomRestartGame);
        if (c.told)
            EXPECT_EQ(g_debuggerLines, (std::vector<std::pair<int32_t, std::string>>{{2, "Game restarted"}}));
        else
            EXPECT_TRUE(g_debuggerLines.empty());
    }
}

TEST_F(RoomSwitchTest, FormatErrorAppendsTheNumberInOneSharedBuffer) {
    const char* first = Command_FormatError("Unexisting room number: ", 17);
    EXPECT_STREQ(first, "Unexisting room number: 17");
    const char* second = Command_FormatError("x", -400);
    // Compares the pointers, not the text. After the second call the first result also reads
    // "x-400", so a caller that needs an earlier message must copy it before formatting another.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "x-400");
}

// ---------------------------------------------------------------------------
// Room start and end

TEST_F(RoomSwitchTest, TheFirstRoomRunsCreationThenGameStartThenCreationCodeThenRoomStart) {
    AddRoom({{100001, 0}, {100002, 0}}, 4);
    Room* source = Room_Get(0);
    // The code entries go into the table room's template before the start, because the working
    // copy is made from it at that point.
    source->roomTemplate->instances[0].preCreateCodeEntry = Code_Add(1, false);
    source->roomTemplate->instances[0].creationCodeEntry = Code_Add(2, false);
    std::vector<EventContextRecord> contexts;
    ASSERT_TRUE(Room_StartRoom(0, true));

    // Creation finishes for one instance before the next begins: 100001 gets its pre-create code
    // and its creation code around its own Create before 100002 is touched. Game start, the room's
    // creation code and room start then follow as separate passes.
    EXPECT_EQ(g_codeRuns, (std::vector<std::string>{
                              "precreate@100001", "code1@100001", "create@100001", "code2@100001",
                              "precreate@100002", "create@100002",
                              "gamestart@100001", "gamestart@100002",
                              "code4@0",  // the room's creation code, with a temporary instance
                              "roomstart@100001", "roomstart@100002"}));
    EXPECT_EQ(CurrentRoomIndex, 0);
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_EQ(CurrentRoom, RoomWorkingCopies_Get(0));
    EXPECT_NE(CurrentRoom, source);
    EXPECT_TRUE(InstanceHash::Find(100001)->instanceFlags & kInstanceCreated);
    EXPECT_EQ(CurrentRoom->createdCount, 0);  // the creation list is done with
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
}

// Writes to the same log as events, which lets a test order these notices against them. Any change
// other than kCreated is logged as destroyed.
void NoteLifecycle(const CInstance* instance, InstanceChange change) {
    g_codeRuns.push_back(std::string(change == InstanceChange::kCreated ? "made" : "destroyed") + "@" +
                         std::to_string(instance->id));
}

// The room's instances are all made before the first Create runs; an
// instance carried in is not made again, and leaving a room destroys none.
TEST_F(RoomSwitchTest, TheLifecycleObserverHearsOfThePlacedInstancesBeforeTheirCreationAndNotOfCarriedOnes) {
    AddRoom({{100001, 0}, {100002, 1}});
    // 100002 is persistent and placed in both rooms, so it arrives by being carried while this
    // room also has a record for it. That leaves 100004 as the one instance to be made here.
    AddRoom({{100002, 1}, {100004, 0}});
    Instance_SetLifecycleObserver(NoteLifecycle);
    Room_StartRoom(0, true);
    EXPECT_EQ(g_codeRuns, (std::vector<std::string>{"made@100001", "made@100002", "precreate@100001", "create@100001",
                                                    "precreate@100002", "create@100002", "gamestart@100001",
                                                    "gamestart@100002", "roomstart@100001", "roomstart@100002"}));
    g_codeRuns.clear();
    PendingRoom = 1;
    Room_SwitchToPending();
    // Detached before the checks and the tear-down, so later destruction does not reach the log.
    Instance_SetLifecycleObserver(nullptr);
    // 100001 stays behind with the old room, yet no "destroyed@100001" appears.
    EXPECT_EQ(g_codeRuns, (std::vector<std::string>{"roomend@100001", "roomend@100002", "made@100004",
                                                    "precreate@100004", "create@100004", "roomstart@100002",
                                                    "roomstart@100004"}));
}

TEST_F(RoomSwitchTest, TheCreationCodeRunsUnderTheRoomCreationContext) {
    AddRoom({}, 3);
    // Recognisable values that must be back in place once the creation code has finished.
    EventContext = EventContextRecord{5, 1, 2};
    std::vector<int32_t> typeDuring;
    RoomStartHooks hooks;
    // The hook is a lambda without captures, so it reaches the local vector through this static
    // pointer, which is set again on each run.
    static std::vector<int32_t>* s_types;
    s_types = &typeDuring;
    hooks.afterCreationCode = [] { s_types->push_back(EventContext.type); };
    RoomSwitch_SetStartHooks(hooks);
    Room_StartRoom(0, false);
    // Default hooks go back in before typeDuring leaves scope; a later room start would otherwise
    // write through a dangling pointer.
    RoomSwitch_SetStartHooks(RoomStartHooks{});
    EXPECT_EQ(typeDuring, std::vector<int32_t>{kEventContextRoomCreation});
    EXPECT_EQ(EventContext.objectIndex, 5);
    EXPECT_EQ(EventContext.type, 1);
    EXPECT_EQ(g_codeRuns, std::vector<std::string>{"code3@0"});
}

TEST_F(RoomSwitchTest, StartingARoomThatDoesNotExistDoesNothing) {
    AddRoom({});
    // The table holds room 0 alone, so 5 and -1 miss it on either side.
    EXPECT_FALSE(Room_StartRoom(5, false));
    EXPECT_FALSE(Room_StartRoom(-1, false));
    EXPECT_EQ(CurrentRoom, nullptr);
}

TEST_F(RoomSwitchTest, RoomEndAndGameEndReachEveryInstanceWithNoRoomPending) {
    AddRoom({{100001, 0}, {100002, 1}});
    Room_StartRoom(0, false);
    g_codeRuns.clear();
    std::vector<int32_t> pendingDuring;
    // Samples PendingRoom inside each event, since its value after the call would not show that it
    // was hidden during the events.
    onEvent = [&](CInstance*, int32_t, int32_t) { pendingDuring.push_back(PendingRoom); };
    PendingRoom = kPendingRoomEndGame;
    Room_EndCurrent(true);
    EXPECT_EQ(g_codeRuns, (std::vector<std::string>{"roomend@100001", "roomend@100002", "cleanup@100002",
                                                    "gameend@100001", "gameend@100002"}));
    // One sample for each of the five log entries above: two room ends, one clean-up and two game
    // ends.
    EXPECT_EQ(pendingDuring, std::vector<int32_t>(5, kPendingRoomNone));
    EXPECT_EQ(PendingRoom, kPendingRoomEndGame);  // restored
    EXPECT_EQ(CurrentRoom, nullptr);
    EXPECT_EQ(RoomWorkingCopies_Get(0), nullptr);
    EXPECT_EQ(RoomSwitch_CarriedCount(), 1);  // the persistent one, until a room takes it
}

TEST_F(RoomSwitchTest, APersistentInstanceTravelsToTheNextRoomWithItsStateAndNoNewCreate) {
    AddRoom({{100001, 0}, {100002, 1}});
    AddRoom({{100003, 0}});
    services.layers.push_back(FakeLayer{3, "Instances", 0});
    Room_StartRoom(0, true);
    CInstance* traveller = InstanceHash::Find(100002);
    ASSERT_NE(traveller, nullptr);
    traveller->x = 77.0f;
    traveller->alarms[2] = 9;
    // Matches the fake layer's id, so the service log can show by name which layer received the
    // traveller.
    traveller->layerId = 3;
    g_codeRuns.clear();

    Command_GotoRoom(1);
    Room_SwitchToPending();

    EXPECT_EQ(CurrentRoomIndex, 1);
    // The traveller has no precreate or create entry, and its room start comes after that of
    // 100003, in line with the active order checked below.
    EXPECT_EQ(g_codeRuns, (std::vector<std::string>{"roomend@100001", "roomend@100002", "precreate@100003",
                                                    "create@100003", "roomstart@100003", "roomstart@100002"}));
    CInstance* arrived = InstanceHash::Find(100002);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->x, 77.0f);
    EXPECT_EQ(arrived->alarms[2], 9);
    EXPECT_EQ(InstanceHash::Find(100001), nullptr);  // left with its room
    EXPECT_EQ(ActiveIds(CurrentRoom), (std::vector<int32_t>{100003, 100002}));
    EXPECT_EQ(objects.Own(1), std::vector<CInstance*>{arrived});
    EXPECT_EQ(services.log.back(), "carried to Instances: 100002");
    EXPECT_EQ(RoomSwitch_CarriedCount(), 0);
    EXPECT_EQ(RoomWorkingCopies_Get(0), nullptr);
    EXPECT_TRUE(Room_ActivationChanged[0] && Room_ActivationChanged[1]);
}

TEST_F(RoomSwitchTest, ACarriedInstanceTakesOverThePlacedInstanceWithItsIdAndIsNotCreatedAgain) {
    AddRoom({{100002, 1}});
    AddRoom({{100002, 1}, {100004, 0}});
    Room_StartRoom(0, false);
    InstanceHash::Find(100002)->y = 12.0f;
    g_codeRuns.clear();
    PendingRoom = 1;
    Room_SwitchToPending();
    // Here the carried instance stands first, in the place of the record with its id, whereas a
    // carried instance with no matching record came after the placed one in the test before.
    EXPECT_EQ(ActiveIds(CurrentRoom), (std::vector<int32_t>{100002, 100004}));
    EXPECT_EQ(InstanceHash::Find(100002)->y, 12.0f);
    EXPECT_EQ(g_codeRuns, (std::vector<std::string>{"roomend@100002", "precreate@100004", "create@100004",
                                                    "roomstart@100002", "roomstart@100004"}));
    // Two and not three: the placed record did not produce a second 100002.
    EXPECT_EQ(InstanceHash::Count(), 2);
}

TEST_F(RoomSwitchTest, APersistentRoomIsParkedAndComesBackAsItWasLeft) {
    Room* first = AddRoom({{100001, 0}, {100005, 0}});
    first->persistent = 1;
    AddRoom({{100003, 0}});
    Room_StartRoom(0, false);
    // Kept so that the checks can compare addresses: the same room and instances must return, not
    // equal copies.
    Room* parked = CurrentRoom;
    CInstance* a = InstanceHash::Find(100001);
    a->x = 40.0f;
    CInstance* asleep = InstanceHash::Find(100005);
    // The flag marks the instance; Room_ApplyActivation then moves it to the deactivated list,
    // which is why the parked room counts one active instance.
    asleep->SetActivationFlag(true);
    Room_ApplyActivation(parked);

    PendingRoom = 1;
    Room_SwitchToPending();
    EXPECT_EQ(RoomWorkingCopies_Get(0), parked);
    EXPECT_EQ(InstanceHash::Find(100001), nullptr);     // out of the id hash while parked
    EXPECT_EQ(InstanceHash::Find(100005), asleep);      // deactivated ones stay
    EXPECT_EQ(ObjectInstances_Count(0), 1);  // only the new room's instance
    EXPECT_EQ(parked->activeInstances.count, 1);

    g_codeRuns.clear();
    PendingRoom = 0;
    Room_SwitchToPending();
    EXPECT_EQ(CurrentRoom, parked);
    EXPECT_EQ(InstanceHash::Find(100001), a);
    EXPECT_EQ(a->x, 40.0f);
    // The second room is not persistent, so its instance goes when the room is left.
    EXPECT_EQ(InstanceHash::Find(100003), nullptr);
    // No Create: only Room End of the room left and Room Start here.
    EXPECT_EQ(g_codeRuns, (std::vector<std::string>{"roomend@100003", "roomstart@100001"}));
    EXPECT_EQ(objects.Own(0), std::vector<CInstance*>{a});
}

TEST_F(RoomSwitchTest, AnInstanceDestroyedInItsCreateEventGetsNoRoomStart) {
    AddRoom({{100001, 0}, {100002, 0}});
    onEvent = [](CInstance* self, int32_t type, int32_t) {
        // Destroys the first instance in the middle of the creation pass; 100002 must still be
        // created and be the only one to receive room start.
        if (type == kEventCreate && self->id == 100001) Command_DestroyInstance(self);
    };
    Room_StartRoom(0, false);
    EXPECT_EQ(ActiveIds(CurrentRoom), std::vector<int32_t>{100002});
    EXPECT_EQ(events.Selves(kEventOther, kOtherRoomStart), std::vector<int32_t>{100002});
}

TEST_F(RoomSwitchTest, WorkingCopiesAreFreedWithTheGame) {
    Room* first = AddRoom({{100001, 0}});
    first->persistent = 1;
    AddRoom({});
    Room_StartRoom(0, false);
    PendingRoom = 1;
    Room_SwitchToPending();
    // The persistent first room is parked and the second is current, so both copies exist.
    EXPECT_EQ(RoomWorkingCopies_Count(), 2);
    RoomWorkingCopies_Free();
    EXPECT_EQ(RoomWorkingCopies_Count(), 0);
    // The current room was itself a working copy, so the pointer must not outlive the release.
    EXPECT_EQ(CurrentRoom, nullptr);
}

}  // namespace room_switch
