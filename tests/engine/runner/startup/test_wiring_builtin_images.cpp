// Built-in images and vertex formats through the real start-up, headless: the
// start-up registers the compiled image block (a texture made from a particle
// shape while the game runs), and a game's vertex_format_* calls build a
// format whose id is the run's first, which the shut-down frees.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <vector>

#include "engine/graphics/BuiltinImages.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexFormats.h"
#include "engine/runner/BuiltinImageBlock.h"

namespace wiring_builtin_images {

enum Ref { kBegin, kAddPosition3d, kAddColour, kEnd, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"vertex_format_begin", -7},
    {"vertex_format_add_position_3d", -7},
    {"vertex_format_add_colour", -7},
    {"vertex_format_end", -7},
};

struct Seen {
    int32_t steps = 0;
    int32_t imageCount = -1;
    bool blockRegistered = false;
    int32_t shapeWidth = -1, shapeHeight = -1;
    double formatId = -9;
    int32_t formatStride = -1;
};
Seen g_seen;

void Step(CInstance* self, CInstance*) {
    ++g_seen.steps;
    g_seen.imageCount = BuiltinImage_Count();
    g_seen.blockRegistered = BuiltinImage_Contains(BuiltinImage_Block());
    const int32_t slot = Texture_CreateFromBuiltinImage(2);
    if (const TextureSlot* s = Texture_GetSlot(slot)) {
        g_seen.shapeWidth = s->width;
        g_seen.shapeHeight = s->height;
        Texture_Free(slot);
    }
    rungame::CallBound(g_refs[kBegin], self, {}).Free();
    rungame::CallBound(g_refs[kAddPosition3d], self, {}).Free();
    rungame::CallBound(g_refs[kAddColour], self, {}).Free();
    g_seen.formatId = rungame::CallBoundReal(g_refs[kEnd], self, {});
    if (const VertexFormat* f = VertexFormat_Find(static_cast<int32_t>(g_seen.formatId)))
        g_seen.formatStride = f->byteSize;
    rungame::EndGame(0);
}

class BuiltinImageWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        BuiltinImage_Init(nullptr);  // so only the start-up can register the block
        rungame::BindBuiltinRefs(g_refs);
    }
    void TearDown() override {
        BuiltinImage_Init(nullptr);
        RunnerGameTest::TearDown();
    }
};

TEST_F(BuiltinImageWiring, TheStartUpRegistersTheImagesAndAGameBuildsAVertexFormat) {
    desc.header.majorVersion = 2;
    AddObject("o_images", {{kEventStep, 0, Step}});
    Place(AddRoom("r_images"), "o_images", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1);
    EXPECT_EQ(g_seen.imageCount, 18);
    EXPECT_TRUE(g_seen.blockRegistered);
    EXPECT_EQ(g_seen.shapeWidth, 64);
    EXPECT_EQ(g_seen.shapeHeight, 64);
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_EQ(g_seen.formatId, 16777216.0);
    EXPECT_EQ(g_seen.formatStride, 16);
    EXPECT_EQ(VertexFormat_Count(), 0) << "the shut-down frees the game's formats";
}

}  // namespace wiring_builtin_images
