#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/VariableNames.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/Disassembly.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace test_disassembly {

// Builds a block from words and raw operands.
struct Block {
    std::vector<uint8_t> bytes;
    Block& W(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Block& Q(uint64_t v) {
        W(static_cast<uint32_t>(v));
        return W(static_cast<uint32_t>(v >> 32));
    }
    Block& D(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return Q(bits);
    }
    Block& F(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return W(bits);
    }
};

// The line of the instruction at `offset`, without the memory-address column
// ("[xxxxxxxx] " is 11 characters).
std::string Line(const Block& b, int32_t offset = 0, int32_t* length = nullptr, const char* name = "code") {
    DisasmText text;
    const int32_t n = VM_DisassembleInstruction(name, b.bytes.data(), static_cast<int32_t>(b.bytes.size()), offset,
                                                &text);
    if (length) *length = n;
    std::string s = text.text ? text.text : "";
    DisasmText_Free(&text);
    EXPECT_GE(s.size(), 11u);
    EXPECT_EQ(s[0], '[');
    EXPECT_EQ(s[9], ']');
    return s.size() >= 11 ? s.substr(11) : s;
}

const char* GameString(uint32_t index) { return index == 0 ? "hello" : nullptr; }
const char* DebuggerString(uint32_t index) { return index == 2 ? "watch" : nullptr; }

class VmDisassembly : public ::testing::Test {
protected:
    void SetUp() override { VM_SetDisassemblyStrings(GameString, DebuggerString); }
    void TearDown() override { VM_SetDisassemblyStrings(nullptr, nullptr); }
};

TEST_F(VmDisassembly, OneLinePerOperandType) {
    struct Case {
        Block block;
        const char* text;
        int32_t length;
    };
    const Case cases[] = {
        {Block().W(0xC0000000).D(1.5), "00000000 : 000000c0000000000000f83f push.d    1.500000\n", 12},
        {Block().W(0xC0010000).F(2.25f), "00000000 : 000001c000001040         push.f    2.250000\n", 8},
        {Block().W(0xC0020000).W(42), "00000000 : 000002c02a000000         push.i    42\n", 8},
        {Block().W(0xC0030000).Q(static_cast<uint64_t>(-5)), "00000000 : 000003c0fbffffffffffffff push.l    -5\n",
         12},
        {Block().W(0xC0040000).W(1), "00000000 : 000004c001000000         push.b    true\n", 8},
        {Block().W(0xC0040000).W(2), "00000000 : 000004c002000000         push.b    false\n", 8},
        {Block().W(0xC0060000).W(0), "00000000 : 000006c000000000         push.s    \"hello\"\n", 8},
        {Block().W(0xC0060000).W(3), "00000000 : 000006c003000000         push.s    <no string 3>\n", 8},
        {Block().W(0xC0070000).W(2), "00000000 : 000007c002000000         push.ds    \"watch\"\n", 8},
        {Block().W(0xC0090000), "00000000 : 000009c0                 push.u    \n", 4},
        {Block().W(0xC00F0007), "00000000 : 07000fc0                 push.e    7\n", 4},
        {Block().W(0xC00FFFFF), "00000000 : ffff0fc0                 push.e    -1\n", 4},
        // push.i carries its value in the word but has no operand bit: nothing listed.
        {Block().W(0x840F0005), "00000000 : 05000f84                 push.i.e  \n", 4},
        {Block().W(0x0C020000), "00000000 : 0000020c                 add.i.d   \n", 4},
        {Block().W(0x45250000).W(0x00000001), "00000000 : 0000254501000000         pop.v.i   $unknown$\n", 8},
        {Block().W(0xD9020003).W(100005), "00000000 : 030002d9a5860100         call.i    100005\n", 8},
        {Block().W(0x99050001), "00000000 : 01000599                 call.v    \n", 4},
        {Block().W(0x06000000), "00000000 : 00000006                 unknown.d.d\n", 4},
        {Block().W(0x9E020000), "00000000 : 0000029e                 popz.i    \n", 4},
        {Block().W(0xBB000003), "00000000 : 030000bb                 popenv    0x0000000c\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t length = 0;
        EXPECT_EQ(Line(c.block, 0, &length), c.text);
        EXPECT_EQ(length, c.length);
    }
}

TEST_F(VmDisassembly, BranchTargetIsEightHexDigits) {
    Block b;
    for (int i = 0; i < 16; ++i) b.W(0x9D000000);  // exit
    b.W(VM_MakeBranch(0xB6, -2));
    EXPECT_EQ(Line(b, 0x40), "00000040 : feff7fb6                 b         0x00000038\n");
    Block f;
    f.W(VM_MakeBranch(0xB8, 0x100));
    EXPECT_EQ(Line(f), "00000000 : 000100b8                 bf        0x00000400\n");
}

TEST_F(VmDisassembly, VariableOperandNamesTheVariable) {
    // Selector in the word (bit 29), plus 100000 (bit 30), no array index (bit 31).
    const uint32_t ref = kVarRefNoIndex | kVarRefSelectorInWord | kVarRefSelectorPlus100000 | 7u;
    Block b;
    b.W(VM_MakeWord(0xC0, 5, 0, 0xFFFF)).W(ref);
    const std::string expected = "$" + std::string(Variable_GetName("tsl_Script_x", 100000 - 1, 7)) + "$";
    const std::string line = Line(b, 0, nullptr, "tsl_Script_x");
    EXPECT_EQ(line.substr(0, 46), "00000000 : ffff05c0070000e0         push.v    ");
    EXPECT_EQ(line.substr(46), expected + "\n");
    // Without bit 29 the selector comes from the stack and cannot be named.
    Block s;
    s.W(VM_MakeWord(0xC0, 5, 0, 0)).W(kVarRefNoIndex | 7u);
    EXPECT_NE(Line(s).find("$unknown$"), std::string::npos);
}

TEST_F(VmDisassembly, CallOfABuiltinShowsItsName) {
    BuiltinEntry entries[2] = {};
    std::strcpy(entries[0].name, "first_builtin");
    std::strcpy(entries[1].name, "second_builtin");
    const BuiltinTable saved = g_BuiltinTable;
    g_BuiltinTable = {entries, 2, 2};
    const std::string named = Line(Block().W(0xD9020002).W(1));
    const std::string pastTable = Line(Block().W(0xD9020002).W(2));
    const std::string negative = Line(Block().W(0xD9020002).W(0xFFFFFFFF));
    // Only call (0xD9) names built-ins; push.i of the same number stays a number.
    const std::string push = Line(Block().W(0xC0020000).W(1));
    g_BuiltinTable = saved;
    EXPECT_EQ(named.substr(36), "call.i    second_builtin\n");
    EXPECT_EQ(pastTable.substr(36), "call.i    2\n");
    EXPECT_EQ(negative.substr(36), "call.i    -1\n");
    EXPECT_EQ(push.substr(36), "push.i    1\n");
}

TEST_F(VmDisassembly, CutOffInstructionsEndTheWalk) {
    int32_t length = 0;
    EXPECT_EQ(Line(Block().W(0xC0000000).W(0), 0, &length), "00000000 : 000000c000000000         (truncated)\n");
    EXPECT_EQ(length, 8);
    Block two;
    two.bytes = {0x9d, 0x00};
    EXPECT_EQ(Line(two, 0, &length), "00000000 : 9d00                     (truncated)\n");
    EXPECT_EQ(length, 2);
    DisasmText text;
    EXPECT_EQ(VM_DisassembleInstruction("x", two.bytes.data(), 2, 2, &text), 0);
    EXPECT_EQ(VM_DisassembleInstruction("x", two.bytes.data(), 2, -4, &text), 0);
    EXPECT_EQ(text.text, nullptr);
}

TEST_F(VmDisassembly, WholeBlockListsEveryInstructionOnTheConsole) {
    Block b;
    b.W(0xC0000000).D(0.0);          // 0x00, 12 bytes
    b.W(0xC0030000).Q(9);            // 0x0c, 12 bytes
    b.W(0xC0020000).W(1);            // 0x18, 8 bytes
    b.W(0xC0070000).W(2);            // 0x20, 8 bytes
    b.W(0xC0090000);                 // 0x28, 4 bytes
    b.W(0xC0000000);                 // 0x2c, cut off
    VMBuffer buffer;
    buffer.size = static_cast<int32_t>(b.bytes.size());
    buffer.code = static_cast<uint8_t*>(MM_ALLOC(b.bytes.size(), false));
    std::memcpy(buffer.code, b.bytes.data(), b.bytes.size());

    TErrStreamConsole console;
    VM_Disassemble("entry", &buffer, &console);
    std::vector<std::string> lines;
    std::string all = console.Text();
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    const char* offsets[] = {"00000000", "0000000c", "00000018", "00000020", "00000028", "0000002c"};
    ASSERT_EQ(lines.size(), std::size(offsets));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].substr(11, 8), offsets[i]);
        // The address column is where the instruction sits in memory.
        char address[16];
        std::snprintf(address, sizeof address, "[%08x]",
                      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer.code + std::stoul(offsets[i], nullptr, 16))));
        EXPECT_EQ(lines[i].substr(0, 10), address);
    }
    EXPECT_NE(lines.back().find("(truncated)"), std::string::npos);

    TErrStreamConsole none;
    VM_Disassemble("entry", nullptr, &none);
    VM_Disassemble("entry", &buffer, nullptr);
    EXPECT_EQ(none.Length(), 0);
}

TEST(VmDisasmText, GrowsAcrossPieces) {
    DisasmText text;
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        DisasmText_Appendf(&text, "%d,", i);
        expected += std::to_string(i) + ",";
    }
    ASSERT_NE(text.text, nullptr);
    EXPECT_EQ(std::string(text.text), expected);
    EXPECT_EQ(text.length, static_cast<int32_t>(expected.size()));
    // One piece is cut to the 4096-byte format buffer.
    DisasmText big;
    DisasmText_Appendf(&big, "%s", std::string(5000, 'a').c_str());
    EXPECT_EQ(big.length, 4095);
    DisasmText_Free(&big);
    DisasmText_Free(&text);
    EXPECT_EQ(text.text, nullptr);
    EXPECT_EQ(text.length, 0);
}

// The switch drives the interpreter: a block it runs is listed on the debug
// console, as VM_Disassemble lists it, while the trace is on, and not before
// or after.
class VmDisassemblyTrace : public vmtest::VMTest {
protected:
    void SetUp() override {
        vmtest::VMTest::SetUp();
        oldDebug_ = Console_SetDebug(&console);
    }
    void TearDown() override {
        VM_SetDisassemblyTrace(false);
        Console_SetDebug(oldDebug_);
        vmtest::VMTest::TearDown();
    }
    // The debug console's text while the entry runs once.
    std::string RunListing(vmtest::AsmCode& code) {
        console.text.clear();
        ScriptValue result;
        result.InitUnset();
        Run(code, result);
        result.Free();
        return console.text;
    }
    consoletest::CaptureConsole console;

private:
    tagIConsole* oldDebug_ = nullptr;
};

TEST_F(VmDisassemblyTrace, TheInterpreterListsTheBlocksItRunsOnlyWhileSwitchedOn) {
    auto code = vmtest::Assemble("push.i 7\nconv.i.v\npopz.v\nexit.i", 8, 0, "traced_entry");
    ASSERT_TRUE(code);
    consoletest::CaptureConsole direct;
    VM_Disassemble(code->code->name, code->code->bytecode, &direct);
    ASSERT_NE(direct.text.find("push.i"), std::string::npos) << direct.text;

    EXPECT_FALSE(VM_DisassemblyTrace()) << "off unless switched on";
    EXPECT_EQ(RunListing(*code), "");
    VM_SetDisassemblyTrace(true);
    EXPECT_TRUE(VM_DisassemblyTrace());
    EXPECT_EQ(RunListing(*code), direct.text);
    VM_SetDisassemblyTrace(false);
    EXPECT_FALSE(VM_DisassemblyTrace());
    EXPECT_EQ(RunListing(*code), "");
}

}  // namespace test_disassembly
