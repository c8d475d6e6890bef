// The data-file generator on small manifests of the test's own: the table
// reader, clear errors for bad rows, events bound to their rows, and the
// placeholder art and sounds it draws, with the game manifest's key caps and
// tournament cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/runner/startup/EndToEndSupport.h"
#include "tests/game/Contrast.h"
#include "tools/datafile/WriteSounds.h"
#include "tools/gamedata/Art.h"
#include "tools/gamedata/GameData.h"
#include "tools/gamedata/Manifest.h"
#include "tools/gamedata/Placement.h"
#include "tools/gamedata/SceneArt.h"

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
        Write("room.tsv", "key\tvalue\nname\tr_one\nwidth\t480\nheight\t270\nspeed\t60\ncolour\t000000\n"
                          "view_width\t480\nview_height\t270\ncontroller\to_ctrl\ncontroller_x\t0\ncontroller_y\t0\n"
                          "background_layer\tBackground\nbackground_depth\t100\nbackground_colour\t203040\n"
                          "background_sprite\ts_one\ninstances_layer\tInstances\ninstances_depth\t0\n");
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    bool Describe(GameDescription* desc, std::string* error) {
        return GameData_Describe({dir_, "", "", "", ""}, desc, error);
    }
    // With the system's faces, and the manifest folder as the texts' folder.
    bool DescribeWithFaces(GameDescription* desc, std::string* error) {
        return GameData_Describe({dir_, kSans, kSans, kCjk, dir_}, desc, error);
    }
    // Each case on a fresh manifest with `base`'s files, its own file written
    // over them: the description fails with the case's words in the error.
    template <typename Case>
    void ExpectEachFails(const std::vector<Case>& cases, const std::function<void()>& base) {
        for (const Case& c : cases) {
            SetUp();
            base();
            Write(c.file, c.text);
            GameDescription d;
            std::string error;
            EXPECT_FALSE(DescribeWithFaces(&d, &error)) << c.file << ": " << c.text;
            EXPECT_NE(error.find(c.message), std::string::npos) << "wanted \"" << c.message << "\", got \"" << error << "\"";
        }
    }
    static constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // fonts-dejavu-core
    static constexpr const char* kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";   // fonts-wqy-microhei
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
    EXPECT_EQ(d.header.roomOrder, (std::vector<std::string>{"r_one"}));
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
        {"sounds.tsv", "index\tname\tkind\tseconds\tloop\n0\tsnd\tbuzz\t0.1\t0\n", "kind must be tone, noise, music, song, chime, whoosh_up, whoosh_down, ambience, thud, beeps_up, beeps_down, click, beep, beep_high, rise, chirp, warble or snap"},
        {"sounds.tsv", "index\tname\tkind\tseconds\tloop\n0\tsnd\ttone\t0\t0\n", "seconds must be above 0"},
        {"sounds.tsv", "index\tname\tkind\tseconds\tloop\n0\tsnd\tsong\t61\t0\n",
         "row 1: seconds must be above 0 and at most 60 (a longer sound streams: stream 1)"},
        {"sounds.tsv", "index\tname\tkind\tseconds\tloop\tstream\n0\tsnd\tsong\t601\t0\t1\n",
         "row 1: seconds must be above 0 and at most 600 for a streamed sound"},
        {"sounds.tsv", "index\tname\tkind\tseconds\tloop\tstream\n0\tsnd\tsong\t6\t0\t2\n",
         "stream \"2\" is not a number from 0 to 1"},
        {"tilesets.tsv", "index\tname\ttiles\tcolumns\tcolour\n0\tts\t4\t2\tgreen\n", "colour must be six hex digits"},
        {"tilesets.tsv", "index\tname\ttiles\tcolumns\tcolour\tlayout\n0\tts\t4\t2\t405060\tcave\n",
         "row 1: unknown layout \"cave\""},
        {"tilesets.tsv", "index\tname\ttiles\tcolumns\tcolour\tlayout\tarea\n0\tts\t4\t2\t405060\tarea\tnear\n",
         "area \"near\" is not a number"},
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

// A sound with stream 1 is described as a file stream naming its Ogg file
// beside the data file and carries no samples; its samples, written for the
// encoder, last its whole length (longer than the data file's own sounds may).
TEST_F(Generator, AStreamedSoundNamesItsOggFileAndItsSamplesAreWrittenApart) {
    Write("sounds.tsv", "index\tname\tkind\tseconds\tloop\tstream\n0\tsnd_one\ttone\t0.1\t0\t0\n"
                        "1\tsnd_long\tsong\t90\t0\t1\n");
    GameDescription d;
    std::string error;
    ASSERT_TRUE(Describe(&d, &error)) << error;
    const AudioDesc* audio = DescriptionAudio_Find(d);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->sounds.size(), 2u);
    EXPECT_EQ(audio->sounds[0].kind, 0);
    EXPECT_FALSE(audio->sounds[0].data.empty());
    EXPECT_EQ(audio->sounds[1].kind, 100);
    EXPECT_EQ(audio->sounds[1].fileName, "snd_long.ogg");
    EXPECT_EQ(audio->sounds[1].extension, ".ogg");
    EXPECT_TRUE(audio->sounds[1].data.empty()) << "the data file keeps no samples of a streamed sound";

    const std::string wav = dir_ + "/snd_long.wav";
    ASSERT_TRUE(GameData_WriteStreamedSound(dir_, "snd_long", wav, &error)) << error;
    EXPECT_EQ(std::filesystem::file_size(wav), 44u + uint64_t(90 * 22050) * 2);
    EXPECT_FALSE(GameData_WriteStreamedSound(dir_, "snd_one", wav, &error));
    EXPECT_NE(error.find("snd_one is kept in the data file, not streamed"), std::string::npos) << error;
    EXPECT_FALSE(GameData_WriteStreamedSound(dir_, "snd_none", wav, &error));
    EXPECT_NE(error.find("no sound is named snd_none"), std::string::npos) << error;
}

const RenderedFont* FontNamed(const std::vector<RenderedFont>& fonts, const std::string& name) {
    for (const RenderedFont& f : fonts)
        if (f.font.name == name) return &f;
    return nullptr;
}

// Whether the glyph's box on the sheet has a drawn pixel.
bool Inked(const RenderedFont& f, const FontGlyphDesc& g) {
    for (int32_t y = g.y; y < g.y + g.height; ++y)
        for (int32_t x = g.x; x < g.x + g.width; ++x)
            if (f.sheet.Alpha(x, y) != 0) return true;
    return false;
}

// A font that shows texts holds its range and every character the texts use,
// escaped ones too, rendered from its face; a long list wraps into rows that
// fit a texture page.
TEST_F(Generator, AFontHoldsItsRangeAndTheCharactersOfItsTexts) {
    std::string many;  // 700 Korean syllables: more than one row of glyphs
    for (char32_t c = 0xAC00; c < 0xAC00 + 700; ++c) {
        many += char(0xE0 | (c >> 12));
        many += char(0x80 | ((c >> 6) & 0x3F));
        many += char(0x80 | (c & 0x3F));
    }
    Write("a.txt", "\xEF\xBB\xBF{\"root\": {\"back\": \"\xE6\x88\xBB\xE3\x82\x8B\", \"x\": \"\\u4e2d\\n\"}}");
    Write("b.txt", "{\"root\": {\"many\": \"" + many + "\"}}");
    Write("fonts.tsv", "index\tname\tpixels\tfirst\tlast\tbold\tline_height\tface\ttexts\traise\talso\n"
                       "0\tfont_a\t7\t48\t57\t0\t0\tsans\t\t0\t2022\n"
                       "1\tfont_cjk\t12\t65\t70\t0\t14\tcjk\ta.txt b.txt\n");
    std::vector<RenderedFont> fonts;
    std::string error;
    ASSERT_TRUE(GameData_Fonts({dir_, kSans, kSans, kCjk, dir_}, &fonts, &error)) << error;
    ASSERT_EQ(fonts.size(), 2u);
    const FontDesc* plain = &fonts[0].font;
    const FontDesc* cjk = &fonts[1].font;
    ASSERT_EQ(FontNamed(fonts, "font_cjk"), &fonts[1]);
    // The digits and the one character the row adds, drawn.
    ASSERT_EQ(plain->glyphs.size(), 11u);
    EXPECT_EQ(plain->glyphs.back().character, 0x2022);
    EXPECT_EQ(plain->last, 0x2022);
    EXPECT_TRUE(Inked(fonts[0], plain->glyphs.back()));
    EXPECT_EQ(plain->faceName, "DejaVu Sans");
    std::vector<uint16_t> want;
    for (uint16_t c = 65; c <= 70; ++c) want.push_back(c);
    // The JSON's own characters, the texts, the escaped one; not the mark, not the line feed.
    for (char c : std::string(" \",:abckmnortxy{}")) want.push_back(uint16_t(c));
    for (uint16_t c : {0x4E2D, 0x623B, 0x308B}) want.push_back(c);
    for (uint16_t c = 0xAC00; c < 0xAC00 + 700; ++c) want.push_back(c);
    std::sort(want.begin(), want.end());
    want.erase(std::unique(want.begin(), want.end()), want.end());
    std::vector<uint16_t> got;
    for (const FontGlyphDesc& g : cjk->glyphs) got.push_back(g.character);
    EXPECT_EQ(got, want);
    EXPECT_EQ(cjk->first, 32);
    EXPECT_EQ(cjk->last, 0xAC00 + 699);
    EXPECT_EQ(cjk->faceName, "WenQuanYi Micro Hei");
    int32_t rows = 0;
    for (const FontGlyphDesc& g : cjk->glyphs) {
        EXPECT_EQ(g.height, 14) << g.character;
        EXPECT_LE(g.x + g.width, 2046) << g.character;
        EXPECT_EQ(g.y % 15, 0) << g.character;
        rows = std::max(rows, g.y / 15 + 1);
        EXPECT_LE(g.y + g.height, fonts[1].sheet.height) << g.character;
        if (g.character >= 0x3000) {
            EXPECT_GT(g.width, 6) << g.character;
            EXPECT_GT(g.shift, 6) << g.character;
            EXPECT_TRUE(Inked(fonts[1], g)) << g.character;
        }
    }
    EXPECT_GE(rows, 4);
    EXPECT_LE(fonts[1].sheet.width, 2046);
    // The whole description places the sheet on a page like every other picture.
    GameDescription d;
    EXPECT_TRUE(DescribeWithFaces(&d, &error)) << error;
}

// A font's raise is how many pixels above the point a draw names its texts
// stand, below it where negative, none where the row leaves it empty; the
// glyphs are the same whatever it is.
TEST_F(Generator, AFontsRaiseMovesItsTextsFromTheDrawPointAndNotItsGlyphs) {
    Write("fonts.tsv", "index\tname\tpixels\tfirst\tlast\tbold\tline_height\tface\ttexts\traise\n"
                       "0\tup\t10\t48\t57\t0\t12\tsans\t\t7\n"
                       "1\tdown\t10\t48\t57\t0\t12\tsans\t\t-1\n"
                       "2\tnone\t10\t48\t57\t0\t12\tsans\t\t\n");
    std::vector<RenderedFont> fonts;
    std::string error;
    ASSERT_TRUE(GameData_Fonts({dir_, kSans, kSans, kCjk, dir_}, &fonts, &error)) << error;
    ASSERT_EQ(fonts.size(), 3u);
    EXPECT_EQ(fonts[0].font.ascenderOffset, 7);
    EXPECT_EQ(fonts[1].font.ascenderOffset, -1);
    EXPECT_EQ(fonts[2].font.ascenderOffset, 0);
    for (size_t f = 0; f < 2; ++f) {
        ASSERT_EQ(fonts[f].font.glyphs.size(), fonts[2].font.glyphs.size());
        for (size_t g = 0; g < fonts[2].font.glyphs.size(); ++g) {
            const FontGlyphDesc& a = fonts[f].font.glyphs[g];
            const FontGlyphDesc& b = fonts[2].font.glyphs[g];
            EXPECT_EQ(std::tie(a.character, a.x, a.y, a.width, a.height, a.shift, a.offset),
                      std::tie(b.character, b.x, b.y, b.width, b.height, b.shift, b.offset));
        }
        EXPECT_EQ(fonts[f].sheet.rgba, fonts[2].sheet.rgba) << fonts[f].font.name;
    }
}

TEST_F(Generator, FontRowsThatCannotBeRenderedAreNamedInTheError) {
    const std::string head = "index\tname\tpixels\tfirst\tlast\tbold\tline_height\tface\ttexts\n";
    const std::string head2 = "index\tname\tpixels\tfirst\tlast\tbold\tline_height\tface\ttexts\traise\talso\n";
    const std::vector<BadCase> cases = {
        {"fonts.tsv", head + "0\tf\t12\t32\t127\t0\t0\tserif\n", "face \"serif\" is not sans, cjk or pixel"},
        {"fonts.tsv", head + "0\tf\t12\t32\t127\t0\t0\tcjk\tnone.txt\n", "none.txt: cannot be read"},
        // The sans face has no Japanese.
        {"t.txt", "{\"a\": \"\xE6\x88\xBB\"}", "f: t.txt uses U+623B, which"},
        {"t.txt", "{\"a\": \"\xE6\x88\"}", "t.txt: byte 7: not UTF-8"},
        {"t.txt", "{\"a\": \"\xFF\"}", "t.txt: byte 7: not UTF-8"},
        {"t.txt", "{\"a\": \"\xF0\x9F\x98\x80\"}", "t.txt: byte 7: a character beyond U+FFFF"},
        {"t.txt", "{\"a\": \"\\ud83d\\ude00\"}", "t.txt: byte 7: a character beyond U+FFFF"},
        {"t.txt", "{\"a\": \"\\u12\"}", "t.txt: byte 7: \\u is not followed by four hex digits"},
        // A character the code writes: in hex, and in the face.
        {"fonts.tsv", head2 + "0\tf\t12\t32\t127\t0\t0\tsans\t\t0\tzz\n", "also \"zz\" is no character code in hex"},
        {"fonts.tsv", head2 + "0\tf\t12\t32\t127\t0\t0\tsans\t\t0\t10\n", "also \"10\" is no character code in hex"},
        {"fonts.tsv", head2 + "0\tf\t12\t32\t127\t0\t0\tsans\t\t0\t623b\n", "DejaVuSans.ttf has no glyph for U+623B"},
        // Drawn at most 32 pixels above or below the point a draw names.
        {"fonts.tsv", head2 + "0\tf\t12\t32\t127\t0\t0\tsans\t\t33\n", "raise \"33\" is not a number from -32 to 32"},
        {"fonts.tsv", head2 + "0\tf\t12\t32\t127\t0\t0\tsans\t\t-33\n", "raise \"-33\" is not a number from -32 to 32"},
        {"fonts.tsv", head2 + "0\tf\t12\t32\t127\t0\t0\tsans\t\tup\n", "raise \"up\" is not a number from -32 to 32"},
    };
    ExpectEachFails(cases, [&] {
        Write("fonts.tsv", head + "0\tf\t12\t32\t127\t0\t0\tsans\tt.txt\n");
        Write("t.txt", "{}");
    });
}

// The pixel face draws the manifest's glyphs as they stand: each a pixel right
// of the pen and a pixel before the next, the space by its own width, the bold
// font a pixel wider with the gaps inside a stroke kept open; the line is the
// glyphs' rows.
const char kPixelGlyphs[] =
    "# two strips of three rows\n# (comments at the head)\n\n"
    "space a   \xC3\xA4\n"
    "..    .#. #.#\n"
    "..    #.# .#.\n"
    "..    ### #.#\n"
    "\n"
    "m\n"
    "#.#\n"
    "#.#\n"
    "###\n";

// Each row of a glyph as drawn on the sheet, then its shift.
std::vector<std::string> Drawn(const RenderedFont& f, uint16_t c) {
    std::vector<std::string> rows;
    for (const FontGlyphDesc& g : f.font.glyphs) {
        if (g.character != c) continue;
        for (int32_t y = 0; y < g.height; ++y) {
            std::string row;
            for (int32_t x = 0; x < g.width; ++x) row += f.sheet.Alpha(g.x + x, g.y + y) ? '#' : '.';
            rows.push_back(row);
        }
        rows.push_back(std::to_string(g.shift));
    }
    return rows;
}

TEST_F(Generator, APixelFontDrawsTheManifestsGlyphs) {
    Write("pixel_glyphs.txt", kPixelGlyphs);
    Write("t.txt", "m\xC3\xA4 ");
    Write("fonts.tsv", "index\tname\tpixels\tfirst\tlast\tbold\tline_height\tface\ttexts\n"
                       "0\tfont_p\t8\t97\t97\t0\t3\tpixel\tt.txt\n1\tfont_b\t8\t97\t97\t1\t0\tpixel\tt.txt\n");
    std::vector<RenderedFont> fonts;
    std::string error;
    ASSERT_TRUE(GameData_Fonts({dir_, kSans, kSans, kCjk, dir_}, &fonts, &error)) << error;
    ASSERT_EQ(fonts.size(), 2u);
    const RenderedFont& plain = fonts[0];
    std::vector<uint16_t> got;
    for (const FontGlyphDesc& g : plain.font.glyphs) got.push_back(g.character);
    EXPECT_EQ(got, (std::vector<uint16_t>{' ', 'a', 'm', 0xE4}));
    EXPECT_EQ(plain.font.faceName, "Quillfray Pixel");
    for (const FontGlyphDesc& g : plain.font.glyphs) {
        EXPECT_EQ(g.height, 3) << g.character;
        EXPECT_EQ(g.offset, g.character == ' ' ? 0 : 1) << g.character;  // a pixel right of the pen
    }
    using Rows = std::vector<std::string>;
    EXPECT_EQ(Drawn(plain, ' '), (Rows{"..", "..", "..", "2"}));
    EXPECT_EQ(Drawn(plain, 'a'), (Rows{".#.", "#.#", "###", "4"}));
    EXPECT_EQ(Drawn(plain, 0xE4), (Rows{"#.#", ".#.", "#.#", "4"}));
    EXPECT_EQ(Drawn(plain, 'm'), (Rows{"#.#", "#.#", "###", "4"}));
    const RenderedFont& bold = fonts[1];
    EXPECT_EQ(Drawn(bold, ' '), (Rows{"...", "...", "...", "3"}));
    EXPECT_EQ(Drawn(bold, 'a'), (Rows{".##.", "#.##", "####", "5"}));
    EXPECT_EQ(Drawn(bold, 'm'), (Rows{"#.##", "#.##", "####", "5"}));
}

TEST_F(Generator, PixelGlyphsThatAreNotWholeAreNamedInTheError) {
    const std::string head = "index\tname\tpixels\tfirst\tlast\tbold\tline_height\tface\ttexts\n";
    const std::vector<BadCase> cases = {
        {"pixel_glyphs.txt", "a a\n# #\n", "pixel_glyphs.txt: line 1: \"a\" is drawn twice"},
        {"pixel_glyphs.txt", "a\n#\n\nb a\n# #\n", "line 4: \"a\" is drawn twice"},
        {"pixel_glyphs.txt", "ab\n#\n", "line 1: \"ab\" is not one character"},
        {"pixel_glyphs.txt", "a b\n# # #\n", "line 2: a row of 3 glyphs under 2 characters"},
        {"pixel_glyphs.txt", "a\n##\n#\n", "line 3: the glyph of \"a\" changes its width"},
        {"pixel_glyphs.txt", "a\n#o\n", "line 2: \"#o\" is not drawn in # and ."},
        {"pixel_glyphs.txt", "a\n#\n#\n\nb\n#\n", "line 5: a strip of 1 rows in a font of 2"},
        {"pixel_glyphs.txt", "a\n", "line 1: no rows under the characters"},
        {"pixel_glyphs.txt", "# only a comment\n", "pixel_glyphs.txt: no glyphs"},
        {"fonts.tsv", head + "0\tf\t8\t97\t97\t0\t9\tpixel\n", "line_height 9 is not the 3 rows of the pixel glyphs"},
        {"fonts.tsv", head + "0\tf\t8\t33\t33\t0\t0\tpixel\n", "has no glyph for U+0021 of its range"},
        {"t.txt", "ab", "f: t.txt uses U+0062, which "}, {"t.txt", "ab", "/pixel_glyphs.txt has no glyph for"},
    };
    ExpectEachFails(cases, [&] {
        Write("fonts.tsv", head + "0\tf\t8\t97\t97\t0\t0\tpixel\tt.txt\n");
        Write("pixel_glyphs.txt", kPixelGlyphs);
        Write("t.txt", "a");
    });
    // Without the file the font cannot be drawn.
    SetUp();
    Write("fonts.tsv", head + "0\tf\t8\t97\t97\t0\t0\tpixel\n");
    GameDescription d;
    std::string error;
    EXPECT_FALSE(DescribeWithFaces(&d, &error));
    EXPECT_NE(error.find("pixel_glyphs.txt: cannot be read"), std::string::npos) << error;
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

// What a tile shows, measured: the mean brightness, the share of its
// pixels in a colour, the pixels of the three rows or columns along a side.
struct TileMeasure {
    const Picture& pic;
    double Brightness() const {
        double sum = 0;
        for (size_t i = 0; i < pic.rgba.size(); i += 4) sum += pic.rgba[i] + pic.rgba[i + 1] + pic.rgba[i + 2];
        return sum / (3.0 * 256);
    }
    uint32_t At(int32_t x, int32_t y) const {
        const uint8_t* p = &pic.rgba[(size_t(y) * 16 + size_t(x)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    int32_t Count(uint32_t rgb) const {
        int32_t n = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) n += At(x, y) == rgb;
        return n;
    }
    // Pixels of colour rgb in the band three deep along a side (0 top, 1 bottom, 2 left, 3 right).
    int32_t AlongSide(int32_t side, uint32_t rgb) const {
        int32_t n = 0;
        for (int32_t a = 0; a < 16; ++a)
            for (int32_t d = 0; d < 3; ++d) {
                const int32_t x = side == 2 ? d : side == 3 ? 15 - d : a;
                const int32_t y = side == 0 ? d : side == 1 ? 15 - d : a;
                n += At(x, y) == rgb;
            }
        return n;
    }
    // How far the channels of a pixel lie apart, on average: low for grey.
    double Spread() const {
        double sum = 0;
        for (size_t i = 0; i < pic.rgba.size(); i += 4)
            sum += std::max({pic.rgba[i], pic.rgba[i + 1], pic.rgba[i + 2]}) -
                   std::min({pic.rgba[i], pic.rgba[i + 1], pic.rgba[i + 2]});
        return sum / 256;
    }
    // Redness against greenness, which tells earth from a green floor.
    double RedOverGreen() const {
        double r = 0, g = 0;
        for (size_t i = 0; i < pic.rgba.size(); i += 4) {
            r += pic.rgba[i];
            g += pic.rgba[i + 1];
        }
        return r / std::max(g, 1.0);
    }
};

constexpr uint32_t kSwampGreen = 0x4f7a3a;
constexpr uint32_t kRailSteel = 0xc8ccd4;
constexpr uint32_t kBarRed = 0xd03020;

TEST(GeneratorArt, TileFamiliesOfAnAreaSetLookApart) {
    const std::vector<uint32_t> none;
    auto tile = [&](const char* layout, int32_t k) { return Art_LayoutTile(layout, kSwampGreen, none, k); };
    // By family: floors (code less 1), stone, shadowed floors and stone, dirt, shadowed dirt, solids.
    struct Case {
        int32_t tile;
        TileGround ground;
    };
    for (const Case& c : {Case{1, TileGround::Floor}, Case{8, TileGround::Floor}, Case{9, TileGround::Stone},
                          Case{11, TileGround::Stone}, Case{12, TileGround::ShadowFloor}, Case{16, TileGround::ShadowStone},
                          Case{18, TileGround::ShadowFloor}, Case{20, TileGround::ShadowFloor}, Case{21, TileGround::Dirt},
                          Case{26, TileGround::Dirt}, Case{27, TileGround::ShadowDirt}, Case{29, TileGround::ShadowDirt},
                          Case{30, TileGround::Solid}, Case{32, TileGround::Solid}})
        EXPECT_EQ(int(Art_TileLookOf("area", c.tile).ground), int(c.ground)) << c.tile;
    const Picture floor = tile("area", 2), shadow = tile("area", 13), stone = tile("area", 10), dirt = tile("area", 22),
                  shadowDirt = tile("area", 28), solid = tile("area", 31);
    const TileMeasure f{floor}, sh{shadow}, st{stone}, d{dirt}, sd{shadowDirt}, so{solid};
    EXPECT_LT(sh.Brightness(), 0.7 * f.Brightness()) << "the shadowed floor is darker";
    EXPECT_LT(sd.Brightness(), 0.7 * d.Brightness()) << "the shadowed dirt is darker";
    EXPECT_GT(d.RedOverGreen(), f.RedOverGreen() + 0.3) << "dirt is brown, not the floor's green";
    EXPECT_LT(st.Spread(), 0.6 * f.Spread()) << "stone is greyer than the floor";
    EXPECT_LT(so.Brightness(), f.Brightness()) << "a solid block is darker than the floor it stands on";
    for (const Picture* p : {&floor, &shadow, &stone, &dirt, &shadowDirt, &solid})
        for (const Picture* q : {&floor, &shadow, &stone, &dirt, &shadowDirt, &solid})
            if (p != q) {
                EXPECT_TRUE(p->rgba != q->rgba);
            }
    // The shop's floors are laid out as an area's; its set has no solids.
    EXPECT_EQ(int(Art_TileLookOf("shop", 12).ground), int(TileGround::ShadowFloor));
}

TEST(GeneratorArt, DungeonTracksShowRailsAndTheirEndsABarOnTheirSide) {
    const std::vector<uint32_t> none;
    struct Case {
        int32_t tile;
        TileRails rails;
        TileGround ground;
        int32_t barSide;  // -1 none; 0 top, 1 bottom, 2 left, 3 right
    };
    const Case cases[] = {
        {33, TileRails::Across, TileGround::Floor, -1},      {36, TileRails::Across, TileGround::ShadowFloor, -1},
        {37, TileRails::Down, TileGround::Floor, -1},        {40, TileRails::Down, TileGround::ShadowFloor, -1},
        {41, TileRails::Across, TileGround::Dirt, -1},       {44, TileRails::Down, TileGround::ShadowDirt, -1},
        {45, TileRails::Both, TileGround::Floor, -1},        {48, TileRails::Both, TileGround::ShadowDirt, -1},
        {49, TileRails::Down, TileGround::Floor, 0},         {50, TileRails::Down, TileGround::Floor, 1},
        {51, TileRails::Across, TileGround::Floor, 2},       {52, TileRails::Across, TileGround::Floor, 3},
        {53, TileRails::Both, TileGround::Floor, 0},         {56, TileRails::Both, TileGround::Floor, 3},
        {57, TileRails::Down, TileGround::Dirt, 0},          {60, TileRails::Across, TileGround::Dirt, 3},
        {61, TileRails::Both, TileGround::Dirt, 0},          {64, TileRails::Both, TileGround::Dirt, 3},
    };
    for (const Case& c : cases) {
        const TileLook look = Art_TileLookOf("dungeon", c.tile);
        EXPECT_EQ(int(look.rails), int(c.rails)) << c.tile;
        EXPECT_EQ(int(look.ground), int(c.ground)) << c.tile;
        const Picture pic = Art_LayoutTile("dungeon", 0x5a5060, none, c.tile);
        const TileMeasure m{pic};
        EXPECT_GE(m.Count(kRailSteel), 16) << c.tile << " shows its rails";
        for (int32_t side = 0; side < 4; ++side)
            EXPECT_EQ(m.AlongSide(side, kBarRed) == 48, side == c.barSide) << c.tile << " side " << side;
        // A rail across runs along rows 4 and 11, one down along columns 4 and 11.
        const bool across = c.rails != TileRails::Down, down = c.rails != TileRails::Across;
        EXPECT_EQ(m.At(7, 4) == kRailSteel, across) << c.tile;
        EXPECT_EQ(m.At(4, 7) == kRailSteel, down) << c.tile;
    }
    // Below the tracks the dungeon's set is an area's; the other sets have no tracks.
    EXPECT_EQ(int(Art_TileLookOf("dungeon", 30).ground), int(TileGround::Solid));
    EXPECT_EQ(int(Art_TileLookOf("area", 45).rails), int(TileRails::None));
    EXPECT_EQ(int(Art_TileLookOf("rift", 40).ground), int(TileGround::Crack));
    EXPECT_EQ(int(Art_TileLookOf("rift", 20).ground), int(TileGround::ShadowFloor));
}

TEST(GeneratorArt, EachCoverTileTakesTheColourOfTheAreaItCovers) {
    const std::vector<uint32_t> areas = {0x4f7a3a, 0x6e7f80, 0xa0442e, 0xc2a46b, 0x5a5060, 0x6a3f9a};
    std::vector<Picture> covers;
    for (int32_t k = 1; k <= 6; ++k) {
        EXPECT_EQ(Art_TileLookOf("cover", k).cover, k - 1);
        covers.push_back(Art_LayoutTile("cover", 0x303838, areas, k));
    }
    for (size_t a = 0; a < covers.size(); ++a) {
        // Darker than the area's own floor, so the level's edge shows.
        const Picture floor = Art_LayoutTile("area", areas[a], {}, 1);
        EXPECT_LT(TileMeasure{covers[a]}.Brightness(), 0.6 * TileMeasure{floor}.Brightness()) << a;
        for (size_t b = a + 1; b < covers.size(); ++b) EXPECT_TRUE(covers[a].rgba != covers[b].rgba) << a << " " << b;
    }
    EXPECT_EQ(Art_LayoutTile("cover", 0x303838, areas, 0).Alpha(3, 3), 0);
    EXPECT_FALSE(Art_IsTileLayout("cave"));
}

TEST(GeneratorArt, SoundsAreMonoWavOfTheirLength) {
    struct Case {
        const char* kind;
        double seconds;
    };
    for (const Case& c : {Case{"tone", 0.2}, Case{"noise", 0.5}, Case{"music", 2.0}, Case{"song", 70.0}, Case{"chime", 1.0},
                          Case{"whoosh_up", 0.7}, Case{"whoosh_down", 0.7}, Case{"ambience", 6.0}, Case{"thud", 0.3},
                          Case{"beeps_up", 0.3}, Case{"beeps_down", 0.3}, Case{"click", 0.05}, Case{"beep", 0.15},
                          Case{"beep_high", 0.5}, Case{"rise", 1.2}, Case{"chirp", 0.25}, Case{"warble", 0.4}}) {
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

// Zero crossings a second in the first and the last third of a sound: its
// brightness at the start and at the end.
std::pair<double, double> CrossingRates(const std::vector<uint8_t>& wav, double seconds) {
    const size_t samples = (wav.size() - 44) / 2;
    auto rate = [&](size_t from, size_t to) {
        int crossings = 0;
        int16_t last = 0;
        for (size_t i = from; i < to; ++i) {
            int16_t v;
            std::memcpy(&v, wav.data() + 44 + 2 * i, 2);
            if (v != 0 && last != 0 && (last < 0) != (v < 0)) ++crossings;
            if (v != 0) last = v;
        }
        return crossings / (seconds / 3);
    };
    return {rate(0, samples / 3), rate(samples - samples / 3, samples)};
}

// The rising sounds end brighter than they start, the falling ones darker:
// a connect and a disconnect, a menu page in and out, are told apart by ear.
TEST(GeneratorArt, RisingAndFallingSoundsGoTheirWay) {
    for (const char* kind : {"whoosh_up", "beeps_up", "rise", "whoosh_down", "beeps_down"}) {
        const bool up = std::string(kind).find("_up") != std::string::npos || std::string(kind) == "rise";
        for (uint32_t seed : {195u, 412u}) {
            const auto [start, end] = CrossingRates(Art_Sound(kind, 0.7, seed), 0.7);
            if (up)
                EXPECT_GT(end, start * 1.2) << kind << " seed " << seed;
            else
                EXPECT_LT(end * 1.2, start) << kind << " seed " << seed;
        }
    }
}

// How bright a stretch of a sound is: the size of its sample-to-sample
// steps against the size of its samples.
double Brightness(const std::vector<uint8_t>& wav, size_t from, size_t to) {
    double steps = 0, level = 0;
    int16_t last = 0;
    for (size_t i = from; i < to; ++i) {
        int16_t v;
        std::memcpy(&v, wav.data() + 44 + 2 * i, 2);
        if (i > from) steps += (double(v) - last) * (double(v) - last);
        level += double(v) * v;
        last = v;
    }
    return level > 0 ? std::sqrt(steps / level) : 0;
}

// The root mean square of a sound's samples.
double Loudness(const std::vector<uint8_t>& wav) {
    double sum = 0;
    const size_t n = (wav.size() - 44) / 2;
    for (size_t i = 0; i < n; ++i) {
        int16_t v;
        std::memcpy(&v, wav.data() + 44 + 2 * i, 2);
        sum += double(v) * v;
    }
    return n ? std::sqrt(sum / double(n)) : 0;
}

// The areas' ambient loops (their rows in the sound list) each have a
// darkness of their own, even over the loop so that it has no seam.
TEST(GeneratorArt, EachAreasAmbientLoopSoundsApart) {
    std::vector<double> bright, levels;
    for (uint32_t seed : {2u, 9u, 18u, 21u, 24u, 36u, 39u, 197u}) {
        const std::vector<uint8_t> wav = Art_Sound("ambience", 6.0, seed);
        const size_t half = (wav.size() - 44) / 2 / 2;
        const double start = Brightness(wav, 0, half), end = Brightness(wav, half, 2 * half);
        EXPECT_NEAR(start, end, start * 0.1) << "seed " << seed;
        bright.push_back(Brightness(wav, 0, 2 * half));
        levels.push_back(Loudness(wav));
    }
    for (size_t i = 0; i < bright.size(); ++i)
        for (size_t j = i + 1; j < bright.size(); ++j)
            EXPECT_GT(std::max(bright[i], bright[j]), std::min(bright[i], bright[j]) * 1.04) << i << " and " << j;
    // ... at one loudness, none of them faint.
    const auto [quiet, loud] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_GT(*quiet, 400);
    EXPECT_LT(*loud, *quiet * 1.3);
}

// The countdown's last beep is higher than the ones before it.
TEST(GeneratorArt, TheHighBeepIsHigherThanTheBeep) {
    const auto [beepStart, beepEnd] = CrossingRates(Art_Sound("beep", 0.3, 406), 0.3);
    const auto [highStart, highEnd] = CrossingRates(Art_Sound("beep_high", 0.3, 409), 0.3);
    EXPECT_GT(highStart, beepStart * 1.3);
    EXPECT_NEAR(beepStart, beepEnd, beepStart * 0.1);  // one steady pitch
    (void)highEnd;
}

// The ability's ready chirp is a high bird's call; the splitter's warble
// sits lower and wobbles, so the two are told apart by ear.
TEST(GeneratorArt, TheChirpIsHighAndTheWarbleLower) {
    const auto [chirpStart, chirpEnd] = CrossingRates(Art_Sound("chirp", 0.3, 154), 0.3);
    const auto [warbleStart, warbleEnd] = CrossingRates(Art_Sound("warble", 0.3, 420), 0.3);
    EXPECT_GT(chirpStart, 3 * warbleStart);
    EXPECT_GT(chirpEnd, 3 * warbleEnd);
    EXPECT_GT(warbleStart, 600);
}

// The players' markers are arrows pointing down, one colour each; a
// shadow is a see-through dark ellipse that fills its picture.
TEST(GeneratorArt, MarkersPointDownInTheirColoursAndShadowsAreEllipses) {
    const char* arrows[] = {"arrow_red", "arrow_blue", "arrow_green", "arrow_yellow"};
    std::vector<uint32_t> colours;
    for (const char* kind : arrows) {
        ASSERT_TRUE(Art_IsKind(kind)) << kind;
        const Picture pic = Art_Draw(kind, 7, 6, 0, 1, 3);
        auto width = [&](int32_t y) {
            int32_t n = 0;
            for (int32_t x = 0; x < pic.width; ++x) n += pic.Alpha(x, y) != 0;
            return n;
        };
        EXPECT_EQ(width(0), 7) << kind;
        for (int32_t y = 1; y < pic.height; ++y) EXPECT_LE(width(y), width(y - 1)) << kind << " row " << y;
        EXPECT_LE(width(pic.height - 1), 2) << kind;
        // The colour inside the outline, at the middle of the second row.
        const uint8_t* c = &pic.rgba[(size_t(1) * size_t(pic.width) + 3) * 4];
        colours.push_back(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
    }
    // Each arrow's own channel (red, blue, green; red and green for yellow)
    // is at least twice each other one.
    auto channel = [](uint32_t c, int k) { return (c >> (16 - 8 * k)) & 0xff; };
    const std::vector<std::vector<int>> strong = {{0}, {2}, {1}, {0, 1}};
    for (size_t a = 0; a < 4; ++a)
        for (int s : strong[a])
            for (int w = 0; w < 3; ++w) {
                bool isStrong = false;
                for (int t : strong[a]) isStrong = isStrong || t == w;
                if (!isStrong) {
                    EXPECT_GE(channel(colours[a], s), 2 * channel(colours[a], w)) << arrows[a];
                }
            }
    EXPECT_FALSE(Art_IsKind("arrow_purple"));
    // One gun's bullets in a hue of their own: the middle of the first frame
    // differs between hues, the second frame flashes white.
    std::vector<uint32_t> hues;
    for (const char* kind : {"bullet_red", "bullet_green", "bullet_blue", "bullet_purple", "bullet_black"}) {
        ASSERT_TRUE(Art_IsKind(kind)) << kind;
        const Picture first = Art_Draw(kind, 6, 6, 0, 2, 1), second = Art_Draw(kind, 6, 6, 1, 2, 1);
        const uint8_t* c = &first.rgba[(size_t(3) * 6 + 3) * 4];
        const uint8_t* w = &second.rgba[(size_t(3) * 6 + 3) * 4];
        EXPECT_EQ(first.Alpha(0, 0), 0) << kind << ": round, the corner stays clear";
        EXPECT_EQ(uint32_t(w[0]) << 16 | uint32_t(w[1]) << 8 | w[2], 0xffffffu) << kind;
        hues.push_back(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
    }
    for (size_t a = 0; a < hues.size(); ++a)
        for (size_t b = a + 1; b < hues.size(); ++b) EXPECT_NE(hues[a], hues[b]);
    EXPECT_FALSE(Art_IsKind("bullet_grey"));
    ASSERT_TRUE(Art_IsKind("shadow"));
    const Picture shadow = Art_Draw("shadow", 12, 5, 0, 1, 985);
    EXPECT_EQ(shadow.Alpha(0, 0), 0) << "the corners stay clear";
    EXPECT_EQ(shadow.Alpha(11, 4), 0);
    EXPECT_GT(shadow.Alpha(6, 2), 0);
    EXPECT_LT(shadow.Alpha(6, 2), 255) << "the floor shows through";
    EXPECT_GT(shadow.Alpha(0, 2), 0) << "it reaches the sides";
    EXPECT_GT(shadow.Alpha(11, 2), 0);
}

// A pickup's picture: the thing itself in colours of its own, drawn inside
// a free pixel round it, with no letters; the outline the same ringed in
// white, the shadow a dark silhouette of the same shape. Every item, gun,
// ability and artefact looks unlike every other; the log's foes keep their
// kind's shape and glyph.
TEST(GeneratorArt, PickupPicturesShowTheirThingsAndKeepTheirShapeInOutlineAndShadow) {
    for (const char* bad : {"catalogue_0_", "catalogue__CO", "catalogue_0_ABC", "catalogue_0_CO_glow", "catalogue_0_co",
                            "catalogue_0"})
        EXPECT_FALSE(Art_IsKind(bad)) << bad;
    const auto colourAt = [](const Picture& p, int32_t x, int32_t y) {
        const uint8_t* c = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    };
    struct Look {
        const char* kind;
        int32_t width, height;
        bool thing;  // drawn as what it is, else as its kind's lettered shape
    };
    const Look looks[] = {{"catalogue_0_CO", 16, 16, true},    {"catalogue_41_TP", 16, 16, true},
                          {"catalogue_47_LB", 12, 12, true},   {"catalogue_609_PS", 14, 7, true},
                          {"catalogue_800_FE", 16, 16, true},  {"catalogue_805_NA", 28, 28, true},
                          {"catalogue_1000_PS", 16, 16, true}, {"catalogue_1074_SL", 12, 12, true},
                          {"catalogue_2005_EB", 28, 28, false}, {"catalogue_2103_ML", 28, 28, false},
                          {"catalogue_2103_ML", 16, 16, false}};
    for (const Look& l : looks) {
        const std::string kind = l.kind;
        ASSERT_TRUE(Art_IsKind(kind) && Art_IsKind(kind + "_outline") && Art_IsKind(kind + "_shadow")) << kind;
        const Picture pic = Art_Draw(kind, l.width, l.height, 0, 1, 7);
        const Picture outline = Art_Draw(kind + "_outline", l.width, l.height, 0, 1, 7);
        const Picture shadow = Art_Draw(kind + "_shadow", l.width, l.height, 0, 1, 7);
        int32_t opaque = 0, ink = 0, rim = 0;
        std::set<uint32_t> shades;
        for (int32_t y = 0; y < l.height; ++y)
            for (int32_t x = 0; x < l.width; ++x) {
                const bool edge = x == 0 || y == 0 || x == l.width - 1 || y == l.height - 1;
                if (edge) {
                    EXPECT_EQ(pic.Alpha(x, y), 0) << kind << " keeps its border free at " << x << "," << y;
                }
                EXPECT_EQ(shadow.Alpha(x, y) != 0, pic.Alpha(x, y) != 0) << kind << " shadow at " << x << "," << y;
                if (pic.Alpha(x, y)) {
                    ++opaque;
                    EXPECT_EQ(colourAt(outline, x, y), colourAt(pic, x, y)) << kind << " outline at " << x << "," << y;
                    if (colourAt(pic, x, y) == 0xffffff || colourAt(pic, x, y) == 0x101010) ++ink;
                    shades.insert(colourAt(pic, x, y));
                } else if (outline.Alpha(x, y)) {
                    EXPECT_EQ(colourAt(outline, x, y), 0xffffffu) << kind << " outline at " << x << "," << y;
                    ++rim;
                } else {
                    EXPECT_EQ(shadow.Alpha(x, y), 0) << kind;
                }
            }
        EXPECT_GT(opaque, l.width * l.height / 6) << kind;
        EXPECT_GT(rim, l.width) << kind << ": the rim goes round";
        std::set<uint32_t> silhouette;
        for (int32_t y = 0; y < l.height; ++y)
            for (int32_t x = 0; x < l.width; ++x)
                if (shadow.Alpha(x, y)) silhouette.insert(colourAt(shadow, x, y));
        ASSERT_EQ(silhouette.size(), 1u) << kind << ": the shadow is one colour";
        EXPECT_LT(*silhouette.begin(), 0x303030u) << kind << ": the shadow is dark";
        ArtLettering word;
        if (l.thing) {
            EXPECT_GE(shades.size(), 3u) << kind << ": a thing in shades of its own, not a badge";
            EXPECT_FALSE(Art_Lettering(kind, l.width, l.height, &word)) << kind << " letters " << word.text;
        } else {
            EXPECT_GT(ink, 4) << kind << ": the glyph shows";
            EXPECT_TRUE(Art_Lettering(kind, l.width, l.height, &word)) << kind;
        }
    }
    // Each thing's picture is its own: no two ids of the pickups look alike,
    // and the glyph in a kind's name changes nothing (it is no longer drawn).
    std::map<std::vector<uint8_t>, int32_t> seen;
    for (const auto& [first, last, w, h] : {std::tuple{0, 76, 16, 16}, {600, 656, 14, 7}, {800, 813, 16, 16},
                                            {1000, 1074, 16, 16}})
        for (int32_t id = first; id <= last; ++id) {
            const std::string kind = "catalogue_" + std::to_string(id) + "_AB";
            const Picture p = Art_Draw(kind, w, h, 0, 1, 0);
            EXPECT_EQ(p.rgba, Art_Draw("catalogue_" + std::to_string(id) + "_CD", w, h, 0, 1, 9).rgba) << id;
            const auto [at, fresh] = seen.emplace(p.rgba, id);
            EXPECT_TRUE(fresh) << id << " looks like " << at->second;
        }
    // The foes' kinds keep their shapes: an enemy's diamond, a boss's crown.
    std::vector<std::vector<uint8_t>> alphas;
    for (const char* kind : {"catalogue_2005_AB", "catalogue_2105_AB", "catalogue_5_AB"}) {
        const Picture p = Art_Draw(kind, 16, 16, 0, 1, 0);
        std::vector<uint8_t> a;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) a.push_back(p.Alpha(x, y) != 0);
        for (const std::vector<uint8_t>& other : alphas) EXPECT_NE(a, other) << kind << " has a shape of its own";
        alphas.push_back(a);
    }
}

// A portrait is the hero's colour with its initial in white: heroes differ
// by colour and by letter, and the letter shows.
TEST(GeneratorArt, PortraitsShowTheirHerosColourAndInitial) {
    EXPECT_TRUE(Art_IsKind("portrait_A"));
    EXPECT_TRUE(Art_IsKind("notice_K"));
    EXPECT_FALSE(Art_IsKind("notice_"));
    EXPECT_TRUE(Art_Draw("notice_K", 16, 16, 0, 1, 0).rgba != Art_Draw("notice_L", 16, 16, 0, 1, 0).rgba);
    EXPECT_FALSE(Art_IsKind("portrait_a"));
    EXPECT_FALSE(Art_IsKind("portrait_"));
    std::vector<Picture> pics;
    for (char c = 'A'; c <= 'J'; ++c) pics.push_back(Art_Draw(std::string("portrait_") + c, 32, 32, 0, 1, 0));
    for (size_t i = 0; i < pics.size(); ++i) {
        const Picture& p = pics[i];
        int white = 0;
        for (size_t k = 0; k + 3 < p.rgba.size(); k += 4)
            if (p.rgba[k] == 255 && p.rgba[k + 1] == 255 && p.rgba[k + 2] == 255) ++white;
        EXPECT_GT(white, 40) << "portrait " << char('A' + i);
        EXPECT_EQ(p.Alpha(0, 0), 255);
        for (size_t j = i + 1; j < pics.size(); ++j) {
            const uint8_t* a = &pics[i].rgba[(16 * 32 + 1) * 4];  // the background beside the letter
            const uint8_t* b = &pics[j].rgba[(16 * 32 + 1) * 4];
            EXPECT_TRUE(a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) << char('A' + i) << " and " << char('A' + j);
        }
    }
}

// The HUD's plain shapes: a solid fill, a rimmed panel and a label whose
// text and colour show; a malformed colour or text is no kind.
TEST(GeneratorArt, HudFillsPanelsAndLabelsShowTheirColourAndText) {
    for (const char* bad : {"fill_12345", "fill_12345G", "fill_123456_X", "panel_abcdef", "label_FFFFFF",
                            "label_FFFFFF_", "label_FFFFFF_ab", "label_FFFFFF_A-B"})
        EXPECT_FALSE(Art_IsKind(bad)) << bad;
    for (const char* good : {"fill_102030", "panel_DB345C", "label_FFFFFF_ROUND 1", "label_E2C835_3"})
        EXPECT_TRUE(Art_IsKind(good)) << good;
    const Picture fill = Art_Draw("fill_102030", 8, 4, 0, 1, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const uint8_t* p = &fill.rgba[size_t(y * 8 + x) * 4];
            ASSERT_EQ(p[0] << 16 | p[1] << 8 | p[2], 0x102030);
            ASSERT_EQ(p[3], 255);
        }
    const Picture panel = Art_Draw("panel_DB345C", 36, 30, 0, 1, 0);
    const uint8_t* rim = &panel.rgba[0];
    EXPECT_EQ(rim[0] << 16 | rim[1] << 8 | rim[2], 0xDB345C);
    EXPECT_LT(panel.Alpha(18, 15), 255);  // the inside lets the game show through
    EXPECT_GT(panel.Alpha(18, 15), 0);
    // A frame is the rim alone: nothing inside dims what it marks.
    EXPECT_TRUE(Art_IsKind("frame_FFFFFF"));
    EXPECT_FALSE(Art_IsKind("frame_FFFFFF_X"));
    const Picture frame = Art_Draw("frame_FFFFFF", 20, 20, 0, 1, 0);
    EXPECT_EQ(frame.Alpha(0, 0), 255);
    EXPECT_EQ(frame.Alpha(19, 10), 255);
    EXPECT_EQ(frame.Alpha(10, 10), 0);
    // A top-half mask: opaque above the middle, empty below.
    const Picture mask = Art_Draw("tophalf_000000", 10, 124, 0, 1, 0);
    EXPECT_EQ(mask.Alpha(5, 0), 255);
    EXPECT_EQ(mask.Alpha(5, 61), 255);
    EXPECT_EQ(mask.Alpha(5, 62), 0);
    EXPECT_EQ(mask.Alpha(5, 123), 0);
    // Labels: lit pixels only in the colour; another text or colour looks otherwise.
    const Picture one = Art_Draw("label_E2C835_1", 16, 16, 0, 1, 0);
    int lit = 0;
    for (size_t k = 0; k + 3 < one.rgba.size(); k += 4) {
        if (one.rgba[k + 3] == 0) continue;
        ++lit;
        EXPECT_EQ(one.rgba[k] << 16 | one.rgba[k + 1] << 8 | one.rgba[k + 2], 0xE2C835);
    }
    EXPECT_GT(lit, 10);
    EXPECT_NE(one.rgba, Art_Draw("label_E2C835_2", 16, 16, 0, 1, 0).rgba);
    EXPECT_NE(one.rgba, Art_Draw("label_FFFFFF_1", 16, 16, 0, 1, 0).rgba);
    EXPECT_NE(Art_Draw("label_FFFFFF_ROUND", 60, 16, 0, 1, 0).rgba, Art_Draw("label_FFFFFF_FINAL", 60, 16, 0, 1, 0).rgba);
    // A question mark is a glyph of its own, not a blank.
    EXPECT_TRUE(Art_IsKind("label_F0F0F0_?"));
    const Picture question = Art_Draw("label_F0F0F0_?", 12, 12, 0, 1, 0);
    EXPECT_NE(question.rgba, Art_Draw("label_F0F0F0_ ", 12, 12, 0, 1, 0).rgba);
    EXPECT_NE(question.rgba, Art_Draw("label_F0F0F0_7", 12, 12, 0, 1, 0).rgba);
}

// A locked hero is a grey body without eyes: the same shape as a hero, in
// one grey, so it reads as a hero not yet to be had.
TEST(GeneratorArt, ALockedHeroIsAGreyShapeWithoutEyes) {
    EXPECT_TRUE(Art_IsKind("hero_locked"));
    const Picture locked = Art_Draw("hero_locked", 16, 16, 0, 4, 0);
    const Picture hero = Art_Draw("hero_2", 16, 16, 0, 4, 0);  // the plain bird: a pointed beak, no crown
    int shaped = 0;
    for (size_t k = 0; k + 3 < locked.rgba.size(); k += 4) {
        EXPECT_EQ(locked.rgba[k + 3] == 0, hero.rgba[k + 3] == 0) << "pixel " << k / 4;
        if (locked.rgba[k + 3] == 0) continue;
        ++shaped;
        EXPECT_EQ(locked.rgba[k], locked.rgba[k + 1]) << "a grey";
        EXPECT_EQ(locked.rgba[k + 1], locked.rgba[k + 2]) << "a grey";
    }
    EXPECT_GT(shaped, 50);
    EXPECT_NE(locked.rgba, hero.rgba);
}

// Which pixels of a picture are drawn.
std::vector<bool> DrawnMask(const Picture& p) {
    std::vector<bool> mask(size_t(p.width) * size_t(p.height));
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) mask[size_t(y) * size_t(p.width) + size_t(x)] = p.Alpha(x, y) != 0;
    return mask;
}

// The colour most of a picture's drawn pixels have.
uint32_t MainColour(const Picture& p) {
    std::map<uint32_t, int> counts;
    for (size_t k = 0; k + 3 < p.rgba.size(); k += 4)
        if (p.rgba[k + 3] != 0) ++counts[uint32_t(p.rgba[k]) << 16 | uint32_t(p.rgba[k + 1]) << 8 | p.rgba[k + 2]];
    uint32_t best = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) best = colour, most = n;
    return best;
}

// Every hero is a bird of its own colour: the body colours differ pairwise,
// each bird reaches the right edge's quarter with its beak at head height,
// and a step moves its feet.
TEST(GeneratorArt, HeroesAreBirdsEachInAColourOfItsOwn) {
    std::vector<uint32_t> bodies;
    for (int n = 0; n < 10; ++n) {
        const std::string kind = "hero_" + std::to_string(n);
        ASSERT_TRUE(Art_IsKind(kind));
        const Picture a = Art_Draw(kind, 16, 16, 0, 4, 0), b = Art_Draw(kind, 16, 16, 1, 4, 0);
        bodies.push_back(MainColour(a));
        bool beak = false;
        for (int32_t y = 3; y < 9; ++y)
            for (int32_t x = 13; x < 16; ++x) beak = beak || a.Alpha(x, y) != 0;
        EXPECT_TRUE(beak) << kind << " shows no beak";
        EXPECT_NE(a.rgba, b.rgba) << kind << " does not move";
        for (int m = 0; m < n; ++m) EXPECT_NE(bodies[size_t(m)], bodies[size_t(n)]) << "heroes " << m << " and " << n;
    }
    EXPECT_FALSE(Art_IsKind("hero_x"));
}

// The guiding eagle is a bird, not a foe: its main colour is none of the
// foes', and it beats its wings in flight.
TEST(GeneratorArt, TheEagleGuideIsABirdUnlikeAnyFoe) {
    const Picture stand = Art_Draw("eagle_stand", 24, 24, 0, 4, 0);
    for (int n = 0; n < 34; ++n) {
        const std::string kind = std::string("foe_") + char('0' + n / 10) + char('0' + n % 10) + "_I";
        EXPECT_NE(MainColour(Art_Draw(kind, 24, 24, 0, 4, 0)), MainColour(stand)) << kind;
    }
    EXPECT_NE(DrawnMask(Art_Draw("eagle_fly", 32, 24, 0, 4, 0)), DrawnMask(Art_Draw("eagle_fly", 32, 24, 1, 4, 0)));
    EXPECT_NE(Art_Draw("eagle_talk", 24, 24, 0, 8, 0).rgba, Art_Draw("eagle_talk", 24, 24, 1, 8, 0).rgba);
    EXPECT_FALSE(Art_IsKind("eagle_sit"));
}

// Each enemy kind has a silhouette of its own: the masks of the 29 walking
// and 5 pop-up kinds differ pairwise at the game's 16 x 16, and a dying pose
// shrinks.
TEST(GeneratorArt, EachEnemyKindHasASilhouetteOfItsOwn) {
    std::vector<std::vector<bool>> masks;
    for (int n = 0; n < 34; ++n) {
        const std::string kind = std::string("foe_") + char('0' + n / 10) + char('0' + n % 10) + "_I";
        ASSERT_TRUE(Art_IsKind(kind));
        masks.push_back(DrawnMask(Art_Draw(kind, 16, 16, 0, 4, 0)));
        for (int m = 0; m < n; ++m) EXPECT_NE(masks[size_t(m)], masks[size_t(n)]) << "kinds " << m << " and " << n;
    }
    const auto count = [](const std::vector<bool>& m) { return std::count(m.begin(), m.end(), true); };
    EXPECT_LT(count(DrawnMask(Art_Draw("foe_04_D", 16, 16, 3, 4, 0))),
              count(DrawnMask(Art_Draw("foe_04_D", 16, 16, 0, 4, 0))));
    EXPECT_FALSE(Art_IsKind("foe_34_I"));
}

// A fallen walking foe reads as dead, not as a foe standing by: a death
// plays once and then holds one of its later frames (the second, or the
// fifth for two kinds), and every frame after the blow is a corpse lying
// flat where the foe stood: in the lower half of the standing foe's box, at
// most three fifths of its height, wider than tall, greyer, with no open
// (white) eye left.
TEST(GeneratorArt, AFallenFoeLiesFlatAndGreyWithItsEyesShut) {
    struct Extent {
        int32_t top = 99, bottom = -1, left = 99, right = -1, white = 0;
        double saturation = 0;  // the mean over the drawn pixels
    };
    const auto extent = [](const Picture& p) {
        Extent e;
        int32_t drawn = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                if (!p.Alpha(x, y)) continue;
                e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
                e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                const uint8_t* c = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
                e.white += c[0] == 255 && c[1] == 255 && c[2] == 255;
                e.saturation += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
                ++drawn;
            }
        if (drawn) e.saturation /= drawn;
        return e;
    };
    for (int n = 0; n < 29; ++n) {
        const std::string name = std::string("foe_") + char('0' + n / 10) + char('0' + n % 10);
        const Extent standing = extent(Art_Draw(name + "_I", 16, 16, 0, 4, 0));
        ASSERT_GT(standing.white, 0) << name << " stands with open eyes";
        for (int32_t frame = 1; frame < 5; ++frame) {
            const Extent corpse = extent(Art_Draw(name + "_D", 16, 16, frame, 5, 0));
            const int32_t tall = corpse.bottom - corpse.top + 1, wide = corpse.right - corpse.left + 1;
            EXPECT_LE(5 * tall, 3 * (standing.bottom - standing.top + 1)) << name << " frame " << frame;
            EXPECT_GT(wide, tall) << name << " frame " << frame;
            EXPECT_GE(2 * corpse.top, standing.top + standing.bottom - 2) << name << " lies where it stood, frame " << frame;
            EXPECT_LE(corpse.bottom, standing.bottom + 1) << name << " frame " << frame;
            EXPECT_LT(corpse.saturation, standing.saturation * 0.6) << name << " frame " << frame;
            EXPECT_EQ(corpse.white, 0) << name << " frame " << frame;
        }
        // The blow itself is still the whole foe.
        EXPECT_EQ(extent(Art_Draw(name + "_D", 16, 16, 0, 5, 0)).top, standing.top) << name;
    }
}

// The swamp's boss is a ball filling its box, whatever its pose, so that
// bullets and beams meet it where they meet a round boss; it bobs by a pixel,
// a dying one shrinks, and its hit flash is the ball a pixel smaller.
TEST(GeneratorArt, TheSwampBossIsABallFillingItsBox) {
    const struct { const char* kind; int32_t frame; double radius, bob; } kCases[] = {
        {"swampboss_I", 0, 23.5, 0}, {"swampboss_A", 1, 23.5, 1}, {"swampboss_W", 2, 23.5, 0},
        {"swampboss_D", 2, 24 * (1 - 0.6 * 0.5) - 0.5, 0}, {"swampboss_flash", 1, 23, 1}};
    for (const auto& c : kCases) {
        ASSERT_TRUE(Art_IsKind(c.kind));
        const Picture p = Art_Draw(c.kind, 48, 48, c.frame, 4, 0);
        int wrong = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 48; ++x) {
                const bool inside = std::hypot(x - 23.5, y - 23.5 - c.bob) <= c.radius;
                wrong += inside != (p.Alpha(x, y) != 0);
            }
        EXPECT_EQ(wrong, 0) << c.kind << " frame " << c.frame;
    }
    EXPECT_NE(Art_Draw("swampboss_I", 48, 48, 0, 4, 0).rgba, Art_Draw("swampboss_A", 48, 48, 0, 4, 0).rgba);
}

// The pixels of a breakable block's crack: inside its rim and far darker
// than the block's own colour.
std::vector<bool> CrackPixels(const Picture& p) {
    const uint32_t body = MainColour(p);
    const auto luma = [](uint32_t c) { return ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff); };
    std::vector<bool> dark(size_t(p.width) * size_t(p.height), false);
    for (int32_t y = 1; y < p.height - 1; ++y)
        for (int32_t x = 1; x < p.width - 1; ++x) {
            const uint8_t* c = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            const uint32_t rgb = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
            dark[size_t(y) * size_t(p.width) + size_t(x)] = c[3] && 10 * luma(rgb) < 4 * luma(body);
        }
    return dark;
}

// How many of a picture's four sides the dark line through its middle comes
// within two pixels of, following it pixel by pixel (diagonals count) from
// the dark pixel nearest the middle; 0 when no dark pixel lies within three
// pixels of the middle.
int SidesReachedFromTheMiddle(const Picture& p, const std::vector<bool>& dark) {
    const int32_t w = p.width, h = p.height;
    int32_t start = -1;
    double best = 3.01;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (dark[size_t(y * w + x)] && std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0) < best)
                best = std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0), start = y * w + x;
    if (start < 0) return 0;
    std::vector<bool> seen(dark.size(), false);
    std::vector<int32_t> todo{start};
    seen[size_t(start)] = true;
    bool side[4] = {};
    while (!todo.empty()) {
        const int32_t at = todo.back(), x = at % w, y = at / w;
        todo.pop_back();
        side[0] = side[0] || y <= 2, side[1] = side[1] || y >= h - 3;
        side[2] = side[2] || x <= 2, side[3] = side[3] || x >= w - 3;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || !dark[size_t(ny * w + nx)] || seen[size_t(ny * w + nx)])
                    continue;
                seen[size_t(ny * w + nx)] = true;
                todo.push_back(ny * w + nx);
            }
    }
    return side[0] + side[1] + side[2] + side[3];
}

// Walls take their area's palette, the same for every piece (whatever the
// sprite), so that a wall reads as one; a breakable block is chipped and
// cracked, unlike the area's wall: one unbroken crack runs from near its
// middle out to three of its sides, at the game's 16 x 16 and larger (a
// crack of loose dots reads as dirt); areas differ.
TEST(GeneratorArt, WallsKeepTheirAreasPaletteAndBreakablesLookCracked) {
    for (const char* area : {"swamp", "graveyard", "redforest", "lake", "dungeon", "rift", "shop"})
        for (const int32_t size : {16, 24, 32}) {
            const Picture c = Art_Draw(std::string("crack_") + area, size, size, 0, 1, 5);
            EXPECT_GE(SidesReachedFromTheMiddle(c, CrackPixels(c)), 3) << area << " at " << size;
        }
    std::vector<uint32_t> walls;
    for (const char* area : {"swamp", "graveyard", "redforest", "lake", "dungeon", "rift", "shop"}) {
        const std::string wall = std::string("wall_") + area, crack = std::string("crack_") + area;
        ASSERT_TRUE(Art_IsKind(wall) && Art_IsKind(crack)) << area;
        const Picture w = Art_Draw(wall, 16, 16, 0, 1, 5);
        EXPECT_EQ(w.rgba, Art_Draw(wall, 16, 16, 0, 1, 900).rgba) << area << ": pieces of one wall differ";
        const Picture c = Art_Draw(crack, 16, 16, 0, 1, 5);
        EXPECT_EQ(w.Alpha(0, 0), 255) << area;
        EXPECT_EQ(c.Alpha(0, 0), 0) << area << ": the breakable's corner is not chipped";
        EXPECT_NE(MainColour(c), MainColour(w)) << area;
        walls.push_back(MainColour(w));
    }
    for (size_t a = 0; a < walls.size(); ++a)
        for (size_t b = a + 1; b < walls.size(); ++b) EXPECT_NE(walls[a], walls[b]) << a << " " << b;
    EXPECT_FALSE(Art_IsKind("wall_moon"));
}

// The logo carries its lettering once its letters have dropped in, the
// text decides the picture, and the first frame shows the board bare.
TEST(GeneratorArt, TheLogoCarriesItsLettering) {
    ASSERT_TRUE(Art_IsKind("logo_GAME"));
    const auto gold = [](const Picture& p) {
        int n = 0;
        for (size_t k = 0; k + 3 < p.rgba.size(); k += 4)
            n += p.rgba[k] == 0xf2 && p.rgba[k + 1] == 0xc2 && p.rgba[k + 2] == 0x1c;
        return n;
    };
    const Picture last = Art_Draw("logo_GAME", 240, 96, 7, 8, 0);
    EXPECT_GT(gold(last), 4 * 15 * 16) << "four letters of at least 15 pixels at the logo's scale";
    EXPECT_EQ(gold(Art_Draw("logo_GAME", 240, 96, 0, 8, 0)), 0);
    EXPECT_EQ(last.rgba, Art_Draw("logo_GAME", 240, 96, 5, 8, 0).rgba) << "the logo rests on frame 5";
    EXPECT_NE(last.rgba, Art_Draw("logo_GAMF", 240, 96, 7, 8, 0).rgba);
    EXPECT_FALSE(Art_IsKind("logo_game"));
}

// Key caps carry the key's name; arrows show their way; a pad button is round.
TEST(GeneratorArt, KeyPicturesCarryTheirKeysName) {
    const Picture a = Art_Draw("key_A", 11, 11, 0, 1, 0), b = Art_Draw("key_B", 11, 11, 0, 1, 0);
    EXPECT_NE(a.rgba, b.rgba);
    EXPECT_EQ(DrawnMask(a), DrawnMask(b)) << "one cap for every key";
    EXPECT_NE(Art_Draw("key_UP", 11, 11, 0, 1, 0).rgba, Art_Draw("key_DOWN", 11, 11, 0, 1, 0).rgba);
    EXPECT_NE(Art_Draw("key_SHFT", 24, 11, 0, 1, 0).rgba, Art_Draw("key_SPC", 24, 11, 0, 1, 0).rgba);
    const Picture pad = Art_Draw("button_RB", 16, 16, 0, 1, 0);
    EXPECT_EQ(pad.Alpha(0, 0), 0);
    EXPECT_EQ(pad.Alpha(8, 8), 255);
    EXPECT_FALSE(Art_IsKind("key_a"));
}

// What the game draws from the manifest, through its art column: the popup
// stone and the results panel are opaque (the results are drawn at alpha 0.8
// over the level, so the picture itself must not let more through); the
// tutorial target is not a coin; an artefact's fumes glint gold; each
// breakable of an area looks unlike the area's wall; each hero's sprites are
// drawn in that hero's style.
TEST(GeneratorArt, TheGamesOwnSpritesDrawInTheirFamiliesStyle) {
    ManifestTable t;
    std::string error;
    ASSERT_TRUE(Manifest_Read(std::string(GAME_MANIFEST_DIR) + "/sprites.tsv", false, &t, &error)) << error;
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < t.rows.size(); ++i) byName[t.Cell(i, "name")] = i;
    const auto draw = [&](const std::string& name, int32_t frame = 0) {
        const size_t i = byName.at(name);
        bool ok = true;
        return Art_Draw(t.Cell(i, "art"), int32_t(t.Number(i, "width", 1, &ok)), int32_t(t.Number(i, "height", 1, &ok)),
                        frame, int32_t(t.Number(i, "frames", 1, &ok)), uint32_t(i));
    };
    for (const char* opaque : {"s_hud_popup_stone", "s_run_results_panel"}) {
        const Picture p = draw(opaque);
        for (size_t k = 3; k < p.rgba.size(); k += 4) ASSERT_EQ(p.rgba[k], 255) << opaque << " pixel " << k / 4;
    }
    // The results write white on their panel: it must be dark enough for white to read.
    {
        const Picture panel = draw("s_run_results_panel");
        double light = 0;
        for (size_t k = 0; k + 3 < panel.rgba.size(); k += 4)
            light += 0.299 * panel.rgba[k] + 0.587 * panel.rgba[k + 1] + 0.114 * panel.rgba[k + 2];
        EXPECT_LT(light / double(panel.rgba.size() / 4), 96.0) << "the results panel is too light for white text";
    }
    EXPECT_NE(MainColour(draw("s_target")), MainColour(draw("s_coin")));
    // What rises off an artefact lying in a level glints gold on every frame,
    // opaque: a grey see-through puff read as the thing burning, not as a
    // treasure to take.
    for (int32_t frame = 0; frame < 5; ++frame) {
        const Picture fume = draw("s_artefact_fumes", frame);
        int32_t drawn = 0, gold = 0;
        for (size_t k = 0; k + 3 < fume.rgba.size(); k += 4) {
            if (!fume.rgba[k + 3]) continue;
            ++drawn;
            gold += fume.rgba[k + 3] == 255 && fume.rgba[k] >= 0xe0 && fume.rgba[k + 1] >= 0xb0 &&
                    fume.rgba[k] - fume.rgba[k + 2] >= 0x20;
        }
        EXPECT_GT(drawn, 0) << "frame " << frame;
        EXPECT_EQ(gold, drawn) << "frame " << frame;
    }
    const struct { const char* breakable; const char* wall;
    } kAreas[] = {{"s_swamp_roots", "s_swamp_wall_00"},
                  {"s_graveyard_bush_00", "s_graveyard_wall_00"},
                  {"s_redforest_plant", "s_redforest_wall_00"},
                  {"s_driedoutlake_plant", "s_driedoutlake_wall_00"},
                  {"s_dungeon_wood", "s_dungeon_wall_00"},
                  {"s_rift_bush", "s_rift_wall_00"},
                  // The looks the swamp's roots, the red forest's and the lake's plants choose from at creation.
                  {"s_swamp_roots_look_1", "s_swamp_wall_00"},
                  {"s_swamp_roots_look_2", "s_swamp_wall_00"},
                  {"s_redforest_plant_look_1", "s_redforest_wall_00"},
                  {"s_redforest_plant_look_2", "s_redforest_wall_00"},
                  {"s_driedoutlake_plant_look_1", "s_driedoutlake_wall_00"},
                  {"s_driedoutlake_plant_look_3", "s_driedoutlake_wall_00"}};
    for (const auto& a : kAreas) {
        EXPECT_NE(DrawnMask(draw(a.breakable)), DrawnMask(draw(a.wall))) << a.breakable;
        EXPECT_NE(MainColour(draw(a.breakable)), MainColour(draw(a.wall))) << a.breakable;
        EXPECT_EQ(draw(a.wall).rgba, draw(std::string(a.wall).replace(std::string(a.wall).size() - 2, 2, "13")).rgba)
            << a.wall << ": one area's walls in mixed colours";
    }
    EXPECT_NE(t.Cell(byName.at("s_logo"), "art").find("logo_"), std::string::npos) << "the logo carries no lettering";
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const std::string& name = t.Cell(i, "name");
        if (name.compare(0, 2, "s_") == 0 && name.find("_wall_") != std::string::npos) {
            EXPECT_EQ(t.Cell(i, "art").compare(0, 5, "wall_"), 0) << name << ": a wall not in its area's palette";
        }
    }
}

// The lowest note of a music loop (its key's root), from the zero crossings
// of each of its eight notes.
double LowestNoteHz(const std::vector<uint8_t>& wav, double seconds) {
    const size_t samples = (wav.size() - 44) / 2;
    const size_t note = samples / 8;
    double lowest = 1e9;
    for (size_t n = 0; n < 8; ++n) {
        int crossings = 0;
        int16_t last = 0;
        for (size_t i = n * note; i < (n + 1) * note; ++i) {
            int16_t v;
            std::memcpy(&v, wav.data() + 44 + 2 * i, 2);
            if (i > n * note && (last < 0) != (v < 0)) ++crossings;
            last = v;
        }
        lowest = std::min(lowest, crossings / 2.0 / (seconds / 8));
    }
    return lowest;
}

// Neighbouring music rows (the game's tracks are ten in a row) are each in a key of their own.
TEST(GeneratorArt, NeighbouringMusicLoopsAreEachInTheirOwnKey) {
    std::vector<double> roots;
    for (uint32_t seed = 883; seed <= 892; ++seed) roots.push_back(LowestNoteHz(Art_Sound("music", 8.0, seed), 8.0));
    for (size_t i = 0; i < roots.size(); ++i)
        for (size_t j = i + 1; j < roots.size(); ++j) {
            const double ratio = std::max(roots[i], roots[j]) / std::min(roots[i], roots[j]);
            const double semitones = 12 * std::log2(ratio);
            EXPECT_GT(std::fabs(semitones - std::round(semitones / 12) * 12), 0.5)
                << "tracks " << 883 + i << " and " << 883 + j << ": " << roots[i] << " Hz and " << roots[j] << " Hz";
        }
}

// A held gun points left: its muzzle at the left edge, its grip low on the
// right, each weapon in a hue of its own; the outline is the same gun with a
// white rim. A flash bursts leftwards from the right edge, a blank shows
// nothing, and each crosshair style has a shape of its own in its colour.
TEST(GeneratorArt, GunsPointLeftOutlinesHaveARimFlashesBurstLeftwardsAndCrosshairsDiffer) {
    auto opaque = [](const Picture& p) {
        int32_t n = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) n += p.Alpha(x, y) != 0;
        return n;
    };
    auto rgb = [](const Picture& p, int32_t x, int32_t y) {
        const uint8_t* c = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    };
    for (const char* kind : {"gun", "gun_outline", "gun_tip", "gun_flash", "blank"}) EXPECT_TRUE(Art_IsKind(kind)) << kind;
    const Picture gun = Art_Draw("gun", 14, 7, 0, 1, 997);
    EXPECT_NE(gun.Alpha(0, 0), 0) << "the barrel reaches the left edge";
    EXPECT_EQ(gun.Alpha(0, 6), 0) << "no grip under the muzzle";
    EXPECT_NE(gun.Alpha(12, 4), 0) << "the grip, low on the right";
    EXPECT_EQ(gun.Alpha(12, 6), 0) << "the grip ends above the bottom, so a text line under the gun stays clear";
    const Picture outline = Art_Draw("gun_outline", 14, 7, 0, 1, 998);
    EXPECT_EQ(opaque(outline), opaque(gun));
    EXPECT_EQ(rgb(outline, 5, 0), 0xffffffu) << "the rim";
    EXPECT_NE(rgb(outline, 5, 1), 0xffffffu) << "the body inside it";
    EXPECT_NE(rgb(gun, 5, 0), 0xffffffu);
    EXPECT_NE(rgb(Art_Draw("gun", 14, 7, 0, 1, 1000), 5, 1), rgb(gun, 5, 1)) << "another weapon, another hue";
    const Picture flash = Art_Draw("gun_flash", 19, 16, 1, 3, 1018);
    EXPECT_NE(flash.Alpha(18, 7), 0) << "the burst starts at the right edge";
    EXPECT_EQ(flash.Alpha(18, 0), 0);
    EXPECT_GT(opaque(flash), opaque(Art_Draw("gun_flash", 19, 16, 0, 3, 1018))) << "widest in the middle frame";
    EXPECT_EQ(opaque(Art_Draw("blank", 3, 3, 0, 1, 3322)), 0);
    const Picture tip0 = Art_Draw("gun_tip", 3, 3, 0, 4, 1014), tip1 = Art_Draw("gun_tip", 3, 3, 1, 4, 1014);
    EXPECT_NE(tip0.rgba, tip1.rgba) << "the tip's frames differ";
    // Crosshairs: a shape per style, the pixel colour per player, centred.
    std::vector<std::vector<uint8_t>> shapes;
    for (int32_t style = 0; style < 8; ++style) {
        const std::string kind = "crosshair_" + std::to_string(style) + "_white";
        ASSERT_TRUE(Art_IsKind(kind)) << kind;
        const Picture p = Art_Draw(kind, 11, 11, 0, 1, 921);
        std::vector<uint8_t> alpha;
        for (int32_t y = 0; y < 11; ++y)
            for (int32_t x = 0; x < 11; ++x) alpha.push_back(p.Alpha(x, y) != 0);
        for (const auto& earlier : shapes) EXPECT_NE(alpha, earlier) << kind;
        shapes.push_back(alpha);
        // Symmetric about the centre.
        for (int32_t y = 0; y < 11; ++y)
            for (int32_t x = 0; x < 11; ++x) EXPECT_EQ(p.Alpha(x, y), p.Alpha(10 - x, 10 - y)) << kind;
    }
    const struct { const char* colour; uint32_t rgb; } colours[] = {
        {"red", 0xe03030}, {"blue", 0x3070f0}, {"green", 0x30c040}, {"yellow", 0xf0d020}, {"white", 0xffffff}};
    for (const auto& c : colours) {
        const Picture p = Art_Draw(std::string("crosshair_3_") + c.colour, 11, 11, 0, 1, 940);
        EXPECT_EQ(rgb(p, 5, 5), c.rgb) << c.colour << ": the centre dot";
    }
    for (const char* bad : {"crosshair_8_red", "crosshair_3_purple", "crosshair_3", "crosshair__red"})
        EXPECT_FALSE(Art_IsKind(bad)) << bad;
}

// --- The game manifest's key caps, pad buttons and tournament cells

// The art of each sprite of the game's manifest, by index.
std::map<int32_t, std::string> GameArt() {
    ManifestTable t;
    std::string error;
    EXPECT_TRUE(Manifest_Read(std::string(GAME_MANIFEST_DIR) + "/sprites.tsv", false, &t, &error)) << error;
    std::map<int32_t, std::string> art;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        bool ok = true;
        const int64_t index = t.Number(r, "index", -1, &ok);
        if (ok && index >= 0) art[int32_t(index)] = t.Cell(r, "art");
    }
    return art;
}

// The manifest's index of the sprite with this name (-1 when none has it);
// the manifest is read once for all the tests that ask.
int32_t SpriteNamed(const std::string& name) {
    static const std::map<std::string, int32_t> indices = [] {
        std::map<std::string, int32_t> out;
        ManifestTable t;
        std::string error;
        EXPECT_TRUE(Manifest_Read(std::string(GAME_MANIFEST_DIR) + "/sprites.tsv", false, &t, &error)) << error;
        for (size_t r = 0; r < t.rows.size(); ++r) {
            bool ok = true;
            const int64_t index = t.Number(r, "index", -1, &ok);
            if (ok) out.emplace(t.Cell(r, "name"), int32_t(index));
        }
        return out;
    }();
    const auto it = indices.find(name);
    return it == indices.end() ? -1 : it->second;
}

// Every sprite the game asks for by its number holds the picture meant there
// (tests/game/data/sprite_indices.tsv: the name at that index and, for the
// catalogue's pictures, the art), so a sprite the game reaches only through
// its role never takes a numbered one's index: the splitter traded to the
// crow shows the splitter, not the charge's puff of dust.
TEST(GeneratorArt, EachNumberedSpriteIsThePictureMeantAtItsIndex) {
    ManifestTable t;
    std::string error;
    ASSERT_TRUE(Manifest_Read(std::string(GAME_MANIFEST_DIR) + "/sprites.tsv", false, &t, &error)) << error;
    std::map<int32_t, std::pair<std::string, std::string>> rows;  // index: name, art
    for (size_t r = 0; r < t.rows.size(); ++r) {
        bool ok = true;
        const int64_t index = t.Number(r, "index", -1, &ok);
        if (ok && index >= 0) rows[int32_t(index)] = {t.Cell(r, "name"), t.Cell(r, "art")};
    }
    ManifestTable numbered;
    ASSERT_TRUE(Manifest_Read(std::string(GAME_TEST_DATA_DIR) + "/sprite_indices.tsv", false, &numbered, &error))
        << "the table of numbered sprites: " << error;
    int32_t checked = 0;
    for (const std::vector<std::string>& cells : numbered.rows) {
        ASSERT_EQ(cells.size(), 3u) << cells.front();
        const int32_t index = std::stoi(cells[0]);
        const auto it = rows.find(index);
        ++checked;
        if (it == rows.end()) {
            ADD_FAILURE() << "no sprite at " << index << " (" << cells[1] << ")";
            continue;
        }
        EXPECT_EQ(it->second.first, cells[1]) << "sprite " << index;
        // Braced: the check is an if and else of its own, which gcc warns of.
        if (cells[2] != "-") {
            EXPECT_EQ(it->second.second, cells[2]) << "the art of sprite " << index;
        }
    }
    EXPECT_GT(checked, 1000) << "the whole table was read";
}

// How bright a picture's edge is, its outer `ring` pixels, on average (0 to 255).
double EdgeBrightness(const Picture& p, int32_t ring) {
    double sum = 0;
    int32_t n = 0;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            if (x >= ring && y >= ring && x < p.width - ring && y < p.height - ring) continue;
            const uint8_t* c = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            sum += c[3] ? (c[0] + c[1] + c[2]) / 3.0 : 0;
            ++n;
        }
    return n ? sum / n : 0;
}

// The tournament page's cells name what they offer, in the order the page's
// arrays and rows hold them: the hearts each player gets, the rounds, the
// six areas and any, the five modes and the mode drawn by lot. Selected
// (frame 0), a cell's edge is plainly brighter than when not (frame 1), and
// no two cells look alike.
TEST(GeneratorArt, TheTournamentCellsShowTheirChoiceAndTheSelectedOneStandsOut) {
    const std::map<int32_t, std::string> art = GameArt();
    struct Cell {
        const char* sprite;  // by its manifest name
        const char* art;
    };
    const Cell kCells[] = {
        {"s_main_menu_generator_hearts_1", "cell_hearts_1"}, {"s_main_menu_generator_hearts_2", "cell_hearts_3"},
        {"s_main_menu_generator_hearts_3", "cell_hearts_5"}, {"s_main_menu_generator_hearts_4", "cell_hearts_10"},
        {"s_main_menu_generator_hearts_5", "cell_hearts_25"}, {"s_main_menu_generator_hearts_6", "cell_hearts_50"},
        {"s_main_menu_generator_hearts_7", "cell_hearts_99"}, {"s_main_menu_generator_rounds_1", "cell_rounds_1"},
        {"s_main_menu_generator_rounds_2", "cell_rounds_2"}, {"s_main_menu_generator_rounds_3", "cell_rounds_3"},
        {"s_main_menu_generator_rounds_4", "cell_rounds_5"}, {"s_main_menu_generator_rounds_5", "cell_rounds_10"},
        {"s_main_menu_generator_areas_1", "cell_area_0"}, {"s_main_menu_generator_areas_2", "cell_area_1"},
        {"s_main_menu_generator_areas_3", "cell_area_2"}, {"s_main_menu_generator_areas_4", "cell_area_3"},
        {"s_main_menu_generator_areas_5", "cell_area_4"}, {"s_main_menu_generator_areas_6", "cell_area_5"},
        {"s_main_menu_generator_areas_7", "cell_area_any"}, {"s_main_menu_sign_fixed_cells_1", "cell_mode_0"},
        {"s_main_menu_sign_fixed_cells_2", "cell_mode_1"}, {"s_main_menu_sign_fixed_cells_3", "cell_mode_2"},
        {"s_main_menu_sign_fixed_cells_4", "cell_mode_3"}, {"s_main_menu_sign_fixed_cells_5", "cell_mode_4"},
        {"s_main_menu_sign_fixed_cells_6", "cell_mode_any"}};
    std::vector<std::vector<uint8_t>> seen;
    for (const Cell& c : kCells) {
        SCOPED_TRACE(c.sprite);
        const int32_t sprite = SpriteNamed(c.sprite);
        ASSERT_TRUE(art.count(sprite));
        EXPECT_EQ(art.at(sprite), c.art);
        ASSERT_TRUE(Art_IsKind(c.art));
        const Picture selected = Art_Draw(c.art, 34, 25, 0, 2, 1), other = Art_Draw(c.art, 34, 25, 1, 2, 1);
        EXPECT_GT(EdgeBrightness(selected, 2), EdgeBrightness(other, 2) + 30);
        for (const std::vector<uint8_t>& s : seen) EXPECT_TRUE(s != selected.rgba);
        seen.push_back(selected.rgba);
    }
    for (const char* bad : {"cell_area_6", "cell_mode_5", "cell_hearts_0", "cell_hearts_", "cell_rounds_any", "cell_x"})
        EXPECT_FALSE(Art_IsKind(bad)) << bad;
}

// Every key cap and pad button of the manifest is one of the key and pad
// pictures; no two caps look alike, and the lit frame of an animated cap
// differs from its plain one. The hints' key pictures are those of the keys
// the menus read (Enter accepts, Escape goes back, X leaves, K changes the
// input, I shows a hero, V and B turn the log's pages) and their pad
// pictures the face buttons in order, the triggers and the start button.
TEST(GeneratorArt, KeyCapsAndPadButtonsShowWhichOneToPress) {
    const std::map<int32_t, std::string> art = GameArt();
    std::vector<std::vector<uint8_t>> caps;
    std::set<std::string> names;
    const int32_t first = SpriteNamed("s_interact_key_0"), last = SpriteNamed("s_interact_key_tab");
    ASSERT_EQ(last - first, 54);
    for (int32_t sprite = first; sprite <= last; ++sprite) {
        SCOPED_TRACE(sprite);
        const std::string& kind = art.at(sprite);
        ASSERT_TRUE(kind.rfind("key_", 0) == 0 || kind.rfind("slimkey_", 0) == 0) << kind;
        ASSERT_TRUE(Art_IsKind(kind));
        EXPECT_TRUE(names.insert(kind).second) << kind;
        const Picture plain = Art_Draw(kind, 12, 12, 0, 2, 1), lit = Art_Draw(kind, 12, 12, 1, 2, 1);
        EXPECT_TRUE(plain.rgba != lit.rgba);
        for (const std::vector<uint8_t>& c : caps) EXPECT_TRUE(c != plain.rgba);
        caps.push_back(plain.rgba);
    }
    const std::pair<const char*, const char*> kHints[] = {
        {"s_hint_key_enter", "key_ENTER"},   {"s_hint_key_escape", "key_ESCAPE"},
        {"s_hint_key_x", "key_X"},           {"s_hint_key_k", "key_K"},
        {"s_hint_pad_1", "pad_1"},           {"s_hint_pad_2", "pad_2"},
        {"s_hint_pad_3", "pad_3"},           {"s_hint_pad_4", "pad_4"},
        {"s_attachments_pad_prompt", "pad_1"}, {"s_text_bubble2_key", "key_I"},
        {"s_log_page_previous_key", "key_V"}, {"s_log_page_next_key", "key_B"},
        {"s_log_page_previous_pad", "pad_lt"}, {"s_log_page_next_pad", "pad_rt"},
        {"s_text_bubble2_pad_button", "pad_start"}};
    for (const auto& [name, kind] : kHints) {
        const int32_t sprite = SpriteNamed(name);
        ASSERT_GE(sprite, 0) << name;
        EXPECT_EQ(art.at(sprite), kind) << name;
    }
    std::vector<std::vector<uint8_t>> pads;
    for (const char* pad : {"pad_1", "pad_2", "pad_3", "pad_4", "pad_lt", "pad_rt", "pad_start"}) {
        const Picture p = Art_Draw(pad, 16, 16, 0, 1, 1);
        for (const std::vector<uint8_t>& q : pads) EXPECT_TRUE(q != p.rgba) << pad;
        pads.push_back(p.rgba);
    }
    for (const char* bad : {"key_", "key_w", "key_FUNC1", "key_ALTGR", "key_A?", "pad_0", "pad_5", "pad_12", "pad_l", "pad_RB"})
        EXPECT_FALSE(Art_IsKind(bad)) << bad;
}

namespace placements {

const char* const kSpritesHead =
    "index\tname\twidth\theight\tframes\txorigin\tyorigin\tbbox_left\tbbox_top\tbbox_right\tbbox_bottom\tmask\tart\n";
const char* const kPlacementsHead = "sprites\thow\tbox\tplace\n";

// Sprite 0 of a one-sprite table.
std::string OneSprite(int w, int h, int ox, int oy, const std::string& art) {
    return std::string(kSpritesHead) + "0\ts_it\t" + std::to_string(w) + "\t" + std::to_string(h) + "\t1\t" +
           std::to_string(ox) + "\t" + std::to_string(oy) + "\t0\t0\t" + std::to_string(w - 1) + "\t" +
           std::to_string(h - 1) + "\trect\t" + art + "\n";
}

}  // namespace placements

// The placement check: a sprite that disagrees with how its screen draws
// it, one kind of placement at a time, fails the data file with a line that
// names the sprite and the place; one that agrees passes.
TEST_F(Generator, SpritesThatBreakTheirPlacementFailTheDataFileNamingSpriteAndPlace) {
    using namespace placements;
    struct Case {
        std::string sprite, how, box, message;  // message "" : the case passes
    };
    const std::string stone = OneSprite(16, 16, 0, 0, "label_FFFFFF_A");
    const std::string word = OneSprite(16, 16, 0, 0, "label_FFFFFF_ENTER");
    const std::string middled = OneSprite(24, 10, 12, 5, "hero");
    const std::vector<Case> cases = {
        {stone, "corner", "16x16", ""},
        {OneSprite(16, 16, 8, 8, "hero"), "corner", "16x16", "is drawn by its corner, so its origin must be 0,0"},
        {middled, "centre", "<=24x12", ""},
        {OneSprite(24, 10, 0, 5, "hero"), "centre", "-", "is drawn by its centre, so its origin must be 12,5"},
        {OneSprite(8, 2, 0, 0, "fill_FFFFFF"), "stretched", "-", ""},
        {OneSprite(8, 2, 4, 1, "fill_FFFFFF"), "stretched", "-", "is stretched from its corner"},
        {OneSprite(32, 8, 0, 0, "label_FFFFFF_BAR"), "stretched", "-", "is stretched, so it must carry no word"},
        {OneSprite(36, 30, 18, 18, "panel_DB345C"), "origin=18,18", "36x30", ""},
        {OneSprite(36, 30, 18, 15, "panel_DB345C"), "origin=18,18", "36x30", "is drawn by the point 18,18"},
        {OneSprite(96, 40, 0, 0, "wall"), "corner", "125x25", "must be 125x25, the box it is given"},
        {OneSprite(42, 9, 21, 4, "label_FFFFFF_FIRE"), "centre word", "<=27x9", "must fit within the 27x9 box"},
        {OneSprite(16, 16, 0, 0, "hero"), "corner word", "16x16", "is drawn as a word, but its art \"hero\""},
        {OneSprite(111, 80, 0, 0, "label_5A5650_PLAY"), "corner plain", "111x80", "lies under texts"},
        // A word wider than its picture at its smallest glyphs fails wherever it is drawn.
        {word, "corner word", "16x16", "letters \"ENTER\" 19x5 px in its 3x5 glyphs, more than its 16x16 px"},
        {OneSprite(40, 9, 20, 4, "label_FFFFFF_THE LONG ONE"), "-", "", "letters \"THE LONG ONE\""},
        {OneSprite(4, 4, 0, 0, "portrait_B"), "-", "", "letters \"B\""},
        // Bad rows of the table itself.
        {stone, "sideways", "-", "row 1: how \"sideways\" is not corner, centre"},
        {stone, "word", "-", "names no anchor"},
        {stone, "corner centre", "-", "names two anchors"},
        {stone, "corner word plain", "-", "asks for a word and for none"},
        {stone, "corner", "16 by 16", "box \"16 by 16\" is not WxH"},
    };
    for (const Case& c : cases) {
        SetUp();
        Write("sprites.tsv", c.sprite);
        const bool placed = c.how != "-";
        const std::string place = "the test screen: at (40, 19), 16 px wide";
        Write("placements.tsv", std::string(kPlacementsHead) +
                                    (placed ? "s_it\t" + c.how + "\t" + c.box + "\t" + place + "\n" : ""));
        GameDescription d;
        std::string error;
        const bool ok = Describe(&d, &error);
        if (c.message.empty()) {
            EXPECT_TRUE(ok) << c.how << " " << c.box << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.how << " " << c.box;
        EXPECT_NE(error.find(c.message), std::string::npos)
            << "wanted \"" << c.message << "\", got \"" << error << "\"";
        if (c.message.find("row 1:") != std::string::npos || c.message.find("names") != std::string::npos ||
            c.message.find("asks") != std::string::npos || c.message.find("box \"") != std::string::npos)
            continue;
        EXPECT_NE(error.find("sprite 0 s_it"), std::string::npos) << error;
        EXPECT_NE(error.find(placed ? place : std::string("drawn where no placement names it")), std::string::npos)
            << error;
    }
    // A row naming no sprite of the table.
    SetUp();
    Write("placements.tsv", std::string(kPlacementsHead) + "7-9\tcorner\t-\tnowhere\n");
    GameDescription d;
    std::string error;
    EXPECT_FALSE(Describe(&d, &error));
    EXPECT_NE(error.find("sprites \"7-9\" names no sprite"), std::string::npos) << error;
}

// The game's own manifest passes, and the pictures the screens once broke
// keep the placements that mend them.
TEST(GeneratorPlacements, TheGamesSpritesFitHowItsScreensDrawThem) {
    ManifestTable sprites, placements;
    std::string error;
    ASSERT_TRUE(Manifest_Read(GAME_MANIFEST_DIR "/sprites.tsv", false, &sprites, &error)) << error;
    ASSERT_TRUE(Manifest_Read(GAME_MANIFEST_DIR "/placements.tsv", false, &placements, &error)) << error;
    std::vector<std::string> failures;
    EXPECT_TRUE(Placement_Check(sprites, placements, &failures));
    for (const std::string& f : failures) ADD_FAILURE() << f;
    // Each sprite the screens showed broken is named by a placement row.
    std::vector<std::string> named;
    for (size_t r = 0; r < placements.rows.size(); ++r) named.push_back(placements.Cell(r, "sprites"));
    for (const char* s : {"s_main_menu_stone_bottom", "3641", "3642", "3446-3447", "3669-3683", "3622", "3181-3184"})
        EXPECT_NE(std::find(named.begin(), named.end(), s), named.end()) << s;
    // The death summary reads each killer picture's name past "s_killedby_".
    for (size_t i = 0; i < sprites.rows.size(); ++i) {
        bool ok = true;
        const int64_t index = sprites.Number(i, "index", -1, &ok);
        if (index < 3349 || index > 3401) continue;
        const std::string name = sprites.Cell(i, "name");
        EXPECT_EQ(name.compare(0, 11, "s_killedby_"), 0) << index << " " << name;
        EXPECT_GT(name.size(), 11u) << index;
    }
}

// A label too long for the 5 x 7 capitals takes the 3 x 5 ones, and "<" is
// the return key's bent arrow; the lettering the check measures is the one drawn.
TEST(GeneratorArt, LongLabelsTakeSmallCapitalsAndTheReturnKeyIsAnArrow) {
    ArtLettering big, small, arrow;
    ASSERT_TRUE(Art_Lettering("label_FFFFFF_FIRE", 27, 9, &big));
    EXPECT_EQ(big.glyphWidth, 5);
    EXPECT_EQ(big.width, 23);
    ASSERT_TRUE(Art_Lettering("label_FFFFFF_ABILITY", 27, 9, &small));
    EXPECT_EQ(small.glyphWidth, 3);
    EXPECT_EQ(small.width, 27);
    EXPECT_FALSE(Art_Lettering("hero", 16, 16, &big));
    // The drawn word spans exactly the measured width, from its first column.
    const Picture p = Art_Draw("label_FFFFFF_ABILITY", 27, 9, 0, 1, 0);
    int32_t left = 99, right = -1;
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 27; ++x)
            if (p.Alpha(x, y)) left = std::min(left, x), right = std::max(right, x);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 26);
    EXPECT_TRUE(Art_IsKind("label_81C43F_<"));
    ASSERT_TRUE(Art_Lettering("label_81C43F_<", 16, 16, &arrow));
    EXPECT_EQ(arrow.width, 5);
    const Picture key = Art_Draw("label_81C43F_<", 16, 16, 0, 1, 0);
    EXPECT_NE(key.rgba, Art_Draw("label_81C43F_ ", 16, 16, 0, 1, 0).rgba);
    EXPECT_NE(key.rgba, Art_Draw("label_81C43F_E", 16, 16, 0, 1, 0).rgba);
}

// The shop's eyes in the dark are two small eyes in the middle of their
// picture, in the colour, a mood apart from each other, and letter no word;
// the vanishing pair fades over its frames.
TEST(GeneratorArt, EyesInTheDarkAreTwoEyesByMood) {
    EXPECT_TRUE(Art_IsKind("eyes_F0E040_0"));
    for (const char* bad : {"eyes_F0E040_8", "eyes_F0E040", "eyes_F0E04_0", "eyes_F0E040_00"})
        EXPECT_FALSE(Art_IsKind(bad)) << bad;
    ArtLettering none;
    EXPECT_FALSE(Art_Lettering("eyes_F0E040_0", 64, 64, &none));
    const Picture open = Art_Draw("eyes_F0E040_0", 64, 64, 0, 1, 0);
    int32_t left = 99, right = -1, top = 99, bottom = -1;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (open.Alpha(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                                  bottom = std::max(bottom, y);
    EXPECT_EQ(left + right, 64);  // about the middle, where the origin stands
    EXPECT_LT(right - left, 16);
    EXPECT_LE(bottom - top, 3);
    EXPECT_EQ(open.Alpha(32, 32), 0);  // two eyes, not one blot
    for (const char* other : {"eyes_F0E040_1", "eyes_F0E040_2", "eyes_F0E040_3", "eyes_F0E040_5", "eyes_E05050_0"})
        EXPECT_NE(open.rgba, Art_Draw(other, 64, 64, 0, 1, 0).rgba) << other;
    const Picture first = Art_Draw("eyes_F0E040_6", 64, 64, 0, 6, 0), last = Art_Draw("eyes_F0E040_6", 64, 64, 5, 6, 0);
    EXPECT_EQ(first.Alpha(left, 32), 255);
    EXPECT_EQ(last.Alpha(left, 32), 0);
}

// The shop's crow, its wish bubble, an emptied stand and the floor plates
// show on the shop's black floor: each has pixels bright enough to see there;
// the crow's poses differ from each other and from any hero; the idling crow
// bobs, the gem in the bubble glints, and a plate lights up when stood on.
TEST(GeneratorArt, TheShopsCrowWishBubbleStandAndPlatesShowOnItsDarkFloor) {
    for (const char* bad : {"crow_X", "crow_", "plate_A", "plate_10", "wish", "stand"}) EXPECT_FALSE(Art_IsKind(bad)) << bad;
    const auto bright = [](const Picture& p) {
        int32_t n = 0;
        for (size_t k = 0; k + 3 < p.rgba.size(); k += 4)
            if (p.rgba[k + 3] > 128 && p.rgba[k] * 3 + p.rgba[k + 1] * 6 + p.rgba[k + 2] > 96 * 10) ++n;
        return n;
    };
    struct Case {
        const char* kind;
        int32_t width, height, frames, least;  // `least`: bright pixels at the fewest
    };
    const Case cases[] = {{"crow_I", 24, 24, 6, 30}, {"crow_P", 24, 24, 6, 30}, {"crow_W", 24, 24, 1, 30},
                          {"crow_G", 24, 24, 6, 30}, {"wish_artefact", 16, 16, 4, 60}, {"stand_empty", 14, 7, 1, 20},
                          {"plate_0", 26, 14, 2, 60}, {"plate_1", 26, 14, 2, 60}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Art_IsKind(c.kind)) << c.kind;
        EXPECT_GE(bright(Art_Draw(c.kind, c.width, c.height, 0, c.frames, 3)), c.least) << c.kind;
    }
    const Picture idle = Art_Draw("crow_I", 24, 24, 0, 6, 3);
    for (const char* other : {"crow_P", "crow_W", "crow_G", "hero_5"})
        EXPECT_NE(idle.rgba, Art_Draw(other, 24, 24, 0, 6, 3).rgba) << other;
    EXPECT_NE(idle.rgba, Art_Draw("crow_I", 24, 24, 1, 6, 3).rgba);
    EXPECT_NE(Art_Draw("wish_artefact", 16, 16, 0, 4, 3).rgba, Art_Draw("wish_artefact", 16, 16, 1, 4, 3).rgba);
    // The bubble is white round a cyan gem.
    const Picture wish = Art_Draw("wish_artefact", 16, 16, 0, 4, 3);
    const uint8_t* body = &wish.rgba[size_t(3 * 16 + 3) * 4];
    EXPECT_EQ(body[0] << 16 | body[1] << 8 | body[2], 0xffffff);
    const uint8_t* gem = &wish.rgba[size_t(6 * 16 + 7) * 4];
    EXPECT_GT(gem[2], gem[0] + 64);
    EXPECT_GT(bright(Art_Draw("plate_0", 26, 14, 1, 2, 3)), bright(Art_Draw("plate_0", 26, 14, 0, 2, 3)));
    EXPECT_NE(Art_Draw("plate_0", 26, 14, 0, 2, 3).rgba, Art_Draw("plate_1", 26, 14, 0, 2, 3).rgba);
}

// The play mode page's difficulty plaque shows the difficulty it is drawn
// with (its frame) as that many skulls, and the chosen plaque stands out.
TEST(GeneratorArt, TheDifficultyPlaqueShowsItsDifficulty) {
    const std::map<int32_t, std::string> art = GameArt();
    EXPECT_EQ(art.at(3646), "plaque_plain");
    EXPECT_EQ(art.at(3647), "plaque_lit");
    EXPECT_EQ(art.at(3648), "plaque_dim");
    const auto ink = [](const Picture& p) {
        int32_t n = 0;
        for (int32_t y = 2; y < p.height - 2; ++y)
            for (int32_t x = 2; x < p.width - 2; ++x) {
                const uint8_t* c = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
                n += c[0] + c[1] + c[2] > 3 * 150;
            }
        return n;
    };
    for (const char* kind : {"plaque_plain", "plaque_lit"}) {
        int32_t last = 0;
        for (int32_t frame = 0; frame < 3; ++frame) {
            const int32_t n = ink(Art_Draw(kind, 40, 16, frame, 3, 1));
            EXPECT_GT(n, last) << kind << " frame " << frame;
            last = n;
        }
    }
    // The chosen plaque's rim is gold: far from the plain one's grey.
    const Picture lit = Art_Draw("plaque_lit", 40, 16, 1, 3, 1), plain = Art_Draw("plaque_plain", 40, 16, 1, 3, 1);
    int32_t apart = 0;
    for (int32_t k = 0; k < 3; ++k) apart += std::abs(int32_t(lit.rgba[size_t(k)]) - int32_t(plain.rgba[size_t(k)]));
    EXPECT_GT(apart, 120);
}

// The scenes' living decor: each picture shows something, those that move
// change from frame to frame, and the game's sprites for them (the menu's
// fisher, pond creatures and glints, the swamp's butterflies, logs and
// door columns, and the enemies' held guns and their flashes) take these
// looks rather than a family's bare placeholder.
TEST(GeneratorArt, TheScenesDecorIsDrawnAsWhatItIs) {
    const auto drawn = [](const Picture& p) {
        int32_t n = 0;
        for (size_t k = 3; k < p.rgba.size(); k += 4) n += p.rgba[k] > 0;
        return n;
    };
    const struct { const char* kind; int32_t w, h, frames; bool moves; } kCases[] = {
        {"fisher", 24, 32, 4, true},  {"pond_frog", 16, 16, 6, true}, {"pond_fish", 16, 16, 8, true},
        {"glint", 8, 8, 4, true},     {"butterfly_F0A040", 8, 8, 4, true}, {"log", 32, 16, 4, false},
        {"column", 16, 32, 4, false}, {"column_light", 16, 16, 1, false},
        {"column_shadow", 16, 16, 1, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(Art_IsKind(c.kind));
        const Picture first = Art_Draw(c.kind, c.w, c.h, 0, c.frames, 1);
        const Picture later = Art_Draw(c.kind, c.w, c.h, 1, c.frames, 1);
        EXPECT_GT(drawn(first) + drawn(later), c.w * c.h / 20);
        if (c.moves) { EXPECT_NE(first.rgba, later.rgba); }
    }
    EXPECT_FALSE(Art_IsKind("butterfly_orange"));
    const std::map<int32_t, std::string> art = GameArt();
    const std::pair<int32_t, const char*> kSprites[] = {
        {5276, "fisher"}, {3698, "pond_frog"}, {3699, "pond_fish"}, {3635, "glint"},  {3638, "glint"},
        {2064, "log"},    {2065, "log"},       {5051, "column"},    {5052, "column_light"},
        {5054, "column_shadow"}, {1662, "gun"}, {1665, "gun_flash"}, {1903, "gun"},  {1907, "gun_flash"}};
    for (const auto& [sprite, kind] : kSprites) EXPECT_EQ(art.at(sprite), kind) << sprite;
}

}  // namespace gamedatagen

namespace gamedatagen {

// The game manifest's rows of one table by index (objects) or name (sprites).
struct GameRows {
    ManifestTable sprites, objects;
    std::map<std::string, size_t> spriteRow;
    std::map<std::string, size_t> objectRow;
    bool Read() {
        std::string error;
        const std::string dir = GAME_MANIFEST_DIR;
        if (!Manifest_Read(dir + "/sprites.tsv", false, &sprites, &error)) return false;
        if (!Manifest_Read(dir + "/objects.tsv", false, &objects, &error)) return false;
        for (size_t i = 0; i < sprites.rows.size(); ++i) {
            spriteRow[sprites.Cell(i, "name")] = i;
            spriteRow[sprites.Cell(i, "index")] = i;
        }
        for (size_t i = 0; i < objects.rows.size(); ++i) objectRow[objects.Cell(i, "index")] = i;
        return true;
    }
    int32_t Int(size_t row, const char* column) const {
        bool ok = true;
        return int32_t(sprites.Number(row, column, 0, &ok));
    }
    Picture Draw(size_t row, int32_t frame) const {
        return Art_Draw(sprites.Cell(row, "art"), Int(row, "width"), Int(row, "height"), frame, Int(row, "frames"),
                        uint32_t(row));
    }
};

// A pixel's colour and alpha.
uint32_t Rgb(const Picture& p, int32_t x, int32_t y) {
    const uint8_t* c = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

// The shop's furniture that the shop's objects show: each object has a
// picture of its kind, bright enough on the shop's black floor; the fan
// turns; each lamp's bulb lies where the generator puts the lamp's light
// (its offset from the lamp, from the lamp's origin); the light is soft (see-
// through, strongest at its middle); the ice outline rings the block it is
// made beside, and the block reads as solid ice.
TEST(GeneratorArt, TheShopsFurnitureShowsWhatItIsWhereItStands) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    struct Piece {
        const char* object;
        const char* art;
    };
    const Piece pieces[] = {{"352", "counter_top"}, {"350", "counter_front"}, {"335", "chair"},
                            {"336", "belongings"},  {"332", "lamp_stand"},    {"330", "lamp_left"},
                            {"328", "lamp_right"},  {"337", "fan"},           {"341", "ice_outline"}};
    for (const Piece& p : pieces) {
        const std::string sprite = g.objects.Cell(g.objectRow.at(p.object), "sprite");
        ASSERT_TRUE(g.spriteRow.count(sprite)) << "object " << p.object << " shows no picture";
        const size_t row = g.spriteRow.at(sprite);
        EXPECT_EQ(g.sprites.Cell(row, "art"), p.art) << sprite;
        const Picture pic = g.Draw(row, 0);
        int32_t bright = 0;
        for (size_t k = 0; k + 3 < pic.rgba.size(); k += 4)
            if (pic.rgba[k + 3] > 128 && pic.rgba[k] * 3 + pic.rgba[k + 1] * 6 + pic.rgba[k + 2] > 80 * 10) ++bright;
        EXPECT_GE(bright, 12) << sprite << " is lost on the dark floor";
    }
    const size_t fan = g.spriteRow.at("s_shop_fan");
    ASSERT_GT(g.Int(fan, "frames"), 1);
    EXPECT_NE(g.Draw(fan, 0).rgba, g.Draw(fan, 1).rgba) << "the fan does not turn";
    // The lamps' lights, as the generator sets them off the lamps.
    const struct { const char* sprite; int32_t dx, dy; } kBulbs[] = {
        {"s_shop_lamp_top", 0, -9}, {"s_shop_lamp_left", 11, -12}, {"s_shop_lamp_right", -10, -13}};
    for (const auto& b : kBulbs) {
        const size_t row = g.spriteRow.at(b.sprite);
        const Picture pic = g.Draw(row, 0);
        const int32_t x = g.Int(row, "xorigin") + b.dx, y = g.Int(row, "yorigin") + b.dy;
        bool bulb = false;
        for (int32_t oy = -1; oy <= 1; ++oy)
            for (int32_t ox = -1; ox <= 1; ++ox) {
                const int32_t px = x + ox, py = y + oy;
                if (px < 0 || py < 0 || px >= pic.width || py >= pic.height || !pic.Alpha(px, py)) continue;
                const uint32_t c = Rgb(pic, px, py);
                bulb = bulb || (c >> 16 > 0xd0 && (c >> 8 & 0xff) > 0xb0 && (c & 0xff) < 0xf0);  // warm yellow
            }
        EXPECT_TRUE(bulb) << b.sprite << ": no bulb under its light at " << x << "," << y;
    }
    const size_t light = g.spriteRow.at("s_shop_lamp_light");
    const Picture glow = g.Draw(light, 0);
    const int32_t mid = glow.width / 2;
    EXPECT_GT(glow.Alpha(mid, mid), glow.Alpha(mid, 2));
    EXPECT_LT(glow.Alpha(mid, mid), 255) << "the light hides what it shines on";
    EXPECT_EQ(glow.Alpha(0, 0), 0);
    EXPECT_NE(g.sprites.Cell(light, "art"), "effect");
    // The outline at (block x - 14, block y - 32) rings the block (its origin and size) two pixels out.
    const size_t block = g.spriteRow.at("659"), outline = g.spriteRow.at("s_shop_ice_outline");
    const Picture ring = g.Draw(outline, 0);
    const int32_t left = 14 - g.Int(block, "xorigin") + g.Int(outline, "xorigin");
    const int32_t top = 32 - g.Int(block, "yorigin") + g.Int(outline, "yorigin");
    const int32_t right = left + g.Int(block, "width") - 1, bottom = top + g.Int(block, "height") - 1;
    ASSERT_LT(bottom + 2, ring.height);
    for (int32_t y = top; y <= bottom; ++y) {
        EXPECT_NE(ring.Alpha(left - 1, y), 0) << "row " << y;
        EXPECT_NE(ring.Alpha(right + 1, y), 0) << "row " << y;
        EXPECT_EQ(ring.Alpha((left + right) / 2, y), 0) << "the outline covers the block at row " << y;
    }
    EXPECT_NE(ring.Alpha((left + right) / 2, top - 1), 0);
    EXPECT_NE(ring.Alpha((left + right) / 2, bottom + 1), 0);
    EXPECT_EQ(ring.Alpha(ring.width / 2, top - 3), 0);
    const Picture ice = g.Draw(block, 0);
    EXPECT_GE(ice.Alpha(ice.width / 2, ice.height / 2), 200) << "the empty ice block is see-through";
    const uint32_t c = Rgb(ice, ice.width / 2 + 1, ice.height / 2);
    EXPECT_GT(c & 0xff, c >> 16) << "the ice is not blue";
}

// The bosses' parts keep the precise masks they hurt and are hit through:
// every frame's alpha is the plain enemy's, while the colour is the boss's
// (green in the swamp, not the plain foe's red); the pistol's shot keeps the
// plain bullet's alpha and shows a bright core inside a rim.
TEST(GeneratorArt, BossPartsAndThePistolShotKeepTheirMasksInColoursOfTheirOwn) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    int32_t parts = 0;
    for (size_t row = 0; row < g.sprites.rows.size(); ++row) {
        const std::string art = g.sprites.Cell(row, "art"), name = g.sprites.Cell(row, "name");
        const bool part = art.compare(0, 9, "bosspart_") == 0, slug = art.compare(0, 5, "slug_") == 0;
        if (!part && !slug) continue;
        parts += part;
        for (int32_t f = 0; f < g.Int(row, "frames"); ++f) {
            const Picture now = g.Draw(row, f);
            const Picture plain = Art_Draw(part ? "enemy" : "bullet", now.width, now.height, f, g.Int(row, "frames"),
                                           uint32_t(row));
            for (size_t k = 3; k < now.rgba.size(); k += 4)
                ASSERT_EQ(now.rgba[k], plain.rgba[k]) << name << " frame " << f << " pixel " << k / 4;
        }
    }
    EXPECT_GE(parts, 100);
    for (const char* swamp : {"s_swamp_boss", "s_swamp_boss_body_part03", "s_swamp_boss_tongue"}) {
        const size_t row = g.spriteRow.at(swamp);
        ASSERT_EQ(g.sprites.Cell(row, "art").compare(0, 9, "bosspart_"), 0) << swamp;
        const Picture p = g.Draw(row, 0);
        const uint32_t c = Rgb(p, p.width / 2, p.height / 2);
        EXPECT_NE(c, Rgb(Art_Draw("enemy", p.width, p.height, 0, 4, uint32_t(row)), p.width / 2, p.height / 2));
        if (std::string(swamp) != "s_swamp_boss_tongue") {
            EXPECT_GT(c >> 8 & 0xff, c >> 16) << swamp << " is not green";
        }
    }
    const size_t pistol = g.spriteRow.at("s_bullet_pistol");
    const Picture shot = g.Draw(pistol, 0);
    int32_t edge = 0;  // the shot's leftmost pixel on its middle row
    while (edge < shot.width && !shot.Alpha(edge, shot.height / 2)) ++edge;
    ASSERT_LT(edge, shot.width / 2);
    const uint32_t core = Rgb(shot, shot.width / 2, shot.height / 2), rim = Rgb(shot, edge, shot.height / 2);
    EXPECT_GT((core >> 16) + (core >> 8 & 0xff), 2u * 0xd0) << "the shot's core is not bright";
    EXPECT_NE(core, rim) << "the shot has no rim";
    EXPECT_NE(shot.rgba, g.Draw(pistol, 1).rgba) << "the shot does not flash";
}

// The duck's drizzler sprays from its muzzle, under the gun's flash: the
// flash's burst is see-through, and the spray's drops are light pluses of
// five pixels until its last frame, each lighter at its heart.
TEST(GeneratorArt, TheDrizzlersSprayShowsThroughTheMuzzleFlash) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    const size_t flashRow = g.spriteRow.at("1289");
    ASSERT_EQ(g.sprites.Cell(flashRow, "art"), "gun_flash");
    const Picture flash = g.Draw(flashRow, 1);
    int32_t burst = 0, solid = 0;
    for (size_t k = 3; k < flash.rgba.size(); k += 4) burst += flash.rgba[k] != 0, solid += flash.rgba[k] == 255;
    EXPECT_GT(burst, 40);
    EXPECT_EQ(solid, 0) << "the flash hides the shot under it";
    const size_t spray = g.spriteRow.at("s_bullet_drizzler");
    const int32_t frames = g.Int(spray, "frames");
    for (int32_t f = 0; f < frames; ++f) {
        const Picture p = g.Draw(spray, f);
        int32_t hearts = 0;
        for (int32_t y = 1; y + 1 < p.height; ++y)
            for (int32_t x = 1; x + 1 < p.width; ++x) {
                if (!p.Alpha(x, y) || !p.Alpha(x - 1, y) || !p.Alpha(x + 1, y) || !p.Alpha(x, y - 1) ||
                    !p.Alpha(x, y + 1))
                    continue;
                const uint32_t heart = Rgb(p, x, y), arm = Rgb(p, x + 1, y);
                hearts += (heart & 0xff) + (heart >> 8 & 0xff) > (arm & 0xff) + (arm >> 8 & 0xff);
            }
        if (f < frames - 1) { EXPECT_GE(hearts, 4) << "frame " << f << " shows no drops to see"; }
    }
}

// The player stone's ready key for the keyboard player is the key the player
// select reads for it (Enter, the key named in the key-name table), drawn as
// a key cap, as the join key is.
TEST(GeneratorArt, TheReadyKeyIsTheEnterKeysCap) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    const size_t row = g.spriteRow.at("3666");
    const std::string art = g.sprites.Cell(row, "art");
    ArtLettering word;
    ASSERT_TRUE(Art_Lettering(art, g.Int(row, "width"), g.Int(row, "height"), &word)) << art;
    EXPECT_EQ(word.text, "ENTER");
    EXPECT_EQ(art.compare(0, 4, "key_"), 0) << art << " is not a key cap";
    EXPECT_NE(g.Draw(row, 0).rgba, Art_Draw("label_3D3832_ENTER", 39, 12, 0, 1, 0).rgba);
    // A free slot's join prompts blink between their two phases: the Enter
    // key's cap up and pressed, the pad's bottom button lit and pressed; each
    // phase a cap or a button, on a face that shows on the menu's green.
    for (const auto& [up, down, name] : {std::tuple<const char*, const char*, const char*>{"3446", "3447", "ENTER"},
                                         {"3452", "3453", ""}}) {
        std::vector<std::vector<uint8_t>> phases;
        for (const char* n : {up, down}) {
            const size_t r = g.spriteRow.at(n);
            const std::string a = g.sprites.Cell(r, "art");
            const Picture p = g.Draw(r, 0);
            int32_t solid = 0;
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x) solid += p.Alpha(x, y) == 255;
            if (*name) {
                ArtLettering w;
                ASSERT_TRUE(Art_Lettering(a, p.width, p.height, &w)) << n << " " << a;
                EXPECT_EQ(w.text, name) << n;
                EXPECT_GE(solid * 10, p.width * p.height * 9) << n << " " << a << " is no key cap";
            } else {
                ArtLettering w;
                EXPECT_FALSE(Art_Lettering(a, p.width, p.height, &w)) << n << " letters " << w.text << ", no pad button";
                EXPECT_GE(solid, 20) << n << " " << a << " is no pad button";
            }
            phases.push_back(p.rgba);
        }
        EXPECT_NE(phases[0], phases[1]) << up << " and " << down << " do not blink";
    }
}

// What a new player could take for something else draws as what it is: a
// shut door's doorway (frame 0) is barred, much of it plainly unlike the open
// one (its last frame), in every area; the key, lying and on the HUD, is long
// and thin (its bow and bit along its shaft) where the coin beside it is
// round; and a hero's card is lit: the stone's frame leaves the picture
// beneath it clear and the plate under the hero is bright, while a locked
// hero's card is dim.
TEST(GeneratorArt, WhatANewPlayerCouldMistakeDrawsAsWhatItIs) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    const auto draw = [&g](const std::string& name, int32_t frame) { return g.Draw(g.spriteRow.at(name), frame); };
    const auto light = [](const Picture& p, int32_t x, int32_t y) {
        const uint32_t c = Rgb(p, x, y);
        return int32_t((c >> 16) & 0xff) + int32_t((c >> 8) & 0xff) + int32_t(c & 0xff);
    };
    for (const char* door : {"s_swamp_door_workshop", "s_swamp_door_next_shop", "s_graveyard_door_next",
                             "s_redforest_door_boss", "s_driedoutlake_door_secret_locked", "s_dungeon_door_next_area",
                             "s_rift_door_secret"}) {
        const Picture shut = draw(door, 0), open = draw(door, 4);
        int32_t differ = 0, all = 0;
        for (int32_t y = 13; y < 31; ++y)
            for (int32_t x = 8; x < 24; ++x, ++all) differ += std::abs(light(shut, x, y) - light(open, x, y)) > 96;
        EXPECT_GE(differ * 4, all) << door << ": only " << differ << " of " << all << " doorway pixels tell shut from open";
    }
    // The inked box's width over its height.
    const auto aspect = [](const Picture& p) {
        int32_t x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                if (p.Alpha(x, y) >= 128) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        return x1 < 0 ? 0.0 : double(x1 - x0 + 1) / double(y1 - y0 + 1);
    };
    for (const auto& [key, coin] : {std::pair<const char*, const char*>{"s_key_rest", "s_coin"},
                                    {"s_key_hop", "s_coin"}, {"s_key", "s_coin"},
                                    {"s_status_bar_key_icon", "s_status_bar_coin_icon"}}) {
        EXPECT_GE(aspect(draw(key, 0)), 1.5) << key << " is no longer than tall, as a key is";
        EXPECT_LE(aspect(draw(coin, 0)), 1.2) << coin;
    }
    // The card: the frame's window over the hero (x 1 to 39, y 1 to 38) is clear.
    const Picture frame = draw("s_main_menu_player_stones_desktop_frame", 0);
    int32_t covered = 0;
    for (int32_t y = 1; y <= 38; ++y)
        for (int32_t x = 1; x <= 39; ++x) covered += frame.Alpha(x, y) != 0;
    EXPECT_EQ(covered, 0) << "the stone's frame dims the hero's picture";
    const auto inside = [&light](const Picture& p) {
        double sum = 0;
        int32_t n = 0;
        for (int32_t y = 3; y < p.height - 3; ++y)
            for (int32_t x = 3; x < p.width - 3; ++x, ++n) sum += p.Alpha(x, y) ? light(p, x, y) / 3.0 : 0;
        return sum / n;
    };
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_GE(inside(draw("s_main_menu_player_stones_number_plate_" + std::to_string(n), 0)), 150) << "plate " << n;
    EXPECT_LE(inside(draw("s_duck_stone_locked", 0)), 80) << "a locked hero's card is lit";
}

// The interact prompt's key cap stands between the places the item's label
// takes on either side of it: the label starts 4 pixels right of the
// prompt's point, or its box ends 4 pixels left of it. Every cap the prompt
// shows (every letter and digit, "?", the arrows, and the named keys in
// slim pictures or two short lines) inks only the seven columns round that
// point, so neither label's end lies under it, on both of its frames; the
// cap's outer columns are a shade a light item label's box is not, so the
// two stand apart; each key's cap is its own (the two Alt keys and the two
// Ctrl keys share one); and "slimkey_" letters only what fits a slim cap.
TEST(GeneratorArt, TheInteractKeysCapLeavesTheItemsLabelBesideItClear) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    int32_t slim = 0;
    std::map<std::vector<uint8_t>, std::string> caps;
    for (size_t row = 0; row < g.sprites.rows.size(); ++row) {
        const std::string& name = g.sprites.Cell(row, "name");
        const std::string& art = g.sprites.Cell(row, "art");
        const int32_t index = g.Int(row, "index");
        if (index < 851 || index > 905) continue;  // the interact prompt's keys, s_interact_key_0 to _tab
        const std::string key = art.substr(art.find('_') + 1);
        const int32_t origin = g.Int(row, "xorigin");
        for (int32_t frame = 0; frame < g.Int(row, "frames"); ++frame) {
            const Picture p = g.Draw(row, frame);
            int32_t outside = 0, likeTheBox = 0;
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x) {
                    if (p.Alpha(x, y) == 0) continue;
                    outside += std::abs(x - origin) > 3;
                    if (std::abs(x - origin) != 3) continue;
                    const uint32_t c = Rgb(p, x, y);
                    const int32_t far = std::max({std::abs(int32_t(c >> 16) - 229),
                                                  std::abs(int32_t((c >> 8) & 0xff) - 230),
                                                  std::abs(int32_t(c & 0xff) - 223)});
                    likeTheBox += far < 32;
                }
            EXPECT_EQ(outside, 0) << name << " (" << art << ") frame " << frame
                                  << ": the cap reaches the item's label beside it";
            EXPECT_EQ(likeTheBox, 0) << name << " (" << art << ") frame " << frame
                                     << ": the cap's side is the light label's own colour, the two run together";
            if (frame != 0) continue;
            const std::string side = key.substr(0, key.find('-'));
            const auto [at, fresh] = caps.emplace(p.rgba, side);
            EXPECT_TRUE(fresh || at->second == side) << name << " (" << art << ") looks like the cap of " << at->second;
        }
        ++slim;
    }
    EXPECT_EQ(slim, 55) << "every key the prompt shows: ten digits, 26 letters, \"?\", four arrows and 14 named keys";
    for (const char* bad : {"slimkey_ENTER", "slimkey_ESCAPE", "slimkey_ALT", "slimkey_", "slimkey_a"})
        EXPECT_FALSE(Art_IsKind(bad)) << bad;
}

// A dead hero lies as a dead bird, not as the live one: on every frame of
// each hero's dying sprite its shape is unlike its standing one's (belly up,
// feet in the air), and each of its pixels is dark enough that a white text
// drawn over it (the results' hint row, where the bird fell at the foot of
// the view) keeps 4.5:1 against it.
TEST(GeneratorArt, ADeadHeroLiesStillAndDarkUnderTheWhiteHints) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    const auto luminance = [](uint32_t c) { return contrast::Luminance(c >> 16, (c >> 8) & 0xff, c & 0xff); };
    int32_t heroes = 0;
    for (const char* hero : {"duck", "platypus", "bluebird", "chicken", "parrot", "penguin", "seagull", "egg", "enigma",
                             "slacker"}) {
        const size_t dead = g.spriteRow.at(std::string("s_") + hero + "_dead");
        const Picture standing = g.Draw(g.spriteRow.at(std::string("s_") + hero + "_idle"), 0);
        for (int32_t frame = 0; frame < g.Int(dead, "frames"); ++frame) {
            const Picture p = g.Draw(dead, frame);
            EXPECT_NE(DrawnMask(p), DrawnMask(standing)) << hero << " frame " << frame << ": the dead bird stands as the live one";
            double lightest = 0;
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x)
                    if (p.Alpha(x, y) != 0) lightest = std::max(lightest, luminance(Rgb(p, x, y)));
            EXPECT_GE(contrast::ContrastRatio(1.0, lightest), 4.5)
                << hero << " frame " << frame << ": a white text over the dead bird stands at less than 4.5:1";
        }
        ++heroes;
    }
    EXPECT_EQ(heroes, 10);
    EXPECT_FALSE(Art_IsKind("herodead_x"));
    EXPECT_FALSE(Art_IsKind("herodead_custom"));
}

// What an enemy carries over its head, what lies on a level's floor and what
// falls or flies at a player draw as what they are, never as a generic
// pickup, tile or enemy: the two extra things an enemy may carry (a key, a
// coin) differ by shape, the key long, the coin round; the puffus's puddles
// lie flat and see-through on the floor in one colour, unlike a pickup's
// square or a foe's diamond of their size; and each thing of the sweep that
// the game shows in a level has a picture of its own.
TEST(GeneratorArt, WhatAnEnemyCarriesAndWhatLiesOnTheFloorDrawsAsWhatItIs) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    const auto draw = [&g](const std::string& name, int32_t frame) { return g.Draw(g.spriteRow.at(name), frame); };
    // The box of a picture's gold pixels, width over height.
    const auto goldAspect = [](const Picture& p) {
        int32_t x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                const uint32_t c = Rgb(p, x, y);
                const int32_t r = int32_t(c >> 16), gr = int32_t((c >> 8) & 0xff), b = int32_t(c & 0xff);
                if (p.Alpha(x, y) < 128 || r < 200 || gr < 150 || b > 120) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        return x1 < 0 ? 0.0 : double(x1 - x0 + 1) / double(y1 - y0 + 1);
    };
    for (int32_t frame = 0; frame < 4; ++frame) {
        const Picture key = draw("s_enemy_create_plus_item", frame), coin = draw("s_enemy_create_plus_item_other", frame);
        EXPECT_NE(DrawnMask(key), DrawnMask(coin)) << "frame " << frame << ": the carried key and coin have one shape";
        EXPECT_GE(goldAspect(key), 1.5) << "frame " << frame << ": the carried key is no longer than tall";
        EXPECT_LE(goldAspect(coin), 1.2) << "frame " << frame << ": the carried coin is not round";
    }
    // The puddles, each against the generic pictures of its size.
    uint32_t puddleColour = 0;
    for (const char* name : {"s_enemy_contact_burst_debris_1", "s_enemy_contact_burst_debris_2",
                             "s_enemy_contact_burst_debris_3"}) {
        const size_t row = g.spriteRow.at(name);
        const Picture p = g.Draw(row, 0);
        for (const char* generic : {"pickup", "tile", "enemy"})
            EXPECT_NE(DrawnMask(p), DrawnMask(Art_Draw(generic, p.width, p.height, 0, g.Int(row, "frames"), uint32_t(row))))
                << name << " is drawn by the generic kind " << generic;
        int32_t x0 = p.width, y0 = p.height, x1 = -1, y1 = -1, opaque = 0, inked = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                if (p.Alpha(x, y) == 0) continue;
                ++inked;
                opaque += p.Alpha(x, y) == 255;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        ASSERT_GT(inked, 0) << name;
        EXPECT_GE(double(x1 - x0 + 1) / double(y1 - y0 + 1), 1.5) << name << " does not lie flat";
        EXPECT_LT(opaque * 10, inked) << name << " is not see-through, as a puddle is";
        if (!puddleColour) puddleColour = MainColour(p);
        EXPECT_EQ(MainColour(p), puddleColour) << name << ": the puddles in two colours";
    }
    // The sweep: what the game shows in a level for a player to tell apart,
    // once drawn by a generic kind, and what it is now.
    const struct {
        const char* name;
        const char* generic;
    } kRedrawn[] = {{"s_goldenskull", "pickup"},       {"s_goldenskull_shadow", "pickup"},
                    {"s_goldenskull_circle", "pickup"}, {"s_goldenskull_pickup", "pickup"},
                    {"s_spawner_egg", "pickup"},       {"s_gift_chest", "wall"},
                    {"s_gift_chest_shadow", "pickup"}, {"s_gift_chest_shadow_2", "enemy"},
                    {"s_box", "wall"},                 {"s_spear", "bullet"}};
    for (const auto& r : kRedrawn) {
        const size_t row = g.spriteRow.at(r.name);
        const int32_t frames = g.Int(row, "frames");
        bool apart = false;
        for (int32_t frame = 0; frame < frames && !apart; ++frame) {
            const Picture p = g.Draw(row, frame);
            apart = DrawnMask(p) != DrawnMask(Art_Draw(r.generic, p.width, p.height, frame, frames, uint32_t(row)));
        }
        EXPECT_TRUE(apart) << r.name << " is still drawn by the generic kind " << r.generic << " on every frame";
    }
    // The shadows lie as the game's other shadows do, the skull is gold.
    for (const char* shadow : {"s_goldenskull_shadow", "s_gift_chest_shadow", "s_gift_chest_shadow_2"}) {
        const Picture p = draw(shadow, 0);
        EXPECT_EQ(DrawnMask(p), DrawnMask(Art_Draw("shadow", p.width, p.height, 0, 1, 0))) << shadow;
    }
    EXPECT_GE(goldAspect(draw("s_goldenskull", 0)), 0.6);
    // The countdown ring empties: fewer of its pixels lit on its last frame than on its first.
    const auto lit = [](const Picture& p) {
        int32_t n = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) n += p.Alpha(x, y) == 255;
        return n;
    };
    EXPECT_GT(lit(draw("s_goldenskull_circle", 0)), 2 * lit(draw("s_goldenskull_circle", 30)));
}

// The tutorial board's mouse lies below the signs over its buttons; the
// board's signs are pictures, not words, so that they read in every
// language: each a shape of its own in the board's gold over a dark edge.
TEST(GeneratorArt, TheTutorialsMouseLiesBelowTheSignsOverItsButtonsAndTheSignsArePictures) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    const Picture mouse = Art_Draw("mouse", 16, 16, 0, 1, 0);
    int32_t top = 99, opaque = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            if (mouse.Alpha(x, y)) top = std::min(top, y), ++opaque;
    // The signs over the buttons stand at y 19 and the mouse at y 28, both by their origins.
    const int32_t mouseTop = 28 - 8 + top;
    std::vector<std::vector<uint8_t>> shapes;
    for (const char* sign : {"3181", "3182", "3183", "3184"}) {
        const size_t row = g.spriteRow.at(sign);
        const std::string art = g.sprites.Cell(row, "art");
        // The ability's and the fire's signs stand over the mouse's buttons.
        if (std::string(sign) == "3181" || std::string(sign) == "3182") {
            EXPECT_LT(19 - g.Int(row, "yorigin") + g.Int(row, "height") - 1, mouseTop) << sign << " reaches the mouse";
        }
        ArtLettering word;
        EXPECT_FALSE(Art_Lettering(art, g.Int(row, "width"), g.Int(row, "height"), &word)) << sign << " letters " << word.text;
        const Picture p = g.Draw(row, 0);
        int32_t gold = 0, edge = 0;
        std::vector<uint8_t> shape;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                shape.push_back(p.Alpha(x, y) != 0);
                if (!p.Alpha(x, y)) continue;
                gold += Rgb(p, x, y) == 0xffe080;
                edge += Rgb(p, x, y) == 0x201810;
            }
        EXPECT_GT(gold, 12) << sign;
        EXPECT_GT(edge, gold / 2) << sign << ": its dark edge";
        for (const auto& other : shapes) EXPECT_NE(shape, other) << sign;
        shapes.push_back(shape);
    }
    EXPECT_GT(opaque, 60);
    EXPECT_NE(mouse.rgba, Art_Draw("button_M", 16, 16, 0, 1, 0).rgba);
    // Its two buttons, left of its middle for the fire's sign and right of it
    // for the ability's, are lit in the signs' gold: the buttons to press.
    int32_t left = 0, right = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            if (mouse.Alpha(x, y) && Rgb(mouse, x, y) == 0xffe080) (x < 8 ? left : right) += 1;
    EXPECT_GE(left, 6) << "the fire's button";
    EXPECT_GE(right, 6) << "the ability's button";
}

// The collection log's small pictures drawn where the log's page puts them:
// the category switcher's arrowheads (drawn 4 pixels off the title's two
// ends, by their origins) point out and keep 2 pixels clear of the title;
// the page turns' arrowheads lie clear of the key marks drawn over them
// (at 3 right of and 7 above the previous page's origin, 3 left of and 7
// above the next page's); and a custom hero's origin badges, drawn at 8 right
// of and 9 below the cell's middle, keep inside the 34 pixel cell (to 16
// right and below its middle).
TEST(GeneratorArt, TheLogsArrowsAndBadgesKeepClearOfTheTitleTheKeysAndTheCell) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    const auto box = [](const Picture& p, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
        x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                if (p.Alpha(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    for (const char* n : {"3600", "3601", "3602", "3603"}) {
        const size_t row = g.spriteRow.at(n);
        const bool left = std::string(n) == "3600" || std::string(n) == "3601";
        const Picture p = g.Draw(row, 0);
        int32_t x0, y0, x1, y1;
        box(p, x0, y0, x1, y1);
        ASSERT_GE(x1, 0) << n << " draws nothing";
        const int32_t origin = g.Int(row, "xorigin");
        // Drawn 4 before the title's first pixel (4 after the point the title ends 1 before).
        if (left) EXPECT_LE(x1 - origin, 4 - 3) << n << " reaches within 2 pixels of the title";
        else EXPECT_GE(x0 - origin, -4 + 3) << n << " reaches within 2 pixels of the title";
        const auto column = [&p](int32_t x) {
            int32_t c = 0;
            for (int32_t y = 0; y < p.height; ++y) c += p.Alpha(x, y) != 0;
            return c;
        };
        const int32_t tip = left ? column(x0) : column(x1), base = left ? column(x1) : column(x0);
        EXPECT_LT(tip, base) << n << " is no arrowhead pointing out";
    }
    for (const auto& [n, keyLeft] : {std::pair<const char*, int32_t>{"3604", 3}, {"3605", -3}}) {
        const size_t row = g.spriteRow.at(n);
        const Picture p = g.Draw(row, 0);
        int32_t covered = 0, lit = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                if (!p.Alpha(x, y) || Rgb(p, x, y) != 0xdfdcd8) continue;
                ++lit;
                covered += x >= keyLeft && x < keyLeft + 12 && y < 12 - 7;
            }
        EXPECT_GE(lit, 12) << n;
        EXPECT_EQ(covered, 0) << n << ": the key mark hides its arrowhead";
    }
    std::vector<std::vector<uint8_t>> badges;
    for (const char* n : {"3623", "3624"}) {
        const size_t row = g.spriteRow.at(n);
        const Picture p = g.Draw(row, 0);
        int32_t x0, y0, x1, y1;
        box(p, x0, y0, x1, y1);
        ASSERT_GE(x1, 0) << n << " draws nothing";
        EXPECT_LE(8 + x1 - g.Int(row, "xorigin"), 16) << n << " leaves the cell";
        EXPECT_LE(9 + y1 - g.Int(row, "yorigin"), 16) << n << " leaves the cell";
        ArtLettering word;
        EXPECT_FALSE(Art_Lettering(g.sprites.Cell(row, "art"), p.width, p.height, &word)) << n << " letters " << word.text;
        badges.push_back(p.rgba);
    }
    EXPECT_NE(badges[0], badges[1]);
}

// A mumbling enemy's bubble (its object shows the sprite as it is) is a
// speech bubble: a solid white body with a dark rim, a tail at the middle of
// its foot that points down to the enemy, and dark marks inside, mumbled
// words; none of it see-through.
TEST(GeneratorArt, TheMumbleBubbleIsASpeechBubbleWithMumbledWordsInIt) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    const size_t row = g.spriteRow.at("s_enemy_mumble_bubble");
    const Picture p = g.Draw(row, 0);
    int32_t white = 0, ink = 0, faint = 0, foot = -1, footWidth = 0;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            const uint8_t a = p.Alpha(x, y);
            if (!a) continue;
            faint += a < 255;
            const uint32_t c = Rgb(p, x, y);
            white += c == 0xffffff;
            // Dark inside the body: white on both sides of it along its row.
            bool flanked = false;
            for (int32_t l = x - 1; l >= 0 && !flanked; --l)
                if (Rgb(p, l, y) == 0xffffff && p.Alpha(l, y))
                    for (int32_t r = x + 1; r < p.width && !flanked; ++r) flanked = Rgb(p, r, y) == 0xffffff && p.Alpha(r, y);
            ink += c != 0xffffff && (c & 0xff) < 0x80 && flanked;
            if (y == p.height - 1) foot = foot < 0 ? x : foot, ++footWidth;
        }
    EXPECT_EQ(faint, 0) << "the bubble is see-through";
    EXPECT_GE(white * 3, p.width * p.height) << "the bubble's body is not white";
    EXPECT_GE(ink, 20) << "nothing is said in the bubble";
    ASSERT_GE(foot, 0) << "no tail reaches the bubble's foot";
    EXPECT_LE(footWidth, 4) << "the foot is no tail's point";
    EXPECT_NEAR(foot + (footWidth - 1) / 2.0, g.Int(row, "xorigin") - 0.5, 1.5) << "the tail is off the middle";
}

// The hero card's state marks and the log's lock are pictures: a gold
// padlock (apart from the grey stone it lies on) and a green tick, centred
// across the mark's width; the card's pointers and input icons arrowheads, a
// gamepad and a keyboard; the log's page buttons arrowheads; the results'
// statistics a flag, a clock, a skull, a coin and a gift; the HUD's artefact counter is the artefact's gem
// over a gauge; the pause page's gun statistics each an icon of its own.
TEST(GeneratorArt, StateMarksCountersAndStatisticsArePicturesNotLetters) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    const auto centreX = [](const Picture& p) {
        int32_t lo = p.width, hi = -1;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x)
                if (p.Alpha(x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
        return (lo + hi) / 2.0;
    };
    std::vector<std::vector<uint8_t>> pictures;
    for (const char* n : {"3622", "3667", "3668", "3434", "3435", "3438", "3439", "3440", "3441", "3442", "3660", "3661",
                          "3686", "3687", "3604", "3605", "3424", "3425", "3426", "3427", "3428"}) {
        const size_t row = g.spriteRow.at(n);
        const std::string art = g.sprites.Cell(row, "art");
        ArtLettering word;
        EXPECT_FALSE(Art_Lettering(art, g.Int(row, "width"), g.Int(row, "height"), &word)) << n << " letters " << word.text;
        const Picture p = g.Draw(row, 0);
        for (const auto& other : pictures) EXPECT_NE(p.rgba, other) << n;
        pictures.push_back(p.rgba);
    }
    const Picture locked = g.Draw(g.spriteRow.at("3667"), 0), ready = g.Draw(g.spriteRow.at("3668"), 0);
    EXPECT_NEAR(centreX(locked), (locked.width - 1) / 2.0, 1.0);
    EXPECT_NEAR(centreX(ready), (ready.width - 1) / 2.0, 1.0);
    int32_t gold = 0, green = 0;
    for (int32_t y = 0; y < locked.height; ++y)
        for (int32_t x = 0; x < locked.width; ++x) {
            gold += locked.Alpha(x, y) && Rgb(locked, x, y) == 0xe8c040;
            green += ready.Alpha(x, y) && Rgb(ready, x, y) == 0x81c43f;
        }
    EXPECT_GT(gold, 20) << "the padlock's gold body";
    EXPECT_GT(green, 12) << "the tick";
    // The gauge's inside is dark, so that the red bar filling it shows.
    const Picture gauge = g.Draw(g.spriteRow.at("3435"), 0);
    EXPECT_LT(Rgb(gauge, gauge.width / 2, gauge.height / 2), 0x404040u);
    EXPECT_EQ(Rgb(gauge, 0, 0), 0xc83449u);
}

// The collection log's own pictures: every ability's, enemy's and boss's a
// 28 x 28 picture held at its middle, each with an id of its own (an
// ability's the same as its icon's, drawn as its thing; a foe's with a glyph
// of its own); the enigma's gun a grey
// gun marked "?".
TEST(GeneratorArt, TheLogsPicturesAreCentredWithAHueAndGlyphEach) {
    GameRows g;
    ASSERT_TRUE(g.Read());
    std::vector<int32_t> rows;
    for (int32_t k = 0; k < 14; ++k) rows.push_back(3203 + 5 * k);
    for (int32_t n = 3551; n <= 3590; ++n) rows.push_back(n);
    std::set<std::string> ids, glyphs;
    for (const int32_t n : rows) {
        const size_t row = g.spriteRow.at(std::to_string(n));
        const std::string art = g.sprites.Cell(row, "art");
        EXPECT_EQ(g.Int(row, "width"), 28) << n;
        EXPECT_EQ(g.Int(row, "height"), 28) << n;
        EXPECT_EQ(g.Int(row, "xorigin"), 14) << n;
        EXPECT_EQ(g.Int(row, "yorigin"), 14) << n;
        ASSERT_EQ(art.compare(0, 10, "catalogue_"), 0) << n << " " << art;
        const std::string id = art.substr(10, art.rfind('_') - 10);
        EXPECT_TRUE(ids.insert(id).second) << n << " repeats id " << id;
        const int32_t number = std::stoi(id);
        if (n < 3300) {
            EXPECT_GE(number, 800) << n;
            EXPECT_LT(number, 814) << n;
        } else {
            EXPECT_EQ(number, n < 3585 ? 2000 + n - 3551 : 2100 + n - 3585) << n;
            EXPECT_TRUE(glyphs.insert(art.substr(art.rfind('_') + 1)).second) << n << " repeats its glyph";
        }
        ArtLettering word;
        if (n < 3300) {
            EXPECT_FALSE(Art_Lettering(art, 28, 28, &word)) << art << ": an ability is drawn, not lettered";
        } else {
            ASSERT_TRUE(Art_Lettering(art, 28, 28, &word)) << art;
            EXPECT_EQ(word.glyphWidth, 5) << art << ": the large capitals";
        }
    }
    // An ability's picture bears its icon's id and glyph.
    const std::pair<int32_t, int32_t> icons[] = {{3213, 3211}, {3208, 3206}, {3203, 3201}, {3258, 3255}, {3248, 3245}};
    for (const auto& [picture, icon] : icons) {
        const std::string a = g.sprites.Cell(g.spriteRow.at(std::to_string(picture)), "art");
        EXPECT_EQ(a, g.sprites.Cell(g.spriteRow.at(std::to_string(icon)), "art")) << picture;
    }
    const size_t gun = g.spriteRow.at("3720");
    EXPECT_EQ(g.sprites.Cell(gun, "art"), "gun_unknown");
    const Picture p = g.Draw(gun, 0);
    int32_t yellow = 0, grey = 0;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            if (!p.Alpha(x, y)) continue;
            const uint32_t c = Rgb(p, x, y);
            yellow += c == 0xffe040;
            grey += (c >> 16) == ((c >> 8) & 0xff);
        }
    EXPECT_GT(yellow, 8) << "the mark shows";
    EXPECT_GT(grey, p.width * p.height / 4) << "a grey gun";
}

}  // namespace gamedatagen
