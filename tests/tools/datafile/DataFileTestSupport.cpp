// Helpers shared by the data-file tests.
#include "tests/tools/datafile/DataFileTestSupport.h"

#include "tools/datafile/PngImage.h"

namespace dftest {

// Unpacks rgba from its top byte down, so 0xFF000080 fills the pixels with the bytes FF 00 00 80,
// and encodes them as a PNG; a failed encode fails the running test.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, uint32_t rgba) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(rgba >> 24);
        pixels[i + 1] = uint8_t(rgba >> 16);
        pixels[i + 2] = uint8_t(rgba >> 8);
        pixels[i + 3] = uint8_t(rgba);
    }
    std::vector<uint8_t> png;
    EXPECT_TRUE(Png_EncodeRGBA(pixels.data(), width, height, &png));
    return png;
}

}  // namespace dftest
