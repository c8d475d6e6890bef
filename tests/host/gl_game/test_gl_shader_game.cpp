// Game shaders and vertex buffers on the GL device through the real start-up,
// read back from the window: the Draw GUI event's vertex buffer under the
// data file's GLSL shader shows in the uniform's colour, the one under the
// shader whose data held an error text in the vertex colour (the default
// shaders), and the fill around them is untouched.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include "tests/engine/runner/startup/ShaderGameSupport.h"

namespace test_gl_shader_game {

using gltest::Frame;
using gltest::Rgb;
using shadergame::g_seen;

constexpr Rgb kFill{0x20, 0x40, 0x60};
constexpr Rgb kGreen{0x00, 0xFF, 0x00};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};

Frame g_frame;
int32_t g_steps = 0;

void Step(CInstance*, CInstance*) {
    if (++g_steps < 4) return;
    gltest::ReadWindow(&g_frame);  // the third frame, as its present left it
    rungame::EndGame(0);
}

class GLShaderGameTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        shadergame::Reset();
        g_frame = Frame{};
        g_steps = 0;
    }
};

TEST_F(GLShaderGameTest, TheShaderColoursItsVertexBufferAndTheBrokenOneFallsBack) {
    MakeOneObjectGame(2, 80, 40, kFill, Step, shadergame::GameGui);
    desc.extraChunks.push_back(ShaderChunk(shadergame::GameShaders()));
    ASSERT_EQ(Run({}, false), 0) << output;
    ASSERT_EQ(g_seen.compiled[0], 1) << output;
    ASSERT_FALSE(g_frame.pixels.empty());
    const int32_t midY = int32_t(shadergame::kQuadY0 + shadergame::kQuadY1) / 2;
    const int32_t tintedX = int32_t(shadergame::kTintedX0 + shadergame::kTintedX1) / 2;
    const int32_t brokenX = int32_t(shadergame::kBrokenX0 + shadergame::kBrokenX1) / 2;
    EXPECT_EQ(g_frame.At(tintedX, midY), kGreen);
    EXPECT_EQ(g_frame.At(int32_t(shadergame::kTintedX0) + 1, int32_t(shadergame::kQuadY0) + 1), kGreen);
    EXPECT_EQ(g_frame.At(int32_t(shadergame::kTintedX1) - 2, int32_t(shadergame::kQuadY1) - 2), kGreen);
    EXPECT_EQ(g_frame.At(brokenX, midY), kWhite);
    // Outside the quads: the fill.
    EXPECT_EQ(g_frame.At(int32_t(shadergame::kTintedX0) - 2, midY), kFill);
    EXPECT_EQ(g_frame.At(tintedX, int32_t(shadergame::kQuadY1) + 2), kFill);
    EXPECT_EQ(g_frame.At(int32_t(shadergame::kBrokenX1) + 2, midY), kFill);
    EXPECT_NE(output.find(shadergame::kBrokenText), std::string::npos) << output;
}

}  // namespace test_gl_shader_game
