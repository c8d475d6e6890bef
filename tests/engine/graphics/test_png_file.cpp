// The PNG writer: files in a temporary save area, decoded again with libpng
// and compared pixel by pixel; refused arguments and targets write nothing.
#include "engine/graphics/PngFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/variable/SaveAreaTestSupport.h"

namespace png_file {

using filetest::Exists;
using filetest::ReadFile;

// RGBA pixels where neighbouring bytes differ and every channel, alpha
// included, takes many values.
std::vector<uint8_t> Pattern(int32_t width, int32_t height, uint32_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint32_t state = seed;
    for (uint8_t& byte : pixels) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return pixels;
}

class PngFileTest : public savetest::SaveAreaTest {
protected:
    PngFileTest() : SaveAreaTest("png_file") {}

    // Writes the pixels as `name` and checks the file decodes to them exactly.
    void WriteAndCompare(const std::string& name, const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
        ASSERT_TRUE(write_png_file(prefix_.c_str(), name.c_str(), pixels.data(), width, height));
        const std::string path = area_ + "/" + name;
        pngtest::Header header;
        ASSERT_TRUE(pngtest::ReadHeader(path, &header));
        EXPECT_EQ(header.width, static_cast<uint32_t>(width));
        EXPECT_EQ(header.height, static_cast<uint32_t>(height));
        EXPECT_EQ(header.bitDepth, 8);
        EXPECT_EQ(header.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
        EXPECT_EQ(header.compression, PNG_COMPRESSION_TYPE_DEFAULT);
        EXPECT_EQ(header.filter, PNG_FILTER_TYPE_DEFAULT);
        EXPECT_EQ(header.interlace, PNG_INTERLACE_NONE);
        pngtest::Decoded decoded;
        ASSERT_TRUE(pngtest::ReadPng(path, &decoded));
        EXPECT_EQ(decoded.width, static_cast<uint32_t>(width));
        EXPECT_EQ(decoded.height, static_cast<uint32_t>(height));
        ASSERT_EQ(decoded.rgba.size(), pixels.size());
        size_t mismatches = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (decoded.rgba[i] == pixels[i]) continue;
            if (++mismatches <= 5)
                ADD_FAILURE() << "pixel " << i / 4 << " byte " << i % 4 << ": " << int(decoded.rgba[i]) << " != "
                              << int(pixels[i]);
        }
        EXPECT_EQ(mismatches, 0u);
    }
};

TEST_F(PngFileTest, EveryPixelIsWrittenAsEightBitRgba) {
    struct Size {
        int32_t width, height;
    };
    const Size sizes[] = {{1, 1}, {3, 2}, {2, 3}, {17, 5}, {64, 64}, {300, 1}};
    uint32_t seed = 1;
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        WriteAndCompare("image.png", Pattern(s.width, s.height, seed++), s.width, s.height);
    }
    EXPECT_EQ(debug_.text, "");
}

TEST_F(PngFileTest, MissingFoldersAreMadeAndAnExistingFileIsReplaced) {
    ASSERT_FALSE(Exists(area_));
    WriteAndCompare("shots/today/first.png", Pattern(4, 3, 7), 4, 3);
    EXPECT_TRUE(Exists(area_ + "/shots/today/first.png"));

    // The same name again holds only the second image; a name given with the
    // save area's own folder in front lands in the same place.
    const std::vector<uint8_t> second = Pattern(2, 5, 8);
    ASSERT_TRUE(write_png_file(prefix_.c_str(), (area_ + "/shots/today/first.png").c_str(), second.data(), 2, 5));
    pngtest::Decoded decoded;
    ASSERT_TRUE(pngtest::ReadPng(area_ + "/shots/today/first.png", &decoded));
    EXPECT_EQ(decoded.width, 2u);
    EXPECT_EQ(decoded.height, 5u);
    EXPECT_EQ(decoded.rgba, second);
    EXPECT_EQ(debug_.text, "");
}

TEST_F(PngFileTest, BadArgumentsWriteNothing) {
    const std::vector<uint8_t> pixels = Pattern(4, 4, 3);
    struct Case {
        const char* what;
        const char* path;
        const uint8_t* pixels;
        int32_t width, height;
    };
    const Case cases[] = {
        {"null path", nullptr, pixels.data(), 4, 4},
        {"empty path", "", pixels.data(), 4, 4},
        {"null pixels", "a.png", nullptr, 4, 4},
        {"zero width", "a.png", pixels.data(), 0, 4},
        {"zero height", "a.png", pixels.data(), 4, 0},
        {"negative width", "a.png", pixels.data(), -4, 4},
        {"negative height", "a.png", pixels.data(), 4, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(write_png_file(prefix_.c_str(), c.path, c.pixels, c.width, c.height));
        EXPECT_FALSE(Exists(area_));
    }
    EXPECT_EQ(debug_.text, "");
}

TEST_F(PngFileTest, ATargetThatCannotBeWrittenFailsAndTouchesNothingOutside) {
    const std::string outside = dir_ + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(area_.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((area_ + "/taken.png").c_str(), 0700), 0);
    std::ofstream(area_ + "/plain.txt") << "a file";
    std::ofstream(outside + "/victim.png") << "untouched";
    ASSERT_EQ(::symlink(outside.c_str(), (area_ + "/linked").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/victim.png").c_str(), (area_ + "/victim.png").c_str()), 0);

    const std::vector<uint8_t> pixels = Pattern(3, 3, 11);
    const char* const targets[] = {
        "taken.png",            // a folder stands there
        "plain.txt/a.png",      // a file stands where a folder must be
        "linked/new.png",       // the folder is a symbolic link
        "victim.png",           // the file is a symbolic link
        "../outside/new.png",   // climbs out of the save area
        "a/../../new.png",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(write_png_file(prefix_.c_str(), target, pixels.data(), 3, 3));
        EXPECT_FALSE(Exists(outside + "/new.png"));
        EXPECT_FALSE(Exists(dir_ + "/new.png"));
        EXPECT_EQ(ReadFile(outside + "/victim.png"), "untouched");
    }
    EXPECT_EQ(ReadFile(area_ + "/plain.txt"), "a file");
    EXPECT_EQ(debug_.text, "");
}

TEST_F(PngFileTest, AnImageTheEncoderRefusesIsReportedAndNotWritten) {
    // Wider than libpng accepts for a header by default (one million pixels).
    const int32_t width = 1000001;
    const std::vector<uint8_t> row(static_cast<size_t>(width) * 4, 0x5A);
    EXPECT_FALSE(write_png_file(prefix_.c_str(), "wide.png", row.data(), width, 1));
    EXPECT_EQ(debug_.text, "[write_png_file] Error during writing header\n");
    EXPECT_FALSE(Exists(area_ + "/wide.png"));
}

}  // namespace png_file
