// The header chunk in every format version the loader knows, written by the
// writer and read back.
#include <gtest/gtest.h>

#include "engine/code/RunState.h"
#include "engine/datafile/GameHeader.h"
#include "engine/runstate/GameSpeed.h"
#include "tests/tools/datafile/DataFileTestSupport.h"

namespace datafile_header {

using dftest::LoadTest;

// Fills in one game description, has the writer turn it into bytes for a chosen format version,
// loads those bytes and compares the global header with what that version can carry. Full supplies
// the starting description for every test, and a test changes only the fields it is about before
// it calls Write and Load. The results sit in process-wide state such as GameHeader_Get,
// GameSpeed_Get and Version2Mode, so a check describes the latest Load.
class HeaderTest : public LoadTest {};

// The window size, app id, feature flags and speed differ from what the loader reports when a
// version lacks them (1280 by 720 against 800 by 480, 4242 against 0), so a skipped read cannot
// pass for a good one.
GameDescription Full(uint8_t version, uint32_t major) {
    GameDescription d;
    HeaderDesc& h = d.header;
    h.formatVersion = version;
    h.majorVersion = major;
    h.debugByte = 0;
    h.gameName = "Quill";
    h.configName = "Release";
    h.projectName = "QuillProject";
    h.lastInstanceId = 123456;
    h.lastTileId = 10000123;
    h.gameId = 77;
    // Each byte tells its position, and the last is 15 * 3 = 45, the value checked after loading.
    for (int i = 0; i < 16; ++i) h.gameIdentifier[i] = uint8_t(i * 3);
    h.windowWidth = 1280;
    h.windowHeight = 720;
    h.infoFlags = kInfoFullScreen | kInfoSplash;
    h.displayName = "Quill Display";
    h.buildFlags = 0x1122334455667788ull;
    h.featureFlags = 0x4;
    h.steamAppId = 4242;
    h.word124 = 99;
    // Neither sorted nor equal to the positions, so an order rebuilt from sorting or counting
    // would fail.
    h.roomOrderIndices = {3, 1, 2};
    h.gameSpeed = 50.0f;
    return d;
}

struct VersionCase {
    uint8_t version;
    uint32_t major;
};

class HeaderVersions : public HeaderTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(HeaderVersions, EachVersionReadsItsOwnFields) {
    const VersionCase c = GetParam();
    // Asks for a speed that is neither 30 nor 50, so the value checked at the end has to come from
    // this load.
    GameSpeed_Get().SetFPS(0.0);
    ASSERT_TRUE(Load(Write(Full(c.version, c.major))));
    const GameHeader& h = GameHeader_Get();
    const uint8_t v = c.version;
    EXPECT_EQ(h.formatVersion, v);
    EXPECT_EQ(h.debugByte, 0);
    EXPECT_STREQ(h.gameName, "Quill");
    EXPECT_STREQ(h.configName, "Release");
    EXPECT_EQ(h.lastInstanceId, 123456u);
    EXPECT_EQ(h.lastTileId, 10000123u);
    EXPECT_EQ(h.gameId, 77u);
    // Asserted because the next checks index the list, which a shorter order would not cover.
    ASSERT_EQ(h.roomOrderCount, 3u);
    EXPECT_EQ(h.roomOrder[0], 3);
    EXPECT_EQ(h.roomOrder[1], 1);
    EXPECT_EQ(h.roomOrder[2], 2);
    // Version 7 is the one case that takes the other branch: it still has its names, ids and room
    // order, but reports the fallback window and no flags.
    if (v >= 8) {
        EXPECT_STREQ(h.projectName, "QuillProject");
        EXPECT_EQ(h.majorVersion, c.major);
        EXPECT_EQ(h.gameIdentifier[15], 45);
        EXPECT_EQ(h.windowWidth, 1280);
        EXPECT_EQ(h.windowHeight, 720);
        EXPECT_EQ(h.infoFlags, kInfoFullScreen | kInfoSplash);
    } else {
        EXPECT_EQ(h.windowWidth, 800);
        EXPECT_EQ(h.windowHeight, 480);
        EXPECT_EQ(h.infoFlags, 0u);
    }
    // From here each field arrives with its own version. Version 12, for example, has the display
    // name, build flags and feature flags, but still reports app id 0 and word124 as 0.
    EXPECT_STREQ(h.displayName, v >= 10 ? "Quill Display" : kDefaultDisplayName);
    EXPECT_EQ(h.buildFlags, v >= 11 ? 0x1122334455667788ull : 0ull);
    // A version without this field reports all bits set, not zero.
    EXPECT_EQ(h.featureFlags, v >= 12 ? 0x4ull : ~0ull);
    EXPECT_EQ(h.steamAppId, v >= 13 ? 4242 : 0);
    EXPECT_EQ(h.word124, v >= 14 ? 99u : 0u);
    // The stored speed needs both conditions: version 14 with major 2 gives 50, while version 14
    // with major 1 falls back to 30.
    const bool speed = v >= 14 && c.major > 1;
    EXPECT_EQ(h.hasGameSpeed, speed);
    EXPECT_EQ(GameSpeed_Get().GetFPS(), speed ? 50.0 : 30.0);
    EXPECT_EQ(h.newBytecodeFormat, v > 14);
}

INSTANTIATE_TEST_SUITE_P(AllBranches, HeaderVersions,
                         ::testing::Values(VersionCase{7, 2}, VersionCase{8, 2}, VersionCase{9, 2},
                                           VersionCase{10, 2}, VersionCase{11, 2}, VersionCase{12, 2},
                                           VersionCase{13, 2}, VersionCase{14, 2}, VersionCase{14, 1},
                                           VersionCase{15, 2}, VersionCase{17, 2}),
                         [](const auto& info) {
                             // The major version is part of the name because version 14 is listed
                             // twice, and googletest needs unique names within a suite.
                             return "v" + std::to_string(info.param.version) + "_major" +
                                    std::to_string(info.param.major);
                         });

// Looks at the written bytes without loading them. The display name takes the four bytes at offset
// 100 in version 10, which pushes the room count to 104.
TEST_F(HeaderTest, VersionNineTakesItsRoomOrderWhereVersionTenKeepsItsDisplayName) {
    const auto nine = Write(Full(9, 2));
    const auto ten = Write(Full(10, 2));
    const size_t at9 = dftest::ChunkData(nine, "GEN8");
    const size_t at10 = dftest::ChunkData(ten, "GEN8");
    EXPECT_EQ(dftest::Get32(nine, at9 + 100), 3u);  // the room count
    EXPECT_NE(dftest::Get32(ten, at10 + 100), 3u);  // a string reference
    EXPECT_EQ(dftest::Get32(ten, at10 + 104), 3u);
}

// Full sets both flags, so the splash check proves that one bit was cleared and not the whole
// word.
TEST_F(HeaderTest, InAWindowClearsFullScreenInBothReadings) {
    GameData_Config().inAWindow = true;
    ASSERT_TRUE(Load(Write(Full(17, 2))));
    EXPECT_EQ(GameHeader_Get().infoFlags & kInfoFullScreen, 0u);
    EXPECT_NE(GameHeader_Get().infoFlags & kInfoSplash, 0u);
}

TEST_F(HeaderTest, WithoutADisplayNameTheCaptionIsTheDefault) {
    GameDescription d = Full(17, 2);
    d.header.displayName.reset();
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_STREQ(GameHeader_Get().displayName, "Made with Tessic");
}

TEST_F(HeaderTest, MajorVersionAndSwitchesReachTheRunState) {
    GameDescription d = Full(17, 2);
    d.header.infoFlags = kInfoNewRuntime | kInfoNoExternalLibraries;
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_EQ(Version2Mode, 1);
    EXPECT_TRUE(GameHeader_Get().newRuntime);
    EXPECT_TRUE(GameHeader_Get().noExternalLibraries);

    // Loading again with the opposite values shows that nothing from the first load sticks in the
    // global state.
    d.header.majorVersion = 1;
    d.header.infoFlags = 0;
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_EQ(Version2Mode, 0);
    EXPECT_FALSE(GameHeader_Get().newRuntime);
    EXPECT_FALSE(GameHeader_Get().noExternalLibraries);
}

TEST_F(HeaderTest, ARestartIntoAnotherGameWithholdsExternalLibraries) {
    // Full does not ask for the library switch, so the true result below comes from the restart
    // flag.
    g_LaunchedGame = true;
    ASSERT_TRUE(Load(Write(Full(17, 2))));
    EXPECT_TRUE(GameHeader_Get().noExternalLibraries);
}

int g_builtinCalls = 0;
int g_objectRuntimeCalls = 0;
void CountBuiltins() { ++g_builtinCalls; }
void CountObjectRuntime() { ++g_objectRuntimeCalls; }

TEST_F(HeaderTest, TheEarlyReadingRegistersTheBuiltinsAndTheNewRuntimeSetsUpItsObjects) {
    g_builtinCalls = g_objectRuntimeCalls = 0;
    GameDataSteps steps{};
    steps.registerBuiltins = CountBuiltins;
    steps.setupObjectRuntime = CountObjectRuntime;
    // Shares a counter with setupObjectRuntime, so one load with the new runtime adds two.
    steps.buildObjectRuntimeResources = CountObjectRuntime;
    GameData_SetSteps(&steps);
    GameDescription d = Full(17, 2);
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_EQ(g_builtinCalls, 1);
    EXPECT_EQ(g_objectRuntimeCalls, 0);
    d.header.infoFlags |= kInfoNewRuntime;
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_EQ(g_builtinCalls, 2);
    EXPECT_EQ(g_objectRuntimeCalls, 2);  // set up by the header, resources after the walk
}

TEST_F(HeaderTest, RoomOrderByNameUsesTheDeclaredRoomIndices) {
    GameDescription d = Full(17, 2);
    // The numeric order is emptied so that the names below decide the result.
    d.header.roomOrderIndices.clear();
    d.header.roomOrder = {"r_title", "r_game"};
    d.extraChunks.push_back({"ROOM",
                             [](DataWriter& w) {
                                 // The indices run against the order of the names: r_title is 1
                                 // and r_game is 0, so the order r_title, r_game must load as 1,
                                 // 0.
                                 w.DeclareIndex("room", "r_game", 0);
                                 w.DeclareIndex("room", "r_title", 1);
                             },
                             [](DataWriter&, ChunkWriter& c) { c.U32(0); }});
    ASSERT_TRUE(Load(Write(d)));
    ASSERT_EQ(GameHeader_Get().roomOrderCount, 2u);
    EXPECT_EQ(GameHeader_Get().roomOrder[0], 1);
    EXPECT_EQ(GameHeader_Get().roomOrder[1], 0);

    // The room declarations are still in place, so it is the one undeclared name that makes the
    // writer fail.
    d.header.roomOrder = {"r_missing"};
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_FALSE(WriteGameDataBytes(d, &bytes, &errors));
    EXPECT_NE(errors.find("unknown room \"r_missing\""), std::string::npos) << errors;
}

TEST_F(HeaderTest, GenSevenAndGenLAreReadAsTheHeader) {
    for (const char* tag : {"GEN7", "GENL"}) {
        GameDescription d = Full(17, 2);
        d.header.tag = tag;
        ASSERT_TRUE(Load(Write(d))) << tag;
        EXPECT_STREQ(GameHeader_Get().gameName, "Quill") << tag;
        EXPECT_EQ(GameHeader_Get().roomOrderCount, 3u) << tag;
    }
}

}  // namespace datafile_header
