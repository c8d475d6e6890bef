// Start-up's built-in registration also adds the object runtime's reserved
// names, after every engine built-in, so the earlier call numbering stays.
#include <gtest/gtest.h>

#include "engine/code/BuiltinTable.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/Intrinsics.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/runner/StartUp.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace intrinsics_start_up {

TEST(IntrinsicsStartUp, BuiltinRegistrationEndsWithTheReservedNames) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Function_FreeTable();
    {
        runnertest::ConsoleCapture console;  // the progress line stays out of the test output
        InitTSLFunctions();
    }
    struct Row {
        const char* name;
        BuiltinRoutine routine;
    };
    const Row first = {"$PRINT", JS_Intrinsic_Print};
    const Row samples[] = {
        {"testFailed", JS_Intrinsic_Fail},           {"@@new@@", JS_Intrinsic_New},
        {"@@throw@@", JS_ThrowRoutine},              {"@@finish_finally@@", JS_FinishFinallyRoutine},
        {"@@NewObject@@", JS_Intrinsic_NewObject},   {"@@ForInIteratorDelete@@", JS_Intrinsic_ForInIteratorDelete},
    };
    int start = -1;
    ASSERT_TRUE(Function_FindIndex(first.name, &start));
    EXPECT_EQ(g_BuiltinTable.entries[start].routine, first.routine);
    // The 26 names close the table.
    EXPECT_EQ(g_BuiltinTable.count, start + 26);
    EXPECT_STREQ(g_BuiltinTable.entries[g_BuiltinTable.count - 1].name, "@@ForInIteratorDelete@@");
    for (const Row& r : samples) {
        int index = -1;
        ASSERT_TRUE(Function_FindIndex(r.name, &index)) << r.name;
        EXPECT_GT(index, start) << r.name;
        EXPECT_EQ(g_BuiltinTable.entries[index].routine, r.routine) << r.name;
    }
    Function_FreeTable();
}

}  // namespace intrinsics_start_up
