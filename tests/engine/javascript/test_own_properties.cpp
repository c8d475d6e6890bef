/*
 * Checks how own properties are defined, assigned, deleted and compared under their attribute
 * rules. A test plants cells with PutCell, applies an operation and reads the cell back, so a
 * refusal must also leave the stored state unchanged. Define and put report 1 for success, 0 for a
 * quiet refusal and 2 for a refusal when the throw flag is set. Native setters and a define hook
 * record their calls in globals, whose counters are reset before use. Near the end, forced
 * collections check that stored references stay alive.
 */
#include <cmath>
#include <cstring>

#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

using namespace jstest;

namespace own_properties_test {

class OwnPropertiesTest : public ObjectRuntimeTest {
protected:
    // The own cell as the ordinary hook reads it (owned copy).
    static ScriptValue OwnCell(ZNObjectBase* o, const char* name) {
        ScriptValue out;
        JS_GetOwnProperty(o, out, name);
        return out;
    }
    // Reduces the cell's flags to the attribute bits, because flags may carry other bits that
    // would upset an exact comparison. The copy is owned and is freed once the bits are taken.
    static uint32_t Attributes(ZNObjectBase* o, const char* name) {
        ScriptValue c = OwnCell(o, name);
        const uint32_t a = c.flags & kAttrMask;
        c.Free();
        return a;
    }
    // The tests use this to ask whether an own property exists: kKindUnset means it does not,
    // while kKindUndefined means it exists and holds undefined.
    static uint32_t KindOf(ZNObjectBase* o, const char* name) {
        ScriptValue c = OwnCell(o, name);
        const uint32_t k = c.Kind();
        c.Free();
        return k;
    }
    // The "message" of the pending exception.
    static std::string PendingMessage() {
        // The object pointer may be read only when the kind says object. Otherwise a marker text
        // is returned, which makes a failed comparison readable.
        if (JS_PendingException.Kind() != kKindObject) return "<no error object>";
        return GetText(JS_PendingException.obj, "message");
    }
    // An Array-class object with an element store of n numbered elements (0, 1, ...).
    static ZNObjectBase* ArrayLike(int32_t n) {
        ZNObjectBase* a = NewObject();
        a->className = "Array";
        // ArrayLike(3) gives a store with slots 0, 1 and 2 holding the numbers 0, 1 and 2. All
        // attributes are set, so the elements can be deleted.
        ZNObjectBase* store = ZNObjectBase_Alloc(n, kKindUnset, true);
        for (int32_t i = 0; i < n; ++i) {
            store->slots[i].SetReal(i);
            store->slots[i].flags = kAttrAll;
        }
        a->reservedSlots[kReservedElementSlot] = Obj(store);
        GC_WriteBarrier(a, store);
        return a;
    }
};

int g_setterCalls = 0;
ZNObjectBase* g_setterThis = nullptr;
double g_setterValue = 0;
void RecordingSetter(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ++g_setterCalls;
    g_setterThis = JS_This(self);
    // A call without arguments, or with something other than a real number, records -1, so it
    // cannot pass for the value a test expects.
    g_setterValue = argc > 0 && args[0].Kind() == kKindReal ? args[0].real : -1;
    result.SetUndefined();
}
void ReturnSeven(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(7); }

TEST_F(OwnPropertiesTest, NewPropertyTakesTheDescriptorsValueAndAttributes) {
    ZNObjectBase* o = NewObject();
    Value text;
    // The descriptor is an ordinary value whose flags carry the attributes. With just the
    // enumerable bit given, the new property is neither writable nor configurable.
    text.v = Cell(Str("hello"), kAttrEnumerable);
    EXPECT_EQ(JS_DefineOwnProperty(o, "greeting", text.v, false), 1);
    EXPECT_EQ(GetText(o, "greeting"), "hello");
    EXPECT_EQ(Attributes(o, "greeting"), kAttrEnumerable);
}

TEST_F(OwnPropertiesTest, NonExtensibleObjectRejectsMissingAndUndefinedNames) {
    ZNObjectBase* o = NewObject();
    PutCell(o, "u", Undef(), kAttrAll);
    // Cleared after "u" has been stored, since from here on the object accepts no new names.
    o->flags &= ~kObjectFlagExtensible;
    const ScriptValue d = Cell(Num(1), kAttrAll);
    EXPECT_EQ(JS_DefineOwnProperty(o, "missing", d, false), 0);
    // The same refusal as above, but the throw flag turns the quiet 0 into 2.
    EXPECT_EQ(JS_DefineOwnProperty(o, "missing", d, true), 2);
    EXPECT_EQ(JS_DefineOwnProperty(o, "u", d, false), 0);  // undefined counts as absent
    EXPECT_EQ(KindOf(o, "missing"), kKindUnset);
    EXPECT_EQ(KindOf(o, "u"), kKindUndefined);
}

TEST_F(OwnPropertiesTest, FixedUndefinedPropertyMayBeRedefinedOnExtensibleObject) {
    ZNObjectBase* o = NewObject();
    // Attributes of 0 would normally fix a property. A stored undefined counts as absent, though,
    // so on an object that is still extensible the define takes the path for new names and
    // installs 3 with all attributes.
    PutCell(o, "undefined", Undef(), 0);
    EXPECT_EQ(JS_DefineOwnProperty(o, "undefined", Cell(Num(3), kAttrAll), true), 1);
    EXPECT_EQ(GetNumber(o, "undefined"), 3);
    EXPECT_EQ(Attributes(o, "undefined"), kAttrAll);
}

// One row of the rule table: "p" is stored with the first value and attributes, then defined with
// the second pair. The expected result is the one without the throw flag, 1 or 0; the loop derives
// the 2 itself.
struct FixedCase {
    const char* label;
    ScriptValue stored;
    uint32_t storedAttributes;
    ScriptValue proposed;
    uint32_t proposedAttributes;
    int expected;
};

TEST_F(OwnPropertiesTest, DefineRulesOnExistingDataProperties) {
    const double nan = std::nan("");
    // A fixed row is one whose stored cell lacks the configurable bit. Values are compared by
    // sameness and not by ==, so NaN over NaN changes nothing and passes, while +0 over -0 is a
    // change and fails. A fixed property that is writable may still go from 1 to 2 as long as its
    // attributes stay the same.
    const FixedCase cases[] = {
        {"same value, same attributes", Num(1), 0, Num(1), 0, 1},
        {"fixed: same value, writable 0", Num(1), kAttrEnumerable, Num(1), kAttrEnumerable, 1},
        {"fixed: other value", Num(1), 0, Num(2), 0, 0},
        {"fixed: writable 1", Num(1), 0, Num(1), kAttrWritable, 0},
        {"fixed: configurable 1", Num(1), 0, Num(1), kAttrConfigurable, 0},
        {"fixed: enumerable changes", Num(1), 0, Num(1), kAttrEnumerable, 0},
        // A sealed property (enumerable, writable) given a descriptor without
        // enumerable: storing it would clear the fixed enumerable bit.
        {"fixed: enumerable cleared", Num(1), kAttrEnumerable | kAttrWritable, Num(2), kAttrWritable, 0},
        {"fixed: NaN restated", Num(nan), 0, Num(nan), 0, 1},
        {"fixed: +0 over -0", Num(-0.0), 0, Num(0.0), 0, 0},
        {"fixed: bool restated", Bool(true), 0, Bool(true), 0, 1},
        {"fixed: bool changed", Bool(true), 0, Bool(false), 0, 0},
        {"fixed but writable: other value", Num(1), kAttrWritable, Num(2), kAttrWritable, 1},
        {"configurable: anything", Num(1), kAttrConfigurable, Num(2), kAttrWritable, 1},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new object per row keeps an accepted define from changing the start of the next row.
        ZNObjectBase* o = NewObject();
        PutCell(o, "p", c.stored, c.storedAttributes);
        const ScriptValue d = Cell(c.proposed, c.proposedAttributes);
        EXPECT_EQ(JS_DefineOwnProperty(o, "p", d, false), c.expected);
        if (c.expected == 0) {
            // Repeating the define is valid because the quiet refusal has left "p" as it was.
            EXPECT_EQ(JS_DefineOwnProperty(o, "p", d, true), 2);
        }
        ScriptValue after = OwnCell(o, "p");
        // An accepted define must show the proposed value, a refused one the stored value.
        const ScriptValue& want = c.expected == 1 ? c.proposed : c.stored;
        EXPECT_TRUE(JS_SameValue(after, want));
        // The proposed attributes replace the old ones rather than being added to them. In the
        // last row configurable is stored and writable proposed, so the property ends up writable
        // and no longer configurable.
        EXPECT_EQ(after.flags & kAttrMask, c.expected == 1 ? c.proposedAttributes : c.storedAttributes);
        after.Free();
    }
}

TEST_F(OwnPropertiesTest, DataBecomingAccessorKeepsSharedEnumerableAndConfigurable) {
    CScriptRef* getter = NativeFunction(ReturnSeven);
    ASSERT_NE(getter, nullptr);
    ZNObjectBase* o = NewObject();
    PutCell(o, "p", Num(1), kAttrConfigurable | kAttrWritable);
    EXPECT_EQ(JS_DefineOwnProperty(o, "p", AccessorPair(getter, nullptr, kAttrEnumerable | kAttrConfigurable), false),
              1);
    // The stored cell has configurable and writable, the pair has enumerable and configurable. The
    // bit they share is configurable, and that alone remains.
    EXPECT_EQ(Attributes(o, "p"), kAttrConfigurable);  // enumerable only in the descriptor
    EXPECT_EQ(GetNumber(o, "p"), 7);

    ZNObjectBase* fixed = NewObject();
    PutCell(fixed, "p", Num(1), kAttrWritable);
    // Being writable allows a new value but not a change from data to accessor; that needs the
    // configurable bit.
    EXPECT_EQ(JS_DefineOwnProperty(fixed, "p", AccessorPair(getter, nullptr, 0), false), 0);
}

TEST_F(OwnPropertiesTest, AccessorOverAccessorFollowsTheAttributeRules) {
    CScriptRef* a = NativeFunction(ReturnSeven);
    CScriptRef* b = NativeFunction(RecordingSetter, 1);
    ZNObjectBase* o = NewObject();
    PutCell(o, "c", AccessorPair(a, nullptr, kAttrConfigurable), kAttrConfigurable);
    // The property is configurable, so the pair can be replaced by one that also has a setter.
    EXPECT_EQ(JS_DefineOwnProperty(o, "c", AccessorPair(a, b, kAttrConfigurable), false), 1);
    EXPECT_TRUE(JS_CanPut(o, "c"));  // the setter arrived

    PutCell(o, "f", AccessorPair(a, nullptr, 0), 0);
    // Restating the same getter and no setter changes nothing and is accepted even with all
    // attributes clear. Adding the setter on the next line is a change and is refused.
    EXPECT_EQ(JS_DefineOwnProperty(o, "f", AccessorPair(a, nullptr, 0), false), 1);
    EXPECT_EQ(JS_DefineOwnProperty(o, "f", AccessorPair(a, b, 0), true), 2);
    EXPECT_FALSE(JS_CanPut(o, "f"));
    // The refusal must come back as a result; none of these defines may end in a fatal error.
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(OwnPropertiesTest, DeleteRemovesConfigurableNamesAndKeepsFixedOnes) {
    ZNObjectBase* o = NewObject();
    PutCell(o, "free", Num(1), kAttrAll);
    PutCell(o, "fixed", Num(2), kAttrWritable);
    Value out;
    JS_OrdinaryDelete(o, out.Raw(), "free", false);
    // The outcome of a delete is a bool whose truth is kept in the real field, so the checks below
    // compare that field with 0.
    EXPECT_EQ(out.v.Kind(), kKindBool);
    EXPECT_NE(out.v.real, 0);
    EXPECT_EQ(KindOf(o, "free"), kKindUnset);

    // Deleting a name that does not exist succeeds, even with the throw flag set.
    JS_OrdinaryDelete(o, out.Raw(), "never-there", true);
    EXPECT_NE(out.v.real, 0);

    JS_OrdinaryDelete(o, out.Raw(), "fixed", false);
    EXPECT_EQ(out.v.real, 0);
    // The quiet attempt has to run before the throwing one, which sets this flag and would hide a
    // wrong exception here.
    EXPECT_EQ(JS_ExceptionPending, 0);
    EXPECT_EQ(GetNumber(o, "fixed"), 2);

    JS_OrdinaryDelete(o, out.Raw(), "fixed", true);
    // With the throw flag the result is still false, and an exception is pending in addition.
    EXPECT_EQ(out.v.real, 0);
    EXPECT_NE(JS_ExceptionPending, 0);
    EXPECT_EQ(PendingMessage(), "Trying to delete a non-configurable variable in a strict mode script.");
}

TEST_F(OwnPropertiesTest, DeletingAnArrayIndexLeavesAHole) {
    ZNObjectBase* a = ArrayLike(3);
    ZNObjectBase* store = a->reservedSlots[kReservedElementSlot].obj;
    Value out;
    JS_OrdinaryDelete(a, out.Raw(), "2", false);
    EXPECT_NE(out.v.real, 0);
    // Deleting index 2 empties its slot without shrinking the store or moving the neighbours; slot
    // 1 keeps its number and the count stays 3.
    EXPECT_EQ(store->slots[2].Kind(), kKindUnset);
    EXPECT_EQ(store->slots[1].Kind(), kKindReal);
    EXPECT_EQ(store->slotCount, 3);
    JS_OrdinaryDelete(a, out.Raw(), "5", false);
    EXPECT_EQ(out.v.real, 0);
    // The number is too large for a 64-bit integer. It must be refused like any index past the end
    // and never wrap around to a slot that exists.
    JS_OrdinaryDelete(a, out.Raw(), "99999999999999999999999", false);
    EXPECT_EQ(out.v.real, 0);
}

TEST_F(OwnPropertiesTest, PutCreatesWithAllAttributesAndKeepsExistingOnes) {
    ZNObjectBase* o = NewObject();
    EXPECT_EQ(JS_PutProperty(o, Num(5), "fresh", false), 1);
    // Assignment carries no attributes of its own, so a name it creates gets all of them.
    EXPECT_EQ(Attributes(o, "fresh"), kAttrAll);
    PutCell(o, "kept", Num(1), kAttrWritable);
    EXPECT_EQ(JS_PutProperty(o, Num(9), "kept", false), 1);
    EXPECT_EQ(GetNumber(o, "kept"), 9);
    // An existing property takes the new value but keeps its attributes: "kept" goes from 1 to 9
    // and is still just writable. A define would have applied the attributes of its descriptor.
    EXPECT_EQ(Attributes(o, "kept"), kAttrWritable);
}

TEST_F(OwnPropertiesTest, PutOnReadOnlyPropertyFailsQuietlyOrThrows) {
    ZNObjectBase* o = NewObject();
    // The property is configurable but not writable. A define could replace it, but an assignment
    // needs the writable bit.
    PutCell(o, "ro", Num(1), kAttrConfigurable);
    EXPECT_EQ(JS_PutProperty(o, Num(2), "ro", false), 0);
    EXPECT_EQ(JS_ExceptionPending, 0);
    EXPECT_EQ(JS_PutProperty(o, Num(2), "ro", true), 2);
    EXPECT_NE(JS_ExceptionPending, 0);
    EXPECT_EQ(PendingMessage(), "NoMessage");
    EXPECT_EQ(GetNumber(o, "ro"), 1);
}

TEST_F(OwnPropertiesTest, PutThroughInheritedSetterCallsItAndCreatesNothing) {
    CScriptRef* setter = NativeFunction(RecordingSetter, 1);
    ZNObjectBase* proto = NewObject();
    PutCell(proto, "x", AccessorPair(nullptr, setter, kAttrConfigurable), kAttrConfigurable);
    ZNObjectBase* o = NewObject();
    o->prototype = proto;
    GC_WriteBarrier(o, proto);
    g_setterCalls = 0;
    g_setterThis = nullptr;
    // The lookup finds the setter on proto and calls it with o as this and 11 as its argument. The
    // setter replaces the store, so o gets no "x" of its own.
    JS_PutProperty(o, Num(11), "x", true);
    EXPECT_EQ(g_setterCalls, 1);
    EXPECT_EQ(g_setterThis, o);
    EXPECT_EQ(g_setterValue, 11);
    EXPECT_EQ(KindOf(o, "x"), kKindUnset);
    // JS_GetOwnProperty goes through o's own hook: nothing own was made.
    Value own;
    JS_OrdinaryGetOwnProperty(o, own.Raw(), "x");
    EXPECT_EQ(own.v.Kind(), kKindUnset);
}

TEST_F(OwnPropertiesTest, CanPutLooksAtTheChain) {
    CScriptRef* getter = NativeFunction(ReturnSeven);
    ZNObjectBase* proto = NewObject();
    PutCell(proto, "getterOnly", AccessorPair(getter, nullptr, 0), 0);
    PutCell(proto, "readOnly", Num(1), 0);
    PutCell(proto, "writable", Num(1), kAttrWritable);
    ZNObjectBase* o = NewObject();
    o->prototype = proto;
    GC_WriteBarrier(o, proto);
    EXPECT_TRUE(JS_CanPut(o, "getterOnly"));  // the object's extensible flag
    // An inherited data property blocks assignment through its own writable bit, although the
    // write would land on o and not on proto.
    EXPECT_FALSE(JS_CanPut(o, "readOnly"));
    EXPECT_TRUE(JS_CanPut(o, "writable"));
    EXPECT_TRUE(JS_CanPut(o, "nowhere"));
    o->flags &= ~kObjectFlagExtensible;
    EXPECT_FALSE(JS_CanPut(o, "getterOnly"));
    // A name found nowhere on the chain would have to be created, so the answer follows the
    // extensible flag of o: true above, false once it is cleared.
    EXPECT_FALSE(JS_CanPut(o, "nowhere"));
}

int g_defineHookCalls = 0;
ZNObjectBase* g_defineHookObject = nullptr;
// Counts the call, notes the object and delegates to the ordinary define, so the property is
// really created and can be checked afterwards.
int CountingDefine(ZNObjectBase* object, const char* name, const ScriptValue& d, bool throwFlag) {
    ++g_defineHookCalls;
    g_defineHookObject = object;
    return JS_OrdinaryDefineOwnProperty(object, name, d, throwFlag);
}

TEST_F(OwnPropertiesTest, DefineDispatchUsesTheFirstHookOfTheChainWithTheObject) {
    ZNObjectBase* proto = NewObject();
    JS_SetHooks(proto, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, CountingDefine);
    ZNObjectBase* o = NewObject();
    // Just the define hook is missing on o; its other two hooks stay in place. The dispatch
    // therefore has to go on to proto for this one hook.
    JS_SetHooks(o, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, nullptr);
    o->prototype = proto;
    GC_WriteBarrier(o, proto);
    g_defineHookCalls = 0;
    const char* name = "viaRef";
    EXPECT_EQ(JS_DefineOwnPropertyByRef(o, name, Cell(Num(4), kAttrAll), false), 1);
    EXPECT_EQ(g_defineHookCalls, 1);
    EXPECT_EQ(g_defineHookObject, o);
    EXPECT_EQ(GetNumber(o, "viaRef"), 4);
    // The hook comes from proto but receives o, so the property lands on o and proto stays without
    // it.
    EXPECT_EQ(KindOf(proto, "viaRef"), kKindUnset);
}

TEST_F(OwnPropertiesTest, SameValueTable) {
    ZNObjectBase* a = NewObject();
    ZNObjectBase* b = NewObject();
    Value s1, s2, s3;
    // The first two strings have equal text but are made by separate calls; sameness has to follow
    // the text.
    s1.v = Str("abc");
    s2.v = Str("abc");
    s3.v = Str("abd");
    ScriptValue i32;
    i32.InitUnset();
    // Integer kinds are compared with real numbers by value, so 3 is the same value in all three
    // number kinds.
    i32.SetInt32(3);
    ScriptValue i64;
    i64.InitUnset();
    i64.SetInt64(3);
    ScriptValue null;
    null.InitUnset();
    null.kind = kKindNull;
    // Unset is not the same as anything, itself included, unlike undefined and null, which each
    // equal themselves.
    ScriptValue unset;
    unset.InitUnset();
    const struct {
        const char* label;
        ScriptValue x, y;
        bool same;
    } cases[] = {
        {"numbers", Num(2), Num(2), true},
        {"different numbers", Num(2), Num(3), false},
        {"NaN", Num(std::nan("")), Num(std::nan("")), true},
        {"zeros of two signs", Num(0.0), Num(-0.0), false},
        {"int32 and number", i32, Num(3), true},
        {"int32 and int64", i32, i64, true},
        {"equal texts", s1.v, s2.v, true},
        {"other texts", s1.v, s3.v, false},
        {"undefined", Undef(), Undef(), true},
        {"null", null, null, true},
        {"undefined and null", Undef(), null, false},
        {"bools", Bool(true), Bool(true), true},
        {"other bools", Bool(true), Bool(false), false},
        {"same object", Obj(a), Obj(a), true},
        {"other object", Obj(a), Obj(b), false},
        {"text and number", s1.v, Num(3), false},
        {"unset", unset, unset, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(JS_SameValue(c.x, c.y), c.same);
        // Asking with the operands swapped checks that the answer does not depend on their order,
        // which matters for rows of mixed kinds.
        EXPECT_EQ(JS_SameValue(c.y, c.x), c.same);
    }
}

TEST_F(OwnPropertiesTest, DescriptorClasses) {
    CScriptRef* getter = NativeFunction(ReturnSeven);
    ScriptValue unset;
    unset.InitUnset();
    // An accessor pair is itself a value of object kind, so kind alone cannot separate it from an
    // ordinary object used as a property value. The checks below need the pair to be told apart by
    // what the object is.
    const ScriptValue pair = AccessorPair(getter, nullptr, 0);
    EXPECT_TRUE(JS_IsEmptyDescriptor(unset));
    EXPECT_FALSE(JS_IsDataDescriptor(unset));
    // Undefined is a data descriptor whose value is undefined; unset is the empty one.
    EXPECT_TRUE(JS_IsDataDescriptor(Undef()));
    EXPECT_TRUE(JS_IsDataDescriptor(Obj(NewObject())));
    EXPECT_FALSE(JS_IsDataDescriptor(pair));
    EXPECT_FALSE(JS_IsEmptyDescriptor(pair));
}

TEST_F(OwnPropertiesTest, StoredStringsSurviveCollectionsAndReadsAreOwnedCopies) {
    ZNObjectBase* o = NewObject();
    // Storing o under the global object keeps it reachable, so the collection below tests what o
    // refers to and not o itself.
    m_global->AddObject("holder", o, kAttrAll);
    {
        Value text;
        // The handle is gone when the block ends, so during the collection the string depends on
        // the reference held by o.
        text.v = Str("kept text");
        JS_PutProperty(o, text.v, "t", false);
    }
    ZNObjectBase* child = NewObject();
    JS_PutProperty(o, Obj(child), "child", false);
    // From here on, the property of o is what has to keep the child and the text alive.
    Collect();
    EXPECT_EQ(GetText(o, "t"), "kept text");
    Value read;
    JS_GetProperty(o, read.Raw(), "child");
    EXPECT_EQ(read.v.obj, child);
    Value copy;
    JS_GetProperty(o, copy.Raw(), "t");
    Value out;
    JS_OrdinaryDelete(o, out.Raw(), "t", false);
    EXPECT_STREQ(copy.v.GetStringText(), "kept text");  // the copy holds its own reference
}

TEST_F(OwnPropertiesTest, ObjectsAssignedIntoOlderObjectsSurviveYoungCollections) {
    ZNObjectBase* o = NewObject();
    m_global->AddObject("holder", o, kAttrAll);
    JS_PutProperty(o, Obj(NewObject()), "slot", false);  // created by the define path
    Collect();
    Collect();
    // The two collections should have moved o out of the youngest generation. If they had not, the
    // rest would prove nothing, so the test stops here.
    ASSERT_GT(o->generation, 0);
    ZNObjectBase* young = NewObject();
    // The table index is noted now, so the check after the collection can look up the entry
    // without reading an object that might be gone.
    const int32_t index = young->gcIndex;
    EXPECT_EQ(JS_PutProperty(o, Obj(young), "slot", false), 1);  // an existing writable property
    // Collects the youngest generation alone. The new object is referred to by an older one, a
    // reference such a collection finds only if the assignment reported it through the write
    // barrier.
    GC_CollectGeneration(0, GC_FrameCounter(), true);
    EXPECT_EQ(GC_TableEntry(index), young);
    Value read;
    JS_GetProperty(o, read.Raw(), "slot");
    EXPECT_EQ(read.v.obj, young);
}

TEST_F(OwnPropertiesTest, AssigningUnsetChangesNothing) {
    ZNObjectBase* o = NewObject();
    PutCell(o, "p", Num(1), kAttrAll);
    ScriptValue unset;
    unset.InitUnset();
    // Assigning unset reports success yet stores nothing: "p" keeps its 1 and is not removed.
    EXPECT_EQ(JS_PutProperty(o, unset, "p", false), 1);
    EXPECT_EQ(GetNumber(o, "p"), 1);
}

}  // namespace own_properties_test
