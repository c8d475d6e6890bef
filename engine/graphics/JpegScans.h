// A JPEG's markers and scans as libjpeg will meet them, read from the
// file's bytes before libjpeg reads them: every field the decoder checks in
// each scan header and in each marker after the frame, and the work all of
// it asks.
//
// The work is counted in units of the decoder's time (libjpeg's and the
// walk's): per block a scan codes, a weight by the scan's kind (sequential,
// DC first or refinement, AC first or refinement, times the coefficients
// of its band, Huffman or arithmetic coding), as long as the decoder takes
// on the worst data of that kind in a large picture, about a nanosecond a
// unit (and at most about half a nanosecond in a picture small enough for
// the processor's cache); and at half a nanosecond a unit, each measured
// where it costs the most: per scan its set-up, each row of MCUs it passes
// through and each Huffman table it builds; per restart marker its
// handling; per marker, per table a segment defines, per byte the decoder
// reads (tables, fill, markers, entropy-coded data), per fill byte and
// stuffed zero the more its loop over them costs, per marker found past
// bytes the decoder discards its warning, and per segment it skips its
// call and each 256 bytes of it, before the frame too. A progressive AC
// scan of Huffman-coded data asks no more than its data's bits can code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include "engine/graphics/ImageDecoders.h"

// The work of a scan's own, from libjpeg's view of it (comps_in_scan,
// cur_comp_info, band and bit positions, the frame's coding and restart
// interval): its blocks (an interleaved scan's padding blocks at the
// image's right and bottom edges included: libjpeg decodes their bits
// though it draws none of them), its restarts, its set-up and its rows; not
// its tables, markers or bytes, which only the walk counts.
int64_t JpegScanWork(const jpeg_decompress_struct& cinfo);

// How a walk ended.
enum class JpegWalkEnd : uint8_t {
    kWhole,     // to its end: the header's to its first scan's data, the scans' to the image's end
    kDamaged,   // at a field or marker the decoder stops on: the file is damaged
    kTooMuch,   // its work passed the allowance, or before the frame the floor
    kTooLarge,  // the frame is larger than the limits (the header's walk)
    kGaveUp,    // a look for a quit said so
};

// Asked between a walk's steps (every 64 KiB it reads): true ends it.
struct JpegWalkLook {
    bool (*look)(void* context) = nullptr;
    void* context = nullptr;
};

// What jpeg_read_header will read of bytes[0, count): the datastreams of
// tables before the image, the image's start, its markers and segments, its
// frame header and those after it up to its first scan's header, walked as
// libjpeg's marker reader takes them, into *out (its markers, bytes and
// work; from the frame on its blocks and allowance). Before the frame the
// work may be at most kJpegWorkFloor, as no size is known yet; from it on
// the frame's allowance. The walk ends at the first of: the first scan's
// header read (kWhole; the caller lets libjpeg read the same), a field
// libjpeg would stop on (kDamaged), the work passing its bound (kTooMuch),
// a frame outside the limits (kTooLarge), or the look's quit. Once the
// frame is read its size is in *width, *height.
JpegWalkEnd JpegCheckHeader(const uint8_t* bytes, size_t count, const ImageDecodeLimits& limits,
                            const JpegWalkLook& look, JpegScanCount* out, int32_t* width, int32_t* height);

// The scans of the image whose header jpeg_read_header has just read
// (cinfo, its source at the first scan's data, within bytes[0, count) or
// at the end-of-image marker the source hands over past them), walked as
// the decoder will: each scan's work and every marker and byte to the
// image's end, added to *count (which holds the header's walk). kDamaged
// when the decoder would stop on a field of a scan header or a marker
// before its image's end; kTooMuch as soon as the work passes the
// allowance, before the decoder would begin the scan that passes it.
JpegWalkEnd JpegCheckScans(const jpeg_decompress_struct& cinfo, const uint8_t* bytes, size_t count,
                           const uint8_t* endOfImage, const JpegWalkLook& look, JpegScanCount* out);
