// The SHDR chunk: writer-made shader records load into the shader table with
// their references into the image, their error texts and attributes; damaged
// records stop the load with a line naming the chunk and the problem.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/datafile/DataReader.h"
#include "engine/datafile/ShaderChunk.h"
#include "engine/graphics/Shader.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/WriteShaders.h"

namespace test_shader_chunk {

using Bytes = std::vector<uint8_t>;
using dftest::ChunkData;
using dftest::Get32;
using dftest::Put32;

// Builds one stage record with one entry in each table. The sampler is named tk_BaseTexture and
// carries 1, which is where the baseTextureSampler value of 1 checked after loading comes from.
ShaderStageDesc Stage(const char* code) {
    ShaderStageDesc s;
    s.buffers = {{"Globals", 0, 32}};
    s.uniforms = {{"tint", 0, 16, 16, 3, 4, 1, 0}};
    s.samplers = {{"tk_BaseTexture", 1}};
    s.inputs = {{"POSITION", 0}};
    s.code = code;
    return s;
}

// A shader with code in both stages and two attributes. The patches in the damage test rely on
// this shape: changing the number of attributes moves the extended fields that follow their names
// in the record.
ShaderDesc Compiled(const char* name) {
    ShaderDesc d;
    d.name = name;
    d.kind = 1;
    d.vertex = Stage("void main() {}\n");
    d.pixel = Stage("out vec4 c; void main() { c = vec4(1.0); }\n");
    d.attributes = {"in_Position", "in_Colour"};
    return d;
}

// Leaves both stages unset, so the loader finds neither code nor error text and has to supply its
// own "Invalid shader" text.
ShaderDesc Named(const char* name) {
    ShaderDesc d;
    d.name = name;
    return d;
}

// Fills just one stage, and that one with text instead of code. The loader must therefore work out
// errorStage from which of the two slots is in use.
ShaderDesc ErrorText(const char* name, bool pixel, const char* text) {
    ShaderDesc d;
    d.name = name;
    ShaderStageDesc s;
    s.errorText = text;
    (pixel ? d.pixel : d.vertex) = s;
    return d;
}

class ShaderChunkTest : public dftest::LoadTest {
protected:
    // The loader and reset found for SHDR are saved before ShaderChunk_Register puts its own in
    // place; in the other order TearDown would restore the wrong pair. Freeing the shaders first
    // makes the counts start from an empty table.
    void SetUp() override {
        LoadTest::SetUp();
        Shader_FreeAll();
        previousLoad_ = DataFile_FindChunkLoader("SHDR");
        previousReset_ = DataFile_FindChunkReset("SHDR");
        ShaderChunk_Register();
        previousDebug_ = Console_SetDebug(&debug_);
    }
    // The debug console goes back before the fixture is destroyed, since debug_ is a member and a
    // console pointer left on it would dangle.
    void TearDown() override {
        Shader_FreeAll();
        Console_SetDebug(previousDebug_);
        DataFile_RegisterChunk("SHDR", previousLoad_, previousReset_);
        LoadTest::TearDown();
    }
    // Each index in absent names a list entry written with offset 0. The AUDO bytes matter to the
    // unterminated text case: an offset of size - 4 lands on the 't' of "tail", and reading on
    // from there meets the end of the file before a NUL.
    static Bytes WriteShaders(std::vector<ShaderDesc> shaders, std::vector<size_t> absent = {}) {
        GameDescription d;
        d.rawChunks.push_back({"AUDO", Bytes{'t', 'a', 'i', 'l'}});  // the file's last bytes: no NUL among them
        d.extraChunks.push_back(ShaderChunk(std::move(shaders), std::move(absent)));
        return Write(d);
    }
    // File offset of shader record i (from the chunk's list).
    static size_t Record(const Bytes& b, uint32_t i) { return Get32(b, ChunkData(b, "SHDR") + 4 + 4 * size_t(i)); }

    consoletest::CaptureConsole debug_;

private:
    tagIConsole* previousDebug_ = nullptr;
    DataChunkLoader previousLoad_ = nullptr;
    DataChunkReset previousReset_ = nullptr;
};

// List positions 0, 2, 3, 4 and 5 become table indexes 0 to 4, because the absent entry closes up.
// Record() takes the former and Shader_Get() the latter; they agree here just for the first
// shader.
TEST_F(ShaderChunkTest, RecordsLoadInOrderWithTheirCodeErrorsAndAttributes) {
    ShaderDesc extended = Compiled("sh_extended");
    extended.kind = 2;
    extended.extended = true;
    extended.version = 2;
    // The second block is empty on purpose: its size must load as 0 and its data pointer as null,
    // while the blocks after it keep their places.
    extended.furtherCode = {Bytes{1, 2, 3}, Bytes{}, Bytes{4, 5, 6, 7, 8}, Bytes{9}};
    extended.lastCode = {Bytes{10, 11}, Bytes{12}};
    // This goes to code[0], whose offset is word 2 of the record. The slots follow on from there,
    // so code[k] is word k + 2, and vertex and pixel code are slots 6 and 7.
    extended.otherCode[0] = Bytes{0xEE, 0xEF};
    // Entry 1 is absent (offset 0) and takes no place in the table.
    const Bytes bytes = WriteShaders({Compiled("sh_plain"), Compiled("unused"), ErrorText("sh_badvs", false, "VS: line 1"),
                                      ErrorText("sh_badps", true, "PS: line 9"), extended, Named("sh_none")},
                                     {1});
    ASSERT_TRUE(Load(bytes)) << dftest::g_console;
    ASSERT_EQ(Shader_Count(), 5);
    const uint8_t* image = GameData_Image();

    const ShaderDef* plain = Shader_Get(0);
    EXPECT_STREQ(plain->name, "sh_plain");
    EXPECT_EQ(plain->index, 0);
    EXPECT_EQ(plain->kind, 1);
    EXPECT_FALSE(plain->extended);
    EXPECT_EQ(plain->errorText, nullptr);
    EXPECT_GE(plain->deviceShader, 0);
    EXPECT_EQ(plain->baseTextureSampler, 1);
    ASSERT_EQ(plain->attributeCount, 2);
    EXPECT_STREQ(plain->attributes[0], "in_Position");
    EXPECT_STREQ(plain->attributes[1], "in_Colour");
    // Words 8 and 9 point into the image, with the rest of the image available.
    ASSERT_NE(plain->code[6].data, nullptr);
    EXPECT_EQ(plain->code[6].data, image + Get32(bytes, Record(bytes, 0) + 32));
    // The available length runs to the end of the file, not to the end of the stage record,
    // because the record's reference is a bare offset. The parser needs this limit to refuse
    // tables that reach past the image.
    EXPECT_EQ(plain->code[6].available, bytes.size() - Get32(bytes, Record(bytes, 0) + 32));
    EXPECT_EQ(plain->code[7].data, image + Get32(bytes, Record(bytes, 0) + 36));
    for (int k = 0; k < 6; ++k) EXPECT_EQ(plain->code[k].data, nullptr) << k;
    ShaderReflection pixel;
    // Parsing the slot proves that it refers to a whole stage record, not just to a plausible
    // address, and that the code text in it is NUL-terminated.
    ASSERT_TRUE(ShaderReflection_Parse(plain->code[7], &pixel));
    EXPECT_STREQ(reinterpret_cast<const char*>(pixel.code), "out vec4 c; void main() { c = vec4(1.0); }\n");
    ShaderReflection_Free(&pixel);

    const ShaderDef* badVs = Shader_Get(1);
    EXPECT_STREQ(badVs->name, "sh_badvs");
    ASSERT_NE(badVs->errorText, nullptr);
    EXPECT_STREQ(badVs->errorText, "VS: line 1");
    EXPECT_EQ(badVs->errorStage, kShaderStage_Vertex);
    // A shader with error text gets no device shader, so -1 marks it, while compiled ones have an
    // index of 0 or more.
    EXPECT_EQ(badVs->deviceShader, -1);
    const ShaderDef* badPs = Shader_Get(2);
    ASSERT_NE(badPs->errorText, nullptr);
    EXPECT_STREQ(badPs->errorText, "PS: line 9");
    EXPECT_EQ(badPs->errorStage, kShaderStage_Pixel);

    const ShaderDef* ext = Shader_Get(3);
    EXPECT_STREQ(ext->name, "sh_extended");
    EXPECT_TRUE(ext->extended);
    EXPECT_EQ(ext->kind, 2);
    EXPECT_EQ(ext->errorText, nullptr);
    ASSERT_NE(ext->code[0].data, nullptr);
    EXPECT_EQ(ext->code[0].data[1], 0xEF);
    const uint32_t sizes[4] = {3, 0, 5, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ext->extraSize[k], sizes[k]) << k;
        EXPECT_EQ(ext->extra[k].data == nullptr, sizes[k] == 0) << k;
    }
    EXPECT_EQ(ext->extra[2].data[4], 8);
    ASSERT_NE(ext->further[0].data, nullptr);
    EXPECT_EQ(ext->further[0].data[1], 11);
    EXPECT_EQ(ext->further[1].data[0], 12);

    // Neither stage record: the shader is marked invalid with a console line.
    const ShaderDef* none = Shader_Get(4);
    EXPECT_STREQ(none->name, "sh_none");
    ASSERT_NE(none->errorText, nullptr);
    EXPECT_STREQ(none->errorText, "Invalid shader");
    // The whole captured text is compared, so the two shaders that brought their own error text
    // must not have written to the debug console.
    EXPECT_EQ(debug_.text, "Invalid shader (is it marked as incompatible type for this target?) \"sh_none\":\n");
}

// The second load goes from two shaders to one, which would show entries appended to or left over
// from the first. The third describes no shaders at all, and the old table must still go.
TEST_F(ShaderChunkTest, ALaterLoadReplacesTheTableAndAFileWithoutShadersEmptiesIt) {
    ASSERT_TRUE(Load(WriteShaders({Compiled("a"), Compiled("b")})));
    ASSERT_EQ(Shader_Count(), 2);
    ASSERT_TRUE(Load(WriteShaders({Compiled("c")})));
    ASSERT_EQ(Shader_Count(), 1);
    EXPECT_STREQ(Shader_Get(0)->name, "c");
    ASSERT_TRUE(Load(Write(GameDescription{})));
    EXPECT_EQ(Shader_Count(), 0);
}

struct CorruptCase {
    const char* name;
    std::function<void(Bytes&)> patch;
    const char* expected;  // a fragment of the console line
};

TEST_F(ShaderChunkTest, DamagedRecordsStopTheLoadNamingTheProblem) {
    // Record offsets used by the patches: name at 0, another target's code at 8, vertex at 32,
    // pixel at 36, attribute count at 40, attribute names from 44. A count of 4000 needs 16000
    // bytes of names, more than the file has left, while 0xFFFFFFFF must be refused by a message
    // giving the count itself. A record placed at size - 8 starts inside the file but cannot fit.
    // The last patch writes word 14, beyond the two attribute names.
    const std::vector<CorruptCase> cases = {
        {"list longer than the chunk", [](Bytes& b) { Put32(b, ChunkData(b, "SHDR"), 0x10000000u); }, "shader list"},
        {"record outside the file", [](Bytes& b) { Put32(b, ChunkData(b, "SHDR") + 4, uint32_t(b.size()) - 8); },
         "shader record"},
        {"name outside the file", [](Bytes& b) { Put32(b, Record(b, 0), 0xFFFFFF00u); }, "shader name"},
        {"vertex code outside the file", [](Bytes& b) { Put32(b, Record(b, 0) + 32, uint32_t(b.size())); },
         "shader code"},
        {"other target's code outside the file", [](Bytes& b) { Put32(b, Record(b, 0) + 8, 0xFFFFFFF0u); },
         "shader code"},
        {"attribute count past the file", [](Bytes& b) { Put32(b, Record(b, 0) + 40, 4000); }, "shader attributes"},
        {"attribute count far too large", [](Bytes& b) { Put32(b, Record(b, 0) + 40, 0xFFFFFFFFu); },
         "shader 0: 4294967295 attributes"},
        {"attribute name outside the file", [](Bytes& b) { Put32(b, Record(b, 0) + 44, uint32_t(b.size()) + 4); },
         "shader attribute"},
        {"vertex record's uniform table past the file",
         [](Bytes& b) { Put32(b, Get32(b, Record(b, 0) + 32) + 8, 0x01000000u); },
         "shader 0: the vertex code record is damaged"},
        {"pixel record's code past the file",
         [](Bytes& b) { Put32(b, Get32(b, Record(b, 0) + 36) + 24, uint32_t(b.size())); },
         "shader 0: the pixel code record is damaged"},
        {"error text without its end",
         [](Bytes& b) { Put32(b, Record(b, 1) + 32, uint32_t(b.size()) - 4); },
         "shader 1: the vertex error text has no end"},
        {"extended code block past the file",
         [](Bytes& b) { Put32(b, Record(b, 2) + 4 * (11 + 1 + 2), 0x7FFFFFFFu); },  // size of the first block
         "shader code block"},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Text from the previous case would otherwise satisfy ConsoleHas, and a missing message
        // would go unnoticed.
        dftest::g_console.clear();
        ShaderDesc extended = Compiled("ext");
        extended.extended = true;
        extended.version = 1;
        extended.furtherCode[0] = Bytes{1, 2, 3, 4};
        // The order fixes the indexes in the patches and expected messages: 0 is the compiled
        // shader, 1 the error text, 2 the extended one.
        Bytes bytes = WriteShaders({Compiled("sh"), ErrorText("bad", false, "oops"), extended});
        // Loading the intact bytes first ties the later failure to the patch alone.
        ASSERT_TRUE(Load(bytes)) << dftest::g_console;  // untouched, the file loads
        c.patch(bytes);
        EXPECT_FALSE(Load(bytes));
        EXPECT_TRUE(ConsoleHas("Data file chunk SHDR: ")) << dftest::g_console;
        EXPECT_TRUE(ConsoleHas(c.expected)) << dftest::g_console;
    }
}

}  // namespace test_shader_chunk
