// The data-file generator on small manifests of the test's own: the table
// reader, clear errors for bad rows, events bound to their rows, and the
// placeholder art and sounds it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/EndToEndSupport.h"
#include "tools/datafile/WriteSounds.h"
#include "tools/gamedata/Art.h"
#include "tools/gamedata/GameData.h"
#include "tools/gamedata/Manifest.h"

namespace gamedatagen {

class Generator : public e2e::ScratchFolderTest {
protected:
    void SetUp() override {
        e2e::ScratchFolderTest::SetUp();
        std::filesystem::create_directories(dir_ + "/shaders");
        // The smallest manifest that builds: one object, sprite, tile set and sound, no fonts, room 0.
        Write("objects.tsv", "# objects\nindex\tname\tparent\tsprite\tmask\tdepth\tvisible\tsolid\tpersistent\n"
                             "0\to_ctrl\t-\ts_one\t-\t0\t1\t0\t1\n1\to_other\to_ctrl\t0\t-\t-5\t0\t1\t0\n");
        Write("sprites.tsv", "index\tname\twidth\theight\tframes\txorigin\tyorigin\tbbox_left\tbbox_top\tbbox_right\t"
                             "bbox_bottom\tmask\tart\n0\ts_one\t8\t8\t3\t4\t4\t0\t0\t7\t7\tprecise\thero\n");
        Write("tilesets.tsv", "index\tname\ttiles\tcolumns\tcolour\n0\tts_one\t5\t4\t405060\n");
        Write("fonts.tsv", "index\tname\tpixels\tfirst\tlast\tbold\n");
        Write("sounds.tsv", "index\tname\tkind\tseconds\tloop\n0\tsnd_one\ttone\t0.1\t0\n");
        Write("room.tsv", "key\tvalue\nname\trm_one\nwidth\t480\nheight\t270\nspeed\t60\ncolour\t000000\n"
                          "view_width\t480\nview_height\t270\ncontroller\to_ctrl\ncontroller_x\t0\ncontroller_y\t0\n"
                          "background_layer\tBackground\nbackground_depth\t100\nbackground_colour\t203040\n"
                          "background_sprite\ts_one\ninstances_layer\tInstances\ninstances_depth\t0\n");
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    bool Describe(GameDescription* desc, std::string* error) {
        return GameData_Describe({dir_, "", ""}, desc, error);
    }
    // The description's chunk tags.
    static std::vector<std::string> Tags(const GameDescription& d) {
        std::vector<std::string> tags;
        for (const ChunkSource& c : d.extraChunks) tags.push_back(c.tag);
        return tags;
    }
};

TEST_F(Generator, ReadsTablesWithCommentsHeaderAndWindowsLineEnds) {
    Write("t.tsv", "# a comment\r\nindex\tname\r\n\r\n0\tfirst\r\n# another\r\n1\tsecond\textra\r\n2\r\n");
    ManifestTable t;
    std::string error;
    ASSERT_TRUE(Manifest_Read(dir_ + "/t.tsv", false, &t, &error)) << error;
    ASSERT_EQ(t.columns, (std::vector<std::string>{"index", "name"}));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.Cell(1, "name"), "second");
    EXPECT_EQ(t.Cell(2, "name"), "");      // a short row
    EXPECT_EQ(t.Cell(0, "missing"), "");  // no such column
    bool ok = true;
    EXPECT_EQ(t.Number(2, "index", -1, &ok), 2);
    EXPECT_EQ(t.Number(2, "name", 7, &ok), 7);  // empty: the fallback
    EXPECT_TRUE(ok);
    t.Number(0, "name", 0, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(Generator, MissingTablesAreErrorsUnlessOptional) {
    ManifestTable t;
    std::string error;
    EXPECT_TRUE(Manifest_Read(dir_ + "/none.tsv", true, &t, &error));
    EXPECT_TRUE(t.rows.empty());
    EXPECT_FALSE(Manifest_Read(dir_ + "/none.tsv", false, &t, &error));
    EXPECT_NE(error.find("none.tsv"), std::string::npos) << error;
    Write("empty.tsv", "# only a comment\n");
    EXPECT_FALSE(Manifest_Read(dir_ + "/empty.tsv", false, &t, &error));
    EXPECT_NE(error.find("no header"), std::string::npos) << error;
}

TEST_F(Generator, DescribesTheManifestWithEventsBoundToTheirRows) {
    Write("events.tsv", "row\tobject\tevent\tnumber\n1466\to_ctrl\tCreate\t0\n1467\to_other\tCollision\t0\n"
                        "1468\tUnused\tOther\t1468\n1469\to_ctrl\tPreCreate\t0\n");
    GameDescription d;
    std::string error;
    ASSERT_TRUE(Describe(&d, &error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteGameDataBytes(d, &bytes, &error)) << error;
    const std::vector<std::string> tags = Tags(d);
    for (const char* tag : {"OBJT", "SPRT", "BGND", "ROOM", "SHDR", "SOND"})
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
    EXPECT_EQ(d.header.roomOrder, (std::vector<std::string>{"rm_one"}));
    EXPECT_EQ(d.header.debugByte & 1, 1) << "the game runs as a release, not under the debugger";
    EXPECT_EQ(d.header.gameSpeed, 60.0f);
    ASSERT_TRUE(d.options.has_value());
    EXPECT_TRUE(d.options->newAudio);
    // Three frames of the sprite, the tile sheet: regions on one page.
    EXPECT_EQ(d.textureRegions.size(), 4u);
    EXPECT_EQ(d.texturePages.size(), 1u);
    const AudioDesc* audio = DescriptionAudio_Find(d);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->sounds.size(), 1u);
    EXPECT_EQ(audio->sounds[0].name, "snd_one");
}

struct BadCase {
    const char* file;
    std::string text;
    const char* message;  // part of the error
};

TEST_F(Generator, BadRowsAreNamedInTheError) {
    const std::string spritesHead = "index\tname\twidth\theight\tframes\txorigin\tyorigin\tbbox_left\tbbox_top\t"
                                    "bbox_right\tbbox_bottom\tmask\tart\n";
    const std::vector<BadCase> cases = {
        {"objects.tsv", "index\tname\n1\to_gap\n", "objects.tsv: row 1: object indices must run"},
        {"objects.tsv", "index\tname\tvisible\n0\to_a\t2\n", "visible \"2\" is not a number from 0 to 1"},
        {"objects.tsv", "index\tname\n0\to_a\n1\to_a\n", "row 2: empty or repeated name"},
        {"objects.tsv", "index\tname\tparent\n0\to_a\to_nobody\n", "row 1: parent \"o_nobody\" is not an object"},
        {"objects.tsv", "index\tname\tparent\n0\to_a\t-\n1\to_b\t7\n", "row 2: parent 7 is not an object index"},
        {"objects.tsv", "index\tname\tparent\n0\to_a\to_a\n", "row 1: the parents lead back to the object: o_a -> o_a"},
        // A loop of three below an object that leads into it: the loop is named from where it closes.
        {"objects.tsv", "index\tname\tparent\n0\to_top\to_b\n1\to_a\to_c\n2\to_b\to_a\n3\to_c\t2\n",
         "row 3: the parents lead back to the object: o_b -> o_a -> o_c -> o_b"},
        {"sprites.tsv", spritesHead + "0\ts\t8\t8\t1\t0\t0\t0\t0\t7\t7\trect\tdragon\n",
         "unknown art kind \"dragon\""},
        {"sprites.tsv", spritesHead + "0\ts\t8\t8\t1\t0\t0\t0\t0\t7\t7\toval\thero\n",
         "mask must be rect or precise"},
        {"sprites.tsv", spritesHead + "0\ts\tx\t8\t1\t0\t0\t0\t0\t7\t7\trect\thero\n",
         "width \"x\" is not a number"},
        {"sounds.tsv", "index\tname\tkind\tseconds\tloop\n0\tsnd\tbeep\t0.1\t0\n", "kind must be tone, noise or music"},
        {"sounds.tsv", "index\tname\tkind\tseconds\tloop\n0\tsnd\ttone\t0\t0\n", "seconds must be above 0"},
        {"tilesets.tsv", "index\tname\ttiles\tcolumns\tcolour\n0\tts\t4\t2\tgreen\n", "colour must be six hex digits"},
        {"events.tsv", "row\tobject\tevent\tnumber\n1466\to_nobody\tCreate\t0\n", "no object \"o_nobody\""},
        {"events.tsv", "row\tobject\tevent\tnumber\n1466\to_ctrl\tJump\t0\n", "unknown event \"Jump\""},
        {"room.tsv", "key\tvalue\nname\trm\n", "needs a number"},
    };
    for (const BadCase& c : cases) {
        SetUp();  // a fresh good manifest (the folder is reused)
        Write(c.file, c.text);
        GameDescription d;
        std::string error;
        EXPECT_FALSE(Describe(&d, &error)) << c.file << ": " << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << "wanted \"" << c.message << "\", got \"" << error << "\"";
    }
}

TEST_F(Generator, ShaderFilesPairByIndexAndRunWithoutGaps) {
    Write("shaders/0_sh_a.vsh", "v");
    Write("shaders/0_sh_a.fsh", "f");
    Write("shaders/2_sh_c.vsh", "v");
    Write("shaders/2_sh_c.fsh", "f");
    GameDescription d;
    std::string error;
    EXPECT_FALSE(Describe(&d, &error));
    EXPECT_NE(error.find("1 is missing"), std::string::npos) << error;
    Write("shaders/1_sh_b.vsh", "v");
    GameDescription d2;
    EXPECT_FALSE(Describe(&d2, &error));
    EXPECT_NE(error.find("needs both .vsh and .fsh"), std::string::npos) << error;
    Write("shaders/1_sh_b.fsh", "f");
    GameDescription d3;
    EXPECT_TRUE(Describe(&d3, &error)) << error;
}

// Every frame of an animation differs from the others, for every art kind.
TEST(GeneratorArt, FramesOfAnAnimationDiffer) {
    for (const char* kind : {"hero", "enemy", "bullet", "pickup", "wall", "tile", "ui", "effect", "text"}) {
        ASSERT_TRUE(Art_IsKind(kind));
        const int32_t frames = 4;
        std::vector<Picture> pics;
        for (int32_t f = 0; f < frames; ++f) pics.push_back(Art_Draw(kind, 16, 12, f, frames, 7));
        for (int32_t a = 0; a < frames; ++a) {
            EXPECT_EQ(pics[a].rgba.size(), size_t(16 * 12 * 4));
            bool drawn = false;
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = 0; x < 16; ++x) drawn = drawn || pics[a].Alpha(x, y) != 0;
            EXPECT_TRUE(drawn) << kind << " frame " << a;
            for (int32_t b = a + 1; b < frames; ++b) EXPECT_TRUE(pics[a].rgba != pics[b].rgba) << kind << " " << a << " " << b;
        }
    }
    EXPECT_FALSE(Art_IsKind("dragon"));
}

TEST(GeneratorArt, KindsAndSpritesGetTheirOwnColours) {
    EXPECT_TRUE(Art_Draw("pickup", 8, 8, 0, 1, 1).rgba != Art_Draw("pickup", 8, 8, 0, 1, 2).rgba);
    EXPECT_TRUE(Art_Draw("pickup", 8, 8, 0, 1, 1).rgba != Art_Draw("wall", 8, 8, 0, 1, 1).rgba);
}

TEST(GeneratorArt, TileZeroIsEmptyAndOthersDiffer) {
    const Picture empty = Art_Tile(0x405060, 0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(empty.Alpha(x, y), 0);
    EXPECT_TRUE(Art_Tile(0x405060, 1).rgba != Art_Tile(0x405060, 2).rgba);
    EXPECT_EQ(Art_Tile(0x405060, 3).Alpha(0, 0), 255);
}

TEST(GeneratorArt, SoundsAreMonoWavOfTheirLength) {
    struct Case {
        const char* kind;
        double seconds;
    };
    for (const Case& c : {Case{"tone", 0.2}, Case{"noise", 0.5}, Case{"music", 2.0}}) {
        ASSERT_TRUE(Art_IsSoundKind(c.kind));
        const std::vector<uint8_t> wav = Art_Sound(c.kind, c.seconds, 3);
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
        uint32_t dataBytes = 0;
        std::memcpy(&dataBytes, wav.data() + 40, 4);
        EXPECT_EQ(dataBytes, uint32_t(c.seconds * 22050) * 2) << c.kind;
        bool sound = false;
        for (size_t i = 44; i + 1 < wav.size(); i += 2) sound = sound || wav[i] != 0 || wav[i + 1] != 0;
        EXPECT_TRUE(sound) << c.kind;
    }
    EXPECT_FALSE(Art_IsSoundKind("speech"));
}

}  // namespace gamedatagen
