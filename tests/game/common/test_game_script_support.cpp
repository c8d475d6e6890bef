// The helpers of the game's compiled scripts, on small writer-made games:
// comparisons and element packing, variables through self, globals and
// selectors, calls by index and through built-in references, the stack-trace
// frame, the delta-time alarms and the pause protocol.
#include "tests/engine/runner/startup/RunnerGame.h"

#include "engine/object/Instance.h"
#include "engine/runner/Events.h"
#include "game/common/ScriptSupport.h"

namespace script_support {

using namespace script;

// ---------------------------------------------------------------------------
// Numbers

TEST(ScriptNumbers, ComparisonsTreatNumbersWithinTheToleranceAsEqual) {
    struct Case {
        double a, b;
        bool eq, gt, lt;
    };
    const Case cases[] = {
        {1.0, 1.0, true, false, false},
        {1.0, 1.000009, true, false, false},
        {1.000009, 1.0, true, false, false},
        {1.0, 1.00002, false, false, true},
        {1.00002, 1.0, false, true, false},
        {-3.0, 2.0, false, false, true},
        {0.0, -0.000005, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Eq(c.a, c.b), c.eq);
        EXPECT_EQ(Ne(c.a, c.b), !c.eq);
        EXPECT_EQ(Gt(c.a, c.b), c.gt);
        EXPECT_EQ(Lt(c.a, c.b), c.lt);
        EXPECT_EQ(Ge(c.a, c.b), !c.lt);
        EXPECT_EQ(Le(c.a, c.b), !c.gt);
    }
    EXPECT_TRUE(Truth(0.6));
    EXPECT_FALSE(Truth(0.5));
    EXPECT_FALSE(Truth(-4.0));
    EXPECT_TRUE(Truth(100001.0));
}

TEST(ScriptNumbers, ElementsPackTheFirstIndexTimes32000) {
    EXPECT_EQ(Element(0, 0), 0);
    EXPECT_EQ(Element(0, 7), 7);
    EXPECT_EQ(Element(3, 5), 96005);
    EXPECT_EQ(Element(2, 31999), 95999);
}

TEST(ScriptNumbers, FrameFactorIsCappedAtThreeWithNoLowerBound) {
    struct Case {
        double micros, factor;
    };
    const Case cases[] = {{16667, 1.00002}, {33333, 1.99998}, {50000, 3.0}, {250000, 3.0}, {0, 0.0}, {8000, 0.48}};
    for (const Case& c : cases) EXPECT_NEAR(FrameFactor(60.0, c.micros), c.factor, 1e-12) << c.micros;
}

// ---------------------------------------------------------------------------
// The game's variables: the names and their positions in the reference table.

enum Var : int32_t {
    kDeltaAlarm,
    kDeltaAlarms,
    kDeltaImageSpeed,
    kPauseStarted,
    kPauseAlarm0,
    kPauseImageSpeed = kPauseAlarm0 + kDeltaAlarmCount,
    kDtr,
    kPaused,
    kMark,
    kGameVarCount,
    kImageSpeed = kGameVarCount,  // built-in
    kX,                           // built-in
    kRefCount
};

std::deque<std::string> g_names;
VariableRefEntry g_refs[kRefCount];
VariableRefEntry* g_refTable[kRefCount + 1];

void BindVariables() {
    g_names = {"delta_alarm", "delta_alarms", "delta_image_speed", "pause_started"};
    for (int i = 0; i < kDeltaAlarmCount; ++i) g_names.push_back("pause_alarm" + std::to_string(i));
    for (const char* n : {"pause_image_speed", "dtr", "paused", "mark", "image_speed", "x"}) g_names.push_back(n);
    for (int i = 0; i < kRefCount; ++i) {
        g_refs[i] = VariableRefEntry{g_names[size_t(i)].c_str(), i < kGameVarCount ? i : -1};
        g_refTable[i] = &g_refs[i];
    }
    g_refTable[kRefCount] = nullptr;
    rungame::g_variableRefs = g_refTable;
    rungame::g_linkVariableCount = kGameVarCount;
}

int32_t Id(int v) { return g_refs[v].slot; }

DeltaIds Ids() {
    DeltaIds ids;
    ids.deltaAlarm = Id(kDeltaAlarm);
    ids.deltaAlarms = Id(kDeltaAlarms);
    ids.deltaImageSpeed = Id(kDeltaImageSpeed);
    ids.pauseStarted = Id(kPauseStarted);
    for (int i = 0; i < kDeltaAlarmCount; ++i) ids.pauseAlarm[i] = Id(kPauseAlarm0 + i);
    ids.pauseImageSpeed = Id(kPauseImageSpeed);
    ids.imageSpeed = Id(kImageSpeed);
    ids.dtr = Id(kDtr);
    ids.paused = Id(kPaused);
    return ids;
}

// What the running game saw.
struct Seen {
    int step = 0;
    int alarmStep[kDeltaAlarmCount] = {};
    int alarmRuns[kDeltaAlarmCount] = {};
    std::vector<double> imageSpeeds;  // image_speed at each Step (set by the previous End Step)
    std::vector<double> alarm0;       // delta_alarm[0] at each Step
};
Seen g_seen;

// Per-test set-up of the child's Create and Step.
double g_dtr = 1.0;
double g_deltaImageSpeed = 0.0;
double g_firstAlarm[kDeltaAlarmCount] = {};
int g_alarmsCounted = 0;
int g_pauseFrom = 0, g_pauseTo = 0;  // steps [from, to) are paused
int g_endAt = 10;

void ResetScenario() {
    g_seen = Seen{};
    g_dtr = 1.0;
    g_deltaImageSpeed = 0.0;
    for (double& a : g_firstAlarm) a = 0.0;
    g_alarmsCounted = 0;
    g_pauseFrom = g_pauseTo = 0;
    g_endAt = 10;
}

void DeltaCreate(CInstance* self, CInstance*) { Delta_Create(self, Ids()); }
void DeltaEndStep(CInstance* self, CInstance*) { Delta_EndStep(self, Ids()); }

void ChildCreate(CInstance* self, CInstance* other) {
    Event_InheritedDirect(self, other);
    WriteGlobalReal(Id(kDtr), g_dtr);
    WriteGlobalReal(Id(kPaused), 0.0);
    WriteReal(self, Id(kPauseStarted), 0.0);
    WriteReal(self, Id(kDeltaAlarms), g_alarmsCounted);
    WriteReal(self, Id(kDeltaImageSpeed), g_deltaImageSpeed);
    for (int i = 0; i < kDeltaAlarmCount; ++i)
        if (g_firstAlarm[i] != 0.0) WriteReal(self, Id(kDeltaAlarm), g_firstAlarm[i], i);
}

void ChildStep(CInstance* self, CInstance*) {
    ++g_seen.step;
    const bool pause = g_seen.step >= g_pauseFrom && g_seen.step < g_pauseTo;
    WriteGlobalReal(Id(kPaused), pause ? 1.0 : 0.0);
    Pause_Step(self, Ids());
    g_seen.imageSpeeds.push_back(ReadReal(self, Id(kImageSpeed)));
    g_seen.alarm0.push_back(ReadReal(self, Id(kDeltaAlarm), 0));
    if (g_seen.step >= g_endAt) rungame::EndGame(0);
}

template <int N>
void ChildAlarm(CInstance*, CInstance*) {
    ++g_seen.alarmRuns[N];
    g_seen.alarmStep[N] = g_seen.step;
}

class ScriptSupportGame : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        ResetScenario();
        BindVariables();
    }
    static constexpr int32_t kEventAlarm = 2;
    static constexpr int32_t kEndStep = 2;

    // o_Delta with its Create and End Step, and a child that counts alarms.
    void BuildDeltaGame() {
        AddObject("o_Delta", {{kEventCreate, 0, DeltaCreate}, {kEventStep, kEndStep, DeltaEndStep}});
        ObjectDesc& child = AddObject("o_child", {{kEventCreate, 0, ChildCreate},
                                                  {kEventStep, 0, ChildStep}});
        child.parent = ResourceRef("o_Delta");
        const EventFunction alarms[] = {ChildAlarm<0>, ChildAlarm<1>, ChildAlarm<2>};
        for (int32_t n = 0; n < 3; ++n)
            On(child, kEventAlarm, n, Event("tsl_Object_o_child_Alarm_" + std::to_string(n), alarms[n]));
        Place(AddRoom("r_delta"), "o_child", 0, 0);
    }

    // `targets` instances of o_target (each joins g_targets), an o_empty
    // without instances and, last, the one instance whose Step runs the case.
    void BuildSelectorGame(int32_t targets, const char* actor, EventFunction step);

    // One read in a game of its own, by an actor whose Step runs `step`
    // (the first of a test in the game the fixture started): it printed
    // "got" and the game went on, or, with `error`, the game ended with it.
    void ExpectRead(bool& first, EventFunction step, const char* got, const char* error) {
        if (!first) {
            StartNewGame();
            BindVariables();
        }
        first = false;
        BuildSelectorGame(1, "o_reader", step);
        const int code = RunInChild();
        if (error) {
            EXPECT_EQ(code, 1) << output;
            EXPECT_NE(output.find(error), std::string::npos) << output;
            EXPECT_EQ(output.find("read "), std::string::npos) << output;
        } else {
            EXPECT_EQ(code, 0) << output;
            EXPECT_NE(output.find(std::string(got) + "\n"), std::string::npos) << output;
        }
    }
};

// Entries count down by dtr in the parent's End Step and run their Alarm
// event in the step where they reach 0 or below; entries past delta_alarms
// are not counted.
TEST_F(ScriptSupportGame, DeltaAlarmsRunTheirAlarmWhenTheyReachZero) {
    g_alarmsCounted = 2;
    g_firstAlarm[0] = 3.0;  // 2, 1, 0: runs in step 3
    g_firstAlarm[1] = 1.5;  // 0.5, -0.5: runs in step 2
    g_firstAlarm[2] = 1.0;  // not counted
    g_endAt = 6;
    BuildDeltaGame();
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_seen.alarmRuns[0], 1);
    EXPECT_EQ(g_seen.alarmStep[0], 3);
    EXPECT_EQ(g_seen.alarmRuns[1], 1);
    EXPECT_EQ(g_seen.alarmStep[1], 2);
    EXPECT_EQ(g_seen.alarmRuns[2], 0);
    // The entry that ran out is left at 0, not below it.
    ASSERT_GE(g_seen.alarm0.size(), 4u);
    EXPECT_EQ(g_seen.alarm0[1], 2.0);
    EXPECT_EQ(g_seen.alarm0[3], 0.0);
}

// The End Step scales the animation speed by dtr, and a fractional dtr counts
// alarms down in fractions.
TEST_F(ScriptSupportGame, EndStepScalesImageSpeedAndAlarmsByDtr) {
    g_dtr = 0.5;
    g_deltaImageSpeed = 0.4;
    g_alarmsCounted = 1;
    g_firstAlarm[0] = 2.0;  // four steps at 0.5
    g_endAt = 6;
    BuildDeltaGame();
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_seen.imageSpeeds.size(), 2u);
    EXPECT_NEAR(g_seen.imageSpeeds[1], 0.2, 1e-6);
    EXPECT_EQ(g_seen.alarmStep[0], 4);
}

// While paused the entries are held at -1 and the animation speed at 0; the
// first unpaused step puts back what the first paused step saved, and the
// alarm goes on from there.
TEST_F(ScriptSupportGame, ThePauseFreezesAlarmsAndAnimationUntilItEnds) {
    g_alarmsCounted = 1;
    g_firstAlarm[0] = 4.0;
    g_deltaImageSpeed = 1.0;
    g_pauseFrom = 2;
    g_pauseTo = 5;  // steps 2, 3, 4 paused
    g_endAt = 9;
    BuildDeltaGame();
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_seen.alarm0.size(), 8u);
    EXPECT_EQ(g_seen.alarm0[0], 4.0);  // step 1, before its End Step
    for (int s = 2; s <= 4; ++s) EXPECT_EQ(g_seen.alarm0[size_t(s - 1)], -1.0) << "step " << s;
    EXPECT_EQ(g_seen.alarm0[4], 3.0);  // step 5: restored
    EXPECT_NEAR(g_seen.imageSpeeds[3], 0.0, 1e-9);  // End Step of a paused step
    EXPECT_NEAR(g_seen.imageSpeeds[5], 1.0, 1e-9);  // after the first unpaused End Step
    EXPECT_EQ(g_seen.alarmRuns[0], 1);
    EXPECT_EQ(g_seen.alarmStep[0], 7);  // 3 left at step 5: 2, 1, 0
}

// ---------------------------------------------------------------------------
// Variables through selectors

struct SelectorSeen {
    double firstMark = -1, secondMark = -1, readOfObject = -1, otherMark = -1;
    double firstX = -1, secondX = -1, global = -1;
    double globalElement = -1, globalRow0 = -1, firstElement = -1, secondElement = -1;
    bool ran = false;
};
SelectorSeen g_sel;
int32_t g_targetObject = -1, g_emptyObject = -1, g_otherObject = -1;
std::vector<CInstance*> g_targets;

void TargetCreate(CInstance* self, CInstance*) { g_targets.push_back(self); }

void WriterStep(CInstance* self, CInstance*) {
    if (g_sel.ran) return;
    g_sel.ran = true;
    WriteRealTo(g_targetObject, Id(kMark), 7.0);
    WriteRealTo(g_targetObject, Id(kX), 50.0);
    // Nothing to write and no error: an object without instances, an instance
    // id that names none, a built-in through an object without instances.
    WriteRealTo(g_emptyObject, Id(kMark), 9.0);
    WriteRealTo(g_emptyObject, Id(kX), 9.0);
    WriteRealTo(9999999, Id(kMark), 9.0);
    WriteRealTo(9999999, Id(kX), 9.0);
    // One instance by its id.
    WriteRealTo(g_targets.at(1)->id, Id(kMark), 8.0);
    WriteReal(self, Id(kMark), 3.0);
    WriteGlobalReal(Id(kMark), 11.0);
    g_sel.firstMark = ReadReal(g_targets.at(0), Id(kMark));
    g_sel.secondMark = ReadReal(g_targets.at(1), Id(kMark));
    g_sel.firstX = ReadReal(g_targets.at(0), Id(kX));
    g_sel.secondX = ReadReal(g_targets.at(1), Id(kX));
    g_sel.readOfObject = ReadRealOf(g_targetObject, Id(kMark));
    g_sel.otherMark = ReadRealOf(self->id, Id(kMark));
    g_sel.global = GlobalReal(Id(kMark));
    // Elements: a two-index global element and an element written through
    // an object index on each of its instances.
    WriteGlobalReal(Id(kPaused), 4.0, Element(1, 2));
    WriteGlobalReal(Id(kPaused), 5.0, Element(0, 5));
    WriteRealTo(g_targetObject, Id(kDeltaAlarm), 6.0, 2);
    g_sel.globalElement = GlobalReal(Id(kPaused), Element(1, 2));
    g_sel.globalRow0 = GlobalReal(Id(kPaused), Element(0, 5));
    g_sel.firstElement = ReadReal(g_targets.at(0), Id(kDeltaAlarm), 2);
    g_sel.secondElement = ReadReal(g_targets.at(1), Id(kDeltaAlarm), 2);
    rungame::EndGame(0);
}

void ScriptSupportGame::BuildSelectorGame(int32_t targets, const char* actor, EventFunction step) {
    g_targets.clear();
    AddObject("o_target", {{kEventCreate, 0, TargetCreate}});
    AddObject("o_empty");
    AddObject(actor, {{kEventStep, 0, step}});
    g_targetObject = IndexOf(resources.objects, "o_target");
    g_emptyObject = IndexOf(resources.objects, "o_empty");
    RoomDesc& room = AddRoom("r_selectors");
    for (int32_t k = 1; k <= targets; ++k) Place(room, "o_target", k, k);
    Place(room, actor, targets + 1, targets + 1);
}

TEST_F(ScriptSupportGame, WritesThroughAnObjectReachEveryInstanceAndReadsTakeTheFirst) {
    g_sel = SelectorSeen{};
    BuildSelectorGame(2, "o_writer", WriterStep);
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_TRUE(g_sel.ran);
    EXPECT_EQ(g_sel.firstMark, 7.0);
    EXPECT_EQ(g_sel.secondMark, 8.0);
    EXPECT_EQ(g_sel.firstX, 50.0);
    EXPECT_EQ(g_sel.secondX, 50.0);
    EXPECT_EQ(g_sel.readOfObject, 7.0);
    EXPECT_EQ(g_sel.otherMark, 3.0);
    EXPECT_EQ(g_sel.global, 11.0);
    EXPECT_EQ(g_sel.globalElement, 4.0);
    EXPECT_EQ(g_sel.globalRow0, 5.0);
    EXPECT_EQ(g_sel.firstElement, 6.0);
    EXPECT_EQ(g_sel.secondElement, 6.0);
}

struct WithSeen {
    int visits = 0, emptyVisits = 0;
    bool otherWasWriter = true, restored = false;
    double firstMark = 0, secondMark = 0;
};
WithSeen g_with;

void WithStep(CInstance* self, CInstance* other) {
    CInstance* const outerSelf = self;
    CInstance* const outerOther = other;
    With(self, other, g_targetObject, [&] {
        ++g_with.visits;
        g_with.otherWasWriter = g_with.otherWasWriter && other == outerSelf;
        WriteReal(self, Id(kMark), ReadReal(self, Id(kMark)) + 10.0);
    });
    With(self, other, g_emptyObject, [&] { ++g_with.emptyVisits; });
    With(self, other, g_targets.at(1)->id, [&] { WriteReal(self, Id(kMark), ReadReal(self, Id(kMark)) + 1.0); });
    g_with.restored = self == outerSelf && other == outerOther;
    g_with.firstMark = ReadReal(g_targets.at(0), Id(kMark));
    g_with.secondMark = ReadReal(g_targets.at(1), Id(kMark));
    rungame::EndGame(0);
}

// A with block visits each instance of the object once as self, with the
// outer self as other, and puts both back afterwards.
TEST_F(ScriptSupportGame, WithVisitsEveryInstanceOfTheSelector) {
    g_with = WithSeen{};
    BuildSelectorGame(2, "o_with", WithStep);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_with.visits, 2);
    EXPECT_EQ(g_with.emptyVisits, 0);
    EXPECT_TRUE(g_with.otherWasWriter);
    EXPECT_TRUE(g_with.restored);
    EXPECT_EQ(g_with.firstMark, 10.0);
    EXPECT_EQ(g_with.secondMark, 11.0);
}

// A read through a selector, as the scripts' reads of another instance go:
// one case a game, each read ends the game after it, so a read that raises
// nothing exits 0 and prints what it read.
enum class SelectorRead {
    kObjectWithoutInstances,   // mark of o_empty
    kIdWithoutInstance,        // mark of an id no instance has
    kElementPastTheEnd,        // delta_alarm[5] of a target, 3 long
    kElementBelowZero,         // delta_alarm[-1]
    kValueOfNoInstance,        // mark of o_empty into a value
    kElementOfNoArray,         // mark[0] of a target, which holds a number
    kBuiltinOfNoInstance,      // x of o_empty
    kBuiltinOfNoId,            // x of an id no instance has
    kElementInside,            // delta_alarm[2] of the first target
};
SelectorRead g_read = SelectorRead::kObjectWithoutInstances;

void SelectorReadStep(CInstance* self, CInstance*) {
    WriteRealTo(g_targetObject, Id(kMark), 7.0);
    WriteRealTo(g_targetObject, Id(kDeltaAlarm), 6.0, 2);
    const int32_t nobody = 9999999;
    double got = -1;
    switch (g_read) {
        case SelectorRead::kObjectWithoutInstances: got = ReadRealOf(g_emptyObject, Id(kMark)); break;
        case SelectorRead::kIdWithoutInstance: got = ReadRealOf(nobody, Id(kMark)); break;
        case SelectorRead::kElementPastTheEnd: got = ReadRealOf(g_targetObject, Id(kDeltaAlarm), 5); break;
        case SelectorRead::kElementBelowZero: got = ReadRealOf(g_targetObject, Id(kDeltaAlarm), -1); break;
        case SelectorRead::kValueOfNoInstance: {
            Value v(4.0);
            const bool read = ReadOf(g_emptyObject, Id(kMark), *v);
            got = read ? 1 : v->Kind() == kKindUnset ? 0 : 2;
            break;
        }
        case SelectorRead::kElementOfNoArray: got = ReadRealOf(g_targetObject, Id(kMark), 0); break;
        case SelectorRead::kBuiltinOfNoInstance: got = ReadRealOf(g_emptyObject, Id(kX)); break;
        case SelectorRead::kBuiltinOfNoId: got = ReadRealOf(nobody, Id(kX)); break;
        case SelectorRead::kElementInside: got = ReadRealOf(g_targetObject, Id(kDeltaAlarm), 2); break;
    }
    std::printf("read %g\n", got);
    rungame::EndGame(0);
}

// A game variable of another instance reads what the first instance that
// answers holds, an element outside its array as 0, and when none answers
// nothing, all without an error; an element of a number is the read's
// error, and so is a built-in of another instance that no instance answers.
TEST_F(ScriptSupportGame, AReadOfAnotherInstanceRaisesOnlyForNoArrayAndForABuiltinNoneAnswers) {
    struct Case {
        SelectorRead read;
        const char* name;
        const char* got;    // what the game printed, when it went on
        const char* error;  // else the runtime's error
    };
    const Case cases[] = {
        {SelectorRead::kObjectWithoutInstances, "an object without instances", "read 0", nullptr},
        {SelectorRead::kIdWithoutInstance, "an id no instance has", "read 0", nullptr},
        {SelectorRead::kElementPastTheEnd, "an element past the end", "read 0", nullptr},
        {SelectorRead::kElementBelowZero, "an element below 0", "read 0", nullptr},
        {SelectorRead::kValueOfNoInstance, "a value no instance answers, left unset", "read 0", nullptr},
        {SelectorRead::kElementInside, "an element inside", "read 6", nullptr},
        {SelectorRead::kElementOfNoArray, "an element of a number", nullptr,
         "trying to index a variable which is not an array"},
        {SelectorRead::kBuiltinOfNoInstance, "a built-in of an object without instances", nullptr,
         "Unable to find any instance for object index '1' name 'o_empty'"},  // o_empty is object 1
        {SelectorRead::kBuiltinOfNoId, "a built-in of an id no instance has", nullptr, "Variable Get 9999999"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_read = c.read;
        ExpectRead(first, SelectorReadStep, c.got, c.error);
    }
}

// The reads of the function's own instance and of the globals, each in a
// run of its own: what the actor printed, or the runtime's error.
enum class OwnRead {
    kElementInside,          // own delta_alarm[2] of 3
    kElementPastTheEnd,      // own delta_alarm[5]
    kElementBelowZero,       // own delta_alarm[-1]
    kRowPastTheRows,         // own delta_alarm[3][0]
    kValuePastTheEnd,        // own delta_alarm[5] into a value
    kElementOfNoVariable,    // own pause_started[1], never set
    kElementOfANumber,       // own mark[0], which holds a number
    kGlobalInside,           // global mark[1] of 2
    kGlobalPastTheEnd,       // global mark[2]
    kGlobalValuePastTheEnd,  // global mark[2] into a value
};
OwnRead g_ownRead = OwnRead::kElementInside;

void OwnReadStep(CInstance* self, CInstance*) {
    WriteReal(self, Id(kMark), 7.0);
    WriteReal(self, Id(kDeltaAlarm), 6.0, 2);
    WriteGlobalReal(Id(kMark), 4.0, 1);
    double got = -1;
    Value v;
    switch (g_ownRead) {
        case OwnRead::kElementInside: got = ReadReal(self, Id(kDeltaAlarm), 2); break;
        case OwnRead::kElementPastTheEnd: got = ReadReal(self, Id(kDeltaAlarm), 5); break;
        case OwnRead::kElementBelowZero: got = ReadReal(self, Id(kDeltaAlarm), -1); break;
        case OwnRead::kRowPastTheRows: got = ReadReal(self, Id(kDeltaAlarm), Element(3, 0)); break;
        case OwnRead::kValuePastTheEnd: got = Read(self, Id(kDeltaAlarm), *v, 5) ? 1 : 0; break;
        case OwnRead::kElementOfNoVariable: got = ReadReal(self, Id(kPauseStarted), 1); break;
        case OwnRead::kElementOfANumber: got = ReadReal(self, Id(kMark), 0); break;
        case OwnRead::kGlobalInside: got = GlobalReal(Id(kMark), 1); break;
        case OwnRead::kGlobalPastTheEnd: got = GlobalReal(Id(kMark), 2); break;
        case OwnRead::kGlobalValuePastTheEnd: got = ReadGlobal(Id(kMark), *v, 2) ? 1 : 0; break;
    }
    std::printf("read %g\n", got);
    rungame::EndGame(0);
}

// An element of the instance's own variable or of a global outside its
// array is the runtime's error, worded as the element read words it (the
// second index of a one-dimensional array, the first of a row past the
// rows); one of a variable the instance does not hold reads as 0, as a
// whole read of it does; one of a number is the read's error.
TEST_F(ScriptSupportGame, AnOwnOrGlobalElementOutsideItsArrayIsTheRuntimesError) {
    struct Case {
        OwnRead read;
        const char* name;
        const char* got;    // what the game printed, when it went on
        const char* error;  // else the runtime's error
    };
    const Case cases[] = {
        {OwnRead::kElementInside, "an own element inside", "read 6", nullptr},
        {OwnRead::kElementPastTheEnd, "an own element past the end", nullptr,
         "second index out of bounds request 0,5 maximum size is 1"},
        {OwnRead::kElementBelowZero, "an own element below 0", nullptr,
         "second index out of bounds request 0,-1 maximum size is 1"},
        {OwnRead::kRowPastTheRows, "an own row past the rows", nullptr,
         "first index out of bounds request 3 maximum size is 1"},
        {OwnRead::kValuePastTheEnd, "an own element past the end into a value", nullptr,
         "second index out of bounds request 0,5 maximum size is 1"},
        {OwnRead::kElementOfNoVariable, "an element of a variable never set", "read 0", nullptr},
        {OwnRead::kElementOfANumber, "an element of a number", nullptr,
         "trying to index a variable which is not an array"},
        {OwnRead::kGlobalInside, "a global element inside", "read 4", nullptr},
        {OwnRead::kGlobalPastTheEnd, "a global element past the end", nullptr,
         "second index out of bounds request 0,2 maximum size is 1"},
        {OwnRead::kGlobalValuePastTheEnd, "a global element past the end into a value", nullptr,
         "second index out of bounds request 0,2 maximum size is 1"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ownRead = c.read;
        ExpectRead(first, OwnReadStep, c.got, c.error);
    }
}

// ---------------------------------------------------------------------------
// Calls and the stack-trace frame

struct CallSeen {
    double sum = -1, placeholder = -1, max = -1, length = -1;
    bool headWasFrame = false, restored = false;
    int32_t line = -1;
    std::string caller;
};
CallSeen g_call;
BuiltinRefEntry g_builtins[] = {{"max", -1}, {"string_length", -1}};

ScriptValue* AddScript(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    Frame frame("tsl_Script_add");
    frame.Line(4);
    g_call.headWasFrame = StackTrace_Head() == &frame.Record();
    g_call.line = StackTrace_Head() ? StackTrace_Head()->line : -1;
    g_call.caller = frame.Record().previous && frame.Record().previous->name ? frame.Record().previous->name : "";
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += ScriptValue_ToReal(*args[i]);
    result->SetReal(sum);
    return result;
}

void CallerStep(CInstance* self, CInstance* other) {
    const StackTraceRecord* before = StackTrace_Head();
    {
        Frame frame("tsl_Object_o_caller_Step_0");
        frame.Line(1);
        Value result;
        Value two(2.0);
        Script(self, other, result, 0, two, 3, "4");
        g_call.sum = result.Real();
        g_call.placeholder = ScriptReal(self, other, 1, 5.0);
        g_call.max = BuiltinReal(self, other, g_builtins[0], 2.0, 7.0, 3.0);
        g_call.length = BuiltinReal(self, other, g_builtins[1], "abcd");
    }
    g_call.restored = StackTrace_Head() == before;
    rungame::EndGame(0);
}

TEST_F(ScriptSupportGame, ScriptsByIndexAndBuiltinsByReference) {
    g_call = CallSeen{};
    rungame::BindBuiltinRefs(g_builtins);
    Script("add", AddScript);
    Script("placeholder", nullptr);
    AddObject("o_caller", {{kEventStep, 0, CallerStep}});
    Place(AddRoom("r_call"), "o_caller", 0, 0);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_call.sum, 9.0);
    EXPECT_EQ(g_call.placeholder, 0.0);
    EXPECT_EQ(g_call.max, 7.0);
    EXPECT_EQ(g_call.length, 4.0);
    EXPECT_TRUE(g_call.headWasFrame);
    EXPECT_EQ(g_call.line, 4);
    EXPECT_EQ(g_call.caller, "tsl_Object_o_caller_Step_0");
    EXPECT_TRUE(g_call.restored);
}

}  // namespace script_support
