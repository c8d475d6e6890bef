// PNG reading from memory: files written by the engine's own writer read back
// exactly; 16-bit, palette, transparency, grey and interlaced images come out
// as 8-bit RGBA; halving by the texture scale; corrupt, truncated and
// oversized files fail with the reader's line and hold nothing.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/PngFile.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/variable/SaveAreaTestSupport.h"

namespace bitmap_png {

// The sink that Append fills. Encode keeps it on its own stack and hands libpng its address, so it
// has to outlive every write call made there.
struct Written {
    std::vector<uint8_t> bytes;
};

// libpng hands the file over in many small pieces, in file order, so each one goes to the end of
// what is there already. The io pointer is the Written given to png_set_write_fn.
void Append(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Written*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + length);
}
// Nothing is buffered outside the vector, so there is nothing to flush. It is still passed,
// because with a null flush function libpng uses its default one, which takes the io pointer for a
// FILE*.
void Flush(png_structp) {}

// A PNG in memory of the given type and depth; `rows` hold each row's bytes as
// the format stores them (big-endian 16-bit samples, packed sub-byte ones).
std::vector<uint8_t> Encode(uint32_t width, uint32_t height, int colourType, int depth,
                            const std::vector<std::vector<uint8_t>>& rows, const std::vector<png_color>& palette = {},
                            const std::vector<uint8_t>& trns = {}, bool interlace = false) {
    Written out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler was given above, so a libpng error in any call below jumps back here with a
    // nonzero value. The structs are freed, the test is marked as failed but goes on, and the
    // caller gets an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "encoding failed";
        return {};
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, width, height, depth, colourType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette and transparency have to be set before png_write_info, which writes their chunks
    // ahead of the pixels.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // One alpha for each palette entry from index 0. A list shorter than the palette is allowed,
    // and the remaining entries count as opaque.
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    if (interlace) png_set_interlace_handling(png);
    const int passes = interlace ? 7 : 1;
    // Adam7 splits the image into seven passes. With interlace handling on, libpng wants all the
    // full rows again in every pass and picks out the pixels that belong to it.
    for (int pass = 0; pass < passes; ++pass)
        for (const auto& row : rows) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

// Decodes a file and returns a copy of its pixels, or an empty vector if the reader refuses it.
// The copy has to be made before ReadPNG_Close, since the reader holds the image until then. w and
// h keep what the reader stored.
std::vector<uint8_t> Read(const std::vector<uint8_t>& bytes, int32_t* w, int32_t* h, bool halve = false) {
    const uint8_t* pixels = ReadPNG_Open(bytes.data(), static_cast<int32_t>(bytes.size()), w, h, halve);
    std::vector<uint8_t> out;
    if (pixels) out.assign(pixels, pixels + static_cast<size_t>(*w) * *h * 4);
    ReadPNG_Close();
    return out;
}

class BitmapPngTest : public savetest::SaveAreaTest {
protected:
    BitmapPngTest() : SaveAreaTest("bitmap_png") {}
    // A test may end with an image still open, as the second-open test does, and the texture scale
    // is a global. Both are put back so that the next test does not get the old image or a halved
    // one.
    void TearDown() override {
        ReadPNG_Close();
        g_TextureGlobalScale = 1;
        SaveAreaTest::TearDown();
    }
};

TEST_F(BitmapPngTest, WrittenFilesReadBackExactly) {
    struct Size {
        int32_t w, h;
    };
    for (const Size s : {Size{1, 1}, Size{3, 2}, Size{17, 5}, Size{64, 33}}) {
        std::vector<uint8_t> pixels(static_cast<size_t>(s.w) * s.h * 4);
        uint32_t state = static_cast<uint32_t>(s.w * 31 + s.h);
        // A small generator with a seed for each size makes repeatable noise, with unsigned
        // wrap-around intended. The shift skips the low bits, which repeat after short periods in
        // such a generator.
        for (uint8_t& b : pixels) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
        ASSERT_TRUE(write_png_file(prefix_.c_str(), "round.png", pixels.data(), s.w, s.h));
        const std::string file = filetest::ReadFile(area_ + "/round.png");
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        int32_t w = 0, h = 0;
        EXPECT_EQ(Read(bytes, &w, &h), pixels) << s.w << "x" << s.h;
        EXPECT_EQ(w, s.w);
        EXPECT_EQ(h, s.h);
        EXPECT_TRUE(ReadPNG_GetSize(bytes.data(), static_cast<int32_t>(bytes.size()), &w, &h));
        EXPECT_EQ(w, s.w);
    }
    EXPECT_EQ(debug_.text, "");
}

TEST_F(BitmapPngTest, EveryColourTypeBecomesEightBitRgba) {
    const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        std::vector<uint8_t> expected;
    };
    // 16-bit samples keep the high byte and are not rescaled: 0xAB00 gives 0xAB, where scaling by
    // 255/65535 would give 0xAA. Alpha list {0, 128} covers indices 0 and 1, so index 2 stays at
    // 255. Packed pixels start at the high bits: 0x21 is index 2 then 1, and 0xA0 is bits 1, 0, 1,
    // read as 255, 0, 255.
    const Case cases[] = {
        {"16-bit RGBA keeps the high bytes",
         Encode(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}),
         {1, 3, 5, 7, 9, 11, 13, 15}},
        {"16-bit RGB gets alpha 255", Encode(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0xAB, 0, 0xCD, 0, 0xEF, 0xFF}}),
         {0xAB, 0xCD, 0xEF, 255}},
        {"RGB gets alpha 255", Encode(2, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}}),
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"palette without transparency", Encode(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{2, 0, 1}}, palette),
         {70, 80, 90, 255, 10, 20, 30, 255, 40, 50, 60, 255}},
        {"palette with transparency", Encode(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{2, 0, 1}}, palette, {0, 128}),
         {70, 80, 90, 255, 10, 20, 30, 0, 40, 50, 60, 128}},
        {"4-bit palette", Encode(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {{0x21, 0x00}}, palette),
         {70, 80, 90, 255, 40, 50, 60, 255, 10, 20, 30, 255}},
        {"grey", Encode(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{7, 200}}), {7, 7, 7, 255, 200, 200, 200, 255}},
        {"1-bit grey", Encode(3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}}),
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"16-bit grey", Encode(1, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x80, 0x7F}}), {0x80, 0x80, 0x80, 255}},
        {"grey with alpha", Encode(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{9, 99}}), {9, 9, 9, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t w = 0, h = 0;
        EXPECT_EQ(Read(c.png, &w, &h), c.expected);
        EXPECT_EQ(static_cast<size_t>(w) * h * 4, c.expected.size());
    }
    EXPECT_EQ(debug_.text, "");
}

// 9 x 9 is one more than the 8 x 8 Adam7 pattern, so the pattern has to repeat. Red and green hold
// the pixel's own x and y, so a pixel put in the wrong place shows up.
TEST_F(BitmapPngTest, InterlacedImagesReadWhole) {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> expected;
    for (int y = 0; y < 9; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 9; ++x) {
            const uint8_t v[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x * y), 200};
            row.insert(row.end(), v, v + 4);
        }
        expected.insert(expected.end(), row.begin(), row.end());
        rows.push_back(row);
    }
    int32_t w = 0, h = 0;
    EXPECT_EQ(Read(Encode(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows, {}, {}, true), &w, &h), expected);
}

TEST_F(BitmapPngTest, HalvingFollowsTheTextureScale) {
    std::vector<std::vector<uint8_t>> rows(3, std::vector<uint8_t>(5 * 4, 0));
    rows[0][0] = 100, rows[0][4] = 20, rows[1][0] = 40, rows[1][4] = 8;  // red of the first 2 x 2 block
    const std::vector<uint8_t> png = Encode(5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows);
    struct Case {
        int32_t scale;
        bool halve;
        int32_t w, h;
    };
    // Halving needs both the flag and a scale above 1. Scale 4 still halves once, and the odd
    // column and row are dropped: 5 x 3 becomes 2 x 1.
    for (const Case c : {Case{4, true, 2, 1}, Case{2, true, 2, 1}, Case{1, true, 5, 3}, Case{4, false, 5, 3}}) {
        g_TextureGlobalScale = c.scale;
        int32_t w = 0, h = 0;
        const std::vector<uint8_t> pixels = Read(png, &w, &h, c.halve);
        EXPECT_EQ(w, c.w) << c.scale;
        EXPECT_EQ(h, c.h) << c.scale;
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(pixels[0], c.w == 2 ? 42 : 100);  // (100 + 20 + 40 + 8) >> 2
    }
}

TEST_F(BitmapPngTest, ASecondOpenReturnsTheImageHeldUntilClose) {
    const std::vector<uint8_t> a = Encode(1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}});
    const std::vector<uint8_t> b = Encode(2, 1, PNG_COLOR_TYPE_RGB, 8, {{4, 5, 6, 7, 8, 9}});
    int32_t w = 0, h = 0;
    const uint8_t* first = ReadPNG_Open(a.data(), static_cast<int32_t>(a.size()), &w, &h, false);
    ASSERT_NE(first, nullptr);
    // While an image is held the new bytes are not decoded: the caller gets the first pointer and
    // the first width, 1, although b is 2 wide.
    EXPECT_EQ(ReadPNG_Open(b.data(), static_cast<int32_t>(b.size()), &w, &h, false), first);
    EXPECT_EQ(w, 1);
    ReadPNG_Close();
    ASSERT_NE(ReadPNG_Open(b.data(), static_cast<int32_t>(b.size()), &w, &h, false), nullptr);
    EXPECT_EQ(w, 2);
}

TEST_F(BitmapPngTest, CorruptTruncatedAndOversizedFilesFail) {
    const std::vector<uint8_t> good = Encode(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                             std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(16, 77)));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    // The signature takes 8 bytes and the header chunk the next 25, up to 33. So the cuts leave
    // the signature alone, half a header, a whole header, four bytes of pixel data, and a file
    // without its 12-byte end chunk and the last checksum byte before it.
    for (size_t cut : {size_t{8}, size_t{20}, size_t{33}, size_t{45}, good.size() - 13})
        cases.emplace_back("cut at " + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + cut));
    std::vector<uint8_t> badCrc = good;
    // The checksum follows 8 signature bytes, 4 of length, 4 of type and 13 of header data, so it
    // starts at 29.
    badCrc[29] ^= 1;  // inside the header chunk's checksum
    cases.emplace_back("header checksum", badCrc);
    std::vector<uint8_t> badData = good;
    // Data starts at 41, after the chunk's length and type at 33 to 40. The last 16 bytes are this
    // chunk's checksum and the end chunk, and they stay as they were.
    for (size_t i = 41; i < good.size() - 16; ++i) badData[i] ^= 0x5A;  // the compressed pixels
    cases.emplace_back("pixel data", badData);
    std::vector<uint8_t> wide(20000 * 4, 0), tall(4, 0);
    // Each of these two is too large in one direction, so width and height are tested apart.
    cases.emplace_back("wider than any texture", Encode(20000, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {wide}));
    cases.emplace_back("taller than any texture",
                       Encode(1, 20000, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::vector<std::vector<uint8_t>>(20000, tall)));
    for (auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        bytes.shrink_to_fit();  // so a read past the bytes is seen by the sanitizer
        debug_.text.clear();
        // Started at 0 so that the -1 below is known to come from the reader.
        int32_t w = 0, h = 0;
        EXPECT_EQ(ReadPNG_Open(bytes.data(), static_cast<int32_t>(bytes.size()), &w, &h, true), nullptr);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
        EXPECT_EQ(debug_.text, "ReadPNG :: a PNG error occured\n");
        ReadPNG_Close();
    }
    // The size alone: a header read fails only for the headers themselves.
    int32_t w = 0, h = 0;
    // The indices follow the order of the list above: 3 is the cut at 45 with a whole header, 1
    // the cut at 20 inside the header, 7 the image that is too wide. A case added before them
    // shifts these numbers.
    EXPECT_TRUE(ReadPNG_GetSize(cases[3].second.data(), static_cast<int32_t>(cases[3].second.size()), &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_FALSE(ReadPNG_GetSize(cases[1].second.data(), static_cast<int32_t>(cases[1].second.size()), &w, &h));
    EXPECT_EQ(w, -1);
    EXPECT_FALSE(ReadPNG_GetSize(cases[7].second.data(), static_cast<int32_t>(cases[7].second.size()), &w, &h));
}

TEST_F(BitmapPngTest, NotAPng) {
    const std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t w = 0, h = 0;
    EXPECT_EQ(ReadPNG_Open(bmp.data(), static_cast<int32_t>(bmp.size()), &w, &h, false), nullptr);
    EXPECT_EQ(debug_.text, "Not a PNG\nReadPNG :: a PNG error occured\n");
    // Shorter than the 8-byte signature, then no bytes at all.
    EXPECT_EQ(ReadPNG_Open(bmp.data(), 3, &w, &h, false), nullptr);
    EXPECT_EQ(ReadPNG_Open(nullptr, 0, &w, &h, false), nullptr);
    EXPECT_EQ(w, -1);
    debug_.text.clear();
    EXPECT_FALSE(ReadPNG_GetSize(bmp.data(), static_cast<int32_t>(bmp.size()), &w, &h));
    // The size query prints the first line alone; the second one belongs to ReadPNG_Open.
    EXPECT_EQ(debug_.text, "Not a PNG\n");
}

}  // namespace bitmap_png
