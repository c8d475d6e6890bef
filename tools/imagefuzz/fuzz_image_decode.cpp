// libFuzzer target: any bytes through the image decoders, the JPEG and GIF
// ones in both forms and the bounded PNG reader. A corrupt file must give
// null or a whole image within the limits, and a JPEG's scans counted from
// its markers must hold every scan the decoder begins. A JPEG is also
// decoded straight through libjpeg, fed as ours feeds it: one libjpeg stops
// on must fail with no scan begun, and one it decodes must load unless its
// scans ask more work than its blocks allow. The sanitizers catch any read
// outside the bytes, the colour map or the result.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>

#include <jpeglib.h>

#include "engine/graphics/ImageDecoders.h"
#include "engine/graphics/PngFile.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Small images only: a mutated size field must not make every run allocate
// and clear hundreds of megabytes.
constexpr int64_t kFuzzPixelLimit = 1 << 16;

bool Setup() {
    MemoryManager::Init();
    ImageDecode_SetPixelLimit(kFuzzPixelLimit);
    return true;
}

void Check(uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels) {
        if (width != 0 || height != 0) std::abort();
        return;
    }
    if (width <= 0 || height <= 0 || int64_t{width} * height > kFuzzPixelLimit) std::abort();
    // Every byte is read so the sanitizer checks the block's size.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    volatile uint32_t sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum = sum + pixels[i];
    MM_FREE(pixels);
}

// A bounded decode: pixels only with no error and within the limits, none
// with a reason.
void CheckBounded(const DecodedImage& image, const ImageDecodeLimits& limits) {
    if (!image.pixels) {
        if (image.error == ImageDecodeError::kNone) std::abort();
        return;
    }
    if (image.error != ImageDecodeError::kNone || !ImageDecode_Within(limits, image.width, image.height)) std::abort();
    Check(image.pixels, image.width, image.height);
}

// libjpeg alone, its source as the decoder's: the bytes, then an end of
// image at each ask for more; a skip stops at the bytes' end.
struct Straight {
    jpeg_error_mgr errors;
    jmp_buf jump;
    jpeg_decompress_struct cinfo;
    jpeg_source_mgr source;
    JSAMPLE row[200 * 4];
};
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
void StraightFatal(j_common_ptr cinfo) { longjmp(reinterpret_cast<Straight*>(cinfo->err)->jump, 1); }
void StraightQuiet(j_common_ptr) {}
void StraightNothing(j_decompress_ptr) {}
boolean StraightFill(j_decompress_ptr cinfo) {
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof(kEndOfImage);
    return TRUE;
}
void StraightSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    const size_t skip = static_cast<size_t>(count) < cinfo->src->bytes_in_buffer ? static_cast<size_t>(count)
                                                                                  : cinfo->src->bytes_in_buffer;
    cinfo->src->next_input_byte += skip;
    cinfo->src->bytes_in_buffer -= skip;
}

enum class StraightResult { kDecodes, kStops, kNotCompared };
// kNotCompared: the header stops libjpeg, or the picture is one the
// decoder refuses by its size or its components before any scan.
StraightResult RunStraight(Straight* job, const uint8_t* data, size_t size, const ImageDecodeLimits& limits) {
    job->cinfo.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = StraightFatal;
    job->errors.output_message = StraightQuiet;
    volatile bool headerRead = false;
    if (setjmp(job->jump)) return headerRead ? StraightResult::kStops : StraightResult::kNotCompared;
    jpeg_create_decompress(&job->cinfo);
    job->source.next_input_byte = data;
    job->source.bytes_in_buffer = size;
    job->source.init_source = StraightNothing;
    job->source.fill_input_buffer = StraightFill;
    job->source.skip_input_data = StraightSkip;
    job->source.resync_to_restart = jpeg_resync_to_restart;
    job->source.term_source = StraightNothing;
    job->cinfo.src = &job->source;
    while (jpeg_read_header(&job->cinfo, FALSE) == JPEG_HEADER_TABLES_ONLY) {
    }
    jpeg_calc_output_dimensions(&job->cinfo);
    const int components = job->cinfo.output_components;
    if ((components != 1 && components != 3 && components != 4) ||
        !ImageDecode_Within(limits, job->cinfo.output_width, job->cinfo.output_height))
        return StraightResult::kNotCompared;
    headerRead = true;
    jpeg_start_decompress(&job->cinfo);
    while (job->cinfo.output_scanline < job->cinfo.output_height) {
        JSAMPROW rows[1] = {job->row};
        jpeg_read_scanlines(&job->cinfo, rows, 1);
    }
    jpeg_finish_decompress(&job->cinfo);
    return StraightResult::kDecodes;
}

StraightResult DecodeStraight(const uint8_t* data, size_t size, const ImageDecodeLimits& limits) {
    Straight* job = static_cast<Straight*>(std::calloc(1, sizeof(Straight)));
    if (!job) return StraightResult::kNotCompared;
    const StraightResult result = RunStraight(job, data, size, limits);
    jpeg_destroy_decompress(&job->cinfo);
    std::free(job);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size > INT32_MAX) return 0;
    const int32_t count = static_cast<int32_t>(size);
    int32_t width = -1, height = -1;
    uint8_t* pixels = JPEG_Decode(data, count, &width, &height);
    Check(pixels, width, height);
    width = height = -1;
    pixels = GIF_DecodeFirstImage(data, count, &width, &height);
    Check(pixels, width, height);
    // Narrower than the pixel limit allows, so the side limits are met too.
    ImageDecodeLimits limits;
    limits.maxWidth = 200;
    limits.maxHeight = 300;
    limits.maxPixels = kFuzzPixelLimit;
    // The decoder never begins more scans than the markers showed.
    ImageDecode_ResetWork();
    const DecodedImage jpeg = JPEG_DecodeWithin(data, count, limits);
    const int64_t scansBegun = ImageDecode_Work().jpegScans;
    if (scansBegun > jpeg.scanCount.scans) std::abort();
    // As libjpeg alone decodes it: the same verdict, and none of its work
    // on a file it stops on. A file refused for its work, or for want of
    // memory, is not compared.
    if (jpeg.error == ImageDecodeError::kNone || jpeg.error == ImageDecodeError::kCorrupt) {
        const StraightResult straight = DecodeStraight(data, size, limits);
        if (straight == StraightResult::kDecodes && !jpeg.pixels) std::abort();
        if (straight == StraightResult::kStops && (jpeg.pixels || scansBegun > 0)) std::abort();
    }
    CheckBounded(jpeg, limits);
    CheckBounded(GIF_DecodeWithin(data, count, limits), limits);
    CheckBounded(PNG_DecodeWithin(data, count, limits, nullptr), limits);
    return 0;
}
