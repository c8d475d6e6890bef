// The background and font built-ins: their registration in both forms, the
// readers' values for missing resources, creation, loading, saving, copies,
// alpha, prefetch and flush over the recording device, and the fonts made
// from font names and sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameData.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/draw/LayerDraw.h"
#include "engine/font/FontTable.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/sprite/FakeImageDownloads.h"
#include "tests/engine/sprite/SpriteTestSupport.h"

namespace test_resource_backgrounds_fonts {

using builtincall::Arg;
using builtincall::RoutineOf;
using Registered = builtincall::Row;

// A plain copy of what a built-in returned, so that the script value can be freed before the test
// compares anything. The kind stays unset when no routine was called.
struct Result {
    uint32_t kind = kKindUnset;
    double real = 0;
    std::string text;
};

// Pixel words as the run-time bitmaps hold them (0xAARRGGBB).
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// A reader's value for an index that names nothing: a number, or a text.
struct ReaderCase {
    const char* name;
    double number;     // when text is null
    const char* text;  // a string is expected when set
};

// Runs the built-ins against process-wide tables of backgrounds, fonts, sprites and registered
// names. SetUp empties those tables, so the first thing a test creates gets index 0, and registers
// the 800 form; a test that needs the other form calls Register(700) midway. A derived fixture has
// to call this SetUp and TearDown from its own.
class BackgroundFontBuiltins : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion in the base class leaves only that function, so the failure has to be
        // checked for here before going on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder_.Made());
        prefix_ = folder_.Path() + "/";
        // The runner gets a pointer to the characters of prefix_, so prefix_ must not be changed
        // while this runner is installed.
        runner_.savePrefix = prefix_.c_str();
        previousRunner_ = VariableServices_SetRunner(&runner_);
        // These settings outlive a test, so they are noted before anything below can change them
        // and written back in TearDown.
        savedExitCode_ = g_ExitCode;
        savedAntialias_ = Font_GetAddAntialias();
        savedTextureSize_ = Font_GetDynamicTextureSize();
        Function_FreeTable();
        Background_FreeAll();
        Font_Init();
        Sprite_FreeAll();
        Error_ResetState();
        Register(800);
    }
    void TearDown() override {
        // Whatever may hold a texture is freed before the base class's TearDown. Backgrounds also
        // go before GameData_Release, since a background's page can point into the game data
        // image.
        Surface_FreeAll();
        Background_FreeAll();
        Font_Shutdown();
        Sprite_FreeAll();
        GameData_Release();
        Function_FreeTable();
        Font_SetAddAntialias(savedAntialias_);
        Font_SetDynamicTextureSize(savedTextureSize_);
        g_ExitCode = savedExitCode_;
        // The previous runner goes back in before the fixture is destroyed, because runner_ is a
        // member and would otherwise stay installed after its end.
        VariableServices_SetRunner(previousRunner_);
        DeviceTest::TearDown();
    }

    static void Register(int32_t version) {
        // Emptying first makes the new form replace the old one instead of adding to it.
        // Backgrounds and fonts already made are not touched, so a test can create one under each
        // form and the indices go on counting.
        Function_FreeTable();
        ResourceRegistration reg;
        reg.formatVersion = version;
        Resource_RegisterBackgrounds(reg);
        Resource_RegisterFonts(reg);
    }

    // Calls the built-in with the arguments; the result starts undefined.
    static Result Call(const char* name, const std::vector<Arg>& args) {
        // The values made here are freed by CallValues.
        std::vector<ScriptValue> values;
        for (const Arg& a : args) values.push_back(a.ToValue());
        return CallValues(name, values);
    }
    template <size_t N>
    static void ExpectReaders(const ReaderCase (&cases)[N], std::initializer_list<double> indices) {
        // Runs each reader with each index. A case with a text expects a string and ignores its
        // number, which is why those rows carry NAN.
        for (const double index : indices) {
            for (const ReaderCase& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(index));
                const Result r = Call(c.name, {index});
                if (c.text) {
                    EXPECT_EQ(r.kind, kKindString);
                    EXPECT_EQ(r.text, c.text);
                } else {
                    EXPECT_EQ(r.kind, kKindReal);
                    EXPECT_EQ(r.real, c.number);
                }
            }
        }
    }
    // Takes over the arguments: they are freed after the call, so the caller must build new ones
    // for another call. A name that is not registered fails the test and gives back a result of
    // unset kind.
    static Result CallValues(const char* name, std::vector<ScriptValue>& values) {
        BuiltinRoutine fn = RoutineOf(name);
        EXPECT_NE(fn, nullptr) << name;
        Result r;
        if (!fn) return r;
        ScriptValue result;
        // Starting from undefined makes a routine that writes no result recognisable: the tests of
        // background_save and background_assign expect exactly this kind.
        result.InitUnset().SetUndefined();
        fn(result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
        r.kind = result.Kind();
        if (r.kind == kKindReal) r.real = result.real;
        // The text is copied into the std::string before Free releases the value that holds it.
        if (const char* t = result.GetStringText()) r.text = t;
        result.Free();
        for (ScriptValue& v : values) v.Free();
        return r;
    }
    static double Real(const char* name, const std::vector<Arg>& args) {
        const Result r = Call(name, args);
        EXPECT_EQ(r.kind, kKindReal) << name;
        // NaN is unequal to everything, itself included, so the caller's comparison fails as well
        // when the result is not a number.
        return r.kind == kKindReal ? r.real : std::nan("");
    }

    static std::string LastError() {
        // The last report stays until Error_ResetState clears it. Tests therefore reset it before
        // they check that a later call reported something, or that it reported nothing.
        const char* t = error_last.GetStringText();
        return t ? t : "";
    }
    // Looks for a part of the report, so the tests do not depend on any text around the message.
    static bool Reported(const std::string& text) { return LastError().find(text) != std::string::npos; }

    // A run-time background of a colour.
    static int32_t Colour(int32_t w, int32_t h, uint32_t colour) {
        // The colour has red in its lowest byte: 0x0000FF becomes Argb(255, 255, 0, 0) in the
        // bitmap.
        return static_cast<int32_t>(Real("background_create_colour", {double(w), double(h), double(colour)}));
    }

    // The saved file's pixels as RGBA bytes.
    pngtest::Decoded Saved(const std::string& name) {
        pngtest::Decoded d;
        // Reads below the same prefix the runner was given, so this finds what background_save
        // wrote. A failed read does not stop the test, and callers assert the size before they
        // index the pixels.
        EXPECT_TRUE(pngtest::ReadPng(prefix_ + name, &d));
        return d;
    }

    std::string prefix_;
    spritetest::FakeFiles files_;

private:
    filetest::TempFolder folder_{"bgfont"};
    VariableRunnerServices runner_;
    // These start values count when SetUp gives up early: googletest still calls TearDown, which
    // then writes them back.
    VariableRunnerServices* previousRunner_ = nullptr;
    int32_t savedExitCode_ = 0;
    bool savedAntialias_ = true;
    int32_t savedTextureSize_ = 1024;
};

// ---------------------------------------------------------------------------
// Registration

const Registered kBackgrounds800[] = {
    {"background_name", 1}, {"background_exists", 1}, {"background_get_name", 1}, {"background_get_width", 1},
    {"background_get_height", 1}, {"background_get_transparent", 1}, {"background_get_smooth", 1},
    {"background_get_preload", 1}, {"background_set_alpha_from_background", 2}, {"background_create_color", 3},
    {"background_create_colour", 3}, {"background_replace", 4}, {"background_create_from_screen", 6},
    {"background_create_from_surface", 7}, {"background_create_gradient", 5}, {"background_add", 3},
    {"background_add_background", 1}, {"background_replace_background", 2}, {"background_delete", 1},
    {"background_duplicate", 1}, {"background_assign", 2}, {"background_save", 2}, {"background_prefetch", 1},
    {"background_prefetch_multi", 1}, {"background_flush", 1}, {"background_flush_multi", 1},
};
// The forms differ in two ways. Here the calls that create, add or replace take one argument more,
// the preload flag at the end, and background_add_alpha and background_replace_alpha stand where
// the 800 form has background_add_background and background_replace_background. Both tables have
// 26 rows.
const Registered kBackgrounds700[] = {
    {"background_name", 1}, {"background_exists", 1}, {"background_get_name", 1}, {"background_get_width", 1},
    {"background_get_height", 1}, {"background_get_transparent", 1}, {"background_get_smooth", 1},
    {"background_get_preload", 1}, {"background_set_alpha_from_background", 2}, {"background_create_color", 4},
    {"background_create_colour", 4}, {"background_replace", 5}, {"background_create_from_screen", 7},
    {"background_create_from_surface", 8}, {"background_create_gradient", 6}, {"background_add", 4},
    {"background_add_alpha", 2}, {"background_replace_alpha", 3}, {"background_delete", 1},
    {"background_duplicate", 1}, {"background_assign", 2}, {"background_save", 2}, {"background_prefetch", 1},
    {"background_prefetch_multi", 1}, {"background_flush", 1}, {"background_flush_multi", 1},
};
// The fonts have one table, since their names and counts are the same in both forms.
const Registered kFonts[] = {
    {"font_name", 1}, {"font_exists", 1}, {"font_get_name", 1}, {"font_get_fontname", 1}, {"font_get_size", 1},
    {"font_get_bold", 1}, {"font_get_italic", 1}, {"font_get_first", 1}, {"font_get_last", 1},
    {"font_add_enable_aa", 1}, {"font_add_get_enable_aa", 0}, {"font_add", 6}, {"font_add_sprite", 4},
    {"font_add_sprite_ext", 4}, {"font_replace_sprite", 5}, {"font_replace_sprite_ext", 5}, {"font_delete", 1},
    {"font_set_dynamic_texture_size", 1}, {"font_get_dynamic_texture_size", 0},
};

TEST_F(BackgroundFontBuiltins, BothFormsRegisterTheirNamesInOrderWithTheirCounts) {
    for (const int32_t version : {800, 700}) {
        // The version2 flag is tried both ways against the same tables, so it must not change any
        // name, count or position.
        for (const bool version2 : {true, false}) {
            SCOPED_TRACE(version);
            Function_FreeTable();
            ResourceRegistration reg;
            reg.formatVersion = version;
            reg.version2 = version2;
            Resource_RegisterBackgrounds(reg);
            // Read between the two registrations, the count is also the position of the first font
            // row, 26.
            const int32_t backgrounds = g_BuiltinTable.count;
            Resource_RegisterFonts(reg);
            // The totals are asserted first because the row tables are then compared by position;
            // an extra or missing entry would shift the rows after it.
            ASSERT_EQ(backgrounds, 26);
            ASSERT_EQ(g_BuiltinTable.count, 26 + 19);
            if (version == 800) {
                builtincall::ExpectRegisteredRows(kBackgrounds800);
            } else {
                builtincall::ExpectRegisteredRows(kBackgrounds700);
            }
            // The second argument is the row to start at, so the font table is compared from row
            // 26 on.
            builtincall::ExpectRegisteredRows(kFonts, backgrounds);
        }
    }
}

TEST_F(BackgroundFontBuiltins, AliasesShareOneRoutine) {
    const std::pair<const char*, const char*> pairs[] = {
        {"background_name", "background_get_name"},
        {"background_create_color", "background_create_colour"},
        {"font_name", "font_get_name"},
    };
    // Comparing the routines themselves proves that the two names cannot drift apart in behaviour.
    for (const auto& [a, b] : pairs) EXPECT_EQ(RoutineOf(a), RoutineOf(b)) << a;
}

// ---------------------------------------------------------------------------
// Background readers

TEST_F(BackgroundFontBuiltins, ReadersOfIndicesThatNameNoBackground) {
    // Creating and deleting leaves a table of one empty slot. The indices below then cover a
    // negative one, the emptied slot 0, index 1 just past the end, and one far beyond it.
    ASSERT_EQ(Colour(2, 2, 0), 0);
    ASSERT_EQ(Real("background_delete", {0.0}), 1.0);
    const ReaderCase cases[] = {
        {"background_exists", 0, nullptr},         {"background_get_name", NAN, "<undefined>"},
        {"background_name", NAN, "<undefined>"},   {"background_get_width", -1, nullptr},
        {"background_get_height", -1, nullptr},    {"background_get_transparent", -1, nullptr},
        {"background_get_smooth", -1, nullptr},    {"background_get_preload", -1, nullptr},
    };
    ExpectReaders(cases, {-1.0, 0.0, 1.0, 1e9});
}

TEST_F(BackgroundFontBuiltins, ReadersOfARunTimeBackground) {
    Register(700);
    // The last argument is the preload flag of the 700 form, given as 0 and read back as 0 below.
    ASSERT_EQ(Real("background_create_colour", {8.0, 4.0, 255.0, 0.0}), 0.0);
    EXPECT_EQ(Real("background_exists", {0.0}), 1.0);
    EXPECT_EQ(Call("background_get_name", {0.0}).text, "__newbackground0");
    EXPECT_EQ(Real("background_get_width", {0.0}), 8.0);
    EXPECT_EQ(Real("background_get_height", {0.0}), 4.0);
    EXPECT_EQ(Real("background_get_transparent", {0.0}), 0.0);
    EXPECT_EQ(Real("background_get_smooth", {0.0}), 0.0);
    EXPECT_EQ(Real("background_get_preload", {0.0}), 0.0);
    // The 800 form stores preload true.
    Register(800);
    // The background made under the 700 form is still there, so this one gets index 1.
    ASSERT_EQ(Colour(1, 1, 0), 1);
    EXPECT_EQ(Real("background_get_preload", {1.0}), 1.0);
}

// ---------------------------------------------------------------------------
// Creation

TEST_F(BackgroundFontBuiltins, ColourBackgroundsAlwaysAppendAndSaveTheirColour) {
    // Never fails, also for sizes below 1, and indices follow one another.
    EXPECT_EQ(Colour(3, 2, 0x0000FF), 0);
    // A width of 0 and a height of -4 still make a background; its width reads back as 1.
    EXPECT_EQ(Colour(0, -4, 0x00FF00), 1);
    EXPECT_EQ(Real("background_get_width", {1.0}), 1.0);
    const BackgroundImage* b = Background_Get(0);
    ASSERT_NE(b->bitmap, nullptr);
    EXPECT_EQ(b->bitmap->GetPixels()[0], Argb(255, 255, 0, 0));
    EXPECT_GE(b->texture, 0);
    // With an image of its own and no page, the background draws from its own texture.
    EXPECT_EQ(b->GetTexture(), b->texture);

    // The name includes a folder below the save prefix, so saving has to cope with that too.
    EXPECT_EQ(Call("background_save", {0.0, std::string("out/red.png")}).kind, kKindUndefined);
    const pngtest::Decoded d = Saved("out/red.png");
    ASSERT_EQ(d.width, 3u);
    ASSERT_EQ(d.height, 2u);
    // The file holds bytes in the order red, green, blue, alpha, while the bitmap holds words with
    // alpha on top. All 3 x 2 = 6 pixels are checked, so a row or channel mix-up would show.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(d.rgba[i * 4 + 0], 255) << i;
        EXPECT_EQ(d.rgba[i * 4 + 1], 0) << i;
        EXPECT_EQ(d.rgba[i * 4 + 2], 0) << i;
        EXPECT_EQ(d.rgba[i * 4 + 3], 255) << i;
    }
}

TEST_F(BackgroundFontBuiltins, GradientsRunFromTheFirstColourToTheSecond) {
    // The arguments are width, height, the two colours and the kind. The 800 form has no preload
    // argument and stores it as true.
    ASSERT_EQ(Real("background_create_gradient", {4.0, 2.0, double(0x000000), double(0xFFFFFF), 0.0}), 0.0);
    const BackgroundImage* b = Background_Get(0);
    ASSERT_NE(b->bitmap, nullptr);
    EXPECT_EQ(b->width, 4);
    EXPECT_EQ(b->height, 2);
    EXPECT_TRUE(b->preload);
    const uint32_t* px = b->bitmap->GetPixels();
    EXPECT_EQ(px[0], Argb(255, 0, 0, 0));
    // Kind 0 runs left to right: each column brighter than the one before, rows alike.
    for (int32_t x = 1; x < 4; ++x) {
        // The gradient runs from black to white, so the lowest byte is enough to compare
        // brightness. The rows are 4 wide, which makes px[4 + x] the pixel below px[x].
        EXPECT_GT(px[x] & 0xFF, px[x - 1] & 0xFF) << x;
        EXPECT_EQ(px[4 + x], px[x]) << x;
    }
    Register(700);
    // Kind 1 under the 700 form, with a final 0 for preload.
    ASSERT_EQ(Real("background_create_gradient", {2.0, 2.0, 0.0, 255.0, 1.0, 0.0}), 1.0);
    EXPECT_FALSE(Background_Get(1)->preload);
}

TEST_F(BackgroundFontBuiltins, CapturesWithoutABitmapStillGiveTheNewEmptyBackground) {
    struct Case {
        int32_t version;
        const char* name;
        std::vector<Arg> args;
    };
    // Each row asks for a capture that yields nothing: a place far outside the screen, an empty
    // area, and surface 3, which this test never creates.
    const Case cases[] = {
        {800, "background_create_from_screen", {100000.0, 100000.0, 8.0, 8.0, 1.0, 0.0}},
        {700, "background_create_from_screen", {-50.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0}},
        {800, "background_create_from_surface", {3.0, 0.0, 0.0, 8.0, 8.0, 1.0, 0.0}},
        {700, "background_create_from_surface", {3.0, 0.0, 0.0, 8.0, 8.0, 1.0, 0.0, 1.0}},
    };
    int32_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changing the form does not empty the background table, so the expected index climbs from
        // 0 to 3 over the cases.
        Register(c.version);
        EXPECT_EQ(Real(c.name, c.args), double(expected));
        const BackgroundImage* b = Background_Get(expected);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->bitmap, nullptr);
        EXPECT_EQ(b->width, 0);
        // Without a bitmap and without a page there is no texture to name, which is reported as
        // -1. The slot is kept all the same, unlike one whose file failed to load.
        EXPECT_EQ(b->GetTexture(), -1);
        ++expected;
    }
}

TEST_F(BackgroundFontBuiltins, SurfaceCapturesKeepAlphaUnlessTransparent) {
    const int32_t surface = Surface_Create(3, 2, -1);
    ASSERT_GE(surface, 0);
    std::vector<uint32_t> words(6, Argb(0x80, 10, 20, 30));
    // Index 3 is row 1, column 0 of a surface 3 wide (1 * 3 + 0). This pixel has a colour of its
    // own, so its removal can be told apart from the others.
    words[3] = Argb(0x80, 1, 2, 3);  // bottom-left: the background colour
    Texture_WritePixels(words.data(), Texture_GetHandle(Surface_GetTexture(surface)), 0, 0, 3, 2);

    // After the area come the transparent flag, 0, and the smooth flag, 1. Not being transparent,
    // the capture keeps the alpha of 0x80.
    ASSERT_EQ(Real("background_create_from_surface", {double(surface), 0.0, 0.0, 3.0, 2.0, 0.0, 1.0}), 0.0);
    const BackgroundImage* kept = Background_Get(0);
    ASSERT_NE(kept->bitmap, nullptr);
    EXPECT_EQ(kept->width, 3);
    EXPECT_EQ(kept->height, 2);
    EXPECT_EQ(kept->bitmap->GetPixels()[0], Argb(0x80, 10, 20, 30));
    EXPECT_TRUE(kept->preload);
    EXPECT_TRUE(kept->smooth);
    EXPECT_FALSE(kept->transparent);
    EXPECT_GE(kept->texture, 0);

    Register(700);
    // Now transparent is 1, smooth is 0 and preload is 0. The alpha of 0x80 is raised to 0xFF, and
    // pixels of the bottom-left colour drop to 0.
    ASSERT_EQ(Real("background_create_from_surface", {double(surface), 0.0, 0.0, 3.0, 2.0, 1.0, 0.0, 0.0}), 1.0);
    const BackgroundImage* opaque = Background_Get(1);
    ASSERT_NE(opaque->bitmap, nullptr);
    EXPECT_EQ(opaque->bitmap->GetPixels()[0], Argb(0xFF, 10, 20, 30));
    EXPECT_EQ(opaque->bitmap->GetPixels()[3] >> 24, 0u);
    EXPECT_FALSE(opaque->preload);
    EXPECT_TRUE(opaque->transparent);
}

TEST_F(BackgroundFontBuiltins, CreateFromBitmapKeepsOrDropsAlphaAndCropsToTheTextureSize) {
    const int32_t index = Background_New();
    BackgroundImage* b = Background_Get(index);
    CBitmap32 grab(3, 2, 0);
    uint32_t* px = grab.GetPixels();
    for (int32_t i = 0; i < 6; ++i) px[i] = Argb(0x80, 10, 20, 30);
    px[3] = Argb(0x80, 1, 2, 3);  // bottom-left: the background colour
    // Of the four flags, the first is transparent, the third is preload and the fourth keeps the
    // alpha. The calls below reuse the same background, so each one replaces the image of the one
    // before.
    b->CreateFromBitmap(&grab, false, false, false, true);
    ASSERT_NE(b->bitmap, nullptr);
    EXPECT_EQ(b->bitmap->GetPixels()[0], Argb(0x80, 10, 20, 30));
    b->CreateFromBitmap(&grab, false, false, false, false);
    EXPECT_EQ(b->bitmap->GetPixels()[0], Argb(0xFF, 10, 20, 30));
    // With the alpha dropped and transparency on, pixel 0 becomes opaque and pixel 3, which has
    // the background colour, becomes invisible.
    b->CreateFromBitmap(&grab, true, false, true, false);
    EXPECT_EQ(b->bitmap->GetPixels()[3] >> 24, 0u);
    EXPECT_EQ(b->bitmap->GetPixels()[0] >> 24, 0xFFu);
    EXPECT_TRUE(b->transparent);
    EXPECT_TRUE(b->preload);

    // The limit is lowered below the image's width: 3 x 2 is cut to 2 x 2. The message is written,
    // but the background is still made.
    Graphics_Display().maxTextureSize = 2;
    b->CreateFromBitmap(&grab, false, false, false, true);
    EXPECT_TRUE(debug.Has("Error creating background: image width or height exceeds maximum texture size of 2\n"));
    EXPECT_EQ(b->width, 2);
    EXPECT_EQ(b->height, 2);
}

TEST_F(BackgroundFontBuiltins, DuplicateCopiesWithItsOwnImageOrReportsAMissingSource) {
    // The table is still empty, so index 0 names nothing. The result is -1 and no slot is taken,
    // as the index 0 below shows.
    EXPECT_EQ(Real("background_duplicate", {0.0}), -1.0);
    EXPECT_TRUE(Reported("Trying to duplicate non-existing background."));
    ASSERT_EQ(Colour(2, 3, 0x00FF00), 0);
    // Clears the report from the failed call, so that the empty text below speaks for the second
    // call alone.
    Error_ResetState();
    ASSERT_EQ(Real("background_duplicate", {0.0}), 1.0);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Call("background_get_name", {1.0}).text, "__newbackground1");
    const BackgroundImage* a = Background_Get(0);
    const BackgroundImage* c = Background_Get(1);
    ASSERT_NE(c->bitmap, nullptr);
    // Separate bitmaps and textures mean that freeing or changing one background cannot affect the
    // other. The contents are compared over 2 * 3 pixels of 4 bytes, 24 in all.
    EXPECT_NE(c->bitmap, a->bitmap);
    EXPECT_NE(c->texture, a->texture);
    EXPECT_GE(c->texture, 0);
    EXPECT_EQ(c->width, 2);
    EXPECT_EQ(c->height, 3);
    EXPECT_EQ(std::memcmp(c->bitmap->GetPixels(), a->bitmap->GetPixels(), 24), 0);
}

// A data-file background: its image lives on a texture page only.
class DataFileBackground : public BackgroundFontBuiltins {
protected:
    // A 2 x 1 page texture holding red then green (red first in memory),
    // and a background whose page entry covers it.
    int32_t MakePagedBackground() {
        const uint8_t texels[8] = {255, 0, 0, 255, 0, 255, 0, 128};
        texture_ = Texture_CreateFromPixels(2, 1, texels, sizeof texels);
        EXPECT_GE(texture_, 0);
        spritetest::Image image;
        // Entry gives the offset of the page entry inside the image, not a pointer to it.
        const uint32_t entry = image.Entry({0, 0, 2, 1, 0, 0, 2, 1, 2, 1, static_cast<int16_t>(texture_)});
        GameData_SetImageCopy(image.bytes.data(), image.bytes.size());
        const int32_t index = Background_New();
        BackgroundImage* b = Background_Get(index);
        // The pointer is formed from GameData_Image() after the copy is in place, since the local
        // image is gone when this method returns. The size has to be set by hand because the
        // background is given nothing but its page.
        b->page = reinterpret_cast<TexturePageEntry*>(GameData_Image() + entry);
        b->width = 2;
        b->height = 1;
        b->transparent = true;
        return index;
    }
    void TearDown() override {
        // The backgrounds go first because they refer to the page texture. The base class runs
        // last, as it releases the game data in which the page entry lies.
        Background_FreeAll();
        if (texture_ >= 0) Texture_Free(texture_);
        BackgroundFontBuiltins::TearDown();
    }
    int32_t texture_ = -1;
};

TEST_F(DataFileBackground, DuplicatingReadsThePageBackIntoAnOwnBitmap) {
    const int32_t index = MakePagedBackground();
    EXPECT_EQ(Background_Get(index)->GetTexture(), texture_);
    // The source has no bitmap, so its pixels must come back from the texture. The bytes 0, 255,
    // 0, 128 of the second texel turn into the word Argb(128, 0, 255, 0).
    const int32_t copy = static_cast<int32_t>(Real("background_duplicate", {double(index)}));
    ASSERT_EQ(copy, index + 1);
    const BackgroundImage* c = Background_Get(copy);
    ASSERT_NE(c->bitmap, nullptr);
    EXPECT_EQ(c->width, 2);
    EXPECT_EQ(c->height, 1);
    EXPECT_TRUE(c->transparent);
    EXPECT_EQ(c->bitmap->GetPixels()[0], Argb(255, 255, 0, 0));
    EXPECT_EQ(c->bitmap->GetPixels()[1], Argb(128, 0, 255, 0));
    EXPECT_NE(c->GetTexture(), texture_);
    // The copy draws from a page of its own; the source keeps the file's.
    ASSERT_NE(c->page, nullptr);
    EXPECT_TRUE(c->ownsPage);
    EXPECT_NE(c->page, Background_Get(index)->page);
    EXPECT_EQ(c->page->texture, c->texture);
}

TEST_F(DataFileBackground, AssigningAPageBackgroundSharesItsPage) {
    const int32_t index = MakePagedBackground();
    // The target starts with a 3 x 3 image of its own, which the assignment must give up:
    // afterwards it has no bitmap and a width of 2.
    ASSERT_EQ(Colour(3, 3, 0x00FF00), index + 1);
    Call("background_assign", {double(index + 1), double(index)});
    EXPECT_EQ(LastError(), "");
    const BackgroundImage* to = Background_Get(index + 1);
    EXPECT_EQ(to->page, Background_Get(index)->page);
    // The page still belongs to the game data. A target marked as its owner would release memory
    // that the source keeps using.
    EXPECT_FALSE(to->ownsPage);
    EXPECT_EQ(to->bitmap, nullptr);
    EXPECT_EQ(to->GetTexture(), texture_);
    EXPECT_EQ(Real("background_get_width", {double(index + 1)}), 2.0);
    EXPECT_EQ(Real("background_get_transparent", {double(index + 1)}), 1.0);
    // Its bitmap is not there until the background is duplicated.
    Call("background_set_alpha_from_background", {double(index + 1), double(index + 1)});
    EXPECT_EQ(debug.CountOf("Both bitmaps need to be duplicated first\n"), 1);
}

TEST_F(DataFileBackground, AlphaFromBackgroundNeedsBothBitmaps) {
    const int32_t a = MakePagedBackground();
    const int32_t b = Background_New();
    // Neither side has a bitmap here: one draws from a page, the other is empty. The call writes
    // its line and leaves the first background's texture alone.
    Call("background_set_alpha_from_background", {double(a), double(b)});
    EXPECT_EQ(debug.CountOf("Both bitmaps need to be duplicated first\n"), 1);
    EXPECT_EQ(Background_Get(a)->bitmap, nullptr);
    EXPECT_EQ(Background_Get(a)->GetTexture(), texture_);
    // Missing backgrounds: nothing, not even the line.
    Call("background_set_alpha_from_background", {double(a), 99.0});
    Call("background_set_alpha_from_background", {-1.0, double(a)});
    // The count is still 1, so neither of the two calls with a missing background added a line.
    EXPECT_EQ(debug.CountOf("Both bitmaps need to be duplicated first\n"), 1);
}

TEST_F(BackgroundFontBuiltins, AlphaFromBackgroundTakesTheSmallerOfAlphaAndBrightness) {
    ASSERT_EQ(Colour(3, 2, 0xFFFFFF), 0);
    // The channels 0x30, 0x60 and 0x90 add up to 288, and a third of that is 96, or 0x60. The
    // white target has alpha 255, so the smaller value, 0x60, becomes its alpha while the colour
    // stays white.
    ASSERT_EQ(Colour(2, 3, 0x306090), 1);  // mean of the channels: 0x60
    const int32_t oldTexture = Background_Get(0)->texture;
    Call("background_set_alpha_from_background", {0.0, 1.0});
    const BackgroundImage* b = Background_Get(0);
    const uint32_t* px = b->bitmap->GetPixels();
    // The common area is 2 x 2; the third column keeps its alpha.
    EXPECT_EQ(px[0], Argb(0x60, 255, 255, 255));
    // The target is 3 wide: index 4 is row 1, column 1, inside the common area, while indices 2
    // and 5 are its third column. The third row of the source has no counterpart and is ignored.
    EXPECT_EQ(px[4], Argb(0x60, 255, 255, 255));
    EXPECT_EQ(px[2], Argb(0xFF, 255, 255, 255));
    EXPECT_EQ(px[5], Argb(0xFF, 255, 255, 255));
    EXPECT_GE(b->texture, 0);
    EXPECT_TRUE(Texture_Exists(b->texture));
    EXPECT_FALSE(debug.Has("Both bitmaps need to be duplicated first\n"));
    (void)oldTexture;
}

// ---------------------------------------------------------------------------
// Files

class BackgroundFiles : public BackgroundFontBuiltins {
protected:
    void SetUp() override {
        // The base class comes first, so the files are added to a fixture that is already set up.
        BackgroundFontBuiltins::SetUp();
        // 2 x 2, red first in memory; bottom-left is the blue background colour.
        files_.bundle["pic.png"] = pngtest::EncodePng(
            {spritetest::Rgba(255, 0, 0, 255), spritetest::Rgba(0, 255, 0, 128), spritetest::Rgba(0, 0, 255, 255),
             spritetest::Rgba(9, 9, 9, 255)},
            2, 2);
        // Each good image lies in one place only, pic.png in the bundle and wide.png in the save
        // area, so loading both proves that both places are searched.
        files_.save["wide.png"] = pngtest::EncodePng(std::vector<uint32_t>(3, spritetest::Rgba(1, 2, 3, 255)), 3, 1);
        // Starts like a PNG but ends after a few bytes, so it is found and then fails to decode.
        files_.bundle["broken.png"] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    }
};

TEST_F(BackgroundFiles, AddLoadsFromTheSaveAreaOrTheBundleAndGivesBackFailedSlots) {
    // After the name come the transparent and smooth flags; preload is stored as true in the 800
    // form.
    EXPECT_EQ(Real("background_add", {std::string("pic.png"), 0.0, 1.0}), 0.0);
    EXPECT_EQ(Real("background_get_width", {0.0}), 2.0);
    EXPECT_EQ(Real("background_get_height", {0.0}), 2.0);
    EXPECT_EQ(Real("background_get_transparent", {0.0}), 0.0);
    EXPECT_EQ(Real("background_get_smooth", {0.0}), 1.0);
    EXPECT_EQ(Real("background_get_preload", {0.0}), 1.0);
    EXPECT_EQ(Real("background_add", {std::string("wide.png"), 0.0, 0.0}), 1.0);
    EXPECT_EQ(Real("background_get_width", {1.0}), 3.0);

    // A missing file, one that cannot be decoded, and two addresses. No FakeImageDownloads is set
    // up in this test, and the addresses then fail just like the files.
    const char* failing[] = {"missing.png", "broken.png", "http://example.invalid/a.png",
                             "https://example.invalid/b.png"};
    for (const char* name : failing) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Real("background_add", {std::string(name), 0.0, 0.0}), -1.0);
        // The slot taken for the load must be gone again, so the count stays at the two that
        // worked.
        EXPECT_EQ(Background_Count(), 2);
    }
    // The next background takes the next index: the failed slots were given back.
    EXPECT_EQ(Colour(1, 1, 0), 2);

    Register(700);
    // The 700 form adds preload as the last argument, here 0.
    EXPECT_EQ(Real("background_add", {std::string("pic.png"), 1.0, 0.0, 0.0}), 3.0);
    EXPECT_EQ(Real("background_get_transparent", {3.0}), 1.0);
    EXPECT_EQ(Real("background_get_preload", {3.0}), 0.0);
}

TEST_F(BackgroundFiles, AlphaIsKeptUnlessTheBackgroundColourIsRemoved) {
    Register(700);
    ASSERT_EQ(Real("background_add", {std::string("pic.png"), 0.0, 0.0, 1.0}), 0.0);  // keeps alpha
    ASSERT_EQ(Real("background_add", {std::string("pic.png"), 1.0, 0.0, 1.0}), 1.0);  // opaque, blue removed
    ASSERT_EQ(Real("background_add_alpha", {std::string("pic.png"), 1.0}), 2.0);      // alpha kept, blue removed
    // Two pixels tell the three cases apart. Pixel 1 has alpha 128 in the file and shows whether
    // alpha was kept; pixel 2 is the bottom-left one and shows whether its colour was removed.
    const uint32_t* kept = Background_Get(0)->bitmap->GetPixels();
    const uint32_t* removed = Background_Get(1)->bitmap->GetPixels();
    const uint32_t* alpha = Background_Get(2)->bitmap->GetPixels();
    EXPECT_EQ(kept[0], Argb(255, 255, 0, 0));
    EXPECT_EQ(kept[1], Argb(128, 0, 255, 0));
    EXPECT_EQ(kept[2] >> 24, 255u);
    EXPECT_EQ(removed[1] >> 24, 255u);
    EXPECT_EQ(removed[2] >> 24, 0u);
    EXPECT_EQ(alpha[1] >> 24, 128u);
    EXPECT_EQ(alpha[2] >> 24, 0u);
    EXPECT_EQ(Real("background_get_transparent", {2.0}), 1.0);
    EXPECT_EQ(Real("background_get_smooth", {2.0}), 0.0);
    EXPECT_EQ(Real("background_add_alpha", {std::string("missing.png"), 1.0}), -1.0);
}

TEST_F(BackgroundFiles, ALoadedImageSavesAsItWasRead) {
    ASSERT_EQ(Real("background_add", {std::string("pic.png"), 0.0, 0.0}), 0.0);
    Call("background_save", {0.0, std::string("copy.png")});
    const pngtest::Decoded d = Saved("copy.png");
    ASSERT_EQ(d.width, 2u);
    // The half-transparent green must come back as 0, 255, 0, 128, so neither loading nor saving
    // may scale the colours by the alpha.
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 9, 9, 9, 255};
    EXPECT_EQ(d.rgba, expected);
}

TEST_F(BackgroundFiles, ReplaceReloadsTheSlotOrReportsAMissingBackground) {
    EXPECT_EQ(Real("background_replace", {0.0, std::string("pic.png"), 0.0, 0.0}), 0.0);
    EXPECT_TRUE(Reported("Trying to replace non-existing background."));
    ASSERT_EQ(Colour(5, 5, 0), 0);
    // The replaced background goes from 5 x 5 to 3 x 1 and takes the new flags, while its index
    // and name stay.
    EXPECT_EQ(Real("background_replace", {0.0, std::string("wide.png"), 1.0, 0.0}), 1.0);
    EXPECT_EQ(Real("background_get_width", {0.0}), 3.0);
    EXPECT_EQ(Real("background_get_height", {0.0}), 1.0);
    EXPECT_EQ(Real("background_get_transparent", {0.0}), 1.0);
    EXPECT_EQ(Call("background_get_name", {0.0}).text, "__newbackground0");
    // A failed load reports 0 and leaves the image as it was.
    EXPECT_EQ(Real("background_replace", {0.0, std::string("missing.png"), 0.0, 0.0}), 0.0);
    EXPECT_EQ(Real("background_replace", {0.0, std::string("broken.png"), 0.0, 0.0}), 0.0);
    EXPECT_EQ(Real("background_get_width", {0.0}), 3.0);

    Register(700);
    Error_ResetState();
    EXPECT_EQ(Real("background_replace_alpha", {7.0, std::string("pic.png"), 0.0}), 0.0);
    EXPECT_TRUE(Reported("Trying to replace non-existing background."));
    // This call has no transparent argument, just the index, the file and the smooth flag. It
    // keeps the file's alpha, 128 at pixel 1, and removes the bottom-left colour at pixel 2.
    EXPECT_EQ(Real("background_replace_alpha", {0.0, std::string("pic.png"), 0.0}), 1.0);
    EXPECT_EQ(Background_Get(0)->bitmap->GetPixels()[1] >> 24, 128u);
    EXPECT_EQ(Background_Get(0)->bitmap->GetPixels()[2] >> 24, 0u);
    EXPECT_EQ(Real("background_get_preload", {0.0}), 0.0);
}

TEST_F(BackgroundFiles, LoadingIntoAnEmptySlotFillsItOnlyWhenTheLoadWorks) {
    // Leaves a table with one empty slot to load into.
    ASSERT_EQ(Colour(1, 1, 0), 0);
    ASSERT_EQ(Real("background_delete", {0.0}), 1.0);
    for (const char* name : {"missing.png", "broken.png", "http://example.invalid/c.png"}) {
        // A failed load must not leave a record behind, since the slot would then count as an
        // existing background.
        EXPECT_FALSE(Background_LoadFromFileOrURL(0, name, false, false, true, true)) << name;
        EXPECT_EQ(Real("background_exists", {0.0}), 0.0) << name;
    }
    // Index 1 equals the count and lies just past the table. It is refused like -1, so loading
    // never makes the table longer.
    EXPECT_FALSE(Background_LoadFromFileOrURL(1, "pic.png", false, false, true, true));
    EXPECT_FALSE(Background_LoadFromFileOrURL(-1, "pic.png", false, false, true, true));
    EXPECT_EQ(Background_Count(), 1);
    EXPECT_TRUE(Background_LoadFromFileOrURL(0, "pic.png", false, false, true, true));
    EXPECT_EQ(Real("background_exists", {0.0}), 1.0);
    EXPECT_EQ(Call("background_get_name", {0.0}).text, "__newbackground0");
    EXPECT_EQ(Real("background_get_width", {0.0}), 2.0);
}

TEST_F(BackgroundFiles, AddressesAnswerAtOnceAndTheirDownloadsFillTheSlots) {
    // While this object is in scope, image requests are recorded in its started list instead of
    // failing at once, and Finish delivers an answer whenever the test chooses.
    spritetest::FakeImageDownloads downloads;
    Register(700);
    const std::string tile = "http://images.test/tile.png", dot = "https://images.test/dot.gif";
    // file, transparent, smooth, preload
    EXPECT_EQ(Real("background_add", {tile, 0.0, 1.0, 0.0}), 0.0);
    EXPECT_EQ(Real("background_exists", {0.0}), 1.0);
    EXPECT_EQ(Real("background_get_width", {0.0}), 0.0);
    ASSERT_EQ(Colour(4, 4, 0), 1);
    // The result is 0 although a download was started, and the old image, 4 wide, stays in place
    // until the data is there.
    EXPECT_EQ(Real("background_replace", {1.0, dot, 1.0, 0.0, 1.0}), 0.0);
    EXPECT_EQ(Real("background_get_width", {1.0}), 4.0);
    // The alpha forms take files only.
    EXPECT_EQ(Real("background_add_alpha", {std::string("http://images.test/a.png"), 1.0}), -1.0);
    EXPECT_EQ(Real("background_replace_alpha", {1.0, std::string("http://images.test/a.png"), 1.0}), 0.0);
    // The add and the replace each started one download. The two alpha calls started none.
    ASSERT_EQ(downloads.started.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(downloads.started[i].kind, kImageDownloadBackground);
        // The first request sees 1 mark and the second sees 2, so each mark is set before its own
        // request goes out.
        EXPECT_EQ(downloads.started[i].marksBefore, int32_t(i + 1)) << "marked pending before the GET";
    }

    // The tile keeps its alpha (not transparent) and takes the call's flags.
    const spritetest::Bytes png = pngtest::EncodePng(std::vector<uint32_t>(3 * 2, spritetest::Rgba(0, 0, 255, 100)), 3, 2);
    // Answers the first request with status 200 and the image. The event carries 4 keys, matching
    // the file name, id, HTTP status and status checked below.
    const spritetest::FakeImageDownloads::Answer a = downloads.Finish(0, 200, &png);
    EXPECT_EQ(a.event, kImageLoadedEvent);
    EXPECT_EQ(a.keys, 4);
    EXPECT_EQ(a.filename, tile);
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(a.httpStatus, 200);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(Real("background_get_width", {0.0}), 3.0);
    EXPECT_EQ(Real("background_get_smooth", {0.0}), 1.0);
    // The flags come from the background_add call made long before: smooth 1 and preload 0 were
    // remembered with the request.
    EXPECT_EQ(Real("background_get_preload", {0.0}), 0.0);
    EXPECT_EQ(Background_Get(0)->bitmap->GetPixels()[0], Argb(100, 0, 0, 255));

    // The transparent GIF of one colour: opaque, its bottom-left colour removed.
    const spritetest::Bytes gif = spritetest::EncodeGif({0, 0}, 2, 1, {{9, 9, 9}, {1, 1, 1}}, -1);
    EXPECT_EQ(downloads.Finish(1, 200, &gif).id, 1);
    EXPECT_EQ(Real("background_get_width", {1.0}), 2.0);
    EXPECT_EQ(Real("background_get_transparent", {1.0}), 1.0);
    EXPECT_EQ(Real("background_get_preload", {1.0}), 1.0);
    EXPECT_EQ(Background_Get(1)->bitmap->GetPixels()[0] >> 24, 0u);
    EXPECT_FALSE(output.Has("Failed to decode data in Sprite_Add " + tile + "\n"));
}

TEST_F(BackgroundFiles, DownloadsThatFailOrFindNoBackgroundLeaveTheSlots) {
    spritetest::FakeImageDownloads downloads;
    ASSERT_EQ(Colour(4, 4, 0), 0);
    ASSERT_EQ(Real("background_delete", {0.0}), 1.0);
    // A replace into an empty slot gets the record to fill.
    EXPECT_FALSE(Background_LoadFromFileOrURL(0, "http://images.test/x.png", false, false, true, true));
    EXPECT_EQ(Real("background_exists", {0.0}), 1.0);
    EXPECT_EQ(Call("background_get_name", {0.0}).text, "__newbackground0");
    EXPECT_FALSE(Background_LoadFromFileOrURL(3, "http://images.test/x.png", false, false, true, true));
    // Index 3 lies outside the table of one slot, so no request is made for it.
    EXPECT_EQ(downloads.started.size(), 1u) << "none for an index outside the table";
    const char* urls[] = {"http://images.test/missing.png", "http://images.test/refused.png",
                          "http://images.test/page.png", "http://images.test/cut.png",
                          "http://images.test/deleted.png"};
    // The five backgrounds get the indices 1 to 5, as slot 0 is taken. Their requests are also
    // numbers 1 to 5, after the one for slot 0, so one number serves for both in the loop below.
    for (const char* url : urls) EXPECT_GT(Real("background_add", {std::string(url), 0.0, 0.0}), 0.0) << url;
    const spritetest::Bytes png = pngtest::EncodePng(std::vector<uint32_t>(4, spritetest::Rgba(1, 1, 1, 255)), 2, 2);
    const spritetest::Bytes text = {'<', 'p', '>', 'n', 'o', '<', '/', 'p', '>'};
    // A PNG opens with 8 bytes of signature and 25 of header chunk, 33 together. Cutting at 30
    // leaves a valid start and an unfinished header.
    const spritetest::Bytes cut(png.begin(), png.begin() + 30);
    // Deleted while its download is still under way, which is the last case in the table.
    ASSERT_EQ(Real("background_delete", {5.0}), 1.0);
    // The status is -1 only for the request without a body; the others report 0 even if no image
    // came of it. The decode line appears just for the two answers of 200 whose body cannot be
    // decoded, so the 404 is turned away before decoding.
    const struct {
        int32_t httpStatus;
        const spritetest::Bytes* body;
        double status;
        int32_t failedLines;
    } cases[] = {{404, &png, 0, 0}, {200, nullptr, -1, 0}, {200, &text, 0, 1}, {200, &cut, 0, 1}, {200, &png, 0, 0}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(urls[i]);
        // The lines are cleared so that each count belongs to one download.
        output.lines.clear();
        // The request for slot 0 is number 0, so case i answers request i + 1. Each failure still
        // sends the event, and a script waiting for it gets its answer.
        const spritetest::FakeImageDownloads::Answer a = downloads.Finish(i + 1, cases[i].httpStatus, cases[i].body);
        EXPECT_EQ(a.event, kImageLoadedEvent);
        EXPECT_EQ(a.id, double(i + 1));
        EXPECT_EQ(a.httpStatus, cases[i].httpStatus);
        EXPECT_EQ(a.status, cases[i].status);
        EXPECT_EQ(output.CountOf(std::string("Failed to decode data in Sprite_Add ") + urls[i] + "\n"),
                  cases[i].failedLines);
        EXPECT_EQ(output.CountOf(std::string("Failed to decode background data in ") + urls[i] + "\n"), 0);
    }
    for (double i : {1.0, 2.0, 3.0, 4.0}) EXPECT_EQ(Real("background_get_width", {i}), 0.0) << i;
    EXPECT_EQ(Real("background_exists", {5.0}), 0.0) << "a deleted background is not made again";
}

TEST_F(BackgroundFontBuiltins, SaveReportsMissingBackgroundsNamesAndBitmaps) {
    Call("background_save", {0.0, std::string("a.png")});
    EXPECT_TRUE(Reported("Trying to save non-existing background bitmap."));
    ASSERT_EQ(Colour(1, 1, 0), 0);
    Error_ResetState();
    Call("background_save", {0.0, std::string("")});
    EXPECT_TRUE(Reported("Trying to save non-existing background bitmap."));
    Error_ResetState();
    // This background exists but has no image. That case goes to the debug output and not to the
    // error report, and no file is written.
    const int32_t bare = Background_New();
    Call("background_save", {double(bare), std::string("b.png")});
    EXPECT_EQ(LastError(), "");
    EXPECT_TRUE(debug.Has("background_save() failed - no bitmap data available\n"));
    pngtest::Decoded d;
    EXPECT_FALSE(pngtest::ReadPng(prefix_ + "b.png", &d));
}

// ---------------------------------------------------------------------------
// Assign and delete

TEST_F(BackgroundFontBuiltins, AssignCopiesIntoExistingOrEmptySlotsInsideTheTable) {
    ASSERT_EQ(Colour(2, 2, 0x0000FF), 0);
    ASSERT_EQ(Colour(4, 1, 0x00FF00), 1);
    EXPECT_EQ(Call("background_assign", {0.0, 1.0}).kind, kKindUndefined);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Real("background_get_width", {0.0}), 4.0);
    EXPECT_EQ(Background_Get(0)->bitmap->GetPixels()[0], Argb(255, 0, 255, 0));
    // Equal pixels in different bitmaps: the assignment made a copy.
    EXPECT_NE(Background_Get(0)->bitmap, Background_Get(1)->bitmap);

    ASSERT_EQ(Real("background_delete", {0.0}), 1.0);
    // An emptied slot inside the table is a valid target and becomes a background again.
    Call("background_assign", {0.0, 1.0});
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Real("background_exists", {0.0}), 1.0);
    EXPECT_EQ(Real("background_get_height", {0.0}), 1.0);

    // In order: a source past the end, a target equal to the count of 2, a negative target and a
    // negative source. None may change the table's length.
    const std::pair<double, double> failing[] = {{0.0, 5.0}, {2.0, 1.0}, {-1.0, 1.0}, {0.0, -1.0}};
    for (const auto& [to, from] : failing) {
        Error_ResetState();
        Call("background_assign", {to, from});
        EXPECT_TRUE(Reported("Error assigning a background.")) << to << " " << from;
    }
    EXPECT_EQ(Background_Count(), 2);
}

TEST_F(BackgroundFontBuiltins, DeleteEmptiesTheSlotForGood) {
    EXPECT_EQ(Real("background_delete", {0.0}), 0.0);
    EXPECT_TRUE(Reported("Trying to delete non-existing background."));
    ASSERT_EQ(Colour(1, 1, 0), 0);
    ASSERT_EQ(Colour(1, 1, 0), 1);
    Error_ResetState();
    EXPECT_EQ(Real("background_delete", {0.0}), 1.0);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Real("background_exists", {0.0}), 0.0);
    EXPECT_EQ(Real("background_exists", {1.0}), 1.0);
    // Deleting the same index twice reports it the second time, just like an index that never
    // existed.
    EXPECT_EQ(Real("background_delete", {0.0}), 0.0);
    EXPECT_TRUE(Reported("Trying to delete non-existing background."));
    // The new background gets index 2 and not the free 0. Old indices held by a script therefore
    // never come to mean a background created later.
    EXPECT_EQ(Colour(1, 1, 0), 2);
}

TEST_F(BackgroundFontBuiltins, AddAndReplaceBackgroundAreStubs) {
    EXPECT_EQ(Real("background_add_background", {0.0}), -1.0);
    EXPECT_EQ(Real("background_replace_background", {0.0, 1.0}), -1.0);
    // One line for each of the two calls, and no background is made by either.
    EXPECT_EQ(debug.CountOf("unsupported function\n"), 2);
    EXPECT_EQ(Background_Count(), 0);
}

// ---------------------------------------------------------------------------
// Prefetch and flush

TEST_F(BackgroundFontBuiltins, PrefetchAndFlushMoveTheTextureOnAndOffTheDevice) {
    ASSERT_EQ(Colour(4, 4, 0), 0);
    // The handle is kept across both calls: flushing takes away the texture on the device but not
    // the handle, which is how DeviceTexture can be asked again.
    GPUTexture* t = Texture_GetHandle(Background_Get(0)->GetTexture());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Real("background_prefetch", {0.0}), 0.0);
    EXPECT_NE(DeviceTexture(t), nullptr);
    EXPECT_EQ(Real("background_flush", {0.0}), 0.0);
    EXPECT_EQ(DeviceTexture(t), nullptr);

    // Unknown ids do not change the result, which is 0 as for a good one; just the debug line
    // tells them apart.
    EXPECT_EQ(Real("background_prefetch", {7.0}), 0.0);
    EXPECT_EQ(Real("background_flush", {-2.0}), 0.0);
    EXPECT_TRUE(debug.Has("background_prefetch: Background id 7 not found\n"));
    EXPECT_TRUE(debug.Has("background_flush: Background id -2 not found\n"));
    // A background without a texture is walked past quietly.
    const int32_t bare = Background_New();
    EXPECT_EQ(Real("background_prefetch", {double(bare)}), 0.0);
}

// An array value of one row holding the values.
ScriptValue Row(const std::vector<Arg>& items) {
    // The array belongs to the caller. The tests pass it on to CallValues, which frees it with the
    // other arguments.
    ScriptValue array{};
    array.kind = kKindArray;
    array.arr = ScriptArray_Create(&array);
    for (size_t i = 0; i < items.size(); ++i) {
        ScriptValue v = items[i].ToValue();
        ScriptArray_SetElement(array, v, static_cast<int32_t>(i));
        v.Free();
    }
    return array;
}

TEST_F(BackgroundFontBuiltins, MultiFormsWalkTheRowAndReportEachBadEntry) {
    ASSERT_EQ(Colour(2, 2, 0), 0);
    ASSERT_EQ(Colour(2, 2, 0), 1);
    GPUTexture* t0 = Texture_GetHandle(Background_Get(0)->GetTexture());
    GPUTexture* t1 = Texture_GetHandle(Background_Get(1)->GetTexture());
    // Prefetch runs first and puts both textures on the device, so the flush that follows has
    // something to remove.
    for (const bool flush : {false, true}) {
        const std::string name = flush ? "background_flush_multi" : "background_prefetch_multi";
        SCOPED_TRACE(name);
        std::vector<ScriptValue> args(1);
        // The row holds a good index, a text, an unknown id and another good index. The last one
        // has to be reached as well, which shows that a bad entry does not end the walk. The array
        // is built anew for each name because the call frees it.
        args[0] = Row({0.0, std::string("x"), 99.0, 1.0});
        EXPECT_EQ(CallValues(name.c_str(), args).real, 0.0);
        EXPECT_TRUE(debug.Has(name + ": array entry 1 has wrong type\n"));
        EXPECT_TRUE(debug.Has(name + ": Background id 99 not found\n"));
        // Expects a device texture after the prefetch and none after the flush.
        EXPECT_EQ(DeviceTexture(t0) != nullptr, !flush);
        EXPECT_EQ(DeviceTexture(t1) != nullptr, !flush);
    }
}

TEST_F(BackgroundFontBuiltins, MultiFormsRefuseWhatIsNoOneRowArray) {
    for (const std::string name : {"background_prefetch_multi", "background_flush_multi"}) {
        SCOPED_TRACE(name);
        // Both names run in one test, so the lines are cleared to let the counts of 2 hold for
        // each.
        debug.lines.clear();
        EXPECT_EQ(Real(name.c_str(), {std::string("0")}), -1.0);
        EXPECT_EQ(Real(name.c_str(), {3.0}), -1.0);
        EXPECT_EQ(debug.CountOf(name + ": parameter should be array of sprite indices\n"), 2);

        std::vector<ScriptValue> empty(1);
        // Marked as an array but without any storage, which has to be refused before the rows are
        // looked at.
        empty[0].kind = kKindArray;
        empty[0].arr = nullptr;
        EXPECT_EQ(CallValues(name.c_str(), empty).real, -1.0);
        std::vector<ScriptValue> grid(1);
        grid[0] = Row({0.0});
        // Growing the array to row 1 gives it a second row, and the multi forms take one row only.
        ASSERT_NE(ScriptArray_GrowTo(grid[0].arr, 1, 0), nullptr);
        EXPECT_EQ(CallValues(name.c_str(), grid).real, -1.0);
        EXPECT_EQ(debug.CountOf(name + ": array parameter invalid\n"), 2);
    }
}

// ---------------------------------------------------------------------------
// Fonts

TEST_F(BackgroundFontBuiltins, FontReadersOfIndicesThatNameNoFont) {
    // Leaves one emptied slot, so the indices cover a negative one, the empty slot 0 and index 1
    // past the end. Here font_get_fontname gives an empty text where font_get_name gives
    // "<undefined>".
    ASSERT_EQ(Font_New(), 0);
    ASSERT_TRUE(Font_Delete(0));
    const ReaderCase cases[] = {
        {"font_exists", 0, nullptr},          {"font_get_name", NAN, "<undefined>"},
        {"font_name", NAN, "<undefined>"},    {"font_get_fontname", NAN, ""},
        {"font_get_size", 0, nullptr},        {"font_get_bold", 0, nullptr},
        {"font_get_italic", 0, nullptr},      {"font_get_first", -1, nullptr},
        {"font_get_last", -1, nullptr},
    };
    ExpectReaders(cases, {-1.0, 0.0, 1.0});
}

TEST_F(BackgroundFontBuiltins, FontAddMakesAFontWithTheCurrentAntialiasing) {
    EXPECT_EQ(Real("font_add_get_enable_aa", {}), 1.0);
    // The arguments are the font name, size, bold, italic, and the first and last character. They
    // are read back one by one below, and the size keeps its fraction.
    ASSERT_EQ(Real("font_add", {std::string("Sans Bold.ttf"), 14.5, 1.0, 0.0, 32.0, 127.0}), 0.0);
    EXPECT_EQ(Call("font_get_name", {0.0}).text, "__newfont0");
    EXPECT_EQ(Call("font_get_fontname", {0.0}).text, "Sans Bold.ttf");
    EXPECT_EQ(Real("font_get_size", {0.0}), 14.5);
    EXPECT_EQ(Real("font_get_bold", {0.0}), 1.0);
    EXPECT_EQ(Real("font_get_italic", {0.0}), 0.0);
    EXPECT_EQ(Real("font_get_first", {0.0}), 32.0);
    EXPECT_EQ(Real("font_get_last", {0.0}), 127.0);
    EXPECT_EQ(Font_Get(0)->antialias, 3);

    EXPECT_EQ(Call("font_add_enable_aa", {0.0}).kind, kKindUndefined);
    EXPECT_EQ(Real("font_add_get_enable_aa", {}), 0.0);
    ASSERT_EQ(Real("font_add", {std::string("Serif"), 9.0, 0.0, 1.0, 48.0, 57.0}), 1.0);
    // The setting is taken when the font is added: the first font got 3 while it was on, this one
    // gets 0 after it was switched off.
    EXPECT_EQ(Font_Get(1)->antialias, 0);
    EXPECT_EQ(Real("font_get_italic", {1.0}), 1.0);
}

TEST_F(BackgroundFontBuiltins, DynamicTextureSizeIsStoredAsGiven) {
    EXPECT_EQ(Real("font_get_dynamic_texture_size", {}), 1024.0);
    // Neither an odd size nor a negative one is rounded, limited or refused.
    for (const double size : {2048.0, 3.0, -5.0}) {
        EXPECT_EQ(Call("font_set_dynamic_texture_size", {size}).kind, kKindUndefined);
        EXPECT_EQ(Real("font_get_dynamic_texture_size", {}), size);
    }
}

// A sprite of `frames` frames, as the font built-ins read it.
int32_t SpriteOfFrames(int32_t frames) {
    const int32_t index = Sprite_New();
    // Only the frame count is set and no frame images are made; the mapping from frames to
    // characters needs no more than that.
    Sprite_Get(index)->frameCount = frames;
    return index;
}

// The font's glyph codes, ascending.
std::vector<int32_t> Characters(int32_t font) {
    const CFontTK* f = Font_Get(font);
    std::vector<int32_t> codes;
    // A missing font gives an empty list. The codes are not sorted here but taken in the order of
    // the glyph table, so the comparisons check that order too.
    for (int32_t i = 0; f && i < f->glyphCount; ++i) codes.push_back(f->glyphs[i].character);
    return codes;
}

TEST_F(BackgroundFontBuiltins, SpriteFontsMapFramesToCharactersInOrder) {
    const int32_t sprite = SpriteOfFrames(3);
    // Frames 0..2 stand for A, B, C; a space is added. first is the lowest
    // code, last first + the glyph count.
    ASSERT_EQ(Real("font_add_sprite", {double(sprite), 65.0, 1.0, 2.0}), 0.0);
    // Three frames and the added space make 4 glyphs. The lowest code is 32, so last reads 32 + 4
    // = 36, not the code of C.
    EXPECT_EQ(Characters(0), (std::vector<int32_t>{32, 65, 66, 67}));
    EXPECT_EQ(Call("font_get_name", {0.0}).text, "__newfont0");
    EXPECT_EQ(Real("font_get_first", {0.0}), 32.0);
    EXPECT_EQ(Real("font_get_last", {0.0}), 36.0);
    EXPECT_EQ(Font_Get(0)->sprite, sprite);
    // Separation 2 over a frame 1 pixel wide.
    EXPECT_EQ(Font_Get(0)->GetCharWidth('B'), 3);

    // A character beyond 16-bit codes gets no glyph (its frame stays
    // unused); characters past the frames get none either.
    ASSERT_EQ(Real("font_add_sprite_ext", {double(sprite), std::string("\xF0\x9F\x98\x80" "a\xC3\xA9\xE2\x82\xAC"), 0.0, 0.0}),
              1.0);
    // The text has four characters for three frames. The first one uses up frame 0 without a
    // glyph, the next two take frames 1 and 2, and the fourth has no frame left. With the space
    // that makes 3 glyphs, so last is 32 + 3 = 35.
    EXPECT_EQ(Characters(1), (std::vector<int32_t>{32, 'a', 0xE9}));
    EXPECT_EQ(Real("font_get_first", {1.0}), 32.0);
    EXPECT_EQ(Real("font_get_last", {1.0}), 35.0);

    const std::pair<const char*, Arg> missing[] = {{"font_add_sprite", 65.0},
                                                   {"font_add_sprite_ext", std::string("ab")}};
    // The second argument is a first character code for one built-in and a text for the other.
    // Sprite 5 does not exist, so both give -1.
    for (const auto& [name, second] : missing) {
        Error_ResetState();
        EXPECT_EQ(Real(name, {5.0, second, 0.0, 0.0}), -1.0) << name;
        EXPECT_TRUE(Reported("Trying to create font from non-existing sprite.")) << name;
    }
    // The two failed calls took no font slot.
    EXPECT_EQ(Font_Count(), 2);
}

TEST_F(BackgroundFontBuiltins, ReplaceSpriteFillsDeletedSlotsAndRefusesIndicesPastTheTable) {
    const int32_t sprite = SpriteOfFrames(2);
    ASSERT_EQ(Real("font_add", {std::string("Mono"), 10.0, 0.0, 0.0, 32.0, 127.0}), 0.0);
    ASSERT_EQ(Real("font_add", {std::string("Mono"), 10.0, 0.0, 0.0, 32.0, 127.0}), 1.0);

    // An existing font: replaced in place, keeping its name.
    EXPECT_EQ(Real("font_replace_sprite", {0.0, double(sprite), 48.0, 0.0, 1.0}), 1.0);
    EXPECT_EQ(LastError(), "");
    // Two frames from code 48 on give 48 and 49, with the space in front.
    EXPECT_EQ(Characters(0), (std::vector<int32_t>{32, 48, 49}));
    EXPECT_EQ(Call("font_get_name", {0.0}).text, "__newfont0");
    // A font made from a sprite has no font name, so the old "Mono" must be gone.
    EXPECT_EQ(Call("font_get_fontname", {0.0}).text, "");

    // A deleted font: reported, and the slot is filled again.
    ASSERT_EQ(Real("font_delete", {1.0}), 1.0);
    // The result is 1 even though the missing font is reported: the report does not stop the
    // replacement as long as the index lies inside the table.
    EXPECT_EQ(Real("font_replace_sprite_ext", {1.0, double(sprite), std::string("xy"), 0.0, 0.0}), 1.0);
    EXPECT_TRUE(Reported("Trying to replace non-existing font."));
    EXPECT_EQ(Real("font_exists", {1.0}), 1.0);
    EXPECT_EQ(Characters(1), (std::vector<int32_t>{32, 'x', 'y'}));
    EXPECT_EQ(Call("font_get_name", {1.0}).text, "__newfont1");

    // Past the end of the table: reported, nothing made.
    Error_ResetState();
    // Index 9 is beyond the table of two fonts. The same report is given, but the result is 0.
    EXPECT_EQ(Real("font_replace_sprite", {9.0, double(sprite), 48.0, 0.0, 0.0}), 0.0);
    EXPECT_TRUE(Reported("Trying to replace non-existing font."));
    EXPECT_EQ(Font_Count(), 2);

    // No sprite: result 0 and the font unchanged.
    for (const char* name : {"font_replace_sprite", "font_replace_sprite_ext"}) {
        Error_ResetState();
        EXPECT_EQ(Real(name, {0.0, 42.0, 48.0, 0.0, 0.0}), 0.0) << name;
        EXPECT_TRUE(Reported("Trying to replace font from non-existing sprite.")) << name;
        // The glyphs from the earlier replacement are still there, so a missing sprite is noticed
        // before the old font is given up.
        EXPECT_EQ(Characters(0), (std::vector<int32_t>{32, 48, 49}));
    }
}

TEST_F(BackgroundFontBuiltins, FontDeleteEmptiesTheSlot) {
    EXPECT_EQ(Real("font_delete", {0.0}), 0.0);
    EXPECT_TRUE(Reported("Trying to delete non-existing font."));
    ASSERT_EQ(Real("font_add", {std::string("Mono"), 10.0, 0.0, 0.0, 32.0, 127.0}), 0.0);
    Error_ResetState();
    EXPECT_EQ(Real("font_delete", {0.0}), 1.0);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Real("font_exists", {0.0}), 0.0);
    // The new font gets index 1; the emptied slot 0 is not handed out again by font_add.
    EXPECT_EQ(Real("font_add", {std::string("Mono"), 10.0, 0.0, 0.0, 32.0, 127.0}), 1.0);
}

}  // namespace test_resource_backgrounds_fonts
