// Instance copy, save and load: the record's exact bytes, round trips, the
// bits a load keeps, the variable-count mismatch, truncated and corrupt
// records, and CopyFrom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/io/ByteStream.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/InstanceSave.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/object/SpriteTestFakes.h"
#include "tests/engine/object/TableObjects.h"

namespace instance_save {

// ---------------------------------------------------------------------------
// Real definitions in the object table, and fakes of the other neighbours

// A definition under the index with this sprite and these flags.
ObjectDef& Define(int32_t index, int32_t sprite, uint32_t flags) {
    // Several tests hold two or three of these references at once and use the earlier ones after
    // adding later ones, so a definition has to keep its address while the table grows.
    ObjectDef& definition = TableObjects::Add(index);
    definition.spriteIndex = sprite;
    definition.flags = flags;
    return definition;
}

// Stands in for the spatial index without storing any geometry. Adding and removing only set or
// clear the instance's own kInstanceInSpatialIndex bit, and Update does nothing, so box contents
// are never affected by this fake.
struct FakeIndex final : SpatialIndex {
    std::vector<CInstance*> moved;
    // Keeps duplicates, so a test can check how often an instance was reported and not only
    // whether it was.
    void MarkMoved(CInstance* i) override { moved.push_back(i); }
    void RemoveInstance(CInstance* i) override { i->instanceFlags &= ~kInstanceInSpatialIndex; }
    void AddInstance(CInstance* i) override { i->instanceFlags |= kInstanceInSpatialIndex; }
    void Update(CInstance*, const InstanceBBox&) override {}
};

// Installed as the debug console in SetUp, so a warning printed during a load ends up in `lines`,
// one entry per OutputV call with its newline kept.
class RecordingConsole final : public tagIConsole {
public:
    std::vector<std::string> lines;
    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override {
        // vsnprintf always terminates the text, so output longer than 1023 characters is cut and
        // not overrun.
        char text[1024];
        std::vsnprintf(text, sizeof text, fmt, args);
        lines.emplace_back(text);
    }
};

// The record as the tests expect it, built byte by byte.
struct Bytes {
    std::vector<uint8_t> b;
    void U32(uint32_t v) {
        // Lowest byte first whatever the host's byte order: 0x123456 becomes 56 34 12 00.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) {
        uint32_t u;
        // Copies the bit pattern without converting the value, so the expected bytes match the
        // float exactly.
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void F64(double d) {
        uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // The +1 takes in the terminator and there is no length prefix: "hi" adds three bytes, 68 69
    // 00.
    void Str(const char* t) { b.insert(b.end(), t, t + std::strlen(t) + 1); }
};

// The tests use slots 0 to 2. A record saved with this setup has the count 3 after its layer id,
// even when some slots were never written.
constexpr int32_t kVariables = 3;

// The game's instance-variable names: v0 .. v(n-1).
void RegisterInstanceNames(int32_t n) {
    Variable_InitTables(0, n);
    // The slot number is passed along with the name, so v0 belongs to slot 0, v1 to slot 1 and so
    // on.
    for (int32_t s = 0; s < n; ++s) VARI_ResolveVariable(("v" + std::to_string(s)).c_str(), kVarKindSelf, s);
    // A failed ASSERT returns only from this helper. The caller carries on, with the failure
    // already recorded.
    ASSERT_EQ(Variable_InstanceNameCount(), n);
}

class InstanceSaveTest : public ::testing::Test {
protected:
    // Everything set here is global state, so each test starts from the same three variables, an
    // empty object table, no current room and the fakes in place. Tests that need another variable
    // count change it afterwards, before making their instances.
    void SetUp() override {
        MemoryManager::Init();
        RegisterInstanceNames(kVariables);
        Object_SetInstanceVariableCount(kVariables);
        TableObjects::Begin();
        Instance_SetSprites(&sprites);
        SpatialIndex_Set(&index);
        m_oldDebug = Console_SetDebug(&debug);
        Version2Mode = 0;
        CurrentRoom = nullptr;
        // Taken before the test makes any instance, as the baseline for the check at the end of
        // TearDown.
        m_liveAtStart = GC_LiveCount();
    }
    void TearDown() override {
        // Instances are deleted first, while the sprites, the index and the definitions they refer
        // to still exist.
        for (CInstance* i : m_made) delete i;
        m_made.clear();
        DeferredLists_Free();
        TableObjects::Free();
        Instance_SetSprites(nullptr);
        SpatialIndex_Set(nullptr);
        Console_SetDebug(m_oldDebug);
        // Tests change this count, so it is put back to zero here and does not carry over into
        // other fixtures.
        Object_SetInstanceVariableCount(0);
        // Runs after all instances are gone, so anything a test, a load or a copy left alive shows
        // up as a difference from the baseline.
        EXPECT_EQ(GC_LiveCount(), m_liveAtStart);
    }

    // The fixture owns the result and deletes it in TearDown, so tests must not delete it. The
    // final false keeps the instance off its object's list; a test that wants it there joins it or
    // asks Load or CopyFrom to. Calls without an id all give 100001, so ids do not tell such
    // instances apart.
    CInstance* Make(int32_t object = 0, int32_t id = 100001) {
        CInstance* i = new CInstance(0, 0, id, object, false);
        m_made.push_back(i);
        return i;
    }

    // A clean box, so a save writes without recomputing it.
    static void Settle(CInstance* i) { i->instanceFlags &= ~kInstanceBBoxDirty; }

    // An instance with a distinct value in every saved field.
    CInstance* MakeRich(bool withPath) {
        CInstance* i = Make(5, 100042);
        // Assigned, not added, so flags left by the constructor are dropped and the expected flags
        // word is exactly these four bits.
        i->instanceFlags = kInstanceVisible | kInstanceSolid | kInstancePersistent | kInstanceTimelineRunning;
        i->sprite_index = 7;
        i->image_index = 1.5f;
        i->image_speed = 0.25f;
        i->image_xscale = -2.0f;
        i->image_yscale = 3.0f;
        i->image_angle = 45.0f;
        i->image_alpha = 0.5f;
        i->image_blend = 0x123456;
        i->mask_index = 8;
        i->depth = -12.0f;
        float v = 100.0f;
        // The step is added before each store: x gets 101.25, y 102.5, and so on to 116.25 for
        // vspeed. Steps of 1.25 are exact in a float, so the same sum in ExpectRichFixedPart gives
        // identical bytes. The speeds do not agree with each other on purpose of the check: hspeed
        // 115 and vspeed 116.25 do not yield speed 110, so each must be carried as stored.
        for (float* f : {&i->x, &i->y, &i->xstart, &i->ystart, &i->xprevious, &i->yprevious, &i->direction,
                         &i->speed, &i->friction, &i->gravity_direction, &i->gravity, &i->hspeed, &i->vspeed})
            *f = (v += 1.25f);
        // The members are left, top, right, bottom, while the record holds left, right, top,
        // bottom, so 10, 20, 30, 40 is expected as 10, 30, 20, 40.
        i->bbox = InstanceBBox{10, 20, 30, 40};
        // Gives -1, 2, 5 and so on, so both a negative alarm and the order of the alarms are
        // covered.
        for (int32_t a = 0; a < kInstanceAlarmCount; ++a) i->alarms[a] = a * 3 - 1;
        if (withPath) {
            // The path record exists only after this call. Without it pathTimeline stays null and
            // the record carries a zero flag with no path fields.
            InstancePathTimeline* p = i->EnsurePathTimeline();
            p->path_index = 4;
            p->path_position = 0.75f;
            p->path_positionprevious = 0.5f;
            p->path_speed = -3.0f;
            p->path_scale = 2.0f;
            p->path_orientation = 90.0f;
            p->path_endaction = 3;
            p->pathOriginX = 64.0f;
            p->pathOriginY = 32.0f;
            p->timeline_index = 6;
            p->timelinePositionPrevious = 11.0f;
            p->timeline_position = 12.0f;
            p->timeline_speed = 0.5f;
        }
        i->layerId = 9;
        return i;
    }

    // The fixed part of MakeRich's record.
    static void ExpectRichFixedPart(Bytes& e, bool withPath) {
        // The values are written out again and not read from the instance, so a field saved in the
        // wrong place cannot match by accident. Any change to MakeRich has to be repeated here.
        e.S32(100042);
        e.U32(kInstanceVisible | kInstanceSolid | kInstancePersistent | kInstanceTimelineRunning);
        e.S32(5);
        e.S32(7);
        for (float f : {1.5f, 0.25f, -2.0f, 3.0f, 45.0f, 0.5f}) e.F32(f);
        e.U32(0x123456);
        e.S32(8);
        e.F32(-12.0f);
        float v = 100.0f;
        for (int k = 0; k < 13; ++k) e.F32(v += 1.25f);
        for (int32_t b : {10, 30, 20, 40}) e.S32(b);  // left, right, top, bottom
        e.S32(1);
        for (int32_t a = 0; a < kInstanceAlarmCount; ++a) e.S32(a * 3 - 1);
        // The flag is always present; the 13 words of the path record follow only when it is 1.
        e.S32(withPath ? 1 : 0);
        if (withPath) {
            e.S32(4);
            for (float f : {0.75f, 0.5f, -3.0f, 2.0f, 90.0f}) e.F32(f);
            e.S32(3);
            e.F32(64.0f);
            e.F32(32.0f);
            e.S32(6);
            for (float f : {11.0f, 12.0f, 0.5f}) e.F32(f);
        }
        // The layer id closes the fixed part, so its place depends on the path flag: word 44
        // without a path record, word 57 with one.
        e.S32(9);
    }

    // Also serves as a snapshot: tests compare the bytes before and after an operation to show
    // that no saved field changed. Saving is not free of effects, as it recomputes a box flagged
    // out of date and clears that flag.
    std::vector<uint8_t> Save(CInstance* i) {
        ByteStream stream;
        ByteStreamSaveBuffer out(stream);
        i->SaveToBuffer(out);
        EXPECT_TRUE(out.WritesOk());
        const uint8_t* data = stream.GetBuffer();
        // The bytes are copied out because the stream ends with this function, and End() gives the
        // written length.
        return std::vector<uint8_t>(data, data + out.End());
    }

    // Loads the first `length` bytes of a record (all when negative).
    bool Load(CInstance* i, const std::vector<uint8_t>& record, bool join = false, int64_t length = -1) {
        ByteStream stream;
        // An empty vector's data() may be null, so nothing is written in that case.
        if (!record.empty()) stream.Write(record.data(), static_cast<int64_t>(record.size()));
        // Back to the first byte, so that the load reads what was just written.
        stream.SetPosition(0);
        // The stream holds the whole record even when `length` is shorter. A shortened load must
        // therefore stop at the buffer's limit, since the bytes beyond it are still there to be
        // read. Zero is a real limit, which is why a negative length means all.
        ByteStreamSaveBuffer in(stream, length < 0 ? static_cast<int64_t>(record.size()) : length);
        return i->LoadFromBuffer(in, join);
    }

    FakeSprites sprites;
    FakeIndex index;
    RecordingConsole debug;
    std::vector<CInstance*> m_made;
    tagIConsole* m_oldDebug = nullptr;
    int32_t m_liveAtStart = 0;
};

// ---------------------------------------------------------------------------
// The record

TEST_F(InstanceSaveTest, RecordWithoutPathOrVariablesHasItsExactBytes) {
    Object_SetInstanceVariableCount(0);  // an instance without variable slots writes no count
    CInstance* i = MakeRich(false);
    Settle(i);
    Bytes e;
    ExpectRichFixedPart(e, false);
    EXPECT_EQ(Save(i), e.b);
    // 44 words up to and including the path flag, then the layer id: 180 bytes.
    EXPECT_EQ(e.b.size(), 4u * (44 + 1));
}

TEST_F(InstanceSaveTest, RecordWithPathRecordCarriesItInFieldOrder) {
    Object_SetInstanceVariableCount(0);
    CInstance* i = MakeRich(true);
    Settle(i);
    Bytes e;
    ExpectRichFixedPart(e, true);
    EXPECT_EQ(Save(i), e.b);
    // The 13 path words sit between the flag and the layer id, which makes 232 bytes.
    EXPECT_EQ(e.b.size(), 4u * (44 + 13 + 1));
}

TEST_F(InstanceSaveTest, VariablesFollowInTheValueFormWithoutCreatingSlots) {
    CInstance* i = MakeRich(false);
    Settle(i);
    i->FindOrAllocSlot(0)->SetReal(2.5);
    i->FindOrAllocSlot(1)->SetString("hi");
    const int32_t cells = i->slotMap->Count();
    Bytes e;
    ExpectRichFixedPart(e, false);
    // The count comes first, then for each slot a kind word and its payload: kind 0 has an 8-byte
    // real, kind 1 has terminated text, and an unset slot has the kind word alone.
    e.S32(3);
    e.S32(0);
    e.F64(2.5);
    e.S32(1);
    e.Str("hi");
    e.S32(0xFFFFFF);  // slot 2 was never written
    EXPECT_EQ(Save(i), e.b);
    // Slot 2 was written to the record as unset, but looking it up must not have added a cell to
    // the map.
    EXPECT_EQ(i->slotMap->Count(), cells);
}

TEST_F(InstanceSaveTest, SavingAnOutOfDateBoxBringsItUpToDateFirst) {
    CInstance* i = Make();
    i->x = 5.75f;
    // Truncation goes toward zero, so -2.5 gives -2, where rounding down would give -3.
    i->y = -2.5f;
    // A box that is plainly wrong for this position, so writing it without recomputing would show
    // as 100 in all four words.
    i->bbox = InstanceBBox{100, 100, 100, 100};
    i->instanceFlags |= kInstanceBBoxDirty;
    const std::vector<uint8_t> bytes = Save(i);
    // Without a sprite the box is the pixel at the truncated position.
    EXPECT_FALSE(i->instanceFlags & kInstanceBBoxDirty);
    int32_t saved[4];
    // The box starts at word 26: 13 words from the id to the depth, then the 13 position and
    // motion floats.
    std::memcpy(saved, bytes.data() + 4 * 26, sizeof saved);
    EXPECT_EQ(saved[0], 5);   // left
    EXPECT_EQ(saved[1], 5);   // right
    EXPECT_EQ(saved[2], -2);  // top
    EXPECT_EQ(saved[3], -2);  // bottom
}

// ---------------------------------------------------------------------------
// Load

TEST_F(InstanceSaveTest, RoundTripRestoresEveryField) {
    sprites.Add(7, 4);
    CInstance* source = MakeRich(true);
    Settle(source);
    source->FindOrAllocSlot(0)->SetReal(-1);
    source->FindOrAllocSlot(2)->SetString("text");
    const std::vector<uint8_t> record = Save(source);

    // Starts with another id and object than the source, so a match afterwards can only come from
    // the record.
    CInstance* loaded = Make(0, 100099);
    ASSERT_TRUE(Load(loaded, record));
    EXPECT_STREQ(InstanceSave_LastError(), "");
    // If the box were flagged out of date, the second save would recompute it and the bytes could
    // differ from the record.
    Settle(loaded);
    EXPECT_EQ(Save(loaded), record);
    EXPECT_EQ(loaded->id, 100042);
    // This field is not in the record, so the byte comparison cannot cover it; a load leaves it at
    // -1.
    EXPECT_EQ(loaded->frameCountSeen, -1.0f);
    ASSERT_NE(loaded->pathTimeline, nullptr);
    EXPECT_EQ(loaded->pathTimeline->pathOriginX, 64.0f);
    EXPECT_EQ(loaded->FindSlot(0)->real, -1.0);
    EXPECT_STREQ(loaded->FindSlot(2)->GetStringText(), "text");
    // The saved count equals the registered count, so no mismatch warning may appear.
    EXPECT_TRUE(debug.lines.empty());
}

TEST_F(InstanceSaveTest, RecordWithoutPathCreatesNoPathRecord) {
    Object_SetInstanceVariableCount(0);
    CInstance* source = MakeRich(false);
    Settle(source);
    CInstance* loaded = Make();
    ASSERT_TRUE(Load(loaded, Save(source)));
    EXPECT_EQ(loaded->pathTimeline, nullptr);
    EXPECT_EQ(loaded->layerId, 9);
}

TEST_F(InstanceSaveTest, LoadKeepsTheLoadingInstancesLayerAndIndexBits) {
    Object_SetInstanceVariableCount(0);
    struct Case {
        uint32_t saved;
        uint32_t current;
    };
    const Case cases[] = {
        {kInstanceOnLayer | kInstanceInSpatialIndex, 0},
        {0, kInstanceOnLayer | kInstanceInSpatialIndex},
        {kInstanceOnLayer, kInstanceInSpatialIndex},
    };
    for (const Case& c : cases) {
        CInstance* source = Make();
        // The destruction mark is the control: it must come from the record, while the layer and
        // index bits beside it must not.
        source->instanceFlags = c.saved | kInstanceMarkedForDestruction;
        CInstance* loaded = Make();
        loaded->instanceFlags = c.current;
        ASSERT_TRUE(Load(loaded, Save(source)));
        const uint32_t placement = kInstanceOnLayer | kInstanceInSpatialIndex;
        // These two bits say where the loading instance is placed now. Taking them from the record
        // would claim a place it does not have, or forget one it does.
        EXPECT_EQ(loaded->instanceFlags & placement, c.current) << c.saved;
        EXPECT_TRUE(loaded->instanceFlags & kInstanceMarkedForDestruction);
    }
}

TEST_F(InstanceSaveTest, SavedVisibleSolidAndPersistentWinOverTheDefinition) {
    Object_SetInstanceVariableCount(0);
    // Each instance gets the opposite of its definition's flags, so the result tells whether a
    // load used the record or the definition.
    Define(3, -1, kObjectDefVisible | kObjectDefSolid | kObjectDefPersistent);
    Define(4, -1, 0);
    CInstance* hidden = Make(3);
    hidden->instanceFlags &= ~(kInstanceVisible | kInstanceSolid | kInstancePersistent);
    CInstance* shown = Make(4);
    shown->instanceFlags |= kInstanceVisible | kInstanceSolid | kInstancePersistent;
    const std::vector<uint8_t> hiddenRecord = Save(hidden);
    const std::vector<uint8_t> shownRecord = Save(shown);

    CInstance* a = Make();
    ASSERT_TRUE(Load(a, hiddenRecord));
    EXPECT_EQ(a->objectIndex, 3);
    EXPECT_EQ(a->instanceFlags & (kInstanceVisible | kInstanceSolid | kInstancePersistent), 0u);
    CInstance* b = Make();
    ASSERT_TRUE(Load(b, shownRecord));
    EXPECT_EQ(b->instanceFlags & (kInstanceVisible | kInstanceSolid | kInstancePersistent),
              kInstanceVisible | kInstanceSolid | kInstancePersistent);
}

TEST_F(InstanceSaveTest, LoadJoinsTheObjectListUnlessAskedNotToOrDeactivated) {
    Object_SetInstanceVariableCount(0);
    ObjectDef& def = Define(3, -1, 0);
    CInstance* active = Make(3);
    CInstance* inactive = Make(3);
    inactive->instanceFlags |= kInstanceDeactivated;
    const std::vector<uint8_t> activeRecord = Save(active);
    const std::vector<uint8_t> inactiveRecord = Save(inactive);
    ASSERT_TRUE(TableObjects::Own(def.Index()).empty());  // made without joining

    CInstance* a = Make();
    ASSERT_TRUE(Load(a, activeRecord, true));
    CInstance* b = Make();
    // Joining is asked for, but the saved deactivated bit keeps the instance off the list.
    ASSERT_TRUE(Load(b, inactiveRecord, true));
    CInstance* c = Make();
    ASSERT_TRUE(Load(c, activeRecord, false));
    EXPECT_EQ(TableObjects::Own(def.Index()), std::vector<CInstance*>{a});
    EXPECT_TRUE(b->IsDeactivated());
    // The definition is resolved even when the load does not join the list.
    EXPECT_EQ(c->objectDef, &def);
}

TEST_F(InstanceSaveTest, PathPositionsLoadClampedToTheUnitRange) {
    Object_SetInstanceVariableCount(0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float saved;
        float loaded;
    };
    // NaN has its own case because every ordered comparison with it is false, so a plain range
    // check could let it through; it must load as 0.
    const Case cases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {nan, 0.0f}};
    for (const Case& c : cases) {
        CInstance* source = Make();
        InstancePathTimeline* p = source->EnsurePathTimeline();
        p->path_position = c.saved;
        p->path_positionprevious = c.saved;
        CInstance* loaded = Make();
        ASSERT_TRUE(Load(loaded, Save(source)));
        ASSERT_NE(loaded->pathTimeline, nullptr);
        EXPECT_EQ(loaded->pathTimeline->path_position, c.loaded) << c.saved;
        EXPECT_EQ(loaded->pathTimeline->path_positionprevious, c.loaded) << c.saved;
    }
}

TEST_F(InstanceSaveTest, VariableCountMismatchWarnsAndFillsTheSavedSlots) {
    CInstance* source = Make();
    for (int32_t s = 0; s < 3; ++s) source->FindOrAllocSlot(s)->SetReal(10 + s);
    const std::vector<uint8_t> record = Save(source);

    // Only the names are registered again. The count given to Object_SetInstanceVariableCount
    // stays 3, so the mismatch is between three saved values and four names.
    RegisterInstanceNames(4);  // the game now has a fourth instance variable
    CInstance* loaded = Make();
    loaded->FindOrAllocSlot(3)->SetReal(99);
    // A different count is only a warning: the load still succeeds and fills slots 0 to 2 with 10,
    // 11 and 12.
    ASSERT_TRUE(Load(loaded, record));
    ASSERT_EQ(debug.lines.size(), 1u);
    EXPECT_EQ(debug.lines[0], "WARNING! game_load variable mismatch - unpredictable results!\n");
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(loaded->FindSlot(s)->real, 10.0 + s) << s;
    // The record has no value for slot 3, so the one set before the load stays.
    EXPECT_EQ(loaded->FindSlot(3)->real, 99.0);
}

TEST_F(InstanceSaveTest, LoadedArraysAreOwnedByTheirSlots) {
    CInstance* source = Make();
    // Writing element 1 of row 1 makes the array two rows long, hence the row count of 2 expected
    // below.
    source->FindOrAllocSlot(1)->ArrayElementForWrite(ArrayIndex_Pack(1, 1))->SetReal(7);
    const std::vector<uint8_t> record = Save(source);
    CInstance* loaded = Make();
    ASSERT_TRUE(Load(loaded, record));
    ScriptValue* slot = loaded->FindSlot(1);
    ASSERT_EQ(slot->Kind(), kKindArray);
    // The owner must be the loaded instance's own slot, not the slot the array was saved from.
    EXPECT_EQ(slot->arr->owner, slot);
    EXPECT_EQ(slot->arr->rowCount, 2);
    EXPECT_EQ(slot->arr->rows[1].values[1].real, 7.0);
}

TEST_F(InstanceSaveTest, EveryTruncationFailsAndLeavesTheInstanceAsItWas) {
    CInstance* source = MakeRich(true);
    Settle(source);
    // Text and an array are included so that some cuts fall inside a string and inside nested
    // array elements, not just between fields.
    source->FindOrAllocSlot(0)->SetString("abc");
    source->FindOrAllocSlot(1)->ArrayElementForWrite(ArrayIndex_Pack(0, 3))->SetReal(1);
    const std::vector<uint8_t> record = Save(source);

    CInstance* target = Make();
    Settle(target);
    target->FindOrAllocSlot(0)->SetReal(5);
    const std::vector<uint8_t> before = Save(target);
    // Stops one byte short of the full record, which would load. The same target is used
    // throughout, so state left by one failed load would also show in later comparisons.
    for (size_t length = 0; length < record.size(); ++length) {
        EXPECT_FALSE(Load(target, record, true, static_cast<int64_t>(length))) << length;
        EXPECT_NE(std::string(InstanceSave_LastError()), "") << length;
        EXPECT_EQ(Save(target), before) << length;
    }
    EXPECT_EQ(target->pathTimeline, nullptr);
}

TEST_F(InstanceSaveTest, CorruptRecordsFailWithAClearReason) {
    CInstance* source = MakeRich(true);
    Settle(source);
    const std::vector<uint8_t> good = Save(source);
    // The path flag is word 43, after 31 words and the 12 alarms.
    const size_t pathFlag = 4 * 43;
    const size_t count = 4 * (44 + 13 + 1);  // the variable count follows the layer id

    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;  // replaces the record from `at` on
        const char* reason;
    };
    auto word = [](int32_t v) {
        Bytes b;
        b.S32(v);
        return b.b;
    };
    // The kind word 1 followed by "abc" with no zero byte, so the text runs to the end of the
    // data.
    std::vector<uint8_t> unterminated = word(1);  // a string kind, then text with no terminator
    for (char ch : std::string("abc")) unterminated.push_back(static_cast<uint8_t>(ch));
    // The kind word 2 followed by a size of 0x7fffffff, far more than the bytes that remain, which
    // is none.
    std::vector<uint8_t> hugeArray = word(2);
    for (uint8_t byte : word(0x7fffffff)) hugeArray.push_back(byte);

    const Case cases[] = {
        {"path flag 2", pathFlag, word(2), "Instance record has an invalid path record flag (2)"},
        {"negative count", count, word(-1), "Instance record has an invalid variable count (-1)"},
        {"count beyond the data", count, word(1000), "Instance record has an invalid variable count (1000)"},
        {"unterminated text", count + 4, unterminated, "Instance record has a corrupt value for variable 0"},
        {"array larger than the data", count + 4, hugeArray, "Instance record has a corrupt value for variable 0"},
    };
    for (const Case& c : cases) {
        // Everything from `at` on is dropped and the corrupt bytes become the end of the record.
        // The path flag and the count must thus be rejected on their own value, before anything
        // after them is read, or the reason would be a different one.
        std::vector<uint8_t> record(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.at));
        // These cases start just after the count, so the last four bytes kept are the count
        // itself. It is changed from 3 to 1 to announce just the corrupt value.
        if (c.at == count + 4) {
            Bytes n;
            n.S32(1);  // one value, the corrupt one
            std::copy(n.b.begin(), n.b.end(), record.end() - 4);
        }
        record.insert(record.end(), c.bytes.begin(), c.bytes.end());
        CInstance* target = Make();
        Settle(target);
        const std::vector<uint8_t> before = Save(target);
        EXPECT_FALSE(Load(target, record)) << c.what;
        EXPECT_STREQ(InstanceSave_LastError(), c.reason) << c.what;
        EXPECT_EQ(Save(target), before) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Copy

TEST_F(InstanceSaveTest, CopyTakesTheWholeStateAndJoinsTheObjectList) {
    sprites.Add(7, 4);
    ObjectDef& oldDef = Define(2, -1, 0);
    ObjectDef& def = Define(5, 7, 0);
    CInstance* source = MakeRich(true);
    source->objectDef = &def;
    source->carried[0] = &def;
    source->carried[1] = &oldDef;
    // A copy takes the layer bit from its source, unlike a load, which keeps the loading
    // instance's own.
    source->instanceFlags |= kInstanceOnLayer;
    Settle(source);
    source->FindOrAllocSlot(0)->SetString("shared");

    CInstance* copy = Make(2, 100500);
    // Make leaves the instance off every list, so it is joined by hand to give CopyFrom an old
    // membership to remove.
    ObjectInstances_Join(&oldDef, copy);
    copy->frameCountSeen = 4;
    copy->CopyFrom(source, true);

    // The record begins with the id, so equal bytes also mean that the copy has taken the source's
    // id, 100042, in place of 100500.
    EXPECT_EQ(Save(copy), Save(source));
    EXPECT_EQ(copy->objectDef, &def);
    EXPECT_TRUE(TableObjects::Own(oldDef.Index()).empty());
    // The source was never joined, so the copy is the only entry.
    EXPECT_EQ(TableObjects::Own(def.Index()), std::vector<CInstance*>{copy});
    EXPECT_EQ(copy->frameCountSeen, -1.0f);
    EXPECT_EQ(copy->carried[0], source->carried[0]);
    EXPECT_EQ(copy->carried[1], source->carried[1]);
    EXPECT_TRUE(copy->instanceFlags & kInstanceOnLayer);
    // The copy continues along the same placement of the path.
    EXPECT_EQ(copy->pathTimeline->pathOriginX, 64.0f);
    EXPECT_EQ(copy->pathTimeline->pathOriginY, 32.0f);
    // Variables are copies: the text is shared, the cell is not.
    ScriptValue* mine = copy->FindSlot(0);
    ScriptValue* theirs = source->FindSlot(0);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine->str, theirs->str);
    // One reference for each of the two cells.
    EXPECT_EQ(theirs->str->refCount, 2);
    // Overwriting the copy's cell may give up only its own reference; the source must still read
    // its text.
    mine->SetReal(1);
    EXPECT_STREQ(theirs->GetStringText(), "shared");
}

TEST_F(InstanceSaveTest, CopyBoxFlagAndSpatialIndexBit) {
    CInstance* source = Make();
    source->instanceFlags = kInstanceBBoxDirty | kInstanceInSpatialIndex;
    source->bbox = InstanceBBox{1, 2, 3, 4};
    CInstance* fresh = Make();
    // Drops reports made while the instances were set up, so the count below covers CopyFrom
    // alone.
    index.moved.clear();
    fresh->CopyFrom(source, false);
    EXPECT_TRUE(fresh->instanceFlags & kInstanceBBoxDirty);
    EXPECT_EQ(std::count(index.moved.begin(), index.moved.end(), fresh), 1);
    EXPECT_FALSE(fresh->instanceFlags & kInstanceInSpatialIndex);  // it was never put there
    EXPECT_EQ(fresh->bbox.right, 3);

    CInstance* indexed = Make();
    indexed->instanceFlags = kInstanceInSpatialIndex | kInstanceBBoxDirty;
    // The reverse case: the source has no flags, so the target's box flag must be cleared while
    // its own index bit stays. The exact comparison also rules out any other bit.
    source->instanceFlags = 0;
    indexed->CopyFrom(source, false);
    EXPECT_EQ(indexed->instanceFlags, kInstanceInSpatialIndex);
}

TEST_F(InstanceSaveTest, CopyOfTheSlotMapFollowsTheSource) {
    CInstance* withEmptyMap = Make();
    withEmptyMap->CreateSlotMap();
    CInstance* withoutMap = Make();
    CInstance* target = Make();
    target->FindOrAllocSlot(1)->SetReal(3);
    // Kept to show that the map itself survives the first copy, not merely an equal one.
    SlotMap* targetMap = target->slotMap;

    target->CopyFrom(withoutMap, false);
    EXPECT_EQ(target->slotMap, targetMap);  // no source map: the own map stays
    EXPECT_EQ(target->FindSlot(1)->real, 3.0);

    // An empty map is not the same as none: it replaces the target's contents, so the 3 in slot 1
    // is gone, and the target still has a map of its own.
    target->CopyFrom(withEmptyMap, false);
    ASSERT_NE(target->slotMap, nullptr);
    EXPECT_NE(target->slotMap, withEmptyMap->slotMap);
    EXPECT_EQ(target->slotMap->Count(), 0);
}

TEST_F(InstanceSaveTest, CopyTakesACopyOfTheSkeletonState) {
    sprites.Add(1, 1, kSpriteShapeSkeleton);
    sprites.Add(2, 1, kSpriteShapeSkeleton);
    CInstance* source = Make();
    source->SetSprite(1);
    ASSERT_NE(source->skeleton, nullptr);
    // Marks the source's state, so the copy must carry over its contents as well as the sprite
    // number.
    FakeSprites::Of(source->skeleton)->frame = 3;
    CInstance* target = Make();
    target->SetSprite(2);
    target->CopyFrom(source, false);
    ASSERT_NE(target->skeleton, nullptr);
    EXPECT_NE(target->skeleton, source->skeleton);
    EXPECT_EQ(FakeSprites::Of(target->skeleton)->sprite, 1);
    EXPECT_EQ(FakeSprites::Of(target->skeleton)->frame, 3.0f);
    // One state for the source and one for the target. The state the target had for sprite 2 must
    // be released, or there would be three.
    EXPECT_EQ(sprites.live.size(), 2u);

    // A source without a state leaves the copy none made for another sprite.
    CInstance* plain = Make();
    target->CopyFrom(plain, false);
    EXPECT_EQ(target->skeleton, nullptr);
    // Only the source's state is left.
    EXPECT_EQ(sprites.live.size(), 1u);
}

TEST_F(InstanceSaveTest, CopyReplacesAPendingChangeOfObject) {
    ObjectDef& a = Define(1, -1, 0);
    ObjectDef& b = Define(2, -1, 0);
    ObjectDef& c = Define(3, -1, 0);
    // Built directly because Make always passes false, and here the instance has to start on its
    // object's list. It goes into m_made so that TearDown deletes it.
    CInstance* target = new CInstance(0, 0, 100001, 1, true);
    m_made.push_back(target);
    target->ChangeObject(2);  // pending: still on a's list
    CInstance* source = Make(3);
    // Has to take the target off the list of object 1, drop the pending change to object 2 and
    // join object 3, all in one call.
    target->CopyFrom(source, true);
    EXPECT_TRUE(TableObjects::Own(a.Index()).empty());
    EXPECT_TRUE(TableObjects::Own(b.Index()).empty());
    EXPECT_EQ(TableObjects::Own(c.Index()), std::vector<CInstance*>{target});
    // Nothing of the pending change may remain, neither the remembered old definition nor the
    // entry in the list of changed objects.
    EXPECT_EQ(target->previousObjectDef, nullptr);
    EXPECT_EQ(ChangedObjectList.count, 0);
}

}  // namespace instance_save
