// Font files through the real start-up: font_add finds its file through the
// runner's file lookup (the save area before the game folder), cuts the
// character range to one byte and gives a font with the face's glyphs, whose
// glyphs go into its cache when looked up; a file found nowhere prints its
// line on the debug console and still gives an (empty) font. When FreeType's
// library cannot be made at the load, its line is printed and the game runs
// on, its font files unopened.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/font/Font.h"
#include "engine/font/FontTable.h"

namespace wiring_font_files {

constexpr const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

enum Ref { kAdd, kFirst, kLast, kExists, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"font_add", -7}, {"font_get_first", -7}, {"font_get_last", -7}, {"font_exists", -7}};

double Real(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

struct Seen {
    double mono = -2, first = -2, last = -2, shadowed = -2, absent = -2, absentExists = -2;
    std::string name;
    int32_t monoGlyphs = -2, shadowedGlyphs = -2, absentGlyphs = -2;
    int32_t width = -2, glyphX = -2;
};
Seen g_seen;

void Probe(CInstance* self, CInstance*) {
    g_seen.mono = Real(kAdd, self, {"mono.ttf", 12, 0, 0, -5, 300});
    g_seen.first = Real(kFirst, self, {g_seen.mono});
    g_seen.last = Real(kLast, self, {g_seen.mono});
    if (CFontTK* font = Font_Get(int32_t(g_seen.mono))) {
        g_seen.name = font->name ? font->name : "?";
        g_seen.monoGlyphs = font->glyphCount;
        const int32_t abc[] = {'A', 'B', 'C', 0};
        g_seen.width = font->TextWidth(abc);
        const FontGlyph* a = font->FindGlyph('A');
        g_seen.glyphX = a ? a->x : -3;
    }
    g_seen.shadowed = Real(kAdd, self, {"shadowed.ttf", 12, 0, 0, 32, 127});
    if (CFontTK* font = Font_Get(int32_t(g_seen.shadowed))) g_seen.shadowedGlyphs = font->glyphCount;
    g_seen.absent = Real(kAdd, self, {"absent.ttf", 12, 0, 0, 32, 127});
    g_seen.absentExists = Real(kExists, self, {g_seen.absent});
    if (CFontTK* font = Font_Get(int32_t(g_seen.absent))) g_seen.absentGlyphs = font->glyphCount;
    rungame::EndGame(0);
}

class FontFileWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(FontFileWiring, FontAddReadsTheSaveAreaThenTheGameFolder) {
    const std::string face = e2e::ReadFile(kDejaVuPath);
    ASSERT_FALSE(face.empty()) << kDejaVuPath << " (package fonts-dejavu-core) is needed";
    WriteGameFile("mono.ttf", face);
    // The save area's copy of "shadowed.ttf" is the font; the game folder's is not one.
    WriteGameFile("shadowed.ttf", std::string(256, 'x'));
    ASSERT_EQ(::mkdir((dir_ + "/wiring").c_str(), 0700), 0);
    {
        std::ofstream(dir_ + "/wiring/shadowed.ttf", std::ios::binary) << face;
    }
    AddObject("o_probe", {{kEventStep, 0, Probe}});
    Place(AddRoom("r_main"), "o_probe", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_EQ(g_seen.mono, 0);
    EXPECT_EQ(g_seen.first, 0);
    EXPECT_EQ(g_seen.last, 255);
    EXPECT_EQ(g_seen.name, "mono.ttf") << "the font keeps its file's name";
    EXPECT_GT(g_seen.monoGlyphs, 3000);
    EXPECT_EQ(g_seen.width, 30);  // three advances of 10 pixels at 12 points, 96 dpi
    EXPECT_GE(g_seen.glyphX, 2) << "looked up, 'A' went into a cache cell";

    EXPECT_EQ(g_seen.shadowed, 1);
    EXPECT_EQ(g_seen.shadowedGlyphs, g_seen.monoGlyphs);

    EXPECT_EQ(g_seen.absent, 2);
    EXPECT_EQ(g_seen.absentExists, 1);
    EXPECT_EQ(g_seen.absentGlyphs, 0);
    EXPECT_NE(debugLog.find("FreeType :: unable to find font file absent.ttf\n"), std::string::npos) << debugLog;
    EXPECT_EQ(debugLog.find("FreeType :: error"), std::string::npos) << debugLog;
}


// The library's creation fails with FreeType's out-of-memory code (64).
int32_t FailToMake(void**) { return 64; }

void AddUnopened(CInstance* self, CInstance*) {
    g_seen.mono = Real(kAdd, self, {"mono.ttf", 12, 0, 0, 32, 127});
    if (CFontTK* font = Font_Get(int32_t(g_seen.mono))) g_seen.monoGlyphs = font->glyphCount;
    rungame::EndGame(0);
}

TEST_F(FontFileWiring, ALibraryThatCannotBeMadeIsReportedAndTheGameRunsOn) {
    WriteGameFile("mono.ttf", e2e::ReadFile(kDejaVuPath));
    AddObject("o_probe", {{kEventStep, 0, AddUnopened}});
    Place(AddRoom("r_main"), "o_probe", 0, 0);
    FreeType_Shutdown();  // an earlier game's, if any
    const FreeTypeLibraryMaker old = FreeType_SetLibraryMaker(FailToMake);
    const int code = Run();
    FreeType_SetLibraryMaker(old);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("Error while initialising FreeType 64\n"), std::string::npos) << output;
    EXPECT_EQ(g_seen.mono, 0) << "the font is still made";
    EXPECT_EQ(g_seen.monoGlyphs, 0);
    EXPECT_NE(debugLog.find("Unable to open font file mono.ttf\n"), std::string::npos) << debugLog;
}

}  // namespace wiring_font_files
