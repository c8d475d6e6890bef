// The gif_* built-ins on a started device: the slot table, the fixed 3-3-2
// palette, gif_open's refusals and background colour, frames cut from
// surfaces at an offset, quantised frames, the blocks every frame carries,
// the bytes of gif_save_buffer and the files of gif_save, all read back with
// giflib.
#include "engine/builtins/GifWriter.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace gif_writer {

using builtincall::Arg;
using devicebuiltinstest::g_fatal;
using devicebuiltinstest::LastError;

// Built-in results come back as doubles, so the tests cast an id to int32_t before handing it to
// Gif_Slot.
double Num(const char* name, const std::vector<Arg>& args = {}) { return builtincall::Real(name, args); }

// A decoded GIF: giflib's record, closed with the fixture.
struct Decoded {
    // Null until Decode fills it, and the destructor tests for that, so a Decoded that was never
    // used makes no giflib call.
    GifFileType* gif = nullptr;
    // DGifCloseFile frees the frames and colour tables with the record, so references such as
    // `image` in the tests are good only while their Decoded lives.
    ~Decoded() {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

// A read cursor over bytes it does not own; `at` never passes the vector's size, because
// ReadSource advances it by at most what is left.
struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};
// giflib's input callback. It hands over the smaller of what is asked and what is left: with 10
// bytes left, a request for 255 returns 10 and the next returns 0. giflib takes a short read as an
// error, so a truncated GIF makes Decode return false.
int ReadSource(GifFileType* gif, GifByteType* out, int n) {
    auto* s = static_cast<Source*>(gif->UserData);
    const size_t left = s->bytes->size() - s->at;
    const size_t take = std::min(left, static_cast<size_t>(n));
    std::memcpy(out, s->bytes->data() + s->at, take);
    s->at += take;
    return static_cast<int>(take);
}

// The bytes through giflib's reader: false when they do not decode.
bool Decode(const std::vector<uint8_t>& bytes, Decoded* out) {
    // The record's UserData points at this local, so nothing may read more of the GIF after Decode
    // returns; DGifSlurp has loaded every frame by then.
    Source source{&bytes};
    int error = 0;
    // Stored in `out` before the slurp, so a record whose slurp fails is still closed by Decoded's
    // destructor.
    out->gif = DGifOpen(&source, ReadSource, &error);
    return out->gif && DGifSlurp(out->gif) == GIF_OK;
}

// Each test starts with an empty GIF table, the gif_* rows registered and a temporary save folder
// mapped. The tables are global, so TearDown has to empty them or the next test would see old ids.
class GifWriterTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so without this
        // check the set-up would carry on without a started device.
        if (HasFatalFailure()) return;
        static const BuiltinRow kRows[] = {
            {"gif_add_surface", nullptr, 3},
            {"gif_save", nullptr, 2},
            {"gif_save_buffer", nullptr, 1},
            {"gif_open", nullptr, -1},
        };
        // The rows go in with a null routine and the tests call built-ins by name, so
        // Gif_ReplaceBuiltins must run after the rows exist.
        Function_AddRows(kRows);
        Gif_ReplaceBuiltins();
        ASSERT_TRUE(folder_.Made());
        ASSERT_TRUE(folders_.Use(folder_.Path(), true, false));
        prefix_ = filetest::MappedFolders::save;
        // Set last: a failed ASSERT above returns early, and TearDown then skips the frees and the
        // folder restore.
        installed_ = true;
    }
    void TearDown() override {
        if (installed_) {
            Gif_FreeAll();
            Buffer_FreeAll();
            folders_.Restore();
        }
        DeviceBuiltinsTest::TearDown();
    }

    // A surface holding the pixels (red in the low byte), row by row.
    static int32_t SurfaceOf(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
        // `pixels` must hold at least w * h values, since only its pointer is passed on and its
        // length is not checked here.
        const int32_t surface = Surface_Create(w, h, -1);
        EXPECT_GE(surface, 0);
        Texture_WritePixels(pixels.data(), Texture_GetHandle(Surface_GetTexture(surface)), 0, 0, w, h);
        return surface;
    }
    // gif_save_buffer's bytes; the buffer is deleted.
    static std::vector<uint8_t> SavedBytes(int32_t gif) {
        // Saving ends the GIF: its slot is null afterwards, so this helper works once for each id.
        const int32_t buffer = static_cast<int32_t>(Num("gif_save_buffer", {gif}));
        IBuffer* b = Buffer_Get(buffer);
        EXPECT_NE(b, nullptr);
        if (!b) return {};
        // Copies just usedSize bytes, so the last element is the file's last byte, which the
        // trailer check relies on. The copy must come before Buffer_Free.
        std::vector<uint8_t> bytes(b->data, b->data + b->usedSize);
        Buffer_Free(buffer);
        return bytes;
    }
    static std::vector<uint8_t> Raster(const Decoded& d, int32_t frame) {
        // One palette index per pixel, row by row. `frame` must be below ImageCount; callers
        // assert the count or have just added the frame.
        const SavedImage& image = d.gif->SavedImages[frame];
        const size_t n = static_cast<size_t>(image.ImageDesc.Width) * static_cast<size_t>(image.ImageDesc.Height);
        return std::vector<uint8_t>(image.RasterBits, image.RasterBits + n);
    }

    // File names are appended directly, as in prefix_ + "clip.gif", so it has to end in a
    // separator.
    std::string prefix_;

private:
    // Declared before folders_, so it is destroyed after the mapping that uses its path.
    filetest::TempFolder folder_{"gif_writer"};
    filetest::MappedFolders folders_;
    bool installed_ = false;
};

// Growth runs 0, 1, 2, 4, 8. Gif_AllocSlot only finds a place and stores nothing in it, so the
// first gif_open gets slot 0 again; four opens fill 0 to 3, and the next allocation doubles the
// table and returns 4.
TEST_F(GifWriterTest, TheSlotTableDoublesWhenFullAndSavedSlotsAreReused) {
    EXPECT_EQ(Gif_TableSize(), 0);
    EXPECT_EQ(Gif_AllocSlot(), 0);
    EXPECT_EQ(Gif_TableSize(), 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Num("gif_open", {8, 8}), i);
    EXPECT_EQ(Gif_TableSize(), 4);
    EXPECT_EQ(Gif_AllocSlot(), 4);
    EXPECT_EQ(Gif_TableSize(), 8);
    for (int32_t i = 5; i < 8; ++i) EXPECT_EQ(Gif_Slot(i), nullptr) << i;
    // A finished GIF frees its id for the next one.
    ASSERT_GE(Num("gif_save_buffer", {1}), 0);
    EXPECT_EQ(Gif_Slot(1), nullptr);
    // Slots 4 to 7 are empty too, so getting 1 shows that the lowest free slot is taken.
    EXPECT_EQ(Num("gif_open", {8, 8}), 1);
}

TEST_F(GifWriterTest, TheFixedPaletteAndTheIndexOfEngineColours) {
    // An index holds red in its top three bits, green in the next three and blue in the low two.
    // Each level is the middle of its range, rounded down: 15 for 0..31, 47 for 32..63, and for
    // blue 31 for 0..63. Index 224 is binary 111 000 00, so red 239, green 15, blue 31.
    const uint8_t redGreen[8] = {15, 47, 79, 111, 143, 175, 207, 239};
    const uint8_t blue[4] = {31, 95, 159, 223};
    for (int32_t i = 0; i < 256; ++i) {
        const uint32_t c = Gif_FixedPaletteColour(i);
        EXPECT_EQ(c & 0xFF, redGreen[i >> 5]) << i;
        EXPECT_EQ((c >> 8) & 0xFF, redGreen[(i >> 2) & 7]) << i;
        // No mask here, so this also requires the colour's top byte to be 0.
        EXPECT_EQ(c >> 16, blue[i & 3]) << i;
        EXPECT_EQ(Gif_FixedIndex(c), i) << "a palette colour maps onto itself: " << i;
    }
    // The expected index is (r >> 5) * 32 + (g >> 5) * 4 + (b >> 6). For 0x003F3F3F each channel
    // is 63, giving 32 + 4 + 0 = 36. Red 31 still falls in level 0 while 32 is level 1, and the
    // 0xFF top byte of 0xFF00001F has no effect.
    const struct {
        uint32_t colour;
        int32_t index;
    } cases[] = {{0x000000FF, 224}, {0x0000FF00, 28}, {0x00FF0000, 3}, {0x00FFFFFF, 255},
                 {0x00000000, 0},   {0xFF00001F, 0},  {0x00000020, 32}, {0x003F3F3F, 32 + 4}};
    for (const auto& c : cases) EXPECT_EQ(Gif_FixedIndex(c.colour), c.index) << std::hex << c.colour;
}

TEST_F(GifWriterTest, OpenNeedsTwoSidesThatAGifCanHold) {
    EXPECT_EQ(Num("gif_open", {320}), -1);
    EXPECT_NE(LastError().find("gif_open: must specify dimensions for gif"), std::string::npos) << LastError();
    EXPECT_TRUE(g_fatal.empty()) << "the report is not fatal";
    const struct {
        // A GIF stores each side in 16 bits, so 65536 is the first size that does not fit and
        // 65535, opened below, is the largest that does.
        int32_t w, h;
    } refused[] = {{0, 10}, {10, 0}, {-4, 10}, {65536, 1}, {1, 65536}};
    for (const auto& r : refused) EXPECT_EQ(Num("gif_open", {r.w, r.h}), -1) << r.w << "x" << r.h;
    EXPECT_EQ(Gif_TableSize(), 0) << "refused sizes take no slot";
    EXPECT_EQ(Num("gif_open", {65535, 1}), 0);
}

TEST_F(GifWriterTest, TheBackgroundIsTheThreeThreeTwoIndexOfTheColour) {
    const int32_t red = static_cast<int32_t>(Num("gif_open", {320, 240, 255}));
    ASSERT_GE(red, 0);
    // 255 is full red, because red sits in the low byte: level 7 of red gives 7 * 32 = 224.
    EXPECT_EQ(Gif_Slot(red)->SBackGroundColor, 224);
    const int32_t none = static_cast<int32_t>(Num("gif_open", {320, 240}));
    EXPECT_EQ(Gif_Slot(none)->SBackGroundColor, 0);
    // giflib reads no file without a frame.
    const int32_t surface = SurfaceOf(4, 4, std::vector<uint32_t>(16, 0));
    ASSERT_EQ(Num("gif_add_surface", {red, surface, 1, 0, 0, 0}), 0);
    Decoded d;
    ASSERT_TRUE(Decode(SavedBytes(red), &d));
    EXPECT_EQ(d.gif->SWidth, 320);
    EXPECT_EQ(d.gif->SHeight, 240);
    EXPECT_EQ(d.gif->SBackGroundColor, 224);
    ASSERT_NE(d.gif->SColorMap, nullptr);
    EXPECT_EQ(d.gif->SColorMap->ColorCount, 256);
    // The background is kept as an index, so the red of 255 reads back as the palette's 239.
    EXPECT_EQ(d.gif->SColorMap->Colors[224].Red, 239);
    EXPECT_EQ(d.gif->SColorMap->Colors[224].Blue, 31);
}

TEST_F(GifWriterTest, FramesOutsideTheSurfaceKeepTheBackgroundOnTheFixedPalette) {
    // A 4 x 2 surface, GIFs 8 x 2 with green as the background.
    std::vector<uint32_t> pixels(8);
    // Red climbs by 32 a pixel while blue falls and green stays 0. Each pixel thus has its own red
    // level, and none can map to the background index 28.
    for (uint32_t i = 0; i < 8; ++i) pixels[i] = 0xFF000000u | (i * 32u) | (255u - i * 32u) << 16;
    const int32_t surface = SurfaceOf(4, 2, pixels);
    // 0x00FF00 is green level 7, and 7 * 4 = 28.
    const uint8_t bg = 28;
    const struct {
        int32_t x, y;
    } offsets[] = {{0, 0}, {2, 1}, {-3, 0}};
    for (const auto& o : offsets) {
        const int32_t gif = static_cast<int32_t>(Num("gif_open", {8, 2, 0x00FF00}));
        ASSERT_EQ(Num("gif_add_surface", {gif, surface, 4, o.x, o.y, 0}), 0);
        Decoded d;
        ASSERT_TRUE(Decode(SavedBytes(gif), &d));
        ASSERT_EQ(d.gif->ImageCount, 1);
        const std::vector<uint8_t> raster = Raster(d, 0);
        for (int32_t row = 0; row < 2; ++row) {
            for (int32_t column = 0; column < 8; ++column) {
                // The offset is a position in the surface, not in the GIF: {2, 1} puts surface
                // pixels (2, 1) and (3, 1) at the GIF's top left, and {-3, 0} moves the surface
                // right to columns 3 to 6. All other pixels must hold the background.
                const int32_t sx = column + o.x, sy = row + o.y;
                const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 2;
                const uint8_t want = inside ? Gif_FixedIndex(pixels[size_t(sy * 4 + sx)]) : bg;
                EXPECT_EQ(raster[size_t(row * 8 + column)], want) << o.x << "," << o.y << " at " << column << "," << row;
            }
        }
    }
}

// A quality of 0 selects the fixed palette, where 2 x 2 pixels are enough. Leaving the argument
// out selects the quantiser, which refuses so small a frame with a fatal report and leaves the GIF
// open.
TEST_F(GifWriterTest, WithoutTheQuantiserTinyFramesWorkButQuantisedOnesAreTooSmall) {
    const int32_t surface = SurfaceOf(2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu});
    const int32_t fixed = static_cast<int32_t>(Num("gif_open", {2, 2}));
    EXPECT_EQ(Num("gif_add_surface", {fixed, surface, 1, 0, 0, 0}), 0);
    Decoded d;
    ASSERT_TRUE(Decode(SavedBytes(fixed), &d));
    EXPECT_EQ(Raster(d, 0), (std::vector<uint8_t>{224, 28, 3, 255}));
    EXPECT_TRUE(g_fatal.empty());

    const int32_t quantised = static_cast<int32_t>(Num("gif_open", {2, 2}));
    EXPECT_EQ(Num("gif_add_surface", {quantised, surface, 1}), -1);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_NE(g_fatal[0].find("Gif too small"), std::string::npos) << g_fatal[0];
    EXPECT_EQ(Gif_Slot(quantised)->ImageCount, 0) << "no frame was added";
}

TEST_F(GifWriterTest, QuantisedFramesCarryTheirOwnLearntPalette) {
    // Four flat quadrants of 32 x 32.
    const uint32_t quadrants[4] = {0xFF3020D0u, 0xFF20B040u, 0xFFC06020u, 0xFF808080u};
    std::vector<uint32_t> pixels(32 * 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) pixels[size_t(y * 32 + x)] = quadrants[(y / 16) * 2 + x / 16];
    // The pixel at x 5, y 20 lies in quadrant 1 * 2 + 0 = 2, the lower left one.
    const int32_t surface = SurfaceOf(32, 32, pixels);
    for (const int32_t quality : {1, 2, 3, 7}) {
        const int32_t gif = static_cast<int32_t>(Num("gif_open", {32, 32}));
        ASSERT_EQ(Num("gif_add_surface", {gif, surface, 2, 0, 0, quality}), 0) << quality;
        Decoded d;
        ASSERT_TRUE(Decode(SavedBytes(gif), &d));
        const SavedImage& image = d.gif->SavedImages[0];
        // A local table alone does not prove quantising, as fixed-palette frames carry one too;
        // the colour distance below does.
        ASSERT_NE(image.ImageDesc.ColorMap, nullptr) << "a local table";
        ASSERT_EQ(image.ImageDesc.ColorMap->ColorCount, 256);
        const std::vector<uint8_t> raster = Raster(d, 0);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const GifColorType c = image.ImageDesc.ColorMap->Colors[raster[i]];
            const int32_t r = pixels[i] & 0xFF, g = (pixels[i] >> 8) & 0xFF, b = (pixels[i] >> 16) & 0xFF;
            // The limit covers the three channels together. The grey 0x808080 would miss it on the
            // fixed palette: 128 becomes 143, 143 and 159, a distance of 15 + 15 + 31 = 61.
            ASSERT_LE(std::abs(c.Red - r) + std::abs(c.Green - g) + std::abs(c.Blue - b), 12)
                << "quality " << quality << " pixel " << i;
        }
    }
}

TEST_F(GifWriterTest, EveryFrameLoopsForeverWithItsDelayAndTheFileEndsWithTheTrailer) {
    const int32_t surface = SurfaceOf(4, 4, std::vector<uint32_t>(16, 0xFF102030u));
    const int32_t gif = static_cast<int32_t>(Num("gif_open", {4, 4}));
    // GIF delays count hundredths of a second; 0 is included to show that it is written as given.
    const int32_t delays[3] = {5, 12, 0};
    for (const int32_t delay : delays) ASSERT_EQ(Num("gif_add_surface", {gif, surface, delay, 0, 0, 0}), 0);
    const std::vector<uint8_t> bytes = SavedBytes(gif);
    // Guards the six-byte range and back() below, which need a long enough vector.
    ASSERT_GT(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    EXPECT_EQ(bytes.back(), 0x3B);
    Decoded d;
    ASSERT_TRUE(Decode(bytes, &d));
    ASSERT_EQ(d.gif->ImageCount, 3);
    for (int32_t f = 0; f < 3; ++f) {
        const SavedImage& image = d.gif->SavedImages[f];
        ASSERT_NE(image.ImageDesc.ColorMap, nullptr) << f;
        EXPECT_FALSE(image.ImageDesc.Interlace);
        // The order matters: the loop count is a continuation of the NETSCAPE2.0 block and must
        // directly follow it, and the graphics control block applies to the image after it.
        ASSERT_EQ(image.ExtensionBlockCount, 3) << f;
        const ExtensionBlock* blocks = image.ExtensionBlocks;
        EXPECT_EQ(blocks[0].Function, APPLICATION_EXT_FUNC_CODE);
        ASSERT_EQ(blocks[0].ByteCount, 11);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(blocks[0].Bytes), 11), "NETSCAPE2.0");
        EXPECT_EQ(blocks[1].Function, CONTINUE_EXT_FUNC_CODE);
        ASSERT_EQ(blocks[1].ByteCount, 3);
        EXPECT_EQ(blocks[1].Bytes[0], 1);
        // The shift binds tighter than the OR, so this joins the low and high bytes of the loop
        // count.
        EXPECT_EQ(blocks[1].Bytes[1] | blocks[1].Bytes[2] << 8, 0) << "loops forever";
        EXPECT_EQ(blocks[2].Function, GRAPHICS_EXT_FUNC_CODE);
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifExtensionToGCB(blocks[2].ByteCount, blocks[2].Bytes, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, delays[f]);
        EXPECT_EQ(control.DisposalMode, DISPOSAL_UNSPECIFIED);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        EXPECT_FALSE(control.UserInputFlag);
    }
}

TEST_F(GifWriterTest, UnknownGifsAndMissingSurfacesGiveMinusOneWithoutAMessage) {
    const int32_t surface = SurfaceOf(4, 4, std::vector<uint32_t>(16, 0));
    const int32_t gif = static_cast<int32_t>(Num("gif_open", {4, 4}));
    // Only slot 0 is in use and the table has one entry, so these are a negative id, the first id
    // past the end and one far beyond it.
    for (const int32_t unknown : {-1, 1, 99}) {
        EXPECT_EQ(Num("gif_add_surface", {unknown, surface, 1, 0, 0, 0}), -1) << unknown;
        EXPECT_EQ(Num("gif_save_buffer", {unknown}), -1) << unknown;
        EXPECT_EQ(Num("gif_save", {unknown, "x.gif"}), -1) << unknown;
    }
    EXPECT_EQ(Num("gif_add_surface", {gif, surface + 7, 1, 0, 0, 0}), -1);
    EXPECT_EQ(Num("gif_add_surface", {gif, -1, 1}), -1);
    EXPECT_EQ(Gif_Slot(gif)->ImageCount, 0);
    EXPECT_EQ(LastError(), "");
    // A finished GIF is unknown afterwards.
    ASSERT_GE(Num("gif_save_buffer", {gif}), 0);
    EXPECT_EQ(Num("gif_add_surface", {gif, surface, 1, 0, 0, 0}), -1);
    EXPECT_EQ(Num("gif_save_buffer", {gif}), -1);
}

TEST_F(GifWriterTest, SaveWritesTheFileIntoTheSaveAreaAndAFailedWriteGivesMinusOne) {
    const int32_t surface = SurfaceOf(4, 4, std::vector<uint32_t>(16, 0xFF0000FFu));
    const int32_t gif = static_cast<int32_t>(Num("gif_open", {4, 4}));
    ASSERT_EQ(Num("gif_add_surface", {gif, surface, 3, 0, 0, 0}), 0);
    // This count includes the buffer of the GIF still open, hence one fewer after the save.
    const int32_t buffers = Buffer_Count();
    EXPECT_EQ(Num("gif_save", {gif, "clip.gif"}), 0);
    EXPECT_EQ(Buffer_Count(), buffers - 1) << "the GIF's buffer is deleted";
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Gif_Slot(gif), nullptr);
    int error = 0;
    GifFileType* read = DGifOpenFileName((prefix_ + "clip.gif").c_str(), &error);
    ASSERT_NE(read, nullptr) << error;
    ASSERT_EQ(DGifSlurp(read), GIF_OK);
    ASSERT_EQ(read->ImageCount, 1);
    EXPECT_EQ(read->SavedImages[0].RasterBits[0], 224);
    DGifCloseFile(read, &error);

    // A file stands where the folder would be: nothing written, -1, and the id is gone all the same.
    std::ofstream(prefix_ + "blocker") << "file";
    const int32_t failing = static_cast<int32_t>(Num("gif_open", {4, 4}));
    // The GIF has no frame, and a failed save ends it just as a good one does: its buffer goes
    // too, so the count returns to buffers - 1.
    EXPECT_EQ(Num("gif_save", {failing, "blocker/clip.gif"}), -1);
    EXPECT_EQ(Gif_Slot(failing), nullptr);
    EXPECT_EQ(Buffer_Count(), buffers - 1);
}

}  // namespace gif_writer
