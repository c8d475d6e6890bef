// JSON game descriptions: a full description written to a file and loaded,
// and the messages for descriptions that are wrong.
#include "tools/datafile/DescriptionJson.h"

#include <gtest/gtest.h>

#include <json-c/json.h>

#include <cstdlib>
#include <fstream>

#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Language.h"
#include "engine/datafile/Options.h"
#include "engine/datafile/TextureChunk.h"
#include "tests/tools/datafile/DataFileTestSupport.h"

namespace description_json {

using dftest::LoadTest;

// Takes JSON descriptions through the parser, the data-file writer and the loader, then compares
// the engine's global state with what the JSON said; broken descriptions stop at the parser and
// their messages are checked instead. The fixture makes a temporary directory for each test,
// because texture pages name image files relative to a directory, and removes it afterwards. Parse
// folds the parser's result and message into one string, where empty means success. The last test
// adds a section of its own, which has to be registered before the text that uses it is parsed.
class DescriptionJsonTest : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        char tmpl[] = "/tmp/description_json_XXXXXX";
        // mkdtemp replaces the trailing X characters in place, so the name must sit in a writable
        // array, and dir_ can be set from it after the call.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        const auto png = dftest::MakePng(4, 4, 0x336699ff);
        std::ofstream(dir_ + "/atlas.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                     std::streamsize(png.size()));
        // Readable but not an image, which separates the PNG check from the failed read that
        // missing.png provokes.
        std::ofstream(dir_ + "/notpng.png") << "hello";
    }
    void TearDown() override {
        EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
        LoadTest::TearDown();
    }
    std::string Parse(const std::string& json, GameDescription* d) {
        std::string error;
        if (DescriptionJson_Parse(json, dir_, d, &error)) return "";
        // A failure without a message gets a placeholder, since an empty string would read as
        // success.
        return error.empty() ? "<failed without a message>" : error;
    }
    std::string dir_;
};

// The sections refer to each other by name: loadingImage names the region splash, which names the
// page atlas, which names the atlas.png made in SetUp. Renaming one link means renaming its users
// too.
const char* kFull = R"({
  "header": {"gameName": "Quillfray", "projectName": "quill", "formatVersion": 17, "majorVersion": 2,
             "windowWidth": 960, "windowHeight": 540, "displayName": "Quillfray", "gameSpeed": 60},
  "options": {"showCursor": false, "windowColour": 255, "drawColour": "0x00FF00", "sleepMargin": 2,
              "constants": [["VersionMajor", "1"], ["VersionMinor", "7"]], "loadingImage": "splash"},
  "languages": {"keys": ["title"], "languages": [{"name": "English", "region": "GB", "texts": ["Quillfray"]}]},
  "texturePages": [{"name": "atlas", "file": "atlas.png"}],
  "textureRegions": [{"name": "splash", "page": "atlas", "width": 4, "height": 4}],
  "code": ["tsl_Script_init", "tsl_Script_quit"],
  "globalInitCode": ["tsl_Script_init"],
  "gameEndCode": ["tsl_Script_quit"]
})";

TEST_F(DescriptionJsonTest, AFullDescriptionIsWrittenAndLoadedBack) {
    std::ofstream(dir_ + "/game.json") << kFull;
    GameDescription d;
    std::string error;
    // No directory is passed here, so atlas.png has to be found from the location of game.json.
    ASSERT_TRUE(DescriptionJson_ParseFile(dir_ + "/game.json", &d, &error)) << error;
    ASSERT_TRUE(WriteGameDataFile(d, dir_ + "/data.win", &error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(DataWriter_ReadFile(dir_ + "/data.win", &bytes));
    ASSERT_TRUE(Load(bytes, 2));
    EXPECT_STREQ(GameHeader_Get().gameName, "Quillfray");
    EXPECT_EQ(GameHeader_Get().windowWidth, 960);
    EXPECT_FALSE(Option_Get().showCursor);
    EXPECT_EQ(Option_Get().drawColour, 0x00FF00u);
    EXPECT_EQ(Option_Get().versionMinor, 7);
    // Non-zero shows that the name splash was resolved; the exact value is compared at the end.
    EXPECT_NE(Option_Get().loadingImage, 0u);
    EXPECT_STREQ(Language_Get().languages[0].texts[0], "Quillfray");
    ASSERT_EQ(Texture_PageCount(), 1);
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(Texture_PngSize(Texture_Page(0)->data, Texture_Page(0)->dataLimit, &w, &h));
    EXPECT_EQ(w, 4u);
    // Both lists hold positions in the code array: tsl_Script_init is 0 and tsl_Script_quit is 1.
    EXPECT_EQ(CodeLink_GlobalInitList().Get(0), 0);
    EXPECT_EQ(CodeLink_GameEndList().Get(0), 1);
    // The loading image points at the region's rectangle.
    EXPECT_EQ(Option_Get().loadingImage, DataReader::LoadU32(GameData_Image() + GameData_TpagOffset() + 4));
}

TEST_F(DescriptionJsonTest, MistakesAreNamedByTheirPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not valid JSON"},
        {"[]", "must be a JSON object"},
        {R"({"sprites": []})", "\"sprites\" is not a known section"},
        {R"({"header": {"gameNam": "x"}})", "header.gameNam is not a known key"},
        {R"({"header": {"formatVersion": 300}})", "header.formatVersion is out of range"},
        {R"({"header": {"gameName": 5}})", "header.gameName must be a string"},
        {R"({"header": []})", "header must be an object"},
        {R"({"options": {"fullScreen": 1}})", "options.fullScreen must be true or false"},
        {R"({"options": {"constants": [["a"]]}})", "options.constants must be an array of [name, value] pairs"},
        {R"({"languages": {"languages": [{"name": 1}]}})", "languages.languages[0].name must be a string"},
        {R"({"texturePages": [{"name": "p", "file": "missing.png"}]})", "texturePages[0].file: cannot read"},
        {R"({"texturePages": [{"name": "p", "file": "notpng.png"}]})", "is not a PNG image"},
        {R"({"textureRegions": [{"name": "r", "x": 40000}]})", "textureRegions[0].x is out of range"},
        {R"({"code": ["a", 2]})", "code must be an array of names"},
    };
    // The expected text is searched for inside the message, so a case may leave out a variable
    // tail such as a file path. An accepted description gives an empty string, in which nothing is
    // found, so it fails as well.
    for (const auto& [json, message] : cases) {
        GameDescription d;
        const std::string error = Parse(json, &d);
        EXPECT_NE(error.find(message), std::string::npos) << json << " -> " << error;
    }
}

bool ParseStars(json_object* value, const std::string&, GameDescription* d, std::string* error) {
    // The type has to be checked first: json_object_get_int turns a string such as "many" into 0
    // instead of failing.
    if (!json_object_is_type(value, json_type_int)) {
        *error = "stars must be an integer";
        return false;
    }
    const int stars = json_object_get_int(value);
    // The lambda runs when the file is written, after this function has returned, so it captures
    // the number by value.
    d->extraChunks.push_back({"STAR", nullptr, [stars](DataWriter&, ChunkWriter& c) { c.I32(stars); }});
    return true;
}

TEST_F(DescriptionJsonTest, OtherModulesAddTheirOwnSections) {
    DescriptionJson_RegisterSection("stars", ParseStars);
    GameDescription d;
    ASSERT_EQ(Parse(R"({"stars": 5})", &d), "");
    // The bad value is rejected before anything is added, so d still holds the one STAR chunk with
    // 5 that is written below.
    EXPECT_NE(Parse(R"({"stars": "many"})", &d).find("stars must be an integer"), std::string::npos);
    std::vector<uint8_t> bytes;
    std::string errors;
    ASSERT_TRUE(WriteGameDataBytes(d, &bytes, &errors)) << errors;
    const size_t star = dftest::ChunkData(bytes, "STAR");
    ASSERT_NE(star, 0u);
    EXPECT_EQ(dftest::Get32(bytes, star), 5u);
}

}  // namespace description_json
