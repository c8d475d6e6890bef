// The built-in function table: registration, replacement, name lookup across
// the call-index space, and growth.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"

namespace builtin_table {

// Exercises the global table through the calls that add, replace and free entries, then checks it
// through name lookups and by running stored routines. RoutineA and RoutineB write 1 and 2, so the
// real that CallAt returns tells which of them an entry holds. A lookup yields a call index, where
// scripts, extensions and built-ins have separate ranges. The table, the scripts and the extension
// hook are shared by the whole process, so the fixture clears them around the tests.
void RoutineA(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(1); }
void RoutineB(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(2); }

const char* g_extensionName = nullptr;
int32_t g_extensionId = -1;

// Knows one name at most. The null check must come first because strcmp may not be given a null
// pointer; -1 means no such extension function.
int32_t FakeExtensionLookup(const char* name) {
    return g_extensionName && std::strcmp(name, g_extensionName) == 0 ? g_extensionId : -1;
}

class BuiltinTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Function_FreeTable();
        Script_FreeAll();
        // Clearing the name is enough to switch extensions off, since g_extensionId is read only
        // after the name matched.
        g_extensionName = nullptr;
        // The setter hands back the previous hook, which TearDown puts back.
        m_oldExtension = Function_SetExtensionLookup(FakeExtensionLookup);
    }
    void TearDown() override {
        Script_FreeAll();
        Function_SetExtensionLookup(m_oldExtension);
        Function_FreeTable();
    }

    // Calls the routine stored at a call index, as calls by index do.
    static double CallAt(int index) {
        // RoutineA and RoutineB touch only the result, so null instances and arguments will do.
        // The index is not range-checked here and must be below the table's count.
        ScriptValue result{};
        g_BuiltinTable.entries[index].routine(result, nullptr, nullptr, 0, nullptr);
        return result.real;
    }

    FunctionNameLookup m_oldExtension = nullptr;
};

TEST_F(BuiltinTableTest, AddedNamesAreFoundByTheirIndexWithEntryFields) {
    Function_Add("draw_text", RoutineA, 3);
    Function_Add("min", RoutineB, -1);
    int index = 99;
    ASSERT_TRUE(Function_FindIndex("min", &index));
    // Indices count up from 0 in order of registration, so the second name has index 1.
    EXPECT_EQ(index, 1);

    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int argCount = 0;
    Function_GetEntry(1, &name, &routine, &argCount);
    EXPECT_STREQ(name, "min");
    EXPECT_EQ(routine, &RoutineB);
    EXPECT_EQ(argCount, -1);
    EXPECT_EQ(g_BuiltinTable.entries[1].spare, -1);

    // Lookups are exact and case-sensitive.
    EXPECT_FALSE(Function_FindIndex("Min", &index));
    // A failed lookup still writes its output: the 1 from the earlier success becomes -1.
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(Function_FindIndex("mi", &index));
}

TEST_F(BuiltinTableTest, SixtyFourCharacterNameIsStoredWhole) {
    const char* longName = "switch_irsensor_moment_config_set_preprocess_intensity_threshold";
    // Guards the test itself: with a shorter literal the limit would not be reached.
    ASSERT_EQ(std::strlen(longName), 64u);
    Function_Add("a", RoutineA, 0);
    Function_Add(longName, RoutineB, 2);
    int index = -1;
    ASSERT_TRUE(Function_FindIndex(longName, &index));
    EXPECT_EQ(index, 1);
    // The comparison reads up to the terminator, so a match shows that one follows the 64th
    // character.
    EXPECT_STREQ(g_BuiltinTable.entries[1].name, longName);
}

TEST_F(BuiltinTableTest, NameBeyondSixtyFourCharactersIsCutAndNotMistakenForTheCut) {
    const std::string tooLong(70, 'x');
    Function_Add(tooLong.c_str(), RoutineA, 0);
    // Of the 70 characters given, the first 64 are kept.
    EXPECT_EQ(std::string(g_BuiltinTable.entries[0].name), std::string(64, 'x'));
    int index = 0;
    // The lookup weighs the whole 70-character text against the stored 64, so a name that was cut
    // can't be found by its full form.
    EXPECT_FALSE(Function_FindIndex(tooLong.c_str(), &index));
    EXPECT_EQ(index, -1);
}

TEST_F(BuiltinTableTest, EmptyOrMissingNameIsNotFound) {
    // An entry with an empty name does exist at index 0, so the miss below comes from refusing
    // empty names and not from an empty table.
    Function_Add("", RoutineA, 0);
    int index = 5;
    EXPECT_FALSE(Function_FindIndex("", &index));
    EXPECT_EQ(index, -1);
    index = 5;
    EXPECT_FALSE(Function_FindIndex(nullptr, &index));
    EXPECT_EQ(index, -1);
}

// Lookups follow the table as it changes: entries added after a lookup, a
// table freed and filled again with other names, a table swapped in whole.
TEST_F(BuiltinTableTest, LookupsFollowTheTableAsItChanges) {
    Function_Add("alpha", RoutineA, 0);
    int index = -1;
    ASSERT_TRUE(Function_FindIndex("alpha", &index));
    // This miss must not be remembered, as the same name is registered further down.
    EXPECT_FALSE(Function_FindIndex("beta", &index));
    // alpha holds index 0, so grow_0 gets 1, grow_150 gets 151 and beta, added after all 200, gets
    // 201.
    for (int i = 0; i < 200; ++i) Function_Add(("grow_" + std::to_string(i)).c_str(), RoutineB, 0);
    Function_Add("beta", RoutineB, 1);
    ASSERT_TRUE(Function_FindIndex("beta", &index));
    EXPECT_EQ(index, 201);
    ASSERT_TRUE(Function_FindIndex("grow_150", &index));
    EXPECT_EQ(index, 151);
    Function_FreeTable();
    EXPECT_FALSE(Function_FindIndex("alpha", &index));
    // gamma takes the index alpha had before the table was freed. A leftover from the earlier
    // lookup would answer 0 for alpha instead of 1.
    Function_Add("gamma", RoutineA, 0);
    Function_Add("alpha", RoutineA, 0);
    ASSERT_TRUE(Function_FindIndex("alpha", &index));
    EXPECT_EQ(index, 1);
    // Copies only the table's header; the entries stay where they are and are reached again
    // through the saved pointer.
    const BuiltinTable saved = g_BuiltinTable;
    BuiltinEntry other[1] = {};
    std::strcpy(other[0].name, "delta");
    // Until the saved table is back, the global points at a local array. The checks in between are
    // EXPECT for that reason: an ASSERT would return early and leave TearDown to free the local
    // array.
    g_BuiltinTable = {other, 1, 1};
    EXPECT_TRUE(Function_FindIndex("delta", &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(Function_FindIndex("gamma", &index));
    g_BuiltinTable = saved;
    EXPECT_TRUE(Function_FindIndex("gamma", &index));
    EXPECT_EQ(index, 0);
}

TEST_F(BuiltinTableTest, NameRegisteredTwiceKeepsTheFirstEntryAndBothStayCallable) {
    Function_Add("sprite_replace", RoutineA, 7);
    Function_Add("sprite_replace", RoutineB, 9);
    int index = -1;
    ASSERT_TRUE(Function_FindIndex("sprite_replace", &index));
    EXPECT_EQ(index, 0);
    int argCount = 0;
    // Outputs the caller doesn't want may be null.
    Function_GetEntry(index, nullptr, nullptr, &argCount);
    EXPECT_EQ(argCount, 7);
    EXPECT_EQ(CallAt(0), 1);
    // The second registration is hidden from lookups by name but keeps its own entry, so a call by
    // index 1 runs RoutineB.
    EXPECT_EQ(CallAt(1), 2);
}

TEST_F(BuiltinTableTest, ReplaceSwapsTheFirstEntrysRoutineOnly) {
    Function_Add("ds_grid_set", RoutineA, 4);
    Function_Add("ds_grid_set", RoutineA, 5);
    Function_Replace("ds_grid_set", RoutineB);
    int index = -1;
    ASSERT_TRUE(Function_FindIndex("ds_grid_set", &index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(CallAt(0), 2);
    EXPECT_EQ(g_BuiltinTable.entries[0].argCount, 4);
    // The second entry of the same name keeps RoutineA, because replacement stops at the first
    // match.
    EXPECT_EQ(CallAt(1), 1);

    Function_Replace("no_such_function", RoutineB);  // nothing to replace
    EXPECT_EQ(g_BuiltinTable.count, 2);
}

TEST_F(BuiltinTableTest, GetEntryOutsideTheTableLeavesOutputsUntouched) {
    Function_Add("a", RoutineA, 1);
    const char* name = "unchanged";
    BuiltinRoutine routine = RoutineB;
    int argCount = 42;
    // With one entry, -1 lies just below the table, 1 just past its end and 100000 far outside.
    for (int index : {-1, 1, 100000}) {
        Function_GetEntry(index, &name, &routine, &argCount);
        EXPECT_STREQ(name, "unchanged");
        EXPECT_EQ(routine, &RoutineB);
        EXPECT_EQ(argCount, 42);
    }
}

TEST_F(BuiltinTableTest, ScriptsThenExtensionsHideBuiltinsOfTheirName) {
    Function_Add("other", RoutineA, 0);
    Function_Add("shared", RoutineA, 0);
    int index = -1;
    ASSERT_TRUE(Function_FindIndex("shared", &index));
    EXPECT_EQ(index, 1);

    g_extensionName = "shared";
    g_extensionId = 3;
    ASSERT_TRUE(Function_FindIndex("shared", &index));
    // The built-in is still registered at 1, but the extension is found first and its id 3 is
    // offset by the extension base.
    EXPECT_EQ(index, kCallIndexExtensionBase + 3);

    // Script 0 of the script table.
    ASSERT_TRUE(Script_BeginLoad(1));
    Script_Put(0, new CScript("shared"));
    // The extension name is still set, so this shows scripts winning over extensions as well as
    // over built-ins.
    ASSERT_TRUE(Function_FindIndex("shared", &index));
    EXPECT_EQ(index, kCallIndexScriptBase);

    // Names that only the lower ranges know still reach them.
    ASSERT_TRUE(Function_FindIndex("other", &index));
    EXPECT_EQ(index, 0);
}

TEST_F(BuiltinTableTest, GrowsByFiveHundredEntriesKeepingEarlierOnes) {
    std::vector<int32_t> capacities;
    for (int i = 0; i < 2873; ++i) {
        const std::string name = "f" + std::to_string(i);
        Function_Add(name.c_str(), (i % 2) ? RoutineA : RoutineB, i % 5 - 1);
        // Notes a capacity only when it differs from the last one, which leaves one element per
        // growth step.
        if (capacities.empty() || capacities.back() != g_BuiltinTable.capacity) capacities.push_back(g_BuiltinTable.capacity);
    }
    // 2873 entries need six steps of 500, since five hold only 2500.
    EXPECT_EQ(capacities, (std::vector<int32_t>{500, 1000, 1500, 2000, 2500, 3000}));
    EXPECT_EQ(g_BuiltinTable.count, 2873);
    int index = -1;
    ASSERT_TRUE(Function_FindIndex("f0", &index));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(Function_FindIndex("f2872", &index));
    EXPECT_EQ(index, 2872);
    // 1234 % 5 is 4, so the stored count is 3; the entry was added at capacity 1500 and has
    // survived three growths.
    EXPECT_EQ(g_BuiltinTable.entries[1234].argCount, 1234 % 5 - 1);
    // Odd indices were given RoutineA, which answers 1.
    EXPECT_EQ(CallAt(1), 1);
}

TEST_F(BuiltinTableTest, FreeTableEmptiesItForAFreshRegistration) {
    Function_Add("a", RoutineA, 0);
    Function_FreeTable();
    EXPECT_EQ(g_BuiltinTable.count, 0);
    EXPECT_EQ(g_BuiltinTable.capacity, 0);
    // With a null pointer and zero capacity the next add has to allocate afresh, as the
    // registration of b below does.
    EXPECT_EQ(g_BuiltinTable.entries, nullptr);
    int index = 0;
    EXPECT_FALSE(Function_FindIndex("a", &index));
    Function_Add("b", RoutineB, 0);
    ASSERT_TRUE(Function_FindIndex("b", &index));
    EXPECT_EQ(index, 0);
}

}  // namespace builtin_table
