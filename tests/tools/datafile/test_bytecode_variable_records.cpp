// The variable records and the code-locals table the writer makes from
// assembled bytecode, and how the loader takes them: each kind of variable in
// its own storage, local names per code entry, and a code-locals table that
// ends with its chunk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/VariableNames.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/VariableAccess.h"
#include "engine/variable/BuiltinVariablesRegister.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/BytecodeAssembler.h"

namespace bytecode_variable_records {

using dftest::LoadTest;

// Entry a: instance, global and local variables and a built-in; entry b uses
// some of the same names, its locals in another order.
const char* kEntryA =
    "push.v self.hp\n"        // 0
    "pop.v.v global.points\n"  // 8
    "push.v local.i\n"        // 16
    "pop.v.v local.j\n"       // 24
    "push.v self.x\n"         // 32
    "pop.v.v other.hp\n"      // 40
    "push.v stack.armour\n";  // 48
const char* kEntryB =
    "push.v local.j\n"        // 0
    "pop.v.v global.level\n"  // 8
    "push.v global.points\n"   // 16
    "pop.v.v self.pace\n"    // 24
    "push.v -12.i\n";         // 32: the local chain names a local too

BytecodeLinkDesc TwoEntries() {
    BytecodeLinkDesc link;
    std::string error;
    EXPECT_TRUE(Bytecode_AssembleEntry(&link, "a", kEntryA, &error)) << error;
    EXPECT_TRUE(Bytecode_AssembleEntry(&link, "b", kEntryB, &error, 1)) << error;
    return link;
}

TEST(BytecodeVariableRecords, EachSiteLinksThroughTheRecordOfItsKind) {
    const BytecodeLinkDesc link = TwoEntries();
    struct Expected {
        const char* name;
        int32_t kind;
        int32_t index;
        std::vector<std::pair<std::string, uint32_t>> sites;
    };
    const Expected expected[] = {
        {"hp", -1, 0, {{"a", 0}, {"a", 40}}},
        {"points", -5, 0, {{"a", 8}, {"b", 16}}},
        {"i", -7, 0, {{"a", 16}}},
        {"j", -7, 1, {{"a", 24}}},
        {"x", -6, -6, {{"a", 32}}},
        {"armour", -1, 1, {{"a", 48}}},
        {"j", -7, 0, {{"b", 0}}},  // b's first local: the same name in another slot
        {"level", -5, 1, {{"b", 8}}},
        {"pace", -1, 2, {{"b", 24}}},
        {"i", -7, 1, {{"b", 32}}},
    };
    ASSERT_EQ(link.variables.size(), std::size(expected));
    for (size_t r = 0; r < std::size(expected); ++r) {
        const VariableRefDesc& v = link.variables[r];
        const Expected& e = expected[r];
        SCOPED_TRACE(r);
        EXPECT_EQ(v.name, e.name);
        EXPECT_EQ(v.kind, e.kind);
        EXPECT_EQ(v.index, e.index);
        ASSERT_EQ(v.sites.size(), e.sites.size());
        for (size_t s = 0; s < e.sites.size(); ++s) {
            EXPECT_EQ(v.sites[s].code, e.sites[s].first);
            EXPECT_EQ(v.sites[s].offset, e.sites[s].second);
        }
    }
    EXPECT_EQ(link.entries[0].localNames, (std::vector<std::string>{"i", "j"}));
    EXPECT_EQ(link.entries[1].localNames, (std::vector<std::string>{"j", "i"}));
    EXPECT_EQ(link.entries[0].localsCount, 2);
    EXPECT_EQ(link.entries[1].localsCount, 2);  // raised from the 1 given
    EXPECT_EQ(link.globalCount, 2);
    EXPECT_EQ(link.instanceCount, 3);
    EXPECT_EQ(link.localCount, 2);
}

TEST(BytecodeVariableRecords, GivenCountsAndLocalsAreRaisedNeverLowered) {
    BytecodeLinkDesc link;
    link.globalCount = 5;
    link.instanceCount = 1;
    std::string error;
    ASSERT_TRUE(Bytecode_AssembleEntry(&link, "a", "push.v self.p\npush.v self.q\npush.v global.g\n", &error, 9))
        << error;
    EXPECT_EQ(link.globalCount, 5);
    EXPECT_EQ(link.instanceCount, 2);
    EXPECT_EQ(link.entries[0].localsCount, 9);
    EXPECT_EQ(link.localCount, 0);  // no named locals
    EXPECT_TRUE(link.entries[0].localNames.empty());
}

// The loader with its own services: names and ids as a game gets them.
class BytecodeVariableLoad : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        CodeLink_SetServices(nullptr);
        Variable_BuiltIn_Init();
    }

    // The word after the instruction at `offset` of code entry `entry`, as loaded.
    static uint32_t OperandWord(int32_t entry, uint32_t offset) {
        const uint8_t* image = GameData_Image();
        const uint32_t e = CodeLink_CodeEntryOffset(entry);
        const uint64_t code = e + 12 + int32_t(DataReader::LoadU32(image + e + 12));
        return DataReader::LoadU32(image + code + offset + 4);
    }
};

TEST_F(BytecodeVariableLoad, TheLoadedGameKeepsEveryKindApart) {
    GameDescription d;
    d.header.formatVersion = 17;
    d.bytecode = TwoEntries();
    d.codeNames = {"a", "b"};
    ASSERT_TRUE(Load(Write(d))) << dftest::g_console;
    EXPECT_TRUE(ConsoleHas("got 2 global variables\ngot 3 instance variables\ngot 2 local variables\n"))
        << dftest::g_console;
    const struct {
        int32_t entry;
        uint32_t offset;
        int32_t id;
    } sites[] = {
        {0, 0, 100000},   // self.hp: instance slot 0
        {0, 40, 100000},  // other.hp: the same variable
        {0, 8, 100000},   // global.points: global slot 0
        {0, 16, 100000},  // local.i: a's slot 0
        {0, 24, 100001},  // local.j: a's slot 1
        {0, 32, Variable_BuiltIn_Find("x")},
        {0, 48, 100001},  // armour: instance slot 1
        {1, 0, 100000},   // local.j: b's slot 0
        {1, 8, 100001},   // global.level
        {1, 16, 100000},  // global.points again
        {1, 24, 100002},  // self.pace
        {1, 32, 100001},  // local chain i: b's slot 1
    };
    for (const auto& s : sites)
        EXPECT_EQ(OperandWord(s.entry, s.offset) & 0x0FFFFFFFu, uint32_t(s.id)) << s.entry << " " << s.offset;
    EXPECT_EQ(Variable_FindInstanceId("hp"), 0);
    EXPECT_EQ(Variable_FindInstanceId("pace"), 2);
    EXPECT_EQ(Variable_FindInstanceId("points"), -1);
    EXPECT_EQ(Variable_FindGlobalIndex("level"), 1);
    EXPECT_EQ(Variable_FindGlobalIndex("hp"), -1);
    // The local names come from the code-locals table the writer made.
    EXPECT_STREQ(Variable_GetName("a", kVarKindLocal, 100001), "j");
    EXPECT_STREQ(Variable_GetName("b", kVarKindLocal, 100001), "i");
    EXPECT_STREQ(Variable_GetName("b", kVarKindLocal, 100002), "<unknown variable>");
}

// A bytecode game's variable counts give every instance and the globals their
// slots (without them a store into a game variable went nowhere), as far as
// the chunk has records to name them.
TEST_F(BytecodeVariableLoad, TheVariableCountsSizeTheInstancesAndTheGlobals) {
    const struct {
        int32_t globals, instances;        // given
        int32_t globalSlots, instanceSlots;  // taken
    } cases[] = {
        {0, 0, 2, 3},       // as the code needs them
        {4, 6, 4, 6},       // more than needed, still within the ten records
        {150, 180, 10, 10},  // no more than the records
    };
    for (const auto& c : cases) {
        GameDescription d;
        d.header.formatVersion = 17;
        d.bytecode = TwoEntries();
        if (c.globals > d.bytecode->globalCount) d.bytecode->globalCount = c.globals;
        if (c.instances > d.bytecode->instanceCount) d.bytecode->instanceCount = c.instances;
        ASSERT_EQ(d.bytecode->variables.size(), 10u);
        ASSERT_TRUE(Load(Write(d))) << dftest::g_console;
        EXPECT_EQ(Variable_Global_Count(), c.globalSlots) << c.globals;
        EXPECT_EQ(Object_InstanceVariableCount(), c.instanceSlots) << c.instances;
        GameData_Release();
    }
}

// The table lies in the FUNC chunk; bytes after the chunk (the next chunk's)
// are not read as more of it.
TEST_F(BytecodeVariableLoad, TheCodeLocalsTableEndsWithItsChunk) {
    const struct {
        std::vector<uint8_t> table;
        const char* error;
    } cases[] = {
        {{}, "Data file chunk FUNC: code locals: The local variable table runs past the end of its section"},
        {{1, 0, 0, 0},
         "Data file chunk FUNC: code locals: The local variable table counts more code entries than its section "
         "holds"},
        // One entry of one local whose name pair would lie past the chunk.
        {{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         "Data file chunk FUNC: code locals: A code entry counts more local variables than the local variable "
         "table holds"},
    };
    for (const auto& c : cases) {
        GameDescription d;
        d.header.formatVersion = 17;
        BytecodeLinkDesc b;
        std::string error;
        ASSERT_TRUE(Bytecode_AssembleEntry(&b, "a", "push.v local.i\n", &error)) << error;
        b.codeLocals = c.table;
        d.bytecode = b;
        dftest::g_console.clear();
        EXPECT_FALSE(Load(Write(d)));
        EXPECT_TRUE(ConsoleHas(c.error)) << dftest::g_console;
    }
}

}  // namespace bytecode_variable_records
