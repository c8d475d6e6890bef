// The background record: blank and gradient images pixel by pixel, files by
// signature with the decode failure line for cut, corrupt and unknown data,
// the red stand-in for oversize images, own and shared pages, assigning
// (to itself, from a page, from an image), restoring a page's bitmap at its
// scale, alpha from another background, and its draws on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/draw/BackgroundTable.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_background_image {

// The files of the test, by name, held in memory. Exists and Read serve them to the byte stream
// through kSource, so no test here touches the disk.
std::map<std::string, std::vector<uint8_t>> g_files;

bool Exists(const char* name) { return g_files.count(name) != 0; }
uint8_t* Read(const char* name, int64_t, int64_t* length) {
    // Read expects a name that Exists has confirmed, since at() throws for an unknown one. It
    // hands over the whole file and ignores the two arguments between the name and the length.
    const std::vector<uint8_t>& bytes = g_files.at(name);
    // One byte more than the content, so that an empty file still gets a real block; the length
    // reported leaves this byte out.
    auto* out = static_cast<uint8_t*>(MM_ALLOC(bytes.size() + 1, false));
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    *length = int64_t(bytes.size());
    return out;
}
const ByteStreamFileSource kSource = {Exists, Read, nullptr, nullptr};

// Packs a pixel as the bitmaps hold it, alpha on top and blue lowest: Argb(0xFF, 0xFF, 0, 0) is
// 0xFFFF0000, opaque red. Each part must lie within 0 to 255. Script colours have red lowest
// instead, so 0x0000FF is the same red there.
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Gives each test an empty background on the recording device, and files from memory in place of
// the disk.
class BackgroundImageTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A failed ASSERT in the base returns from the base's SetUp only, so this one has to stop
        // by itself before it uses the device.
        if (HasFatalFailure()) return;
        ByteStream_SetFileSource(&kSource);
        g_files.clear();
        Draw_ResetState();
        dev->ClearRecords();
    }
    void TearDown() override {
        // The background goes while the device is still there to take back its texture.
        delete image;
        image = nullptr;
        Batch_Flush();
        g_files.clear();
        ByteStream_SetFileSource(nullptr);
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
        DeviceTest::TearDown();
    }
    // Takes the vertices out of the records, so each call sees just what was drawn since the one
    // before.
    std::vector<BatchVertex> Drawn() { return graphicstest::TakeDrawnVertices(*dev); }
    // Rows follow one another without gaps: in a 3 x 2 image (2, 1) is index 5. Neither the bitmap
    // nor the range is checked, so a test asserts the bitmap first.
    uint32_t Pixel(int32_t x, int32_t y) const { return image->bitmap->GetPixels()[y * image->bitmap->GetWidth() + x]; }

    BackgroundImage* image = new BackgroundImage();
};

TEST_F(BackgroundImageTest, BlankAndGradientImagesAreOpaqueWithTheirColours) {
    image->CreateBlank(3, 2, 0x0000FF, false);  // red, as scripts write it
    ASSERT_NE(image->bitmap, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_GE(image->texture, 0);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(Pixel(x, y), Argb(0xFF, 0xFF, 0, 0)) << x << ", " << y;

    // Black to white, left to right and top to bottom.
    const struct {
        // Kind 0 runs along x and kind 1 along y. The level is 255 times the position over the
        // size of 4: position 2 gives 127.5, position 3 gives 191.25. The last column or row thus
        // stays short of full white.
        int32_t kind;
        int32_t x, y;
        uint32_t level;  // expected grey
    } cases[] = {{0, 0, 0, 0}, {0, 2, 1, 128}, {0, 3, 0, 191}, {1, 3, 0, 0}, {1, 0, 2, 128}, {1, 1, 3, 191}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " at " << k.x << ", " << k.y);
        // The same background is filled anew in each case, so this also covers replacing an
        // earlier image.
        image->CreateGradient(4, 4, 0x000000, 0xFFFFFF, k.kind, false);
        ASSERT_NE(image->bitmap, nullptr);
        const uint32_t p = Pixel(k.x, k.y);
        EXPECT_EQ(p >> 24, 0xFFu);
        // Within 1, since a level such as 127.5 may be rounded either way.
        EXPECT_NEAR(double((p >> 16) & 0xFF), double(k.level), 1.0);
        EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
    }
}

TEST_F(BackgroundImageTest, FilesLoadByTheirSignatureAndUndecodableOnesPrintTheFailure) {
    const std::vector<uint8_t> png = pngtest::EncodePng({0xFF0000FFu, 0x80FF0000u}, 2, 1);
    // Half the file: the signature is whole, so it still goes to the PNG reader, which then runs
    // out of data.
    std::vector<uint8_t> cut(png.begin(), png.begin() + long(png.size() / 2));
    std::vector<uint8_t> corrupt = png;
    // The first 16 bytes stay: the 8-byte PNG signature and the length and type of the header
    // chunk. The file is still taken for a PNG, but its sizes and all that follows are
    // overwritten. The cast wraps, so byte 37 becomes 259 - 256 = 3.
    for (size_t i = 16; i < corrupt.size(); ++i) corrupt[i] = uint8_t(i * 7);
    const std::vector<uint8_t> unknown = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    // This one and the GIF below begin with the signature of their format and end before any image
    // data.
    const std::vector<uint8_t> badJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 3};
    const std::vector<uint8_t> badGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0};
    g_files["cut.png"] = cut;
    g_files["corrupt.png"] = corrupt;
    g_files["notes.txt"] = unknown;
    g_files["bad.jpg"] = badJpeg;
    g_files["bad.gif"] = badGif;
    g_files["empty.png"] = {};
    // The whole debug console: each file goes to the one decoder its
    // signature names, and bytes that name none to no decoder, so only the
    // PNG reader's damaged files bring its line.
    const std::string pngLine = "ReadPNG :: a PNG error occured\n";
    const struct {
        const char* name;
        std::string lines;
    } cases[] = {{"cut.png", pngLine}, {"corrupt.png", pngLine}, {"notes.txt", ""}, {"bad.jpg", ""}, {"bad.gif", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case compares the complete console text, so lines from the file before must be
        // gone.
        debug.lines.clear();
        EXPECT_FALSE(image->LoadFromFile(c.name, false, false, false, true));
        // Compared as a whole and not searched, so that one extra line from another decoder fails
        // the case.
        EXPECT_EQ(debug.Text(), c.lines + "Failed to decode background data in " + c.name + "\n");
        EXPECT_EQ(image->bitmap, nullptr);
        EXPECT_EQ(image->texture, -1);
    }
    // A missing or empty file is no decode failure.
    debug.lines.clear();
    // The load returns false here too; the silent console is what sets a missing or empty file
    // apart from a damaged one.
    EXPECT_FALSE(image->LoadFromFile("missing.png", false, false, false, true));
    EXPECT_FALSE(image->LoadFromFile("empty.png", false, false, false, true));
    EXPECT_TRUE(debug.lines.empty());

    g_files["good.png"] = png;
    ASSERT_TRUE(image->LoadFromFile("good.png", false, false, false, true));
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 1);
    // EncodePng takes its colours with red in the lowest byte, while the bitmap has blue there. So
    // 0xFF0000FF comes back as opaque red, and 0x80FF0000 as blue with alpha 0x80.
    EXPECT_EQ(Pixel(0, 0), Argb(0xFF, 0xFF, 0, 0));
    EXPECT_EQ(Pixel(1, 0), Argb(0x80, 0, 0, 0xFF));
    // A failed load afterwards keeps the image it had.
    EXPECT_FALSE(image->LoadFromFile("cut.png", false, false, false, true));
    // The old image may be dropped only once the new data has been decoded.
    ASSERT_NE(image->bitmap, nullptr);
    EXPECT_EQ(Pixel(0, 0), Argb(0xFF, 0xFF, 0, 0));
}

TEST_F(BackgroundImageTest, AnImageBeyondTheTextureSizeBecomesARedOneOfTheSizeThatFits) {
    // One column wider than the limit of 4 set below, while the height of 2 is within it. The
    // sides are limited one by one, so the result is 4 x 2. Green differs from the red
    // replacement, so the pixels show which image was used.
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
    // The background is red at this point, so a green pixel proves that the bitmap itself was
    // taken.
    image->CreateFromBitmap(&fits, false, false, false, true);
    EXPECT_EQ(Pixel(3, 1), Argb(0xFF, 0, 0xFF, 0));
}

TEST_F(BackgroundImageTest, AssigningABackgroundToItselfKeepsItsImage) {
    image->CreateBlank(2, 2, 0xFF0000, false);
    // The address is kept along with the pixels: assigning must notice that source and target are
    // the same before it clears the target, or it would copy from an image it has just freed.
    const CBitmap32* before = image->bitmap;
    const int32_t texture = image->texture;
    image->Assign(*image);
    EXPECT_EQ(image->bitmap, before);
    EXPECT_EQ(image->texture, texture);
    EXPECT_EQ(Pixel(1, 1), Argb(0xFF, 0, 0, 0xFF));
}

TEST_F(BackgroundImageTest, DrawsCoverTheImageScaledStretchedOrInPart) {
    // Twice as wide as high, so that a case which swaps width and height gives a wrong box.
    image->CreateBlank(4, 2, 0xFFFFFF, false);
    struct Box {
        float left, top, right, bottom;
    };
    auto box = [](const std::vector<BatchVertex>& v) {
        // Starts inside out, so the first vertex sets all four sides. Without a vertex it stays
        // that way, which is why the loop below skips empty results.
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const BatchVertex& p : v) {
            b.left = std::min(b.left, p.x), b.top = std::min(b.top, p.y);
            b.right = std::max(b.right, p.x), b.bottom = std::max(b.bottom, p.y);
        }
        return b;
    };
    const struct {
        const char* what;
        // Some boxes worked out for the 4 x 2 image: "ext" ends at 5 + 4 * 2 = 13 and 6 + 2 * 3 =
        // 12. Turned by 90 degrees, the width of 4 points up to y = -4 and the height of 2 points
        // right. "general" has an x scale of -1 from x = 1 and so reaches to 1 - 4 = -3. The case
        // of width 0 negates the result, so true there means that the draw was refused.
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
    // Also empties the records, so that the last check of this test sees nothing of the tiles.
    EXPECT_FALSE(Drawn().empty());
    // No image: nothing drawn.
    BackgroundImage empty;
    // A background without an image reports false, so a caller can tell that nothing was drawn.
    EXPECT_FALSE(empty.Draw(0, 0));
    EXPECT_FALSE(empty.DrawStretched(0, 0, 4, 4, 0xFFFFFF, 1));
    EXPECT_TRUE(Drawn().empty());
}

// The page a background made from a bitmap describes its own texture.
void ExpectOwnPage(const BackgroundImage& b, int16_t w, int16_t h) {
    // Ends just this helper when it fails; the calling test goes on. It protects the reads through
    // the page below.
    ASSERT_NE(b.page, nullptr);
    EXPECT_TRUE(b.ownsPage);
    const TexturePageEntry& e = *b.page;
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.width, w);
    EXPECT_EQ(e.height, h);
    EXPECT_EQ(e.xOffset, 0);
    EXPECT_EQ(e.yOffset, 0);
    EXPECT_EQ(e.targetWidth, w);
    EXPECT_EQ(e.targetHeight, h);
    EXPECT_EQ(e.fullWidth, w);
    EXPECT_EQ(e.fullHeight, h);
    EXPECT_GE(b.texture, 0);
    // The page, the background and GetTexture must all name one slot, or draws would use a texture
    // other than the one the background frees.
    EXPECT_EQ(e.texture, b.texture);
    EXPECT_EQ(b.GetTexture(), b.texture);
}

TEST_F(BackgroundImageTest, MadeImagesGetAPageOfTheirOwnThatClearFrees) {
    image->CreateBlank(3, 2, 0x00FF00, true);
    ExpectOwnPage(*image, 3, 2);
    EXPECT_TRUE(image->GetPreload());
    // A remade texture gets a remade page naming it.
    const int32_t old = image->texture;
    // The new texture may get another slot, and the page still names the old one, so MakeOwnPage
    // has to follow.
    image->RemakeTexture();
    image->MakeOwnPage();
    ExpectOwnPage(*image, 3, 2);
    // A freed slot may be given out again at once. The old number may therefore exist, but only as
    // the new texture.
    EXPECT_FALSE(Texture_Exists(old) && old != image->texture);
    image->CreateGradient(4, 5, 0, 0xFFFFFF, 0, false);
    ExpectOwnPage(*image, 4, 5);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 5);
    // Kept aside because Clear sets the field to -1, and the slot is checked for being freed
    // afterwards.
    const int32_t texture = image->texture;
    image->Clear();
    EXPECT_EQ(image->page, nullptr);
    EXPECT_FALSE(image->ownsPage);
    EXPECT_EQ(image->bitmap, nullptr);
    EXPECT_EQ(image->texture, -1);
    EXPECT_FALSE(Texture_Exists(texture));
    // With neither page nor bitmap the readers fall back to size 0 and texture -1.
    EXPECT_EQ(image->GetWidth(), 0);
    EXPECT_EQ(image->GetTexture(), -1);
}

// A background whose page lies in a 4 x 2 texture: red, green / blue, white
// (red first in memory) with the second row half transparent.
class PagedBackgroundTest : public BackgroundImageTest {
protected:
    void SetUp() override {
        BackgroundImageTest::SetUp();
        if (HasFatalFailure()) return;
        // Four texels to a row, of which the entry covers the left two. The right two hold other
        // values, so a read that goes past the rectangle shows up in the pixels.
        const uint8_t texels[4 * 2 * 4] = {255, 0,   0,   255, 0,   255, 0,   255, 1, 1, 1, 255, 2, 2, 2, 255,
                                           0,   0,   255, 128, 255, 255, 255, 128, 3, 3, 3, 255, 4, 4, 4, 255};
        pageTexture = Texture_CreateFromPixels(4, 2, texels, sizeof texels);
        ASSERT_GE(pageTexture, 0);
        // The 2 x 2 rectangle at the page's left, untrimmed.
        fileEntry = TexturePageEntry{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, int16_t(pageTexture)};
        // Points at a member of the fixture and is not owned by the background. TearDown takes the
        // pointer away before Clear for the same reason.
        paged.page = &fileEntry;
        paged.width = paged.height = 2;
        paged.transparent = true;
        // Set to something other than 0 so that a test can see whether assigning copies it.
        paged.tileWidth = 8;
    }
    void TearDown() override {
        paged.page = nullptr;  // not its own: nothing to free
        paged.Clear();
        // Still -1 when SetUp stopped before the texture was made.
        if (pageTexture >= 0) Texture_Free(pageTexture);
        BackgroundImageTest::TearDown();
    }
    int32_t pageTexture = -1;
    TexturePageEntry fileEntry{};
    BackgroundImage paged;
};

TEST_F(PagedBackgroundTest, AssigningFromAPageSharesItAndMakesNone) {
    // The target first gets a bitmap, texture and page of its own, so the test also sees that
    // assigning lets go of them.
    image->CreateBlank(5, 5, 0xFFFFFF, false);
    const int32_t oldTexture = image->texture;
    image->Assign(paged);
    EXPECT_EQ(image->page, &fileEntry);
    EXPECT_FALSE(image->ownsPage);
    EXPECT_EQ(image->bitmap, nullptr);
    EXPECT_EQ(image->texture, -1);
    EXPECT_FALSE(Texture_Exists(oldTexture));
    // GetTexture follows the page: the background's own texture field is -1, yet it reports the
    // slot of the shared page.
    EXPECT_EQ(image->GetTexture(), pageTexture);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_TRUE(image->GetTransparent());
    // The tileset geometry is not part of what is assigned.
    EXPECT_EQ(image->tileWidth, 0);
    // It draws from the shared page.
    EXPECT_TRUE(image->Draw(1, 1));
    // Six vertices are one quad.
    EXPECT_EQ(Drawn().size(), 6u);
    // Sharing on from a copy keeps pointing at the same page.
    BackgroundImage second;
    second.Assign(*image);
    EXPECT_EQ(second.page, &fileEntry);
    EXPECT_FALSE(second.ownsPage);
}

TEST_F(PagedBackgroundTest, AssigningFromAnImageCopiesItWithATexturePageOfItsOwn) {
    BackgroundImage source;
    source.CreateBlank(3, 1, 0x0000FF, false);
    source.smooth = true;
    // The target goes from a shared page to one of its own. It also picks up the transparent flag
    // from paged, so the false expected below shows that the second assign overwrites flags as
    // well.
    image->Assign(paged);
    image->Assign(source);
    ASSERT_NE(image->bitmap, nullptr);
    // Two bitmaps and two textures, because each background frees its own.
    EXPECT_NE(image->bitmap, source.bitmap);
    EXPECT_NE(image->texture, source.texture);
    ExpectOwnPage(*image, 3, 1);
    EXPECT_NE(image->page, source.page);
    EXPECT_TRUE(image->GetSmooth());
    EXPECT_FALSE(image->GetTransparent());
    EXPECT_EQ(Pixel(2, 0), Argb(0xFF, 0xFF, 0, 0));
}

TEST_F(PagedBackgroundTest, RestoringReadsThePageBackAtItsScaleIntoAnOwnPage) {
    const struct {
        const char* what;
        TexturePageEntry entry;  // over the 4 x 2 texture
        // The bitmap is the full size times stored over target size. For "half size" that is 2 /
        // 4: 8 x 10 becomes 4 x 5, and the offset (2, 4) becomes (1, 2).
        int32_t bitmapW, bitmapH;
        int32_t left, top;       // where the texels land
        // Keeps the size before scaling: the restored 4 x 5 bitmap is drawn as 8 x 10, so
        // restoring does not change what appears on the screen.
        int16_t pageW, pageH;    // the own page's target and full size
    } cases[] = {
        {"untrimmed", {0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0}, 2, 2, 0, 0, 2, 2},
        {"trimmed", {0, 0, 2, 2, 1, 2, 2, 2, 4, 5, 0}, 4, 5, 1, 2, 4, 5},
        // Stored at half size: the image is the full size halved, offsets too,
        // and the own page draws it at twice its size again.
        {"half size", {0, 0, 2, 2, 2, 4, 4, 4, 8, 10, 0}, 4, 5, 1, 2, 8, 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        fileEntry = k.entry;
        // The slot is known only at run time, so it is put into the table's entry here.
        fileEntry.texture = int16_t(pageTexture);
        // Drops the bitmap and own page of the round before; with a bitmap still there,
        // RestoreBitmap would return false.
        image->Assign(paged);
        ASSERT_TRUE(image->RestoreBitmap());
        ASSERT_NE(image->bitmap, nullptr);
        ASSERT_EQ(image->bitmap->GetWidth(), k.bitmapW);
        ASSERT_EQ(image->bitmap->GetHeight(), k.bitmapH);
        EXPECT_EQ(Pixel(k.left, k.top), Argb(255, 255, 0, 0));
        EXPECT_EQ(Pixel(k.left + 1, k.top), Argb(255, 0, 255, 0));
        // The second row has alpha 128 in the texture, so this shows that alpha is read back
        // unchanged.
        EXPECT_EQ(Pixel(k.left, k.top + 1), Argb(128, 0, 0, 255));
        EXPECT_EQ(Pixel(k.left + 1, k.top + 1), Argb(128, 255, 255, 255));
        // With an offset the corner lies outside the stored rectangle and must be fully clear.
        // Without one it is the red texel checked above.
        if (k.left > 0) {
            EXPECT_EQ(Pixel(0, 0), 0u);
        }
        ASSERT_NE(image->page, nullptr);
        // The shared entry may serve other backgrounds, so restoring makes a new page and does not
        // change that one.
        EXPECT_NE(image->page, &fileEntry);
        EXPECT_TRUE(image->ownsPage);
        EXPECT_EQ(image->page->texture, image->texture);
        EXPECT_NE(image->GetTexture(), pageTexture);
        EXPECT_EQ(image->page->width, k.bitmapW);
        EXPECT_EQ(image->page->targetWidth, k.pageW);
        EXPECT_EQ(image->page->targetHeight, k.pageH);
        EXPECT_EQ(image->page->fullWidth, k.pageW);
        EXPECT_EQ(image->page->fullHeight, k.pageH);
        // Once it has a bitmap there is nothing left to restore.
        EXPECT_FALSE(image->RestoreBitmap());
    }
    // Nothing to read back: no page, or a page of no size.
    BackgroundImage none;
    EXPECT_FALSE(none.RestoreBitmap());
    // Full size 2 x 2, but nothing stored and a target size of 0, so there are no texels and no
    // scale to work with. The failed restore leaves the shared page in place.
    fileEntry = TexturePageEntry{0, 0, 0, 0, 0, 0, 0, 0, 2, 2, int16_t(pageTexture)};
    image->Assign(paged);
    EXPECT_FALSE(image->RestoreBitmap());
    EXPECT_EQ(image->page, &fileEntry);
    EXPECT_EQ(image->bitmap, nullptr);
}

TEST_F(PagedBackgroundTest, AlphaFromAnotherNeedsBothBitmapsThenRemakesTextureAndPage) {
    BackgroundImage grey;
    grey.CreateBlank(2, 2, 0x606060, false);
    image->Assign(paged);
    // The bitmap is missing on the receiving side here and on the giving side in the next call.
    // Each call prints the line once, hence the count of 2.
    EXPECT_FALSE(image->SetAlphaFrom(grey));
    EXPECT_FALSE(grey.SetAlphaFrom(*image));
    EXPECT_EQ(debug.CountOf("Both bitmaps need to be duplicated first\n"), 2);
    EXPECT_EQ(image->page, &fileEntry);
    EXPECT_EQ(image->texture, -1);

    // Reading the page back gives the background the bitmap that the calls above lacked.
    ASSERT_TRUE(image->RestoreBitmap());
    const int32_t before = image->texture;
    debug.lines.clear();
    ASSERT_TRUE(image->SetAlphaFrom(grey));
    EXPECT_TRUE(debug.lines.empty());
    EXPECT_EQ(Pixel(0, 0), Argb(0x60, 255, 0, 0));
    // The alpha is replaced, not multiplied: this pixel had 128 and now has the grey level 0x60,
    // that is 96. Multiplying would give about 48.
    EXPECT_EQ(Pixel(1, 1), Argb(0x60, 255, 255, 255));
    // As the freed slot may be used again, the old number may exist only if it is the new texture.
    EXPECT_FALSE(Texture_Exists(before) && before != image->texture);
    ExpectOwnPage(*image, 2, 2);
}

TEST_F(PagedBackgroundTest, OwnPagesAreRemadeButASharedPageStays) {
    image->Assign(paged);
    // Has no effect on a shared page. Making an own one here would describe a texture that this
    // background does not have.
    image->MakeOwnPage();
    EXPECT_EQ(image->page, &fileEntry);
    EXPECT_FALSE(image->ownsPage);
    // Without a bitmap there is nothing for an own page to describe.
    BackgroundImage empty;
    empty.MakeOwnPage();
    EXPECT_EQ(empty.page, nullptr);
    // Freeing without a texture is allowed and leaves the field at -1.
    empty.FreeTexture();
    EXPECT_EQ(empty.texture, -1);
}

TEST_F(BackgroundImageTest, DecodingNamesTheDataInItsFailureLine) {
    const std::vector<uint8_t> png = pngtest::EncodePng({0xFF00FF00u}, 1, 1);
    // Half the data fails to decode. The name passed in is what the failure line shows, so data
    // from memory can be told apart as files are.
    EXPECT_FALSE(image->DecodeImage("buffer 7", png.data(), int32_t(png.size() / 2), false, false, false, true));
    EXPECT_TRUE(debug.Has("Failed to decode background data in buffer 7\n"));
    EXPECT_EQ(image->page, nullptr);
    // The first three flags are transparent, smooth and preload, in this order, as the three
    // checks below read them back.
    ASSERT_TRUE(image->DecodeImage("buffer 7", png.data(), int32_t(png.size()), true, true, true, false));
    EXPECT_TRUE(image->GetTransparent());
    EXPECT_TRUE(image->GetSmooth());
    EXPECT_TRUE(image->GetPreload());
    ExpectOwnPage(*image, 1, 1);
}

// The fill makes the texture and the own page before the background lets go
// of its image, in the forms that may fail: a texture whose block cannot be
// had fails the load, the background as it was, nothing ending the process.
TEST_F(BackgroundImageTest, AFillWhoseTextureCannotBeHadFailsTheLoadAndLeavesTheBackgroundAsItWas) {
    // Small, and different from the new image in size, so the checks on width and height show
    // which image is held.
    g_files["old.png"] = pngtest::EncodePng(std::vector<uint32_t>(6 * 3, 0xFF0000FFu), 6, 3);
    g_files["new.png"] = pngtest::EncodePng(std::vector<uint32_t>(64 * 64, 0xFF00FF00u), 64, 64);
    ASSERT_TRUE(image->LoadFromFile("old.png", false, false, false, true));
    const int32_t texture = image->texture;
    const TexturePageEntry* page = image->page;
    static int handlerCalls = 0;
    // The handler is a lambda without captures and can reach the counter only because it is
    // static. A static keeps its value between runs of the test, so it is set to 0 here.
    handlerCalls = 0;
    MemoryManager::SetOutOfMemoryHandler([](const char*, int) { ++handlerCalls; });
    // 64 * 64 * 4 is 16384 bytes of pixels; with the 16 added the size is 16400.
    MemoryManager::SetTestFailureSize(64 * 64 * 4 + 16);
    const bool loaded = image->LoadFromFile("new.png", true, false, true, false);
    // Failure size and handler are put back before the first check, so neither stays set for later
    // tests, whatever the checks find.
    MemoryManager::SetTestFailureSize(0);
    MemoryManager::SetOutOfMemoryHandler(nullptr);
    EXPECT_FALSE(loaded);
    // A call would mean that an allocation took the form that goes to the handler, not the one
    // that reports failure to its caller.
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(image->GetWidth(), 6);
    EXPECT_EQ(image->GetHeight(), 3);
    // The failed load asked for transparent, so the flags too may change only after everything has
    // been made.
    EXPECT_FALSE(image->GetTransparent());
    EXPECT_EQ(image->texture, texture);
    EXPECT_TRUE(Texture_Exists(texture));
    // The same slot and the same page address: the old ones were kept, not freed and made again.
    EXPECT_EQ(image->page, page);
    EXPECT_TRUE(debug.Has("Not enough memory to decode an image of 64 x 64\n"));
    // The same file with the same flags now loads, so it was the refused memory that failed the
    // first try.
    ASSERT_TRUE(image->LoadFromFile("new.png", true, false, true, false));
    EXPECT_EQ(image->GetWidth(), 64);
    ExpectOwnPage(*image, 64, 64);
}

}  // namespace test_background_image
