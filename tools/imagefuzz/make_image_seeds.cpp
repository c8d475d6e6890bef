// Writes the image fuzzer's seed files: small JPEGs (grey, colour,
// progressive, four-component, restart markers, arithmetic-coded), GIFs (transparency, global
// and local maps, an offset interlaced image, two images) and PNGs (colour
// with alpha, grey).
//
//   fuzz_image_seeds FOLDER
#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;

bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so the file is closed even after a short write; its result
    // counts too, since buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// The restart interval counts MCUs, and 0 writes no markers. A 24 x 16 RGB image at the default 2
// x 2 chroma subsampling has two 16 x 16 MCUs, so an interval of 1 puts one marker between them.
Bytes Jpeg(int width, int height, int components, J_COLOR_SPACE space, bool progressive, int restart,
           bool arithmetic = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Starts null so that jpeg_mem_dest allocates the block itself; the caller must free it, and
    // the pointer and size are final only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = space;
    // Needs the input colour space already set, and resets the coding options, so quality,
    // arithmetic coding, progression and the restart interval must follow it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    c.arith_code = arithmetic ? TRUE : FALSE;
    if (progressive) jpeg_simple_progression(&c);
    c.restart_interval = static_cast<unsigned int>(restart);
    jpeg_start_compress(&c, TRUE);
    Bytes row(static_cast<size_t>(width) * components);
    while (c.next_scanline < c.image_height) {
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 13 + c.next_scanline * 7);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// giflib's write callback: UserData is the Bytes given to EGifOpen, which must outlive the handle.
// Returning less than length would count as a failed write.
int Append(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + length);
    return length;
}

struct GifImage {
    int left, top, width, height;
    bool interlace;
    // Any other count must be a power of two, or GifMakeMapObject gives null.
    int localColours;  // 0: none
    int transparent;   // -1: no graphics-control extension
};

Bytes Gif(int width, int height, int globalColours, const std::vector<GifImage>& images) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, Append, &error);
    if (!gif) return out;
    // Must come before the screen descriptor, which writes the signature; graphics-control
    // extensions belong to GIF89a.
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[static_cast<size_t>(i)] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                           static_cast<GifByteType>(i * 3)};
    ColorMapObject* global = globalColours ? GifMakeMapObject(globalColours, colours.data()) : nullptr;
    EGifPutScreenDesc(gif, width, height, 8, 0, global);
    // giflib keeps its own copy of the map, so this one is freed at once; null is accepted.
    GifFreeMapObject(global);
    for (const GifImage& image : images) {
        if (image.transparent >= 0) {
            // Flags with the transparency bit, a two-byte delay of 0, then the transparent index.
            // It applies to the next image, so it goes before the descriptor.
            const uint8_t control[4] = {0x01, 0, 0, static_cast<uint8_t>(image.transparent)};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        }
        ColorMapObject* local = image.localColours ? GifMakeMapObject(image.localColours, colours.data()) : nullptr;
        EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlace, local);
        GifFreeMapObject(local);
        Bytes row(static_cast<size_t>(image.width));
        for (int y = 0; y < image.height; ++y) {
            // EGifPutLine masks indices to the map's bits: with 8 colours, x = 5, y = 4 gives 19,
            // stored as 3. It doesn't reorder rows either, so in the interlaced image of height 6
            // the line for y = 1 shows at row 4.
            for (int x = 0; x < image.width; ++x) row[static_cast<size_t>(x)] = static_cast<uint8_t>(x * 3 + y);
            EGifPutLine(gif, row.data(), image.width);
        }
    }
    // Writes the trailer through Append, so the bytes are complete only after this.
    EGifCloseFile(gif, &error);
    return out;
}

Bytes Png(int width, int height, png_uint_32 format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // The size macro reads the width, height and format set above: 7 x 5 RGBA takes 140 bytes.
    Bytes pixels(PNG_IMAGE_SIZE(image));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 29 + 3);
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second one encodes. A failure in
    // either gives empty bytes, which main reports.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"grey.jpg", Jpeg(9, 7, 1, JCS_GRAYSCALE, false, 0)},
        {"colour.jpg", Jpeg(17, 10, 3, JCS_RGB, false, 0)},
        {"progressive.jpg", Jpeg(12, 12, 3, JCS_RGB, true, 0)},
        {"cmyk.jpg", Jpeg(8, 9, 4, JCS_CMYK, false, 0)},
        {"restarts.jpg", Jpeg(24, 16, 3, JCS_RGB, false, 1)},
        {"progressive-restarts.jpg", Jpeg(16, 16, 1, JCS_GRAYSCALE, true, 2)},
        {"arithmetic.jpg", Jpeg(17, 10, 3, JCS_RGB, false, 1, true)},
        {"arithmetic-progressive.jpg", Jpeg(12, 12, 3, JCS_RGB, true, 0, true)},
        {"global.gif", Gif(6, 5, 8, {{0, 0, 6, 5, false, 0, 3}})},
        {"local-offset-interlaced.gif", Gif(12, 10, 4, {{3, 2, 7, 6, true, 16, -1}})},
        {"two-images.gif", Gif(8, 8, 2, {{0, 0, 8, 8, false, 0, 1}, {2, 2, 4, 4, false, 4, -1}})},
        {"rgba.png", Png(7, 5, PNG_FORMAT_RGBA)},
        {"grey.png", Png(9, 4, PNG_FORMAT_GRAY)},
    };
    for (const auto& seed : seeds) {
        // Stops at the first failure, leaving the seeds already written. The folder must exist, as
        // fopen does not create it.
        if (seed.bytes.empty() || !WriteFile(dir + "/" + seed.name, seed.bytes)) {
            std::fprintf(stderr, "could not write %s\n", seed.name);
            return 1;
        }
    }
    return 0;
}
