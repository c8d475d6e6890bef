// The background record: blank and gradient images pixel by pixel, files by
// signature with the decode failure line for cut, corrupt and unknown data,
// the red stand-in for oversize images, assigning a background to itself, and
// its draws on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/BackgroundTable.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_background_image {

std::map<std::string, std::vector<uint8_t>> g_files;

bool Exists(const char* name) { return g_files.count(name) != 0; }
uint8_t* Read(const char* name, int64_t* length) {
    const std::vector<uint8_t>& bytes = g_files.at(name);
    auto* out = static_cast<uint8_t*>(MM_ALLOC(bytes.size() + 1, false));
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    *length = int64_t(bytes.size());
    return out;
}
const ByteStreamFileSource kSource = {Exists, Read, nullptr, nullptr};

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

class BackgroundImageTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        ByteStream_SetFileSource(&kSource);
        g_files.clear();
        Draw_ResetState();
        dev->ClearRecords();
    }
    void TearDown() override {
        delete image;
        image = nullptr;
        Batch_Flush();
        g_files.clear();
        ByteStream_SetFileSource(nullptr);
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
        DeviceTest::TearDown();
    }
    std::vector<BatchVertex> Drawn() {
        Batch_Flush();
        std::vector<BatchVertex> all;
        for (int32_t i = 0; i < dev->DrawCount(); ++i) {
            const auto v = dev->DrawVertices<BatchVertex>(i);
            all.insert(all.end(), v.begin(), v.end());
        }
        dev->ClearRecords();
        return all;
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return image->bitmap->GetPixels()[y * image->bitmap->GetWidth() + x]; }

    BackgroundImage* image = new BackgroundImage();
};

TEST_F(BackgroundImageTest, BlankAndGradientImagesAreOpaqueWithTheirColours) {
    image->FillColour(3, 2, 0x0000FF, false);  // red, as scripts write it
    ASSERT_NE(image->bitmap, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_GE(image->texture, 0);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(Pixel(x, y), Argb(0xFF, 0xFF, 0, 0)) << x << ", " << y;

    // Black to white, left to right and top to bottom.
    const struct {
        int32_t kind;
        int32_t x, y;
        uint32_t level;  // expected grey
    } cases[] = {{0, 0, 0, 0}, {0, 2, 1, 128}, {0, 3, 0, 191}, {1, 3, 0, 0}, {1, 0, 2, 128}, {1, 1, 3, 191}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " at " << k.x << ", " << k.y);
        image->FillGradient(4, 4, 0x000000, 0xFFFFFF, k.kind, false);
        ASSERT_NE(image->bitmap, nullptr);
        const uint32_t p = Pixel(k.x, k.y);
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(double((p >> 16) & 0xFF), double(k.level), 1.0);
        EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
    }
}

TEST_F(BackgroundImageTest, FilesLoadByTheirSignatureAndUndecodableOnesPrintTheFailure) {
    const std::vector<uint8_t> png = pngtest::EncodePng({0xFF0000FFu, 0x80FF0000u}, 2, 1);
    std::vector<uint8_t> cut(png.begin(), png.begin() + long(png.size() / 2));
    std::vector<uint8_t> corrupt = png;
    for (size_t i = 16; i < corrupt.size(); ++i) corrupt[i] = uint8_t(i * 7);
    const std::vector<uint8_t> unknown = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    const std::vector<uint8_t> badJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 3};
    const std::vector<uint8_t> badGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0};
    g_files["cut.png"] = cut;
    g_files["corrupt.png"] = corrupt;
    g_files["notes.txt"] = unknown;
    g_files["bad.jpg"] = badJpeg;
    g_files["bad.gif"] = badGif;
    g_files["empty.png"] = {};
    for (const char* name : {"cut.png", "corrupt.png", "notes.txt", "bad.jpg", "bad.gif"}) {
        SCOPED_TRACE(name);
        debug.lines.clear();
        EXPECT_FALSE(image->LoadFromFile(name, false, false, false, true));
        EXPECT_TRUE(debug.Has(std::string("Failed to decode background data in ") + name + "\n"));
        EXPECT_EQ(image->bitmap, nullptr);
        EXPECT_EQ(image->texture, -1);
    }
    // A missing or empty file is no decode failure.
    debug.lines.clear();
    EXPECT_FALSE(image->LoadFromFile("missing.png", false, false, false, true));
    EXPECT_FALSE(image->LoadFromFile("empty.png", false, false, false, true));
    EXPECT_TRUE(debug.lines.empty());

    g_files["good.png"] = png;
    ASSERT_TRUE(image->LoadFromFile("good.png", false, false, false, true));
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(Pixel(0, 0), Argb(0xFF, 0xFF, 0, 0));
    EXPECT_EQ(Pixel(1, 0), Argb(0x80, 0, 0, 0xFF));
    // A failed load afterwards keeps the image it had.
    EXPECT_FALSE(image->LoadFromFile("cut.png", false, false, false, true));
    ASSERT_NE(image->bitmap, nullptr);
    EXPECT_EQ(Pixel(0, 0), Argb(0xFF, 0xFF, 0, 0));
}

TEST_F(BackgroundImageTest, AnImageBeyondTheTextureSizeBecomesARedOneOfTheSizeThatFits) {
    CBitmap32 wide(5, 2, 0x00FF00);
    Graphics_Display().maxTextureSize = 4;
    image->CreateFromBitmap(&wide, false, false, false, true);
    EXPECT_TRUE(debug.Has("Error creating background: image width or height exceeds maximum texture size of 4\n"));
    ASSERT_NE(image->bitmap, nullptr);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, y), Argb(0xFF, 0xFF, 0, 0)) << x << ", " << y;
    // Exactly the maximum is kept as it is.
    CBitmap32 fits(4, 2, 0x00FF00);
    image->CreateFromBitmap(&fits, false, false, false, true);
    EXPECT_EQ(Pixel(3, 1), Argb(0xFF, 0, 0xFF, 0));
}

TEST_F(BackgroundImageTest, AssigningABackgroundToItselfKeepsItsImage) {
    image->FillColour(2, 2, 0xFF0000, false);
    const CBitmap32* before = image->bitmap;
    const int32_t texture = image->texture;
    image->CopyFrom(*image);
    EXPECT_EQ(image->bitmap, before);
    EXPECT_EQ(image->texture, texture);
    EXPECT_EQ(Pixel(1, 1), Argb(0xFF, 0, 0, 0xFF));
}

TEST_F(BackgroundImageTest, DrawsCoverTheImageScaledStretchedOrInPart) {
    image->FillColour(4, 2, 0xFFFFFF, false);
    struct Box {
        float left, top, right, bottom;
    };
    auto box = [](const std::vector<BatchVertex>& v) {
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const BatchVertex& p : v) {
            b.left = std::min(b.left, p.x), b.top = std::min(b.top, p.y);
            b.right = std::max(b.right, p.x), b.bottom = std::max(b.bottom, p.y);
        }
        return b;
    };
    const struct {
        const char* what;
        bool (*draw)(const BackgroundImage&);
        size_t vertices;
        Box box;
    } cases[] = {
        {"draw", [](const BackgroundImage& b) { return b.Draw(5, 6); }, 6, {5, 6, 9, 8}},
        {"ext", [](const BackgroundImage& b) { return b.DrawExt(5, 6, 2, 3, 0, 0xFFFFFF, 1); }, 6, {5, 6, 13, 12}},
        {"ext turned", [](const BackgroundImage& b) { return b.DrawExt(0, 0, 1, 1, 90, 0xFFFFFF, 1); }, 6,
         {0, -4, 2, 0}},
        {"part", [](const BackgroundImage& b) { return b.DrawPart(1, 0, 2, 2, 10, 10, 1, 1, 0xFFFFFF, 1); }, 6,
         {10, 10, 12, 12}},
        {"general",
         [](const BackgroundImage& b) { return b.DrawGeneral(0, 0, 4, 2, 1, 1, -1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1); },
         6, {-3, 1, 1, 3}},
        {"stretched", [](const BackgroundImage& b) { return b.DrawStretched(10, 20, 8, 6, 0xFFFFFF, 1); }, 6,
         {10, 20, 18, 26}},
        {"stretched to width 0", [](const BackgroundImage& b) { return !b.DrawStretched(10, 20, 0, 6, 0xFFFFFF, 1); },
         0, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(k.draw(*image));
        const std::vector<BatchVertex> v = Drawn();
        ASSERT_EQ(v.size(), k.vertices);
        if (v.empty()) continue;
        const Box b = box(v);
        EXPECT_NEAR(b.left, k.box.left, 1e-3);
        EXPECT_NEAR(b.top, k.box.top, 1e-3);
        EXPECT_NEAR(b.right, k.box.right, 1e-3);
        EXPECT_NEAR(b.bottom, k.box.bottom, 1e-3);
    }
    // Tiled over an 8 x 4 area: 2 x 2 copies.
    EXPECT_TRUE(image->DrawTiled(0, 0, 1, 1, true, true, 0, 0, 8, 4, 0xFFFFFF, 1));
    EXPECT_FALSE(Drawn().empty());
    // No image: nothing drawn.
    BackgroundImage empty;
    EXPECT_FALSE(empty.Draw(0, 0));
    EXPECT_FALSE(empty.DrawStretched(0, 0, 4, 4, 0xFFFFFF, 1));
    EXPECT_TRUE(Drawn().empty());
}

}  // namespace test_background_image
