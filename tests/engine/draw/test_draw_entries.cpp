// The sprite draws compiled code calls directly: Draw_Self with the
// instance's image fields and the instance recorded while it draws,
// Draw_Sprite and Draw_SpriteExt with their frame choice, and the texts of a
// missing sprite. Also: a sprite's own page entries stop being texture values
// when the sprite frees them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/draw/DrawEntries.h"
#include "engine/graphics/Primitives.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/draw/DrawTestSupport.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"

namespace test_draw_entries {

std::vector<std::string>& FatalTexts() {
    static std::vector<std::string> texts;
    return texts;
}
void RecordFatal(const char* text) { FatalTexts().emplace_back(text ? text : ""); }

// What a sprite draw saw: the instance recorded while the sprite drew.
bool g_recording = true;
std::vector<CInstance*>& SeenWhileDrawing() {
    static std::vector<CInstance*> seen;
    return seen;
}
void Push(bool) { SeenWhileDrawing().push_back(Draw_CurrentInstance()); }
void Pop() {}

constexpr int32_t kMissing = 99;

class DrawEntriesTest : public drawtest::LayerDrawTest {
protected:
    void SetUp() override {
        LayerDrawTest::SetUp();
        savedPending_ = PendingRoom;
        savedExit_ = g_ExitCode;
        oldFatal_ = Fatal_SetHandler(RecordFatal);
        FatalTexts().clear();
        SeenWhileDrawing().clear();
        Error_ResetState();
        // Sprite A gets three frames side by side on the page: u tells the frame.
        for (int32_t f = 0; f < 3; ++f) frames[f] = {int16_t(f * 10), 0, 10, 10, 0, 0, 10, 10, 10, 10, int16_t(slot)};
        CSprite* s = made[0];
        MM_FREE(s->frameEntries);
        s->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*) * 3, true));
        for (int32_t f = 0; f < 3; ++f) s->frameEntries[f] = &frames[f];
        s->frameEntryCount = 3;
        s->frameCount = 3;
        s->cullRadius = 1000;
        Graphics_SetViewBoundsRect({-1000, -1000, 2000, 2000});
        instance = Make(0.0f);
    }
    void TearDown() override {
        Sprite_SetDrawProfiler(nullptr);
        Fatal_SetHandler(oldFatal_);
        PendingRoom = savedPending_;
        g_ExitCode = savedExit_;
        Error_ResetState();
        TextureValue_ForgetAll();
        LayerDrawTest::TearDown();
    }

    struct Quad {
        float x1, y1, x2, y2;  // first and third corner
        float u;               // left texture coordinate
        uint32_t colour;
    };
    std::vector<Quad> Quads() {
        const std::vector<BatchVertex> v = graphicstest::TakeDrawnVertices(*device);
        std::vector<Quad> out;
        for (size_t q = 0; q + 6 <= v.size(); q += 6)
            out.push_back({v[q].x, v[q].y, v[q + 2].x, v[q + 2].y, v[q].u, v[q].colour});
        return out;
    }
    // The frame of a quad from its left texture coordinate (64 texels wide page).
    static int32_t FrameOf(const Quad& q) { return int32_t(std::lround(q.u * 64.0f / 10.0f)); }
    static std::string LastError() {
        const char* t = error_last.GetStringText();
        return error_occurred && t ? t : "";
    }

    TexturePageEntry frames[3] = {};
    CInstance* instance = nullptr;

private:
    int32_t savedPending_ = 0;
    int32_t savedExit_ = 0;
    FatalHandler oldFatal_ = nullptr;
};

TEST_F(DrawEntriesTest, DrawSelfUsesTheImageFieldsAndRecordsTheInstance) {
    const bool* recording = &g_recording;
    SpriteDrawProfiler profiler{recording, Push, Pop};
    Sprite_SetDrawProfiler(&profiler);
    instance->sprite_index = drawtest::kSpriteA;
    instance->x = 20;
    instance->y = 30;
    instance->image_xscale = 2;
    instance->image_yscale = 3;
    instance->image_blend = 0x00FF00;
    instance->image_alpha = 0.5f;
    instance->image_index = 4.5f;  // wraps to frame 1
    EXPECT_EQ(Draw_CurrentInstance(), nullptr);
    Draw_Self(instance);
    EXPECT_EQ(Draw_CurrentInstance(), nullptr) << "cleared after the draw";
    ASSERT_EQ(SeenWhileDrawing().size(), 1u);
    EXPECT_EQ(SeenWhileDrawing()[0], instance);
    const std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].x1, 20);
    EXPECT_FLOAT_EQ(q[0].y1, 30);
    EXPECT_FLOAT_EQ(q[0].x2, 40);
    EXPECT_FLOAT_EQ(q[0].y2, 60);
    EXPECT_EQ(FrameOf(q[0]), 1);
    EXPECT_EQ(q[0].colour, 0x7F00FF00u);
    EXPECT_EQ(LastError(), "");
}

TEST_F(DrawEntriesTest, DrawSelfWithoutASpriteReportsAndGoesOn) {
    for (int32_t sprite : {kMissing, -1}) {
        Error_ResetState();
        PendingRoom = -1;
        instance->sprite_index = sprite;
        Draw_Self(instance);
        EXPECT_NE(LastError().find("Trying to draw non-existing sprite."), std::string::npos) << LastError();
        EXPECT_EQ(LastError().find("FATAL"), std::string::npos) << "not fatal";
        EXPECT_EQ(PendingRoom, -1) << "the run goes on";
        EXPECT_TRUE(FatalTexts().empty());
        EXPECT_TRUE(Quads().empty());
        EXPECT_EQ(Draw_CurrentInstance(), nullptr);
    }
}

// Frames: a given subimage wraps into the frames; a negative one takes the
// instance's image_index, wrapped and then cut to a whole frame.
TEST_F(DrawEntriesTest, DrawSpriteFrameChoice) {
    struct Case {
        int32_t subimage;
        float imageIndex;
        int32_t frame;
    };
    const Case cases[] = {
        {0, 2.0f, 0}, {2, 0.0f, 2}, {4, 0.0f, 1}, {-1, 1.7f, 1}, {-1, -0.5f, 2}, {-5, 5.2f, 2}, {-1, -3.0f, 0},
    };
    for (const Case& c : cases) {
        instance->image_index = c.imageIndex;
        Draw_Sprite(instance, drawtest::kSpriteA, c.subimage, 5, 7);
        const std::vector<Quad> q = Quads();
        ASSERT_EQ(q.size(), 1u) << c.subimage << " " << c.imageIndex;
        EXPECT_EQ(FrameOf(q[0]), c.frame) << c.subimage << " " << c.imageIndex;
        // Unscaled, white at the draw alpha.
        EXPECT_FLOAT_EQ(q[0].x1, 5);
        EXPECT_FLOAT_EQ(q[0].y1, 7);
        EXPECT_FLOAT_EQ(q[0].x2, 15);
        EXPECT_FLOAT_EQ(q[0].y2, 17);
    }
    EXPECT_TRUE(FatalTexts().empty());
}

TEST_F(DrawEntriesTest, DrawSpriteExtScalesAndKeepsTheColoursLowBits) {
    instance->image_index = 2.0f;
    Draw_SpriteExt(instance, drawtest::kSpriteA, -1, 10, 10, 2, 0.5f, 0, 0xAB112233u, 0.2f);
    Draw_SpriteExt(nullptr, drawtest::kSpriteA, 1, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    const std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(FrameOf(q[0]), 2);
    EXPECT_FLOAT_EQ(q[0].x2, 30);
    EXPECT_FLOAT_EQ(q[0].y2, 15);
    EXPECT_EQ(q[0].colour, 0x33112233u);
    EXPECT_EQ(FrameOf(q[1]), 1) << "no instance needed for a given frame";
}

TEST_F(DrawEntriesTest, AMissingSpriteIsARuntimeError) {
    Draw_Sprite(instance, kMissing, 0, 0, 0);
    Draw_SpriteExt(instance, kMissing, 0, 0, 0, 1, 1, 0, 0, 1);
    ASSERT_EQ(FatalTexts().size(), 2u);
    for (const std::string& t : FatalTexts()) EXPECT_NE(t.find("Unable to render sprite 99\n"), std::string::npos) << t;
    EXPECT_TRUE(Quads().empty());
}

// A sprite's own page entries: values handed out for them die when the
// sprite makes new ones or goes away; entries it does not own are left alone.
TEST_F(DrawEntriesTest, ASpritesOwnEntriesForgetTheirTextureValues) {
    auto* s = new CSprite();
    s->bitmapCount = 2;
    s->bitmaps = static_cast<CBitmap32**>(MM_ALLOC(sizeof(CBitmap32*) * 2, true));
    s->CreateFrameEntries();
    ASSERT_TRUE(s->ownsEntries);
    const int64_t first = TextureValue_Of(s->frameEntries[1]);
    const int64_t foreign = TextureValue_Of(&frames[0]);
    ASSERT_EQ(TextureValue_Entry(first), s->frameEntries[1]);
    s->CreateFrameEntries();
    EXPECT_EQ(TextureValue_Entry(first), nullptr) << "the old block was freed";
    const int64_t second = TextureValue_Of(s->frameEntries[0]);
    EXPECT_EQ(TextureValue_Entry(second), s->frameEntries[0]);
    delete s;
    EXPECT_EQ(TextureValue_Entry(second), nullptr);
    EXPECT_EQ(TextureValue_Entry(foreign), &frames[0]);
}

}  // namespace test_draw_entries
