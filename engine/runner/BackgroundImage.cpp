// The run-time image of a background: the bitmap that backgrounds made,
// loaded or duplicated while the game runs keep, and the texture made from it.
// The bitmap holds 0xAARRGGBB words, as CBitmap32 documents: decoded files and
// pages read back (red first in memory) are swapped into that order.
#include <cstring>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/ImageDecoders.h"
#include "engine/graphics/Pixels.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/Texture.h"
#include "engine/io/ByteStream.h"
#include "engine/code/Console.h"
#include "engine/runner/BackgroundTable.h"
#include "engine/runner/GameData.h"

namespace {

// Gives a background its picture from one of two sources: a texture page entry in the loaded game
// data, or a bitmap of its own with a texture made from it. Filling, converting and loading all
// end in Adopt, which frees the old image, clears the page entry and takes the new bitmap over.
// The draw methods try the page entry first, then the own texture, and return false when there is
// neither. CopyFrom reads a page back into a bitmap so that the copy can be changed. Bitmap and
// texture must stay in step: a change to the bitmap needs a new texture, as in
// SetAlphaFromBackground.
constexpr uint64_t kPageEntryBytes = 22;
constexpr uint32_t kRed = 0x0000FF;  // a script colour, red lowest
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// The page entry of a data-file background, read from the loaded image; false
// when there is none or it lies outside the image.
bool ReadPageEntry(uint32_t offset, TexturePageEntry& entry) {
    const uint8_t* image = GameData_Image();
    // Offset 0 means no entry. The sum is made in 64 bits, so an offset near the 32-bit limit
    // cannot wrap round and pass the check.
    if (offset == 0 || !image || uint64_t(offset) + kPageEntryBytes > GameData_ImageSize()) return false;
    // Copied out rather than pointed at, so the entry need not be aligned inside the image.
    std::memcpy(&entry, image + offset, sizeof entry);
    return true;
}

// The page rectangle read back into a full-size bitmap (transparent around
// the trimmed part); null when the page cannot be read.
CBitmap32* BitmapFromPage(uint32_t offset) {
    TexturePageEntry e;
    if (!ReadPageEntry(offset, e)) return nullptr;
    // The page scale divides the sizes: an empty rectangle or a page drawn
    // smaller than its rectangle gives no image.
    if (e.width <= 0 || e.height <= 0) return nullptr;
    // How many times larger the tile is drawn than it is stored. A 64 wide rectangle with target
    // width 128 gives 2, so a full width of 128 becomes a 64 wide bitmap; a target of 32 gives 0
    // and is refused.
    const int32_t scale = e.targetWidth / e.width;
    if (scale < 1) return nullptr;
    const int32_t w = e.fullWidth / scale, h = e.fullHeight / scale;
    if (w < 1 || h < 1) return nullptr;
    uint8_t* pixels = Texture_ReadPixels(Texture_GetHandle(e.texture), e.x, e.y, e.width, e.height);
    if (!pixels) return nullptr;
    // The page comes back red first, while the bitmap wants blue in the lowest byte.
    Pixels_SwapRedBlue(pixels, e.width, e.height);
    auto* bitmap = new CBitmap32(w, h, 0);
    if (!bitmap || !bitmap->IsValid()) {
        delete bitmap;
        MM_FREE(pixels);
        return nullptr;
    }
    uint32_t* out = bitmap->GetPixels();
    // Pixels outside the trimmed rectangle are not written by the loop, so they must start out
    // transparent.
    std::memset(out, 0, static_cast<size_t>(bitmap->GetByteSize()));
    // Offsets are in full-size units and shrink by the same scale: an xOffset of 10 at scale 2
    // puts the rectangle at column 5.
    const int32_t left = e.xOffset / scale, top = e.yOffset / scale;
    const auto* in = reinterpret_cast<const uint32_t*>(pixels);
    for (int32_t y = 0; y < e.height; ++y) {
        const int64_t ty = int64_t(top) + y;
        // Rows and columns that fall outside the bitmap are skipped, so an entry whose offset and
        // size exceed the full size cannot write past the pixels.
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
CBitmap32* Convert(TBitmap* image, bool transparent, bool smooth, bool keepAlpha) {
    return keepAlpha ? CBitmap32::FromBitmapInterface(image, transparent, smooth)
                     : CBitmap32::FromTBitmap(image, transparent, smooth);
}

}  // namespace

BackgroundImage::~BackgroundImage() { FreeImage(); }

// Resets both members, so calling it again, or destroying the object afterwards, frees nothing
// twice. The page entry and the sizes stay, and the caller has to set them.
void BackgroundImage::FreeImage() {
    if (texture >= 0) Texture_Free(texture);
    texture = -1;
    delete bitmap;
    bitmap = nullptr;
}

// Takes the bitmap as the background's image (a new own texture from it).
static void Adopt(BackgroundImage& b, CBitmap32* image, bool preloadFlag) {
    // The old image goes first, so the bitmap passed in must never be the one this background
    // already holds.
    b.FreeImage();
    // The draw methods prefer a page entry, so a leftover one would hide the new image.
    b.pageEntry = 0;
    b.preload = preloadFlag;
    // A null or invalid bitmap is deleted here too, and leaves the background empty with size 0 x
    // 0; callers hand the bitmap over in every case.
    if (!image || !image->IsValid()) {
        delete image;
        b.width = b.height = 0;
        return;
    }
    b.bitmap = image;
    b.width = image->GetWidth();
    b.height = image->GetHeight();
    b.texture = Texture_CreateFromBitmap(image);
    if (preloadFlag && b.texture >= 0) Texture_Preload(b.texture);
}

void BackgroundImage::FillColour(int32_t w, int32_t h, uint32_t colour, bool preloadFlag) {
    // Adopt also deals with a bitmap that could not be made, so the result needs no check here.
    Adopt(*this, new CBitmap32(w, h, colour), preloadFlag);
}

void BackgroundImage::FillGradient(int32_t w, int32_t h, uint32_t colour1, uint32_t colour2, int32_t kind,
                                   bool preloadFlag) {
    Adopt(*this, CBitmap32::CreateGradient(w, h, colour1, colour2, kind), preloadFlag);
}

// Goes through a temporary TBitmap so that the size limit and the conversion live in the other
// overload alone. An invalid source leaves the current image untouched, and the source stays the
// caller's.
void BackgroundImage::CreateFromBitmap(const CBitmap32* source, bool transparentFlag, bool smoothFlag,
                                       bool preloadFlag, bool keepAlpha) {
    if (!source || !source->IsValid()) return;
    TBitmap* image = source->ToTBitmap();
    // The overload ignores a null image, and deleting null does nothing, so a failed ToTBitmap
    // needs no test.
    CreateFromBitmap(image, transparentFlag, smoothFlag, preloadFlag, keepAlpha);
    delete image;
}

// Converts the image into a new bitmap; the TBitmap remains the caller's to delete.
void BackgroundImage::CreateFromBitmap(TBitmap* image, bool transparentFlag, bool smoothFlag, bool preloadFlag,
                                       bool keepAlpha) {
    if (!image) return;
    const int32_t w = image->GetWidth(), h = image->GetHeight();
    const int32_t max = Texture_MaxSize();
    // A maximum of 0 or less switches the test off. With a maximum of 4096, a 5000 x 100 image is
    // replaced by a red one of 4096 x 100.
    if (max > 0 && (w > max || h > max)) {
        Console_Debug()->Output(
            "Error creating background: image width or height exceeds maximum texture size of %d\n", max);
        // An opaque red image of the size that fits shows the mistake.
        transparent = transparentFlag;
        smooth = smoothFlag;
        Adopt(*this, new CBitmap32(w > max ? max : w, h > max ? max : h, kRed), preloadFlag);
        return;
    }
    CBitmap32* converted = Convert(image, transparentFlag, smoothFlag, keepAlpha);
    transparent = transparentFlag;
    smooth = smoothFlag;
    Adopt(*this, converted, preloadFlag);
}

// Decodes the whole file in memory and replaces the image only at the very end, so each failure
// before that returns false with the old picture and flags still in place.
bool BackgroundImage::LoadFromFile(const char* path, bool transparentFlag, bool smoothFlag, bool preloadFlag,
                                   bool keepAlpha) {
    if (!path) return false;
    ByteStream file;
    if (!file.LoadFile(path, 0)) return false;
    const uint8_t* bytes = file.GetBuffer();
    const int64_t size = file.GetSize();
    // The decoders take a 32-bit length, so an empty file or one above INT32_MAX is refused before
    // the cast below.
    if (!bytes || size <= 0 || size > INT32_MAX) return false;
    const auto count = static_cast<int32_t>(size);
    int32_t w = 0, h = 0;
    uint8_t* pixels = nullptr;
    bool fromPng = false;
    // The format is chosen by the leading bytes, not by the file name. FF D8 FF is the start of a
    // JPEG file.
    if (count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) pixels = JPEG_Decode(bytes, count, &w, &h);
    // The four bytes cover both GIF87a and GIF89a.
    if (!pixels && count >= 4 && std::memcmp(bytes, "GIF8", 4) == 0)
        pixels = GIF_DecodeFirstImage(bytes, count, &w, &h);
    // The PNG reader is the last resort: it gets files with neither signature and also those whose
    // JPEG or GIF decoding failed.
    if (!pixels) {
        pixels = ReadPNG_Open(bytes, count, &w, &h, false);
        fromPng = true;
    }
    if (pixels) Pixels_SwapRedBlue(pixels, w, h);
    BitmapLoader* loader = pixels ? BitmapLoader_Create(reinterpret_cast<const uint32_t*>(pixels), w, h) : nullptr;
    // The PNG pixels are released by the reader's own close call, which is made even when it
    // decoded nothing; the JPEG and GIF pixels are memory-manager blocks and are freed directly.
    if (fromPng) {
        ReadPNG_Close();
    } else if (pixels) {
        MM_FREE(pixels);
    }
    if (!loader) {
        Console_Debug()->Output("Failed to decode background data in %s\n", path);
        return false;
    }
    IBitmap* frame = loader->GetFrame(0);
    delete loader;
    if (!frame) return false;
    CBitmap32* converted = keepAlpha ? CBitmap32::FromBitmapInterface(frame, transparentFlag, smoothFlag)
                                     : CBitmap32::FromTBitmap(static_cast<TBitmap*>(frame), transparentFlag, smoothFlag);
    delete frame;
    if (!converted || !converted->IsValid()) {
        delete converted;
        return false;
    }
    transparent = transparentFlag;
    smooth = smoothFlag;
    Adopt(*this, converted, preloadFlag);
    return true;
}

// Copies the tile layout and flags along with the picture, and gives the copy its own bitmap and
// texture whenever the source's pixels can be had.
void BackgroundImage::CopyFrom(const BackgroundImage& source) {
    // Copying onto itself would free the very image being copied.
    if (&source == this) return;
    // A source with its own bitmap is duplicated; one that only has a page entry is read back from
    // the texture page.
    CBitmap32* image = source.bitmap ? CBitmap32::Copy(source.bitmap) : BitmapFromPage(source.pageEntry);
    transparent = source.transparent;
    smooth = source.smooth;
    entryVersion = source.entryVersion;
    tileWidth = source.tileWidth;
    tileHeight = source.tileHeight;
    borderX = source.borderX;
    borderY = source.borderY;
    columns = source.columns;
    framesPerTile = source.framesPerTile;
    tileCount = source.tileCount;
    frameTime = source.frameTime;
    tileIds = source.tileIds;
    if (image && image->IsValid()) {
        Adopt(*this, image, source.preload);
        return;
    }
    // Nothing to read back (no page on this device): the copy draws from the
    // source's page until it gets an image of its own.
    delete image;
    // Drops any own texture, so that the page entry taken over below is the copy's only picture.
    FreeImage();
    preload = source.preload;
    pageEntry = source.pageEntry;
    width = source.width;
    height = source.height;
}

// Works on bitmaps only, so a background still drawn from its page is refused; CopyFrom can give
// it a bitmap.
bool BackgroundImage::SetAlphaFromBackground(const BackgroundImage& source) {
    if (!bitmap || !source.bitmap) {
        Console_Debug()->Output("Both bitmaps need to be duplicated first\n");
        return false;
    }
    bitmap->SetAlphaFromBitmap(source.bitmap);
    // The texture was made from the old alpha and has to be replaced. Its number may change, so a
    // value from an earlier GetTexture call must not be kept.
    if (texture >= 0) Texture_Free(texture);
    texture = Texture_CreateFromBitmap(bitmap);
    if (preload && texture >= 0) Texture_Preload(texture);
    return true;
}

// Returns the own texture, else the texture of the page that holds the picture, else -1. For a
// page the picture may be just a part of that texture.
int32_t BackgroundImage::GetTexture() const {
    if (texture >= 0) return texture;
    TexturePageEntry e;
    return ReadPageEntry(pageEntry, e) ? e.texture : -1;
}

bool BackgroundImage::GetPageEntry(TexturePageEntry& out) const { return ReadPageEntry(pageEntry, out); }

bool BackgroundImage::Draw(float x, float y) const {
    TexturePageEntry e;
    if (GetPageEntry(e)) return Graphics_DrawTPESimple(&e, x, y);
    return texture >= 0 && Graphics_DrawTextureSimple(texture, x, y);
}

// The angle comes in degrees and is passed on in radians, so 90 becomes about 1.571.
bool BackgroundImage::DrawExt(float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                              float alpha) const {
    const float a = angle * kDegreesToRadians;
    TexturePageEntry e;
    if (GetPageEntry(e)) return Graphics_DrawTPE(&e, 0.0f, 0.0f, x, y, xScale, yScale, a, colour, alpha);
    return texture >= 0 && Graphics_DrawTexture(texture, 0.0f, 0.0f, x, y, xScale, yScale, a, colour, alpha);
}

// Has no angle of its own: both paths pass a fixed rotation of 0.
bool BackgroundImage::DrawPart(float left, float top, float w, float h, float x, float y, float xScale, float yScale,
                               uint32_t colour, float alpha) const {
    TexturePageEntry e;
    if (GetPageEntry(e)) return Graphics_DrawTPEPart(&e, left, top, w, h, x, y, xScale, yScale, 0.0f, colour, alpha);
    return texture >= 0 &&
           Graphics_DrawTexturePart(texture, left, top, w, h, x, y, xScale, yScale, 0.0f, colour, alpha);
}

bool BackgroundImage::DrawGeneral(float left, float top, float w, float h, float x, float y, float xScale,
                                  float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                  float alpha) const {
    const float a = angle * kDegreesToRadians;
    TexturePageEntry e;
    if (GetPageEntry(e))
        return Graphics_DrawTPEGeneral(&e, left, top, w, h, x, y, xScale, yScale, a, c1, c2, c3, c4, alpha);
    return texture >= 0 &&
           Graphics_DrawTextureGeneral(texture, left, top, w, h, x, y, xScale, yScale, a, c1, c2, c3, c4, alpha);
}

bool BackgroundImage::DrawStretched(float x, float y, float w, float h, uint32_t colour, float alpha) const {
    // Written as a negated comparison so that a NaN size is refused as well; the test on width and
    // height keeps the divisions below from dividing by 0.
    if (!(w > 0.0f) || !(h > 0.0f) || width <= 0 || height <= 0) return false;
    // A size becomes a scale: a 64 pixel wide background stretched to 96 is drawn at 1.5.
    return DrawExt(x, y, w / float(width), h / float(height), 0.0f, colour, alpha);
}

bool BackgroundImage::DrawTiled(float x, float y, float xScale, float yScale, bool tileX, bool tileY, float areaLeft,
                                float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) const {
    TexturePageEntry e;
    // The area limits go to the texture path only; a page entry is tiled without them.
    if (GetPageEntry(e)) return Graphics_DrawTPETiled(&e, 0.0f, 0.0f, x, y, xScale, yScale, tileX, tileY, colour, alpha);
    return texture >= 0 && Graphics_DrawTextureTiled(texture, 0.0f, 0.0f, x, y, xScale, yScale, tileX, tileY,
                                                     areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
}
