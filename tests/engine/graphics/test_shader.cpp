// The shader table on the recording device: how uniform writes are packed
// into the constant-buffer copies, which reflection entries count, name
// lookups, the pending and current shader, the built-in uniforms written on
// apply, compile failures and their report, drawing with a shader, and the
// device objects released and made again.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Lights.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Transform.h"
#include "tests/engine/graphics/ShaderTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_shader {

using shadertest::BufferBytes;
using shadertest::FloatsAt;
using shadertest::IntsAt;
using shadertest::PixelStage;
using shadertest::VertexStage;

// Names the shader being reported, as the runner's services do.
class ShaderReportServices final : public ErrorReportServices {
public:
    // Both answers are read when the report asks for them, so they describe the shader being
    // reported at that moment.
    const char* ShaderName() override { return Shader_ReportName(); }
    bool ShaderFragmentStage() override { return Shader_ReportPixelStage(); }
};

// Matrices, lights, event context, exit code and report services belong to the whole process. The
// fixture takes copies before a test changes them and puts them back afterwards, so the tests can
// run in any order.
class ShaderTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        texturetest::DeviceTest::SetUp();
        for (int32_t i = 0; i < 3; ++i) GR_3D_GetMatrix(i, savedMatrices_[i]);
        savedLights_ = Graphics_Lights();
        savedContext_ = EventContext;
        savedExit_ = g_ExitCode;
        // The services object is a member of the fixture. TearDown has to put the old one back
        // before the fixture is destroyed, or the report code would be left with a dangling
        // pointer.
        oldServices_ = ErrorReport_SetServices(&services_);
    }
    void TearDown() override {
        // Shaders are freed first, while the device they were made on is still up; the base
        // fixture ends last.
        Shader_FreeAll();
        ErrorReport_SetServices(oldServices_);
        // The matrices were saved in index order view, projection, world, but this call takes
        // world first, hence the indices 2, 0, 1.
        GR_3D_SetMatrices(&savedMatrices_[2], &savedMatrices_[0], &savedMatrices_[1]);
        Graphics_Lights() = savedLights_;
        EventContext = savedContext_;
        g_ExitCode = savedExit_;
        texturetest::DeviceTest::TearDown();
    }

    DeviceShader* Device(const ShaderDef* def) { return def ? DeviceShader_Get(def->deviceShader) : nullptr; }

    // A quad through the batcher, drawn.
    void DrawQuad(GPUTexture* texture) {
        // A 4 x 4 square, clockwise from the top-left, in opaque white with the whole texture. The
        // flush turns the queued quad into a device draw, which the tests then look up in the
        // records.
        const float corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
        const float uv[4] = {0, 0, 1, 1};
        const uint32_t colours[4] = {~0u, ~0u, ~0u, ~0u};
        ASSERT_TRUE(Graphics_WriteQuad4(texture, corners, uv, colours));
        Batch_Flush();
    }

    std::string LastError() const {
        // The text counts only while the error flag is up; otherwise the result is empty, so text
        // left from an earlier error is not taken for a new one.
        const char* t = error_last.GetStringText();
        return error_occurred && t ? t : "";
    }

    shadertest::ShaderMaker maker;

private:
    Matrix savedMatrices_[3];
    LightTable savedLights_{};
    EventContextRecord savedContext_{};
    int32_t savedExit_ = 0;
    ShaderReportServices services_;
    ErrorReportServices* oldServices_ = nullptr;
};

// ---------------------------------------------------------------------------
// Packing

struct PackCase {
    const char* what;
    // After the name come the buffer, the byte offset and the byte size; the last three numbers
    // are the components across, the rows and the array length, with 0 for a uniform that is not
    // an array.
    ShaderUniformDesc uniform;  // at offset 0 of a 48-byte vertex buffer
    std::vector<float> given;
    std::vector<float> buffer;  // the 12 floats of the buffer after the write (0 = untouched)
    const char* line;           // debug line, or null
};

TEST_F(ShaderTest, UniformWritesArePackedByTheUniformsShape) {
    // Array elements start on 16-byte registers, but the last one is not padded, so float2[2]
    // takes 16 + 8 = 24 bytes, float3[2] 28 and a scalar array of three 36. In the second case the
    // third value lands at byte 16, which is float 4 of the buffer. A fifth value would land at
    // byte 32, past the 24, and is dropped without a message, while six values make three whole
    // elements and the entire write is refused.
    const PackCase cases[] = {
        {"float2[2]: each element in its own register", {"pairs", 0, 0, 24, 3, 2, 1, 2}, {1, 2, 3, 4},
         {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0}, nullptr},
        {"float2[2]: a trailing value goes into the next register inside the uniform",
         {"pairs", 0, 0, 24, 3, 2, 1, 2}, {1, 2, 3}, {1, 2, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}, nullptr},
        {"float2[2]: a trailing value past the uniform is dropped", {"pairs", 0, 0, 24, 3, 2, 1, 2},
         {1, 2, 3, 4, 5}, {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0}, nullptr},
        {"float2[2]: less than one element", {"pairs", 0, 0, 24, 3, 2, 1, 2}, {9},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Trying to set too little data for shader uniform pairs...\n"},
        {"float2[2]: three elements", {"pairs", 0, 0, 24, 3, 2, 1, 2}, {1, 2, 3, 4, 5, 6},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Trying to set too much data for shader uniform pairs...\n"},
        {"float3[2]", {"triples", 0, 0, 28, 3, 3, 1, 2}, {1, 2, 3, 4, 5, 6},
         {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}, nullptr},
        {"float4: no more than its size", {"plain", 0, 0, 16, 3, 4, 1, 0}, {1, 2, 3, 4, 5, 6},
         {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr},
        {"float4[2]: copied as it stands", {"quads", 0, 0, 32, 3, 4, 1, 2}, {1, 2, 3, 4, 5},
         {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0}, nullptr},
        {"a scalar array with a trailing part", {"scalars", 0, 0, 36, 3, 1, 1, 3}, {7, 8},
         {7, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}, nullptr},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new shader for each case means its buffer copy starts out as zeros, so a float left
        // untouched reads 0.
        ShaderDef* def = maker.Add("packing", VertexStage(48, {c.uniform}), PixelStage(16, {}));
        Shader_Set(def->index);
        // Cleared after the shader is set, so a line found afterwards comes from the uniform
        // write.
        debug.lines.clear();
        // Handle 0 is the one uniform the shader declares.
        Shader_SetUniformFloatArray(0, static_cast<int32_t>(c.given.size()), c.given.data());
        EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 0, 12), c.buffer);
        if (c.line) {
            EXPECT_TRUE(debug.Has(c.line)) << c.line;
        } else {
            EXPECT_TRUE(debug.lines.empty());
        }
    }
}

Matrix Numbered(float base) {
    Matrix m;
    // All sixteen entries differ, so a transposed matrix cannot pass for a straight one.
    for (int32_t i = 0; i < 16; ++i) m.m[i] = base + float(i);
    return m;
}

TEST_F(ShaderTest, MatricesOfKindOneAreStoredTransposedAndOnlyWholeOnesThatFit) {
    const ShaderUniformDesc pair{"bones", 0, 0, 128, 5, 4, 4, 2};  // two matrices in a 160-byte buffer
    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        ShaderDef* def = maker.Add("matrices", VertexStage(160, {pair}), PixelStage(16, {}), kind);
        Shader_Set(def->index);
        const Matrix given[3] = {Numbered(0), Numbered(100), Numbered(200)};
        float flat[48];
        // Sixteen floats, 64 bytes, per matrix, laid end to end as the setter expects them.
        for (int32_t k = 0; k < 3; ++k) std::memcpy(flat + 16 * k, given[k].m, 64);
        // Three matrices offered to a uniform of two: the third is not written.
        ASSERT_TRUE(Shader_SetUniformMatrix(0, 3, flat));
        const std::vector<uint8_t> bytes = BufferBytes(def, 0);
        for (int32_t k = 0; k < 2; ++k) {
            // For kind 1 the second stored float is At(1, 0), for kind 0 it is At(0, 1). The loop
            // below checks this for every element of both matrices.
            const std::vector<float> stored = FloatsAt(bytes, 64 * size_t(k), 16);
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c)
                    EXPECT_EQ(stored[size_t(4 * r + c)], kind == 1 ? given[k].At(c, r) : given[k].At(r, c))
                        << k << " " << r << c;
        }
        // The 32 bytes behind the uniform would take the start of a third matrix. They must still
        // be zero, although the call that offered three returned true.
        EXPECT_EQ(FloatsAt(bytes, 128, 8), std::vector<float>(8, 0.0f));

        // Less than one whole matrix writes nothing under the matrix rule.
        ShaderDef* other = maker.Add("matrices", VertexStage(160, {pair}), PixelStage(16, {}), 1);
        Shader_Set(other->index);
        // Fifteen floats fall one short of a matrix. The call succeeds but stores nothing, so a
        // true result does not prove that a value was written.
        ASSERT_TRUE(Shader_SetUniformFloatArray(0, 15, flat));
        EXPECT_EQ(FloatsAt(BufferBytes(other, 0), 0, 16), std::vector<float>(16, 0.0f));
    }
}

TEST_F(ShaderTest, IntegerWritesTruncateAndScalarWritesTakeTheCountGiven) {
    ShaderDef* def = maker.Add("ints", VertexStage(32, {{"counts", 0, 0, 16, 2, 4, 1, 0}, {"tint", 0, 16, 16, 3, 4, 1, 0}}),
                               PixelStage(16, {}));
    Shader_Set(def->index);
    // The values arrive as doubles and lose their fraction towards zero, so -2.9 gives -2 and not
    // -3. One too large for 32 bits is expected to give INT32_MIN.
    ASSERT_TRUE(Shader_SetUniformInts(0, 4, 2.9, -2.9, 7.0, 1e12));
    EXPECT_EQ(IntsAt(BufferBytes(def, 0), 0, 4), (std::vector<int32_t>{2, -2, 7, INT32_MIN}));
    // The count decides how much is stored: with 2 the two nines are ignored, and the second half
    // of the float4 keeps its zeros.
    ASSERT_TRUE(Shader_SetUniformFloats(1, 2, 0.5, 0.25, 9.0, 9.0));
    EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 16, 4), (std::vector<float>{0.5f, 0.25f, 0.0f, 0.0f}));
}

TEST_F(ShaderTest, WritesNeedACurrentCompiledShaderAndAHandleInItsList) {
    ShaderDef* def = maker.Add("one", VertexStage(16, {{"v", 0, 0, 16, 3, 4, 1, 0}}), PixelStage(16, {}));
    const float values[4] = {1, 2, 3, 4};
    EXPECT_FALSE(Shader_SetUniformFloatArray(0, 4, values)) << "no shader current";
    Shader_Set(def->index);
    EXPECT_TRUE(Shader_SetUniformFloatArray(0, 4, values));
    // With one uniform in the list, -1 and 1 are the nearest handles on either side of the valid
    // one.
    EXPECT_FALSE(Shader_SetUniformFloatArray(-1, 4, values));
    EXPECT_FALSE(Shader_SetUniformFloatArray(1, 4, values));
    EXPECT_FALSE(Shader_SetUniformMatrix(1, 1, values));
    // A shader whose stage failed can still be made current, but it has no device shader and so
    // nothing to write to.
    ShaderStageDesc broken;
    broken.errorText = "no";
    ShaderDef* failed = maker.Add("failed", &broken, nullptr);
    Shader_Set(failed->index);
    EXPECT_FALSE(Shader_SetUniformFloats(0, 1, 1, 0, 0, 0)) << "no device shader";
}

// ---------------------------------------------------------------------------
// Reflection and names

TEST_F(ShaderTest, UniformsOutsideTheirBufferAreDroppedAndPixelUniformsUseThePixelBuffers) {
    // A uniform counts if its buffer exists and its bytes lie within that buffer. Here buffer 1 is
    // not in the vertex stage, 8 + 16 = 24 runs past 16 bytes, and -4 lies before the start. The
    // last entry ends at 12 + 4 = 16 exactly and is kept, even though it overlaps the first.
    ShaderDef* def = maker.Add(
        "entries",
        VertexStage(16, {{"a", 0, 0, 16, 3, 4, 1, 0},
                         {"wrongBuffer", 1, 0, 16, 3, 4, 1, 0},
                         {"pastTheEnd", 0, 8, 16, 3, 4, 1, 0},
                         {"negative", 0, -4, 4, 3, 1, 1, 0},
                         {"b", 0, 12, 4, 3, 1, 1, 0}}),
        PixelStage(32, {{"p", 0, 16, 16, 3, 4, 1, 0}}));
    const DeviceShader* ds = Device(def);
    ASSERT_NE(ds, nullptr);
    // Dropped entries leave no gaps: the vertex uniforms that remain get handles 0 and 1, and the
    // pixel uniform follows with 2.
    ASSERT_EQ(ds->uniformCount, 3);
    EXPECT_EQ(Shader_FindUniform(def, "a"), 0);
    EXPECT_EQ(Shader_FindUniform(def, "wrongBuffer"), -1);
    EXPECT_EQ(Shader_FindUniform(def, "pastTheEnd"), -1);
    EXPECT_EQ(Shader_FindUniform(def, "negative"), -1);
    EXPECT_EQ(Shader_FindUniform(def, "b"), 1);
    const int32_t p = Shader_FindUniform(def, "p");
    ASSERT_EQ(p, 2);
    // Both stages share one list of buffers, with the vertex stage's first, so the pixel stage's
    // own buffer 0 becomes index 1 of the shader.
    EXPECT_EQ(ds->uniforms[p].buffer, 1);
    ASSERT_EQ(ds->bufferCount, 2);
    EXPECT_EQ(ds->buffers[1].stage, kShaderStage_Pixel);
    EXPECT_EQ(ds->buffers[1].slot, 1);

    Shader_Set(def->index);
    const float values[4] = {1, 2, 3, 4};
    ASSERT_TRUE(Shader_SetUniformFloatArray(p, 4, values));
    EXPECT_EQ(FloatsAt(BufferBytes(def, 1), 16, 4), (std::vector<float>{1, 2, 3, 4}));
    // Handles of both stages go through the same setter, so a mistake in the buffer index would
    // show as bytes in the vertex copy.
    EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 0, 4), std::vector<float>(4, 0.0f));
}

TEST_F(ShaderTest, NamesAreFoundAsGivenOrWithTheCompilersPrefix) {
    ShaderDef* def = maker.Add(
        "names", VertexStage(64, {{"glow", 0, 0, 16, 3, 4, 1, 0}, {"_glow", 0, 16, 16, 3, 4, 1, 0}, {"_tint", 0, 32, 16, 3, 4, 1, 0}}),
        PixelStage(16, {}, {{"sampler__mask", 5}, {"tk_BaseTexture", 2}, {"mask", 6}}));
    EXPECT_EQ(Shader_FindUniform(def, "glow"), 0) << "the exact name earlier in the list wins";
    // The list has no plain entry of this name, so the one with the leading underscore answers.
    // Asking with the underscore finds the same entry.
    EXPECT_EQ(Shader_FindUniform(def, "tint"), 2);
    EXPECT_EQ(Shader_FindUniform(def, "_tint"), 2);
    EXPECT_EQ(Shader_FindUniform(def, "Tint"), -1);
    EXPECT_EQ(Shader_FindUniform(def, nullptr), -1);
    // The result is the texture stage and not the position in the list. The prefixed entry stands
    // before the plain one with stage 6 and therefore wins, as list order decides.
    EXPECT_EQ(Shader_FindSampler(def, "mask"), 5);
    EXPECT_EQ(Shader_FindSampler(def, "tk_BaseTexture"), 2);
    EXPECT_EQ(Shader_FindSampler(def, "none"), -1);
    // The base texture's stage is looked up when the shader is made and kept in the definition, so
    // binding a texture needs no search.
    EXPECT_EQ(def->baseTextureSampler, 2);

    ShaderStageDesc broken;
    broken.errorText = "no";
    // A shader that failed has no reflection lists, and a lookup must answer -1 for it.
    const ShaderDef* failed = maker.Add("failed", &broken, nullptr);
    EXPECT_EQ(Shader_FindUniform(failed, "glow"), -1);
    EXPECT_EQ(Shader_FindSampler(failed, "mask"), -1);
}

TEST_F(ShaderTest, FindByNameGivesTheLowestIndexOfAnExactName) {
    EXPECT_EQ(Shader_FindByName("sh_blur"), -1);
    // The null is a shader without a name: it takes index 1, and the search must step over it. The
    // first name appears twice, at 0 and 3, to show that the lower index is the answer.
    const char* names[] = {"sh_blur", nullptr, "sh_glow", "sh_blur"};
    for (const char* name : names) maker.Add(name, nullptr, nullptr);
    EXPECT_EQ(Shader_FindByName("sh_blur"), 0);
    EXPECT_EQ(Shader_FindByName("sh_glow"), 2);
    EXPECT_EQ(Shader_FindByName("SH_GLOW"), -1);
    EXPECT_EQ(Shader_FindByName(nullptr), -1);
    // Freeing empties the table, so names found before are gone and the count is 0.
    Shader_FreeAll();
    EXPECT_EQ(Shader_FindByName("sh_blur"), -1);
    EXPECT_EQ(Shader_Count(), 0);
}

TEST_F(ShaderTest, InputsMapTheirSemanticsToUsageCodes) {
    ShaderStageDesc vs = VertexStage(16, {});
    // The mixed spellings show that case does not matter in a semantic. A name that is not known
    // is treated like TEXCOORD, which is why the last expected code is 4 again.
    vs.inputs = {{"position", 0}, {"COLOR", 1},  {"Normal", 0},   {"TEXCOORD", 2}, {"BLENDWEIGHT", 0},
                 {"BLENDINDICES", 0}, {"PSIZE", 0}, {"TANGENT", 0}, {"BINORMAL", 0}, {"TESSFACTOR", 0},
                 {"POSITIONT", 0}, {"FOG", 0},   {"SOMETHING", 3}};
    const ShaderDef* def = maker.Add("inputs", vs, PixelStage(16, {}));
    const DeviceShader* ds = Device(def);
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->inputCount, 13);
    const int32_t usages[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 4};
    for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(ds->inputs[i].usage, usages[i]) << i;
    // The semantic's own number is carried along for known and unknown names alike.
    EXPECT_EQ(ds->inputs[1].index, 1);
    EXPECT_EQ(ds->inputs[12].index, 3);
}

// ---------------------------------------------------------------------------
// Pending and current

TEST_F(ShaderTest, SettingTheCurrentShaderAgainNeitherFlushesNorRewritesTheBuiltins) {
    ShaderDef* def = maker.Add("same", VertexStage(320, {{"tk_Matrices", 0, 0, 320, 5, 4, 4, 5}}), PixelStage(16, {}));
    Shader_Set(def->index);
    // Five matrices of sixteen floats make 80 values. Setting the shader has already filled the
    // built-in matrices, so overwriting them with sevens shows whether a later step writes them
    // again.
    const std::vector<float> junk(80, 7.0f);
    ASSERT_TRUE(Shader_SetUniformMatrix(def->uMatrices, 5, junk.data()));
    const float corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    const float uv[4] = {0, 0, 1, 1};
    const uint32_t colours[4] = {~0u, ~0u, ~0u, ~0u};
    ASSERT_TRUE(Graphics_WriteQuad4(nullptr, corners, uv, colours));
    // Cleared while the quad is still queued, so a draw found below can only come from setting the
    // shader a second time.
    dev->ClearRecords();
    Shader_Set(def->index);
    EXPECT_EQ(dev->DrawCount(), 0) << "the queued quad stays queued";
    EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 0, 80), junk);
    EXPECT_EQ(Shader_Current(), def);
}

TEST_F(ShaderTest, AnotherShaderTakesEffectAfterWhatWasQueuedIsDrawn) {
    ShaderDef* a = maker.Add("a", VertexStage(16, {}), PixelStage(16, {}));
    ShaderDef* b = maker.Add("b", VertexStage(16, {}), PixelStage(16, {}));
    Shader_Set(a->index);
    const float corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    const float uv[4] = {0, 0, 1, 1};
    const uint32_t colours[4] = {~0u, ~0u, ~0u, ~0u};
    // Queued while the first shader is current, so it has to be drawn with that one, whatever is
    // set afterwards.
    ASSERT_TRUE(Graphics_WriteQuad4(nullptr, corners, uv, colours));
    dev->ClearRecords();
    // Setting another shader flushes the batch before the change is applied. In the other order
    // the queued quad would be drawn with the new shader's stages.
    Shader_Set(b->index);
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawAt(0).draw.vertexShader, Device(a)->vertex);
    EXPECT_EQ(dev->DrawAt(0).draw.pixelShader, Device(a)->pixel);
    EXPECT_EQ(Shader_Current(), b);
    EXPECT_EQ(Shader_Pending(), b);
    // The index -1 stands for no shader and is a valid request, not an illegal handle.
    Shader_Set(-1);
    EXPECT_EQ(Shader_Current(), nullptr);
    EXPECT_EQ(Shader_Pending(), nullptr);
}

TEST_F(ShaderTest, APendingShaderResetBeforeAnyApplyNeverBecomesCurrent) {
    ShaderDef* a = maker.Add("a", VertexStage(16, {}), PixelStage(16, {}));
    ShaderDef* b = maker.Add("b", VertexStage(16, {}), PixelStage(16, {}));
    Shader_SetPending(a);
    EXPECT_EQ(Shader_Pending(), a);
    EXPECT_EQ(Shader_Current(), nullptr) << "nothing is applied by SetPending";
    // With no shader current there is nothing to change back, so the reset merely drops the
    // pending one.
    Shader_Reset();
    EXPECT_EQ(Shader_Pending(), nullptr);
    EXPECT_EQ(Shader_Current(), nullptr);
    // Nothing left pending: a later apply keeps the default shaders.
    Shader_Apply();
    EXPECT_EQ(Shader_Current(), nullptr);

    // With a shader current, reset makes the change to none.
    Shader_Set(b->index);
    // One shader is current and another pending. The reset must end at none, neither keeping the
    // first nor letting the second through.
    Shader_SetPending(a);
    Shader_Reset();
    EXPECT_EQ(Shader_Current(), nullptr);
    EXPECT_EQ(Shader_BaseTextureStage(), 0);
}

TEST_F(ShaderTest, AnIndexOutsideTheTableIsReportedAndChangesNothing) {
    ShaderDef* a = maker.Add("a", VertexStage(16, {}), PixelStage(16, {}));
    Shader_Set(a->index);
    // The table holds index 0 alone, so 1 is the first index past its end. The value -1 is missing
    // on purpose, since it selects no shader.
    for (int32_t bad : {1, 5, -2, INT32_MIN}) {
        // The error state is cleared each time, so the text found belongs to this index and not to
        // the one before.
        Error_ResetState();
        Shader_Set(bad);
        EXPECT_NE(LastError().find("Illegal shader handle"), std::string::npos) << bad;
        EXPECT_EQ(Shader_Current(), a);
        EXPECT_EQ(Shader_Pending(), a);
    }
}

TEST_F(ShaderTest, ApplyWritesTheTransformsLightsAmbientAndSwitch) {
    // The offsets follow on from each other: five matrices take 320 bytes, the ambient colour 16,
    // and each light array 8 * 16 = 128, which puts the switch at 720.
    ShaderDef* def = maker.Add("builtins",
                               VertexStage(752, {{"tk_Matrices", 0, 0, 320, 5, 4, 4, 5},
                                                 {"tk_AmbientColour", 0, 320, 16, 3, 4, 1, 0},
                                                 {"tk_Lights_Direction", 0, 336, 128, 3, 4, 1, 8},
                                                 {"tk_Lights_PosRange", 0, 464, 128, 3, 4, 1, 8},
                                                 {"tk_Lights_Colour", 0, 592, 128, 3, 4, 1, 8},
                                                 {"tk_LightingEnabled", 0, 720, 4, 2, 1, 1, 0}}),
                               PixelStage(16, {}));
    // The three ranges, 1 to 16, 20 to 35 and 40 to 55, do not overlap, so a matrix in the wrong
    // place is noticed.
    Matrix view = Numbered(1), projection = Numbered(20), world = Numbered(40);
    GR_3D_SetMatrices(&world, &view, &projection);
    LightTable& lights = Graphics_Lights();
    lights.lighting = 1;
    lights.ambient = 0x80FF4000u;  // alpha 0x80, blue 0xFF, green 0x40, red 0
    for (int32_t i = 0; i < kLightCount; ++i) {
        for (int32_t c = 0; c < 4; ++c) {
            lights.direction[i][c] = float(10 * i + c);
            lights.position[i][c] = float(100 + 10 * i + c);
            // No colour component is 0, so the zeros expected for a disabled light cannot be
            // mistaken for its own colour.
            lights.colour[i][c] = 0.5f + float(c) / 8;
        }
        // Lights with an even index are on and the odd ones off.
        lights.enable[i] = i % 2 == 0 ? 1.0f : 0.0f;
    }

    // Applying the shader copies the state as it is now, so the matrices and the lights have to be
    // set before this call.
    Shader_Set(def->index);
    const std::vector<uint8_t> bytes = BufferBytes(def, 0);
    // The built-in array holds the matrices in the order of GR_3D_GetMatrix, including those that
    // were not set directly above. The two checks after the loop pin view to place 0 and world to
    // place 2, which comparing with the getter alone would not prove.
    for (int32_t k = 0; k < kMatrixCount; ++k) {
        Matrix m;
        GR_3D_GetMatrix(k, m);
        EXPECT_EQ(FloatsAt(bytes, 64 * size_t(k), 16), std::vector<float>(m.m, m.m + 16)) << "matrix " << k;
    }
    EXPECT_EQ(FloatsAt(bytes, 0, 16), std::vector<float>(view.m, view.m + 16));
    EXPECT_EQ(FloatsAt(bytes, 128, 16), std::vector<float>(world.m, world.m + 16));
    const std::vector<float> ambient = FloatsAt(bytes, 320, 4);
    EXPECT_FLOAT_EQ(ambient[0], 0.0f);
    // The packed colour has red in its lowest byte, so green 0x40 = 64 becomes 64 / 255.
    EXPECT_FLOAT_EQ(ambient[1], 64.0f / 255);
    EXPECT_FLOAT_EQ(ambient[2], 1.0f);
    EXPECT_FLOAT_EQ(ambient[3], 128.0f / 255);
    for (int32_t i = 0; i < kLightCount; ++i) {
        const std::vector<float> d = FloatsAt(bytes, 336 + 16 * size_t(i), 4);
        const std::vector<float> p = FloatsAt(bytes, 464 + 16 * size_t(i), 4);
        const std::vector<float> c = FloatsAt(bytes, 592 + 16 * size_t(i), 4);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(d[size_t(k)], lights.direction[i][k]) << i;
            EXPECT_EQ(p[size_t(k)], lights.position[i][k]) << i;
            // A light that is off keeps its direction and position in the buffer but gets a black
            // colour with alpha 0, so a shader can add up all of them without testing a flag.
            EXPECT_EQ(c[size_t(k)], i % 2 == 0 ? lights.colour[i][k] : 0.0f) << i;
        }
    }
    EXPECT_EQ(IntsAt(bytes, 720, 1)[0], 1);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(ShaderTest, AStageHoldingTextIsTheErrorAndSettingItReportsInTheShaderContext) {
    ShaderStageDesc text;
    text.errorText = "ERROR: 0:3: 'vec5' : no such type";
    struct Case {
        bool vertex;
        int32_t stage;
        const char* header;
    };
    for (const Case& c : {Case{true, kShaderStage_Vertex, "FATAL ERROR in Vertex Shader compilation\n\nShaderName: broken"},
                          Case{false, kShaderStage_Pixel, "FATAL ERROR in Fragment Shader compilation\n\nShaderName: broken"}}) {
        // The other stage is left out, so the reported stage and text can come from nowhere but
        // the broken one.
        ShaderDef* def = maker.Add("broken", c.vertex ? &text : nullptr, c.vertex ? nullptr : &text);
        ASSERT_NE(def->errorText, nullptr);
        EXPECT_STREQ(def->errorText, "ERROR: 0:3: 'vec5' : no such type");
        EXPECT_EQ(def->errorStage, c.stage);
        EXPECT_EQ(def->deviceShader, -1);
        // Asking for another compile does not bring a failed shader back.
        EXPECT_FALSE(Shader_Compile(def));

        // Setting the broken shader swaps in a shader context for the report, so the test first
        // puts up an event context of its own to see it return.
        EventContext = {4, 3, 0};  // a step event running
        Error_ResetState();
        Shader_Set(def->index);
        const std::string shown = LastError();
        EXPECT_NE(shown.find(c.header), std::string::npos) << shown;
        EXPECT_NE(shown.find("ERROR: 0:3: 'vec5' : no such type"), std::string::npos) << shown;
        EXPECT_EQ(EventContext.type, 3) << "the running event's context is put back";
        // The failed shader does become current, but without device objects, so drawing goes on
        // with the default shaders.
        EXPECT_EQ(Shader_Current(), def);
        EXPECT_EQ(Shader_CurrentDevice(), nullptr);
        EXPECT_EQ(Shader_BaseTextureStage(), 0) << "the default shaders draw and sample stage 0";
        // The shader is unset before the next case, which gets a new one with the other stage
        // broken.
        Shader_Set(-1);
    }
    // Neither stage: no error text, no device shader.
    ShaderDef* none = maker.Add("none", nullptr, nullptr);
    EXPECT_EQ(none->errorText, nullptr);
    EXPECT_EQ(none->deviceShader, -1);
    EXPECT_FALSE(Shader_Compile(none));
}

TEST_F(ShaderTest, AStageTheDeviceCannotMakeGivesItsMessage) {
    struct Case {
        NullGPUCall call;
        const char* text;
        int32_t stage;
        int32_t code;
    };
    const Case cases[] = {{kNullCall_VertexShader, "Vertex shader not compatible with this device", 0, -1},
                          {kNullCall_PixelShader, "Pixel shader not compatible with this device", 1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The device refuses this kind of object from here on, for the direct call and for the
        // shader added through the maker alike.
        dev->SetCreateResult(c.call, kGPU_E_FAIL);
        const std::vector<uint8_t> vs = EncodeShaderStageRecord(VertexStage(16, {}));
        const std::vector<uint8_t> ps = EncodeShaderStageRecord(PixelStage(16, {}));
        // The code tells the failing stage: -1 for the vertex stage and -2 for the pixel stage.
        EXPECT_EQ(DeviceShader_Create({vs.data(), vs.size()}, {ps.data(), ps.size()}), c.code);
        ShaderDef* def = maker.Add("refused", VertexStage(16, {}), PixelStage(16, {}));
        // The device works normally again before the checks; the failure was recorded while the
        // shader was made.
        dev->SetCreateResult(c.call, kGPU_OK);
        ASSERT_NE(def->errorText, nullptr);
        EXPECT_STREQ(def->errorText, c.text);
        EXPECT_EQ(def->errorStage, c.stage);
        EXPECT_EQ(def->deviceShader, -1);
    }
    // A record that cannot be read makes nothing either.
    const std::vector<uint8_t> vs = EncodeShaderStageRecord(VertexStage(16, {}));
    const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A stage that cannot be decoded gives the same code as one the device refuses, so callers
    // need to tell only the stages apart.
    EXPECT_EQ(DeviceShader_Create({vs.data(), vs.size()}, {junk, sizeof junk}), -2);
    EXPECT_EQ(DeviceShader_Create({junk, sizeof junk}, {vs.data(), vs.size()}), -1);
}

// ---------------------------------------------------------------------------
// Drawing and the device

TEST_F(ShaderTest, DrawsUseTheShadersStagesBuffersAndBaseTextureStage) {
    ShaderDef* def = maker.Add("draw", VertexStage(32, {{"offset", 0, 0, 16, 3, 4, 1, 0}}),
                               PixelStage(16, {{"tint", 0, 0, 16, 3, 4, 1, 0}}, {{"tk_BaseTexture", 3}}));
    const DeviceShader* ds = Device(def);
    ASSERT_NE(ds, nullptr);
    GPUTexture* texture = Texture_GetHandle(graphicstest::MakeFilledTexture(4, 4, 0xFF00FF00u));
    Shader_Set(def->index);
    // The shader samples its base texture at the stage of its own sampler, 3 here, and the batcher
    // has to bind the quad's texture there instead of at stage 0.
    EXPECT_EQ(Shader_BaseTextureStage(), 3);
    ASSERT_TRUE(Shader_SetUniformFloats(0, 4, 1, 2, 3, 4));
    // Handle 1 is the pixel uniform, as handles continue from the vertex list. Three values are
    // given, so the fourth component stays 0.
    ASSERT_TRUE(Shader_SetUniformFloats(1, 3, 0.5, 0.25, 0.125, 0));
    dev->ClearRecords();
    DrawQuad(texture);
    ASSERT_EQ(dev->DrawCount(), 1);
    const GPUDrawCapture& d = dev->DrawAt(0).draw;
    EXPECT_EQ(d.vertexShader, ds->vertex);
    EXPECT_EQ(d.pixelShader, ds->pixel);
    EXPECT_NE(d.inputLayout, nullptr);
    EXPECT_EQ(dev->DrawTexture(0, 3), Texture_GetDeviceTexture(texture));
    EXPECT_EQ(FloatsAt(dev->DrawVSConstants(0, 0), 0, 4), (std::vector<float>{1, 2, 3, 4}));
    // The pixel buffer is bound at slot 1 of its stage and the vertex buffer at slot 0, which
    // matches the buffer list of the device shader.
    EXPECT_EQ(FloatsAt(dev->DrawPSConstants(0, 1), 0, 4), (std::vector<float>{0.5f, 0.25f, 0.125f, 0.0f}));

    // A changed value reaches the next draw; an unchanged buffer is not uploaded again.
    ASSERT_TRUE(Shader_SetUniformFloats(0, 1, 9, 0, 0, 0));
    dev->ClearRecords();
    DrawQuad(texture);
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(FloatsAt(dev->DrawVSConstants(0, 0), 0, 4), (std::vector<float>{9, 2, 3, 4}));
    int32_t uploads = 0;
    // Updates of both buffers are counted. The pixel values have not changed, so a count of 2
    // would mean that buffers are sent without need.
    for (const GPURecord* r : dev->All(GPURecordKind::UpdateBuffer))
        if (r->object == ds->buffers[0].buffer || r->object == ds->buffers[1].buffer) ++uploads;
    EXPECT_EQ(uploads, 1);

    // Back on the default shaders: stage 0 and the default transforms at slot 0.
    Shader_Reset();
    dev->ClearRecords();
    DrawQuad(texture);
    ASSERT_EQ(dev->DrawCount(), 1);
    // The default vertex shader must replace the custom one, and slot 0 must hold the default
    // transforms again instead of the 32-byte buffer of the shader.
    EXPECT_NE(dev->DrawAt(0).draw.vertexShader, ds->vertex);
    EXPECT_EQ(dev->DrawTexture(0, 0), Texture_GetDeviceTexture(texture));
    EXPECT_EQ(dev->DrawVSConstants(0, 0).size(), size_t(kSMTransformBytes));
}

TEST_F(ShaderTest, AFormatTheShaderCannotTakeDrawsNothing) {
    ShaderStageDesc vs = VertexStage(16, {});
    vs.inputs = {{"BLENDINDICES", 0}};  // nothing a built-in format feeds
    ShaderDef* def = maker.Add("mismatch", vs, PixelStage(16, {}));
    Shader_Set(def->index);
    dev->ClearRecords();
    // The mismatch shows up when the batch is flushed: the quad is dropped with a debug line, and
    // the program goes on.
    DrawQuad(nullptr);
    EXPECT_EQ(dev->DrawCount(), 0);
    EXPECT_TRUE(debug.Has("Draw failed due to invalid input layout\n"));
}

TEST_F(ShaderTest, ReleasedDeviceObjectsComeBackWithTheKeptValues) {
    ShaderDef* def = maker.Add("lost", VertexStage(32, {{"offset", 0, 0, 16, 3, 4, 1, 0}}),
                               PixelStage(16, {{"tint", 0, 0, 16, 3, 4, 1, 0}}, {{"tk_BaseTexture", 1}}));
    Shader_Set(def->index);
    ASSERT_TRUE(Shader_SetUniformFloats(0, 4, 1, 2, 3, 4));
    // One draw is needed first, because the input layout counted below is made for a draw and not
    // with the shader.
    DrawQuad(nullptr);
    // Unbound, so the device's own references do not keep them alive.
    dev->VSSetShader(nullptr);
    dev->PSSetShader(nullptr);
    dev->IASetInputLayout(nullptr);
    dev->VSSetConstantBuffer(0, nullptr);
    dev->PSSetConstantBuffer(1, nullptr);
    // Taken after the unbinding, so that the difference below is exactly what the release itself
    // frees.
    const int32_t liveBefore = NullGPUDevice_LiveObjects();

    Shader_ReleaseAllDevice();
    DeviceShader* ds = Device(def);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->vertex, nullptr);
    EXPECT_EQ(ds->pixel, nullptr);
    EXPECT_EQ(ds->buffers[0].buffer, nullptr);
    // The reflection list goes with the device objects, so uniform lookups have to wait until the
    // shader is made again.
    EXPECT_EQ(ds->uniformCount, 0);
    EXPECT_EQ(Shader_CurrentDevice(), nullptr);
    EXPECT_EQ(NullGPUDevice_LiveObjects(), liveBefore - 5) << "two shaders, two buffers and a layout";
    EXPECT_EQ(FloatsAt(BufferBytes(def, 0), 0, 4), (std::vector<float>{1, 2, 3, 4})) << "values stay";

    Shader_RecreateAllDevice();
    ASSERT_NE(ds->vertex, nullptr);
    ASSERT_NE(ds->pixel, nullptr);
    // The stages are read again in the same order and give the same handles, so a handle found
    // before the loss can still be used.
    EXPECT_EQ(Shader_FindUniform(def, "offset"), 0) << "handles hold";
    EXPECT_EQ(Shader_FindUniform(def, "tint"), 1);
    // The shader was current all along, and its device part returns without another call to
    // Shader_Set.
    EXPECT_EQ(Shader_CurrentDevice(), ds);
    dev->ClearRecords();
    DrawQuad(nullptr);
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawAt(0).draw.vertexShader, ds->vertex);
    // The new buffers start without content. The kept values have to be uploaded again, although
    // no uniform was written since the release.
    EXPECT_EQ(FloatsAt(dev->DrawVSConstants(0, 0), 0, 4), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(ShaderTest, ShadersReadBeforeTheDeviceAreMadeWhenItComes) {
    DisplayDevice& display = Graphics_Display();
    // Without a device the shader can be read but its objects cannot be made. The device is put
    // back right afterwards, so that the rest runs on it.
    display.device = nullptr;
    ShaderDef* good = maker.Add("early", VertexStage(16, {{"v", 0, 0, 16, 3, 4, 1, 0}}), PixelStage(16, {}));
    display.device = dev;
    // A missing device is a reason to wait, not a failure: no error is stored, and the device
    // shader entry exists with empty pointers.
    EXPECT_EQ(good->errorText, nullptr);
    DeviceShader* goodDevice = Device(good);
    ASSERT_NE(goodDevice, nullptr);
    EXPECT_EQ(goodDevice->vertex, nullptr);
    EXPECT_EQ(Shader_FindUniform(good, "v"), 0) << "names resolve without the device";
    Shader_Set(good->index);
    EXPECT_EQ(Shader_CurrentDevice(), nullptr) << "the default shaders draw until it is made";
    Shader_Set(-1);

    // Recreating also makes objects for a shader that has not had them before. Setting it
    // afterwards then gives a device shader.
    Shader_RecreateAllDevice();
    EXPECT_NE(goodDevice->vertex, nullptr);
    EXPECT_NE(goodDevice->pixel, nullptr);
    Shader_Set(good->index);
    EXPECT_EQ(Shader_CurrentDevice(), goodDevice);
    Shader_Set(-1);

    // One whose pixel stage this device cannot make takes the failure's path.
    display.device = nullptr;
    ShaderDef* refused = maker.Add("refused", VertexStage(16, {}), PixelStage(16, {}));
    display.device = dev;
    EXPECT_EQ(refused->errorText, nullptr);
    // The refusal is in force just for the recreate call, so the stored stage records are fine and
    // only the device says no.
    dev->SetCreateResult(kNullCall_PixelShader, kGPU_E_FAIL);
    Shader_RecreateAllDevice();
    dev->SetCreateResult(kNullCall_PixelShader, kGPU_OK);
    // The working shader has to come through the same pass unharmed, although the device was
    // refusing pixel shaders at the time.
    EXPECT_EQ(good->errorText, nullptr);
    EXPECT_NE(goodDevice->vertex, nullptr);
    ASSERT_NE(refused->errorText, nullptr);
    EXPECT_STREQ(refused->errorText, "Pixel shader not compatible with this device");
    EXPECT_EQ(refused->errorStage, kShaderStage_Pixel);
    // A late failure ends in the same state as one met at loading: the text, the stage and no
    // device shader, so setting it takes the usual report path.
    EXPECT_EQ(refused->deviceShader, -1);
}

}  // namespace test_shader
