// Shared by the runner tests that need a game header or options read the way
// the loader reads them, from a small chunk built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Options.h"

namespace chunktest {

// One 32-bit field of a header body: its offset and value.
struct HeaderField {
    int32_t offset;
    uint32_t value;
};

// Reads an early header chunk of 128 bytes with this tag and format version
// (byte 1) and these fields, inside a FORM image as the file holds it.
inline void ReadEarlyHeader(const char* tag, uint8_t formatVersion, std::initializer_list<HeaderField> fields) {
    std::vector<uint8_t> image(16 + 128, 0);
    std::memcpy(image.data(), "FORM", 4);
    DataReader::StoreU32(image.data() + 4, uint32_t(image.size() - 8));
    std::memcpy(image.data() + 8, tag, 4);
    DataReader::StoreU32(image.data() + 12, 128);
    image[16 + 1] = formatVersion;
    for (const HeaderField& f : fields) DataReader::StoreU32(image.data() + 16 + f.offset, f.value);
    DataLoadStatus status;
    DataChunk chunk;
    std::memcpy(chunk.tag, tag, 4);
    chunk.offset = 16;
    chunk.length = 128;
    chunk.file = DataReader(image.data(), image.size(), tag, &status);
    chunk.data = chunk.file.Window(16, 128);
    ASSERT_TRUE(GameHeader_ReadEarly(chunk, false, false)) << status.message;
}

// The header fields these tests set, as offsets into the body.
inline constexpr int32_t kHeaderMajorVersion = 44;
inline constexpr int32_t kHeaderWindowWidth = 60;
inline constexpr int32_t kHeaderWindowHeight = 64;
inline constexpr int32_t kHeaderInfoFlags = 68;

// Loads an options chunk of the older 144-byte layout with these bytes set
// (offset, value) and every other byte 0.
inline void LoadOldOptions(std::initializer_list<std::pair<int32_t, uint8_t>> set) {
    std::vector<uint8_t> bytes(144, 0);
    for (const auto& [offset, value] : set) bytes[size_t(offset)] = value;
    DataLoadStatus status;
    DataChunk chunk;
    std::memcpy(chunk.tag, "OPTN", 4);
    chunk.length = static_cast<uint32_t>(bytes.size());
    chunk.file = DataReader(bytes.data(), bytes.size(), "OPTN", &status);
    chunk.data = chunk.file.Window(0, bytes.size());
    ASSERT_TRUE(Option_Load(chunk, true));
}

}  // namespace chunktest
