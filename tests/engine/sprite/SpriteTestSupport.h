// Shared helpers of the sprite tests: image files made with libpng, libjpeg
// and giflib, a file source of named byte blocks for the save area and the
// bundle, and a data-file image builder for sprite records.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/graphics/JpegTestSupport.h"
#include "tests/engine/graphics/PngTestSupport.h"

namespace spritetest {

using Bytes = std::vector<uint8_t>;

// A pixel word as the sprite's bitmaps hold it: red in the lowest byte.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// ---- image files ----

using pngtest::EncodePng;

// A palette PNG: one index byte a pixel into an RGBA colour map.
inline Bytes EncodePalettePng(const std::vector<uint8_t>& indices, int32_t width, int32_t height,
                              const std::vector<uint32_t>& map) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(map.size());
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, map.data()));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), 0, map.data()));
    out.resize(size);
    return out;
}

// A greyscale JPEG of the samples at quality 100.
inline Bytes EncodeGreyJpeg(const std::vector<uint8_t>& samples, int32_t width, int32_t height) {
    return jpegtest::EncodeJpeg({width, height, jpegtest::JpegKind::kGrey}, samples);
}

inline int AppendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    Bytes* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A one-image GIF over a global map; transparent >= 0 adds a control
// extension with that index and its flag bit set, transparent = -2 one with
// the flag clear (index 0).
inline Bytes EncodeGif(const std::vector<uint8_t>& indices, int32_t width, int32_t height,
                       const std::vector<GifColorType>& map, int transparent) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    EXPECT_NE(gif, nullptr);
    if (!gif) return out;
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = GifMakeMapObject(static_cast<int>(map.size()), map.data());
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, global), GIF_OK);
    GifFreeMapObject(global);
    if (transparent != -1) {
        const GifByteType control[4] = {static_cast<GifByteType>(transparent >= 0 ? 1 : 0), 0, 0,
                                        static_cast<GifByteType>(transparent >= 0 ? transparent : 0)};
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), GIF_OK);
    }
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    for (int32_t y = 0; y < height; ++y) {
        Bytes row(indices.begin() + static_cast<ptrdiff_t>(y) * width,
                  indices.begin() + static_cast<ptrdiff_t>(y + 1) * width);
        EXPECT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return out;
}

// ---- files ----

// Named files of the save area and the bundle, served to ByteStream::LoadFile
// while installed; the source in place before is put back on destruction.
class FakeFiles {
public:
    FakeFiles() {
        s_current = this;
        static const ByteStreamFileSource kSource{SaveExists, ReadSave, BundleExists, ReadBundle};
        ByteStream_SetFileSource(&kSource);
    }
    ~FakeFiles() {
        ByteStream_SetFileSource(nullptr);
        s_current = nullptr;
    }
    std::map<std::string, Bytes> save, bundle;
    int32_t reads = 0;

private:
    static uint8_t* Read(const std::map<std::string, Bytes>& files, const char* name, int64_t* length) {
        const auto it = files.find(name);
        if (it == files.end()) return nullptr;
        ++s_current->reads;
        auto* block = static_cast<uint8_t*>(MM_ALLOC(it->second.size() + 1, false));
        if (!it->second.empty()) std::memcpy(block, it->second.data(), it->second.size());
        *length = static_cast<int64_t>(it->second.size());
        return block;
    }
    static bool SaveExists(const char* name) { return s_current && s_current->save.count(name) != 0; }
    static bool BundleExists(const char* name) { return s_current && s_current->bundle.count(name) != 0; }
    static uint8_t* ReadSave(const char* name, int64_t, int64_t* length) { return Read(s_current->save, name, length); }
    static uint8_t* ReadBundle(const char* name, int64_t, int64_t* length) {
        return Read(s_current->bundle, name, length);
    }
    static inline FakeFiles* s_current = nullptr;
};

// ---- data-file images ----

// A little-endian image built word by word; offsets are byte positions.
struct Image {
    Bytes bytes = Bytes(16, 0);  // offset 0 stays "none"
    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    uint32_t Word(uint32_t value) {
        const uint32_t at = Here();
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return at;
    }
    uint32_t Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return Word(bits);
    }
    uint32_t Text(const char* text) {
        const uint32_t at = Here();
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return at;
    }
    uint32_t Raw(const Bytes& raw) {
        const uint32_t at = Here();
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        return at;
    }
    // A 22-byte texture page entry: x, y, width, height, x and y offset,
    // target width and height, full width and height, texture.
    uint32_t Entry(std::initializer_list<int16_t> fields) {
        const uint32_t at = Here();
        for (int16_t f : fields) {
            bytes.push_back(static_cast<uint8_t>(f));
            bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(f) >> 8));
        }
        return at;
    }
    void Put(uint32_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
};

// The decoded mask of a frame as rows of '0' and '1' ("none" without one).
inline std::string MaskRows(CSprite& s, int32_t frame) {
    SpriteFrameMask m;
    if (!s.FrameMask(frame, m)) return "none";
    std::string rows;
    for (int32_t y = 0; y < m.height; ++y) {
        if (y) rows += '|';
        for (int32_t x = 0; x < m.width; ++x) rows += m.bits[y * m.width + x] ? '1' : '0';
    }
    return rows;
}

}  // namespace spritetest
