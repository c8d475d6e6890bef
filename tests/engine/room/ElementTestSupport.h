// Shared set-up for the layer element and tilemap tests: the room fixture of
// the life-cycle tests with the element built-ins registered, tilesets from a
// table of the test's own, the debug console recorded, the game speed and the
// layer store's global counters and tile mask restored afterwards, and a way to
// call a built-in by name.
#pragma once

#include "tests/engine/room/LifecycleTestSupport.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/room/LayerElements.h"
#include "engine/room/LayerResources.h"
#include "engine/room/Layers.h"
#include "engine/room/Tilemaps.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/BuiltinCallTestSupport.h"

namespace elementtest {

using namespace roomtest;

// Tilesets by background index, each with its own little-endian id table.
class FakeTilesets final : public TilesetSource {
public:
    struct Entry {
        TilesetInfo info;
        std::vector<uint8_t> ids;
    };
    std::map<int32_t, Entry> sets;

    // Tile index i at frame f draws tile ids[i * framesPerTile + f].
    TilesetInfo& Add(int32_t index, int32_t tileWidth, int32_t tileHeight, int32_t tileCount, int32_t framesPerTile,
                     const std::vector<int32_t>& ids, int64_t frameTime = 100000) {
        Entry& e = sets[index];
        e.ids.clear();
        for (int32_t id : ids)
            for (int b = 0; b < 4; ++b) e.ids.push_back(static_cast<uint8_t>(static_cast<uint32_t>(id) >> (8 * b)));
        e.info = TilesetInfo{};
        e.info.tileWidth = tileWidth;
        e.info.tileHeight = tileHeight;
        e.info.columns = 8;
        e.info.framesPerTile = framesPerTile;
        e.info.tileCount = tileCount;
        e.info.frameTime = frameTime;
        e.info.tileIds = e.ids.empty() ? nullptr : e.ids.data();
        return e.info;
    }
    bool Find(int32_t background, TilesetInfo& out) override {
        auto it = sets.find(background);
        if (it == sets.end()) return false;
        out = it->second.info;
        return true;
    }
};

// A built-in argument: a number or a string.
using builtincall::Arg;

class ElementsTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        Function_FreeTable();
        BackgroundElements_RegisterBuiltins();
        SpriteElements_RegisterBuiltins();
        TileElements_RegisterBuiltins();
        Tilemaps_RegisterBuiltins();
        m_oldTilesets = Tilesets_SetSource(&tilesets);
        m_oldDebug = Console_SetDebug(&debug);
        m_oldFps = VariableServices_Runner().fps;
        m_globalMask = Tilemap_GlobalMask;
        m_lastIssued = Layers_LastIssuedId;
        m_nextElement = Layers_NextElementId;
        m_target = Layers_TargetRoomIndex;
        Error_ResetState();
    }

    void TearDown() override {
        Room_ClearLayers(room);
        Function_FreeTable();
        Tilesets_SetSource(m_oldTilesets);
        Console_SetDebug(m_oldDebug);
        VariableServices_Runner().fps = m_oldFps;
        Tilemap_GlobalMask = m_globalMask;
        Layers_LastIssuedId = m_lastIssued;
        Layers_NextElementId = m_nextElement;
        Layers_TargetRoomIndex = m_target;
        RoomTest::TearDown();
    }

    // Runs the built-in of that name; the result stays the caller's (Free it
    // when it may hold an array).
    ScriptValue CallValue(const char* name, const std::vector<Arg>& args) {
        return builtincall::Call(name, args, self);
    }
    // The result as a number (NaN when it is not one).
    double Call(const char* name, const std::vector<Arg>& args) {
        ScriptValue r = CallValue(name, args);
        double d = r.Kind() == kKindReal || r.Kind() == kKindBool ? r.real : std::nan("");
        r.Free();
        return d;
    }
    // The registered argument count of a name (-2 when it is not registered).
    static int RegisteredCount(const char* name) { return builtincall::RegisteredCount(name); }

    // The text of the last error box, "" when none was shown.
    static std::string LastError() {
        const char* t = error_last.GetStringText();
        return error_occurred && t ? t : "";
    }
    std::string DebugText() const {
        std::string all;
        for (const std::string& l : debug.lines) all += l;
        return all;
    }
    void ClearMessages() {
        debug.lines.clear();
        Error_ResetState();
    }

    RoomLayer* NewLayer(int32_t depth, const char* name = nullptr) { return Layer_Create(room, depth, name); }
    template <typename T>
    T* Element(int32_t id) {
        return static_cast<T*>(Room_FindElementById(room, id));
    }

    FakeTilesets tilesets;
    RecordingConsole debug;
    CInstance* self = nullptr;

private:
    TilesetSource* m_oldTilesets = nullptr;
    tagIConsole* m_oldDebug = nullptr;
    double m_oldFps = 30.0;
    uint32_t m_globalMask = kTileDefaultMask;
    int32_t m_lastIssued = 0;
    int32_t m_nextElement = 0;
    int32_t m_target = -1;
};

}  // namespace elementtest
