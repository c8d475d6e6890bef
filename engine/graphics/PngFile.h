// The PNG writer behind the screen and image saving commands.
#pragma once

#include <cstdint>

#include "engine/graphics/ImageDecoders.h"

// Writes width x height pixels (4 bytes each, red, green, blue, alpha; rows top
// to bottom, packed) as an 8-bit RGBA PNG file at `path` in the save area
// folder `saveArea` (LoadSave_WriteSaveFile's rules), making the missing
// folders. A libpng failure prints a "[write_png_file]" line on the debug
// console. False when nothing was written: a null path or pixels, a size not
// above 0, an encoding failure or a file that could not be written.
bool write_png_file(const char* saveArea, const char* path, const uint8_t* pixels, int32_t width, int32_t height);

// The scale set by texture_global_scale (1 at start): PNG images read for
// textures are halved while it is 2 or more.
extern int32_t g_TextureGlobalScale;

// Largest side a PNG may have to be read: the largest texture any device
// makes. A larger (or corrupt) header fails before any pixel buffer is sized.
constexpr int32_t kReadPngMaxSide = 16384;

// Why a read failed, for the console lines below: the bytes are no PNG,
// libpng failed on them, or the reader's state could not be had (no line).
enum class PngReadFailure : uint8_t { kNone, kNoState, kNotPng, kError };
// The lines ReadPNG_Open prints for a failure: "Not a PNG" for bytes without
// the signature, then "ReadPNG :: a PNG error occured" (debug console), each
// ending its line.
void ReadPNG_ReportFailure(PngReadFailure failure);

// Decodes as ReadPNG_Open does (no halving) into a block of the caller's,
// within the limits and never past kReadPngMaxSide a side, with blocks that
// may fail: nothing is shared and nothing printed, so it runs on any thread.
// The failure (for ReadPNG_ReportFailure) goes to `failure` when given.
DecodedImage PNG_DecodeWithin(const uint8_t* bytes, int32_t size, const ImageDecodeLimits& limits,
                              PngReadFailure* failure);

// Decodes the PNG bytes to 8-bit RGBA pixels (4 bytes each, red first; rows
// top to bottom, packed) held by the one shared reader state; a second call
// before ReadPNG_Close returns the image already held. With `halve` the image
// is box-halved while the texture scale left to apply is 2 or more and both
// sides are 2 or more. A failure prints "ReadPNG :: a PNG error occured" (or
// "Not a PNG") on the debug console and gives -1, -1 and null.
uint8_t* ReadPNG_Open(const uint8_t* bytes, int32_t size, int32_t* width, int32_t* height, bool halve);
// Frees the shared state and its pixels.
void ReadPNG_Close();
// Reads the header only; false (and -1 sizes) when it cannot be read.
bool ReadPNG_GetSize(const uint8_t* bytes, int32_t size, int32_t* width, int32_t* height);
