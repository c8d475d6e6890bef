// The built-in image block the engine is built with: 18 images of their
// kinds and sizes (15 raw 64 x 64, the legacy font image as raw white texels
// with the font's coverage, two PNG pictures), the particle shapes white with
// the shape in alpha as each shape's description asks, and textures made from
// the block once it is registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/font/DefaultFontData.h"
#include "engine/graphics/BuiltinImages.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/BuiltinImageBlock.h"

namespace test_builtin_image_block {

// Copies the bytes instead of casting the pointer, so p needs no particular alignment. The word is
// read in the machine's own byte order.
uint32_t Word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The block is registered for each test and unregistered after it, so the lookups by index work
// only inside a test.
class BuiltinImageBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        BuiltinImage_Init(BuiltinImage_Block());
    }
    void TearDown() override { BuiltinImage_Init(nullptr); }

    // Alpha of texel (x, y) of raw image index.
    static uint8_t Alpha(int32_t index, int32_t x, int32_t y) {
        const uint8_t* data = BuiltinImage_Data(index, nullptr);
        const uint32_t w = Word(data + 4);
        // A raw image has a 16-byte header with the width at byte 4, followed by 4 bytes a texel
        // with alpha last. Texel (3, 3) of a 64-wide image is at 16 + (3 * 64 + 3) * 4 + 3 = 799.
        // Nothing checks the range, so x and y must lie inside the image, and index must name a
        // raw image, not a PNG.
        return data[16 + (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4 + 3];
    }
};

TEST_F(BuiltinImageBlockTest, EighteenImagesOfTheirKindsAndSizesLieInsideTheBlock) {
    ASSERT_EQ(BuiltinImage_Count(), 18);
    for (int32_t i = 0; i < 18; ++i) {
        uint32_t size = 0;
        const uint8_t* data = BuiltinImage_Data(i, &size);
        ASSERT_NE(data, nullptr) << i;
        EXPECT_TRUE(BuiltinImage_Contains(data)) << i;
        // The last byte is checked as well as the first, since an image could start inside the
        // block and run past its end.
        EXPECT_TRUE(BuiltinImage_Contains(data + size - 1)) << i;
        EXPECT_LE(static_cast<uint64_t>(data - BuiltinImage_Block()) + size, BuiltinImage_BlockSize()) << i;
        if (i <= 15) {
            const uint32_t w = i == 15 ? 256 : 64, h = i == 15 ? 128 : 64;
            // The header plus 4 bytes a texel: 16 + 64 * 64 * 4 = 16400, and for the font image 16
            // + 256 * 128 * 4 = 131088.
            EXPECT_EQ(size, i == 15 ? 131088u : 16400u) << i;
            EXPECT_EQ(std::memcmp(data, "RAW ", 4), 0) << i;
            EXPECT_EQ(Word(data + 4), w) << i;
            EXPECT_EQ(Word(data + 8), h) << i;
            EXPECT_EQ(Word(data + 12), 0u) << i;
            // White texels: the shape (or glyph) lives in alpha only.
            for (uint32_t t = 0; t < w * h; ++t) {
                const uint8_t* p = data + 16 + t * 4;
                if (p[0] != 255 || p[1] != 255 || p[2] != 255) {
                    ADD_FAILURE() << "image " << i << " texel " << t << " is not white";
                    // One report per image is enough; a wrong image could otherwise print
                    // thousands of lines.
                    break;
                }
            }
        } else {
            int32_t w = -1, h = -1;
            // The hex escape ends at the P, which is no hex digit, so the literal starts with the
            // four bytes compared here.
            EXPECT_EQ(std::memcmp(data, "\x89PNG", 4), 0) << i;
            ASSERT_TRUE(ReadPNG_GetSize(data, static_cast<int32_t>(size), &w, &h)) << i;
            EXPECT_GT(w, 0) << i;
            EXPECT_LE(w, 64) << i;
            EXPECT_GT(h, 0) << i;
            EXPECT_LE(h, 64) << i;
        }
    }
    // Valid indices end at 17; the first one past them gives null rather than an address beyond
    // the block.
    EXPECT_EQ(BuiltinImage_Data(18, nullptr), nullptr);
}

TEST_F(BuiltinImageBlockTest, TheLegacyFontImageCarriesTheFontsCoverage) {
    const DefaultLegacyFontData& font = DefaultFont_LegacyData();
    ASSERT_EQ(font.imageWidth, 256);
    ASSERT_EQ(font.imageHeight, 128);
    int32_t covered = 0;
    for (int32_t y = 0; y < 128; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            const uint8_t want = font.alpha[y * 256 + x];
            // The comparison adds 0 or 1, so this counts the texels the font covers.
            covered += want != 0;
            if (Alpha(15, x, y) != want) {
                ADD_FAILURE() << "texel " << x << ", " << y;
                // Stops at the first difference, as a shifted image would differ in a large share
                // of its 32768 texels.
                return;
            }
        }
    }
    // Without this, a blank font and a blank image would agree and pass.
    EXPECT_GT(covered, 1000) << "the glyphs are drawn";
}

TEST_F(BuiltinImageBlockTest, TheParticleShapesLookAsDescribed) {
    // Limits are inclusive. Shapes with soft edges get a range, so small changes in how they are
    // drawn still pass, while exact shapes have equal minimum and maximum.
    struct Case {
        int32_t index;
        const char* shape;
        int32_t centreMin, centreMax;  // alpha at texel (32, 32)
        int32_t peakMax;               // highest alpha anywhere
        int32_t coveredMin, coveredMax;  // texels with any alpha
    };
    const Case cases[] = {
        {0, "white", 255, 255, 255, 4096, 4096},
        {1, "pixel", 200, 255, 255, 4, 25},
        {2, "disk", 255, 255, 255, 3000, 3300},
        {3, "square", 255, 255, 255, 58 * 58, 58 * 58},
        {4, "line", 255, 255, 255, 56 * 4, 56 * 4},
        {5, "star", 255, 255, 255, 700, 1600},
        {6, "circle", 0, 0, 255, 400, 900},
        {7, "ring", 0, 0, 255, 1500, 3300},
        {8, "sphere", 240, 255, 255, 2500, 3300},
        {9, "flare", 255, 255, 255, 1500, 3300},
        {10, "spark", 200, 255, 255, 20, 300},
        {11, "explosion", 200, 255, 255, 1000, 3500},
        {12, "cloud", 1, 92, 92, 500, 3500},
        {13, "smoke", 150, 210, 210, 2000, 3000},
        {14, "snow", 255, 255, 255, 900, 2600},
    };
    for (const Case& c : cases) {
        const int32_t centre = Alpha(c.index, 32, 32);
        EXPECT_GE(centre, c.centreMin) << c.shape;
        EXPECT_LE(centre, c.centreMax) << c.shape;
        int32_t peak = 0, covered = 0;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const int32_t a = Alpha(c.index, x, y);
                peak = std::max(peak, a);
                covered += a != 0;
            }
        }
        EXPECT_LE(peak, c.peakMax) << c.shape;
        EXPECT_GE(covered, c.coveredMin) << c.shape;
        EXPECT_LE(covered, c.coveredMax) << c.shape;
        // Image 0 is left out because it covers the whole picture, corners included.
        if (c.index >= 1) {
            EXPECT_EQ(Alpha(c.index, 0, 0), 0) << c.shape << ": its corner is clear";
        }
    }
    // The square spans texels 3..60 and the line texels 4..59 of rows 30..33.
    EXPECT_EQ(Alpha(3, 3, 3), 255);
    EXPECT_EQ(Alpha(3, 60, 60), 255);
    // Texel 2 is the column just outside the square's left edge, as row 29 below is the one just
    // above the line.
    EXPECT_EQ(Alpha(3, 2, 32), 0);
    EXPECT_EQ(Alpha(4, 4, 30), 255);
    EXPECT_EQ(Alpha(4, 59, 33), 255);
    EXPECT_EQ(Alpha(4, 32, 29), 0);
    // The ring is bright at its rim, the sphere opaque at its centre and fading.
    EXPECT_GT(Alpha(7, 61, 32), Alpha(7, 52, 32));
    EXPECT_GT(Alpha(8, 32, 32), Alpha(8, 45, 32));
}

TEST_F(BuiltinImageBlockTest, TexturesComeFromTheRegisteredBlock) {
    for (int32_t i = 0; i < 18; ++i) {
        const int32_t slot = Texture_CreateFromBuiltinImage(i);
        ASSERT_GE(slot, 0) << i;
        const TextureSlot* s = Texture_GetSlot(slot);
        ASSERT_NE(s, nullptr);
        // The font image and the two PNG pictures have sizes of their own, so the 64 x 64 check
        // stops before them.
        if (i < 15) {
            EXPECT_EQ(s->width, 64) << i;
            EXPECT_EQ(s->height, 64) << i;
        }
        // The texture keeps pointing into the block instead of holding a copy, so the block has to
        // stay in place as long as the texture may read its source.
        EXPECT_TRUE(BuiltinImage_Contains(s->texture->source)) << i;
        Texture_Free(slot);
    }
    EXPECT_EQ(Texture_CreateFromBuiltinImage(18), -1);
}

}  // namespace test_builtin_image_block
