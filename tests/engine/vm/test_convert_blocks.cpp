// conv and set inside whole blocks, under both dispatch loops: results that
// feed the next instruction and branches, and an object-runtime throw that
// the block itself catches.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/Intrinsics.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace test_convert_blocks {

using vmtest::VMTest;

struct LoopServices : ErrorReportServices {
    bool attached = false;
    bool DebuggerAttached() override { return attached; }
    void ProcessMessages() override {}
};

// Param: the debugger is attached (the checking loop) or not (the fast loop).
class ConvSetBlocks : public VMTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        VMTest::SetUp();
        m_services.attached = GetParam();
        m_oldServices = ErrorReport_SetServices(&m_services);
    }
    void TearDown() override {
        ErrorReport_SetServices(m_oldServices);
        VMTest::TearDown();
    }
    LoopServices m_services;
    ErrorReportServices* m_oldServices = nullptr;
};

// The value the block leaves on top.
struct BlockRow {
    const char* text;
    uint32_t kind;       // of the result value
    double real;         // real and bool results
    const char* string;  // string results
};

TEST_P(ConvSetBlocks, ConversionsAndComparisonsFeedEachOther) {
    const BlockRow rows[] = {
        {"push.d 2.7\nconv.d.i\nconv.i.d\nconv.d.v", kKindReal, 2.0, nullptr},
        {"push.d -2.7\nconv.d.i\nconv.i.v", kKindReal, -2.0, nullptr},
        {"push.s \"12\"\npush.d 12\nset.d.s eq\nconv.b.v", kKindBool, 1.0, nullptr},
        {"push.s \"abc\"\npush.d 12\nset.d.s ne\nconv.b.v", kKindBool, 1.0, nullptr},
        {"push.l -1\nconv.l.s\nconv.s.v", kKindString, 0.0, "-1"},
        {"push.d 1e20\nconv.d.s\nconv.s.v", kKindString, 0.0, "1e+20"},
        {"push.s \"TRUE\"\nconv.s.b\nconv.b.v", kKindBool, 1.0, nullptr},
        // A comparison deciding a branch.
        {"push.d 1\npush.d 2\nset.d.d lt\nbf other\npush.s \"less\"\nconv.s.v\nb end\n"
         "other: push.s \"not less\"\nconv.s.v\nend:",
         kKindString, 0.0, "less"},
        {"push.i 3\nconv.i.v\npush.d 3.000001\nconv.d.v\nset.v.v eq\nbt yes\npush.d 0\nconv.d.v\nb end\n"
         "yes: push.d 1\nconv.d.v\nend:",
         kKindReal, 1.0, nullptr},
        // The object runtime's forms.
        {"push.s \"\"\nconv.s.b 1\nconv.b.v", kKindBool, 0.0, nullptr},
        {"push.s \" 0x10 \"\nconv.s.d 2", kKindReal, 16.0, nullptr},
        {"push.d 1\npush.s \"1\"\nset.s.d 14\nconv.b.v", kKindBool, 0.0, nullptr},
        {"push.d 1\npush.s \"1\"\nset.s.d 12\nconv.b.v", kKindBool, 1.0, nullptr},
    };
    for (const BlockRow& row : rows) {
        SCOPED_TRACE(row.text);
        auto code = vmtest::Assemble(row.text);
        ASSERT_NE(code, nullptr);
        const int32_t handles = VM_StringHandleCount();
        jstest::Value result;
        Run(*code, result.Raw());
        EXPECT_TRUE(jstest::g_fatal.empty()) << (jstest::g_fatal.empty() ? "" : jstest::g_fatal[0]);
        ASSERT_EQ(result.v.Kind(), row.kind);
        if (row.string) {
            EXPECT_STREQ(result.v.GetStringText(), row.string);
        } else {
            EXPECT_EQ(result.v.real, row.real);
        }
        EXPECT_EQ(VM_StringHandleCount(), handles);
    }
}

TEST_P(ConvSetBlocks, AnObjectRuntimeThrowIsCaughtByTheBlock) {
    const BuiltinTable saved = g_BuiltinTable;
    g_BuiltinTable = {nullptr, 0, 0};
    VM_RegisterIntrinsics();
    int tryHook = -1, finishCatch = -1;
    ASSERT_TRUE(Function_FindIndex("@@try_hook@@", &tryHook));
    ASSERT_TRUE(Function_FindIndex("@@finish_catch@@", &finishCatch));

    // try { conv of an unset local } catch: the block ends with the thrown
    // error on top. The try hook's catch offset is patched in below.
    const std::string text = "push.i 0\nconv.i.v\npush.i 0\nconv.i.v\ncall.i " + std::to_string(tryHook) +
                             "(2)\npopz.v\n"
                             "push.v local.#100003\nconv.v.b 1\nconv.b.v\nb end\n"
                             ".line 901\ncall.i " + std::to_string(finishCatch) + "(0)\npopz.v\nend:";
    auto code = vmtest::Assemble(text);
    ASSERT_NE(code, nullptr);
    int32_t catchAt = -1;
    for (const AsmLineMark& mark : code->assembled.lines)
        if (mark.line == 901) catchAt = static_cast<int32_t>(mark.offset);
    ASSERT_GT(catchAt, 0);
    // The hook's arguments: the finally offset (none), then the catch offset.
    const int32_t noFinally = -1;
    std::memcpy(code->code->bytecode->code + 4, &noFinally, 4);
    std::memcpy(code->code->bytecode->code + 16, &catchAt, 4);

    jstest::Value result;
    Run(*code, result.Raw());
    EXPECT_TRUE(jstest::g_fatal.empty()) << (jstest::g_fatal.empty() ? "" : jstest::g_fatal[0]);
    EXPECT_FALSE(JS_Unwinding);
    ASSERT_EQ(result.v.Kind(), static_cast<uint32_t>(kKindObject));
    ASSERT_NE(result.v.obj, nullptr);
    EXPECT_EQ(jstest::GetText(result.v.obj, "name"), "ReferenceError");
    EXPECT_EQ(jstest::GetText(result.v.obj, "message"), "could not find lhs variable on conv");

    Function_FreeTable();
    g_BuiltinTable = saved;
}

INSTANTIATE_TEST_SUITE_P(Loops, ConvSetBlocks, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Checking" : "Fast"; });

}  // namespace test_convert_blocks
