// The run-time image of a background: the bitmap that backgrounds made,
// loaded or duplicated while the game runs keep, and the texture made from it.
// The bitmap holds 0xAARRGGBB words, as CBitmap32 documents: decoded files and
// pages read back (red first in memory) are swapped into that order.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/ImageDecoders.h"
#include "engine/graphics/Pixels.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/Texture.h"
#include "engine/io/ByteStream.h"

namespace {

// An own page goes with the texture values handed out for it.
void ForgetAndFree(TexturePageEntry* page) {
    TextureValue_Forget(page, 1);
    MM_FREE(page);
}

constexpr uint32_t kRed = 0x0000FF;  // a script colour, red lowest
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr int32_t kPageSizeLimit = INT16_MAX;  // page entries hold 16-bit sizes

// The page rectangle read back into a bitmap of the full size / the page's
// scale (transparent around the trimmed part), and that scale; null when the
// page cannot be read.
CBitmap32* BitmapFromPage(const TexturePageEntry& e, float& scale) {
    // An empty rectangle, or a page drawn at no size, gives no image.
    if (e.width <= 0 || e.height <= 0 || e.targetWidth <= 0) return nullptr;
    scale = float(e.targetWidth) / float(e.width);
    const auto w = int32_t(float(e.fullWidth) / scale), h = int32_t(float(e.fullHeight) / scale);
    if (w < 1 || h < 1) return nullptr;
    uint8_t* pixels = Texture_ReadPixels(Texture_GetHandle(e.texture), e.x, e.y, e.width, e.height);
    if (!pixels) return nullptr;
    Pixels_SwapRedBlue(pixels, e.width, e.height);
    auto* bitmap = new CBitmap32(w, h, 0);
    if (!bitmap || !bitmap->IsValid()) {
        delete bitmap;
        MM_FREE(pixels);
        return nullptr;
    }
    uint32_t* out = bitmap->GetPixels();
    std::memset(out, 0, static_cast<size_t>(bitmap->GetByteSize()));
    const auto left = int32_t(float(e.xOffset) / scale), top = int32_t(float(e.yOffset) / scale);
    const auto* in = reinterpret_cast<const uint32_t*>(pixels);
    for (int32_t y = 0; y < e.height; ++y) {
        const int64_t ty = int64_t(top) + y;
        if (ty < 0 || ty >= h) continue;
        for (int32_t x = 0; x < e.width; ++x) {
            const int64_t tx = int64_t(left) + x;
            if (tx < 0 || tx >= w) continue;
            out[ty * w + tx] = in[int64_t(y) * e.width + x];
        }
    }
    MM_FREE(pixels);
    return bitmap;
}

// The bitmap of a TBitmap: keepAlpha keeps a 32-bit image's alpha, else the
// image becomes opaque; then the background colour and smoothing.
CBitmap32* Convert(IBitmap* image, bool transparent, bool smooth, bool keepAlpha) {
    return keepAlpha ? CBitmap32::FromBitmapInterface(image, transparent, smooth)
                     : CBitmap32::FromTBitmap(static_cast<TBitmap*>(image), transparent, smooth);
}

// Takes the bitmap as the background's image: its size, a texture and a page
// of its own. An image that failed leaves the background without one.
void TakeImage(BackgroundImage& b, CBitmap32* image) {
    if (image && image->IsValid()) {
        b.bitmap = image;
        b.width = image->GetWidth();
        b.height = image->GetHeight();
    } else {
        delete image;
        b.width = b.height = 0;
    }
    b.RemakeTexture();
    b.MakeOwnPage();
}

}  // namespace

BackgroundImage::~BackgroundImage() { Clear(); }

void BackgroundImage::Clear() {
    delete bitmap;
    bitmap = nullptr;
    transparent = smooth = preload = false;
    width = height = 0;
    if (ownsPage) ForgetAndFree(page);
    page = nullptr;
    ownsPage = false;
    FreeTexture();
    entryVersion = 0;
    tileWidth = tileHeight = borderX = borderY = columns = 0;
    framesPerTile = tileCount = 0;
    frameTime = 0;
    tileIds = 0;
}

void BackgroundImage::FreeTexture() {
    if (texture >= 0) Texture_Free(texture);
    texture = -1;
}

void BackgroundImage::RemakeTexture() {
    FreeTexture();
    if (!bitmap) return;
    texture = Texture_CreateFromARGBBitmap(bitmap);
    if (preload && texture >= 0) Texture_Preload(texture);
}

void BackgroundImage::MakeOwnPage() {
    if (page && !ownsPage) return;
    SetOwnPage(static_cast<TexturePageEntry*>(MM_ALLOC(sizeof(TexturePageEntry), true)));
}

void BackgroundImage::SetOwnPage(TexturePageEntry* own) {
    if (ownsPage) ForgetAndFree(page);
    page = nullptr;
    ownsPage = false;
    // Without an own texture, or too large for a page's sizes, the own
    // texture is drawn directly.
    const bool fits = bitmap && texture >= 0 && texture <= INT16_MAX && bitmap->GetWidth() >= 1 &&
                      bitmap->GetHeight() >= 1 && bitmap->GetWidth() <= kPageSizeLimit &&
                      bitmap->GetHeight() <= kPageSizeLimit;
    if (!own || !fits) {
        if (own) MM_FREE(own);
        return;
    }
    const auto pw = int16_t(bitmap->GetWidth()), ph = int16_t(bitmap->GetHeight());
    *own = TexturePageEntry{0, 0, pw, ph, 0, 0, pw, ph, pw, ph, int16_t(texture)};
    page = own;
    ownsPage = true;
}

void BackgroundImage::CreateBlank(int32_t w, int32_t h, uint32_t colour, bool preloadFlag) {
    Clear();
    preload = preloadFlag;
    TakeImage(*this, new CBitmap32(w, h, colour));
}

void BackgroundImage::CreateGradient(int32_t w, int32_t h, uint32_t colour1, uint32_t colour2, int32_t kind,
                                     bool preloadFlag) {
    Clear();
    preload = preloadFlag;
    TakeImage(*this, CBitmap32::CreateGradient(w, h, colour1, colour2, kind));
}

void BackgroundImage::CreateFromBitmap(const CBitmap32* source, bool transparentFlag, bool smoothFlag,
                                       bool preloadFlag, bool keepAlpha) {
    if (!source || !source->IsValid()) return;
    TBitmap* image = source->ToTBitmap();
    CreateFromBitmap(image, transparentFlag, smoothFlag, preloadFlag, keepAlpha);
    delete image;
}

void BackgroundImage::CreateFromBitmap(TBitmap* image, bool transparentFlag, bool smoothFlag, bool preloadFlag,
                                       bool keepAlpha) {
    if (!image) return;
    Clear();
    transparent = transparentFlag;
    smooth = smoothFlag;
    preload = preloadFlag;
    const int32_t w = image->GetWidth(), h = image->GetHeight();
    const int32_t max = Texture_MaxSize();
    if (max > 0 && (w > max || h > max)) {
        Console_Debug()->Output(
            "Error creating background: image width or height exceeds maximum texture size of %d\n", max);
        // An opaque red image of the size that fits shows the mistake.
        TakeImage(*this, new CBitmap32(w > max ? max : w, h > max ? max : h, kRed));
        return;
    }
    TakeImage(*this, Convert(image, transparentFlag, smoothFlag, keepAlpha));
}

bool BackgroundImage::LoadFromFile(const char* path, bool transparentFlag, bool smoothFlag, bool preloadFlag,
                                   bool keepAlpha) {
    if (!path) return false;
    // A missing file leaves the background as it was: its page still names
    // its texture, so the texture stays too.
    ByteStream file;
    if (!ImageLoad_ReadFile(file, path)) return false;
    const uint8_t* bytes = file.GetBuffer();
    const int64_t size = file.GetSize();
    if (!bytes || size <= 0 || size > INT32_MAX) return false;
    return DecodeImage(path, bytes, static_cast<int32_t>(size), transparentFlag, smoothFlag, preloadFlag, keepAlpha);
}

BackgroundPicture::~BackgroundPicture() { delete bitmap; }

int64_t BackgroundPicture::NeedFor(int32_t width, int32_t height, int64_t decoderBytes) const {
    const int64_t side = std::min<int64_t>(limits.maxHeight, kReadPngMaxSide);
    const int64_t fill = ImageLoad_TextureBytes(width, height, side) + int64_t{sizeof(TexturePageEntry)} +
                         int64_t{sizeof(CBitmap32)};
    return int64_t{width} * height * 4 + std::max(decoderBytes, fill);
}

void BackgroundPicture_Prepare(BackgroundPicture& picture, const uint8_t* bytes, int32_t count, ImageLoadChain chain,
                               bool transparent, bool smooth, bool keepAlpha) {
    picture.decode = ImageLoad_Decode(bytes, count, chain, picture.DecodeLimits());
    DecodedImage& image = picture.decode.image;
    if (!image.pixels) {
        picture.share.Release();
        return;
    }
    Pixels_SwapRedBlue(image.pixels, image.width, image.height);
    // keepAlpha keeps the image's alpha, else it becomes opaque; then the
    // background colour and smoothing, in the decoded block itself.
    picture.bitmap = CBitmap32::Adopt(reinterpret_cast<uint32_t*>(image.pixels), image.width, image.height, keepAlpha,
                                      transparent, smooth);
    if (!picture.bitmap) {
        image.error = ImageDecodeError::kOutOfMemory;
        MM_FREE(image.pixels);
        picture.share.Release();
    }
    image.pixels = nullptr;
}

bool BackgroundImage::LoadPicture(BackgroundPicture& picture, bool transparentFlag, bool smoothFlag,
                                  bool preloadFlag) {
    if (!picture.bitmap) return false;
    // The texture and the page first: memory that runs out leaves the
    // background as it was.
    const int32_t made = Texture_TryCreateFromARGBBitmap(picture.bitmap);
    auto* own = static_cast<TexturePageEntry*>(MM_TRY_ALLOC(sizeof(TexturePageEntry), true));
    if (made < 0 || !own) {
        if (made >= 0) Texture_Free(made);
        if (own) MM_FREE(own);
        picture.decode.image.error = ImageDecodeError::kOutOfMemory;
        picture.decode.image.width = picture.bitmap->GetWidth();
        picture.decode.image.height = picture.bitmap->GetHeight();
        delete picture.bitmap;
        picture.bitmap = nullptr;
        return false;
    }
    Clear();
    transparent = transparentFlag;
    smooth = smoothFlag;
    preload = preloadFlag;
    bitmap = picture.bitmap;
    picture.bitmap = nullptr;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    texture = made;
    if (preload) Texture_Preload(texture);
    SetOwnPage(own);
    return true;
}

bool BackgroundImage::DecodeImage(const char* name, const uint8_t* bytes, int32_t count, bool transparentFlag,
                                  bool smoothFlag, bool preloadFlag, bool keepAlpha) {
    BackgroundPicture picture;
    picture.limits = ImageLoad_Limits(1);
    BackgroundPicture_Prepare(picture, bytes, count, ImageLoadChain::kSignature, transparentFlag, smoothFlag,
                              keepAlpha);
    if (LoadPicture(picture, transparentFlag, smoothFlag, preloadFlag)) return true;
    ImageLoad_Report(picture.decode, picture.limits);
    Console_Debug()->Output("Failed to decode background data in %s\n", name ? name : "");
    return false;
}

void BackgroundImage::Assign(const BackgroundImage& source) {
    if (&source == this) return;
    Clear();
    width = source.width;
    height = source.height;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    // A page in the data file (or one shared on from it) outlives both.
    const bool shared = source.page && !source.ownsPage;
    if (shared) page = source.page;
    if (source.bitmap) {
        bitmap = CBitmap32::Copy(source.bitmap);
        if (bitmap && !bitmap->IsValid()) {
            delete bitmap;
            bitmap = nullptr;
        }
    }
    RemakeTexture();
    if (!shared) MakeOwnPage();
}

bool BackgroundImage::RestoreBitmap() {
    if (bitmap || !page) return false;
    float scale = 1.0f;
    CBitmap32* image = BitmapFromPage(*page, scale);
    if (!image) return false;
    bitmap = image;
    RemakeTexture();
    if (!ownsPage) page = nullptr;
    MakeOwnPage();
    if (page) {
        // The own page stands for the image at the size the old one drew;
        // a scale below 1 keeps the bitmap's size rather than none.
        const auto factor = int32_t(scale) > 1 ? int32_t(scale) : 1;
        page->targetWidth = int16_t(page->targetWidth * factor);
        page->targetHeight = int16_t(page->targetHeight * factor);
        page->fullWidth = page->targetWidth;
        page->fullHeight = page->targetHeight;
    }
    return true;
}

bool BackgroundImage::SetAlphaFrom(const BackgroundImage& other) {
    if (!bitmap || !other.bitmap) {
        Console_Debug()->Output("Both bitmaps need to be duplicated first\n");
        return false;
    }
    bitmap->SetAlphaFromBitmap(other.bitmap);
    RemakeTexture();
    MakeOwnPage();
    return true;
}

int32_t BackgroundImage::GetTexture() const { return page ? page->texture : texture; }

bool BackgroundImage::GetPageEntry(TexturePageEntry& out) const {
    if (!page) return false;
    out = *page;
    return true;
}

bool BackgroundImage::Draw(float x, float y) const {
    if (page) return Graphics_DrawTPESimple(page, x, y);
    return texture >= 0 && Graphics_DrawTextureSimple(texture, x, y);
}

bool BackgroundImage::DrawExt(float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                              float alpha) const {
    const float a = angle * kDegreesToRadians;
    if (page) return Graphics_DrawTPE(page, 0.0f, 0.0f, x, y, xScale, yScale, a, colour, alpha);
    return texture >= 0 && Graphics_DrawTexture(texture, 0.0f, 0.0f, x, y, xScale, yScale, a, colour, alpha);
}

bool BackgroundImage::DrawPart(float left, float top, float w, float h, float x, float y, float xScale, float yScale,
                               uint32_t colour, float alpha) const {
    if (page) return Graphics_DrawTPEPart(page, left, top, w, h, x, y, xScale, yScale, 0.0f, colour, alpha);
    return texture >= 0 &&
           Graphics_DrawTexturePart(texture, left, top, w, h, x, y, xScale, yScale, 0.0f, colour, alpha);
}

bool BackgroundImage::DrawGeneral(float left, float top, float w, float h, float x, float y, float xScale,
                                  float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                  float alpha) const {
    const float a = angle * kDegreesToRadians;
    if (page) return Graphics_DrawTPEGeneral(page, left, top, w, h, x, y, xScale, yScale, a, c1, c2, c3, c4, alpha);
    return texture >= 0 &&
           Graphics_DrawTextureGeneral(texture, left, top, w, h, x, y, xScale, yScale, a, c1, c2, c3, c4, alpha);
}

bool BackgroundImage::DrawStretched(float x, float y, float w, float h, uint32_t colour, float alpha) const {
    if (!(w > 0.0f) || !(h > 0.0f) || width <= 0 || height <= 0) return false;
    return DrawExt(x, y, w / float(width), h / float(height), 0.0f, colour, alpha);
}

bool BackgroundImage::DrawTiled(float x, float y, float xScale, float yScale, bool tileX, bool tileY, float areaLeft,
                                float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) const {
    if (page && !(ownsPage && texture >= 0))
        return Graphics_DrawTPETiled(page, 0.0f, 0.0f, x, y, xScale, yScale, tileX, tileY, colour, alpha);
    return texture >= 0 && Graphics_DrawTextureTiled(texture, 0.0f, 0.0f, x, y, xScale, yScale, tileX, tileY,
                                                     areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
}
