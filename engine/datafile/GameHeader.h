// The header chunk (GEN8; GEN7 and GENL read the same way): the game's names
// and ids, the default window, the format version that many chunk readers
// test, the major version of the producing tool, the engine switches and the
// room order. Read twice: early, before the window exists, and in the main pass.
#pragma once

#include <cstdint>

#include "engine/datafile/DataReader.h"

struct GameHeader {
    bool present = false;          // a header chunk was read
    uint64_t offset = 0;           // file offset of the header chunk's data
    uint8_t debugByte = 0;         // 0 for a game run for debugging
    uint8_t formatVersion = 0;     // byte 1; tested by the chunk readers
    int32_t tagVersion = 800;      // 800 for a GEN8 chunk, 700 for GEN7 and GENL (chooses built-in forms)
    const char* gameName = nullptr;    // in the image
    char* configName = nullptr;        // own copy
    char* projectName = nullptr;       // own copy
    const char* displayName = nullptr; // in the image, or the default caption
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    uint8_t gameIdentifier[16] = {};
    uint32_t majorVersion = 0;
    int32_t windowWidth = 800;
    int32_t windowHeight = 480;
    uint32_t infoFlags = 0;
    uint64_t buildFlags = 0;
    uint64_t featureFlags = ~uint64_t(0);
    int32_t steamAppId = 0;
    uint32_t word124 = 0;
    bool noExternalLibraries = false;  // info bit 12, or a restart into another game
    bool newRuntime = false;           // info bit 15
    bool newBytecodeFormat = false;    // format version above 14
    uint32_t roomOrderCount = 0;
    int32_t* roomOrder = nullptr;      // own copy of the room indices, in order
    bool hasGameSpeed = false;         // a speed float followed the room order
    float gameSpeed = 0.0f;
};

inline constexpr uint32_t kInfoFullScreen = 1u << 0;
inline constexpr uint32_t kInfoNoExternalLibraries = 1u << 12;
inline constexpr uint32_t kInfoNewRuntime = 1u << 15;
inline constexpr uint32_t kInfoSplash = 1u << 16;
inline constexpr uint32_t kInfoDisplayKindLow = 1u << 9;   // 0x200
inline constexpr uint32_t kInfoDisplayKindHigh = 1u << 10;  // 0x400
inline constexpr uint32_t kInfoDisplayKindFour = 1u << 11;  // 0x800
inline constexpr const char* kDefaultDisplayName = "Made with Tessic";

const GameHeader& GameHeader_Get();
// Shorthands for the chunk readers.
inline uint8_t GameData_FormatVersion() { return GameHeader_Get().formatVersion; }
inline uint32_t GameData_MajorVersion() { return GameHeader_Get().majorVersion; }
inline bool GameData_MajorAbove1() { return GameHeader_Get().majorVersion > 1; }
// The game's display kind, 1 to 4, from the info flags 0x200, 0x400 and 0x800;
// 0 when none of them is set. Flag 0x800 alone decides kind 4; otherwise the
// other two are the kind's two bits (0x200 gives 1, 0x400 gives 2, both 3).
inline int32_t GameData_DisplayKind(uint32_t infoFlags) {
    if (infoFlags & kInfoDisplayKindFour) return 4;
    return ((infoFlags & kInfoDisplayKindLow) ? 1 : 0) + ((infoFlags & kInfoDisplayKindHigh) ? 2 : 0);
}
inline int32_t GameData_DisplayKind() { return GameData_DisplayKind(GameHeader_Get().infoFlags); }

// The early reading (Code_Load). `inAWindow` clears the full-screen bit; `restart`
// is a restart into another game (external libraries withheld). False for a
// corrupt header.
bool GameHeader_ReadEarly(DataChunk& chunk, bool inAWindow, bool restart);
// The main-pass reading (also the GEN8 loader). False for a corrupt header.
bool GameHeader_Read(DataChunk& chunk);
// Frees the copies and returns every field to its default.
void GameHeader_Reset();
