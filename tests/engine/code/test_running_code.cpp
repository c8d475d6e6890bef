// The running-code record that Code_Execute keeps: the innermost entry and its
// self while code runs, the outer one again when nested code returns, and
// nothing once all code has returned, also when the code failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace running_code {

struct Observation {
    std::string name;  // "" when no code is running
    CInstance* self;
};
std::vector<Observation> g_seen;

void Observe() {
    const RunningCodeRecord r = g_RunningCode;
    g_seen.push_back({r.code && r.code->name ? r.code->name : "", r.self});
}

CInstance* const kInner = reinterpret_cast<CInstance*>(0x300);

void InnerBody(CInstance*, CInstance*) { Observe(); }

// Runs code index 1 (the inner row) for another self in the middle of its own run.
void OuterBody(CInstance*, CInstance*) {
    Observe();
    CCode inner(1, false);
    Code_Execute(kInner, nullptr, &inner, nullptr, 0);
    Observe();
}

ScriptValue* ScriptBody(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    Observe();
    return result;
}

const ScriptTableEntry kRows[] = {
    {"tsl_Object_o_outer_Step_0", nullptr, OuterBody},
    {"tsl_Object_o_inner_Create_0", nullptr, InnerBody},
    {"tsl_Script_Row", ScriptBody, nullptr},
};

void ReadBytecode(int32_t, CCode& code) {
    code.name = "tsl_Script_bytes";
    code.bytecode->size = 8;
}

class RunningCodeTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        g_seen.clear();
        QuietErrorsTest::SetUp();
        Code_SetSource({CodeMode::kCompiled, kRows, 3, 3, nullptr});
    }
    void TearDown() override {
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        QuietErrorsTest::TearDown();
    }
};

TEST_F(RunningCodeTest, NestedCodeIsTheRunningCodeUntilItReturns) {
    auto* outerSelf = reinterpret_cast<CInstance*>(0x100);
    EXPECT_EQ(g_RunningCode.code, nullptr);
    CCode outer(0, false);
    Code_Execute(outerSelf, nullptr, &outer, nullptr, 0);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].name, "tsl_Object_o_outer_Step_0");
    EXPECT_EQ(g_seen[0].self, outerSelf);
    EXPECT_EQ(g_seen[1].name, "tsl_Object_o_inner_Create_0");
    EXPECT_EQ(g_seen[1].self, kInner);
    EXPECT_EQ(g_seen[2].name, "tsl_Object_o_outer_Step_0");
    EXPECT_EQ(g_seen[2].self, outerSelf);
    EXPECT_EQ(g_RunningCode.code, nullptr);
    EXPECT_EQ(g_RunningCode.self, nullptr);
}

TEST_F(RunningCodeTest, AScriptRowRunAsCodeIsTheRunningCode) {
    CCode script(2, false);
    Code_Execute(nullptr, nullptr, &script, nullptr, 0);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].name, "tsl_Script_Row");
    EXPECT_EQ(g_RunningCode.code, nullptr);
}

TEST_F(RunningCodeTest, FailingBytecodeLeavesNoRunningCodeBehind) {
    Code_SetSource({CodeMode::kBytecode, nullptr, 0, 1, ReadBytecode});
    CCode bytes(0, false);
    Code_Execute(nullptr, nullptr, &bytes, nullptr, 0);
    EXPECT_EQ(fatalErrors.size(), 1u);
    EXPECT_EQ(g_RunningCode.code, nullptr);
}

}  // namespace running_code
