// Sprites read from their data-file records: both record forms, frame entries
// on the pages, packed masks decoded on first use, the culling radius, and
// corrupt records refused without reading outside the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/sprite/SpriteTestSupport.h"
#include "tools/datafile/VectorPayload.h"

namespace test_sprite_chunk {

using spritetest::Bytes;
using spritetest::Image;

// The defaults describe a precise 4 x 2 sprite with one frame and no masks, so a test sets just
// what it is about. The caller keeps frames, extraFrames and entries in step, since WriteRecord
// writes them without checking that they agree.
struct RecordSpec {
    const char* name = "s_test";
    int32_t width = 4, height = 2;
    int32_t left = 1, right = 3, bottom = 1, top = 0;
    uint32_t transparent = 1, smooth = 0, preload = 1;
    int32_t bboxMode = 0, shape = 1, xOrigin = 0, yOrigin = 0;
    int32_t frames = 1;       // -1: the extended form
    int32_t kind = 0;         // extended form only
    float speed = 15.0f;      // extended form, version 2
    int32_t speedType = 1;
    int32_t extraFrames = -1;  // >= 0: the frame-count word of version 2
    // Image offsets of the page entries, one per frame; 0 stands for a frame without an entry.
    std::vector<uint32_t> entries;
    // Packed rows, (width + 7) / 8 bytes each, top row first. One mask serves all frames; several
    // are taken frame by frame.
    std::vector<Bytes> masks;
};

// Writes the record at the end of the image; returns its offset.
uint32_t WriteRecord(Image& img, const RecordSpec& s, bool version2) {
    // The text goes in first so that the record's words stay contiguous. The record starts with
    // the offset of its name, and that word's position is what the loader is given.
    const uint32_t name = img.Text(s.name);
    const uint32_t at = img.Word(name);
    // The box is stored as left, right, bottom, top, which is not the member order of
    // InstanceBBox. Swapping two of them would still load, but with a wrong box.
    for (int32_t v : {s.width, s.height, s.left, s.right, s.bottom, s.top}) img.Word(uint32_t(v));
    for (uint32_t v : {s.transparent, s.smooth, s.preload}) img.Word(v);
    // These words end the fixed part: the frame count lies at offset 56, and with the short form
    // the entries start at 60. The corrupt-record test patches fields by these offsets.
    for (int32_t v : {s.bboxMode, s.shape, s.xOrigin, s.yOrigin, s.frames}) img.Word(uint32_t(v));
    // A count of -1 marks the extended form. Version and kind follow in both file versions, but
    // the speed pair exists in version 2 alone, so version2 here must match the flag later given
    // to Load.
    if (s.frames == -1) {
        img.Word(1);  // version
        img.Word(uint32_t(s.kind));
        if (version2) {
            img.Float(s.speed);
            img.Word(uint32_t(s.speedType));
        }
    }
    if (s.extraFrames >= 0) img.Word(uint32_t(s.extraFrames));
    for (uint32_t e : s.entries) img.Word(e);
    // The mask count is written even when it is 0. The vector and skeleton tests rely on this
    // trailing word: one cuts it off, the other lets it serve as the payload's version.
    img.Word(uint32_t(s.masks.size()));
    for (const Bytes& m : s.masks) img.Raw(m);
    return at;
}

// Holds offsets and not pointers, so it stays valid when the image grows or the struct is returned
// by value. A sprite loaded from it does point into img, which must therefore stay alive and
// unchanged while its entries are used.
struct Loaded {
    Image img;
    uint32_t record = 0;
    std::vector<uint32_t> entries;
};

// Two page entries, then the record naming them as its frames.
Loaded Build(RecordSpec spec, bool version2, int32_t entryCount) {
    Loaded l;
    // Each entry gets its own source position and page: entry 0 is on page 7, entry 1 on page 8. A
    // frame that picked up the wrong entry is thus visible in its texture number.
    for (int32_t i = 0; i < entryCount; ++i)
        l.entries.push_back(l.img.Entry({int16_t(10 * i), 0, 4, 2, 0, 0, 4, 2, 4, 2, int16_t(7 + i)}));
    // Replaces whatever entries the caller set, but leaves the frame count alone: entryCount has
    // to match spec.frames, or extraFrames where that word is used.
    spec.entries = l.entries;
    l.record = WriteRecord(l.img, spec, version2);
    return l;
}

bool Load(CSprite& s, Loaded& l, bool version2, std::string* error = nullptr) {
    // Pointer and size are taken anew on each call, so bytes that a test patched, cut or appended
    // after building are what the loader sees.
    SpriteChunkSource source;
    source.image = l.img.bytes.data();
    source.size = l.img.bytes.size();
    source.version2 = version2;
    const bool ok = s.LoadFromChunk(source, l.record);
    if (error) *error = source.error;
    return ok;
}

TEST(SpriteChunk, BothRecordFormsFillTheSprite) {
    struct Case {
        const char* what;
        bool version2;
        int32_t frames, extraFrames;
        float speed;
        int32_t speedType;
    };
    const Case cases[] = {
        {"short form", false, 2, -1, 30.0f, kSpritePlaybackPerSecond},
        {"short form, version 2, frame count in the record", true, 2, -1, 30.0f, kSpritePlaybackPerSecond},
        {"short form, version 2, frame count word", true, 0, 2, 30.0f, kSpritePlaybackPerSecond},
        {"extended form, version 1", false, -1, -1, 30.0f, kSpritePlaybackPerSecond},
        {"extended form, version 2", true, -1, 2, 15.0f, kSpritePlaybackPerGameFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordSpec spec;
        spec.frames = c.frames;
        // In version 2 a count of 0 or -1 in the record means that a separate count word follows;
        // a positive count is used as it is. Without that distinction the word 2 would be read as
        // the first entry's offset.
        spec.extraFrames = c.extraFrames;
        spec.bboxMode = 2;
        spec.xOrigin = 3;
        spec.yOrigin = 1;
        // Any nonzero word has to read as true, so 5 is used in place of 1.
        spec.smooth = 5;
        spec.preload = 0;
        spec.masks = {Bytes{0xF0, 0x90}};
        // Version 1's extended form has no frame-count word: its frames are 0.
        const bool noFrames = c.frames == -1 && !c.version2;
        // The spec carries speed 15 and type 1 in every case, but just the extended form of
        // version 2 stores them. The other cases must show the default of 30 per second.
        Loaded l = Build(spec, c.version2, noFrames ? 0 : 2);
        CSprite s;
        ASSERT_TRUE(Load(s, l, c.version2));
        EXPECT_STREQ(s.name, "s_test");
        EXPECT_EQ(s.width, 4);
        EXPECT_EQ(s.height, 2);
        // The record's own box is taken over; it is not computed from the size, which would give
        // 0, 0, 3, 1.
        EXPECT_EQ(s.bbox.left, 1);
        EXPECT_EQ(s.bbox.right, 3);
        EXPECT_EQ(s.bbox.bottom, 1);
        EXPECT_EQ(s.bbox.top, 0);
        EXPECT_TRUE(s.transparent);
        EXPECT_TRUE(s.smooth);
        EXPECT_FALSE(s.preload);
        EXPECT_EQ(s.bboxMode, 2);
        EXPECT_TRUE(s.precise);
        EXPECT_FALSE(s.rotatedRect);
        EXPECT_EQ(s.kind, kSpriteKindBitmap);
        EXPECT_EQ(s.playbackSpeed, c.speed);
        EXPECT_EQ(s.playbackSpeedType, c.speedType);
        const int32_t frames = noFrames ? 0 : 2;
        ASSERT_EQ(s.frameCount, frames);
        ASSERT_EQ(s.frameEntryCount, frames);
        // The entries are used in place: each pointer is the image start plus the entry's offset,
        // so nothing is copied and the sprite does not own them.
        for (int32_t f = 0; f < frames; ++f)
            EXPECT_EQ(reinterpret_cast<uint8_t*>(s.frameEntries[f]), l.img.bytes.data() + l.entries[size_t(f)]);
        EXPECT_FALSE(s.ownsEntries);
        if (frames > 0) {
            EXPECT_EQ(s.GetTexture(1), 8);  // the second entry's page
        }
        EXPECT_EQ(s.storedMaskCount, 1);
        EXPECT_FALSE(s.separateMasks);
        EXPECT_FALSE(s.masksBuilt);  // nothing is decoded at load
        EXPECT_EQ(s.bitmapCount, 0);
        EXPECT_EQ(s.textureCount, 0);
        // Corners from (3, 1): (0, 0) is sqrt(10) away, (4, 2) sqrt(2), (0, 2) sqrt(10), (4, 0) sqrt(2).
        EXPECT_EQ(s.cullRadius, 4);
    }
}

TEST(SpriteChunk, CollisionShapeAndOffsetZeroEntries) {
    RecordSpec spec;
    spec.shape = 2;
    spec.frames = 3;
    Loaded l;
    l.record = 0;
    const uint32_t entry = l.img.Entry({0, 0, 4, 2, 0, 0, 4, 2, 4, 2, 1});
    // The middle offset is 0. It has to become a null entry, not a pointer to the start of the
    // image, and must not shift the frame after it.
    spec.entries = {entry, 0, entry};
    l.record = WriteRecord(l.img, spec, false);
    CSprite s;
    ASSERT_TRUE(Load(s, l, false));
    // Shape 2 sets the rotated rectangle and shape 1 the precise test; the two flags exclude each
    // other.
    EXPECT_FALSE(s.precise);
    EXPECT_TRUE(s.rotatedRect);
    ASSERT_EQ(s.frameCount, 3);
    EXPECT_NE(s.frameEntries[0], nullptr);
    EXPECT_EQ(s.frameEntries[1], nullptr);
    EXPECT_EQ(s.GetTexture(1), -1);
    EXPECT_EQ(s.GetTexture(-1), 1);  // frame -1 is frame 2
    EXPECT_EQ(s.storedMaskCount, 0);
    EXPECT_EQ(s.packedMasks, nullptr);
}

TEST(SpriteChunk, VectorAndSkeletonRecords) {
    {
        // A vector record of version 8 lists its frame entries.
        Loaded l;
        const uint32_t e = l.img.Entry({0, 0, 4, 2, 0, 0, 4, 2, 4, 2, 3});
        RecordSpec spec;
        spec.frames = -1;
        spec.kind = kSpriteKindVector;
        l.record = WriteRecord(l.img, spec, true);
        // WriteRecord ended with a mask count word: the vector payload replaces it.
        l.img.bytes.resize(l.img.bytes.size() - 4);
        // The payload's own header: version 8, an entry count of 2, then the two offsets. The
        // vector data is expected right behind them.
        l.img.Word(8);
        l.img.Word(2);
        l.img.Word(e);
        l.img.Word(e);
        {
            CSprite bare;
            // At this point the file ends after the entry list, so the load must fail and not
            // accept a vector sprite without its shape. A separate sprite is used to keep the
            // later load independent of this one.
            EXPECT_FALSE(Load(bare, l, true)) << "the vector data must follow";
        }
        const std::vector<uint8_t> data = VectorPayload_Encode(VectorPayload_Square(8, 4, 0xFFFFFFFFu));
        l.img.bytes.insert(l.img.bytes.end(), data.begin(), data.end());
        CSprite s;
        ASSERT_TRUE(Load(s, l, true));
        EXPECT_EQ(s.kind, kSpriteKindVector);
        EXPECT_EQ(s.frameEntryCount, 2);
        EXPECT_TRUE(s.vectorBoundsGiven);
        // The frame count is not the entry count: two entries are listed, yet the sprite has one
        // frame. Although its entry names page 3, frame 0 also reports no texture.
        EXPECT_EQ(s.frameCount, 1);
        EXPECT_NE(s.vectorData, nullptr);
        EXPECT_EQ(s.GetTexture(0), -1);
    }
    {
        Loaded l;
        RecordSpec spec;
        spec.frames = -1;
        spec.kind = kSpriteKindSkeleton;
        l.record = WriteRecord(l.img, spec, true);
        // The mask count word is the payload's version (0): the lengths must follow.
        {
            CSprite bare;
            EXPECT_FALSE(Load(bare, l, true)) << "the skeleton lengths must follow";
        }
        for (int i = 0; i < 5; ++i) l.img.Word(0);  // text lengths, texture size and dimensions
        CSprite s;
        ASSERT_TRUE(Load(s, l, true));
        EXPECT_EQ(s.kind, kSpriteKindSkeleton);
        // The number of frames is a fixed constant for this kind, since the record holds no count
        // for it.
        EXPECT_EQ(s.frameCount, kSpriteSkeletonFrames);
        EXPECT_EQ(s.skeleton, nullptr);  // empty texts are no skeleton
    }
}

TEST(SpriteChunk, CullingRadiusRoundsEachCornerUp) {
    // The radius is the distance from the origin to the farthest frame corner, rounded up. Cutting
    // 14.14 down to 14 would leave a corner outside the circle, while an exact 5 must stay 5. With
    // origin (16, 8) on a 16 x 8 frame the farthest corner is (0, 0): sqrt(256 + 64) = 17.89, so
    // 18.
    struct Case {
        int32_t w, h, xo, yo, radius;
    };
    const Case cases[] = {
        {10, 10, 0, 0, 15},   // sqrt(200) = 14.14
        {10, 10, 5, 5, 8},    // sqrt(50) = 7.07
        {3, 4, 0, 0, 5},      // exactly 5
        {1, 1, 0, 0, 2},      // sqrt(2)
        {0, 0, -3, -4, 5},    // an origin outside the frame
        {16, 8, 16, 8, 18},   // sqrt(320) = 17.89
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.xo << "," << c.yo);
        EXPECT_EQ(CSprite::CullRadius(c.w, c.h, c.xo, c.yo), c.radius);
        // The loader computes the same value.
        RecordSpec spec;
        spec.width = c.w;
        spec.height = c.h;
        spec.xOrigin = c.xo;
        spec.yOrigin = c.yo;
        // With no frames the record needs no entries, so size and origin can take any value,
        // including the 0 x 0 frame.
        spec.frames = 0;
        Loaded l;
        l.record = WriteRecord(l.img, spec, false);
        CSprite s;
        ASSERT_TRUE(Load(s, l, false));
        EXPECT_EQ(s.cullRadius, c.radius);
    }
}

using spritetest::MaskRows;

TEST(SpriteChunk, PackedMasksDecodeOnFirstUseSharedOrOnePerFrame) {
    // 10 x 1: two bytes a row, the first pixel in the top bit.
    const Bytes a{0xA0, 0x40}, b{0x01, 0xC0};
    struct Case {
        std::vector<Bytes> masks;
        std::vector<std::string> expected;  // frames 0 to 3
        bool separate;
    };
    const Case cases[] = {
        {{a}, {"1010000001", "1010000001", "1010000001", "1010000001"}, false},
        {{a, b, a, b}, {"1010000001", "0000000111", "1010000001", "0000000111"}, true},
    };
    for (const Case& c : cases) {
        RecordSpec spec;
        spec.width = 10;
        spec.height = 1;
        spec.frames = 4;
        spec.masks = c.masks;
        Loaded l = Build(spec, false, 4);
        CSprite s;
        ASSERT_TRUE(Load(s, l, false));
        EXPECT_FALSE(s.masksBuilt);
        // The first of these calls triggers the decoding of all masks, which is why masksBuilt
        // changes between the two checks around the loop.
        for (int32_t f = 0; f < 4; ++f) EXPECT_EQ(MaskRows(s, f), c.expected[size_t(f)]) << f;
        EXPECT_TRUE(s.masksBuilt);
        // A single stored mask stays a single decoded one that all four frames read; it is not
        // duplicated per frame.
        EXPECT_EQ(s.maskCount, int32_t(c.masks.size()));
        EXPECT_EQ(s.separateMasks, c.separate);
        EXPECT_EQ(MaskRows(s, -3), c.expected[1]);  // -3 wraps like frame 1
        // Freed masks are decoded again from the record.
        s.FreeMasks();
        EXPECT_EQ(MaskRows(s, 0), c.expected[0]);
    }
}

TEST(SpriteChunk, NoStoredMasksMeansNoMasks) {
    RecordSpec spec;
    Loaded l = Build(spec, false, 1);
    CSprite s;
    ASSERT_TRUE(Load(s, l, false));
    // The sprite is precise by its default shape, and still no mask is made up for it from the
    // page or the frame size.
    EXPECT_EQ(MaskRows(s, 0), "none");
}

TEST(SpriteChunk, CorruptRecordsFailNamingTheProblem) {
    struct Case {
        const char* what;
        std::function<void(Loaded&)> patch;  // applied to a one-frame, one-mask record
        const char* expected;
    };
    // Field offsets inside the record.
    const auto at = [](Loaded& l, uint32_t offset) { return l.record + offset; };
    // With one entry the offsets are: name 0, width 4, height 8, frame count 56, entry 60, mask
    // count 64, mask bytes 68. The huge counts also test the arithmetic: 0x3FFFFFFF entries of 4
    // bytes are 0xFFFFFFFC bytes, and adding the position in 32 bits would wrap to a small number
    // that passes a bounds check.
    const std::vector<Case> cases = {
        {"record cut short", [&](Loaded& l) { l.img.bytes.resize(at(l, 30)); }, "sprite record"},
        {"name without terminator",
         [&](Loaded& l) {
             l.img.bytes.back() = 0;  // keep the size
             // Points the name at the very last byte, which then becomes 'x': a search for the
             // terminator has to stop at the end of the file and fail.
             l.img.Put(l.record, uint32_t(l.img.bytes.size() - 1));
             l.img.bytes.back() = 'x';
         },
         "sprite name"},
        {"name outside the file", [&](Loaded& l) { l.img.Put(l.record, 0x7FFFFF00u); }, "sprite name"},
        {"negative frame count", [&](Loaded& l) { l.img.Put(at(l, 56), uint32_t(-5)); }, "frame count -5 is negative"},
        {"frames beyond the file", [&](Loaded& l) { l.img.Put(at(l, 56), 0x3FFFFFFFu); }, "sprite frame entries"},
        {"frame entry outside the file",
         [&](Loaded& l) { l.img.Put(at(l, 60), uint32_t(l.img.bytes.size() - 10)); }, "sprite frame entry"},
        {"negative mask count", [&](Loaded& l) { l.img.Put(at(l, 64), uint32_t(-1)); }, "mask count -1 is negative"},
        {"masks beyond the file", [&](Loaded& l) { l.img.Put(at(l, 64), 0x01000000u); }, "sprite masks"},
        {"mask count word missing", [&](Loaded& l) { l.img.bytes.resize(at(l, 64)); }, "sprite mask count"},
        {"negative size with masks", [&](Loaded& l) { l.img.Put(at(l, 4), uint32_t(-4)); }, "size -4 x 2 is negative"},
        {"masks wider than the file",
         [&](Loaded& l) {
             // Adding 7 to this width overflows a signed 32-bit value, and the mask would take
             // 0x10000000 bytes a row times 0x7FFFFFFF rows. The size check therefore has to be
             // made in 64 bits.
             l.img.Put(at(l, 4), 0x7FFFFFFF);
             l.img.Put(at(l, 8), 0x7FFFFFFF);
         },
         "sprite masks"},
        {"kind word missing",
         [&](Loaded& l) {
             // The version word lies at 60 and the kind at 64, so a cut at 62 leaves neither of
             // them whole.
             l.img.Put(at(l, 56), uint32_t(-1));
             l.img.bytes.resize(at(l, 62));
         },
         "sprite kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordSpec spec;
        spec.masks = {Bytes{0xF0, 0x90}};
        Loaded l = Build(spec, false, 1);
        // The patch is applied to a complete, valid record, so the failure can come from nothing
        // but the one change, and the message has to name that part.
        c.patch(l);
        // The image is exactly the vector's size: a read past it shows under the address sanitizer.
        l.img.bytes.shrink_to_fit();
        CSprite s;
        std::string error;
        EXPECT_FALSE(Load(s, l, false, &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(SpriteChunk, ReloadingReplacesEverythingTheSpriteHeld) {
    RecordSpec spec;
    spec.frames = 2;
    spec.masks = {Bytes{0xF0, 0x90}, Bytes{0x00, 0x00}};
    Loaded l = Build(spec, false, 2);
    CSprite s;
    ASSERT_TRUE(Load(s, l, false));
    // Reading a mask here makes the sprite hold decoded masks as well as packed ones, so the
    // reload below has both to drop.
    EXPECT_EQ(MaskRows(s, 1), "0000|0000");
    RecordSpec bare;
    bare.frames = 0;
    Loaded other;
    other.record = WriteRecord(other.img, bare, false);
    ASSERT_TRUE(Load(s, other, false));
    EXPECT_EQ(s.frameCount, 0);
    EXPECT_EQ(s.frameEntries, nullptr);
    EXPECT_EQ(s.storedMaskCount, 0);
    EXPECT_EQ(s.packedMasks, nullptr);
    // A flag left true from the first record would make the sprite look decoded when it no longer
    // has any masks.
    EXPECT_FALSE(s.masksBuilt);
}

TEST(SpriteWrapFrame, WrapsIntoTheLength) {
    struct Case {
        float position, length, expected;
    };
    // Results lie in 0 up to but not including the length: 4 of 4 gives 0, -0.5 gives 3.5, and -8
    // gives 0 and not 4. A length of 0 or less returns the position unchanged, which avoids a
    // division by zero.
    const Case cases[] = {{-0.5f, 4, 3.5f}, {9, 4, 1}, {9, 0, 9}, {-9, -1, -9}, {4, 4, 0}, {-8, 4, 0}, {2.5f, 4, 2.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Sprite_WrapFrame(c.position, c.length), c.expected) << c.position << " / " << c.length;
}

}  // namespace test_sprite_chunk
