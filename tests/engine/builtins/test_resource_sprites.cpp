// The sprite and texture-group built-ins: registration per format, readers and
// their no-sprite values, creation from files and grabbed areas, the refusals
// of the changing built-ins, bounding boxes and the marking of instances,
// saving frames and strips, prefetch and flush of frames and skeleton atlases,
// and the texture-group lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureGroups.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/object/RoomInstances.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/sprite/FakeImageDownloads.h"
#include "tests/engine/sprite/SpriteTestSupport.h"

namespace test_resource_sprites {

using spritetest::Rgba;

using builtincall::Arg;
using builtincall::RoutineOf;

// A result that frees itself.
struct Result {
    // The zeroed value is marked undefined here, so a built-in that writes no result leaves an
    // object for which IsUndefined holds.
    Result() { value.kind = kKindUndefined; }
    ~Result() { value.Free(); }
    // The destructor frees the value, so a copy would free the same string or array a second time.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool IsUndefined() const { return value.Kind() == kKindUndefined; }
    // A result that is not a real reads as -12345, a number no test here expects. A built-in that
    // answers with the wrong kind therefore fails the comparison instead of passing on leftover
    // bytes.
    double Number() const { return value.Kind() == kKindReal ? value.real : -12345.0; }
    // The marker for a value without text differs from the "<undefined>" that the name readers
    // themselves give, so the two cannot be confused in a check.
    std::string Text() const { return value.GetStringText() ? value.GetStringText() : "<not a string>"; }
    ScriptValue value{};
};

// Runs a registered built-in on the given values (taken over and freed).
void CallValues(Result& result, const char* name, std::vector<ScriptValue>& values) {
    // The routine is looked up on each call, so it comes from whichever table was registered last.
    BuiltinRoutine routine = RoutineOf(name);
    // A fatal assertion in a helper leaves just the helper. The test goes on with its result
    // unchanged, and the values are not freed on that path.
    ASSERT_NE(routine, nullptr) << name;
    // Unlike Call, this does not free an earlier result first, so callers pass a fresh Result each
    // time.
    routine(result.value, nullptr, nullptr, static_cast<int>(values.size()), values.data());
    // The elements are freed but the vector keeps its size, which is why a test can put a new
    // array into args[0] for its next call.
    for (ScriptValue& v : values) v.Free();
}

// Runs a registered built-in on plain numbers and texts. Arrays cannot be written as such a list,
// so tests that need one go through CallValues.
void Call(Result& result, const char* name, std::initializer_list<Arg> args) {
    // Many tests pass one Result to several calls; freeing the old value here keeps a string or
    // array from an earlier call from leaking.
    result.value.Free();
    result.value = builtincall::Call(name, std::vector<Arg>(args));
}

// A one-row array value of the numbers.
ScriptValue ArrayOf(std::initializer_list<double> numbers) {
    ScriptValue v{};
    v.kind = kKindArray;
    v.arr = ScriptArray_Create(&v);
    int32_t j = 0;
    // GrowTo gives the element at row 0, column j, making room for it. With an empty list it is
    // not called at all, which is how the tests get an array without elements.
    for (double n : numbers) ScriptArray_GrowTo(v.arr, 0, j++)->SetReal(n);
    return v;
}

// An atlas of skeleton sprites for the skeleton paths: sprite -> page slots.
struct Atlas {
    // Gives the number of atlas pages of a sprite, or -1 if the sprite has no entry. That keeps
    // "no skeleton" apart from a skeleton with zero pages.
    static int32_t Count(int32_t sprite) {
        for (const auto& e : entries)
            if (e.first == sprite) return static_cast<int32_t>(e.second.size());
        return -1;
    }
    // Gives the texture slot of one page. The page is not range-checked, so it must lie below
    // Count for that sprite; a page may itself be listed as -1 to play an invalid texture.
    static int32_t Slot(int32_t sprite, int32_t page) {
        for (const auto& e : entries)
            if (e.first == sprite) return e.second[static_cast<size_t>(page)];
        return -1;
    }
    // Count and Slot are handed over as static functions with no object, so the list they read has
    // to be static too. TearDown clears it so that one test's skeletons do not reach the next.
    static inline std::vector<std::pair<int32_t, std::vector<int32_t>>> entries;
};

// A data-file sprite of one w x h frame (box (0, w - 1, h - 1, 0),
// transparent, preloaded, origin (0, 0)) whose page entry has the given
// fields; its entries point into the image, which lives with it.
struct DataFileSprite {
    spritetest::Image img;
    SpriteChunkSource source;
    int32_t index = -1;
    DataFileSprite(std::initializer_list<int16_t> entry, int32_t w, int32_t h) {
        // The page entry goes into the image first because the record further on needs its offset.
        const uint32_t at = img.Entry(entry);
        // Word gives back the offset of the word it appends, so this zero marks the start of the
        // record and the words appended next are its fields in order.
        const uint32_t record = img.Word(0);
        // For a 20 x 16 frame the four box words are 0, 19, 15, 0: left, right, bottom, top, with
        // right and bottom as the last pixel inside and not one past it.
        for (int32_t v : {w, h, 0, w - 1, h - 1, 0, 1, 0, 1, 0, 0, 0, 0, 1}) img.Word(uint32_t(v));
        img.Word(at);
        img.Word(0);
        // The pointer is taken after the last Word call, since appending can move the bytes and
        // would leave it pointing at released memory.
        source.image = img.bytes.data();
        source.size = img.bytes.size();
        index = Sprite_New();
        // A refused load shows as index -1, with the reason left in source.error for the tests to
        // print. The sprite made for it stays in the table until Sprite_FreeAll.
        if (!Sprite_Get(index)->LoadFromChunk(source, record)) index = -1;
    }
};

class ResourceSprites : public texturetest::DeviceTest {
protected:
    // Puts each test on an empty sprite table, an own room, an own save folder and a fresh set of
    // built-ins. What it replaces is remembered so that TearDown can put it back.
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so it has to be
        // asked for here before going on without a device.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder_.Made());
        prefix_ = folder_.Path() + "/";
        // The runner gets a raw pointer into prefix_, so the string has to be a member and must
        // not change while this runner is set.
        runner_.savePrefix = prefix_.c_str();
        previousRunner_ = VariableServices_SetRunner(&runner_);
        savedExitCode_ = g_ExitCode;
        savedRoom_ = CurrentRoom;
        // The built-ins that mark instances look through the current room, so the instances
        // AddInstance puts into room_ are the ones they find.
        CurrentRoom = &room_;
        Function_FreeTable();
        // Tests use indices such as 42, 77 and 99 as sprites that do not exist, which holds only
        // if the table starts out empty.
        Sprite_FreeAll();
        // The 800 form with version 2 is what a test gets unless it registers another one itself.
        Register({800, true});
    }
    void TearDown() override {
        // The lists do not delete their instances. Each one is unlinked before it is deleted, so
        // the list does not hold a freed pointer, and reading first anew each turn ends the loop
        // once the list is empty.
        for (InstanceList* list : {&room_.activeInstances, &room_.inactiveInstances})
            while (CInstance* i = list->first) {
                list->Remove(i);
                delete i;
            }
        CurrentRoom = savedRoom_;
        Sprite_FreeAll();
        TextureGroup_FreeAll();
        // Skeleton tests pass the address of a SkeletonAtlasSource local to the test body. It is
        // gone by now, so the texture groups must let go of it before anything else uses them.
        TextureGroup_SetAtlasSource(nullptr);
        Atlas::entries.clear();
        Function_FreeTable();
        g_ExitCode = savedExitCode_;
        VariableServices_SetRunner(previousRunner_);
        DeviceTest::TearDown();
    }

    // Replaces the whole built-in table, since registering on top of the old rows would append to
    // them. Sprites comes before textures, the order the registration test expects. The sprite
    // table is left alone, so a test can make a sprite under one format and call the other
    // format's built-ins on it.
    static void Register(const ResourceRegistration& reg) {
        Function_FreeTable();
        Resource_RegisterSprites(reg);
        Resource_RegisterTextures(reg);
    }

    // A sprite of `frames` w x h frames from a PNG in the bundle; frame f is
    // filled with Colour(f).
    int32_t AddSprite(int32_t frames, int32_t w, int32_t h, bool removeBackground = false) {
        // The strip is stored row by row, frames * w pixels wide, and the pixel at x belongs to
        // frame x / w. For 3 frames of 4 x 5 that is 12 x 5 = 60 pixels, and x = 7 falls in frame
        // 1.
        std::vector<uint32_t> px(static_cast<size_t>(frames * w * h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < frames * w; ++x) px[static_cast<size_t>(y * frames * w + x)] = Colour(x / w);
        // The bundle's size numbers the files, so the first sprite of a test comes from image0.png
        // and the second from image1.png. Files a test adds to the bundle itself move the number
        // on too.
        const std::string name = "image" + std::to_string(files_.bundle.size()) + ".png";
        files_.bundle[name] = pngtest::EncodePng(px, frames * w, h);
        // After the frame count come precise, remove background, smooth, preload and the origin.
        // Only the background flag can be chosen; the sprite is otherwise imprecise, unsmoothed,
        // preloaded and has its origin at (0, 0).
        return Sprite_Add(name.c_str(), frames, false, removeBackground, false, true, 0, 0);
    }
    // Red carries the frame number, so one pixel of a saved file tells which frame it came from:
    // 10 for frame 0, 11 for frame 1.
    static uint32_t Colour(int32_t f) { return Rgba(uint32_t(10 + f), 20, 30, 255); }

    // An empty sprite of another kind.
    static int32_t AddOfKind(int32_t kind) {
        // Only the kind is set. The sprite has no frames, masks or skeleton data, which is enough
        // for the refusals, since those look at the kind.
        const int32_t index = Sprite_New();
        Sprite_Get(index)->kind = kind;
        return index;
    }

    // Puts an instance using the sprite into the room's active or inactive list. The room's lists
    // keep it until TearDown deletes it, so tests must not delete the returned pointer.
    CInstance* AddInstance(int32_t sprite, bool deactivated) {
        // The id counts both lists together, so an active and a deactivated instance do not get
        // the same one.
        auto* i = new CInstance(0.0f, 0.0f, 100500 + room_.activeInstances.count + room_.inactiveInstances.count, 0,
                                false);
        i->sprite_index = sprite;
        // The mark is cleared so that finding it set later can only be the work of the built-in
        // under test.
        i->instanceFlags &= ~kInstanceBBoxDirty;
        (deactivated ? room_.inactiveInstances : room_.activeInstances).Append(i);
        return i;
    }

    // Output-console reports holding the text.
    int32_t Reports(const std::string& text) const {
        // Counts lines and not occurrences: a line holding the text twice adds one. These are the
        // lines of the output console; messages of the debug console are checked through debug
        // instead.
        int32_t n = 0;
        for (const std::string& line : output.lines) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    // An unknown slot and a slot without a texture both count as not on the GPU, so a false alone
    // does not prove that a texture was flushed. Tests prefetch first to make it mean that.
    static bool OnGPU(int32_t slot) {
        const TextureSlot* s = Texture_GetSlot(slot);
        return s && s->texture && (s->texture->flags & kTexFlag_OnGPU) != 0;
    }
    // Texture_Prefetch takes a handle while sprites and atlases name slots, so the slot is turned
    // into its handle here.
    static void Prefetch(int32_t slot) { Texture_Prefetch(Texture_GetHandle(slot)); }

    std::string SavePath(const char* name) const { return prefix_ + name; }

    // Holds files in two places, the bundle and the save area. AddSprite writes to the bundle, and
    // a test that wants a file found in the save area puts it there directly.
    spritetest::FakeFiles files_;
    Room room_;

private:
    filetest::TempFolder folder_{"resource_sprites"};
    std::string prefix_;
    VariableRunnerServices runner_;
    VariableRunnerServices* previousRunner_ = nullptr;
    Room* savedRoom_ = nullptr;
    int32_t savedExitCode_ = 0;
};

// ---------------------------------------------------------------------------
// Registration

struct Row {
    const char* name;
    int argCount;
};

// Copies the table in registration order. The names are the table's own pointers, so the rows have
// to be used before the next registration frees the table.
std::vector<Row> Registered() {
    std::vector<Row> rows;
    for (int i = 0; i < g_BuiltinTable.count; ++i)
        rows.push_back({g_BuiltinTable.entries[i].name, g_BuiltinTable.entries[i].argCount});
    return rows;
}

// The rows both formats share at the start. Their order counts, because the test compares the
// table position by position.
const std::vector<Row> kHead = {
    {"sprite_name", 1}, {"sprite_exists", 1}, {"sprite_get_name", 1}, {"sprite_get_number", 1},
    {"sprite_get_width", 1}, {"sprite_get_height", 1}, {"sprite_get_transparent", 1}, {"sprite_get_smooth", 1},
    {"sprite_get_preload", 1}, {"sprite_get_xoffset", 1}, {"sprite_get_yoffset", 1}, {"sprite_get_bbox_mode", 1},
    {"sprite_get_bbox_left", 1}, {"sprite_get_bbox_right", 1}, {"sprite_get_bbox_top", 1},
    {"sprite_get_bbox_bottom", 1}, {"sprite_get_precise", 1}, {"sprite_collision_mask", 9},
    {"sprite_set_cache_size", 2}, {"sprite_set_cache_size_ext", 3}, {"font_set_cache_size", 2},
    {"sprite_get_tpe", 2}, {"sprite_set_offset", 3}, {"sprite_set_bbox_mode", 2}, {"sprite_set_bbox", 5},
    {"sprite_set_precise", 2}, {"sprite_set_alpha_from_sprite", 2},
};
// The shared rows that follow the format's own ones, so a row added to either form list shifts
// these.
const std::vector<Row> kTail = {
    {"sprite_delete", 1}, {"sprite_duplicate", 1}, {"sprite_assign", 2}, {"sprite_merge", 2}, {"sprite_save", 3},
    {"sprite_prefetch", 1}, {"sprite_prefetch_multi", 1}, {"sprite_flush", 1}, {"sprite_flush_multi", 1},
};
// In this form sprite_add and the create calls take two arguments fewer than in the old one, with
// no precise or preload among them, while the two add_from calls take two flags more.
const std::vector<Row> kForm800 = {
    {"sprite_add", 6}, {"sprite_create_from_screen", 8}, {"sprite_add_from_screen", 7},
    {"sprite_create_from_surface", 9}, {"sprite_add_from_surface", 8}, {"sprite_replace", 7},
    {"sprite_add_sprite", 1}, {"sprite_replace_sprite", 2}, {"sprite_save_strip", 2},
};
// The old form has the two alpha calls, and lacks sprite_add_sprite, sprite_replace_sprite and
// sprite_save_strip.
const std::vector<Row> kForm700 = {
    {"sprite_add", 8}, {"sprite_create_from_screen", 10}, {"sprite_add_from_screen", 5},
    {"sprite_create_from_surface", 11}, {"sprite_add_from_surface", 6}, {"sprite_replace", 9},
    {"sprite_add_alpha", 6}, {"sprite_replace_alpha", 7},
};
// These rows depend on the version flag and not on the format number: format 700 gets them too
// when version2 is set.
const std::vector<Row> kVersion2 = {
    {"sprite_set_speed", 3}, {"sprite_get_speed_type", 1}, {"sprite_get_speed", 1},
    {"texture_is_ready", 1}, {"texture_prefetch", 1}, {"texture_flush", 1},
    {"texturegroup_get_textures", 1}, {"texturegroup_get_sprites", 1}, {"texturegroup_get_fonts", 1},
    {"texturegroup_get_tilesets", 1}, {"texture_debug_messages", 1},
};

TEST_F(ResourceSprites, EachFormatRegistersItsNamesInOrderWithItsCounts) {
    struct Case {
        ResourceRegistration reg;
        const std::vector<Row>* form;
    };
    // Both flags are crossed, so a row tied to the wrong one of them shows up as a difference in
    // one of the four tables.
    for (const Case& c : {Case{{800, true}, &kForm800}, Case{{800, false}, &kForm800}, Case{{700, true}, &kForm700},
                          Case{{700, false}, &kForm700}}) {
        SCOPED_TRACE(std::to_string(c.reg.formatVersion) + (c.reg.version2 ? " version 2" : " version 1"));
        Register(c.reg);
        std::vector<Row> expected = kHead;
        expected.insert(expected.end(), c.form->begin(), c.form->end());
        expected.insert(expected.end(), kTail.begin(), kTail.end());
        if (c.reg.version2) expected.insert(expected.end(), kVersion2.begin(), kVersion2.end());
        const std::vector<Row> got = Registered();
        // The sizes must agree before the loop, which reads expected at the indices of got.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // The two names are different pointers with the same text, hence the comparison by
            // characters.
            EXPECT_STREQ(got[i].name, expected[i].name) << i;
            EXPECT_EQ(got[i].argCount, expected[i].argCount) << expected[i].name;
        }
    }
    Register({800, true});
    // The two names are one routine, not two that happen to agree, so a change to one reader
    // reaches the other.
    EXPECT_EQ(RoutineOf("sprite_name"), RoutineOf("sprite_get_name"));
}

// ---------------------------------------------------------------------------
// Readers

TEST_F(ResourceSprites, ReadersOfAnIndexThatNamesNoSpriteGiveTheirValues) {
    // A deleted sprite leaves an index inside the table with nothing in it, a different case from
    // an index that was never given out.
    const int32_t deleted = AddSprite(1, 2, 2);
    ASSERT_TRUE(Sprite_Delete(deleted));
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"sprite_exists", 0},          {"sprite_get_number", -1},     {"sprite_get_width", -1},
        {"sprite_get_height", -1},     {"sprite_get_xoffset", -1},    {"sprite_get_yoffset", -1},
        {"sprite_get_bbox_mode", -1},  {"sprite_get_bbox_left", -1},  {"sprite_get_bbox_top", -1},
        {"sprite_get_bbox_right", -1}, {"sprite_get_bbox_bottom", -1}, {"sprite_get_precise", -1},
        {"sprite_get_transparent", -1}, {"sprite_get_smooth", -1},    {"sprite_get_preload", -1},
        {"sprite_get_speed", -1},      {"sprite_get_speed_type", -1},
    };
    // The three indices lie below the table, on an emptied slot and beyond the end.
    for (double index : {-1.0, double(deleted), 99.0}) {
        for (const Case& c : cases) {
            Result r;
            Call(r, c.name, {index});
            EXPECT_EQ(r.Number(), c.value) << c.name << " " << index;
        }
        for (const char* name : {"sprite_get_name", "sprite_name"}) {
            Result r;
            Call(r, name, {index});
            EXPECT_EQ(r.Text(), "<undefined>");
        }
    }
    // The other readers stay silent about a missing sprite. Only sprite_get_speed and
    // sprite_get_speed_type write the line, once each, which makes two per index.
    EXPECT_EQ(debug.CountOf("Sprite id 99 not found\n"), 2);  // the two playback readers
    EXPECT_EQ(debug.CountOf("Sprite id -1 not found\n"), 2);
}

TEST_F(ResourceSprites, ReadersGiveTheSpritesFields) {
    const int32_t s = AddSprite(3, 4, 5);
    ASSERT_GE(s, 0);
    CSprite* sprite = Sprite_Get(s);
    // The fields are written directly and not through the setters, so a failure here points at the
    // readers. The negative origin checks that the sign survives.
    sprite->xOrigin = 2;
    sprite->yOrigin = -3;
    sprite->playbackSpeed = 7.5f;
    sprite->playbackSpeedType = 1;
    // The box's right and bottom edges are the last pixels inside the frame: 4 - 1 = 3 and 5 - 1 =
    // 4 for this 4 x 5 sprite.
    const struct {
        const char* name;
        double value;
    } cases[] = {
        {"sprite_exists", 1},         {"sprite_get_number", 3},      {"sprite_get_width", 4},
        {"sprite_get_height", 5},     {"sprite_get_xoffset", 2},     {"sprite_get_yoffset", -3},
        {"sprite_get_bbox_mode", 0},  {"sprite_get_bbox_right", 3},  {"sprite_get_bbox_bottom", 4},
        {"sprite_get_precise", 0},    {"sprite_get_transparent", 0}, {"sprite_get_smooth", 0},
        {"sprite_get_speed", 7.5},    {"sprite_get_speed_type", 1},  {"sprite_get_tpe", 0},
    };
    for (const auto& c : cases) {
        Result r;
        // sprite_get_tpe takes two arguments and the rest take one; the extra zero lets one call
        // serve them all.
        Call(r, c.name, {double(s), 0.0});
        EXPECT_EQ(r.Number(), c.value) << c.name;
    }
    Result name;
    Call(name, "sprite_get_name", {double(s)});
    EXPECT_EQ(name.Text(), "__newsprite" + std::to_string(s));
}

TEST_F(ResourceSprites, SetSpeedStoresBothOrNamesTheMissingSprite) {
    const int32_t s = AddSprite(1, 2, 2);
    Result r;
    // 12.25 has an exact float form, so the check below can compare for equality after the double
    // was narrowed.
    Call(r, "sprite_set_speed", {double(s), 12.25, 0.0});
    EXPECT_TRUE(r.IsUndefined());
    EXPECT_EQ(Sprite_Get(s)->playbackSpeed, 12.25f);
    EXPECT_EQ(Sprite_Get(s)->playbackSpeedType, 0);
    Call(r, "sprite_set_speed", {42.0, 1.0, 1.0});
    EXPECT_TRUE(debug.Has("Sprite id 42 not found\n"));
}

TEST_F(ResourceSprites, StubsGiveTheirResults) {
    // sprite_get_tpe answers 0 even for 123, which names no sprite: it does not look at its index.
    // The two file stubs give -1 and are the ones that write a line.
    const struct {
        const char* name;
        std::initializer_list<Arg> args;
        double value;
        bool unsupportedLine;
    } cases[] = {
        {"sprite_set_cache_size", {0.0, 5.0}, 0, false},
        {"sprite_set_cache_size_ext", {0.0, 5.0, 1.0}, 0, false},
        {"font_set_cache_size", {0.0, 5.0}, 0, false},
        {"sprite_get_tpe", {123.0, 0.0}, 0, false},
        {"sprite_add_sprite", {"file.png"}, -1, true},
        {"sprite_replace_sprite", {0.0, "file.png"}, -1, true},
    };
    for (const auto& c : cases) {
        // Clearing the lines makes the counts below belong to this case alone.
        debug.lines.clear();
        Result r;
        Call(r, c.name, c.args);
        EXPECT_EQ(r.Number(), c.value) << c.name;
        // A whole console line, as the background stubs write it.
        EXPECT_EQ(debug.CountOf("unsupported function\n"), c.unsupportedLine ? 1 : 0) << c.name;
        EXPECT_EQ(debug.lines.size(), c.unsupportedLine ? 1u : 0u) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Creation and replacement

TEST_F(ResourceSprites, AddLoadsAPngStripAndAMissingFileGivesBackItsSlot) {
    const int32_t first = AddSprite(1, 2, 2);
    std::vector<uint32_t> px(6 * 2, Rgba(1, 2, 3, 255));
    files_.save["strip.png"] = pngtest::EncodePng(px, 6, 2);
    Result r;
    // The six arguments are file, frames, remove background, smooth and the two origins. The 6
    // pixel wide image cut into 3 frames gives frames 2 pixels wide.
    Call(r, "sprite_add", {"strip.png", 3.0, 0.0, 0.0, 1.0, 1.0});
    ASSERT_EQ(r.Number(), first + 1);
    const CSprite* s = Sprite_Get(first + 1);
    EXPECT_EQ(s->frameCount, 3);
    EXPECT_EQ(s->width, 2);
    EXPECT_EQ(s->xOrigin, 1);
    EXPECT_FALSE(s->precise);  // the short form passes precise false
    EXPECT_STREQ(Sprite_GetName(first + 1), ("__newsprite" + std::to_string(first + 1)).c_str());
    EXPECT_EQ(Sprite_FindIndex(Sprite_GetName(first + 1)), first + 1);

    // Adding takes a slot before the file is read, so a failed load has to give it back. The
    // unchanged count and the name that is no longer found show that nothing is left of it.
    const int32_t count = Sprite_Count();
    for (const char* missing : {"absent.png", "shape.zns"}) {
        Result m;
        Call(m, "sprite_add", {missing, 1.0, 0.0, 0.0, 0.0, 0.0});
        EXPECT_EQ(m.Number(), -1) << missing;
        EXPECT_EQ(Sprite_Count(), count);
        EXPECT_EQ(Sprite_FindIndex(("__newsprite" + std::to_string(count)).c_str()), -1);
    }
}

TEST_F(ResourceSprites, TheOldFormReadsPreciseAndPreloadAndAddAlphaKeepsTheImagesAlpha) {
    Register({700, false});
    // One pixel is partly transparent, so an alpha of 40 in the finished bitmap can only have come
    // from the image.
    std::vector<uint32_t> px = {Rgba(9, 9, 9, 40), Rgba(9, 9, 9, 255)};
    files_.bundle["two.png"] = pngtest::EncodePng(px, 2, 1);
    Result r;
    // The third argument is precise, which this form has and the short one lacks.
    Call(r, "sprite_add", {"two.png", 1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0});
    ASSERT_GE(r.Number(), 0);
    EXPECT_TRUE(Sprite_Get(int32_t(r.Number()))->precise);

    Result alpha;
    Call(alpha, "sprite_add_alpha", {"two.png", 1.0, 0.0, 1.0, 0.0, 0.0});
    ASSERT_GE(alpha.Number(), 0);
    const CSprite* s = Sprite_Get(int32_t(alpha.Number()));
    ASSERT_EQ(s->bitmapCount, 1);
    // Alpha sits in the top byte of a pixel word, so shifting right by 24 leaves it alone.
    EXPECT_EQ(s->bitmaps[0]->GetPixels()[0] >> 24, 40u);
    EXPECT_TRUE(s->transparent);
    EXPECT_FALSE(s->smooth);
}

TEST_F(ResourceSprites, DeletedIndicesAreNotGivenOutAgain) {
    const int32_t a = AddSprite(1, 2, 2);
    Result r;
    Call(r, "sprite_delete", {double(a)});
    EXPECT_EQ(r.Number(), 1);
    Result again;
    // Deleting twice is no crash and no second success: the first call gives 1 and the next one
    // -1.
    Call(again, "sprite_delete", {double(a)});
    EXPECT_EQ(again.Number(), -1);
    Result exists;
    Call(exists, "sprite_exists", {double(a)});
    EXPECT_EQ(exists.Number(), 0);
    // New sprites go to the end of the table even when an earlier slot is empty, so an old index
    // kept by a script does not come to mean another sprite.
    EXPECT_EQ(AddSprite(1, 2, 2), a + 1);
}

TEST_F(ResourceSprites, ReplaceLoadsIntoTheSpriteAndMarksItsInstances) {
    const int32_t s = AddSprite(1, 2, 2);
    CInstance* user = AddInstance(s, false);
    std::vector<uint32_t> px(8 * 3, Rgba(5, 5, 5, 255));
    files_.bundle["wide.png"] = pngtest::EncodePng(px, 8, 3);
    // The cases run in order on one sprite and build on each other. The 700 form leaves 4 frames
    // and precise off, and the two failing cases after it must still find exactly that.
    const struct {
        const char* what;
        ResourceRegistration reg;
        std::initializer_list<Arg> args;
        double value;
        int32_t frames;
        bool precise;
    } cases[] = {
        {"800 form", {800, true}, {double(s), "wide.png", 2.0, 0.0, 0.0, 1.0, 1.0}, 1, 2, true},
        {"700 form", {700, false}, {double(s), "wide.png", 4.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 1, 4, false},
        {"missing file", {800, true}, {double(s), "gone.png", 1.0, 0.0, 0.0, 0.0, 0.0}, 0, 4, false},
        {"no sprite", {800, true}, {77.0, "wide.png", 1.0, 0.0, 0.0, 0.0, 0.0}, -1, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Register(c.reg);
        user->instanceFlags &= ~kInstanceBBoxDirty;
        Result r;
        Call(r, "sprite_replace", c.args);
        // 1 means loaded, 0 that the file could not be loaded and -1 that there is no such sprite.
        EXPECT_EQ(r.Number(), c.value);
        EXPECT_EQ(Sprite_Get(s)->frameCount, c.frames);
        EXPECT_EQ(Sprite_Get(s)->precise, c.precise);
        // The instance is marked even when the file is missing (value 0); only the call that names
        // no sprite leaves it unmarked.
        EXPECT_EQ((user->instanceFlags & kInstanceBBoxDirty) != 0, c.value >= 0);
        // The name and index belong to the slot and must survive replacing the contents, or
        // lookups by name would lose the sprite.
        EXPECT_EQ(Sprite_FindIndex(Sprite_GetName(s)), s);
        EXPECT_EQ(Sprite_Get(s)->index, s);
    }
}

TEST_F(ResourceSprites, LoadingIntoAnEmptySlotMakesASpriteOnlyWhenTheLoadWorks) {
    const int32_t s = AddSprite(1, 2, 2);
    const int32_t after = AddSprite(1, 2, 2);
    ASSERT_TRUE(Sprite_Delete(s));
    // A failed file load must not leave an empty sprite behind in the slot. A download into an
    // empty slot behaves differently and makes the sprite at once.
    EXPECT_EQ(Sprite_LoadFromFileOrURL(s, "gone.png", 1, false, false, false, true, 0, 0), 0);
    EXPECT_FALSE(Sprite_IsValid(s));
    // image1.png is the file AddSprite wrote for the second sprite of this test.
    EXPECT_EQ(Sprite_LoadFromFileOrURL(s, "image1.png", 1, false, false, false, true, 0, 0), 1);
    ASSERT_TRUE(Sprite_IsValid(s));
    EXPECT_EQ(Sprite_FindIndex(("__newsprite" + std::to_string(s)).c_str()), s);
    EXPECT_EQ(Sprite_Get(s)->width, 2);
    // The index equal to the count is the first one outside the table. Loading there gives 0 and
    // does not grow the table.
    EXPECT_EQ(Sprite_LoadFromFileOrURL(after + 1, "image1.png", 1, false, false, false, true, 0, 0), 0);
    EXPECT_EQ(Sprite_Count(), after + 1);
}

TEST_F(ResourceSprites, ReplaceAlphaAlwaysGivesMinusOne) {
    Register({700, false});
    const int32_t s = AddSprite(1, 2, 2);
    std::vector<uint32_t> px(3 * 1, Rgba(5, 5, 5, 60));
    files_.bundle["a.png"] = pngtest::EncodePng(px, 3, 1);
    Result r;
    Call(r, "sprite_replace_alpha", {double(s), "a.png", 1.0, 0.0, 0.0, 0.0, 0.0});
    // The -1 does not mean failure here: the width of 3 and the alpha of 60 below show that the
    // image was loaded.
    EXPECT_EQ(r.Number(), -1);
    EXPECT_EQ(Sprite_Get(s)->width, 3);
    EXPECT_EQ(Sprite_Get(s)->bitmaps[0]->GetPixels()[0] >> 24, 60u);
}

TEST_F(ResourceSprites, AddressesAnswerAtOnceAndTheirDownloadsFillTheSlots) {
    // Collects the downloads that are started and answers them when the test calls Finish, so the
    // state between call and answer can be looked at.
    spritetest::FakeImageDownloads downloads;
    const int32_t old = AddSprite(1, 2, 2);
    CInstance* user = AddInstance(old, false);
    Register({700, false});
    const std::string strip = "http://images.test/strip.png", dot = "https://images.test/dot.jpg";
    // file, frames, precise, remove background, smooth, preload, x origin, y origin
    Result added;
    Call(added, "sprite_add", {strip.c_str(), 2.0, 1.0, 0.0, 1.0, 1.0, 3.0, 4.0});
    // The index comes back before any image data exists. The sprite is already in the table under
    // its name, but has no frames until the download ends.
    ASSERT_EQ(added.Number(), old + 1);
    const auto index = static_cast<int32_t>(added.Number());
    EXPECT_EQ(Sprite_Get(index)->frameCount, 0);
    EXPECT_EQ(Sprite_FindIndex(("__newsprite" + std::to_string(index)).c_str()), index);
    Result replaced;
    Call(replaced, "sprite_replace", {double(old), dot.c_str(), 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    // Unlike a file replace that works, this gives 0, and the old frame stays in use until the
    // answer arrives.
    EXPECT_EQ(replaced.Number(), 0);
    EXPECT_EQ(Sprite_Get(old)->width, 2);
    // The alpha forms take files only.
    Result alpha, replacedAlpha;
    Call(alpha, "sprite_add_alpha", {"http://images.test/a.png", 1.0, 0.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(alpha.Number(), -1);
    Call(replacedAlpha, "sprite_replace_alpha", {double(old), "http://images.test/a.png", 1.0, 0.0, 0.0, 0.0, 0.0});
    // Four calls were given addresses but two downloads exist: the alpha forms treated theirs as
    // file names and started none.
    ASSERT_EQ(downloads.started.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(downloads.started[i].kind, kImageDownloadSprite);
        // The first request finds one mark set and the second finds two, so each sprite was marked
        // before its own request went out.
        EXPECT_EQ(downloads.started[i].marksBefore, int32_t(i + 1)) << "marked pending before the GET";
    }
    EXPECT_EQ(downloads.started[0].url, strip);

    // The strip arrives: two frames with the call's flags, the image's own alpha kept.
    const std::vector<uint8_t> png = pngtest::EncodePng(std::vector<uint32_t>(8 * 3, Rgba(4, 5, 6, 90)), 8, 3);
    // The number is the position in started, here the added strip. The answer holds the four
    // values checked below: file name, id, HTTP status and status.
    const spritetest::FakeImageDownloads::Answer a = downloads.Finish(0, 200, &png);
    EXPECT_EQ(a.event, kImageLoadedEvent);
    EXPECT_EQ(a.keys, 4);
    EXPECT_EQ(a.filename, strip);
    EXPECT_EQ(a.id, index);
    EXPECT_EQ(a.httpStatus, 200);
    EXPECT_EQ(a.status, 0);
    const CSprite* s = Sprite_Get(index);
    EXPECT_EQ(s->frameCount, 2);
    // The 8 x 3 image holds two frames, so each is 8 / 2 = 4 wide and 3 high.
    EXPECT_EQ(s->width, 4);
    EXPECT_EQ(s->height, 3);
    EXPECT_TRUE(s->precise);
    EXPECT_TRUE(s->smooth);
    // Remove background was off, so the sprite is not transparent, yet the pixels below keep their
    // alpha of 90.
    EXPECT_FALSE(s->transparent);
    EXPECT_EQ(s->xOrigin, 3);
    EXPECT_EQ(s->yOrigin, 4);
    EXPECT_EQ(s->bitmaps[0]->GetPixels()[0] >> 24, 90u);
    EXPECT_EQ(s->index, index);
    EXPECT_STREQ(s->name, Sprite_GetName(index));

    // The JPEG arrives in the replaced sprite, and its instance gets a new box.
    user->instanceFlags &= ~kInstanceBBoxDirty;
    const std::vector<uint8_t> jpeg = spritetest::EncodeGreyJpeg(std::vector<uint8_t>(5 * 2, 200), 5, 2);
    EXPECT_EQ(downloads.Finish(1, 200, &jpeg).id, old);
    EXPECT_EQ(Sprite_Get(old)->width, 5);
    EXPECT_NE(user->instanceFlags & kInstanceBBoxDirty, 0u);
    EXPECT_EQ(Reports("Failed to decode"), 0);
}

TEST_F(ResourceSprites, DownloadsThatFailOrFindNoSpriteLeaveTheSlots) {
    spritetest::FakeImageDownloads downloads;
    const int32_t gone = AddSprite(1, 2, 2);
    ASSERT_TRUE(Sprite_Delete(gone));
    // A replace into an empty slot gets an empty sprite to fill.
    EXPECT_EQ(Sprite_LoadFromFileOrURL(gone, "http://images.test/x.png", 1, false, false, false, true, 0, 0), 0);
    ASSERT_TRUE(Sprite_IsValid(gone));
    EXPECT_EQ(Sprite_FindIndex(("__newsprite" + std::to_string(gone)).c_str()), gone);
    // The table ends at gone, so gone + 5 is outside it. The answer is the same 0 as for a started
    // download, and only the count of downloads tells them apart.
    EXPECT_EQ(Sprite_LoadFromFileOrURL(gone + 5, "http://images.test/x.png", 1, false, false, false, true, 0, 0), 0);
    EXPECT_EQ(downloads.started.size(), 1u) << "none for an index outside the table";
    const char* urls[] = {"http://images.test/missing.png", "http://images.test/refused.png",
                          "http://images.test/page.png", "http://images.test/deleted.png"};
    for (const char* url : urls) {
        Result r;
        Call(r, "sprite_add", {url, 1.0, 0.0, 0.0, 0.0, 0.0});
        // The four adds take the indices gone + 1 to gone + 4, in the order of the list.
        EXPECT_GT(r.Number(), gone) << url;
    }
    const std::vector<uint8_t> png = pngtest::EncodePng(std::vector<uint32_t>(4, Rgba(1, 1, 1, 255)), 2, 2);
    const std::vector<uint8_t> text = {'<', 'p', '>', 'n', 'o', '<', '/', 'p', '>'};
    // The last sprite is deleted while its download is still under way, so that its image arrives
    // for an empty slot.
    ASSERT_TRUE(Sprite_Delete(gone + 4));
    // The cases are an HTTP error with a good image as body, no body at all, a body that is no
    // image, and a good image for the deleted sprite. Status is -1 only without a body, and a
    // decode line is written only for the text.
    const struct {
        int32_t httpStatus;
        const std::vector<uint8_t>* body;
        double status;
        int32_t failedLines;
    } cases[] = {{404, &png, 0, 0}, {200, nullptr, -1, 0}, {200, &text, 0, 1}, {200, &png, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(urls[i]);
        output.lines.clear();
        // Download 0 belongs to the replace at the start, so the adds begin at 1.
        const spritetest::FakeImageDownloads::Answer a = downloads.Finish(i + 1, cases[i].httpStatus, cases[i].body);
        EXPECT_EQ(a.event, kImageLoadedEvent);
        EXPECT_EQ(a.id, gone + 1 + int32_t(i));
        EXPECT_EQ(a.httpStatus, cases[i].httpStatus);
        EXPECT_EQ(a.status, cases[i].status);
        EXPECT_EQ(Reports(std::string("Failed to decode data in Sprite_Add ") + urls[i] + "\n"), cases[i].failedLines);
    }
    // The 404 came with a valid image, and its sprite is still empty: the body of an error answer
    // is not used.
    for (int32_t i = gone + 1; i <= gone + 3; ++i) EXPECT_EQ(Sprite_Get(i)->frameCount, 0) << i;
    EXPECT_FALSE(Sprite_IsValid(gone + 4)) << "a deleted sprite is not made again";
}

TEST_F(ResourceSprites, CreateFromScreenWithNothingGrabbedGivesTheNewEmptySprite) {
    for (const ResourceRegistration reg : {ResourceRegistration{800, true}, ResourceRegistration{700, false}}) {
        Register(reg);
        const int32_t next = Sprite_Count();
        Result r;
        // The two forms differ in length, 8 arguments against 10. The area starts at x = 5000,
        // where nothing can be grabbed.
        if (reg.formatVersion == 800) Call(r, "sprite_create_from_screen", {5000.0, 0.0, 4.0, 4.0, 0.0, 0.0, 0.0, 0.0});
        else Call(r, "sprite_create_from_screen", {5000.0, 0.0, 4.0, 4.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        EXPECT_EQ(r.Number(), next);
        ASSERT_TRUE(Sprite_IsValid(next));
        EXPECT_EQ(Sprite_Get(next)->frameCount, 0);
    }
    // No such surface: the new sprite stays empty too.
    const int32_t next = Sprite_Count();
    Result r;
    // The loop ended on the 700 form, so this call takes that form's 11 arguments.
    Call(r, "sprite_create_from_surface", {31.0, 0.0, 0.0, 4.0, 4.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(r.Number(), next);
    EXPECT_EQ(Sprite_Get(next)->frameCount, 0);
}

TEST_F(ResourceSprites, SurfacesGiveNewSpritesAndNewFrames) {
    // The surface is made by the test and not taken over by the sprites grabbed from it, so the
    // test frees it at the end.
    const int32_t surface = Surface_Create(4, 3, -1);
    ASSERT_GE(surface, 0);
    Result r;
    Call(r, "sprite_create_from_surface", {double(surface), 0.0, 0.0, 4.0, 3.0, 0.0, 0.0, 1.0, 2.0});
    ASSERT_GE(r.Number(), 0);
    const int32_t s = int32_t(r.Number());
    const CSprite* sprite = Sprite_Get(s);
    EXPECT_EQ(sprite->frameCount, 1);
    EXPECT_EQ(sprite->width, 4);
    EXPECT_EQ(sprite->height, 3);
    EXPECT_EQ(sprite->xOrigin, 1);
    // This short form turns precise on and preload off, whereas the short sprite_add leaves
    // precise off.
    EXPECT_TRUE(sprite->precise);
    EXPECT_FALSE(sprite->preload);
    EXPECT_EQ(sprite->index, s);
    EXPECT_EQ(Sprite_FindIndex(Sprite_GetName(s)), s);

    Result add;
    // The 2 x 2 area is smaller than the 4 x 3 sprite. Frames of one sprite share a size, so the
    // grabbed piece is scaled to fit.
    Call(add, "sprite_add_from_surface", {double(s), double(surface), 0.0, 0.0, 2.0, 2.0, 0.0, 0.0});
    EXPECT_EQ(sprite->frameCount, 2);
    EXPECT_EQ(sprite->bitmaps[1]->GetWidth(), 4);  // resized to the sprite
    // The sprite made under the 800 form stays in the table, so its third frame can be added
    // through the old form with its six arguments.
    Register({700, false});
    Call(add, "sprite_add_from_surface", {double(s), double(surface), 0.0, 0.0, 4.0, 3.0});
    EXPECT_EQ(sprite->frameCount, 3);
    Surface_Free(surface, true);
}

// Colours are words with red in the low byte; a grabbed surface must come
// out of the sprite's frame with red where the surface had red.
TEST_F(ResourceSprites, ASurfaceGrabKeepsItsColoursInTheSpritesFrame) {
    const int32_t surface = Surface_Create(2, 2, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTargetFromCode(surface));
    // In this word the low byte 0xFF is red and the high byte 0xFF is alpha, with green and blue
    // zero.
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 1);  // opaque red
    // The target is put back before the grab, so the surface is read after drawing to it has
    // ended.
    ASSERT_TRUE(Surface_ResetTarget());
    Result r;
    Call(r, "sprite_create_from_surface", {double(surface), 0.0, 0.0, 2.0, 2.0, 0.0, 0.0, 0.0, 0.0});
    ASSERT_GE(r.Number(), 0);
    const CSprite* sprite = Sprite_Get(int32_t(r.Number()));
    ASSERT_TRUE(sprite && sprite->bitmaps && sprite->bitmaps[0]);
    // On a little-endian machine the low byte of the word comes first in memory, so byte 0 is red.
    // A swap of red and blue would move the 0xFF to byte 2.
    const auto* bytes = reinterpret_cast<const uint8_t*>(sprite->bitmaps[0]->GetPixels());
    EXPECT_EQ(bytes[0], 0xFF) << "red";
    EXPECT_EQ(bytes[1], 0x00) << "green";
    EXPECT_EQ(bytes[2], 0x00) << "blue";
    Surface_Free(surface, true);
}

TEST_F(ResourceSprites, AddingGrabbedFramesRefusesOtherKindsAndUnduplicatedSprites) {
    // Skeleton sprites are refused with the same words as vector ones, so the text does not tell
    // the two kinds apart.
    const int32_t skeleton = AddOfKind(kSpriteKindSkeleton);
    const int32_t vector = AddOfKind(kSpriteKindVector);
    const int32_t empty = Sprite_New();
    Result r;
    Call(r, "sprite_add_from_screen", {double(skeleton), 0.0, 0.0, 2.0, 2.0, 0.0, 0.0});
    EXPECT_EQ(Reports("sprite_add_from_screen: not supported with vector sprites"), 1);
    Call(r, "sprite_add_from_surface", {double(vector), 1.0, 0.0, 0.0, 2.0, 2.0, 0.0, 0.0});
    EXPECT_EQ(Reports("sprite_add_from_surface: not supported with vector sprites"), 1);
    // A plain sprite that does not own its page entries cannot take frames. Sprites made by
    // sprite_duplicate do own them.
    Call(r, "sprite_add_from_surface", {double(empty), 1.0, 0.0, 0.0, 2.0, 2.0, 0.0, 0.0});
    EXPECT_EQ(Reports("sprite_add_from_surface() requires the destination sprite to have been duplicated"), 1);
    EXPECT_TRUE(r.IsUndefined());

    // The old format's short calls read no flags past their arguments.
    Register({700, false});
    const int32_t s = AddSprite(1, 2, 2);
    Call(r, "sprite_add_from_screen", {double(s), 0.0, 0.0, 2.0, 2.0});
    Call(r, "sprite_add_from_surface", {double(s), 1.0, 0.0, 0.0, 2.0, 2.0});
    EXPECT_EQ(Sprite_Get(s)->frameCount, 1);
}

// ---------------------------------------------------------------------------
// Duplicate, assign, merge

TEST_F(ResourceSprites, DuplicateMakesACopyWithItsOwnTexturesOrRefuses) {
    const int32_t s = AddSprite(2, 3, 2);
    Result r;
    Call(r, "sprite_duplicate", {double(s)});
    ASSERT_EQ(r.Number(), s + 1);
    const CSprite* copy = Sprite_Get(s + 1);
    EXPECT_EQ(copy->frameCount, 2);
    EXPECT_EQ(copy->index, s + 1);
    EXPECT_STREQ(Sprite_GetName(s + 1), ("__newsprite" + std::to_string(s + 1)).c_str());
    ASSERT_EQ(copy->textureCount, 2);
    // Separate textures mean that flushing or deleting one of the two sprites leaves the other's
    // frames alone.
    EXPECT_NE(copy->textures[0], Sprite_Get(s)->textures[0]);
    EXPECT_TRUE(copy->ownsEntries);

    Result missing;
    Call(missing, "sprite_duplicate", {99.0});
    EXPECT_EQ(missing.Number(), -1);
    const struct {
        int32_t kind;
        const char* text;
    } refusals[] = {{kSpriteKindVector, "sprite_duplicate: not supported for vector sprites"},
                    {kSpriteKindSkeleton, "sprite_duplicate: not supported for skeleton based sprites"}};
    for (const auto& c : refusals) {
        const int32_t other = AddOfKind(c.kind);
        const int32_t count = Sprite_Count();
        Result refused;
        Call(refused, "sprite_duplicate", {double(other)});
        // A refused kind leaves the result undefined, while a missing sprite above gave -1.
        EXPECT_TRUE(refused.IsUndefined());
        EXPECT_EQ(Reports(c.text), 1);
        // The kind is checked before a slot is taken, so a refusal leaves the count as it was.
        EXPECT_EQ(Sprite_Count(), count);
    }
}

TEST_F(ResourceSprites, DuplicateOfADataFileSpriteReadsItsPagesBack) {
    // A 2 x 2 page whose pixels the copy must carry.
    const std::vector<uint32_t> page = {Rgba(1, 0, 0, 255), Rgba(2, 0, 0, 255), Rgba(3, 0, 0, 255),
                                        Rgba(4, 0, 0, 255)};
    const int32_t slot = Texture_CreateFromPixels(2, 2, page.data(), page.size() * 4);
    ASSERT_GE(slot, 0);
    // The fields are the position and size on the page, the offset and size within the frame, the
    // full frame size and the texture slot. Here the page holds the whole frame at its own size.
    DataFileSprite sprite({0, 0, 2, 2, 0, 0, 2, 2, 2, 2, int16_t(slot)}, 2, 2);
    ASSERT_GE(sprite.index, 0) << sprite.source.error;
    Result r;
    Call(r, "sprite_duplicate", {double(sprite.index)});
    ASSERT_GE(r.Number(), 0);
    const CSprite* copy = Sprite_Get(int32_t(r.Number()));
    EXPECT_TRUE(copy->ownsEntries);
    ASSERT_EQ(copy->bitmapCount, 1);
    // Pixel 3 is the bottom right one of the 2 x 2 page. A copy that lost its row order or its
    // contents would not have red 4 there.
    EXPECT_EQ(copy->bitmaps[0]->GetPixels()[3], Rgba(4, 0, 0, 255));
    EXPECT_NE(copy->GetTexture(0), slot);
    // The sprites go first because the data-file sprite's entry still names this slot; the texture
    // was made by the test, so the test frees it.
    Sprite_FreeAll();
    Texture_Free(slot);
}

// A data-file sprite whose frame a page holds at half its size (each page
// pixel stands for 2 x 2 of the frame) reads back into a bitmap of the page's
// size; its copy still stands for the frame's own size: its entry's offsets
// and sizes take the page's scale, so the copy draws as big as the sprite
// does, a trimmed frame as well as a whole one.
TEST_F(ResourceSprites, TheDuplicateOfASpriteOnAScaledPageKeepsItsSize) {
    // In the trimmed case 6 x 4 page pixels stand for 12 x 8 of the frame, so the scale is 12 / 6
    // = 2. The 20 x 16 frame then reads back as 20 / 2 by 16 / 2, a 10 x 8 bitmap that includes
    // the trimmed border.
    const struct {
        const char* name;
        int16_t sourceWidth, sourceHeight, xOffset, yOffset, targetWidth, targetHeight;
        int32_t bitmapWidth, bitmapHeight;
    } cases[] = {
        {"whole frame at scale 1", 20, 16, 0, 0, 20, 16, 20, 16},
        {"whole frame at scale 2", 10, 8, 0, 0, 20, 16, 10, 8},
        {"trimmed frame at scale 2", 6, 4, 4, 2, 12, 8, 10, 8},
    };
    // Drawing can be skipped for sprites outside the view, so the view is made large enough to
    // hold the copy at (50, 60). It is emptied again at the end, as it outlives the test.
    Graphics_SetViewBoundsRect({0, 0, 200, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> page(size_t(c.sourceWidth) * size_t(c.sourceHeight), Rgba(9, 8, 7, 255));
        const int32_t slot = Texture_CreateFromPixels(c.sourceWidth, c.sourceHeight, page.data(), page.size() * 4);
        ASSERT_GE(slot, 0);
        DataFileSprite sprite({0, 0, c.sourceWidth, c.sourceHeight, c.xOffset, c.yOffset, c.targetWidth,
                               c.targetHeight, 20, 16, int16_t(slot)},
                              20, 16);
        ASSERT_GE(sprite.index, 0) << sprite.source.error;
        Result r;
        Call(r, "sprite_duplicate", {double(sprite.index)});
        ASSERT_GE(r.Number(), 0);
        CSprite* copy = Sprite_Get(int32_t(r.Number()));
        ASSERT_EQ(copy->bitmapCount, 1);
        EXPECT_EQ(copy->bitmaps[0]->GetWidth(), c.bitmapWidth);
        EXPECT_EQ(copy->bitmaps[0]->GetHeight(), c.bitmapHeight);
        Result w, h;
        Call(w, "sprite_get_width", {r.Number()});
        Call(h, "sprite_get_height", {r.Number()});
        EXPECT_EQ(w.Number(), 20);
        EXPECT_EQ(h.Number(), 16);
        const TexturePageEntry* e = copy->GetFrameEntry(0);
        ASSERT_NE(e, nullptr);
        // The copy's entry covers its whole bitmap with no offset, even for the trimmed frame,
        // because the border is now part of the bitmap. The target size of 20 x 16 is what makes
        // the smaller bitmap draw at full size.
        EXPECT_EQ(std::vector<int32_t>({e->x, e->y, e->width, e->height, e->xOffset, e->yOffset, e->targetWidth,
                                        e->targetHeight, e->fullWidth, e->fullHeight}),
                  std::vector<int32_t>({0, 0, c.bitmapWidth, c.bitmapHeight, 0, 0, 20, 16, 20, 16}));

        // Drawn at (50, 60): the copy covers the sprite's 20 x 16 from there.
        graphicstest::TakeDrawnVertices(*dev);
        copy->DrawExt(0, 50, 60, 1, 1, 0, 0xFFFFFF, 1);
        const std::vector<BatchVertex> v = graphicstest::TakeDrawnVertices(*dev);
        // A frame is drawn as two triangles of three vertices each.
        ASSERT_EQ(v.size(), 6u);
        float left = v[0].x, right = v[0].x, top = v[0].y, bottom = v[0].y;
        // The corners' order is not relied on: the smallest and largest coordinates give the box.
        // From (50, 60) a 20 x 16 frame must reach 50 + 20 = 70 and 60 + 16 = 76.
        for (const BatchVertex& p : v) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        EXPECT_EQ(std::vector<float>({left, top, right, bottom}), std::vector<float>({50, 60, 70, 76}));
        Sprite_FreeAll();
        Texture_Free(slot);
    }
    Graphics_SetViewBoundsRect({0, 0, 0, 0});
}

TEST_F(ResourceSprites, AssignAndMergeRefuseInTheirOrder) {
    const int32_t bitmap = AddSprite(1, 2, 2);
    const int32_t vector = AddOfKind(kSpriteKindVector);
    const int32_t skeleton = AddOfKind(kSpriteKindSkeleton);
    // The cases fix the order of the checks: missing sprites first, then vector sprites, then
    // skeletons, and the destination before the source. For a skeleton destination with a vector
    // source the vector text must win, although the destination is refused too.
    const struct {
        double destination, source;
        const char* assignText;
        const char* mergeText;
    } cases[] = {
        {99, 98, "Cannot assign to or from non-existing sprite", "Cannot merge to or from non-existing sprite"},
        {double(bitmap), 98, "Cannot assign to or from non-existing sprite", "Cannot merge to or from non-existing sprite"},
        {double(vector), double(skeleton),
         "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite",
         "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"},
        {double(skeleton), double(vector),
         "sprite_assign: not supported for vector sprites - source sprite is a vector sprite",
         "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"},
        {double(skeleton), double(bitmap),
         "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {double(bitmap), double(skeleton),
         "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite",
         "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
    };
    for (const auto& c : cases) {
        output.lines.clear();
        Result a;
        Call(a, "sprite_assign", {c.destination, c.source});
        Result m;
        Call(m, "sprite_merge", {c.destination, c.source});
        EXPECT_EQ(Reports(c.assignText), 1) << c.assignText;
        EXPECT_EQ(Reports(c.mergeText), 1) << c.mergeText;
        // One line from each of the two calls: the first reason found ends the call, so a pair
        // with two faults is not reported twice.
        EXPECT_EQ(output.lines.size(), 2u);
        EXPECT_EQ(Sprite_Get(bitmap)->frameCount, 1);
    }
}

TEST_F(ResourceSprites, AssignCopiesAndMergeAppends) {
    const int32_t a = AddSprite(1, 2, 2);
    const int32_t b = AddSprite(3, 4, 2);
    Result r;
    // The frames add up to 1 + 3 = 4, and the destination keeps its own width of 2 although the
    // source is 4 wide.
    Call(r, "sprite_merge", {double(a), double(b)});
    EXPECT_EQ(Sprite_Get(a)->frameCount, 4);
    EXPECT_EQ(Sprite_Get(a)->width, 2);
    Call(r, "sprite_assign", {double(a), double(b)});
    EXPECT_TRUE(r.IsUndefined());
    // Assigning replaces everything from the merge, so the count falls from 4 to the source's 3
    // and the size becomes the source's.
    EXPECT_EQ(Sprite_Get(a)->frameCount, 3);
    EXPECT_EQ(Sprite_Get(a)->width, 4);
    // Index and name are not copied along; otherwise two slots would claim the same name.
    EXPECT_EQ(Sprite_Get(a)->index, a);
    EXPECT_EQ(Sprite_FindIndex(Sprite_GetName(a)), a);
    EXPECT_TRUE(output.lines.empty());
}

// ---------------------------------------------------------------------------
// Bounding boxes, origin, precise and masks

TEST_F(ResourceSprites, BBoxChangesFollowTheModeAndMarkEveryInstanceUsingTheSprite) {
    const int32_t s = AddSprite(1, 4, 4);
    const int32_t other = AddSprite(1, 4, 4);
    CInstance* active = AddInstance(s, false);
    CInstance* deactivated = AddInstance(s, true);
    CInstance* masked = AddInstance(other, false);
    // Its sprite is the other one, but it collides with the shape of s. A search by sprite_index
    // alone would miss it.
    masked->mask_index = s;
    CInstance* unrelated = AddInstance(other, false);
    // Reads the mark and clears it in one go, so every step starts with unmarked instances.
    auto marked = [&](CInstance* i) {
        const bool m = (i->instanceFlags & kInstanceBBoxDirty) != 0;
        i->instanceFlags &= ~kInstanceBBoxDirty;
        return m;
    };
    auto box = [&] {
        const InstanceBBox b = Sprite_Get(s)->bbox;
        return std::vector<int32_t>{b.left, b.top, b.right, b.bottom};
    };
    // The box worked out from the image, kept from before the first step because the later steps
    // move away from it.
    const std::vector<int32_t> automatic = box();
    // The steps build on each other. In mode 0 the box cannot be set by hand, and in mode 2 it is
    // stored as given, even outside the 4 x 4 image. Modes 3 and -1 are not taken and leave mode
    // and box alone, and mode 1 gives the full image, 0 to 4 - 1 = 3.
    const struct {
        const char* what;
        const char* name;
        std::initializer_list<Arg> args;
        int32_t mode;
        std::vector<int32_t> bbox;
    } steps[] = {
        {"box in automatic mode", "sprite_set_bbox", {double(s), 1.0, 1.0, 2.0, 2.0}, 0, automatic},
        {"mode 3 is kept out", "sprite_set_bbox_mode", {double(s), 3.0}, 0, automatic},
        {"the current mode", "sprite_set_bbox_mode", {double(s), 0.0}, 0, automatic},
        {"manual", "sprite_set_bbox_mode", {double(s), 2.0}, 2, automatic},
        {"box in manual mode, unclamped", "sprite_set_bbox", {double(s), -5.0, 1.0, 40.0, 2.0}, 2, {-5, 1, 40, 2}},
        {"a mode outside keeps the box", "sprite_set_bbox_mode", {double(s), -1.0}, 2, {-5, 1, 40, 2}},
        {"full image", "sprite_set_bbox_mode", {double(s), 1.0}, 1, {0, 0, 3, 3}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Result r;
        Call(r, step.name, step.args);
        EXPECT_TRUE(r.IsUndefined());
        EXPECT_EQ(Sprite_Get(s)->bboxMode, step.mode);
        EXPECT_EQ(box(), step.bbox);
        // The instances are marked after steps that changed nothing as well, so the mark does not
        // prove that the box moved.
        EXPECT_TRUE(marked(active));
        EXPECT_TRUE(marked(deactivated));
        EXPECT_TRUE(marked(masked));
        EXPECT_FALSE(marked(unrelated));
    }
}

TEST_F(ResourceSprites, SetOffsetStoresTheOriginAndMeasuresCullingFromIt) {
    const int32_t s = AddSprite(1, 4, 3);
    CInstance* user = AddInstance(s, false);
    Result r;
    // The origin may lie far outside the 4 x 3 image and is not clamped to it.
    Call(r, "sprite_set_offset", {double(s), 40.0, -30.0});
    const CSprite* sprite = Sprite_Get(s);
    EXPECT_EQ(sprite->xOrigin, 40);
    EXPECT_EQ(sprite->yOrigin, -30);
    EXPECT_EQ(sprite->cullRadius, CSprite::CullRadius(4, 3, 40, -30));
    // The image's corner at (0, 0) lies 40 across and 30 down from the origin, a distance of 50. A
    // smaller radius would let the sprite be culled while part of it is still in view.
    EXPECT_GE(sprite->cullRadius, 50);
    EXPECT_NE(user->instanceFlags & kInstanceBBoxDirty, 0u);
}

TEST_F(ResourceSprites, SetPreciseRefusesMasklessVectorSprites) {
    const int32_t s = AddSprite(1, 2, 2, true);
    Result r;
    Call(r, "sprite_set_precise", {double(s), 1.0});
    EXPECT_TRUE(Sprite_Get(s)->precise);
    // Turning precise on also builds the masks, since precise collision has nothing to test
    // against without them.
    EXPECT_TRUE(Sprite_Get(s)->masksBuilt);
    for (int32_t kind : {kSpriteKindVector, kSpriteKindSkeleton}) {
        const int32_t other = AddOfKind(kind);
        // Set by hand, so that the false checked after the refusal does not hang on what a new
        // sprite starts with.
        Sprite_Get(other)->precise = false;
        output.lines.clear();
        Call(r, "sprite_set_precise", {double(other), 1.0});
        EXPECT_EQ(Reports("sprite_set_precise: can't set precise collision on vector sprite with no collision masks "
                          "generated"),
                  1);
        EXPECT_FALSE(Sprite_Get(other)->precise);
        Call(r, "sprite_set_precise", {double(other), 0.0});  // clearing is allowed
        // Still the one line from the refusal, so the call that clears the flag wrote nothing.
        EXPECT_EQ(output.lines.size(), 1u);
    }
}

TEST_F(ResourceSprites, CollisionMaskSetsPreciseAndBuildsTheMasks) {
    const int32_t s = AddSprite(2, 3, 3);
    Result r;
    // The box from (0, 0) to (1, 1) includes its end pixels, so columns and rows 0 and 1 of the 3
    // x 3 frame are set and the last ones stay clear: 110|110|000.
    Call(r, "sprite_collision_mask", {double(s), 1.0, 2.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0});
    const CSprite* sprite = Sprite_Get(s);
    EXPECT_TRUE(sprite->precise);
    EXPECT_EQ(sprite->maskCount, 2);
    EXPECT_EQ(spritetest::MaskRows(*Sprite_Get(s), 0), "110|110|000");

    const int32_t vector = AddOfKind(kSpriteKindVector);
    // With a frame of its own, the sprite differs from a plain one by its kind alone, and the
    // refusal cannot come from having no frames.
    Sprite_Get(vector)->frameCount = 1;
    Call(r, "sprite_collision_mask", {double(vector), 1.0, 2.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0});
    EXPECT_EQ(Reports("sprite_collision_mask: not supported for vector sprites"), 1);
    const int32_t empty = Sprite_New();
    Call(r, "sprite_collision_mask", {double(empty), 1.0, 2.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0});
    EXPECT_FALSE(Sprite_Get(empty)->masksBuilt);
}

TEST_F(ResourceSprites, AlphaFromSpriteRefusesOtherKinds) {
    const int32_t s = AddSprite(1, 2, 2);
    const int32_t vector = AddOfKind(kSpriteKindVector);
    Result r;
    // A source that does not exist is passed over without a report, which is why the three calls
    // end with two lines in all.
    Call(r, "sprite_set_alpha_from_sprite", {double(s), 99.0});
    Call(r, "sprite_set_alpha_from_sprite", {double(vector), double(s)});
    EXPECT_EQ(Reports("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
                      "sprite"),
              1);
    Call(r, "sprite_set_alpha_from_sprite", {double(s), double(vector)});
    EXPECT_EQ(Reports("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                      "transparency from is a vector sprite"),
              1);
    EXPECT_EQ(output.lines.size(), 2u);
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(ResourceSprites, SaveWritesTheFrameAndSaysWhenThereIsNoBitmap) {
    const int32_t s = AddSprite(2, 2, 2);
    Result r;
    Call(r, "sprite_save", {double(s), 1.0, "frame.png"});
    pngtest::Decoded png;
    ASSERT_TRUE(pngtest::ReadPng(SavePath("frame.png"), &png));
    EXPECT_EQ(png.width, 2u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_EQ(png.rgba[0], 11);  // red of Colour(1)
    EXPECT_EQ(png.rgba[3], 255);

    // Frame 2 is one past the last of the two frames and -1 lies before the first. Neither wraps
    // round to a valid frame.
    for (double frame : {2.0, -1.0}) {
        debug.lines.clear();
        Call(r, "sprite_save", {double(s), frame, "none.png"});
        EXPECT_TRUE(debug.Has("sprite_save() failed - no bitmap data available\n"));
    }
    // Nothing is created for a failed save, not even an empty file.
    EXPECT_FALSE(filetest::Exists(SavePath("none.png")));
    const int32_t vector = AddOfKind(kSpriteKindVector);
    Call(r, "sprite_save", {double(vector), 0.0, "v.png"});
    EXPECT_EQ(Reports("sprite_save: not supported for vector sprites"), 1);
}

TEST_F(ResourceSprites, SaveCopiesOnlyWhatASmallerBitmapHolds) {
    const int32_t s = AddSprite(1, 2, 2);
    // A frame bitmap smaller than the sprite (as restored bitmaps can be).
    Sprite_Get(s)->width = 5;
    Sprite_Get(s)->height = 3;
    Result r;
    Call(r, "sprite_save", {double(s), 0.0, "small.png"});
    pngtest::Decoded png;
    ASSERT_TRUE(pngtest::ReadPng(SavePath("small.png"), &png));
    ASSERT_EQ(png.width, 5u);
    ASSERT_EQ(png.height, 3u);
    EXPECT_EQ(png.rgba[0], 10);
    // Four bytes a pixel: index 4 * 2 + 3 = 11 is the alpha of pixel (2, 0), and 4 * 5 * 2 + 3 =
    // 43 that of pixel (0, 2). What the bitmap does not cover is left transparent.
    EXPECT_EQ(png.rgba[4 * 2 + 3], 0);      // beyond the bitmap's width
    EXPECT_EQ(png.rgba[4 * 5 * 2 + 3], 0);  // beyond its height
}

TEST_F(ResourceSprites, SaveStripPutsTheFramesSideBySideOnBlack) {
    const int32_t s = AddSprite(3, 2, 2);
    Sprite_Get(s)->height = 3;  // the bitmaps hold two rows: the third stays black
    Result r;
    Call(r, "sprite_save_strip", {double(s), "strip.png"});
    pngtest::Decoded png;
    ASSERT_TRUE(pngtest::ReadPng(SavePath("strip.png"), &png));
    ASSERT_EQ(png.width, 6u);
    ASSERT_EQ(png.height, 3u);
    for (uint32_t x = 0; x < 6; ++x) {
        // Each frame is 2 wide, so the reds across the strip run 10, 10, 11, 11, 12, 12.
        EXPECT_EQ(png.rgba[4 * x], 10 + x / 2) << x;
        // Row 2 begins after two rows of 6 pixels, so its pixel x starts at byte 4 * (12 + x).
        const size_t last = 4 * (2 * 6 + x);
        EXPECT_EQ(png.rgba[last], 0);
        // The uncovered row is opaque black here, whereas sprite_save leaves such pixels
        // transparent.
        EXPECT_EQ(png.rgba[last + 3], 255);
    }

    // A frame without a bitmap writes nothing.
    const int32_t data = Sprite_New();
    // The count promises a frame for which no bitmap was ever made.
    Sprite_Get(data)->frameCount = 1;
    Call(r, "sprite_save_strip", {double(data), "none.png"});
    EXPECT_TRUE(debug.Has("sprite_save_strip() failed - Missing bitmap data\n"));
    EXPECT_FALSE(filetest::Exists(SavePath("none.png")));
    Call(r, "sprite_save_strip", {double(AddOfKind(kSpriteKindSkeleton)), "k.png"});
    EXPECT_EQ(Reports("sprite_save_strip: not supported for vector sprites"), 1);
}

// ---------------------------------------------------------------------------
// Prefetch and flush

TEST_F(ResourceSprites, FlushReleasesFramesAndGivesItsResultPerKind) {
    const int32_t s = AddSprite(2, 2, 2);
    const CSprite* sprite = Sprite_Get(s);
    // Frames just loaded are not on the GPU yet, although AddSprite asks for preload. Without this
    // check the prefetch below could pass without having done anything.
    for (int32_t f = 0; f < 2; ++f) ASSERT_FALSE(OnGPU(sprite->GetTexture(f)));
    Result p;
    Call(p, "sprite_prefetch", {double(s)});
    EXPECT_EQ(p.Number(), 0);
    for (int32_t f = 0; f < 2; ++f) EXPECT_TRUE(OnGPU(sprite->GetTexture(f)));
    Result r;
    Call(r, "sprite_flush", {double(s)});
    EXPECT_EQ(r.Number(), 0);
    for (int32_t f = 0; f < 2; ++f) EXPECT_FALSE(OnGPU(sprite->GetTexture(f)));

    Result missing;
    Call(missing, "sprite_flush", {55.0});
    // A missing sprite gives 0, the same number as success, so only the debug line tells them
    // apart. Vector and skeleton sprites give -1.
    EXPECT_EQ(missing.Number(), 0);
    EXPECT_TRUE(debug.Has("sprite_flush: Sprite id 55 not found\n"));

    const int32_t vector = AddOfKind(kSpriteKindVector);
    Result v;
    Call(v, "sprite_prefetch", {double(vector)});
    EXPECT_EQ(v.Number(), -1);
    EXPECT_TRUE(debug.Has("sprite_prefetch: not supported for vector sprites (sprite id " + std::to_string(vector) +
                          ")\n"));

    // A skeleton sprite: without a skeleton, then with an atlas page that is released.
    const int32_t skeleton = AddOfKind(kSpriteKindSkeleton);
    Result k;
    // No atlas source is set at this point, so the sprite has no skeleton to ask for pages.
    Call(k, "sprite_flush", {double(skeleton)});
    EXPECT_EQ(k.Number(), -1);
    EXPECT_TRUE(debug.Has("sprite_flush: spine sprite does not have skeleton (sprite id " + std::to_string(skeleton) +
                          ")\n"));
    const int32_t page = sprite->GetTexture(0);
    Prefetch(page);
    // The skeleton gets one real page, borrowed from the bitmap sprite, and one invalid one. The
    // first must be released although the second is then reported.
    Atlas::entries = {{skeleton, {page, -1}}};
    // The atlas functions are reached through a pointer to this local, so it has to live until the
    // last call that uses it.
    const SkeletonAtlasSource atlas{Atlas::Count, Atlas::Slot};
    TextureGroup_SetAtlasSource(&atlas);
    Result k2;
    Call(k2, "sprite_flush", {double(skeleton)});
    EXPECT_EQ(k2.Number(), -1);
    EXPECT_FALSE(OnGPU(page));
    EXPECT_TRUE(debug.Has("sprite_flush: spine sprite atlas texture not valid (sprite id " + std::to_string(skeleton) +
                          ")\n"));
}

TEST_F(ResourceSprites, FlushMultiStopsAtASkeletonSprite) {
    const int32_t first = AddSprite(1, 2, 2);
    const int32_t skeleton = AddOfKind(kSpriteKindSkeleton);
    const int32_t third = AddSprite(1, 2, 2);
    // This sprite is there only to own a texture that can serve as the skeleton's page.
    const int32_t atlasPage = AddSprite(1, 2, 2);
    const int32_t page = Sprite_Get(atlasPage)->GetTexture(0);
    Atlas::entries = {{skeleton, {page}}};
    const SkeletonAtlasSource atlas{Atlas::Count, Atlas::Slot};
    TextureGroup_SetAtlasSource(&atlas);
    // All three textures are put on the GPU first, so that being flushed and being left alone can
    // be told apart afterwards.
    for (int32_t slot : {Sprite_Get(first)->GetTexture(0), page, Sprite_Get(third)->GetTexture(0)}) Prefetch(slot);
    std::vector<ScriptValue> args(1);
    args[0] = ArrayOf({double(first), double(skeleton), double(third)});
    Result r;
    CallValues(r, "sprite_flush_multi", args);
    // The skeleton's own page was flushed properly, and still its -1 ends the walk and becomes the
    // result.
    EXPECT_EQ(r.Number(), -1);
    EXPECT_FALSE(OnGPU(Sprite_Get(first)->GetTexture(0)));
    EXPECT_FALSE(OnGPU(page));
    EXPECT_TRUE(OnGPU(Sprite_Get(third)->GetTexture(0)));  // never visited
}

TEST_F(ResourceSprites, PrefetchMultiWalksPastBadEntries) {
    const int32_t s = AddSprite(1, 2, 2);
    const int32_t slot = Sprite_Get(s)->GetTexture(0);
    std::vector<ScriptValue> args(1);
    // The valid sprite comes last, so finding its texture on the GPU proves that the missing
    // sprite and the text before it did not end the walk.
    args[0] = ArrayOf({77.0, 0.0, double(s)});
    // Entry 1 was a placeholder number. Entries are counted from 0, and the message below names
    // the same 1.
    args[0].arr->rows[0].values[1].SetString("text");
    Result r;
    CallValues(r, "sprite_prefetch_multi", args);
    EXPECT_EQ(r.Number(), 0);
    EXPECT_TRUE(OnGPU(slot));
    EXPECT_TRUE(debug.Has("sprite_prefetch_multi: Sprite id 77 not found\n"));
    EXPECT_TRUE(debug.Has("sprite_prefetch_multi: array entry 1 has wrong type\n"));

    const int32_t vector = AddOfKind(kSpriteKindVector);
    args.resize(1);
    EXPECT_TRUE(OnGPU(slot));
    // The vector sprite stands first: its refusal ends the walk, so the texture of s must still be
    // on the GPU afterwards. A missing sprite or a wrong entry type does not end it.
    args[0] = ArrayOf({double(vector), double(s)});
    Result v;
    CallValues(v, "sprite_flush_multi", args);
    EXPECT_EQ(v.Number(), -1);
    EXPECT_TRUE(OnGPU(slot));
    EXPECT_TRUE(debug.Has("sprite_flush_multi: not supported for vector sprites (sprite id " + std::to_string(vector) +
                          ")\n"));
}

TEST_F(ResourceSprites, MultiFormsRefuseWhatIsNotAOneRowArray) {
    Result r;
    Call(r, "sprite_prefetch_multi", {3.0});
    EXPECT_EQ(r.Number(), -1);
    EXPECT_TRUE(debug.Has("sprite_prefetch_multi: parameter should be array of sprite indices\n"));
    std::vector<ScriptValue> args(1);
    args[0] = ArrayOf({1.0});
    // Growing row 1 gives the array a second row, which is refused even though its first row is a
    // valid list.
    ScriptArray_GrowTo(args[0].arr, 1, 0);
    Result two;
    CallValues(two, "sprite_flush_multi", args);
    EXPECT_EQ(two.Number(), -1);
    EXPECT_TRUE(debug.Has("sprite_flush_multi: array parameter invalid\n"));
    args.resize(1);
    args[0] = ArrayOf({});
    Result none;
    CallValues(none, "sprite_flush_multi", args);
    EXPECT_EQ(none.Number(), -1);
    // One line from the two-row array and one from the empty one, as the lines are not cleared in
    // between.
    EXPECT_EQ(debug.CountOf("sprite_flush_multi: array parameter invalid\n"), 2);
}

// ---------------------------------------------------------------------------
// Texture groups

class TextureGroupBuiltins : public ResourceSprites {
protected:
    // One group "level" with textures {a, b}, sprites {4, 2}, no fonts and tileset {9}.
    void LoadGroup(int32_t a, int32_t b) {
        spritetest::Image img;
        const uint32_t name = img.Text("level");
        // A list is stored as its count followed by that many ids, and the offset of the count
        // stands for the list. The lists have to be written before the record that names their
        // offsets.
        auto list = [&img](std::initializer_list<uint32_t> ids) {
            const uint32_t at = img.Word(uint32_t(ids.size()));
            for (uint32_t id : ids) img.Word(id);
            return at;
        };
        const uint32_t textures = list({uint32_t(a), uint32_t(b)});
        const uint32_t sprites = list({4, 2});
        // One empty list serves two of the record's five, as the record holds offsets and can name
        // the same place twice.
        const uint32_t none = list({});
        const uint32_t tilesets = list({9});
        // The record starts with the offset of the name and goes on with the five list offsets in
        // a fixed order.
        const uint32_t record = img.Word(name);
        for (uint32_t v : {textures, sprites, none, none, tilesets}) img.Word(v);
        // The chunk comes last and holds the record's offset. That is why the section below starts
        // at chunk and runs to the end of the image.
        const uint32_t chunk = img.Word(1);
        img.Word(1);
        img.Word(record);
        // The bytes are kept in a member because img ends with this function; the section must
        // point at the copy that stays.
        image_ = img.bytes;
        const DataFileSection section{image_.data(), image_.size(), chunk, image_.size() - chunk};
        char error[200] = {};
        ASSERT_TRUE(TextureGroup_Load(section, error, sizeof error)) << error;
    }
    std::vector<uint8_t> image_;
};

std::vector<double> Numbers(const Result& r) {
    std::vector<double> out;
    // Anything but an array gives {-999}, so a test that expects an empty list does not pass on an
    // undefined result.
    if (r.value.Kind() != kKindArray || !r.value.arr) return {-999};
    // An array without rows is the empty list; row 0 must not be read in that case.
    if (r.value.arr->rowCount == 0) return out;
    const ScriptArrayRow& row = r.value.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i) out.push_back(row.values[i].real);
    return out;
}

TEST_F(TextureGroupBuiltins, ListsGiveTheGroupsIdsAndUnknownGroupsGiveEmptyArrays) {
    // The list readers give back the ids as stored. No textures 5 and 6 exist in this test, and
    // none are needed.
    LoadGroup(5, 6);
    const struct {
        const char* name;
        std::vector<double> ids;
    } cases[] = {
        {"texturegroup_get_textures", {5, 6}},
        {"texturegroup_get_sprites", {4, 2}},
        {"texturegroup_get_fonts", {}},
        {"texturegroup_get_tilesets", {9}},
    };
    for (const auto& c : cases) {
        Result r;
        Call(r, c.name, {"level"});
        EXPECT_EQ(Numbers(r), c.ids) << c.name;
        Result unknown;
        Call(unknown, c.name, {"nowhere"});
        EXPECT_EQ(Numbers(unknown), std::vector<double>{}) << c.name;
        Result wrong;
        // Without an argument the answer is the number -1 and a report, not the empty array an
        // unknown name gives.
        Call(wrong, c.name, {});
        EXPECT_EQ(wrong.Number(), -1);
        EXPECT_EQ(Reports(std::string(c.name) + "() - needs the name of the texture group"), 1);
    }
}

TEST_F(TextureGroupBuiltins, PrefetchFlushAndReadinessOfAGroupOrATexture) {
    const int32_t s = AddSprite(2, 2, 2);
    const int32_t a = Sprite_Get(s)->GetTexture(0);
    const int32_t b = Sprite_Get(s)->GetTexture(1);
    // The group is made of the two frames' textures, so loading has to follow AddSprite, which
    // supplies the slots.
    LoadGroup(a, b);
    Result r;
    Call(r, "texture_is_ready", {"level"});
    EXPECT_EQ(r.Number(), 0);
    Call(r, "texture_prefetch", {"level"});
    // The -1 is the normal result of texture_prefetch and texture_flush, also when they worked;
    // the readiness calls show the effect.
    EXPECT_EQ(r.Number(), -1);
    Call(r, "texture_is_ready", {"level"});
    EXPECT_EQ(r.Number(), 1);
    Call(r, "texture_flush", {"level"});
    EXPECT_EQ(r.Number(), -1);
    EXPECT_FALSE(OnGPU(a));
    EXPECT_FALSE(OnGPU(b));
    Call(r, "texture_is_ready", {"level"});
    EXPECT_EQ(r.Number(), 0);
    // A number means a single texture and a text means a group. Prefetching a alone must not make
    // the group ready.
    Call(r, "texture_prefetch", {double(a)});
    EXPECT_EQ(r.Number(), -1);
    Call(r, "texture_is_ready", {double(a)});
    EXPECT_EQ(r.Number(), 1);
    Call(r, "texture_is_ready", {"level"});
    EXPECT_EQ(r.Number(), 0);  // b is still flushed
    Call(r, "texture_prefetch", {"level"});
    EXPECT_TRUE(OnGPU(b));

    for (const char* name : {"texture_prefetch", "texture_flush", "texture_is_ready"}) {
        Result u;
        Call(u, name, {"nowhere"});
        // An unknown group counts as not ready, 0, while the other two give the -1 they give in
        // every case here.
        EXPECT_EQ(u.Number(), std::string(name) == "texture_is_ready" ? 0 : -1);
        EXPECT_TRUE(debug.Has(std::string(name) + "(): Texture group nowhere not found\n")) << name;
    }
}

TEST_F(TextureGroupBuiltins, DebugMessagesSetTheLevel) {
    Result r;
    Call(r, "texture_debug_messages", {2.0});
    EXPECT_EQ(r.Number(), -1);
    EXPECT_EQ(Texture_GetDebugLevel(), 2);
}

}  // namespace test_resource_sprites
