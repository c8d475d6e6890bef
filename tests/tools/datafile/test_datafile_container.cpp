// The container and the two passes: what each prints, what it dispatches, and
// how a load fails.
#include <gtest/gtest.h>

#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Language.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/DataWriter.h"

namespace datafile_container {

using dftest::g_console;
using dftest::LoadTest;

class ContainerTest : public LoadTest {};

GameDescription Minimal() {
    GameDescription d;
    d.header.gameName = "Minimal";
    return d;
}

TEST_F(ContainerTest, BothPassesAnnounceTheirStepsInOrder) {
    GameDescription d = Minimal();
    d.languages = LanguagesDesc{{"k"}, {{"English", "en", {"hello"}}}};
    const auto bytes = Write(d);
    uint32_t gen8Length = 0, langLength = 0, strgLength = 0;
    dftest::ChunkData(bytes, "GEN8", &gen8Length);
    dftest::ChunkData(bytes, "LANG", &langLength);
    dftest::ChunkData(bytes, "STRG", &strgLength);
    ASSERT_TRUE(Load(bytes));
    const std::string expected = "Get Header Information\nInitTSLFunctions\nID_STRG\nLoadGameData()\n"
                                 "initialise everything!\n"
                                 "Process Chunk: GEN8   " + std::to_string(gen8Length) + "\n" +
                                 "Process Chunk: LANG   " + std::to_string(langLength) + "\n" +
                                 "Process Chunk: STRG   " + std::to_string(strgLength) + "\n";
    EXPECT_EQ(g_console, expected);
    EXPECT_EQ(Language_Get().state, 0);
    EXPECT_STREQ(GameHeader_Get().gameName, "Minimal");
}

TEST_F(ContainerTest, AZeroLengthChunkIsAnnouncedAndNothingElse) {
    GameDescription d = Minimal();
    d.rawChunks.push_back({"DAFL", {}});
    d.rawChunks.push_back({"QQQQ", {}});  // unknown, but empty: never dispatched
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_TRUE(ConsoleHas("Process Chunk: DAFL   0\n"));
    EXPECT_TRUE(ConsoleHas("Process Chunk: QQQQ   0\n"));
    EXPECT_FALSE(OutputHas("unknown Chunk"));
}

TEST_F(ContainerTest, AnUnknownChunkFailsTheLoadButLaterChunksStillLoad) {
    GameDescription d = Minimal();
    d.rawChunks.push_back({"ABCD", {1, 2, 3, 4}});  // placed before STRG; TXTR comes after it
    d.texturePages.push_back({"page0", 0, 0, dftest::MakePng(2, 2, 0xff0000ff)});
    const auto bytes = Write(d);
    ASSERT_LT(dftest::ChunkData(bytes, "ABCD"), dftest::ChunkData(bytes, "TXTR"));
    EXPECT_FALSE(Load(bytes));
    // On the error console, not among the debug lines.
    EXPECT_TRUE(OutputHas("unknown Chunk ABCD:" + std::to_string(int32_t(DataFile_TagWord("ABCD"))) + "\n"));
    EXPECT_FALSE(ConsoleHas("unknown Chunk"));
    EXPECT_TRUE(ConsoleHas("Process Chunk: TXTR"));
    EXPECT_EQ(Texture_PageCount(), 1);
}

TEST_F(ContainerTest, AContainerLengthThatDoesNotMatchTheFileStopsTheLoad) {
    auto bytes = Write(Minimal());
    // The FORM length one more than the bytes that follow: one byte short of its size.
    dftest::Put32(bytes, 4, dftest::Get32(bytes, 4) + 1);
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(ConsoleHas("Data file chunk FORM: the container length"));
    EXPECT_FALSE(ConsoleHas("Process Chunk"));
    EXPECT_FALSE(ConsoleHas("Get Header Information"));
}

TEST_F(ContainerTest, NoImageFailsTheMainPass) {
    EXPECT_FALSE(GameData_ProcessChunks(nullptr, 0));
    EXPECT_TRUE(ConsoleHas("initialise everything!\n"));
}

std::vector<std::string> g_seen;
bool RecordingLoader(DataChunk& chunk) {
    g_seen.push_back(std::string(chunk.tag) + ":" + std::to_string(chunk.length) + ":" +
                     std::to_string(chunk.data.U32(chunk.offset)));
    return !chunk.data.Failed();
}
bool FailingLoader(DataChunk&) { return false; }

TEST_F(ContainerTest, SkippedTagsAreNeverDispatchedEvenWithALoader) {
    g_seen.clear();
    DataFile_RegisterChunk("HELP", RecordingLoader);
    DataFile_RegisterChunk("EXTN", RecordingLoader);
    GameDescription d = Minimal();
    d.rawChunks.push_back({"HELP", {9, 0, 0, 0}});
    d.rawChunks.push_back({"EXTN", {5, 0, 0, 0, 6, 0, 0, 0}});
    const bool ok = Load(Write(d));
    DataFile_RegisterChunk("HELP", nullptr);
    DataFile_RegisterChunk("EXTN", nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"EXTN:8:5"}));
}

TEST_F(ContainerTest, ALoaderThatFailsStopsThePassWithALineNamingItsChunk) {
    DataFile_RegisterChunk("SHDR", FailingLoader);
    GameDescription d = Minimal();
    d.rawChunks.push_back({"SHDR", {1, 0, 0, 0}});
    d.languages = LanguagesDesc{{"k"}, {{"English", "en", {"hello"}}}};
    d.extraChunks.push_back({"ROOM", nullptr, [](DataWriter&, ChunkWriter& c) { c.U32(0); }});
    const bool ok = Load(Write(d));
    DataFile_RegisterChunk("SHDR", nullptr);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ConsoleHas("Data file chunk SHDR: the chunk could not be read\n"));
    EXPECT_FALSE(ConsoleHas("Process Chunk: STRG"));  // nothing after the failing chunk
}

TEST_F(ContainerTest, AKnownTagWithoutALoaderIsSkippedQuietly) {
    GameDescription d = Minimal();
    d.rawChunks.push_back({"EMBI", {1, 0, 0, 0, 0, 0, 0, 0}});
    EXPECT_TRUE(Load(Write(d)));
    EXPECT_FALSE(OutputHas("unknown Chunk"));
}

TEST_F(ContainerTest, TheEarlyPassFailureMakesTheMainPassFail) {
    auto bytes = Write(Minimal());
    const size_t strg = dftest::ChunkData(bytes, "STRG");
    dftest::Put32(bytes, strg + 4, uint32_t(bytes.size()) + 10);  // first string outside the file
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(ConsoleHas("Data file chunk STRG:"));
    EXPECT_FALSE(ConsoleHas("Process Chunk"));
    EXPECT_TRUE(GameData_LoadStatus().failed);
}

TEST_F(ContainerTest, StringsAreReachableByIndex) {
    GameDescription d = Minimal();
    d.header.configName = "Release";
    const auto bytes = Write(d);
    ASSERT_TRUE(Load(bytes));
    bool sawRelease = false;
    for (uint32_t i = 0; i < GameData_StringCount(); ++i)
        sawRelease |= std::string(GameData_StringByIndex(i)) == "Release";
    EXPECT_TRUE(sawRelease);
    EXPECT_EQ(GameData_StringByIndex(GameData_StringCount()), nullptr);
}

}  // namespace datafile_container
