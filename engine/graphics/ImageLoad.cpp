// Run-time pictures: their bound, the decoder chains and the report of a
// failed decode.
#include "engine/graphics/ImageLoad.h"

#include <cstring>

#include "engine/code/Console.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"

namespace {

// A decode that failed on bytes of its kind, not for the image's size or the
// memory: the next decoder of a file's chain may still take the bytes.
bool EndsChain(const DecodedImage& image) { return image.error != ImageDecodeError::kCorrupt; }

ImageLoadResult FromDecoder(const DecodedImage& image) {
    ImageLoadResult result;
    result.image = image;
    return result;
}

ImageLoadResult FromPng(const uint8_t* bytes, int32_t count, const ImageDecodeLimits& limits) {
    ImageLoadResult result;
    result.image = PNG_DecodeWithin(bytes, count, limits, &result.png);
    return result;
}

// The bytes by the decoder of one kind; no image for none.
ImageLoadResult DecodeAs(ImageSignature kind, const uint8_t* bytes, int32_t count, const ImageDecodeLimits& limits) {
    switch (kind) {
        case ImageSignature::kJpeg: return FromDecoder(JPEG_DecodeWithin(bytes, count, limits));
        case ImageSignature::kGif: return FromDecoder(GIF_DecodeWithin(bytes, count, limits));
        case ImageSignature::kPng: return FromPng(bytes, count, limits);
        case ImageSignature::kNone: break;
    }
    return ImageLoadResult{};
}

}  // namespace

ImageLoadPicture::~ImageLoadPicture() {
    if (decode.image.pixels) MM_FREE(decode.image.pixels);
}

ImageDecodeLimits ImageLoad_Limits(int32_t frames) {
    // Before a device exists, the largest texture any device makes.
    const int64_t side = Texture_MaxSize() > 0 ? Texture_MaxSize() : kReadPngMaxSide;
    ImageDecodeLimits limits;
    limits.maxWidth = side * (frames > 1 ? frames : 1);
    limits.maxHeight = side;
    limits.maxPixels = kImageLoadBudgetBytes / 4;
    return limits;
}

ImageSignature ImageLoad_Signature(const uint8_t* bytes, int32_t count) {
    if (!bytes) return ImageSignature::kNone;
    if (count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageSignature::kJpeg;
    if (count >= 4 && std::memcmp(bytes, "GIF8", 4) == 0) return ImageSignature::kGif;
    if (count >= 4 && bytes[0] == 0x89 && std::memcmp(bytes + 1, "PNG", 3) == 0) return ImageSignature::kPng;
    return ImageSignature::kNone;
}

ImageLoadResult ImageLoad_Decode(const uint8_t* bytes, int32_t count, ImageLoadChain chain,
                                 const ImageDecodeLimits& limits) {
    const ImageSignature signature = ImageLoad_Signature(bytes, count);
    switch (chain) {
        case ImageLoadChain::kJpeg: return DecodeAs(ImageSignature::kJpeg, bytes, count, limits);
        case ImageLoadChain::kGif: return DecodeAs(ImageSignature::kGif, bytes, count, limits);
        case ImageLoadChain::kPng: return DecodeAs(ImageSignature::kPng, bytes, count, limits);
        case ImageLoadChain::kSignature: return DecodeAs(signature, bytes, count, limits);
        case ImageLoadChain::kFile: break;
    }
    if (signature == ImageSignature::kJpeg || signature == ImageSignature::kGif) {
        const ImageLoadResult result = DecodeAs(signature, bytes, count, limits);
        if (result.image.pixels || EndsChain(result.image)) return result;
    }
    if (!bytes || count <= 0) return ImageLoadResult{};
    return FromPng(bytes, count, limits);
}

void ImageLoad_Report(const ImageLoadResult& result, const ImageDecodeLimits& limits) {
    ReadPNG_ReportFailure(result.png);
    const DecodedImage& image = result.image;
    if (image.error == ImageDecodeError::kTooLarge && image.imagesTooLarge) {
        Console_Debug()->Output("The images of a GIF of %d x %d hold more than %lld pixels together: too large to load\n",
                                image.width, image.height, static_cast<long long>(limits.maxPixels));
    } else if (image.error == ImageDecodeError::kTooLarge) {
        Console_Debug()->Output("Image of %d x %d is too large to load (at most %lld x %lld, and %lld pixels)\n",
            image.width, image.height, static_cast<long long>(limits.maxWidth),
            static_cast<long long>(limits.maxHeight), static_cast<long long>(limits.maxPixels));
    } else if (image.error == ImageDecodeError::kOutOfMemory) {
        Console_Debug()->Output("Not enough memory to decode an image of %d x %d\n", image.width, image.height);
    }
}
