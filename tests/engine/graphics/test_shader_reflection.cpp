// Stage records made by the writer's encoder read back field for field, and
// damaged records are refused whole, with nothing left allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/Shader.h"
#include "engine/platform/MemoryManager.h"
#include "tools/datafile/WriteShaders.h"

namespace test_shader_reflection {

// The input most of the tests encode. Each table holds at least two entries, so a reader that
// steps by a wrong entry size fails on the later ones. The first uniform holds five elements and
// the second none, which covers both arrays and plain values.
ShaderStageDesc FullStage() {
    ShaderStageDesc s;
    // Four different bytes, so a swapped byte order cannot pass for the right value.
    s.word0 = 0xA1B2C3D4u;
    s.buffers = {{"Globals", 0, 96}, {"Extra", 3, 32}};
    s.uniforms = {{"tk_Matrices", 0, 0, 320, 5, 4, 4, 5},
                  {"_tint", 1, 16, 16, 3, 4, 1, 0},
                  {"offsets", 1, 0, 28, 3, 2, 1, 2}};
    s.samplers = {{"tk_BaseTexture", 0}, {"sampler__mask", 5}};
    // This description fills no list to go with this count; the tests compare only the number.
    s.fourthCount = 2;
    s.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 1}};
    s.code = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    return s;
}

// The result points into the vector's own storage and owns nothing, so the vector must outlive it
// and must not be resized while it is in use.
ShaderRecordRef Ref(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// Reads four bytes, lowest first, whatever the byte order of the host. Each byte is widened before
// its shift, because a plain byte would become a signed int and 0xFF << 24 would not fit in it.
// Nothing is bounds checked: at + 3 must lie inside the vector.
uint32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The inverse of WordAt: 0x11223344 is stored as 44 33 22 11. It overwrites in place and never
// grows the vector, so offsets read earlier stay valid.
void SetWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The state expected both after a free and after a refused parse. The null code pointer matters: a
// record that parsed well but has no code still gets a non-null one.
void ExpectEmpty(const ShaderReflection& r) {
    EXPECT_EQ(r.bufferCount + r.uniformCount + r.samplerCount + r.inputCount, 0);
    EXPECT_EQ(r.codeSize, 0u);
    EXPECT_EQ(r.buffers, nullptr);
    EXPECT_EQ(r.uniforms, nullptr);
    EXPECT_EQ(r.samplers, nullptr);
    EXPECT_EQ(r.inputs, nullptr);
    EXPECT_EQ(r.code, nullptr);
}

TEST(ShaderReflection, EncodedRecordReadsBackEveryField) {
    const ShaderStageDesc s = FullStage();
    const std::vector<uint8_t> bytes = EncodeShaderStageRecord(s);
    ShaderReflection r;
    ASSERT_TRUE(ShaderReflection_Parse(Ref(bytes), &r));
    EXPECT_EQ(r.word0, 0xA1B2C3D4u);
    EXPECT_EQ(r.fourthCount, 2);
    // The counts are asserted, not just expected, so that a wrong one ends the test before the
    // loop indexes past a table.
    ASSERT_EQ(r.bufferCount, 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_STREQ(r.buffers[i].name, s.buffers[size_t(i)].name.c_str());
        EXPECT_EQ(r.buffers[i].slot, s.buffers[size_t(i)].slot);
        EXPECT_EQ(r.buffers[i].size, s.buffers[size_t(i)].size);
    }
    ASSERT_EQ(r.uniformCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        const ShaderUniformDesc& u = s.uniforms[size_t(i)];
        const ShaderUniformInfo& got = r.uniforms[i];
        EXPECT_STREQ(got.name, u.name.c_str());
        EXPECT_EQ(got.buffer, u.buffer);
        EXPECT_EQ(got.offset, u.offset);
        EXPECT_EQ(got.size, u.size);
        EXPECT_EQ(got.type, u.type);
        EXPECT_EQ(got.columns, u.columns);
        EXPECT_EQ(got.rows, u.rows);
        EXPECT_EQ(got.elements, u.elements);
    }
    ASSERT_EQ(r.samplerCount, 2);
    EXPECT_STREQ(r.samplers[1].name, "sampler__mask");
    EXPECT_EQ(r.samplers[1].reg, 5);
    EXPECT_STREQ(r.samplers[0].name, "tk_BaseTexture");
    ASSERT_EQ(r.inputCount, 3);
    EXPECT_STREQ(r.inputs[2].semantic, "TEXCOORD");
    EXPECT_EQ(r.inputs[2].index, 1);
    EXPECT_STREQ(r.inputs[1].semantic, "COLOR");
    ASSERT_EQ(r.codeSize, s.code.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.code), r.codeSize), s.code);
    // codeSize leaves out the closing NUL, yet the copy has one, so index codeSize can still be
    // read.
    EXPECT_EQ(r.code[r.codeSize], 0);  // kept as text
    // The names are copies: the record may go away.
    EXPECT_TRUE(r.buffers[0].name < reinterpret_cast<const char*>(bytes.data()) ||
                r.buffers[0].name >= reinterpret_cast<const char*>(bytes.data() + bytes.size()));
    ShaderReflection_Free(&r);
    ExpectEmpty(r);
}

// An empty stage is valid, unlike a damaged one. Its code is a one-byte text holding only the NUL,
// so callers can read r.code without a null check, and the reflection still has to be freed.
TEST(ShaderReflection, RecordWithNoTablesAndNoCode) {
    const std::vector<uint8_t> bytes = EncodeShaderStageRecord(ShaderStageDesc{});
    ShaderReflection r;
    ASSERT_TRUE(ShaderReflection_Parse(Ref(bytes), &r));
    EXPECT_EQ(r.bufferCount + r.uniformCount + r.samplerCount + r.inputCount, 0);
    EXPECT_EQ(r.codeSize, 0u);
    ASSERT_NE(r.code, nullptr);
    EXPECT_EQ(r.code[0], 0);
    ShaderReflection_Free(&r);
}

TEST(ShaderReflection, NameOffsetZeroIsAnEmptyName) {
    ShaderStageDesc s;
    s.samplers = {{"tex", 2}};
    std::vector<uint8_t> bytes = EncodeShaderStageRecord(s);
    // The header word gives where the sampler table starts, and the first word there is the name
    // offset of entry 0. Only that word is cleared, so the register next to it must still read 2.
    SetWord(bytes, WordAt(bytes, kShaderRecord_Samplers), 0);
    ShaderReflection r;
    ASSERT_TRUE(ShaderReflection_Parse(Ref(bytes), &r));
    ASSERT_EQ(r.samplerCount, 1);
    EXPECT_STREQ(r.samplers[0].name, "");
    EXPECT_EQ(r.samplers[0].reg, 2);
    ShaderReflection_Free(&r);
}

// A damaged copy of the full record: patch one header or entry word, or cut
// the bytes the record may use.
struct Damage {
    // Shown in the trace when a case fails, since the loop itself gives no other hint which case
    // it was.
    const char* what;
    // May patch the bytes, lower the available size, or do both. The size is separate from the
    // vector so that a record can be cut short while its bytes stay in memory.
    void (*apply)(std::vector<uint8_t>& bytes, size_t* available);
};

// Reads the code's offset from the header, so it is only right while that header word is
// undamaged.
size_t CodeAt(const std::vector<uint8_t>& b) { return WordAt(b, kShaderRecord_Code); }

// The patched values sit on the edges of the arithmetic. 0xFFFFFFFF is -1 as a signed count,
// 0x7FFFFFFF entries overflow 32 bits once multiplied by an entry size, and 0xFFFFFFF8 plus 8
// wraps to 0, which would look like an offset inside the record. The code size of b.size() -
// CodeAt(b) + 1 is exactly one byte too long.
const Damage kDamages[] = {
    {"header cut short", [](std::vector<uint8_t>&, size_t* n) { *n = 51; }},
    {"nothing available", [](std::vector<uint8_t>&, size_t* n) { *n = 0; }},
    {"negative buffer count", [](std::vector<uint8_t>& b, size_t*) { SetWord(b, kShaderRecord_BufferCount, 0xFFFFFFFFu); }},
    {"buffer table past the end", [](std::vector<uint8_t>& b, size_t*) { SetWord(b, kShaderRecord_BufferCount, 1000); }},
    {"largest uniform count", [](std::vector<uint8_t>& b, size_t*) { SetWord(b, kShaderRecord_UniformCount, 0x7FFFFFFFu); }},
    {"absent uniform table with entries", [](std::vector<uint8_t>& b, size_t*) { SetWord(b, kShaderRecord_Uniforms, 0); }},
    {"sampler table offset wraps", [](std::vector<uint8_t>& b, size_t*) { SetWord(b, kShaderRecord_Samplers, 0xFFFFFFF8u); }},
    {"input table offset past the end",
     [](std::vector<uint8_t>& b, size_t*) { SetWord(b, kShaderRecord_Inputs, uint32_t(b.size())); }},
    {"sampler name past the end",
     [](std::vector<uint8_t>& b, size_t*) { SetWord(b, WordAt(b, kShaderRecord_Samplers) + 12, uint32_t(b.size())); }},
    {"last input name without its end",
     [](std::vector<uint8_t>& b, size_t* n) {
         // Points the name at the code and cuts the record before the code's NUL.
         SetWord(b, WordAt(b, kShaderRecord_Inputs) + 40, uint32_t(CodeAt(b)));
         *n = CodeAt(b) + WordAt(b, kShaderRecord_CodeSize);
         // The vector shrinks as well, so its own size ends where the available bytes do.
         b.resize(*n);
     }},
    {"code size past the end",
     [](std::vector<uint8_t>& b, size_t*) { SetWord(b, kShaderRecord_CodeSize, uint32_t(b.size() - CodeAt(b) + 1)); }},
    {"code size wraps", [](std::vector<uint8_t>& b, size_t*) { SetWord(b, kShaderRecord_CodeSize, 0xFFFFFFFFu); }},
    {"absent code with a size", [](std::vector<uint8_t>& b, size_t*) { SetWord(b, kShaderRecord_Code, 0); }},
    {"record cut inside the code", [](std::vector<uint8_t>& b, size_t* n) { *n = CodeAt(b) + 4; }},
};

TEST(ShaderReflection, DamagedRecordsAreRefusedWhole) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.what);
        // Encoded anew for each case, so that damage never adds up and each refusal has a single
        // cause.
        std::vector<uint8_t> bytes = EncodeShaderStageRecord(FullStage());
        size_t available = bytes.size();
        d.apply(bytes, &available);
        ShaderReflection r;
        r.bufferCount = 99;  // whatever was there before is not kept
        // data() is read after the damage was applied, and the length comes from the case, not
        // from the vector.
        EXPECT_FALSE(ShaderReflection_Parse({bytes.data(), available}, &r));
        // There is no free after this: a refused parse must have released whatever it had built.
        ExpectEmpty(r);
    }
}

TEST(ShaderReflection, NullRecordIsRefused) {
    ShaderReflection r;
    // The size is not zero, so the refusal has to come from the null pointer itself.
    EXPECT_FALSE(ShaderReflection_Parse({nullptr, 100}, &r));
    ExpectEmpty(r);
}

TEST(ShaderReflection, ErrorTextRecords) {
    ShaderStageDesc s;
    s.errorText = "line 3: 'vec5' : undeclared identifier";
    const std::vector<uint8_t> bytes = EncodeShaderStageRecord(s);
    // With an error text the record is just that text and its NUL, with no header or tables in
    // front.
    ASSERT_EQ(bytes.size(), s.errorText->size() + 1);
    char* text = ShaderRecord_CopyText(Ref(bytes));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, s.errorText->c_str());
    // The copy belongs to the caller and is released through the memory manager.
    MM_FREE(text);
    // The text's end must lie within the bytes the record may use.
    EXPECT_EQ(ShaderRecord_CopyText({bytes.data(), bytes.size() - 1}), nullptr);
    // With no bytes available the first character may not be read either, although the pointer is
    // good.
    EXPECT_EQ(ShaderRecord_CopyText({bytes.data(), 0}), nullptr);
    EXPECT_EQ(ShaderRecord_CopyText({nullptr, 10}), nullptr);
}

}  // namespace test_shader_reflection
