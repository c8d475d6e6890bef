// The data-file writer's bytecode assembler: words per mnemonic form, labels,
// link sites, errors, and blocks that list back as their source.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/vm/Disassembly.h"
#include "engine/vm/Instruction.h"
#include "engine/vm/Validate.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/BytecodeAssembler.h"

using dftest::ChunkData;
using dftest::Get32;

namespace {

// Assembles short source texts and compares the words, link sites, line marks and error messages
// with literal values. Blocks are then handed to the virtual machine's own checker, disassembler
// and opcode rewrite, so that the assembler and the code that reads its output have to agree. The
// last tests write a whole data file and follow its offsets back to the code and the text. Many
// checks go through Words, which reads the byte buffer as 32-bit words: w[n] is the word at byte
// offset 4 * n, and leftover bytes at the end are dropped.
std::vector<uint32_t> Words(const std::vector<uint8_t>& code) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 4 <= code.size(); i += 4) out.push_back(VM_ReadU32(code.data() + i));
    return out;
}

// Copying the bytes gives the exact bit pattern without breaking the aliasing rules, and the
// argument type picks the overload. -2.0f gives 0xC0000000.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

struct WordCase {
    const char* source;
    std::vector<uint32_t> words;
};

// Integers are decimal unless they start with 0x, so 010 is ten and not octal eight, and a minus
// may stand before either form: -0x10 becomes 0xFFFFFFF0. Branch targets are byte offsets in the
// source but distances in words in the instruction, so b 0x10 at offset 0 holds 4.
TEST(BytecodeAssembler, EachFormGivesItsWords) {
    // A double fills two operand words, the low half first: 1.5 gives 0 and then 0x3FF80000.
    const uint64_t d = Bits(1.5);
    // The first word has the opcode in its top byte, the types in the next byte and 16 bits for
    // small values below. The first suffix sits in the low four bits of the type byte, so
    // conv.i.v, with i as 2 and v as 5, has 0x52 there. A comparison kind or a trailing number
    // such as the 1 of add.v.v goes into bits 8 to 15, while an .e value fills the low 16 bits, so
    // -1 becomes 0xFFFF.
    const WordCase cases[] = {
        {"push.d 1.5", {0xC0000000u, uint32_t(d), uint32_t(d >> 32)}},
        {"push.f -2", {0xC0010000u, Bits(-2.0f)}},
        {"push.i 7", {0xC0020000u, 7}},
        {"push.i -1", {0xC0020000u, 0xFFFFFFFFu}},
        {"push.i 010", {0xC0020000u, 10}},
        {"push.i -0x10", {0xC0020000u, 0xFFFFFFF0u}},
        {"push.l 0x100000000", {0xC0030000u, 0, 1}},
        {"push.b true", {0xC0040000u, 1}},
        {"push.b false", {0xC0040000u, 0}},
        {"push.e 12", {0xC00F000Cu}},
        {"pushv.v", {0x80050000u}},
        {"push.i.e 5", {0x840F0005u}},
        {"push.i.e -1", {0x840FFFFFu}},
        {"push.l.v self.#5", {0xC105FFFFu, 0xA0000005u}},
        {"push.g.v global.#9", {0xC205FFFBu, 0xA0000009u}},
        {"push.b.i 3", {0xC3020000u, 3}},
        {"push.v 100003.#7", {0xC0050003u, 0xE0000007u}},
        {"push.v stack.#7[]", {0xC0050000u, 7}},
        {"pop.v.v local.~#3", {0x4555FFF9u, 0xB0000003u}},
        {"pop.e.v 0x0105", {0x455F0105u}},
        {"popv.v.v", {0x05550000u}},
        {"dup.i 1", {0x86020001u}},
        {"conv.i.v", {0x07520000u}},
        {"conv.v.b 1", {0x07450100u}},
        {"add.v.v 1", {0x0C550100u}},
        {"mul.i.d", {0x08020000u}},
        {"set.d.d le", {0x15000200u}},
        {"set.v.v 14", {0x15550E00u}},
        {"call.i 100003(2)", {0xD9020002u, 100003}},
        {"call.v 2", {0x99050002u}},
        {"ret.v", {0x9C050000u}},
        {"exit.i", {0x9D020000u}},
        {"popz.v", {0x9E050000u}},
        {"break", {0xFFFF0000u}},
        {"popenv break", {0xBBF00000u}},
        {"pushenv 0x8 value", {0xBA800002u}},
        {"b 0x10", {0xB6000004u}},
        {".word 0xFF0F0000", {0xFF0F0000u}},
        {"  neg.i.i   ; a comment", {0x11220000u}},
    };
    for (const WordCase& c : cases) {
        AsmResult r;
        ASSERT_TRUE(Bytecode_Assemble(c.source, &r)) << c.source << ": " << r.error;
        EXPECT_EQ(Words(r.code), c.words) << c.source;
    }
}

TEST(BytecodeAssembler, LabelsResolveBothWays) {
    AsmResult r;
    ASSERT_TRUE(Bytecode_Assemble("top:\n"
                                  "  push.i.e 1\n"
                                  "  bf done\n"         // offset 4, target 20: +4 words
                                  "  push.d 2\n"        // 12 bytes
                                  "done: b top\n"       // offset 20, target 0: -5 words
                                  "  pushenv end\n"
                                  "body: popz.v\n"
                                  "end: popenv body\n",
                                  &r))
        << r.error;
    const std::vector<uint32_t> w = Words(r.code);
    // The instructions start at 0, 4, 8, 20, 24, 28 and 32. push.d takes three words, which puts
    // the branch back to top in w[5] and the popenv in w[8].
    ASSERT_EQ(w.size(), 9u);
    EXPECT_EQ(w[1], 0xB8000004u);
    // A backward distance is negative and shares its word with the opcode, so the target is
    // decoded and not compared as raw bits.
    EXPECT_EQ(VM_BranchTarget(w[5], 20), 0);
    EXPECT_EQ(w[6], 0xBA000002u);
    EXPECT_EQ(VM_BranchTarget(w[8], 32), 28);
}

TEST(BytecodeAssembler, LabelledBlocksPassTheLoadersCheckAndRawTargetsMayNot) {
    AsmResult r;
    // The label out stands behind the last instruction, so the block also shows that a branch to
    // the very end of the code passes the check.
    ASSERT_TRUE(Bytecode_Assemble("top: push.d 1\n"
                                  "  push.i.e -3\n"
                                  "  pushenv end\n"
                                  "body: call.i 100002(0)\n"
                                  "  popz.v\n"
                                  "end: popenv body\n"
                                  "  push.v stack.#3[]\n"
                                  "  bf top\n"
                                  "  b out\n"
                                  "out:\n",
                                  &r))
        << r.error;
    char message[256];
    EXPECT_TRUE(VM_ValidateBlock("code", r.code.data(), int32_t(r.code.size()), message, sizeof message)) << message;
    // A raw target into the operand of push.d is written as asked and refused on load.
    ASSERT_TRUE(Bytecode_Assemble("push.d 1\nb 0x4\n", &r)) << r.error;
    // push.d fills bytes 0 to 11. Offset 4 is a whole word, which satisfies the assembler, but no
    // instruction starts there.
    EXPECT_EQ(VM_CheckBlock(r.code.data(), int32_t(r.code.size())).error, VMBlockError::BranchIntoInstruction);
}

TEST(BytecodeAssembler, LinkSitesAndStrings) {
    AsmResult r;
    ASSERT_TRUE(Bytecode_Assemble("push.s \"hello\"\n"
                                  "call.i show_message(1)\n"
                                  "push.s \"a;b \\\"q\\\"\"\n"
                                  "push.s \"hello\"\n"
                                  "pop.v.v self.score\n"
                                  "push.v other.hp[]\n"
                                  "push.ds \"watch\"\n",
                                  &r))
        << r.error;
    // The repeated "hello" adds a third site but no third text. The text of push.ds is kept apart
    // in debugStrings and does not appear here.
    EXPECT_EQ(r.strings, (std::vector<std::string>{"hello", "a;b \"q\""}));
    ASSERT_EQ(r.stringSites.size(), 3u);
    // A string site gives the offset of the operand word, 4 bytes into its instruction. Function
    // and variable sites give the offset of the instruction itself: the call is listed at 8 and
    // the pop at 32, though their operands are at 12 and 36.
    EXPECT_EQ(r.stringSites[0], (std::pair<uint32_t, std::string>{4, "hello"}));
    EXPECT_EQ(r.stringSites[2].first, 28u);
    const std::vector<uint32_t> w = Words(r.code);
    EXPECT_EQ(w[5], 1u);  // the second distinct text
    EXPECT_EQ(w[7], 0u);  // the first again
    ASSERT_EQ(r.functions.size(), 1u);
    EXPECT_EQ(r.functions[0].name, "show_message");
    EXPECT_EQ(r.functions[0].offset, 8u);
    EXPECT_EQ(w[2], 0xD9020001u);
    ASSERT_EQ(r.variables.size(), 2u);
    EXPECT_EQ(r.variables[0].name, "score");
    EXPECT_EQ(r.variables[0].offset, 32u);
    EXPECT_EQ(w[9], 0xA0000000u);  // selector in the word, no index
    EXPECT_EQ(r.variables[1].offset, 40u);
    EXPECT_EQ(w[10], 0xC005FFFEu);
    EXPECT_EQ(w[11], 0x20000000u);  // an index from the stack
    EXPECT_EQ(r.debugStrings, (std::vector<std::string>{"watch"}));

    // A string table of the caller's numbers the operands.
    std::vector<std::string> table{"x", "y"};
    // Looks a text up in the caller's table and appends it when it is new. "y" is found at 1, and
    // "z" is added as 2, so the operands follow this table and not the order of first use in the
    // source.
    auto index = [&](std::string_view t) {
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i] == t) return uint32_t(i);
        table.emplace_back(t);
        return uint32_t(table.size() - 1);
    };
    ASSERT_TRUE(Bytecode_Assemble("push.s \"y\"\npush.s \"z\"", &r, index));
    EXPECT_EQ(Words(r.code), (std::vector<uint32_t>{0xC0060000u, 1, 0xC0060000u, 2}));
}

TEST(BytecodeAssembler, LineMarks) {
    AsmResult r;
    // The marks emit no words. Each is tied to the offset of the next instruction, so the second
    // one lands on popz.i at 4 even with a label in between.
    ASSERT_TRUE(Bytecode_Assemble(".line 2\npush.i.e 1\n\n.pos 17\nlabel: popz.i\n", &r)) << r.error;
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].offset, 0u);
    EXPECT_EQ(r.lines[0].line, 2);
    EXPECT_EQ(r.lines[1].offset, 4u);
    EXPECT_EQ(r.lines[1].position, 17);
}

struct ErrorCase {
    const char* source;
    const char* error;
};

TEST(BytecodeAssembler, ErrorsNameTheLineAndTheProblem) {
    // The messages are compared whole, and lines count from 1. The range cases sit just past what
    // a field can hold or well beyond it: 0x100000000 needs a 33rd bit, 70000 does not fit 16
    // bits, and the id 268435456 is 2 to the power of 28, which would reach into the top four bits
    // that the variable word uses for other marks.
    const ErrorCase cases[] = {
        {"pusj.i 1", "line 1: unknown mnemonic \"pusj.i\""},
        {"push.i.e 1\nb nowhere", "line 2: unknown label \"nowhere\""},
        {"x: popz.v\nx: popz.v", "line 2: label \"x\" is defined twice"},
        {"add.i 1", "line 1: \"add\" takes 2 type suffixes, not 1 (\"add.i\")"},
        {"ret", "line 1: \"ret\" takes 1 type suffix, not 0 (\"ret\")"},
        {"pushenv.i end", "line 1: \"pushenv\" takes 0 type suffixes, not 1 (\"pushenv.i\")"},
        {"push.q 1", "line 1: unknown type suffix \".q\" in \"push.q\""},
        {"push.i", "line 1: \"push\" needs an operand"},
        {"push.i x1", "line 1: the operand expects an integer, not \"x1\""},
        {"push.i 0x", "line 1: the operand expects an integer, not \"0x\""},
        {"push.i 1 2", "line 1: the operand expects an integer, not \"1 2\""},
        {"push.i 0x100000000", "line 1: the operand 0x100000000 is out of range"},
        {"push.i.e 70000", "line 1: the immediate 70000 is out of range"},
        {"push.b maybe", "line 1: expects true or false, not \"maybe\""},
        {"push.s \"open", "line 1: unterminated text \"open"},
        {"push.v x", "line 1: a variable is selector.name, not \"x\""},
        {"push.v here.x", "line 1: unknown instance selector \"here\""},
        {"call.i f", "line 1: call expects function(argument count), not \"f\""},
        {"call.i f(-1)", "line 1: the argument count -1 is out of range"},
        {"push.s \"a\" b", "line 1: unexpected \"b\" after the text"},
        {"push.v self.[]", "line 1: bad variable name \"\""},
        {"push.v 99999999.x", "line 1: instance selector 99999999 is out of range"},
        {"push.v self.#268435456", "line 1: the variable id 268435456 is out of range"},
        {"set.d.d about", "line 1: unknown comparison kind \"about\""},
        {"b 0x6", "line 1: branch target 6 is not a word offset"},
        {"b 0x10000000", "line 1: branch target 268435456 is out of reach"},
        {"b", "line 1: \"b\" needs a target"},
        {".org 4", "line 1: unknown directive \".org\""},
    };
    // A failed expectation does not end the loop, so one run reports all the cases that differ.
    for (const ErrorCase& c : cases) {
        AsmResult r;
        EXPECT_FALSE(Bytecode_Assemble(c.source, &r)) << c.source;
        EXPECT_EQ(r.error, c.error) << c.source;
    }
}

// Collapses runs of spaces, so the listing's padded columns compare to text.
std::string Squeeze(const std::string& s) {
    std::string out;
    for (char c : s) {
        // A space goes only when the character kept before it was a space too, so a single leading
        // space would stay. The caller cuts leading spaces off itself.
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
    return out;
}

// Text lookup for the disassembler. An index past the two texts gives null, so a wrong operand
// would not list as "world".
const char* GameString(uint32_t index) {
    static const char* const kStrings[] = {"hello", "world"};
    return index < 2 ? kStrings[index] : nullptr;
}

TEST(BytecodeAssembler, BlocksListAsTheirSource) {
    // Written in the listing's own form: what the listing shows for each word.
    const std::vector<std::string> source = {
        "push.d 1.500000",
        "push.f 0.250000",
        "push.i 7",
        "push.l -9000000000",
        "push.b true",
        "push.s \"world\"",
        "push.v $unknown$",
        "pop.e.v 261",
        "add.v.d",
        "set.i.i",
        "call.i 100004",
        "conv.i.v",
        "b 0x00000000",
        "bt 0x00000048",
        "ret.v",
    };
    // The assembler's spelling of the lines whose operand the listing cannot show as written.
    std::vector<std::string> input = source;
    // The listing drops the comparison kind of set and the argument count of call, and does not
    // name the variable, so those rows need a fuller spelling to assemble. The indexes are
    // positions in source: a row added above them shifts them all.
    input[5] = "push.s \"world\"";
    input[6] = "push.v stack.#12[]";
    input[9] = "set.i.i lt";
    input[10] = "call.i 100004(1)";
    std::string text;
    for (const std::string& l : input) text += l + "\n";
    AsmResult r;
    // The lookup numbers "world" as 1 to match its place in GameString. The target 0x48 in the
    // text is byte 72, where set.i.i starts, so adding or removing instructions before it changes
    // what that branch points at.
    ASSERT_TRUE(Bytecode_Assemble(text, &r, [](std::string_view t) { return t == "world" ? 1u : 0u; })) << r.error;

    VM_SetDisassemblyStrings(GameString, nullptr);
    std::vector<std::string> listed;
    int32_t offset = 0;
    while (offset < int32_t(r.code.size())) {
        DisasmText out;
        const int32_t length =
            VM_DisassembleInstruction("code", r.code.data(), int32_t(r.code.size()), offset, &out);
        // The length moves the loop forward, so a result of 0 has to stop the test or the loop
        // would not end.
        ASSERT_GT(length, 0);
        // The line is copied first because the text is released on the next line.
        const std::string line(out.text, size_t(out.length));
        DisasmText_Free(&out);
        // "[address] offset : bytes  " then the mnemonic from column 36.
        const size_t colon = line.find(" : ");
        ASSERT_NE(colon, std::string::npos) << line;
        // The byte column has two hex digits per byte, so the search starts behind 24 digits for
        // the 12 bytes of push.d and behind 8 for a single word. The first space from there on
        // ends the column, whatever its width.
        const size_t afterBytes = line.find(' ', colon + 3 + 2 * size_t(length));
        listed.push_back(Squeeze(line.substr(line.find_first_not_of(' ', afterBytes))));
        offset += length;
    }
    // The lookup is set for the whole program and not for one call, so it is taken out again
    // before other tests list code.
    VM_SetDisassemblyStrings(nullptr, nullptr);
    EXPECT_EQ(listed, source);
}

TEST(BytecodeAssembler, OlderNumberingTranslatesBackOnLoad) {
    AsmResult r;
    ASSERT_TRUE(Bytecode_Assemble("top: push.d 2.5\n"
                                  "pop.v.v self.#4\n"
                                  "dup.v 0\n"
                                  "conv.d.v\n"
                                  "mul.v.v\n"
                                  "shr.i.i\n"
                                  "set.d.d lt\n"
                                  "set.v.v gt\n"
                                  "bt top\n"
                                  "call.i 100001(0)\n"
                                  "pushenv end\n"
                                  "end: popenv top\n"
                                  "ret.v\n"
                                  "exit.i\n"
                                  "break\n",
                                  &r))
        << r.error;
    std::vector<uint8_t> old = r.code;
    std::string error;
    ASSERT_TRUE(Bytecode_ToOldNumbering(&old, &error)) << error;
    // Without a difference here the way back below would prove nothing.
    EXPECT_NE(old, r.code);
    // The loader's word-by-word rewrite gives the block back.
    for (size_t at = 0; at < old.size(); at += size_t(VM_InstructionLength(VM_ReadU32(old.data() + at)))) {
        // Only the first word of an instruction is rewritten; operand words are stepped over,
        // since their values could look like opcodes. The loop takes the length after the word has
        // been replaced, so it is read in the newer numbering.
        const uint32_t w = VMOpcodeRemap(VM_ReadU32(old.data() + at));
        for (int i = 0; i < 4; ++i) old[at + size_t(i)] = uint8_t(w >> (8 * i));
    }
    EXPECT_EQ(old, r.code);

    for (const char* form : {"push.i.e 1", "push.l.v self.#1", "popz.v", "set.v.v 12", "set.i.i 0"}) {
        // exit.i takes one word, which puts the form under test at offset 4, the offset the error
        // has to name.
        ASSERT_TRUE(Bytecode_Assemble(std::string("exit.i\n") + form, &r)) << r.error;
        // The translation works in place, so it gets a copy. The exit.i in front can be
        // translated, and an equal buffer afterwards shows that a failure further on leaves the
        // earlier words alone too.
        std::vector<uint8_t> code = r.code;
        EXPECT_FALSE(Bytecode_ToOldNumbering(&code, &error)) << form;
        EXPECT_NE(error.find(" at 4 has no form in the older numbering"), std::string::npos) << error;
        EXPECT_EQ(code, r.code) << form;  // unchanged
    }
}

TEST(BytecodeAssembler, EntriesGoIntoTheDataFile) {
    GameDescription d;
    d.header.formatVersion = 15;
    d.bytecode.emplace();
    std::string error;
    ASSERT_TRUE(Bytecode_AssembleEntry(&*d.bytecode, "code_a",
                                       "push.s \"greeting\"\ncall.i show_message(1)\npopz.v\n", &error, 2, 1))
        << error;
    ASSERT_TRUE(Bytecode_AssembleEntry(&*d.bytecode, "code_b", "push.v self.hp\ncall.i show_message(1)\n", &error))
        << error;
    // A block that fails to assemble adds no entry, so the count below stays at 2, and the error
    // gets the entry's name in front.
    EXPECT_FALSE(Bytecode_AssembleEntry(&*d.bytecode, "code_c", "jump 0", &error));
    EXPECT_EQ(error, "code_c: line 1: unknown mnemonic \"jump\"");
    ASSERT_EQ(d.bytecode->entries.size(), 2u);
    EXPECT_EQ(d.bytecode->entries[0].localsCount, 2);
    EXPECT_EQ(d.bytecode->entries[0].argCount, 1);
    // Sites of one name merge into one FUNC record.
    ASSERT_EQ(d.bytecode->functions.size(), 1u);
    ASSERT_EQ(d.bytecode->functions[0].sites.size(), 2u);
    EXPECT_EQ(d.bytecode->functions[0].sites[1].code, "code_b");
    // push.v self.hp takes two words, so the call is at 8. Offsets count from the start of their
    // own block and do not run on from code_a.
    EXPECT_EQ(d.bytecode->functions[0].sites[1].offset, 8u);
    ASSERT_EQ(d.bytecode->variables.size(), 1u);
    EXPECT_EQ(d.bytecode->variables[0].name, "hp");

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteGameDataBytes(d, &bytes, &error)) << error;
    const size_t code = ChunkData(bytes, "CODE");
    const size_t strg = ChunkData(bytes, "STRG");
    ASSERT_NE(code, 0u);
    ASSERT_NE(strg, 0u);
    // The chunk data starts with the number of entries, followed by their file offsets, so the
    // first offset is 4 bytes in.
    const uint32_t entry = Get32(bytes, code + 4);
    // The field at entry + 12 holds the distance from itself to the code. It is signed because the
    // code may lie before the entry: an entry at 200 with a distance of -100 has its code at 112.
    const size_t block = entry + 12 + int32_t(Get32(bytes, entry + 12));
    // push.s and the call take 8 bytes each and popz takes 4.
    EXPECT_EQ(Get32(bytes, entry + 4), 20u);  // code length
    EXPECT_EQ(Get32(bytes, block), 0xC0060000u);
    // The string operand holds the index of its text in STRG.
    const uint32_t index = Get32(bytes, block + 4);
    // STRG starts with its count as well, so the index is checked against it before it is used to
    // reach into the table.
    ASSERT_LT(index, Get32(bytes, strg));
    const uint32_t at = Get32(bytes, strg + 4 + 4 * index);
    // The text follows a 4-byte field and is read up to its closing zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[at + 4])), "greeting");
}

TEST(BytecodeAssembler, StringOperandOutsideTheCodeIsAWriteError) {
    GameDescription d;
    d.bytecode.emplace();
    BytecodeDesc e;
    e.name = "broken";
    // The entry is filled in by hand, since the assembler would place the operand itself. An
    // operand at 2 needs bytes 2 to 5, and the code ends after byte 3.
    e.code = {0, 0, 0, 0};
    e.strings = {{2, "late"}};
    d.bytecode->entries.push_back(e);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WriteGameDataBytes(d, &bytes, &error));
    EXPECT_NE(error.find("code \"broken\": string operand at 2 lies outside the code"), std::string::npos) << error;
}

}  // namespace
