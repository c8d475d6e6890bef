#include <gtest/gtest.h>

#include <string>

#include "tests/engine/vm/VMTestSupport.h"

namespace test_convert_blocks {

using vmtest::VMTest;

// conv and set inside whole blocks: the value the block leaves on top.
struct BlockRow {
    const char* text;
    uint32_t kind;      // of the result value
    double real;        // real and bool results
    const char* string; // string results
};

class ConvSetBlocks : public VMTest {};

TEST_F(ConvSetBlocks, ConversionsAndComparisonsFeedEachOther) {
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

}  // namespace test_convert_blocks
