// Lights defined through the light cores reach a game shader's built-in light
// uniforms when it becomes current: the normalised direction of a directional
// light, a point light's position and range, zero vectors of the other kind,
// colours only for enabled lights, the ambient colour and the switch.
#include <cstring>
#include <vector>

#include "engine/graphics/Lights.h"
#include "engine/graphics/Shader.h"
#include "tests/engine/graphics/ShaderTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_lights_shader {

using shadertest::BufferBytes;
using shadertest::FloatsAt;
using shadertest::IntsAt;

class LightsShaderTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        savedLights_ = Graphics_Lights();
        Lights_Reset();
    }
    void TearDown() override {
        Shader_FreeAll();
        Lights_Reset();
        Graphics_Lights() = savedLights_;
        DeviceTest::TearDown();
    }
    shadertest::ShaderMaker maker;

private:
    LightTable savedLights_{};
};

// The light uniforms' offsets in the vertex stage's one buffer.
constexpr size_t kAmbient = 0, kDirection = 16, kPosRange = 144, kColour = 272, kSwitch = 400;

TEST_F(LightsShaderTest, ApplyingAShaderWritesTheLightsAsDefined) {
    ShaderDef* def = maker.Add("lit",
                               shadertest::VertexStage(416, {{"tk_AmbientColour", 0, kAmbient, 16, 3, 4, 1, 0},
                                                             {"tk_Lights_Direction", 0, kDirection, 128, 3, 4, 1, 8},
                                                             {"tk_Lights_PosRange", 0, kPosRange, 128, 3, 4, 1, 8},
                                                             {"tk_Lights_Colour", 0, kColour, 128, 3, 4, 1, 8},
                                                             {"tk_LightingEnabled", 0, kSwitch, 4, 2, 1, 1, 0}}),
                               shadertest::PixelStage(16, {}));
    ASSERT_NE(def, nullptr);
    ASSERT_GE(def->deviceShader, 0);

    GR_3D_SetAmbient(0xFF0000FFu);
    GR_3D_SetLighting(true);
    ASSERT_TRUE(GR_3D_SetLightDirection(1, 0, 3, 4, 0x00FF00));
    ASSERT_TRUE(GR_3D_EnableLight(1, true));
    ASSERT_TRUE(GR_3D_SetLightPoint(2, -5, 6, 7, 80, 0xFF0000));
    ASSERT_TRUE(GR_3D_EnableLight(2, true));
    ASSERT_TRUE(GR_3D_SetLightPoint(3, 1, 1, 1, 9, 0xFFFFFF));  // defined but off
    ASSERT_TRUE(GR_3D_SetLightDirection(4, 0, 0, 0, 0xFFFFFF));  // no direction
    ASSERT_TRUE(GR_3D_EnableLight(4, true));

    Shader_Set(def->index);
    ASSERT_EQ(Shader_Current(), def);
    const std::vector<uint8_t> b = BufferBytes(def, 0);
    ASSERT_EQ(b.size(), 416u);
    auto light = [&](size_t base, int32_t i) { return FloatsAt(b, base + 16 * size_t(i), 4); };
    const std::vector<float> zero = {0, 0, 0, 0};

    EXPECT_EQ(FloatsAt(b, kAmbient, 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(IntsAt(b, kSwitch, 1)[0], 1);

    EXPECT_EQ(light(kDirection, 1), (std::vector<float>{0, 0.6f, 0.8f, 1}));
    EXPECT_EQ(light(kPosRange, 1), zero) << "a directional light has no position";
    EXPECT_EQ(light(kColour, 1), (std::vector<float>{0, 1, 0, 1}));

    EXPECT_EQ(light(kPosRange, 2), (std::vector<float>{-5, 6, 7, 80}));
    EXPECT_EQ(light(kDirection, 2), zero) << "a point light has no direction";
    EXPECT_EQ(light(kColour, 2), (std::vector<float>{0, 0, 1, 1}));

    EXPECT_EQ(light(kPosRange, 3), (std::vector<float>{1, 1, 1, 9}));
    EXPECT_EQ(light(kColour, 3), zero) << "a light that is off adds nothing";

    EXPECT_EQ(light(kDirection, 4), (std::vector<float>{0, 0, 0, 1})) << "zero stays zero";
    for (int32_t i : {0, 5, 6, 7}) {
        EXPECT_EQ(light(kDirection, i), zero) << i;
        EXPECT_EQ(light(kPosRange, i), zero) << i;
        EXPECT_EQ(light(kColour, i), zero) << i;
    }

    // Switching lighting off and making the shader current again updates the switch.
    GR_3D_SetLighting(false);
    Shader_Set(-1);
    Shader_Set(def->index);
    EXPECT_EQ(IntsAt(BufferBytes(def, 0), kSwitch, 1)[0], 0);
}

}  // namespace test_lights_shader
