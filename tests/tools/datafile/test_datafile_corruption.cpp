// Corrupt data files: a table of damages applied to a writer-made file. Each
// must stop the load with a console line naming the chunk and the problem,
// and never read outside the file.
#include <gtest/gtest.h>

#include <functional>

#include "tests/tools/datafile/DataFileTestSupport.h"

namespace datafile_corruption {

using dftest::ChunkData;
using dftest::Get32;
using dftest::LoadTest;
using dftest::Put32;

constexpr int32_t kCodeCount = 4;

GameDescription Base() {
    GameDescription d;
    d.header.roomOrderIndices = {0, 1, 2};
    d.options = OptionsDesc{};
    d.options->constants = {{"a", "1"}, {"b", "2"}};
    d.languages = LanguagesDesc{{"k1", "k2"}, {{"English", "GB", {"one", "two"}}}};
    d.texturePages.push_back({"p0", 0, 0, dftest::MakePng(2, 2, 0x01020304)});
    d.texturePages.push_back({"p1", 0, 3, dftest::MakePng(2, 2, 0x05060708)});
    TextureRegionDesc r;
    r.name = "r0";
    r.page = "p1";
    d.textureRegions = {r};
    d.codeNames = {"c0", "c1", "c2", "c3"};
    d.globalInitCode = std::vector<std::string>{"c1"};
    d.gameEndCode = std::vector<std::string>{"c2", "c3"};
    return d;
}

struct Damage {
    const char* name;
    const char* chunk;     // the chunk the console line names
    const char* problem;   // a part of the line
    std::function<void(std::vector<uint8_t>&)> apply;
};

size_t Size(const std::vector<uint8_t>& b) { return b.size(); }

std::vector<Damage> Damages() {
    return {
        {"truncated", "FORM", "does not match the file size", [](auto& b) { b.pop_back(); }},
        {"padded", "FORM", "does not match the file size", [](auto& b) { b.push_back(0); }},
        {"too short for a container", "FORM", "too short for a container", [](auto& b) { b.resize(6); }},
        {"chunk runs past the end", "GEN8", "runs past the end of the file",
         [](auto& b) { Put32(b, ChunkData(b, "GEN8") - 4, 0x7FFFFFF0); }},
        {"chunk head cut off", "FORM", "is cut off",
         [](auto& b) {
             b.insert(b.end(), {'T', 'A', 'I', 'L'});
             Put32(b, 4, Get32(b, 4) + 4);
         }},
        {"header shorter than its fields", "GEN8", "outside the chunk",
         [](auto& b) {
             // GEN8 keeps 40 bytes; the rest of its data becomes a skipped DAFL chunk.
             const size_t gen = ChunkData(b, "GEN8");
             const uint32_t length = Get32(b, gen - 4);
             Put32(b, gen - 4, 40);
             std::memcpy(&b[gen + 40], "DAFL", 4);
             Put32(b, gen + 44, length - 48);
         }},
        {"game name outside the file", "GEN8", "game name: string at offset",
         [](auto& b) { Put32(b, ChunkData(b, "GEN8") + 4, uint32_t(Size(b)) + 5); }},
        {"game name without terminator", "GEN8", "no terminator",
         [](auto& b) {
             b.back() = 'x';
             Put32(b, ChunkData(b, "GEN8") + 4, uint32_t(Size(b)) - 1);
         }},
        {"room order count too large", "GEN8", "room order", [](auto& b) { Put32(b, ChunkData(b, "GEN8") + 128, 0x40000000); }},
        {"string list entry outside the file", "STRG", "outside the file",
         [](auto& b) { Put32(b, ChunkData(b, "STRG") + 4, uint32_t(Size(b)) + 100); }},
        {"string not terminated at its length", "STRG", "is not terminated at its length",
         [](auto& b) {
             const uint32_t record = Get32(b, ChunkData(b, "STRG") + 4);
             Put32(b, record, Get32(b, record) - 1);
         }},
        {"string length past the end", "STRG", "string record",
         [](auto& b) { Put32(b, Get32(b, ChunkData(b, "STRG") + 4), 0xFFFFFFFF); }},
        {"string count too large", "STRG", "string list", [](auto& b) { Put32(b, ChunkData(b, "STRG"), 0x3FFFFFFF); }},
        {"constant count times eight overflows", "OPTN", "constants",
         [](auto& b) { Put32(b, ChunkData(b, "OPTN") + 60, 0x20000000); }},
        {"constant name outside the file", "OPTN", "constant name",
         [](auto& b) { Put32(b, ChunkData(b, "OPTN") + 64, uint32_t(Size(b)) + 1); }},
        {"options chunk too short", "OPTN", "outside the chunk", [](auto& b) {
             // Old layout (first word 0) needs 144 bytes; the newer chunk has fewer.
             Put32(b, ChunkData(b, "OPTN"), 0);
         }},
        {"key count too large", "LANG", "keys", [](auto& b) { Put32(b, ChunkData(b, "LANG") + 8, 0x7FFFFFFF); }},
        {"language records past the chunk", "LANG", "languages",
         [](auto& b) { Put32(b, ChunkData(b, "LANG") + 4, 0x10000); }},
        {"language text outside the file", "LANG", "language text",
         [](auto& b) { Put32(b, ChunkData(b, "LANG") + 12 + 8 + 8, uint32_t(Size(b)) + 3); }},
        {"texture page count too large", "TXTR", "texture page list",
         [](auto& b) { Put32(b, ChunkData(b, "TXTR"), 0xFFFFFFFF); }},
        {"texture page entry outside the file", "TXTR", "texture page flags",
         [](auto& b) { Put32(b, ChunkData(b, "TXTR") + 4, uint32_t(Size(b)) + 4); }},
        {"texture image outside the file", "TXTR", "texture page image",
         [](auto& b) { Put32(b, Get32(b, ChunkData(b, "TXTR") + 4) + 8, uint32_t(Size(b)) + 1); }},
        {"page rectangle cut off by the end of the file", "TPAG", "page rectangle",
         [](auto& b) { Put32(b, ChunkData(b, "TPAG") + 4, uint32_t(Size(b)) - 10); }},
        {"page rectangle count too large", "TPAG", "page rectangle list",
         [](auto& b) { Put32(b, ChunkData(b, "TPAG"), 0x01000000); }},
        {"global init code index out of range", "GLOB", "code index 99 is not below the code count 4",
         [](auto& b) { Put32(b, ChunkData(b, "GLOB") + 4, 99); }},
        {"game end code index negative", "TKEN", "code index -1 is not below",
         [](auto& b) { Put32(b, ChunkData(b, "TKEN") + 8, 0xFFFFFFFF); }},
        {"code list count past the chunk", "GLOB", "global initialisation code",
         [](auto& b) { Put32(b, ChunkData(b, "GLOB"), 1000); }},
    };
}

class CorruptionTest : public LoadTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(CorruptionTest, StopsTheLoadWithALineNamingTheChunk) {
    const Damage damage = Damages()[GetParam()];
    std::vector<uint8_t> bytes = Write(Base());
    ASSERT_TRUE(Load(bytes, kCodeCount)) << "the undamaged file must load: " << dftest::g_console;
    dftest::g_console.clear();
    damage.apply(bytes);
    EXPECT_FALSE(Load(bytes, kCodeCount));
    const std::string line = std::string("Data file chunk ") + damage.chunk + ": ";
    const size_t at = dftest::g_console.find(line);
    ASSERT_NE(at, std::string::npos) << dftest::g_console;
    const std::string rest = dftest::g_console.substr(at, dftest::g_console.find('\n', at) - at);
    EXPECT_NE(rest.find(damage.problem), std::string::npos) << rest;
    EXPECT_TRUE(dftest::g_fatals.empty());
}

INSTANTIATE_TEST_SUITE_P(Damages, CorruptionTest, ::testing::Range(size_t(0), Damages().size()),
                         [](const auto& info) {
                             std::string n = Damages()[info.param].name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// Every single byte overwritten in turn: the load either succeeds or fails
// with a line; the sanitizer build checks that no read leaves the file.
class EveryByteTest : public LoadTest {};

TEST_F(EveryByteTest, EachOverwrittenByteLoadsOrFailsCleanly) {
    GameDescription d = Base();
    d.texturePages.clear();  // keep the file small: the images hold no structure
    d.textureRegions.clear();
    const std::vector<uint8_t> good = Write(d);
    for (size_t i = 0; i < good.size(); ++i) {
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x00), uint8_t(0x7F)}) {
            if (good[i] == value) continue;
            std::vector<uint8_t> bytes = good;
            bytes[i] = value;
            dftest::g_console.clear();
            dftest::g_outputConsole.text.clear();
            if (!Load(bytes, kCodeCount)) {
                const bool explained = dftest::g_console.find("Data file chunk") != std::string::npos ||
                                       dftest::g_outputConsole.text.find("unknown Chunk") != std::string::npos;
                EXPECT_TRUE(explained) << "byte " << i << " = " << int(value) << ":\n"
                                       << dftest::g_console << dftest::g_outputConsole.text;
            }
        }
    }
    EXPECT_TRUE(dftest::g_fatals.empty());
}

}  // namespace datafile_corruption
