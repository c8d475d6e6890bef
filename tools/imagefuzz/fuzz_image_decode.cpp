// libFuzzer target: any bytes through the image decoders, the JPEG and GIF
// ones in both forms and the bounded PNG reader. A corrupt file must give
// null or a whole image within the limits, and a JPEG's scans counted from
// its markers must hold every scan the decoder begins; the sanitizers catch
// any read outside the bytes, the colour map or the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    if (ImageDecode_Work().jpegScans > jpeg.scanCount.scans) std::abort();
    CheckBounded(jpeg, limits);
    CheckBounded(GIF_DecodeWithin(data, count, limits), limits);
    CheckBounded(PNG_DecodeWithin(data, count, limits, nullptr), limits);
    return 0;
}
