// JSON through the real start-up, headless: the game's path for a language
// file (buffer_load, buffer_read of the text, json_decode, the strings under
// "root"), json_encode of what was decoded, json_decode's wrapping of texts
// and numbers, and a nested map that goes through the secure map form and
// comes back whole.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

namespace wiring_json {

// Each value is the index of its row in g_refs, so both lists must keep the same order. kRefCount
// stays last because it sizes that table.
enum Ref {
    kJsonDecode,
    kJsonEncode,
    kBufferLoad,
    kBufferRead,
    kBufferDelete,
    kMapFind,
    kMapDestroy,
    kMapExists,
    kListFind,
    kSecureSave,
    kSecureLoad,
    kRefCount
};
// The indexes start below 0, and the test wants every one of them at 0 or more after the run, so a
// name that was never bound shows up by name.
BuiltinRefEntry g_refs[kRefCount] = {
    {"json_decode", -7},       {"json_encode", -7},         {"buffer_load", -7},
    {"buffer_read", -7},       {"buffer_delete", -7},       {"ds_map_find_value", -7},
    {"ds_map_destroy", -7},    {"ds_exists", -7},           {"ds_list_find_value", -7},
    {"ds_map_secure_save", -7}, {"ds_map_secure_load", -7},
};

constexpr double kBufferString = 11;  // buffer_string
constexpr double kDsTypeMapConstant = 1;  // ds_type_map

// The step only records here; the test judges the values once the run is over. Numbers start at
// -9, which no check accepts, so a result that was never written cannot pass, nor be mistaken for
// the -1 of a failed decode.
struct Seen {
    int32_t steps = 0;
    double buffer = -9, map = -9, root = -9, rootGone = -9;
    std::string text, hello, bye, encoded, rootEncoded;
    double arrayMap = -9, arraySecond = -9, numberMap = -9, notJson = -9;
    std::string numberText, badEncode = "<unset>";
    double secureMap = -9, secureLoaded = -9;
    std::string secureBefore, secureAfter;
};
Seen g_seen;

ScriptValue Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBound(g_refs[ref], self, args);
}
double Real(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}
// Calls a built-in and copies its text out before the result is freed, since the pointer comes
// from that result. A result of another kind, or a null text, becomes a marker text, so the
// comparison fails with something readable.
std::string Text(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = Call(ref, self, args);
    std::string s = r.Kind() == kKindString && r.GetStringText() ? r.GetStringText() : "<not a text>";
    r.Free();
    return s;
}

// Runs the whole scenario in one step and then ends the game, so the test expects exactly one
// step. Later calls use ids and texts that earlier ones stored in g_seen, so the order matters.
void LanguageStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    // The game's own path for a language file.
    g_seen.buffer = Real(kBufferLoad, self, {"german.json"});
    g_seen.text = Text(kBufferRead, self, {g_seen.buffer, kBufferString});
    // The text is already copied into g_seen.text, so the buffer can go before the decode.
    Call(kBufferDelete, self, {g_seen.buffer}).Free();
    // The text still starts with the file's three byte order mark bytes, so this decode also shows
    // that json_decode accepts them.
    g_seen.map = Real(kJsonDecode, self, {g_seen.text});
    g_seen.root = Real(kMapFind, self, {g_seen.map, "root"});
    g_seen.hello = Text(kMapFind, self, {g_seen.root, "hello"});
    g_seen.bye = Text(kMapFind, self, {g_seen.root, "bye"});
    g_seen.encoded = Text(kJsonEncode, self, {g_seen.map});
    g_seen.rootEncoded = Text(kJsonEncode, self, {g_seen.root});
    // Only the outer map is destroyed. The nested map's id stays in g_seen.root so that the next
    // call can ask whether it went too; both encodes must therefore come earlier.
    Call(kMapDestroy, self, {g_seen.map}).Free();
    g_seen.rootGone = Real(kMapExists, self, {g_seen.root, kDsTypeMapConstant});

    // Texts that are not objects, and a number.
    g_seen.arrayMap = Real(kJsonDecode, self, {"[10, 20]"});
    // A top-level value that is not an object is stored under "default". For [10, 20] that entry
    // is a list id, and position 1 of the list holds 20.
    const double list = Real(kMapFind, self, {g_seen.arrayMap, "default"});
    g_seen.arraySecond = Real(kListFind, self, {list, 1});
    // A number is passed here instead of a text. Its "default" entry reads back as the text
    // "3.00", so the 3 was stored as a string with two decimals.
    g_seen.numberMap = Real(kJsonDecode, self, {3});
    g_seen.numberText = Text(kMapFind, self, {g_seen.numberMap, "default"});
    g_seen.notJson = Real(kJsonDecode, self, {"say \"hi\""});
    g_seen.badEncode = Text(kJsonEncode, self, {12345});

    // A nested map through the secure form.
    g_seen.secureMap = Real(kJsonDecode, self, {"{\"player\": {\"name\": \"Ada\", \"items\": [1, \"key\"]}}"});
    // Encoded before the save, so the test can compare this text with the encoding of the loaded
    // map.
    g_seen.secureBefore = Text(kJsonEncode, self, {g_seen.secureMap});
    Call(kSecureSave, self, {g_seen.secureMap, "progress.dat"}).Free();
    g_seen.secureLoaded = Real(kSecureLoad, self, {"progress.dat"});
    g_seen.secureAfter = Text(kJsonEncode, self, {g_seen.secureLoaded});
    rungame::EndGame(0);
}

class JsonWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(JsonWiring, ALanguageFileDecodesAndMapsEncodeAndSurviveTheSecureForm) {
    // The escapes are UTF-8 bytes: the mark, then two bytes for each of the two accented letters.
    // A hex escape takes in every hex digit that follows it, so a letter from a to f directly
    // after one would change the bytes.
    WriteGameFile("german.json",
                  "\xEF\xBB\xBF{\n  \"root\": {\n    \"hello\": \"Hallo\",\n    \"bye\": \"Tsch\xC3\xBC\xC3\x9F\"\n  }\n}\n");
    AddObject("o_json", {{kEventStep, 0, LanguageStep}});
    Place(AddRoom("r_json"), "o_json", 0, 0);
    desc.header.lastInstanceId += 1;

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1);
    for (const BuiltinRefEntry& ref : g_refs) EXPECT_GE(ref.index, 0) << ref.name;

    EXPECT_GE(g_seen.buffer, 0);
    EXPECT_EQ(g_seen.text.substr(0, 3), "\xEF\xBB\xBF") << "the buffer holds the file as it is";
    ASSERT_GE(g_seen.map, 0);
    EXPECT_GE(g_seen.root, 0);
    EXPECT_EQ(g_seen.hello, "Hallo");
    EXPECT_EQ(g_seen.bye, "Tsch\xC3\xBC\xC3\x9F");
    // The outer text is built from the inner one, so this holds whichever order the two keys come
    // out in.
    EXPECT_EQ(g_seen.encoded, "{ \"root\": " + g_seen.rootEncoded + " }");
    EXPECT_TRUE(g_seen.rootEncoded == "{ \"hello\": \"Hallo\", \"bye\": \"Tsch\xC3\xBC\xC3\x9F\" }" ||
                g_seen.rootEncoded == "{ \"bye\": \"Tsch\xC3\xBC\xC3\x9F\", \"hello\": \"Hallo\" }")
        << g_seen.rootEncoded;
    EXPECT_EQ(g_seen.rootGone, 0) << "the decoded map owned the nested one";

    EXPECT_GE(g_seen.arrayMap, 0);
    EXPECT_EQ(g_seen.arraySecond, 20);
    EXPECT_GE(g_seen.numberMap, 0);
    EXPECT_EQ(g_seen.numberText, "3.00");
    EXPECT_EQ(g_seen.notJson, -1);
    EXPECT_EQ(g_seen.badEncode, "");

    ASSERT_GE(g_seen.secureMap, 0);
    EXPECT_NE(g_seen.secureBefore.find("\"name\": \"Ada\""), std::string::npos) << g_seen.secureBefore;
    EXPECT_GE(g_seen.secureLoaded, 0) << output;
    // The first map is never destroyed, so the load has to return a different id. With the same
    // id, the equal texts below would prove nothing.
    EXPECT_NE(g_seen.secureLoaded, g_seen.secureMap);
    EXPECT_EQ(g_seen.secureAfter, g_seen.secureBefore);
    EXPECT_FALSE(e2e::ReadFile(dir_ + "/wiring/progress.dat").empty());
}

}  // namespace wiring_json
