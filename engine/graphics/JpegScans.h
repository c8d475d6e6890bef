// A JPEG's scans as libjpeg will meet them, read from the file's bytes
// before any scan is decoded: every field the decoder checks in each scan
// header and in each marker after the frame, and the work its scans ask.
//
// The work of a scan is counted in units of about a nanosecond of the
// decoder's time on the worst data a scan of its kind can hold (every
// coefficient of its band coded, its bits random): per block it codes, a
// weight by the scan's kind (sequential, DC first or refinement, AC first
// or refinement, times the coefficients of its band, Huffman or arithmetic
// coding), and per restart marker its handling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include "engine/graphics/ImageDecoders.h"

// The work a scan asks, from libjpeg's own view of it: its components
// (comps_in_scan, cur_comp_info), band and bit positions, and the frame's
// coding and restart interval. Each block the scan's data codes counts, an
// interleaved scan's padding blocks at the image's right and bottom edges
// included: libjpeg decodes their bits though it draws none of them.
int64_t JpegScanWork(const jpeg_decompress_struct& cinfo);

// The picture's blocks: a single component's own, or those an interleaved
// scan of all the frame's components codes (each component's padded to
// whole MCUs), which a usual encoder's one-scan picture codes too.
int64_t JpegPictureBlocks(const jpeg_decompress_struct& cinfo);
// The most work a picture's scans may ask together: its blocks times
// kJpegWorkPerBlock, or for an arithmetic-coded frame
// kJpegArithmeticWorkPerBlock (sequential) or
// kJpegArithmeticProgressiveWorkPerBlock.
int64_t JpegWorkAllowance(const jpeg_decompress_struct& cinfo);

// The scans of the image whose header jpeg_read_header has just read
// (cinfo, its source at the first scan's data, within bytes[0, count) or
// at the end-of-image marker the source hands over past them), walked as
// the decoder will: the work of each, into *out. False when the decoder
// would stop on a field of a scan header or a marker before its image's
// end; the file is then damaged.
bool JpegCheckScans(const jpeg_decompress_struct& cinfo, const uint8_t* bytes, size_t count,
                    const uint8_t* endOfImage, JpegScanCount* out);
