// The arithmetic and logic handlers inside whole assembled blocks, under both
// dispatch loops: results of every width feeding the next instruction, an
// error that ends the run, and an object-runtime throw caught by a try
// statement of the block.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/javascript/Intrinsics.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace vm_arithmetic_blocks {

using testing::HasSubstr;

// A built-in that gives an unset value: the only way a block sees one.
void UnsetRoutine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.InitUnset(); }

// The built-in table of one test, the previous one restored afterwards.
struct BuiltinTableScope {
    BuiltinTable saved = g_BuiltinTable;
    BuiltinTableScope() { g_BuiltinTable = {nullptr, 0, 0}; }
    ~BuiltinTableScope() {
        Function_FreeTable();
        g_BuiltinTable = saved;
    }
    BuiltinTableScope(const BuiltinTableScope&) = delete;
    BuiltinTableScope& operator=(const BuiltinTableScope&) = delete;
};

struct LoopServices : ErrorReportServices {
    bool attached = false;
    bool DebuggerAttached() override { return attached; }
    void ProcessMessages() override {}
};

// Param: the debugger is attached (the checking loop) or not (the fast loop).
class ArithmeticBlocksTest : public vmtest::VMTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        vmtest::VMTest::SetUp();
        m_services.attached = GetParam();
        m_oldServices = ErrorReport_SetServices(&m_services);
    }
    void TearDown() override {
        ErrorReport_SetServices(m_oldServices);
        vmtest::VMTest::TearDown();
    }
    // Runs the text as one activation; the result is unset when the code leaves nothing.
    void RunText(const std::string& text, jstest::Value& result) {
        auto code = vmtest::Assemble(text);
        ASSERT_TRUE(code);
        Run(*code, result.Raw());
    }
    LoopServices m_services;
    ErrorReportServices* m_oldServices = nullptr;
};

struct BlockRow {
    const char* name;
    const char* text;
    uint32_t kind;
    double number;         // kinds real and int64
    const char* string;    // kind string
};

TEST_P(ArithmeticBlocksTest, ResultsFeedTheNextInstruction) {
    const int32_t handles = VM_StringHandleCount();
    const BlockRow rows[] = {
        {"repeat, then as a value", "push.d 3\npush.s \"ab\"\nmul.s.d\nconv.s.v", kKindString, 0, "ababab"},
        {"int32 division, widened", "push.i 7\npush.i 2\ndiv.i.i\nconv.i.v", kKindReal, 3, nullptr},
        {"int64 shift keeps the high word", "push.l 1099511627776\npush.i 4\nshr.i.l\nconv.l.v", kKindInt64,
         68719476736.0, nullptr},
        {"string parsed into a sum", "push.d 1.5\npush.s \"2.9\"\nadd.s.d\nconv.d.v", kKindReal, 3.5, nullptr},
        {"value and raw string join", "push.s \"x\"\nconv.s.v\npush.s \"y\"\nadd.s.v", kKindString, 0, "xy"},
        {"object-runtime add joins", "push.d 1\npush.s \"2\"\nadd.s.d 1", kKindString, 0, "12"},
        {"chain of widths", "push.i 5\npush.l 3\nmul.l.i\npush.d 0.5\nsub.d.l\nneg.d.d\nconv.d.v", kKindReal,
         -14.5, nullptr},
        {"not of a raw bool, as a value", "push.b false\nnot.b.b\nconv.b.v", kKindBool, 1, nullptr},
        {"mod then rem", "push.i 17\npush.i 5\nmod.i.i\npush.i 2\nrem.i.i\nconv.i.v", kKindReal, 1, nullptr},
    };
    for (const BlockRow& row : rows) {
        SCOPED_TRACE(row.name);
        jstest::g_fatal.clear();
        jstest::Value result;
        RunText(row.text, result);
        EXPECT_TRUE(jstest::g_fatal.empty()) << jstest::g_fatal.front();
        ASSERT_EQ(result->Kind(), row.kind);
        switch (row.kind) {
            case kKindString: EXPECT_STREQ(result->GetStringText(), row.string); break;
            case kKindInt64: EXPECT_EQ(static_cast<double>(result->i64), row.number); break;
            default: EXPECT_EQ(result->real, row.number); break;
        }
    }
    EXPECT_EQ(VM_StringHandleCount(), handles);
}

TEST_P(ArithmeticBlocksTest, AnErrorEndsTheRun) {
    jstest::g_fatal.clear();
    jstest::Value result;
    RunText("push.i 1\npush.i 0\ndiv.i.i\npush.d 5\nconv.d.v", result);
    ASSERT_EQ(jstest::g_fatal.size(), 1u);
    EXPECT_THAT(jstest::g_fatal[0], HasSubstr("DoDiv :: Divide by zero"));
    EXPECT_EQ(result->Kind(), kKindUnset) << "nothing after the error ran";
}

TEST_P(ArithmeticBlocksTest, AThrowReachesTheBlocksCatch) {
    const BuiltinTableScope table;
    VM_RegisterIntrinsics();
    int tryHook = -1, unset = -1;
    ASSERT_TRUE(Function_FindIndex("@@try_hook@@", &tryHook));
    Function_Add("unset_value", UnsetRoutine, 0);
    ASSERT_TRUE(Function_FindIndex("unset_value", &unset));
    // try { unset - 1 } catch: the catch block starts at byte 76 with the
    // thrown value on top; it pushes and drops an int32 and ends.
    const std::string text = "push.i -1\nconv.i.v\npush.i 76\nconv.i.v\n"       // 0, 8, 12, 20
                             "call.i " + std::to_string(tryHook) + "(2)\npopz.v\n"  // 24, 32
                             "call.i " + std::to_string(unset) + "(0)\n"            // 36
                             "push.d 1\nsub.d.v 1\n"                                // 44, 56
                             "push.d 99\nconv.d.v\n"                                // 60, 72
                             "push.i 7\npopz.i\n";                                  // 76, 84
    jstest::g_fatal.clear();
    jstest::Value result;
    RunText(text, result);
    EXPECT_TRUE(jstest::g_fatal.empty()) << jstest::g_fatal.front();
    ASSERT_EQ(result->Kind(), kKindObject);
    EXPECT_EQ(jstest::GetText(result->obj, "name"), "ReferenceError");
    EXPECT_EQ(jstest::GetText(result->obj, "message"), "could not find variable before '-'");
}

INSTANTIATE_TEST_SUITE_P(Loops, ArithmeticBlocksTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Checking" : "Fast"; });

}  // namespace vm_arithmetic_blocks
