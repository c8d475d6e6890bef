// Text and shapes on the GL device through the real start-up, read back from
// the window: an object's Draw GUI event calls the drawing built-ins by their
// bound indices (a red rectangle, a green circle, and white text in the
// default font, left-aligned and centred over two lines) over a room of one
// fill colour. The shapes cover what they should and no more; every glyph of
// the text leaves ink in its own cell, near white at its most covered, and
// the text leaves the fill untouched beside it. Both default fonts, by the
// game's major version.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/font/Font.h"
#include "engine/graphics/Display.h"
#include "engine/room/Room.h"
#include "engine/runstate/RunnerHost.h"
#include "host/gl/GLGPUDevice.h"

namespace test_gl_text_shapes {

using gltest::Frame;
using gltest::Rgb;
using gltest::Word;

constexpr Rgb kFill{0x20, 0x40, 0x60};
constexpr Rgb kRed{0xFF, 0x00, 0x00};
constexpr Rgb kGreen{0x00, 0xFF, 0x00};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};

constexpr int32_t kRoomW = 160, kRoomH = 80;
constexpr float kRectL = 10, kRectT = 12, kRectR = 30, kRectB = 22;
constexpr float kCircleX = 120, kCircleY = 40, kCircleR = 10;
constexpr float kTextX = 40, kTextY = 4;          // "Hello", left-aligned
constexpr float kCentredX = 80, kCentredY = 40;   // "ab" over "cdef", centred

enum Ref { kSetColour, kRectangle, kCircle, kSetFont, kSetHalign, kText, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"draw_set_colour", -7}, {"draw_rectangle", -7}, {"draw_circle", -7},
                                     {"draw_set_font", -7},   {"draw_set_halign", -7}, {"draw_text", -7}};
BuiltinRefEntry* g_refTable[kRefCount + 1] = {&g_refs[0], &g_refs[1], &g_refs[2], &g_refs[3],
                                              &g_refs[4], &g_refs[5], nullptr};

Frame g_frame;
int32_t g_steps = 0;
int32_t g_advance = 0, g_lineHeight = 0;
std::string g_fontName;

void Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    r.Free();
}

void HudGui(CInstance* self, CInstance*) {
    Call(kSetColour, self, {double(Word(kRed))});
    Call(kRectangle, self, {kRectL, kRectT, kRectR, kRectB, 0});
    Call(kSetColour, self, {double(Word(kGreen))});
    Call(kCircle, self, {kCircleX, kCircleY, kCircleR, 0});
    Call(kSetFont, self, {-1});
    Call(kSetColour, self, {double(Word(kWhite))});
    Call(kText, self, {kTextX, kTextY, "Hello"});
    Call(kSetHalign, self, {1});
    Call(kText, self, {kCentredX, kCentredY, "ab\ncdef"});
    Call(kSetHalign, self, {0});
}

void HudStep(CInstance*, CInstance*) {
    if (++g_steps < 4) return;
    // The window as the last present left it: the third frame.
    if (CFontTK* font = Font_GetDefault()) {
        g_advance = font->GetCharWidth('H');
        g_lineHeight = font->maxHeight;
        g_fontName = font->name ? font->name : "";
    }
    gltest::ReadWindow(&g_frame);
    rungame::EndGame(0);
}

class GLTextShapesTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        Reset();
    }
    static void Reset() {
        g_frame = Frame{};
        g_steps = 0;
        g_advance = g_lineHeight = 0;
        g_fontName.clear();
        for (BuiltinRefEntry& r : g_refs) r.index = -7;
        rungame::g_builtinRefs = g_refTable;
    }
};

// Pixels of the box [x0, x1) x [y0, y1) (clipped to the frame) that are not the fill.
int32_t InkIn(const Frame& f, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Rgb* brightest = nullptr) {
    int32_t ink = 0;
    int32_t best = -1;
    for (int32_t y = std::max(y0, 0); y < std::min(y1, f.height); ++y) {
        for (int32_t x = std::max(x0, 0); x < std::min(x1, f.width); ++x) {
            const Rgb c = f.At(x, y);
            if (c == kFill) continue;
            ++ink;
            const int32_t least = std::min({c.r, c.g, c.b});
            if (brightest && least > best) {
                best = least;
                *brightest = c;
            }
        }
    }
    return ink;
}

TEST_F(GLTextShapesTest, ShapesAndDefaultFontTextShowInTheWindow) {
    const struct {
        uint32_t majorVersion;
        const char* fontName;
    } cases[] = {{1, "debug"}, {2, "DejaVu Sans Mono"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fontName);
        StartNewGame();
        Reset();
        MakeOneObjectGame(k.majorVersion, kRoomW, kRoomH, kFill, HudStep, HudGui);
        ASSERT_EQ(Run({}, false), 0) << output;
        ASSERT_EQ(g_steps, 4);
        ASSERT_FALSE(g_frame.pixels.empty()) << "the window could not be read";
        ASSERT_EQ(g_frame.width, kRoomW);
        ASSERT_EQ(g_frame.height, kRoomH);
        EXPECT_EQ(g_fontName, k.fontName);
        ASSERT_GT(g_advance, 0);
        ASSERT_GT(g_lineHeight, 0);
        const Frame& f = g_frame;

        // The rectangle inside and just beyond each edge.
        EXPECT_EQ(kRed, f.At(int32_t(kRectL), int32_t(kRectT))) << "rectangle, top-left";
        EXPECT_EQ(kRed, f.At(20, 17)) << "rectangle, middle";
        EXPECT_EQ(kRed, f.At(int32_t(kRectR) - 1, int32_t(kRectB) - 1)) << "rectangle, bottom-right";
        EXPECT_EQ(kFill, f.At(int32_t(kRectL) - 2, 17)) << "left of the rectangle";
        EXPECT_EQ(kFill, f.At(int32_t(kRectR) + 3, 17)) << "right of the rectangle";
        EXPECT_EQ(kFill, f.At(20, int32_t(kRectT) - 2)) << "above the rectangle";
        EXPECT_EQ(kFill, f.At(20, int32_t(kRectB) + 3)) << "below the rectangle";

        // The circle: green well inside, the fill well outside and in the corners of its box.
        for (const auto& [dx, dy] : {std::pair{0, 0}, {6, 0}, {-6, 0}, {0, 6}, {0, -6}, {4, 4}})
            EXPECT_EQ(kGreen, f.At(int32_t(kCircleX) + dx, int32_t(kCircleY) + dy)) << "circle at " << dx << "," << dy;
        for (const auto& [dx, dy] : {std::pair{-13, 0}, {14, 0}, {0, -13}, {0, 14}, {-9, -9}, {10, 10}})
            EXPECT_EQ(kFill, f.At(int32_t(kCircleX) + dx, int32_t(kCircleY) + dy)) << "beside the circle at " << dx << "," << dy;

        // "Hello": ink in each glyph's cell, white where most covered, none
        // beyond its end nor above it.
        const int32_t tx = int32_t(kTextX), ty = int32_t(kTextY);
        for (int32_t i = 0; i < 5; ++i) {
            SCOPED_TRACE("Hello, glyph " + std::to_string(i));
            Rgb brightest{};
            EXPECT_GT(InkIn(f, tx + i * g_advance, ty, tx + (i + 1) * g_advance, ty + g_lineHeight, &brightest), 4);
            EXPECT_GE(std::min({brightest.r, brightest.g, brightest.b}), 0xC0) << brightest;
        }
        EXPECT_EQ(InkIn(f, tx + 5 * g_advance + 2, ty, tx + 5 * g_advance + 30, ty + g_lineHeight), 0)
            << "ink after the text";
        // Between the rectangle and the text.
        EXPECT_EQ(InkIn(f, int32_t(kRectR) + 2, ty, tx - 1, ty + g_lineHeight), 0) << "ink before the text";

        // Centred lines: "ab" and "cdef" each about x 80, one line apart.
        const int32_t cx = int32_t(kCentredX), cy = int32_t(kCentredY);
        const int32_t abLeft = cx - g_advance, cdefLeft = cx - 2 * g_advance;
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_GT(InkIn(f, abLeft + i * g_advance, cy, abLeft + (i + 1) * g_advance, cy + g_lineHeight), 4)
                << "ab, glyph " << i;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_GT(InkIn(f, cdefLeft + i * g_advance, cy + g_lineHeight, cdefLeft + (i + 1) * g_advance,
                            cy + 2 * g_lineHeight),
                      4)
                << "cdef, glyph " << i;
        EXPECT_EQ(InkIn(f, cx - 20, cy, abLeft - 1, cy + g_lineHeight), 0) << "left of the centred first line";
        EXPECT_EQ(InkIn(f, cx + g_advance + 1, cy, cx + 20, cy + g_lineHeight), 0) << "right of the centred first line";
    }
}

}  // namespace test_gl_text_shapes
