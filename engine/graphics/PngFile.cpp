// PNG reading and writing over libpng. Reading decodes from memory into one
// shared state; writing encodes into memory, then the whole file goes to the
// save area in one safe write.
#include "engine/graphics/PngFile.h"

#include "engine/graphics/Bitmap.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/io/Checksums.h"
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

int32_t g_TextureGlobalScale = 1;

namespace {

// Plain data: it lives across libpng's long jumps.
struct ReadPngState {
    bool error;
    const uint8_t* bytes;
    size_t size;
    size_t cursor;  // the bytes handed to libpng so far
    int32_t width;
    int32_t height;
    const ImageDecodeLimits* limits;
    ImageDecodeError why;  // when an error is not the data's own
    int passes;            // 7 for an interlaced image, else 1
    bool headerOnly;       // stop once the header is read
    bool headerRead;
    bool rowsDone;         // the last row of the last pass came
    png_structp png;
    png_infop info;
    uint8_t* pixels;
    png_bytep* rows;
};

ReadPngState* g_readPng = nullptr;

// What ReadPNG_Open keeps to: the largest texture side, any pixel count.
const ImageDecodeLimits& PngOpenLimits() {
    static const ImageDecodeLimits limits{kReadPngMaxSide, kReadPngMaxSide, INT64_MAX};
    return limits;
}

// libpng's own blocks, counted for the work seam.
png_voidp CountedMalloc(png_structp, png_alloc_size_t size) {
    ImageDecodeWork work;
    work.pngLibraryBytes = static_cast<int64_t>(size);
    ImageDecode_CountWork(work);
    return std::malloc(size);
}
void CountedFree(png_structp, png_voidp block) { std::free(block); }

// The chunks whose contents are compressed text or a colour profile: none
// changes the pixels read here, and each would be inflated (up to libpng's
// limit per chunk, for as many as a file holds), so they are skipped unread.
const png_byte kSkippedChunks[] = {'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 't', 'E', 'X', 't', '\0',
                                   'z', 'T', 'X', 't', '\0', 's', 'P', 'L', 'T', '\0'};

void FreeState(ReadPngState* state) {
    if (!state) return;
    if (state->png) png_destroy_read_struct(&state->png, &state->info, nullptr);
    if (state->pixels) MM_FREE(state->pixels);
    if (state->rows) MM_FREE(state->rows);
    MM_FREE(state);
}

// The signature and the structures. Not a PNG, or libpng could not be set
// up: the failure, nothing printed; a libpng error after that long-jumps to
// the caller's setjmp.
PngReadFailure BeginRead(ReadPngState* state) {
    if (state->size < 8 || png_sig_cmp(state->bytes, 0, 8) != 0) return PngReadFailure::kNotPng;
    // The installed library's version: libpng refuses any other one.
    state->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning, nullptr,
                                          CountedMalloc, CountedFree);
    if (!state->png) return PngReadFailure::kError;
    state->info = png_create_info_struct(state->png);
    return state->info ? PngReadFailure::kNone : PngReadFailure::kError;
}

uint32_t BigEndian32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// An image of this size past the limits fails the read as too large.
void RefuseWhenPast(ReadPngState* state, uint32_t width, uint32_t height) {
    if (ImageDecode_Within(*state->limits, width, height)) return;
    state->width = static_cast<int32_t>(width > INT32_MAX ? INT32_MAX : width);
    state->height = static_cast<int32_t>(height > INT32_MAX ? INT32_MAX : height);
    state->why = ImageDecodeError::kTooLarge;
    png_error(state->png, "past the limits");
}

// The header is in: checked against the limits before anything is sized
// from it, the conversions to 8-bit RGBA set, and (unless only the header
// is asked for) the image admitted and its blocks made.
void HeaderRead(png_structp png, png_infop info) {
    ReadPngState* state = static_cast<ReadPngState*>(png_get_progressive_ptr(png));
    RefuseWhenPast(state, png_get_image_width(png, info), png_get_image_height(png, info));
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // 16-bit channels would give 8-byte pixels.
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        if (hasTrns) png_set_tRNS_to_alpha(png);
    }
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB || (type == PNG_COLOR_TYPE_PALETTE && !hasTrns))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    state->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    state->width = static_cast<int32_t>(png_get_image_width(png, info));
    state->height = static_cast<int32_t>(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != static_cast<size_t>(state->width) * 4) png_error(png, "not 4 bytes a pixel");
    state->headerRead = true;
    if (state->headerOnly) return;
    // The row pointers, libpng's rows and its inflate window beside the pixels.
    const int64_t decoderBytes = int64_t{state->height} * int64_t{sizeof(png_bytep)} +
                                 3 * (int64_t{state->width} * 8 + 1) + (int64_t{256} << 10);
    const ImageDecodeError admitted = ImageDecode_Admit(*state->limits, state->width, state->height, decoderBytes);
    if (admitted != ImageDecodeError::kNone) {
        state->why = admitted;
        png_error(png, "not admitted");
    }
    const size_t stride = static_cast<size_t>(state->width) * 4;
    const size_t height = static_cast<size_t>(state->height);
    state->pixels = static_cast<uint8_t*>(MM_TRY_ALLOC(stride * height, false));
    state->rows = static_cast<png_bytep*>(MM_TRY_ALLOC(sizeof(png_bytep) * height, false));
    if (!state->pixels || !state->rows) {
        state->why = ImageDecodeError::kOutOfMemory;
        png_error(png, "out of memory");
    }
    for (size_t y = 0; y < height; ++y) state->rows[y] = state->pixels + stride * y;
}

// A row of a pass; each pass of an interlaced image comes over every row.
void RowRead(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    ReadPngState* state = static_cast<ReadPngState*>(png_get_progressive_ptr(png));
    if (ImageDecode_Aborted(*state->limits)) {
        state->why = ImageDecodeError::kAborted;
        png_error(png, "aborted");
    }
    if (!state->rows || number >= static_cast<png_uint_32>(state->height)) return;
    png_progressive_combine_row(png, state->rows[number], row);
    if (row) {
        ImageDecodeWork work;
        work.pngRows = 1;
        ImageDecode_CountWork(work);
    }
    if (number + 1 == static_cast<png_uint_32>(state->height) && pass + 1 == state->passes) state->rowsDone = true;
}

// Where the chunk that starts at `at` ends (its checksum's last byte + 1), by
// its length: past the bytes when they end inside it.
uint64_t ChunkEndFrom(const ReadPngState* state, uint64_t at) {
    if (at + 8 > state->size) return uint64_t{state->size} + 1;
    return at + 12 + BigEndian32(state->bytes + at);
}

// Hands libpng the bytes a piece at a time until the read has what it
// needs (the header, or the last row); a file that ends first fails. No
// piece reaches past the chunk it begins in, so the chunk that held the
// last row is read to its end (its checksum checked) and nothing after it
// is inflated or read: not more compressed bytes, not later chunks, not
// what lies past the image's end.
void Read(ReadPngState* state) {
    png_structp png = state->png;
    // The header chunk comes first: an image past the limits is refused on
    // it, whatever follows. No conversion changes the size. A header whose
    // checksum is wrong is damage, which libpng finds and names.
    const uint8_t* head = state->bytes + 8;
    if (state->size >= 8 + 25 && BigEndian32(head) == 13 && std::memcmp(head + 4, "IHDR", 4) == 0 &&
        ~CRC32_Bytes(head + 4, 17) == BigEndian32(head + 21))
        RefuseWhenPast(state, BigEndian32(head + 8), BigEndian32(head + 12));
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, static_cast<int>(sizeof kSkippedChunks / 5));
    png_set_progressive_read_fn(png, state, HeaderRead, RowRead, nullptr);
    constexpr uint64_t kPiece = 8192;
    const auto done = [state] { return state->headerOnly ? state->headerRead : state->rowsDone; };
    uint64_t chunkEnd = 8;  // the signature, then each chunk in turn
    const auto feed = [&] {
        const uint64_t n = std::min(kPiece, std::min<uint64_t>(chunkEnd, state->size) - state->cursor);
        png_process_data(png, state->info, const_cast<png_bytep>(state->bytes + state->cursor), static_cast<size_t>(n));
        state->cursor += static_cast<size_t>(n);
        ImageDecodeWork work;
        work.pngBytesRead = static_cast<int64_t>(n);
        ImageDecode_CountWork(work);
    };
    while (!done() && state->cursor < state->size) {
        if (state->cursor == chunkEnd) chunkEnd = ChunkEndFrom(state, chunkEnd);
        feed();
    }
    if (!done()) png_error(png, "the file ends before the image");
    if (state->headerOnly) return;
    while (state->cursor < std::min<uint64_t>(chunkEnd, state->size)) feed();
    if (chunkEnd > state->size) png_error(png, "the file ends inside the image's data");
}

ReadPngState* NewState(const uint8_t* bytes, int32_t size, const ImageDecodeLimits& limits) {
    ReadPngState* state = static_cast<ReadPngState*>(MM_TRY_ALLOC(sizeof(ReadPngState), true));
    if (!state) return nullptr;
    state->bytes = bytes;
    state->size = size > 0 ? static_cast<size_t>(size) : 0;
    state->width = state->height = -1;
    state->limits = &limits;
    state->why = ImageDecodeError::kCorrupt;
    return state;
}

// The image (or with headerOnly its header, through the conversions).
PngReadFailure Decode(ReadPngState* state, bool headerOnly = false) {
    const PngReadFailure begun = BeginRead(state);
    if (begun != PngReadFailure::kNone) return begun;
    state->headerOnly = headerOnly;
    if (setjmp(png_jmpbuf(state->png))) {
        state->error = true;
        return PngReadFailure::kError;
    }
    Read(state);
    return PngReadFailure::kNone;
}

// The header only.
PngReadFailure ReadSize(ReadPngState* state) { return Decode(state, true); }

}  // namespace

void ReadPNG_ReportFailure(PngReadFailure failure) {
    if (failure == PngReadFailure::kNotPng) Console_Debug()->Output("Not a PNG\n");
    if (failure == PngReadFailure::kNotPng || failure == PngReadFailure::kError)
        Console_Debug()->Output("ReadPNG :: a PNG error occured\n");
}

uint8_t* ReadPNG_Open(const uint8_t* bytes, int32_t size, int32_t* width, int32_t* height, bool halve) {
    if (!g_readPng) {
        ReadPngState* state = bytes ? NewState(bytes, size, PngOpenLimits()) : nullptr;
        const PngReadFailure failure = state ? Decode(state) : PngReadFailure::kNoState;
        if (failure != PngReadFailure::kNone) {
            ReadPNG_ReportFailure(failure);
            FreeState(state);
            if (width) *width = -1;
            if (height) *height = -1;
            return nullptr;
        }
        if (halve) {
            int32_t factor = g_TextureGlobalScale;
            while (factor >= 2 && state->width >= 2 && state->height >= 2) {
                Bitmap_HalveBox(reinterpret_cast<uint32_t*>(state->pixels), &state->width, &state->height);
                factor /= 2;
            }
        }
        g_readPng = state;
    }
    if (width) *width = g_readPng->width;
    if (height) *height = g_readPng->height;
    return g_readPng->pixels;
}

void ReadPNG_Close() {
    FreeState(g_readPng);
    g_readPng = nullptr;
}

bool ReadPNG_GetSize(const uint8_t* bytes, int32_t size, int32_t* width, int32_t* height) {
    ReadPngState* state = bytes ? NewState(bytes, size, PngOpenLimits()) : nullptr;
    const PngReadFailure failure = state ? ReadSize(state) : PngReadFailure::kNoState;
    // Only the signature's failure is named here, as the full read names it.
    if (failure == PngReadFailure::kNotPng) Console_Debug()->Output("Not a PNG\n");
    const bool ok = failure == PngReadFailure::kNone;
    if (width) *width = ok ? state->width : -1;
    if (height) *height = ok ? state->height : -1;
    FreeState(state);
    return ok;
}

DecodedImage PNG_DecodeWithin(const uint8_t* bytes, int32_t size, const ImageDecodeLimits& limits,
                              PngReadFailure* failure) {
    DecodedImage image;
    // Never past the largest side a PNG is read at.
    ImageDecodeLimits within = limits;
    within.maxWidth = std::min<int64_t>(within.maxWidth, kReadPngMaxSide);
    within.maxHeight = std::min<int64_t>(within.maxHeight, kReadPngMaxSide);
    ReadPngState* state = bytes ? NewState(bytes, size, within) : nullptr;
    const PngReadFailure result = state ? Decode(state) : PngReadFailure::kNoState;
    if (failure) *failure = result;
    if (!state) {
        image.error = bytes ? ImageDecodeError::kOutOfMemory : ImageDecodeError::kCorrupt;
        return image;
    }
    image.width = state->width > 0 ? state->width : 0;
    image.height = state->height > 0 ? state->height : 0;
    if (result == PngReadFailure::kNone) {
        image.pixels = state->pixels;
        image.error = ImageDecodeError::kNone;
        state->pixels = nullptr;  // the caller's now
    } else {
        image.error = result == PngReadFailure::kNotPng ? ImageDecodeError::kCorrupt : state->why;
    }
    FreeState(state);
    return image;
}
