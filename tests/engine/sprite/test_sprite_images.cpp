// Sprites made from pixels and image files: strips, the two frame
// conversions with background removal and smoothing, textures and owned frame
// entries, and the file loader's choice of decoder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/code/QuitSignal.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/ImageLoad.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/engine/sprite/SpriteTestSupport.h"

namespace test_sprite_images {

using spritetest::Bytes;
using spritetest::Rgba;

// Loads sprites from generated pixels and from encoded files, then reads back the bitmaps,
// textures and frame entries they end up with. Pattern paints each pixel with its own position, so
// a colour found in a frame shows which source column and row it was cut from. The first tests
// call LoadFromPixels directly, while those on the derived fixture go through LoadFromFile with
// in-memory save and bundle files. Refusals are brought about by changing process-wide limits and
// switches, which each test puts back before it checks anything or loads again.
class SpriteImages : public texturetest::DeviceTest {};

// A pixel that tells its position: red x, green y, blue 7, opaque.
uint32_t At(int32_t x, int32_t y) { return Rgba(uint32_t(x) & 0xFF, uint32_t(y) & 0xFF, 7, 255); }

// Rows are stored top to bottom without padding, and the size is multiplied as size_t so that it
// cannot overflow int32_t. Only the low eight bits of x survive in the colour: column 299 gives
// red 43, the same as column 43.
std::vector<uint32_t> Pattern(int32_t w, int32_t h) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) px[size_t(y) * size_t(w) + size_t(x)] = At(x, y);
    return px;
}

// Nothing is range-checked here, so a test must first have asserted that the load succeeded and
// the frame exists. The row step is the frame's own width, not the width of the strip it came
// from.
uint32_t Pixel(const CSprite& s, int32_t frame, int32_t x, int32_t y) {
    const CBitmap32* b = s.bitmaps[frame];
    return b->GetPixels()[y * b->GetWidth() + x];
}

TEST_F(SpriteImages, StripsCutTheImageIntoFramesDroppingTheColumnsLeftOver) {
    struct Case {
        int32_t frames, expectedFrames, frameWidth;
    };
    // 300 / 7 is 42, so seven frames use 294 columns and the last 6 are dropped. A count of 0 or
    // below is taken as one frame, and 300 frames is the limit, at one column each.
    const Case cases[] = {{7, 7, 42}, {1, 1, 300}, {0, 1, 300}, {-4, 1, 300}, {300, 300, 1}};
    const std::vector<uint32_t> image = Pattern(300, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        CSprite s;
        ASSERT_TRUE(s.LoadFromPixels(image.data(), 300, 40, c.frames, false, false, false, 2, 3, false));
        // These stop the test rather than merely record a failure, because the counts are used as
        // array indexes further down.
        ASSERT_EQ(s.frameCount, c.expectedFrames);
        ASSERT_EQ(s.bitmapCount, c.expectedFrames);
        EXPECT_EQ(s.width, c.frameWidth);
        EXPECT_EQ(s.height, 40);
        EXPECT_EQ(s.xOrigin, 2);
        EXPECT_EQ(s.yOrigin, 3);
        // The last frame is the telling one, since an error in the frame step adds up there. With
        // seven frames it is frame 6, which starts at column 6 x 42 = 252.
        const int32_t last = c.expectedFrames - 1;
        EXPECT_EQ(s.bitmaps[last]->GetWidth(), c.frameWidth);
        // Frame i starts at column i x frame width.
        EXPECT_EQ(Pixel(s, last, 0, 5), At(last * c.frameWidth, 5));
        // The far corner of the frame: for seven frames that is column 252 + 41 = 293, whose red
        // wraps to 37. At wraps the same way, so the comparison still holds.
        EXPECT_EQ(Pixel(s, last, c.frameWidth - 1, 39), At(last * c.frameWidth + c.frameWidth - 1, 39));
        // One texture and one owned whole-bitmap entry per frame.
        ASSERT_EQ(s.textureCount, c.expectedFrames);
        ASSERT_TRUE(s.ownsEntries);
        ASSERT_EQ(s.ownedEntryCount, c.expectedFrames);
        // With a single frame both values are 0 and the same frame is checked twice.
        for (int32_t f : {0, last}) {
            EXPECT_GE(s.textures[f], 0);
            const TexturePageEntry& e = *s.frameEntries[f];
            // No case is wider than 300, so the narrowing loses nothing.
            const int16_t w = int16_t(c.frameWidth);
            EXPECT_EQ(e.x, 0);
            EXPECT_EQ(e.y, 0);
            EXPECT_EQ(e.width, w);
            EXPECT_EQ(e.height, 40);
            EXPECT_EQ(e.xOffset, 0);
            EXPECT_EQ(e.targetWidth, w);
            EXPECT_EQ(e.fullWidth, w);
            EXPECT_EQ(e.fullHeight, 40);
            // The entry, the sprite's texture array and GetTexture must all name the same slot,
            // and that slot must have the frame's width rather than the strip's.
            EXPECT_EQ(e.texture, s.textures[f]);
            EXPECT_EQ(s.GetTexture(f), s.textures[f]);
            EXPECT_EQ(Texture_GetSlot(s.textures[f])->width, w);
        }
        // The sprite comes out preloaded although every flag in the call was false.
        EXPECT_TRUE(s.preload);
        EXPECT_EQ(s.bboxMode, kBBoxModeAutomatic);
        EXPECT_EQ(s.bbox.left, 0);
        // The right edge is inclusive, so a frame 42 wide ends at 41. The pattern is opaque
        // everywhere, which is why the automatic box covers the whole frame.
        EXPECT_EQ(s.bbox.right, c.frameWidth - 1);
    }
}

TEST_F(SpriteImages, FrameConversionsBackgroundRemovalAndSmoothing) {
    // 3 x 3: the bottom-left colour K also at the top right; one half-transparent pixel.
    const uint32_t K = Rgba(0, 200, 0, 255), A = Rgba(9, 9, 9, 255), H = Rgba(50, 60, 70, 128);
    // The two K pixels touch only through the centre, which has another colour. The top right can
    // therefore become transparent only if removal matches the colour across the whole picture
    // instead of spreading out from the corner.
    const std::vector<uint32_t> image = {A, A, K,  //
                                         A, H, A,  //
                                         K, A, A};
    struct Case {
        const char* what;
        bool remove, smooth, keepAlpha;
        uint32_t topRightAlpha, centreAlpha, topLeftAlpha;
    };
    // The opaque conversion raises the centre from 128 to 255. Smoothing then finds both K pixels
    // diagonal to the centre and takes 2 x 32, leaving 191, while the top left touches neither of
    // them and stays at 255. With keepAlpha the source alphas come through unchanged.
    const Case cases[] = {
        {"opaque conversion", false, false, false, 255, 255, 255},
        {"smooth without removal does nothing", false, true, false, 255, 255, 255},
        {"background removed", true, false, false, 0, 255, 255},
        // Each transparent pixel takes 32 from the alpha of every neighbour.
        {"background removed and smoothed", true, true, false, 0, 255 - 64, 255},
        {"keep alpha: no removal, no smoothing", true, true, true, 255, 128, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSprite s;
        ASSERT_TRUE(s.LoadFromPixels(image.data(), 3, 3, 1, true, c.remove, c.smooth, 0, 0, c.keepAlpha));
        // Both flags are stored as they were asked for, even in the keepAlpha case where neither
        // has an effect on the pixels.
        EXPECT_EQ(s.transparent, c.remove);
        EXPECT_EQ(s.smooth, c.smooth);
        EXPECT_EQ(Pixel(s, 0, 2, 0) >> 24, c.topRightAlpha);
        EXPECT_EQ(Pixel(s, 0, 1, 1) >> 24, c.centreAlpha);
        EXPECT_EQ(Pixel(s, 0, 0, 0) >> 24, c.topLeftAlpha);
        // No conversion may touch the colour of a pixel that is not background, so the low 24 bits
        // are compared in every case.
        EXPECT_EQ(Pixel(s, 0, 0, 0) & 0xFFFFFF, A & 0xFFFFFF);
    }
}

TEST_F(SpriteImages, MoreFramesThanColumnsLoadNothing) {
    const std::vector<uint32_t> image = Pattern(300, 40);
    // 300 / 301 is 0, so a frame would have no columns. The two larger counts would also pass 32
    // bits if they were multiplied by the size of a pointer.
    for (const int32_t frames : {301, 1 << 30, 0x7FFFFFFF}) {
        SCOPED_TRACE(frames);
        CSprite s;
        EXPECT_FALSE(s.LoadFromPixels(image.data(), 300, 40, frames, false, false, false, 0, 0, false));
        EXPECT_EQ(s.frameCount, 0);
        EXPECT_EQ(s.bitmapCount, 0);
        // A refused strip leaves no array behind, so the zero counts and the null pointer agree.
        EXPECT_EQ(s.bitmaps, nullptr);
    }
    // The lines gather over the whole loop, so this shows that the message was printed, not for
    // which count.
    EXPECT_TRUE(debug.Has("CSprite::LoadStrip :: Unable to load sprite data\n"));
}

TEST_F(SpriteImages, NoImageLeavesTheSpriteWithoutFrames) {
    CSprite s;
    // The size and frame count are valid here, so the null pointer alone is the reason for the
    // refusal.
    EXPECT_FALSE(s.LoadFromPixels(nullptr, 4, 4, 2, true, false, false, 0, 0, false));
    EXPECT_EQ(s.frameCount, 0);
    EXPECT_EQ(s.bitmapCount, 0);
    // Asking a sprite without frames for a texture gives -1, the value for no texture, instead of
    // reading an array.
    EXPECT_EQ(s.GetTexture(0), -1);
    EXPECT_TRUE(debug.Has("CSprite::LoadStrip :: Unable to load sprite data\n"));
}

class SpriteFiles : public SpriteImages {
protected:
    // Every load asks for a precise sprite with origin (1, 2), so tests can check that these
    // values reach the sprite. Smoothing is not set and keeps the default of SpriteFileArgs.
    bool Load(CSprite& s, const char* path, int32_t frames = 1, bool remove = false, bool keepAlpha = false) {
        SpriteFileArgs args;
        args.path = path;
        args.frames = frames;
        args.precise = true;
        args.removeBackground = remove;
        args.preload = false;  // not passed on
        args.xOrigin = 1;
        args.yOrigin = 2;
        args.keepAlpha = keepAlpha;
        return s.LoadFromFile(args);
    }
    // Googletest builds a new fixture for each test, so the files and the read count start afresh
    // every time.
    spritetest::FakeFiles files;
};

TEST_F(SpriteFiles, PngFromTheSaveAreaBeforeTheBundle) {
    // The two pictures called hero.png differ in size, so the sprite's size tells which was read:
    // two frames of the saved one are 3 x 3, while the bundled one would give 4 x 2.
    files.bundle["hero.png"] = spritetest::EncodePng(Pattern(8, 2), 8, 2);
    files.save["hero.png"] = spritetest::EncodePng(Pattern(6, 3), 6, 3);
    files.bundle["only.png"] = spritetest::EncodePng(Pattern(8, 2), 8, 2);
    CSprite s;
    ASSERT_TRUE(Load(s, "hero.png", 2));
    EXPECT_EQ(s.frameCount, 2);
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 3);
    // Column 2 of frame 1 is source column 3 + 2 = 5.
    EXPECT_EQ(Pixel(s, 1, 2, 2), At(5, 2));
    EXPECT_TRUE(s.preload);
    EXPECT_TRUE(s.precise);
    EXPECT_EQ(s.xOrigin, 1);
    EXPECT_EQ(s.yOrigin, 2);
    ASSERT_TRUE(Load(s, "only.png"));
    EXPECT_EQ(s.width, 8);
    // One read for each load that worked: looking for only.png in the save area, where it is
    // absent, does not count. The missing name below adds none either.
    EXPECT_EQ(files.reads, 2);
    EXPECT_FALSE(Load(s, "missing.png"));
    EXPECT_EQ(files.reads, 2);
}

TEST_F(SpriteFiles, PalettePngGreyJpegAndGifs) {
    // Palette entry 1 has alpha 0, so pixels (1, 0) and (0, 1) are transparent in the file.
    files.save["pal.png"] = spritetest::EncodePalettePng({0, 1, 1, 0}, 2, 2, {Rgba(255, 0, 0, 255), Rgba(0, 0, 255, 0)});
    std::vector<uint8_t> grey(16 * 8);
    // JPEG works in blocks of 8 x 8, so each half fills one flat block and loses very little in
    // the coding.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = (i % 16) < 8 ? 40 : 220;
    files.save["grey.jpg"] = spritetest::EncodeGreyJpeg(grey, 16, 8);
    const std::vector<GifColorType> map = {{10, 20, 30}, {200, 100, 50}};
    files.save["clear.gif"] = spritetest::EncodeGif({0, 1, 1, 0}, 2, 2, map, 1);
    files.save["flagoff.gif"] = spritetest::EncodeGif({0, 1, 1, 0}, 2, 2, map, -2);

    CSprite s;
    // keepAlpha is needed here, because the default conversion would make the transparent pixels
    // opaque.
    ASSERT_TRUE(Load(s, "pal.png", 1, false, true));
    EXPECT_EQ(Pixel(s, 0, 0, 0), Rgba(255, 0, 0, 255));
    EXPECT_EQ(Pixel(s, 0, 1, 0) >> 24, 0u);  // kept alpha

    ASSERT_TRUE(Load(s, "grey.jpg"));
    EXPECT_EQ(s.width, 16);
    // One column from each half, both away from the edge at column 8. The channels must be equal
    // to each other, but their level may be off by 3 because JPEG is lossy.
    for (int32_t x : {1, 14}) {
        const uint32_t p = Pixel(s, 0, x, 4);
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
        EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
        EXPECT_EQ(p >> 24, 255u);
        EXPECT_NEAR(int(p & 0xFF), x < 8 ? 40 : 220, 3);
    }

    ASSERT_TRUE(Load(s, "clear.gif", 1, false, true));
    EXPECT_EQ(Pixel(s, 0, 0, 0), Rgba(10, 20, 30, 255));
    EXPECT_EQ(Pixel(s, 0, 1, 0) >> 24, 0u);  // the transparent index
    ASSERT_TRUE(Load(s, "flagoff.gif", 1, false, true));
    // The same indices and colour map as clear.gif, but here index 1 keeps its colour and is
    // opaque.
    EXPECT_EQ(Pixel(s, 0, 1, 0), Rgba(200, 100, 50, 255));
}

TEST_F(SpriteFiles, SignaturesThatFailToDecodeAreTriedAsPng) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // The first two start with the marks of a JPEG and a GIF but hold no picture after them. The
    // third is only two bytes long.
    const std::vector<Case> cases = {
        {"bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6}},
        {"bad.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0}},
        {"short", {0xFF, 0xD8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.bundle[c.name] = c.bytes;
        // Without this, a ReadPNG line left by an earlier case would satisfy the search below.
        debug.lines.clear();
        CSprite s;
        EXPECT_FALSE(Load(s, c.name));
        // The PNG reader had the last word.
        bool png = false;
        for (const std::string& line : debug.lines) png = png || line.find("ReadPNG") != std::string::npos;
        EXPECT_TRUE(png);
    }
    // The name plays no part: a PNG named .jpg loads.
    files.bundle["png.jpg"] = spritetest::EncodePng(Pattern(2, 2), 2, 2);
    CSprite s;
    EXPECT_TRUE(Load(s, "png.jpg"));
}

// A sound PNG that is refused (too large for the device, no room in the
// budget, no memory for its decode, a quit signal) prints only what refused
// it, not the PNG reader's line for a damaged file; the sprite stays as it was.
TEST_F(SpriteFiles, ASoundPngRefusedPrintsOnlyWhatRefusedIt) {
    files.save["old.png"] = spritetest::EncodePng(Pattern(6, 3), 6, 3);
    files.save["new.png"] = spritetest::EncodePng(Pattern(64, 32), 64, 32);
    struct Case {
        const char* why;
        std::function<void()> refuse, restore;
        std::string text;
    };
    // Read before any case runs and captured by value, so the restoring step brings back the
    // device's real limit.
    const int32_t maxTexture = Graphics_Display().maxTextureSize;
    // The picture needs 64 x 32 x 4 = 8192 bytes once decoded: more than the budget of 1024, and
    // the very size that the allocator is told to fail. The quit signal expects no text at all.
    const std::vector<Case> cases = {
        {"too large", [] { Graphics_Display().maxTextureSize = 16; },
         [maxTexture] { Graphics_Display().maxTextureSize = maxTexture; },
         "Image of 64 x 32 is too large to load (at most 16 x 16, and 16777216 pixels)\n"},
        {"no room", [] { ImageLoadBudget_SetCapacity(1024); }, [] { ImageLoadBudget_SetCapacity(0); },
         "No room to load an image of 64 x 32 beside the pictures already loading\n"},
        {"no memory", [] { MemoryManager::SetTestFailureSize(64 * 32 * 4); },
         [] { MemoryManager::SetTestFailureSize(0); }, "Not enough memory to decode an image of 64 x 32\n"},
        {"a quit signal", [] { g_QuitSignalled = true; }, [] { g_QuitSignalled = false; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CSprite s;
        ASSERT_TRUE(Load(s, "old.png"));
        // Drops what the first load printed, so that the text compared below comes from the
        // refused load alone.
        debug.lines.clear();
        c.refuse();
        const bool loaded = Load(s, "new.png");
        // The limit goes back before the checks and before the second load, because it is shared
        // by the whole process.
        c.restore();
        EXPECT_FALSE(loaded);
        // The whole output is compared, so one extra line, such as the PNG reader's, fails the
        // test.
        EXPECT_EQ(debug.Text(), c.text);
        EXPECT_EQ(s.width, 6);
        EXPECT_EQ(s.frameCount, 1);
        // Once nothing refuses it, it loads.
        EXPECT_TRUE(Load(s, "new.png"));
        EXPECT_EQ(s.width, 64);
    }
}

TEST_F(SpriteFiles, JsonNamesThatAreNoSkeletonLoadAsImages) {
    for (const char* name : {"hero.JSON", "a.json", ".json"}) {
        SCOPED_TRACE(name);
        // The content is a real PNG under each name: an upper-case extension, a lower-case one,
        // and a name that is nothing but the extension.
        files.save[name] = spritetest::EncodePng(Pattern(4, 1), 4, 1);
        CSprite s;
        ASSERT_TRUE(Load(s, name));
        EXPECT_EQ(s.kind, kSpriteKindBitmap);
        EXPECT_EQ(s.width, 4);
    }
}

// A picture's fill makes its textures, frame entries and masks before the
// sprite lets go of what it held, each in the form that may fail: a texture
// whose block cannot be had fails the load as memory that runs out does,
// the sprite as it was, and nothing ends the process.
TEST_F(SpriteFiles, AFillWhoseTextureCannotBeHadFailsTheLoadAndLeavesTheSpriteAsItWas) {
    files.save["old.png"] = spritetest::EncodePng(Pattern(6, 3), 6, 3);
    files.save["new.png"] = spritetest::EncodePng(Pattern(64, 64), 64, 64);
    CSprite s;
    ASSERT_TRUE(Load(s, "old.png"));
    const int32_t texture = s.textures[0];
    // The handler is a lambda without captures, so its counter has to be static. It is set to 0
    // again because a static keeps its value when the test is repeated in one process.
    static int handlerCalls = 0;
    handlerCalls = 0;
    MemoryManager::SetOutOfMemoryHandler([](const char*, int) { ++handlerCalls; });
    // The decoded block (64 x 64 x 4 bytes) can be had; the texture's
    // (the same and its 16 bytes beyond) cannot.
    MemoryManager::SetTestFailureSize(64 * 64 * 4 + 16);
    debug.lines.clear();
    const bool loaded = Load(s, "new.png", 1, true);
    // Both hooks are removed before the first check, so a failed assertion cannot leave them set
    // for later tests.
    MemoryManager::SetTestFailureSize(0);
    MemoryManager::SetOutOfMemoryHandler(nullptr);
    EXPECT_FALSE(loaded);
    // The failure must come back as a false result. A call here would mean that it had been
    // treated as fatal.
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(s.width, 6);
    EXPECT_EQ(s.height, 3);
    EXPECT_EQ(s.frameCount, 1);
    ASSERT_EQ(s.textureCount, 1);
    // The old slot has to be the same one, still alive, and still named by the frame entry. A
    // sprite that had released its texture too early would fail one of these.
    EXPECT_EQ(s.textures[0], texture);
    EXPECT_TRUE(Texture_Exists(texture));
    EXPECT_EQ(Pixel(s, 0, 5, 2), At(5, 2));
    EXPECT_EQ(s.frameEntries[0]->texture, texture);
    bool named = false;
    for (const std::string& line : debug.lines)
        named = named || line.find("Not enough memory to decode an image of 64 x 64") != std::string::npos;
    EXPECT_TRUE(named);
    // With the memory there, the same file loads.
    ASSERT_TRUE(Load(s, "new.png", 1, true));
    EXPECT_EQ(s.width, 64);
    // Only a load that succeeds gives up the old texture.
    EXPECT_FALSE(Texture_Exists(texture));
}

}  // namespace test_sprite_images
