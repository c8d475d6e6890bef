// Shader pairs are linked when asked, so a pixel shader that does not fit its
// vertex shader is refused where the shader is made rather than at a draw;
// linking leaves the draws with the shaders that are set.
#include "tests/host/gl/GLTestSupport.h"

namespace test_gl_shader_link {

using gltest::GLDeviceTest;
using gltest::Rgba;

constexpr char kBluePixel[] =
    "#version 330 core\n"
    "in vec4 v_colour;\n"
    "out vec4 fragColour;\n"
    "void main() { fragColour = vec4(0.0, 0.0, 1.0, 1.0) + 0.0 * v_colour; }\n";

// Takes the test vertex shader's vec4 output as a vec2: each stage compiles, the pair does not link.
constexpr char kUnfedPixel[] =
    "#version 330 core\n"
    "in vec2 v_colour;\n"
    "out vec4 fragColour;\n"
    "void main() { fragColour = vec4(v_colour, 0.0, 1.0); }\n";

DevPixelShader* MakePixel(IGPUDevice* dev, const char* text, size_t length) {
    DevPixelShader* ps = nullptr;
    EXPECT_EQ(kGPU_OK, dev->CreatePixelShader(GPUShaderSource{text, length}, &ps));
    return ps;
}

TEST_F(GLDeviceTest, PairsLinkOrAreRefused) {
    EXPECT_EQ(kGPU_OK, dev->LinkShaders(vshader, pshader));
    DevPixelShader* blue = Keep(MakePixel(dev, kBluePixel, sizeof kBluePixel - 1));
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(kGPU_OK, dev->LinkShaders(vshader, blue));
    DevPixelShader* unfed = Keep(MakePixel(dev, kUnfedPixel, sizeof kUnfedPixel - 1));
    ASSERT_NE(unfed, nullptr);
    EXPECT_TRUE(GPU_Failed(dev->LinkShaders(vshader, unfed)));
    EXPECT_EQ(kGPU_E_INVALIDARG, dev->LinkShaders(vshader, nullptr));
    EXPECT_EQ(kGPU_E_INVALIDARG, dev->LinkShaders(nullptr, pshader));
}

TEST_F(GLDeviceTest, LinkingAnotherPairKeepsTheDrawsOnTheSetShaders) {
    DevTexture2D* t = MakeTarget(16, 16);
    Clear(target, 0, 0, 0, 1);
    DrawQuad(0, 0, 8, 16, Rgba(255, 0, 0, 255));  // the set pair is in use now
    DevPixelShader* blue = Keep(MakePixel(dev, kBluePixel, sizeof kBluePixel - 1));
    ASSERT_EQ(kGPU_OK, dev->LinkShaders(vshader, blue));
    DrawQuad(8, 0, 16, 16, Rgba(0, 255, 0, 255));  // still the set pair: green, not blue
    const std::vector<uint8_t> px = ReadBack(t, 16, 16);
    EXPECT_EQ(Rgba(255, 0, 0, 255), PixelAt(px, 16, 3, 8));
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(px, 16, 12, 8));
    // And the linked pair draws when it is set.
    dev->PSSetShader(blue);
    DrawQuad(0, 0, 16, 16, Rgba(255, 255, 255, 255));
    EXPECT_EQ(Rgba(0, 0, 255, 255), PixelAt(ReadBack(t, 16, 16), 16, 5, 5));
}

}  // namespace test_gl_shader_link
