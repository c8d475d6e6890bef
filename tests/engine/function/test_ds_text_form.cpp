// The data-structure text form: the exact texts lists and maps write, every
// value kind, the older tags and the legacy mode, the old colon form of maps,
// and what the readers make of foreign, short, malformed and hostile texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/function/DsTextForm.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/LongTextSupport.h"
#include "tests/engine/function/DsTestSupport.h"

// Helpers defined in test_ds_tables.cpp.

using namespace dstest;

namespace ds_text_form {

// Fixture for the list and map tests: Begin and End bracket each test, and the helpers hand out
// script handles, which are plain doubles.
class DsTextForm : public ::testing::Test {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }

    double NewList() { return CallReal("ds_list_create", {}); }
    double NewMap() { return CallReal("ds_map_create", {}); }
    // Turns the script's handle into the object behind it, for checks the script functions used
    // here don't make, such as capacity, raw kinds and single array rows.
    CDS_List* ListOf(double h) { return DsList_Find(static_cast<int32_t>(h)); }
    CDS_HashMap* MapOf(double h) { return DsMap_Get(static_cast<int32_t>(h)); }
};

// Hex of little-endian fields, to spell expected texts readably.
std::string I32(int32_t v) {
    // Eight digits and the terminator.
    char b[9];
    const auto u = static_cast<uint32_t>(v);
    std::snprintf(b, sizeof b, "%02X%02X%02X%02X", u & 0xff, (u >> 8) & 0xff, (u >> 16) & 0xff, u >> 24);
    return b;
}
// The low half goes first, which keeps the whole eight bytes little-endian. -3 gives "FDFFFFFF"
// and then "FFFFFFFF".
std::string I64(int64_t v) {
    const auto u = static_cast<uint64_t>(v);
    return I32(static_cast<int32_t>(static_cast<uint32_t>(u))) + I32(static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
}
// Copies the bit pattern instead of converting the number, so the text is exact: 1.0 is
// 0x3FF0000000000000 and gives "000000000000F03F".
std::string F64(double d) {
    int64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return I64(bits);
}
// Spells the bytes of a string without a length or terminator, so callers put the I32 length in
// front themselves.
std::string Bytes(const char* text) {
    std::string out;
    char b[3];
    for (const char* p = text; *p; ++p) {
        // Without the cast, a byte such as 0xC3 could be sign-extended to FFFFFFC3, and the
        // three-character buffer would then keep only "FF".
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(*p));
        out += b;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The texts as written

TEST_F(DsTextForm, ListTextsByteForByte) {
    // A list text is the tag 302, the entry count, and then a kind and payload per entry. The last
    // case splits into 2E010000 (tag), 01000000 (count 1), 01000000 (kind string), 03000000
    // (length 3) and 616263 ("abc").
    struct Case {
        std::vector<ScriptValue> values;
        const char* text;
    };
    Case cases[] = {
        {{}, "2E01000000000000"},
        {{Real(1)}, "2E0100000100000000000000000000000000F03F"},
        {{Text("abc")}, "2E010000010000000100000003000000616263"},
    };
    for (Case& c : cases) {
        const double l = NewList();
        for (ScriptValue& v : c.values) {
            ListOf(l)->Add(v);
            // The test gives up its own value before the list is written, so the expected text
            // also depends on the list keeping the string alive by itself.
            v.Free();
        }
        EXPECT_EQ(CallText("ds_list_write", {Real(l)}), c.text);
    }
}

TEST_F(DsTextForm, MapTextByteForByte) {
    const double m = NewMap();
    Call("ds_map_add", {Real(m), Text("a"), Real(1)}).Free();
    // A map entry is a key followed by its value, both with their own kind field. After tag 402
    // and count 1 come kind 1, length 1 and 61 for "a", then kind 0 and the double 1.
    EXPECT_EQ(CallText("ds_map_write", {Real(m)}), "920100000100000001000000010000006100000000000000000000F03F");
}

TEST_F(DsTextForm, MapTextFollowsIterationOrder) {
    const double m = NewMap();
    Call("ds_map_add", {Real(m), Text("a"), Real(1)}).Free();
    Call("ds_map_add", {Real(m), Real(1), Real(2)}).Free();
    Call("ds_map_add", {Real(m), Text("b"), Real(3)}).Free();
    // The entries were added as "a", 1, "b" but are expected as "b", 1, "a": the writer walks the
    // table, not the order of insertion. A change to the hashing or to the walk would therefore
    // change this text.
    const std::string expected = I32(402) + I32(3) + I32(1) + I32(1) + Bytes("b") + I32(0) + F64(3) + I32(0) + F64(1) +
                                 I32(0) + F64(2) + I32(1) + I32(1) + Bytes("a") + I32(0) + F64(1);
    EXPECT_EQ(CallText("ds_map_write", {Real(m)}), expected);
}

// Pairs a value of each kind with the exact payload it must produce. The sizes differ: an int32
// takes four bytes, an int64 and a pointer eight, a bool is written as a double, and undefined has
// no payload at all.
TEST_F(DsTextForm, EveryValueKindWritesItsPayload) {
    ScriptValue i32{};
    i32.SetInt32(-2);
    ScriptValue i64{};
    i64.SetInt64(-3);
    ScriptValue b{};
    b.SetBool(true);
    ScriptValue undef{};
    undef.SetUndefined();
    ScriptValue ptr{};
    ptr.SetPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(0x1234)));
    ScriptValue nullText{};
    // Leaves the string pointer null. It must come out like the empty string, as kind 1 with
    // length 0.
    nullText.kind = kKindString;  // a string value without text
    struct Case {
        ScriptValue value;
        std::string payload;
    } cases[] = {
        {Real(-0.5), I32(0) + F64(-0.5)}, {Text(""), I32(1) + I32(0)},     {nullText, I32(1) + I32(0)},
        {i32, I32(7) + I32(-2)},          {i64, I32(10) + I64(-3)},       {b, I32(13) + F64(1)},
        {undef, I32(5)},                  {ptr, I32(3) + I64(0x1234)},
    };
    for (Case& c : cases) {
        const double l = NewList();
        ListOf(l)->Add(c.value);
        // I32(302) + I32(1) is the header of a one-entry list, so whatever follows it is the
        // payload of the value under test.
        EXPECT_EQ(CallText("ds_list_write", {Real(l)}), I32(302) + I32(1) + c.payload) << c.value.Kind();
        c.value.Free();
    }
    // Writing these kinds must not print the line for unsupported types.
    EXPECT_TRUE(TakeDebugLines().empty());
}

// Builds an array value from rows of numbers, and the caller must Free it. Cells are created by
// growing the array to their position, so an empty row leaves a mark only when a later row has
// elements.
ScriptValue MakeArray(const std::vector<std::vector<double>>& rows) {
    ScriptValue a{};
    a.kind = kKindArray;
    a.arr = ScriptArray_Create(&a);
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) {
            ScriptValue* e = ScriptArray_GrowTo(a.arr, static_cast<int32_t>(i), static_cast<int32_t>(j));
            e->SetReal(rows[i][j]);
        }
    return a;
}

TEST_F(DsTextForm, ArraysRowByRowAndBack) {
    ScriptValue a = MakeArray({{1, 2}, {}, {3}});
    // An empty middle row: the array still has three rows.
    ASSERT_EQ(a.arr->rowCount, 3);
    const double l = NewList();
    ListOf(l)->Add(a);
    ScriptValue none{};
    none.kind = kKindArray;  // an array value that holds no array
    ListOf(l)->Add(none);
    // The list is written after this, so it has to hold on to the array itself.
    a.Free();
    const std::string text = CallText("ds_list_write", {Real(l)});
    // An array is its kind, its row count, and then a length and the elements for each row. Here
    // that is 3 rows of lengths 2, 0 and 1. The value without an array is written as an array of 0
    // rows.
    EXPECT_EQ(text, I32(302) + I32(2) + I32(2) + I32(3) + I32(2) + I32(0) + F64(1) + I32(0) + F64(2) + I32(0) + I32(1) +
                        I32(0) + F64(3) + I32(2) + I32(0));

    const double back = NewList();
    Call("ds_list_read", {Real(back), Text(text.c_str())}).Free();
    const ScriptValue* e = ListOf(back)->GetItem(0);
    ASSERT_EQ(e->Kind(), static_cast<uint32_t>(kKindArray));
    ASSERT_EQ(e->arr->rowCount, 3);
    EXPECT_EQ(e->arr->rows[0].length, 2);
    EXPECT_EQ(e->arr->rows[0].values[1].real, 2);
    EXPECT_EQ(e->arr->rows[1].length, 0);
    EXPECT_EQ(e->arr->rows[2].values[0].real, 3);
    // What went in as a value without an array comes back with a real array of no rows. The texts
    // still match, since both write a row count of 0.
    EXPECT_EQ(ListOf(back)->GetItem(1)->arr->rowCount, 0);
    EXPECT_EQ(CallText("ds_list_write", {Real(back)}), text);
}

TEST_F(DsTextForm, AnArrayInsideItselfIsWrittenEmptyWhereItRecurs) {
    ScriptValue a = MakeArray({{1}});
    // Element [0][0] becomes the array itself.
    a.arr->rows[0].values[0].kind = kKindArray;
    a.arr->rows[0].values[0].arr = a.arr;
    // The element now holds the array too, so the count is raised by hand to match.
    ++a.arr->refCount;
    ByteStream s(0);
    EXPECT_TRUE(DsValue_Write(s, a));
    char* hex = s.ToHex();
    // The outer array is written with one row of one element. That element is the array again, and
    // it appears as kind 2 with 0 rows instead of being followed without end.
    EXPECT_STREQ(hex, (I32(2) + I32(1) + I32(1) + I32(2) + I32(0)).c_str());
    // The text from ToHex belongs to the caller.
    MM_FREE(hex);
    // Break the cycle so the array can be freed.
    a.arr->rows[0].values[0].kind = kKindReal;
    --a.arr->refCount;
    a.Free();
}

TEST_F(DsTextForm, AllKindsReadBack) {
    const double l = NewList();
    ScriptValue i32{};
    i32.SetInt32(-2);
    ScriptValue i64{};
    // A value above 32 bits, so losing the upper half would show.
    i64.SetInt64(1LL << 50);
    ScriptValue b{};
    b.SetBool(true);
    ScriptValue undef{};
    undef.SetUndefined();
    // The second string has a two-byte UTF-8 character, which checks that bytes with the top bit
    // set survive the hex form.
    std::vector<ScriptValue> values = {Real(2.5), Text("t\xC3\xA9xt"), Text(""), i32, i64, b, undef};
    for (ScriptValue& v : values) ListOf(l)->Add(v);
    const std::string text = CallText("ds_list_write", {Real(l)});
    const double back = NewList();
    Call("ds_list_read", {Real(back), Text(text.c_str())}).Free();
    CDS_List* r = ListOf(back);
    ASSERT_EQ(r->Size(), static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        const ScriptValue& v = values[i];
        const ScriptValue* e = r->GetItem(static_cast<int32_t>(i));
        // Compares the raw kind field and not Kind(), so stray mark bits on a value that was read
        // would fail too.
        EXPECT_EQ(e->kind, v.kind) << i;
        if (v.Kind() == kKindString) {
            EXPECT_STREQ(e->GetStringText(), v.GetStringText());
        } else {
            // Compares the bit pattern, which is exact for doubles and serves the integer, bool
            // and undefined values as well. Strings can't be compared this way because the two
            // values may point at different memory.
            EXPECT_EQ(e->bits, v.bits) << i;
        }
    }
    EXPECT_EQ(r->Capacity(), static_cast<int32_t>(values.size()));  // sized exactly to the count
    EXPECT_EQ(CallText("ds_list_write", {Real(back)}), text);
    for (ScriptValue& v : values) v.Free();
}

TEST_F(DsTextForm, LowerCaseHexReadsTheSame) {
    const double l = NewList();
    Call("ds_list_read", {Real(l), Text("2e010000010000000100000003000000616263")}).Free();
    EXPECT_EQ(CallText("ds_list_find_value", {Real(l), Real(0)}), "abc");
    const double m = NewMap();
    Call("ds_map_read", {Real(m), Text("920100000100000001000000010000006100000000000000000000f03f")}).Free();
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(m), Text("a")}), 1);
}

// The two readers treat a text they refuse differently: the list keeps its contents, while the map
// has been emptied by the time the tag is turned down.
TEST_F(DsTextForm, ForeignTagsLeaveListsAndEmptyMaps) {
    const double l = NewList();
    Call("ds_list_add", {Real(l), Real(5)}).Free();
    const double m = NewMap();
    Call("ds_map_add", {Real(m), Text("k"), Real(1)}).Free();
    const std::string listText = CallText("ds_list_write", {Real(l)});
    const std::string mapText = CallText("ds_map_write", {Real(m)});

    Call("ds_list_read", {Real(l), Text(mapText.c_str())}).Free();
    EXPECT_EQ(CallReal("ds_list_size", {Real(l)}), 1);  // unchanged
    Call("ds_map_read", {Real(m), Text(listText.c_str())}).Free();
    EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), 0);  // emptied

    struct Case {
        const char* text;
        bool taken;
    } cases[] = {{"", false}, {"9", false}, {"zz", false}, {"92010000", true}};  // the last: a map text without a count
    for (const Case& c : cases) {
        // The map is filled again before each read, as otherwise a size of 0 would prove nothing.
        Call("ds_map_add", {Real(m), Text("k"), Real(1)}).Free();
        Call("ds_map_read", {Real(m), Text(c.text)}).Free();
        EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), 0) << c.text;
        Call("ds_map_add", {Real(m), Text("k"), Real(1)}).Free();
        // The result tells whether the tag was accepted, not whether entries were read: "92010000"
        // is only tag 402 with no count, yet it gives true and an empty map.
        EXPECT_EQ(MapOf(m)->ReadFrom(c.text, false), c.taken) << c.text;
        EXPECT_EQ(MapOf(m)->Size(), 0) << c.text;
    }
    EXPECT_FALSE(MapOf(m)->ReadFrom(nullptr, false));
    EXPECT_FALSE(ListOf(l)->ReadFrom(nullptr, false));
    EXPECT_TRUE(TakeReports().empty());
}

// Marking an entry as a list ties the inner list to the outer one, but the text stores only the
// handle as a plain number.
TEST_F(DsTextForm, MarksAreNotWritten) {
    const double inner = NewList();
    const double outer = NewList();
    Call("ds_list_add", {Real(outer), Real(inner)}).Free();
    Call("ds_list_mark_as_list", {Real(outer), Real(0)}).Free();
    const std::string text = CallText("ds_list_write", {Real(outer)});
    EXPECT_EQ(text, I32(302) + I32(1) + I32(0) + F64(inner));
    const double copy = NewList();
    Call("ds_list_read", {Real(copy), Text(text.c_str())}).Free();
    // The raw kind must be exactly real, with no mark bits on top.
    EXPECT_EQ(ListOf(copy)->GetItem(0)->kind, static_cast<uint32_t>(kKindReal));
    // Clearing the copy must leave the inner list alone. If the mark had come back with the text,
    // the inner list could be destroyed along with the entry.
    Call("ds_list_clear", {Real(copy)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(inner), Real(kDsTypeList)}), 1);
}

TEST_F(DsTextForm, UnsupportedKindsGiveAConsoleLineEachWay) {
    alignas(16) static char object[16];
    ScriptValue obj{};
    obj.kind = kKindObject;
    obj.ptr = object;
    const double l = NewList();
    ListOf(l)->Add(obj);
    ListOf(l)->Add(Real(4));
    const std::string text = CallText("ds_list_write", {Real(l)});
    // The unsupported kind is written as its kind number 6 with no payload, and it still counts as
    // an entry. The number 4 therefore starts right after it, and the reader stays in step.
    EXPECT_EQ(text, I32(302) + I32(2) + I32(6) + I32(0) + F64(4));
    std::vector<std::string> lines = TakeDebugLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Attempting to WriteValue for unsupported type 6\n");

    const double back = NewList();
    Call("ds_list_read", {Real(back), Text(text.c_str())}).Free();
    lines = TakeDebugLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Attempting to ReadValue for unsupported type 6\n");
    // The reader puts undefined in place of the entry instead of dropping it, so the entries after
    // it keep their positions.
    EXPECT_EQ(ListOf(back)->GetItem(0)->Kind(), static_cast<uint32_t>(kKindUndefined));
    EXPECT_EQ(ListOf(back)->GetItem(1)->real, 4);
}

// ---------------------------------------------------------------------------
// Very long strings

// A string past what a 16- or 24-bit field could count keeps its whole
// 32-bit length and reads back byte for byte.
TEST_F(DsTextForm, AStringPastTwentyFourBitsKeepsItsWholeLength) {
    // The length is 2^24 + 1 = 16777217. A field of 24 bits would keep just 1 of it.
    std::string big((size_t{1} << 24) + 1, 'b');
    // A single different byte far into the string, so that shifted or repeated data would not
    // compare equal.
    big[12345] = 'm';
    const double l = NewList();
    Call("ds_list_add", {Real(l), Text(big.c_str())}).Free();
    const std::string text = CallText("ds_list_write", {Real(l)});
    // The 16 bytes are four int32 fields: tag, count, kind and length. Each byte takes two digits,
    // which is also why the header checked next is 32 characters long.
    EXPECT_EQ(text.size(), 2 * (16 + big.size()));
    EXPECT_EQ(text.substr(0, 32), I32(302) + I32(1) + I32(1) + I32(static_cast<int32_t>(big.size())));
    const double back = NewList();
    Call("ds_list_read", {Real(back), Text(text.c_str())}).Free();
    const char* got = ListOf(back)->GetItem(0)->GetStringText();
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got == big);  // not EXPECT_EQ: a failure would print 16 MiB
}

// Fixture for the test that goes beyond lists and maps to grids, queues, stacks and priority
// queues. It uses the Begin and End of dsmore and has no handle helpers, so structures are made
// through script calls.
class DsTextFormEveryKind : public ::testing::Test {
protected:
    void SetUp() override { dsmore::Begin(); }
    void TearDown() override { dsmore::End(); }
};

// No writer stores a string its 32-bit length field cannot count: the whole
// write fails, with a console line, rather than hand back a text whose
// string has no length (which reads back as other values, the ones after
// it lost). A string inside an array fails the same way.
TEST_F(DsTextFormEveryKind, AStringLongerThanItsLengthFieldFailsTheWholeWrite) {
    longtext::LongerThanALengthCounts text;
    ASSERT_TRUE(text.Made());
    {
        ScriptValue v = text.Value();
        // Makes sure the value really holds that many bytes before a terminator. A shorter string
        // would let the writes succeed and defeat the test.
        ASSERT_EQ(std::strlen(v.GetStringText()), text.Length());
        v.Free();
    }
    ASSERT_GT(text.Length(), static_cast<size_t>(INT32_MAX));
    struct Case {
        const char* write;
        // Run only when its case comes up. It captures the long text by reference, so the text has
        // to outlive the loop below.
        std::function<double()> make;  // the structure, holding the string and then the number 7
    } cases[] = {
        {"ds_list_write",
         [&] {
             const double l = CallReal("ds_list_create", {});
             Call("ds_list_add", {Real(l), text.Value(), Real(7)}).Free();
             return l;
         }},
        {"ds_list_write",
         [&] {
             ScriptValue a = MakeArray({{1, 2}});
             // The element being replaced is a number, so there is nothing to release first.
             a.arr->rows[0].values[0] = text.Value();
             const double l = CallReal("ds_list_create", {});
             Call("ds_list_add", {Real(l), a, Real(7)}).Free();
             return l;
         }},
        {"ds_map_write",
         [&] {
             const double m = CallReal("ds_map_create", {});
             Call("ds_map_add", {Real(m), Text("k"), text.Value()}).Free();
             Call("ds_map_add", {Real(m), Text("n"), Real(7)}).Free();
             return m;
         }},
        {"ds_grid_write",
         [&] {
             const double g = CallReal("ds_grid_create", {Real(2), Real(1)});
             Call("ds_grid_set", {Real(g), Real(0), Real(0), text.Value()}).Free();
             Call("ds_grid_set", {Real(g), Real(1), Real(0), Real(7)}).Free();
             return g;
         }},
        {"ds_queue_write",
         [&] {
             const double q = CallReal("ds_queue_create", {});
             Call("ds_queue_enqueue", {Real(q), text.Value(), Real(7)}).Free();
             return q;
         }},
        {"ds_stack_write",
         [&] {
             const double s = CallReal("ds_stack_create", {});
             Call("ds_stack_push", {Real(s), text.Value(), Real(7)}).Free();
             return s;
         }},
        {"ds_priority_write",
         [&] {
             const double p = CallReal("ds_priority_create", {});
             Call("ds_priority_add", {Real(p), text.Value(), Real(1)}).Free();
             Call("ds_priority_add", {Real(p), Real(7), Real(2)}).Free();
             return p;
         }},
    };
    const std::string told = "Unable to write a string of " + std::to_string(text.Length()) +
                             " bytes into a data structure's text: its length must fit in 32 bits\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        const double h = c.make();
        // Drops lines left from building the structure, so that the comparison below sees those of
        // the write alone.
        TakeDebugLines();
        // The write gives an empty string, not the part that came before the long string.
        EXPECT_EQ(CallText(c.write, {Real(h)}), "");
        EXPECT_EQ(TakeDebugLines(), std::vector<std::string>{told});
    }
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsTextForm, OlderTagReadsOnlyNumbersStringsAndArrays) {
    // Tag 301: two int32 kinds with no payload, then a number.
    const std::string text = I32(301) + I32(3) + I32(7) + I32(7) + I32(0) + F64(6);
    const double l = NewList();
    Call("ds_list_read", {Real(l), Text(text.c_str())}).Free();
    CDS_List* list = ListOf(l);
    ASSERT_EQ(list->Size(), 3);
    EXPECT_EQ(list->GetItem(0)->kind, static_cast<uint32_t>(kKindInt32));
    // The kind is kept although no payload was read, and the value is zero.
    EXPECT_EQ(list->GetItem(0)->i64, 0);
    EXPECT_EQ(list->GetItem(1)->kind, static_cast<uint32_t>(kKindInt32));
    EXPECT_EQ(list->GetItem(2)->real, 6);

    // A kind number no value has (or one carrying mark bits) reads as undefined.
    const std::string odd = I32(301) + I32(2) + I32(static_cast<int32_t>(0x80000000u)) + I32(0x4242);
    Call("ds_list_read", {Real(l), Text(odd.c_str())}).Free();
    // The list held three entries before, so a size of 2 also shows that a read replaces the
    // contents instead of adding to them.
    ASSERT_EQ(list->Size(), 2);
    EXPECT_EQ(list->GetItem(0)->kind, static_cast<uint32_t>(kKindUndefined));
    EXPECT_EQ(list->GetItem(1)->kind, static_cast<uint32_t>(kKindUndefined));
}

TEST_F(DsTextForm, LegacyModeMakesEveryValueAString) {
    // In legacy mode an entry is a fixed record of kind, double, length and text. The first entry
    // has kind 0 and the number 9, but the string "one" is what is kept. The second has kind 7 and
    // length 0, which gives an empty string.
    const std::string text = I32(302) + I32(2) + I32(0) + F64(9) + I32(3) + Bytes("one") + I32(7) + F64(0) + I32(0);
    const double l = NewList();
    Call("ds_list_read", {Real(l), Text(text.c_str()), Real(1)}).Free();
    CDS_List* list = ListOf(l);
    ASSERT_EQ(list->Size(), 2);
    EXPECT_STREQ(list->GetItem(0)->GetStringText(), "one");
    EXPECT_EQ(list->GetItem(1)->Kind(), static_cast<uint32_t>(kKindString));
    EXPECT_STREQ(list->GetItem(1)->GetStringText(), "");
    // A third argument of 0 is not the legacy flag.
    Call("ds_list_read", {Real(l), Text(text.c_str()), Real(0)}).Free();
    // The same bytes in the current mode: kind 0 is followed by the double 9, so the first entry
    // is now a number.
    EXPECT_EQ(list->GetItem(0)->real, 9);
}

TEST_F(DsTextForm, MapReaderAlwaysReadsCurrentValues) {
    // Tag 401 and the legacy flag: values still read with their own kinds; of two equal keys the first wins.
    const std::string text = I32(401) + I32(2) + I32(7) + I32(5) + I32(0) + F64(1) + I32(0) + F64(5) + I32(0) + F64(2);
    const double m = NewMap();
    Call("ds_map_read", {Real(m), Text(text.c_str()), Real(1)}).Free();
    EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), 1);
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(m), Real(5)}), 1);
}

// ---------------------------------------------------------------------------
// Old colon form

TEST_F(DsTextForm, ColonFormReads) {
    // An entry is a digit, a key and a value, parted by colons. In these cases 0 means both are
    // numbers, 1 a text key with a number, 2 a number key with a text, and 3 both texts.
    struct Case {
        const char* text;
        size_t size;
    } cases[] = {
        {"3:6869:6869", 1},
        {"3:6869:6869:", 1},              // a separator before the end
        {"3:6869:6869,3:6869:6A6F", 2},   // equal keys are both kept
        {"0:3FF0:4000,1:41:3FF0", 2},     // number fields from the top byte
        {"3:", 1},                        // both fields empty
        {"2:3FF000000000000000FF:6869", 1},  // more than eight pairs: the rest is skipped
        {"3:686:69", 1},                  // an odd digit is dropped
    };
    for (const Case& c : cases) {
        // A new map for each case. Unlike the tagged form, where the first of two equal keys wins,
        // this form keeps both, hence the size of 2 in the third case.
        const double m = NewMap();
        Call("ds_map_read", {Real(m), Text(c.text)}).Free();
        EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), static_cast<double>(c.size)) << c.text;
    }

    const double m = NewMap();
    Call("ds_map_read", {Real(m), Text("3:6869:6869")}).Free();
    EXPECT_EQ(CallText("ds_map_find_value", {Real(m), Text("hi")}), "hi");
    // Digits fill a number from its top byte and the rest stays zero: 3FF0 stands for
    // 0x3FF0000000000000, which is 1, and 4000 for 0x4000000000000000, which is 2.
    Call("ds_map_read", {Real(m), Text("0:3FF0:4000,1:41:3FF0")}).Free();
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(m), Real(1)}), 2);
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(m), Text("A")}), 1);
    // The first eight pairs spell 1.0. The ninth, FF, must be passed over without altering the
    // number or being taken for the start of the value.
    Call("ds_map_read", {Real(m), Text("2:3FF000000000000000FF:6869")}).Free();
    EXPECT_EQ(CallText("ds_map_find_value", {Real(m), Real(1)}), "hi");
    // 68 is "h" and the lone 6 after it is dropped. The reader must still reach the colon, or the
    // value "i" would be lost.
    Call("ds_map_read", {Real(m), Text("3:686:69")}).Free();
    EXPECT_EQ(CallText("ds_map_find_value", {Real(m), Text("h")}), "i");
}

// Both field readers move the cursor up to the separator and leave it there, so stepping over it
// is up to the caller.
TEST_F(DsTextForm, ColonFieldReaders) {
    const char* text = "3FF0:rest";
    const char* cursor = text;
    EXPECT_EQ(DsMap_ReadColonHexReal(&cursor), 1.0);
    EXPECT_EQ(cursor, text + 4);
    text = "414243,x";
    cursor = text;
    char* t = DsMap_ReadColonHexText(&cursor);
    EXPECT_STREQ(t, "ABC");
    EXPECT_EQ(*cursor, ',');
    // The text that was read belongs to the caller.
    MM_FREE(t);
}

// ---------------------------------------------------------------------------
// Untrusted texts

TEST_F(DsTextForm, ShortAndMalformedListTexts) {
    // The count is limited by the bytes left, at four bytes for the smallest entry, which is a
    // bare kind. Entries inside that limit are still counted when their data is cut short, so the
    // fourth case gives 3 although only one value is complete.
    struct Case {
        std::string text;
        int32_t size;
        const char* why;
    } cases[] = {
        {I32(302), 0, "no count"},
        {I32(302) + I32(5), 0, "count without values"},
        {I32(302) + I32(-3) + I32(0) + F64(1), 0, "negative count"},
        {I32(302) + I32(0x7fffffff) + I32(0) + F64(1), 3, "count far beyond the data: 12 bytes hold at most 3"},
        {I32(302) + I32(2) + I32(0) + F64(1), 2, "second value missing"},
        {I32(302) + I32(1) + I32(1) + I32(0x7fffffff) + Bytes("ab"), 1, "string longer than the data"},
        {I32(302) + I32(1) + I32(1) + I32(-5) + Bytes("ab"), 1, "negative string length"},
        {I32(302) + I32(1) + I32(2) + I32(0x7fffffff) + I32(0x7fffffff), 1, "array counts beyond the data"},
        {I32(302) + I32(2) + "0Z" + I32(0), 0, "non-hex ends the data"},
        {I32(302) + I32(1) + I32(0) + "00F03", 1, "odd digit count and a short double"},
    };
    for (const Case& c : cases) {
        const double l = NewList();
        // An entry from before the read, so that a size of 0 shows the list was emptied. An
        // accepted tag clears the list even when no value follows it.
        Call("ds_list_add", {Real(l), Text("old")}).Free();
        Call("ds_list_read", {Real(l), Text(c.text.c_str())}).Free();
        EXPECT_EQ(CallReal("ds_list_size", {Real(l)}), c.size) << c.why;
        // Room is made for the limited count, not the one in the text. A count of 0x7fffffff with
        // 12 bytes behind it must reserve no more than 3 entries.
        EXPECT_LE(ListOf(l)->Capacity(), std::max<int32_t>(c.size, 0)) << c.why;
    }
}

// A text reads whole as a list's text form only where every field the form
// has lies inside it: every text a list writes does (every kind, nested
// arrays, an empty list, the older tag's), and none of those the reader takes
// only in part: the tag alone, a count that is negative or more than the text
// holds, an entry whose length runs past the end, a kind the reader cannot
// read back, arrays nested past what it reads, bytes left over, a character
// that is no hex digit, another structure's tag.
TEST_F(DsTextForm, AListTextReadsWholeOnlyWhereEveryFieldIsInsideIt) {
    const double every = NewList();
    {
        ScriptValue i32{}, i64{}, b{}, undef{};
        i32.SetInt32(-2);
        i64.SetInt64(-3);
        b.SetBool(true);
        undef.SetUndefined();
        ScriptValue a = MakeArray({{1, 2, 3}, {}, {4}});
        for (ScriptValue* v : {&i32, &i64, &b, &undef, &a}) {
            ListOf(every)->Add(*v);
            v->Free();
        }
        Call("ds_list_add", {Real(every), Text("2026-01-05"), Text(""), Real(7)}).Free();
    }
    const std::string written = CallText("ds_list_write", {Real(every)});
    // One complete string entry: kind 1, length 10 and the ten characters.
    const std::string day = I32(1) + I32(10) + Bytes("2026-01-05");
    std::string deep = I32(302) + I32(1);
    // Each level is an array of one row with one element, which is the next level. The number
    // added after the loop makes the text complete, so depth is the only reason to refuse it.
    for (int i = 0; i < 300; ++i) deep += I32(2) + I32(1) + I32(1);
    deep += I32(0) + F64(1);
    struct Case {
        std::string text;
        bool whole;
        const char* why;
    } cases[] = {
        {written, true, "every kind a list writes"},
        {CallText("ds_list_write", {Real(NewList())}), true, "an empty list"},
        {I32(302) + I32(2) + day + day, true, "two days"},
        {I32(301) + I32(2) + I32(0) + F64(1) + I32(13), true, "the older tag, a kind without its payload"},
        {"2e010000" + I32(1) + I32(0) + F64(1), true, "lower-case digits"},
        {I32(302), false, "the tag alone"},
        {I32(302) + I32(-1) + day + day, false, "a count of -1"},
        {I32(302) + I32(3) + day + day, false, "a count past the entries"},
        {I32(302) + I32(1) + I32(1) + I32(1000) + Bytes("2026-01-05"), false, "an entry past the end"},
        {I32(302) + I32(1) + I32(1) + I32(-5) + Bytes("ab"), false, "a negative length"},
        {I32(302) + I32(1) + I32(0) + "00F03", false, "a short double"},
        {I32(302) + I32(1) + I32(4) + F64(1) + F64(2) + F64(3), false, "a kind the reader cannot read back"},
        {I32(302) + I32(1) + I32(2) + I32(2) + I32(1) + I32(0) + F64(1), false, "an array row past the end"},
        {deep, false, "arrays nested past what the reader reads"},
        {I32(302) + I32(1) + I32(0) + F64(1) + "00", false, "a byte left over"},
        {I32(302) + I32(1) + I32(0) + F64(1) + "Z", false, "a character that is no hex digit"},
        {I32(402) + I32(0), false, "a map's tag"},
        {"", false, "nothing"},
        {"Zm9v", false, "no text form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CDS_List::IsWholeText(c.text.c_str()), c.whole);
        // The reader keeps every entry of a whole text: its count, not a clamp.
        if (!c.whole) continue;
        // For a partial text the reader may keep fewer entries than the count says, so the
        // comparison below is made for whole texts only.
        const double l = NewList();
        Call("ds_list_read", {Real(l), Text(c.text.c_str())}).Free();
        ByteStream s(0);
        s.FromHex(c.text.c_str());
        // Steps over the tag, so that the next field read is the count as the text states it.
        s.ReadInt32();
        EXPECT_EQ(CallReal("ds_list_size", {Real(l)}), s.ReadInt32());
    }
    EXPECT_FALSE(CDS_List::IsWholeText(nullptr));
    // The console lines and reports of these reads are no part of this test and are dropped
    // unread.
    TakeDebugLines();
    TakeReports();
}

TEST_F(DsTextForm, DeeplyNestedArraysStopInsteadOfOverflowing) {
    // 100000 levels of one-row, one-element arrays.
    std::string text = I32(302) + I32(1);
    // One level is 12 bytes, or 24 digits, so the whole text is about 2.4 million digits long. A
    // reader that went one call deeper for each level could use up the stack.
    const std::string level = I32(2) + I32(1) + I32(1);
    for (int i = 0; i < 100000; ++i) text += level;
    const double l = NewList();
    Call("ds_list_read", {Real(l), Text(text.c_str())}).Free();
    // The outermost array still counts as the list's one entry, even though its inner levels are
    // cut off.
    EXPECT_EQ(CallReal("ds_list_size", {Real(l)}), 1);
    // Writing it back terminates too, cut at the same depth.
    const std::string again = CallText("ds_list_write", {Real(l)});
    EXPECT_LT(again.size(), text.size());
}

TEST_F(DsTextForm, RandomTextsNeverBreakTheReaders) {
    // Random mutations of a valid text with nested values; the sanitizer
    // build checks that no read goes outside the data.
    const double src = NewList();
    ScriptValue a = MakeArray({{1, 2, 3}, {4}});
    ListOf(src)->Add(a);
    a.Free();
    Call("ds_list_add", {Real(src), Text("some text"), Real(7)}).Free();
    const std::string listText = CallText("ds_list_write", {Real(src)});
    const double msrc = NewMap();
    Call("ds_map_add", {Real(msrc), Text("key"), Text("value")}).Free();
    Call("ds_map_add", {Real(msrc), Real(3), Real(4)}).Free();
    const std::string mapText = CallText("ds_map_write", {Real(msrc)});

    const double l = NewList();
    const double m = NewMap();
    // A fixed starting value gives the same sequence on every run, so a failing round can be
    // repeated. It must not be zero, because these shifts and xors would then give zero forever.
    uint32_t x = 2463534242u;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    // The hex digits come first, followed by the separators of the colon form and a letter that is
    // no hex digit. Inserted characters are taken from the first 16 only, while replaced ones can
    // be any of the 19.
    const char hex[] = "0123456789ABCDEF:,G";
    for (int round = 0; round < 3000; ++round) {
        std::string t = (round & 1) ? listText : mapText;
        const int edits = 1 + static_cast<int>(next() % 6);
        for (int e = 0; e < edits; ++e) {
            const size_t pos = next() % t.size();
            switch (next() % 3) {
                case 0:
                    // The - 1 leaves out the array's terminator, which would end the text early
                    // once it is passed as a C string.
                    t[pos] = hex[next() % (sizeof hex - 1)];
                    break;
                case 1:
                    // Cuts the text after pos but keeps at least one character, so the remainder
                    // by t.size() above can't divide by zero in a later edit.
                    t.resize(pos + 1);
                    break;
                default:
                    // One extra digit shifts all that follows by half a byte, which scrambles the
                    // later kinds, counts and lengths at once.
                    t.insert(pos, 1, hex[next() % 16]);
                    break;
            }
        }
        // Both readers get each text, so they also meet the other structure's tag. The list and
        // the map are reused, which means reads land on whatever earlier rounds left in them.
        Call("ds_list_read", {Real(l), Text(t.c_str())}).Free();
        Call("ds_map_read", {Real(m), Text(t.c_str())}).Free();
        // A text taken as whole keeps its count when read.
        if (CDS_List::IsWholeText(t.c_str())) {
            ByteStream s(0);
            s.FromHex(t.c_str());
            s.ReadInt32();
            EXPECT_EQ(CallReal("ds_list_size", {Real(l)}), s.ReadInt32()) << t;
        }
    }
    // Damaged kinds may well print console lines, which is allowed here. Reports are not.
    TakeDebugLines();
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsTextForm, CountReaderClampsToTheData) {
    ByteStream s(0);
    s.FromHex((I32(1000) + I64(0) + I64(0)).c_str());  // 16 bytes after the count
    // The second argument is the smallest size of an entry in bytes. With 16 bytes left, the 1000
    // comes down to 16 / 4 = 4, then to 16 / 16 = 1, and to 0 when an entry needs 17.
    EXPECT_EQ(DsText_ReadCount(s, 4), 4);
    // Reading the count moves the stream past it, so it has to be rewound before the next try.
    s.SetPosition(0);
    EXPECT_EQ(DsText_ReadCount(s, 16), 1);
    s.SetPosition(0);
    EXPECT_EQ(DsText_ReadCount(s, 17), 0);
    ByteStream neg(0);
    neg.FromHex(I32(-1).c_str());
    EXPECT_EQ(DsText_ReadCount(neg, 4), 0);
    // The four bytes of the count were consumed although the negative value was turned into 0.
    EXPECT_EQ(DsText_Remaining(neg), 0);
}

// The tag picks between the current and the old mode, and the legacy flag overrides both of them.
// A tag of another structure, an empty text or a null one gives -1, which tells the caller not to
// read on.
TEST_F(DsTextForm, BeginReadChoosesTheMode) {
    struct Case {
        std::string text;
        bool legacy;
        int32_t mode;
    } cases[] = {
        {I32(602), false, kDsReadCurrent}, {I32(601), false, kDsReadOld}, {I32(602), true, kDsReadLegacy},
        {I32(601), true, kDsReadLegacy},   {I32(302), false, -1},          {"", false, -1},
    };
    for (const Case& c : cases) {
        ByteStream s(0);
        EXPECT_EQ(DsText_BeginRead(s, c.text.c_str(), kDsTagGrid, kDsTagGridOld, c.legacy), c.mode) << c.text;
    }
    ByteStream s(0);
    EXPECT_EQ(DsText_BeginRead(s, nullptr, kDsTagGrid, kDsTagGridOld, false), -1);
}

}  // namespace ds_text_form
