// PNG writing: libpng encodes into memory, then the whole file goes to the
// save area in one safe write.
#include "engine/graphics/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/platform/MemoryManager.h"

namespace {

// The encoded file as it grows (plain data: it lives across the long jump).
struct PngBytes {
    uint8_t* data;
    size_t size;
    size_t capacity;
};

void AppendBytes(png_structp png, png_bytep bytes, size_t length) {
    PngBytes* out = static_cast<PngBytes*>(png_get_io_ptr(png));
    if (length > out->capacity - out->size) {
        size_t capacity = out->capacity ? out->capacity : 4096;
        while (capacity - out->size < length) {
            if (capacity > SIZE_MAX / 2) png_error(png, "out of memory");
            capacity *= 2;
        }
        void* grown = MM_REALLOC(out->data, capacity);
        if (!grown) png_error(png, "out of memory");
        out->data = static_cast<uint8_t*>(grown);
        out->capacity = capacity;
    }
    std::memcpy(out->data + out->size, bytes, length);
    out->size += length;
}

void NoFlush(png_structp) {}

// libpng's own lines are not printed; the stage that failed is.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

enum Stage { kStageInitIo, kStageHeader, kStageBytes, kStageEnd };

const char* const kStageFailures[] = {
    "[write_png_file] Error during init_io\n",
    "[write_png_file] Error during writing header\n",
    "[write_png_file] Error during writing bytes",
    "[write_png_file] Error during end of write",
};

// Encodes the image into `out` (rows already set up). Nothing here may own a
// destructor: a libpng error comes back through the long jump.
bool Encode(PngBytes* out, png_bytep* rows, int32_t width, int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png) {
        Console_Debug()->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        Console_Debug()->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    volatile int stage = kStageInitIo;
    if (setjmp(png_jmpbuf(png))) {
        Console_Debug()->Output("%s", kStageFailures[stage]);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);

    stage = kStageHeader;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    stage = kStageBytes;
    png_write_image(png, rows);

    stage = kStageEnd;
    png_write_end(png, nullptr);

    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png_file(const char* saveArea, const char* path, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!path || !*path || !pixels || width <= 0 || height <= 0) return false;
    png_bytep* rows = static_cast<png_bytep*>(MM_ALLOC(sizeof(png_bytep) * static_cast<size_t>(height), false));
    if (!rows) return false;
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + stride * static_cast<size_t>(y));  // libpng only reads them

    PngBytes out = {nullptr, 0, 0};
    bool ok = Encode(&out, rows, width, height);
    MM_FREE(rows);
    if (ok) ok = LoadSave_WriteSaveFile(saveArea, path, out.data, out.size);
    if (out.data) MM_FREE(out.data);
    return ok;
}
