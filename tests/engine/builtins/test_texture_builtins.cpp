// The texture-coordinate and texture built-ins: the eight numbers of a page
// entry (four for fonts) and the whole-texture default, the frame rule of the
// sprite forms, texture values that only the engine hands out, the messages of
// missing resources and refused kinds, the slot queries, the global scale
// check, the sampler switches, and the module's array builders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/builtins/GraphicsArrays.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/FontTable.h"
#include "engine/graphics/PngFile.h"
#include "engine/object/Instance.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"

namespace test_texture_builtins {

using builtincall::Arg;
using devicebuiltinstest::LastError;
using devicebuiltinstest::RowOf;

// Corners (0, 0) to (1, 1), no offset, and ratios of 1 for an untrimmed image.
const std::vector<double> kDefaultUVs = {0, 0, 1, 1, 0, 0, 1, 1};

// The eight numbers a page entry on a page of that size should give.
std::vector<double> Expected(const TexturePageEntry& e, float pageW, float pageH) {
    // The first four are divided as floats and the last two as doubles, because the tests compare
    // for exact equality. Frame 1 at (10, 3), 8 x 6 of 10 x 12 on the 64 x 32 page, gives 0.15625,
    // 0.09375, 0.28125, 0.28125, then the offset 1, 2 and the ratios 0.8 and 0.5.
    return {static_cast<float>(e.x) / pageW,
            static_cast<float>(e.y) / pageH,
            static_cast<float>(e.x + e.targetWidth) / pageW,
            static_cast<float>(e.y + e.targetHeight) / pageH,
            double(e.xOffset),
            double(e.yOffset),
            double(e.width) / double(e.fullWidth),
            double(e.height) / double(e.fullHeight)};
}

// Puts a sprite, a background and a font on one real texture page, plus a sprite and a font that
// have no page entry. The entries are members of the fixture, so tests can compare their addresses
// with what a texture value resolves to. The resource tables point into them and must be emptied
// before the fixture is destroyed.
class TextureBuiltinsTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked before going on.
        if (HasFatalFailure()) return;
        savedScale_ = g_TextureGlobalScale;
        page = Texture_CreateFromPixels(kPageW, kPageH, std::vector<uint32_t>(kPageW * kPageH, ~0u).data(),
                                        kPageW * kPageH * 4);
        ASSERT_GE(page, 0);
        // Three frames side by side, trimmed: 8 x 6 of 10 x 12, offset (1, 2).
        for (int16_t f = 0; f < 3; ++f) frames[f] = {int16_t(f * 10), 3, 8, 6, 1, 2, 8, 6, 10, 12, int16_t(page)};
        sprite = Sprite_New();
        CSprite* s = Sprite_Get(sprite);
        ASSERT_NE(s, nullptr);
        // The sprite holds an array of pointers, one for each frame, while the entries themselves
        // stay in the fixture.
        s->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*) * 3, true));
        for (int32_t f = 0; f < 3; ++f) s->frameEntries[f] = &frames[f];
        s->frameEntryCount = 3;
        s->frameCount = 3;
        bare = Sprite_New();
        // Has a frame but no frame entries, which is the case that yields the default numbers.
        Sprite_Get(bare)->frameCount = 1;

        // Untrimmed, so its offsets are 0 and its ratios 1; the corners are 40/64, 4/32, 60/64 and
        // 20/32.
        pieces = {40, 4, 20, 16, 0, 0, 20, 16, 20, 16, int16_t(page)};
        background = Background_New();
        Background_Get(background)->page = &pieces;
        // Gives the corners 0, 0.5, 0.5 and 0.75, the four numbers the font form returns.
        glyphs = {0, 16, 32, 8, 0, 0, 32, 8, 32, 8, int16_t(page)};
        font = Font_New();
        Font_Get(font)->page = &glyphs;
        pagelessFont = Font_New();
        instance = new CInstance(0.0f, 0.0f, 100001, -1, false);
    }
    void TearDown() override {
        // Also runs when SetUp stopped early: deleting a null instance does nothing, and the saved
        // scale then still has its initial 1.
        delete instance;
        Font_Shutdown();
        Background_FreeAll();
        Sprite_FreeAll();
        g_TextureGlobalScale = savedScale_;
        DeviceBuiltinsTest::TearDown();
    }

    // Copies the numbers out and frees the array, so callers have nothing to release.
    std::vector<double> Array(const char* name, const std::vector<Arg>& args, CInstance* self = nullptr) {
        ScriptValue r = builtincall::Call(name, args, self);
        std::vector<double> row = RowOf(r);
        r.Free();
        return row;
    }
    // A texture value result as the number scripts pass back.
    int64_t TextureOf(const char* name, const std::vector<Arg>& args, CInstance* self = nullptr) {
        ScriptValue r = builtincall::Call(name, args, self);
        EXPECT_EQ(r.Kind(), kKindPtr) << name;
        // The pointer is used purely as a number and is not followed.
        const int64_t value = static_cast<int64_t>(reinterpret_cast<intptr_t>(r.ptr));
        r.Free();
        return value;
    }
    // Calls the built-in with a pointer argument.
    ScriptValue CallWithPointer(const char* name, int64_t value) {
        // Builds the argument by hand so that the built-in receives the pointer kind, as when a
        // script passes back a texture value it was given.
        ScriptValue arg{};
        arg.SetPtr(reinterpret_cast<void*>(static_cast<intptr_t>(value)));
        ScriptValue r{};
        BuiltinRoutine routine = builtincall::RoutineOf(name);
        EXPECT_NE(routine, nullptr) << name;
        // The result is returned as it is, so a caller that gets an array must free it.
        if (routine) routine(r, nullptr, nullptr, 1, &arg);
        return r;
    }

    // Both sizes are powers of two, so the small pixel positions divide without rounding.
    static constexpr int32_t kPageW = 64, kPageH = 32;
    int32_t page = -1;
    TexturePageEntry frames[3] = {};
    TexturePageEntry pieces = {};
    TexturePageEntry glyphs = {};
    int32_t sprite = -1, bare = -1, background = -1, font = -1, pagelessFont = -1;
    CInstance* instance = nullptr;

private:
    int32_t savedScale_ = 1;
};

// A given frame is used modulo the count, and -1 means the image_index of the calling instance, or
// frame 0 without one. Both sprite forms must choose the same entry.
TEST_F(TextureBuiltinsTest, SpriteUVsFollowTheFrameRule) {
    struct Case {
        const char* what;
        double frame;
        bool fromInstance;  // called by the instance, else without one
        float imageIndex;   // the instance's image_index
        int32_t expected;
    };
    // The sprite has 3 frames, so 4 wraps to 1. Instance frames are rounded down before wrapping:
    // 4.2 becomes 4 and then 1, and -1.5 becomes -2 and then 1. Cutting the fraction off instead
    // would give -1 and then frame 2.
    const Case cases[] = {
        {"frame 0", 0, false, 0, 0},
        {"frame 2", 2, false, 0, 2},
        {"beyond the count wraps", 4, false, 0, 1},
        {"a given frame is not the instance's", 1, true, 2, 1},
        {"the instance's frame, rounded down", -1, true, 2.7f, 2},
        {"the instance's frame 3 wraps to 0", -1, true, 3.0f, 0},
        {"the instance's frame past the count wraps", -1, true, 4.2f, 1},
        {"a negative instance frame counts from the end", -1, true, -1.5f, 1},
        {"no instance: frame 0", -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Set in every case, including those called without the instance, where it must have no
        // influence.
        instance->image_index = c.imageIndex;
        CInstance* self = c.fromInstance ? instance : nullptr;
        EXPECT_EQ(Array("sprite_get_uvs", {sprite, c.frame}, self), Expected(frames[c.expected], kPageW, kPageH))
            << c.what;
        // The texture value names the same entry.
        EXPECT_EQ(TextureValue_Entry(TextureOf("sprite_get_texture", {sprite, c.frame}, self)), &frames[c.expected])
            << c.what;
    }
    EXPECT_FALSE(error_occurred);
}

TEST_F(TextureBuiltinsTest, TextureUVsOfAHandedOutValueMatchItsOwnerAndAnythingElseGivesTheDefault) {
    const int64_t value = TextureOf("sprite_get_texture", {sprite, 1});
    ScriptValue r = CallWithPointer("texture_get_uvs", value);
    EXPECT_EQ(RowOf(r), Expected(frames[1], kPageW, kPageH));
    r.Free();
    // A slot id, -1, the value of a surface's texture and numbers the engine never handed out.
    const int32_t surface = Surface_Create(8, 8, -1);
    // A surface's texture is a plain slot id, not a page entry value, so it belongs with the
    // numbers that give the default.
    ASSERT_GE(surface, 0);
    const int64_t surfaceTexture = TextureOf("surface_get_texture", {surface});
    EXPECT_EQ(surfaceTexture, Surface_GetTexture(surface));
    // value + 1 and the value with one bit flipped are near misses: only an exact match with a
    // value that was handed out may find an entry.
    for (int64_t other : {int64_t(page), int64_t(-1), surfaceTexture, value + 1, value ^ (int64_t(1) << 40),
                          int64_t(123456789012345)}) {
        ScriptValue d = CallWithPointer("texture_get_uvs", other);
        EXPECT_EQ(RowOf(d), kDefaultUVs) << other;
        d.Free();
    }
    // Once the owner forgets its entries the value is no texture any more.
    TextureValue_Forget(frames, 3);
    // The same number gave the coordinates of frame 1 above, so handing it out once is not enough:
    // the entry must still be known when the value is used.
    ScriptValue gone = CallWithPointer("texture_get_uvs", value);
    EXPECT_EQ(RowOf(gone), kDefaultUVs);
    gone.Free();
}

TEST_F(TextureBuiltinsTest, BackgroundAndFontCoordinatesAndTextures) {
    EXPECT_EQ(Array("background_get_uvs", {background}), Expected(pieces, kPageW, kPageH));
    EXPECT_EQ(TextureValue_Entry(TextureOf("background_get_texture", {background})), &pieces);
    const std::vector<double> eight = Expected(glyphs, kPageW, kPageH);
    // The font form stops after the four corners, without offset and ratios.
    EXPECT_EQ(Array("font_get_uvs", {font}), std::vector<double>(eight.begin(), eight.begin() + 4));
    EXPECT_EQ(TextureValue_Entry(TextureOf("font_get_texture", {font})), &glyphs);
    // A font without a page: the four default numbers, and no texture.
    EXPECT_EQ(Array("font_get_uvs", {pagelessFont}), std::vector<double>({0, 0, 1, 1}));
    // -1 is still returned as a pointer kind, which TextureOf checks.
    EXPECT_EQ(TextureOf("font_get_texture", {pagelessFont}), -1);
    // A sprite without page entries: the default eight.
    EXPECT_EQ(Array("sprite_get_uvs", {bare, 0}), kDefaultUVs);
    EXPECT_FALSE(error_occurred);
}

// A missing resource leaves the result undefined. For a sprite of a refused kind, sprite_get_uvs
// has one message for both kinds and also leaves it undefined, while sprite_get_texture has a
// message for each kind and returns -1.
TEST_F(TextureBuiltinsTest, MissingResourcesAndRefusedKindsReport) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        int32_t kind;  // given to the sprite first
        const char* message;
        bool minusOne;  // the result is -1, else it stays undefined
    };
    // The kind is put on the existing sprite in every row; it matters only in the rows that ask
    // for sprite 0.
    const Case cases[] = {
        {"sprite_get_uvs", {77, 0}, 0, "Trying to get texture from non-existing sprite.", false},
        {"sprite_get_texture", {-1, 0}, 0, "Trying to get texture from non-existing sprite.", false},
        {"sprite_get_uvs", {0, 0}, kSpriteKindVector, "sprite_get_uvs: not supported for vector sprites", false},
        {"sprite_get_uvs", {0, 0}, kSpriteKindSkeleton, "sprite_get_uvs: not supported for vector sprites", false},
        {"sprite_get_texture", {0, 0}, kSpriteKindVector, "sprite_get_texture: not supported for vector sprites",
         true},
        {"sprite_get_texture", {0, 0}, kSpriteKindSkeleton,
         "sprite_get_texture: not supported for skeleton based sprites", true},
        {"background_get_uvs", {9}, 0, "Trying to get texture from non-existing background.", false},
        {"background_get_texture", {-3}, 0, "Trying to get texture from non-existing background.", false},
        {"font_get_uvs", {9}, 0, "trying to get texture from non-existing font", false},
        {"font_get_texture", {-1}, 0, "trying to get texture from non-existing font", false},
    };
    // The table names the sprite by the literal id 0, so the fixture's sprite must have received
    // that id.
    ASSERT_EQ(sprite, 0);
    for (const Case& c : cases) {
        Sprite_Get(sprite)->kind = c.kind;
        // Resets the error state so that an earlier case does not influence this one.
        Error_ResetState();
        ScriptValue r = builtincall::Call(c.name, c.args);
        EXPECT_EQ(LastError().find(c.message) != std::string::npos, true) << c.name << ": " << LastError();
        if (c.minusOne) {
            EXPECT_EQ(r.Kind(), kKindReal) << c.name;
            EXPECT_EQ(r.real, -1) << c.name;
        } else {
            EXPECT_EQ(r.Kind(), kKindUndefined) << c.name;
        }
        r.Free();
    }
    // Gives the fixture's sprite an ordinary kind again after the refused ones.
    Sprite_Get(sprite)->kind = kSpriteKindBitmap;
    // These errors are reported without reaching the fatal handler, unlike a refused global scale.
    EXPECT_TRUE(devicebuiltinstest::g_fatal.empty());
}

// These forms look the number up among the texture slots and do not resolve page entry values. For
// a number that is no slot, existence is 0 and both sizes are 1.
TEST_F(TextureBuiltinsTest, SlotQueriesTakeTheValueAsASlotId) {
    // The image covers 48 x 20 of its texture.
    const int32_t slot =
        Texture_CreateFromPixels(48, 20, std::vector<uint32_t>(48 * 20, ~0u).data(), 48 * 20 * 4);
    ASSERT_GE(slot, 0);
    const TextureSlot* s = Texture_GetSlot(slot);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(builtincall::Real("texture_exists", {slot}), 1);
    // The size is in texture coordinates, not pixels, so the expected number is worked out from
    // the slot's own fields.
    EXPECT_FLOAT_EQ(builtincall::Real("texture_get_width", {slot}), float(s->width) * s->texelWidth);
    EXPECT_FLOAT_EQ(builtincall::Real("texture_get_height", {slot}), float(s->height) * s->texelHeight);
    const int64_t entryValue = TextureOf("sprite_get_texture", {sprite, 0});
    // Below the range, beyond the last slot, and a real sprite texture value, which is valid for
    // texture_get_uvs but names no slot.
    for (int64_t other : {int64_t(-1), int64_t(TextureSlot_Count() + 5), entryValue}) {
        ScriptValue e = CallWithPointer("texture_exists", other);
        EXPECT_EQ(e.real, 0) << other;
        ScriptValue w = CallWithPointer("texture_get_width", other);
        EXPECT_EQ(w.real, 1) << other;
        ScriptValue h = CallWithPointer("texture_get_height", other);
        EXPECT_EQ(h.real, 1) << other;
    }
    Texture_Free(slot);
    // After the free the same id must answer like one that never existed.
    EXPECT_EQ(builtincall::Real("texture_exists", {slot}), 0);
    EXPECT_EQ(builtincall::Real("texture_get_width", {slot}), 1);
}

TEST_F(TextureBuiltinsTest, GlobalScaleTakesPositivePowersOfTwoOnly) {
    const char* kText = "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)";
    for (int32_t scale : {1, 2, 4, 8, 64}) {
        builtincall::ExpectUndefined("texture_global_scale", {scale});
        EXPECT_EQ(g_TextureGlobalScale, scale);
    }
    // 0 has to be refused separately by any check of the form x & (x - 1), since that gives 0 for
    // it too; 3 and 6 are positive but have two bits set.
    for (int32_t scale : {3, 0, -2, 6, -8}) {
        devicebuiltinstest::g_fatal.clear();
        // A known scale is stored before each refused call so that any overwrite shows. Clearing
        // the messages lets the test demand exactly one for each scale.
        g_TextureGlobalScale = 2;
        builtincall::ExpectUndefined("texture_global_scale", {scale});
        ASSERT_EQ(devicebuiltinstest::g_fatal.size(), 1u) << scale;
        EXPECT_NE(devicebuiltinstest::g_fatal[0].find(kText), std::string::npos) << devicebuiltinstest::g_fatal[0];
        EXPECT_EQ(g_TextureGlobalScale, 2) << "a refused scale is not stored: " << scale;
    }
}

// The plain forms set every stage, the _ext forms just the one named. A stage number outside the
// range is ignored and must leave all stages as they were.
TEST_F(TextureBuiltinsTest, SamplerSwitchesReachTheStages) {
    builtincall::ExpectUndefined("texture_set_interpolation", {1});
    for (int32_t stage = 0; stage < kTextureStages; ++stage) EXPECT_EQ(gpuState.legacy.interpolation[stage], 1) << stage;
    builtincall::ExpectUndefined("texture_set_interpolation_ext", {3, 0});
    EXPECT_EQ(gpuState.legacy.interpolation[3], 0);
    // The switch must reach the sampler state as well as the legacy record: stage 3 was turned
    // off, while stage 2 keeps the setting made for all.
    EXPECT_EQ(GPUState_GetSamplerState(3, kSSMagFilter), 0u);  // point filtering
    EXPECT_EQ(GPUState_GetSamplerState(2, kSSMagFilter), 1u);  // linear filtering
    EXPECT_EQ(gpuState.legacy.interpolation[2], 1);
    builtincall::ExpectUndefined("texture_set_interpolation_ext", {8, 0});  // no such stage
    builtincall::ExpectUndefined("texture_set_interpolation_ext", {-1, 0});
    for (int32_t stage = 0; stage < kTextureStages; ++stage)
        EXPECT_EQ(gpuState.legacy.interpolation[stage], stage == 3 ? 0 : 1) << stage;

    builtincall::ExpectUndefined("texture_set_repeat", {1});
    for (int32_t stage = 0; stage < kTextureStages; ++stage) EXPECT_EQ(gpuState.legacy.repeat[stage], 1) << stage;
    // 7 is accepted as the last stage and 9 is ignored, so the loop below finds only stage 7
    // changed.
    builtincall::ExpectUndefined("texture_set_repeat_ext", {7, 0});
    builtincall::ExpectUndefined("texture_set_repeat_ext", {9, 0});
    for (int32_t stage = 0; stage < kTextureStages; ++stage)
        EXPECT_EQ(gpuState.legacy.repeat[stage], stage == 7 ? 0 : 1) << stage;
    // Setting all stages again also covers stage 7, so an _ext setting does not outlast a later
    // plain call.
    builtincall::ExpectUndefined("texture_set_repeat", {0});
    for (int32_t stage = 0; stage < kTextureStages; ++stage) EXPECT_EQ(gpuState.legacy.repeat[stage], 0) << stage;

    // The platform has nothing to do for these.
    builtincall::ExpectUndefined("texture_preload", {page});
    builtincall::ExpectUndefined("texture_set_priority", {page, 3});
    builtincall::ExpectUndefined("texture_set_blending", {0});
}

// Runs without a fixture, so it has to start the memory manager itself before any array is built.
TEST(GraphicsArraysTest, ArraysHoldTheirNumbersAndTexts) {
    MemoryManager::Init();
    const double numbers[3] = {1.5, -2, 7};
    ScriptValue r{};
    Graphics_ReturnArray(r, 3, numbers);
    EXPECT_EQ(RowOf(r), std::vector<double>({1.5, -2, 7}));
    r.Free();
    // A null text means that the number at that index is used; where there is a text it wins, so
    // "bone" takes the place of -2.
    const char* texts[3] = {nullptr, "bone", nullptr};
    ScriptValue m{};
    Graphics_ReturnMixedArray(m, 3, numbers, texts);
    // These two checks stop the test on failure, since the lines below follow the array pointer
    // and read three elements.
    ASSERT_EQ(m.Kind(), kKindArray);
    ASSERT_EQ(m.arr->rows[0].length, 3);
    EXPECT_EQ(m.arr->rows[0].values[0].real, 1.5);
    ASSERT_EQ(m.arr->rows[0].values[1].Kind(), kKindString);
    EXPECT_STREQ(m.arr->rows[0].values[1].GetStringText(), "bone");
    EXPECT_EQ(m.arr->rows[0].values[2].real, 7);
    m.Free();
}

}  // namespace test_texture_builtins
