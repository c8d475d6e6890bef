// JPEG files in tests, written with libjpeg: smooth images of one to four
// components, baseline or progressive, Huffman or arithmetic coded, with or
// without chroma subsampling; and where each scan of such a file lies, to
// repeat one of them, as a file of many scans would.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace jpegtest {

using Bytes = std::vector<uint8_t>;

enum class JpegKind { kGrey, kRgb, kCmyk, kTwoComponents };

struct JpegPicture {
    int width;
    int height;
    JpegKind kind;
    bool progressive = false;
    bool subsampled = false;  // the first component at twice the others' sampling each way
    bool arithmetic = false;
    int restartInterval = 0;  // blocks (MCUs) between restart markers; 0 for none
    int quality = 100;
};

inline int Components(JpegKind kind) {
    switch (kind) {
        case JpegKind::kGrey: return 1;
        case JpegKind::kRgb: return 3;
        case JpegKind::kCmyk: return 4;
        case JpegKind::kTwoComponents: return 2;
    }
    return 0;
}

// Smooth gradients, so quality 100 without chroma subsampling stays close.
inline Bytes JpegSamples(const JpegPicture& picture) {
    const int n = Components(picture.kind);
    Bytes s(static_cast<size_t>(picture.width) * picture.height * n);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < n; ++c)
                s[(static_cast<size_t>(y) * picture.width + x) * n + c] = static_cast<uint8_t>(
                    40 + (x * 160) / picture.width + (c == 1 ? (y * 50) / picture.height : 0) + c * 10);
    return s;
}

inline void SetUpCompressor(jpeg_compress_struct* c, const JpegPicture& picture) {
    c->image_width = static_cast<JDIMENSION>(picture.width);
    c->image_height = static_cast<JDIMENSION>(picture.height);
    c->input_components = Components(picture.kind);
    switch (picture.kind) {
        case JpegKind::kGrey: c->in_color_space = JCS_GRAYSCALE; break;
        case JpegKind::kRgb: c->in_color_space = JCS_RGB; break;
        case JpegKind::kCmyk: c->in_color_space = JCS_CMYK; break;
        case JpegKind::kTwoComponents: c->in_color_space = JCS_UNKNOWN; break;
    }
    jpeg_set_defaults(c);
    jpeg_set_quality(c, picture.quality, TRUE);
    for (int i = 0; i < c->num_components; ++i) c->comp_info[i].h_samp_factor = c->comp_info[i].v_samp_factor = 1;
    if (picture.subsampled) c->comp_info[0].h_samp_factor = c->comp_info[0].v_samp_factor = 2;
    c->arith_code = picture.arithmetic ? TRUE : FALSE;
    if (picture.progressive) jpeg_simple_progression(c);
    c->restart_interval = static_cast<unsigned int>(picture.restartInterval);
}

inline void WriteScanlines(jpeg_compress_struct* c, const JpegPicture& picture, const Bytes& samples) {
    const size_t stride = static_cast<size_t>(picture.width) * Components(picture.kind);
    while (c->next_scanline < c->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + stride * c->next_scanline);
        jpeg_write_scanlines(c, &row, 1);
    }
}

inline Bytes TakeBuffer(unsigned char* buffer, unsigned long size) {
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// `adjust`, where given, changes the compressor's set-up before it starts
// (its sampling, its scans).
inline Bytes EncodeJpeg(const JpegPicture& picture, const Bytes& samples,
                        void (*adjust)(jpeg_compress_struct*) = nullptr) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    SetUpCompressor(&c, picture);
    if (adjust) adjust(&c);
    jpeg_start_compress(&c, TRUE);
    WriteScanlines(&c, picture, samples);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return TakeBuffer(buffer, size);
}

inline bool EndsScanData(const Bytes& file, size_t at) {
    return file[at] == 0xFF && file[at + 1] >= 0xC0 && !(file[at + 1] >= 0xD0 && file[at + 1] <= 0xD7);
}

// Each scan of a file libjpeg wrote: from its SOS marker to the marker that
// ends its data (restart markers and markers below 0xC0 are the data's).
// The image's end marker follows the last.
inline std::vector<std::pair<size_t, size_t>> Scans(const Bytes& file) {
    std::vector<std::pair<size_t, size_t>> scans;
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] != 0xD9) {
        const size_t start = at;
        const bool scan = file[at + 1] == 0xDA;
        at += 2 + (size_t{file[at + 2]} << 8 | file[at + 3]);
        if (!scan) continue;
        while (at + 1 < file.size() && !EndsScanData(file, at)) ++at;
        scans.emplace_back(start, at);
    }
    return scans;
}

// The file with `times` more copies of its scan `index` after its last
// scan, before its end marker. The copies decode with the tables the last
// scan left, so the scan must need no others: the last scan, or a DC
// refinement (which reads its bits raw).
inline Bytes WithScanRepeated(const Bytes& file, size_t index, int times) {
    const std::vector<std::pair<size_t, size_t>> scans = Scans(file);
    EXPECT_LT(index, scans.size());
    if (index >= scans.size()) return file;
    const auto [from, to] = scans[index];
    const size_t end = scans.back().second;
    Bytes out(file.begin(), file.begin() + static_cast<ptrdiff_t>(end));
    for (int k = 0; k < times; ++k)
        out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(from), file.begin() + static_cast<ptrdiff_t>(to));
    out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(end), file.end());
    return out;
}

// As WithScanRepeated, for a scan with restart markers, each copy with a
// marker of no meaning (FF 02) before its last restart marker: the decoder
// passes over it to that restart and decodes the copy whole. Its next two
// bytes, read as a segment's length, reach over the rest of the copy and
// the next copy's scan header, so a count of the scans that took it for a
// segment would miss every copy after the first.
inline Bytes WithScanRepeatedBehindMarkers(const Bytes& file, size_t index, int times) {
    const std::vector<std::pair<size_t, size_t>> scans = Scans(file);
    EXPECT_LT(index, scans.size());
    if (index >= scans.size()) return file;
    const auto [from, to] = scans[index];
    const size_t header = 2 + (size_t{file[from + 2]} << 8 | file[from + 3]);
    size_t last = 0;
    for (size_t i = from + header; i + 1 < to; ++i)
        if (file[i] == 0xFF && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD7) last = i;
    EXPECT_NE(last, 0u) << "the scan has no restart marker";
    if (last == 0) return file;
    const size_t length = 2 + (to - last) + header + 1;
    Bytes copy(file.begin() + static_cast<ptrdiff_t>(from), file.begin() + static_cast<ptrdiff_t>(last));
    copy.insert(copy.end(), {0xFF, 0x02, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)});
    copy.insert(copy.end(), file.begin() + static_cast<ptrdiff_t>(last), file.begin() + static_cast<ptrdiff_t>(to));
    const size_t end = scans.back().second;
    Bytes out(file.begin(), file.begin() + static_cast<ptrdiff_t>(end));
    for (int k = 0; k < times; ++k) out.insert(out.end(), copy.begin(), copy.end());
    out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(end), file.end());
    return out;
}

}  // namespace jpegtest
