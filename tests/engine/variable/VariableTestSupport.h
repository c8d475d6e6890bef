// Shared set-up for the built-in variable tests: a registered table, a room
// with instances of two real object definitions, recording stand-ins for the
// spatial index, sprites and the runner, and helpers that read and write a
// variable by name through variable access by id.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/Constants.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/variable/BuiltinVariablesRegister.h"
#include "engine/variable/GameStateVariables.h"
#include "engine/code/ScriptArguments.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/object/TableObjects.h"

namespace vartest {

// The recorders below are free functions with no object to write into, so their texts gather in
// these globals. SetUp clears both lists, so a test sees only the texts raised since its own
// set-up began.
inline std::vector<std::string> g_fatal;
inline std::vector<std::string> g_console;
inline void RecordFatal(const char* text) { g_fatal.emplace_back(text); }
inline void RecordConsole(const char* text) { g_console.emplace_back(text); }
// Takes the place of the message box during a test and drops the text; a test that wants to check
// an error looks in g_fatal or g_console instead.
inline void IgnoreBox(const char*) {}

inline bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// Values for writes.
inline ScriptValue Real(double d) {
    // The value is put in the unset state before the store, as everywhere in this header. Callers
    // pass the result on as a temporary and do not Free it, unlike the string held by Text.
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    return v;
}

// A string value that releases itself.
class Text {
public:
    explicit Text(const char* text) {
        value.InitUnset();
        value.SetNewString(text);
    }
    ~Text() { value.Free(); }
    // The destructor frees the value, so copying is barred to keep one owner for each string. Read
    // follows the same rule.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ScriptValue value;
};

// A read result that releases itself.
class Read {
public:
    // Starts unset so that the Free in Get or in the destructor meets a defined value even when
    // nothing was read.
    Read() { value.InitUnset(); }
    ~Read() { value.Free(); }
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
    uint32_t Kind() const { return value.Kind(); }
    // Returns the real field without looking at the kind, so the number means something only after
    // Kind() has been checked, as GetNumber does.
    double Number() const { return value.real; }
    std::string String() const {
        const char* t = value.GetStringText();
        // A std::string must not be built from a null pointer; the marker also shows up readably
        // in a failed comparison.
        return t ? t : "<null>";
    }
    // The result of the access layer for the last Get. It can be true while the value is
    // undefined, so tests check it and the kind separately.
    bool ok = false;
    ScriptValue value;
};

// Looks the id up on each call instead of keeping it, since the fixture builds the table in SetUp
// and frees it in TearDown. An unknown name fails the test without stopping it, so the negative id
// still reaches the caller.
inline int32_t IdOf(const char* name) {
    const int32_t id = Variable_BuiltIn_Find(name);
    EXPECT_GE(id, 0) << name << " is not registered";
    return id;
}

// Reads through the access layer as compiled code does.
inline void Get(Read& out, CInstance* self, const char* name, int32_t index = NoArrayIndex) {
    // Releasing the old value first lets one Read serve several Gets without leaking an earlier
    // string.
    out.value.Free();
    out.value.InitUnset();
    out.ok = Variable_GetValue_Direct(self, IdOf(name), index, out.value);
}
// Both checks are non-fatal, so after a wrong kind the test goes on with whatever the real field
// holds. A test that expects an undefined value calls Get and looks at Kind() itself. Leaving out
// the index means plain access, without brackets.
inline double GetNumber(CInstance* self, const char* name, int32_t index = NoArrayIndex) {
    Read r;
    Get(r, self, name, index);
    EXPECT_TRUE(r.ok) << name;
    EXPECT_EQ(r.Kind(), kKindReal) << name;
    return r.Number();
}
inline std::string GetString(CInstance* self, const char* name, int32_t index = NoArrayIndex) {
    Read r;
    Get(r, self, name, index);
    EXPECT_TRUE(r.ok) << name;
    EXPECT_EQ(r.Kind(), kKindString) << name;
    // The text is copied into the returned string before the destructor of r releases the
    // original.
    return r.String();
}
// Passes on the result of the access layer without any expectation of its own, so a caller that
// ignores it will not notice a refused write.
inline bool Set(CInstance* self, const char* name, const ScriptValue& value, int32_t index = NoArrayIndex) {
    return Variable_SetValue_Direct(self, IdOf(name), index, value);
}
inline bool SetNumber(CInstance* self, const char* name, double d, int32_t index = NoArrayIndex) {
    return Set(self, name, Real(d), index);
}

// ---------------------------------------------------------------------------
// Recording stand-ins

class RecordingSpatialIndex final : public SpatialIndex {
public:
    // Only calls are counted and no instance is kept. Tests take the count before a write and
    // compare afterwards, because earlier writes may have raised it too.
    void MarkMoved(CInstance*) override { ++moved; }
    void RemoveInstance(CInstance*) override { ++removed; }
    void AddInstance(CInstance*) override {}
    void Update(CInstance*, const InstanceBBox&) override {}
    int moved = 0;
    int removed = 0;
};

// Sprite 0: 32 x 16 with origin (4, 2) and 4 frames; sprite 1: 8 x 8, 1 frame.
class FakeSprites final : public InstanceSprites {
public:
    FakeSprites() {
        shapes[0].frameCount = 4;
        shapes[0].width = 32;
        shapes[0].height = 16;
        shapes[0].xOrigin = 4;
        shapes[0].yOrigin = 2;
        // The box edges are inclusive, so a width of 32 ends at 31 and a height of 16 at 15.
        shapes[0].bbox = {0, 0, 31, 15};
        shapes[1].frameCount = 1;
        shapes[1].width = 8;
        shapes[1].height = 8;
        shapes[1].bbox = {0, 0, 7, 7};
    }
    // Any other index, including -1, finds no sprite; the size variables then read as zero.
    const SpriteShape* Find(int32_t index) override { return (index == 0 || index == 1) ? &shapes[index] : nullptr; }
    SpriteShape shapes[2];
};

// One PerformOnAll call; FakeRunner keeps them in the order they arrive.
struct PerformedEvent {
    int32_t type;
    int32_t subtype;
};

class FakeRunner final : public VariableRunnerServices {
public:
    void PerformOnAll(int32_t type, int32_t subtype) override { events.push_back({type, subtype}); }
    // Reports the member tm as the current time, so a test chooses the clock by filling it in
    // beforehand.
    bool CurrentTm(std::tm& out) override {
        out = tm;
        return true;
    }
    std::vector<PerformedEvent> events;
    std::tm tm{};
};

// ---------------------------------------------------------------------------
// The fixture: a fresh table, game state and room; stand-ins installed.

class VariableTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        g_fatal.clear();
        g_console.clear();
        // The recorders go in before the table and the game state are built, so an error raised
        // while building them is recorded as well. The previous hooks are kept for TearDown.
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_oldConsole = DebugOutput_SetHook(RecordConsole);
        m_oldBox = Registry_SetMessageBoxHook(IgnoreBox);
        g_Headless = true;
        Error_ResetState();
        Variable_BuiltIn_Init();
        GameState_Init();
        g_FontTexturePageSize = kDefaultFontTexturePageSize;
        // These globals outlive a test, so they are reset both here and in TearDown.
        g_ScriptArguments = ScriptArgumentFrame{};
        Version2Mode = 0;
        PendingRoom = kPendingRoomNone;
        EventContext = {-1, 0, 0};

        m_oldSpatial = SpatialIndex_Set(&spatial);
        // Object 0 "o_Plain" (no flags), object 1 "o_Kept" (keeps its
        // instances in the spatial index).
        TableObjects::Begin();
        TableObjects::Add(0, -1, "o_Plain").flags = 0;
        TableObjects::Add(1, -1, "o_Kept").flags = kObjectDefKeepIndexed;
        m_oldSprites = Instance_SetSprites(&sprites);
        // No physics services are installed here. A test that needs them sets its own, and
        // TearDown clears them in any case.
        VariableServices_SetRooms(&rooms);
        VariableServices_SetRunner(&runner);
        VariableServices_SetGraphics(&graphics);
        VariableServices_SetInput(&input);
        VariableServices_SetPlatform(&platform);

        CurrentRoom = &room;
        CurrentRoomIndex = 0;
        SpatialIndex_AllIndexed = false;
    }

    void TearDown() override {
        // An instance leaves the active list before it is deleted, so the room never holds a
        // pointer to freed memory.
        for (CInstance* i : m_instances) {
            if (room.activeInstances.Contains(i)) room.activeInstances.Remove(i);
            delete i;
        }
        m_instances.clear();
        // The list may still hold pointers to the instances just deleted; it is emptied so that
        // none of them reaches the next test.
        DepthChangeList.Free();
        CurrentRoom = nullptr;
        CurrentRoomIndex = -1;
        MM_FREE(rooms.standInRoom.caption);
        // The room object lives on until the fixture is destroyed, so the freed caption must not
        // stay reachable through it.
        rooms.standInRoom.caption = nullptr;
        VariableServices_SetRooms(nullptr);
        VariableServices_SetRunner(nullptr);
        VariableServices_SetGraphics(nullptr);
        VariableServices_SetInput(nullptr);
        VariableServices_SetPlatform(nullptr);
        VariableServices_SetPhysics(nullptr);
        SpatialIndex_Set(m_oldSpatial);
        TableObjects::Free();
        Instance_SetSprites(m_oldSprites);
        Variable_FreeWorkingDirectory();
        GameState_Shutdown();
        Error_ResetState();
        g_ExitCode = 0;
        g_ScriptArguments = ScriptArgumentFrame{};
        Version2Mode = 0;
        PendingRoom = kPendingRoomNone;
        g_Headless = false;
        Variable_BuiltIn_FreeTable();
        // The recorders are taken out last, so that errors raised by the clean-up above still
        // reach them.
        Registry_SetMessageBoxHook(m_oldBox);
        DebugOutput_SetHook(m_oldConsole);
        Fatal_SetHandler(m_oldFatal);
    }

    // A new instance of object 0 at (x, y); in the room's active list when asked.
    CInstance* NewInstance(float x = 0.0f, float y = 0.0f, bool inRoom = false, int32_t objectIndex = 0) {
        auto* i = new CInstance(x, y, Instance_NextId(), objectIndex, false);
        // The fixture owns the instance from here on, whether or not it is in the room; a test
        // must not delete it. Object index 1 gives an instance whose object keeps it in the
        // spatial index.
        m_instances.push_back(i);
        if (inRoom) room.activeInstances.InsertByDepth(i);
        return i;
    }

    RecordingSpatialIndex spatial;
    FakeSprites sprites;
    VariableRoomServices rooms;
    FakeRunner runner;
    VariableGraphicsServices graphics;
    VariableInputServices input;
    VariablePlatformServices platform;
    Room room;

private:
    std::vector<CInstance*> m_instances;
    FatalHandler m_oldFatal = nullptr;
    DebugOutputHook m_oldConsole = nullptr;
    RegistryMessageBoxHook m_oldBox = nullptr;
    SpatialIndex* m_oldSpatial = nullptr;
    InstanceSprites* m_oldSprites = nullptr;
};

}  // namespace vartest
