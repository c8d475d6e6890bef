// The sprite resource: loading from the data file, from image files and from
// pixels, the bounding box, textures and frame entries, and the run-time
// changes (assign, merge, alpha from another sprite).
#include "engine/io/FirstFailure.h"
#include "engine/sprite/Sprite.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/ImageDecoders.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "engine/io/ByteStream.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/VectorSprite.h"

namespace {

// Checked little-endian reads over the loaded data file. The first failure
// is kept as the source's error text.
class RecordReader : public FirstFailure {
public:
    // The reader holds no error state apart from the source's own buffer, so two readers over one
    // source (LoadFromChunk() and LoadSkeletonPayload() each make one) report into the same text.
    explicit RecordReader(SpriteChunkSource& source)
        : FirstFailure(source.error, sizeof source.error), m_source(source) {}

    // True when the bytes [offset, offset + length) lie inside the file. The sum is never formed,
    // because it could wrap for large inputs; the length is compared with what remains after the
    // offset. With a size of 100, offset 90 and length 20 fail since 20 > 10, while offset 100 and
    // length 0 pass.
    bool Check(uint64_t offset, uint64_t length, const char* what) {
        if (offset <= m_source.size && length <= m_source.size - offset) return true;
        return Fail("%s: %llu bytes at offset %llu lie outside the file [0, %llu)", what,
                    static_cast<unsigned long long>(length), static_cast<unsigned long long>(offset),
                    static_cast<unsigned long long>(m_source.size));
    }

    // Bounds check for a table. The count is tested by division before the multiplication, so
    // count * elementSize cannot overflow and pass as a small number. An element size of 0 skips
    // the division and leaves a plain check of the offset. A negative int32_t count cast to
    // uint64_t is huge and is refused here for elements of one byte or more.
    bool CheckArray(uint64_t offset, uint64_t count, uint64_t elementSize, const char* what) {
        if (elementSize != 0 && count > (UINT64_MAX / 2) / elementSize)
            return Fail("%s: count %llu is too large", what, static_cast<unsigned long long>(count));
        return Check(offset, count * elementSize, what);
    }

    // Once a read has failed, each later read returns 0 without touching the image. Callers can
    // therefore read a run of fields and test Failed() once, as long as they do so before acting
    // on the values.
    uint32_t U32(uint64_t offset, const char* what) {
        if (Failed() || !Check(offset, 4, what)) return 0;
        const uint8_t* p = m_source.image + offset;
        // The value is put together byte by byte, so neither the offset's alignment nor the host's
        // byte order matters.
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    int32_t I32(uint64_t offset, const char* what) { return static_cast<int32_t>(U32(offset, what)); }
    float F32(uint64_t offset, const char* what) {
        const uint32_t bits = U32(offset, what);
        float f;
        // The bit pattern is copied instead of cast through a pointer, which would break the
        // aliasing rules.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // A NUL-terminated text at a file offset; offset 0 is no text.
    const char* String(uint64_t offset, const char* what) {
        // A null result means either no text or a failed read; Failed() tells the two apart.
        if (offset == 0 || Failed()) return nullptr;
        if (offset >= m_source.size) {
            Fail("%s: string at offset %llu lies outside the file (size %llu)", what,
                 static_cast<unsigned long long>(offset), static_cast<unsigned long long>(m_source.size));
            return nullptr;
        }
        // The search stops at the end of the file, so a text that lacks its terminator is caught
        // here instead of being read past the image.
        const void* nul = std::memchr(m_source.image + offset, 0, m_source.size - offset);
        if (!nul) {
            Fail("%s: string at offset %llu has no terminator before the end of the file", what,
                 static_cast<unsigned long long>(offset));
            return nullptr;
        }
        // The text is not copied. The pointer stays good for as long as the loaded image does, and
        // must not be freed.
        return reinterpret_cast<const char*>(m_source.image + offset);
    }

    // `count` frame-entry offsets at `at` as pointers into the image (null for
    // offset 0); every entry must lie inside the file.
    TexturePageEntry** Entries(uint64_t at, int32_t count) {
        // A count of 0 gives null without a failure, provided the offset itself lies inside the
        // file. A negative count becomes a failure in CheckArray(). Callers must look at Failed()
        // rather than at the pointer.
        if (!CheckArray(at, static_cast<uint64_t>(count), 4, "sprite frame entries") || count <= 0) return nullptr;
        auto** entries =
            static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*) * static_cast<size_t>(count), true));
        // The whole table was checked above, so these reads stay in bounds; what can still fail is
        // an offset that leads to an entry outside the file.
        for (int32_t f = 0; f < count; ++f) {
            const uint32_t offset = U32(at + 4 * static_cast<uint64_t>(f), "sprite frame entries");
            if (offset != 0 && !Check(offset, sizeof(TexturePageEntry), "sprite frame entry")) {
                // The entries belong to the image, so the pointer table is all there is to give
                // back.
                MM_FREE(entries);
                return nullptr;
            }
            entries[f] = offset != 0 ? reinterpret_cast<TexturePageEntry*>(m_source.image + offset) : nullptr;
        }
        return entries;
    }

private:
    SpriteChunkSource& m_source;
};

// Entries may sit at any byte of the data file: read them by copy.
TexturePageEntry ReadEntry(const TexturePageEntry* entry) {
    TexturePageEntry e;
    std::memcpy(&e, entry, sizeof e);
    return e;
}

// How many frame pixels a page pixel of the entry stands for across (an
// entry stored scaled down draws bigger than its rectangle); 0 for an empty
// rectangle. A frame read back from its page has its size divided by it.
int32_t PageScale(const TexturePageEntry& e) { return e.width > 0 ? e.targetWidth / e.width : 0; }

// Remainder that is never negative, used to wrap frame numbers: FloorMod(-1, 4) takes -1 from the
// % operator and returns 3, and FloorMod(9, 4) returns 1. A count of 0 or less gives 0, so callers
// that go on to index must test their count first.
int32_t FloorMod(int32_t value, int32_t count) {
    if (count <= 0) return 0;
    const int32_t r = static_cast<int32_t>(static_cast<int64_t>(value) % count);
    return r < 0 ? r + count : r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

CSprite::CSprite() {
    // Destroy() assigns none of these fields itself, so they get their starting values here. For
    // the same reason the loaders that replace the frames clear storedMaskCount and packedMasks on
    // their own after calling it.
    playbackSpeed = 30.0f;
    playbackSpeedType = kSpritePlaybackPerSecond;
    separateMasks = true;
    storedMaskCount = 0;
    packedMasks = nullptr;
    rotatedRect = false;
    vectorBoundsGiven = false;
    Destroy();
}

CSprite::~CSprite() { Destroy(); }

// Gives back what the sprite holds and returns it to an empty 1 x 1 bitmap sprite without frames.
// It serves both as the destructor's work and as the first step of a load, so each pointer is
// nulled and each count zeroed for the next use. The name goes too; a caller that wants it must
// save it first, as CreateFromBitmap() does.
void CSprite::Destroy() {
    FreeVectorData();
    FreeMasks();
    FreeBitmaps();
    FreeTextures();
    // FreeTextures() releases the textures but keeps the table of their numbers for reuse, so the
    // table is freed separately, after it.
    if (textures) MM_FREE(textures);
    textures = nullptr;
    textureCount = 0;
    FreeFrameEntries();
    kind = kSpriteKindBitmap;
    frameCount = 0;
    width = height = 1;
    xOrigin = yOrigin = 0;
    bbox = InstanceBBox{};
    bboxMode = kBBoxModeAutomatic;
    cullRadius = 0;
    precise = true;
    transparent = true;
    smooth = false;
    preload = true;
    name = nullptr;
    index = 0;
    delete skeleton;
    skeleton = nullptr;
}

void CSprite::FreeBitmaps() {
    // Slots may be null, since Assign() can append a failed copy; delete accepts that.
    for (int32_t i = 0; i < bitmapCount; ++i) delete bitmaps[i];
    if (bitmaps) MM_FREE(bitmaps);
    bitmaps = nullptr;
    bitmapCount = 0;
}

// The pointer table belongs to the sprite in either case. The entries behind it are freed only
// through ownedEntries, which stays null when they lie in the data file or are shared with another
// sprite.
void CSprite::FreeFrameEntries() {
    if (ownedEntries) {
        // Texture values handed out for these entries must stop naming them.
        TextureValue_Forget(ownedEntries, ownedEntryCount);
        // This must follow the call above, which is given the block's address and its count while
        // both still describe it.
        MM_FREE(ownedEntries);
    }
    ownedEntries = nullptr;
    if (frameEntries) MM_FREE(frameEntries);
    frameEntries = nullptr;
    frameEntryCount = 0;
    ownedEntryCount = 0;
    ownsEntries = false;
}

// Takes ownership of the bitmap in either outcome: a table that cannot grow deletes it. Callers
// must not touch the bitmap after a false result. On failure the old table stays in place, because
// the result is stored only once it is known to be good.
bool CSprite::AddBitmap(CBitmap32* bitmap) {
    auto** grown = static_cast<CBitmap32**>(
        MM_REALLOC(bitmaps, sizeof(CBitmap32*) * (static_cast<size_t>(bitmapCount) + 1)));
    if (!grown) {
        delete bitmap;
        return false;
    }
    bitmaps = grown;
    bitmaps[bitmapCount++] = bitmap;
    return true;
}

// ---------------------------------------------------------------------------
// The data file

int32_t CSprite::CullRadius(int32_t w, int32_t h, int32_t xo, int32_t yo) {
    // The radius is the distance from the origin to the farthest corner of the image, rounded up,
    // so a circle of that size covers the sprite at any rotation. For 64 x 32 with the origin at
    // 32, 16, each corner is sqrt(1280) = 35.8 away and the result is 36. Doubles keep the squares
    // from overflowing.
    const double x0 = xo, y0 = yo, x1 = static_cast<double>(w) - xo, y1 = static_cast<double>(h) - yo;
    const double d[4] = {std::ceil(std::sqrt(x0 * x0 + y0 * y0)), std::ceil(std::sqrt(x1 * x1 + y0 * y0)),
                         std::ceil(std::sqrt(x0 * x0 + y1 * y1)), std::ceil(std::sqrt(x1 * x1 + y1 * y1))};
    const double most = std::max(std::max(d[0], d[1]), std::max(d[2], d[3]));
    // Extreme sizes or origins are clamped, since converting a double beyond the int32_t range is
    // undefined.
    return most >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(most);
}

// Fills the sprite from the record at the given offset. The fixed fields are read first and tested
// for failure together; then the kind decides how the payload is read. The name, the frame entries
// and the packed masks remain pointers into source.image, so the image must outlive the sprite. A
// false result can leave the sprite partly filled, with the reason in source.error.
bool CSprite::LoadFromChunk(SpriteChunkSource& source, uint64_t record) {
    Destroy();
    // A new record's stored masks replace whatever this sprite held.
    storedMaskCount = 0;
    packedMasks = nullptr;
    RecordReader r(source);
    name = r.String(r.U32(record, "sprite record"), "sprite name");
    width = r.I32(record + 4, "sprite record");
    height = r.I32(record + 8, "sprite record");
    // The file's order is left, right, bottom, top, which differs from the left, top, right,
    // bottom order in which InstanceBBox is built elsewhere here.
    bbox.left = r.I32(record + 12, "sprite record");
    bbox.right = r.I32(record + 16, "sprite record");
    bbox.bottom = r.I32(record + 20, "sprite record");
    bbox.top = r.I32(record + 24, "sprite record");
    transparent = r.U32(record + 28, "sprite record") != 0;
    smooth = r.U32(record + 32, "sprite record") != 0;
    preload = r.U32(record + 36, "sprite record") != 0;
    bboxMode = r.I32(record + 40, "sprite record");
    // One field carries two flags: 1 sets precise, 2 sets rotatedRect, and other values clear
    // both.
    const int32_t shape = r.I32(record + 44, "sprite record");
    precise = shape == 1;
    rotatedRect = shape == 2;
    xOrigin = r.I32(record + 48, "sprite record");
    yOrigin = r.I32(record + 52, "sprite record");
    int32_t frames = r.I32(record + 56, "sprite record");
    if (r.Failed()) return false;
    // The name may be null, which must not reach a %s in the messages below.
    const char* label = name ? name : "";

    uint64_t payload = record + 60;
    kind = kSpriteKindBitmap;
    // A count of -1 marks the extended record, which carries a kind. Its payload starts at record
    // + 68, or at record + 76 in a version 2 file, where the playback speed and its type take the
    // 8 bytes between. A plain record goes on at record + 60.
    if (frames == -1) {
        kind = r.I32(record + 64, "sprite kind");
        payload = record + 68;
        if (source.version2) {
            playbackSpeed = r.F32(record + 68, "sprite record");
            playbackSpeedType = r.I32(record + 72, "sprite record");
            payload = record + 76;
        }
        // The marker is not a count. Zero lets the bitmap branch of a version 2 file pick up the
        // real count from the payload.
        frames = 0;
        if (r.Failed()) return false;
    }

    if (kind == kSpriteKindVector) {
        // The frame entries of a vector sprite; its shapes are read by the vector loader.
        const int32_t version = r.I32(payload, "sprite vector version");
        if (r.Failed()) return false;
        // Versions above 7 put a frame count and that many 4-byte entry offsets before the shapes.
        // The shapes then start at payload + 8 + 4 * count, which is payload + 20 for three
        // frames; in older versions they start at payload + 4.
        if (version > 7) {
            const int32_t count = r.I32(payload + 4, "sprite vector frame count");
            if (r.Failed()) return false;
            if (count < 0) return r.Fail("sprite %s: vector frame count %d is negative", label, count);
            frameEntries = r.Entries(payload + 8, count);
            if (r.Failed()) return false;
            frameEntryCount = count;
        }
        vectorBoundsGiven = true;
        kind = kSpriteKindVector;
        const uint64_t data = payload + (version > 7 ? 8 + 4 * static_cast<uint64_t>(frameEntryCount) : 4);
        // This check comes before the subtraction below, which would wrap to a huge length if the
        // data started past the end.
        if (data > source.size) return r.Fail("sprite %s: vector data lies outside the file", label);
        char error[160];
        if (!LoadVectorData(source.image + data, source.size - data, xOrigin, yOrigin, error, sizeof error))
            return r.Fail("sprite %s: %s", label, error);
        return true;
    }
    if (kind == kSpriteKindSkeleton) {
        // A skeleton has no frame table, so the count is a constant. It is set before the payload
        // is read and stays even when the skeleton data turns out incomplete.
        frameCount = kSpriteSkeletonFrames;
        return LoadSkeletonPayload(source, payload);
    }
    // A record of another kind still loads, as a sprite without frames, so it does not fail the
    // data file.
    if (kind != kSpriteKindBitmap) {
        frameCount = 0;
        return true;
    }

    if (source.version2 && frames == 0) {
        frames = r.I32(payload, "sprite frame count");
        payload += 4;
        if (r.Failed()) return false;
    }
    // Refused here so that the message names the sprite; Entries() would also fail, but with a
    // general text.
    if (frames < 0) return r.Fail("sprite %s: frame count %d is negative", label, frames);
    frameEntries = r.Entries(payload, frames);
    if (r.Failed()) return false;
    frameEntryCount = frames;
    frameCount = frames;
    // The mask count follows directly after the entry offsets: with three frames it sits 12 bytes
    // past the start of the table.
    payload += 4 * static_cast<uint64_t>(static_cast<uint32_t>(frames));

    const int32_t stored = r.I32(payload, "sprite mask count");
    if (r.Failed()) return false;
    if (stored < 0) return r.Fail("sprite %s: mask count %d is negative", label, stored);
    if (stored > 0) {
        if (width < 0 || height < 0) return r.Fail("sprite %s: size %d x %d is negative", label, width, height);
        // Masks hold one bit per pixel, and each row is padded to a whole byte. A 10 x 4 sprite
        // needs 2 bytes a row, so 8 bytes a mask, and three masks take 24 bytes.
        const uint64_t maskBytes = static_cast<uint64_t>(height) * ((static_cast<uint64_t>(width) + 7) / 8);
        if (!r.CheckArray(payload + 4, static_cast<uint64_t>(stored), maskBytes, "sprite masks")) return false;
        // The mask fields are set only after the whole block was found to lie inside the file, so
        // code that reads the masks can rely on their extent.
        storedMaskCount = stored;
        packedMasks = source.image + payload + 4;
        // One mask per frame means each frame has its own; any other number means they are not
        // matched to the frames one by one.
        separateMasks = stored == frameCount;
    }
    cullRadius = CullRadius(width, height, xOrigin, yOrigin);
    return true;
}

// The skeleton payload (version, JSON length, atlas length, then one
// texture's size and dimensions (versions 0 and 1) or a texture count
// (version 2); the texts; the textures). Lengths that leave the file fail the
// load; data that does not read as a skeleton prints the banner and leaves
// the sprite without skeleton data.
bool CSprite::LoadSkeletonPayload(SpriteChunkSource& source, uint64_t payload) {
    RecordReader r(source);
    const char* label = name ? name : "";
    const int32_t version = r.I32(payload, "sprite skeleton version");
    const uint32_t jsonLength = r.U32(payload + 4, "sprite skeleton record");
    const uint32_t atlasLength = r.U32(payload + 8, "sprite skeleton record");
    if (r.Failed()) return false;
    // This local list hides the member of the same name. It lives just for this call, and the data
    // pointers in it lead into the image.
    std::vector<SkeletonEmbeddedTexture> textures;
    uint64_t at = 0;
    if (version == 0 || version == 1) {
        SkeletonEmbeddedTexture t;
        t.byteSize = r.U32(payload + 12, "sprite skeleton record");
        t.width = r.I32(payload + 16, "sprite skeleton record");
        t.height = r.I32(payload + 20, "sprite skeleton record");
        at = payload + 24;
        // The lengths are added as 64-bit values, since two 32-bit lengths could wrap to a small
        // sum. The texts are checked before the texture because the texture's offset is derived
        // from their lengths.
        if (!r.Check(at, uint64_t(jsonLength) + atlasLength, "sprite skeleton texts") ||
            !r.Check(at + jsonLength + atlasLength, t.byteSize, "sprite skeleton texture"))
            return false;
        t.data = source.image + at + jsonLength + atlasLength;
        textures.push_back(t);
    } else if (version == 2) {
        const int32_t count = r.I32(payload + 12, "sprite skeleton record");
        if (r.Failed()) return false;
        if (count < 0) return r.Fail("sprite %s: skeleton texture count %d is negative", label, count);
        at = payload + 16;
        if (!r.Check(at, uint64_t(jsonLength) + atlasLength, "sprite skeleton texts")) return false;
        // The textures follow one another, each a 12-byte header (width, height, byte size) and
        // then its bytes, so the position of one is known only from the size of the one before. In
        // versions 0 and 1 the size comes ahead of the dimensions instead.
        uint64_t next = at + jsonLength + atlasLength;
        // Nothing is reserved from the count. A count larger than the data ends at the first
        // header or texture that leaves the file.
        for (int32_t i = 0; i < count; ++i) {
            SkeletonEmbeddedTexture t;
            t.width = r.I32(next, "sprite skeleton texture");
            t.height = r.I32(next + 4, "sprite skeleton texture");
            t.byteSize = r.U32(next + 8, "sprite skeleton texture");
            if (r.Failed() || !r.Check(next + 12, t.byteSize, "sprite skeleton texture")) return false;
            t.data = source.image + next + 12;
            textures.push_back(t);
            next += 12 + uint64_t(t.byteSize);
        }
    }
    auto* loaded = new CSkeletonSprite(this);
    // The version test comes first and short-circuits, so an unknown version, for which no text
    // position was worked out, never reaches the loader.
    const bool complete = version >= 0 && version <= 2 &&
                          loaded->LoadFromChunk(source.image + at, jsonLength, source.image + at + jsonLength,
                                                atlasLength, textures.data(), int32_t(textures.size()));
    if (!complete) {
        delete loaded;
        Skeleton_ReportIncomplete(label);
        // Reported as success on purpose of the contract above: the skeleton pointer stays null
        // while kind still says skeleton, so users of the sprite must test the pointer.
        return true;
    }
    skeleton = loaded;
    return true;
}

// ---------------------------------------------------------------------------
// Images

namespace {

// Frees a frame table together with its bitmaps. A table that was filled only in part is fine as
// long as the remaining slots are null.
void FreeFrames(CBitmap32** frames, int32_t count) {
    if (!frames) return;
    for (int32_t i = 0; i < count; ++i) delete frames[i];
    MM_FREE(frames);
}

// A picture of n frames side by side in an image of width w: each frame's
// width, 0 when frames narrower than a pixel would hold nothing (a script's
// count in the millions would otherwise size the frame tables before any
// check).
int32_t FrameWidth(int32_t w, int32_t frames) {
    // A count below 1 is taken as one frame, as CutFrames() and NeedFor() also do; the three must
    // agree.
    const int32_t n = frames < 1 ? 1 : frames;
    // The division drops a remainder: a width of 100 with 3 frames gives 33, and the last pixel
    // column belongs to no frame. A width of 2 with 3 frames gives 0.
    return n > w ? 0 : w / n;
}

// The whole image (a loaded bitmap the picture takes) cut into the
// picture's frames, side by side; a picture of one frame keeps the whole
// bitmap as it. Memory that runs out leaves the picture undecoded.
void CutFrames(SpritePicture& picture, CBitmap32* whole, int32_t frames) {
    // Both callers have already made sure that FrameWidth() is not 0 for this image, so each cut
    // is at least one pixel wide.
    const int32_t n = frames < 1 ? 1 : frames;
    const int32_t h = whole->GetHeight();
    const int32_t frameWidth = FrameWidth(whole->GetWidth(), frames);
    // The slots must start as null, because a failed cut hands all n of them to FreeFrames().
    auto** cut = static_cast<CBitmap32**>(MM_TRY_ALLOC(sizeof(CBitmap32*) * static_cast<size_t>(n), true));
    bool allCut = cut != nullptr;
    if (allCut && n == 1) {
        cut[0] = whole;
        // The bitmap now belongs to the table. Clearing the pointer skips the cutting loop and
        // turns the delete after it into a no-op.
        whole = nullptr;
    }
    for (int32_t i = 0; allCut && whole && i < n; ++i) {
        // The product is formed in 64 bits before it is narrowed. With frames 33 wide, frame 2
        // starts at column 66.
        cut[i] = CBitmap32::LoadRect(whole, static_cast<int32_t>(static_cast<int64_t>(i) * frameWidth), 0,
                                     frameWidth, h);
        allCut = cut[i] != nullptr;
    }
    delete whole;
    if (!allCut) {
        FreeFrames(cut, n);
        picture.decode.image.error = ImageDecodeError::kOutOfMemory;
        picture.state = SpritePicture::State::kNotDecoded;
        return;
    }
    picture.frames = cut;
    picture.frameCount = n;
    picture.frameWidth = frameWidth;
    picture.height = h;
    picture.state = SpritePicture::State::kReady;
}

// The bitmap of an image's words: a kept alpha is the image's own, so there
// is no background to remove.
CBitmap32* WholeBitmap(uint32_t* adopted, const uint32_t* copied, int32_t w, int32_t h, bool removeBackground,
                       bool smoothEdges, bool keepAlpha) {
    // The choice between the two sources follows ownership: an adopted block passes to the bitmap
    // when one is returned, while for a null result SpritePicture_Prepare() still frees the block
    // itself. Copied words stay with the caller in both cases.
    const bool remove = keepAlpha ? false : removeBackground;
    const bool smooth = keepAlpha ? false : smoothEdges;
    return adopted ? CBitmap32::Adopt(adopted, w, h, keepAlpha, remove, smooth)
                   : CBitmap32::LoadWords(copied, w, h, keepAlpha, remove, smooth);
}

}  // namespace

SpritePicture::~SpritePicture() { FreeFrames(frames, frameCount); }

// Estimates the peak memory of loading a w x h image. It compares two moments: decoding plus
// cutting the frames, and holding the frames while textures, entries and masks are made. The
// larger is returned. The decoder's own bytes count only toward the first.
int64_t SpritePicture::NeedFor(int32_t w, int32_t h, int64_t decoderBytes) const {
    const int64_t decoded = int64_t{w} * h * 4 + decoderBytes;
    const int32_t frameWidth = FrameWidth(w, framesAsked);
    if (frameWidth == 0) return decoded;  // no frames: the sprite is emptied
    const int64_t n = framesAsked < 1 ? 1 : framesAsked;
    // For a 100 x 50 image in 4 frames, each frame is 25 wide and takes 25 * 50 * 4 = 5000 bytes,
    // so the four need 20000 bytes and four bitmap objects.
    const int64_t frameBytes = n * (int64_t{frameWidth} * h * 4 + int64_t{sizeof(CBitmap32)});
    // One frame is the decoded block itself; more are cut beside it.
    const int64_t cut = n == 1 ? 0 : frameBytes;
    const int64_t kept = n == 1 ? int64_t{w} * h * 4 : frameBytes;
    const int64_t side = std::min<int64_t>(limits.maxHeight, kReadPngMaxSide);
    const int64_t perFrame = ImageLoad_TextureBytes(frameWidth, h, side) + int64_t{sizeof(TexturePageEntry)} +
                             int64_t{sizeof(TexturePageEntry*)} + int64_t{sizeof(int32_t)} +
                             int64_t{sizeof(CBitmap32*)};
    // The masks built at run time are counted at a byte per pixel, unlike the packed ones in the
    // data file: the 4 frames of 25 x 50 come to 5001 bytes with the extra one.
    const int64_t maskBytes = withMasks ? n * frameWidth * h + 1 : 0;
    // Here n is 64 bits wide, so the products above do not overflow as 32-bit values would.
    return std::max(decoded + cut, kept + n * perFrame + maskBytes);
}

void SpritePicture_Prepare(SpritePicture& picture, const uint8_t* bytes, int32_t count, ImageLoadChain chain,
                           int32_t frames, bool precise, bool removeBackground, bool smooth, bool keepAlpha) {
    // NeedFor() works from these two fields, so they must be set before the decode takes its
    // limits from the picture.
    picture.framesAsked = frames;
    picture.withMasks = precise && removeBackground;
    picture.decode = ImageLoad_Decode(bytes, count, chain, picture.DecodeLimits());
    DecodedImage& image = picture.decode.image;
    if (!image.pixels) {
        // Each way out that does not leave the picture kReady gives its share back; a ready
        // picture keeps it along with its frames.
        picture.share.Release();
        return;
    }
    uint32_t* words = reinterpret_cast<uint32_t*>(image.pixels);
    CBitmap32* whole = nullptr;
    if (FrameWidth(image.width, frames) == 0) {
        // An image that decoded but is too narrow for the frames asked is a different outcome from
        // one that did not decode: LoadPicture() empties the sprite for this one and leaves it
        // untouched for the other.
        picture.state = SpritePicture::State::kNoFrames;
    } else {
        whole = WholeBitmap(words, nullptr, image.width, image.height, removeBackground, smooth, keepAlpha);
        if (!whole) image.error = ImageDecodeError::kOutOfMemory;
    }
    // No bitmap took the pixels, so they are still the picture's to free, whether there were no
    // frames or no memory.
    if (!whole) {
        MM_FREE(image.pixels);
        image.pixels = nullptr;
        picture.share.Release();
        return;
    }
    // Without this the block would have two owners. The line must come before CutFrames(), which
    // may delete the bitmap.
    image.pixels = nullptr;  // the bitmap's now
    CutFrames(picture, whole, frames);
    if (picture.state != SpritePicture::State::kReady) picture.share.Release();
}

// Moves the picture's frames into the sprite without copying them. A picture that is not ready
// leaves the sprite empty at 1 x 1 with no frames. Textures, entries, bounding box and masks are
// not made here; LoadPicture() does that next.
void CSprite::LoadStrip(SpritePicture& picture, bool removeBackground, bool smoothEdges) {
    Destroy();
    // The frames are this sprite's own now: stored masks of an earlier record no longer fit.
    storedMaskCount = 0;
    packedMasks = nullptr;
    transparent = removeBackground;
    smooth = smoothEdges;
    if (picture.state != SpritePicture::State::kReady) {
        Console_Debug()->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    width = picture.frameWidth;
    height = picture.height;
    bitmaps = picture.frames;
    bitmapCount = frameCount = picture.frameCount;
    // The sprite owns the table now, so the picture's destructor must find nothing to free.
    picture.frames = nullptr;
    picture.frameCount = 0;
}

// Rebuilds what is derived from the bitmaps, and is run after the frames have changed. The
// textures come first because each frame entry stores its texture's number; the bounding box may
// in turn read the frames back through the entries.
void CSprite::StandardSequence() {
    InitTexture();
    CreateFrameEntries();
    ComputeBoundingBox();
    ComputeMasks();
}

// The blocks a picture's fill takes, made before the sprite lets go of its
// own, each in the form that may fail: memory that runs out leaves the
// sprite as it was. What the sprite did not take goes with it.
struct SpriteFill {
    // Counts the textures made so far, not the frames wanted. Only the first `count` slots of the
    // texture table hold a number.
    int32_t count = 0;
    int32_t* textures = nullptr;  // one a frame
    TexturePageEntry* owned = nullptr;
    TexturePageEntry** entries = nullptr;
    uint8_t* masks = nullptr;

    SpriteFill() = default;
    SpriteFill(const SpriteFill&) = delete;
    SpriteFill& operator=(const SpriteFill&) = delete;
    // Whatever InstallFill() took has been set to null, so this frees just the remainder:
    // everything after a failed Make(), or a mask block the sprite did not want.
    ~SpriteFill() {
        if (textures) {
            for (int32_t i = 0; i < count; ++i)
                if (textures[i] >= 0) Texture_Free(textures[i]);
            MM_FREE(textures);
        }
        if (owned) MM_FREE(owned);
        if (entries) MM_FREE(entries);
        if (masks) MM_FREE(masks);
    }

    bool Make(const SpritePicture& picture, bool withMasks) {
        const int32_t n = picture.frameCount;
        textures = static_cast<int32_t*>(MM_TRY_ALLOC(sizeof(int32_t) * static_cast<size_t>(n), false));
        owned = static_cast<TexturePageEntry*>(MM_TRY_ALLOC(sizeof(TexturePageEntry) * static_cast<size_t>(n), true));
        entries = static_cast<TexturePageEntry**>(MM_TRY_ALLOC(sizeof(TexturePageEntry*) * static_cast<size_t>(n), true));
        if (!textures || !owned || !entries) return false;
        // The member itself is the loop counter and moves on only after a texture was made. If the
        // third of five fails, count is 2 and the destructor frees exactly those two.
        for (; count < n; ++count) {
            textures[count] = Texture_TryCreateFromBitmap(picture.frames[count]);
            if (textures[count] < 0) return false;
        }
        if (!withMasks) return true;
        masks = CSprite::AllocMaskBlock(n, picture.frameWidth, picture.height, true);
        return masks != nullptr;
    }
};

// Hands the prepared blocks to the sprite. LoadStrip() must have run before, since
// SetOwnedEntries() reads the sprite's bitmaps and their count. Each pointer is cleared in the
// fill as it is taken, so that its destructor does not free it again.
void CSprite::InstallFill(SpriteFill& fill) {
    FreeTextures();
    if (textures) MM_FREE(textures);
    textures = fill.textures;
    textureCount = fill.count;
    fill.textures = nullptr;
    // Neither the preload flag nor the number is tested here: LoadPicture() sets preload before
    // the call, and Make() succeeds only when every texture has a number of 0 or more.
    for (int32_t i = 0; i < textureCount; ++i) Texture_Preload(textures[i]);
    FreeFrameEntries();
    // This reads the texture numbers for the entries, so the new texture table must already be in
    // place.
    SetOwnedEntries(fill.owned, fill.entries);
    fill.owned = nullptr;
    fill.entries = nullptr;
    ComputeBoundingBox();
    FreeMasks();
    // Masks that are not wanted stay in the fill and are freed with it.
    if (WantsMasks() && fill.masks) {
        masks = fill.masks;
        fill.masks = nullptr;
        BuildFrameMasks(masks);
    }
}

bool CSprite::LoadPicture(SpritePicture& picture, bool isPrecise, bool removeBackground, bool smoothEdges,
                          int32_t xo, int32_t yo) {
    // An undecoded picture returns before anything of the sprite is changed, so the old image
    // survives a bad file.
    if (picture.state == SpritePicture::State::kNotDecoded) return false;
    SpriteFill fill;
    // All memory is claimed while the sprite still holds its old frames. After this point the old
    // frames are gone, so a failure has to be found here.
    if (picture.state == SpritePicture::State::kReady && !fill.Make(picture, isPrecise && removeBackground)) {
        picture.decode.image.error = ImageDecodeError::kOutOfMemory;
        // The decoded image's size is filled in from the frames for the caller's report. It covers
        // the columns that were cut: 3 frames of 33 give 99.
        picture.decode.image.width = picture.frameWidth * picture.frameCount;
        picture.decode.image.height = picture.height;
        picture.state = SpritePicture::State::kNotDecoded;
        return false;
    }
    LoadStrip(picture, removeBackground, smoothEdges);
    // These are set after LoadStrip(), whose Destroy() would reset them, and before the bounding
    // box and masks are computed.
    precise = isPrecise;
    xOrigin = xo;
    yOrigin = yo;
    bboxMode = kBBoxModeAutomatic;
    preload = true;
    if (frameCount > 0)
        InstallFill(fill);
    else
        StandardSequence();
    // False covers both a sprite left as it was and one that was emptied; picture.state tells
    // which, as LoadBytes() uses it.
    return frameCount > 0;
}

bool CSprite::LoadFromPixels(const uint32_t* pixels, int32_t w, int32_t h, int32_t frames, bool isPrecise,
                             bool removeBackground, bool smoothEdges, int32_t xo, int32_t yo, bool keepAlpha) {
    SpritePicture picture;
    // Pixels given are an image: memory that ran out empties the sprite as frames that do not fit do.
    picture.state = SpritePicture::State::kNoFrames;
    // A null pointer, an empty size or frames that are too narrow skip the decode entirely, and
    // the sprite is emptied through the kNoFrames state.
    if (pixels && w >= 1 && h >= 1 && FrameWidth(w, frames) > 0) {
        CBitmap32* whole = WholeBitmap(nullptr, pixels, w, h, removeBackground, smoothEdges, keepAlpha);
        if (whole) CutFrames(picture, whole, frames);
        // CutFrames() reports a lack of memory as kNotDecoded, for which LoadPicture() would keep
        // the old sprite. The state is turned back so that the sprite is emptied instead.
        if (picture.state == SpritePicture::State::kNotDecoded) picture.state = SpritePicture::State::kNoFrames;
    }
    return LoadPicture(picture, isPrecise, removeBackground, smoothEdges, xo, yo);
}

namespace {

// Decodes the bytes by the chain within the bound of loaded pictures and
// loads them into the sprite; false, with the decode's lines on the debug
// console, when they do not decode.
bool LoadBytes(CSprite& sprite, ImageLoadChain chain, const uint8_t* bytes, int32_t count, int32_t frames,
               bool isPrecise, bool removeBackground, bool smoothEdges, int32_t xo, int32_t yo, bool keepAlpha) {
    SpritePicture picture;
    // The limits must be in place before SpritePicture_Prepare(), which bounds the decode by them.
    picture.limits = ImageLoad_Limits(frames);
    SpritePicture_Prepare(picture, bytes, count, chain, frames, isPrecise, removeBackground, smoothEdges, keepAlpha);
    const bool loaded = sprite.LoadPicture(picture, isPrecise, removeBackground, smoothEdges, xo, yo);
    // Tested after the load, because LoadPicture() can still turn a ready picture into kNotDecoded
    // when memory runs out. A picture without frames returns false without this report.
    if (picture.state == SpritePicture::State::kNotDecoded) ImageLoad_Report(picture.decode, picture.limits);
    return loaded;
}

}  // namespace

bool CSprite::LoadJPEG(const uint8_t* bytes, int32_t count, int32_t frames, bool isPrecise, bool removeBackground,
                       bool smoothEdges, int32_t xo, int32_t yo, bool keepAlpha) {
    return LoadBytes(*this, ImageLoadChain::kJpeg, bytes, count, frames, isPrecise, removeBackground, smoothEdges,
                     xo, yo, keepAlpha);
}

bool CSprite::LoadGIF(const uint8_t* bytes, int32_t count, int32_t frames, bool isPrecise, bool removeBackground,
                      bool smoothEdges, int32_t xo, int32_t yo, bool keepAlpha) {
    return LoadBytes(*this, ImageLoadChain::kGif, bytes, count, frames, isPrecise, removeBackground, smoothEdges,
                     xo, yo, keepAlpha);
}

bool CSprite::LoadPNG(const uint8_t* bytes, int32_t count, int32_t frames, bool isPrecise, bool removeBackground,
                      bool smoothEdges, int32_t xo, int32_t yo, bool keepAlpha) {
    return LoadBytes(*this, ImageLoadChain::kPng, bytes, count, frames, isPrecise, removeBackground, smoothEdges,
                     xo, yo, keepAlpha);
}

bool CSprite::LoadFromFile(const SpriteFileArgs& args) {
    if (!args.path) return false;
    // A ".json" path names a skeleton; one that does not load goes on as an image (and so fails).
    const size_t pathLength = std::strlen(args.path);
    // The length test keeps the pointer from falling before the start of a short path. The
    // comparison ignores case, so ".JSON" counts as well.
    if (pathLength >= 5 && strcasecmp(args.path + pathLength - 5, ".json") == 0) {
        auto* loaded = new CSkeletonSprite(this);
        if (loaded->LoadFromFile(args.path) && loaded->IsComplete()) {
            delete skeleton;
            skeleton = loaded;
            kind = kSpriteKindSkeleton;
            frameCount = kSpriteSkeletonFrames;
            return true;
        }
        delete loaded;
    }
    ByteStream file;
    if (!ImageLoad_ReadFile(file, args.path)) return false;
    const uint8_t* bytes = file.GetBuffer();
    const int64_t size = file.GetSize();
    // The decoders take an int32_t count, so a larger file is refused before the size is narrowed.
    if (!bytes || size <= 0 || size > INT32_MAX) return false;
    // JPEG and GIF by their signatures, then PNG for what they did not decode.
    return LoadBytes(*this, ImageLoadChain::kFile, bytes, static_cast<int32_t>(size), args.frames, args.precise,
                     args.removeBackground, args.smooth, args.xOrigin, args.yOrigin, args.keepAlpha);
}

CBitmap32* CSprite::ConvertFrame(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha) {
    return keepAlpha ? CBitmap32::FromBitmapInterface(bitmap, removeBackground, smoothEdges)
                     : CBitmap32::FromTBitmap(bitmap, removeBackground, smoothEdges);
}

void CSprite::CreateFromBitmap(TBitmap* bitmap, bool isPrecise, bool removeBackground, bool smoothEdges,
                               bool preloadTextures, int32_t xo, int32_t yo, bool keepAlpha) {
    // Destroy() clears the name, so it is carried across. Only the pointer is kept; no text is
    // copied.
    const char* keptName = name;
    Destroy();
    name = keptName;
    storedMaskCount = 0;
    packedMasks = nullptr;
    precise = isPrecise;
    transparent = removeBackground;
    smooth = smoothEdges;
    preload = preloadTextures;
    xOrigin = xo;
    yOrigin = yo;
    bboxMode = kBBoxModeAutomatic;
    if (bitmap) {
        width = bitmap->GetWidth();
        height = bitmap->GetHeight();
        CBitmap32* frame = ConvertFrame(bitmap, removeBackground, smoothEdges, keepAlpha);
        // AddBitmap() has deleted the frame when it returns false, so nothing is left to free and
        // the sprite simply has no frames.
        if (frame && AddBitmap(frame)) frameCount = 1;
    }
    StandardSequence();
}

void CSprite::AddFrameFromBitmap(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha) {
    // A sprite whose frames exist only on texture pages cannot grow: the new bitmap would land at
    // index 0, under a frame that is already there.
    if (!bitmap || (frameCount > 0 && bitmapCount == 0)) return;
    if (frameCount == 0) {
        width = bitmap->GetWidth();
        height = bitmap->GetHeight();
    }
    CBitmap32* frame = ConvertFrame(bitmap, removeBackground, smoothEdges, keepAlpha);
    if (!frame) return;
    // The first frame fixed the sprite's size; later frames are resized to it, so all frames share
    // one width and height.
    frame->Resize(width, height);
    if (!AddBitmap(frame)) return;
    ++frameCount;
    // The textures of all frames are made anew for each frame added. Building a sprite of 4 frames
    // this way makes up to 1 + 2 + 3 + 4 = 10 textures.
    StandardSequence();
}

// ---------------------------------------------------------------------------
// Run-time changes

void CSprite::Assign(const CSprite& source) {
    // Assigning a sprite to itself has to stop here, since Destroy() would wipe the source before
    // it is read. The name and index are not copied and stay at the values Destroy() gives them.
    if (source.kind != kSpriteKindBitmap || &source == this) return;
    Destroy();
    width = source.width;
    height = source.height;
    bbox = source.bbox;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    bboxMode = source.bboxMode;
    precise = source.precise;
    xOrigin = source.xOrigin;
    yOrigin = source.yOrigin;
    frameCount = source.frameCount;
    cullRadius = source.cullRadius;
    // The stored masks go with the frames they describe.
    storedMaskCount = 0;
    packedMasks = nullptr;
    // Only the pointer table is copied, so both sprites point at the same entries. ownsEntries
    // stays false after Destroy(), and FreeFrameEntries() will free this table but not the entries
    // behind it.
    if (source.HasForeignEntries()) {
        // Draws from the source's texture pages: the entries (in the data file) are shared.
        frameEntries = static_cast<TexturePageEntry**>(
            MM_ALLOC(sizeof(TexturePageEntry*) * static_cast<size_t>(source.frameEntryCount) + 1, true));
        if (frameEntries) {
            std::memcpy(frameEntries, source.frameEntries,
                        sizeof(TexturePageEntry*) * static_cast<size_t>(source.frameEntryCount));
            frameEntryCount = source.frameEntryCount;
        }
        storedMaskCount = source.storedMaskCount;
        packedMasks = source.packedMasks;
        separateMasks = source.separateMasks;
    }
    // A copy that comes back null is appended as well, which keeps bitmap i in line with frame i.
    for (int32_t i = 0; i < source.bitmapCount; ++i) AddBitmap(CBitmap32::Copy(source.bitmaps[i]));
    InitTexture();
    // Shared entries already name their textures. In the other cases new entries are made, after
    // InitTexture() because they store its texture numbers.
    if (!source.frameEntries || source.ownsEntries) CreateFrameEntries();
    ComputeMasks();
}

// Makes this sprite a copy with pixels of its own, so that it can be merged or given an alpha. The
// source may change too: frames that exist only on texture pages are read back into its bitmaps
// first.
void CSprite::DuplicateFrom(CSprite& source) {
    if (source.kind != kSpriteKindBitmap || &source == this) return;
    // A read-back that stops midway leaves some bitmaps behind. They are dropped so that the
    // source does not keep fewer bitmaps than frames.
    if (source.bitmapCount == 0 && source.frameCount > 0 && !source.RestoreBitmapsFromTextures()) source.FreeBitmaps();
    Assign(source);
    // If some frame has no bitmap, the copy keeps the shared entries and so still draws.
    if (!HasForeignEntries() || bitmapCount != frameCount) return;
    // Every frame has its bitmap: drop the shared page entries and their stored masks.
    // The bitmaps were read back at the pages' scale, so each new entry takes
    // its old one's scale again and the copy draws at the sprite's size.
    std::vector<int32_t> scales(static_cast<size_t>(frameEntryCount), 1);
    // The scales must be gathered before FreeFrameEntries() discards the table they are read
    // through.
    for (int32_t f = 0; f < frameEntryCount; ++f)
        if (frameEntries[f]) scales[static_cast<size_t>(f)] = std::max(PageScale(ReadEntry(frameEntries[f])), 1);
    FreeFrameEntries();
    storedMaskCount = 0;
    packedMasks = nullptr;
    // With the shared entries gone, InitTexture() and CreateFrameEntries() no longer return early
    // and build from the bitmaps.
    InitTexture();
    CreateFrameEntries();
    for (int32_t f = 0; f < ownedEntryCount && f < static_cast<int32_t>(scales.size()); ++f) {
        TexturePageEntry& e = ownedEntries[f];
        const int32_t k = scales[static_cast<size_t>(f)];
        // A bitmap is the full size / k, so none of these outgrows the old full size.
        e.xOffset = static_cast<int16_t>(e.xOffset * k);
        e.yOffset = static_cast<int16_t>(e.yOffset * k);
        // For an entry 32 wide with a target width of 64 the scale is 2: its bitmap was read back
        // at half size, the new entry starts at a target of 32, and this makes it 64 again.
        e.targetWidth = static_cast<int16_t>(e.targetWidth * k);
        e.targetHeight = static_cast<int16_t>(e.targetHeight * k);
        e.fullWidth = static_cast<int16_t>(e.fullWidth * k);
        e.fullHeight = static_cast<int16_t>(e.fullHeight * k);
    }
    ComputeMasks();
}

void CSprite::Merge(const CSprite& source) {
    // A sprite without frames has no size of its own to keep, so it takes the source's and the
    // frames are not resized to 1 x 1.
    if (frameCount == 0) {
        width = source.width;
        height = source.height;
    }
    if (bitmapCount == 0) Error_Report("sprite_merge() requires the destination sprite to have been duplicated", false);
    if (source.bitmapCount == 0) Error_Report("sprite_merge() requires the source sprite to have been duplicated", false);
    // Appended bitmaps must line up with frame numbers. If the sprite had frames but no bitmaps,
    // the first new bitmap would fall under frame 0.
    if (source.bitmapCount == 0 || (frameCount > 0 && bitmapCount == 0)) return;
    // Counted first: a sprite merged into itself appends its frames once.
    const int32_t count = source.bitmapCount;
    int32_t added = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The source's table is read afresh on each pass. When a sprite is merged into itself,
        // AddBitmap() may move that table, and a saved pointer would go stale. A sprite of 3
        // frames ends with 6.
        CBitmap32* copy = CBitmap32::Copy(source.bitmaps[i]);
        if (!copy) continue;
        copy->Resize(width, height);
        if (AddBitmap(copy)) ++added;
    }
    // One frame per bitmap appended, so that every frame has its bitmap and entry.
    frameCount += added;
    StandardSequence();
}

void CSprite::SetAlphaFromSprite(const CSprite& source) {
    if (source.frameCount <= 0) return;
    // Both sprites are tested before returning, so a call with two unsuitable sprites reports
    // both.
    bool refused = false;
    if (HasForeignEntries()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated", false);
        refused = true;
    }
    if (source.HasForeignEntries()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        refused = true;
    }
    if (refused) return;
    for (int32_t i = 0; i < bitmapCount; ++i) {
        // The source's frames repeat when it has fewer: with 3 source frames, frame 4 here takes
        // its alpha from frame 1.
        const int32_t from = FloorMod(i, source.frameCount);
        if (from < source.bitmapCount && bitmaps[i]) bitmaps[i]->SetAlphaFromBitmap(source.bitmaps[from]);
    }
    // The pixels have changed, so the textures are uploaded anew, and the entries must follow
    // because they hold the old texture numbers.
    InitTexture();
    CreateFrameEntries();
}

// ---------------------------------------------------------------------------
// Bounding box

void CSprite::ComputeBoundingBox() {
    // The radius depends on size and origin rather than on the box, so it is updated before the
    // manual mode returns.
    if (kind == kSpriteKindBitmap) cullRadius = CullRadius(width, height, xOrigin, yOrigin);
    if (bboxMode == kBBoxModeManual) return;
    // Right and bottom are the last pixel, not one past it: 64 x 32 gives 0, 0, 63, 31. In
    // automatic mode this box is provisional, and the scan below replaces it when there are
    // bitmaps.
    if (!transparent || bboxMode == kBBoxModeFullImage) bbox = InstanceBBox{0, 0, width - 1, height - 1};
    if (frameCount == 0) bbox = InstanceBBox{};
    if (kind == kSpriteKindVector) {  // vector sprites take their timeline's bounds
        if (vectorData)
            bbox = InstanceBBox{Vector_Truncate(vectorData->left), Vector_Truncate(vectorData->top),
                                Vector_Truncate(vectorData->right), Vector_Truncate(vectorData->bottom)};
        return;
    }
    if (bboxMode != kBBoxModeAutomatic) return;
    // Frames that live only on texture pages are read back for the scan, and the bitmaps then stay
    // with the sprite.
    if (bitmapCount == 0) RestoreBitmapsFromTextures();
    if (bitmapCount == 0) return;
    // The box starts inside out so that the first frame's bounds replace it. Frames covering
    // columns 3 to 10 and 5 to 20 give 3 to 20, one box that holds the opaque pixels of all of
    // them.
    InstanceBBox box{width - 1, height - 1, 0, 0};
    for (int32_t i = 0; i < bitmapCount; ++i) {
        if (!bitmaps[i] || !bitmaps[i]->IsValid()) continue;
        int32_t l = 0, t = 0, r = 0, b = 0;
        bitmaps[i]->GetOpaqueBounds(&l, &t, &r, &b);
        box.left = std::min(box.left, l);
        box.top = std::min(box.top, t);
        box.right = std::max(box.right, r);
        box.bottom = std::max(box.bottom, b);
    }
    bbox = box;
}

void CSprite::SetBoundingBoxMode(int32_t mode) {
    // Modes out of range and the current mode are ignored. Changing to manual keeps the present
    // box as its starting value, because ComputeBoundingBox() returns early for that mode.
    if (mode < kBBoxModeAutomatic || mode > kBBoxModeManual || mode == bboxMode) return;
    bboxMode = mode;
    ComputeBoundingBox();
}

void CSprite::SetBoundingBox(const InstanceBBox& rect) {
    // In the other modes the box is derived, and the next computation would overwrite a value set
    // from outside.
    if (bboxMode == kBBoxModeManual) bbox = rect;
}

void CSprite::SetPrecise(bool flag) {
    if (precise == flag) return;
    precise = flag;
    if (kind == kSpriteKindBitmap) ComputeMasks();
}

// ---------------------------------------------------------------------------
// Textures, frame entries and bitmaps

void CSprite::FreeTextures() {
    // Setting each slot to -1 makes a second call harmless. The table and its count are kept, so
    // InitTexture() can refill them without a new allocation.
    for (int32_t i = 0; i < textureCount; ++i) {
        if (textures[i] >= 0) Texture_Free(textures[i]);
        textures[i] = -1;
    }
}

void CSprite::InitTexture() {
    FreeTextures();
    // Shared entries already name the textures to draw from, so the sprite makes none of its own.
    // Its earlier ones have been released by now.
    if (HasForeignEntries()) return;
    if (textureCount != bitmapCount) {
        if (textures) MM_FREE(textures);
        textures = bitmapCount > 0
                       ? static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(bitmapCount), false))
                       : nullptr;
        textureCount = textures ? bitmapCount : 0;
    }
    for (int32_t i = 0; i < textureCount; ++i) {
        CBitmap32* bitmap = bitmaps[i];
        // A frame without a usable bitmap gets -1 instead of being skipped, so that texture i
        // still belongs to frame i.
        textures[i] = bitmap && bitmap->IsValid() ? Texture_CreateFromBitmap(bitmap) : -1;
        if (preload && textures[i] >= 0) Texture_Preload(textures[i]);
    }
}

void CSprite::CreateFrameEntries() {
    if (HasForeignEntries()) return;
    // The old entries are let go before the new block is made; if memory then runs out, the sprite
    // has no entries rather than outdated ones.
    FreeFrameEntries();
    if (bitmapCount <= 0) return;
    auto* owned =
        static_cast<TexturePageEntry*>(MM_ALLOC(sizeof(TexturePageEntry) * static_cast<size_t>(bitmapCount), true));
    auto* pointers =
        static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*) * static_cast<size_t>(bitmapCount), true));
    // Either both blocks are used or neither, since the pointer table refers into the entry block.
    if (!owned || !pointers) {
        if (owned) MM_FREE(owned);
        if (pointers) MM_FREE(pointers);
        return;
    }
    SetOwnedEntries(owned, pointers);
}

// Fills both blocks from the bitmaps and takes ownership of them. Each must have room for
// bitmapCount items, and any earlier entries must already be freed, because the old pointers are
// overwritten.
void CSprite::SetOwnedEntries(TexturePageEntry* owned, TexturePageEntry** pointers) {
    ownedEntries = owned;
    frameEntries = pointers;
    for (int32_t i = 0; i < bitmapCount; ++i) {
        const CBitmap32* bitmap = bitmaps[i];
        const auto w = static_cast<int16_t>(bitmap ? bitmap->GetWidth() : 0);
        const auto h = static_cast<int16_t>(bitmap ? bitmap->GetHeight() : 0);
        const auto page = static_cast<int16_t>(i < textureCount ? textures[i] : -1);
        // Each frame has a texture to itself, so the entry covers all of it without an offset and
        // at scale 1: the source, target and full sizes are all w x h.
        ownedEntries[i] = TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, page};
        frameEntries[i] = &ownedEntries[i];
    }
    ownsEntries = true;
    ownedEntryCount = frameEntryCount = bitmapCount;
}

TexturePageEntry* CSprite::GetFrameEntry(int32_t frame) const {
    if (!frameEntries || frameCount <= 0) return nullptr;
    // Frame numbers wrap in both directions: with 8 frames, -1 is frame 7 and 8 is frame 0. The
    // test on the next line covers a table shorter than the frame count.
    const int32_t f = FloorMod(frame, frameCount);
    return f < frameEntryCount ? frameEntries[f] : nullptr;
}

int32_t CSprite::GetTexture(int32_t frame) const {
    if (kind == kSpriteKindVector || frameCount <= 0) return -1;
    // The entries take precedence over the sprite's own texture table, since with shared entries
    // that table has nothing for these frames.
    if (frameEntries) {
        const TexturePageEntry* entry = GetFrameEntry(frame);
        return entry ? ReadEntry(entry).texture : -1;
    }
    const int32_t f = FloorMod(frame, frameCount);
    return f < textureCount ? textures[f] : -1;
}

// Rebuilds the bitmaps by reading each frame's rectangle from its texture page. The old bitmaps
// are freed first, and a failure midway leaves those restored so far in place, so a caller that
// needs all of them must check the result and clean up, as DuplicateFrom() does.
bool CSprite::RestoreBitmapsFromTextures() {
    if (kind != kSpriteKindBitmap) return false;
    FreeBitmaps();
    for (int32_t f = 0; f < frameEntryCount; ++f) {
        if (!frameEntries[f]) return false;
        const TexturePageEntry e = ReadEntry(frameEntries[f]);
        // The page scale divides the frame's sizes: an empty source or a page
        // drawn smaller than its rectangle gives no frame.
        if (e.width <= 0 || e.height <= 0) return false;
        const int32_t scale = PageScale(e);
        if (scale < 1) return false;
        // The bitmap gets the frame's full size at the page's scale. An entry 32 wide with a
        // target width of 64 and a full width of 100 has a scale of 2 and gives a bitmap 50 wide.
        // The scale across is used for the height as well.
        const int32_t w = e.fullWidth / scale, h = e.fullHeight / scale;
        if (w < 1 || h < 1) return false;
        // The block read back is this function's to free, on the failing path below as well as at
        // the end.
        uint8_t* pixels = Texture_ReadPixels(Texture_GetHandle(e.texture), e.x, e.y, e.width, e.height);
        if (!pixels) return false;
        auto* bitmap = new CBitmap32(w, h, 0);
        if (!bitmap || !bitmap->IsValid()) {
            delete bitmap;
            MM_FREE(pixels);
            return false;
        }
        uint32_t* out = bitmap->GetPixels();
        // Pixels outside the entry's rectangle are never written by the loop, so they must start
        // as zero, which is fully transparent.
        std::memset(out, 0, static_cast<size_t>(bitmap->GetByteSize()));
        const int32_t left = e.xOffset / scale, top = e.yOffset / scale;
        const auto* in = reinterpret_cast<const uint32_t*>(pixels);
        for (int32_t y = 0; y < e.height; ++y) {
            const int64_t ty = static_cast<int64_t>(top) + y;
            // Rows and columns that the offset carries outside the bitmap are skipped, so an odd
            // offset in the data cannot write past the pixels.
            if (ty < 0 || ty >= h) continue;
            for (int32_t x = 0; x < e.width; ++x) {
                const int64_t tx = static_cast<int64_t>(left) + x;
                if (tx < 0 || tx >= w) continue;
                out[ty * w + tx] = in[static_cast<int64_t>(y) * e.width + x];
            }
        }
        MM_FREE(pixels);
        if (!AddBitmap(bitmap)) return false;
    }
    return true;
}

TBitmap* CSprite::GetFrameBitmap(int32_t frame) const {
    // The number is not wrapped here as in GetFrameEntry(); one out of range gives null.
    if (kind != kSpriteKindBitmap || frame < 0 || frame >= frameCount || frame >= bitmapCount || !bitmaps[frame])
        return nullptr;
    return bitmaps[frame]->ToTBitmap();
}

// Bounds of one frame, with a zero box for a frame that does not exist or has no data. The source
// depends on the sprite: vector sprites use the frame's own bounds, sprites with entries use the
// rectangle stored there, and the pixels are scanned only when there are no entries.
InstanceBBox CSprite::GetFrameBounds(int32_t frame) const {
    InstanceBBox r{};
    if (frame < 0 || frame >= frameCount) return r;
    if (kind == kSpriteKindVector) {
        if (!vectorData || frame >= vectorData->frameCount) return r;
        const VectorFrame& f = vectorData->frames[frame];
        return InstanceBBox{Vector_Truncate(f.left), Vector_Truncate(f.top), Vector_Truncate(f.right),
                            Vector_Truncate(f.bottom)};
    }
    if (frameEntries) {
        if (frame >= frameEntryCount || !frameEntries[frame]) return r;
        const TexturePageEntry e = ReadEntry(frameEntries[frame]);
        // An entry with offset 4 and width 20 gives left 4 and right 24.
        return InstanceBBox{e.xOffset, e.yOffset, e.xOffset + e.width, e.yOffset + e.height};
    }
    if (frame < bitmapCount && bitmaps[frame]) bitmaps[frame]->GetOpaqueBounds(&r.left, &r.top, &r.right, &r.bottom);
    return r;
}

float Sprite_WrapFrame(float position, float length) {
    // A length of 0 or less has nothing to wrap into, and the division below needs a length that
    // is not 0.
    if (length <= 0.0f) return position;
    const float turns = position / length;
    // Taking the floor instead of truncating makes negative positions wrap upward: position -1 in
    // a length of 4 is -0.25 turns, the floor is -1, and 0.75 * 4 gives 3. Position 9 gives 1.
    return (turns - std::floor(turns)) * length;
}
