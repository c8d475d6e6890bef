// The game's start and its room events through the real start-up: the system
// event that follows the start, the engine's random generator seeded from the
// clock before the game's own code, debug_mode from the header, and Room
// Start, Room End and Game Start under the dispatch's pending-room rules.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/RunState.h"
#include "engine/function/DsMap.h"
#include "engine/function/RandomSeed.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runner/Events.h"
#include "engine/runner/StartEvents.h"
#include "engine/system/AsyncEvents.h"

namespace wiring_events {

constexpr int32_t kOtherRoomStart = 4;
constexpr int32_t kOtherRoomEnd = 5;
constexpr int32_t kOtherNoMoreLives = 6;
constexpr int32_t kOtherUser0 = 10;
constexpr int32_t kOtherSystem = 75;

std::vector<std::string> g_log;
int g_frames = 0;

// Ends a game that waits for something in vain, so no test hangs.
void EndAfterAFewFrames(CInstance*, CInstance*) {
    if (++g_frames == 5) rungame::EndGame(9);
}

class EventWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        g_log.clear();
        g_frames = 0;
    }
};

// ---------------------------------------------------------------------------
// The system event after the start

std::string MapText(const CDS_HashMap* map, const char* key) {
    const DsMapEntry* entry = rungame::MapEntry(map, key);
    if (!entry) return "<none>";
    const char* text = entry->value.GetStringText();
    return text ? text : "<not a string>";
}

void RecordSystemEvent(CInstance*, CInstance*) {
    const CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    if (!map) {
        g_log.push_back("no map");
        return;
    }
    g_log.push_back(MapText(map, "event_type") + "/" + MapText(map, "status") + "/" + std::to_string(map->Size()) +
                    "@frame" + std::to_string(g_frames));
    rungame::EndGame(0);
}

TEST_F(EventWiring, TheAudioStatusSystemEventReachesTheGameInItsFirstFrame) {
    AddObject("o_listener",
              {{kEventOther, kOtherSystem, RecordSystemEvent}, {kEventStep, 0, EndAfterAFewFrames}});
    Place(AddRoom("r_start"), "o_listener", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    // The first frame's Step (frame 1) runs before its asynchronous pass.
    EXPECT_EQ(g_log, (std::vector<std::string>{"audio_system_status/available/2@frame1"}));
}

// A result still on the request list when a game ends belongs to that game:
// the next game in the process starts without it.
void PostALeftoverAndEnd(CInstance*, CInstance*) {
    const int32_t map = DsMap_CreateFromPairs(1, "event_type", 0.0, "leftover");
    Async_PostMapEvent(map, kOtherSystem);
    rungame::EndGame(0);
}

TEST_F(EventWiring, AnUndeliveredResultDoesNotReachTheNextGame) {
    AddObject("o_poster", {{kEventStep, 0, PostALeftoverAndEnd}});
    Place(AddRoom("r_first"), "o_poster", 0, 0);
    ASSERT_EQ(Run(), 0) << output;

    StartNewGame();
    AddObject("o_listener",
              {{kEventOther, kOtherSystem, RecordSystemEvent}, {kEventStep, 0, EndAfterAFewFrames}});
    Place(AddRoom("r_second"), "o_listener", 0, 0);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_log, (std::vector<std::string>{"audio_system_status/available/2@frame1"}));
}

// ---------------------------------------------------------------------------
// The random generator

uint32_t g_globalSeed = 0;
uint32_t g_globalDraw = 0;
uint32_t g_roomDraw = 0;

void DrawBeforeTheGame(CInstance*, CInstance*) {
    g_globalSeed = Random_GetSeed();
    g_globalDraw = Random_Next();
}
void DrawInTheFirstRoom(CInstance*, CInstance*) { g_roomDraw = Random_Next(); }
void EndNow(CInstance*, CInstance*) { rungame::EndGame(0); }

TEST_F(EventWiring, GlobalCodeDrawsFromTheClockWhileTheGameItselfStartsFromSeedZero) {
    const std::string global = Event("tsl_GlobalInit_draw", DrawBeforeTheGame);
    desc.globalInitCode = std::vector<std::string>{global};
    AddObject("o_dice", {{kEventCreate, 0, DrawInTheFirstRoom}, {kEventStep, 0, EndNow}});
    Place(AddRoom("r_dice"), "o_dice", 0, 0);

    uint32_t seeds[2], globalDraws[2], roomDraws[2];
    for (int run = 0; run < 2; ++run) {
        g_globalSeed = g_globalDraw = g_roomDraw = 0;
        const uint32_t before = Runner_ClockSeed();
        ASSERT_EQ(Run(), 0) << output;
        const uint32_t after = Runner_ClockSeed();
        // The seed is the wall clock taken during the start (32-bit microseconds, wrapping).
        EXPECT_LE(g_globalSeed - before, after - before) << "run " << run;
        seeds[run] = g_globalSeed;
        globalDraws[run] = g_globalDraw;
        roomDraws[run] = g_roomDraw;
    }
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(globalDraws[0], globalDraws[1]);

    // The game's start seeds with 0: every run's rooms draw the same sequence.
    Random_SetSeed(0);
    const uint32_t fromZero = Random_Next();
    EXPECT_EQ(roomDraws[0], fromZero);
    EXPECT_EQ(roomDraws[1], fromZero);
}

// ---------------------------------------------------------------------------
// debug_mode

double g_debugMode = -1.0;

void ReadDebugMode(CInstance* self, CInstance*) {
    ScriptValue value;
    value.InitUnset();
    if (Variable_GetValue_Direct(self, Variable_BuiltIn_Find("debug_mode"), NoArrayIndex, value) &&
        value.Kind() == kKindReal)
        g_debugMode = value.real;
    value.Free();
    rungame::EndGame(0);
}

TEST_F(EventWiring, DebugModeIsOneExactlyWhenBitZeroOfTheHeadersDebugByteIsClear) {
    AddObject("o_probe", {{kEventStep, 0, ReadDebugMode}});
    Place(AddRoom("r_probe"), "o_probe", 0, 0);
    const struct {
        uint8_t debugByte;
        double debugMode;
    } cases[] = {{0, 1.0}, {1, 0.0}, {2, 1.0}, {3, 0.0}, {0xFE, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.debugByte));
        desc.header.debugByte = c.debugByte;
        g_debugMode = -1.0;
        ASSERT_EQ(Run(), 0) << output;
        EXPECT_EQ(g_debugMode, c.debugMode);
    }
    // The -debug option is another thing: it leaves debug_mode to the header.
    desc.header.debugByte = 1;
    g_debugMode = -1.0;
    ASSERT_EQ(Run({"-debug"}), 0) << output;
    EXPECT_EQ(g_debugMode, 0.0);
}

// ---------------------------------------------------------------------------
// Room Start, Room End and Game Start

int32_t g_madeObject = -1;

void Note(const char* what, CInstance* self) {
    g_log.push_back(std::string(what) + "@" + std::to_string(self ? self->id : -1) + "/room" +
                    std::to_string(CurrentRoomIndex));
}

void MakerRoomStart(CInstance* self, CInstance*) {
    Note("maker-rs", self);
    if (g_madeObject >= 0) {
        Command_CreateInstance(g_madeObject, 5.0f, 5.0f);
        g_madeObject = -1;  // one is enough
    }
}
int32_t g_madeId = -1;
void MadeCreate(CInstance* self, CInstance*) {
    g_madeId = self->id;
    g_log.push_back("made-create");
}
void MadeRoomStart(CInstance* self, CInstance*) { g_log.push_back(self->id == g_madeId ? "made-rs" : "made-rs?"); }

void BystanderRoomStart(CInstance* self, CInstance*) { Note("bystander-rs", self); }

// The walk takes the next instance before each event: one made behind the
// instance that comes next is still reached.
TEST_F(EventWiring, AnInstanceMadeInAnothersRoomStartFurtherDownTheListGetsRoomStartToo) {
    AddObject("o_maker", {{kEventOther, kOtherRoomStart, MakerRoomStart}, {kEventStep, 0, EndNow}});
    // The same depth: it joins the list at its end.
    AddObject("o_made", {{kEventCreate, 0, MadeCreate}, {kEventOther, kOtherRoomStart, MadeRoomStart}});
    AddObject("o_bystander", {{kEventOther, kOtherRoomStart, BystanderRoomStart}});
    RoomDesc& room = AddRoom("r_make");
    Place(room, "o_maker", 0, 0);
    Place(room, "o_bystander", 0, 0);
    g_madeObject = IndexOf(resources.objects, "o_made");

    g_madeId = -1;
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_log, (std::vector<std::string>{"maker-rs@100001/room0", "made-create", "bystander-rs@100002/room0",
                                               "made-rs"}));
}

void JumperCreate(CInstance* self, CInstance*) {
    Note("create", self);
    if (CurrentRoomIndex == 0) Command_GotoRoom(1);
}
void JumperGameStart(CInstance* self, CInstance*) { Note("gs", self); }
void JumperRoomStart(CInstance* self, CInstance*) { Note("rs", self); }
void JumperRoomEnd(CInstance* self, CInstance*) { Note("re", self); }

TEST_F(EventWiring, AChangeAskedForWhileTheFirstRoomStartsHoldsBackItsGameStartAndRoomStart) {
    AddObject("o_jumper", {{kEventCreate, 0, JumperCreate},
                           {kEventOther, kOtherGameStart, JumperGameStart},
                           {kEventOther, kOtherRoomStart, JumperRoomStart},
                           {kEventOther, kOtherRoomEnd, JumperRoomEnd},
                           {kEventStep, 0, EndNow}});
    Place(AddRoom("r_first"), "o_jumper", 0, 0);
    Place(AddRoom("r_second"), "o_jumper", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    // Nothing is performed on all instances while the change is pending; Room
    // End runs with the change held aside, so the first room's instance gets it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"create@100001/room0", "re@100001/room0", "create@100002/room1",
                                               "rs@100002/room1", "re@100002/room1"}));
}

// While a change is pending, an instance that stays behind (not persistent,
// in a room that is not persistent) loses its Step but still runs its
// Destroy and Other events; a persistent instance runs everything.
int32_t g_stayObject = -1;
int32_t g_keepObject = -1;

void DriverStep(CInstance*, CInstance*) {
    if (CurrentRoomIndex != 0) return;
    CInstance* stay = ObjectInstances_At(g_stayObject, 0);
    CInstance* keep = ObjectInstances_At(g_keepObject, 0);
    Command_GotoRoom(1);
    Event_Perform(stay, stay, EventWiring::kEventOther, kOtherUser0);
    Event_Perform(stay, stay, EventWiring::kEventStep, 0);
    Command_DestroyInstance(stay);
    Event_Perform(keep, keep, EventWiring::kEventStep, 0);
}
void NotePending(const char* what, CInstance* self) {
    if (PendingRoom != kPendingRoomNone) Note(what, self);
}
void StayStep(CInstance* self, CInstance*) { NotePending("stay-step", self); }
void StayUser(CInstance* self, CInstance*) { NotePending("stay-user", self); }
void StayDestroy(CInstance* self, CInstance*) { NotePending("stay-destroy", self); }
void KeepStep(CInstance* self, CInstance*) { NotePending("keep-step", self); }

TEST_F(EventWiring, APendingChangeSkipsOnlyTheOtherEventsOfInstancesLeftBehind) {
    AddObject("o_driver", {{kEventStep, 0, DriverStep}});  // object 0: its Step runs first
    AddObject("o_stay",
              {{kEventStep, 0, StayStep}, {kEventOther, kOtherUser0, StayUser}, {kEventDestroy, 0, StayDestroy}});
    AddObject("o_keep", {{kEventStep, 0, KeepStep}}).persistent = true;
    AddObject("o_end", {{kEventOther, kOtherRoomStart, EndNow}});
    RoomDesc& first = AddRoom("r_first");
    Place(first, "o_driver", 0, 0);
    Place(first, "o_stay", 0, 0);
    Place(first, "o_keep", 0, 0);
    Place(AddRoom("r_second"), "o_end", 0, 0);
    g_stayObject = IndexOf(resources.objects, "o_stay");
    g_keepObject = IndexOf(resources.objects, "o_keep");

    ASSERT_EQ(Run(), 0) << output;
    // The keeper's Step runs twice while pending: once asked for, once in the Step pass.
    EXPECT_EQ(g_log, (std::vector<std::string>{"stay-user@100002/room0", "stay-destroy@100002/room0",
                                               "keep-step@100003/room0", "keep-step@100003/room0"}));
}

// ---------------------------------------------------------------------------
// No More Lives: the lives variable performs it on all instances

void LoseAllLives(CInstance* self, CInstance*) {
    if (++g_frames == 1) {
        rungame::WriteBuiltIn(self, "lives", 2.0);
        rungame::WriteBuiltIn(self, "lives", 0.0);
    } else {
        rungame::EndGame(0);
    }
}
void NoMoreLives(CInstance* self, CInstance*) { Note("no-more-lives", self); }

TEST_F(EventWiring, LosingTheLastLifePerformsNoMoreLivesOnEveryInstance) {
    AddObject("o_player", {{kEventStep, 0, LoseAllLives}, {kEventOther, kOtherNoMoreLives, NoMoreLives}});
    AddObject("o_watcher", {{kEventOther, kOtherNoMoreLives, NoMoreLives}});
    RoomDesc& room = AddRoom("r_lives");
    Place(room, "o_player", 0, 0);
    Place(room, "o_watcher", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_log, (std::vector<std::string>{"no-more-lives@100001/room0", "no-more-lives@100002/room0"}));
}

}  // namespace wiring_events
