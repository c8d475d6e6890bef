/*
 * Checks string handles and typed stack discards by comparing the live handle count with its value
 * at the start, so a handle that is not given back shows up.
 */
#include <gtest/gtest.h>

#include "engine/code/ScriptValue.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace test_vm_state {

using vmtest::HandlerFrame;

TEST(VMStringHandles, TakeGivesTheStringBackAndFreesTheHandle) {
    const int32_t before = VM_StringHandleCount();
    const uint32_t a = VM_StringNew("alpha");
    const uint32_t b = VM_StringNew("beta");
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    EXPECT_EQ(VM_StringHandleCount(), before + 2);
    EXPECT_STREQ(VM_StringPeek(b)->text, "beta");
    // Take frees the handle and hands over the string itself, which the caller must Release; b
    // goes back through its handle instead.
    SharedString* s = VM_StringTake(a);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->text, "alpha");
    EXPECT_EQ(VM_StringTake(a), nullptr);  // taken once only
    s->Release();
    VM_StringRelease(b);
    EXPECT_EQ(VM_StringHandleCount(), before);
    EXPECT_EQ(VM_StringNew(nullptr), 0u);
    EXPECT_EQ(VM_StringPeek(0), nullptr);
    EXPECT_EQ(VM_StringPeek(0x7fffffffu), nullptr);  // stray handles read as null
}

TEST(VMStack, DiscardReleasesByType) {
    HandlerFrame f;
    const int32_t before = VM_StringHandleCount();
    f.Push(VM_StringNew("x"));
    ScriptValue v;
    v.InitUnset();
    v.SetNewString("held");
    f.PushValue(v);
    // Values come off in reverse push order, because the type given must match what is on top.
    f.sp = VM_Discard(f.sp, VMDataType_Variable);
    f.sp = VM_Discard(f.sp, VMDataType_String);
    EXPECT_EQ(f.Depth(), 0);
    EXPECT_EQ(VM_StringHandleCount(), before);
}

}  // namespace test_vm_state
