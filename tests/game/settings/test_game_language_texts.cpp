// The game's text loading, run from the generated code table's rows with the
// game's reference entries, on a writer-made game whose folder holds language
// files of the test's own.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <map>

#include "engine/object/ObjectDef.h"
#include "game/common/GameFiles.h"
#include "game/common/GameScript.h"

namespace language_texts {

using namespace script;
namespace var = game::var;

using Texts = std::map<std::string, std::string>;

// What each LoadText call of the run left in lan_map (non-text values as "?").
std::vector<Texts> g_loaded;
std::vector<ScriptValue> g_indices;  // the arguments, one call each
bool g_destroyBetween = false;

Texts ReadLanMap() {
    Texts texts;
    ScriptValue handle;
    handle.InitUnset();
    if (!ReadGlobal(var::lan_map.slot, handle)) return texts;
    const CDS_HashMap* map = DsMap_Get(static_cast<int32_t>(ScriptValue_ToReal(handle)));
    handle.Free();
    if (!map) {
        texts["<no map>"] = "";
        return texts;
    }
    for (const DsMapEntry* e = map->FindFirst(); e; e = map->FindNext(e->key)) {
        const char* key = e->key.GetStringText();
        const char* text = e->value.GetStringText();
        texts[key ? key : "?"] = text ? text : "?";
    }
    return texts;
}

void ControllerCreate(CInstance* self, CInstance* other) {
    for (ScriptValue& index : g_indices) {
        if (g_destroyBetween && !g_loaded.empty()) {
            ScriptValue handle;
            handle.InitUnset();
            ReadGlobal(var::lan_map.slot, handle);
            DsMap_Destroy(static_cast<int32_t>(ScriptValue_ToReal(handle)));
            handle.Free();
        }
        Value result;
        Script(self, other, result, game::row::LoadText, index);
        g_loaded.push_back(ReadLanMap());
    }
    // A start the texts stopped ends as they ended it.
    if (!gamefiles::StartStopped()) rungame::EndGame(0);
}

class LanguageTextsGame : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        gamefiles::ClearStartStop();
        g_loaded.clear();
        g_destroyBetween = false;
        rungame::g_variableRefs = g_GameVariableRefs;
        rungame::g_builtinRefs = g_GameBuiltinRefs;
        rungame::g_linkVariableCount = kGameVariableCount;
        for (int32_t r = 0; r < kGameScriptRows; ++r)
            Script(std::string(g_GameCodeTable[r].name).substr(11), g_GameCodeTable[r].script);
        AddObject("o_controller", {{kEventCreate, 0, ControllerCreate}});
        Place(AddRoom("r_texts"), "o_controller", 0, 0);
        WriteGameFile("en.txt", R"({"root": {"back": "Back", "options": "Options", "swamp": "Swamp"}})");
    }
    void TearDown() override {
        for (ScriptValue& v : g_indices) v.Free();
        g_indices.clear();
        RunnerGameTest::TearDown();
    }
    static void Numbers(std::initializer_list<double> indices) {
        for (double d : indices) {
            ScriptValue v;
            v.InitUnset();
            v.SetReal(d);
            g_indices.push_back(v);
        }
    }
};

const Texts kEnglish = {{"back", "Back"}, {"options", "Options"}, {"swamp", "Swamp"}};

TEST_F(LanguageTextsGame, AnIndexOutsideTheLanguagesOrNotANumberLoadsEnglish) {
    WriteGameFile("ru.txt", R"({"root": {"back": "Nazad"}})");
    Numbers({0, 11, -1, 0.5});
    ScriptValue text;
    text.InitUnset();
    text.SetString("1");
    g_indices.push_back(text);
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_loaded.size(), 5u);
    for (size_t i = 0; i < g_loaded.size(); ++i) EXPECT_EQ(g_loaded[i], kEnglish) << "call " << i;
}

// Each index opens its own file; what a translation lacks, or a missing
// translation entirely, reads as English, so no text the game shows is undefined.
TEST_F(LanguageTextsGame, EachIndexOpensItsFileAndMissingTextsAreEnglish) {
    WriteGameFile("ru.txt", R"({"root": {"back": "Nazad", "options": "Nastroyki", "swamp": "Boloto"}})");
    WriteGameFile("pt-br.txt", "\xEF\xBB\xBF{\"root\": {\"back\": \"Voltar\"}, \"options\": \"top level\"}");
    WriteGameFile("jp.txt", std::string(R"({"root": {"swamp": "Numa"}})") + '\0' + "trailing bytes {");
    Numbers({1, 4, 9, 10});  // ko.txt is absent
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_NE(output.find("The language file " + dir_ + "/ko.txt is missing: its texts show in English\n"),
              std::string::npos)
        << output;
    ASSERT_EQ(g_loaded.size(), 4u);
    EXPECT_EQ(g_loaded[0], (Texts{{"back", "Nazad"}, {"options", "Nastroyki"}, {"swamp", "Boloto"}}));
    // The mark at the start is skipped; members beside "root" stay out.
    EXPECT_EQ(g_loaded[1], (Texts{{"back", "Voltar"}, {"options", "Options"}, {"swamp", "Swamp"}}));
    EXPECT_EQ(g_loaded[2], kEnglish);
    // The bytes after the first NUL are not read.
    EXPECT_EQ(g_loaded[3], (Texts{{"back", "Back"}, {"options", "Options"}, {"swamp", "Numa"}}));
}

// A second language after the first map was destroyed: keys only the first
// file had are gone, and the map is a new one.
TEST_F(LanguageTextsGame, ASecondLanguageHoldsOnlyItsOwnTextsAndEnglish) {
    WriteGameFile("ru.txt", R"({"root": {"back": "Nazad", "ru_only": "Tolko"}})");
    WriteGameFile("de.txt", R"({"root": {"options": "Optionen"}})");
    g_destroyBetween = true;
    Numbers({1, 2});
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_loaded.size(), 2u);
    EXPECT_EQ(g_loaded[0], (Texts{{"back", "Nazad"}, {"options", "Options"}, {"ru_only", "Tolko"}, {"swamp", "Swamp"}}));
    EXPECT_EQ(g_loaded[1], (Texts{{"back", "Back"}, {"options", "Optionen"}, {"swamp", "Swamp"}}));
}

// A file that is not one JSON object with "root" holding an object gives
// no texts of its own: every text reads as English, and the game goes on,
// with no runtime error also for a file cut short or garbled, which decodes
// to no map at all.
TEST_F(LanguageTextsGame, AFileWithoutRootReadsAsEnglish) {
    WriteGameFile("ru.txt", "not json at all");
    WriteGameFile("de.txt", "");
    WriteGameFile("tr.txt", R"({"texts": {"back": "Geri"}})");
    WriteGameFile("pl.txt", R"({"root": "Wstecz"})");
    WriteGameFile("fr.txt", R"({"root": {"back": "Reto)");
    WriteGameFile("ko.txt", R"({"root": {"back" "Dwi", "options": ]})");
    WriteGameFile("es.txt", R"({"root": {"back": "Volver"}})");
    Numbers({1, 2, 3, 5, 8, 9, 7});
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    ASSERT_EQ(g_loaded.size(), 7u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(g_loaded[i], kEnglish) << "call " << i;
    EXPECT_EQ(g_loaded[6], (Texts{{"back", "Volver"}, {"options", "Options"}, {"swamp", "Swamp"}}));
}

// Without an English file there is nothing to stand in, and the game cannot
// run: the start stops with the damaged game file's message box naming the
// file, once, exit code 1, and the maps stay empty.
TEST_F(LanguageTextsGame, WithoutAnEnglishFileTheStartStops) {
    std::remove((dir_ + "/en.txt").c_str());
    WriteGameFile("ru.txt", R"({"root": {"back": "Nazad"}})");
    Numbers({0, 3, 1});
    ASSERT_EQ(Run(), 1) << output;
    ASSERT_EQ(g_loaded.size(), 3u);
    for (const Texts& t : g_loaded) EXPECT_EQ(t, Texts{});
    const std::string box = "The game's data files are missing or damaged. Please install the game again.\n"
                            "Failed to load the game\nThe language file " + dir_ + "/en.txt is missing\n";
    const size_t at = output.find(box);
    EXPECT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(box, at + 1), std::string::npos) << output;
}

}  // namespace language_texts
