// The bytecode section of the JSON game description and the side file that
// follows from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonBytecode.h"
#include "tools/datafile/ZnDebugWriter.h"

namespace bytecode_json {

// Feeds small JSON bytecode sections to the description parser and checks what comes out:
// assembled code with its link records, the side-file description made from them, and the wording
// of refusals. Parse wraps a section in a game description and leaves its results in desc_ and
// error_, which the tests then read. The section's handler is registered before each fixture test
// and unregistered after it. The last test needs no fixture and checks how the side file's path is
// derived.
class BytecodeJsonTest : public ::testing::Test {
protected:
    void SetUp() override { DescriptionJsonBytecode_Register(); }
    void TearDown() override { DescriptionJsonBytecode_Unregister(); }
    bool Parse(const std::string& section) {
        // One test may call Parse many times, so whatever the previous call left is dropped first.
        desc_ = GameDescription{};
        error_.clear();
        return DescriptionJson_Parse("{\"bytecode\": " + section + "}", "", &desc_, &error_);
    }
    GameDescription desc_;
    std::string error_;
};

TEST_F(BytecodeJsonTest, EntriesAreAssembledWithTheirLinks) {
    ASSERT_TRUE(Parse(R"J({"globalCount": 3, "instanceCount": 4, "localCount": 1, "entries": [
        {"name": "code_a", "locals": 2, "args": 1,
         "asm": [".line 2", "push.s \"hi\"", "call.i show_message(1)", "popz.v"],
         "source": "// greet\nshow_message(\"hi\")"},
        {"name": "code_b", "asm": "push.v self.hp\nret.v"}]})J"))
        << error_;
    ASSERT_TRUE(desc_.bytecode.has_value());
    const BytecodeLinkDesc& b = *desc_.bytecode;
    EXPECT_EQ(b.globalCount, 3);
    EXPECT_EQ(b.instanceCount, 4);
    EXPECT_EQ(b.localCount, 1);
    ASSERT_EQ(b.entries.size(), 2u);
    EXPECT_EQ(b.entries[0].name, "code_a");
    EXPECT_EQ(b.entries[0].localsCount, 2);
    EXPECT_EQ(b.entries[0].argCount, 1);
    // The .line mark takes no room: push.s and call.i are 8 bytes each with their operand word and
    // popz.v is 4, so 8 + 8 + 4 = 20.
    EXPECT_EQ(b.entries[0].code.size(), 20u);
    ASSERT_EQ(b.entries[0].strings.size(), 1u);
    // The link gives the place of the operand word, not of the instruction: push.s sits at 0, its
    // word at 4.
    EXPECT_EQ(b.entries[0].strings[0], (std::pair<uint32_t, std::string>{4, "hi"}));
    EXPECT_EQ(b.entries[0].source, std::optional<std::string>("// greet\nshow_message(\"hi\")"));
    // Line 2 starts after "// greet\n", 9 characters in.
    EXPECT_EQ(b.entries[0].debugLines, (std::vector<std::pair<int32_t, int32_t>>{{0, 9}}));
    EXPECT_FALSE(b.entries[1].source.has_value());
    EXPECT_TRUE(b.entries[1].debugLines.empty());
    ASSERT_EQ(b.functions.size(), 1u);
    EXPECT_EQ(b.functions[0].name, "show_message");
    ASSERT_EQ(b.variables.size(), 1u);
    EXPECT_EQ(b.variables[0].sites[0].code, "code_b");

    EXPECT_TRUE(ZnDebug_HasDebugInfo(b));
    const ZnDebugDesc side = ZnDebug_FromBytecode(b);
    // code_b has no debug info but still takes a slot, so positions here match those in entries.
    ASSERT_EQ(side.code.size(), 2u);
    ASSERT_TRUE(side.code[0].lines.has_value());
    ASSERT_EQ(side.code[0].lines->size(), 1u);
    EXPECT_EQ((*side.code[0].lines)[0].sourcePos, 9);
    // An entry's empty line table becomes an absent one in the side description.
    EXPECT_FALSE(side.code[1].lines.has_value());
    EXPECT_FALSE(side.code[1].source.has_value());
}

TEST_F(BytecodeJsonTest, ProblemsNameTheirPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {R"J({"entries": [{"name": "a", "asm": "push.i"}]})J",
         "bytecode.entries[0].asm a: line 1: \"push\" needs an operand"},
        {R"J({"entries": [{"name": "a", "asm": ["popz.v", "b gone"]}]})J",
         "bytecode.entries[0].asm a: line 2: unknown label \"gone\""},
        {R"J({"entries": [{"asm": "popz.v"}]})J", "bytecode.entries[0].name is required"},
        {R"J({"entries": [{"name": "a"}]})J", "bytecode.entries[0].asm is required"},
        {R"J({"entries": [{"name": "a", "asm": "popz.v", "speed": 1}]})J",
         "bytecode.entries[0].speed is not a known field"},
        {R"J({"entries": [{"name": "a", "asm": "popz.v"}, {"name": "a", "asm": "popz.v"}]})J",
         "bytecode.entries[1].name \"a\" is used twice"},
        {R"J({"entries": [{"name": "a", "asm": [1]}]})J", "bytecode.entries[0].asm[0] must be a string"},
        {R"J({"entries": [{"name": "a", "asm": "popz.v", "locals": 70000}]})J",
         "bytecode.entries[0].locals is out of range"},
        {R"J({"entries": {}})J", "bytecode.entries must be an array"},
        {R"J({"globals": 1})J", "bytecode.globals is not a known field"},
    };
    for (const auto& [section, error] : cases) {
        EXPECT_FALSE(Parse(section)) << section;
        EXPECT_EQ(error_, error) << section;
    }
}

TEST_F(BytecodeJsonTest, OlderFormatsGetTheOlderNumbering) {
    const std::string section = R"J({"entries": [{"name": "a", "asm": "set.d.d eq\nexit.i"}]})J";
    // Parse cannot add a header, so this test resets the description and builds the JSON itself.
    desc_ = GameDescription{};
    ASSERT_TRUE(DescriptionJson_Parse(R"J({"header": {"formatVersion": 14}, "bytecode": )J" + section + "}", "",
                                      &desc_, &error_))
        << error_;
    const std::vector<uint8_t>& code = desc_.bytecode->entries[0].code;
    ASSERT_EQ(code.size(), 8u);
    // Words are stored low byte first with the opcode in the top byte, so two 4-byte instructions
    // show theirs at 3 and 7.
    EXPECT_EQ(code[3], 0x13);  // set with kind 3 was old opcode 0x13
    EXPECT_EQ(code[7], 0x9E);  // exit was slot 30
    ASSERT_TRUE(Parse(section)) << error_;  // the default format keeps the current numbering
    // Read through desc_ again: Parse has replaced the description, and the reference taken above
    // no longer holds.
    EXPECT_EQ(desc_.bytecode->entries[0].code[3], 0x15);

    desc_ = GameDescription{};
    EXPECT_FALSE(DescriptionJson_Parse(
        R"J({"header": {"formatVersion": 14}, "bytecode": {"entries": [{"name": "a", "asm": "popz.v"}]}})J", "", &desc_,
        &error_));
    EXPECT_EQ(error_, "bytecode.entries[0].asm the word 0x9e050000 at 0 has no form in the older numbering");
}

TEST(ZnDebugWriter, SideFilePathFollowsTheGameFile) {
    // The last extension is replaced, so "game.v2.win" keeps its ".v2". A dot before the last
    // slash or backslash belongs to a folder; a name without an extension gives an empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"out/data.win", "out/data.zndebug"},
        {"game.v2.win", "game.v2.zndebug"},
        {"dir.d/game", ""},
        {"dir.d\\game", ""},
        {"game", ""},
    };
    for (const auto& [game, side] : cases) EXPECT_EQ(ZnDebug_PathFor(game), side) << game;
}

}  // namespace bytecode_json
