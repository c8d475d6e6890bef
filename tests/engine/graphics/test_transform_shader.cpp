// The transform set and a game shader: every matrix change reaches the
// current shader's tk_Matrices and the next draw; a partial clear draws with
// the default shaders and gives the shader back with the matrices it had.
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Transform.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/ShaderTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_transform_shader {

using shadertest::BufferBytes;
using shadertest::FloatsAt;
using shadertest::PixelStage;
using shadertest::VertexStage;

// Checks that the transform set and a game shader's tk_Matrices stay equal, by comparing the
// shader's uniform buffer and the constants of recorded draws with what GR_3D_GetMatrix returns.
// The fixture makes one shader with tk_Matrices and one without; a test makes one current with
// Shader_Set, changes matrices and then looks at the buffers. The last two tests run a partial
// clear, which draws with other shaders in between, and check that the current shader survives it.
Matrix Numbered(float base) {
    Matrix m;
    for (int32_t i = 0; i < 16; ++i) m.m[i] = base + float(i);
    return m;
}

std::vector<float> Floats(const Matrix& m) { return std::vector<float>(m.m, m.m + 16); }

// The five matrices of the set as the shader should hold them, in index order.
std::vector<float> SetFloats() {
    std::vector<float> out;
    // Five matrices of 16 floats make 80 floats, or 320 bytes, the size given to tk_Matrices in
    // SetUp.
    for (int32_t k = 0; k < kMatrixCount; ++k) {
        Matrix m;
        GR_3D_GetMatrix(k, m);
        out.insert(out.end(), m.m, m.m + 16);
    }
    return out;
}

// Matrices and viewport outlive a test, so the fixture saves them on the way in and restores them
// on the way out.
class TransformShaderTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        texturetest::DeviceTest::SetUp();
        for (int32_t i = 0; i < 3; ++i) GR_3D_GetMatrix(i, saved_[i]);
        Graphics_GetViewport(&viewport_[0], &viewport_[1], &viewport_[2], &viewport_[3]);
        // tk_Matrices first, then a value of the shader's own behind it.
        shader = maker.Add("transforms",
                           VertexStage(336, {{"tk_Matrices", 0, 0, 320, 5, 4, 4, 5}, {"own", 0, 320, 16, 3, 4, 1, 0}}),
                           PixelStage(16, {}));
        // Its own value sits at offset 0, where the other shader has its matrices, so a stray
        // matrix upload would overwrite it.
        plain = maker.Add("plain", VertexStage(16, {{"own", 0, 0, 16, 3, 4, 1, 0}}), PixelStage(16, {}));
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(DeviceShader_Get(shader->deviceShader), nullptr);
        ASSERT_GE(shader->uMatrices, 0);
    }
    void TearDown() override {
        // A matrix change writes to the current shader, so the shader is unset and freed before
        // the saved matrices go back.
        Shader_Reset();
        Shader_FreeAll();
        Graphics_SetViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        GR_3D_SetMatrices(&saved_[kMatrix_World], &saved_[kMatrix_View], &saved_[kMatrix_Projection]);
        texturetest::DeviceTest::TearDown();
    }

    void DrawQuad() {
        const float corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
        const float uv[4] = {0, 0, 1, 1};
        const uint32_t colours[4] = {~0u, ~0u, ~0u, ~0u};
        // The quad is only queued here; the flush turns it into a recorded draw. A failed
        // assertion leaves just this helper, so callers check the draw count themselves.
        ASSERT_TRUE(Graphics_WriteQuad4(Texture_GetHandle(Graphics_WhitePixelSlot()), corners, uv, colours));
        Batch_Flush();
    }

    shadertest::ShaderMaker maker;
    ShaderDef* shader = nullptr;
    ShaderDef* plain = nullptr;

private:
    Matrix saved_[3];
    int32_t viewport_[4] = {};
};

TEST_F(TransformShaderTest, EveryMatrixChangeReachesTheCurrentShaderAndItsNextDraw) {
    Shader_Set(shader->index);
    ASSERT_EQ(Shader_Current(), shader);
    // Uniform 1 is "own", right behind tk_Matrices; its sevens are a marker that an upload running
    // past 320 bytes would overwrite.
    ASSERT_TRUE(Shader_SetUniformFloats(1, 4, 7, 7, 7, 7));

    // The ranges 40..55, 1..16 and 20..35 don't overlap, so a matrix landing in another's place
    // can't pass unnoticed.
    const Matrix world = Numbered(40), view = Numbered(1), projection = Numbered(20);
    GR_3D_SetMatrix(kMatrix_World, world);
    EXPECT_EQ(FloatsAt(BufferBytes(shader, 0), 0, 80), SetFloats());
    // Matrices lie 64 bytes apart in index order: view at 0, projection at 64, world at 128.
    EXPECT_EQ(FloatsAt(BufferBytes(shader, 0), 128, 16), Floats(world));
    GR_3D_SetMatrices(nullptr, &view, &projection);
    EXPECT_EQ(FloatsAt(BufferBytes(shader, 0), 0, 80), SetFloats());
    EXPECT_EQ(FloatsAt(BufferBytes(shader, 0), 0, 16), Floats(view));
    EXPECT_EQ(FloatsAt(BufferBytes(shader, 0), 64, 16), Floats(projection));
    // The upload stays inside tk_Matrices.
    EXPECT_EQ(FloatsAt(BufferBytes(shader, 0), 320, 4), (std::vector<float>{7, 7, 7, 7}));

    dev->ClearRecords();
    DrawQuad();
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(FloatsAt(dev->DrawVSConstants(0, 0), 0, 80), SetFloats());
}

TEST_F(TransformShaderTest, OnlyTheCurrentShaderIsWrittenAndOneWithoutTheUniformIsLeftAlone) {
    Shader_Set(plain->index);
    ASSERT_TRUE(Shader_SetUniformFloats(0, 4, 3, 3, 3, 3));
    // Taken while the other shader is current; the buffer must stay like this through both view
    // changes below, the second made with no shader current.
    const std::vector<uint8_t> before = BufferBytes(shader, 0);
    GR_3D_SetMatrix(kMatrix_View, Numbered(5));
    EXPECT_EQ(FloatsAt(BufferBytes(plain, 0), 0, 4), (std::vector<float>{3, 3, 3, 3}));
    EXPECT_EQ(BufferBytes(shader, 0), before);
    Shader_Reset();
    GR_3D_SetMatrix(kMatrix_View, Numbered(9));
    EXPECT_EQ(BufferBytes(shader, 0), before);
    // Made current later, it receives the set as it is then.
    Shader_Set(shader->index);
    EXPECT_EQ(FloatsAt(BufferBytes(shader, 0), 0, 80), SetFloats());
}

TEST_F(TransformShaderTest, APartialClearDrawsWithTheDefaultShadersAndGivesTheShaderBack) {
    ASSERT_TRUE(graphicstest::StartBackBuffer(*dev, 64, 32));
    const Matrix world = Numbered(40);
    GR_3D_SetMatrix(kMatrix_World, world);
    Shader_Set(shader->index);
    const DeviceShader* ds = DeviceShader_Get(shader->deviceShader);
    // A viewport of 16 by 8 inside the 64 by 32 back buffer makes the clear partial, so it has to
    // be drawn as geometry.
    Graphics_SetViewport(4, 4, 16, 8);
    dev->ClearRecords();

    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 1);
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_NE(dev->DrawAt(0).draw.vertexShader, ds->vertex);
    EXPECT_NE(dev->DrawAt(0).draw.pixelShader, ds->pixel);
    EXPECT_EQ(Shader_Current(), shader);
    EXPECT_EQ(Shader_Pending(), shader);
    // The shader holds the matrices from before the clear, not its identities.
    EXPECT_EQ(FloatsAt(BufferBytes(shader, 0), 128, 16), Floats(world));
    EXPECT_EQ(FloatsAt(BufferBytes(shader, 0), 0, 80), SetFloats());

    // Shader_Set isn't called again: the next quad must pick up the game shader by itself after
    // the clear.
    dev->ClearRecords();
    DrawQuad();
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawAt(0).draw.vertexShader, ds->vertex);
    graphicstest::StopBackBuffer(*dev);
}

TEST_F(TransformShaderTest, AShaderThatFailedIsNotReportedAgainByAClear) {
    ShaderStageDesc broken = VertexStage(16, {});
    broken.errorText = "broken on purpose";
    ShaderDef* failed = maker.Add("failed", &broken, nullptr);
    ASSERT_NE(failed, nullptr);
    ASSERT_NE(failed->errorText, nullptr);
    Shader_Set(failed->index);
    // Selecting the failed shader may already have reported its error, so the state is reset here
    // and anything found later comes from the clear.
    Error_ResetState();
    ASSERT_TRUE(graphicstest::StartBackBuffer(*dev, 64, 32));
    Graphics_SetViewport(4, 4, 16, 8);
    dev->ClearRecords();

    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 1);
    // The clear still draws although the current shader is unusable, since it brings its own
    // shaders.
    EXPECT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(error_occurred, 0) << (error_last.GetStringText() ? error_last.GetStringText() : "");
    EXPECT_EQ(Shader_Current(), failed);
    graphicstest::StopBackBuffer(*dev);
}

}  // namespace test_transform_shader
