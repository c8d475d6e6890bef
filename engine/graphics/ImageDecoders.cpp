// JPEG decoding over libjpeg's classic interface and GIF decoding over
// giflib's record reader, both from memory.
#include "engine/graphics/ImageDecoders.h"

#include <gif_lib.h>

#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstring>
#include <initializer_list>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/graphics/JpegScans.h"
#include "engine/platform/MemoryManager.h"

namespace {

int64_t g_pixelLimit = kImageDecodeDefaultPixelLimit;

struct WorkCounters {
    std::atomic<int64_t> gifImages{0};
    std::atomic<int64_t> gifPixels{0};
    std::atomic<int64_t> pngRows{0};
    std::atomic<int64_t> pngBytesRead{0};
    std::atomic<int64_t> pngLibraryBytes{0};
    std::atomic<int64_t> jpegRows{0};
    std::atomic<int64_t> jpegScans{0};
};
WorkCounters g_work;
std::atomic<void (*)()> g_progressHook{nullptr};

void Add(std::atomic<int64_t>& counter, int64_t n) {
    if (n) counter.fetch_add(n, std::memory_order_relaxed);
}

void ClearSizes(int32_t* width, int32_t* height) {
    if (width) *width = 0;
    if (height) *height = 0;
}

// ---- JPEG ----

// libjpeg's own error manager ends the process on a fatal error; ours jumps
// back to the decode, which then fails.
struct JpegErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void JpegFatal(j_common_ptr cinfo) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    longjmp(errors->jump, 1);
}

// Warnings about corrupt data are not printed: the image decodes as far as it can.
void JpegQuiet(j_common_ptr) {}

const JOCTET kJpegEndOfImage[2] = {0xFF, JPEG_EOI};

// The file is handed to libjpeg in slices, and the decode looks for a quit
// between them: the marker reader's steps through a header of millions of
// markers, and the entropy decoders' through a scan's data, are taken in
// pieces of at most this much.
constexpr size_t kJpegSlice = size_t{64} << 10;
// The decoder's own steps (a row of MCUs of a scan, a row of pixels out)
// look for a quit once about this much work (as the scans' walk counts it,
// some 0.3 ms) has passed since the last look, and at the first step.
constexpr int64_t kJpegLookWork = int64_t{1} << 18;
// A row of pixels out: its samples' inverse transform, upsampling and
// colour conversion, and their copy into the picture.
constexpr int64_t kJpegOutputSampleWork = 2;

// Plain data: it lives across libjpeg's long jumps, in the caller's frame.
// The error manager comes first: libjpeg's callbacks find the job from it.
struct JpegJob {
    JpegErrors errors;
    jpeg_decompress_struct cinfo;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;
    const ImageDecodeLimits* limits;
    ImageDecodeError error;  // why it failed, when not corrupt
    bool created;
    bool scansTooLarge;
    JpegScanCount scanCount;  // from the markers
    int32_t scansBegun;
    int64_t workBegun;  // asked by the scans begun
    const uint8_t* bytes;
    size_t count;
    size_t sliceEnd;  // where the slice handed over ends
    bool pastEnd;     // the source hands over end-of-image markers
    int64_t stepWork;   // of each of the decoder's steps now
    int64_t sinceLook;  // the work of the steps since the last look
    uint8_t* row;
    uint8_t* pixels;
    int32_t width;
    int32_t height;
};

JpegJob* JobOf(j_common_ptr cinfo) { return reinterpret_cast<JpegJob*>(reinterpret_cast<JpegErrors*>(cinfo->err)); }
JpegJob* JobOf(j_decompress_ptr cinfo) { return JobOf(reinterpret_cast<j_common_ptr>(cinfo)); }

// A look for a quit: the abort flag, or the game's thread's close or end,
// ends the decode.
void JpegLook(JpegJob* job) {
    if (!ImageDecode_Aborted(*job->limits)) return;
    job->error = ImageDecodeError::kAborted;
    longjmp(job->errors.jump, 1);
}

// The walks' look between their steps.
bool JpegWalkLooks(void* job) { return ImageDecode_Aborted(*static_cast<JpegJob*>(job)->limits); }

void JpegSourceNothing(j_decompress_ptr) {}

// The next slice of the file, after a look for a quit. At the end of the
// file the decoder is handed an end-of-image marker, so a cut file ends its
// image instead of waiting for more bytes.
boolean JpegSourceFill(j_decompress_ptr cinfo) {
    JpegJob* job = JobOf(cinfo);
    jpeg_source_mgr* src = cinfo->src;
    if (!job->pastEnd && job->sliceEnd < job->count) {
        JpegLook(job);
        const size_t from = job->sliceEnd;
        const size_t n = job->count - from < kJpegSlice ? job->count - from : kJpegSlice;
        src->next_input_byte = job->bytes + from;
        src->bytes_in_buffer = n;
        job->sliceEnd = from + n;
        return TRUE;
    }
    job->pastEnd = true;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->next_input_byte = kJpegEndOfImage;
    src->bytes_in_buffer = sizeof(kJpegEndOfImage);
    return TRUE;
}

// Forward within the file, never past its end (or within the end-of-image
// marker handed over past it).
void JpegSourceSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    JpegJob* job = JobOf(cinfo);
    jpeg_source_mgr* src = cinfo->src;
    if (static_cast<size_t>(count) <= src->bytes_in_buffer || job->pastEnd) {
        const size_t skip = static_cast<size_t>(count) < src->bytes_in_buffer ? static_cast<size_t>(count)
                                                                               : src->bytes_in_buffer;
        src->next_input_byte += skip;
        src->bytes_in_buffer -= skip;
        return;
    }
    const size_t at = static_cast<size_t>(src->next_input_byte - job->bytes);
    const size_t to = static_cast<size_t>(count) < job->count - at ? at + static_cast<size_t>(count) : job->count;
    src->next_input_byte = job->bytes + to;
    src->bytes_in_buffer = 0;
    job->sliceEnd = to;
}

// Called by libjpeg at each of its steps as it reads its input (a
// progressive image's scans are read whole before its first row comes out)
// and at each row it gives out: a look for a quit comes once the steps
// since the last ask enough work. A scan that begins is counted, and one
// that would take its scans' own work past the allowance ends the decode
// as too large: the markers' walk bounds the work before it starts, this
// bounds what the decoder itself meets.
void JpegProgress(j_common_ptr cinfo) {
    JpegJob* job = JobOf(cinfo);
    const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > job->scansBegun) {
        job->scansBegun = d->input_scan_number;
        const int64_t work = JpegScanWork(*d);
        job->workBegun += work;
        // The walk asked of an AC scan only what its data's bits can code.
        if (job->workBegun - job->scanCount.blockCredit > job->scanCount.allowance) {
            job->error = ImageDecodeError::kTooLarge;
            job->scansTooLarge = true;
            job->scanCount.scans = job->scansBegun;
            job->scanCount.work = job->workBegun;
            longjmp(job->errors.jump, 1);
        }
        Add(g_work.jpegScans, 1);
        // Until the rows come out, each step reads a row of the scan's MCUs.
        if (job->pixels == nullptr) job->stepWork = work / (d->total_iMCU_rows > 0 ? d->total_iMCU_rows : 1) + 1;
    }
    job->sinceLook += job->stepWork;
    if (job->sinceLook < kJpegLookWork) return;
    job->sinceLook = 0;
    JpegLook(job);
}

// What libjpeg takes beside the pixels: a progressive (or multi-scan) image
// keeps every block's coefficients until its last scan, 128 bytes a block
// of each component; any image a few rows of samples. Its tables beside.
int64_t JpegDecoderBytes(jpeg_decompress_struct& cinfo) {
    constexpr int64_t kTables = int64_t{256} << 10;
    int64_t bytes = kTables + int64_t{cinfo.output_width} * cinfo.num_components * 16 * 4;
    if (jpeg_has_multiple_scans(&cinfo)) {
        for (int c = 0; c < cinfo.num_components; ++c) {
            const jpeg_component_info& comp = cinfo.comp_info[c];
            const int64_t columns = int64_t{comp.width_in_blocks} + comp.h_samp_factor;
            const int64_t rows = int64_t{comp.height_in_blocks} + comp.v_samp_factor;
            bytes += columns * rows * int64_t{sizeof(JBLOCK)};
        }
    }
    return bytes;
}

// a x b / 255, rounded to the nearest (255 is odd: no ties).
uint8_t Scaled(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Four components are inks (cyan, magenta, yellow, black; a YCCK file's
// taken to them by libjpeg): drawn as the colour they print, opaque. A file
// with an APP14 marker holds them inverted, by the common convention, 255
// for no ink; one without holds the inks themselves.
void ConvertJpegRow(const uint8_t* in, uint8_t* out, int32_t width, int components, bool invertedInks) {
    for (int32_t x = 0; x < width; ++x, out += 4) {
        if (components == 1) {
            const uint8_t g = *in++;
            out[0] = out[1] = out[2] = g;
        } else if (components == 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            in += 3;
        } else {
            const unsigned k = invertedInks ? in[3] : 255u - in[3];
            for (int c = 0; c < 3; ++c) out[c] = Scaled(invertedInks ? in[c] : 255u - in[c], k);
            in += 4;
        }
        out[3] = 255;
    }
}

// The walks' verdict: true to go on; else the decode fails, as damaged
// or with the reason set.
bool JpegWalkGoesOn(JpegJob* job, JpegWalkEnd end) {
    switch (end) {
        case JpegWalkEnd::kWhole: return true;
        case JpegWalkEnd::kDamaged: break;
        case JpegWalkEnd::kTooMuch:
            job->error = ImageDecodeError::kTooLarge;
            job->scansTooLarge = true;
            break;
        case JpegWalkEnd::kTooLarge: job->error = ImageDecodeError::kTooLarge; break;
        case JpegWalkEnd::kGaveUp: job->error = ImageDecodeError::kAborted; break;
    }
    return false;
}

// Nothing here may own a destructor or keep state in its own locals across a
// libjpeg call: a fatal error long-jumps back to the setjmp below.
bool RunJpeg(JpegJob* job, const uint8_t* bytes, size_t count) {
    job->cinfo.err = jpeg_std_error(&job->errors.pub);
    job->errors.pub.error_exit = JpegFatal;
    job->errors.pub.output_message = JpegQuiet;
    if (setjmp(job->errors.jump)) return false;

    // What the header asks, and its frame, before libjpeg reads any of it:
    // a header of millions of markers is refused unread.
    const JpegWalkLook look{JpegWalkLooks, job};
    int32_t frameWidth = 0, frameHeight = 0;
    const JpegWalkEnd header = JpegCheckHeader(bytes, count, *job->limits, look, &job->scanCount, &frameWidth, &frameHeight);
    if (!JpegWalkGoesOn(job, header)) {
        if (job->error == ImageDecodeError::kTooLarge) {
            job->width = frameWidth;
            job->height = frameHeight;
        }
        return false;
    }

    jpeg_create_decompress(&job->cinfo);
    job->created = true;
    job->progress.progress_monitor = JpegProgress;
    job->cinfo.progress = &job->progress;
    job->bytes = bytes;
    job->count = count;
    job->sliceEnd = count < kJpegSlice ? count : kJpegSlice;
    job->source.next_input_byte = bytes;
    job->source.bytes_in_buffer = job->sliceEnd;
    job->source.init_source = JpegSourceNothing;
    job->source.fill_input_buffer = JpegSourceFill;
    job->source.skip_input_data = JpegSourceSkip;
    job->source.resync_to_restart = jpeg_resync_to_restart;
    job->source.term_source = JpegSourceNothing;
    job->cinfo.src = &job->source;
    // The decoder's first step looks.
    job->sinceLook = kJpegLookWork;

    // A tables-only datastream may come before the image's own.
    int headerRead;
    while ((headerRead = jpeg_read_header(&job->cinfo, FALSE)) == JPEG_HEADER_TABLES_ONLY) {
    }
    if (headerRead != JPEG_HEADER_OK) return false;

    // A four-component file comes out as its inks, a YCCK one's converted.
    if (job->cinfo.num_components == 4) job->cinfo.out_color_space = JCS_CMYK;
    // Sized before libjpeg allocates anything for the image.
    jpeg_calc_output_dimensions(&job->cinfo);
    const int components = job->cinfo.output_components;
    if (components != 1 && components != 3 && components != 4) return false;
    job->width = static_cast<int32_t>(job->cinfo.output_width);
    job->height = static_cast<int32_t>(job->cinfo.output_height);
    if (!ImageDecode_Within(*job->limits, job->cinfo.output_width, job->cinfo.output_height)) {
        job->error = ImageDecodeError::kTooLarge;
        return false;
    }
    // The scans' headers and markers, and their work, before any of it.
    if (!JpegWalkGoesOn(job, JpegCheckScans(job->cinfo, bytes, count, kJpegEndOfImage, look, &job->scanCount)))
        return false;
    job->error = ImageDecode_Admit(*job->limits, job->width, job->height, JpegDecoderBytes(job->cinfo));
    if (job->error != ImageDecodeError::kNone) return false;

    jpeg_start_decompress(&job->cinfo);
    if (job->cinfo.output_width != static_cast<JDIMENSION>(job->width) ||
        job->cinfo.output_height != static_cast<JDIMENSION>(job->height) ||
        job->cinfo.output_components != components)
        return false;
    const size_t width = static_cast<size_t>(job->width);
    job->row = static_cast<uint8_t*>(MM_TRY_ALLOC(width * static_cast<size_t>(components), false));
    job->pixels = static_cast<uint8_t*>(MM_TRY_ALLOC(width * static_cast<size_t>(job->height) * 4, false));
    if (!job->row || !job->pixels) {
        job->error = ImageDecodeError::kOutOfMemory;
        return false;
    }
    // Each row out: its samples, and in a picture of one scan its share of
    // that scan's decode.
    job->stepWork = int64_t{job->width} * components * kJpegOutputSampleWork + 1;
    if (!jpeg_has_multiple_scans(&job->cinfo)) job->stepWork += job->scanCount.work / job->height;

    while (job->cinfo.output_scanline < job->cinfo.output_height) {
        const size_t y = job->cinfo.output_scanline;
        JSAMPROW rows[1] = {job->row};
        if (jpeg_read_scanlines(&job->cinfo, rows, 1) != 1) return false;
        ConvertJpegRow(job->row, job->pixels + y * width * 4, job->width, components, job->cinfo.saw_Adobe_marker);
        Add(g_work.jpegRows, 1);
    }
    jpeg_finish_decompress(&job->cinfo);
    return true;
}

// ---- GIF ----

struct GifSource {
    const uint8_t* bytes;
    size_t size;
    size_t cursor;
};

// Delivers what is left when asked for more: giflib then fails the read.
int GifRead(GifFileType* gif, GifByteType* out, int length) {
    GifSource* source = static_cast<GifSource*>(gif->UserData);
    if (length <= 0) return 0;
    size_t n = source->size - source->cursor;
    if (static_cast<size_t>(length) < n) n = static_cast<size_t>(length);
    std::memcpy(out, source->bytes + source->cursor, n);
    source->cursor += n;
    return static_cast<int>(n);
}

constexpr int kGifExtensionGraphicsControl = 0xF9;

// The first image's colours and transparent index, fixed before its pixels.
struct GifPalette {
    uint8_t rgba[256][4];
};

// Without a map every index is transparent black.
void MakePalette(GifPalette* palette, const ColorMapObject* map, int transparent) {
    if (!map) {
        std::memset(palette, 0, sizeof(*palette));
        return;
    }
    const int count = map->ColorCount;
    for (int i = 0; i < 256; ++i) {
        uint8_t* c = palette->rgba[i];
        if (i < count) {
            c[0] = map->Colors[i].Red;
            c[1] = map->Colors[i].Green;
            c[2] = map->Colors[i].Blue;
        } else {
            c[0] = c[1] = c[2] = 0;
        }
        c[3] = i == transparent ? 0 : 255;
    }
}

struct GifJob {
    GifFileType* gif;
    const ImageDecodeLimits* limits;
    ImageDecodeError error;  // why it failed, when not corrupt
    bool imagesTooLarge;     // the images together passed the pixels
    int64_t imagePixels;     // of the images read so far
    uint8_t* line;     // one image row of indices
    int32_t lineSize;  // bytes held by line
    uint8_t* pixels;
    int32_t width;
    int32_t height;
};

// Reads an image's rows; the first image's go into the screen at the image's
// offset (rows and columns outside the screen are dropped). Rows of an
// interlaced image arrive in its four passes. Every image is decoded to read
// the file through, so the images' pixels together count against the limit,
// checked before any of an image's rows is read.
bool ReadGifImage(GifJob* job, const GifPalette* palette, bool first) {
    const GifImageDesc& desc = job->gif->Image;
    Add(g_work.gifImages, 1);
    // A later image's rows are read through one line: only the pixel count bounds it.
    ImageDecodeLimits rows;
    rows.maxPixels = job->limits->maxPixels;
    if (!ImageDecode_Within(rows, desc.Width, desc.Height)) {
        job->error = ImageDecodeError::kTooLarge;
        return false;
    }
    job->imagePixels += int64_t{desc.Width} * desc.Height;
    if (job->imagePixels > job->limits->maxPixels) {
        job->error = ImageDecodeError::kTooLarge;
        job->imagesTooLarge = true;
        return false;
    }
    if (desc.Width > job->lineSize) {
        if (job->line) MM_FREE(job->line);
        job->line = static_cast<uint8_t*>(MM_TRY_ALLOC(static_cast<size_t>(desc.Width), false));
        job->lineSize = job->line ? desc.Width : 0;
        if (!job->line) {
            job->error = ImageDecodeError::kOutOfMemory;
            return false;
        }
    }
    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = desc.Interlace ? kPassStart[pass] : 0;
        const int step = desc.Interlace ? kPassStep[pass] : 1;
        for (int row = start; row < desc.Height; row += step) {
            if (ImageDecode_Aborted(*job->limits)) {
                job->error = ImageDecodeError::kAborted;
                return false;
            }
            if (DGifGetLine(job->gif, job->line, desc.Width) == GIF_ERROR) return false;
            Add(g_work.gifPixels, desc.Width);
            if (!first) continue;
            const int64_t y = int64_t{desc.Top} + row;
            if (y < 0 || y >= job->height) continue;
            const int32_t left = desc.Left;
            if (left < 0 || left >= job->width) continue;
            const int32_t columns = desc.Width < job->width - left ? desc.Width : job->width - left;
            uint8_t* out = job->pixels + (static_cast<size_t>(y) * static_cast<size_t>(job->width) + left) * 4;
            for (int32_t x = 0; x < columns; ++x, out += 4) std::memcpy(out, palette->rgba[job->line[x]], 4);
        }
    }
    return true;
}

bool RunGif(GifJob* job, GifPalette* palette) {
    GifFileType* gif = job->gif;
    job->width = gif->SWidth;
    job->height = gif->SHeight;
    if (!ImageDecode_Within(*job->limits, job->width, job->height)) {
        job->error = ImageDecodeError::kTooLarge;
        return false;
    }
    // giflib's decoding tables and a row of indices beside the screen.
    job->error = ImageDecode_Admit(*job->limits, job->width, job->height, (int64_t{64} << 10) + 65536);
    if (job->error != ImageDecodeError::kNone) return false;
    job->pixels = static_cast<uint8_t*>(
        MM_TRY_ALLOC(static_cast<size_t>(job->width) * static_cast<size_t>(job->height) * 4, true));
    if (!job->pixels) {
        job->error = ImageDecodeError::kOutOfMemory;
        return false;
    }

    int transparent = -1;  // from the last graphics-control extension before the first image
    int images = 0;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
            const bool first = images == 0;
            const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
            if (first) MakePalette(palette, map, transparent);
            if (!ReadGifImage(job, palette, first)) return false;
            ++images;
        } else if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
            if (images == 0 && code == kGifExtensionGraphicsControl && block && block[0] == 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
            }
        }
    } while (record != TERMINATE_RECORD_TYPE);
    return images > 0;
}

// A decoder's result: the pixels, or none (the pixels freed) when decoding
// failed, with the reason.
DecodedImage HandOver(bool ok, uint8_t* pixels, int32_t w, int32_t h, ImageDecodeError error,
                      bool imagesTooLarge = false) {
    DecodedImage image;
    image.width = w;
    image.height = h;
    image.imagesTooLarge = !ok && imagesTooLarge;
    if (!ok) {
        if (pixels) MM_FREE(pixels);
        image.error = error == ImageDecodeError::kNone ? ImageDecodeError::kCorrupt : error;
        return image;
    }
    image.pixels = pixels;
    image.error = ImageDecodeError::kNone;
    return image;
}

// The old form's result: the pixels with their sizes, or null and 0 x 0.
uint8_t* DecodedWithSizes(const DecodedImage& image, int32_t* width, int32_t* height) {
    if (image.pixels) {
        if (width) *width = image.width;
        if (height) *height = image.height;
    }
    return image.pixels;
}

ImageDecodeLimits PixelLimitOnly() {
    ImageDecodeLimits limits;
    limits.maxPixels = g_pixelLimit;
    return limits;
}

}  // namespace

void ImageDecode_SetPixelLimit(int64_t pixels) { g_pixelLimit = pixels < 1 ? 1 : pixels; }

bool ImageDecode_QuitBefore(const ImageDecodeLimits& limits) {
    if (limits.abort && limits.abort->load(std::memory_order_relaxed)) return true;
    return limits.quitAsked && limits.quitAsked();
}

bool ImageDecode_Aborted(const ImageDecodeLimits& limits) {
    if (void (*hook)() = g_progressHook.load(std::memory_order_relaxed)) hook();
    return ImageDecode_QuitBefore(limits);
}

void ImageDecode_SetProgressHook(void (*hook)()) { g_progressHook.store(hook, std::memory_order_relaxed); }

ImageDecodeError ImageDecode_Admit(const ImageDecodeLimits& limits, int32_t width, int32_t height,
                                   int64_t decoderBytes) {
    if (ImageDecode_Aborted(limits)) return ImageDecodeError::kAborted;
    return limits.admission ? limits.admission->Admit(width, height, decoderBytes) : ImageDecodeError::kNone;
}

ImageDecodeWork ImageDecode_Work() {
    ImageDecodeWork work;
    work.gifImages = g_work.gifImages.load(std::memory_order_relaxed);
    work.gifPixels = g_work.gifPixels.load(std::memory_order_relaxed);
    work.pngRows = g_work.pngRows.load(std::memory_order_relaxed);
    work.pngBytesRead = g_work.pngBytesRead.load(std::memory_order_relaxed);
    work.pngLibraryBytes = g_work.pngLibraryBytes.load(std::memory_order_relaxed);
    work.jpegRows = g_work.jpegRows.load(std::memory_order_relaxed);
    work.jpegScans = g_work.jpegScans.load(std::memory_order_relaxed);
    return work;
}

void ImageDecode_ResetWork() {
    for (std::atomic<int64_t>* c : {&g_work.gifImages, &g_work.gifPixels, &g_work.pngRows, &g_work.pngBytesRead,
                                    &g_work.pngLibraryBytes, &g_work.jpegRows, &g_work.jpegScans})
        c->store(0, std::memory_order_relaxed);
}

void ImageDecode_CountWork(const ImageDecodeWork& more) {
    Add(g_work.gifImages, more.gifImages);
    Add(g_work.gifPixels, more.gifPixels);
    Add(g_work.pngRows, more.pngRows);
    Add(g_work.pngBytesRead, more.pngBytesRead);
    Add(g_work.pngLibraryBytes, more.pngLibraryBytes);
    Add(g_work.jpegRows, more.jpegRows);
    Add(g_work.jpegScans, more.jpegScans);
}

int64_t ImageDecode_PixelLimit() { return g_pixelLimit; }

bool ImageDecode_Within(const ImageDecodeLimits& limits, int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= limits.maxWidth && height <= limits.maxHeight &&
           width <= limits.maxPixels / height;
}

DecodedImage JPEG_DecodeWithin(const uint8_t* bytes, int32_t count, const ImageDecodeLimits& limits) {
    if (!bytes || count <= 0) return DecodedImage{};
    JpegJob job;
    std::memset(&job, 0, sizeof(job));
    job.limits = &limits;
    const bool ok = RunJpeg(&job, bytes, static_cast<size_t>(count));
    if (job.created) jpeg_destroy_decompress(&job.cinfo);
    if (job.row) MM_FREE(job.row);
    DecodedImage image = HandOver(ok, job.pixels, job.width, job.height, job.error);
    image.scansTooLarge = !ok && job.scansTooLarge;
    image.scanCount = job.scanCount;
    return image;
}

DecodedImage GIF_DecodeWithin(const uint8_t* bytes, int32_t count, const ImageDecodeLimits& limits) {
    if (!bytes || count <= 0) return DecodedImage{};
    GifSource source = {bytes, static_cast<size_t>(count), 0};
    int error = 0;
    GifJob job = {};
    job.limits = &limits;
    job.gif = DGifOpen(&source, GifRead, &error);
    if (!job.gif) {
        DecodedImage none;
        if (error == D_GIF_ERR_NOT_ENOUGH_MEM) none.error = ImageDecodeError::kOutOfMemory;
        return none;
    }
    GifPalette palette;
    const bool ok = RunGif(&job, &palette);
    DGifCloseFile(job.gif, &error);
    if (job.line) MM_FREE(job.line);
    return HandOver(ok, job.pixels, job.width, job.height, job.error, job.imagesTooLarge);
}

uint8_t* JPEG_Decode(const uint8_t* bytes, int32_t count, int32_t* width, int32_t* height) {
    ClearSizes(width, height);
    return DecodedWithSizes(JPEG_DecodeWithin(bytes, count, PixelLimitOnly()), width, height);
}

uint8_t* GIF_DecodeFirstImage(const uint8_t* bytes, int32_t count, int32_t* width, int32_t* height) {
    ClearSizes(width, height);
    return DecodedWithSizes(GIF_DecodeWithin(bytes, count, PixelLimitOnly()), width, height);
}
