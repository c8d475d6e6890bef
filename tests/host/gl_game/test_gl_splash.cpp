// The start-up splash in a real run with a display: the game's splash.png
// is drawn on the GL device, fitted into the window with its shape kept
// (margins at the sides of a wider window), before the game's first frame.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <string>
#include <vector>

#include "engine/input/InteractionBuiltins.h"
#include "engine/runner/Splash.h"
#include "tools/datafile/PngImage.h"

namespace test_gl_splash {

// Each pause between splash frames reads what the last present showed.
std::vector<gltest::Frame> g_shown;
int g_steps = 0;
void ReadInsteadOfSleeping(int32_t) {
    gltest::Frame frame;
    gltest::ReadWindow(&frame);
    g_shown.push_back(frame);
}

void Step(CInstance*, CInstance*) {
    ++g_steps;
    rungame::EndGame(0);
}

class GLSplashTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        g_shown.clear();
        g_steps = 0;
        previous_ = Interaction_SetSleeper(ReadInsteadOfSleeping);
        Splash_Reset();
    }
    void TearDown() override {
        Interaction_SetSleeper(previous_);
        Splash_Reset();
        gltest::GLRunnerGameTest::TearDown();
    }

private:
    InteractionSleeper previous_ = nullptr;
};

TEST_F(GLSplashTest, TheBundlesSplashIsFittedIntoTheWindowBeforeTheGame) {
    desc.header.windowWidth = 64;
    desc.header.windowHeight = 32;
    AddObject("o_splash", {{kEventStep, 0, Step}});
    Place(AddRoom("r_splash", 64, 32), "o_splash", 0, 0);
    // A red square: in a window twice as wide as high it takes the middle half.
    const std::vector<uint8_t> red = [] {
        std::vector<uint8_t> p(16 * 16 * 4);
        for (size_t i = 0; i < p.size(); i += 4) p[i] = 0xff, p[i + 1] = 0, p[i + 2] = 0, p[i + 3] = 0xff;
        return p;
    }();
    std::vector<uint8_t> png;
    ASSERT_TRUE(Png_EncodeRGBA(red.data(), 16, 16, &png));
    WriteGameFile("splash.png", std::string(png.begin(), png.end()));

    ASSERT_EQ(Run({}, false), 0) << output;
    EXPECT_EQ(g_steps, 1);
    // Five splash frames: a pause after each but the first.
    ASSERT_EQ(g_shown.size(), 4u);
    const gltest::Frame& f = g_shown.front();
    ASSERT_EQ(f.width, 64);
    ASSERT_FALSE(f.pixels.empty());
    const gltest::Rgb redPixel{0xff, 0, 0}, black{0, 0, 0};
    EXPECT_EQ(f.At(32, 16), redPixel);
    EXPECT_EQ(f.At(17, 1), redPixel);
    EXPECT_EQ(f.At(46, 30), redPixel);
    EXPECT_EQ(f.At(4, 16), black);
    EXPECT_EQ(f.At(60, 16), black);
    EXPECT_EQ(Splash_DrawCount(), 5);
}

}  // namespace test_gl_splash
