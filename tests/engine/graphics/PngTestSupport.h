// PNG files in tests: writing RGBA pixels, and reading files back (the
// decoded RGBA pixels through libpng and the raw header fields as stored).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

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

}  // namespace pngtest
