// Event dispatch: the nesting limit, the pending-room filter, event_inherited
// and the event context.
#include "engine/runner/Events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/RoomEvents.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace events {

// Runs small native handlers through the event dispatcher and checks the trace they leave. A test
// binds an event to a row of the script table, performs it on an instance, and then reads this
// log, the depth counter or the snapshot in g_seen. Events go in directly through Event_Perform or
// through the room code's hook, which needs Events_Install first, and both ways must agree on
// lookup, filtering and the nesting limit. The handlers, the dispatcher and the tests share
// globals such as EventContext, PendingRoom and EventDepth, so the fixture resets most of them
// around a test.
std::vector<std::string> g_log;
int g_depthReached = 0;

// Performs the event it is bound to, with no end condition of its own: the recursion stops only
// because the dispatcher refuses to go deeper.
void Recurse(CInstance* self, CInstance* other) {
    ++g_depthReached;
    Event_Perform(self, other, 0, 0);
}
// Adds the object index from the event context, not the instance's own, so an inherited event
// shows which object defined it.
void Log(const char* text) { g_log.push_back(text + std::to_string(EventContext.objectIndex)); }
void Grand(CInstance*, CInstance*) { Log("grand@"); }
// Logs before it climbs, so the parent's entry stands ahead of the grandparent's.
void Parent(CInstance* self, CInstance* other) {
    Log("parent@");
    Event_InheritedDirect(self, other);
}
void Other(CInstance*, CInstance*) { Log("other@"); }

// Draw events that ask the room code's hook, as the draw walks do.
int32_t g_changeTo = -1;
// Changes the instance's object while its event is still running, so the lookup that follows has
// to start from the new object.
void ChangeObject(CInstance* self, CInstance*) {
    Log("change@");
    self->objectIndex = g_changeTo;
}
void DrawRecurse(CInstance* self, CInstance* other) {
    ++g_depthReached;
    RoomEvents_PerformIfHas(self, other, 8, 0);
}

// What the running code sees of the records around it.
struct Seen {
    // The defaults are the opposite of what a handler should see, or values it never sees, so a
    // snapshot that was never taken can't pass for a good one.
    CCode* code = nullptr;
    CInstance* self = nullptr;
    bool errorRaised = true;
    bool relative = true;
    int32_t contextType = -1;
};
Seen g_seen;
// Takes the snapshot from inside the running code, because the dispatcher puts the outer records
// back before the caller could look at them.
void Probe(CInstance* self, CInstance*) {
    g_seen = {g_RunningCode.code, g_RunningCode.self, g_ErrorRaised, VariableServices_Runner().actionRelative,
              EventContext.type};
    Log("probe@");
}
// The script form of the same probe. It also returns a string, which an event has no use for and
// which the dispatcher has to drop.
ScriptValue* ScriptProbe(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    Probe(self, other);
    result->SetString("a result the event drops");
    return result;
}

// AddEvent's third argument is an index into these rows, for instance 6 for probe and 7 for
// script_probe, so a row added in the middle would rebind the tests' events. A row fills either
// the script column or the event column.
const ScriptTableEntry kRows[] = {{"recurse", nullptr, Recurse},   {"grand", nullptr, Grand},
                                  {"parent", nullptr, Parent},     {"other", nullptr, Other},
                                  {"change", nullptr, ChangeObject}, {"draw_recurse", nullptr, DrawRecurse},
                                  {"probe", nullptr, Probe},       {"script_probe", ScriptProbe, nullptr}};
constexpr int32_t kRowCount = int32_t(sizeof(kRows) / sizeof(kRows[0]));

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Thread_MarkMainThread();
        Code_SetSource({CodeMode::kCompiled, kRows, kRowCount, kRowCount, nullptr});
        Code_SetRuntimeActive(true);
        Object_InitTable();
        g_log.clear();
        g_depthReached = 0;
        g_seen = Seen{};
        EventDepth = 0;
        PendingRoom = kPendingRoomNone;
        // With the error display off, the recursion report still reaches the console capture,
        // where two tests look for its text.
        g_ErrorsShown = false;
    }
    void TearDown() override {
        delete instance_;
        Object_FreeAll();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Code_SetRuntimeActive(false);
        // The fatal report of the recursion test ends the run; the next test starts afresh.
        PendingRoom = kPendingRoomNone;
        g_ErrorsShown = true;
        g_ErrorAbortInProgress = false;
        g_ExitCode = 0;
    }
    // Remembers only the latest instance, and TearDown deletes just that one. A test that makes a
    // second must delete one itself and leave the other in instance_.
    CInstance* MakeInstance(int32_t object) {
        instance_ = new CInstance(0.0f, 0.0f, kFirstInstanceId, object, false);
        return instance_;
    }
    CInstance* instance_ = nullptr;
    runnertest::ConsoleCapture console_;
};

TEST_F(EventsTest, TheRoomCodeLearnsWhetherAnyObjectHasAnEvent) {
    // No dispatcher: no instance has an event.
    EXPECT_FALSE(RoomEvents_AnyHasEvent(8, 64));
    Events_Install();
    EXPECT_FALSE(RoomEvents_AnyHasEvent(8, 64));
    const int32_t o = Object_New();
    Object_Get(o)->AddEvent(8, 64, 1);
    CInstance* self = MakeInstance(o);
    EXPECT_TRUE(RoomEvents_AnyHasEvent(8, 64));
    EXPECT_TRUE(RoomEvents_HasEvent(self, 8, 64));
    EXPECT_FALSE(RoomEvents_AnyHasEvent(8, 73));
    EXPECT_FALSE(RoomEvents_HasEvent(self, 8, 73));
    // Collision events name objects by index: any subtype may be asked, and beyond the counted ones the answer is yes.
    EXPECT_TRUE(RoomEvents_AnyHasEvent(4, 5000));
    Object_Get(o)->Events().Erase(8, 64);
    // The event was erased straight from the object's table, so the answer has to follow the
    // objects as they are now and not an earlier count.
    EXPECT_FALSE(RoomEvents_AnyHasEvent(8, 64));
    // The first check of this test holds only while no dispatcher is installed, so a test that
    // installs one takes it out again.
    Events_Uninstall();
}

TEST_F(EventsTest, TheThirtyThirdNestedEventIsRefused) {
    const int32_t o = Object_New();
    Object_Get(o)->AddEvent(0, 0, 0);
    CInstance* self = MakeInstance(o);
    Event_Perform(self, self, 0, 0);
    // The handler runs exactly as often as the limit allows. The next call is refused before it
    // reaches the handler, and the depth then unwinds to 0.
    EXPECT_EQ(g_depthReached, kEventDepthLimit);
    EXPECT_EQ(EventDepth, 0);
    EXPECT_NE(console_.output.text.find(kEventRecursionText), std::string::npos);
}

TEST_F(EventsTest, InheritedClimbsOneLevelPerCallAndTheContextNamesTheDefiningObject) {
    const int32_t grand = Object_New(), parent = Object_New(), child = Object_New();
    Object_Get(grand)->AddEvent(3, 0, 1);
    Object_Get(parent)->AddEvent(3, 0, 2);
    Object_Get(parent)->parentIndex = grand;
    Object_Get(child)->parentIndex = parent;
    // Links the objects after both parent indices are set. The child has no event of its own, so
    // its Step is found at the parent, and one inherited call from there reaches the grandparent.
    Object_LinkAll();
    CInstance* self = MakeInstance(child);
    const EventContextRecord before = EventContext;
    EXPECT_TRUE(Event_Perform(self, self, 3, 0));
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent@" + std::to_string(parent), "grand@" + std::to_string(grand)}));
    // Two levels of events ran in between, and each has to put back the context it replaced.
    EXPECT_EQ(EventContext.objectIndex, before.objectIndex);
    EXPECT_EQ(EventContext.type, before.type);
    EXPECT_FALSE(Event_Perform(self, self, 3, 1));  // no such event
    EXPECT_FALSE(Event_PerformObject(self, self, 77, 3, 0));  // no such object
}

TEST_F(EventsTest, APendingRoomChangeHoldsBackOnlyTheOtherEventsOfInstancesLeftBehind) {
    const int32_t o = Object_New();
    Object_Get(o)->AddEvent(3, 0, 3);
    Object_Get(o)->AddEvent(7, 5, 3);
    CInstance* self = MakeInstance(o);
    PendingRoom = 2;
    Event_Perform(self, self, 3, 0);
    Event_Perform(self, self, 7, 5);
    // Of the two calls only the one of type 7 logs, which makes one entry; with the persistent
    // flag set both log, which makes three.
    EXPECT_EQ(g_log.size(), 1u);  // a non-persistent instance still runs its other-event, not its Step
    self->instanceFlags |= kInstancePersistent;
    Event_Perform(self, self, 3, 0);
    Event_Perform(self, self, 7, 5);
    EXPECT_EQ(g_log.size(), 3u);  // a persistent one runs both
    EXPECT_TRUE(Event_PassesFilter(self, 12));  // Clean Up ignores the pending room
}

TEST_F(EventsTest, ThePendingRoomFilterByTypeAndPersistence) {
    Room room;
    // The room under test is a local variable, so the global must be put back before it goes out
    // of scope.
    Room* const savedRoom = CurrentRoom;
    CurrentRoom = &room;
    CInstance* self = MakeInstance(Object_New());
    struct Case {
        int32_t type;
        bool leftBehind;  // runs for a non-persistent instance of a non-persistent room
    };
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}, {5, false}, {6, false},
                          {7, true}, {8, false}, {9, false}, {10, false}, {14, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PendingRoom = kPendingRoomNone;
        self->instanceFlags &= ~kInstancePersistent;
        room.persistent = false;
        EXPECT_TRUE(Event_PassesFilter(self, c.type));  // nothing pending: everything runs
        // From here a room change is pending, and a type passes by its own rule, by a persistent
        // room or by a persistent instance. Step, type 3, is held back first and then passes
        // twice, once for each kind of persistence.
        PendingRoom = 1;
        EXPECT_EQ(Event_PassesFilter(self, c.type), c.leftBehind);
        room.persistent = true;
        EXPECT_TRUE(Event_PassesFilter(self, c.type));
        // Cleared again so that the next check rests on the instance's flag alone.
        room.persistent = false;
        self->instanceFlags |= kInstancePersistent;
        EXPECT_TRUE(Event_PassesFilter(self, c.type));
    }
    CurrentRoom = savedRoom;
}

TEST_F(EventsTest, TheRoomCodesPerformIfHasAnswersAsHasEventAndRunsAsPerform) {
    Events_Install();
    const int32_t o = Object_New();
    Object_Get(o)->AddEvent(8, 0, 6);
    Object_Get(o)->AddEvent(7, 5, 6);
    CInstance* self = MakeInstance(o);
    struct Case {
        int32_t type, subtype;
        int32_t pending;
        bool has, runs;
    };
    const Case cases[] = {
        {8, 0, kPendingRoomNone, true, true},  {8, 0, 2, true, false},  // a draw is held back, yet it is there
        {7, 5, 2, true, true},                 {8, 1, kPendingRoomNone, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subtype) + " pending " + std::to_string(c.pending));
        g_log.clear();
        PendingRoom = c.pending;
        EXPECT_EQ(RoomEvents_HasEvent(self, c.type, c.subtype), c.has);
        // The return value says whether the event exists, not whether it ran. With room 2 pending,
        // the draw event 8/0 returns true while the log stays empty.
        EXPECT_EQ(RoomEvents_PerformIfHas(self, self, c.type, c.subtype), c.has);
        EXPECT_EQ(g_log.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(EventDepth, 0);
    }
    PendingRoom = kPendingRoomNone;
    EXPECT_FALSE(RoomEvents_PerformIfHas(nullptr, self, 8, 0));
    Events_Uninstall();
}

TEST_F(EventsTest, AnEventThatChangesItsInstancesObjectLeavesTheNextLookupToTheNewObject) {
    Events_Install();
    const int32_t first = Object_New(), second = Object_New();
    Object_Get(first)->AddEvent(8, 0, 4);
    Object_Get(second)->AddEvent(8, 0, 6);
    CInstance* self = MakeInstance(first);
    g_changeTo = second;
    // Two equal calls with different outcomes: the first runs the first object's event, which
    // moves the instance to the second object, and the second call must then find probe there. A
    // remembered lookup would run the change again.
    EXPECT_TRUE(RoomEvents_PerformIfHas(self, self, 8, 0));
    EXPECT_TRUE(RoomEvents_PerformIfHas(self, self, 8, 0));
    EXPECT_TRUE(Event_Perform(self, self, 8, 0));
    EXPECT_EQ(g_log, (std::vector<std::string>{"change@" + std::to_string(first), "probe@" + std::to_string(second),
                                               "probe@" + std::to_string(second)}));
    // Back to an object without the event: neither path finds one.
    g_changeTo = Object_New();
    // Back at the first object, its event is found once more and moves the instance to an object
    // with no events, so the next lookup by either path must fail.
    self->objectIndex = first;
    EXPECT_TRUE(RoomEvents_PerformIfHas(self, self, 8, 0));
    EXPECT_FALSE(RoomEvents_PerformIfHas(self, self, 8, 0));
    EXPECT_FALSE(Event_Perform(self, self, 8, 0));
    Events_Uninstall();
}

TEST_F(EventsTest, NestedDrawEventsThroughTheRoomHookStopAtTheDepthLimit) {
    Events_Install();
    const int32_t o = Object_New();
    Object_Get(o)->AddEvent(8, 0, 5);
    CInstance* self = MakeInstance(o);
    // The outermost event did exist and run, so the answer is true even though the innermost call
    // was refused.
    EXPECT_TRUE(RoomEvents_PerformIfHas(self, self, 8, 0));
    EXPECT_EQ(g_depthReached, kEventDepthLimit);
    EXPECT_EQ(EventDepth, 0);
    EXPECT_NE(console_.output.text.find(kEventRecursionText), std::string::npos);
    Events_Uninstall();
}

TEST_F(EventsTest, EveryKindOfCodeRunsInsideTheSameRecordsAndLeavesThemAsTheyWere) {
    const int32_t o = Object_New();
    ObjectEvent* event = Object_Get(o)->AddEvent(3, 0, 6);
    CInstance* self = MakeInstance(o);
    VariableRunnerServices& services = VariableServices_Runner();
    struct Case {
        const char* name;
        int32_t row;       // -1: a constant entry
        bool active;       // the runtime switch
        bool runs;
    };
    const Case cases[] = {{"event row", 6, true, true},   {"script row", 7, true, true}, {"constant", -1, true, false},
                          {"event row, inactive", 6, false, false}, {"script row, inactive", 7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        event->codeIndex = c.row < 0 ? 6 : c.row;
        // The code pointer follows codeIndex only after binding, and the constant row is patched
        // afterwards because it alters the entry just bound.
        event->BindCode();
        if (c.row < 0) {
            event->code->kind = CCode::kKindConstant;
            event->code->value.SetString("a constant the event drops");
        }
        Code_SetRuntimeActive(c.active);
        g_log.clear();
        g_seen = Seen{};
        // A second instance plays the code that was running before, so that self inside and
        // outside the event can be told apart.
        CInstance* const outerSelf = MakeInstance(o);
        // Merely an address to compare with later. It is no real code entry, so nothing may read
        // through it.
        CCode* const outerCode = reinterpret_cast<CCode*>(&g_seen);
        g_RunningCode = {outerCode, outerSelf};
        // The outer flags start raised, so the handler seeing them clear proves that the
        // dispatcher lowered them for the event.
        g_ErrorRaised = true;
        services.actionRelative = true;
        // True in every row, even for the constant and the inactive runtime where nothing runs,
        // because the event is there.
        EXPECT_TRUE(Event_Perform(self, self, 3, 0));
        EXPECT_EQ(g_log.size(), c.runs ? 1u : 0u);
        if (c.runs) {
            EXPECT_EQ(g_seen.code, event->code);
            EXPECT_EQ(g_seen.self, self);
            EXPECT_FALSE(g_seen.errorRaised);
            EXPECT_FALSE(g_seen.relative);
            EXPECT_EQ(g_seen.contextType, 3);
        }
        // An inactive runtime touches nothing; otherwise the error flag starts clear.
        EXPECT_EQ(g_ErrorRaised, !c.active);
        EXPECT_EQ(g_RunningCode.code, outerCode);
        EXPECT_EQ(g_RunningCode.self, outerSelf);
        EXPECT_TRUE(services.actionRelative);
        EXPECT_EQ(EventDepth, 0);
        delete outerSelf;
        // MakeInstance replaced this pointer with the outer instance, which is now deleted, so
        // TearDown must be given the original one again.
        instance_ = self;
    }
    // TearDown does not reset these, and the running record still points at the deleted outer
    // instance.
    services.actionRelative = false;
    g_RunningCode = {nullptr, nullptr};
    g_ErrorRaised = false;
    Code_SetRuntimeActive(true);
}

}  // namespace events
