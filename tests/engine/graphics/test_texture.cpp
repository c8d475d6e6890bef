// Texture slots and GPU textures on the recording device: sizes rounded to
// powers of two, raw and PNG sources, the maximum-size message, mip levels,
// flush and re-creation, binding and its refusals, the per-frame binding
// count, upload and read-back.
#include <png.h>

#include <cstring>
#include <vector>

#include "engine/graphics/Display.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Transform.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace texture {

// Adds nothing of its own to the base fixture, which supplies the recording device and the
// captured debug and output lines that the tests read. Message boxes are collected in g_boxes, a
// namespace-level list, hence the using line below.
class TextureTest : public texturetest::DeviceTest {};
using texturetest::g_boxes;

// Packs each texel's position into its colour: x in the low byte, y in the next, alpha 0xFF. Texel
// (99, 29) is 0xFF001D63, so a wrong value tells where it came from. The opaque alpha also means
// that no pattern texel is 0, which lets tests read 0 as "nothing written here". Keep both sides
// at 256 or less, or x spills into the y byte.
std::vector<uint32_t> Pattern(int32_t w, int32_t h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = 0xFF000000u | (y << 8) | x;
    return px;
}

// Builds a 16-byte header of four words followed by texelBytes of payload. The payload size is
// separate from w and h so that a test can make a block whose bytes do not cover the size its
// header claims.
std::vector<uint8_t> RawBlock(uint32_t w, uint32_t h, uint32_t flag16, size_t texelBytes) {
    std::vector<uint8_t> block(16 + texelBytes);
    // On a little-endian machine the first word lies in memory as 'R', 'A', 'W', ' ', the same
    // four bytes that the hand-written header in RawBlocksAreCheckedAgainstTheirBytes starts with.
    const uint32_t words[4] = {0x20574152u, w, h, flag16};
    std::memcpy(block.data(), words, 16);
    // The bytes run 1, 8, 15, 22 and so on, wrapping at 256, so neighbouring texels differ and a
    // wrong offset shows up.
    for (size_t i = 0; i < texelBytes; ++i) block[16 + i] = static_cast<uint8_t>(i * 7 + 1);
    return block;
}

using pngtest::EncodePng;

// Used as a printf format with three ints, in the order width, height, limit. Tests compare the
// whole message, so the wording and the trailing newline must match the engine's text exactly.
const std::string kTooLarge =
    "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the maximum allowable "
    "dimension (%d)\n";

// The text without its numbers is under 130 characters, so three ints of at most 11 characters fit
// in the buffer and the result is not cut short.
std::string TooLargeText(int32_t w, int32_t h, int32_t max) {
    char text[256];
    std::snprintf(text, sizeof text, kTooLarge.c_str(), w, h, max);
    return text;
}

// The image is placed in a texture whose sides are rounded up to powers of two, while the slot
// keeps the image's own size. Code that draws the image needs both: the slot size for its extent
// and the UV size for the part of the texture it fills.
TEST_F(TextureTest, RawPixels100x30BecomeA128x32TextureWithEdgeRepeat) {
    const std::vector<uint32_t> px = Pattern(100, 30);
    // The last argument is a byte count, not a texel count: 3000 texels are 12000 bytes.
    const int32_t slot = Texture_CreateFromPixels(100, 30, px.data(), px.size() * 4);
    ASSERT_GE(slot, 0);
    TextureSlot* s = Texture_GetSlot(slot);
    GPUTexture* t = Texture_GetHandle(slot);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 128);
    EXPECT_EQ(t->height, 32);
    EXPECT_EQ(s->width, 100);
    EXPECT_EQ(s->height, 30);
    // The texel size comes from the rounded texture, not from the image: 1/128, not 1/100.
    EXPECT_FLOAT_EQ(s->texelWidth, 1.0f / 128);
    EXPECT_FLOAT_EQ(s->texelHeight, 1.0f / 32);
    // The image ends at 100/128 = 0.78125 across and 30/32 = 0.9375 down.
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(slot), 100.0f / 128);
    EXPECT_FLOAT_EQ(Texture_GetUVHeight(slot), 30.0f / 32);
    // No texture was created at this index, so the full width 1.0 is expected in place of an
    // error.
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(slot + 50), 1.0f);

    // The bind puts the image on the device, so it has to come before the texels are looked at.
    Texture_SetStage(0, t);
    DevTexture2D* d = DeviceTexture(t);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(RecordingGPUDevice::TextureDesc(d).width, 128u);
    EXPECT_EQ(RecordingGPUDevice::TextureDesc(d).height, 32u);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(d, 0, 0), px[0]);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(d, 99, 29), px[29 * 100 + 99]);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(d, 100, 5), px[5 * 100 + 99]);   // last column repeated once
    // The repeat is one texel wide. Column 100 copies column 99, and from column 101 on the
    // padding stays zero.
    EXPECT_EQ(RecordingGPUDevice::TexelAt(d, 101, 5), 0u);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(d, 7, 30), px[29 * 100 + 7]);    // last row repeated once
    // The corner past both edges takes the image's last texel (99, 29), so the row and the column
    // repeat have to work together.
    EXPECT_EQ(RecordingGPUDevice::TexelAt(d, 100, 30), px[29 * 100 + 99]);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(d, 7, 31), 0u);
    EXPECT_EQ(dev->BoundView(0), Texture_GetShaderView(t));
}

// Checks the CPU-side pixel copy of a 4 x 4 texture, without any bind. The repeated column or row
// must be written only where the texture has room for it, since otherwise it would land in the
// next row or past the buffer.
TEST_F(TextureTest, UploadPixelsRepeatsEdgesOnlyInsideTheTexture) {
    struct Case {
        int32_t w, h;
    };
    // An exact fit, one texel short in either or both directions, a single texel, and images
    // larger than the texture in one or both directions, which must be cut to 4 x 4.
    const Case cases[] = {{4, 4}, {3, 4}, {4, 3}, {3, 3}, {1, 1}, {6, 2}, {2, 7}, {9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        GPUTexture* t = Texture_CreateEmpty(4, 4, 0, 0, kTexFormat_RGBA8);
        ASSERT_NE(t->pixels, nullptr);
        const std::vector<uint32_t> px = Pattern(c.w, c.h);
        Texture_UploadPixels(t, c.w, c.h, px.data());
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                uint32_t want = 0;
                // Gives the source column expected at x: itself inside the image, the last column
                // one step past it, and -1 further out. With w = 2, x = 0, 1, 2, 3 gives 0, 1, 1,
                // -1, and -1 leaves the expected texel at zero.
                const int32_t sx = x < c.w ? x : (x == c.w ? c.w - 1 : -1);
                const int32_t sy = y < c.h ? y : (y == c.h ? c.h - 1 : -1);
                // Both coordinates must have a source. For a 3 x 3 image, texel (3, 3) expects
                // px[2 * 3 + 2], the image's corner.
                if (sx >= 0 && sy >= 0) want = px[static_cast<size_t>(sy) * c.w + sx];
                EXPECT_EQ(t->pixels[y * 4 + x], want) << x << "," << y;
            }
        }
        Texture_Delete(t);
    }
}

// The size a header claims must be covered by the bytes that follow it. A whole block becomes a
// texture of its exact size, and a short one is refused without using up a slot.
TEST_F(TextureTest, RawBlocksAreCheckedAgainstTheirBytes) {
    // Whole 3 x 2 block of 32-bit texels: kept at its own size.
    std::vector<uint8_t> good = RawBlock(3, 2, 0, 3 * 2 * 4);
    const int32_t slot = Texture_CreateFromImageData(good.data(), good.size(), true);
    ASSERT_GE(slot, 0);
    GPUTexture* t = Texture_GetHandle(slot);
    // Unlike the 100 x 30 pixels above, a raw block is not rounded up: 3 stays 3, not 4.
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->format, kTexFormat_RGBA8);
    Texture_SetStage(0, t);
    ASSERT_NE(DeviceTexture(t), nullptr);
    uint32_t texel = 0;
    // Texel (2, 1) of a block 3 wide is number 1 * 3 + 2 = 5, so it starts 20 bytes into the
    // payload. It is copied out because a byte buffer should not be read through a uint32_t
    // pointer.
    std::memcpy(&texel, good.data() + 16 + 5 * 4, 4);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(DeviceTexture(t), 2, 1), texel);

    // 16-bit block.
    std::vector<uint8_t> good16 = RawBlock(2, 2, 1, 2 * 2 * 2);
    const int32_t slot16 = Texture_CreateFromImageData(good16.data(), good16.size(), true);
    ASSERT_GE(slot16, 0);
    EXPECT_EQ(Texture_GetHandle(slot16)->format, kTexFormat_B5G6R5);
    Texture_SetStage(1, Texture_GetHandle(slot16));
    ASSERT_NE(DeviceTexture(Texture_GetHandle(slot16)), nullptr);
    EXPECT_EQ(RecordingGPUDevice::TextureDesc(DeviceTexture(Texture_GetHandle(slot16))).format,
              static_cast<uint32_t>(kFormat_B5G6R5_UNORM));

    // Short blocks are refused before anything is made.
    struct Bad {
        uint32_t w, h, flag;
        size_t bytes;
    };
    // The first two are one byte short: 23 of 24 and 7 of 8. The others would slip through a
    // 32-bit size calculation: 0x10000 * 0x10000 wraps to 0, and 0xFFFFFFFF becomes -1 once it is
    // taken as signed.
    const Bad bad[] = {{3, 2, 0, 3 * 2 * 4 - 1}, {2, 2, 1, 7}, {0x10000, 0x10000, 0, 64}, {0xFFFFFFFF, 1, 0, 4}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(testing::Message() << b.w << " x " << b.h);
        std::vector<uint8_t> block = RawBlock(b.w, b.h, b.flag, b.bytes);
        // The count is compared afterwards to show that a refused block leaves no empty slot
        // behind.
        const int32_t before = TextureSlot_Count();
        // Cleared for each case, or the message from the case before would satisfy the check
        // below.
        debug.lines.clear();
        EXPECT_EQ(Texture_CreateFromImageData(block.data(), block.size(), true), -1);
        EXPECT_EQ(TextureSlot_Count(), before);
        EXPECT_TRUE(debug.Has("an error occured\n"));
    }
    // The right tag and a size of 1 x 1, but the data stops before the fourth header word. The
    // reader must check for a full 16-byte header before it reads the flag.
    const uint8_t headerOnly[12] = {'R', 'A', 'W', ' ', 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(Texture_CreateFromImageData(headerOnly, sizeof headerOnly, true), -1);
    // Neither a raw tag nor a PNG signature, so there is no format to try.
    const uint8_t other[8] = {'J', 'U', 'N', 'K', 0, 0, 0, 0};
    EXPECT_EQ(Texture_CreateFromImageData(other, sizeof other, true), -1);
}

// Creating a slot from a PNG needs only a readable header; the image data is decoded at the first
// bind. Damage therefore shows at two different moments: a bad header at creation, and bad image
// data at the bind.
TEST_F(TextureTest, PngSourcesDecodeOnFirstUseAndCorruptOnesFailCleanly) {
    const std::vector<uint32_t> px = Pattern(5, 3);
    const std::vector<uint8_t> png = EncodePng(px, 5, 3);
    const int32_t slot = Texture_CreateFromImageData(png.data(), png.size(), true);
    ASSERT_GE(slot, 0);
    GPUTexture* t = Texture_GetHandle(slot);
    EXPECT_EQ(Texture_GetSlot(slot)->width, 5);
    EXPECT_EQ(Texture_GetSlot(slot)->height, 3);
    EXPECT_EQ(DeviceTexture(t), nullptr);  // nothing on the GPU before first use
    Texture_SetStage(0, t);
    ASSERT_NE(DeviceTexture(t), nullptr);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(DeviceTexture(t), 4, 2), px[2 * 5 + 4]);

    // A broken header: refused.
    std::vector<uint8_t> broken = png;
    // The 8-byte signature and the 4-byte chunk length stay intact. Bytes 12 to 23 hold the type
    // of the first chunk and the image's width and height, so the file still looks like a PNG but
    // has no usable header.
    for (size_t i = 12; i < 24 && i < broken.size(); ++i) broken[i] = 0xEE;
    debug.lines.clear();
    EXPECT_EQ(Texture_CreateFromImageData(broken.data(), broken.size(), true), -1);
    EXPECT_TRUE(debug.Has("an error occured\n"));

    // Header fine, image data cut off: the slot exists, binding falls back to white.
    std::vector<uint32_t> noisy(48 * 48);
    // Scattered values compress poorly, so the encoded file is large and its midpoint falls well
    // inside the image data, far behind the header.
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<uint32_t>(i * 2654435761u);
    const std::vector<uint8_t> large = EncodePng(noisy, 48, 48);
    std::vector<uint8_t> cut(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(large.size() / 2));
    const int32_t cutSlot = Texture_CreateFromImageData(cut.data(), cut.size(), true);
    ASSERT_GE(cutSlot, 0);
    Texture_SetStage(1, Texture_GetHandle(cutSlot));
    EXPECT_EQ(DeviceTexture(Texture_GetHandle(cutSlot)), nullptr);
    // The device gets the white texture's view so that a draw still has something to sample, while
    // the engine's own record of the stage below says that no texture is set.
    EXPECT_EQ(dev->BoundView(1), Texture_GetShaderView(Texture_WhiteTexture()));
    EXPECT_EQ(Texture_GetStage(1), nullptr);

    // Arbitrary bytes behind a PNG signature.
    std::vector<uint8_t> noise(200);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
    // Only the first 8 bytes are replaced, so the data passes a signature check and what follows
    // is meaningless to the decoder.
    std::memcpy(noise.data(), png.data(), 8);
    const int32_t noiseSlot = Texture_CreateFromImageData(noise.data(), noise.size(), true);
    // Refusing the data at creation and failing at the bind are both accepted. What must not
    // happen is a device texture made from it.
    if (noiseSlot >= 0) {
        Texture_SetStage(2, Texture_GetHandle(noiseSlot));
        EXPECT_EQ(DeviceTexture(Texture_GetHandle(noiseSlot)), nullptr);
    }
}

// A device that shows nothing (headless) needs a page's image only when it
// is read: binding makes the texture without it, and a read or a partial
// write unpacks it first.
TEST_F(TextureTest, ADeviceThatShowsNothingGetsAnImageOnlyWhenItIsRead) {
    // Changes how the shared device answers for the rest of this test, so it is set back at the
    // end.
    dev->SetShowsPixels(false);
    const std::vector<uint32_t> px = Pattern(8, 8);
    const std::vector<uint8_t> png = EncodePng(px, 8, 8);
    GPUTexture* t = Texture_GetHandle(Texture_CreateFromImageData(png.data(), png.size(), true));
    ASSERT_NE(t, nullptr);
    Texture_SetStage(0, t);
    ASSERT_NE(DeviceTexture(t), nullptr);
    EXPECT_EQ(RecordingGPUDevice::TextureDesc(DeviceTexture(t)).width, 8u);
    // The source texel here is 0xFF000204, so a zero shows that the texture was made without its
    // image being unpacked.
    EXPECT_EQ(RecordingGPUDevice::TexelAt(DeviceTexture(t), 4, 2), 0u);
    // Mipmaps asked for: the texture is made once, not again on every bind.
    ASSERT_TRUE(Texture_Prepare(t, true, 1));
    DevTexture2D* withMips = DeviceTexture(t);
    ASSERT_TRUE(Texture_Prepare(t, true, 1));
    EXPECT_EQ(DeviceTexture(t), withMips);

    // The read has to decode the PNG first. It also fills the device texture, which the texel
    // check after it sees changed from 0 to the pattern.
    uint8_t* back = Texture_ReadPixels(t, 0, 0, 8, 8);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, px.data(), px.size() * 4), 0);
    // The returned buffer belongs to the caller and has to be released with MM_FREE.
    MM_FREE(back);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(DeviceTexture(t), 4, 2), px[2 * 8 + 4]);
    uint32_t pitch = 0;
    // Level 1 must still be there, so filling in the image late keeps the mipmaps that were asked
    // for earlier.
    EXPECT_NE(RecordingGPUDevice::TextureTexels(DeviceTexture(t), 1, &pitch), nullptr);

    // A partial write keeps the rest of the image.
    GPUTexture* w = Texture_GetHandle(Texture_CreateFromImageData(png.data(), png.size(), true));
    const uint32_t mark = 0xFF00FF00u;
    // Writes one texel at (1, 1) into a texture that was not bound before. The PNG has to be
    // unpacked first, or the other 63 texels would be lost.
    Texture_WritePixels(&mark, w, 1, 1, 1, 1);
    ASSERT_NE(DeviceTexture(w), nullptr);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(DeviceTexture(w), 1, 1), mark);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(DeviceTexture(w), 5, 6), px[6 * 8 + 5]);

    // An image that cannot be decoded goes on its first read, as on making it,
    // and a stage that had it bound lets go of it.
    std::vector<uint32_t> noisy(48 * 48);
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<uint32_t>(i * 2654435761u);
    const std::vector<uint8_t> large = EncodePng(noisy, 48, 48);
    std::vector<uint8_t> cut(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(large.size() / 2));
    GPUTexture* c = Texture_GetHandle(Texture_CreateFromImageData(cut.data(), cut.size(), true));
    ASSERT_NE(c, nullptr);
    Texture_SetStage(1, c);
    // The bind succeeds here although the data is cut off, because nothing has been decoded yet.
    // On a showing device the same kind of file fails at the bind.
    EXPECT_NE(DeviceTexture(c), nullptr);
    // The failure comes out at the read: the caller gets null, the device texture is dropped, and
    // stage 1 is cleared so that it does not keep a released view. The stage ends with no view at
    // all, not with the white one.
    EXPECT_EQ(Texture_ReadPixels(c, 0, 0, 4, 4), nullptr);
    EXPECT_EQ(DeviceTexture(c), nullptr);
    EXPECT_EQ(Texture_GetStage(1), nullptr);
    EXPECT_EQ(dev->BoundView(1), nullptr);

    // The global scale halves a PNG as it is decoded, so that one is unpacked at once.
    g_TextureGlobalScale = 2;
    GPUTexture* h = Texture_GetHandle(Texture_CreateFromImageData(png.data(), png.size(), true));
    Texture_SetStage(2, h);
    g_TextureGlobalScale = 1;
    ASSERT_NE(DeviceTexture(h), nullptr);
    // 8 / 2 = 4. The non-zero texel below shows that the image was there right after the bind,
    // unlike the unscaled PNG at the start of this test.
    EXPECT_EQ(RecordingGPUDevice::TextureDesc(DeviceTexture(h)).width, 4u);
    EXPECT_NE(RecordingGPUDevice::TexelAt(DeviceTexture(h), 1, 1), 0u);
    Texture_SetStage(0, nullptr);
    Texture_SetStage(2, nullptr);
    dev->SetShowsPixels(true);
}

// Every way of making a texture has to compare its sides with the limit before it allocates from
// them. The ways differ in when they report and in whether a slot results, so g_boxes is counted
// step by step.
TEST_F(TextureTest, ImagesAboveTheMaximumSizeAreReportedBeforeAnyBufferIsSized) {
    // A low limit lets small images stand in for oversized ones.
    Graphics_Display().maxTextureSize = 64;
    // Raw RGBA pixels: reported at creation, no pixel copy made.
    const std::vector<uint32_t> px = Pattern(100, 10);
    // The slot is still handed out, so the caller holds a valid index. It has no pixels, and
    // binding it shows the white texture.
    const int32_t slot = Texture_CreateFromPixels(100, 10, px.data(), px.size() * 4);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], TooLargeText(100, 10, 64));
    GPUTexture* t = Texture_GetHandle(slot);
    EXPECT_EQ(t->pixels, nullptr);
    Texture_SetStage(0, t);
    EXPECT_EQ(DeviceTexture(t), nullptr);
    EXPECT_EQ(dev->BoundView(0), Texture_GetShaderView(Texture_WhiteTexture()));

    // A raw block: reported when it would be made, once, and nothing is created.
    std::vector<uint8_t> block = RawBlock(10, 80, 0, 10 * 80 * 4);
    const int32_t rawSlot = Texture_CreateFromImageData(block.data(), block.size(), true);
    ASSERT_GE(rawSlot, 0);
    // Counted after the white texture has already been put on a stage, so that falling back to it
    // again adds no creation of its own.
    const int32_t creates = dev->Count(GPURecordKind::CreateTexture2D);
    Texture_SetStage(1, Texture_GetHandle(rawSlot));
    // Clearing the stage makes the next call a real second attempt. It must stay silent, which is
    // why the box count goes up by one and not by two.
    Texture_SetStage(1, nullptr);
    Texture_SetStage(1, Texture_GetHandle(rawSlot));
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1], TooLargeText(10, 80, 64));
    EXPECT_EQ(dev->Count(GPURecordKind::CreateTexture2D), creates);

    // A PNG: reported from its header, before it is decoded.
    const std::vector<uint32_t> big = Pattern(70, 2);
    const std::vector<uint8_t> png = EncodePng(big, 70, 2);
    const int32_t pngSlot = Texture_CreateFromImageData(png.data(), png.size(), true);
    ASSERT_GE(pngSlot, 0);
    Texture_SetStage(2, Texture_GetHandle(pngSlot));
    ASSERT_EQ(g_boxes.size(), 3u);
    EXPECT_EQ(g_boxes[2], TooLargeText(70, 2, 64));

    // Alpha sheets (fonts): reported, nothing made.
    std::vector<uint8_t> alpha(65 * 2, 0x80);
    EXPECT_EQ(Texture_CreateFromAlpha(65, 2, alpha.data()), -1);
    EXPECT_EQ(g_boxes.size(), 4u);

    // A surface that is no render target gets a pixel copy: not sized from too large a side.
    const int32_t surface = Texture_CreateRenderTarget(64, 200, false, false, 0);
    ASSERT_GE(surface, 0);
    ASSERT_EQ(g_boxes.size(), 5u);
    EXPECT_EQ(g_boxes[4], TooLargeText(64, 200, 64));
    EXPECT_EQ(Texture_GetHandle(surface)->pixels, nullptr);

    // Power-of-two rounding stops at the maximum.
    EXPECT_EQ(Texture_NextPow2(33), 64);
    EXPECT_EQ(Texture_NextPow2(64), 64);
    // 65 would round up to 128, but the result is held at the limit of 64 and is then smaller than
    // the input. A caller cannot assume that the rounded side covers the image.
    EXPECT_EQ(Texture_NextPow2(65), 64);
    EXPECT_EQ(Texture_NextPow2(1), 1);
}

// The number of levels depends on the sampler's mip mode, on the mark given at creation and on the
// texture's own cap. Where there is a second level, its texels are checked against a 2 x 2 average
// of the first.
TEST_F(TextureTest, MipLevelsFollowTheStageModeTheMarkAndTheCap) {
    struct Case {
        uint32_t mipMode;
        bool marked;
        int32_t cap;
        uint32_t levels;
    };
    // Mode 0 gives no mipmaps, mode 1 gives them to any texture, and mode 2 only to marked ones. A
    // cap of 0 means no cap, and a cap of n allows n levels below the base: 2 gives 3. The full
    // chain for 128 x 32 is 128, 64, 32, 16, 8, 4, 2, 1 across, or 8 levels, so a cap of 9 changes
    // nothing.
    const Case cases[] = {
        {2, true, 0, 8},  {2, false, 0, 1}, {1, false, 0, 8}, {1, true, 2, 3},
        {0, true, 0, 1},  {1, false, 9, 8}, {2, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mipMode << " marked " << c.marked << " cap " << c.cap);
        // The mode is set on stage 3 because the texture is bound there, and it is applied before
        // the bind that decides on the levels.
        GPUState_SetSamplerState(3, kSSMipEnable, c.mipMode);
        GPUState_Apply();
        GPUTexture* t = Texture_CreateEmpty(128, 32, c.cap, c.marked ? static_cast<uint32_t>(kTexCreate_MarkMips) : 0u, kTexFormat_RGBA8);
        const std::vector<uint32_t> px = Pattern(128, 32);
        Texture_UploadPixels(t, 128, 32, px.data());
        Texture_SetStage(3, t);
        ASSERT_NE(DeviceTexture(t), nullptr);
        EXPECT_EQ(RecordingGPUDevice::TextureDesc(DeviceTexture(t)).mipLevels, c.levels);
        if (c.levels > 1) {
            uint32_t pitch = 0;
            const uint8_t* level1 = RecordingGPUDevice::TextureTexels(DeviceTexture(t), 1, &pitch);
            ASSERT_NE(level1, nullptr);
            EXPECT_EQ(pitch, 64u * 4);
            // Texel (3, 1) of level 1 averages source texels x 6..7, y 2..3 per channel.
            const uint8_t* texel = level1 + 1 * pitch + 3 * 4;
            // Byte 0 holds x and byte 1 holds y. The sums are 26 and 10, and the shift rounds
            // down: 6.5 becomes 6 and 2.5 becomes 2.
            EXPECT_EQ(texel[0], (6 + 7 + 6 + 7) >> 2);
            EXPECT_EQ(texel[1], (2 + 2 + 3 + 3) >> 2);
            EXPECT_EQ(texel[3], 0xFF);
        }
        // Taken off the stage before it is deleted, so the next case starts with no texture there.
        Texture_SetStage(3, nullptr);
        Texture_Delete(t);
    }
}

// The last argument of Texture_Prepare asks for mipmaps (1), for none (0), or for whatever is
// there already (-1). A change between the first two needs a new device texture, because its
// number of levels is fixed when it is made. 16 x 16 has 5 levels.
TEST_F(TextureTest, AModeChangeRemakesTheTextureWithOrWithoutMipmaps) {
    GPUTexture* t = Texture_CreateEmpty(16, 16, 0, 0, kTexFormat_RGBA8);
    GPUState_SetSamplerState(0, kSSMipEnable, 1);
    GPUState_Apply();
    ASSERT_TRUE(Texture_Prepare(t, true, 1));
    EXPECT_EQ(RecordingGPUDevice::TextureDesc(DeviceTexture(t)).mipLevels, 5u);
    ASSERT_TRUE(Texture_Prepare(t, true, 0));
    EXPECT_EQ(RecordingGPUDevice::TextureDesc(DeviceTexture(t)).mipLevels, 1u);
    DevTexture2D* before = DeviceTexture(t);
    // The stage's mode is still 1 here, yet -1 must not bring the mipmaps back. The same pointer
    // shows that the texture was left alone.
    ASSERT_TRUE(Texture_Prepare(t, true, -1));
    EXPECT_EQ(DeviceTexture(t), before);
    Texture_Delete(t);
}

// A flush drops the device texture but keeps the source, so the next bind can build it again.
// Stages that showed the flushed texture have to let go of it, or they would hold a released view.
TEST_F(TextureTest, AFlushedTextureComesBackFromItsSourceOnBind) {
    const std::vector<uint32_t> px = Pattern(8, 8);
    const int32_t slot = Texture_CreateFromPixels(8, 8, px.data(), px.size() * 4);
    GPUTexture* t = Texture_GetHandle(slot);
    Texture_SetStage(0, t);
    ASSERT_NE(DeviceTexture(t), nullptr);
    Texture_Flush(t);
    EXPECT_EQ(DeviceTexture(t), nullptr);
    EXPECT_EQ(Texture_GetStage(0), nullptr);  // the released view is not left bound
    Texture_SetStage(0, t);
    ASSERT_NE(DeviceTexture(t), nullptr);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(DeviceTexture(t), 5, 6), px[6 * 8 + 5]);
    EXPECT_EQ(dev->BoundView(0), Texture_GetShaderView(t));

    // Flush-all skips the exempt screen texture unless asked.
    ASSERT_NE(DeviceTexture(Texture_ScreenTexture()), nullptr);
    // With false, textures that carry kTexFlag_NoFlush, such as the screen texture, are passed
    // over. With true they go as well.
    Texture_FlushAll(false);
    EXPECT_EQ(DeviceTexture(t), nullptr);
    EXPECT_NE(DeviceTexture(Texture_ScreenTexture()), nullptr);
    Texture_FlushAll(true);
    EXPECT_EQ(DeviceTexture(Texture_ScreenTexture()), nullptr);
    // Flushing everything (a lost device) leaves nothing on the GPU, the white
    // texture included, and no stage showing a released view.
    for (GPUTexture* each = Texture_ListHead(); each; each = each->next) EXPECT_EQ(each->d3d, nullptr);
    for (uint32_t stage = 0; stage < kTextureStages; ++stage) EXPECT_EQ(dev->BoundView(stage), nullptr) << stage;
    // The white texture was flushed too, so clearing a stage has to make it again before it can be
    // bound.
    Texture_SetStage(0, nullptr);
    ASSERT_NE(Texture_GetShaderView(Texture_WhiteTexture()), nullptr);
    EXPECT_EQ(dev->BoundView(0), Texture_GetShaderView(Texture_WhiteTexture()));
}

// The debug overlay's per-frame count: a texture made current on a stage for
// drawing counts once; the same one again, no texture and a refused bind do not.
TEST_F(TextureTest, TheFrameBindCountCountsEachTextureBoundForDrawing) {
    const std::vector<uint32_t> px = Pattern(8, 8);
    GPUTexture* a = Texture_GetHandle(Texture_CreateFromPixels(8, 8, px.data(), px.size() * 4));
    GPUTexture* b = Texture_GetHandle(Texture_CreateFromPixels(8, 8, px.data(), px.size() * 4));
    GPUTexture* target = Texture_GetHandle(Texture_CreateRenderTarget(16, 16, true, false, 0));
    Texture_ResetFrameBindCount();
    // The count goes 1 for a, stays at 1 for a again, 2 for b on stage 1, stays for the cleared
    // stage, then 3 for b on stage 0. The same texture on two stages counts twice.
    Texture_SetStage(0, a);
    Texture_SetStage(0, a);
    Texture_SetStage(1, b);
    Texture_SetStage(0, nullptr);
    Texture_SetStage(0, b);
    EXPECT_EQ(Texture_FrameBindCount(), 3);
    // A current target is refused as a texture only from level 1 up, so the push is needed to get
    // the refusal.
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Set(0, target));
    Texture_SetStage(2, target);  // bound as the target: refused
    ASSERT_TRUE(RenderTarget_Pop());
    EXPECT_EQ(Texture_FrameBindCount(), 3);
    Texture_ResetFrameBindCount();
    EXPECT_EQ(Texture_FrameBindCount(), 0);
}

// Level 1 prints no unpack line and level 2 prints both kinds. The flush under level 1 matters: it
// throws the texture away, so the next prefetch really has to unpack again.
TEST_F(TextureTest, DebugLevelPrintsUnpackAndFlushLines) {
    const std::vector<uint32_t> px = Pattern(4, 4);
    const int32_t slot = Texture_CreateFromPixels(4, 4, px.data(), px.size() * 4);
    GPUTexture* t = Texture_GetHandle(slot);
    char unpacked[128], flushed[128];
    // The slot index appears in the text as the texture ID. The whole line must match, including
    // the missing colon after Height.
    std::snprintf(unpacked, sizeof unpacked, "Texture unpacked - Group: None, Texture ID: %d, Width: 4, Height 4\n",
                  slot);
    std::snprintf(flushed, sizeof flushed, "Texture flushed - Group: None, Texture ID: %d, Width: 4, Height 4\n", slot);
    Texture_SetDebugLevel(1);
    Texture_Prefetch(t);
    Texture_Flush(t);
    EXPECT_FALSE(debug.Has(unpacked));
    Texture_SetDebugLevel(2);
    Texture_Prefetch(t);
    // The texture is already on the device, so the second prefetch does nothing and the unpack
    // line is counted once.
    Texture_Prefetch(t);
    Texture_Flush(t);
    // The level lasts beyond this test, so it is put back to 0.
    Texture_SetDebugLevel(0);
    EXPECT_EQ(debug.CountOf(unpacked), 1);
    EXPECT_EQ(debug.CountOf(flushed), 1);
}

// Level 0 is the base and eight pushes lead to level 8, nine levels in all. A push or pop past
// either end returns false and must leave the level as it was.
TEST_F(TextureTest, NineTargetLevelsAndTheNinthPushFails) {
    EXPECT_EQ(RenderTarget_Level(), 0);
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_TRUE(RenderTarget_Push()) << i;
        EXPECT_EQ(RenderTarget_Level(), i);
    }
    EXPECT_FALSE(RenderTarget_Push());
    EXPECT_EQ(RenderTarget_Level(), 8);
    for (int32_t i = 7; i >= 0; --i) {
        EXPECT_TRUE(RenderTarget_Pop());
        EXPECT_EQ(RenderTarget_Level(), i);
    }
    EXPECT_FALSE(RenderTarget_Pop());
    EXPECT_EQ(RenderTarget_Level(), 0);
}

TEST_F(TextureTest, TargetsBindTheirViewsAndAnEmptyLevelBindsTheBackBuffer) {
    ASSERT_EQ(dev->CreateSwapChain(64, 48, false), kGPU_OK);
    DevTexture2D* backBuffer = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(&backBuffer), kGPU_OK);
    DevTargetView* backView = nullptr;
    ASSERT_EQ(dev->CreateRenderTargetView(backBuffer, &backView), kGPU_OK);
    // An empty level 0 draws to this view. The test owns it and has to take it out of the display
    // again before releasing it.
    Graphics_Display().backBufferView = backView;
    const int32_t a = Texture_CreateRenderTarget(32, 16, true, false, 0);
    const int32_t b = Texture_CreateRenderTarget(32, 16, true, false, 0);
    GPUTexture* ta = Texture_GetHandle(a);
    GPUTexture* tb = Texture_GetHandle(b);
    EXPECT_EQ(ta->width, 32);  // targets keep their size
    // Put on a stage before it becomes a target, to check that making it a target takes it off
    // again.
    Texture_SetStage(2, ta);
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Set(0, ta));
    ASSERT_TRUE(RenderTarget_Set(1, tb));
    // Target slots run from 0 to 3, so 4 is refused and the four bound ones stay as they are.
    EXPECT_FALSE(RenderTarget_Set(4, tb));
    EXPECT_EQ(dev->TargetCount(), 4);
    EXPECT_EQ(dev->BoundTarget(0), Texture_GetTargetView(ta));
    EXPECT_EQ(dev->BoundTarget(1), Texture_GetTargetView(tb));
    // The depth buffer comes from the target in slot 0, not from tb in slot 1.
    EXPECT_EQ(dev->BoundDepth(), Texture_GetDepthView(ta));
    EXPECT_NE(dev->BoundDepth(), nullptr);  // surface depth buffers are on
    EXPECT_EQ(Texture_GetStage(2), nullptr);  // a target is unbound from the stages
    // Level 0 has no targets, so the pop goes back to the back buffer alone: one target and no
    // depth.
    ASSERT_TRUE(RenderTarget_Pop());
    const GPURecord* last = dev->Last(GPURecordKind::SetRenderTargets);
    ASSERT_NE(last, nullptr);
    ASSERT_GE(last->views.size(), 1u);
    EXPECT_EQ(last->views[0], backView);
    EXPECT_EQ(dev->TargetCount(), 1);
    EXPECT_EQ(dev->BoundTarget(0), backView);
    EXPECT_EQ(dev->BoundDepth(), nullptr);
    // Undone from the outside in: the display forgets the view, the device unbinds it, and then
    // the view, the buffer and the swap chain are released. Any other order could leave something
    // bound or referenced after its release.
    Graphics_Display().backBufferView = nullptr;
    dev->OMSetRenderTargets(0, nullptr, nullptr);
    backView->Release();
    backBuffer->Release();
    dev->ReleaseSwapChain();
}

// Sampling from a texture that is being drawn to is refused from level 1 up but let through at
// level 0. A refused bind must change neither the engine's stage nor the device's view.
TEST_F(TextureTest, BindingACurrentTargetAtLevelOneOrMoreBails) {
    const int32_t a = Texture_CreateRenderTarget(16, 16, true, false, 0);
    const int32_t b = Texture_CreateRenderTarget(16, 16, true, false, 0);
    GPUTexture* ta = Texture_GetHandle(a);
    GPUTexture* tb = Texture_GetHandle(b);
    // Level 0: no refusal.
    ASSERT_TRUE(RenderTarget_Set(1, tb));
    Texture_SetStage(0, tb);
    EXPECT_EQ(Texture_GetStage(0), tb);
    Texture_SetStage(0, nullptr);
    ASSERT_TRUE(RenderTarget_Set(1, nullptr));

    ASSERT_TRUE(RenderTarget_Push());
    // Slot 0 makes ta both a colour target and the owner of the depth buffer. Binding it reports
    // the depth buffer, while tb in slot 1 reports the surface.
    ASSERT_TRUE(RenderTarget_Set(0, ta));  // colour target and depth owner
    ASSERT_TRUE(RenderTarget_Set(1, tb));
    debug.lines.clear();
    DevShaderView* before = dev->BoundView(0);
    Texture_SetStage(0, tb);
    EXPECT_TRUE(debug.Has("Trying to set texture that is also bound as surface - bailing...\n"));
    Texture_SetStage(0, ta);
    EXPECT_TRUE(debug.Has("Trying to set texture that is also bound as depth buffer - bailing...\n"));
    EXPECT_EQ(Texture_GetStage(0), nullptr);
    EXPECT_EQ(dev->BoundView(0), before);
    ASSERT_TRUE(RenderTarget_Pop());
}

// A texture cannot be freed while any level still has it as a target, since a later pop would
// bring back a dead pointer. The screen texture is the exception: deleting it goes through and
// clears it from the targets.
TEST_F(TextureTest, FreeingATargetAtAnyLevelIsRefusedButTheScreenCanAlwaysGo) {
    const char* kText = "Cannot free this surface - call surface_reset_target before calling surface_free\n";
    const int32_t a = Texture_CreateRenderTarget(16, 16, true, false, 0);
    GPUTexture* ta = Texture_GetHandle(a);
    // Set at level 0, then cleared at level 2 alone. Looking at the current level only would find
    // nothing and free the texture too early.
    ASSERT_TRUE(RenderTarget_Set(2, ta));
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Set(2, nullptr));  // still a target at the lower levels
    Texture_Free(a);
    EXPECT_TRUE(Texture_Exists(a));
    // The line ends in two newlines: the one in kText and one more that the error output adds.
    EXPECT_TRUE(output.Has(std::string("ERROR!!! :: ") + kText + "\n"));
    ASSERT_TRUE(RenderTarget_Pop());
    ASSERT_TRUE(RenderTarget_Pop());
    ASSERT_TRUE(RenderTarget_Set(2, nullptr));
    Texture_Free(a);
    EXPECT_FALSE(Texture_Exists(a));
    // Allocation hands back the index just freed, which shows that the slot itself was given up
    // and not only its texture.
    EXPECT_EQ(TextureSlot_Alloc(), a);  // the slot is reused
    Texture_Free(a);

    GPUTexture* screen = Texture_ScreenTexture();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(RenderTarget_Set(0, screen));
    ASSERT_TRUE(RenderTarget_Push());
    // Without this, the refusal reported above would fail the check that deleting the screen
    // prints nothing.
    output.lines.clear();
    Texture_Delete(screen);
    EXPECT_EQ(Texture_ScreenTexture(), nullptr);
    EXPECT_EQ(RenderTarget_Get(0), nullptr);
    EXPECT_TRUE(output.lines.empty());
    ASSERT_TRUE(RenderTarget_Pop());
}

// Writing and reading use rectangles in texture coordinates, and either may reach past the
// texture. The part outside is left out, but the part inside must keep its place in the caller's
// buffer.
TEST_F(TextureTest, ReadBackReturnsTheUploadedRectangleAtItsClippedPlace) {
    const int32_t slot = Texture_CreateRenderTarget(8, 8, true, false, 0);
    GPUTexture* t = Texture_GetHandle(slot);
    const std::vector<uint32_t> px = Pattern(4, 3);
    Texture_WritePixels(px.data(), t, 2, 2, 4, 3);
    // Takes one texel more on every side than was written, so the zero border shows that the write
    // did not spill over.
    uint8_t* back = Texture_ReadPixels(t, 1, 1, 6, 5);
    ASSERT_NE(back, nullptr);
    const auto* words = reinterpret_cast<const uint32_t*>(back);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            // Goes from the read rectangle, which starts at 1, to the pattern, which was written
            // at 2. Word (0, 0) maps to (-1, -1) and expects 0, and word (1, 1) maps to the
            // pattern's first texel.
            const int32_t tx = x + 1 - 2, ty = y + 1 - 2;
            const uint32_t want = (tx >= 0 && tx < 4 && ty >= 0 && ty < 3) ? px[ty * 4 + tx] : 0u;
            EXPECT_EQ(words[y * 6 + x], want) << x << "," << y;
        }
    }
    MM_FREE(back);

    // Partly outside: the outside part stays zero, the inside lands at its offset.
    back = Texture_ReadPixels(t, -2, 2, 5, 1);
    ASSERT_NE(back, nullptr);
    words = reinterpret_cast<const uint32_t*>(back);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0u);  // texture x 0
    EXPECT_EQ(words[4], px[0]);  // texture x 2
    MM_FREE(back);

    // A rectangle wholly outside, or one with no width, gives null and no buffer, so there is
    // nothing to free.
    EXPECT_EQ(Texture_ReadPixels(t, 8, 0, 4, 4), nullptr);
    EXPECT_EQ(Texture_ReadPixels(t, 0, 0, 0, 4), nullptr);

    // A rectangle hanging over the edge is clipped on upload.
    const std::vector<uint32_t> corner = Pattern(4, 4);
    // Only 2 x 2 of the 4 x 4 source fits. The source must still be stepped by its full width of
    // 4, so the last texel read back is corner[5], not corner[3].
    Texture_WritePixels(corner.data(), t, 6, 6, 4, 4);
    back = Texture_ReadPixels(t, 6, 6, 2, 2);
    ASSERT_NE(back, nullptr);
    words = reinterpret_cast<const uint32_t*>(back);
    EXPECT_EQ(words[0], corner[0]);
    EXPECT_EQ(words[3], corner[5]);
    MM_FREE(back);
}

// Drawing goes to a separate multisampled texture, and a stage samples the plain one, so the first
// has to be resolved into the second before a bind. That is done once after use as a target, not
// on each bind.
TEST_F(TextureTest, MultisampledTargetsResolveBeforeTheyAreRead) {
    // Set before the target is created, so that it is made with 4 samples.
    Graphics_Display().antialiasLevel = 4;
    const int32_t slot = Texture_CreateRenderTarget(8, 8, true, false, 0);
    GPUTexture* t = Texture_GetHandle(slot);
    ASSERT_TRUE(RenderTarget_Set(1, t));
    ASSERT_NE(t->d3d, nullptr);
    EXPECT_TRUE(t->d3d->state & kTexD3D_Multisampled);
    ASSERT_NE(t->d3d->msTexture, nullptr);
    EXPECT_EQ(RecordingGPUDevice::TextureDesc(t->d3d->msTexture).sampleCount, 4u);
    EXPECT_EQ(RecordingGPUDevice::TargetTexture(Texture_GetTargetView(t)), t->d3d->msTexture);
    // Nothing was drawn here. Having been a target is enough for the next bind to resolve.
    ASSERT_TRUE(RenderTarget_Set(1, nullptr));
    const int32_t resolves = dev->Count(GPURecordKind::ResolveSubresource);
    Texture_SetStage(0, t);
    EXPECT_EQ(dev->Count(GPURecordKind::ResolveSubresource), resolves + 1);
    // The stage is cleared so that the second bind is not passed over as a repeat of the same
    // texture.
    Texture_SetStage(0, nullptr);
    Texture_SetStage(0, t);  // nothing rendered since: no second resolve
    EXPECT_EQ(dev->Count(GPURecordKind::ResolveSubresource), resolves + 1);
}

TEST_F(TextureTest, BuiltinsAreAWhiteSixteenSquareAndAScreenTargetOfTheWindowSize) {
    GPUTexture* white = Texture_WhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->width, 16);
    // The screen texture goes on the stage first, so that the white view found after clearing it
    // was really put there and not left from before.
    Texture_SetStage(5, Texture_ScreenTexture());
    EXPECT_EQ(dev->BoundView(5), Texture_GetShaderView(Texture_ScreenTexture()));
    Texture_SetStage(5, nullptr);
    ASSERT_NE(Texture_GetShaderView(white), nullptr);
    EXPECT_EQ(dev->BoundView(5), Texture_GetShaderView(white));
    EXPECT_EQ(RecordingGPUDevice::TexelAt(DeviceTexture(white), 15, 15), 0xFFFFFFFFu);
    GPUTexture* screen = Texture_ScreenTexture();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->width, 64);
    EXPECT_EQ(screen->height, 48);
    EXPECT_NE(Texture_GetTargetView(screen), nullptr);
    EXPECT_TRUE(screen->flags & kTexFlag_NoFlush);
    // The white texture goes on every stage, so none is left without a view.
    Texture_UnbindAllStages();
    for (int32_t s = 0; s < kTextureStages; ++s) EXPECT_EQ(dev->BoundView(static_cast<uint32_t>(s)),
                                                           Texture_GetShaderView(white));
}

TEST_F(TextureTest, PixelsThatAreNoRawBlockAreKeptAsACopiedImage) {
    const std::vector<uint32_t> px = Pattern(3, 3);
    std::vector<uint8_t> png = EncodePng(px, 3, 3);
    // The data is a whole PNG passed through the pixel function with its own byte count. It is
    // kept as an encoded image and decoded at the bind, and that is why the caller's bytes can be
    // wiped in between.
    const int32_t slot = Texture_CreateFromPixels(3, 3, png.data(), png.size());
    ASSERT_GE(slot, 0);
    std::fill(png.begin(), png.end(), 0);  // the caller's bytes may go
    GPUTexture* t = Texture_GetHandle(slot);
    Texture_SetStage(0, t);
    ASSERT_NE(DeviceTexture(t), nullptr);
    EXPECT_EQ(RecordingGPUDevice::TexelAt(DeviceTexture(t), 2, 2), px[8]);

    const uint8_t alpha[4] = {0, 0x40, 0x80, 0xFF};
    const int32_t fontSlot = Texture_CreateFromAlpha(2, 2, alpha);
    ASSERT_GE(fontSlot, 0);
    // Each alpha byte becomes the top byte of a white texel: 0x40 gives 0x40FFFFFF.
    EXPECT_EQ(Texture_GetHandle(fontSlot)->pixels[1], 0x40FFFFFFu);
    EXPECT_EQ(Texture_GetHandle(fontSlot)->pixels[3], 0xFFFFFFFFu);
}

// The blit sets up its own viewport and matrices for the target, draws one quad and puts
// everything back. A caller in the middle of a scene must see no change afterwards.
TEST_F(TextureTest, BlitRectDrawsTheSourcePartAtItsPlaceAndRestoresTheView) {
    const std::vector<uint32_t> px = Pattern(8, 8);
    GPUTexture* source = Texture_GetHandle(Texture_CreateFromPixels(8, 8, px.data(), px.size() * 4));
    GPUTexture* target = Texture_GetHandle(Texture_CreateRenderTarget(16, 32, true, false, 0));
    ASSERT_TRUE(RenderTarget_Set(0, target));
    // Values that differ from the blit's own 16 x 32 area, so a missing restore is noticed.
    Graphics_SetViewport(1, 2, 30, 40);
    Matrix before[kMatrixCount];
    for (int32_t i = 0; i < kMatrixCount; ++i) GR_3D_GetMatrix(i, before[i]);
    // Drops the records made by the setup, so that draw 0 and the first viewport below belong to
    // the blit.
    dev->ClearRecords();

    // Target size 16 x 32, placed at (4, 6), taking the 4 x 3 part of the source that starts at
    // (2, 1).
    Texture_BlitRect(16, 32, 4, 6, source, 2, 1, 4, 3);
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawTexture(0, 0), Texture_GetDeviceTexture(source));
    const std::vector<BatchVertex> v = dev->DrawVertices<BatchVertex>(0);
    ASSERT_EQ(v.size(), 6u);
    // Six vertices make two triangles. Vertex 0 is the top-left corner and vertex 2 the
    // bottom-right: 4 + 4 = 8 and 6 + 3 = 9. The texture coordinates end at (2 + 4) / 8 and (1 +
    // 3) / 8.
    EXPECT_FLOAT_EQ(v[0].x, 4.0f);
    EXPECT_FLOAT_EQ(v[0].y, 6.0f);
    EXPECT_FLOAT_EQ(v[2].x, 8.0f);
    EXPECT_FLOAT_EQ(v[2].y, 9.0f);
    EXPECT_FLOAT_EQ(v[0].u, 2.0f / 8);
    EXPECT_FLOAT_EQ(v[0].v, 1.0f / 8);
    EXPECT_FLOAT_EQ(v[2].u, 6.0f / 8);
    EXPECT_FLOAT_EQ(v[2].v, 4.0f / 8);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    // The draw's world-view-projection takes target pixels to clip space with
    // the top-left pixel corner at (-1, 1).
    const std::vector<uint8_t>& constants = dev->DrawVSConstants(0, 0);
    ASSERT_EQ(constants.size(), 192u);
    Matrix wvp;
    // The constants are three 64-byte matrices, and the combined one is the third, at byte 128.
    std::memcpy(wvp.m, constants.data() + 128, 64);
    const float corners[2][4] = {{0, 0, 0, 1}, {16, 32, 0, 1}};
    // y turns over: pixel rows count downwards and clip space points up, so the bottom-right pixel
    // corner (16, 32) lands at (1, -1).
    const float clip[2][2] = {{-1, 1}, {1, -1}};
    for (int32_t i = 0; i < 2; ++i) {
        float out[4];
        Matrix_TransformPoint(wvp, corners[i], out);
        EXPECT_NEAR(out[0] / out[3], clip[i][0], 1e-5) << i;
        EXPECT_NEAR(out[1] / out[3], clip[i][1], 1e-5) << i;
    }
    // The first viewport recorded is the one used for drawing. The one that restores the caller's
    // comes later.
    const GPURecord* viewport = dev->All(GPURecordKind::SetViewport).front();
    EXPECT_FLOAT_EQ(viewport->viewport.width, 16.0f);
    EXPECT_FLOAT_EQ(viewport->viewport.height, 32.0f);

    // View, projection and world come back, and so does the viewport.
    for (int32_t i = 0; i < kMatrixCount; ++i) {
        Matrix after;
        GR_3D_GetMatrix(i, after);
        // Compared byte for byte, so the matrices have to be saved and put back as they were, not
        // worked out again.
        EXPECT_EQ(std::memcmp(after.m, before[i].m, sizeof after.m), 0) << i;
    }
    int32_t x = 0, y = 0, w = 0, h = 0;
    Graphics_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);
    // The engine's record of the viewport and the device's own can differ, so the device is
    // checked as well.
    EXPECT_FLOAT_EQ(dev->Viewport().width, 30.0f);
    ASSERT_TRUE(RenderTarget_Set(0, nullptr));
}

}  // namespace texture
