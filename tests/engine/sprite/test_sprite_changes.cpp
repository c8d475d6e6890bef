// Run-time changes of sprites: assign, merge and alpha from another sprite,
// with their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Texture.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/engine/sprite/SpriteTestSupport.h"

namespace test_sprite_changes {

using spritetest::Rgba;

// Sprites loaded by LoadFromFile keep pointers to their frame entries inside img, so the image is
// a member here and outlives the sprites that a test declares locally. The captured console lines
// in output come from the base fixture.
class SpriteChanges : public texturetest::DeviceTest {
protected:
    // How often the output console shows a report holding the text.
    int32_t Reports(const std::string& text) const {
        // Counts lines, not occurrences: a line holding the text twice still adds 1, and 0 means
        // that no report was made.
        int32_t n = 0;
        for (const std::string& line : output.lines) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // A data-file sprite of `frames` 2 x 2 frames with one stored mask.
    void LoadFromFile(CSprite& s, int32_t frames) {
        // The fields run source x, y, width, height, then the place and size inside the frame,
        // then the full frame size, then the page. This entry takes 2 x 2 pixels from the corner
        // of page 0 and fills the whole 2 x 2 frame with them.
        const uint32_t entry = img.Entry({0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 0});
        const uint32_t name = img.Text("s_file");
        const uint32_t record = img.Word(name);
        // In record order: width, height, box left, right, bottom, top, transparent, smooth,
        // preload, box mode, shape, x and y origin, frame count. Shape 1 makes the sprite precise.
        // The loader reads by position, so a word added or dropped here shifts all that follow.
        for (int32_t v : {2, 2, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, frames}) img.Word(uint32_t(v));
        // Every frame names the same entry offset, so the frames differ in number but not in
        // picture.
        for (int32_t f = 0; f < frames; ++f) img.Word(entry);
        img.Word(1);
        // One byte per row with the first pixel in the top bit: 0x80 is the row "10" and 0x40 is
        // "01", which sets pixels (0, 0) and (1, 1).
        img.Raw({0x80, 0x40});
        // The pointer is taken after the last write, because appending to the image can move its
        // bytes.
        SpriteChunkSource source;
        source.image = img.bytes.data();
        source.size = img.bytes.size();
        ASSERT_TRUE(s.LoadFromChunk(source, record)) << source.error;
    }
    spritetest::Image img;
};

// frames x (w x h) frames side by side, frame f filled with colour c(f).
std::vector<uint32_t> Filled(int32_t frames, int32_t w, int32_t h, uint32_t (*c)(int32_t)) {
    std::vector<uint32_t> px(size_t(frames * w * h));
    // A row spans all frames, so the stride is frames * w and x / w gives the frame. With w = 2, x
    // = 5 belongs to frame 2.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < frames * w; ++x) px[size_t(y * frames * w + x)] = c(x / w);
    return px;
}

// The red value tells the frames apart: frame 0 is 10, frame 2 is 12. A frame copied from the
// wrong place therefore shows up in a single pixel.
uint32_t Colour(int32_t f) { return Rgba(uint32_t(10 + f), 0, 0, 255); }

TEST_F(SpriteChanges, AssignCopiesARunTimeSprite) {
    const std::vector<uint32_t> px = Filled(3, 2, 2, Colour);
    CSprite source;
    ASSERT_TRUE(source.LoadFromPixels(px.data(), 6, 2, 3, true, true, false, 1, 1, true));
    // Speed and index get values different from those expected in the copy below, so copying
    // either one by mistake would fail the test.
    source.playbackSpeed = 5.0f;
    source.index = 4;
    CSprite s;
    s.Assign(source);
    EXPECT_EQ(s.frameCount, 3);
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.xOrigin, 1);
    // All four corners of the 2 x 2 frame lie sqrt(2) from the origin (1, 1), so both radii come
    // out as 2.
    EXPECT_EQ(s.cullRadius, source.cullRadius);
    EXPECT_EQ(s.playbackSpeed, 30.0f);  // not copied
    EXPECT_EQ(s.index, 0);
    ASSERT_EQ(s.bitmapCount, 3);
    // The pointers must differ while the pixels agree: with a shared bitmap, freeing or changing
    // one sprite would damage the other.
    EXPECT_NE(s.bitmaps[2], source.bitmaps[2]);
    EXPECT_EQ(s.bitmaps[2]->GetPixels()[0], Colour(2));
    // Its own textures and entries.
    ASSERT_EQ(s.textureCount, 3);
    EXPECT_NE(s.textures[0], source.textures[0]);
    EXPECT_TRUE(s.ownsEntries);
    // Looking the texture up by frame has to lead to the copy's own texture, not to the one the
    // source's entry names.
    EXPECT_EQ(s.GetTexture(1), s.textures[1]);
    EXPECT_TRUE(s.masksBuilt);
}

TEST_F(SpriteChanges, AssignFromADataFileSpriteSharesItsPages) {
    CSprite source;
    LoadFromFile(source, 2);
    CSprite s;
    // The destination starts with a run-time frame of its own, so the assignment has to give up
    // its bitmap, texture and owned entry before it takes over the source's entries.
    const std::vector<uint32_t> px = Filled(1, 2, 2, Colour);
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 2, 2, 1, true, true, false, 0, 0, true));
    s.Assign(source);
    EXPECT_EQ(s.frameCount, 2);
    EXPECT_FALSE(s.ownsEntries);
    ASSERT_EQ(s.frameEntryCount, 2);
    // Equal pointers show that the entries are shared and not copied, which goes with ownsEntries
    // being false.
    EXPECT_EQ(s.frameEntries[1], source.frameEntries[1]);
    EXPECT_EQ(s.textureCount, 0);  // no textures made
    EXPECT_EQ(s.bitmapCount, 0);
    // The stored masks go with the frames.
    SpriteFrameMask m;
    // Frame 1 has no mask of its own: the record stores one for both frames. The bits are one
    // value per pixel, row by row, so index 3 is pixel (1, 1).
    ASSERT_TRUE(s.FrameMask(1, m));
    EXPECT_EQ(m.bits[0], 1);
    EXPECT_EQ(m.bits[3], 1);
    EXPECT_EQ(m.bits[1], 0);
}

TEST_F(SpriteChanges, AssignFromOtherKindsChangesNothing) {
    const std::vector<uint32_t> px = Filled(2, 2, 2, Colour);
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 4, 2, 2, true, true, false, 0, 0, true));
    // The other sprite claims 7 frames, so even a partial copy would show in the frame count of 2.
    for (int32_t kind : {kSpriteKindVector, kSpriteKindSkeleton}) {
        CSprite other;
        other.kind = kind;
        other.frameCount = 7;
        s.Assign(other);
        EXPECT_EQ(s.frameCount, 2);
        EXPECT_EQ(s.bitmapCount, 2);
    }
}

TEST_F(SpriteChanges, ReplacingADataFileSpriteDropsItsStoredMasks) {
    CSprite s;
    LoadFromFile(s, 1);
    // New frames of another size, not precise: no masks, and the old ones are not decoded.
    const std::vector<uint32_t> px = Filled(1, 5, 5, Colour);
    // The stored mask holds two one-byte rows for a 2 x 2 frame. Decoded at 5 x 5 it would need
    // five rows and read past its own bytes, so the stored masks have to go along with the old
    // frames.
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 5, 5, 1, false, true, false, 0, 0, true));
    SpriteFrameMask m;
    EXPECT_FALSE(s.FrameMask(0, m));
    EXPECT_EQ(s.storedMaskCount, 0);
}

TEST_F(SpriteChanges, MergeIntoAnEmptySpriteReportsThenAdoptsTheSource) {
    const std::vector<uint32_t> px = Filled(2, 3, 2, Colour);
    CSprite source;
    ASSERT_TRUE(source.LoadFromPixels(px.data(), 6, 2, 2, true, true, false, 0, 0, true));
    CSprite s;
    s.Merge(source);
    // A destination without frames counts as not duplicated and is reported, yet the merge goes
    // on. This differs from a destination with data-file frames, which is reported and left as it
    // was.
    EXPECT_EQ(Reports("sprite_merge() requires the destination sprite to have been duplicated"), 1);
    EXPECT_EQ(Reports("sprite_merge() requires the source sprite"), 0);
    EXPECT_EQ(s.frameCount, 2);
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 2);
    ASSERT_EQ(s.textureCount, 2);
    EXPECT_TRUE(s.ownsEntries);
    EXPECT_EQ(s.bitmaps[1]->GetPixels()[0], Colour(1));
}

TEST_F(SpriteChanges, MergeResizesTheSourceFramesToTheDestination) {
    const std::vector<uint32_t> big = Filled(1, 4, 4, Colour);
    // Green 50 and 51 mark the two source frames, while the destination's frame is red, so the
    // origin of each merged frame can be read from its colour.
    const std::vector<uint32_t> small = Filled(2, 2, 2, [](int32_t f) { return Rgba(0, uint32_t(50 + f), 0, 255); });
    CSprite s, source;
    ASSERT_TRUE(s.LoadFromPixels(big.data(), 4, 4, 1, true, true, false, 0, 0, true));
    ASSERT_TRUE(source.LoadFromPixels(small.data(), 4, 2, 2, true, true, false, 0, 0, true));
    s.Merge(source);
    EXPECT_EQ(output.lines.size(), 0u);
    // One frame of its own plus two from the source. Source frame 1 becomes frame 2, and its last
    // pixel, index 15 of 4 x 4, has green 50 + 1.
    ASSERT_EQ(s.frameCount, 3);
    ASSERT_EQ(s.bitmapCount, 3);
    EXPECT_EQ(s.bitmaps[2]->GetWidth(), 4);
    EXPECT_EQ(s.bitmaps[2]->GetHeight(), 4);
    EXPECT_EQ(s.bitmaps[2]->GetPixels()[15], Rgba(0, 51, 0, 255));
    EXPECT_EQ(s.textureCount, 3);
    // Textures and masks have to grow with the frames, or the appended ones could be neither drawn
    // nor tested for collision.
    EXPECT_EQ(s.maskCount, 3);
    // Merged into itself, its frames are appended once.
    s.Merge(s);
    // 3 + 3 frames. The source's count has to be fixed before appending starts, since here it
    // grows with the destination, and a loop checking the live count would not end.
    EXPECT_EQ(s.frameCount, 6);
    EXPECT_EQ(s.bitmapCount, 6);
}

TEST_F(SpriteChanges, MergeRefusals) {
    const std::vector<uint32_t> px = Filled(1, 2, 2, Colour);
    CSprite runTime, dataFile;
    ASSERT_TRUE(runTime.LoadFromPixels(px.data(), 2, 2, 1, true, true, false, 0, 0, true));
    LoadFromFile(dataFile, 2);
    // A source drawn from the data file: nothing merged.
    runTime.Merge(dataFile);
    EXPECT_EQ(Reports("sprite_merge() requires the source sprite to have been duplicated"), 1);
    EXPECT_EQ(runTime.frameCount, 1);
    // A destination with frames from the data file: nothing merged.
    dataFile.Merge(runTime);
    // The count covers both merges so far, so it also shows that the first one did not complain
    // about its run-time destination.
    EXPECT_EQ(Reports("sprite_merge() requires the destination sprite to have been duplicated"), 1);
    EXPECT_EQ(dataFile.frameCount, 2);
    EXPECT_EQ(dataFile.bitmapCount, 0);
    // Both at once: both reports, destination first.
    output.lines.clear();
    CSprite other;
    LoadFromFile(other, 1);
    // Both checks run even when the first one fails, so one call gives two reports. The lines were
    // cleared before it to make their number and order testable.
    dataFile.Merge(other);
    ASSERT_EQ(output.lines.size(), 2u);
    EXPECT_NE(output.lines[0].find("destination"), std::string::npos);
    EXPECT_NE(output.lines[1].find("source"), std::string::npos);
}

TEST_F(SpriteChanges, AlphaFromSpriteCyclesTheSourceFramesAndTakesTheBrightness) {
    const std::vector<uint32_t> dest = Filled(5, 2, 1, [](int32_t) { return Rgba(1, 2, 3, 200); });
    // Source frame 0: white then black; frame 1: mid grey (90, 120, 150 -> 120) then black.
    const std::vector<uint32_t> src = {Rgba(255, 255, 255, 255), Rgba(0, 0, 0, 255),  //
                                       Rgba(90, 120, 150, 255), Rgba(0, 0, 0, 255)};
    CSprite s, source;
    ASSERT_TRUE(s.LoadFromPixels(dest.data(), 10, 1, 5, true, true, false, 0, 0, true));
    ASSERT_TRUE(source.LoadFromPixels(src.data(), 4, 1, 2, true, true, false, 0, 0, true));
    s.SetAlphaFromSprite(source);
    // Brightness is the plain mean of the three channels: (90 + 120 + 150) / 3 = 120. The results
    // fit the smaller of the old alpha and the brightness: white gives min(200, 255) = 200 and
    // grey gives min(200, 120) = 120. Multiplying the two would give 94 for grey.
    const uint32_t expected[5] = {200, 120, 200, 120, 200};  // source frames 0, 1, 0, 1, 0
    for (int32_t f = 0; f < 5; ++f) {
        // Alpha is the top byte of a pixel, so the shift leaves just that value.
        EXPECT_EQ(s.bitmaps[f]->GetPixels()[0] >> 24, expected[f]) << f;
        EXPECT_EQ(s.bitmaps[f]->GetPixels()[1] >> 24, 0u) << f;  // black makes it clear
    }
    // New textures and entries for the changed frames.
    EXPECT_TRUE(s.ownsEntries);
    // The entry has to name the rebuilt texture; otherwise the sprite would go on drawing with its
    // old alpha.
    EXPECT_EQ(s.frameEntries[0]->texture, s.textures[0]);
    EXPECT_GE(s.textures[0], 0);
}

TEST_F(SpriteChanges, AlphaFromSpriteRefusesDataFileSprites) {
    const std::vector<uint32_t> px = Filled(1, 2, 2, Colour);
    CSprite runTime, dataFile;
    ASSERT_TRUE(runTime.LoadFromPixels(px.data(), 2, 2, 1, true, true, false, 0, 0, true));
    LoadFromFile(dataFile, 1);
    runTime.SetAlphaFromSprite(dataFile);
    EXPECT_EQ(Reports("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated"), 1);
    EXPECT_EQ(runTime.bitmaps[0]->GetPixels()[0] >> 24, 255u);
    dataFile.SetAlphaFromSprite(runTime);
    EXPECT_EQ(Reports("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"), 1);
    // A source without frames: nothing at all.
    output.lines.clear();
    CSprite empty;
    // The destination is a data-file sprite, which was refused with a report just above. Silence
    // here shows that a source without frames ends the call before the destination is checked.
    dataFile.SetAlphaFromSprite(empty);
    EXPECT_TRUE(output.lines.empty());
}

}  // namespace test_sprite_changes

namespace test_sprite_changes {

TEST_F(SpriteChanges, CapturedAreasMakeAndExtendSprites) {
    const std::vector<uint32_t> wide = Filled(1, 4, 2, Colour);
    CBitmap32 area(4, 2, 0);
    std::copy(wide.begin(), wide.end(), area.GetPixels());
    // ToTBitmap hands over a bitmap that the caller must delete, as happens at the end of the
    // test.
    TBitmap* captured = area.ToTBitmap();
    ASSERT_NE(captured, nullptr);
    CSprite s;
    s.name = "s_kept";
    s.CreateFromBitmap(captured, false, false, false, false, 3, 1, false);
    EXPECT_STREQ(s.name, "s_kept");
    EXPECT_EQ(s.frameCount, 1);
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.height, 2);
    EXPECT_FALSE(s.preload);
    EXPECT_EQ(s.xOrigin, 3);
    ASSERT_EQ(s.textureCount, 1);
    EXPECT_GE(s.textures[0], 0);
    EXPECT_EQ(s.bitmaps[0]->GetPixels()[7], Colour(0));

    // A smaller frame is stretched to the sprite's size.
    CBitmap32 small(2, 1, 0);
    small.GetPixels()[0] = Rgba(0, 0, 9, 255);
    small.GetPixels()[1] = Rgba(0, 0, 8, 255);
    TBitmap* second = small.ToTBitmap();
    ASSERT_NE(second, nullptr);
    s.AddFrameFromBitmap(second, false, false, true);
    ASSERT_EQ(s.frameCount, 2);
    ASSERT_EQ(s.bitmapCount, 2);
    EXPECT_EQ(s.bitmaps[1]->GetWidth(), 4);
    EXPECT_EQ(s.bitmaps[1]->GetHeight(), 2);
    // Index 7 is pixel (3, 1). Stretching 2 x 1 to 4 x 2 fills the right half from the second
    // source pixel, hence blue 8 and not 9.
    EXPECT_EQ(s.bitmaps[1]->GetPixels()[7], Rgba(0, 0, 8, 255));
    EXPECT_EQ(s.ownedEntryCount, 2);

    // The first frame of an empty sprite sets its size.
    CSprite empty;
    // The same bitmap goes to a second sprite, so adding a frame must copy it and not take it
    // over.
    empty.AddFrameFromBitmap(second, false, false, true);
    EXPECT_EQ(empty.frameCount, 1);
    EXPECT_EQ(empty.width, 2);
    EXPECT_EQ(empty.height, 1);

    // Frames drawn from the data file are not appended to.
    CSprite dataFile;
    LoadFromFile(dataFile, 1);
    dataFile.AddFrameFromBitmap(second, false, false, true);
    EXPECT_EQ(dataFile.frameCount, 1);
    // The refusal comes before any work: no bitmaps are read back from the page either.
    EXPECT_EQ(dataFile.bitmapCount, 0);
    // The sprites are still alive here and are destroyed afterwards, so they must not hold on to
    // either bitmap.
    delete captured;
    delete second;
}

}  // namespace test_sprite_changes
