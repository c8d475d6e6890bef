// The options, language and texture chunks, written and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/code/RunState.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Language.h"
#include "engine/datafile/Options.h"
#include "engine/datafile/TextureChunk.h"
#include "engine/platform/Timing.h"
#include "tests/tools/datafile/DataFileTestSupport.h"

namespace datafile_options {

using dftest::LoadTest;

// Writes options, language and texture chunks from descriptions, loads them and compares the
// engine's global tables with the input, then starts graphics on a loaded game and checks which
// calls come out. Hooks and steps record what they see in globals and statics, which have to be
// cleared before the load or start-up being checked. The options fixture also saves the sleep
// margin and puts it back, because a loaded file can change that process-wide setting.
class OptionsTest : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        margin_ = Timing_GetSleepMargin();
    }
    // Undoes SetUp in reverse order: the margin goes back first, then the base fixture is torn
    // down.
    void TearDown() override {
        Timing_SetSleepMargin(margin_);
        LoadTest::TearDown();
    }
    int32_t margin_ = 0;
};

// Shared by both layout tests, whose expectations are in ExpectNonDefault, so a value changed here
// has to be changed there too.
OptionsDesc NonDefaultOptions() {
    OptionsDesc o;
    o.fullScreen = true;
    o.option1 = true;
    o.newAudio = true;
    o.showCursor = false;
    o.optionNumber1 = 7;
    o.option6 = true;
    o.windowColour = 0x123456;
    o.changeDisplayMode = true;
    o.colourDepthCode = 2;
    o.resolutionCode = 4;
    o.frequencyCode = 1;
    // Negative, so a reader that lost the sign would be noticed.
    o.optionNumber2 = -3;
    o.altEnter = false;
    o.option12 = false;
    o.optionNumber3 = 9;
    o.freezeWhenInactive = true;
    o.option16 = false;
    o.option17 = true;
    // Comes back as 1, because loading reduces this number to zero or non-zero.
    o.optionNumber4 = 5;
    o.option18 = false;
    o.option20 = true;
    o.abortOnAllErrors = true;
    o.option23 = true;
    o.frontTouch = true;
    o.fileSandboxOff = true;
    // The first two also fill the numeric version fields, 3 and 14, and still count as constants,
    // so the loaded list has three entries and cheat_mode sits at index 2.
    o.constants = {{"VersionMajor", "3"}, {"VersionMinor", "14"}, {"cheat_mode", "0"}};
    return o;
}

// newLayout changes only the expectations for frontTouch and fileSandboxOff; the other values must
// survive both layouts.
void ExpectNonDefault(const GameOptions& g, bool newLayout) {
    EXPECT_TRUE(g.fullScreen);
    EXPECT_TRUE(g.option1);
    EXPECT_TRUE(g.newAudio);
    EXPECT_FALSE(g.showCursor);
    EXPECT_EQ(g.optionNumber1, 7);
    EXPECT_TRUE(g.option6);
    EXPECT_EQ(g.windowColour, 0x123456);
    // The clear colour is the window colour with the top byte set to 0xFF: 0x123456 becomes
    // 0xFF123456.
    EXPECT_EQ(g.ClearColour(), 0xFF123456u);
    EXPECT_TRUE(g.changeDisplayMode);
    EXPECT_EQ(g.colourDepthCode, 2);
    EXPECT_EQ(g.resolutionCode, 4);
    EXPECT_EQ(g.frequencyCode, 1);
    EXPECT_EQ(g.optionNumber2, -3);
    EXPECT_FALSE(g.altEnter);
    EXPECT_FALSE(g.option12);
    // NonDefaultOptions leaves option13 alone, so this checks that its default of true passes
    // through.
    EXPECT_TRUE(g.option13);
    EXPECT_EQ(g.optionNumber3, 9);
    EXPECT_TRUE(g.freezeWhenInactive);
    EXPECT_FALSE(g.option16);
    EXPECT_TRUE(g.option17);
    EXPECT_EQ(g.optionNumber4, 1);  // both layouts keep only whether it is non-zero
    EXPECT_FALSE(g.option18);
    EXPECT_TRUE(g.option20);
    EXPECT_TRUE(g.abortOnAllErrors);
    EXPECT_TRUE(g.option23);
    EXPECT_EQ(g.frontTouch, newLayout);  // the older layout has no touch options
    EXPECT_EQ(g.fileSandboxOff, newLayout);
    EXPECT_EQ(g.versionMajor, 3);
    EXPECT_EQ(g.versionMinor, 14);
    // Guards the lookups at index 2. A failed assertion leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(g.constantCount, 3);
    EXPECT_STREQ(g.constantNames[2], "cheat_mode");
    EXPECT_STREQ(g.constantValues[2], "0");
    EXPECT_TRUE(g_AbortOnAllErrors);
}

TEST_F(OptionsTest, NewerLayoutRoundTrip) {
    GameDescription d;
    d.header.majorVersion = 1;
    d.options = NonDefaultOptions();
    ASSERT_TRUE(Load(Write(d)));
    ExpectNonDefault(Option_Get(), true);
}

TEST_F(OptionsTest, OlderLayoutRoundTrip) {
    GameDescription d;
    d.header.majorVersion = 1;
    d.options = NonDefaultOptions();
    // The same values go through the other layout, so a difference between the two tests comes
    // from the layout alone.
    d.options->oldLayout = true;
    ASSERT_TRUE(Load(Write(d)));
    ExpectNonDefault(Option_Get(), false);
}

TEST_F(OptionsTest, ANewerLayoutOfVersionThreeIsRejectedAndTheDefaultsStay) {
    GameDescription d;
    d.options = NonDefaultOptions();
    // The description still carries the non-default values, and each expectation below differs
    // from them, so a partly applied chunk would show.
    d.options->layoutVersion = 3;
    ASSERT_TRUE(Load(Write(d)));  // a rejected chunk is not a corrupt file
    const GameOptions& g = Option_Get();
    EXPECT_FALSE(g.fullScreen);
    EXPECT_TRUE(g.showCursor);
    EXPECT_EQ(g.optionNumber1, 100);
    EXPECT_EQ(g.windowColour, 0xFFFFFF);
    // The default is 255 and stays 255: the reduction to 0 or 1 applies to a value read from a
    // chunk, not to the default.
    EXPECT_EQ(g.optionNumber4, 255);
    EXPECT_EQ(g.constantCount, 0);
    EXPECT_FALSE(g_AbortOnAllErrors);
}

TEST_F(OptionsTest, DrawColourAndSleepMarginAreSettingsNotConstants) {
    GameDescription d;
    d.options = OptionsDesc{};
    d.options->drawColour = "0xFF0000";
    d.options->sleepMargin = 3;
    d.options->constants = {{"a", "1"}};
    uint32_t hooked = 0;
    // A lambda used as a plain function pointer cannot capture, so it reaches the local variable
    // through this static pointer.
    static uint32_t* s_hooked;
    s_hooked = &hooked;
    Option_SetDrawColourHook([](uint32_t c) { *s_hooked = c; });
    // The result is kept and asserted only after the hook is removed. An assertion that left the
    // test earlier would leave a hook writing to a local that no longer exists.
    const bool ok = Load(Write(d));
    Option_SetDrawColourHook(nullptr);
    ASSERT_TRUE(ok);
    const GameOptions& g = Option_Get();
    EXPECT_TRUE(g.drawColourSet);
    // 0xFF0000 is 255 * 65536 = 16711680. The hook must receive the same number that the options
    // keep.
    EXPECT_EQ(g.drawColour, 16711680u);
    EXPECT_EQ(hooked, 16711680u);
    EXPECT_EQ(Timing_GetSleepMargin(), 3);
    // The colour and the margin must not appear among the constants, so only the entry named a is
    // counted.
    ASSERT_EQ(g.constantCount, 1);
    EXPECT_STREQ(g.constantNames[0], "a");
}

// The base follows the prefix, so 010 is octal and gives 8. A minus sign wraps: -2 gives
// 0xFFFFFFFE, which clamping to either end could not produce. Text without a leading number gives
// 0.
TEST_F(OptionsTest, DrawColourTextsReadLikeAThirtyTwoBitStrtoul) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"0xFF0000", 0xFF0000u}, {"255", 255u}, {"010", 8u}, {"-1", 0xFFFFFFFFu},
        {"-2", 0xFFFFFFFEu},     {"0x1FFFFFFFF", 0xFFFFFFFFu}, {"junk", 0u}};
    for (const auto& [text, expected] : cases) {
        GameDescription d;
        d.options = OptionsDesc{};
        d.options->drawColour = text;
        ASSERT_TRUE(Load(Write(d))) << text;
        EXPECT_EQ(Option_Get().drawColour, expected) << text;
    }
}

TEST_F(OptionsTest, InAWindowNeverStartsFullScreen) {
    GameData_Config().inAWindow = true;
    GameDescription d;
    // These options ask for full screen, so the false below comes from the window setting.
    d.options = NonDefaultOptions();
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_FALSE(Option_Get().fullScreen);
}

TEST_F(OptionsTest, MajorVersionTwoAlwaysHasFastCollision) {
    GameDescription d;
    d.options = OptionsDesc{};  // fast collision off in the chunk
    d.header.majorVersion = 2;
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_TRUE(Option_Get().fastCollision);
    // The second flag follows the major version alone: it is set here although the chunk says off,
    // and stays clear below although the chunk says on.
    EXPECT_TRUE(Option_Get().fastCollisionCompat);
    d.header.majorVersion = 1;
    d.options->fastCollision = true;
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_TRUE(Option_Get().fastCollision);
    EXPECT_FALSE(Option_Get().fastCollisionCompat);
}

TEST_F(OptionsTest, OptionTwentyThreeNeedsAFormatAboveFour) {
    // Both sides of the limit are loaded with the option switched on: format 4 must report false
    // and format 5 true.
    for (uint8_t version : {4, 5}) {
        GameDescription d;
        d.header.formatVersion = version;
        d.options = OptionsDesc{};
        d.options->option23 = true;
        ASSERT_TRUE(Load(Write(d)));
        EXPECT_EQ(Option_Get().option23, version > 4);
    }
}

TEST_F(OptionsTest, AConstantWithoutANameIsCorrupt) {
    GameDescription d;
    d.options = OptionsDesc{};
    d.options->constants = {{"x", "1"}};
    auto bytes = Write(d);
    const size_t optn = dftest::ChunkData(bytes, "OPTN");
    // In this layout byte 64 of the chunk holds the name reference of the first constant, and zero
    // there means no name. The constant is numbered from zero in the message.
    dftest::Put32(bytes, optn + 64, 0);
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(ConsoleHas("Data file chunk OPTN: constant 0 has no name"));
}

// ---------------------------------------------------------------------------

class LanguageTest : public LoadTest {};

// Keys and texts share one index: key 1 is bye, so texts[1] of the second language is its word for
// it. The umlaut checks that bytes outside ASCII pass unchanged.
TEST_F(LanguageTest, KeysAndLanguagesRoundTrip) {
    GameDescription d;
    d.languages = LanguagesDesc{{"hello", "bye", "yes"},
                                {{"English", "GB", {"Hello", "Bye", "Yes"}}, {"Deutsch", "DE", {"Hallo", "Tschüss", ""}}}};
    ASSERT_TRUE(Load(Write(d)));
    const LanguageTable& t = Language_Get();
    EXPECT_EQ(t.state, 0);
    ASSERT_EQ(t.keyCount, 3);
    ASSERT_EQ(t.languageCount, 2);
    EXPECT_STREQ(t.keys[1], "bye");
    EXPECT_STREQ(t.languages[1].name, "Deutsch");
    EXPECT_STREQ(t.languages[1].region, "DE");
    EXPECT_STREQ(t.languages[1].texts[1], "Tschüss");
    // An empty translation stays an empty string; it does not become a null pointer or take the
    // text of another language.
    EXPECT_STREQ(t.languages[1].texts[2], "");
    EXPECT_STREQ(t.languages[0].texts[0], "Hello");
}

TEST_F(LanguageTest, LanguagesWithoutKeysLoadNothing) {
    GameDescription d;
    // One language but no keys. The load itself succeeds, yet the language is dropped and the
    // state reads -1 instead of 0.
    d.languages = LanguagesDesc{{}, {{"English", "GB", {}}}};
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_EQ(Language_Get().state, -1);
    EXPECT_EQ(Language_Get().languageCount, 0);
    EXPECT_EQ(Language_Get().keyCount, 0);
}

// Calls WriteGameDataBytes directly because the failure and its text are what is being tested.
TEST_F(LanguageTest, TheWriterRefusesATextCountThatDoesNotMatchTheKeys) {
    GameDescription d;
    d.languages = LanguagesDesc{{"a", "b"}, {{"English", "GB", {"only one"}}}};
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_FALSE(WriteGameDataBytes(d, &bytes, &errors));
    EXPECT_NE(errors.find("has 1 texts for 2 keys"), std::string::npos) << errors;
}

// ---------------------------------------------------------------------------

class TextureTest : public LoadTest {};

std::vector<std::pair<int32_t, uint32_t>> g_marks;
std::vector<std::vector<uint8_t>> g_created;
// Ids start at 100 so that they cannot be mistaken for page numbers: the first page stored gives
// 100 + 1 - 1 = 100, the second 101. This holds only if g_created was emptied before the load.
int32_t CreateTexture(const uint8_t* data, uint64_t length, int32_t, uint32_t) {
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(Texture_PngSize(data, length, &w, &h));
    g_created.emplace_back(data, data + 8);
    return 100 + int32_t(g_created.size()) - 1;
}
void MarkTexture(int32_t id, uint32_t extra) { g_marks.emplace_back(id, extra); }

// The two pages differ in flags, extra value and image size, and the regions refer to them
// crosswise: region 0 lies on atlas1 and region 1 on atlas0. Mixing up a region's index with its
// page number would therefore be seen.
GameDescription TwoPages() {
    GameDescription d;
    d.texturePages.push_back({"atlas0", 1, 0, dftest::MakePng(4, 4, 0x112233ff)});
    d.texturePages.push_back({"atlas1", 0, 7, dftest::MakePng(8, 2, 0x445566ff)});
    TextureRegionDesc a;
    a.name = "s_player_0";
    a.x = 1;
    a.y = 2;
    a.width = a.targetWidth = a.fullWidth = 3;
    a.height = a.targetHeight = a.fullHeight = 2;
    a.page = "atlas1";
    TextureRegionDesc b = a;
    b.name = "s_enemy_0";
    b.page = "atlas0";
    d.textureRegions = {a, b};
    return d;
}

// Reads the number from the loaded image, not from a table. The list starts with a four-byte
// count, followed by one offset per region measured from the start of the image, so region 1 has
// its offset at list + 8. The index is not checked against the count.
int16_t RegionPage(uint32_t index) {
    const uint8_t* image = GameData_Image();
    const uint64_t list = GameData_TpagOffset();
    const uint32_t record = DataReader::LoadU32(image + list + 4 + 4 * index);
    // The page number is the little-endian 16-bit value at byte 20 of the record. The signed type
    // turns 0xFFFF into -1.
    return int16_t(image[record + 20] | (image[record + 21] << 8));
}

TEST_F(TextureTest, PagesBecomeTexturesAndRegionsPointAtTheirIds) {
    g_marks.clear();
    g_created.clear();
    Texture_SetHooks(CreateTexture, MarkTexture, nullptr);
    const GameDescription d = TwoPages();
    ASSERT_TRUE(Load(Write(d)));
    ASSERT_EQ(Texture_PageCount(), 2);
    EXPECT_EQ(Texture_Page(0)->textureId, 100);
    EXPECT_EQ(Texture_Page(1)->textureId, 101);
    EXPECT_EQ(Texture_Page(0)->flags, 1u);
    EXPECT_EQ(Texture_Page(1)->extra, 7u);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(Texture_PngSize(Texture_Page(1)->data, Texture_Page(1)->dataLimit, &w, &h));
    EXPECT_EQ(w, 8u);
    EXPECT_EQ(h, 2u);
    // Compares the whole image, so the page must point at the start of unchanged PNG bytes.
    EXPECT_EQ(0, std::memcmp(Texture_Page(1)->data, d.texturePages[1].image.data(), d.texturePages[1].image.size()));
    // The page numbers were rewritten in place into the texture ids.
    EXPECT_EQ(RegionPage(0), 101);
    // Region 1 is on atlas0, whose texture got id 100.
    EXPECT_EQ(RegionPage(1), 100);
    // Major version 2 and a non-zero extra value mark that texture.
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0], std::make_pair(101, 7u));
}

TEST_F(TextureTest, WithoutAHookPageIGetsIdI) {
    ASSERT_TRUE(Load(Write(TwoPages())));
    // With no create hook the id is the page index, so the crosswise regions read 1 and 0.
    EXPECT_EQ(RegionPage(0), 1);
    EXPECT_EQ(RegionPage(1), 0);
}

TEST_F(TextureTest, APageNumberEqualToThePageCountSaysWhatAndKeepsItsNumber) {
    GameDescription d = TwoPages();
    // The valid page numbers are 0 and 1, so this and the -1 below fall just outside at either
    // end. The explicit number wins over the page name that the region still carries.
    d.textureRegions[0].pageIndex = 2;  // == page count
    d.textureRegions[1].pageIndex = -1;
    Texture_SetHooks(CreateTexture, nullptr, nullptr);
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_EQ(RegionPage(0), 2);
    EXPECT_EQ(RegionPage(1), -1);
    size_t whats = 0;  // on the error console
    // Counts the occurrences by searching on from just after each hit. One line is expected for
    // each of the two bad regions.
    for (size_t p = dftest::g_outputConsole.text.find("what!!!!\n"); p != std::string::npos;
         p = dftest::g_outputConsole.text.find("what!!!!\n", p + 1))
        ++whats;
    EXPECT_EQ(whats, 2u);
    EXPECT_EQ(dftest::g_console.find("what!!!!"), std::string::npos);
}

TEST_F(TextureTest, WithoutPageRectanglesBeforeTheTexturesNothingIsRewritten) {
    // The rectangles' chunk turned into a skipped one: the textures are made, no rectangle is touched.
    GameDescription d = TwoPages();
    std::vector<uint8_t> bytes = Write(d);
    uint32_t tpagLength = 0, txtrLength = 0;
    const size_t tpag = dftest::ChunkData(bytes, "TPAG", &tpagLength);
    const size_t txtr = dftest::ChunkData(bytes, "TXTR", &txtrLength);
    // Page numbers can be rewritten only if the rectangles come before the textures, so the usual
    // order is confirmed before it is disturbed.
    ASSERT_LT(tpag, txtr);
    // The chunk's tag starts eight bytes before its data, ahead of the four-byte length. The
    // length is left alone, so the walk still steps over the chunk to the next one.
    std::memcpy(&bytes[tpag - 8], "DAFL", 4);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Texture_PageCount(), 2);
    EXPECT_FALSE(GameData_HasTpag());
    // RegionPage is no use here, as the loader has noted no rectangle list. The first offset is
    // taken from the position found in the file instead.
    const uint32_t record = DataReader::LoadU32(GameData_Image() + tpag + 4);
    EXPECT_EQ(GameData_Image()[record + 20], 1);  // still the page index atlas1 = 1
}

int g_remaps = 0;
TEST_F(TextureTest, TheTextureGroupsAreRemappedAfterThePages) {
    g_remaps = 0;
    Texture_SetHooks(nullptr, nullptr, [] { ++g_remaps; });
    ASSERT_TRUE(Load(Write(TwoPages())));
    // Once per load and not once per page: this file has two pages.
    EXPECT_EQ(g_remaps, 1);
}

TEST_F(TextureTest, MajorVersionOnePagesHaveNoExtraWord) {
    GameDescription d = TwoPages();
    // atlas1 still asks for extra value 7, but major version 1 has no place for it, so it reads 0
    // and marks nothing.
    d.header.majorVersion = 1;
    g_marks.clear();
    Texture_SetHooks(nullptr, MarkTexture, nullptr);
    const auto bytes = Write(d);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Texture_Page(1)->extra, 0u);
    EXPECT_TRUE(g_marks.empty());
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(Texture_PngSize(Texture_Page(0)->data, Texture_Page(0)->dataLimit, &w, &h));
    EXPECT_EQ(w, 4u);
}

TEST_F(TextureTest, APageWithoutDataHasNoImage) {
    GameDescription d = TwoPages();
    // Only page 0 loses its image. It gets a null pointer, and the page after it must still find
    // its own data.
    d.texturePages[0].image.clear();
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_EQ(Texture_Page(0)->data, nullptr);
    EXPECT_NE(Texture_Page(1)->data, nullptr);
}

}  // namespace datafile_options

// ---------------------------------------------------------------------------
// Graphics start-up reads the options and the header.

namespace datafile_options {

// The members are static because the steps are plain function pointers. Logging text into one list
// makes the order of the calls part of the comparison.
struct GraphicsCalls {
    static inline std::vector<std::string> log;
    static inline bool deviceStarts = true;
    static void Mode(int w, int h, int f, int c) {
        log.push_back("mode " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(f) + " " +
                      std::to_string(c));
    }
    static bool Device(int w, int h, uint32_t flags) {
        log.push_back("device " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(flags));
        return deviceStarts;
    }
    static void Backgrounds() { log.push_back("backgrounds"); }
    static void Sprites() { log.push_back("sprites"); }
};

class InitGraphicsTest : public LoadTest {
protected:
    // The log and the device result outlive a test, so both are reset here; one test makes the
    // device fail.
    void SetUp() override {
        LoadTest::SetUp();
        GraphicsCalls::log.clear();
        GraphicsCalls::deviceStarts = true;
        GameDataSteps steps{};
        steps.setDisplayMode = GraphicsCalls::Mode;
        steps.startGraphicsDevice = GraphicsCalls::Device;
        steps.backgroundInitTextures = GraphicsCalls::Backgrounds;
        steps.spriteInitTextures = GraphicsCalls::Sprites;
        GameData_SetSteps(&steps);
    }
};

TEST_F(InitGraphicsTest, SwitchesTheDisplayModeByItsCodesAndStartsTheDevice) {
    // Codes 4, 1, 2 mean 1024 by 768 at 60 with depth 32. A code without a meaning gives -1:
    // resolution 7, frequency 0 and depths 0 and 3.
    const struct {
        int resolution, frequency, depth;
        const char* mode;
    } cases[] = {{4, 1, 2, "mode 1024 768 60 32"}, {1, 5, 1, "mode 320 240 120 16"},
                 {6, 3, 0, "mode 1600 1200 85 -1"}, {7, 0, 3, "mode -1 -1 -1 -1"}};
    for (const auto& c : cases) {
        GraphicsCalls::log.clear();
        dftest::g_console.clear();
        GameDescription d;
        d.header.windowWidth = 960;
        d.header.windowHeight = 540;
        // Must reach the device unchanged, as 65537 in the log.
        d.header.infoFlags = 0x10001;
        d.options = OptionsDesc{};
        d.options->changeDisplayMode = true;
        d.options->resolutionCode = c.resolution;
        d.options->frequencyCode = c.frequency;
        d.options->colourDepthCode = c.depth;
        ASSERT_TRUE(Load(Write(d)));
        // Loading prints as well, so the console is emptied again to allow an exact comparison of
        // what InitGraphics prints.
        dftest::g_console.clear();
        EXPECT_TRUE(InitGraphics());
        EXPECT_EQ(GraphicsCalls::log,
                  (std::vector<std::string>{c.mode, "device 960 540 65537", "backgrounds", "sprites"}));
        EXPECT_EQ(dftest::g_console, "GR_D3D_Init()\nBackground_InitTextures()\nSprite_InitTextures()\n");
    }
}

TEST_F(InitGraphicsTest, WithoutTheModeOptionTheDisplayStaysAndAFailedDeviceStopsStartUp) {
    GameDescription d;
    d.options = OptionsDesc{};
    ASSERT_TRUE(Load(Write(d)));
    GraphicsCalls::deviceStarts = false;
    dftest::g_console.clear();
    EXPECT_FALSE(InitGraphics());
    // No mode entry, because the option is off, and no texture steps, because the device refused.
    // The size and flags are the header's defaults.
    EXPECT_EQ(GraphicsCalls::log, (std::vector<std::string>{"device 800 480 0"}));
    EXPECT_EQ(dftest::g_console, "GR_D3D_Init()\n");
}

}  // namespace datafile_options
