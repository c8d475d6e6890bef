// The event and variable built-ins: events performed on self (and refused for a self that is
// no game instance), alarms, variables by name on instances and on the global
// instance, the game speed, extension options, the debug message in pieces,
// the overlay bit and the debug_event commands.
#include "engine/builtins/EventVariableBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/buffer/BufferTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/font/FontTable.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/graphics/Surface.h"
#include "engine/io/IniFile.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/TimelineTable.h"
#include "engine/object/VariableAccess.h"
#include "engine/path/PathTable.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/Events.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/GameSpeed.h"
#include "engine/sound/AudioEmitter.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/variable/BuiltinVariablesRegister.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace event_variable_builtins_test {

using builtincall::Arg;
using builtincall::CallRoutine;

// A console that keeps every Output call as its own piece.
class PieceConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    // Formats twice: a first pass with a null buffer gives the length, the second writes the text.
    // A va_list is used up by the call that reads it, so the measuring pass works on a copy and
    // args stays fresh for the writing pass.
    void OutputV(const char* fmt, va_list args) override {
        va_list copy;
        va_copy(copy, args);
        const int n = std::vsnprintf(nullptr, 0, fmt, copy);
        va_end(copy);
        // A negative length, which vsnprintf returns on a formatting error, becomes an empty piece
        // instead of a huge unsigned size.
        std::string piece(static_cast<size_t>(n > 0 ? n : 0), '\0');
        // The size passed is one more than the string's length because vsnprintf counts its
        // terminating null, which lands on the string's own terminator.
        std::vsnprintf(piece.data(), piece.size() + 1, fmt, args);
        pieces.push_back(piece);
    }
    std::vector<std::string> pieces;
};

// Hands the same instance over as both self and other. With the default null self the routine runs
// without any instance.
double Real(BuiltinRoutine routine, const std::vector<Arg>& args, CInstance* self = nullptr) {
    ScriptValue r = CallRoutine(routine, args, self, self);
    return builtincall::TakeReal(r, "routine");
}

// For routines that give nothing back. The check on the kind runs at each call, so the tests below
// also prove that a refused or ignored request still returns undefined.
void Invoke(BuiltinRoutine routine, const std::vector<Arg>& args, CInstance* self = nullptr) {
    ScriptValue r = CallRoutine(routine, args, self, self);
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
    r.Free();
}

// ---------------------------------------------------------------------------
// Events and alarms

struct Performed {
    // The first three fields are copied from EventContext while the event runs. The object is
    // therefore the one whose event is running, which for an inherited event is the parent and not
    // the instance's own object.
    int32_t object;
    int32_t type;
    int32_t subtype;
    CInstance* self;
};
// Filled in the order in which events run. SetUp empties it, and tests that count entries in
// several steps clear it between them.
std::vector<Performed> g_performed;

void Record(CInstance* self, CInstance*) {
    g_performed.push_back({EventContext.objectIndex, EventContext.type, EventContext.subtype, self});
}
// A child's event that records itself, then runs its parent's.
void RecordThenInherit(CInstance* self, CInstance* other) {
    // Recording has to come before the inherited call: that call runs the parent's event before it
    // returns, and the tests expect the child's entry ahead of the parent's.
    Record(self, other);
    Invoke(event_variable::F_EventInherited, {}, self);
}

// The last argument of AddEvent in SetUp picks a row here: 0 just records, 1 records and then
// inherits. Reordering the rows changes what the objects' events do.
const ScriptTableEntry kRows[] = {{"record", nullptr, Record}, {"inherit", nullptr, RecordThenInherit}};

// Three objects share the two event rows: a parent, a child that overrides one of the parent's
// events, and an unrelated stranger. The single instance belongs to the child, so an entry naming
// another object shows inheritance or an explicitly named object at work.
class EventBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Thread_MarkMainThread();
        Code_SetSource({CodeMode::kCompiled, kRows, 2, 2, nullptr});
        Code_SetRuntimeActive(true);
        Object_InitTable();
        g_performed.clear();
        EventDepth = 0;
        PendingRoom = kPendingRoomNone;
        parent = Object_New();
        child = Object_New();
        stranger = Object_New();
        Object_Get(parent)->AddEvent(7, 13, 0);  // user event 3
        Object_Get(parent)->AddEvent(3, 0, 0);
        // Same event as the parent's (3, 0), but with the inheriting row. Performing it on the
        // instance gives two entries, the child's and then the parent's.
        Object_Get(child)->AddEvent(3, 0, 1);
        // Set before Object_LinkAll, so that the parent link is in place when the objects are
        // linked. The child adds no event 7, 13 of its own and can reach that one through its
        // parent alone.
        Object_Get(child)->parentIndex = parent;
        // Neither the child nor the parent has event 3, 2, so it can run for the instance just
        // when the stranger is named as the object.
        Object_Get(stranger)->AddEvent(3, 2, 0);
        Object_LinkAll();
        instance = new CInstance(0.0f, 0.0f, kFirstInstanceId, child, false);
        // These two are bare objects and not instances. They are made with ZNObjectBase_Alloc and
        // so go back through GC_FreeObject, while the instance is deleted.
        global = ZNObjectBase_Alloc(4, kKindUnset, false);
        strukt = ZNObjectBase_Alloc(4, kKindUnset, false);
        Events_Install();  // the built-ins reach the dispatch through the room code's dispatcher
    }
    void TearDown() override {
        Events_Uninstall();
        delete instance;
        GC_FreeObject(global, false);
        GC_FreeObject(strukt, false);
        Object_FreeAll();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Code_SetRuntimeActive(false);
        // Some tests plant a context by hand. Putting back object index -1 keeps it from leaking
        // into a later test's event_inherited.
        EventContext = EventContextRecord{-1, 0, 0};
    }
    // The selves that are no game instance: none, the global instance, a struct.
    std::vector<CInstance*> NonInstances() const {
        // The casts only change the pointer's type. What lies behind the last two pointers is no
        // CInstance, so a routine has to find out what self is before it uses any instance field.
        return {nullptr, reinterpret_cast<CInstance*>(global), reinterpret_cast<CInstance*>(strukt)};
    }

    int32_t parent = -1, child = -1, stranger = -1;
    CInstance* instance = nullptr;
    ZNObjectBase* global = nullptr;
    ZNObjectBase* strukt = nullptr;
};

TEST_F(EventBuiltinsTest, EventUserPerformsTheOtherEventTenPlusN) {
    // Argument 3 becomes type 7, subtype 10 + 3 = 13. The child has no such event, so the search
    // goes on to the parent, while self stays the child's instance.
    Invoke(event_variable::F_EventUser, {3}, instance);
    ASSERT_EQ(g_performed.size(), 1u);
    EXPECT_EQ(g_performed[0].object, parent);  // inherited from the parent, found through the child
    EXPECT_EQ(g_performed[0].type, 7);
    EXPECT_EQ(g_performed[0].subtype, 13);
    EXPECT_EQ(g_performed[0].self, instance);
    Invoke(event_variable::F_EventUser, {4}, instance);  // the object has no user event 4
    EXPECT_EQ(g_performed.size(), 1u);
}

TEST_F(EventBuiltinsTest, EventPerformRunsSelfsOwnObjectAndPerformObjectAnotherObjectsEvent) {
    Invoke(event_variable::F_EventPerform, {3, 0}, instance);
    // The child's step runs, and event_inherited inside it runs the parent's.
    ASSERT_EQ(g_performed.size(), 2u);
    EXPECT_EQ(g_performed[0].object, child);
    EXPECT_EQ(g_performed[1].object, parent);
    EXPECT_EQ(g_performed[1].type, 3);
    EXPECT_EQ(g_performed[1].subtype, 0);
    EXPECT_EQ(g_performed[1].self, instance);
    g_performed.clear();
    Invoke(event_variable::F_EventPerformObject, {stranger, 3, 2}, instance);
    ASSERT_EQ(g_performed.size(), 1u);
    EXPECT_EQ(g_performed[0].object, stranger);
    EXPECT_EQ(g_performed[0].self, instance);
    g_performed.clear();
    // The stranger's event 3, 2 ran just above when its object was named. Here the object comes
    // from the instance, whose child and parent objects both lack that event.
    Invoke(event_variable::F_EventPerform, {3, 2}, instance);  // the instance's own object has no such event
    // Only three objects exist, so 999 names none of them. An unknown object index is ignored
    // without an error result.
    Invoke(event_variable::F_EventPerformObject, {999, 3, 0}, instance);
    EXPECT_TRUE(g_performed.empty());
}

// What counts is the object in EventContext, not the object of self. Self is the child's instance
// in all three calls, yet the first two do nothing because the context names an object without a
// parent, or no object at all.
TEST_F(EventBuiltinsTest, EventInheritedOutsideAnEventOfAnObjectWithAParentDoesNothing) {
    EventContext = EventContextRecord{parent, 3, 0};  // the parent has no parent
    Invoke(event_variable::F_EventInherited, {}, instance);
    EventContext = EventContextRecord{-1, 3, 0};
    Invoke(event_variable::F_EventInherited, {}, instance);
    EventContext = EventContextRecord{child, 3, 0};
    Invoke(event_variable::F_EventInherited, {}, instance);
    // One entry for three calls: just the last context, whose object is the child, leads to a
    // parent. The parent's row records without inheriting, so the chain ends there.
    ASSERT_EQ(g_performed.size(), 1u);
    EXPECT_EQ(g_performed[0].object, parent);
}

TEST_F(EventBuiltinsTest, ASelfThatIsNoInstancePerformsNothing) {
    // With a real instance this context would let event_inherited run the parent's event. An empty
    // record below is therefore owed to the kind of self and not to a missing context.
    EventContext = EventContextRecord{child, 3, 0};
    for (CInstance* self : NonInstances()) {
        SCOPED_TRACE(self ? "object" : "null");
        Invoke(event_variable::F_EventUser, {3}, self);
        Invoke(event_variable::F_EventPerform, {3, 0}, self);
        Invoke(event_variable::F_EventPerformObject, {stranger, 3, 2}, self);
        Invoke(event_variable::F_EventInherited, {}, self);
        Event_PerformDirect(self, self, 3, 0);
    }
    EXPECT_TRUE(g_performed.empty());
}

TEST_F(EventBuiltinsTest, PerformDirectRunsTheInstancesOwnObject) {
    // The other instance may be null here. The event is again one that the child gets from its
    // parent, so the direct call follows inheritance too.
    Event_PerformDirect(instance, nullptr, 7, 13);
    ASSERT_EQ(g_performed.size(), 1u);
    EXPECT_EQ(g_performed[0].subtype, 13);
    EXPECT_EQ(g_performed[0].self, instance);
}

// Reading gives -1 both for an alarm that is not set and for an index outside 0 to 11, so a script
// can't tell the two apart by the value.
TEST_F(EventBuiltinsTest, AlarmsZeroToElevenOnlyAndOnlyOnInstances) {
    struct Case {
        int n;
        double afterSet;  // alarm_get after alarm_set of 40 + n
    };
    // For n = 5 the test sets 45 and reads 45 back. For n = 12 it tries to set 52, nothing is
    // stored, and the read gives -1.
    const Case cases[] = {{0, 40}, {5, 45}, {11, 51}, {12, -1}, {-1, -1}, {1000, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Invoke(event_variable::F_AlarmSet, {c.n, 40 + c.n}, instance);
        EXPECT_EQ(Real(event_variable::F_AlarmGet, {c.n}, instance), c.afterSet);
    }
    // Looks at each slot directly, so that a write with a bad index that landed in a neighbouring
    // alarm would show. Apart from 0, 5 and 11 the slots must still hold -1.
    for (int32_t i = 0; i < kInstanceAlarmCount; ++i)
        EXPECT_EQ(instance->GetAlarm(i), i == 0 ? 40 : i == 5 ? 45 : i == 11 ? 51 : -1) << i;
    for (CInstance* self : NonInstances()) {
        Invoke(event_variable::F_AlarmSet, {0, 7}, self);
        EXPECT_EQ(Real(event_variable::F_AlarmGet, {0}, self), -1);
    }
    // Alarm 0 still holds 40 and not the 7 sent with the other selves, so those calls did not
    // reach this instance by another way.
    EXPECT_EQ(instance->GetAlarm(0), 40);
}

// ---------------------------------------------------------------------------
// Variables by name

bool GetScreenWidth(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(640);
    return true;
}
// Holds the last value that reached SetScreenWidth, which proves that an assignment went through
// the built-in's setter. SetUp zeroes it for each test.
double g_written = 0;
bool SetScreenWidth(CInstance*, int32_t, const ScriptValue& value) {
    g_written = value.real;
    return true;
}
// Reports success although it stores no value. That is the case in which a built-in is registered
// and yet must count as not existing.
bool GetUnsetBuiltin(CInstance*, int32_t, ScriptValue&) { return true; }  // leaves the result unset
// A null self gives -1 instead of being dereferenced, and SetX likewise ignores the write.
bool GetX(CInstance* self, int32_t, ScriptValue& result) {
    result.SetReal(self ? self->x : -1);
    return true;
}
bool SetX(CInstance* self, int32_t, const ScriptValue& value) {
    if (self) self->x = static_cast<float>(value.real);
    return true;
}

// Builds a small variable world: one per-instance built-in, two global ones, a global instance,
// and two instances that can be looked up by id. Names, tables and the global instance are
// process-wide, so SetUp and TearDown have to mirror each other.
class VariableBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Variable_SetFormatVersion(17);
        Variable_InitTables(0, 0);
        Variable_BuiltIn_ResetTable();
        Variable_BuiltIn_Add("x", GetX, SetX);  // the per-instance block
        // The count at this moment is the index of the next built-in to be added. Entries
        // registered earlier fall below it and are per-instance, later ones are global, so moving
        // an Add call across this line changes the variable's kind.
        Variable_BuiltIn_FirstGlobal = g_BuiltinVariableCount;
        Variable_BuiltIn_Add("screen_width", GetScreenWidth, SetScreenWidth);
        Variable_BuiltIn_Add("nothing_yet", GetUnsetBuiltin, nullptr);
        Object_SetInstanceVariableCount(8);
        global = ZNObjectBase_Alloc(8, kKindUnset, false);
        Variable_SetGlobalInstance(global);
        // The global instance is registered in two places, and TearDown clears both before it
        // frees the object. Leaving out either one would keep a dangling pointer.
        Variable_Global_SetInstance(global);
        for (int32_t id : {kFirstInstanceId, kFirstInstanceId + 1}) {
            CInstance* i = new CInstance(0.0f, 0.0f, id, -1, false);
            // The routines under test take an id, so an instance has to be in the hash before it
            // can be found. Its object index is -1, as no object is needed here.
            InstanceHash::Insert(id, i);
            instances.push_back(i);
        }
        g_written = 0;
    }
    void TearDown() override {
        for (CInstance* i : instances) {
            // Taken out of the hash before the delete, because the id is read from the instance
            // and the hash must not keep a pointer to freed memory.
            InstanceHash::Remove(i->id);
            delete i;
        }
        Variable_Global_SetInstance(nullptr);
        Variable_SetGlobalInstance(nullptr);
        GC_FreeObject(global, false);
        Object_SetInstanceVariableCount(0);
        Variable_BuiltIn_FreeTable();
        Variable_BuiltIn_FirstGlobal = 0;
        Variable_FreeNameTables();
        Variable_SetFormatVersion(0);
        // One test switches the new runtime on, so it is switched off here for the tests that
        // follow.
        Variable_SetNewRuntime(false);
    }

    // The value returned may hold a string, an array or an object, and the caller has to free it.
    static ScriptValue Get(BuiltinRoutine routine, const std::vector<Arg>& args) {
        return CallRoutine(routine, args);
    }
    static double GetReal(BuiltinRoutine routine, const std::vector<Arg>& args) {
        ScriptValue r = Get(routine, args);
        // Folds the kind into the number: undefined becomes -1000 and any other kind that is not a
        // real becomes -2000. A bool where a real is expected thus fails the comparison. Test
        // values must stay clear of both markers.
        const double d = r.Kind() == kKindReal ? r.real : r.Kind() == kKindUndefined ? -1000 : -2000;
        r.Free();
        return d;
    }
    static bool GetBool(BuiltinRoutine routine, const std::vector<Arg>& args) {
        ScriptValue r = Get(routine, args);
        // Checks the kind as well as the value, so a routine that answered with a real 0 or 1
        // would fail. The truth value itself is read from the real field.
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindBool));
        const bool b = r.real != 0.0;
        r.Free();
        return b;
    }
    // The names variable_instance_get_names gives.
    static std::vector<std::string> Names(int32_t id) {
        ScriptValue r = Get(event_variable::F_VariableInstanceGetNames, {id});
        std::vector<std::string> names;
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindArray));
        // An array without rows yields an empty list, the same as an unknown id does. The names
        // sit side by side in row 0.
        if (r.Kind() == kKindArray && r.arr && r.arr->rowCount > 0) {
            for (int32_t i = 0; i < r.arr->rows[0].length; ++i) {
                const char* t = r.arr->rows[0].values[i].GetStringText();
                // The text is copied into a std::string before the array is freed. A null text
                // gets a marker, since building a std::string from null is undefined behaviour,
                // and the marker makes the comparison fail visibly.
                names.push_back(t ? t : "<not a string>");
            }
        }
        r.Free();
        return names;
    }

    ZNObjectBase* global = nullptr;
    std::vector<CInstance*> instances;
};

// Must stay equal to the number GetReal gives for an undefined result.
constexpr double kUndefined = -1000;

TEST_F(VariableBuiltinsTest, AGlobalNeverAssignedDoesNotExistUntilSet) {
    using namespace event_variable;
    EXPECT_FALSE(GetBool(F_VariableGlobalExists, {"score"}));
    EXPECT_EQ(GetReal(F_VariableGlobalGet, {"score"}), kUndefined);
    Invoke(F_VariableGlobalSet, {"score", 12});
    EXPECT_TRUE(GetBool(F_VariableGlobalExists, {"score"}));
    EXPECT_EQ(GetReal(F_VariableGlobalGet, {"score"}), 12);
    Invoke(F_VariableGlobalSet, {"score", 13});
    EXPECT_EQ(GetReal(F_VariableGlobalGet, {"score"}), 13);
    // It is a global slot: the global names list it, no instance name was made.
    EXPECT_GE(Variable_FindGlobalIndex("score"), 0);
    // Global names and instance names live in separate tables, so both are asked: the name must be
    // in the first and must not have been added to the second.
    EXPECT_LT(Variable_FindInstanceId("score"), 0);
    Invoke(F_VariableGlobalSet, {"title", "hello"});
    ScriptValue text = Get(F_VariableGlobalGet, {"title"});
    EXPECT_EQ(builtincall::TakeText(text, "variable_global_get"), "hello");
}

TEST_F(VariableBuiltinsTest, GlobalBuiltinsFromTheGlobalBlockOnly) {
    using namespace event_variable;
    EXPECT_TRUE(GetBool(F_VariableGlobalExists, {"screen_width"}));
    EXPECT_EQ(GetReal(F_VariableGlobalGet, {"screen_width"}), 640);
    Invoke(F_VariableGlobalSet, {"screen_width", 800});
    // The getter returns 640 regardless of what is assigned, so the write is checked through the
    // variable that the setter fills.
    EXPECT_EQ(g_written, 800);
    // A built-in that reads as unset exists not, and reads as undefined.
    EXPECT_FALSE(GetBool(F_VariableGlobalExists, {"nothing_yet"}));
    EXPECT_EQ(GetReal(F_VariableGlobalGet, {"nothing_yet"}), kUndefined);
    Invoke(F_VariableGlobalSet, {"nothing_yet", 1});  // read-only: nothing happens
    // A per-instance built-in is no global: undefined, absent, not written, and no global slot made.
    EXPECT_FALSE(GetBool(F_VariableGlobalExists, {"x"}));
    EXPECT_EQ(GetReal(F_VariableGlobalGet, {"x"}), kUndefined);
    Invoke(F_VariableGlobalSet, {"x", 5});
    // The lookup must stop at the built-in x and refuse it. Falling through to ordinary globals
    // would have made a slot of that name, hidden behind the built-in.
    EXPECT_LT(Variable_FindGlobalIndex("x"), 0);
}

// The body is empty because the function is never called: the test needs just a registered name
// and a routine to go with it.
void Helper(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

TEST_F(VariableBuiltinsTest, AnUnsetGlobalNamedAfterAFunctionReadsAsItsMethodYetDoesNotExist) {
    using namespace event_variable;
    Function_Add("helper", Helper, 0);
    // Adding a name reserves a slot without giving it a value. Both names are in this state, and
    // they differ only in that a function called helper exists.
    Variable_AddGlobalName("helper");
    Variable_AddGlobalName("plain");
    EXPECT_FALSE(GetBool(F_VariableGlobalExists, {"helper"}));
    ScriptValue method = Get(F_VariableGlobalGet, {"helper"});
    EXPECT_EQ(method.Kind(), static_cast<uint32_t>(kKindObject));
    method.Free();
    EXPECT_EQ(GetReal(F_VariableGlobalGet, {"plain"}), kUndefined);  // a slot that holds nothing
    // The fixture does not touch the function table, so the test has to free it itself, or the
    // helper entry would carry over into later tests.
    Function_FreeTable();
}

TEST_F(VariableBuiltinsTest, WithoutAGlobalInstanceNothingResolves) {
    using namespace event_variable;
    // Only this one of the two registrations is dropped. The set below has to be ignored, and the
    // name queries must treat -5, the id of the global instance, like an unknown id.
    Variable_Global_SetInstance(nullptr);
    Invoke(F_VariableGlobalSet, {"score", 1});
    EXPECT_FALSE(GetBool(F_VariableGlobalExists, {"score"}));
    EXPECT_EQ(GetReal(F_VariableGlobalGet, {"score"}), kUndefined);
    EXPECT_EQ(GetReal(F_VariableInstanceNamesCount, {-5}), -1);
    EXPECT_TRUE(Names(-5).empty());
}

TEST_F(VariableBuiltinsTest, InstanceVariablesByIdAndName) {
    using namespace event_variable;
    const int32_t a = instances[0]->id, b = instances[1]->id;
    EXPECT_FALSE(GetBool(F_VariableInstanceExists, {a, "hp"}));
    // Existence is kept per instance, while the names table is shared. After hp is set on the
    // first instance the name is known, yet the second one still answers false and undefined.
    EXPECT_EQ(GetReal(F_VariableInstanceGet, {a, "hp"}), kUndefined);
    Invoke(F_VariableInstanceSet, {a, "hp", 30});
    Invoke(F_VariableInstanceSet, {a, "speed_bonus", 2});
    EXPECT_TRUE(GetBool(F_VariableInstanceExists, {a, "hp"}));
    EXPECT_EQ(GetReal(F_VariableInstanceGet, {a, "hp"}), 30);
    EXPECT_FALSE(GetBool(F_VariableInstanceExists, {b, "hp"}));  // a name of another instance only
    EXPECT_EQ(GetReal(F_VariableInstanceGet, {b, "hp"}), kUndefined);
    // Built-ins first.
    Invoke(F_VariableInstanceSet, {b, "x", 17});
    EXPECT_EQ(instances[1]->x, 17.0f);
    EXPECT_EQ(GetReal(F_VariableInstanceGet, {b, "x"}), 17);
    EXPECT_TRUE(GetBool(F_VariableInstanceExists, {b, "x"}));
    // The assignment to x went through SetX into the instance's field, so no ordinary instance
    // variable of that name was created.
    EXPECT_LT(Variable_FindInstanceId("x"), 0);
    // Unknown ids: false, undefined, nothing written.
    for (int32_t id : {0, -1, -5, kFirstInstanceId + 50}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(GetBool(F_VariableInstanceExists, {id, "hp"}));
        EXPECT_EQ(GetReal(F_VariableInstanceGet, {id, "hp"}), kUndefined);
        Invoke(F_VariableInstanceSet, {id, "ghost", 1});
    }
    // A set that finds no instance must not leave its name behind either, so the instance has to
    // be looked up before the name is added.
    EXPECT_LT(Variable_FindInstanceId("ghost"), 0);
}

TEST_F(VariableBuiltinsTest, DestroyedOrDeactivatedInstancesHaveNoVariablesButStillAnswerReads) {
    using namespace event_variable;
    const int32_t a = instances[0]->id;
    Invoke(F_VariableInstanceSet, {a, "hp", 9});
    for (uint32_t flag : {kInstanceMarkedForDestruction, kInstanceDeactivated}) {
        SCOPED_TRACE(flag);
        instances[0]->instanceFlags |= flag;
        EXPECT_FALSE(GetBool(F_VariableInstanceExists, {a, "hp"}));
        EXPECT_EQ(GetReal(F_VariableInstanceGet, {a, "hp"}), 9);
        // Clearing the flag gives the next round a single flag to test. It also lets the last
        // check show that the variable was hidden by the flag and not lost.
        instances[0]->instanceFlags &= ~flag;
    }
    EXPECT_TRUE(GetBool(F_VariableInstanceExists, {a, "hp"}));
}

TEST_F(VariableBuiltinsTest, NamesAndCountsOfInstancesAndOfTheGlobalInstance) {
    using namespace event_variable;
    const int32_t a = instances[0]->id, b = instances[1]->id;
    // An instance to which nothing was assigned gives -1 and not 0, the same answer as for an
    // unknown id further down.
    EXPECT_EQ(GetReal(F_VariableInstanceNamesCount, {a}), -1);  // no map yet
    EXPECT_TRUE(Names(a).empty());
    for (const char* name : {"alpha", "beta", "gamma"}) Invoke(F_VariableInstanceSet, {a, name, 1});
    EXPECT_EQ(GetReal(F_VariableInstanceNamesCount, {a}), 3);
    std::vector<std::string> names = Names(a);
    // Sorted before comparing, so the test does not depend on the order in which the names are
    // stored.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(GetReal(F_VariableInstanceNamesCount, {b}), -1);
    EXPECT_EQ(GetReal(F_VariableInstanceNamesCount, {kFirstInstanceId + 50}), -1);
    EXPECT_TRUE(Names(kFirstInstanceId + 50).empty());

    for (const char* name : {"score", "level"}) Invoke(F_VariableGlobalSet, {name, 2});
    EXPECT_EQ(GetReal(F_VariableInstanceNamesCount, {-5}), 2);
    names = Names(-5);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"level", "score"}));
}

TEST_F(VariableBuiltinsTest, UnderTheNewRuntimeTheGlobalInstancesSlotsCarryInstanceNames) {
    using namespace event_variable;
    Variable_SetNewRuntime(true);
    // Takes the first global name, so the table of global names and the instance's own slots no
    // longer line up. Finding the name of lives by its slot in that table could then give decoy,
    // and the exact list below would catch it.
    Variable_AddGlobalName("decoy");  // global slot 0 must not lend its name
    Invoke(F_VariableGlobalSet, {"lives", 3});
    EXPECT_TRUE(GetBool(F_VariableGlobalExists, {"lives"}));
    EXPECT_EQ(GetReal(F_VariableGlobalGet, {"lives"}), 3);
    EXPECT_EQ(Names(-5), (std::vector<std::string>{"lives"}));
}

// ---------------------------------------------------------------------------
// Game speed

class GameSpeedBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        // The game speed record and the error flag are shared by the whole process. The record is
        // copied here, and TearDown assigns it back whole through the reference that GameSpeed_Get
        // returns.
        saved_ = GameSpeed_Get();
        Error_ResetState();
        shown_ = g_ErrorsShown;
        g_ErrorsShown = false;
    }
    void TearDown() override {
        GameSpeed_Get() = saved_;
        Error_ResetState();
        g_ErrorsShown = shown_;
        g_ExitCode = 0;
        PendingRoom = kPendingRoomNone;
    }
    static double Speed(int type) { return Real(event_variable::F_GameGetSpeed, {type}); }

    runnertest::ConsoleCapture console_;

private:
    GameSpeed saved_;
    bool shown_ = true;
};

TEST_F(GameSpeedBuiltinsTest, SetAndGetInBothUnits) {
    struct Case {
        double value;
        int type;
        double fps;
        double period;
    };
    // The two units are reciprocal: 16666 microseconds per frame give 1000000 / 16666 = 60.0024
    // frames per second. The order matters, because the last row, with the unknown type 7, expects
    // the values the row before it has left.
    const Case cases[] = {
        {60, 0, 60, 1000000.0 / 60}, {16666, 1, 1000000.0 / 16666, 16666}, {30, 0, 30, 1000000.0 / 30},
        {1000000, 1, 1, 1000000},    {25, 7, 1, 1000000},  // an unknown type changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Invoke(event_variable::F_GameSetSpeed, {c.value, c.type});
        EXPECT_DOUBLE_EQ(Speed(0), c.fps);
        EXPECT_DOUBLE_EQ(Speed(1), c.period);
        // Reading is more lenient than writing: type 5 is answered with the period, while setting
        // with an unknown type is ignored.
        EXPECT_DOUBLE_EQ(Speed(5), c.period);
    }
    Invoke(event_variable::F_GameSetSpeed, {60, 0});
    EXPECT_NEAR(Speed(1), 16666.666666, 1e-5);
    Invoke(event_variable::F_GameSetSpeed, {16666, 1});
    EXPECT_NEAR(Speed(0), 60.0024, 1e-4);
}

TEST_F(GameSpeedBuiltinsTest, ZeroMeasuresWhateverTheTypeAndANegativeValueIsRefused) {
    Invoke(event_variable::F_GameSetSpeed, {60, 0});
    Invoke(event_variable::F_GameSetSpeed, {-1, 0});
    // The earlier 60 is still in force, so the negative value was refused before anything was
    // stored.
    EXPECT_EQ(Speed(0), 60);
    EXPECT_NE(console_.output.text.find("game_set_speed() - game time can't run backwards"), std::string::npos);
    EXPECT_EQ(PendingRoom, kPendingRoomNone) << "the game goes on";
    for (int type : {0, 1, 9}) {
        // Sets a real rate in each round, so that the zero has something to remove. Type 9 belongs
        // in the list because zero takes effect even with a type that is otherwise ignored.
        Invoke(event_variable::F_GameSetSpeed, {60, 0});
        Invoke(event_variable::F_GameSetSpeed, {0, type});
        // No rate is set: the record measures (30 before any frame, then the
        // last frame's rate), and a script reads 0 in either unit.
        EXPECT_EQ(GameSpeed_Get().GetFPS(), 30);
        EXPECT_EQ(Speed(0), 0);
        EXPECT_EQ(Speed(1), 0);
        GameSpeed_Get().Update();
        GameSpeed_Get().Update();
        // The rate now comes from the time that really passed between updates, so the test can ask
        // for no more than a positive number. The script's view must stay 0 all the same.
        EXPECT_GT(GameSpeed_Get().GetFPS(), 0);
        EXPECT_EQ(Speed(0), 0);
        EXPECT_EQ(Speed(1), 0);
    }
}

// ---------------------------------------------------------------------------
// Extension options

class ExtensionOptionBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Error_ResetState();
        shown_ = g_ErrorsShown;
        g_ErrorsShown = false;
    }
    void TearDown() override {
        Error_ResetState();
        g_ErrorsShown = shown_;
        g_ExitCode = 0;
    }
    runnertest::ConsoleCapture console_;

private:
    bool shown_ = true;
};

TEST_F(ExtensionOptionBuiltinsTest, WithoutAnOptionsFileEveryExtensionIsUnknown) {
    // No game is loaded: there is no options ini in force.
    ScriptValue r = CallRoutine(event_variable::F_ExtensionGetString, {"MyExt", "key"});
    // An unknown extension is no fatal error: the routine writes its message and returns
    // undefined, and both are checked.
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
    r.Free();
    EXPECT_NE(console_.output.text.find(
                  "extension_get_string() - Extension not found, extension name not listed with options"),
              std::string::npos);
}

TEST_F(ExtensionOptionBuiltinsTest, ArgumentCountOtherThanTwoIsReported) {
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        // Emptied for each count, as otherwise the message from the first round would satisfy the
        // search in the later ones.
        console_.output.text.clear();
        std::vector<Arg> args;
        for (int i = 0; i < count; ++i) args.emplace_back("a");
        ScriptValue r = CallRoutine(event_variable::F_ExtensionGetString, args);
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
        r.Free();
        EXPECT_NE(console_.output.text.find("extension_get_string() - should be passed two parameters"),
                  std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// Debug channel

class DebugChannelBuiltinsTest : public ::testing::Test {
protected:
    // The message and debug_event routines work on process-wide switches. Each is saved here and
    // restored in TearDown, so a test may leave them in any state.
    void SetUp() override {
        MemoryManager::Init();
        // The setter returns the console it replaces. TearDown has to put that one back, because
        // the new one is a member and dies with the fixture.
        previousOutput_ = Console_SetOutput(&pieces);
        flags_ = DebugFlags;
        vmTrace_ = Runner_Settings().vmTrace;
        badRefs_ = g_VMBadRefsIgnore;
        gcRequested_ = GC_WorkerRequested();
        systemOutput_ = Console_SystemDebugOutput();
        breakOnError_ = g_BreakOnError;
    }
    void TearDown() override {
        Console_SetOutput(previousOutput_);
        DebugFlags = flags_;
        Runner_Settings().vmTrace = vmTrace_;
        g_VMBadRefsIgnore = badRefs_;
        GC_SetWorkerRequested(gcRequested_);
        Console_SetSystemDebugOutput(systemOutput_);
        g_BreakOnError = breakOnError_;
    }
    // Calls the routine directly, as it takes a finished ScriptValue of any kind and not an Arg.
    // The result starts out as undefined, so the check shows that the routine stores nothing else
    // in it. The caller still frees its own value.
    static void Message(const ScriptValue& value) {
        ScriptValue result;
        result.InitUnset();
        result.SetUndefined();
        ScriptValue arg = value;
        event_variable::F_ShowDebugMessage(result, nullptr, nullptr, 1, &arg);
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindUndefined));
    }

    PieceConsole pieces;

private:
    tagIConsole* previousOutput_ = nullptr;
    uint32_t flags_ = 0;
    bool vmTrace_ = false, badRefs_ = false, gcRequested_ = true, systemOutput_ = false, breakOnError_ = false;
};

TEST_F(DebugChannelBuiltinsTest, LongMessagesGoOutInPiecesOf1023AndTheRestWithALineEnd) {
    struct Case {
        size_t length;
        std::vector<size_t> pieces;  // lengths of the pieces, the last with its line end
    };
    // While more than 1024 characters are left, 1023 go out as one piece; the rest follows with a
    // line end. So 1024 goes out whole as 1025, 1025 splits into 1023 and 2 + 1 = 3, and 2500
    // gives 1023, 1023 and 454 + 1 = 455. An empty message is still one line end.
    const Case cases[] = {
        {0, {1}}, {10, {11}}, {1024, {1025}}, {1025, {1023, 3}}, {2047, {1023, 1025}}, {2500, {1023, 1023, 455}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        pieces.pieces.clear();
        std::string text;
        // As 1023 is no multiple of 26, the second piece starts at the letter j and not at a. A
        // piece that wrongly started again from the beginning would show in the joined text even
        // if its length were right.
        for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        ScriptValue v;
        v.InitUnset();
        v.SetNewString(text.c_str());
        Message(v);
        v.Free();
        ASSERT_EQ(pieces.pieces.size(), c.pieces.size());
        std::string joined;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(pieces.pieces[i].size(), c.pieces[i]) << i;
            joined += pieces.pieces[i];
        }
        EXPECT_EQ(joined, text + "\n");
    }
}

TEST_F(DebugChannelBuiltinsTest, OtherValuesAreWrittenAsTheirText) {
    struct Case {
        double real;
        const char* text;
    };
    // A whole number is written without decimals, a fraction with two, so 1.5 comes out as 1.50.
    for (const Case& c : {Case{3, "3\n"}, Case{1.5, "1.50\n"}, Case{-0.25, "-0.25\n"}}) {
        pieces.pieces.clear();
        ScriptValue v;
        v.InitUnset();
        v.SetReal(c.real);
        Message(v);
        EXPECT_EQ(pieces.pieces, std::vector<std::string>{c.text});
    }
    pieces.pieces.clear();
    ScriptValue u;
    u.InitUnset();
    u.SetUndefined();
    Message(u);
    ScriptValue b;
    b.InitUnset();
    b.SetBool(true);
    Message(b);
    // A bool is written as a number, so true gives 1 and not a word. Each message is one piece,
    // with its line end included.
    EXPECT_EQ(pieces.pieces, (std::vector<std::string>{"undefined\n", "1\n"}));
}

TEST_F(DebugChannelBuiltinsTest, TheOverlaySwitchIsBitTwoOfTheDebugFlags) {
    DebugFlags = kDebugFlagMenu | kDebugFlagAudio;
    Invoke(event_variable::F_ShowDebugOverlay, {1});
    EXPECT_EQ(DebugFlags, kDebugFlagMenu | kDebugFlagAudio | 2u);
    // The second call with 1 shows that the bit is set and not toggled. The menu and audio bits
    // must come through all three calls unchanged.
    Invoke(event_variable::F_ShowDebugOverlay, {1});
    EXPECT_EQ(DebugFlags, kDebugFlagMenu | kDebugFlagAudio | 2u);
    Invoke(event_variable::F_ShowDebugOverlay, {0});
    EXPECT_EQ(DebugFlags, kDebugFlagMenu | kDebugFlagAudio);
}

// The switches debug_event sets, read back.
struct Switches {
    bool vmTrace, badRefs, gc, systemOutput, breakOnError;
    // Compares all the fields, so a command that also changed a switch it does not own fails the
    // test.
    bool operator==(const Switches&) const = default;
};
Switches ReadSwitches() {
    // Filled by position. All the fields are bool, so a swapped pair would still compile; the
    // order has to match the struct.
    return {Runner_Settings().vmTrace, g_VMBadRefsIgnore, GC_WorkerRequested(), Console_SystemDebugOutput(),
            g_BreakOnError};
}
// Puts the switches into a known state before each command, which makes the rows of the table
// independent of each other.
void WriteSwitches(const Switches& s) {
    Runner_Settings().vmTrace = s.vmTrace;
    g_VMBadRefsIgnore = s.badRefs;
    GC_SetWorkerRequested(s.gc);
    Console_SetSystemDebugOutput(s.systemOutput);
    g_BreakOnError = s.breakOnError;
}

TEST_F(DebugChannelBuiltinsTest, DebugEventCommandsByPrefixOfTheirOwnLength) {
    const Switches off{false, false, false, false, false};
    const Switches on{true, true, true, true, true};
    struct Case {
        const char* text;
        Switches from;
        Switches expected;
    };
    // A command matches when the text begins with it, so longer texts pass and shorter ones do
    // not. Rows that switch something off start from all on, so the change is visible. VMTraceOff
    // is not mistaken for VMTraceOn, because the two differ within the nine letters compared.
    const Case cases[] = {
        {"VMTraceOn", off, {true, false, false, false, false}},
        {"VMTraceOnAndMore", off, {true, false, false, false, false}},
        {"VMTrace", off, off},  // shorter than nine letters
        {"VMTraceOff", on, {false, true, true, true, true}},
        {"VMBadRefsIgnore", off, {false, true, false, false, false}},
        {"VMBadRefsCrash", on, {true, false, true, true, true}},
        {"MultithreadGCOn", off, {false, false, true, false, false}},
        {"MultithreadGCOff", on, {true, true, false, true, true}},
        {"MultithreadGCOf", on, {true, true, false, true, true}},  // fifteen letters are enough
        {"OutputDebugOn", off, {false, false, false, true, false}},
        {"OutputDebugOff", on, {true, true, true, false, true}},
        {"BreakOnError", off, {false, false, false, false, true}},
        {"BreakOnErr", off, off},
        {"outputdebugon", off, off},  // case matters
        {"", off, off},
        {"Nonsense", on, on},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteSwitches(c.from);
        Invoke(event_variable::F_DebugEvent, {c.text});
        EXPECT_TRUE(ReadSwitches() == c.expected);
    }
}

TEST_F(DebugChannelBuiltinsTest, DumpMemoryNeedsOnlyItsFirstSixLetters) {
    for (const char* text : {"DumpMemory", "DumpMe", "DumpMeNow", "DumpM"}) {
        SCOPED_TRACE(text);
        // Made anew for each text, so output from an earlier dump can't be taken for this one's.
        runnertest::ConsoleCapture console;
        Invoke(event_variable::F_DebugEvent, {text});
        const bool dumped = console.debug.text.find("Total memory used = ") != std::string::npos;
        // The lengths are 10, 6, 9 and 5, so the first three texts must dump and DumpM must not.
        EXPECT_EQ(dumped, std::string(text).size() >= 6);
    }
}

TEST_F(DebugChannelBuiltinsTest, ResourceCountsListEveryKindInOrder) {
    // Taken before anything is created, as other tests in the same process may have left resources
    // alive. The expected text adds just what this test makes: one list, one map, one instance and
    // two buffers.
    const int32_t listsBefore = DsList_CountLive(), mapsBefore = DsMap_CountLive();
    const int32_t instancesBefore = InstanceHash::Count();
    const int32_t list = DsList_Create();
    const int32_t map = DsMap_Create();
    const int32_t buffersBefore = Buffer_Count();
    const int32_t buffers[2] = {Buffer_Create(4, 0, 1), Buffer_Create(4, 1, 1)};
    CInstance* instance = new CInstance(0.0f, 0.0f, kFirstInstanceId + 7, -1, false);
    // The instance count comes from the hash, so creating the instance without inserting it would
    // not raise the number.
    InstanceHash::Insert(instance->id, instance);
    runnertest::ConsoleCapture console;
    Invoke(event_variable::F_DebugEvent, {"ResourceCountsPlease"});
    // The clean-up comes ahead of the assertions, because a failed ASSERT leaves the test at once
    // and would otherwise leave the deleted or leaked instance and the buffers to later tests.
    InstanceHash::Remove(instance->id);
    delete instance;
    for (int32_t b : buffers) Buffer_Free(b);
    ASSERT_GE(list, 0);
    ASSERT_GE(map, 0);
    // Each count from its owner; kinds without a table in this engine count none.
    const std::string expected =
        "Resource Counts\nDS Lists: " + std::to_string(listsBefore + 1) + "\nDS Maps: " +
        std::to_string(mapsBefore + 1) + "\nDS Queues: " + std::to_string(DsQueue_CountLive()) +
        "\nDS Grids: " + std::to_string(DsGrid_CountLive()) + "\nDS Priority: " +
        std::to_string(DsPriority_CountLive()) + "\nDS Stacks: " + std::to_string(DsStack_CountLive()) +
        "\nMP Grids: 0\nInstances: " + std::to_string(instancesBefore + 1) + "\nSprites: " +
        std::to_string(Sprite_CountUsed()) + "\nSurfaces: " + std::to_string(Surface_Count()) + "\nPaths: " +
        std::to_string(Path_CountUsed()) + "\nBuffers: " + std::to_string(buffersBefore + 2) +
        "\nFonts: " + std::to_string(Font_CountUsed()) +
        "\nRooms: " + std::to_string(Room_CountUsed()) + "\nTimelines: " + std::to_string(TimeLine_CountUsed()) +
        "\nAudio Emitters: " + std::to_string(Audio_EmitterSlotCount()) +
        "\nParticle Systems: 0\nParticle Types: 0\nParticle Emitters: 0\n";
    // Frees the list and the map. It has to wait until the expected text is built, since that
    // still asks for the live counts of the other data structures.
    DataStructures_DestroyAll();
    // Guards the expected text itself: a heading and nineteen kinds make twenty lines, so dropping
    // a kind from it by accident is noticed.
    EXPECT_GE(std::count(expected.begin(), expected.end(), '\n'), 20);
    EXPECT_EQ(console.debug.text, expected);
}

TEST_F(DebugChannelBuiltinsTest, EveryCommandGoesToTheEventStreamFirst) {
    const std::string path = ::testing::TempDir() + "misc_builtins_events.bin";
    ASSERT_TRUE(EventStream_Open(path.c_str(), 0));
    // A text that matches no command is sent first, to show that the stream takes the text before
    // any command is looked up.
    Invoke(event_variable::F_DebugEvent, {"Nonsense"});
    Invoke(event_variable::F_DebugEvent, {"BreakOnError"});
    // The stream is closed before the file is read back, so that both records are complete.
    EventStream_Close();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    // A record is the tag EVNT, the text's length in four bytes with the lowest first, and the
    // text without a terminator: 4 + 4 + 8 = 16 bytes, then 4 + 4 + 12 = 20. The sizes must be
    // given, because a string built from the literal alone would end at its first zero byte.
    const std::string expected = std::string("EVNT\x08\0\0\0Nonsense", 16) + std::string("EVNT\x0c\0\0\0BreakOnError", 20);
    EXPECT_EQ(bytes, expected);
}

}  // namespace event_variable_builtins_test
