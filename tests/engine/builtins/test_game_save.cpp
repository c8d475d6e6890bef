// Saved games without a running room: the queue of game_load and
// game_load_buffer with its warnings, the buffer looked up again when the load
// is applied, a wrong tag, a header applied only whole, sections before a
// failure kept, a save cut at every byte, the buffer and file forms giving the
// same bytes, the physics refusal and the frame hook.
#include "engine/builtins/GameSave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/builtins/GameSaveBuiltins.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/io/ByteStream.h"
#include "engine/object/InstanceSave.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/Room.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runner/RunLoop.h"
#include "engine/variable/GameStateVariables.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/variable/SaveAreaTestSupport.h"

namespace test_game_save {

// A buffer table of the test's own: index to bytes.
std::map<int32_t, std::vector<uint8_t>> g_buffers;
int g_finds = 0;

bool FindBuffer(int32_t index, const uint8_t** bytes, size_t* size) {
    ++g_finds;
    auto it = g_buffers.find(index);
    if (it == g_buffers.end()) return false;
    *bytes = it->second.data();
    *size = it->second.size();
    return true;
}
bool StoreBuffer(int32_t index, const void* bytes, size_t size) {
    auto it = g_buffers.find(index);
    if (it == g_buffers.end()) return false;
    const auto* b = static_cast<const uint8_t*>(bytes);
    it->second.assign(b, b + size);
    return true;
}
const SaveGameBufferAccess kAccess{FindBuffer, StoreBuffer};

std::vector<std::string> g_fatal;
void RecordFatal(const char* text) { g_fatal.emplace_back(text); }

class GameSaveTest : public savetest::SaveAreaTest {
protected:
    GameSaveTest() : SaveAreaTest("game_save") {}
    void SetUp() override {
        MemoryManager::Init();
        SaveAreaTest::SetUp();
        g_buffers.clear();
        g_finds = 0;
        g_fatal.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_oldOutput = Console_SetOutput(&output);
        g_Headless = true;
        Error_ResetState();
        GameState_Init();
        m_oldScore = g_GameState.score;
        PendingRoom = kPendingRoomNone;
    }
    void TearDown() override {
        SaveGame_ClearQueue();
        SaveGame_SetBufferAccess(nullptr);
        g_GameState.score = m_oldScore;
        GameState_Shutdown();
        PendingRoom = kPendingRoomNone;
        Error_ResetState();
        g_Headless = false;
        Console_SetOutput(m_oldOutput);
        Fatal_SetHandler(m_oldFatal);
        SaveAreaTest::TearDown();
    }

    // A saved game as bytes, through the buffer form.
    std::vector<uint8_t> SaveBytes() {
        SaveGame_SetBufferAccess(&kAccess);
        g_buffers[1] = {};
        EXPECT_TRUE(Command_SaveGameToBuffer(1));
        return g_buffers[1];
    }
    static int32_t Word(const std::vector<uint8_t>& b, size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
        return int32_t(v);
    }

    consoletest::CaptureConsole output;

private:
    FatalHandler m_oldFatal = nullptr;
    tagIConsole* m_oldOutput = nullptr;
    int32_t m_oldScore = 0;
};

TEST_F(GameSaveTest, AMissingOrUnnamedFileIsNotQueued) {
    EXPECT_FALSE(Command_LoadGame(nullptr));
    EXPECT_FALSE(Command_LoadGame("none.sav"));
    EXPECT_FALSE(SaveGame_LoadQueued());
    EXPECT_EQ(debug_.text, "WARNING: Game load failed, null filename passed\n"
                           "WARNING: Game load failed, " + prefix_ + "none.sav not found\n");
}

// The saved file is found in the save area and queued; a second game_load
// and a game_load_buffer while it waits are ignored; the first is applied.
TEST_F(GameSaveTest, OnlyOneLoadWaitsAndTheFirstIsApplied) {
    g_GameState.score = 41;
    ASSERT_TRUE(Command_SaveGame("slot.sav"));
    ASSERT_TRUE(filetest::Exists(prefix_ + "slot.sav"));
    g_GameState.score = 5;
    ASSERT_TRUE(Command_LoadGame("slot.sav"));
    SaveGame_SetBufferAccess(&kAccess);
    g_buffers[4] = {1, 2, 3};
    EXPECT_FALSE(Command_LoadGame("slot.sav"));
    EXPECT_FALSE(Command_LoadGameFromBuffer(4));
    // A missing file is looked for first: it says it is missing, not queued.
    EXPECT_FALSE(Command_LoadGame("none.sav"));
    EXPECT_EQ(debug_.text, "WARNING: Load game being ignored due to load game already queued\n"
                           "WARNING: Load game being ignored due to load game already queued\n"
                           "WARNING: Game load failed, " + prefix_ + "none.sav not found\n");
    EXPECT_TRUE(SaveGame_LoadQueued());
    debug_.text.clear();
    // Without a room to continue in the load stops at the rooms, with the
    // header already applied.
    EXPECT_FALSE(SaveGame_ApplyQueuedLoad());
    EXPECT_FALSE(SaveGame_LoadQueued());
    EXPECT_EQ(g_GameState.score, 41);
    EXPECT_NE(debug_.text.find("has no room -1 to continue in"), std::string::npos) << debug_.text;
    EXPECT_FALSE(SaveGame_ApplyQueuedLoad()) << "nothing is queued any more";
}

// A save into no buffer fails without a line; a load from none warns.
TEST_F(GameSaveTest, WithoutABufferTableNoBufferIsFound) {
    EXPECT_FALSE(Command_SaveGameToBuffer(5));
    EXPECT_EQ(debug_.text, "");
    EXPECT_FALSE(Command_LoadGameFromBuffer(5));
    EXPECT_FALSE(SaveGame_LoadQueued());
    EXPECT_EQ(debug_.text, "WARNING: No buffer available for 5\n");
}

// The buffer is kept by index: one deleted before the frame ends the load
// with the warning, and nothing of it is read.
TEST_F(GameSaveTest, ABufferDeletedBeforeTheLoadEndsIt) {
    g_GameState.score = 12;
    const std::vector<uint8_t> saved = SaveBytes();
    g_buffers[3] = saved;
    g_GameState.score = 99;
    ASSERT_TRUE(Command_LoadGameFromBuffer(3));
    g_buffers.erase(3);
    debug_.text.clear();
    EXPECT_FALSE(SaveGame_ApplyQueuedLoad());
    EXPECT_EQ(debug_.text, "WARNING: No buffer available for 3\n");
    EXPECT_EQ(g_GameState.score, 99);
    EXPECT_FALSE(SaveGame_LoadQueued());

    // Replaced under the same index, the buffer's bytes at the time of the load count.
    g_buffers[3] = {};
    ASSERT_TRUE(Command_LoadGameFromBuffer(3));
    g_buffers[3] = saved;
    EXPECT_FALSE(SaveGame_ApplyQueuedLoad());
    EXPECT_EQ(g_GameState.score, 12);
}

// A queued buffer gives way to a later game_load_buffer: the last one queued
// is the one loaded.
TEST_F(GameSaveTest, ALaterBufferLoadReplacesAQueuedOne) {
    g_GameState.score = 30;
    g_buffers[3] = SaveBytes();
    g_GameState.score = 31;
    g_buffers[4] = SaveBytes();
    g_GameState.score = 0;
    ASSERT_TRUE(Command_LoadGameFromBuffer(3));
    ASSERT_TRUE(Command_LoadGameFromBuffer(4));
    EXPECT_FALSE(SaveGame_ApplyQueuedLoad());  // no room to continue in
    EXPECT_EQ(g_GameState.score, 31);
    EXPECT_FALSE(SaveGame_LoadQueued());
}

std::vector<std::string> g_debuggerLines;
void RecordDebuggerLine(int32_t level, const char* text) {
    g_debuggerLines.push_back(std::to_string(level) + " " + text);
}

// A layer-format game run for debugging tells the remote debugger of every
// buffer save and of every load queued; other games tell it nothing.
TEST_F(GameSaveTest, TheRemoteDebuggerHearsOfSavesAndLoadsOfAGameRunForDebugging) {
    struct Case {
        uint8_t version2;
        uint8_t debugByte;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {1, 0, {"2 Save game", "2 Load game", "2 Save game", "2 Load game"}},
        {1, 1, {}},
        {0, 0, {}},
    };
    const uint8_t oldVersion = Version2Mode, oldByte = HeaderDebugByte;
    Command_SetDebuggerOutput(RecordDebuggerLine);
    SaveGame_SetBufferAccess(&kAccess);
    for (const Case& c : cases) {
        Version2Mode = c.version2;
        HeaderDebugByte = c.debugByte;
        g_debuggerLines.clear();
        g_buffers[1] = {};
        EXPECT_TRUE(Command_SaveGameToBuffer(1));
        EXPECT_TRUE(Command_LoadGameFromBuffer(1));
        SaveGame_ClearQueue();
        EXPECT_TRUE(Command_SaveGame("debug.sav"));
        EXPECT_TRUE(Command_LoadGame("debug.sav"));
        SaveGame_ClearQueue();
        EXPECT_EQ(g_debuggerLines, c.lines) << int(c.version2) << " " << int(c.debugByte);
    }
    Command_SetDebuggerOutput(nullptr);
    Version2Mode = oldVersion;
    HeaderDebugByte = oldByte;
}

// A save begins with 852 and the game id; any other start is refused
// before anything is applied, and the queue is cleared.
TEST_F(GameSaveTest, AWrongTagIsRefusedAndClearsTheQueue) {
    g_GameState.score = 3;
    std::vector<uint8_t> saved = SaveBytes();
    ASSERT_GE(saved.size(), 8u);
    EXPECT_EQ(Word(saved, 0), 852);
    g_GameState.score = 8;
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x55, 3, 0, 0}}) {
        g_buffers[2] = saved;
        std::memcpy(g_buffers[2].data(), bytes.empty() ? "\0\0\0\0" : reinterpret_cast<const char*>(bytes.data()), 4);
        ASSERT_TRUE(Command_LoadGameFromBuffer(2));
        debug_.text.clear();
        EXPECT_FALSE(SaveGame_ApplyQueuedLoad());
        EXPECT_FALSE(SaveGame_LoadQueued());
        EXPECT_NE(debug_.text.find("not a saved game"), std::string::npos) << debug_.text;
        EXPECT_EQ(g_GameState.score, 8);
    }
}

// Cut at every byte, a saved game is refused; a header cut short changes
// nothing, and a cut in the globals is the global section's own error.
TEST_F(GameSaveTest, ASaveCutAtEveryByteIsRefused) {
    g_GameState.score = 77;
    GameState_SetCaption(g_GameState.captionScore, nullptr);
    const std::vector<uint8_t> saved = SaveBytes();
    // Header: 18 values: 14 words, three captions (the empty text and the two
    // start-up ones) and the 8-byte health.
    const size_t header = 14 * 4 + 8 + 1 + std::strlen("Lives: ") + 1 + std::strlen("Health: ") + 1;
    ASSERT_GT(saved.size(), header);
    ByteStream stream;
    ByteStreamSaveBuffer globals(stream, 0);
    Variable_Global_Serialise(globals);
    const size_t cameras = header + size_t(globals.End());
    for (size_t n = 0; n < saved.size(); ++n) {
        g_GameState.score = 5;
        g_fatal.clear();
        EXPECT_FALSE(SaveGame_LoadFromBytes(saved.data(), n)) << "cut at " << n;
        EXPECT_EQ(g_GameState.score, n < header ? 5 : 77) << "cut at " << n;
        EXPECT_EQ(!g_fatal.empty(), n >= header && n < cameras) << "cut at " << n;
        Error_ResetState();
    }
}

// A saved game whose current room index names an empty slot, or none, stops
// before any room is touched; the header before it stays applied.
TEST_F(GameSaveTest, ALoadWithoutARoomToContinueInStopsBeforeTheRooms) {
    g_GameState.score = 21;
    const std::vector<uint8_t> saved = SaveBytes();
    // Without rooms the save ends with the rooms' three words and the keys' two.
    ASSERT_GE(saved.size(), 20u);
    ASSERT_EQ(Word(saved, saved.size() - 20), 0) << "no room slots";
    for (int32_t current : {-1, 0, 1}) {
        std::vector<uint8_t> bytes(saved.begin(), saved.end() - 20);
        auto put = [&bytes](int32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        };
        for (int i = 0; i < 4; ++i) bytes[8 + size_t(i)] = uint8_t(uint32_t(current) >> (8 * i));
        put(1);          // one slot
        put(100050);     // instance id counter
        put(10000050);   // tile id counter
        put(0);          // the slot is empty
        put(852);
        put(0);
        g_GameState.score = 2;
        debug_.text.clear();
        EXPECT_FALSE(SaveGame_LoadFromBytes(bytes.data(), bytes.size()));
        EXPECT_EQ(debug_.text, "WARNING: Game load failed, the saved game has no room " + std::to_string(current) +
                                   " to continue in\n");
        EXPECT_EQ(g_GameState.score, 21);
        EXPECT_NE(InstanceIdCounter, 100050) << "the rooms' counters are not applied";
    }
}

// The file and the buffer hold the same bytes; a buffer the table does not
// store into is reported as unsaved.
TEST_F(GameSaveTest, TheFileAndTheBufferFormsHoldTheSameBytes) {
    g_GameState.score = 1234;
    g_GameState.lives = 3;
    const std::vector<uint8_t> saved = SaveBytes();
    ASSERT_TRUE(Command_SaveGame("same.sav"));
    EXPECT_EQ(filetest::ReadFile(prefix_ + "same.sav"), std::string(saved.begin(), saved.end()));
    EXPECT_EQ(Word(saved, 4 * 5), 1234);
    EXPECT_FALSE(Command_SaveGameToBuffer(9));
}

// The built-ins reach the commands with their arguments.
TEST_F(GameSaveTest, TheBuiltInsTakeANameOrABufferIndex) {
    ScriptValue result, arg;
    result.InitUnset();
    arg.InitUnset();
    result.SetReal(-5);
    arg.SetString("builtin.sav");
    F_GameSave(result, nullptr, nullptr, 1, &arg);
    EXPECT_TRUE(filetest::Exists(prefix_ + "builtin.sav"));
    F_GameLoad(result, nullptr, nullptr, 1, &arg);
    EXPECT_TRUE(SaveGame_LoadQueued());
    SaveGame_ClearQueue();
    arg.Free();
    arg.SetReal(6);
    F_GameLoadBuffer(result, nullptr, nullptr, 1, &arg);
    F_GameSaveBuffer(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(debug_.text, "WARNING: No buffer available for 6\n");
    EXPECT_EQ(result.real, -5) << "the result is left as the caller set it";
    arg.Free();
    result.Free();
}

TEST_F(GameSaveTest, ARoomUsingPhysicsIsReportedAndSavedWithoutIt) {
    Room* room = Room_Create();
    room->physics = true;
    CurrentRoom = room;
    EXPECT_TRUE(Command_SaveGame("physics.sav"));
    CurrentRoom = nullptr;
    Room_Destroy(room);
    EXPECT_NE(output.text.find("ERROR: game_save unavailable for rooms using physics"), std::string::npos)
        << output.text;
    EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner) << "the message aborts the run";
    EXPECT_TRUE(filetest::Exists(prefix_ + "physics.sav"));
}

// Installed, the frame hook applies the queued load; removed, it is gone
// with the queue.
TEST_F(GameSaveTest, TheFrameHookAppliesTheQueuedLoad) {
    const BufferedLoadHook before = Runner_SetBufferedLoadHook(nullptr);
    SaveGame_Install(true);
    const BufferedLoadHook hook = Runner_SetBufferedLoadHook(nullptr);
    ASSERT_NE(hook, nullptr);
    g_GameState.score = 64;
    g_buffers[0] = SaveBytes();
    g_GameState.score = 1;
    ASSERT_TRUE(Command_LoadGameFromBuffer(0));
    hook();
    EXPECT_FALSE(SaveGame_LoadQueued());
    EXPECT_EQ(g_GameState.score, 64);
    ASSERT_TRUE(Command_LoadGameFromBuffer(0));
    SaveGame_Install(false);
    EXPECT_FALSE(SaveGame_LoadQueued());
    Runner_SetBufferedLoadHook(before);
}

}  // namespace test_game_save
