// Loader-side utilities: the date, variable_instance_exists, the physics
// message hook and the two growable-array operations.
#include "engine/datafile/LoaderUtilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace loader_utilities {

bool GetX(CInstance* self, int32_t, ScriptValue& result) {
    result.SetReal(self ? 12.5 : 0);
    return true;
}
bool GetNothing(CInstance*, int32_t, ScriptValue&) { return true; }  // leaves the result unset
bool GetFails(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(1);
    return false;
}

class LoaderUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Variable_BuiltIn_ResetTable();
        Variable_InitTables(0, 0);
    }
    void TearDown() override {
        Variable_BuiltIn_FreeTable();
        Variable_FreeNameTables();
        g_DateTimeZone = 1;
    }
};

// One instant on the clock, a zone five and a half hours east of UTC: the
// date is local by default and UTC when the setting says so.
int64_t TheInstant() { return 1623789907; }  // 2021-06-15 20:45:07 UTC

TEST_F(LoaderUtilitiesTest, TheDateIsLocalByDefaultAndUtcOnRequest) {
    const char* oldTz = std::getenv("TZ");
    const std::string kept = oldTz ? oldTz : "";
    setenv("TZ", "XST-5:30", 1);
    tzset();
    WallClock_SetSource(TheInstant);
    struct Case {
        int32_t zone;
        int day, hour, minute;
    };
    for (const Case& c : {Case{1, 16, 2, 15}, Case{0, 15, 20, 45}}) {
        SCOPED_TRACE(c.zone);
        g_DateTimeZone = c.zone;
        const tm got = Date_CurrentTm();
        EXPECT_EQ(got.tm_year, 121);
        EXPECT_EQ(got.tm_mon, 5);
        EXPECT_EQ(got.tm_mday, c.day);
        EXPECT_EQ(got.tm_hour, c.hour);
        EXPECT_EQ(got.tm_min, c.minute);
        EXPECT_EQ(got.tm_sec, 7);
    }
    WallClock_SetSource(nullptr);
    if (oldTz)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(LoaderUtilitiesTest, InstanceExistsAsksBuiltinsThenTheInstancesOwnSlots) {
    Variable_BuiltIn_Add("x", GetX, nullptr);
    Variable_BuiltIn_Add("unset_builtin", GetNothing, nullptr);
    Variable_BuiltIn_Add("failing_builtin", GetFails, nullptr);
    Object_SetInstanceVariableCount(4);  // instances of the game have variable storage
    CInstance* instance = new CInstance(0.0f, 0.0f, 100001, -1, false);
    ASSERT_NE(instance, nullptr);
    instance->VarSlot(Variable_GetSlotIndex(instance, "hp"))->SetReal(3);
    instance->VarSlot(Variable_GetSlotIndex(instance, "declared"));  // a slot that holds nothing

    EXPECT_TRUE(Variable_InstanceExists(instance, "x"));
    EXPECT_TRUE(Variable_InstanceExists(instance, "hp"));
    EXPECT_FALSE(Variable_InstanceExists(instance, "never_set"));
    EXPECT_FALSE(Variable_InstanceExists(instance, "declared"));
    EXPECT_FALSE(Variable_InstanceExists(instance, "unset_builtin"));
    EXPECT_FALSE(Variable_InstanceExists(instance, "failing_builtin"));
    EXPECT_FALSE(Variable_InstanceExists(instance, nullptr));
    EXPECT_FALSE(Variable_InstanceExists(nullptr, "x"));
    delete instance;
    Object_SetInstanceVariableCount(0);
}

TEST_F(LoaderUtilitiesTest, PhysicsMessagesBecomeNonFatalErrorsUnlessSuppressed) {
    runnertest::ConsoleCapture console;
    const int32_t exitCode = g_ExitCode;
    const bool shown = g_ErrorsShown;
    g_ErrorsShown = false;
    Physics_SetMessageContext("in world step");
    Physics_MessageHook(true, L"ignored");
    EXPECT_EQ(console.output.text, "");
    Physics_MessageHook(false, L"joint broke");
    EXPECT_NE(console.output.text.find("joint broke in world step"), std::string::npos);
    EXPECT_EQ(console.output.text.find("FATAL"), std::string::npos);
    Error_ResetState();
    Physics_SetMessageContext(nullptr);
    g_ExitCode = exitCode;
    g_ErrorsShown = shown;
}

TEST_F(LoaderUtilitiesTest, AddUniqueFindsOrAppends) {
    CInstanceArray array;
    CInstance* a = reinterpret_cast<CInstance*>(uintptr_t{0x1000});
    CInstance* b = reinterpret_cast<CInstance*>(uintptr_t{0x2000});
    EXPECT_EQ(CInstanceArray_AddUnique(array, a), 0);
    EXPECT_EQ(CInstanceArray_AddUnique(array, b), 1);
    EXPECT_EQ(CInstanceArray_AddUnique(array, a), 0);
    for (int i = 0; i < 20; ++i) CInstanceArray_AddUnique(array, reinterpret_cast<CInstance*>(uintptr_t(0x3000 + 16 * i)));
    EXPECT_EQ(array.count, 22);
    EXPECT_EQ(CInstanceArray_AddUnique(array, b), 1);
    array.Free();
}

TEST_F(LoaderUtilitiesTest, AddToFreeSlotReusesHolesBeforeGrowing) {
    struct Item {
        int id;
    };
    cARRAY_CLASS<Item*> array;
    int32_t count = 0;
    EXPECT_EQ(cARRAY_AddToFreeSlot(array, count, new Item{0}, 4), 0);
    EXPECT_EQ(array.Length(), 4);  // grown by the step
    EXPECT_EQ(cARRAY_AddToFreeSlot(array, count, new Item{1}, 4), 1);
    EXPECT_EQ(cARRAY_AddToFreeSlot(array, count, new Item{2}, 4), 2);
    delete array[1];
    array[1] = nullptr;
    EXPECT_EQ(cARRAY_AddToFreeSlot(array, count, new Item{3}, 4), 1);  // the hole below the count
    EXPECT_EQ(count, 3);
    EXPECT_EQ(cARRAY_AddToFreeSlot(array, count, new Item{4}, 4), 3);
    EXPECT_EQ(cARRAY_AddToFreeSlot(array, count, new Item{5}, 4), 4);
    EXPECT_EQ(array.Length(), 8);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(array[1]->id, 3);
}

}  // namespace loader_utilities
