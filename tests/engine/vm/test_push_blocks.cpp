// push, dup and popz inside whole assembled blocks run by the interpreter,
// in the fast loop and in the loop that serves an attached debugger: one
// block per row, its result the value it leaves on top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace test_push_blocks {

using jstest::g_fatal;
using jstest::Num;
using jstest::Value;

// The debugger's presence picks the loop.
struct DebuggerState : ErrorReportServices {
    // Read through DebuggerAttached, so it has to be set before the block runs.
    bool attached = false;
    bool DebuggerAttached() override { return attached; }
    void ProcessMessages() override {}
};

// Each test runs twice, with the parameter saying whether a debugger is attached. Blocks are
// assembled from text and run to the end, so these tests see only the final value and the recorded
// errors.
class PushBlocksTest : public vmtest::VMTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        VMTest::SetUp();
        m_debugger.attached = GetParam();
        m_oldServices = ErrorReport_SetServices(&m_debugger);
        Object_SetInstanceVariableCount(8);
        m_self = new CInstance(0.0f, 0.0f, 100001, -1, false);
        InstanceHash::Insert(m_self->id, m_self);
        // Each variable holds its own slot number: id 100001 reads as 1, 100002 as 2 and 100003 as
        // 3, which makes the expected values below easy to follow.
        for (int32_t slot = 1; slot <= 3; ++slot)
            ASSERT_TRUE(Variable_SetValue_Direct(m_self, kVariableIdBase + slot, NoArrayIndex, Num(slot)));
        m_handles = VM_StringHandleCount();
    }
    void TearDown() override {
        // The services object is a member of this fixture and goes away with it, so the old one
        // must be back in place first.
        ErrorReport_SetServices(m_oldServices);
        InstanceHash::Remove(m_self->id);
        delete m_self;
        Object_SetInstanceVariableCount(0);
        EXPECT_EQ(VM_StringHandleCount(), m_handles);
        VMTest::TearDown();
    }
    // Runs the block with self and two arguments (10 and 20).
    void RunBlock(const std::string& text, Value& result) {
        auto code = vmtest::Assemble(text);
        // A failed assembly ends only this helper. The caller goes on with a result that no block
        // has written.
        ASSERT_NE(code, nullptr);
        ScriptValue args[2] = {Num(10), Num(20)};
        Run(*code, result.Raw(), m_self, m_self, 2, args);
    }

    CInstance* m_self = nullptr;
    int32_t m_handles = 0;
    DebuggerState m_debugger;
    ErrorReportServices* m_oldServices = nullptr;
};

// Most blocks end in a conversion to a script value, because the result is taken from the top as
// one. In the row that dups ints in order, 4, 5 becomes 4, 5, 4, 5; popz drops the last 5 and 4 is
// converted.
TEST_P(PushBlocksTest, BlocksLeaveTheExpectedValue) {
    struct Case {
        const char* what;
        const char* text;
        double expected;
    } const cases[] = {
        {"immediate", "push.e 7\nconv.i.v", 7},
        {"double constant", "push.d 2.5\nconv.d.v", 2.5},
        {"self variable", "push.v self.#100002", 2},
        {"instance by id", "push.v 100001.#100003", 3},
        {"argument", "push.v -13.#1", 20},
        {"selector from the stack", "push.i 100001\npush.v stack.#100001", 1},
        {"dup of a variable", "push.v self.#100001\ndup.v 0\npopz.v", 1},
        {"dup of ints in order", "push.e 4\npush.e 5\ndup.i 1\npopz.i\nconv.i.v", 4},
        {"dup from depth", "push.e 4\npush.e 5\npush.e 6\ndup.i 0x8002\nconv.i.v", 4},
        // Top first: 3, 2, 1 becomes 1, 3, 2 (e = 1, f = 2).
        {"swap, top", "push.v self.#100001\npush.v self.#100002\npush.v self.#100003\ndup.v 0x121", 1},
        {"swap, second", "push.v self.#100001\npush.v self.#100002\npush.v self.#100003\ndup.v 0x121\npopz.v", 3},
        {"popz of a string", "push.v self.#100002\npush.s \"gone\"\npopz.s", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value result;
        RunBlock(c.text, result);
        ASSERT_EQ(result.v.Kind(), kKindReal);
        EXPECT_EQ(result.v.real, c.expected);
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g_fatal.empty()) << g_fatal.front();
}

TEST_P(PushBlocksTest, DupBeyondTheBlockGrowsTheStackKeepingValues) {
    // 256 values, then forty copies of the top 256 (40 KB, past a 32 KB block);
    // the last word fetches the 256th value from the top: the oldest copied one.
    std::string text;
    for (int k = 0; k < 256; ++k) text += "push.e " + std::to_string(k) + "\n";
    for (int k = 0; k < 40; ++k) text += "dup.i 255\n";
    // 0x80FF is bit 15 with depth 255. Every copied group runs from 0 up to 255 at the top, so the
    // item 255 below the top is 0. A value lost while the stack grew would change it.
    text += "dup.i 0x80FF\nconv.i.v\n";
    Value result;
    RunBlock(text, result);
    EXPECT_TRUE(g_fatal.empty()) << g_fatal.front();
    ASSERT_EQ(result.v.Kind(), kKindReal);
    EXPECT_EQ(result.v.real, 0);
}

// The dup makes a second string and popz.s releases it, so the conversion works on the first. The
// handle count in TearDown then shows whether either was left over.
TEST_P(PushBlocksTest, StringConstantsBecomeStringValues) {
    Value result;
    RunBlock("push.s \"hello\"\ndup.s 0\npopz.s\nconv.s.v", result);
    ASSERT_EQ(result.v.Kind(), kKindString);
    EXPECT_STREQ(result.v.GetStringText(), "hello");
}

// Each block fails before its last word. The first asks for argument 2 when only 0 and 1 are
// given, and the third for an int at depth 1 when the stack holds one.
TEST_P(PushBlocksTest, ErrorsEndTheRun) {
    struct Case {
        const char* text;
        const char* error;
    } const cases[] = {
        {"push.v -13.#2\npush.e 1\nconv.i.v", "illegal access of argument, argument is not provided to script"},
        {"push.v noone.#100001\npush.e 1\nconv.i.v", "Unable to find any instance for object index '-4'"},
        {"push.e 1\ndup.i 0x8001\nconv.i.v", "DoDup :: Execution Error - stack underflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_fatal.clear();
        Value result;
        RunBlock(c.text, result);
        ASSERT_FALSE(g_fatal.empty());
        // The first recorded error is the one checked, so a later message cannot stand in for the
        // expected one.
        EXPECT_NE(g_fatal[0].find(c.error), std::string::npos) << g_fatal[0];
        // Nothing after the error ran: the run left no 1.
        EXPECT_FALSE(result.v.Kind() == kKindReal && result.v.real == 1);
    }
}

// Bool() supplies false and true, and the generator below turns them into the suffixes Fast and
// Debugger in the test names.
INSTANTIATE_TEST_SUITE_P(BothLoops, PushBlocksTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Debugger") : std::string("Fast");
                         });

}  // namespace test_push_blocks
