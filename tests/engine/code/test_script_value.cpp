// Script values: kinds, release and copy rules, shared strings, copy-on-write
// arrays, variable access and the index errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/GCHooks.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace script_value {

// Texts passed to the fatal handler, in order. SetUp empties the list, and tests that provoke
// several errors in turn clear it themselves.
std::vector<std::string> g_errors;
// Returns to its caller, so the code under test runs on past the error and the tests can check
// what it hands back afterwards.
void RecordFatal(const char* text) { g_errors.emplace_back(text); }

// A variable that releases what it holds at the end of the test.
struct Var {
    // Zeroed, so an untouched variable is the number 0, a kind that needs no release.
    ScriptValue v{};
    Var() = default;
    explicit Var(const char* text) { v.SetNewString(text); }
    // Free leaves a null payload behind, so a test may call it by hand and this second call then
    // finds nothing to drop.
    ~Var() { v.Free(); }
    // A member-wise copy would put the same pointer into two variables with one counted reference,
    // and both destructors would release it.
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

// Routes fatal errors into g_errors for the length of one test and puts the former handler back
// afterwards.
class ScriptValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        g_errors.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        // This record is global and outlives a call, so a failure left by an earlier test would
        // otherwise show up in checks that expect none.
        ArrayIndexFailure = {};
    }
    void TearDown() override { Fatal_SetHandler(m_oldFatal); }
    FatalHandler m_oldFatal = nullptr;
};

// Fills row 0 of v with the numbers given.
void FillRow(ScriptValue& v, int32_t row, std::initializer_list<double> numbers) {
    // Each number goes to the next column: row 1 with {4} writes index 32000. The element pointer
    // is used at once, because the next write may grow the row and move its elements.
    int32_t j = 0;
    for (double d : numbers) v.ArrayElementForWrite(ArrayIndex_Pack(row, j++))->SetReal(d);
}

// Gives -12345.0, a number no test here stores, when the element is missing or not a real. It
// reads through ArrayElement, so a bad index also lands in g_errors and an array without owner
// gets claimed by v.
double ReadReal(ScriptValue& v, int32_t i, int32_t j) {
    ScriptValue* e = v.ArrayElement(ArrayIndex_Pack(i, j));
    return (e && e->Kind() == kKindReal) ? e->real : -12345.0;
}

// ---------------------------------------------------------------------------
// Kinds

TEST_F(ScriptValueTest, KindNamesMaskTheUpperByte) {
    struct Case {
        uint32_t kind;
        const char* name;
    } cases[] = {
        {0, "number"},     {1, "string"},     {2, "array"},     {3, "ptr"},          {4, "vec3"},
        {5, "undefined"},  {6, "object"},     {7, "int32"},     {8, "vec4"},         {9, "vec44"},
        {10, "int64"},     {11, "accessor"},  {12, "null"},     {13, "bool"},        {14, "iterator"},
        {0xffffff, "unknown"}, {15, "unknown"}, {0x1234, "unknown"},
        {0x7F000001, "string"}, {0xFF00000D, "bool"}, {0x01ffffff, "unknown"},
    };
    // Only the low 24 bits name the kind: 0x7F000001 masks to 1, a string, while 0x01ffffff masks
    // to 0xffffff, which has no name.
    for (const Case& c : cases) {
        ScriptValue v{};
        v.kind = c.kind;  // payload null: no record is read
        EXPECT_STREQ(ScriptValue_KindName(v), c.name) << std::hex << c.kind;
    }
}

int g_functionObjectAsks = 0;
// Answers from the lowest address bit alone and does not read the object, so made-up addresses
// such as 0x1001 will do.
bool IsFunctionWhenOdd(const ZNObjectBase* object) {
    ++g_functionObjectAsks;
    return (reinterpret_cast<uintptr_t>(object) & 1) != 0;
}

TEST_F(ScriptValueTest, ObjectKindNameAsksTheObjectRuntime) {
    // The former hook is kept because the last check of this test needs it back in place.
    JSIsFunctionObjectHook old = GCHooks_SetIsFunctionObject(IsFunctionWhenOdd);
    g_functionObjectAsks = 0;
    ScriptValue v{};
    v.kind = kKindObject;
    v.bits = 0x1001;
    EXPECT_STREQ(ScriptValue_KindName(v), "method");
    v.bits = 0x1000;
    EXPECT_STREQ(ScriptValue_KindName(v), "object");
    // Two names asked for, two calls of the hook: the answer is not remembered between calls.
    EXPECT_EQ(g_functionObjectAsks, 2);
    GCHooks_SetIsFunctionObject(old);
    v.bits = 0x1001;
    EXPECT_STREQ(ScriptValue_KindName(v), "object");  // default: nothing is a function
}

TEST_F(ScriptValueTest, ReleasableRangeIsKindsOneToFour) {
    // Runs past both ends of the range, with 0 below and 5 to 16 above, and repeats each kind with
    // a filled upper byte that must make no difference.
    for (uint32_t k = 0; k <= 16; ++k) {
        const bool expected = k >= 1 && k <= 4;
        EXPECT_EQ(ScriptValue_IsReleasable(k), expected) << k;
        EXPECT_EQ(ScriptValue_IsReleasable(k | 0xA5000000u), expected) << k;
    }
    EXPECT_FALSE(ScriptValue_IsReleasable(kKindUnset));
    EXPECT_FALSE(ScriptValue_IsReleasable(0xffffffffu));
}

TEST_F(ScriptValueTest, InitUnsetAndPlainStores) {
    ScriptValue v;
    // Garbage in all the bytes, so the checks below prove that InitUnset writes kind, flags and
    // payload itself.
    std::memset(static_cast<void*>(&v), 0x5A, sizeof v);
    v.InitUnset();
    EXPECT_EQ(v.kind, static_cast<uint32_t>(kKindUnset));
    EXPECT_EQ(v.flags, 0u);
    EXPECT_EQ(v.bits, 0u);

    v.SetInt32(-5);
    EXPECT_EQ(v.Kind(), static_cast<uint32_t>(kKindInt32));
    EXPECT_EQ(v.i64, -5);  // kept sign-extended in the whole payload
    // A bool keeps its truth as a double in real, not as an integer.
    v.SetBool(true);
    EXPECT_EQ(v.Kind(), static_cast<uint32_t>(kKindBool));
    EXPECT_EQ(v.real, 1.0);
    v.SetNewString("x");
    v.SetUndefined();  // releases the string (the sanitizer build sees a leak otherwise)
    EXPECT_EQ(v.Kind(), static_cast<uint32_t>(kKindUndefined));
    EXPECT_EQ(v.bits, 0u);
}

// ---------------------------------------------------------------------------
// Strings

TEST_F(ScriptValueTest, StringDuplicates) {
    struct Case {
        const char* text;
        int32_t length;
    } cases[] = {{nullptr, 0}, {"", 0}, {"hello", 5}, {"a\xc3\xa9z", 4}};
    for (const Case& c : cases) {
        // Starts at -1, so the null case also proves that the length is written: it must come back
        // as 0. Lengths are bytes, which makes the three characters of the last case 4.
        int32_t length = -1;
        char* copy = String_DuplicateWithLength(c.text, &length);
        EXPECT_EQ(length, c.length);
        if (!c.text) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        ASSERT_NE(copy, nullptr);
        // The duplicate is a block of its own, and the caller has to give it back with MM_FREE.
        EXPECT_NE(copy, c.text);
        EXPECT_STREQ(copy, c.text);
        MM_FREE(copy);
        char* plain = String_Duplicate(c.text);
        EXPECT_STREQ(plain, c.text);
        MM_FREE(plain);
    }
    EXPECT_EQ(String_Duplicate(nullptr), nullptr);
    EXPECT_STREQ(String_Empty(), "");
    // The same pointer on both calls: the empty text is shared, and the test does not free it.
    EXPECT_EQ(String_Empty(), String_Empty());
}

TEST_F(ScriptValueTest, StringsAreSharedByReference) {
    const char source[] = "hello";
    Var a, b;
    a.v.SetString(source);
    ASSERT_EQ(a.v.Kind(), static_cast<uint32_t>(kKindString));
    EXPECT_NE(a.v.GetStringText(), source);  // always a copy
    EXPECT_STREQ(a.v.GetStringText(), "hello");
    EXPECT_EQ(a.v.str->length, 5);
    EXPECT_EQ(a.v.str->refCount, 1);

    // Sharing copies the pointer and raises the count from 1 to 2; no text is duplicated.
    b.v.Assign(a.v);
    EXPECT_EQ(b.v.str, a.v.str);
    EXPECT_EQ(a.v.str->refCount, 2);

    b.v.Free();
    EXPECT_EQ(b.v.Kind(), static_cast<uint32_t>(kKindString));  // Free leaves the kind
    EXPECT_EQ(b.v.str, nullptr);
    EXPECT_EQ(a.v.str->refCount, 1);

    // Left uninitialised on purpose. CopyFrom is for raw storage and must not release what the
    // target seems to hold, whereas Assign first has an old value to let go.
    ScriptValue raw;
    raw.CopyFrom(a.v);
    EXPECT_EQ(a.v.str->refCount, 2);
    // raw is a bare ScriptValue without a releasing destructor, so its reference has to be dropped
    // by hand.
    raw.Free();
    EXPECT_EQ(a.v.str->refCount, 1);
}

TEST_F(ScriptValueTest, SetStringCopiesBeforeReleasing) {
    Var a("hello");
    // The argument points at the second character of the text that a holds alone. Releasing first
    // would free those bytes before they are copied.
    a.v.SetString(a.v.GetStringText() + 1);  // text of the very string being released
    EXPECT_STREQ(a.v.GetStringText(), "ello");
    EXPECT_EQ(a.v.str->refCount, 1);
}

TEST_F(ScriptValueTest, NullTextAndNonStrings) {
    Var a;
    // A null text still makes a string with a record of its own, unlike a string value whose
    // record pointer is null.
    a.v.SetString(nullptr);
    EXPECT_EQ(a.v.Kind(), static_cast<uint32_t>(kKindString));
    ASSERT_NE(a.v.str, nullptr);
    EXPECT_EQ(a.v.str->text, nullptr);
    EXPECT_EQ(a.v.str->length, 0);
    EXPECT_EQ(a.v.GetStringText(), nullptr);

    // Nothing in these five holds a reference, so bare values without a release are enough.
    ScriptValue others[5] = {};
    others[0].SetReal(3);
    others[1].SetUndefined();
    others[2].InitUnset();
    // GetStringText has to check the record pointer as well as the kind, or it would read through
    // null here.
    others[3].kind = kKindString;  // a string value without a record
    others[4].kind = kKindObject;
    for (const ScriptValue& v : others) EXPECT_EQ(v.GetStringText(), nullptr) << v.kind;

    Var arr;
    // An array does not pass for its first element, even if that element is a string.
    arr.v.ArrayElementForWrite(0)->SetNewString("in an array");
    EXPECT_EQ(arr.v.GetStringText(), nullptr);
}

TEST_F(ScriptValueTest, SetStringRecordTakesTheTextOver) {
    // Merely carries a text into the value. Afterwards the text belongs to the value's new record,
    // so the test must not free it here.
    SharedString prepared;
    prepared.InitWithLength(3);
    ASSERT_NE(prepared.text, nullptr);
    // Room for the terminator comes on top of the length asked for: length 3 has its NUL at index
    // 3.
    EXPECT_EQ(prepared.text[3], '\0');
    std::memcpy(prepared.text, "xyz", 3);
    prepared.refCount = 7;  // the new record is held by one value, whatever this says

    // Starts with a string, so the call also has an old record to release.
    Var v("old");
    v.v.SetStringRecord(&prepared);
    EXPECT_EQ(v.v.GetStringText(), prepared.text);
    EXPECT_STREQ(v.v.GetStringText(), "xyz");
    EXPECT_EQ(v.v.str->length, 3);
    EXPECT_EQ(v.v.str->refCount, 1);
    // The value must hold a record of its own; keeping the address of this local would leave it
    // pointing into a dead stack frame.
    EXPECT_NE(v.v.str, &prepared);

    SharedString negative;
    // A negative length counts as 0 and still yields a terminated text, not a null one.
    negative.InitWithLength(-4);
    EXPECT_EQ(negative.length, 0);
    ASSERT_NE(negative.text, nullptr);
    EXPECT_EQ(negative.text[0], '\0');
    // No value took this text over, so the test frees it.
    MM_FREE(negative.text);
}

TEST_F(ScriptValueTest, SharedStringRecordLifetime) {
    SharedString* s = SharedString::Create();
    ASSERT_NE(s, nullptr);
    s->Init("abc");
    EXPECT_EQ(s->refCount, 1);
    EXPECT_EQ(s->length, 3);
    // Plays a second holder: the first Release goes from 2 to 1 and keeps everything, the second
    // reaches 0, after which s must not be touched.
    ++s->refCount;
    s->Release();
    EXPECT_EQ(s->refCount, 1);
    EXPECT_STREQ(s->text, "abc");
    s->Release();  // frees text and record; the sanitizer build checks it
}

// A record with its text in its own block: the text right after the record,
// terminated, held once; copies share it and the last release frees the one
// block (the sanitizer build checks it).
TEST_F(ScriptValueTest, RecordsWithTheirTextInOneBlock) {
    for (const int32_t n : {-3, 0, 1, 15, 16, 17, 495, 496, 497, 20000}) {
        SharedString* s = SharedString::CreateWithText(n);
        ASSERT_NE(s, nullptr) << n;
        const int32_t length = n < 0 ? 0 : n;
        EXPECT_TRUE(s->TextInline()) << n;
        // The text starts at the first byte past the record, so it is no block of its own and must
        // not be freed separately.
        EXPECT_EQ(s->text, reinterpret_cast<char*>(s + 1)) << n;
        EXPECT_EQ(s->length, length) << n;
        EXPECT_EQ(s->refCount, 1) << n;
        EXPECT_EQ(s->text[length], '\0') << n;
        // Fills exactly the length and leaves the terminator alone; the string comparison below
        // depends on that NUL.
        std::memset(s->text, 'k', static_cast<size_t>(length));  // all of it is writable
        Var holder;
        // AdoptString takes over the reference the record was created with and adds none. That is
        // why one Assign later the count is 2 and not 3.
        holder.v.AdoptString(s);
        Var copy;
        copy.v.Assign(holder.v);
        EXPECT_EQ(s->refCount, 2) << n;
        EXPECT_EQ(std::string(copy.v.GetStringText()), std::string(static_cast<size_t>(length), 'k')) << n;
    }
    // Four bytes are taken out of six, so the copy has to add its own terminator.
    SharedString* copied = SharedString::CreateCopy("abcdef", 4);
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied->text, "abcd");
    copied->Release();

    // A record made the other way keeps its separate text.
    SharedString* apart = SharedString::Create();
    ASSERT_NE(apart, nullptr);
    apart->Init("apart");
    EXPECT_FALSE(apart->TextInline());
    apart->Release();
}

// The plain ASCII start of a record's text: uncounted in a new record, by
// every way of making one (a reused block included), then counted once and
// kept: up to the first byte of a multi-byte character, a stray byte or a
// NUL inside the record's length; none for a null text.
TEST_F(ScriptValueTest, PlainStartsAreCountedOnceAndKept) {
    // A long plain run; where it stands on both sides of a two-byte character, the first 300 bytes
    // count and the second run does not.
    const std::string run(300, 'a');
    // Control characters and 0x7F count as plain. The literal with 0x80 is split because the b
    // would otherwise be read as another hexadecimal digit of the escape.
    const struct {
        std::string bytes;
        int32_t expected;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"ab\xC3\xA9", 2},
        {"\xE2\x82\xAC", 0},
        {run + "\xC3\xA9" + run, 300},
        {run, 300},
        {std::string("ab\0cd", 5), 2},
        {"a\x80" "b", 1},
        {"\x7F\x01", 2},
    };
    for (const auto& c : cases) {
        // Taken from the std::string, not by searching for a NUL, so the text with a NUL inside
        // keeps its 5 bytes.
        const auto n = static_cast<int32_t>(c.bytes.size());
        for (int round = 0; round < 2; ++round) {  // the second may reuse the first one's block
            SharedString* inline_ = SharedString::CreateCopy(c.bytes.data(), n);
            ASSERT_NE(inline_, nullptr);
            // Checked before the count is made: a block reused from the first round could still
            // carry that round's count if creation did not reset it.
            EXPECT_EQ(inline_->plainCount, 0u) << c.bytes.size() << " bytes";
            EXPECT_EQ(SharedString_CountPlain(inline_), c.expected) << c.bytes.size() << " bytes";
            EXPECT_EQ(inline_->plainCount, static_cast<uint32_t>(c.expected)) << c.bytes.size() << " bytes";
            // The second call must agree with the first, now that plainCount has been filled in.
            EXPECT_EQ(SharedString_CountPlain(inline_), c.expected);
            inline_->Release();
        }
        // Init and SetNewString take a C string and would end at the NUL, giving a record of 2
        // bytes, so this case fits only CreateCopy.
        if (c.bytes.find('\0') != std::string::npos) continue;
        SharedString* apart = SharedString::Create();
        ASSERT_NE(apart, nullptr);
        apart->Init(c.bytes.c_str());
        EXPECT_EQ(apart->plainCount, 0u);
        EXPECT_EQ(SharedString_CountPlain(apart), c.expected) << c.bytes;
        apart->Release();
        Var value(c.bytes.c_str());
        EXPECT_EQ(value.v.str->plainCount, 0u);
        EXPECT_EQ(SharedString_CountPlain(value.v.str), c.expected) << c.bytes;
    }
    // Create without Init leaves the text null, and counting must cope with that.
    SharedString* empty = SharedString::Create();  // no text at all
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SharedString_CountPlain(empty), 0);
    empty->InitWithLength(4);  // made again: uncounted
    EXPECT_EQ(empty->plainCount, 0u);
    empty->Release();
}

// The one-character records: the empty text and the 127 plain characters,
// each with its text, length and plain count made; values hold, copy and
// release them like any record, and no number of releases frees them (the
// sanitizer build would see it). Other records are not taken for them.
TEST_F(ScriptValueTest, OneCharacterRecordsArePermanent) {
    // Entry 0 holds the empty text, with length and plain count 0; entries 1 to 127 hold one
    // character each, with both at 1.
    for (unsigned c = 0; c < 128; ++c) {
        SharedString* s = SharedString_Ascii(static_cast<unsigned char>(c));
        ASSERT_TRUE(SharedString_IsPermanent(s)) << c;
        EXPECT_EQ(s->length, c == 0 ? 0 : 1) << c;
        EXPECT_EQ(std::string(s->text), c == 0 ? std::string() : std::string(1, static_cast<char>(c))) << c;
        EXPECT_EQ(s->plainCount, c == 0 ? 0u : 1u) << c;
    }
    SharedString* a = SharedString_Ascii('a');
    // Counted like an ordinary record, a round would add two references, by Assign and CopyFrom,
    // and drop four: copy, other, held and the bare Release. That is 2000 too many over the loop.
    for (int i = 0; i < 1000; ++i) {
        Var held;
        held.v.AdoptString(SharedString_Ascii('a'));
        Var copy;
        copy.v.Assign(held.v);
        Var other;
        other.v.CopyFrom(copy.v);
        copy.v.SetReal(1);
        a->Release();  // more releases than holders
    }
    EXPECT_STREQ(a->text, "a");
    // After all those surplus releases the count must still stand at the permanent level or above.
    EXPECT_GE(a->refCount, kPermanentStringHolders);

    // The same text in a record of its own: being permanent depends on which record it is, not on
    // what it says.
    Var ordinary("a");
    EXPECT_FALSE(SharedString_IsPermanent(ordinary.v.str));
    EXPECT_FALSE(SharedString_IsPermanent(nullptr));
    // The address just past the 128 entries, so the range check has to exclude its upper end.
    EXPECT_FALSE(SharedString_IsPermanent(reinterpret_cast<const SharedString*>(g_AsciiStrings + 128)));
}

// ---------------------------------------------------------------------------
// Assignment

TEST_F(ScriptValueTest, SelfAssignmentChangesNothing) {
    Var s("self");
    SharedString* record = s.v.str;
    // Releasing the old value before taking the new reference would drop the count from 1 to 0 and
    // free the record being assigned.
    s.v.Assign(s.v);
    EXPECT_EQ(s.v.str, record);
    EXPECT_EQ(record->refCount, 1);

    Var a;  // an array held by this value alone
    FillRow(a.v, 0, {1, 2});
    ScriptArray* arr = a.v.arr;
    a.v.Assign(a.v);
    // The same trap by way of a whole-value store, with an array in place of a string.
    a.v.SetVariable(a.v, NoArrayIndex);
    EXPECT_EQ(a.v.arr, arr);
    EXPECT_EQ(arr->refCount, 1);
    EXPECT_EQ(ReadReal(a.v, 0, 1), 2.0);
}

TEST_F(ScriptValueTest, AssigningAnElementOfTheHeldArrayKeepsItAlive) {
    // Each way of storing an element into the variable that holds its array.
    enum Way { kAssign, kSetVariable, kGetVariable };
    for (Way way : {kAssign, kSetVariable, kGetVariable}) {
        SCOPED_TRACE(way);
        // A new variable for each way, since the store destroys the array it starts from.
        Var a;
        a.v.ArrayElementForWrite(0)->SetNewString("only the element holds me");
        ScriptValue* element = a.v.ArrayElement(0);
        // The array is held by a alone and the string by the element alone, so letting go of the
        // array first would destroy the string too. The store must secure the value before it
        // releases.
        ASSERT_EQ(element->str->refCount, 1);
        switch (way) {
            case kAssign: a.v.Assign(*element); break;
            case kSetVariable: a.v.SetVariable(*element, NoArrayIndex); break;
            // Here a is target and source at once: its element 0 replaces the whole of it.
            case kGetVariable: EXPECT_TRUE(a.v.GetVariable(a.v, 0)); break;
        }
        ASSERT_EQ(a.v.Kind(), static_cast<uint32_t>(kKindString));
        EXPECT_STREQ(a.v.GetStringText(), "only the element holds me");
        // The variable's reference makes 2, and the element that dies with the array takes one
        // away again.
        EXPECT_EQ(a.v.str->refCount, 1);
    }
}

TEST_F(ScriptValueTest, AssigningANestedArrayOutOfItsContainerLeavesNoStaleOwner) {
    Var a;
    // Points into the row storage of a's array. FillRow then turns that element into an array
    // itself, owned by the element's address.
    ScriptValue* inner = a.v.ArrayElementForWrite(ArrayIndex_Pack(0, 1));
    FillRow(*inner, 0, {4, 5});
    ScriptArray* nested = inner->arr;
    EXPECT_EQ(nested->owner, inner);

    // From here on inner points at freed memory. The checks go through nested, which a's new
    // reference keeps alive.
    a.v.Assign(*inner);  // the container dies; the element with it
    ASSERT_EQ(a.v.arr, nested);
    EXPECT_EQ(nested->refCount, 1);
    EXPECT_EQ(nested->owner, nullptr);  // not the freed element; the next access claims it
    // This read goes through ArrayElement, which is what makes a.v the owner checked next.
    EXPECT_EQ(ReadReal(a.v, 0, 1), 5.0);
    EXPECT_EQ(nested->owner, &a.v);
}

TEST_F(ScriptValueTest, SharedReferenceCountsStayExact) {
    // Once the collector's worker runs, counts change atomically; the results match.
    const bool old = g_ValueRefCountsShared;
    // Switches the counting for this one thread, so the test shows that the sums agree, not how
    // threads interact. The old setting goes back at the end.
    g_ValueRefCountsShared = true;
    Var a, b, c;
    a.v.SetString("shared");
    b.v.Assign(a.v);
    c.v.CopyFrom(b.v);
    EXPECT_EQ(a.v.str->refCount, 3);
    c.v.Free();
    // Storing a number drops b's reference to the string, just as Free did for c.
    b.v.SetReal(1);
    EXPECT_EQ(a.v.str->refCount, 1);
    // a holds a string here, so the write releases it and makes a an array; the returned element
    // is not needed.
    a.v.ArrayElementForWrite(ArrayIndex_Pack(0, 0));
    b.v.Assign(a.v);
    EXPECT_EQ(a.v.arr->refCount, 2);
    b.v.Free();
    EXPECT_EQ(a.v.arr->refCount, 1);
    g_ValueRefCountsShared = old;
}

TEST_F(ScriptValueTest, CopiesOfKindsWithoutReferencesKeepTheWholePayload) {
    ScriptValue accessor{};
    accessor.kind = kKindAccessor;
    accessor.bits = 0x1122334455667788ull;  // the object runtime keeps a routine here
    accessor.flags = 0x30;
    Var d;
    d.v.SetReal(7);
    // The number 7 gives way to all 64 payload bits, the flags and the kind word, although nothing
    // is counted for this kind.
    d.v.Assign(accessor);
    EXPECT_EQ(d.v.kind, static_cast<uint32_t>(kKindAccessor));
    EXPECT_EQ(d.v.bits, accessor.bits);
    EXPECT_EQ(d.v.flags, 0x30u);

    ScriptValue undefinedValue{};
    undefinedValue.SetUndefined();
    undefinedValue.kind |= 0x2A000000u;  // the upper byte travels with the kind word
    ScriptValue raw;
    // Filled with garbage so that a copy which skipped the payload of an undefined value would be
    // caught.
    std::memset(static_cast<void*>(&raw), 0xEE, sizeof raw);
    raw.CopyFrom(undefinedValue);
    EXPECT_EQ(raw.bits, 0u);
    // Kind 5 with 0x2A in the upper byte, unchanged by the copy.
    EXPECT_EQ(raw.kind, 0x2A000005u);
}

// ---------------------------------------------------------------------------
// Native objects owned by ptr values

struct CountedNative final : NativeObject {
    explicit CountedNative(int* deletions) : m_deletions(deletions) {}
    // Counts through a pointer, because the object itself is gone when the test looks. The integer
    // therefore has to outlive the object.
    ~CountedNative() override { ++*m_deletions; }
    int* m_deletions;
};

TEST_F(ScriptValueTest, OwningPtrValueDeletesItsObjectOnce) {
    // Declared before the variables, so it is still there when their destructors run.
    int deletions = 0;
    Var owner;
    owner.v.SetOwnedNative(new CountedNative(&deletions));
    // Deleting the old object before storing the new one would leave the value with a dangling
    // pointer, as both are the same object.
    owner.v.SetOwnedNative(owner.v.native);  // storing the same object again keeps it
    EXPECT_EQ(deletions, 0);

    Var copy;
    copy.v.Assign(owner.v);
    EXPECT_EQ(copy.v.ptr, owner.v.ptr);
    EXPECT_EQ(copy.v.flags & kValueFlagOwnsNative, 0u);  // a copy does not own it
    // Without the owning flag, Free on the copy must leave the object alone: owner still points at
    // it.
    copy.v.Free();
    EXPECT_EQ(deletions, 0);

    owner.v.Free();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(owner.v.ptr, nullptr);
    // The pointer is null after the first Free, which keeps the second from deleting again.
    owner.v.Free();
    EXPECT_EQ(deletions, 1);

    int plainDeletions = 0;
    // Lives on the stack, so a delete through the plain pointer value would be invalid. SetPtr
    // must not set the owning flag.
    CountedNative notOwned(&plainDeletions);
    Var plain;
    plain.v.SetPtr(&notOwned);
    plain.v.Free();
    EXPECT_EQ(plainDeletions, 0);
}

TEST_F(ScriptValueTest, DestroyedArrayDeletesOwnedNativeObjects) {
    int deletions = 0;
    {
        // The inner block ends b's life before the last check: its destructor drops the final
        // reference, which destroys the array and its elements.
        Var a;
        a.v.ArrayElementForWrite(ArrayIndex_Pack(1, 2))->SetOwnedNative(new CountedNative(&deletions));
        Var b;
        // Shares the array itself, so there is still just one element that owns the object.
        b.v.Assign(a.v);
        a.v.Free();
        EXPECT_EQ(deletions, 0);  // b still holds the array
    }
    EXPECT_EQ(deletions, 1);
}

// ---------------------------------------------------------------------------
// Object values and the collector hooks

struct BarrierCall {
    // The object on whose behalf the store happens; in this test it is what the current-owner hook
    // returned.
    ZNObjectBase* container;
    ZNObjectBase* stored;
};
std::vector<BarrierCall> g_barrierCalls;
void RecordBarrier(ZNObjectBase* container, ZNObjectBase* stored) { g_barrierCalls.push_back({container, stored}); }
// An address made up for comparison only; nothing reads through it.
ZNObjectBase* FakeOwner() { return reinterpret_cast<ZNObjectBase*>(uintptr_t{0x4000}); }

TEST_F(ScriptValueTest, ObjectStoresPassTheWriteBarrier) {
    // Both hooks are global, so the former ones are kept and put back before the test ends.
    GCWriteBarrierHook oldBarrier = GCHooks_SetWriteBarrier(RecordBarrier);
    GCCurrentOwnerHook oldOwner = GCHooks_SetCurrentOwner(FakeOwner);
    g_barrierCalls.clear();
    auto* object = reinterpret_cast<ZNObjectBase*>(uintptr_t{0x8000});  // never read through

    ScriptValue o{};
    o.SetObject(object);
    ScriptValue raw;
    raw.CopyFrom(o);
    // Object and accessor kinds lie outside the releasable range, so the destructors of d and e do
    // not touch the made-up address.
    Var d;
    d.v.Assign(o);
    ScriptValue nullObject{};
    nullObject.kind = kKindObject;
    d.v.Assign(nullObject);  // a null object is not reported
    ScriptValue accessor{};
    accessor.kind = kKindAccessor;  // its payload is a function object the collector traces
    accessor.obj = object;
    Var e;
    e.v.Assign(accessor);

    // SetObject, CopyFrom, Assign and the accessor's Assign report once each. The null object
    // would have been a fifth call.
    ASSERT_EQ(g_barrierCalls.size(), 4u);
    for (const BarrierCall& c : g_barrierCalls) {
        EXPECT_EQ(c.container, FakeOwner());
        EXPECT_EQ(c.stored, object);
    }
    EXPECT_EQ(raw.obj, object);
    GCHooks_SetWriteBarrier(oldBarrier);
    GCHooks_SetCurrentOwner(oldOwner);
    // With the former hook back in place there is no current owner.
    EXPECT_EQ(GC_CurrentOwner(), nullptr);
}

// ---------------------------------------------------------------------------
// Arrays

TEST_F(ScriptValueTest, IndexPacking) {
    struct Case {
        // An index is i * 32000 + j, so 64005 is 2,5. Splitting truncates towards zero and both
        // parts take the sign: -32001 gives -1,-1. NoArrayIndex splits like any other number, as
        // -67108 * 32000 - 27648 is -2147483648.
        int32_t index, i, j;
    } cases[] = {
        {0, 0, 0},           {31999, 0, 31999},   {32000, 1, 0},   {64005, 2, 5},
        {-1, 0, -1},         {-32000, -1, 0},     {-32001, -1, -1}, {NoArrayIndex, -67108, -27648},
    };
    for (const Case& c : cases) {
        // Starting values that no case expects, so both results must really be written.
        int32_t i = 99, j = 99;
        ArrayIndex_Split(c.index, i, j);
        EXPECT_EQ(i, c.i) << c.index;
        EXPECT_EQ(j, c.j) << c.index;
    }
    EXPECT_EQ(ArrayIndex_Pack(2, 5), 64005);
    // Packing does not check the second index; 32000 simply carries into the next row.
    EXPECT_EQ(ArrayIndex_Pack(0, 32000), ArrayIndex_Pack(1, 0));
}

TEST_F(ScriptValueTest, WritingTwoFiveOfUndefinedMakesThreeRows) {
    // Whatever the variable held before, the write replaces it with a new array.
    for (bool startAsString : {false, true}) {
        Var v;
        if (startAsString) v.v.SetNewString("released by the write");
        else v.v.SetUndefined();
        v.v.ArrayElementForWrite(ArrayIndex_Pack(2, 5))->SetReal(1);
        ASSERT_EQ(v.v.Kind(), static_cast<uint32_t>(kKindArray));
        ScriptArray* a = v.v.arr;
        EXPECT_EQ(a->owner, &v.v);
        EXPECT_EQ(a->refCount, 1);
        ASSERT_EQ(a->rowCount, 3);
        for (int r = 0; r < 2; ++r) {
            // Rows below the one written come into being empty, without storage of their own.
            EXPECT_EQ(a->rows[r].length, 0);
            EXPECT_EQ(a->rows[r].values, nullptr);
        }
        ASSERT_EQ(a->rows[2].length, 6);
        // Row 2 needs 6 elements to reach index 5, and the five before it must be plain zero
        // numbers, not leftovers of the block.
        for (int k = 0; k < 5; ++k) {
            const ScriptValue& e = a->rows[2].values[k];
            EXPECT_EQ(e.kind, 0u);
            EXPECT_EQ(e.flags, 0u);
            EXPECT_EQ(e.bits, 0u);
        }
        EXPECT_EQ(a->rows[2].values[5].real, 1.0);
        EXPECT_TRUE(g_errors.empty());
    }
}

TEST_F(ScriptValueTest, SecondIndexBeyondTheRowIsTheNextRow) {
    Var v;
    v.v.ArrayElementForWrite(ArrayIndex_Pack(1, 0))->SetReal(3);
    // Index 32000 splits into 1,0, so it has to reach the very element written above.
    ScriptValue* viaOverflow = v.v.ArrayElement(0 * 32000 + 32000);
    EXPECT_EQ(viaOverflow, v.v.ArrayElement(ArrayIndex_Pack(1, 0)));
    ASSERT_NE(viaOverflow, nullptr);
    EXPECT_EQ(viaOverflow->real, 3.0);
}

TEST_F(ScriptValueTest, GrowthReadsRealZeroEvenInReusedBlocks) {
    Var a, b;
    FillRow(a.v, 0, {1, 2, 3, 4, 5});
    // Leave a dirty block on the free list of the size the copy below takes,
    // so a copied row that grows in place would expose old bytes.
    void* dirty = MM_ALLOC(128, false);
    std::memset(dirty, 0xAB, 128);
    MM_FREE(dirty);
    b.v.Assign(a.v);
    // a owns the shared array, so b first gets a copy of 5 elements, which then grows to 8.
    // Elements 5 and 6 were neither copied nor written, so growing has to clear them.
    b.v.ArrayElementForWrite(ArrayIndex_Pack(0, 7))->SetReal(8);  // copy of 5, grown to 8
    ASSERT_NE(b.v.arr, a.v.arr);
    for (int k = 5; k < 7; ++k) {
        const ScriptValue& e = b.v.arr->rows[0].values[k];
        EXPECT_EQ(e.kind, 0u) << k;
        EXPECT_EQ(e.flags, 0u) << k;
        EXPECT_EQ(e.bits, 0u) << k;
    }
    EXPECT_EQ(ReadReal(b.v, 0, 4), 5.0);
}

TEST_F(ScriptValueTest, ReadIndexErrors) {
    Var a;
    // Two rows of different length, 3 and 1, so 0,1 would be valid while 1,1 is not.
    FillRow(a.v, 0, {1, 2, 3});
    FillRow(a.v, 1, {4});
    struct Case {
        int32_t index;
        const char* error;  // null: a valid element
    } cases[] = {
        {ArrayIndex_Pack(0, 2), nullptr},
        {ArrayIndex_Pack(2, 0), "first index out of bounds request 2 maximum size is 2"},
        {-32000, "first index out of bounds request -1 maximum size is 2"},
        {ArrayIndex_Pack(1, 1), "second index out of bounds request 1,1 maximum size is 2"},
        {-1, "second index out of bounds request 0,-1 maximum size is 2"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so exactly one error must come from the single read below.
        g_errors.clear();
        ScriptValue* e = a.v.ArrayElement(c.index);
        if (!c.error) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->real, 3.0);
            EXPECT_TRUE(g_errors.empty());
            continue;
        }
        // A bad index in a real array gives null, unlike the value that is no array further down.
        EXPECT_EQ(e, nullptr) << c.index;
        ASSERT_EQ(g_errors.size(), 1u) << c.index;
        EXPECT_EQ(g_errors[0], c.error);
    }

    g_errors.clear();
    Var n;
    n.v.SetReal(5);
    EXPECT_EQ(n.v.ArrayElement(0), &n.v);  // the value itself after the error
    ScriptValue nullArray{};
    // An array kind with a null pointer is treated like a value that is no array, with the same
    // text and the same result.
    nullArray.kind = kKindArray;
    EXPECT_EQ(nullArray.ArrayElement(0), &nullArray);
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_EQ(g_errors[0], "trying to index variable that is not an array");
    EXPECT_EQ(g_errors[1], "trying to index variable that is not an array");
}

TEST_F(ScriptValueTest, ReadingClaimsAnArrayWithoutOwner) {
    Var a, b;
    FillRow(a.v, 0, {1});
    b.v.Assign(a.v);
    // a created the array by writing and so owned it. Its Free clears the owner link and leaves b
    // as the only holder.
    a.v.Free();
    EXPECT_EQ(b.v.arr->owner, nullptr);
    // A plain read is enough to claim the array; no write is needed.
    EXPECT_NE(b.v.ArrayElement(0), nullptr);
    EXPECT_EQ(b.v.arr->owner, &b.v);
}

TEST_F(ScriptValueTest, ArgumentElementAccessIsQuiet) {
    Var a;
    FillRow(a.v, 0, {1, 2});
    // For a valid index both accessors return the same element, not a copy.
    EXPECT_EQ(a.v.ArrayElementArg(1), a.v.ArrayElement(1));
    EXPECT_EQ(a.v.ArrayElementArg(2), nullptr);
    EXPECT_EQ(a.v.ArrayElementArg(-1), nullptr);
    EXPECT_EQ(a.v.ArrayElementArg(ArrayIndex_Pack(1, 0)), nullptr);
    Var n;
    n.v.SetReal(1);
    // Null for a number, where ArrayElement would report an error and return the value itself.
    EXPECT_EQ(n.v.ArrayElementArg(0), nullptr);
    EXPECT_TRUE(g_errors.empty());

    // An unset argument is the one case in this test that reports an error, and the result is null
    // all the same.
    ScriptValue unset;
    unset.InitUnset();
    EXPECT_EQ(unset.ArrayElementArg(0), nullptr);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "ARRAY argument is unset");
}

TEST_F(ScriptValueTest, NegativeWriteIndexStoresNothing) {
    // These split into 0,-1 and -1,0 and -2,-1: a negative second part, a negative first part, and
    // both.
    for (int32_t index : {-1, -32000, -64001}) {
        Var v;
        v.v.SetReal(4);
        // The value becomes an array before the index is checked, so the number 4 is lost although
        // nothing gets stored.
        EXPECT_EQ(v.v.ArrayElementForWrite(index), nullptr) << index;
        ASSERT_EQ(v.v.Kind(), static_cast<uint32_t>(kKindArray));  // already made an array
        EXPECT_EQ(v.v.arr->rowCount, 0);

        Var w, source("not stored");
        w.v.SetVariable(source.v, index);
        ASSERT_EQ(w.v.Kind(), static_cast<uint32_t>(kKindArray));
        EXPECT_EQ(w.v.arr->rowCount, 0);
        // A store that fails must not leave a reference to its source behind.
        EXPECT_EQ(source.v.str->refCount, 1);
        // This failure is recorded in the global record and not raised as an error, which is why
        // g_errors is still empty at the end.
        EXPECT_EQ(ArrayIndexFailure.failed, 1);
    }
    Var v;
    EXPECT_EQ(v.v.ArrayElementForWrite(NoArrayIndex), nullptr);
    EXPECT_TRUE(g_errors.empty());
}

// ---------------------------------------------------------------------------
// Copy-on-write

TEST_F(ScriptValueTest, OwnerWritesInPlaceWhileShared) {
    Var a, b;
    FillRow(a.v, 0, {1, 2});
    // Sharing does not move ownership: a wrote first and remains the owner.
    b.v.Assign(a.v);
    ScriptArray* shared = a.v.arr;
    ASSERT_EQ(b.v.arr, shared);
    EXPECT_EQ(shared->refCount, 2);
    EXPECT_EQ(shared->owner, &a.v);

    a.v.ArrayElementForWrite(0)->SetReal(10);  // the owner: no copy, both see it
    EXPECT_EQ(a.v.arr, shared);
    EXPECT_EQ(ReadReal(b.v, 0, 0), 10.0);

    // Two holders and b is not the owner, so b moves to a copy, gives up its reference to the
    // shared array and owns the new one.
    b.v.ArrayElementForWrite(1)->SetReal(20);  // not the owner: copies first
    ASSERT_NE(b.v.arr, shared);
    EXPECT_EQ(a.v.arr, shared);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(b.v.arr->refCount, 1);
    EXPECT_EQ(b.v.arr->owner, &b.v);
    EXPECT_EQ(ReadReal(a.v, 0, 1), 2.0);
    EXPECT_EQ(ReadReal(b.v, 0, 1), 20.0);
    // The copy was made after a's write, so it holds 10 and not 1.
    EXPECT_EQ(ReadReal(b.v, 0, 0), 10.0);

    a.v.ArrayElementForWrite(0)->SetReal(11);  // the two now differ
    EXPECT_EQ(ReadReal(b.v, 0, 0), 10.0);
}

TEST_F(ScriptValueTest, SingleHolderWritesInPlaceWhoeverOwnsIt) {
    Var a, b;
    FillRow(a.v, 0, {1});
    b.v.Assign(a.v);
    a.v.SetReal(0);  // a lets go; b is the only holder
    ScriptArray* arr = b.v.arr;
    EXPECT_EQ(arr->refCount, 1);
    // The holder count alone decides here: with nobody else looking at the array, no copy is
    // needed even though b did not create it.
    b.v.ArrayElementForWrite(0)->SetReal(2);
    EXPECT_EQ(b.v.arr, arr);
}

TEST_F(ScriptValueTest, IndexedSetVariableCopiesASharedArray) {
    Var a, b, seven;
    FillRow(a.v, 0, {1, 2});
    b.v.Assign(a.v);
    seven.v.SetReal(7);
    // An indexed store follows the same rule as ArrayElementForWrite: b is not the owner, so it
    // copies first.
    b.v.SetVariable(seven.v, 0);
    ASSERT_NE(b.v.arr, a.v.arr);
    EXPECT_EQ(ReadReal(a.v, 0, 0), 1.0);
    EXPECT_EQ(ReadReal(b.v, 0, 0), 7.0);
    EXPECT_EQ(ReadReal(b.v, 0, 1), 2.0);

    // a is the sole holder again, and the row added here must not appear in b's copy.
    a.v.SetVariable(seven.v, ArrayIndex_Pack(1, 1));  // the owner writes its own
    EXPECT_EQ(ReadReal(a.v, 1, 1), 7.0);
    EXPECT_EQ(b.v.arr->rowCount, 1);
}

TEST_F(ScriptValueTest, CopyForWriteSharesNestedArraysAndStrings) {
    Var a, b;
    a.v.ArrayElementForWrite(0)->SetNewString("text");
    FillRow(*a.v.ArrayElementForWrite(1), 0, {9});
    a.v.ArrayElementForWrite(ArrayIndex_Pack(2, 0))->SetReal(1);  // row 1 stays empty
    // Taken after the last write that grows row 0, since growing may move the elements and make
    // the address stale.
    ScriptValue* nestedHolder = a.v.ArrayElement(1);
    ScriptArray* nested = nestedHolder->arr;
    b.v.Assign(a.v);
    // Row 2 is written only to force the copy; rows 0 and 1 show what copying does to elements
    // left alone.
    b.v.ArrayElementForWrite(ArrayIndex_Pack(2, 0))->SetReal(2);

    ScriptArray* copy = b.v.arr;
    ASSERT_NE(copy, a.v.arr);
    ASSERT_EQ(copy->rowCount, 3);
    EXPECT_EQ(copy->rows[1].length, 0);
    EXPECT_EQ(copy->rows[1].values, nullptr);
    // The copy is one level deep: elements are taken over by reference, so the string's count
    // becomes 2.
    EXPECT_EQ(copy->rows[0].values[0].str, a.v.ArrayElement(0)->str);
    EXPECT_EQ(copy->rows[0].values[0].str->refCount, 2);
    EXPECT_EQ(copy->rows[0].values[1].arr, nested);
    EXPECT_EQ(nested->refCount, 2);
    // The nested array still belongs to the element in a. A later write through b's copy would
    // therefore copy that array as well.
    EXPECT_EQ(nested->owner, nestedHolder);
    EXPECT_EQ(ReadReal(a.v, 2, 0), 1.0);
}

TEST_F(ScriptValueTest, GrowingARowKeepsNestedOwnersWithTheirElements) {
    Var a, other;
    // Element 0 becomes a nested array whose owner link is the address of that element.
    FillRow(*a.v.ArrayElementForWrite(0), 0, {7});
    other.v.Assign(*a.v.ArrayElement(0));  // the nested array is now shared
    ScriptArray* nested = other.v.arr;

    a.v.ArrayElementForWrite(40)->SetReal(1);  // row 0 grows from 1 to 41 elements and moves
    ScriptValue* holder = a.v.ArrayElement(0);
    // The link has to follow the element to its new address. Left at the old one, the element
    // would no longer count as owner, and its next write would copy the shared array.
    EXPECT_EQ(nested->owner, holder);

    // The holder is still the owner: it writes in place and the other holder sees it.
    holder->ArrayElementForWrite(0)->SetReal(9);
    EXPECT_EQ(holder->arr, nested);
    EXPECT_EQ(ReadReal(other.v, 0, 0), 9.0);
}

TEST_F(ScriptValueTest, SetElementSurvivesItsSourceMoving) {
    Var a;
    a.v.ArrayElementForWrite(0)->SetNewString("moved");
    // The source is a reference into the row that has to grow, so its value must be secured before
    // the elements move.
    ScriptArray_SetElement(a.v, *a.v.ArrayElement(0), 30);  // the source's row grows and moves
    // Reaching index 30 makes the row 31 long.
    ASSERT_EQ(a.v.arr->rows[0].length, 31);
    EXPECT_STREQ(a.v.ArrayElement(30)->GetStringText(), "moved");
    EXPECT_EQ(a.v.ArrayElement(30)->str, a.v.ArrayElement(0)->str);
    EXPECT_EQ(a.v.ArrayElement(0)->str->refCount, 2);
    EXPECT_EQ(ArrayIndexFailure.failed, 0);

    Var s("replaced");
    // Element 30 gives up the string it shared with element 0, whose count falls back to 1, while
    // the record of s rises to 2.
    ScriptArray_SetElement(a.v, s.v, 30);  // the old element is released
    EXPECT_EQ(a.v.ArrayElement(0)->str->refCount, 1);
    EXPECT_EQ(s.v.str->refCount, 2);

    ScriptArray_SetElement(a.v, s.v, -64000);
    EXPECT_EQ(ArrayIndexFailure.failed, 1);
    // -64000 splits into -2,0. The length -1 below means that there was no row to measure, which
    // sets it apart from an empty row.
    EXPECT_EQ(ArrayIndexFailure.first, -2);
    EXPECT_EQ(ArrayIndexFailure.second, 0);
    EXPECT_EQ(ArrayIndexFailure.rowCount, 1);
    EXPECT_EQ(ArrayIndexFailure.rowLength, -1);
    EXPECT_EQ(s.v.str->refCount, 2);
}

TEST_F(ScriptValueTest, FreeDropsOneReferenceAndTheOwnerLink) {
    Var a, b;
    FillRow(a.v, 0, {1});
    b.v.Assign(a.v);
    // Kept aside because Free sets the pointer in a to null.
    ScriptArray* arr = a.v.arr;
    a.v.Free();
    EXPECT_EQ(a.v.Kind(), static_cast<uint32_t>(kKindArray));
    EXPECT_EQ(a.v.arr, nullptr);
    EXPECT_EQ(arr->refCount, 1);
    EXPECT_EQ(arr->owner, nullptr);
    a.v.Free();  // a second release must not take b's reference
    EXPECT_EQ(arr->refCount, 1);
    EXPECT_EQ(ReadReal(b.v, 0, 0), 1.0);
}

TEST_F(ScriptValueTest, DeeplyNestedArraysAreFreedWithoutRecursion) {
    Var chain;
    for (int k = 0; k < 200000; ++k) {
        Var outer;
        // Wraps the chain so far in element 0 of a new array; the first round wraps the number 0.
        outer.v.SetVariable(chain.v, 0);
        // chain lets go of the previous level, which lives on in outer's element. When outer dies
        // at the end of the round, chain is the sole holder of the new level.
        chain.v.Assign(outer.v);
    }
    int depth = 0;
    // Follows element 0 from level to level until it meets the number in the middle.
    for (ScriptValue* p = &chain.v; p->Kind() == kKindArray; p = p->ArrayElement(0)) ++depth;
    EXPECT_EQ(depth, 200000);
    chain.v.Free();  // one level per stack frame would overflow here
    EXPECT_EQ(chain.v.arr, nullptr);
}

// ---------------------------------------------------------------------------
// Variables

TEST_F(ScriptValueTest, GetVariableOfElements) {
    Var slot;
    FillRow(slot.v, 0, {1, 2, 3});
    slot.v.ArrayElementForWrite(ArrayIndex_Pack(1, 0))->SetNewString("row one");

    Var dst("released on failure");
    // Row 0 has just 3 elements. On failure the target does not keep its old string: it becomes
    // the number 0.
    EXPECT_FALSE(dst.v.GetVariable(slot.v, ArrayIndex_Pack(0, 5)));
    EXPECT_EQ(dst.v.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(dst.v.real, 0.0);
    EXPECT_EQ(ArrayIndexFailure.failed, 1);
    EXPECT_EQ(ArrayIndexFailure.first, 0);
    EXPECT_EQ(ArrayIndexFailure.second, 5);
    EXPECT_EQ(ArrayIndexFailure.rowCount, 2);
    // Row 0 exists, so its real length is recorded; the missing row 4 below gives -1.
    EXPECT_EQ(ArrayIndexFailure.rowLength, 3);

    EXPECT_FALSE(dst.v.GetVariable(slot.v, ArrayIndex_Pack(4, 0)));
    EXPECT_EQ(ArrayIndexFailure.first, 4);
    EXPECT_EQ(ArrayIndexFailure.rowLength, -1);

    EXPECT_TRUE(dst.v.GetVariable(slot.v, ArrayIndex_Pack(1, 0)));
    // A successful read clears the failure left by the two before it.
    EXPECT_EQ(ArrayIndexFailure.failed, 0);
    EXPECT_STREQ(dst.v.GetStringText(), "row one");
    EXPECT_EQ(dst.v.str->refCount, 2);
    // Out-of-range reads here went into ArrayIndexFailure and raised no error, unlike those
    // through ArrayElement.
    EXPECT_TRUE(g_errors.empty());

    ScriptValue nullArray{};
    nullArray.kind = kKindArray;
    EXPECT_FALSE(dst.v.GetVariable(nullArray, 0));
    // An array kind without an array is recorded as having no rows.
    EXPECT_EQ(ArrayIndexFailure.rowCount, 0);
    EXPECT_EQ(ArrayIndexFailure.rowLength, -1);
}

TEST_F(ScriptValueTest, GetVariableOfWholeValues) {
    Var slot, dst;
    FillRow(slot.v, 0, {1});
    // The array takes a detour through keeper: slot's Free clears the owner link, slot takes the
    // array back, and keeper lets go. That leaves slot as sole holder of an array without owner.
    Var keeper;
    keeper.v.Assign(slot.v);
    slot.v.Free();
    slot.v.Assign(keeper.v);
    keeper.v.SetReal(0);
    ASSERT_EQ(slot.v.arr->owner, nullptr);  // nobody claimed it yet

    EXPECT_TRUE(dst.v.GetVariable(slot.v, NoArrayIndex));
    EXPECT_EQ(dst.v.arr, slot.v.arr);
    EXPECT_EQ(slot.v.arr->refCount, 2);
    // The variable being read claims the array, not the one receiving it, so a later write through
    // dst makes a copy.
    EXPECT_EQ(slot.v.arr->owner, &slot.v);

    Var number;
    number.v.SetReal(6);
    // Indexing a number reports an error but still counts as a successful read.
    EXPECT_TRUE(dst.v.GetVariable(number.v, 3));
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "trying to index a variable which is not an array");
    EXPECT_EQ(dst.v.real, 6.0);  // the whole value is copied after the error
    // dst gave up its share of the array when the number replaced it.
    EXPECT_EQ(slot.v.arr->refCount, 1);
}

TEST_F(ScriptValueTest, SetVariableReplacesWholeValues) {
    Var slot, source;
    FillRow(slot.v, 0, {1});
    ScriptArray* previous = slot.v.arr;
    // Holds the old array a second time, so that it can still be inspected after slot lets it go.
    Var keeper;
    keeper.v.Assign(slot.v);

    // An array nobody owns: the source claims it.
    FillRow(source.v, 0, {2});
    Var holder;
    holder.v.Assign(source.v);
    source.v.Free();
    source.v.Assign(holder.v);
    holder.v.SetReal(0);
    ASSERT_EQ(source.v.arr->owner, nullptr);

    // slot only shares the new array; the claim goes to the source, so source can go on writing in
    // place.
    slot.v.SetVariable(source.v, NoArrayIndex);
    EXPECT_EQ(slot.v.arr, source.v.arr);
    EXPECT_EQ(source.v.arr->owner, &source.v);
    EXPECT_EQ(source.v.arr->refCount, 2);
    EXPECT_EQ(previous->refCount, 1);  // the old array is simply released
    // slot was the owner, so the link had to be cleared when slot let go, or it would name a
    // variable that now holds another array.
    EXPECT_EQ(previous->owner, nullptr);
}

// ---------------------------------------------------------------------------
// Runtime errors

TEST_F(ScriptValueTest, RuntimeErrorIsCutAt1023Characters) {
    const std::string longText(2000, 'x');
    // The long text comes in as an argument, so the limit applies to the formatted message and not
    // to the format.
    Error_Runtime("%s", longText.c_str());
    Error_Runtime("value %d of %s", 3, "four");
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_EQ(g_errors[0], longText.substr(0, 1023));
    // The message after a cut one is complete and carries nothing over from it.
    EXPECT_EQ(g_errors[1], "value 3 of four");
}

}  // namespace script_value
