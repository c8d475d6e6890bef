// Sprite collision masks: the default masks from the frames' alpha, the
// shapes of sprite_collision_mask, the packed masks of the data file and the
// run-length masks of vector data. The pixel tests over them are
// MaskedSprites' (engine/object/SpriteMaskInterface.h).
#include <algorithm>
#include <cstring>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Texture.h"
#include "engine/sprite/Sprite.h"

namespace {

// Any pixel of the bitmap with alpha above the tolerance (already in the
// alpha byte's place)? Widens box to hold them all.
bool MergeBounds(const CBitmap32* bitmap, uint32_t tolerance, InstanceBBox& box, bool found) {
    // A missing or invalid bitmap returns found as it came in and leaves box alone, so a caller
    // can chain the calls over a list of frames.
    if (!bitmap || !bitmap->IsValid()) return found;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    const uint32_t* px = bitmap->GetPixels();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The alpha stays in its top byte for the comparison, and an alpha equal to the
            // tolerance does not count. Tolerance 0 takes every non-zero alpha, while 0x80000000
            // takes 0x81 and up.
            if ((px[static_cast<int64_t>(y) * w + x] & 0xFF000000u) <= tolerance) continue;
            // The first pixel found replaces box instead of widening it, otherwise the caller's
            // starting zeros would pull the box to the corner.
            if (!found) {
                box = InstanceBBox{x, y, x, y};
                found = true;
                continue;
            }
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    return found;
}

}  // namespace

// Clearing masksBuilt also lets FrameMask decode the stored masks again. The bounding box and
// separateMasks stay as they were.
void CSprite::FreeMasks() {
    if (masks) MM_FREE(masks);
    masks = nullptr;
    maskCount = 0;
    masksBuilt = false;
}

// One block holds count masks back to back, one byte per pixel. Returns null for a bad count, a
// negative size or a product that is too large.
uint8_t* CSprite::AllocMaskBlock(int32_t count, int32_t w, int32_t h, bool mayFail) {
    if (count <= 0 || w < 0 || h < 0) return nullptr;
    // The size product in 64 bits: width x height fits, times the count is checked.
    const uint64_t one = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    // Dividing the limit keeps the check itself from overflowing, and the test for zero comes
    // first because a sprite without area would divide by zero.
    if (one != 0 && static_cast<uint64_t>(count) > (UINT64_MAX / 4) / one) return nullptr;
    const uint64_t bytes = one * static_cast<uint64_t>(count);
    if (bytes >= SIZE_MAX / 2) return nullptr;
    // The extra byte means that a sprite without area still requests a block of one byte.
    const size_t size = static_cast<size_t>(bytes) + 1;
    return static_cast<uint8_t*>(mayFail ? MM_TRY_ALLOC(size, true) : MM_ALLOC(size, true));
}

// Sized from the current width and height. Readers step through the block by the same product, so
// the size must not change while masks are held.
uint8_t* CSprite::AllocMasks(int32_t count) { return AllocMaskBlock(count, width, height, false); }

bool CSprite::WantsMasks() const {
    return precise && transparent && frameCount > 0 && kind == kSpriteKindBitmap && !HasForeignEntries();
}

// Fills the caller's block, which must hold frameCount masks, but does not store the pointer.
// Frames without a bitmap get an empty mask.
void CSprite::BuildFrameMasks(uint8_t* block) {
    const size_t maskBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (int32_t i = 0; i < frameCount; ++i)
        BuildMask(nullptr, block + maskBytes * static_cast<size_t>(i), i < bitmapCount ? bitmaps[i] : nullptr,
                  kMaskKindPrecise, 0);
    maskCount = frameCount;
    masksBuilt = true;
}

// The old masks go first, so a sprite that no longer wants masks ends up with none.
void CSprite::ComputeMasks() {
    FreeMasks();
    if (!WantsMasks()) return;
    masks = AllocMasks(frameCount);
    if (masks) BuildFrameMasks(masks);
}

// Clears the mask, draws the shape, then merges previous into it. The two must not be the same
// memory, since the clear would wipe previous before it is read.
void CSprite::BuildMask(const uint8_t* previous, uint8_t* mask, const CBitmap32* bitmap, int32_t maskKind,
                        uint32_t tolerance) const {
    if (!mask) return;
    const size_t maskBytes = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    std::memset(mask, 0, maskBytes);
    if (maskKind == kMaskKindPrecise) {
        if (bitmap && bitmap->IsValid()) {
            // A restored or resized bitmap may differ in size: only the overlap counts.
            const int32_t w = std::min(width, bitmap->GetWidth()), h = std::min(height, bitmap->GetHeight());
            const uint32_t* px = bitmap->GetPixels();
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                        (px[static_cast<int64_t>(y) * bitmap->GetWidth() + x] & 0xFF000000u) > tolerance ? 1 : 0;
        }
    } else if (maskKind >= kMaskKindRectangle && maskKind <= kMaskKindDiamond) {
        // The shape comes from the whole box; only its part inside the frame is filled.
        const int64_t l = bbox.left, t = bbox.top, r = bbox.right, b = bbox.bottom;
        // The half pixel puts the box's edge pixels inside the shape and keeps a one-pixel box
        // from dividing by zero. A box from 0 to 4 has centre 2 and half width 2.5, so column 0
        // gives u = -0.8.
        const int64_t cx = (l + r) / 2, cy = (t + b) / 2;
        const double hx = static_cast<double>(cx - l) + 0.5, hy = static_cast<double>(cy - t) + 0.5;
        const int64_t x0 = std::max<int64_t>(l, 0), x1 = std::min<int64_t>(r, width - 1);
        const int64_t y0 = std::max<int64_t>(t, 0), y1 = std::min<int64_t>(b, height - 1);
        const bool shaped = maskKind != kMaskKindRectangle;
        if (!shaped || (hx > 0 && hy > 0)) {
            for (int64_t row = y0; row <= y1; ++row)
                for (int64_t col = x0; col <= x1; ++col) {
                    bool solid = true;
                    if (shaped) {
                        const double u = static_cast<double>(col - cx) / hx, v = static_cast<double>(row - cy) / hy;
                        // In a 5 by 5 box, column 0 of row 1 has u = -0.8 and v = -0.4: the
                        // ellipse sum is 0.8 and solid, the diamond sum is 1.2 and clear.
                        solid = maskKind == kMaskKindEllipse ? u * u + v * v < 1.0 : std::abs(v) + std::abs(u) < 1.0;
                    }
                    if (solid) mask[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] = 1;
                }
        }
    }
    if (previous)
        for (size_t i = 0; i < maskBytes; ++i) mask[i] |= previous[i];
}

void CSprite::SetCollisionMask(bool separate, int32_t mode, const InstanceBBox& rect, int32_t maskKind,
                               uint32_t tolerance) {
    if (kind != kSpriteKindBitmap) return;
    FreeMasks();
    // Data-file sprites keep their stored masks: they are decoded again on next use.
    if (HasForeignEntries() || frameCount <= 0) return;
    masks = AllocMasks(frameCount);
    // The old masks are already gone here, so a failed allocation leaves the sprite without masks
    // and its box unchanged.
    if (!masks) return;

    // The box is settled before the masks are built because the rectangle, ellipse and diamond are
    // drawn from it. An unlisted mode keeps the current box.
    if (mode == kBBoxModeFullImage) {
        bbox = InstanceBBox{0, 0, width - 1, height - 1};
    } else if (mode == kBBoxModeManual) {
        // The inner max keeps the upper limit from falling below 0, which std::clamp requires.
        // With width 32, a right edge of 40 becomes 31.
        bbox.left = std::clamp(rect.left, 0, std::max(width - 1, 0));
        bbox.right = std::clamp(rect.right, 0, std::max(width - 1, 0));
        bbox.top = std::clamp(rect.top, 0, std::max(height - 1, 0));
        bbox.bottom = std::clamp(rect.bottom, 0, std::max(height - 1, 0));
    } else if (mode == kBBoxModeAutomatic) {
        InstanceBBox box{};
        bool found = false;
        for (int32_t i = 0; i < bitmapCount; ++i) found = MergeBounds(bitmaps[i], tolerance, box, found);
        bbox = found ? box : InstanceBBox{};
        if (ownsEntries) {
            // Trim each frame's entry to its visible pixels. Owned entries
            // cover whole bitmaps at the texture's corner, so the trimmed
            // rectangle is placed from there (trimming twice trims once).
            for (int32_t i = 0; i < frameEntryCount && i < bitmapCount; ++i) {
                TexturePageEntry& e = *frameEntries[i];
                InstanceBBox visible{};
                // Trimming uses tolerance 0 whatever the caller passed, so faint pixels left out
                // of the mask are still drawn.
                if (MergeBounds(bitmaps[i], 0, visible, false)) {
                    e.x = static_cast<int16_t>(visible.left);
                    e.y = static_cast<int16_t>(visible.top);
                    e.xOffset = static_cast<int16_t>(visible.left);
                    e.yOffset = static_cast<int16_t>(visible.top);
                    // Both edges are inclusive: columns 3 to 10 make a width of 8.
                    e.width = e.targetWidth = static_cast<int16_t>(visible.right - visible.left + 1);
                    e.height = e.targetHeight = static_cast<int16_t>(visible.bottom - visible.top + 1);
                } else {
                    // A fully transparent frame keeps its source rectangle and only shrinks its
                    // target size.
                    e.targetWidth = e.targetHeight = 1;
                    e.xOffset = e.yOffset = 0;
                }
            }
        }
    }

    const size_t maskBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (int32_t i = 0; i < frameCount; ++i) {
        const uint8_t* previous = (!separate && i > 0) ? masks : nullptr;
        // Without a bitmap a precise mask stays empty, but the box shapes are still drawn.
        BuildMask(previous, masks + maskBytes * static_cast<size_t>(i), i < bitmapCount ? bitmaps[i] : nullptr,
                  maskKind, tolerance);
    }
    maskCount = frameCount;
    separateMasks = separate;
    masksBuilt = true;
}

// Runs on demand from FrameMask and expands each stored bit to a byte.
void CSprite::DecodeMasks() {
    // Stored masks describe the data file's frames: only a sprite that still
    // draws from them decodes them.
    if (masksBuilt || storedMaskCount <= 0 || !packedMasks || !HasForeignEntries()) return;
    masks = AllocMasks(storedMaskCount);
    if (!masks) return;
    separateMasks = storedMaskCount == frameCount;
    // Packed rows are padded to whole bytes, while the output has no padding. A width of 10 takes
    // 2 bytes, and column 9 is bit 6 of the second.
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    const uint8_t* packed = packedMasks;
    uint8_t* out = masks;
    for (int32_t m = 0; m < storedMaskCount; ++m)
        for (int32_t row = 0; row < height; ++row, packed += rowBytes)
            // The first pixel of a row is the top bit of its first byte.
            for (int32_t col = 0; col < width; ++col) *out++ = (packed[col >> 3] >> (7 - (col & 7))) & 1;
    maskCount = storedMaskCount;
    masksBuilt = true;
}

// Width and height must be set before this call, as they size the block and limit each stream.
void CSprite::LoadRLEMasks(const uint8_t* const* streams, const int32_t* byteCounts, int32_t count) {
    FreeMasks();
    if (!precise || count <= 0 || !streams || !byteCounts) return;
    masks = AllocMasks(count);
    if (!masks) return;
    const size_t maskBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (int32_t m = 0; m < count; ++m) {
        uint8_t* out = masks + maskBytes * static_cast<size_t>(m);
        const uint8_t* in = streams[m];
        size_t at = 0;
        for (int32_t i = 0; in && i < byteCounts[m] && at < maskBytes; ++i) {
            // The low seven bits hold the run length minus one and the top bit the value, so 0x83
            // is four solid pixels and 0x00 one clear pixel. Runs may cross row ends, and the last
            // is cut at the mask's end.
            const size_t run = std::min<size_t>((in[i] & 0x7Fu) + 1u, maskBytes - at);
            std::memset(out + at, in[i] >> 7, run);
            at += run;
        }
    }
    maskCount = count;
    masksBuilt = true;
}

// The result points into the sprite's own block, so it is valid only until the masks are freed or
// rebuilt. On false, out is untouched.
bool CSprite::FrameMask(int32_t frame, SpriteFrameMask& out) {
    if (!masksBuilt) DecodeMasks();
    if (!masksBuilt || maskCount <= 0 || !masks) return false;
    const size_t maskBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    out.bits = masks + maskBytes * static_cast<size_t>(SpriteMask_FrameSlot(frame, maskCount));
    out.width = width;
    out.height = height;
    return true;
}
