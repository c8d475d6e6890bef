// JSON and the data structures: json_decode's wrapping, marks and null rules,
// json_encode's text form (reals as "%lf" in the "C" locale whatever the
// thread's locale), structures that hold themselves, deep nesting, hostile
// texts, and the map-to-text and text-to-map entries of the secure map form.
#include <gtest/gtest.h>
#include <json-c/json.h>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/function/JsonConvert.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/function/DsTestSupport.h"

namespace test_json_convert {

// The caller must Free the returned value once done with it, because nothing here releases the
// string that SetNewString gave it.
ScriptValue Str(const char* text) {
    ScriptValue v{};
    v.SetNewString(text);
    return v;
}

// Holds a plain number with no string behind it, so the tests pass it around and drop it without
// calling Free.
ScriptValue Num(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}

// Builds a reference to a list or map the way the structures store one: the handle is the real
// number, and the mark is a bit or'ed into the raw kind beside kKindReal. The handle is not
// checked, so a test can also make a reference that names nothing, such as 9999.
ScriptValue Marked(int32_t handle, uint32_t mark) {
    ScriptValue v = Num(handle);
    v.kind = kKindReal | mark;
    return v;
}

// json_decode of a text through the built-in routine.
double Decode(const char* text) {
    // The result starts as undefined, so a routine that returned without setting it would fail the
    // kind check instead of passing as handle 0. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    ScriptValue arg = Str(text);
    ScriptValue result{};
    result.SetUndefined();
    F_JsonDecode(result, nullptr, nullptr, 1, &arg);
    arg.Free();
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
    const double d = result.real;
    result.Free();
    return d;
}

// Takes the same path as Decode but hands the routine a real argument, which reaches the branch
// that turns a number into text before decoding.
double DecodeNumber(double number) {
    ScriptValue arg = Num(number);
    ScriptValue result{};
    result.SetUndefined();
    F_JsonDecode(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
    return result.real;
}

// json_encode through the built-in routine.
std::string Encode(double handle) {
    // The text is copied into a std::string before result.Free, since the characters belong to the
    // result. A null string pointer becomes "<null>", which keeps it apart from the empty text
    // that an index naming no map must give.
    ScriptValue arg = Num(handle);
    ScriptValue result{};
    result.SetUndefined();
    F_JsonEncode(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindString));
    std::string text = result.GetStringText() ? result.GetStringText() : "<null>";
    result.Free();
    return text;
}

// The JSON text of one value as json_encode would write it inside a map.
std::string ValueText(const ScriptValue& value) {
    // json-c represents JSON null by a null pointer, so a null return is read as "null". The
    // printed text lives in the json_object, so it is copied before json_object_put drops the
    // reference; json_object_put accepts null.
    json_object* o = JsonEncode_Value(value);
    std::string text = o ? json_object_to_json_string(o) : "null";
    json_object_put(o);
    return text;
}

// Handles travel as doubles, as scripts hold them, and are cut back to int32_t here. For a handle
// that names no map the result is null, which Member checks before searching.
CDS_HashMap* MapOf(double handle) { return DsMap_Get(static_cast<int32_t>(handle)); }

// The stored value under a text key (marks as stored); null when absent.
const ScriptValue* Member(double handle, const char* key) {
    // The temporary key is freed as soon as the search is over, because the result points into the
    // map's own entry. That pointer must not be used after the entry or the map is destroyed.
    CDS_HashMap* map = MapOf(handle);
    if (!map) return nullptr;
    ScriptValue k = Str(key);
    DsMapEntry* e = map->Find(k);
    k.Free();
    return e ? &e->value : nullptr;
}

// An absent value and a value of another kind each give a marker text, so a failed comparison
// shows which of the two happened instead of crashing on a null pointer.
std::string TextOf(const ScriptValue* v) {
    if (!v) return "<absent>";
    if (v->Kind() != kKindString) return "<kind " + std::to_string(v->Kind()) + ">";
    return v->GetStringText() ? v->GetStringText() : "";
}

// The key and value stay the caller's to free, which lets one key serve several maps. The
// assertion fails the test if the handle names a live map but the pair is refused, for instance a
// repeated key.
void Put(int32_t map, const ScriptValue& key, const ScriptValue& value) {
    ASSERT_TRUE(DsMap_Get(map)->Add(key, value));
}

// A map holding one pair, the value given (and freed here).
int32_t OnePair(const char* key, ScriptValue value) {
    // The value comes in by value, so a temporary such as Str("kept") has no other owner, and the
    // Free here is the one that releases its string. A marked handle can be passed too; the
    // structure it names must already exist.
    const int32_t m = DsMap_Create();
    ScriptValue k = Str(key);
    DsMap_Get(m)->Add(k, value);
    k.Free();
    value.Free();
    return m;
}

// Brackets every test with dstest::Begin and dstest::End. The object exporter is global state, so
// TearDown clears it before End; otherwise a callback set by one test would still answer in the
// next.
class JsonConvert : public ::testing::Test {
protected:
    void SetUp() override { dstest::Begin(); }
    void TearDown() override {
        JsonEncode_SetObjectExporter(nullptr);
        dstest::End();
    }
};

// ---------------------------------------------------------------------------
// Decoding

TEST_F(JsonConvert, TextsThatAreNotObjectsAreWrappedUnderDefault) {
    // Each case pairs an input with the string expected under "default". The blanks-only text
    // shows that the wrapping keeps spaces, and "[1, 2" and "1, 2]" show that one bracket alone
    // does not make an array.
    struct Case {
        const char* text;
        const char* defaultText;  // the string under "default"
    };
    const Case cases[] = {
        {"hello", "hello"},
        {"", ""},
        {"   ", "   "},
        {"42", "42"},                 // a bare number stays a text
        {"[1, 2", "[1, 2"},           // not closed: a string
        {"{abc}", "{abc}"},           // braces but no JSON: wrapped on the second try
        {"1, 2]", "1, 2]"},
        {"tab\there", "tab\there"},  // json-c takes the raw tab inside a string
    };
    // A size of 1 proves that "default" is the only member, so nothing from the input leaked into
    // the map beside it.
    for (const Case& c : cases) {
        const double h = Decode(c.text);
        ASSERT_GE(h, 0) << c.text;
        EXPECT_EQ(TextOf(Member(h, "default")), c.defaultText) << c.text;
        EXPECT_EQ(MapOf(h)->Size(), 1) << c.text;
    }
}

TEST_F(JsonConvert, TextsThatFailEvenAsAStringGiveMinusOne) {
    // Wrapping places the text between quotes without escaping it. In all cases but the last a
    // quote inside the text ends that string early, as say "hi" would give "say " followed by
    // stray words, so the second try fails too.
    const char* const cases[] = {
        "say \"hi\"", "\"", "{ \"a\": 1",  "{\"a\" 1}\"", "[\"x\"",
        "back\\slash",  // an escape json-c refuses in the string wrapping
    };
    // Counting live maps before and after catches a map created for a decode that then failed,
    // which the -1 result alone would hide.
    const int32_t before = DsMap_CountLive();
    for (const char* text : cases) EXPECT_EQ(Decode(text), -1) << text;
    EXPECT_EQ(DsMap_CountLive(), before) << "a failed decode leaves no map behind";
}

TEST_F(JsonConvert, AnArrayDecodesAsAMarkedListUnderDefault) {
    // The spaces in front and the newline behind must not stop the brackets from being recognised;
    // if they did, the whole text would be stored as a string.
    const double h = Decode("  [1, 2]\n");
    ASSERT_GE(h, 0);
    const ScriptValue* v = Member(h, "default");
    ASSERT_NE(v, nullptr);
    // The raw kind field is compared, mark included, because the mark is what tells a list handle
    // from an ordinary number. The number itself is the list's handle.
    EXPECT_EQ(v->kind, kKindReal | kDsMarkList);
    CDS_List* list = DsList_Find(static_cast<int32_t>(v->real));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 2);
    EXPECT_EQ(list->GetItem(0)->kind, static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(list->GetItem(0)->real, 1);
    EXPECT_EQ(list->GetItem(1)->real, 2);
}

TEST_F(JsonConvert, NumbersDecodeAsTheirTwoDecimalTextUnderDefault) {
    // A number argument first becomes text with two decimals and is then wrapped like any other
    // text that is not an object. So 3 is stored as the string "3.00", and 0.004 rounds to "0.00".
    const std::pair<double, const char*> cases[] = {{3, "3.00"}, {2.5, "2.50"}, {-1, "-1.00"}, {0.004, "0.00"}};
    for (const auto& [number, text] : cases) {
        const double h = DecodeNumber(number);
        ASSERT_GE(h, 0) << number;
        EXPECT_EQ(TextOf(Member(h, "default")), text) << number;
    }
}

TEST_F(JsonConvert, ScalarsNullsAndNestingFollowTheValueRules) {
    const double h = Decode(
        "{\"t\": true, \"f\": false, \"n\": null, \"i\": 12345678901, \"r\": -0.25, \"s\": \"x\\u0041\\n\","
        " \"a\": [null, 7, \"z\", false], \"o\": {\"inner\": 1}}");
    ASSERT_GE(h, 0);
    EXPECT_EQ(MapOf(h)->Size(), 7) << "the null member is left out";
    EXPECT_EQ(Member(h, "n"), nullptr);
    // Comparing the raw kind with plain kKindReal proves two things: true and false are stored as
    // the numbers 1 and 0 rather than as booleans, and ordinary numbers carry no list or map mark.
    for (const auto& [key, number] : std::vector<std::pair<const char*, double>>{
             {"t", 1}, {"f", 0}, {"i", 12345678901.0}, {"r", -0.25}}) {
        const ScriptValue* v = Member(h, key);
        ASSERT_NE(v, nullptr) << key;
        EXPECT_EQ(v->kind, static_cast<uint32_t>(kKindReal)) << key;
        EXPECT_EQ(v->real, number) << key;
    }
    EXPECT_EQ(TextOf(Member(h, "s")), "xA\n");

    const ScriptValue* a = Member(h, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, kKindReal | kDsMarkList);
    CDS_List* list = DsList_Find(static_cast<int32_t>(a->real));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 4);
    // A null keeps its place in an array, as an undefined item, though it is dropped from an
    // object. Dropping it here would shift the index of each later item.
    EXPECT_EQ(list->GetItem(0)->Kind(), static_cast<uint32_t>(kKindUndefined)) << "null in an array";
    EXPECT_EQ(list->GetItem(1)->real, 7);
    EXPECT_EQ(TextOf(list->GetItem(2)), "z");
    EXPECT_EQ(list->GetItem(3)->real, 0);

    const ScriptValue* o = Member(h, "o");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, kKindReal | kDsMarkMap);
    const double inner = o->real;
    EXPECT_LT(inner, h) << "the nested map takes its slot before its parent";
    ASSERT_NE(MapOf(inner), nullptr);
    EXPECT_EQ(Member(inner, "inner")->real, 1);

    // The outer map owns what was nested: destroying it destroys them.
    const int32_t listHandle = static_cast<int32_t>(a->real);
    ASSERT_TRUE(DsMap_Destroy(static_cast<int32_t>(h)));
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(inner)), nullptr);
    EXPECT_EQ(DsList_Find(listHandle), nullptr);
}

TEST_F(JsonConvert, IntegersOfAnyWidthAreReadAsTheDoublesTheirDigitsName) {
    struct Case {
        const char* text;
        double want;
    };
    // The cases sit on both sides of the 64-bit limits, where clamping would change the value:
    // 100000000000000000000 clamped to a signed 64-bit integer would read as about 9.22e18 instead
    // of 1e20. Leading zeros must not make 42 look wide. The texts ending in 807 and 808 name the
    // same double, 2 to the power 63.
    const Case cases[] = {
        {"100000000000000000000", 1e20},
        {"-100000000000000000000", -1e20},
        {"12345678901234567890123", 12345678901234567890123.0},
        {"1000000000000000000000000000000000000000", 1e39},
        {"-18446744073709551616", -18446744073709551616.0},
        {"18446744073709551616000", 18446744073709551616000.0},
        {"0000000000000000000000042", 42},
        {"-1.23e29", -1.23e29},
        {"1.5E300", 1.5e300},
        {"-2e-5", -2e-5},
        {"1E2", 100},
        {"9223372036854775807", 9223372036854775807.0},
        {"9223372036854775808", 9223372036854775808.0},
        {"-9223372036854775808", -9223372036854775807.0 - 1.0},
        {"18446744073709551615", 18446744073709551615.0},
        {"4294967296", 4294967296.0},
        {"-7", -7},
    };
    for (const Case& c : cases) {
        // The digits go inside an array because a bare number given to json_decode would stay a
        // string under "default" and never be read as a number.
        const std::string text = std::string("[") + c.text + "]";
        const double h = Decode(text.c_str());
        ASSERT_GE(h, 0) << c.text;
        const ScriptValue* v = Member(h, "default");
        ASSERT_NE(v, nullptr) << c.text;
        CDS_List* list = DsList_Find(static_cast<int32_t>(v->real));
        ASSERT_NE(list, nullptr) << c.text;
        ASSERT_EQ(list->Size(), 1) << c.text;
        EXPECT_EQ(list->GetItem(0)->kind, static_cast<uint32_t>(kKindReal)) << c.text;
        EXPECT_EQ(list->GetItem(0)->real, c.want) << c.text;
    }
}

TEST_F(JsonConvert, WideIntegerDigitsInStringsAndCommentsStayAsTheyAre) {
    // The comments hold a lone single quote and a lone double quote. A reader that took either for
    // the start of a string would lose track of what is quoted, and would then alter digits inside
    // strings or miss the wide number after "n". Single-quoted strings and keys that contain
    // digits are covered as well.
    const double h = Decode(
        "{ /* ' */ \"s\": \"12345678901234567890123\", 'q': '99999999999999999999', // \" 1\n"
        " \"n\": 12345678901234567890123, \"k12345678901234567890123\": 1}");
    ASSERT_GE(h, 0);
    EXPECT_EQ(TextOf(Member(h, "s")), "12345678901234567890123");
    EXPECT_EQ(TextOf(Member(h, "q")), "99999999999999999999");
    ASSERT_NE(Member(h, "n"), nullptr);
    EXPECT_EQ(Member(h, "n")->real, 12345678901234567890123.0);
    ASSERT_NE(Member(h, "k12345678901234567890123"), nullptr);
    // The text-to-map form reads them alike.
    const int32_t m = Json_TextToMap("{\"big\": -100000000000000000000}", -1);
    ASSERT_GE(m, 0);
    ASSERT_NE(Member(m, "big"), nullptr);
    EXPECT_EQ(Member(m, "big")->real, -1e20);
}

TEST_F(JsonConvert, AByteOrderMarkIsSkipped) {
    // If the three mark bytes were left in place, the text would not begin with a brace and could
    // end up wrapped under "default"; finding "a" as the single member rules that out.
    const double h = Decode("\xEF\xBB\xBF{\"a\": 1}");
    ASSERT_GE(h, 0);
    EXPECT_EQ(MapOf(h)->Size(), 1);
    ASSERT_NE(Member(h, "a"), nullptr);
    EXPECT_EQ(Member(h, "a")->real, 1);
    // The mark alone is not longer than 2 bytes past itself: it stays text.
    const double bomOnly = Decode("\xEF\xBB");
    ASSERT_GE(bomOnly, 0);
    EXPECT_EQ(TextOf(Member(bomOnly, "default")), "\xEF\xBB");
}

TEST_F(JsonConvert, ADecodedNumberIgnoresTheThreadsCommaLocale) {
    // In this locale the decimal separator is a comma, so a locale-bound reader would stop at the
    // point and read 1.5 as 1, and a locale-bound printer would write 2,500000.
    locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (comma == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no comma locale installed";
    // uselocale changes the calling thread only. The conversions run while it is in force and
    // their results are kept, but the checks wait until the old locale is back, so an assertion
    // that returns early cannot leave the thread in the comma locale. The locale is freed only
    // after it is no longer in use.
    const locale_t previous = uselocale(comma);
    const double h = Decode("{\"r\": 1.5}");
    const double n = DecodeNumber(3.5);
    const int32_t m = OnePair("r", Num(2.5));
    const std::string text = Encode(m);
    uselocale(previous);
    freelocale(comma);
    ASSERT_GE(h, 0);
    EXPECT_EQ(Member(h, "r")->real, 1.5);
    EXPECT_EQ(TextOf(Member(n, "default")), "3.50");
    EXPECT_EQ(text, "{ \"r\": 2.500000 }");
}

TEST_F(JsonConvert, DecodingANonNumberReportsTheArgumentError) {
    ScriptValue arg{};
    arg.SetUndefined();
    ScriptValue result{};
    result.SetUndefined();
    // The error message begins with the name of the running built-in, which a direct call does not
    // set, so the test sets it and puts the previous name back right after the call.
    const char* previousName = g_CurrentBuiltinName;
    g_CurrentBuiltinName = "json_decode";
    F_JsonDecode(result, nullptr, nullptr, 1, &arg);
    g_CurrentBuiltinName = previousName;
    result.Free();
    // The error is collected as a recorded message rather than ending the program, and exactly one
    // is expected.
    const std::vector<std::string> fatals = dstest::TakeFatals();
    ASSERT_EQ(fatals.size(), 1u);
    EXPECT_TRUE(dstest::Contains(fatals[0], "json_decode argument 1 incorrect type (undefined) expecting a Number"))
        << fatals[0];
}

// Deep texts stop at json-c's nesting bound: no crash, and the failure result.
TEST_F(JsonConvert, DeepAndHostileTextsNeverCrash) {
    // The bound falls between 31 and 32 for both shapes. 31 arrays and the wrapping object make 32
    // levels; 31 objects and the number inside the innermost also make 32. One more of either goes
    // past it, and 200000 would exhaust the stack of a reader that recursed without a limit.
    const int depths[] = {20, 31, 32, 33, 1000, 200000};
    for (int depth : depths) {
        // Arrays sit one level down, under "default". Past the bound the
        // retry's wrapping holds quotes, so it fails as well.
        const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
        const double h = Decode(arrays.c_str());
        if (depth <= 31) {
            ASSERT_GE(h, 0) << depth;
            const ScriptValue* v = Member(h, "default");
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->kind, kKindReal | kDsMarkList) << depth;
        } else {
            EXPECT_EQ(h, -1) << depth;
        }
        // For a depth of 2 this builds {"a":{"a":1}}, with the number inside the last object.
        std::string objects;
        for (int i = 0; i < depth; ++i) objects += "{\"a\":";
        objects += "1" + std::string(depth, '}');
        const double o = Decode(objects.c_str());
        if (depth <= 31) {
            ASSERT_GE(o, 0) << depth;
            // The innermost map holds the number.
            double m = o;
            // Each step follows the handle stored under "a" one map inwards. A depth of 20 needs
            // 19 steps to reach the innermost map, and the check after the loop reads the number
            // there.
            for (int i = 1; i < depth; ++i) m = Member(m, "a")->real;
            EXPECT_EQ(Member(m, "a")->real, 1) << depth;
        } else {
            EXPECT_EQ(o, -1) << depth;
        }
        DataStructures_DestroyAll();  // drop what was made before the next depth
    }
    // Broken surrogates, invalid UTF-8, out-of-range numbers, stray braces and control bytes.
    // Whether each one decodes or fails is left open; what is required is either -1 or a handle
    // that names a live map.
    const char* const hostile[] = {
        "{\"a\": \"\\ud800\"}",        "{\"a\": \"\xff\xfe\"}", "{\"a\": 1e999}", "{\"a\": -}",
        "{\"a\": 123456789012345678901234567890}", "{\"a\": [1, 2,]}", "{\"\": 1}",
        "{\"a\": \"\\u0000b\"}",       "{ } }",                  "}{",           "\x01\x02\x03",
        "{\"a\": NaN, \"b\": Infinity}",
    };
    for (const char* text : hostile) {
        const double h = Decode(text);
        EXPECT_TRUE(h == -1 || MapOf(h) != nullptr) << text;
    }
}

TEST_F(JsonConvert, ListsComeFromAnArrayOrTheArrayUnderAKey) {
    json_object* parsed = json_tokener_parse("{\"arr\": [3, [4], {\"k\": 5}], \"num\": 1}");
    ASSERT_NE(parsed, nullptr);
    // With a key, the list is built from the array found under that key in the object; with a null
    // key, further down, the value passed must be the array itself.
    const int32_t keyed = Json_ToList(parsed, "arr");
    ASSERT_GE(keyed, 0);
    CDS_List* list = DsList_Find(keyed);
    ASSERT_EQ(list->Size(), 3);
    EXPECT_EQ(list->GetItem(0)->real, 3);
    EXPECT_EQ(list->GetItem(1)->kind, kKindReal | kDsMarkList);
    EXPECT_EQ(DsList_Find(static_cast<int32_t>(list->GetItem(1)->real))->GetItem(0)->real, 4);
    EXPECT_EQ(list->GetItem(2)->kind, kKindReal | kDsMarkMap);
    EXPECT_EQ(Member(list->GetItem(2)->real, "k")->real, 5);
    // No array there: an empty list.
    for (const char* key : {"num", "missing"}) {
        const int32_t h = Json_ToList(parsed, key);
        ASSERT_GE(h, 0) << key;
        EXPECT_EQ(DsList_Find(h)->Size(), 0) << key;
    }
    // json_object_object_get_ex lends the array without adding a reference, so arr is never put.
    // It stays valid until the final json_object_put releases parsed and everything in it.
    json_object* arr = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(parsed, "arr", &arr));
    const int32_t direct = Json_ToList(arr, nullptr);
    ASSERT_GE(direct, 0);
    EXPECT_EQ(DsList_Find(direct)->Size(), 3);
    EXPECT_EQ(Json_ToMap(arr), -1) << "an array is not an object";
    json_object_put(parsed);
}

TEST_F(JsonConvert, ScalarsSetTheirScriptValues) {
    // 9007199254740993 is 2 to the power 53 plus 1, which a double cannot hold, so it rounds to
    // 9007199254740992.
    json_object* parsed = json_tokener_parse("[null, true, false, 7, -2.5, \"t\", 9007199254740993, [1], {}]");
    ASSERT_NE(parsed, nullptr);
    struct Case {
        uint32_t kind;
        double real;
        const char* text;
    };
    const Case cases[] = {
        {kKindUndefined, 0, nullptr}, {kKindReal, 1, nullptr},  {kKindReal, 0, nullptr},
        {kKindReal, 7, nullptr},      {kKindReal, -2.5, nullptr}, {kKindString, 0, "t"},
        {kKindReal, 9007199254740992.0, nullptr},  // an integer as a double
        {kKindBool, 1, nullptr}, {kKindBool, 1, nullptr},  // not scalars: untouched
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ScriptValue out{};
        // Starting from true makes an untouched value visible: for the array and the empty object
        // the boolean 1 must still be there afterwards, while each scalar must have replaced it.
        out.SetBool(true);
        Json_ScalarToValue(json_object_array_get_idx(parsed, i), out);
        EXPECT_EQ(out.Kind(), cases[i].kind) << i;
        if (cases[i].text) {
            EXPECT_STREQ(out.GetStringText(), cases[i].text) << i;
        } else if (out.Kind() != kKindUndefined) {
            EXPECT_EQ(out.real, cases[i].real) << i;
        }
        out.Free();
    }
    json_object_put(parsed);
}

// ---------------------------------------------------------------------------
// Encoding

TEST_F(JsonConvert, EachValueKindHasItsJsonForm) {
    ScriptValue i64{};
    // Both wide integers have bits above the low 32 that must vanish. 2 to the power 32 plus 5
    // leaves 5, and minus 2 to the power 40 minus 3 leaves the bit pattern of -3, read as signed.
    i64.SetInt64((int64_t{1} << 32) + 5);
    ScriptValue negI64{};
    negI64.SetInt64(-(int64_t{1} << 40) - 3);
    ScriptValue i32{};
    i32.SetInt32(-7);
    ScriptValue yes{};
    yes.SetBool(true);
    ScriptValue no{};
    no.SetBool(false);
    ScriptValue undefined{};
    undefined.SetUndefined();
    ScriptValue nullValue{};
    nullValue.kind = kKindNull;
    int target = 0;
    ScriptValue pointer{};
    pointer.SetPtr(&target);
    char pointerText[64];
    // The form of %p differs between C libraries, so the expected text is printed from the same
    // address instead of being written out.
    std::snprintf(pointerText, sizeof pointerText, "\"%p\"", static_cast<void*>(&target));
    ScriptValue text = Str("q\"b\\s/\b\n\r\t\x01\x1f\xc3\xa9");
    struct Case {
        const ScriptValue* value;
        std::string json;
    };
    ScriptValue two = Num(2), neg = Num(-0.5), big = Num(123456789.125), small = Num(1e-9);
    const Case cases[] = {
        {&two, "2.000000"},
        {&neg, "-0.500000"},
        {&big, "123456789.125000"},
        {&small, "0.000000"},
        {&i64, "5"},  // the low 32 bits
        {&negI64, "-3"},
        {&i32, "-7"},
        {&yes, "true"},
        {&no, "false"},
        {&undefined, "null"},
        {&nullValue, "null"},
        {&pointer, pointerText},
        {&text, "\"q\\\"b\\\\s\\/\\b\\n\\r\\t\\u0001\\u001f\xc3\xa9\""},
    };
    for (const Case& c : cases) EXPECT_EQ(ValueText(*c.value), c.json);
    text.Free();
}

TEST_F(JsonConvert, RealsKeepEveryDigitAndTheSpecialWords) {
    // json-c's own printer would cut this one at 127 bytes.
    const std::string huge = ValueText(Num(1e300));
    // 1e300 has 301 digits before the point, and "%lf" adds the point and six decimals, 7 more
    // characters. The largest negative double below has a sign and 309 digits before the same 7.
    EXPECT_EQ(huge.size(), 301u + 7u);
    EXPECT_EQ(huge.substr(0, 4), "1000");
    EXPECT_EQ(huge.substr(huge.size() - 7), ".000000");
    EXPECT_EQ(ValueText(Num(-1.7976931348623157e308)).size(), 1u + 309u + 7u);
    EXPECT_EQ(ValueText(Num(NAN)), "NaN");
    EXPECT_EQ(ValueText(Num(INFINITY)), "Infinity");
    EXPECT_EQ(ValueText(Num(-INFINITY)), "-Infinity");

    // Sends the long number through a full encode and decode. Equality is exact, so a single lost
    // or cut digit in the integer part would show.
    const int32_t m = OnePair("big", Num(1e300));
    const double back = Decode(Encode(m).c_str());
    ASSERT_GE(back, 0);
    EXPECT_EQ(Member(back, "big")->real, 1e300);
}

TEST_F(JsonConvert, ArraysFlattenRowAfterRow) {
    // The first write turns the undefined value into an array. Elements are addressed by a packed
    // row and column, and the expected text lists row 0 in column order and then row 2, with
    // nothing standing for the empty row.
    ScriptValue array{};
    array.SetUndefined();
    array.ArrayElementForWrite(ArrayIndex_Pack(0, 0))->SetReal(1);
    array.ArrayElementForWrite(ArrayIndex_Pack(0, 1))->SetString("a");
    array.ArrayElementForWrite(ArrayIndex_Pack(2, 0))->SetReal(3);
    // Row 1 exists (empty) between them.
    EXPECT_EQ(ValueText(array), "[ 1.000000, \"a\", 3.000000 ]");
    array.Free();
}

TEST_F(JsonConvert, ObjectsGoThroughTheObjectRuntimesExport) {
    // The object pointer is only an address to pass along; it names a plain int, so nothing may
    // look behind it, and the value is never freed.
    int fakeObject = 0;
    ScriptValue object{};
    object.kind = kKindObject;
    object.flags = 0;
    object.obj = reinterpret_cast<ZNObjectBase*>(&fakeObject);
    EXPECT_EQ(ValueText(object), "null") << "no export installed";
    // A lambda without captures can still write to a static local. The initialiser runs just once,
    // so the separate assignment clears what an earlier run in the same process left behind.
    static const ScriptValue* s_seen = nullptr;
    s_seen = nullptr;
    JsonEncode_SetObjectExporter([](const ScriptValue& v) -> json_object* {
        s_seen = &v;
        json_object* o = json_object_new_object();
        json_object_object_add(o, "k", json_object_new_int(1));
        return o;
    });
    EXPECT_EQ(ValueText(object), "{ \"k\": 1 }");
    // The exporter must receive the very value that was passed in, not a copy, hence the
    // comparison of addresses.
    EXPECT_EQ(s_seen, &object);
}

TEST_F(JsonConvert, MapsEncodeInTheTextFormWithNestedStructures) {
    EXPECT_EQ(Encode(DsMap_Create()), "{ }");
    // The list is encoded once while empty, to pin down the "[ ]" form, and is then filled and
    // used again inside the outer map.
    const int32_t list = DsList_Create();
    EXPECT_EQ(Encode(OnePair("l", Marked(list, kDsMarkList))), "{ \"l\": [ ] }");
    DsList_Find(list)->Add(Num(1));
    ScriptValue s = Str("two");
    DsList_Find(list)->Add(s);
    s.Free();
    const int32_t inner = OnePair("x", Num(1));
    const int32_t outer = DsMap_Create();
    ScriptValue kl = Str("list"), ko = Str("obj"), kn = Str("none"), km = Str("gone");
    Put(outer, ko, Marked(inner, kDsMarkMap));
    // The number 1.5 as a key is written as "1.50", with two decimals, whereas the same number as
    // a value would be written as 1.500000.
    ScriptValue keyNumber = Num(1.5);
    const int32_t numberKeyed = OnePair("z", Num(0));
    ScriptValue v = Str("v");
    DsMap_Get(numberKeyed)->Add(keyNumber, v);
    v.Free();
    // The exact text is compared while the map has a single member. Once there are four, the
    // checks decode the text again or search it for fragments, so they do not depend on the order
    // in which the map yields its members.
    EXPECT_EQ(Encode(outer), "{ \"obj\": { \"x\": 1.000000 } }");
    Put(outer, kl, Marked(list, kDsMarkList));
    Put(outer, kn, Marked(9999, kDsMarkList));  // names no list
    Put(outer, km, Marked(9999, kDsMarkMap));   // names no map
    const std::string text = Encode(outer);
    const double back = Decode(text.c_str());
    ASSERT_GE(back, 0) << text;
    // Four members were encoded, but the two references that name nothing became null, and
    // decoding leaves null members out of a map, so two remain.
    EXPECT_EQ(MapOf(back)->Size(), 2) << text << ": the null members drop out again";
    EXPECT_EQ(Member(Member(back, "obj")->real, "x")->real, 1);
    CDS_List* l = DsList_Find(static_cast<int32_t>(Member(back, "list")->real));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Size(), 2);
    EXPECT_EQ(TextOf(l->GetItem(1)), "two");
    EXPECT_NE(text.find("\"none\": null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"gone\": null"), std::string::npos) << text;
    // A key that is not a string is written as its value text.
    EXPECT_NE(Encode(numberKeyed).find("\"1.50\": \"v\""), std::string::npos) << Encode(numberKeyed);
    for (ScriptValue* k : {&kl, &ko, &kn, &km, &keyNumber}) k->Free();
}

TEST_F(JsonConvert, AnIndexNamingNoMapEncodesAsEmptyText) {
    const int32_t m = DsMap_Create();
    const int32_t gone = DsMap_Create();
    ASSERT_TRUE(DsMap_Destroy(gone));
    // Three ways to miss: a negative index, one far beyond the maps made here, and one whose map
    // has been destroyed. The built-in answers each with empty text, while Json_EncodeMap itself
    // returns null.
    for (double h : {-1.0, 1e6, static_cast<double>(gone)}) EXPECT_EQ(Encode(h), "") << h;
    EXPECT_EQ(Encode(m), "{ }");
    EXPECT_EQ(Json_EncodeMap(gone), nullptr);
}

TEST_F(JsonConvert, AStructureMetAgainOnItsOwnPathIsNull) {
    // A map holding itself.
    const int32_t self = DsMap_Create();
    ScriptValue k = Str("me");
    // The map's only value is a reference to the map itself, so an encoder that did not remember
    // which structures it is inside would recurse without end.
    Put(self, k, Marked(self, kDsMarkMap));
    EXPECT_EQ(Encode(self), "{ \"me\": null }");
    // Two maps holding each other, through a list.
    const int32_t a = DsMap_Create();
    const int32_t b = DsMap_Create();
    const int32_t l = DsList_Create();
    // The path runs from a to b, from b to l, and from l back to a. The first three are written,
    // and the fourth step meets a again and becomes null, so the guard has to cover lists and maps
    // together.
    DsList_Find(l)->Add(Marked(a, kDsMarkMap));
    Put(b, k, Marked(l, kDsMarkList));
    Put(a, k, Marked(b, kDsMarkMap));
    EXPECT_EQ(Encode(a), "{ \"me\": { \"me\": [ null ] } }");
    // A list that holds itself.
    const int32_t selfList = DsList_Create();
    DsList_Find(selfList)->Add(Marked(selfList, kDsMarkList));
    DsList_Find(selfList)->Add(Num(4));
    // A marked value lets ValueText encode the list directly, with no map around it. Only the item
    // that refers back becomes null; the 4 after it is still written.
    ScriptValue holder = Marked(selfList, kDsMarkList);
    EXPECT_EQ(ValueText(holder), "[ null, 4.000000 ]");
    // The same structure twice side by side is not on its own path: both are written.
    const int32_t shared = OnePair("v", Num(1));
    const int32_t twice = DsMap_Create();
    ScriptValue k2 = Str("other");
    Put(twice, k, Marked(shared, kDsMarkMap));
    Put(twice, k2, Marked(shared, kDsMarkMap));
    const std::string text = Encode(twice);
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), 'v'), 2) << text;
    k.Free();
    k2.Free();
}

TEST_F(JsonConvert, NestingPastTheBoundIsWrittenAsNull) {
    // A chain of maps, each holding the next.
    const int total = kJsonMaxDepth + 300;
    std::vector<int32_t> chain;
    for (int i = 0; i < total; ++i) chain.push_back(DsMap_Create());
    ScriptValue k = Str("n");
    // The loop stops one short, leaving the last map empty. Each map is written with one opening
    // brace, so counting braces counts the levels that were encoded.
    for (int i = 0; i + 1 < total; ++i) Put(chain[i], k, Marked(chain[i + 1], kDsMarkMap));
    k.Free();
    const std::string text = Encode(chain[0]);
    EXPECT_EQ(std::count(text.begin(), text.end(), '{'), kJsonMaxDepth);
    EXPECT_NE(text.find("\"n\": null"), std::string::npos);
    // The bound is counted from where encoding starts.
    const std::string tail = Encode(chain[total - kJsonMaxDepth]);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), '{'), kJsonMaxDepth);
    EXPECT_EQ(tail.find("null"), std::string::npos);
}

TEST_F(JsonConvert, DecodeThenEncodeWritesTheNestedObjectAgain) {
    // The true inside the list comes back as 1.000000, because decoding stored it as a number; a
    // round trip keeps the structure but not the boolean type.
    const double h = Decode("{\"root\": {\"hello\": \"Hallo\", \"list\": [1, true, \"x\"]}}");
    ASSERT_GE(h, 0);
    const std::string text = Encode(h);
    const double inner = Member(h, "root")->real;
    const std::string innerText = Encode(inner);
    // A nested map must be written the same way inside its parent as when it is encoded on its
    // own.
    EXPECT_EQ(text, "{ \"root\": " + innerText + " }");
    EXPECT_NE(innerText.find("\"hello\": \"Hallo\""), std::string::npos) << innerText;
    EXPECT_NE(innerText.find("\"list\": [ 1.000000, 1.000000, \"x\" ]"), std::string::npos) << innerText;
}

// ---------------------------------------------------------------------------
// Secure-form entries

TEST_F(JsonConvert, TextToMapMakesOrFillsAMap) {
    // With -1 as the target a new map is made and its handle returned.
    const int32_t made = Json_TextToMap("{\"a\": 1, \"l\": [2]}", -1);
    ASSERT_GE(made, 0);
    EXPECT_EQ(Member(made, "a")->real, 1);
    EXPECT_EQ(Member(made, "l")->kind, kKindReal | kDsMarkList);

    const int32_t existing = OnePair("a", Str("kept"));
    // When an existing map is filled the return is -1 even though the members were added, so the
    // result cannot be used to tell success from failure here; the checks read the map itself.
    EXPECT_EQ(Json_TextToMap("{\"a\": 5, \"b\": 6, \"o\": {\"x\": 1}}", existing), -1);
    EXPECT_EQ(TextOf(Member(existing, "a")), "kept") << "an existing key keeps its value";
    EXPECT_EQ(Member(existing, "b")->real, 6);
    EXPECT_EQ(Member(existing, "o")->kind, kKindReal | kDsMarkMap);

    // Taken before untouched is created, so the final count of live + 1 covers that one map and
    // proves that none of the refused calls left a map behind.
    const int32_t live = DsMap_CountLive();
    const int32_t untouched = OnePair("a", Num(1));
    for (const char* text : {"[1, 2]", "\"s\"", "nonsense", "{\"a\": ", ""})
        EXPECT_EQ(Json_TextToMap(text, -1), -1) << text;
    // An array is refused even when it holds an object, and the target map must come out of the
    // failed call unchanged.
    EXPECT_EQ(Json_TextToMap("[{\"b\": 1}]", untouched), -1);
    EXPECT_EQ(DsMap_Get(untouched)->Size(), 1);
    EXPECT_EQ(Json_TextToMap("{\"b\": 1}", 9999), -1);
    EXPECT_EQ(Json_TextToMap(nullptr, -1), -1);
    EXPECT_EQ(DsMap_CountLive(), live + 1);
}

TEST_F(JsonConvert, MapToTextReplacesTheHolderOnlyForALiveMap) {
    const int32_t m = OnePair("a", Num(1));
    // The holder starts with a string from the engine's allocator, since the call puts a new one
    // in its place and the test releases that with MM_FREE. For a handle naming no map the old
    // text must survive.
    char* holder = String_Duplicate("old");
    Json_MapToText(9999, &holder);
    EXPECT_STREQ(holder, "old");
    Json_MapToText(m, &holder);
    EXPECT_STREQ(holder, "{ \"a\": 1.000000 }");
    MM_FREE(holder);
    // A holder that is still null is accepted as well and simply receives the new text.
    char* empty = nullptr;
    Json_MapToText(m, &empty);
    EXPECT_STREQ(empty, "{ \"a\": 1.000000 }");
    MM_FREE(empty);
}

TEST_F(JsonConvert, TheSecureFormCarriesNestedStructures) {
    // The secure form reaches JSON through these two callbacks. The decoding one passes -1 so that
    // loading always makes a new map rather than filling one.
    DsMapSecureServices services{};
    services.encodeMap = [](int32_t h) { return Json_EncodeMap(h); };
    services.decodeToMap = [](const char* text) { return Json_TextToMap(text, -1); };
    DsMap_SetSecureServices(&services);
    const double h = Decode("{\"name\": \"p\", \"items\": [1, {\"k\": \"v\"}]}");
    ASSERT_GE(h, 0);
    // Build returns allocated text, which is needed until Load has read it and is freed right
    // after.
    char* form = SecureMap_Build(static_cast<int32_t>(h));
    ASSERT_NE(form, nullptr);
    const int32_t back = SecureMap_Load(form, static_cast<int64_t>(std::strlen(form)));
    MM_FREE(form);
    DsMap_SetSecureServices(nullptr);
    ASSERT_GE(back, 0);
    // The reloaded maps and lists have handles of their own, so the two structures are compared by
    // their encoded text, which covers the nested list and map as well.
    EXPECT_EQ(Encode(back), Encode(h));
    EXPECT_EQ(TextOf(Member(back, "name")), "p");
}

}  // namespace test_json_convert
