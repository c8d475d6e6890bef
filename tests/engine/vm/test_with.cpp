// pushenv and popenv one handler at a time: which instances each selector
// runs the body for and in which order, self and other inside and after the
// block, the skip to popenv, the value form, the break form, the errors, and
// the instance arrays that leaving by break, ret or exit frees.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/object/WithIterator.h"
#include "engine/vm/VMHandlers.h"
#include "tests/engine/object/WithObjectTable.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace vmwith {

using namespace vmtest;
using jstest::g_fatal;
using Instances = std::vector<CInstance*>;

using namespace withtable;

// The block the handlers are driven through: pushenv at 0 (to the popenv at
// 8), the body at 4, popenv at 8 (back to 4), the code after it at 12.
constexpr int32_t kBody = 4;
constexpr int32_t kPopEnv = 8;
constexpr int32_t kAfter = 12;
// The low 23 bits are a signed distance in 4-byte words from the instruction itself: 2 words from
// offset 0 reach popenv at 8, and 0x7FFFFF, which is -1, leads from 8 back to the body at 4.
constexpr uint32_t kPushEnvWord = (uint32_t{VMOp_PushEnv} << 24) | 2u;
// Bit 23 lies just above that distance, so the value form keeps the same jump and differs in
// popping a script value where the plain form pops an int32 selector.
constexpr uint32_t kPushEnvValueWord = kPushEnvWord | (1u << 23);
constexpr uint32_t kPopEnvWord = (uint32_t{VMOp_PopEnv} << 24) | 0x7FFFFFu;  // -1 word
constexpr uint32_t kPopEnvBreakWord = (uint32_t{VMOp_PopEnv} << 24) | 0x00F00000u;

class WithTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        world.Install();
        m_withAtStart = VM_WithBlockCount();
    }
    void TearDown() override {
        EXPECT_EQ(VM_WithBlockCount(), m_withAtStart);
        world.Remove();
        VMTest::TearDown();
    }

    CInstance* Make(int32_t object) { return world.Make(object); }

    struct Run {
        Instances selves;  // self in each pass of the body
        Instances others;
        CInstance* selfAfter = nullptr;
        CInstance* otherAfter = nullptr;
        ptrdiff_t depthAfter = -1;
    };
    // Runs pushenv, the body passes and popenv the way the loop would.
    static Run RunBlock(HandlerFrame& f, uint32_t pushWord, int maxPasses = 16) {
        Run run;
        f.frame.currentOffset = 0;
        // pc already points past the instruction when its handler runs, so a handler that leaves
        // it alone falls through to the body and one that skips overwrites it with kPopEnv.
        f.frame.pc = kBody;
        f.Call(DoPushEnv, pushWord);
        // maxPasses ends a popenv that would keep jumping back: after 16 passes pc is still kBody,
        // and the pc check in RunSelector fails.
        for (int pass = 0; pass < maxPasses && !f.frame.aborted; ++pass) {
            // A skipped block arrives at kPopEnv with no pass to note, yet popenv still has to run
            // to take the block's record off the stack.
            if (f.frame.pc == kBody) {
                run.selves.push_back(f.frame.self);
                run.others.push_back(f.frame.other);
            } else if (f.frame.pc != kPopEnv) {
                break;
            }
            f.frame.currentOffset = kPopEnv;
            f.frame.pc = kAfter;
            f.Call(DoPopEnv, kPopEnvWord);
            if (f.frame.pc != kBody) break;
        }
        run.selfAfter = f.frame.self;
        run.otherAfter = f.frame.other;
        run.depthAfter = f.Depth();
        return run;
    }
    static Run RunSelector(int32_t selector, CInstance* self, CInstance* other) {
        HandlerFrame f;
        f.frame.self = self;
        f.frame.other = other;
        f.Push<int32_t>(selector);
        Run run = RunBlock(f, kPushEnvWord);
        EXPECT_EQ(f.frame.pc, kAfter);
        return run;
    }
    bool FatalMentions(const std::string& text) const {
        for (const auto& f : g_fatal)
            if (f.find(text) != std::string::npos) return true;
        return false;
    }

    WithWorld world;
    int32_t m_withAtStart = 0;
};

// Each row runs with self a and other b. Inside the body other is the self from before the block,
// so selector -2 runs for b with other a; afterwards both are back, even when nobody was chosen.
TEST_F(WithTest, SelectorsChooseTheirInstancesInTheirOrder) {
    CInstance* a = Make(kLoner);
    CInstance* b = Make(kLoner);
    CInstance* p1 = Make(kParent);
    CInstance* c1 = Make(kChild);
    CInstance* p2 = Make(kParent);
    CInstance* gone = Make(kChild);
    gone->instanceFlags |= kInstanceMarkedForDestruction;
    CInstance* off = Make(kChild);
    off->instanceFlags |= kInstanceDeactivated;

    struct Row {
        const char* what;
        int32_t selector;
        Instances selves;
        Instances others;
    };
    // Order depends on how many match: the two loners run as listed, while the three under
    // kParent, which takes in the child c1, run last to first, as do the five under -3.
    const Row rows[] = {
        {"self", -1, {a}, {a}},
        {"self -6", -6, {a}, {a}},
        {"other", -2, {b}, {a}},
        {"noone", -4, {}, {}},
        {"unknown negative", -9, {}, {}},
        {"instance id", c1->id, {c1}, {a}},
        {"destroyed instance", gone->id, {}, {}},
        {"deactivated instance", off->id, {}, {}},
        {"missing instance", 100999, {}, {}},
        {"one instance", kChild, {c1}, {a}},
        {"two instances in list order", kLoner, {a, b}, {a, a}},
        {"three from the last", kParent, {p2, c1, p1}, {a, a, a}},
        {"object without instances", kEmpty, {}, {}},
        {"object without definition", 77, {}, {}},
        {"all from the last", -3, {p2, c1, p1, b, a}, {a, a, a, a, a}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Run run = RunSelector(row.selector, a, b);
        EXPECT_EQ(run.selves, row.selves);
        EXPECT_EQ(run.others, row.others);
        EXPECT_EQ(run.selfAfter, a);
        EXPECT_EQ(run.otherAfter, b);
        EXPECT_EQ(run.depthAfter, 0);
    }
    EXPECT_TRUE(g_fatal.empty());
}

// The counterpart of the five-instance row above: with one or two matches -3 keeps list order. It
// searches the current room, so clearing CurrentRoom leaves it nobody.
TEST_F(WithTest, AllWithOneOrTwoInstancesRunsInListOrder) {
    CInstance* a = Make(kLoner);
    EXPECT_EQ(RunSelector(-3, nullptr, nullptr).selves, Instances{a});
    CInstance* b = Make(kLoner);
    EXPECT_EQ(RunSelector(-3, nullptr, nullptr).selves, (Instances{a, b}));
    CurrentRoom = nullptr;
    EXPECT_TRUE(RunSelector(-3, nullptr, nullptr).selves.empty());
}

TEST_F(WithTest, PendingListsJoinOnceEach) {
    CInstance* p = Make(kParent);
    CInstance* changed = Make(kLoner);
    // changed can be reached through ChangedObjectList alone, p through both that and the parent's
    // list. The object's own list comes first, and two matches run in list order: p, changed.
    changed->objectIndex = kParent;  // changed object this step, not on the parent's list
    ChangedObjectList.Add(p);        // already chosen: not twice
    ChangedObjectList.Add(changed);
    const Run run = RunSelector(kParent, nullptr, nullptr);
    EXPECT_EQ(run.selves, (Instances{p, changed}));
}

TEST_F(WithTest, GlobalAndLocalSelectorsAreErrors) {
    for (auto [selector, text] : {std::pair{-5, "Cannot use global in with statement"},
                                  std::pair{-7, "Cannot use local in with statement"}}) {
        g_fatal.clear();
        HandlerFrame f;
        f.Push<int32_t>(selector);
        f.frame.currentOffset = 0;
        f.Call(DoPushEnv, kPushEnvWord);
        EXPECT_TRUE(FatalMentions(text));
        EXPECT_EQ(f.Depth(), 0);  // the selector is popped
    }
}

TEST_F(WithTest, ValueFormRunsForTheObjectOnce) {
    CInstance* self = Make(kLoner);
    ZNObjectBase* object = jstest::NewObject();
    HandlerFrame f;
    f.frame.self = self;
    // The object is not one of the world's instances: it comes as a script value, and its own
    // pointer becomes self for the single pass, hence the cast in the expected list.
    f.PushValue(jstest::Obj(object));
    const Run run = RunBlock(f, kPushEnvValueWord);
    EXPECT_EQ(run.selves, Instances{reinterpret_cast<CInstance*>(object)});
    EXPECT_EQ(run.others, Instances{self});
    EXPECT_EQ(run.selfAfter, self);
    EXPECT_EQ(run.depthAfter, 0);

    HandlerFrame g;
    g.PushValue(jstest::Num(3));
    g.frame.currentOffset = 0;
    g.Call(DoPushEnv, kPushEnvValueWord);
    EXPECT_TRUE(FatalMentions("FOo"));
    EXPECT_EQ(g.Depth(), 0);
}

TEST_F(WithTest, BreakFormDropsEveryRecordForm) {
    CInstance* a = Make(kLoner);
    CInstance* b = Make(kLoner);
    Make(kParent);
    Make(kParent);
    Make(kParent);
    // The selectors match one, two and three instances, to cover the different forms of record
    // that pushenv leaves on the stack.
    for (int32_t selector : {-1, kLoner, kParent}) {
        SCOPED_TRACE(selector);
        HandlerFrame f;
        f.frame.self = a;
        f.frame.other = b;
        // A marker under the selector: getting 12345 back at the end shows that the break form
        // removed the whole record and nothing beneath it.
        f.Push<int32_t>(12345);
        f.Push<int32_t>(selector);
        f.frame.currentOffset = 0;
        f.frame.pc = kBody;
        f.Call(DoPushEnv, kPushEnvWord);
        ASSERT_EQ(f.frame.pc, kBody);
        EXPECT_NE(f.frame.other, b);
        f.frame.currentOffset = kAfter;
        // The break popenv stands at 12, so pc is 16 when it runs and must stay 16: instances
        // still waiting in the record do not send it back to the body.
        f.frame.pc = kAfter + 4;
        f.Call(DoPopEnv, kPopEnvBreakWord);
        EXPECT_EQ(f.frame.pc, kAfter + 4);
        EXPECT_EQ(f.frame.self, a);
        EXPECT_EQ(f.frame.other, b);
        EXPECT_EQ(f.Pop<int32_t>(), 12345);
        EXPECT_EQ(VM_WithBlockCount(), m_withAtStart);
    }
}

TEST_F(WithTest, PopEnvWithoutARecordIsAnError) {
    HandlerFrame f;
    f.Push<int32_t>(0);
    f.Call(DoPopEnv, kPopEnvWord);
    EXPECT_TRUE(FatalMentions("DoPopEnv :: no with block"));
    HandlerFrame g;
    g.frame.currentOffset = 0;
    g.Call(DoPushEnv, kPushEnvWord);
    EXPECT_TRUE(FatalMentions("DoPushEnv :1:"));
}

// Leaving inside the body bypasses popenv, so ret and exit must themselves free the array,
// although the value 8 lies above the record on the stack.
TEST_F(WithTest, RetAndExitFreeTheArraysOfTheCodeTheyLeave) {
    Make(kParent);
    Make(kParent);
    Make(kParent);
    for (VMHandler leave : {DoRet, DoExit}) {
        HandlerFrame f;
        f.Push<int32_t>(kParent);
        f.frame.currentOffset = 0;
        f.Call(DoPushEnv, kPushEnvWord);
        ASSERT_EQ(VM_WithBlockCount(), m_withAtStart + 1);
        f.PushValue(jstest::Num(8));
        f.Call(leave, VM_MakeWord(leave == DoRet ? VMOp_Ret : VMOp_Exit, VMDataType_Variable, 0, 0));
        EXPECT_EQ(VM_WithBlockCount(), m_withAtStart);
        EXPECT_EQ(f.frame.pc, f.frame.codeSize);
    }
}

// ---------------------------------------------------------------------------
// Whole blocks through the loop

Instances g_bodySelves;
Instances g_bodyOthers;
// Assembled code calls this as builtin 0 to note who self and other are at that moment. The lists
// are globals because a plain function cannot carry a fixture pointer.
void NoteSelf(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue*) {
    g_bodySelves.push_back(self);
    g_bodyOthers.push_back(other);
    result.SetReal(0);
}

class WithBlockTest : public WithTest {
protected:
    void SetUp() override {
        WithTest::SetUp();
        m_savedTable = g_BuiltinTable;
        // The table is emptied first so that note_self gets index 0, the number used in call.i
        // 0(0).
        g_BuiltinTable = {nullptr, 0, 0};
        Function_Add("note_self", NoteSelf, 0);
        g_bodySelves.clear();
        g_bodyOthers.clear();
    }
    void TearDown() override {
        // The test's table has to be freed while it is still the current one; restoring first
        // would free the saved table instead.
        Function_FreeTable();
        g_BuiltinTable = m_savedTable;
        WithTest::TearDown();
    }
    BuiltinTable m_savedTable{};
};

TEST_F(WithBlockTest, BodyRunsForEachInstanceAndSelfComesBack) {
    CInstance* self = Make(kLoner);
    CInstance* other = Make(kLoner);
    CInstance* p1 = Make(kParent);
    CInstance* c1 = Make(kChild);
    CInstance* p2 = Make(kParent);
    struct Row {
        int32_t selector;
        Instances selves;
    };
    const Row rows[] = {
        {kParent, {p2, c1, p1}},
        {kLoner, {self, other}},
        {kChild, {c1}},
        {kEmpty, {}},
        {-2, {other}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selector);
        g_bodySelves.clear();
        // One more call of note_self follows the block, so the list ends with whoever self is by
        // then: kParent gives p2, c1, p1, self and kEmpty gives self alone.
        auto code = Assemble("push.i.e " + std::to_string(row.selector) +
                             "\n"
                             "pushenv end\n"
                             "body: call.i 0(0)\n"
                             "popz.v\n"
                             "end: popenv body\n"
                             "call.i 0(0)\n"
                             "ret.v");
        ASSERT_TRUE(code);
        jstest::Value result;
        // Qualified because WithTest's struct Run hides the function of that name.
        VMTest::Run(*code, result.Raw(), self, other);
        Instances expected = row.selves;
        expected.push_back(self);  // the call after the block
        EXPECT_EQ(g_bodySelves, expected);
        EXPECT_EQ(g_bodyOthers.back(), other);
        EXPECT_TRUE(g_fatal.empty());
    }
}

TEST_F(WithBlockTest, ExitAndBreakOutOfABodyFreeTheArray) {
    CInstance* self = Make(kLoner);
    Make(kParent);
    Make(kParent);
    Make(kParent);
    for (const char* leave : {"exit.i", "popenv break\ncall.i 0(0)\nret.v"}) {
        SCOPED_TRACE(leave);
        g_bodySelves.clear();
        // exit.i ends the code inside the body; the other form drops the record with popenv break
        // and then calls note_self. Neither reaches the popenv at end.
        auto code = Assemble(std::string("push.i.e 0\npushenv end\nbody: ") + leave +
                             "\nend: popenv body\npush.d 1\nret.d");
        ASSERT_TRUE(code);
        jstest::Value result;
        VMTest::Run(*code, result.Raw(), self, self);
        EXPECT_EQ(VM_WithBlockCount(), m_withAtStart);
        EXPECT_TRUE(g_fatal.empty());
    }
    EXPECT_EQ(g_bodySelves, Instances{self});  // after the break, self is back
}

CCode* g_callee = nullptr;
bool LookupCallee(int32_t index, CScript** script, CCode** code, const char** name) {
    // call.i 100000 arrives here as index 0, script numbers being counted from 100000.
    if (index != 0 || !g_callee) return false;
    *script = reinterpret_cast<CScript*>(uintptr_t{0x1000});
    *code = g_callee;
    *name = "callee";
    return true;
}

TEST_F(WithBlockTest, RetFromInsideACalledScriptsBodyRestoresTheCaller) {
    CInstance* self = Make(kLoner);
    CInstance* other = Make(kLoner);
    Make(kParent);
    Make(kParent);
    Make(kParent);
    // The callee returns 3 from its first pass and never calls note_self, so the one entry in each
    // list comes from the caller, after the call.
    auto callee = Assemble("push.i.e 0\npushenv end\nbody: push.d 3\nret.d\nend: popenv body\npush.d 4\nret.d");
    auto caller = Assemble("call.i 100000(0)\npopz.v\ncall.i 0(0)\nret.v");
    ASSERT_TRUE(callee && caller);
    g_callee = callee->code;
    VMServices services = VM_Services();
    services.lookupScript = LookupCallee;
    VM_SetServices(services);
    jstest::Value result;
    VMTest::Run(*caller, result.Raw(), self, other);
    g_callee = nullptr;
    EXPECT_EQ(g_bodySelves, Instances{self});
    EXPECT_EQ(g_bodyOthers, Instances{other});
    EXPECT_EQ(VM_WithBlockCount(), m_withAtStart);
    EXPECT_TRUE(g_fatal.empty());
}

// The failed call stops the code in the first pass, so popenv is never reached and the array has
// to be freed as the run ends.
TEST_F(WithBlockTest, AnErrorInsideTheBodyStillFreesTheArray) {
    CInstance* self = Make(kLoner);
    Make(kParent);
    Make(kParent);
    Make(kParent);
    auto code = Assemble("push.i.e 0\npushenv end\nbody: call.i 100007(0)\npopz.v\nend: popenv body");
    ASSERT_TRUE(code);
    jstest::Value result;
    VMTest::Run(*code, result.Raw(), self, self);
    EXPECT_TRUE(FatalMentions("call to non-existent script"));
    EXPECT_EQ(VM_WithBlockCount(), m_withAtStart);
}

}  // namespace vmwith
