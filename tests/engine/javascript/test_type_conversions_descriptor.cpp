// Descriptor objects turned into property cells: key order, attribute bits,
// accessor pairs and the malformed descriptors that give no cell.
#include <gtest/gtest.h>

#include <vector>

#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace type_conversions_descriptor_test {

using jstest::Bool;
using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Undef;
using jstest::Value;

void ReturnsNine(ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) { out.SetReal(9.0); }
// Used where just the identity of the function object matters; these tests never need a result
// from it.
void DoesNothing(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// Getters that note which key was read.
std::vector<int> g_reads;
// A BuiltinRoutine is a plain function pointer and cannot carry captured state, so the key number
// is a template argument and each key gets a function of its own. The undefined result makes every
// attribute read this way false.
template <int Key>
void NotesRead(ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) {
    g_reads.push_back(Key);
    out.SetUndefined();
}

class DescriptorTest : public jstest::ObjectRuntimeTest {
protected:
    // Objects live until a test collects; a test that collects roots what it keeps.
    static ZNObjectBase* Descriptor() { return jstest::NewObject(); }
    static CScriptRef* Function() { return jstest::NativeFunction(DoesNothing); }
    // kAttrAll describes the descriptor object's own property, which is therefore enumerable,
    // writable and configurable. It has no bearing on the flags the tests expect in the converted
    // cell.
    static void Put(ZNObjectBase* o, const char* name, const ScriptValue& v) { jstest::PutCell(o, name, v, kAttrAll); }
    static int Convert(Value& out, ZNObjectBase* descriptor) {
        return JS_ToPropertyDescriptor(out.Raw(), Obj(descriptor));
    }
    // Reads half of an accessor pair: index 0 is the getter and 1 the setter. The pair's values
    // may sit in its slots array or be reached through VarSlot, so both layouts are handled.
    static const ScriptValue& PairSlot(const Value& cell, int i) {
        return cell.v.obj->slots ? cell.v.obj->slots[i] : *cell.v.obj->VarSlot(i);
    }
};

TEST_F(DescriptorTest, NonObjectsGiveNoCell) {
    Value text;
    text.v = Str("value");
    for (const ScriptValue& v : {Num(1.0), Undef(), Bool(true), text.v}) {
        Value out;
        EXPECT_EQ(JS_ToPropertyDescriptor(out.Raw(), v), ConversionStatus_Failed);
    }
}

TEST_F(DescriptorTest, AnEmptyDescriptorIsUndefinedWithNoAttributes) {
    Value out;
    ASSERT_EQ(Convert(out, Descriptor()), ConversionStatus_Done);
    EXPECT_EQ(out.v.Kind(), static_cast<uint32_t>(kKindUndefined));
    // An attribute that is not mentioned counts as false, so an empty descriptor sets no bits at
    // all.
    EXPECT_EQ(out.v.flags, 0u);
}

TEST_F(DescriptorTest, DataDescriptorsTakeTheValueAndTheTruthOfEachAttribute) {
    Value yes, empty;
    yes.v = Str("yes");
    empty.v = Str("");
    struct Field {
        const char* name;
        ScriptValue value;
    };
    struct Case {
        std::vector<Field> fields;
        uint32_t kind;
        double number;
        uint32_t flags;
    };
    // Attributes are judged by truth, not by type: "yes" and 1 set their bit, while "" and 0 do
    // not. In the third case that leaves configurable and writable, and the cell is undefined
    // since no value was given.
    const Case cases[] = {
        {{{"value", Num(7)}}, kKindReal, 7, 0},
        {{{"value", Num(7)}, {"enumerable", Bool(true)}, {"writable", Bool(false)}}, kKindReal, 7, kAttrEnumerable},
        {{{"configurable", Num(1)}, {"writable", yes.v}, {"enumerable", empty.v}},
         kKindUndefined, 0, kAttrConfigurable | kAttrWritable},
        {{{"writable", Bool(true)}, {"value", Bool(true)}, {"configurable", Num(0)}}, kKindBool, 1, kAttrWritable},
        {{{"enumerable", Bool(true)}, {"configurable", Bool(true)}}, kKindUndefined, 0,
         kAttrEnumerable | kAttrConfigurable},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ZNObjectBase* d = Descriptor();
        for (const Field& f : cases[i].fields) Put(d, f.name, f.value);
        Value out;
        ASSERT_EQ(Convert(out, d), ConversionStatus_Done) << i;
        EXPECT_EQ(out.v.Kind(), cases[i].kind) << i;
        // Undefined has no number to compare, so the payload is checked just for the other kinds.
        if (cases[i].kind != kKindUndefined) {
            EXPECT_EQ(out.v.real, cases[i].number) << i;
        }
        EXPECT_EQ(out.v.flags, cases[i].flags) << i;
    }
}

TEST_F(DescriptorTest, InheritedKeysCount) {
    ZNObjectBase* base = Descriptor();
    Put(base, "value", Num(3));
    Put(base, "enumerable", Bool(true));
    ZNObjectBase* d = Descriptor();
    d->prototype = base;
    // The prototype is assigned directly and not through a runtime call, so the collector has to
    // be told of the new reference by hand.
    GC_WriteBarrier(d, base);
    Value out;
    ASSERT_EQ(Convert(out, d), ConversionStatus_Done);
    EXPECT_EQ(out.v.real, 3.0);
    EXPECT_EQ(out.v.flags, kAttrEnumerable);
}

TEST_F(DescriptorTest, AValueGivenByAGetterIsRead) {
    CScriptRef* getter = jstest::NativeFunction(ReturnsNine);
    ASSERT_NE(getter, nullptr);
    ZNObjectBase* d = Descriptor();
    // The key holds an accessor pair, so the conversion has to call the getter. Copying the stored
    // cell would give the pair and not 9.
    JS_DefineOwnProperty(d, "value", jstest::AccessorPair(getter, nullptr, kAttrAll), false);
    Value out;
    ASSERT_EQ(Convert(out, d), ConversionStatus_Done);
    EXPECT_EQ(out.v.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(out.v.real, 9.0);
}

TEST_F(DescriptorTest, KeysAreReadInTheirFixedOrderWhateverOrderTheyWereMadeIn) {
    const BuiltinRoutine getters[] = {NotesRead<0>, NotesRead<1>, NotesRead<2>,
                                      NotesRead<3>, NotesRead<4>, NotesRead<5>};
    const char* keys[] = {"value", "enumerable", "configurable", "writable", "get", "set"};
    ZNObjectBase* d = Descriptor();
    // The keys are created from "set" back to "value", the reverse of the expected reading order,
    // so following creation order would be noticed.
    for (int k = 5; k >= 0; --k) {
        CScriptRef* getter = jstest::NativeFunction(getters[k]);
        ASSERT_NE(getter, nullptr);
        JS_DefineOwnProperty(d, keys[k], jstest::AccessorPair(getter, nullptr, kAttrAll), false);
    }
    // Emptied just before the conversion, so that the list holds the reads of that one call.
    g_reads.clear();
    Value out;
    // "value" and "get" together are malformed: reading stops at "get".
    EXPECT_EQ(Convert(out, d), ConversionStatus_Failed);
    // The getters all return undefined, yet "value" and "get" still clash: a key counts by being
    // present, whatever it holds. Number 5, "set", is missing because the conversion gave up
    // first.
    EXPECT_EQ(g_reads, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(DescriptorTest, AccessorDescriptorsMakeAPair) {
    CScriptRef* getter = Function();
    CScriptRef* setter = Function();
    ASSERT_TRUE(getter && setter);

    ZNObjectBase* d = Descriptor();
    Put(d, "enumerable", Bool(true));
    Put(d, "get", Obj(getter));
    Value out;
    ASSERT_EQ(Convert(out, d), ConversionStatus_Done);
    ASSERT_TRUE(JS_IsObjectOfKind(out.v, kObjectKindAccessor));
    // The attribute bits sit on the cell that refers to the pair, as they do for a plain value.
    EXPECT_EQ(out.v.flags, kAttrEnumerable);
    EXPECT_EQ(PairSlot(out, 0).Kind(), static_cast<uint32_t>(kKindAccessor));
    EXPECT_EQ(PairSlot(out, 0).obj, getter);
    // A key that was not given leaves its half unset. This differs from a key given as undefined,
    // shown below, which makes an accessor half with a null function, so later code can tell "not
    // mentioned" from "explicitly none".
    EXPECT_EQ(PairSlot(out, 1).Kind(), static_cast<uint32_t>(kKindUnset));

    ZNObjectBase* d2 = Descriptor();
    Put(d2, "set", Obj(setter));
    Put(d2, "configurable", Bool(true));
    Put(d2, "get", Undef());
    Value both;
    ASSERT_EQ(Convert(both, d2), ConversionStatus_Done);
    ASSERT_TRUE(JS_IsObjectOfKind(both.v, kObjectKindAccessor));
    EXPECT_EQ(both.v.flags, kAttrConfigurable);
    EXPECT_EQ(PairSlot(both, 0).Kind(), static_cast<uint32_t>(kKindAccessor));
    EXPECT_EQ(PairSlot(both, 0).obj, nullptr);  // undefined given: no getter
    EXPECT_EQ(PairSlot(both, 1).Kind(), static_cast<uint32_t>(kKindAccessor));
    EXPECT_EQ(PairSlot(both, 1).obj, setter);

    // The pair keeps its functions alive: here the getter is held by nothing else.
    ZNObjectBase* loose = jstest::NewObject();
    // No variable roots this function. After the conversion it can be reached through the
    // descriptor and the pair, and just the pair gets stored in the global object.
    CScriptRef* only = jstest::NativeFunction(DoesNothing);
    ASSERT_TRUE(loose && only);
    Put(loose, "get", Obj(only));
    Value kept;
    ASSERT_EQ(Convert(kept, loose), ConversionStatus_Done);
    ASSERT_TRUE(JS_IsObjectOfKind(kept.v, kObjectKindAccessor));
    // Storing the pair under the global object roots it before the collection. The function then
    // survives if the collector follows the pair's halves.
    jstest::PutCell(m_global, "kept", kept.v, kAttrAll);
    Collect();
    EXPECT_GE(only->gcIndex, 0);
    Value stored;
    // The pair is read back from the global object, which checks the stored cell and not the local
    // copy.
    JS_GetOwnProperty(m_global, stored.Raw(), "kept");
    ASSERT_TRUE(JS_IsObjectOfKind(stored.v, kObjectKindAccessor));
    EXPECT_EQ(PairSlot(stored, 0).obj, only);
    EXPECT_EQ(only->objectKind, kObjectKindFunction);
}

TEST_F(DescriptorTest, MalformedDescriptorsGiveNoCell) {
    CScriptRef* f = Function();
    ASSERT_NE(f, nullptr);
    ZNObjectBase* plain = Descriptor();
    Value text;
    text.v = Str("f");
    struct Field {
        const char* name;
        ScriptValue value;
    };
    // Three rules are covered. A getter or setter must be a function, so a number, a string or a
    // plain object fails. Data and accessor keys may not be mixed, and "writable" set to false is
    // enough to clash. A good getter does not make up for a bad setter.
    const std::vector<Field> cases[] = {
        {{"get", Num(1)}},
        {{"set", text.v}},
        {{"get", Obj(plain)}},
        {{"value", Num(1)}, {"get", Obj(f)}},
        {{"writable", Bool(false)}, {"set", Obj(f)}},
        {{"get", Obj(f)}, {"set", Num(0)}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ZNObjectBase* d = Descriptor();
        for (const Field& field : cases[i]) Put(d, field.name, field.value);
        Value out;
        EXPECT_EQ(Convert(out, d), ConversionStatus_Failed) << i;
    }
    // A malformed descriptor is a script's mistake, so it is answered by the status alone and
    // raises no fatal report.
    EXPECT_TRUE(jstest::g_fatal.empty());
}

}  // namespace type_conversions_descriptor_test
