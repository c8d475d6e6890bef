// The header chunk, in both of its readings.
#include "engine/datafile/GameHeader.h"

#include <cstring>

#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameData.h"
#include "engine/io/TextAndNumberHelpers.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/RoomTable.h"
#include "engine/runstate/GameSpeed.h"

namespace {

// Keeps the single header record and fills it from the same chunk in two readings. The early one
// starts from a reset record, reads the names, ids, window and flags, and passes the feature flags
// and the major-version switch on to other modules. The main-pass one does not reset: it refreshes
// the ids, format version and window, then adds the room order and game speed, relying on the
// early reading for the major version it tests. Read failures stay in the shared status, so a run
// of fields is read first and tested afterwards.
GameHeader g_header;

// Where the room order's count lies, by format version.
uint32_t RoomOrderAt(uint8_t version) {
    // The order follows the last fixed field of each version, so the offset grows with the fields:
    // version 10 adds a 4-byte name reference at 100 (order at 104), version 11 adds 8 bytes of
    // build flags at 104 (order at 112), and version 14 adds a word at 124 (order at 128).
    if (version <= 7) return 36;
    if (version <= 9) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

// Window size and info flags (format version 8 and above).
void ReadWindow(DataReader& d, uint64_t base, bool inAWindow) {
    g_header.windowWidth = d.I32(base + 60, "window width");
    g_header.windowHeight = d.I32(base + 64, "window height");
    g_header.infoFlags = d.U32(base + 68, "info flags");
    // Each reading takes the flags from the file again, so the full-screen bit has to be cleared
    // again each time.
    if (inAWindow) g_header.infoFlags &= ~kInfoFullScreen;
}

}  // namespace

const GameHeader& GameHeader_Get() { return g_header; }

// Frees only the three own copies; gameName and displayName point into the image or at a constant.
// The feature flags are mirrored afterwards, so the event lists go back to all bits set along with
// the record.
void GameHeader_Reset() {
    MM_FREE(g_header.configName);
    MM_FREE(g_header.projectName);
    MM_FREE(g_header.roomOrder);
    g_header = GameHeader{};
    ObjectLists_FeatureFlags = g_header.featureFlags;
}

bool GameHeader_ReadEarly(DataChunk& chunk, bool inAWindow, bool restart) {
    DataReader& d = chunk.data;
    const uint64_t b = chunk.offset;
    GameHeader_Reset();
    g_header.present = true;
    g_header.offset = b;
    g_header.tagVersion = std::memcmp(chunk.tag, "GEN8", 4) == 0 ? 800 : 700;
    g_header.debugByte = d.U8(b + 0, "debug byte");
    g_header.formatVersion = d.U8(b + 1, "format version");
    const uint8_t v = g_header.formatVersion;
    g_header.gameName = chunk.file.String(d.U32(b + 4, "game name"), "game name");
    g_header.configName = String_Duplicate(chunk.file.String(d.U32(b + 8, "configuration name"), "configuration name"));
    g_header.lastInstanceId = d.U32(b + 12, "last instance id");
    g_header.lastTileId = d.U32(b + 16, "last tile id");
    g_header.gameId = d.U32(b + 20, "game id");
    if (const uint8_t* id = d.Bytes(b + 24, 16, "game identifier")) std::memcpy(g_header.gameIdentifier, id, 16);
    g_header.projectName = String_Duplicate(chunk.file.String(d.U32(b + 40, "project name"), "project name"));
    g_header.majorVersion = d.U32(b + 44, "major version");
    if (v >= 8) ReadWindow(d, b, inAWindow);
    // Has to follow ReadWindow, which fills the info flags. Below version 8 they are still 0 from
    // the reset, so only a restart sets this.
    g_header.noExternalLibraries = (g_header.infoFlags & kInfoNoExternalLibraries) != 0 || restart;
    // The default caption stays for formats below 10, for a zero reference and for a string that
    // cannot be read.
    g_header.displayName = kDefaultDisplayName;
    if (v >= 10) {
        const uint32_t ref = d.U32(b + 100, "display name");
        if (ref != 0) {
            if (const char* name = chunk.file.String(ref, "display name")) g_header.displayName = name;
        }
    }
    if (v >= 11) g_header.buildFlags = d.U64(b + 104, "build flags");
    // Formats without the field count as having every feature flag set, the same value a reset
    // record holds.
    g_header.featureFlags = v >= 12 ? d.U64(b + 112, "feature flags") : ~uint64_t(0);
    ObjectLists_FeatureFlags = g_header.featureFlags;  // the event lists decide on the pair table by them
    if (v >= 13) g_header.steamAppId = d.I32(b + 120, "Steam application id");
    if (v >= 14) g_header.word124 = d.U32(b + 124, "header word 124");
    g_header.newRuntime = (g_header.infoFlags & kInfoNewRuntime) != 0;
    // Version 14 already carries word 124 and may carry a game speed, yet still counts as the old
    // bytecode format; the switch starts at 15.
    g_header.newBytecodeFormat = v > 14;
    const bool majorAbove1 = g_header.majorVersion > 1;
    Version2Mode = majorAbove1 ? 1 : 0;
    Support_SetMajorVersionSwitch(majorAbove1);
    return !d.Failed();
}

bool GameHeader_Read(DataChunk& chunk) {
    DataReader& d = chunk.data;
    const uint64_t b = chunk.offset;
    g_header.present = true;
    g_header.offset = b;
    g_header.formatVersion = d.U8(b + 1, "format version");
    const uint8_t v = g_header.formatVersion;
    g_header.gameId = d.U32(b + 20, "game id");
    if (const uint8_t* id = d.Bytes(b + 24, 16, "game identifier")) std::memcpy(g_header.gameIdentifier, id, 16);
    g_header.lastInstanceId = d.U32(b + 12, "last instance id");
    g_header.lastTileId = d.U32(b + 16, "last tile id");
    if (v >= 8) ReadWindow(d, b, GameData_Config().inAWindow);

    // Room order: a count and the room indices, at a place that moved with the format.
    const uint64_t at = b + RoomOrderAt(v);
    uint32_t count = 0;
    // A corrupt list returns here, before the previous order is freed, so the record never points
    // at a released array.
    if (!d.List(at, &count, "room order")) return false;
    MM_FREE(g_header.roomOrder);
    g_header.roomOrder = nullptr;
    g_header.roomOrderCount = 0;
    if (count) {
        g_header.roomOrder = static_cast<int32_t*>(MM_ALLOC(size_t(count) * sizeof(int32_t), false));
        for (uint32_t i = 0; i < count; ++i) g_header.roomOrder[i] = static_cast<int32_t>(d.ListEntry(at, i));
        g_header.roomOrderCount = count;
    }
    // The room table takes the order now: its chunk may have come first.
    Room_SetOrder(g_header.roomOrder, g_header.roomOrderCount);

    g_header.hasGameSpeed = false;
    if (v >= 14 && g_header.majorVersion > 1) {
        // The speed lies 40 bytes past the end of the room indices. With version 14 and 3 rooms
        // the order starts at b + 128, its count and entries take 4 + 12 bytes, and the float is
        // read at b + 184.
        const uint64_t speedAt = at + 4 + 4 * uint64_t(count) + 40;
        g_header.gameSpeed = d.F32(speedAt, "game speed");
        // Tested before the value is used, so a failed read never reaches SetFPS.
        if (d.Failed()) return false;
        g_header.hasGameSpeed = true;
        GameSpeed_Get().SetFPS(g_header.gameSpeed);
    }
    return !d.Failed();
}
