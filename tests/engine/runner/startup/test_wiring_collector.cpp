// The collector as a game with the new runtime (header info bit 15) sees it:
// room instances are its roots and their variable stores go through the
// write barrier, the game end frees what nothing reaches, a new game starts
// with fresh generations, and method values are typed with the collector off.
#include "tests/engine/runner/startup/RunnerGame.h"

#include "engine/code/GCHooks.h"
#include "engine/datafile/GameHeader.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/VariableAccess.h"
#include "engine/room/RoomSwitch.h"

namespace wiring_collector {

// A new script object holding "hp" = hp, as an object value.
ScriptValue NewObjectValue(double hp) {
    ScriptValue value;
    value.InitUnset();
    ScriptValue_SetNewObject(value);
    if (value.Kind() == kKindObject && value.obj) value.obj->AddReal("hp", hp, 0);
    return value;
}

// True while the object keeps its table entry and its "hp" (a freed object
// waits in the object pool with its contents released, or is reused).
bool Alive(ZNObjectBase* object, double hp) {
    if (!object || object->gcIndex < 0 || GC_TableEntry(object->gcIndex) != object || !object->slotMap) return false;
    const int32_t id = Variable_FindSlotIndex(object, "hp");
    const ScriptValue* cell = id >= 0 ? object->slotMap->Lookup(id) : nullptr;
    return cell && cell->Kind() == kKindReal && cell->real == hp;
}

void StoreInSelf(CInstance* self, int32_t slot, const ScriptValue& value) {
    Variable_SetValue_Direct(self, kVariableIdBase + slot, NoArrayIndex, value);
}

// ---------------------------------------------------------------------------
// Objects held by a room instance

int g_frame = 0;
ZNObjectBase* g_older = nullptr;    // stored in Create, promoted with the instance
ZNObjectBase* g_younger = nullptr;  // stored after the instance was promoted
ZNObjectBase* g_dropped = nullptr;  // stored nowhere
int g_framesBothAlive = 0;
bool g_droppedFreed = false;
int32_t g_instanceGeneration = -1;

void HolderCreate(CInstance* self, CInstance*) {
    const ScriptValue older = NewObjectValue(5);
    g_older = older.obj;
    StoreInSelf(self, 1, older);
}

void HolderStep(CInstance* self, CInstance*) {
    ++g_frame;
    if (g_frame == 1) {
        // A collection of generation 2 promotes the survivors: the instance
        // now lives in generation 1, older than anything made from here on.
        GC_CollectGeneration(2, GC_FrameCounter(), true);
        g_instanceGeneration = self->generation;
    } else if (g_frame == 2) {
        const ScriptValue younger = NewObjectValue(6);
        g_younger = younger.obj;
        StoreInSelf(self, 2, younger);
        const ScriptValue dropped = NewObjectValue(7);
        g_dropped = dropped.obj;
    } else {
        if (Alive(g_older, 5) && Alive(g_younger, 6)) ++g_framesBothAlive;
        if (!Alive(g_dropped, 7)) g_droppedFreed = true;
        if (g_frame == 12) rungame::EndGame(0);
    }
}

class CollectorWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::g_linkVariableCount = 8;
        desc.header.infoFlags |= kInfoNewRuntime;
    }
};

// Objects in an instance's variables survive every frame's collection, also
// one stored after the instance grew older than it; an object nothing holds
// is collected.
TEST_F(CollectorWiring, ObjectsHeldByRoomInstancesSurviveTheFrameCollections) {
    g_frame = 0;
    g_older = g_younger = g_dropped = nullptr;
    g_framesBothAlive = 0;
    g_droppedFreed = false;
    g_instanceGeneration = -1;
    AddObject("o_holder", {{kEventCreate, 0, HolderCreate}, {kEventStep, 0, HolderStep}});
    Place(AddRoom("r_one"), "o_holder", 10, 10);

    EXPECT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_frame, 12);
    EXPECT_EQ(g_instanceGeneration, 1) << "the instance was promoted";
    EXPECT_EQ(g_framesBothAlive, 10);
    EXPECT_TRUE(g_droppedFreed) << "the frame collections ran";
}

// ---------------------------------------------------------------------------
// The game end

int g_gameStarts = 0;
int g_restartFrame = 0;
ZNObjectBase* g_kept = nullptr;  // held by a global all along
ZNObjectBase* g_let = nullptr;   // held by a global, then let go
bool g_letAliveBeforeEnd = false;
bool g_keptAfterEnd = false;
bool g_letAfterEnd = true;

void GameStart(CInstance*, CInstance*) {
    if (++g_gameStarts == 2) {
        g_keptAfterEnd = Alive(g_kept, 1);
        g_letAfterEnd = Alive(g_let, 2);
    }
}

void RestartStep(CInstance*, CInstance*) {
    if (g_gameStarts >= 2) {
        rungame::EndGame(0);
        return;
    }
    ++g_restartFrame;
    if (g_restartFrame == 1) {
        const ScriptValue kept = NewObjectValue(1);
        const ScriptValue let = NewObjectValue(2);
        g_kept = kept.obj;
        g_let = let.obj;
        Variable_Global_SetBySlot(kVariableIdBase + 1, NoArrayIndex, kept);
        Variable_Global_SetBySlot(kVariableIdBase + 2, NoArrayIndex, let);
    } else if (g_restartFrame == 2) {
        // Both move to generation 1, which the frames' collections leave alone.
        GC_CollectGeneration(2, GC_FrameCounter(), true);
    } else if (g_restartFrame == 3) {
        ScriptValue none;
        none.InitUnset();
        none.SetReal(0);
        Variable_Global_SetBySlot(kVariableIdBase + 2, NoArrayIndex, none);
        // A young collection leaves it; which generation a frame collects
        // depends on how many objects the game holds, so it is asked for here.
        GC_CollectGeneration(0, GC_FrameCounter(), true);
        g_letAliveBeforeEnd = Alive(g_let, 2);
        Command_RestartGame();
    }
}

// The game end marks from the roots and frees everything nothing reaches.
TEST_F(CollectorWiring, TheGameEndFreesWhatNothingReaches) {
    g_gameStarts = g_restartFrame = 0;
    g_kept = g_let = nullptr;
    g_letAliveBeforeEnd = g_keptAfterEnd = false;
    g_letAfterEnd = true;
    AddObject("o_game", {{kEventOther, kOtherGameStart, GameStart}, {kEventStep, 0, RestartStep}});
    Place(AddRoom("r_one"), "o_game", 10, 10);

    EXPECT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_gameStarts, 2);
    EXPECT_TRUE(g_letAliveBeforeEnd) << "an older object is left to the older generations' collections";
    EXPECT_FALSE(g_letAfterEnd) << "the restart's game end freed it";
    EXPECT_TRUE(g_keptAfterEnd) << "a global's object is reachable";
}

// ---------------------------------------------------------------------------
// A second game in the same process

int g_passes = 0;
int32_t g_frameCounterAtSecondStart = -1;
int32_t g_rememberedAtSecondStart = -1;
int32_t g_lastFrameAtSecondStart = 0;

int32_t g_rememberedAtFirstStart = -1;

int32_t RememberedNow() {
    int32_t count = 0;
    for (int32_t gen = 0; gen < 3; ++gen) count += GC_Generation(gen)->rememberedSet.Count();
    return count;
}

void PassStart(CInstance*, CInstance*) {
    // Loading itself stores new library objects into the global instance, so
    // a fresh start holds the entries a first start holds, no more.
    if (++g_passes == 1) g_rememberedAtFirstStart = RememberedNow();
    if (g_passes != 2) return;
    g_frameCounterAtSecondStart = GC_FrameCounter();
    g_rememberedAtSecondStart = RememberedNow();
    g_lastFrameAtSecondStart = -1;
    for (int32_t gen = 0; gen < 3; ++gen) {
        if (GC_Generation(gen)->lastFrame > g_lastFrameAtSecondStart)
            g_lastFrameAtSecondStart = GC_Generation(gen)->lastFrame;
    }
}

int g_passFrame = 0;
void PassStep(CInstance*, CInstance*) {
    // Fills the younger remembered sets: new objects into the global instance.
    const ScriptValue object = NewObjectValue(3);
    Variable_Global_SetBySlot(kVariableIdBase + 1 + (g_passFrame % 4), NoArrayIndex, object);
    if (++g_passFrame % 8 == 0) rungame::EndGame(g_passes);
}

// A game restarted into another one (-exit) starts with the collector's
// generations and scheduler reset.
TEST_F(CollectorWiring, ASecondGameInTheProcessStartsWithFreshGenerations) {
    g_passes = g_passFrame = 0;
    g_frameCounterAtSecondStart = g_rememberedAtSecondStart = g_rememberedAtFirstStart = -1;
    g_lastFrameAtSecondStart = 0;
    AddObject("o_pass", {{kEventOther, kOtherGameStart, PassStart}, {kEventStep, 0, PassStep}});
    Place(AddRoom("r_one"), "o_pass", 10, 10);

    EXPECT_EQ(Run({"-exit", dir_ + "/game.win"}), 2) << output;
    EXPECT_EQ(g_passes, 2);
    EXPECT_EQ(g_frameCounterAtSecondStart, 0);
    EXPECT_GE(g_rememberedAtFirstStart, 0);
    EXPECT_EQ(g_rememberedAtSecondStart, g_rememberedAtFirstStart);
    EXPECT_EQ(g_lastFrameAtSecondStart, -1);
}

// ---------------------------------------------------------------------------
// Method values with the collector off

std::string g_kindName;

void TypeMethod(CInstance*, CInstance*) {
    ScriptValue method;
    method.InitUnset();
    ScriptValue_SetNewScriptRef(method);
    g_kindName = ScriptValue_KindName(method);
    if (method.Kind() == kKindObject && method.obj) GC_FreeObject(method.obj, false);
    rungame::EndGame(0);
}

// A function object's value is a "method" also when the game leaves the
// collector off.
TEST_F(CollectorWiring, MethodValuesAreTypedWithTheCollectorOff) {
    desc.header.infoFlags &= ~kInfoNewRuntime;
    g_kindName.clear();
    // As in a fresh process: nothing has taught the value runtime what a function object is.
    GCHooks_SetIsFunctionObject(nullptr);
    AddObject("o_typer", {{kEventStep, 0, TypeMethod}});
    Place(AddRoom("r_one"), "o_typer", 10, 10);

    EXPECT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_kindName, "method");
}

}  // namespace wiring_collector
