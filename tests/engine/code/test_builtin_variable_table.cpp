// The built-in variable table: registration, lookups by name and index, the
// getter/setter shapes and the 500-entry limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/Constants.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"

namespace builtin_variable_table {

// Registers variables in the global table and checks their ids, their stored routines and what
// happens when the table is full. The id that a lookup by name returns is also the position in
// g_BuiltinVariables, so tests go from name to entry to routine. The routines are plain functions
// and leave what they received in file-level variables for the test to read. Message boxes are
// caught by a hook and collected as text, and the fixture resets the table before a test and frees
// it afterwards.
std::vector<std::string> g_boxes;
void RecordBox(const char* text) { g_boxes.emplace_back(text); }

double g_stored = 0;
int32_t g_lastIndex = 0;
CInstance* g_lastSelf = nullptr;

// Notes its instance and index before answering with the value SetStored last kept. Returning true
// tells the caller that the result was filled in.
bool GetStored(CInstance* self, int32_t arrayIndex, ScriptValue& result) {
    g_lastSelf = self;
    g_lastIndex = arrayIndex;
    result.SetReal(g_stored);
    return true;
}
// Reads the real member directly without converting, so callers here must pass a value of kind
// real.
bool SetStored(CInstance* self, int32_t arrayIndex, const ScriptValue& value) {
    g_lastSelf = self;
    g_lastIndex = arrayIndex;
    g_stored = value.real;
    return true;
}
// Leaves the recording variables alone, which suits tests that only need a getter different from
// GetStored.
bool GetSeven(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(7);
    return true;
}

class BuiltinVariableTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        // Messages from an earlier test would otherwise count in the checks for an empty list.
        g_boxes.clear();
        m_oldBox = Registry_SetMessageBoxHook(RecordBox);
        // Ids restart at 0 from here, which the tests rely on when they use fixed indices.
        Variable_BuiltIn_ResetTable();
    }
    void TearDown() override {
        Variable_BuiltIn_FreeTable();
        Registry_SetMessageBoxHook(m_oldBox);
    }
    RegistryMessageBoxHook m_oldBox = nullptr;
};

TEST_F(BuiltinVariableTableTest, RegistrationOrderGivesTheIds) {
    Variable_BuiltIn_Add("x", GetStored, SetStored);
    Variable_BuiltIn_Add("y", GetStored, SetStored);
    Variable_BuiltIn_Add("id", GetSeven, nullptr);

    EXPECT_EQ(g_BuiltinVariableCount, 3);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("y"), 1);
    // The lack of a setter makes no difference to the numbering.
    EXPECT_EQ(Variable_BuiltIn_Find("id"), 2);
    EXPECT_STREQ(Variable_BuiltIn_GetName(0), "x");
    EXPECT_STREQ(Variable_BuiltIn_GetName(2), "id");
}

TEST_F(BuiltinVariableTableTest, LookupsOfUnknownNamesAndIndices) {
    Variable_BuiltIn_Add("x", GetStored, SetStored);
    EXPECT_EQ(Variable_BuiltIn_Find("X"), -1);  // exact, case-sensitive text
    // A longer text that starts with a registered name is no match.
    EXPECT_EQ(Variable_BuiltIn_Find("xx"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find(""), -1);
    EXPECT_EQ(Variable_BuiltIn_Find(nullptr), -1);
    // One variable is registered, so 1 is the first unused slot, 499 the last slot and 500 the
    // first beyond the array. The answer is a readable text and not null, even for the extreme
    // values.
    for (int32_t index : {-1, 1, 499, 500, INT32_MIN, INT32_MAX})
        EXPECT_STREQ(Variable_BuiltIn_GetName(index), "<unknown built-in variable>") << index;
}

TEST_F(BuiltinVariableTableTest, SettableExactlyWhenASetterIsGiven) {
    Variable_BuiltIn_Add("speed", GetStored, SetStored);
    Variable_BuiltIn_Add("fps", GetSeven, nullptr);
    // The flag follows from the setter pointer alone; registration takes no separate argument for
    // it.
    EXPECT_EQ(g_BuiltinVariables[0].settable, 1);
    EXPECT_EQ(g_BuiltinVariables[0].setter, &SetStored);
    EXPECT_EQ(g_BuiltinVariables[1].settable, 0);
    EXPECT_EQ(g_BuiltinVariables[1].setter, nullptr);
}

TEST_F(BuiltinVariableTableTest, RoutinesReceiveInstanceIndexAndValue) {
    Variable_BuiltIn_Add("alarm", GetStored, SetStored);
    const BuiltinVariableEntry& e = g_BuiltinVariables[Variable_BuiltIn_Find("alarm")];
    // An arbitrary address that is only passed on and compared, never dereferenced.
    auto* self = reinterpret_cast<CInstance*>(0x1000);

    ScriptValue v;
    v.InitUnset();
    v.SetReal(42.5);
    ASSERT_TRUE(e.setter(self, 3, v));
    EXPECT_EQ(g_lastSelf, self);
    EXPECT_EQ(g_lastIndex, 3);

    ScriptValue out;
    out.InitUnset();
    // GetStored answers with the 42.5 that the setter kept. NoArrayIndex has to arrive unchanged,
    // so a routine can tell a plain read from an indexed one.
    ASSERT_TRUE(e.getter(nullptr, NoArrayIndex, out));
    EXPECT_EQ(g_lastSelf, nullptr);
    EXPECT_EQ(g_lastIndex, NoArrayIndex);
    EXPECT_EQ(out.Kind(), kKindReal);
    EXPECT_EQ(out.real, 42.5);
}

TEST_F(BuiltinVariableTableTest, MissingGetterReadsAsNothing) {
    Variable_BuiltIn_Add("broken", nullptr, nullptr);
    ASSERT_EQ(Variable_BuiltIn_Find("broken"), 0);
    ScriptValue out;
    out.InitUnset();
    // Registration puts a callable routine in place of the null getter. It returns false and
    // leaves the result unset, so readers can call the getter without a null check.
    EXPECT_FALSE(g_BuiltinVariables[0].getter(nullptr, NoArrayIndex, out));
    EXPECT_EQ(out.Kind(), kKindUnset);
}

TEST_F(BuiltinVariableTableTest, SecondRegistrationGetsAnEntryButFindKeepsTheFirst) {
    Variable_BuiltIn_Add("background_color", GetStored, SetStored);
    Variable_BuiltIn_Add("score", GetSeven, nullptr);
    Variable_BuiltIn_Add("background_color", GetSeven, nullptr);
    EXPECT_EQ(g_BuiltinVariableCount, 3);
    // The name has entries 0 and 2, and the lookup settles on the lower one. The later entry can
    // be reached by index only.
    EXPECT_EQ(Variable_BuiltIn_Find("background_color"), 0);
    EXPECT_STREQ(Variable_BuiltIn_GetName(2), "background_color");
    EXPECT_EQ(g_BuiltinVariables[2].getter, &GetSeven);
}

TEST_F(BuiltinVariableTableTest, TheTableKeepsItsOwnCopyOfTheName) {
    char name[] = "lives";
    Variable_BuiltIn_Add(name, GetSeven, nullptr);
    // Turns the caller's buffer into "hives". A table that kept only the pointer would now report
    // that text for entry 0.
    name[0] = 'h';
    EXPECT_STREQ(Variable_BuiltIn_GetName(0), "lives");
    EXPECT_EQ(Variable_BuiltIn_Find("lives"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("hives"), -1);
}

TEST_F(BuiltinVariableTableTest, NullNameRegistersNothing) {
    Variable_BuiltIn_Add(nullptr, GetSeven, nullptr);
    EXPECT_EQ(g_BuiltinVariableCount, 0);
    // A null name is ignored silently, whereas a full table raises a message.
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(BuiltinVariableTableTest, The501stRegistrationIsRefusedWithAMessage) {
    // Fills ids 0 to 499, so the next registration is the first with no slot left.
    for (int i = 0; i < kMaxBuiltinVariables; ++i)
        Variable_BuiltIn_Add(("v" + std::to_string(i)).c_str(), GetSeven, nullptr);
    ASSERT_EQ(g_BuiltinVariableCount, 500);
    EXPECT_TRUE(g_boxes.empty());

    Variable_BuiltIn_Add("one_too_many", GetStored, SetStored);
    // The refused variable must not raise the count, or index 500 would pass for a valid entry
    // beyond the array.
    EXPECT_EQ(g_BuiltinVariableCount, 500);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "INTERNAL ERROR: Adding too many variables");
    EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);
    EXPECT_STREQ(Variable_BuiltIn_GetName(500), "<unknown built-in variable>");
    // Every registered name is still found at its index (the hash grew past 128 slots).
    EXPECT_EQ(Variable_BuiltIn_Find("v0"), 0);
    // Name and id carry the same number, so an entry lost or moved while the hash grew would show
    // up here.
    EXPECT_EQ(Variable_BuiltIn_Find("v257"), 257);
    EXPECT_EQ(Variable_BuiltIn_Find("v499"), 499);
}

TEST_F(BuiltinVariableTableTest, ResetEmptiesTheTableForANewRegistration) {
    Variable_BuiltIn_Add("x", GetStored, SetStored);
    Variable_BuiltIn_Add("y", GetStored, SetStored);
    Variable_BuiltIn_ResetTable();
    EXPECT_EQ(g_BuiltinVariableCount, 0);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), -1);
    // The slot itself is wiped, not merely left out of the count.
    EXPECT_EQ(g_BuiltinVariables[0].name, nullptr);
    EXPECT_EQ(g_BuiltinVariables[0].getter, nullptr);

    Variable_BuiltIn_Add("y", GetSeven, nullptr);
    // y had id 1 before the reset. A name index that outlived the table would still answer 1 here.
    EXPECT_EQ(Variable_BuiltIn_Find("y"), 0);
    Variable_BuiltIn_FreeTable();
    EXPECT_EQ(g_BuiltinVariableCount, 0);
    // Freeing has to drop the name index together with the entries.
    EXPECT_EQ(Variable_BuiltIn_Find("y"), -1);
    // Registration works again after the shut-down.
    Variable_BuiltIn_Add("x", GetSeven, nullptr);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
}

}  // namespace builtin_variable_table
