// PNG files in tests: writing RGBA pixels, and reading files back (the
// decoded RGBA pixels through libpng and the raw header fields as stored);
// files put together chunk by chunk, for what an encoder would not write.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pngtest {

// An 8-bit RGBA PNG of the pixels.
inline std::vector<uint8_t> EncodePng(const std::vector<uint32_t>& pixels, int32_t width, int32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

struct Decoded {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom
};

// Decodes the file to 8-bit RGBA; a failure names libpng's message.
inline ::testing::AssertionResult ReadPng(const std::string& path, Decoded* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return ::testing::AssertionFailure() << path << ": " << image.message;
    image.format = PNG_FORMAT_RGBA;
    out->width = image.width;
    out->height = image.height;
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        return ::testing::AssertionFailure() << path << ": " << message;
    }
    return ::testing::AssertionSuccess();
}

// The file's IHDR fields as written: width, height, bit depth, colour type,
// compression, filter and interlace method.
struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = -1;
    int colourType = -1;
    int compression = -1;
    int filter = -1;
    int interlace = -1;
};

inline ::testing::AssertionResult ReadHeader(const std::string& path, Header* out) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    const std::string bytes = s.str();
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 33 || bytes.compare(0, 8, std::string(reinterpret_cast<const char*>(kSignature), 8)) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return ::testing::AssertionFailure() << path << " does not start with a PNG header";
    auto u8 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(u8(at)) << 24 | static_cast<uint32_t>(u8(at + 1)) << 16 |
               static_cast<uint32_t>(u8(at + 2)) << 8 | u8(at + 3);
    };
    out->width = u32(16);
    out->height = u32(20);
    out->bitDepth = u8(24);
    out->colourType = u8(25);
    out->compression = u8(26);
    out->filter = u8(27);
    out->interlace = u8(28);
    return ::testing::AssertionSuccess();
}

inline void AppendPngBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void NoPngFlush(png_structp) {}

// A black 1-bit grey PNG of width x height; without rows it stops after its
// header. 16384 x 16384 is some 55 KB that decodes to 1 GiB of pixels.
inline std::vector<uint8_t> GreyBitPng(uint32_t width, uint32_t height, bool rows = true) {
    std::vector<uint8_t> out;
    const std::vector<uint8_t> row((width + 7) / 8, 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "the PNG was not written";
        return {};
    }
    png_set_write_fn(png, &out, AppendPngBytes, NoPngFlush);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (rows) {
        for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- files put together chunk by chunk ----

inline void AppendWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

// A chunk: its length, type, data and CRC.
inline void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    AppendWord(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    AppendWord(out, static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))));
}

// The signature and the header chunk of an 8-bit RGBA image.
inline std::vector<uint8_t> RgbaHead(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    AppendWord(header, width);
    AppendWord(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    AppendChunk(out, "IHDR", header);
    return out;
}

// What deflate makes of the bytes given, ended with a full flush (so that
// the same bytes after it come out the same again), or the stream's end.
inline std::vector<uint8_t> DeflateStep(z_stream& z, const std::vector<uint8_t>& in, int flush) {
    std::vector<uint8_t> out;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    uint8_t buffer[65536];
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        deflate(&z, flush);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
    return out;
}

// The compressed data in IDAT chunks of at most 64 KiB each, then IEND.
inline void AppendImageData(std::vector<uint8_t>& out, const std::vector<uint8_t>& compressed) {
    constexpr size_t kChunk = 65536;
    for (size_t at = 0; at < compressed.size(); at += kChunk) {
        const size_t n = std::min(kChunk, compressed.size() - at);
        AppendChunk(out, "IDAT", std::vector<uint8_t>(compressed.begin() + static_cast<std::ptrdiff_t>(at),
                                                      compressed.begin() + static_cast<std::ptrdiff_t>(at + n)));
    }
    AppendChunk(out, "IEND", {});
}

// A 1 x 1 RGBA PNG of the pixel (red first) whose compressed stream goes on
// past its one row with about `trailBytes` more, each MiB of zeros in some
// thousand bytes: what would inflate to about a thousand times the file.
// The stream ends without a right checksum: only a reader that inflates it
// all finds that.
inline std::vector<uint8_t> OnePixelWithTrailingData(uint32_t rgba, size_t trailBytes) {
    z_stream z{};
    deflateInit(&z, 9);
    const std::vector<uint8_t> row = {0, static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8),
                                      static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 24)};
    std::vector<uint8_t> compressed = DeflateStep(z, row, Z_FULL_FLUSH);
    const std::vector<uint8_t> zeros = DeflateStep(z, std::vector<uint8_t>(size_t{1} << 20, 0), Z_FULL_FLUSH);
    while (compressed.size() < trailBytes) compressed.insert(compressed.end(), zeros.begin(), zeros.end());
    const std::vector<uint8_t> end = DeflateStep(z, {}, Z_FINISH);
    compressed.insert(compressed.end(), end.begin(), end.end());
    deflateEnd(&z);
    std::vector<uint8_t> out = RgbaHead(1, 1);
    AppendImageData(out, compressed);
    return out;
}

// A 1 x 1 RGBA PNG of the pixel with `count` compressed text chunks (zTXt)
// before its data, each `textBytes` letters once inflated.
inline std::vector<uint8_t> OnePixelWithCompressedTexts(uint32_t rgba, int count, size_t textBytes) {
    std::vector<uint8_t> out = RgbaHead(1, 1);
    std::vector<uint8_t> text(textBytes, 'a');
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, text.data(), static_cast<uLong>(text.size()), 9);
    packed.resize(packedSize);
    std::vector<uint8_t> chunk = {'N', 'o', 't', 'e', 0, 0};  // keyword, its end, compression 0
    chunk.insert(chunk.end(), packed.begin(), packed.end());
    for (int i = 0; i < count; ++i) AppendChunk(out, "zTXt", chunk);
    z_stream z{};
    deflateInit(&z, 9);
    const std::vector<uint8_t> row = {0, static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8),
                                      static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 24)};
    const std::vector<uint8_t> compressed = DeflateStep(z, row, Z_FINISH);
    deflateEnd(&z);
    AppendImageData(out, compressed);
    return out;
}

}  // namespace pngtest
