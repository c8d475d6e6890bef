// The JPEG and GIF decoders over files the tests encode in memory with libjpeg
// and giflib: colours, grey, CMYK, transparency, colour maps, image placement,
// the pixel limit, and cut or corrupted files; the bounded forms of them and
// of the PNG reader: limits met before any block is sized, and memory that
// runs out failing the decode.
#include "engine/graphics/ImageDecoders.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/code/Console.h"
#include "engine/graphics/ImageLoad.h"
#include "engine/graphics/PngFile.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/graphics/JpegHandMade.h"
#include "tests/engine/graphics/JpegTestSupport.h"
#include "tests/engine/graphics/PngTestSupport.h"

namespace test_image_decoders {

using Bytes = std::vector<uint8_t>;

// Restores the pixel limit a test changed.
struct PixelLimitScope {
    int64_t saved = ImageDecode_PixelLimit();
    explicit PixelLimitScope(int64_t limit) { ImageDecode_SetPixelLimit(limit); }
    ~PixelLimitScope() { ImageDecode_SetPixelLimit(saved); }
};

// A decoded image, its block handed back to the memory manager.
struct Decoded {
    uint8_t* pixels = nullptr;
    int32_t width = -1;
    int32_t height = -1;
    Decoded() = default;
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded() {
        if (pixels) MM_FREE(pixels);
    }
    const uint8_t* At(int x, int y) const { return pixels + (static_cast<size_t>(y) * width + x) * 4; }
    uint32_t Word(int x, int y) const {
        uint32_t w;
        std::memcpy(&w, At(x, y), 4);
        return w;
    }
};

void DecodeJpeg(const Bytes& file, Decoded* out) {
    out->pixels = JPEG_Decode(file.data(), static_cast<int32_t>(file.size()), &out->width, &out->height);
}

void DecodeGif(const Bytes& file, Decoded* out) {
    out->pixels = GIF_DecodeFirstImage(file.data(), static_cast<int32_t>(file.size()), &out->width, &out->height);
}

// Every byte of a decoded block is read, so the sanitizer checks its size;
// the sizes of a null result must be 0.
::testing::AssertionResult NullOrWhole(const Decoded& d) {
    if (!d.pixels) {
        if (d.width != 0 || d.height != 0)
            return ::testing::AssertionFailure() << "null with sizes " << d.width << " x " << d.height;
        return ::testing::AssertionSuccess();
    }
    if (d.width <= 0 || d.height <= 0)
        return ::testing::AssertionFailure() << "pixels with sizes " << d.width << " x " << d.height;
    const size_t bytes = static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 4;
    if (MemoryManager::Capacity(d.pixels) < bytes)
        return ::testing::AssertionFailure() << "block holds fewer than " << bytes << " bytes";
    volatile uint32_t sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum = sum + d.pixels[i];
    return ::testing::AssertionSuccess();
}

// The file decodes to null, with sizes of 0.
::testing::AssertionResult Refused(void (*decode)(const Bytes&, Decoded*), const Bytes& file) {
    Decoded d;
    decode(file, &d);
    const ::testing::AssertionResult whole = NullOrWhole(d);
    if (d.pixels) return ::testing::AssertionFailure() << "the file decoded";
    return whole;
}

// ---- JPEG files ----

using jpegtest::Components;
using jpegtest::EncodeJpeg;
using jpegtest::JpegKind;
using jpegtest::JpegSamples;
using jpegtest::JpegPicture;
using jpegtest::SetUpCompressor;
using jpegtest::TakeBuffer;
using jpegtest::WriteScanlines;

// A tables-only datastream, then the image without its tables.
void EncodeJpegAbbreviated(const JpegPicture& picture, const Bytes& samples, Bytes* tables, Bytes* image) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    SetUpCompressor(&c, picture);
    unsigned char* tableBuffer = nullptr;
    unsigned long tableSize = 0;
    jpeg_mem_dest(&c, &tableBuffer, &tableSize);
    jpeg_write_tables(&c);
    unsigned char* imageBuffer = nullptr;
    unsigned long imageSize = 0;
    jpeg_mem_dest(&c, &imageBuffer, &imageSize);
    jpeg_start_compress(&c, FALSE);
    WriteScanlines(&c, picture, samples);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    *tables = TakeBuffer(tableBuffer, tableSize);
    *image = TakeBuffer(imageBuffer, imageSize);
}

// Offset of the first start-of-frame marker's height field, or 0.
size_t FrameSizeOffset(const Bytes& file) {
    for (size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) return i + 5;
    return 0;
}

// ---- GIF files ----

struct GifImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlace = false;
    std::vector<GifColorType> localMap;  // empty: none
    Bytes indices;                       // rows top to bottom
    Bytes controlBefore;                 // the 4 bytes of a graphics-control extension before it, or empty
};

struct GifPicture {
    int width = 0;
    int height = 0;
    std::vector<GifColorType> globalMap;  // empty: none
    std::vector<GifImage> images;
};

int AppendBytes(GifFileType* gif, const GifByteType* data, int length) {
    Bytes* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

ColorMapObject* MakeMap(const std::vector<GifColorType>& colours) {
    return colours.empty() ? nullptr : GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

Bytes EncodeGif(const GifPicture& picture) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
    EXPECT_NE(gif, nullptr);
    if (!gif) return out;
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(picture.globalMap);
    EXPECT_EQ(EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, global), GIF_OK);
    GifFreeMapObject(global);
    for (const GifImage& image : picture.images) {
        if (!image.controlBefore.empty()) {
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, image.controlBefore.data()), GIF_OK);
        }
        ColorMapObject* local = MakeMap(image.localMap);
        EXPECT_EQ(EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlace, local),
                  GIF_OK);
        GifFreeMapObject(local);
        // Interlaced rows are stored in their four passes.
        std::vector<int> order;
        if (image.interlace) {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < image.height; y += step[p]) order.push_back(y);
        } else {
            for (int y = 0; y < image.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            Bytes row(image.indices.begin() + static_cast<ptrdiff_t>(y) * image.width,
                      image.indices.begin() + static_cast<ptrdiff_t>(y + 1) * image.width);
            EXPECT_EQ(EGifPutLine(gif, row.data(), image.width), GIF_OK);
        }
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return out;
}

// Rewrites the global colour map to its first 2^(exponent + 1) entries, or
// removes it (exponent -1), keeping the images' code sizes: their indices
// can then lie past the map.
Bytes CutGlobalMap(Bytes file, int exponent) {
    const uint8_t packed = file[10];
    EXPECT_TRUE(packed & 0x80) << "the file has no global map";
    const size_t oldEntries = size_t{2} << (packed & 7);
    const size_t newEntries = exponent < 0 ? 0 : size_t{2} << exponent;
    file.erase(file.begin() + 13 + static_cast<ptrdiff_t>(newEntries * 3),
               file.begin() + 13 + static_cast<ptrdiff_t>(oldEntries * 3));
    file[10] = exponent < 0 ? static_cast<uint8_t>(packed & 0x78) : static_cast<uint8_t>((packed & 0x78) | 0x80 | exponent);
    return file;
}

std::vector<GifColorType> Palette(int count) {
    std::vector<GifColorType> map(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        map[static_cast<size_t>(i)] = {static_cast<GifByteType>(10 + i), static_cast<GifByteType>(100 + i),
                                       static_cast<GifByteType>(250 - i)};
    return map;
}

// A width x height screen with a global map of the given size and no image yet.
GifPicture Screen(int width, int height, int colours) {
    GifPicture picture;
    picture.width = width;
    picture.height = height;
    picture.globalMap = Palette(colours);
    return picture;
}

GifImage FullImage(int width, int height, int colours) {
    GifImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) image.indices.push_back(static_cast<uint8_t>((i * 7) % colours));
    return image;
}

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24;
}

uint32_t MapColour(const std::vector<GifColorType>& map, int index, uint8_t alpha) {
    const GifColorType& c = map[static_cast<size_t>(index)];
    return Rgba(c.Red, c.Green, c.Blue, alpha);
}

// ---- JPEG tests ----

struct JpegCase {
    const char* name;
    JpegPicture picture;
};

TEST(ImageDecoders, JpegPixelsMatchTheEncodedImageWithinTolerance) {
    const JpegCase cases[] = {
        {"rgb 16x16", {16, 16, JpegKind::kRgb}},
        {"rgb 13x7, partial blocks", {13, 7, JpegKind::kRgb}},
        {"rgb progressive", {24, 9, JpegKind::kRgb, true}},
        {"grey 16x8", {16, 8, JpegKind::kGrey}},
        {"grey 5x11 progressive", {5, 11, JpegKind::kGrey, true}},
        {"cmyk 8x8", {8, 8, JpegKind::kCmyk}},
    };
    for (const JpegCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes samples = JpegSamples(c.picture);
        const Bytes file = EncodeJpeg(c.picture, samples);
        Decoded d;
        DecodeJpeg(file, &d);
        ASSERT_NE(d.pixels, nullptr);
        ASSERT_TRUE(NullOrWhole(d));
        ASSERT_EQ(d.width, c.picture.width);
        ASSERT_EQ(d.height, c.picture.height);
        const int n = Components(c.picture.kind);
        int worst = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const uint8_t* p = d.At(x, y);
                const uint8_t* s = &samples[(static_cast<size_t>(y) * c.picture.width + x) * n];
                if (n == 1) {
                    // Grey: one value in all three colour bytes, opaque.
                    ASSERT_EQ(p[0], p[1]);
                    ASSERT_EQ(p[0], p[2]);
                    ASSERT_EQ(p[3], 255);
                    worst = std::max(worst, std::abs(p[0] - s[0]));
                } else if (n == 3) {
                    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(p[k] - s[k]));
                    ASSERT_EQ(p[3], 255);
                } else {
                    // libjpeg writes its four-component files with an APP14
                    // marker: inks inverted, each colour C x K / 255.
                    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(p[k] - s[k] * s[3] / 255));
                    ASSERT_EQ(p[3], 255);
                }
            }
        EXPECT_LE(worst, 6);
    }
}

// A four-component file is drawn as the colours its inks print, opaque:
// with an APP14 marker (libjpeg's CMYK and YCCK files) its samples are the
// inks inverted, R = C x K / 255; without one they are the inks, R = (255 -
// C) x (255 - K) / 255 (and G, B of M, Y alike). A YCCK file is taken to
// CMYK first. Five flat blocks of the inks below, each against the colour
// it must give.
TEST(ImageDecoders, AFourComponentJpegIsDrawnInTheColoursItsInksPrint) {
    struct Ink {
        uint8_t c, m, y, k;
        uint8_t inks[3];      // the colour of the samples as inks
        uint8_t inverted[3];  // as inverted inks
    };
    static const Ink kInks[] = {
        {0, 0, 0, 0, {255, 255, 255}, {0, 0, 0}},
        {255, 0, 0, 0, {0, 255, 255}, {0, 0, 0}},
        {0, 128, 255, 64, {191, 95, 0}, {0, 32, 64}},
        {200, 100, 50, 255, {0, 0, 0}, {200, 100, 50}},
        {255, 255, 255, 255, {0, 0, 0}, {255, 255, 255}},
    };
    constexpr int kBlocks = 5;
    const JpegPicture picture{8 * kBlocks, 8, JpegKind::kCmyk};
    Bytes samples(size_t{8} * 8 * kBlocks * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8 * kBlocks; ++x) {
            const Ink& ink = kInks[x / 8];
            uint8_t* s = &samples[(static_cast<size_t>(y) * 8 * kBlocks + x) * 4];
            s[0] = ink.c;
            s[1] = ink.m;
            s[2] = ink.y;
            s[3] = ink.k;
        }
    static bool s_ycck = false;
    static bool s_marker = true;
    const struct {
        const char* what;
        bool ycck, marker;
    } files[] = {
        {"CMYK without an APP14 marker: the inks", false, false},
        {"CMYK with an APP14 marker: the inks inverted", false, true},
        {"YCCK, whose APP14 marker says so: the inks inverted", true, true},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        s_ycck = f.ycck;
        s_marker = f.marker;
        const Bytes file = EncodeJpeg(picture, samples, [](jpeg_compress_struct* c) {
            if (s_ycck) jpeg_set_colorspace(c, JCS_YCCK);
            // No subsampling: each block keeps its own colour.
            for (int i = 0; i < c->num_components; ++i) c->comp_info[i].h_samp_factor = c->comp_info[i].v_samp_factor = 1;
            c->write_Adobe_marker = s_marker ? TRUE : FALSE;
        });
        Decoded d;
        DecodeJpeg(file, &d);
        ASSERT_NE(d.pixels, nullptr);
        ASSERT_EQ(d.width, 8 * kBlocks);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8 * kBlocks; ++x) {
                const Ink& ink = kInks[x / 8];
                const uint8_t* want = f.marker ? ink.inverted : ink.inks;
                const uint8_t* p = d.At(x, y);
                SCOPED_TRACE(testing::Message() << "x " << x << ", y " << y);
                // YCCK's colour transform may round a sample by one.
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(p[k], want[k], f.ycck ? 2 : 0);
                ASSERT_EQ(p[3], 255);
            }
    }
}

TEST(ImageDecoders, JpegBlockComesFromTheMemoryManager) {
    const JpegPicture picture{40, 30, JpegKind::kRgb};
    Decoded d;
    DecodeJpeg(EncodeJpeg(picture, JpegSamples(picture)), &d);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_GE(MemoryManager::Capacity(d.pixels), size_t{40} * 30 * 4);
}

TEST(ImageDecoders, JpegTablesOnlyDatastreamBeforeTheImageIsReadThrough) {
    const JpegPicture picture{16, 16, JpegKind::kRgb};
    const Bytes samples = JpegSamples(picture);
    Bytes tables, image;
    EncodeJpegAbbreviated(picture, samples, &tables, &image);
    Bytes both = tables;
    both.insert(both.end(), image.begin(), image.end());
    Decoded d;
    DecodeJpeg(both, &d);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.width, 16);
    EXPECT_EQ(d.height, 16);
    EXPECT_NEAR(d.At(9, 3)[0], samples[(3 * 16 + 9) * 3], 6);

    // Without its tables the image cannot be decoded: libjpeg's fatal error
    // comes back as a failed decode, and the process goes on.
    Decoded alone;
    DecodeJpeg(image, &alone);
    EXPECT_EQ(alone.pixels, nullptr);
    EXPECT_TRUE(NullOrWhole(alone));
    // Tables alone hold no image.
    Decoded tablesOnly;
    DecodeJpeg(tables, &tablesOnly);
    EXPECT_EQ(tablesOnly.pixels, nullptr);
}

TEST(ImageDecoders, JpegFailuresGiveNull) {
    const JpegPicture twoPicture{8, 8, JpegKind::kTwoComponents};
    const Bytes two = EncodeJpeg(twoPicture, JpegSamples(twoPicture));
    const JpegPicture rgb{8, 8, JpegKind::kRgb};
    Bytes badPrecision = EncodeJpeg(rgb, JpegSamples(rgb));
    const size_t frame = FrameSizeOffset(badPrecision);
    ASSERT_GT(frame, 0u);
    badPrecision[frame - 1] = 12;  // sample precision
    const Bytes notJpeg = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    const Bytes onlyStart = {0xFF, 0xD8, 0xFF};
    const struct {
        const char* name;
        const Bytes* file;
    } cases[] = {{"two components", &two}, {"12-bit samples", &badPrecision}, {"not a JPEG", &notJpeg},
                 {"start marker only", &onlyStart}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Refused(DecodeJpeg, *c.file));
    }
    int32_t w = 5, h = 5;
    EXPECT_EQ(JPEG_Decode(nullptr, 100, &w, &h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(JPEG_Decode(two.data(), 0, nullptr, nullptr), nullptr);
}

TEST(ImageDecoders, JpegAtThePixelLimitDecodesAndAboveIsRefused) {
    const JpegPicture picture{10, 10, JpegKind::kGrey};
    const Bytes file = EncodeJpeg(picture, JpegSamples(picture));
    {
        PixelLimitScope limit(100);
        Decoded d;
        DecodeJpeg(file, &d);
        EXPECT_NE(d.pixels, nullptr);
    }
    {
        PixelLimitScope limit(99);
        EXPECT_TRUE(Refused(DecodeJpeg, file));
    }
    // A header claiming 65500 x 65500 (more pixels than 32 bits count) is
    // refused by the default limit before anything is sized for it.
    EXPECT_EQ(ImageDecode_PixelLimit(), kImageDecodeDefaultPixelLimit);
    Bytes huge = file;
    const size_t frame = FrameSizeOffset(huge);
    ASSERT_GT(frame, 0u);
    huge[frame] = huge[frame + 2] = 0xFF;
    huge[frame + 1] = huge[frame + 3] = 0xDC;
    Decoded d;
    DecodeJpeg(huge, &d);
    EXPECT_EQ(d.pixels, nullptr);
}

TEST(ImageDecoders, PixelLimitBelowOneIsOne) {
    PixelLimitScope limit(0);
    EXPECT_EQ(ImageDecode_PixelLimit(), 1);
    ImageDecode_SetPixelLimit(-7);
    EXPECT_EQ(ImageDecode_PixelLimit(), 1);
}

// ---- GIF tests ----

TEST(ImageDecoders, GifColoursComeFromTheGlobalMapAllOpaqueWithoutControlExtension) {
    GifPicture picture = Screen(6, 4, 8);
    picture.images.push_back(FullImage(6, 4, 8));
    Decoded d;
    DecodeGif(EncodeGif(picture), &d);
    ASSERT_NE(d.pixels, nullptr);
    ASSERT_TRUE(NullOrWhole(d));
    ASSERT_EQ(d.width, 6);
    ASSERT_EQ(d.height, 4);
    EXPECT_GE(MemoryManager::Capacity(d.pixels), size_t{6} * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(d.Word(x, y), MapColour(picture.globalMap, picture.images[0].indices[y * 6 + x], 255))
                << x << "," << y;
}

TEST(ImageDecoders, GifTransparencyFollowsTheControlExtensionFlag) {
    const struct {
        const char* name;
        Bytes control;    // before the first image
        int transparent;  // expected transparent index, -1 for none
    } cases[] = {
        {"no extension", {}, -1},
        {"flag clear", {0x00, 0, 0, 3}, -1},
        {"flag clear, disposal bits set", {0x08, 0, 0, 3}, -1},
        {"flag set", {0x01, 0, 0, 3}, 3},
        {"flag set with disposal bits", {0x09, 0, 0, 5}, 5},
        {"flag set, index outside the image's indices", {0x01, 0, 0, 200}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifPicture picture = Screen(7, 3, 8);
        picture.images.push_back(FullImage(7, 3, 8));
        picture.images[0].controlBefore = c.control;
        Decoded d;
        DecodeGif(EncodeGif(picture), &d);
        ASSERT_NE(d.pixels, nullptr);
        int cleared = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                const int index = picture.images[0].indices[y * 7 + x];
                const uint8_t alpha = index == c.transparent ? 0 : 255;
                cleared += alpha == 0;
                ASSERT_EQ(d.Word(x, y), MapColour(picture.globalMap, index, alpha)) << x << "," << y;
            }
        if (c.transparent >= 0 && c.transparent < 8) {
            EXPECT_GT(cleared, 0);
        }
    }
}

TEST(ImageDecoders, GifControlExtensionAfterTheFirstImageDoesNotApplyToIt) {
    GifPicture picture = Screen(4, 2, 4);
    picture.images.push_back(FullImage(4, 2, 4));
    GifImage second = FullImage(4, 2, 4);
    second.controlBefore = {0x01, 0, 0, 0};
    for (uint8_t& i : second.indices) i = 0;
    picture.images.push_back(second);
    Decoded d;
    DecodeGif(EncodeGif(picture), &d);
    ASSERT_NE(d.pixels, nullptr);
    // Only the first image is drawn, and it keeps every pixel opaque.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(d.Word(x, y), MapColour(picture.globalMap, picture.images[0].indices[y * 4 + x], 255));
}

TEST(ImageDecoders, GifColourMapChoice) {
    const std::vector<GifColorType> global = Palette(4);
    std::vector<GifColorType> local = Palette(4);
    for (GifColorType& c : local) c.Red = static_cast<GifByteType>(c.Red + 100);
    const struct {
        const char* name;
        bool global;
        bool local;
    } cases[] = {{"global only", true, false}, {"local only", false, true}, {"both: the image's own", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifPicture picture;
        picture.width = 4;
        picture.height = 3;
        if (c.global) picture.globalMap = global;
        picture.images.push_back(FullImage(4, 3, 4));
        if (c.local) picture.images[0].localMap = local;
        const std::vector<GifColorType>& used = c.local ? local : global;
        Decoded d;
        DecodeGif(EncodeGif(picture), &d);
        ASSERT_NE(d.pixels, nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(d.Word(x, y), MapColour(used, picture.images[0].indices[y * 4 + x], 255)) << x << "," << y;
    }
}

TEST(ImageDecoders, GifWithoutAnyColourMapIsTransparentBlack) {
    GifPicture picture = Screen(5, 3, 4);
    picture.images.push_back(FullImage(5, 3, 4));
    const Bytes file = CutGlobalMap(EncodeGif(picture), -1);
    Decoded d;
    DecodeGif(file, &d);
    ASSERT_NE(d.pixels, nullptr);
    ASSERT_EQ(d.width, 5);
    ASSERT_EQ(d.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(d.Word(x, y), 0u) << x << "," << y;
}

TEST(ImageDecoders, GifIndicesPastAShortColourMapReadNothingOutsideIt) {
    GifPicture picture = Screen(8, 1, 256);
    GifImage image;
    image.width = 8;
    image.height = 1;
    image.indices = {0, 1, 2, 3, 5, 200, 255, 1};
    image.controlBefore = {0x01, 0, 0, 5};
    picture.images.push_back(image);
    // Two entries left in the map; the image still codes 8-bit indices.
    const Bytes file = CutGlobalMap(EncodeGif(picture), 0);
    Decoded d;
    DecodeGif(file, &d);
    ASSERT_NE(d.pixels, nullptr);
    const uint32_t black = Rgba(0, 0, 0, 255);
    const uint32_t expected[8] = {MapColour(picture.globalMap, 0, 255), MapColour(picture.globalMap, 1, 255),
                                  black, black, Rgba(0, 0, 0, 0), black, black,
                                  MapColour(picture.globalMap, 1, 255)};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(d.Word(x, 0), expected[x]) << x;
}

TEST(ImageDecoders, GifImageIsPlacedAtItsOffsetAndClippedToTheScreen) {
    const struct {
        const char* name;
        int left, top, width, height;
    } cases[] = {
        {"inside", 4, 3, 3, 2},
        {"top left corner", 0, 0, 2, 2},
        {"past the right and bottom edges", 6, 4, 5, 4},
        {"wider than the screen", 0, 1, 12, 1},
        {"entirely outside", 20, 20, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifPicture picture = Screen(8, 6, 16);
        GifImage image = FullImage(c.width, c.height, 16);
        image.left = c.left;
        image.top = c.top;
        picture.images.push_back(image);
        Decoded d;
        DecodeGif(EncodeGif(picture), &d);
        ASSERT_NE(d.pixels, nullptr);
        ASSERT_EQ(d.width, 8);
        ASSERT_EQ(d.height, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const int ix = x - c.left, iy = y - c.top;
                const bool covered = ix >= 0 && iy >= 0 && ix < c.width && iy < c.height;
                const uint32_t want =
                    covered ? MapColour(picture.globalMap, image.indices[static_cast<size_t>(iy * c.width + ix)], 255)
                            : 0u;
                ASSERT_EQ(d.Word(x, y), want) << x << "," << y;
            }
    }
}

TEST(ImageDecoders, GifInterlacedRowsComeOutInScreenOrder) {
    for (int height : {1, 2, 5, 11, 17}) {
        SCOPED_TRACE(height);
        GifPicture picture = Screen(2, height, 32);
        GifImage image;
        image.width = 2;
        image.height = height;
        image.interlace = true;
        for (int y = 0; y < height; ++y) image.indices.insert(image.indices.end(), 2, static_cast<uint8_t>(y));
        picture.images.push_back(image);
        Decoded d;
        DecodeGif(EncodeGif(picture), &d);
        ASSERT_NE(d.pixels, nullptr);
        for (int y = 0; y < height; ++y) ASSERT_EQ(d.Word(1, y), MapColour(picture.globalMap, y, 255)) << y;
    }
}

TEST(ImageDecoders, GifAtThePixelLimitDecodesAndAboveIsRefused) {
    GifPicture picture = Screen(10, 10, 4);
    picture.images.push_back(FullImage(10, 10, 4));
    const Bytes file = EncodeGif(picture);
    {
        PixelLimitScope limit(100);
        Decoded d;
        DecodeGif(file, &d);
        EXPECT_NE(d.pixels, nullptr);
    }
    {
        PixelLimitScope limit(99);
        EXPECT_TRUE(Refused(DecodeGif, file));
    }
    // Logical screen of 65535 x 65535: past the default limit and past 32 bits.
    Bytes hugeScreen = file;
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xFF;
    // A small screen whose image claims 65535 x 65535.
    Bytes hugeImage = file;
    const size_t desc = 13 + 4 * 3;  // after the header and the 4-entry map
    ASSERT_EQ(hugeImage[desc], ',');
    hugeImage[desc + 5] = hugeImage[desc + 6] = hugeImage[desc + 7] = hugeImage[desc + 8] = 0xFF;
    for (const Bytes* f : {&hugeScreen, &hugeImage}) {
        Decoded d;
        DecodeGif(*f, &d);
        EXPECT_EQ(d.pixels, nullptr);
    }
}

TEST(ImageDecoders, GifImageLargerThanTheLimitFailsInsideASmallScreen) {
    GifPicture picture = Screen(4, 4, 4);
    picture.images.push_back(FullImage(60, 1, 4));
    const Bytes file = EncodeGif(picture);
    {
        PixelLimitScope limit(60);
        Decoded d;
        DecodeGif(file, &d);
        ASSERT_NE(d.pixels, nullptr);
        EXPECT_EQ(d.width, 4);
        EXPECT_EQ(d.Word(3, 0), MapColour(picture.globalMap, picture.images[0].indices[3], 255));
    }
    PixelLimitScope limit(59);
    Decoded d;
    DecodeGif(file, &d);
    EXPECT_EQ(d.pixels, nullptr);
}

TEST(ImageDecoders, GifFailuresGiveNull) {
    GifPicture picture = Screen(3, 3, 2);
    const Bytes noImage = EncodeGif(picture);
    picture.images.push_back(FullImage(3, 3, 2));
    picture.images.push_back(FullImage(3, 3, 2));
    const Bytes good = EncodeGif(picture);
    // The second image's data cut inside a sub-block: the whole file is read,
    // so the decode fails although the first image is complete.
    Bytes brokenSecond(good.begin(), good.end() - 4);
    brokenSecond.push_back(';');
    Bytes zeroScreen = good;
    zeroScreen[6] = zeroScreen[7] = 0;
    const Bytes jpegBytes = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
    const struct {
        const char* name;
        const Bytes* file;
    } cases[] = {{"no image", &noImage},
                 {"broken later image", &brokenSecond},
                 {"zero-wide screen", &zeroScreen},
                 {"not a GIF", &jpegBytes}};
    {
        Decoded d;
        DecodeGif(good, &d);
        ASSERT_NE(d.pixels, nullptr);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Refused(DecodeGif, *c.file));
    }
    int32_t w = 5, h = 5;
    EXPECT_EQ(GIF_DecodeFirstImage(nullptr, 10, &w, &h), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(GIF_DecodeFirstImage(good.data(), -1, nullptr, nullptr), nullptr);
}

// ---- Cut and corrupted files ----

Bytes SmallJpeg(bool progressive) {
    const JpegPicture picture{20, 12, JpegKind::kRgb, progressive};
    return EncodeJpeg(picture, JpegSamples(picture));
}

Bytes SmallGif() {
    GifPicture picture = Screen(12, 9, 16);
    GifImage image = FullImage(9, 7, 16);
    image.left = 2;
    image.top = 1;
    image.interlace = true;
    image.localMap = Palette(16);
    image.controlBefore = {0x01, 0, 0, 4};
    picture.images.push_back(image);
    // With its own map too: giflib's encoder loses an image's map when the
    // next image has none.
    picture.images.push_back(FullImage(5, 5, 16));
    picture.images.back().localMap = Palette(16);
    return EncodeGif(picture);
}

TEST(ImageDecoders, EveryPrefixOfAJpegGivesNullOrAWholeImage) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const Bytes file = SmallJpeg(progressive);
        // Without its end marker the image is whole: the end of the bytes
        // stands for one.
        Decoded full, unended;
        DecodeJpeg(file, &full);
        DecodeJpeg(Bytes(file.begin(), file.end() - 2), &unended);
        ASSERT_NE(full.pixels, nullptr);
        ASSERT_NE(unended.pixels, nullptr);
        ASSERT_EQ(unended.width, full.width);
        ASSERT_EQ(unended.height, full.height);
        EXPECT_EQ(std::memcmp(unended.pixels, full.pixels, static_cast<size_t>(full.width) * full.height * 4), 0);
        for (size_t n = 0; n < file.size(); ++n) {
            Bytes cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
            Decoded d;
            d.pixels = JPEG_Decode(cut.data(), static_cast<int32_t>(n), &d.width, &d.height);
            ASSERT_TRUE(NullOrWhole(d)) << n;
            if (d.pixels) {
                ASSERT_EQ(d.width, 20) << n;
                ASSERT_EQ(d.height, 12) << n;
            }
        }
    }
}

TEST(ImageDecoders, EveryPrefixOfAGifFails) {
    const Bytes file = SmallGif();
    {
        Decoded d;
        DecodeGif(file, &d);
        ASSERT_NE(d.pixels, nullptr);
    }
    // Without its trailer a file is not read through.
    for (size_t n = 0; n < file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(n));
        Decoded d;
        d.pixels = GIF_DecodeFirstImage(cut.data(), static_cast<int32_t>(n), &d.width, &d.height);
        ASSERT_EQ(d.pixels, nullptr) << n;
        ASSERT_TRUE(NullOrWhole(d)) << n;
    }
}

TEST(ImageDecoders, RandomByteFlipsGiveNullOrAWholeImage) {
    // Flipped size fields could ask for huge images: keep them small.
    PixelLimitScope limit(1 << 16);
    const Bytes files[] = {SmallJpeg(false), SmallJpeg(true), SmallGif()};
    std::mt19937 random(1234);
    for (size_t f = 0; f < std::size(files); ++f) {
        for (int round = 0; round < 300; ++round) {
            Bytes file = files[f];
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i)
                file[random() % file.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            Decoded d;
            if (f < 2)
                DecodeJpeg(file, &d);
            else
                DecodeGif(file, &d);
            ASSERT_TRUE(NullOrWhole(d)) << f << " round " << round;
            if (d.pixels) {
                ASSERT_LE(int64_t{d.width} * d.height, 1 << 16);
            }
        }
    }
}

// ---- the bounded forms ----

// An image of each kind, 40 x 30.
struct BoundedCase {
    const char* kind;
    Bytes file;
    DecodedImage (*decode)(const Bytes& file, const ImageDecodeLimits& limits);
};

std::vector<BoundedCase> BoundedCases() {
    constexpr int kWidth = 40, kHeight = 30;
    const JpegPicture jpeg{kWidth, kHeight, JpegKind::kRgb};
    GifPicture gif = Screen(kWidth, kHeight, 8);
    gif.images.push_back(FullImage(kWidth, kHeight, 8));
    const std::vector<uint32_t> png(size_t(kWidth) * kHeight, 0xFF336699u);
    return {
        {"JPEG", EncodeJpeg(jpeg, JpegSamples(jpeg)),
         [](const Bytes& f, const ImageDecodeLimits& l) {
             return JPEG_DecodeWithin(f.data(), static_cast<int32_t>(f.size()), l);
         }},
        {"GIF", EncodeGif(gif),
         [](const Bytes& f, const ImageDecodeLimits& l) {
             return GIF_DecodeWithin(f.data(), static_cast<int32_t>(f.size()), l);
         }},
        {"PNG", pngtest::EncodePng(png, kWidth, kHeight),
         [](const Bytes& f, const ImageDecodeLimits& l) {
             return PNG_DecodeWithin(f.data(), static_cast<int32_t>(f.size()), l, nullptr);
         }},
    };
}

ImageDecodeLimits Limits(int64_t width, int64_t height, int64_t pixels) {
    ImageDecodeLimits limits;
    limits.maxWidth = width;
    limits.maxHeight = height;
    limits.maxPixels = pixels;
    return limits;
}

// Restores the memory manager's failure size a test set.
struct FailureSizeScope {
    explicit FailureSizeScope(size_t bytes) { MemoryManager::SetTestFailureSize(bytes); }
    ~FailureSizeScope() { MemoryManager::SetTestFailureSize(0); }
};

TEST(ImageDecoders, BoundedDecodesRefuseAnImagePastEachLimitBeforeSizingIt) {
    const struct {
        ImageDecodeLimits limits;
        ImageDecodeError error;
    } cases[] = {
        {Limits(40, 30, 1200), ImageDecodeError::kNone},     {Limits(39, 30, 1200), ImageDecodeError::kTooLarge},
        {Limits(40, 29, 1200), ImageDecodeError::kTooLarge}, {Limits(40, 30, 1199), ImageDecodeError::kTooLarge},
    };
    for (const BoundedCase& image : BoundedCases()) {
        for (const auto& c : cases) {
            // The pixels' block cannot be had: a refusal shows nothing was asked for.
            const FailureSizeScope noPixelBlock(c.error == ImageDecodeError::kNone ? 0 : 40 * 30 * 4);
            const DecodedImage d = image.decode(image.file, c.limits);
            EXPECT_EQ(d.error, c.error) << image.kind << " " << c.limits.maxWidth << " x " << c.limits.maxHeight;
            EXPECT_EQ(d.width, 40) << image.kind;
            EXPECT_EQ(d.height, 30) << image.kind;
            EXPECT_EQ(d.pixels != nullptr, c.error == ImageDecodeError::kNone) << image.kind;
            if (d.pixels) MM_FREE(d.pixels);
        }
    }
}

TEST(ImageDecoders, BoundedDecodesFailWhenThePixelsBlockCannotBeHad) {
    static int handlerCalls = 0;
    handlerCalls = 0;
    MemoryManager::SetOutOfMemoryHandler([](const char*, int) { ++handlerCalls; });
    for (const BoundedCase& image : BoundedCases()) {
        const FailureSizeScope short_(40 * 30 * 4);
        const DecodedImage d = image.decode(image.file, Limits(40, 30, 1200));
        EXPECT_EQ(d.error, ImageDecodeError::kOutOfMemory) << image.kind;
        EXPECT_EQ(d.pixels, nullptr) << image.kind;
    }
    MemoryManager::SetOutOfMemoryHandler(nullptr);
    EXPECT_EQ(handlerCalls, 0);
    // The old forms fail the same way, with sizes of 0.
    const FailureSizeScope short_(40 * 30 * 4);
    const std::vector<BoundedCase> images = BoundedCases();
    EXPECT_TRUE(Refused(DecodeJpeg, images[0].file));
    EXPECT_TRUE(Refused(DecodeGif, images[1].file));
}

TEST(ImageDecoders, BoundedDecodesOfBytesThatAreNoImageAreCorrupt) {
    const Bytes junk(64, 0x5A);
    for (const BoundedCase& image : BoundedCases()) {
        const Bytes cut(image.file.begin(), image.file.begin() + static_cast<std::ptrdiff_t>(image.file.size() / 2));
        for (const Bytes* file : {&junk, &cut}) {
            const DecodedImage d = image.decode(*file, Limits(40, 30, 1200));
            EXPECT_EQ(d.pixels, nullptr) << image.kind;
            EXPECT_EQ(d.error, ImageDecodeError::kCorrupt) << image.kind;
        }
    }
    PngReadFailure failure = PngReadFailure::kNone;
    const DecodedImage d = PNG_DecodeWithin(junk.data(), static_cast<int32_t>(junk.size()), Limits(40, 30, 1200),
                                            &failure);
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_EQ(failure, PngReadFailure::kNotPng);
}

// ---- work bounded by the picture ----

// A GIF decodes every image to read its file through, so its images'
// pixels count together against the limit: a file of many large images
// behind a small first one is refused at the description of the image that
// passes it, before any of that image's rows is read.
TEST(ImageDecoders, AGifsImagesTogetherCountAgainstThePixelLimit) {
    GifPicture picture = Screen(1, 1, 4);
    picture.images.push_back(FullImage(1, 1, 4));
    for (int i = 0; i < 30; ++i) picture.images.push_back(FullImage(20, 20, 4));
    const Bytes file = EncodeGif(picture);
    const struct {
        int64_t pixels;
        bool decodes;
        int64_t images;      // descriptions read
        int64_t decoded;     // pixels decoded
    } cases[] = {
        {1 + 30 * 400, true, 31, 1 + 30 * 400},
        {1 + 30 * 400 - 1, false, 31, 1 + 29 * 400},
        {1 + 2 * 400, false, 4, 1 + 2 * 400},
        {400, false, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        ImageDecode_ResetWork();
        const DecodedImage d = GIF_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), Limits(1, 1, c.pixels));
        EXPECT_EQ(d.pixels != nullptr, c.decodes);
        EXPECT_EQ(d.error, c.decodes ? ImageDecodeError::kNone : ImageDecodeError::kTooLarge);
        EXPECT_EQ(d.imagesTooLarge, !c.decodes);
        EXPECT_EQ(ImageDecode_Work().gifImages, c.images);
        EXPECT_EQ(ImageDecode_Work().gifPixels, c.decoded);
        if (d.pixels) MM_FREE(d.pixels);
    }
}

// The PNG reader stops after the image's last row: compressed data that goes
// on after it is neither inflated nor read, nor is what follows (here the
// bytes of another file, as a data file's next page lies after its page).
TEST(ImageDecoders, APngIsReadNoFurtherThanItsLastRow) {
    const uint32_t pixel = 0x80402010u;
    Bytes file = pngtest::OnePixelWithTrailingData(pixel, size_t{2} << 20);
    const Bytes next = pngtest::EncodePng({0xFFFFFFFFu}, 1, 1);
    file.insert(file.end(), next.begin(), next.end());
    file.insert(file.end(), 5000, 0x5A);
    ASSERT_GT(file.size(), size_t{2} << 20);
    ImageDecode_ResetWork();
    const DecodedImage d = PNG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), Limits(16, 16, 256),
                                            nullptr);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.width, 1);
    EXPECT_EQ(d.height, 1);
    uint32_t word = 0;
    std::memcpy(&word, d.pixels, 4);
    EXPECT_EQ(word, pixel);
    MM_FREE(d.pixels);
    const ImageDecodeWork work = ImageDecode_Work();
    EXPECT_EQ(work.pngRows, 1);
    // The header, and the first of the 64 KiB chunks, which holds the row.
    EXPECT_LE(work.pngBytesRead, 2 * 65536) << "of " << file.size();

    // The textures' reader of the data file's pages stops there too.
    ImageDecode_ResetWork();
    int32_t w = -1, h = -1;
    ASSERT_NE(ReadPNG_Open(file.data(), static_cast<int32_t>(file.size()), &w, &h, false), nullptr);
    ReadPNG_Close();
    EXPECT_EQ(w, 1);
    EXPECT_LE(ImageDecode_Work().pngBytesRead, 2 * 65536);

    // An image whose last row comes in its last data chunk, other bytes after
    // its end: it is read to that chunk's end and no further.
    Bytes whole = pngtest::EncodePng(std::vector<uint32_t>(64 * 64, 0xFF336699u), 64, 64);
    const size_t imageBytes = whole.size();
    whole.insert(whole.end(), next.begin(), next.end());
    whole.insert(whole.end(), 5000, 0x5A);
    ImageDecode_ResetWork();
    ASSERT_NE(ReadPNG_Open(whole.data(), static_cast<int32_t>(whole.size()), &w, &h, false), nullptr);
    ReadPNG_Close();
    EXPECT_EQ(w, 64);
    EXPECT_LE(ImageDecode_Work().pngBytesRead, static_cast<int64_t>(imageBytes));
}

// Compressed text chunks before the image are skipped, not inflated: libpng
// asks for no block the size of their text.
TEST(ImageDecoders, APngsCompressedTextsAreSkippedUninflated) {
    const Bytes file = pngtest::OnePixelWithCompressedTexts(0xFF0000FFu, 20, size_t{1} << 20);
    ASSERT_LT(file.size(), size_t{1} << 20);
    ImageDecode_ResetWork();
    const DecodedImage d = PNG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), Limits(16, 16, 256),
                                            nullptr);
    ASSERT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.width, 1);
    MM_FREE(d.pixels);
    EXPECT_LT(ImageDecode_Work().pngLibraryBytes, int64_t{1} << 20);
}

// An admission that records what it is asked and answers as told, and may
// raise an abort flag as it answers (a shut-down that comes mid-decode).
class RecordingAdmission : public ImageDecodeAdmission {
public:
    ImageDecodeError answer = ImageDecodeError::kNone;
    std::atomic<bool>* raise = nullptr;
    int calls = 0;
    int32_t width = -1, height = -1;
    int64_t decoderBytes = -1;
    ImageDecodeError Admit(int32_t w, int32_t h, int64_t bytes) override {
        ++calls;
        width = w;
        height = h;
        decoderBytes = bytes;
        if (raise) raise->store(true);
        return answer;
    }
};

int64_t RowsDecoded(const ImageDecodeWork& work) { return work.gifPixels + work.pngRows + work.jpegRows; }

std::vector<BoundedCase> EveryKindOfImage() {
    std::vector<BoundedCase> cases = BoundedCases();
    const JpegPicture progressive{40, 30, JpegKind::kRgb, true};
    cases.push_back({"progressive JPEG", EncodeJpeg(progressive, JpegSamples(progressive)),
                     [](const Bytes& f, const ImageDecodeLimits& l) {
                         return JPEG_DecodeWithin(f.data(), static_cast<int32_t>(f.size()), l);
                     }});
    return cases;
}

// The admission is asked once the size is known, before the pixels' block
// is sized: its refusal ends the decode with its answer, nothing decoded.
TEST(ImageDecoders, TheAdmissionIsAskedWithTheSizeBeforeAnyBlockAndItsRefusalEndsTheDecode) {
    int64_t baselineJpegBytes = 0;
    for (const BoundedCase& image : EveryKindOfImage()) {
        SCOPED_TRACE(image.kind);
        for (ImageDecodeError answer : {ImageDecodeError::kNone, ImageDecodeError::kNoRoom}) {
            RecordingAdmission admission;
            admission.answer = answer;
            ImageDecodeLimits limits = Limits(40, 30, 1200);
            limits.admission = &admission;
            ImageDecode_ResetWork();
            const FailureSizeScope noPixelBlock(answer == ImageDecodeError::kNone ? 0 : 40 * 30 * 4);
            const DecodedImage d = image.decode(image.file, limits);
            EXPECT_EQ(admission.calls, 1);
            EXPECT_EQ(admission.width, 40);
            EXPECT_EQ(admission.height, 30);
            EXPECT_GT(admission.decoderBytes, 0);
            EXPECT_EQ(d.error, answer);
            EXPECT_EQ(d.pixels != nullptr, answer == ImageDecodeError::kNone);
            if (answer != ImageDecodeError::kNone) {
                EXPECT_EQ(RowsDecoded(ImageDecode_Work()), 0);
            }
            if (d.pixels) MM_FREE(d.pixels);
            if (std::string(image.kind) == "JPEG") baselineJpegBytes = admission.decoderBytes;
            // A progressive image keeps its coefficients: 128 bytes a block of
            // each component (5 x 4 blocks of three) beside the baseline's rows.
            if (std::string(image.kind) == "progressive JPEG") {
                EXPECT_GE(admission.decoderBytes, baselineJpegBytes + 3 * 5 * 4 * 128);
            }
        }
    }
}

// A decode gives up on the abort flag: set before it starts, or while it
// runs (raised here as the admission answers, once the header is read), it
// ends the decode before a row is decoded, for every kind.
TEST(ImageDecoders, ADecodeGivesUpOnTheAbortFlag) {
    for (const BoundedCase& image : EveryKindOfImage()) {
        SCOPED_TRACE(image.kind);
        for (bool beforeStart : {true, false}) {
            std::atomic<bool> abort{beforeStart};
            RecordingAdmission admission;
            if (!beforeStart) admission.raise = &abort;
            ImageDecodeLimits limits = Limits(40, 30, 1200);
            limits.abort = &abort;
            limits.admission = &admission;
            ImageDecode_ResetWork();
            const DecodedImage d = image.decode(image.file, limits);
            EXPECT_EQ(d.error, ImageDecodeError::kAborted) << (beforeStart ? "before" : "while");
            EXPECT_EQ(d.pixels, nullptr);
            EXPECT_EQ(admission.calls, beforeStart ? 0 : 1);
            EXPECT_EQ(RowsDecoded(ImageDecode_Work()), 0) << (beforeStart ? "before" : "while");
            if (d.pixels) MM_FREE(d.pixels);
        }
    }
}

// The bytes of a file a marker's search reads: all but its first marker's
// and its segments' (each the length its two bytes give, those two with it).
int64_t SearchedBytes(const Bytes& file) {
    int64_t segments = 2;
    size_t i = 2;
    while (i + 3 < file.size()) {
        if (file[i] != 0xFF) {
            ++i;
            continue;
        }
        const uint8_t code = file[i + 1];
        const bool parameterless = code == 0x00 || code == 0x01 || code == 0xFF || (code >= 0xD0 && code <= 0xD9);
        if (parameterless) {
            i += code == 0xFF ? 1 : 2;
            continue;
        }
        const size_t length = size_t{file[i + 2]} << 8 | file[i + 3];
        segments += static_cast<int64_t>(length);
        i += 2 + length;
    }
    return static_cast<int64_t>(file.size()) - segments;
}

// The work the walk gives a hand-made file, every byte of which it reads
// (no segment of it is skipped): its terms beside its bytes, a unit for
// each byte and another for each its marker's search reads, and 2 more for
// the FF of each stuffed zero in its scans' data.
int64_t WithItsBytes(int64_t beside, const Bytes& file) {
    int64_t stuffed = 0;
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0) ++stuffed;
    return beside + static_cast<int64_t>(file.size()) + SearchedBytes(file) + 2 * stuffed;
}


// Within each of a JPEG's bounds: its whole work, its own blocks'
// decoding (but its padding blocks'), and its work beside its blocks'.
bool WithinItsBounds(const JpegScanCount& n) {
    return n.work <= n.allowance && n.blockWork - n.paddingWork + n.setUpWork <= n.ownAllowance &&
           n.work - n.blockWork <= n.besideAllowance;
}

// A JPEG's scans each ask the decoder's work on the blocks their data
// codes, by their kind and band, and their own set-up beside; together with
// the file's markers, tables and bytes they may ask what the picture's own
// blocks and the floor allow. A file that asks more (a scan repeated far
// past what any encoder writes, each coding every coefficient of its band)
// is refused as too large from its markers, before the decoder begins any
// scan; one within decodes whole. Each case adds scans one by one: the work
// grows with each by the scan's own, and the file decodes exactly up to the
// copies its kind's weights allow. The picture's 30 blocks, its 5 rows of
// MCUs and the floor allow 60,852 units (30 x 1,680 + 5 x 324 + 8,832). Its
// nine markers (10 each, and 34 more for each of its seven segments), three
// Huffman tables (80 each), DC scan (23 a block; 104 for its set-up, 28 for
// the marker that ends its data, 18 for each of its 5 rows, 180 to build
// its table of 2 codes) and AC scan (8 + 8 x 63 a block, and the same
// beside) ask 17,422 beside their bytes (a unit each, and one more for each
// a marker's search reads: all but the segments'); each copy its scan's own
// and its header's 44: an AC refinement of every coefficient (10 + 5 x 63 a
// block) 10,196, an AC first scan again 15,806, a refinement of one
// coefficient 896, a DC refinement (which builds no table) 746, a DC scan
// again 1,136.
TEST(ImageDecoders, AJpegsScansAskAtMostTheWorkItsBlocksAllowOrItIsRefusedBeforeAnyScanBegins) {
    using jpeghand::HandScan;
    using jpeghand::ScanKind;
    struct Case {
        const char* what;
        HandScan scan;
        int64_t perCopy;  // beside its bytes
        int loads;        // the most copies that load
    };
    const Case cases[] = {
        // The kind of file that cost twelve usual decodes: a DC scan, an AC
        // scan, then AC refinements of every coefficient.
        {"AC refinements", {ScanKind::kAcRefine, 1, 63}, 10196, 3},
        {"AC first scans again", {ScanKind::kAcFirst, 1, 63}, 15806, 2},
        {"AC refinements of one coefficient", {ScanKind::kAcRefine, 5, 5}, 896, 45},
        {"DC refinements", {ScanKind::kDcRefine, 0, 0}, 746, 54},
        {"DC scans again", {ScanKind::kDcFirst, 0, 0}, 1136, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t lastWork = 0;
        for (int copies = 0; copies <= c.loads + 1; ++copies) {
            SCOPED_TRACE(copies);
            const Bytes file = jpeghand::GreyProgressive(48, 40, jpeghand::Times(copies, c.scan));
            ImageDecode_ResetWork();
            const DecodedImage d =
                JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), Limits(48, 40, 48 * 40));
            const JpegScanCount& n = d.scanCount;
            EXPECT_EQ(n.scans, 2 + copies);
            EXPECT_EQ(n.pictureBlocks, 30);
            EXPECT_EQ(n.allowance, 60852);
            EXPECT_GT(n.work, lastWork);
            lastWork = n.work;
            const bool within = copies <= c.loads;
            EXPECT_EQ(n.work <= n.allowance, within);
            if (within) {
                EXPECT_EQ(n.work, WithItsBytes(17422 + copies * c.perCopy, file));
                EXPECT_EQ(n.bytes, static_cast<int64_t>(file.size()));
                EXPECT_EQ(n.markers, 9 + copies);
            }
            EXPECT_EQ(d.pixels != nullptr, within);
            EXPECT_EQ(d.scansTooLarge, !within);
            EXPECT_EQ(d.error, within ? ImageDecodeError::kNone : ImageDecodeError::kTooLarge);
            // The work: every scan and row, or none at all.
            const ImageDecodeWork work = ImageDecode_Work();
            EXPECT_EQ(work.jpegScans, within ? 2 + copies : 0);
            EXPECT_EQ(RowsDecoded(work), within ? 40 : 0);
            if (d.pixels) MM_FREE(d.pixels);
        }
    }
}

// A scan asks its own set-up beside its blocks, so a tiny picture's many
// scans are counted: each its 104 units (which its blocks' decoding
// counts too, as it does its tables), 28 for the marker that ends its
// data, 18 for each row of MCUs it passes through, 176 and 2 a code for
// each Huffman table it builds (one for each of its components a DC scan
// decodes, the AC table of an AC scan, none for a DC refinement), 44 for
// its header's marker and a unit for each byte of its header and data (and
// another for each its marker's search reads). A picture's allowance has
// the floor (8,832) beside its blocks' 1,680 each and 324 for each row of
// its MCUs, and its work beside its blocks' decoding may ask 512 a block of
// it, so the costliest file of many scans a tiny picture takes loads, and
// one more scan is refused before any scan begins. A picture whose MCU
// would hold more than ten blocks (luma sampled 4 x 4) has its components'
// own blocks, 3 for a 1 x 1 picture, not the 18 of an MCU no scan can
// hold. Each copy's work, beside its bytes: a DC scan of a block 23 + 104 +
// 28 + 18 + 180 + 44 = 397; a DC refinement 16 + 104 + 28 + 18 + 44 = 210;
// an AC scan of a block 512 + 104 + 28 + 18 + 180 + 44 = 886; an
// interleaved DC scan of the 6 blocks of a 4:2:0 MCU 138 + 104 + 28 + 18 +
// 3 x 180 + 44 = 872; a DC scan of 64 blocks in 8 rows 1,472 + 104 + 28 +
// 144 + 180 + 44 = 1,972.
TEST(ImageDecoders, EachScanAsksItsOwnSetUpAndATinyPictureHasTheFloor) {
    using namespace jpeghand;
    const std::vector<HandSampling> yuv = {{2, 2}, {1, 1}, {1, 1}}, luma44 = {{4, 4}, {1, 1}, {1, 1}};
    struct Case {
        const char* what;
        std::function<Bytes(int)> make;
        int width, height;
        int64_t blocks;
        int64_t allowance;
        int64_t perCopy;  // beside its bytes
        int loads;        // the most copies that load
    };
    const Case cases[] = {
        {"1 x 1 grey, DC scans again", [](int n) { return GreyProgressive(1, 1, Times(n, {ScanKind::kDcFirst, 0, 0})); },
         1, 1, 1, 10836, 397, 21},
        {"1 x 1 grey, DC refinements",
         [](int n) { return GreyProgressive(1, 1, Times(n, {ScanKind::kDcRefine, 0, 0})); }, 1, 1, 1, 10836, 210, 38},
        {"1 x 1 grey, AC scans again",
         [](int n) { return GreyProgressive(1, 1, Times(n, {ScanKind::kAcFirst, 1, 63})); }, 1, 1, 1, 10836, 886, 9},
        // 3 own blocks at 1,680 and 3 of padding at 64.
        {"1 x 1 at 4:2:0, interleaved DC scans again",
         [&](int n) { return Progressive(1, 1, yuv, TimesOf(n, {{ScanKind::kDcFirst, 0, 0}, -1})); }, 1, 1, 6, 14388,
         872, 10},
        {"1 x 1, luma sampled 4 x 4, chroma DC refinements",
         [&](int n) { return Progressive(1, 1, luma44, TimesOf(n, {{ScanKind::kDcRefine, 0, 0}, 1})); }, 1, 1, 3, 14196,
         210, 35},
        {"64 x 64 grey, DC scans again",
         [](int n) { return GreyProgressive(64, 64, Times(n, {ScanKind::kDcFirst, 0, 0})); }, 64, 64, 64, 118944, 1972,
         39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes none = c.make(0);
        const DecodedImage base =
            JPEG_DecodeWithin(none.data(), static_cast<int32_t>(none.size()), Limits(c.width, c.height, 1 << 20));
        ASSERT_NE(base.pixels, nullptr);
        MM_FREE(base.pixels);
        const int64_t beside = base.scanCount.work - WithItsBytes(0, none);
        for (int copies : {c.loads - 1, c.loads, c.loads + 1}) {
            SCOPED_TRACE(copies);
            const Bytes file = c.make(copies);
            ImageDecode_ResetWork();
            const DecodedImage d =
                JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), Limits(c.width, c.height, 1 << 20));
            const JpegScanCount& n = d.scanCount;
            EXPECT_EQ(n.pictureBlocks, c.blocks);
            EXPECT_EQ(n.allowance, c.allowance);
            const bool within = copies <= c.loads;
            if (within) { EXPECT_EQ(n.work, WithItsBytes(beside + copies * c.perCopy, file)); }
            EXPECT_EQ(WithinItsBounds(n), within);
            EXPECT_EQ(d.pixels != nullptr, within);
            EXPECT_EQ(d.scansTooLarge, !within);
            const ImageDecodeWork work = ImageDecode_Work();
            EXPECT_EQ(work.jpegScans, within ? n.scans : 0);
            EXPECT_EQ(RowsDecoded(work), within ? c.height : 0);
            if (d.pixels) MM_FREE(d.pixels);
        }
    }
}

// Every marker the decoder's marker reader takes asks 10 units beside its
// bytes (a segment's 34 more), every byte it reads a unit, and every byte
// a marker's search reads (a marker's own two, and all between markers
// outside a segment) a unit more, every fill byte FF and the FF of every
// stuffed zero 2 more, every Huffman table a segment defines 80 beside its
// bytes, every marker the decoder's resynchronisation passes over in a
// scan's data 12 more, and every marker the marker reader's search finds
// past bytes it discards (a stray byte, a stuffed zero: the decoder's
// warning and its search again) 28 more: markers, tables, fill and stray
// bytes between the scans, markers the decoder passes over in a scan's
// data, and those before the frame count as the scans do, the last against
// the floor alone (no size is known before the frame: a picture of 64 x 64,
// whose work beside its blocks' decoding may ask more than the floor, 512
// a block with its rows' and the floor, shows it).
// The most a picture takes of each loads, and one more is refused before
// any scan begins. Each copy's work: a TEM or a restart marker between
// scans 10 + 2 (a run of them is read as one: only the first's search asks
// its 2 bytes); two fill bytes 2 + 2 + 2 x 2; two bytes past a scan's
// data 2 + 2; a stuffed zero 2 + 2 + 2; an empty comment 10 + 34 + 4 + 2; a
// table segment of 16 tables of one code (292 bytes) 10 + 34 + 292 + 2 + 16
// x 80 = 1,618; one of 16 tables of 16-bit values (2,068 bytes) 10 + 34 +
// 2,068 + 2; a marker of no meaning in a scan's data, which the decoder
// passes over to its restart marker, 10 + 12 + 2 + 2; a stray byte and a
// TEM 10 + 3 + 3 + 28, a stray byte, a fill byte and a restart marker 10 +
// 4 + 4 + 2 + 28, a stuffed zero and a TEM 10 + 4 + 4 + 2 + 28, but the
// first copy's stray byte or stuffed zero, which the decoder reads as the
// end of the scan's data, asks no warning; the same before the frame, where
// each asks its warning; a stray byte before each marker of no meaning in
// a scan's data 10 + 12 + 3 + 3 + 28, the first again without; a comment of
// a byte, which the decoder skips, 10 + 34 + 4 + 2 and 5 for its skip.
TEST(ImageDecoders, MarkersTablesAndBytesBetweenScansAndBeforeTheFrameAskTheirWork) {
    using namespace jpeghand;
    const Bytes tiny = GreyProgressive(1, 1, {});
    const Bytes small = GreyProgressive(64, 64, {});
    // A picture of two MCUs with a restart marker between them, and copies
    // of `unit` (a marker of no meaning) before it.
    const auto passedOver = [](const Bytes& unit) {
        return [unit](int64_t n) {
        Bytes f;
        Start(f);
        Quant(f, 0);
        Frame(f, 0xC2, 16, 8, {{1, 1, 1, 0}});
        HandTables(f);
        RestartInterval(f, 1);
        ScanHeader(f, {{1, 0, 0}}, 0, 0, 0, 0);
        ScanData(f, ScanKind::kDcFirst, 1, 1, 0, 0);
        const Bytes more = Repeated(unit, n);
        f.insert(f.end(), more.begin(), more.end());
        Marker(f, 0xD0);
        ScanData(f, ScanKind::kDcFirst, 1, 1, 0, 0, 0, 2);
        ScanHeader(f, {{1, 0, 0}}, 1, 63, 0, 0);
        ScanData(f, ScanKind::kAcFirst, 2, 1, 1, 63, 1);
        End(f);
        return f;
        };
    };
    struct Case {
        const char* what;
        std::function<Bytes(int64_t)> make;
        int size;
        int64_t perCopy;
        int64_t loads;
        bool beforeFrame;   // refused by the floor before the frame
        int64_t once = 0;   // beside the copies, when there is one
    };
    const Bytes strayTem = {0x00, 0xFF, 0x01}, strayRestart = {0x00, 0xFF, 0xFF, 0xD3},
                stuffedTem = {0xFF, 0x00, 0xFF, 0x01};
    const Case cases[] = {
        {"TEM markers between scans", [&](int64_t n) { return BeforeEnd(tiny, kTem, n); }, 1, 12, 682, false, 2},
        {"restart markers between scans", [&](int64_t n) { return BeforeEnd(tiny, kRestartBetweenScans, n); }, 1, 12,
         682, false, 2},
        {"fill before the end", [&](int64_t n) { return BeforeEnd(tiny, Bytes{0xFF, 0xFF}, n); }, 1, 8, 1024, false},
        {"bytes past the last scan's data", [&](int64_t n) { return BeforeEnd(tiny, Bytes{0x55, 0x55}, n); }, 1, 4,
         2048, false},
        {"stuffed zeros past the last scan's data", [&](int64_t n) { return BeforeEnd(tiny, Bytes{0xFF, 0x00}, n); },
         1, 6, 1365, false},
        {"empty comments", [&](int64_t n) { return BeforeEnd(tiny, kEmptyComment, n); }, 1, 50, 163, false},
        {"Huffman tables", [&](int64_t n) { return BeforeEnd(tiny, TinyHuffmanTables(16), n); }, 1, 1618, 5, false},
        {"quantisation tables", [&](int64_t n) { return BeforeEnd(tiny, WideQuantTables(16), n); }, 1, 2114, 3, false},
        {"markers passed over in a scan's data", passedOver({0xFF, 0x02}), 16, 26, 329, false},
        {"TEM markers before the frame", [&](int64_t n) { return AfterStart(small, kTem, n); }, 64, 12, 725, true, 2},
        {"TEM markers between the scans of 64 x 64", [&](int64_t n) { return BeforeEnd(small, kTem, n); }, 64, 12,
         3289, false, 2},
        {"a stray byte before each TEM between scans", [&](int64_t n) { return BeforeEnd(tiny, strayTem, n); }, 1, 44,
         186, false, -28},
        {"a stray byte and a fill byte before each restart marker between scans",
         [&](int64_t n) { return BeforeEnd(tiny, strayRestart, n); }, 1, 48, 171, false, -28},
        {"a stuffed zero before each TEM between scans", [&](int64_t n) { return BeforeEnd(tiny, stuffedTem, n); }, 1,
         48, 171, false, -28},
        {"a stray byte before each TEM before the frame", [&](int64_t n) { return AfterStart(small, strayTem, n); }, 64,
         44, 197, true},
        {"a stray byte before each marker passed over in a scan's data", passedOver({0x00, 0xFF, 0x02}), 16, 56, 153,
         false, -28},
        {"comments of a byte, which the decoder skips", [&](int64_t n) { return BeforeEnd(tiny, kOneByteComment, n); },
         1, 55, 149, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes none = c.make(0);
        const ImageDecodeLimits limits = Limits(c.size, c.size, 1 << 20);
        const DecodedImage base = JPEG_DecodeWithin(none.data(), static_cast<int32_t>(none.size()), limits);
        ASSERT_NE(base.pixels, nullptr);
        MM_FREE(base.pixels);
        for (int64_t copies : {c.loads, c.loads + 1}) {
            SCOPED_TRACE(copies);
            const Bytes file = c.make(copies);
            ImageDecode_ResetWork();
            const DecodedImage d = JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), limits);
            const JpegScanCount& n = d.scanCount;
            const bool within = copies <= c.loads;
            if (within) {
                EXPECT_EQ(n.work, base.scanCount.work + copies * c.perCopy + c.once);
                EXPECT_LE(n.work, n.allowance);
            }
            EXPECT_EQ(d.pixels != nullptr, within);
            EXPECT_EQ(d.scansTooLarge, !within);
            EXPECT_EQ(n.beforeFrame, !within && c.beforeFrame);
            EXPECT_EQ(ImageDecode_Work().jpegScans, within ? base.scanCount.scans : 0);
            if (d.pixels) MM_FREE(d.pixels);
        }
    }
}

// Millions of markers before the frame, or between the frame and the first
// scan, are refused from the walk before libjpeg reads the header: the walk
// stops once their work passes the floor (before the frame) or what the
// work beside the blocks' decoding may ask, having read a few thousand bytes of the file's millions, and
// the decoder's source never hands libjpeg a slice past the first (its
// looks between slices never come).
int g_decoderLooks = 0;
void CountDecoderLooks() { ++g_decoderLooks; }
TEST(ImageDecoders, AHeaderOfMillionsOfMarkersIsRefusedBeforeLibjpegReadsIt) {
    using namespace jpeghand;
    const Bytes tiny = GreyProgressive(1, 1, {});
    // The TEM markers after the frame header: before the Huffman tables.
    ASSERT_EQ(tiny[kGreyFrameEnd - 13 + 1], 0xC2);
    const Bytes afterFrame = AfterGreyFrame(tiny, kTem, 1'000'000);
    const struct {
        const char* what;
        Bytes file;
        bool beforeFrame;
    } cases[] = {
        {"before the frame", AfterStart(tiny, kTem, 1'000'000), true},
        {"between the frame and the first scan", afterFrame, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_decoderLooks = 0;
        ImageDecode_SetProgressHook(CountDecoderLooks);
        ImageDecode_ResetWork();
        const DecodedImage d = JPEG_DecodeWithin(c.file.data(), static_cast<int32_t>(c.file.size()), Limits(1, 1, 1));
        ImageDecode_SetProgressHook(nullptr);
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_TRUE(d.scansTooLarge);
        EXPECT_EQ(d.scanCount.beforeFrame, c.beforeFrame);
        if (c.beforeFrame) {
            EXPECT_GT(d.scanCount.work, kJpegWorkFloor);
        } else {
            EXPECT_GT(d.scanCount.work - d.scanCount.blockWork, d.scanCount.besideAllowance);
        }
        // Each byte asks at least a unit: the walk read no more than its bound in bytes.
        EXPECT_LE(d.scanCount.bytes, (c.beforeFrame ? kJpegWorkFloor : d.scanCount.allowance) + 16);
        EXPECT_LT(d.scanCount.bytes, 12000);
        EXPECT_EQ(g_decoderLooks, 0);
        EXPECT_EQ(ImageDecode_Work().jpegScans, 0);
    }
}

// A usual encoder's file: it loads, its work within its allowance.
void ExpectLoadsWithinItsAllowance(const Bytes& file) {
    const DecodedImage d =
        JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), Limits(1 << 14, 1 << 14, 1 << 20));
    EXPECT_NE(d.pixels, nullptr);
    EXPECT_LE(d.scanCount.work, d.scanCount.allowance);
    if (d.pixels) MM_FREE(d.pixels);
}

// Every file a usual encoder writes loads: libjpeg's own scans for grey,
// colour at full and at half chroma resolution, four components, baseline
// and progressive, Huffman and arithmetic coded, with restart markers or
// without, at sizes of a few blocks and of many, padding included.
TEST(ImageDecoders, EveryUsualEncodingIsWithinItsAllowance) {
    int files = 0;
    for (JpegKind kind : {JpegKind::kGrey, JpegKind::kRgb, JpegKind::kCmyk})
        for (bool progressive : {false, true})
            for (bool subsampled : {false, true})
                for (bool arithmetic : {false, true})
                    for (int restarts : {0, 1})
                        for (int size : {1, 9, 70}) {
                            if (subsampled && kind == JpegKind::kGrey) continue;
                            JpegPicture picture{size, size + 3, kind, progressive, subsampled, arithmetic, restarts};
                            SCOPED_TRACE(testing::Message() << Components(kind) << " components, " << size
                                                            << (progressive ? " progressive" : " baseline")
                                                            << (subsampled ? " subsampled" : "")
                                                            << (arithmetic ? " arithmetic" : "")
                                                            << (restarts ? " restarts" : ""));
                            ExpectLoadsWithinItsAllowance(EncodeJpeg(picture, JpegSamples(picture)));
                            ++files;
                        }
    EXPECT_EQ(files, 120);
}

// The same for libjpeg's densest files, of noise at high quality, whose
// bytes ask the most, and the shapes that ask the most beside their
// blocks: a picture a block wide or high (its rows), four components at a
// few blocks (their scans and tables against the floor), a restart marker
// after every block. The tightest: four components of 8 x 8, progressive,
// asking 14,344 of its 15,044 (7,748 beside its four blocks' 1,568 each and
// its row's 324, of the floor's 8,448); a grey picture 1,024 x 8,
// progressive with a restart after every block, at quality 100, asking
// 201,828 of its 209,476.
TEST(ImageDecoders, EveryUsualEncodingOfNoiseIsWithinItsAllowance) {
    int files = 0;
    for (JpegKind kind : {JpegKind::kGrey, JpegKind::kRgb, JpegKind::kCmyk})
        for (bool subsampled : {false, true})
            for (bool progressive : {false, true})
                for (bool arithmetic : {false, true})
                    for (int restarts : {0, 1})
                        for (int quality : {90, 100})
                            for (const auto& [w, h] : {std::pair{1, 1}, {8, 8}, {9, 12}, {8, 1024}, {1024, 8}, {70, 73}}) {
                                if (subsampled && kind == JpegKind::kGrey) continue;
                                JpegPicture picture{w, h, kind, progressive, subsampled, arithmetic, restarts};
                                picture.quality = quality;
                                SCOPED_TRACE(testing::Message() << Components(kind) << " components, " << w << " x "
                                                                << h << (progressive ? " progressive" : " baseline")
                                                                << (subsampled ? " subsampled" : "")
                                                                << (arithmetic ? " arithmetic" : "")
                                                                << (restarts ? " restarts" : "") << " quality "
                                                                << quality);
                                Bytes noise(static_cast<size_t>(w) * h * Components(kind));
                                std::mt19937 random(static_cast<uint32_t>(files));
                                for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
                                ExpectLoadsWithinItsAllowance(EncodeJpeg(picture, noise));
                                ++files;
                            }
    EXPECT_EQ(files, 480);
}

// The work counts the blocks a scan's data codes, an interleaved scan's
// padding included, against the picture's own blocks: a 1 x 1 picture
// whose luma is sampled 4 x 2 codes ten blocks in each interleaved DC scan
// for its three, and fourteen such scans still load.
TEST(ImageDecoders, AFewBlocksPictureOfManyInterleavedScansLoads) {
    using namespace jpeghand;
    Bytes f;
    Start(f);
    Quant(f, 0);
    Frame(f, 0xC2, 1, 1, {{1, 4, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
    HandTables(f);
    ScanHeader(f, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, 0, 0, 13);
    ScanData(f, ScanKind::kDcFirst, 1, 10, 0, 0);
    for (int al = 12; al >= 0; --al) {
        ScanHeader(f, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, 0, al + 1, al);
        ScanData(f, ScanKind::kDcRefine, 1, 10, 0, 0);
    }
    End(f);
    ImageDecode_ResetWork();
    const DecodedImage d = JPEG_DecodeWithin(f.data(), static_cast<int32_t>(f.size()), Limits(1, 1, 1));
    EXPECT_NE(d.pixels, nullptr);
    EXPECT_EQ(d.scanCount.scans, 14);
    EXPECT_EQ(d.scanCount.pictureBlocks, 10);
    EXPECT_EQ(ImageDecode_Work().jpegScans, 14);
    if (d.pixels) MM_FREE(d.pixels);
}

// An interleaved scan's padding blocks at the right and bottom edges,
// which a usual encoder codes flat, are allowed what its scans ask of them,
// not a block's whole allowance, and for their own decoding alone: in a
// sequential frame what a sequential scan asks (424 units), in a
// progressive one 64 (its DC scan and refinement ask 32). A picture whose
// luma is sampled 2 x 4 has 10 blocks in its MCU, 7 of them padding at 1 x
// 1 (its own: one of luma and one of each chroma), 13 of its 20 at 17 x 5
// (three of luma and two of each chroma its own, the last column of each
// holding one column of samples), so its allowance is its own blocks'
// 1,680 each, its padding's, its row's 324 and the floor: 14,644 and 21,748
// progressive, 17,164 sequential; its own blocks' decoding may ask its own
// blocks', its row's and the floor's: 14,196, and at 17 x 5, where its
// three blocks of a column are allowed 440 each, 17,196. Each interleaved
// DC scan again asks 23 a block, 104, 28 for the marker that ends its data,
// 18 for its row, 180 for each of its three tables and 44 for its header:
// the most copies load, one more is refused before any scan begins; so is
// a stray byte before each TEM between its scans (10 + 3 + 3 + 28 each, the
// first's stray byte read as its data's end), and after a sequential scan
// of its ten blocks (424 each).
TEST(ImageDecoders, APicturesPaddingBlocksAreAllowedWhatAUsualEncodersScansAskOfThem) {
    using namespace jpeghand;
    const std::vector<HandSampling> luma24 = {{2, 4}, {1, 1}, {1, 1}};
    struct Case {
        const char* what;
        std::function<Bytes(int)> make;
        int width, height;
        int64_t blocks, padding, allowance, ownAllowance;
        int64_t perCopy;  // beside its bytes
        int64_t once;     // beside the copies, when there is one
        int loads;
    };
    const Case cases[] = {
        {"1 x 1, DC scans again", [&](int n) { return Progressive(1, 1, luma24, TimesOf(n, {{ScanKind::kDcFirst, 0, 0}, -1})); },
         1, 1, 10, 7, 14644, 14196, 964, 0, 10},
        {"17 x 5, DC scans again",
         [&](int n) { return Progressive(17, 5, luma24, TimesOf(n, {{ScanKind::kDcFirst, 0, 0}, -1})); }, 17, 5, 20, 13,
         21748, 17196, 1194, 0, 11},
        {"1 x 1, a stray byte before each TEM",
         [&](int n) { return BeforeEnd(Progressive(1, 1, luma24, {}), {0x00, 0xFF, 0x01}, n); }, 1, 1, 10, 7, 14644,
         14196, 44 - 6, -28, 181},
        {"1 x 1 sequential, a stray byte before each TEM",
         [&](int n) {
             Bytes f;
             Start(f);
             Quant(f, 0);
             Frame(f, 0xC0, 1, 1, {{1, 2, 4, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}});
             HandTables(f);
             ScanHeader(f, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, 63, 0, 0);
             ScanData(f, ScanKind::kSequential, 1, 10, 0, 63);
             End(f);
             return BeforeEnd(f, {0x00, 0xFF, 0x01}, n);
         },
         1, 1, 10, 7, 17164, 14196, 44 - 6, -28, 188},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes none = c.make(0);
        const ImageDecodeLimits limits = Limits(c.width, c.height, 1 << 10);
        const DecodedImage base = JPEG_DecodeWithin(none.data(), static_cast<int32_t>(none.size()), limits);
        ASSERT_NE(base.pixels, nullptr);
        MM_FREE(base.pixels);
        const int64_t beside = base.scanCount.work - WithItsBytes(0, none);
        for (int copies : {c.loads, c.loads + 1}) {
            SCOPED_TRACE(copies);
            const Bytes file = c.make(copies);
            ImageDecode_ResetWork();
            const DecodedImage d = JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), limits);
            const JpegScanCount& n = d.scanCount;
            EXPECT_EQ(n.pictureBlocks, c.blocks);
            EXPECT_EQ(n.paddingBlocks, c.padding);
            EXPECT_EQ(n.allowance, c.allowance);
            EXPECT_EQ(n.ownAllowance, c.ownAllowance);
            const bool within = copies <= c.loads;
            if (within) {
                EXPECT_EQ(n.work, WithItsBytes(beside + copies * c.perCopy + c.once, file));
            }
            EXPECT_EQ(WithinItsBounds(n), within);
            EXPECT_EQ(d.pixels != nullptr, within);
            EXPECT_EQ(d.scansTooLarge, !within);
            EXPECT_EQ(ImageDecode_Work().jpegScans, within ? n.scans : 0);
            if (d.pixels) MM_FREE(d.pixels);
        }
    }
}

// A picture's three allowances (JpegScanCount).
struct Allowances {
    int64_t whole, own, beside;
};
// For each unit, the most copies of what its `make` repeats that load, and
// one more refused before any scan begins, the picture's allowances as given.
struct TheMostThatLoad {
    const char* what;
    std::function<Bytes(int64_t)> make;
    int64_t loads;
};
void ExpectTheMostLoad(std::initializer_list<TheMostThatLoad> units, const ImageDecodeLimits& limits,
                       const Allowances& allowances) {
    for (const TheMostThatLoad& unit : units) {
        SCOPED_TRACE(unit.what);
        for (int64_t copies : {unit.loads, unit.loads + 1}) {
            SCOPED_TRACE(copies);
            const Bytes file = unit.make(copies);
            ImageDecode_ResetWork();
            const DecodedImage d = JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), limits);
            const JpegScanCount& n = d.scanCount;
            const bool within = copies <= unit.loads;
            EXPECT_EQ(n.allowance, allowances.whole);
            EXPECT_EQ(n.ownAllowance, allowances.own);
            EXPECT_EQ(n.besideAllowance, allowances.beside);
            EXPECT_EQ(WithinItsBounds(n), within);
            EXPECT_EQ(d.pixels != nullptr, within);
            EXPECT_EQ(d.scansTooLarge, !within);
            EXPECT_EQ(ImageDecode_Work().jpegScans, within ? n.scans : 0);
            if (d.pixels) MM_FREE(d.pixels);
        }
    }
}

// A picture a pixel high or wide (a strip) is allowed per block what
// libjpeg's own files of one ask, not a block's whole allowance: a usual
// encoder fills each of its blocks with copies of its one line, which it
// codes in a few coefficients and its usual decode in a fraction of a
// block's time. Beside each component's first block (1,680), its blocks
// are allowed 600 each in a progressive frame (640 in a picture a pixel
// wide; 524 in a sequential one), of which their own decoding may ask 440
// (424, what a sequential scan asks) and the work beside it 176; the
// padding, rows and floor as any picture's. The most DNL segments (10 + 34
// + 4 + 2 each, and 5 for the skip of their two bytes), stray bytes before
// TEMs (10 + 3 + 3 + 28) and DC refinements with a restart marker after
// every MCU and eight bytes the decoder discards before each (the
// restart's 20, its bytes' 2 + 2 and theirs 8 x 2) that the least file of
// a strip takes load, and one more is refused
// before any scan begins; a picture of 64 x 8, no strip, for comparison.
TEST(ImageDecoders, AStripsBlocksAreAllowedWhatLibjpegsOwnFilesOfAStripAsk) {
    using namespace jpeghand;
    const std::vector<HandSampling> grey = {{1, 1}}, luma24 = {{2, 4}, {1, 1}, {1, 1}}, full = {{1, 1}, {1, 1}, {1, 1}};
    const Bytes strayTem = {0x00, 0xFF, 0x01};
    struct Shape {
        const char* what;
        int width, height;
        const std::vector<HandSampling>* comps;
        int64_t allowance, ownAllowance, besideAllowance;
        int64_t dnl, strays, restarts;  // the most of each that load
    };
    const Shape shapes[] = {
        {"grey, 4096 x 1", 4096, 1, &grey, 317436, 235676, 99604, 1793, 2241, 3},
        {"luma sampled 2 x 4, 4096 x 1", 4096, 1, &luma24, 725100, 463436, 190388, 3418, 4274, 12},
        {"4:4:4, 4096 x 1", 4096, 1, &full, 933996, 688716, 280500, 5066, 6333, 11},
        {"grey, 1 x 4096", 1, 4096, &grey, 503440, 401240, 265168, 4636, 5795, 7},
        // No strip: its eight blocks are allowed 1,680 each, 512 beside their decoding.
        {"grey, 64 x 8", 64, 8, &grey, 22596, 22596, 13252, 227, 285, 23},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const Bytes least = LeastProgressive(shape.width, shape.height, *shape.comps);
        ExpectTheMostLoad(
            {
                {"DNL segments", [&](int64_t n) { return BeforeEnd(least, kDnl, n); }, shape.dnl},
                {"a stray byte before each TEM", [&](int64_t n) { return BeforeEnd(least, strayTem, n); }, shape.strays},
                {"restarts after junk",
                 [&](int64_t n) { return JunkBeforeRestarts(LeastProgressive(shape.width, shape.height, *shape.comps, 1, n), 8); },
                 shape.restarts},
            },
            Limits(shape.width, shape.height, 1 << 20), {shape.allowance, shape.ownAllowance, shape.besideAllowance});
    }
}

// A picture one line of samples past its whole blocks (4096 x 9: one row
// of blocks of its eight rows, one of its last row alone) has its last row
// or column of blocks allowed what a strip's blocks are of their own
// decoding (440 each in a progressive frame) and beside it (176): a usual
// encoder fills each with copies of that line, which it codes in a few
// coefficients; of the whole work, which the bits of a usual encoder's
// data of them ask as much as a whole block's, a block's whole (1,680). A
// component sampled half as high counts by its own samples (4:2:0 at 4096
// x 17: the chroma's ninth row, from the picture's last). The most
// refinements of one coefficient of the first component (10 + 5 a block,
// beside their scan's own) that load, bounded by the own blocks' decoding,
// and one more refused; the most DNL segments, bounded beside; a picture
// 4096 x 10, none of whose blocks holds one line, for comparison.
TEST(ImageDecoders, APicturesBlocksOfOneLinePastItsWholeBlocksAreAllowedWhatAStripsAsk) {
    using namespace jpeghand;
    const std::vector<HandSampling> grey = {{1, 1}}, full = {{1, 1}, {1, 1}, {1, 1}}, yuv = {{2, 2}, {1, 1}, {1, 1}};
    struct Shape {
        const char* what;
        int width, height;
        const std::vector<HandSampling>* comps;
        int64_t allowance, ownAllowance, besideAllowance;
        int64_t refinements, dnl;  // the most of each that load
    };
    const Shape shapes[] = {
        {"grey, 4096 x 9", 4096, 9, &grey, 1729800, 1094920, 361736, 34, 6554},
        {"4:4:4, 4096 x 9", 4096, 9, &full, 5170440, 3265800, 1066248, 103, 19338},
        {"grey, 9 x 4096", 9, 4096, &grey, 1895040, 1260160, 526976, 45, 9391},
        {"4:2:0, 4096 x 17", 4096, 17, &yuv, 4343048, 3040520, 976136, 71, 17699},
        // No block of one line: the whole work bounds the refinements.
        {"grey, 4096 x 10", 4096, 10, &grey, 1729800, 1729800, 533768, 70, 9682},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const Bytes least = LeastProgressive(shape.width, shape.height, *shape.comps);
        ExpectTheMostLoad(
            {
                {"refinements of one coefficient",
                 [&](int64_t n) {
                     return Progressive(shape.width, shape.height, *shape.comps,
                                        TimesOf(int(n), HandScanOf{{ScanKind::kAcRefine, 5, 5}, 0}));
                 },
                 shape.refinements},
                {"DNL segments", [&](int64_t n) { return BeforeEnd(least, kDnl, n); }, shape.dnl},
            },
            Limits(shape.width, shape.height, 1 << 20), {shape.allowance, shape.ownAllowance, shape.besideAllowance});
    }
}

// libjpeg's encoding of noise (from `seed`) of the picture, its first
// component sampled h x v times the others (each component in a scan of
// its own where their MCU would hold more than ten blocks).
Bytes SampledNoise(const JpegPicture& picture, int h, int v, uint32_t seed) {
    static int s_h = 1, s_v = 1;
    Bytes noise(static_cast<size_t>(picture.width) * picture.height * Components(picture.kind));
    std::mt19937 random(seed);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    s_h = h;
    s_v = v;
    return EncodeJpeg(picture, noise, [](jpeg_compress_struct* c) {
        c->comp_info[0].h_samp_factor = s_h;
        c->comp_info[0].v_samp_factor = s_v;
        if (s_h * s_v + c->num_components - 1 > 10) {
            static const jpeg_scan_info one[4] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0},
                                                  {1, {3}, 0, 63, 0, 0}};
            c->scan_info = one;
            c->num_scans = c->num_components;
        }
    });
}

// libjpeg's own files of pictures one line of samples past their whole
// blocks are within their bounds: noise at quality 100, 1024 x 9, 9 x 1024,
// 1024 x 17 and 17 x 1024, grey, colour with its first component sampled 1,
// 2 or 4 times the others each way and four components, baseline and
// progressive, Huffman and arithmetic coded, with a restart marker after
// every MCU and without (their scans walked; the nearest asks 98.5% of a
// bound).
TEST(ImageDecoders, LibjpegsOwnFilesOfPicturesOneLinePastTheirWholeBlocksAreWithinTheirBounds) {
    struct NoRoom : ImageDecodeAdmission {
        ImageDecodeError Admit(int32_t, int32_t, int64_t) override { return ImageDecodeError::kNoRoom; }
    } noRoom;
    ImageDecodeLimits limits = Limits(1 << 14, 1 << 14, 1 << 20);
    limits.admission = &noRoom;
    struct Sampling {
        JpegKind kind;
        int h, v;
    };
    const Sampling samplings[] = {{JpegKind::kGrey, 1, 1}, {JpegKind::kRgb, 1, 1}, {JpegKind::kRgb, 2, 2},
                                  {JpegKind::kRgb, 2, 4}, {JpegKind::kRgb, 4, 2},  {JpegKind::kCmyk, 1, 1}};
    int files = 0;
    for (const Sampling& sampling : samplings)
        for (const auto& [w, h] : {std::pair{1024, 9}, {9, 1024}, {1024, 17}, {17, 1024}})
            for (bool progressive : {false, true})
                for (bool arithmetic : {false, true})
                    for (int restarts : {0, 1}) {
                        SCOPED_TRACE(testing::Message() << Components(sampling.kind) << " components " << sampling.h
                                                        << " x " << sampling.v << ", " << w << " x " << h
                                                        << (progressive ? " progressive" : " baseline")
                                                        << (arithmetic ? " arithmetic" : "") << (restarts ? " restarts" : ""));
                        const Bytes file =
                            SampledNoise({w, h, sampling.kind, progressive, false, arithmetic, restarts}, sampling.h,
                                         sampling.v, static_cast<uint32_t>(files));
                        const DecodedImage d =
                            JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), limits);
                        EXPECT_EQ(d.error, ImageDecodeError::kNoRoom);
                        EXPECT_TRUE(WithinItsBounds(d.scanCount));
                        ++files;
                    }
    EXPECT_EQ(files, 192);
}

// libjpeg's own files of strips load: noise at quality 100, 4096 x 1 and 1
// x 4096, grey, colour with its first component sampled 1 to 4 times the
// others each way and four components (1 x 1 and 2 x 2), baseline and
// progressive, Huffman and arithmetic coded, with a restart marker after
// every MCU and without (the densest of libjpeg's strips ask 97% of their
// allowance).
TEST(ImageDecoders, LibjpegsOwnFilesOfStripsLoad) {
    struct Sampling {
        JpegKind kind;
        int h, v;
    };
    std::vector<Sampling> samplings = {{JpegKind::kGrey, 1, 1}, {JpegKind::kCmyk, 1, 1}, {JpegKind::kCmyk, 2, 2}};
    for (int h = 1; h <= 4; ++h)
        for (int v = 1; v <= 4; ++v) samplings.push_back({JpegKind::kRgb, h, v});
    int files = 0;
    for (const Sampling& sampling : samplings)
        for (const auto& [w, h] : {std::pair{4096, 1}, {1, 4096}})
            for (bool progressive : {false, true})
                for (bool arithmetic : {false, true})
                    for (int restarts : {0, 1}) {
                        const int perMcu = sampling.h * sampling.v + Components(sampling.kind) - 1;
                        if (progressive && perMcu > 10) continue;  // no interleaved DC scan holds them
                        SCOPED_TRACE(testing::Message() << Components(sampling.kind) << " components " << sampling.h
                                                        << " x " << sampling.v << ", " << w << " x " << h
                                                        << (progressive ? " progressive" : " baseline")
                                                        << (arithmetic ? " arithmetic" : "") << (restarts ? " restarts" : ""));
                        ExpectLoadsWithinItsAllowance(
                            SampledNoise({w, h, sampling.kind, progressive, false, arithmetic, restarts}, sampling.h,
                                         sampling.v, static_cast<uint32_t>(files)));
                        ++files;
                    }
    EXPECT_EQ(files, 272);
}

// An arithmetic-coded frame has allowances of its own, as low as
// libjpeg's own arithmetic-coded encodings let them be: 6,976 units a
// block for a progressive frame, 7,424 for a sequential one, each with 324
// a row of MCUs and the floor beside; and what it asks beside its blocks'
// decoding may be at most what a Huffman-coded frame's work beside its
// blocks' may (512 a block) and its rows, with a floor of 3,584. libjpeg's
// progressive grey picture of 30 blocks in 5 rows loads, and each copy of
// its DC refinement asks 13 a block of decoding and its set-up, rows,
// marker and bytes beside: 35 copies load, and the 36th takes the work past
// its 219,732 (30 x 6,976 + 5 x 324 + 8,832). A sequential colour picture
// whose luma is sampled 4 x 2, its components in scans of their own, asks
// about 7,050 a block; one more scan of a chroma component takes it past
// its 306,440 (40 x 7,424 + 2 x 324 + 8,832), and it is refused. A
// sequential picture of 1 x 1 with fill bytes after its scan's data (6
// units each: its byte, its search's, and an arithmetic decoder's loop over
// them, the slowest) is refused once the work beside its block passes 4,420
// (512 + 324 + 3,584), far inside the 16,580 its block's decoding may take
// the whole to.
TEST(ImageDecoders, AnArithmeticCodedFrameMayAskWhatLibjpegsOwnArithmeticScansAsk) {
    struct Case {
        const char* what;
        std::function<Bytes(int)> make;  // with copies of what it repeats
        int loads;        // the most copies that load
        int64_t allowance;
        int64_t besideAllowance;
        bool beside;  // the next copy passes the work beside the blocks' bound, not the whole's
    };
    const JpegPicture progressive{48, 40, JpegKind::kGrey, true, false, true};
    const JpegPicture sequentialPicture{64, 32, JpegKind::kRgb, false, false, true};
    const Bytes sequential = EncodeJpeg(sequentialPicture, JpegSamples(sequentialPicture), [](jpeg_compress_struct* c) {
        c->comp_info[0].h_samp_factor = 4;
        c->comp_info[0].v_samp_factor = 2;
        static const jpeg_scan_info scans[3] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
        c->scan_info = scans;
        c->num_scans = 3;
    });
    const Bytes progressiveFile = EncodeJpeg(progressive, JpegSamples(progressive));
    const Case cases[] = {
        {"progressive, its DC refinement again",
         [&](int n) { return jpegtest::WithScanRepeated(progressiveFile, 4, n); }, 35, 219732, 20564, false},
        {"sequential, a chroma scan again", [&](int n) { return jpegtest::WithScanRepeated(sequential, 2, n); }, 0,
         306440, 24712, false},
        {"1 x 1 sequential, fill after its data",
         [](int n) { return jpeghand::BeforeEnd(jpeghand::ArithmeticOnePixel(), jpeghand::kFill, n); }, 668, 16580, 4420,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int copies = 0; copies <= c.loads + 1; ++copies) {
            SCOPED_TRACE(copies);
            const Bytes file = c.make(copies);
            ImageDecode_ResetWork();
            const DecodedImage d = JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), Limits(64, 64, 4096));
            const JpegScanCount& n = d.scanCount;
            EXPECT_EQ(n.allowance, c.allowance);
            EXPECT_EQ(n.besideAllowance, c.besideAllowance);
            const bool within = copies <= c.loads;
            EXPECT_EQ(n.work - n.blockWork > n.besideAllowance, !within && c.beside);
            EXPECT_EQ(n.work > n.allowance, !within && !c.beside);
            EXPECT_EQ(d.pixels != nullptr, within);
            EXPECT_EQ(d.scansTooLarge, !within);
            EXPECT_EQ(ImageDecode_Work().jpegScans, within ? d.scanCount.scans : 0);
            if (d.pixels) MM_FREE(d.pixels);
        }
    }
}

// The console line of a refusal names what passed its bound: the whole
// work and the allowance (a 1 x 1 picture with ten AC scans again), or where
// the work beside its blocks' decoding passed what that may ask, that work
// and that bound (a 1 x 1 picture with 683 TEMs between its scans, and an
// arithmetic-coded one with 669 fill bytes after its data), or where its own
// blocks' decoding with its scans' set-up did (a picture 4096 x 9 with 35
// refinements of one coefficient, one more than it takes).
TEST(ImageDecoders, ARefusalsConsoleLineNamesTheWorkThatPassedItsBound) {
    using namespace jpeghand;
    const std::vector<HandSampling> grey = {{1, 1}};
    const struct {
        const char* what;
        Bytes file;
        int width, height;
        const char* line;
    } cases[] = {
        {"beside an arithmetic-coded frame's blocks", BeforeEnd(ArithmeticOnePixel(), kFill, 669), 1, 1,
         "The 1 scans, 5 markers and 767 bytes of a JPEG of 1 x 1 ask 4424 units of work together, more than the "
         "4420 its 1 blocks allow: too much to load\n"},
        {"beside a Huffman-coded frame's blocks", BeforeEnd(GreyProgressive(1, 1, {}), kTem, 683), 1, 1,
         "The 2 scans, 692 markers and 1568 bytes of a JPEG of 1 x 1 ask 9671 units of work together, more than the "
         "9668 its 1 blocks allow: too much to load\n"},
        {"the whole", GreyProgressive(1, 1, Times(10, {ScanKind::kAcFirst, 1, 63})), 1, 1,
         "The 12 scans, 18 markers and 524 bytes of a JPEG of 1 x 1 ask 10918 units of work together, more than the "
         "10836 its 1 blocks allow: too much to load\n"},
        {"its own blocks' decoding",
         Progressive(4096, 9, grey, TimesOf(35, HandScanOf{{ScanKind::kAcRefine, 5, 5}, 0})), 4096, 9,
         "The 37 scans, 44 markers and 29538 bytes of a JPEG of 4096 x 9 ask 1095948 units of work together, more "
         "than the 1094920 its 1024 blocks allow: too much to load\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        consoletest::CaptureConsole debug;
        tagIConsole* previous = Console_SetDebug(&debug);
        ImageLoadResult result;
        const ImageDecodeLimits limits = Limits(c.width, c.height, int64_t{c.width} * c.height);
        result.image = JPEG_DecodeWithin(c.file.data(), static_cast<int32_t>(c.file.size()), limits);
        ImageLoad_Report(result, limits);
        Console_SetDebug(previous);
        EXPECT_TRUE(result.image.scansTooLarge);
        EXPECT_EQ(debug.text, c.line);
    }
}

// Millions of scans of a picture of 65500 x 65500 (the largest libjpeg
// takes), four components in each, would ask more than an int64 holds: the
// file is refused as too much work at the scan that passes the allowance,
// its second, before any scan begins, the millions after it never read.
TEST(ImageDecoders, MillionsOfScansOfTheLargestPictureAreRefusedAtTheScanThatPassesTheBound) {
    using namespace jpeghand;
    Bytes f;
    Start(f);
    Quant(f, 0);
    // Arithmetic-coded and sequential: 7,040 units a block, 268,173,376
    // blocks in a scan of all four components; the first scan of three, so
    // more may follow.
    Frame(f, 0xC9, 65500, 65500, {{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}, {4, 1, 1, 0}});
    ScanHeader(f, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, 63, 0, 0);
    const size_t firstScan = f.size();
    Bytes header;
    ScanHeader(header, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 0, 63, 0, 0);
    constexpr size_t kScans = 4'900'000;  // 9.25e18 units together
    f.resize(firstScan + header.size() * kScans);
    for (size_t i = 0; i < kScans; ++i) std::memcpy(f.data() + firstScan + i * header.size(), header.data(), header.size());
    End(f);
    ImageDecode_ResetWork();
    const DecodedImage d =
        JPEG_DecodeWithin(f.data(), static_cast<int32_t>(f.size()), Limits(65500, 65500, int64_t{1} << 40));
    EXPECT_EQ(d.pixels, nullptr);
    EXPECT_EQ(d.error, ImageDecodeError::kTooLarge);
    EXPECT_TRUE(d.scansTooLarge);
    // And 324 for each of its 8,188 rows of MCUs.
    EXPECT_EQ(d.scanCount.allowance, int64_t{268173376} * kJpegArithmeticWorkPerBlock + 8188 * 324 + kJpegWorkFloor);
    EXPECT_EQ(d.scanCount.scans, 2);
    EXPECT_GT(d.scanCount.work, d.scanCount.allowance);
    EXPECT_LT(d.scanCount.work, 2 * d.scanCount.allowance);
    EXPECT_EQ(d.scanCount.bytes, static_cast<int64_t>(firstScan + header.size()));
    EXPECT_EQ(ImageDecode_Work().jpegScans, 0);
}

// A decode looks for a quit at each of its steps: the walk of the header's
// markers and the scans' every 64 KiB it reads, libjpeg's reading of them
// between the slices of 64 KiB it is handed, and the decoder's own steps. A
// picture of 1024 x 1024 with 200,000 TEM markers after its frame header and
// as many between its scans (400,000 bytes each) has at least 6 looks in
// each of those four readings, the first three before the decoder begins
// a scan; an abort raised at any look ends the decode there, at that look.
std::atomic<bool> g_abortAtLook{false};
int g_looks = 0, g_abortLook = 0;
void AbortAtItsLook() {
    if (++g_looks == g_abortLook) g_abortAtLook.store(true);
}
TEST(ImageDecoders, ADecodeLooksForAQuitAtEachStepOfItsHeaderItsWalkAndItsScans) {
    using namespace jpeghand;
    const Bytes file = AfterGreyFrame(BeforeEnd(GreyProgressive(1024, 1024, {}), kTem, 200'000), kTem, 200'000);
    ImageDecodeLimits limits = Limits(1024, 1024, 1 << 20);
    limits.abort = &g_abortAtLook;
    // The looks of a whole decode.
    g_looks = 0;
    g_abortLook = 0;
    g_abortAtLook.store(false);
    ImageDecode_SetProgressHook(AbortAtItsLook);
    const DecodedImage whole = JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), limits);
    ASSERT_NE(whole.pixels, nullptr);
    MM_FREE(whole.pixels);
    const int looks = g_looks;
    EXPECT_GE(looks, 4 * 6);
    for (int k = 1; k <= looks; ++k) {
        SCOPED_TRACE(k);
        g_looks = 0;
        g_abortLook = k;
        g_abortAtLook.store(false);
        ImageDecode_ResetWork();
        const DecodedImage d = JPEG_DecodeWithin(file.data(), static_cast<int32_t>(file.size()), limits);
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_EQ(d.error, ImageDecodeError::kAborted);
        EXPECT_EQ(g_looks, k);
        // The header's walk, libjpeg's read of the header and the scans'
        // walk come before the decoder begins a scan; its reading of the
        // markers after the scans before it gives out a row.
        if (k <= 3 * 6) { EXPECT_EQ(ImageDecode_Work().jpegScans, 0); }
        if (k <= 4 * 6) { EXPECT_EQ(RowsDecoded(ImageDecode_Work()), 0); }
        if (d.pixels) MM_FREE(d.pixels);
    }
    ImageDecode_SetProgressHook(nullptr);
}

// What libjpeg itself makes of a JPEG, decoded straight through it: whether
// it decodes, and the code of the error that ended it.
struct ReferenceDecode {
    bool decodes = false;
    int error = 0;
};
struct ReferenceErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};
void ReferenceFatal(j_common_ptr cinfo) { longjmp(reinterpret_cast<ReferenceErrors*>(cinfo->err)->jump, 1); }
void ReferenceQuiet(j_common_ptr) {}
// Plain data across the long jump.
struct ReferenceJob {
    ReferenceErrors errors;
    jpeg_decompress_struct cinfo;
    JSAMPLE row[65535 * 4];  // a row of any width
};
bool RunReference(ReferenceJob* job, const Bytes& file) {
    job->cinfo.err = jpeg_std_error(&job->errors.pub);
    job->errors.pub.error_exit = ReferenceFatal;
    job->errors.pub.output_message = ReferenceQuiet;
    if (setjmp(job->errors.jump)) return false;
    jpeg_create_decompress(&job->cinfo);
    jpeg_mem_src(&job->cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&job->cinfo, TRUE);
    jpeg_start_decompress(&job->cinfo);
    while (job->cinfo.output_scanline < job->cinfo.output_height) {
        JSAMPROW rows[1] = {job->row};
        jpeg_read_scanlines(&job->cinfo, rows, 1);
    }
    jpeg_finish_decompress(&job->cinfo);
    return true;
}
ReferenceDecode DecodeThroughLibjpeg(const Bytes& file) {
    ReferenceJob* job = static_cast<ReferenceJob*>(std::calloc(1, sizeof(ReferenceJob)));
    ReferenceDecode result;
    result.decodes = RunReference(job, file);
    result.error = result.decodes ? 0 : job->errors.pub.msg_code;
    jpeg_destroy_decompress(&job->cinfo);
    std::free(job);
    return result;
}

// A scan header of a progressive image that the decoder refuses when it
// comes to it (its spectral range, its components, its bit positions) fails
// the file as damaged at once, before the scans ahead of it are decoded;
// every other header goes on as libjpeg takes it. libjpeg itself is the
// reference: for each header of a grid, appended to a whole image as an
// eleventh scan, the file decodes exactly when libjpeg decodes it, and no
// scan is begun exactly when libjpeg stops on that header's progression.
// An arithmetic-coded eleventh AC scan of a whole band takes the file past
// its allowance: such a file is refused as too much work, a header libjpeg
// takes.
TEST(ImageDecoders, AProgressiveScanHeaderTheDecoderRefusesFailsTheFileBeforeAnyScanBegins) {
    for (bool arithmetic : {false, true}) {
        SCOPED_TRACE(arithmetic ? "arithmetic coding" : "Huffman coding");
        JpegPicture picture{16, 16, JpegKind::kRgb, true};
        picture.arithmetic = arithmetic;
        const Bytes file = EncodeJpeg(picture, JpegSamples(picture));
        const std::vector<std::pair<size_t, size_t>> scans = jpegtest::Scans(file);
        ASSERT_EQ(scans.size(), 10u);
        // The last scan's data, under each header.
        const auto [lastFrom, lastTo] = scans.back();
        const size_t lastHeaderLength = size_t{file[lastFrom + 2]} << 8 | file[lastFrom + 3];
        const Bytes data(file.begin() + static_cast<ptrdiff_t>(lastFrom + 2 + lastHeaderLength),
                         file.begin() + static_cast<ptrdiff_t>(lastTo));
        int refusedAtOnce = 0, decoded = 0, tooMuch = 0;
        for (int components : {1, 3})
            for (int ss : {0, 1, 6, 63, 64})
                for (int se : {0, 1, 5, 63, 64})
                    for (int ah : {0, 1, 2, 14})
                        for (int al : {0, 1, 13, 14}) {
                            SCOPED_TRACE(testing::Message() << components << " components, " << ss << "-" << se
                                                            << ", bits " << ah << "/" << al);
                            Bytes header = {0xFF, 0xDA, 0, uint8_t(6 + 2 * components), uint8_t(components)};
                            for (int i = 0; i < components; ++i) {
                                header.push_back(uint8_t(file[lastFrom + 5] + i));  // the components' ids
                                header.push_back(0);                                 // tables 0
                            }
                            header.insert(header.end(), {uint8_t(ss), uint8_t(se), uint8_t(ah << 4 | al)});
                            Bytes eleven(file.begin(), file.begin() + static_cast<ptrdiff_t>(lastTo));
                            eleven.insert(eleven.end(), header.begin(), header.end());
                            eleven.insert(eleven.end(), data.begin(), data.end());
                            eleven.insert(eleven.end(), file.begin() + static_cast<ptrdiff_t>(lastTo), file.end());
                            const ReferenceDecode reference = DecodeThroughLibjpeg(eleven);
                            ImageDecode_ResetWork();
                            const DecodedImage d = JPEG_DecodeWithin(eleven.data(), static_cast<int32_t>(eleven.size()),
                                                                     Limits(16, 16, 256));
                            if (d.scansTooLarge) {
                                EXPECT_TRUE(arithmetic);
                                EXPECT_TRUE(reference.decodes) << reference.error;
                                EXPECT_GT(d.scanCount.work, d.scanCount.allowance);
                                EXPECT_EQ(ImageDecode_Work().jpegScans, 0);
                                ++tooMuch;
                                continue;
                            }
                            EXPECT_EQ(d.pixels != nullptr, reference.decodes);
                            const bool badProgression = reference.error == JERR_BAD_PROGRESSION;
                            EXPECT_EQ(ImageDecode_Work().jpegScans == 0, badProgression) << reference.error;
                            if (!reference.decodes) {
                                EXPECT_EQ(d.error, ImageDecodeError::kCorrupt);
                            }
                            refusedAtOnce += badProgression;
                            decoded += reference.decodes;
                            if (d.pixels) MM_FREE(d.pixels);
                        }
        // Both kinds of header are in the grid.
        EXPECT_GT(refusedAtOnce, 0);
        EXPECT_GT(decoded, 0);
        EXPECT_EQ(tooMuch, arithmetic ? 6 : 0);
    }
}

}  // namespace test_image_decoders

namespace test_image_decoders {

// Each field libjpeg checks in a scan header or a marker after the frame,
// set to what it takes and to what it refuses, in files libjpeg wrote and
// in files made by hand. libjpeg itself is the reference: each file
// decodes exactly when it decodes, and a file it stops on fails as damaged
// before any scan is begun, wherever the field lies.
TEST(ImageDecoders, EveryScanHeaderAndMarkerFieldTheDecoderRefusesFailsTheFileBeforeAnyScanBegins) {
    using namespace jpeghand;
    const JpegPicture colourPicture{16, 16, JpegKind::kRgb, true};
    const Bytes colour = EncodeJpeg(colourPicture, JpegSamples(colourPicture));
    const std::vector<std::pair<size_t, size_t>> scans = jpegtest::Scans(colour);
    ASSERT_EQ(scans.size(), 10u);
    JpegPicture restartPicture = colourPicture;
    restartPicture.restartInterval = 1;
    const Bytes restarts = EncodeJpeg(restartPicture, JpegSamples(restartPicture));
    const std::vector<std::pair<size_t, size_t>> restartScans = jpegtest::Scans(restarts);
    const JpegPicture greyPicture{16, 16, JpegKind::kGrey};
    const Bytes grey = EncodeJpeg(greyPicture, JpegSamples(greyPicture));
    const size_t greyEnd = grey.size() - 2;

    const auto insert = [](Bytes file, size_t at, const Bytes& bytes) {
        file.insert(file.begin() + static_cast<ptrdiff_t>(at), bytes.begin(), bytes.end());
        return file;
    };
    const auto withByte = [](Bytes file, size_t at, uint8_t value) {
        file[at] = value;
        return file;
    };
    // After the fourth scan's data, and the last scan's header.
    const size_t afterFourth = scans[3].second;
    const size_t last = scans[9].first;
    const Bytes frame = [&] {
        for (size_t i = 2; i + 4 < colour.size(); ++i)
            if (colour[i] == 0xFF && colour[i + 1] == 0xC2)
                return Bytes(colour.begin() + static_cast<ptrdiff_t>(i),
                             colour.begin() + static_cast<ptrdiff_t>(i + 2 + (size_t{colour[i + 2]} << 8 | colour[i + 3])));
        return Bytes{};
    }();
    ASSERT_FALSE(frame.empty());
    const auto segment = [](uint8_t marker, const Bytes& body) {
        Bytes s;
        Segment(s, marker, body);
        return s;
    };
    const auto table = [](int index, int codesOfLengthOne, int count, uint8_t symbol) {
        Bytes b{uint8_t(index), uint8_t(codesOfLengthOne)};
        b.insert(b.end(), 15, 0);
        b[2] = uint8_t(count - codesOfLengthOne);  // the rest of length two
        b.insert(b.end(), size_t(count), symbol);
        return b;
    };
    // A DC refinement of the three components in the order given, the data
    // of the file's own (which reads its bits raw).
    const auto dcRefinement = [&](const std::vector<int>& ids) {
        Bytes header{0xFF, 0xDA, 0, uint8_t(6 + 2 * ids.size()), uint8_t(ids.size())};
        for (int id : ids) header.insert(header.end(), {uint8_t(id), 0});  // libjpeg names them 1, 2, 3
        header.insert(header.end(), {0, 0, 0x10});
        const size_t h = scans[6].first, headerLength = size_t{colour[h + 2]} << 8 | colour[h + 3];
        header.insert(header.end(), colour.begin() + static_cast<ptrdiff_t>(h + 2 + headerLength),
                      colour.begin() + static_cast<ptrdiff_t>(scans[6].second));
        return insert(colour, scans[9].second, header);
    };
    // Hand-made: three components whose quantisation tables and sampling are given.
    const auto handMade = [](const std::vector<FrameComponent>& comps, bool quant1After, bool quant1Never) {
        Bytes f;
        Start(f);
        Quant(f, 0);
        Frame(f, 0xC2, 16, 16, comps);
        HandTables(f);
        ScanHeader(f, {{1, 0, 0}}, 0, 0, 0, 0);
        ScanData(f, ScanKind::kDcFirst, 4, 1, 0, 0);
        if (!quant1After && !quant1Never) Quant(f, 1);
        ScanHeader(f, {{2, 0, 0}, {3, 0, 0}}, 0, 0, 0, 0);
        ScanData(f, ScanKind::kDcFirst, 4, 2, 0, 0);
        if (quant1After) Quant(f, 1);
        End(f);
        return f;
    };

    struct Case {
        const char* what;
        Bytes file;
        bool refused;  // by libjpeg
    };
    const std::vector<Case> cases = {
        {"the file as written", colour, false},
        // The last scan's header (an AC refinement of the first component).
        {"an AC table no segment defined", withByte(colour, last + 6, 0x02), true},
        {"an AC table defined for another scan", withByte(colour, last + 6, 0x01), false},
        {"a DC table past those defined, which a refinement does not read", withByte(colour, last + 6, 0x30), false},
        {"a component the frame does not have", withByte(colour, last + 5, 9), true},
        {"a header one byte longer than its components", withByte(colour, last + 3, uint8_t(colour[last + 3] + 1)), true},
        {"a header one byte shorter", withByte(colour, last + 3, uint8_t(colour[last + 3] - 1)), true},
        {"no components", withByte(colour, last + 4, 0), true},
        {"five components", [&] {
             Bytes f = withByte(colour, last + 4, 5);
             f[last + 3] = 16;
             return insert(f, last + 7, {2, 0, 3, 0, 1, 0, 2, 0});
         }(), true},
        // A DC refinement after the last scan, its components in the order given.
        {"components in the frame's order", dcRefinement({1, 2, 3}), false},
        {"two of them, later ones first", dcRefinement({3, 2}), false},
        {"the frame's first after another", dcRefinement({2, 1}), true},
        {"one twice", dcRefinement({1, 1}), true},
        // A DC scan's header, whose band says nothing of its components.
        {"no components, the length of none", dcRefinement({}), true},
        {"five components, the length of five", dcRefinement({1, 2, 3, 1, 2}), true},
        // Markers between scans.
        {"a second frame header", insert(colour, afterFourth, frame), true},
        {"a second image's start", insert(colour, afterFourth, {0xFF, 0xD8}), true},
        {"a marker of no meaning", insert(colour, afterFourth, {0xFF, 0x02}), true},
        {"a frame kind not decoded", insert(colour, afterFourth, segment(0xC8, {0})), true},
        {"a reserved marker", insert(colour, afterFourth, segment(0xF0, {0})), true},
        {"a hierarchical marker", insert(colour, afterFourth, segment(0xDE, {0})), true},
        {"a restart marker", insert(colour, afterFourth, {0xFF, 0xD3}), false},
        {"a temporary marker", insert(colour, afterFourth, {0xFF, 0x01}), false},
        {"a comment", insert(colour, afterFourth, segment(0xFE, {'h', 'i'})), false},
        {"an application segment", insert(colour, afterFourth, segment(0xE1, Bytes(20, 7))), false},
        {"a lines marker", insert(colour, afterFourth, segment(0xDC, {0, 16})), false},
        {"a Huffman table of more than 256 codes", insert(colour, afterFourth, segment(0xC4, table(0x13, 0, 257, 1))), true},
        {"a Huffman table of place 4", insert(colour, afterFourth, segment(0xC4, table(0x14, 1, 2, 1))), true},
        {"a Huffman segment with bytes left over", insert(colour, afterFourth, segment(0xC4, [&] { Bytes b = table(0x13, 1, 2, 1); b.push_back(0); return b; }())), true},
        {"an unused Huffman table whose codes overrun", insert(colour, afterFourth, segment(0xC4, table(0x13, 2, 2, 1))), false},
        {"a used Huffman table whose codes overrun", insert(colour, scans[9].first, segment(0xC4, table(0x10, 2, 2, 1))), true},
        {"a DC table of a symbol past 15, which no later scan reads", insert(colour, afterFourth, segment(0xC4, table(0x00, 1, 2, 16))), false},
        {"a quantisation table of place 4", insert(colour, afterFourth, segment(0xDB, [] { Bytes b{4}; b.insert(b.end(), 64, 1); return b; }())), true},
        {"a quantisation table one byte short", insert(colour, afterFourth, segment(0xDB, [] { Bytes b{2}; b.insert(b.end(), 63, 1); return b; }())), true},
        {"a quantisation table of two-byte values", insert(colour, afterFourth, segment(0xDB, [] { Bytes b{0x12}; b.insert(b.end(), 128, 1); return b; }())), false},
        {"a restart interval of the wrong length", insert(colour, afterFourth, segment(0xDD, {0, 1, 0})), true},
        {"a restart interval the data does not follow", insert(colour, afterFourth, segment(0xDD, {0, 1})), false},
        {"an arithmetic table of place 32", insert(colour, afterFourth, segment(0xCC, {32, 1})), true},
        {"an arithmetic DC table whose low bound passes its high", insert(colour, afterFourth, segment(0xCC, {1, 0x02})), true},
        {"an arithmetic segment of an odd length", insert(colour, afterFourth, segment(0xCC, {1, 0x11, 0})), true},
        {"arithmetic tables", insert(colour, afterFourth, segment(0xCC, {1, 0x21, 17, 5})), false},
        // Markers within a scan's data.
        {"a marker of no meaning in the last scan's data", insert(colour, scans[9].second - 3, {0xFF, 0x02}), true},
        {"one in a restart interval before the last", insert(restarts, restartScans[9].first + 20, {0xFF, 0x02}), false},
        {"one in the last restart interval", insert(restarts, restartScans[9].second - 1, {0xFF, 0x02}), true},
        {"a second scan of a one-scan picture", [&] {
             Bytes f(grey.begin(), grey.begin() + static_cast<ptrdiff_t>(greyEnd));
             ScanHeader(f, {{grey[jpegtest::Scans(grey)[0].first + 5], 0, 0}}, 0, 63, 0, 0);
             f.insert(f.end(), 16, 0);
             End(f);
             return f;
         }(), true},
        // Made by hand: a component's quantisation table, due at its first scan.
        {"a table defined before the component's first scan", handMade({{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 1}}, false, false), false},
        {"a table defined only after it", handMade({{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 1}}, true, false), true},
        {"a table of place 4", handMade({{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 4}}, false, false), true},
        // An interleaved scan's MCU of more than ten blocks.
        {"an MCU of ten blocks", handMade({{1, 1, 1, 0}, {2, 4, 2, 0}, {3, 1, 1, 0}}, false, false), false},
        {"an MCU of twelve", handMade({{1, 1, 1, 0}, {2, 4, 2, 0}, {3, 2, 2, 0}}, false, false), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReferenceDecode reference = DecodeThroughLibjpeg(c.file);
        EXPECT_EQ(!reference.decodes, c.refused) << "libjpeg's error " << reference.error;
        ImageDecode_ResetWork();
        const DecodedImage d =
            JPEG_DecodeWithin(c.file.data(), static_cast<int32_t>(c.file.size()), Limits(16, 16, 256));
        EXPECT_EQ(d.pixels != nullptr, reference.decodes);
        if (!reference.decodes) {
            EXPECT_EQ(d.error, ImageDecodeError::kCorrupt);
            EXPECT_EQ(ImageDecode_Work().jpegScans, 0);
        }
        if (d.pixels) MM_FREE(d.pixels);
    }
}

// Bytes changed at random anywhere in small files of each coding, against
// libjpeg's own decode of them: a file decodes exactly when libjpeg decodes
// it, but for one whose scans ask more than its blocks allow, and one that
// libjpeg stops on fails before any scan begins.
TEST(ImageDecoders, RandomChangesAreRefusedBeforeAnyScanExactlyWhenLibjpegStopsOnThem) {
    std::mt19937 random(219);
    int refused = 0, decoded = 0;
    for (bool arithmetic : {false, true})
        for (bool progressive : {false, true})
        for (int restarts : {0, 2}) {
            JpegPicture picture{
                24, 16, progressive ? JpegKind::kRgb : JpegKind::kGrey, progressive, progressive, arithmetic, restarts};
            const Bytes file = EncodeJpeg(picture, JpegSamples(picture));
            for (int round = 0; round < 300; ++round) {
                Bytes changed = file;
                const int changes = 1 + int(random() % 3);
                for (int k = 0; k < changes; ++k) {
                    const size_t at = 2 + random() % (changed.size() - 2);
                    changed[at] = random() % 4 == 0 ? uint8_t(0xFF) : uint8_t(random());
                }
                SCOPED_TRACE(round);
                ImageDecode_ResetWork();
                const DecodedImage d = JPEG_DecodeWithin(changed.data(), static_cast<int32_t>(changed.size()),
                                                         Limits(64, 64, 4096));
                const int64_t scansBegun = ImageDecode_Work().jpegScans;
                if (d.error == ImageDecodeError::kTooLarge) continue;
                const ReferenceDecode reference = DecodeThroughLibjpeg(changed);
                EXPECT_EQ(d.pixels != nullptr, reference.decodes) << "libjpeg's error " << reference.error;
                if (!reference.decodes) {
                    EXPECT_EQ(scansBegun, 0) << "libjpeg's error " << reference.error;
                }
                refused += !reference.decodes;
                decoded += reference.decodes;
                if (d.pixels) MM_FREE(d.pixels);
            }
        }
    EXPECT_GT(refused, 100);
    EXPECT_GT(decoded, 100);
}

}  // namespace test_image_decoders
