// Script objects: slot maps and value cells, allocation and the object pool,
// the named-property adders, contents release and map copies.
#include <cstring>

#include "tests/engine/object/ObjectTestSupport.h"

namespace script_object {

using objtest::CollectorTest;

// Adds nothing to the shared collector fixture; it only gives these tests a suite name of their
// own.
class ScriptObjectTest : public CollectorTest {};

TEST_F(ScriptObjectTest, FreshObjectGetsItsMapOnFirstSlotAccess) {
    ZNObjectBase* o = NewObject();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->slots, nullptr);
    EXPECT_EQ(o->slotMap, nullptr);
    EXPECT_TRUE(o->IsExtensible());
    EXPECT_EQ(o->objectKind, kObjectKindPlain);
    // The object has a place in the collector's table from the start, although it has neither an
    // array nor a map yet.
    EXPECT_GE(o->gcIndex, 0);

    // GetVarSlot makes whatever is missing, here the map and then an unset cell. Asking again for
    // the same id has to return the same cell and not add a second one.
    ScriptValue* cell = o->GetVarSlot(42);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(o->slotMap, nullptr);
    EXPECT_EQ(o->slotMap->Capacity(), 8);
    EXPECT_EQ(cell->Kind(), kKindUnset);
    EXPECT_EQ(cell->flags, 0u);
    EXPECT_EQ(o->GetVarSlot(42), cell);
    EXPECT_EQ(o->FindOrAllocSlot(42), cell);

    // FindSlot only looks: id 7 gives null, and the count stays at 1.
    EXPECT_EQ(o->FindSlot(7), nullptr);
    EXPECT_EQ(o->slotMap->Count(), 1);
}

TEST_F(ScriptObjectTest, FindSlotMakesAnEmptyMapButNoCell) {
    ZNObjectBase* o = NewObject();
    // Even a failed search creates the map, so code that calls FindSlot first can use slotMap
    // afterwards.
    EXPECT_EQ(o->FindSlot(3), nullptr);
    ASSERT_NE(o->slotMap, nullptr);
    EXPECT_EQ(o->slotMap->Count(), 0);
}

TEST_F(ScriptObjectTest, NewCellOfARealObjectReadsAsZeroWhateverTheCellHeldBefore) {
    // A recycled cell must not leak its old payload into a fresh real slot.
    ZNObjectBase* a = ZNObjectBase_Alloc(0, kKindReal, false);
    // Gives the cell a payload and flags that would be noticed later, then releases it. The second
    // object uses another id, so anything that shows up there can only come from the cell's
    // memory.
    ScriptValue* c = a->GetVarSlot(1);
    c->SetReal(123.25);
    c->flags = 0x7;
    a->ReleaseContents(false);
    ZNObjectBase* b = ZNObjectBase_Alloc(0, kKindReal, false);
    ScriptValue* fresh = b->GetVarSlot(9);
    EXPECT_EQ(fresh->Kind(), kKindReal);
    EXPECT_EQ(fresh->real, 0.0);
    EXPECT_EQ(fresh->flags, 0u);
}

TEST_F(ScriptObjectTest, MapDoublesWhenTheCountPassesTheThresholdAndCellsNeverMove) {
    ZNObjectBase* o = NewObject();
    std::vector<ScriptValue*> cells;
    for (int32_t id = 0; id < 5; ++id) {
        // The pointers are kept on purpose. Growth rearranges the map's slots, but the cells are
        // separate from them, so a caller may hold a ScriptValue pointer across later insertions.
        cells.push_back(o->GetVarSlot(id * 7));
        cells.back()->SetReal(id);
    }
    EXPECT_EQ(o->slotMap->Capacity(), 8);  // count 5 has not yet been seen above the threshold 4
    cells.push_back(o->GetVarSlot(1000));  // the insertion that finds 5 > 4 grows first
    EXPECT_EQ(o->slotMap->Capacity(), 16);
    for (int32_t id = 0; id < 5; ++id) {
        EXPECT_EQ(o->GetVarSlot(id * 7), cells[static_cast<size_t>(id)]) << id;
        EXPECT_EQ(cells[static_cast<size_t>(id)]->real, id);
    }
    EXPECT_EQ(o->GetVarSlot(1000), cells[5]);
}


// Keys whose lookups leave the common case: 0 (an empty slot is all zeros, so
// its key reads as 0), the two keys whose 31-bit hash is 0 (stored as 1, the
// stored hash of key 0, so their home slot is 1 and not 0), and keys pushed
// out of their home slot by others. Each set of keys is stored, then every
// key of the table is looked up: a stored one finds its own cell, the rest none.
TEST_F(ScriptObjectTest, LookupsOfKeysBesideTheirHomeOrMeetingEmptySlots) {
    // Both constants reach the case where the computed hash is 0, which would look like an empty
    // slot if it were stored unchanged.
    constexpr int32_t kZeroHashA = 1903481007;  // 1 - key * 0x61C8864F has its low 31 bits clear
    // This is kZeroHashA minus 2^31. The difference changes the product by a multiple of 2^31,
    // which the 31-bit mask drops, so both keys get the same hash and can only be told apart by
    // comparing the keys.
    constexpr int32_t kZeroHashB = -244002641;  // the same with bit 31 set
    const std::vector<int32_t> probes = {0, 1, 2, 8, 16, 100, kZeroHashA, kZeroHashB, -1};
    const std::vector<std::vector<int32_t>> cases = {
        {},
        {0},
        {kZeroHashA},
        {kZeroHashB},
        {kZeroHashA, 0},
        {0, kZeroHashA, kZeroHashB},
        {1, 2, 8, 16},             // more keys than slots near home: some live past it
        {kZeroHashA, 1, 100, -1},  // and the map grows under them
        {0, 1, 2, 8, 16, 100, kZeroHashA, kZeroHashB, -1},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        ZNObjectBase* o = NewObject();
        std::vector<ScriptValue*> cells;
        // Later keys may make the map grow, but these pointers stay good because cells do not
        // move.
        for (int32_t key : cases[c]) cells.push_back(o->GetVarSlot(key));
        for (int32_t probe : probes) {
            // Stays null unless this case stored the probed key, so each case also checks that
            // keys it lacks are not found.
            ScriptValue* expected = nullptr;
            for (size_t k = 0; k < cases[c].size(); ++k)
                if (cases[c][k] == probe) expected = cells[k];
            // Has to come before the direct Lookup: in the case without keys the object has no map
            // until FindSlot makes one.
            EXPECT_EQ(o->FindSlot(probe), expected) << "case " << c << ", key " << probe;
            EXPECT_EQ(o->slotMap->Lookup(probe), expected) << "case " << c << ", key " << probe;
        }
        // The count still equals the number of stored keys, so none of the failed lookups added a
        // cell.
        EXPECT_EQ(o->slotMap->Count(), static_cast<int>(cases[c].size())) << "case " << c;
    }
}
TEST_F(ScriptObjectTest, AllocWithArrayGivesSlotsOfTheDefaultKind) {
    struct Case {
        uint32_t defaultKind;
        uint32_t expectedKind;
    } cases[] = {
        {kKindReal, kKindReal},
        {kKindUndefined, kKindReal},  // cleared memory reads as the real 0
        {kKindUnset, kKindUnset},
        {kKindBool, kKindBool},
    };
    for (const Case& c : cases) {
        ZNObjectBase* o = ZNObjectBase_Alloc(4, c.defaultKind, true);
        ASSERT_NE(o->slots, nullptr);
        EXPECT_EQ(o->capacity, 4);
        EXPECT_EQ(o->slotCount, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(o->slots[i].Kind(), c.expectedKind) << c.defaultKind;
            // Whatever the kind, the payload starts with all bits clear.
            EXPECT_EQ(o->slots[i].bits, 0u);
        }
        // An index inside the array gives the address of the element itself, without going through
        // the map.
        EXPECT_EQ(o->VarSlot(2), &o->slots[2]);
    }
}

TEST_F(ScriptObjectTest, VarSlotPastTheArrayGoesToTheMap) {
    ZNObjectBase* o = ZNObjectBase_Alloc(2, kKindReal, true);
    ScriptValue* far = o->VarSlot(5);
    ASSERT_NE(far, nullptr);
    // The index is not clamped to the last element, which would make ids 1 and 5 share a value.
    EXPECT_NE(far, &o->slots[1]);
    EXPECT_EQ(o->slotMap->Lookup(5), far);
    ScriptValue* negative = o->VarSlot(-1);  // never an address before the array
    EXPECT_EQ(negative, o->slotMap->Lookup(-1));
}

TEST_F(ScriptObjectTest, PooledObjectIsReusedAsAFreshObject) {
    ZNObjectBase* o = ZNObjectBase_Alloc(0, kKindUnset, false);
    // This line and those that follow change the fields a reused object must not inherit: flags,
    // class name, hook, kind and a stored value. The checks after the second allocation look for
    // each of them.
    o->flags = 0;  // not extensible, as a frozen object would be
    o->className = "Array";
    // Any address that is not null will do, since the test only checks that reuse clears the hook.
    o->getPropertyHook = reinterpret_cast<ObjectRuntimeHook>(&GC_FrameUpdate);
    o->objectKind = kObjectKindAccessor;
    o->GetVarSlot(3)->SetString("text");
    GC_FreeObject(o, true);
    ASSERT_TRUE(objtest::InPool(o));
    EXPECT_EQ(o->gcIndex, -1);
    ASSERT_NE(o->slotMap, nullptr);  // kept: only 8 slots
    EXPECT_EQ(o->slotMap->Count(), 0);

    // Asks for another default kind and for an array this time, so an old defaultSlotKind or a
    // missing array would be noticed.
    ZNObjectBase* again = ZNObjectBase_Alloc(3, kKindReal, true);
    EXPECT_EQ(again, o);
    EXPECT_FALSE(objtest::InPool(o));
    EXPECT_TRUE(again->IsExtensible());
    EXPECT_EQ(again->className, nullptr);
    EXPECT_EQ(again->getPropertyHook, nullptr);
    EXPECT_EQ(again->objectKind, kObjectKindPlain);
    EXPECT_EQ(again->generation, 0);
    EXPECT_GE(again->gcIndex, 0);
    EXPECT_EQ(again->defaultSlotKind, kKindReal);
    ASSERT_NE(again->slots, nullptr);
    EXPECT_EQ(again->slots[2].Kind(), kKindReal);
    // The kept map must not bring back id 3 from the object's former use.
    EXPECT_EQ(again->FindSlot(3), nullptr);
}

TEST_F(ScriptObjectTest, AddersStoreTheValueAndTheAttributeWord) {
    ZNObjectBase* o = NewObject();
    ZNObjectBase* target = NewObject();
    int marker = 0;
    ScriptValue text;
    text.SetNewString("copied");

    o->AddString("s", "hello", 1);
    o->AddInt("i", -7, 2);
    o->AddReal("r", 2.5, 3);
    o->AddBool("b", true, 4);
    // The ownership flag is passed in but must not be stored: the word reads back as 5. marker is
    // on the stack, so a slot that owned it would release memory that did not come from the heap.
    o->AddPtr("p", &marker, 5 | kValueFlagOwnsNative);
    o->AddObject("o", target, 6);
    o->AddValue("v", text, 7);

    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t flags;
    } cases[] = {
        {"s", kKindString, 1}, {"i", kKindReal, 2}, {"r", kKindReal, 3}, {"b", kKindBool, 4},
        {"p", kKindPtr, 5},  // never an owning pointer
        {"o", kKindObject, 6}, {"v", kKindString, 7},
    };
    for (const Case& c : cases) {
        ScriptValue* v = o->FindSlotByName(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->Kind(), c.kind) << c.name;
        EXPECT_EQ(v->flags, c.flags) << c.name;
    }
    EXPECT_STREQ(o->FindSlotByName("s")->GetStringText(), "hello");
    // Integers are stored as reals, and a bool keeps its value in the real field as well, which is
    // why true reads as 1.0 below.
    EXPECT_EQ(o->FindSlotByName("i")->real, -7.0);
    EXPECT_EQ(o->FindSlotByName("r")->real, 2.5);
    EXPECT_EQ(o->FindSlotByName("b")->real, 1.0);
    EXPECT_EQ(o->FindSlotByName("p")->ptr, &marker);
    EXPECT_EQ(o->FindSlotByName("o")->obj, target);
    EXPECT_EQ(o->FindSlotByName("v")->str, text.str);
    // One reference belongs to the local value and one to the slot: AddValue shares the string
    // record and does not copy the text.
    EXPECT_EQ(text.str->refCount, 2);

    // Overwriting releases the old value.
    o->AddReal("v", 1.0, 0);
    EXPECT_EQ(text.str->refCount, 1);
    text.Free();
}

TEST_F(ScriptObjectTest, AddValueOfTheSlotItselfKeepsTheValue) {
    ZNObjectBase* o = NewObject();
    o->AddString("s", "self", 0);
    ScriptValue* slot = o->FindSlotByName("s");
    SharedString* record = slot->str;
    // Source and destination are the same cell, and it holds the only reference. Releasing the old
    // value before taking the new one would free the string that is about to be stored. The
    // attribute word still changes, from 0 to 9.
    o->AddValue("s", *slot, 9);
    EXPECT_EQ(slot->str, record);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_STREQ(slot->GetStringText(), "self");
    EXPECT_EQ(slot->flags, 9u);
}

TEST_F(ScriptObjectTest, AddObjectOnAFrozenObjectStoresNothingAndRecordsNothing) {
    ZNObjectBase* container = NewObject();
    ZNObjectBase* stored = NewObject();
    container->generation = 2;
    container->flags &= ~kObjectFlagExtensible;
    container->AddObject("x", stored, 0);
    // The refusal comes before any access to the slots, so not even an empty map is left behind.
    EXPECT_EQ(container->slotMap, nullptr);
    EXPECT_EQ(Variable_FindSlotIndex(container, "x"), -1);
    for (int h = 0; h < 4; ++h) EXPECT_EQ(GC_Generation(h)->rememberedSet.Count(), 0) << h;

    container->flags |= kObjectFlagExtensible;
    container->AddObject("x", stored, 0);
    // With the flag back, the same call stores the object and records both sides: the new object
    // of generation 0 in set 0, and the container of generation 2 in set 1, one below its own.
    EXPECT_TRUE(GC_Generation(0)->rememberedSet.Contains(stored));
    EXPECT_TRUE(GC_Generation(1)->rememberedSet.Contains(container));
    EXPECT_FALSE(GC_Generation(2)->rememberedSet.Contains(container));
}

TEST_F(ScriptObjectTest, NameLookupsDistinguishUnregisteredAndUnsetNames) {
    ZNObjectBase* o = NewObject();
    EXPECT_FALSE(o->HasNamedSlot("never"));           // no map yet
    EXPECT_EQ(o->FindSlotByName("never_registered"), nullptr);
    // GetSlotByName registers the name and makes the cell, but HasNamedSlot answers true only once
    // the cell holds a value. A cell that exists is therefore not yet a property that exists.
    ScriptValue* a = o->GetSlotByName("alpha");        // registers; the cell is unset
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(o->HasNamedSlot("alpha"));
    a->SetReal(1.0);
    EXPECT_TRUE(o->HasNamedSlot("alpha"));
    EXPECT_FALSE(o->HasNamedSlot("never_registered"));
    EXPECT_EQ(o->FindSlotByName("alpha"), a);
    EXPECT_EQ(o->GetSlotByName("alpha"), a);
}

TEST_F(ScriptObjectTest, ReleaseContentsKeepsOnlyASmallMap) {
    ScriptValue shared;
    shared.SetNewString("shared");

    ZNObjectBase* small = NewObject();
    small->GetVarSlot(1)->Assign(shared);
    ZNObjectBase* grown = NewObject();
    // Six ids take the map past its first size to 16 slots, which decides below that it is dropped
    // and not kept for reuse.
    for (int32_t id = 0; id < 6; ++id) grown->GetVarSlot(id)->Assign(shared);
    EXPECT_EQ(grown->slotMap->Capacity(), 16);
    ZNObjectBase* withArray = ZNObjectBase_Alloc(3, kKindReal, true);
    withArray->slots[1].Assign(shared);
    // One reference of the local value, one in the small map, six in the grown one and one in the
    // array make 9. After the three releases only the local one may remain.
    EXPECT_EQ(shared.str->refCount, 9);

    small->ReleaseContents(true);
    grown->ReleaseContents(true);
    withArray->ReleaseContents(true);
    ASSERT_NE(small->slotMap, nullptr);
    EXPECT_EQ(small->slotMap->Count(), 0);
    EXPECT_EQ(grown->slotMap, nullptr);
    EXPECT_EQ(withArray->slots, nullptr);
    EXPECT_EQ(withArray->capacity, 0);
    EXPECT_EQ(withArray->slotCount, 0);
    EXPECT_EQ(shared.str->refCount, 1);
    shared.Free();
}

TEST_F(ScriptObjectTest, ReleaseContentsOntoAChainLeavesThePoolAlone) {
    ZNObjectBase* o = NewObject();
    for (int32_t id = 0; id < 3; ++id) o->GetVarSlot(id)->SetString("x");
    const int64_t returned = ValueCellPool::ReturnedCount();
    ScriptValue* head = nullptr;
    ScriptValue* tail = nullptr;
    int64_t count = 0;
    // Given a head, tail and count, the call links the released cells into a list for the caller
    // and does not return them to the pool; the unchanged returned count proves it.
    o->ReleaseContents(false, &head, &tail, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ValueCellPool::ReturnedCount(), returned);
    int n = 0;
    // A released cell uses its ptr field as the link to the next one, and the last has null there,
    // which has to be the cell reported as tail.
    for (ScriptValue* c = head; c; c = static_cast<ScriptValue*>(c->ptr)) {
        EXPECT_EQ(c->Kind(), kKindUndefined);
        if (!c->ptr) {
            EXPECT_EQ(c, tail);
        }
        ++n;
    }
    EXPECT_EQ(n, 3);
    // The chain belongs to the caller after the release, so the test has to hand the cells back
    // itself.
    ValueCellPool::GiveChain(head, tail, count);
}

TEST_F(ScriptObjectTest, ReturnedCellsAreReusedFirst) {
    if (!MemoryManager::kPoolsEnabled) GTEST_SKIP() << "cells go back to the heap in this build";
    ZNObjectBase* o = NewObject();
    ScriptValue* cell = o->GetVarSlot(1);
    o->ReleaseContents(false);
    ZNObjectBase* p = NewObject();
    // A different object and a different id still get the same cell, because the one returned last
    // is handed out before others.
    EXPECT_EQ(p->GetVarSlot(77), cell);
}

TEST_F(ScriptObjectTest, CopySlotMapSharesReferencesAndReportsObjects) {
    ZNObjectBase* source = NewObject();
    ZNObjectBase* child = NewObject();
    source->GetVarSlot(1)->SetString("text");
    source->GetVarSlot(2)->ArrayElementForWrite(ArrayIndex_Pack(0, 1))->SetReal(5.0);
    source->GetVarSlot(3)->SetObject(child);
    source->GetVarSlot(4)->SetReal(8.5);

    ZNObjectBase* copy = NewObject();
    copy->generation = 1;  // older than the child: the copy must be remembered
    copy->GetVarSlot(9)->SetReal(1.0);  // replaced by the copy
    copy->CopySlotMap(source);

    ASSERT_NE(copy->slotMap, nullptr);
    // Four entries and not five: the copy replaces the former content, so id 9 is gone and not
    // merged in.
    EXPECT_EQ(copy->slotMap->Count(), 4);
    EXPECT_EQ(copy->slotMap->Lookup(9), nullptr);
    ScriptValue* s = copy->slotMap->Lookup(1);
    // Each map has a cell of its own, but both cells point to one string record, now with two
    // references. The array below is shared in the same way and not copied element by element.
    EXPECT_NE(s, source->slotMap->Lookup(1));
    EXPECT_EQ(s->str, source->slotMap->Lookup(1)->str);
    EXPECT_EQ(s->str->refCount, 2);
    EXPECT_EQ(copy->slotMap->Lookup(2)->arr, source->slotMap->Lookup(2)->arr);
    EXPECT_EQ(copy->slotMap->Lookup(2)->arr->refCount, 2);
    EXPECT_EQ(copy->slotMap->Lookup(3)->obj, child);
    EXPECT_EQ(copy->slotMap->Lookup(4)->real, 8.5);
    // The copy is of generation 1 and now refers to a child of generation 0. Without this entry, a
    // collection of the young generation alone could miss that reference.
    EXPECT_TRUE(GC_Generation(0)->rememberedSet.Contains(child));

    // Emptying the destination first would destroy the source here, since they are one object.
    copy->CopySlotMap(copy);  // a copy onto itself changes nothing
    EXPECT_EQ(copy->slotMap->Count(), 4);
}

TEST_F(ScriptObjectTest, NewObjectAndScriptRefValues) {
    GC_InstallHooks();
    Object_SetInstanceVariableCount(12);
    ScriptValue v;
    ScriptValue_SetNewObject(v);
    ASSERT_EQ(v.Kind(), kKindObject);
    ASSERT_NE(v.obj, nullptr);
    EXPECT_EQ(v.obj->capacity, 12);
    // The capacity records the 12 instance variables, but the array itself is not allocated along
    // with the object.
    EXPECT_EQ(v.obj->slots, nullptr);
    EXPECT_EQ(v.obj->defaultSlotKind, kKindUnset);
    EXPECT_EQ(GC_TableEntry(v.obj->gcIndex), v.obj);
    EXPECT_STREQ(ScriptValue_KindName(v), "object");

    ScriptValue f;
    ScriptValue_SetNewScriptRef(f);
    ASSERT_EQ(f.Kind(), kKindObject);
    EXPECT_EQ(f.obj->objectKind, kObjectKindFunction);
    EXPECT_EQ(f.obj->capacity, 12);
    EXPECT_EQ(GC_TableEntry(f.obj->gcIndex), f.obj);
    // The value's kind is still object; the name comes from the objectKind of what it points to.
    // That kind is also what makes the cast to CScriptRef below valid.
    EXPECT_STREQ(ScriptValue_KindName(f), "method");
    const auto* ref = static_cast<const CScriptRef*>(f.obj);
    EXPECT_EQ(ref->capturedScope.Kind(), kKindUnset);
    EXPECT_EQ(ref->boundSelf.Kind(), kKindUnset);
    EXPECT_EQ(ref->code, nullptr);
    EXPECT_EQ(ref->routine, nullptr);
    // The count is global, so it goes back to 0 to keep later tests from getting objects with a
    // capacity of 12.
    Object_SetInstanceVariableCount(0);
}

TEST_F(ScriptObjectTest, DeletedObjectLeavesTheTable) {
    ZNObjectBase* o = NewObject();
    const int32_t live = GC_LiveCount();
    // Read before the delete, because the object cannot be asked for its index afterwards.
    const int32_t index = o->gcIndex;
    o->GetVarSlot(1)->SetString("released with the object");
    delete o;
    EXPECT_EQ(GC_LiveCount(), live - 1);
    // The table entry becomes null, so a former index does not lead to freed memory.
    EXPECT_EQ(GC_TableEntry(index), nullptr);
}

}  // namespace script_object
