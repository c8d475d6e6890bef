// Skeleton sprite payloads from the writer through the sprite loader, for
// each payload version and both record forms (with and without the playback
// fields): the scrambled texts read back as the skeleton, version 2 carries
// every page image, versions 0 and 1 the first only, which every page shares.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/skeleton/SkeletonFixtures.h"
#include "tests/tools/datafile/ResourceTestSupport.h"
#include "tools/datafile/PngImage.h"

namespace {

const char kTwoPages[] =
    "page.png\nsize: 64,32\nbody\n  xy: 0, 0\n  size: 16, 16\n\n"
    "second.png\nsize: 32,32\nhead\n  xy: 0, 0\n  size: 16, 8\n";

class SkeletonPayloads : public dftest::ResourceLoadTest {};

TEST_F(SkeletonPayloads, EveryVersionReadsBackItsSkeletonAndPages) {
    std::vector<uint8_t> png;
    const std::vector<uint8_t> pixels(32 * 32 * 4, 0xFF);
    ASSERT_TRUE(Png_EncodeRGBA(pixels.data(), 32, 32, &png));
    const struct {
        int32_t version;
        uint32_t major;
        size_t textures;
    } cases[] = {{0, 1, 1}, {1, 2, 1}, {2, 1, 2}, {2, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + ", major " + std::to_string(c.major));
        FreeTables();
        ResourceSections s;
        SpriteDesc sprite;
        sprite.name = "s_hero";
        sprite.kind = 2;
        sprite.extended = true;
        sprite.skeletonVersion = c.version;
        sprite.skeletonJson = skeletonfixture::Skeleton(skeletonfixture::kLoopAndOther);
        sprite.skeletonAtlas = kTwoPages;
        sprite.skeletonTextures = {{32, 32, png}, {32, 32, png}};
        s.sprites.push_back(sprite);
        ASSERT_TRUE(LoadResources(Write(Describe(s, 17, c.major)))) << dftest::g_console;
        const CSprite* loaded = Sprite_Get(0);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->kind, kSpriteKindSkeleton);
        ASSERT_NE(loaded->skeleton, nullptr);
        ASSERT_NE(loaded->skeleton->Data(), nullptr);
        EXPECT_EQ(loaded->skeleton->Data()->FindAnimation("other")->duration, 2.0f);
        EXPECT_EQ(loaded->skeleton->GetAtlasPageCount(), 2);
        std::set<int32_t> textures;
        for (int32_t p = 0; p < 2; ++p) {
            EXPECT_GE(loaded->skeleton->GetAtlasPageTexture(p), 0) << p;
            textures.insert(loaded->skeleton->GetAtlasPageTexture(p));
        }
        EXPECT_EQ(textures.size(), c.textures);
    }
}

}  // namespace
