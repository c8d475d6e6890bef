// The pictures that sprites and backgrounds load at run time (sprite_add,
// background_add and their replaces, from a file or a server's address).
//
// Such a picture is outside input: it is decoded within a bound that fits
// the texture device and a memory budget, and every block of its decode may
// fail, so an image too large or a memory that runs short fails the load and
// never ends the process. The decode shares nothing and prints nothing, so a
// download's runs on the download's own thread; what it found is printed
// afterwards, on the main thread.
#pragma once

#include <cstdint>

#include "engine/graphics/ImageDecoders.h"
#include "engine/graphics/PngFile.h"

// The most decoded bytes a loaded picture may take (4 bytes a pixel): 64 MiB,
// a picture of 4096 x 4096.
inline constexpr int64_t kImageLoadBudgetBytes = int64_t{64} << 20;

// The bound of a picture of `frames` frames side by side (below 1: one): each
// frame (the width / frames) and the height at most the texture device's
// largest side, and at most the budget's pixels in all. Main thread: it asks
// the device.
ImageDecodeLimits ImageLoad_Limits(int32_t frames);

// The image kinds told by the first bytes.
enum class ImageSignature : uint8_t { kNone, kJpeg, kGif, kPng };
ImageSignature ImageLoad_Signature(const uint8_t* bytes, int32_t count);

// Which decoders a picture's bytes go to.
enum class ImageLoadChain : uint8_t {
    kFile,       // JPEG, then GIF, by their signatures, then PNG for bytes that did not decode
    kSignature,  // only the one the signature names; bytes without one are no image
    kJpeg,       // that decoder alone, whatever the bytes
    kGif,
    kPng,
};

struct ImageLoadResult {
    DecodedImage image;  // the pixels (the caller's), or why there are none
    PngReadFailure png = PngReadFailure::kNone;  // what the PNG reader found, when it was tried
};
// Any thread. An image of a kind that is too large, or whose blocks could not
// be had, ends the chain: no other decoder is tried on it.
ImageLoadResult ImageLoad_Decode(const uint8_t* bytes, int32_t count, ImageLoadChain chain,
                                 const ImageDecodeLimits& limits);

// What a picture made ready for a sprite's or a background's slot holds
// besides its image: the bound, set before it is prepared, and what its
// decode found. Pixels still held go with it.
struct ImageLoadPicture {
    ImageLoadPicture() = default;
    ~ImageLoadPicture();
    ImageLoadPicture(const ImageLoadPicture&) = delete;
    ImageLoadPicture& operator=(const ImageLoadPicture&) = delete;

    ImageDecodeLimits limits;
    ImageLoadResult decode;
};

// Main thread: the debug-console lines of a decode that failed: the PNG
// reader's own, and for a picture past the bound or out of memory a line
// that says so.
void ImageLoad_Report(const ImageLoadResult& result, const ImageDecodeLimits& limits);
