// The skeleton built-ins. Without skeleton data each answers as for an
// instance without a skeleton (numbers, empty names, the bounding-box
// arrays), the list built-ins refuse a sprite that is not a skeleton and then
// a missing list, draw_skeleton_instance names a missing instance or one
// without skeleton data, and no routine reads past the arguments it is given.
// With a skeleton sprite loaded from files (and the runner's sprite services
// installed): tracks and image_index, attachments from sprites, bone maps,
// slot maps and lists, bounds after a draw and slots under a point. On a
// recording device: a copy of an instance's skeleton drawn without an
// animation name takes the data's first animation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/graphics/Batch.h"
#include "engine/object/Instance.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CollisionServices.h"
#include "engine/sprite/SpriteTable.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/sprite/SpriteTestSupport.h"
#include "tests/engine/skeleton/SkeletonFixtures.h"

namespace test_skeleton_builtins {

using builtincall::Arg;

// GetStringText can return null when no error is held, and building a std::string from null is
// undefined, so null becomes the empty string that the tests compare against.
std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }

// Fixture for the calls made without skeleton data. It gives each test a freshly filled built-in
// table and a captured debug console, and the data fixture further down builds on it.
class SkeletonBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    // The base runs first and the built-in table is emptied before Function_Graphics_Init
    // registers into it, so entries left by an earlier test cannot be the ones found by name.
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        Function_FreeTable();
        Function_Graphics_Init();
        // Console_SetDebug hands back the console it replaces. It is kept so that TearDown can put
        // it back.
        oldDebug_ = Console_SetDebug(&debug_);
    }
    // The old console goes back first because debug_ is a member of the fixture: a global still
    // pointing at it would dangle once the test object is gone. Sprites and data structures
    // created by a test are dropped here, so tests need not free them one by one.
    void TearDown() override {
        Console_SetDebug(oldDebug_);
        Sprite_FreeAll();
        DataStructures_DestroyAll();
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }

    // Collects what is written to the debug console. Tests that compare its text exactly clear it
    // just before the call under test.
    consoletest::CaptureConsole debug_;

private:
    tagIConsole* oldDebug_ = nullptr;
};

// Runs each built-in against an instance that has no sprite, then checks both the returned value
// and that the instance, the error text and the console stayed untouched.
TEST_F(SkeletonBuiltinsTest, WithoutASkeletonEachAnswersItsDefault) {
    CInstance* self = new CInstance(0.0f, 0.0f, 100900, -1, false);
    // A marker value other than 0: a built-in that reset image_index despite the missing skeleton
    // would be caught by the check at the end of the test.
    self->image_index = 3.0f;
    // The expected number is given row by row because the defaults differ even between close
    // relatives: skeleton_animation_set answers 0 while skeleton_animation_set_ext answers -1.
    const struct {
        const char* name;
        std::vector<Arg> args;
        double want;
    } numbers[] = {
        {"skeleton_animation_set", {"walk"}, 0},
        {"skeleton_animation_set_ext", {"walk", 0}, -1},
        {"skeleton_animation_mix", {"walk", "run", 0.5}, -1},
        {"skeleton_animation_get_duration", {"walk"}, 0},
        {"skeleton_animation_get_frames", {"walk"}, 0},
        {"skeleton_animation_clear", {0}, 0},
        {"skeleton_animation_get_frame", {0}, -1},
        {"skeleton_animation_set_frame", {0, 4}, 0},
        {"skeleton_skin_set", {"red", 0}, -1},
        {"skeleton_attachment_set", {"hand", "sword"}, -1},
        {"skeleton_attachment_set", {"hand", 0}, -1},
        {"skeleton_attachment_create", {"a", 0, 0, 1, 2, 1, 1, 0}, -1},
        {"skeleton_attachment_create_colour", {"a", 0, 0, 1, 2, 1, 1, 0, 0xFF, 0.5}, -1},
        {"skeleton_attachment_create_color", {"a", 0, 0, 1, 2, 1, 1, 0, 0xFF, 0.5}, -1},
        {"skeleton_collision_draw_set", {1}, -1},
        {"skeleton_bone_data_get", {"root", 0}, -1},
        {"skeleton_bone_data_set", {"root", 0}, -1},
        {"skeleton_bone_state_get", {"root", 0}, -1},
        {"skeleton_bone_state_set", {"root", 0}, -1},
        {"skeleton_slot_colour_set", {"hand", 0xFF, 1}, -1},
        {"skeleton_slot_color_set", {"hand", 0xFF, 1}, -1},
        {"skeleton_slot_colour_get", {"hand"}, -1},
        {"skeleton_slot_color_get", {"hand"}, -1},
        {"skeleton_slot_alpha_get", {"hand"}, -1},
        {"skeleton_slot_data_instance", {0}, -1},
        {"skeleton_get_num_bounds", {}, 0},
        {"draw_skeleton", {0, "walk", "red", 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, -1},
        {"draw_skeleton_time", {0, "walk", "red", 0.5, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, -1},
        {"draw_skeleton_collision", {0, "walk", 0, 10, 10, 1, 1, 0, 0xFFFFFF}, -1},
    };
    // The name is streamed into the failure message, since all rows share this one assertion.
    for (const auto& c : numbers) EXPECT_EQ(builtincall::Real(c.name, c.args, self), c.want) << c.name;
    const struct {
        const char* name;
        std::vector<Arg> args;
    } names[] = {
        {"skeleton_animation_get", {}},
        {"skeleton_animation_get_ext", {0}},
        {"skeleton_animation_get_ext", {1}},
        {"skeleton_skin_get", {}},
        {"skeleton_attachment_get", {"hand"}},
    };
    // An empty string is the answer here, not undefined and not a number, so scripts can compare
    // the result with a name directly.
    for (const auto& c : names) EXPECT_EQ(builtincall::Text(c.name, c.args, self), "") << c.name;
    // No slot is found: the list stays empty and the result unset.
    const int32_t list = DsList_Create();
    ASSERT_GE(list, 0);
    // The list id is valid, so the undefined result comes from the missing skeleton and not from a
    // bad list.
    builtincall::ExpectUndefined("skeleton_find_slot", {1, 2, list}, self);
    EXPECT_EQ(DsList_Find(list)->Size(), 0);
    // Nothing acted on the instance, and nothing was reported.
    EXPECT_EQ(self->image_index, 3.0f);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(debug_.text, "");
    delete self;
}

// These calls pass no instance at all. The result must still have the array shape a script indexes
// into, so kinds and lengths are checked as well as values.
TEST_F(SkeletonBuiltinsTest, BoundsAnswerTheirEmptyArrays) {
    // The returned value holds an array that the caller must release with Free once the checks are
    // done.
    ScriptValue r = builtincall::Call("skeleton_get_minmax", {});
    ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindArray));
    ASSERT_EQ(r.arr->rowCount, 1);
    // Length is asserted, not merely expected, because the loop below reads values[0] to values[3]
    // and would run off a shorter row.
    ASSERT_EQ(r.arr->rows[0].length, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.arr->rows[0].values[i].Kind(), static_cast<uint32_t>(kKindReal)) << i;
        EXPECT_EQ(r.arr->rows[0].values[i].real, 0.0) << i;
    }
    r.Free();
    // Every index past the (zero) bounds gives [0, ""].
    for (double index : {0.0, 1.0, -1.0}) {
        r = builtincall::Call("skeleton_get_bounds", {index});
        ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindArray)) << index;
        ASSERT_EQ(r.arr->rows[0].length, 2) << index;
        // Points into the array owned by r, so it may be used only until r.Free() at the end of
        // this pass.
        const ScriptValue* row = r.arr->rows[0].values;
        EXPECT_EQ(row[0].Kind(), static_cast<uint32_t>(kKindReal)) << index;
        EXPECT_EQ(row[0].real, 0.0) << index;
        ASSERT_EQ(row[1].Kind(), static_cast<uint32_t>(kKindString)) << index;
        EXPECT_STREQ(row[1].GetStringText(), "") << index;
        r.Free();
    }
}

// Fixes the order of the two checks: the sprite is judged first, the list second. It also shows
// that a failed or empty call adds nothing to the list.
TEST_F(SkeletonBuiltinsTest, ListBuiltinsRefuseASpriteThatIsNotASkeletonThenAMissingList) {
    const int32_t bitmap = Sprite_New();
    const int32_t skeleton = Sprite_New();
    // Only the kind is changed and no skeleton file is loaded. The sprite therefore passes the
    // kind check but has no names to list, which the last step of the loop relies on.
    Sprite_Get(skeleton)->kind = kSpriteKindSkeleton;
    const int32_t list = DsList_Create();
    ASSERT_GE(list, 0);
    const struct {
        const char* name;
        // Matched as a part of the error text. skeleton_slot_data reports itself as
        // skeleton_slot_map, so this text cannot be built from the built-in's name.
        const char* refusal;
    } cases[] = {
        {"skeleton_animation_list", "skeleton_animation_list: Sprite is not a Skeleton"},
        {"skeleton_skin_list", "skeleton_skin_list: Sprite is not a Skeleton"},
        {"skeleton_bone_list", "skeleton_bone_list: Sprite is not a Skeleton"},
        {"skeleton_slot_list", "skeleton_slot_list: Sprite is not a Skeleton"},
        {"skeleton_slot_data", "skeleton_slot_map: Sprite is not a Skeleton"},
    };
    for (const auto& c : cases) {
        // An existing bitmap sprite and two indices without a sprite must get the same refusal; a
        // missing sprite has no message of its own. The list is valid in these calls.
        for (double sprite : {static_cast<double>(bitmap), -1.0, 99.0}) {
            // Clears the previous error, otherwise a message left by the last pass could satisfy
            // the search below.
            Error_ResetState();
            EXPECT_EQ(builtincall::Real(c.name, {sprite, list}), -1) << c.name << " " << sprite;
            EXPECT_NE(LastError().find(c.refusal), std::string::npos) << c.name << " " << sprite << LastError();
        }
        // A skeleton sprite passes; then the list must exist.
        for (double missing : {-1.0, 1000000.0}) {
            // One negative index and one far above any list made here.
            Error_ResetState();
            EXPECT_EQ(builtincall::Real(c.name, {skeleton, missing}), -1) << c.name;
            EXPECT_NE(LastError().find("Data structure with index does not exist."), std::string::npos) << c.name;
            // Together with the check before it, this shows that the skeleton sprite got past the
            // first test and was stopped by the list alone.
            EXPECT_EQ(LastError().find("Sprite is not a Skeleton"), std::string::npos) << c.name;
        }
        Error_ResetState();
        // A successful call also returns -1, so the return value cannot tell success from refusal.
        // The empty error text does that.
        EXPECT_EQ(builtincall::Real(c.name, {skeleton, list}), -1) << c.name;
        EXPECT_EQ(LastError(), "") << c.name;
        EXPECT_EQ(DsList_Find(list)->Size(), 0) << c.name << ": the list is left untouched";
    }
}

TEST_F(SkeletonBuiltinsTest, DrawSkeletonInstanceNamesAMissingInstanceOrOneWithoutSkeletonData) {
    CInstance* instance = new CInstance(0.0f, 0.0f, 100901, -1, false);
    // draw_skeleton_instance looks its target up by id, so the instance has to be in the hash to
    // reach the "does not have skeleton data" branch.
    ASSERT_TRUE(InstanceHash::Insert(100901, instance));
    const struct {
        double id;
        // The whole console line including its newline. The messages say skeleton_draw_instance
        // although the built-in is called draw_skeleton_instance.
        std::string line;
    } cases[] = {
        {100901, "skeleton_draw_instance: specified instance 100901 does not have skeleton data\n"},
        {100902, "skeleton_draw_instance: could not find specified instance 100902\n"},
        {-4, "skeleton_draw_instance: could not find specified instance -4\n"},
    };
    for (const auto& c : cases) {
        // The comparison below is for equality, so text from the previous case must be gone.
        debug_.text.clear();
        // All eleven values, as a script may pass them.
        EXPECT_EQ(builtincall::Real("draw_skeleton_instance", {c.id, "walk", "red", 0, 1, 2, 1, 1, 0, 0xFFFFFF, 1}),
                  -1)
            << c.id;
        EXPECT_EQ(debug_.text, c.line) << c.id;
    }
    // Both failures go to the debug console only; the script error stays empty.
    EXPECT_EQ(LastError(), "");
    // Taken out of the hash before the delete, so that the hash never holds a pointer to a freed
    // instance.
    InstanceHash::Remove(100901);
    delete instance;
}

// Each routine called with fewer values than it reads (the registered count
// and fewer): the missing ones are 0, never read from past the given array.
TEST_F(SkeletonBuiltinsTest, NoRoutineReadsPastTheArgumentsGiven) {
    CInstance* instance = new CInstance(0.0f, 0.0f, 100903, -1, false);
    ASSERT_TRUE(InstanceHash::Insert(100903, instance));
    // Walks the registered table instead of a fixed list of names, so a skeleton routine
    // registered later is covered without touching this test.
    for (int i = 0; i < g_BuiltinTable.count; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int argCount = 0;
        Function_GetEntry(i, &name, &routine, &argCount);
        const std::string n = name;
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test. Other graphics built-ins are skipped.
        if (n.rfind("skeleton_", 0) != 0 && n.rfind("draw_skeleton", 0) != 0) continue;
        // Runs from no arguments up to and including the registered count. For a routine
        // registered with four this makes five calls, with 0, 1, 2, 3 and 4 values.
        for (int given = 0; given <= argCount; ++given) {
            // Exactly the given values on the heap, so a read past them is caught.
            std::vector<builtincall::Arg> args(static_cast<size_t>(given), Arg(0));
            // The first value is a live instance id, so that a routine taking an id gets past its
            // lookup and goes on to its later arguments. Other routines just see a number.
            if (given > 0) args[0] = Arg(100903);
            // The routine is called through its pointer with exactly this vector. The result is
            // not checked, only released, since the point is which memory gets read.
            ScriptValue r = builtincall::CallRoutine(routine, args);
            r.Free();
        }
    }
    debug_.text.clear();
    // draw_skeleton_instance with its registered four reads the id from them.
    ScriptValue r = builtincall::CallRoutine(builtincall::RoutineOf("draw_skeleton_instance"), {100903, "a", "b", 0});
    // The call before this passed four values where the drawing form takes eleven; the message
    // below proves that the id was still read from the first of them.
    EXPECT_EQ(builtincall::TakeReal(r, "draw_skeleton_instance"), -1);
    EXPECT_EQ(debug_.text, "skeleton_draw_instance: specified instance 100903 does not have skeleton data\n");
    // With none, the id reads as 0.
    debug_.text.clear();
    r = builtincall::CallRoutine(builtincall::RoutineOf("draw_skeleton_instance"), {});
    r.Free();
    EXPECT_EQ(debug_.text, "skeleton_draw_instance: could not find specified instance 0\n");
    InstanceHash::Remove(100903);
    delete instance;
}

// ---------------------------------------------------------------------------
// With skeleton data

using skeletonfixture::kAtlas;
// Shared by all data tests. It has bones root and arm, slots body, hand and hitbox, skins default
// and red, and animations loop and other, in that order.
const std::string kSkeleton = skeletonfixture::Skeleton(skeletonfixture::kLoopAndOther);

// Adds a loaded skeleton sprite and an instance showing it. Files are served from memory, so no
// test here depends on anything on disk.
class SkeletonDataBuiltinsTest : public SkeletonBuiltinsTest {
protected:
    // Order matters: the services are installed and the files placed in the bundle before
    // Sprite_Add loads the skeleton, and the instance is created only once its sprite exists.
    void SetUp() override {
        SkeletonBuiltinsTest::SetUp();
        Runner_InstallCollisionServices(true);
        const auto page = spritetest::EncodePng(std::vector<uint32_t>(64 * 32, 0xFFFFFFFFu), 64, 32);
        // kAtlas is a character array, so sizeof counts its terminating zero; the minus one keeps
        // that byte out of the file.
        files.bundle["art/hero.atlas"] = spritetest::Bytes(kAtlas, kAtlas + sizeof kAtlas - 1);
        files.bundle["art/hero.json"] = spritetest::Bytes(kSkeleton.begin(), kSkeleton.end());
        files.bundle["art/page.png"] = page;
        files.bundle["gem.png"] = spritetest::EncodePng(std::vector<uint32_t>(8 * 8, 0xFF00FF00u), 8, 8);
        sprite = Sprite_Add("art/hero.json", 1, false, false, false, true, 0, 0);
        // A failed ASSERT leaves SetUp at once with self still null. TearDown copes with that, as
        // deleting null does nothing.
        ASSERT_GE(sprite, 0);
        ASSERT_EQ(Sprite_Get(sprite)->kind, kSpriteKindSkeleton);
        // The position (100, 50) is the origin behind the bounds expected later, such as x from 90
        // to 110.
        self = new CInstance(100.0f, 50.0f, 100950, -1, false);
        self->sprite_index = sprite;
        // Without a skeleton on the instance the built-ins would fall back to the defaults tested
        // above, so a setup problem is stopped here.
        ASSERT_NE(self->GetSkeleton(), nullptr);
    }
    // Undoes SetUp from the most dependent part down: pending draws, then the instance, then its
    // sprite, then the services. The base TearDown frees sprites again, by then with none left.
    void TearDown() override {
        Batch_Flush();  // the draws' vertices go before their textures
        delete self;
        Sprite_FreeAll();
        Runner_InstallCollisionServices(false);
        SkeletonBuiltinsTest::TearDown();
    }
    // Returns the list's strings in order for comparison with a literal. An item that is not a
    // string shows as "?", and a missing list gives an empty result instead of a crash.
    std::vector<std::string> ListTexts(int32_t list) {
        std::vector<std::string> out;
        CDS_List* l = DsList_Find(list);
        for (int32_t i = 0; l && i < l->Size(); ++i)
            out.emplace_back(l->GetItem(i)->Kind() == kKindString ? l->GetItem(i)->GetStringText() : "?");
        return out;
    }

    spritetest::FakeFiles files;
    int32_t sprite = -1;
    CInstance* self = nullptr;
};

// Track 0 drives image_index and other tracks do not; the marker value 5 makes the difference
// visible.
TEST_F(SkeletonDataBuiltinsTest, TracksAndImageIndex) {
    EXPECT_EQ(builtincall::Text("skeleton_animation_get", {}, self), "loop");
    EXPECT_EQ(builtincall::Text("skeleton_animation_get_ext", {0}, self), "loop");
    self->image_index = 5.0f;
    EXPECT_EQ(builtincall::Real("skeleton_animation_set_ext", {"other", 1}, self), 1);
    EXPECT_EQ(self->image_index, 5.0f) << "another track leaves image_index";
    EXPECT_EQ(builtincall::Text("skeleton_animation_get_ext", {1}, self), "other");
    // The same animation on track 0 does restart image_index, from 5 to 0.
    EXPECT_EQ(builtincall::Real("skeleton_animation_set_ext", {"other", 0}, self), 1);
    EXPECT_EQ(self->image_index, 0.0f);
    EXPECT_EQ(builtincall::Real("skeleton_animation_get_frame", {0}, self), 0);
    // Clearing returns 0 with or without a skeleton, so the effect is checked through the now
    // empty name of track 1.
    EXPECT_EQ(builtincall::Real("skeleton_animation_clear", {1}, self), 0);
    EXPECT_EQ(builtincall::Text("skeleton_animation_get_ext", {1}, self), "");
    EXPECT_EQ(builtincall::Real("skeleton_animation_mix", {"loop", "other", 0.5}, self), 1);
    // A duration of 1 together with the 30 frames below means 30 frames per unit of animation
    // time.
    EXPECT_EQ(builtincall::Real("skeleton_animation_get_duration", {"loop"}, self), 1);
    EXPECT_EQ(builtincall::Real("skeleton_animation_get_frames", {"loop"}, self), 30);
    EXPECT_EQ(builtincall::Text("skeleton_skin_get", {}, self), "default");
}

TEST_F(SkeletonDataBuiltinsTest, AttachmentsSlotColoursAndSpriteAttachments) {
    EXPECT_EQ(builtincall::Text("skeleton_attachment_get", {"hand"}, self), "head");
    // An empty name takes the attachment off the slot and counts as success; reading the slot then
    // gives an empty name.
    EXPECT_EQ(builtincall::Real("skeleton_attachment_set", {"hand", ""}, self), 1);
    EXPECT_EQ(builtincall::Text("skeleton_attachment_get", {"hand"}, self), "");
    const int32_t gem = Sprite_Add("gem.png", 1, false, false, false, true, 4, 4);
    ASSERT_GE(gem, 0);
    const std::string gemName = Sprite_GetName(gem);
    // Done twice on purpose: the second pass finds the sprite already attached under its own name
    // and must give the same result.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(builtincall::Real("skeleton_attachment_set", {"hand", gem}, self), 1);
        EXPECT_EQ(builtincall::Text("skeleton_attachment_get", {"hand"}, self), gemName);
    }
    // A skeleton sprite is no attachment.
    debug_.text.clear();
    EXPECT_EQ(builtincall::Real("skeleton_attachment_create", {"x", sprite, 0, 0, 0, 1, 1, 0}, self), -1);
    EXPECT_NE(debug_.text.find("is not valid for use as an attachment (must be a bitmap)"), std::string::npos);
    // Creating an attachment only makes it available by name. It shows on a slot after the
    // skeleton_attachment_set call that follows.
    EXPECT_EQ(builtincall::Real("skeleton_attachment_create_colour", {"tint", gem, 0, 0, 0, 2, 2, 45, 0xFF, 0.5}, self),
              1);
    EXPECT_EQ(builtincall::Real("skeleton_attachment_set", {"body", "tint"}, self), 1);
    EXPECT_EQ(builtincall::Text("skeleton_attachment_get", {"body"}, self), "tint");
    EXPECT_EQ(builtincall::Real("skeleton_slot_colour_set", {"body", 0x00FF00, 0.5}, self), 1);
    // The colour comes back as a signed 32-bit number with its top byte full: 0x00FF00 reads as
    // 0xFF00FF00, which is -16711936. The alpha of 0.5 is not in it and is read separately below.
    EXPECT_EQ(builtincall::Real("skeleton_slot_colour_get", {"body"}, self), double(int32_t(0xFF00FF00u)));
    EXPECT_EQ(builtincall::Real("skeleton_slot_alpha_get", {"body"}, self), 0.5);
    // An unknown slot answers -1, the same as an instance without a skeleton.
    EXPECT_EQ(builtincall::Real("skeleton_slot_colour_get", {"nothing"}, self), -1);
}

TEST_F(SkeletonDataBuiltinsTest, BoneMaps) {
    const int32_t map = DsMap_Create();
    ASSERT_GE(map, 0);
    EXPECT_EQ(builtincall::Real("skeleton_bone_data_get", {"arm", map}, self), 1);
    // Stays valid through the Clear below, because the map is emptied in place and destroyed only
    // at the end of the test.
    const CDS_HashMap* m = DsMap_Get(map);
    // Looks a number up by key. The key is a string value of its own and is freed after the
    // lookup; -99 stands for a missing key, as no bone value expected here equals it.
    auto real = [&](const char* key) {
        ScriptValue k;
        k.SetNewString(key);
        const DsMapEntry* e = m->Find(k);
        k.Free();
        return e ? e->value.real : -99.0;
    };
    // Returns "?" for a missing key or a value that is not a string, so that an empty parent name
    // can be told from no parent entry.
    auto text = [&](const char* key) -> std::string {
        ScriptValue k;
        k.SetNewString(key);
        const DsMapEntry* e = m->Find(k);
        k.Free();
        return e && e->value.Kind() == kKindString ? e->value.GetStringText() : "?";
    };
    EXPECT_EQ(real("x"), 10);
    EXPECT_EQ(real("angle"), 90);
    EXPECT_EQ(real("length"), 20);
    EXPECT_EQ(text("parent"), "root");
    // The map still holds "root" as parent from the arm. Reading the root bone must overwrite that
    // with an empty name, since the root has no parent.
    EXPECT_EQ(builtincall::Real("skeleton_bone_state_get", {"root", map}, self), 1);
    EXPECT_EQ(text("parent"), "");
    // Leaves x as the only key, so the set call runs with the other bone values absent from the
    // map.
    DsMap_Get(map)->Clear();
    DsMap_Get(map)->AddKeyValue("x", 7, nullptr);
    EXPECT_EQ(builtincall::Real("skeleton_bone_state_set", {"root", map}, self), 1);
    EXPECT_EQ(builtincall::Real("skeleton_bone_state_get", {"root", map}, self), 1);
    EXPECT_EQ(real("x"), 7);
    // With a skeleton present, an unknown bone or a missing map answers 0, unlike the -1 given
    // when there is no skeleton at all.
    EXPECT_EQ(builtincall::Real("skeleton_bone_data_get", {"nobody", map}, self), 0);
    EXPECT_EQ(builtincall::Real("skeleton_bone_state_get", {"root", 999999}, self), 0);
    DsMap_Destroy(map);
}

TEST_F(SkeletonDataBuiltinsTest, ListsAndSlotMaps) {
    const int32_t list = DsList_Create();
    // The sprite-based list built-ins return -1 on success too, so the list contents are what is
    // checked.
    EXPECT_EQ(builtincall::Real("skeleton_animation_list", {sprite, list}, self), -1);
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"loop", "other"}));
    // Emptied between calls so that each comparison sees the output of one built-in only.
    DsList_ClearDirect(list);
    builtincall::Real("skeleton_bone_list", {sprite, list}, self);
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"root", "arm"}));
    DsList_ClearDirect(list);
    builtincall::Real("skeleton_skin_list", {sprite, list}, self);
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"default", "red"}));
    DsList_ClearDirect(list);
    builtincall::Real("skeleton_slot_list", {sprite, list}, self);
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"body", "hand", "hitbox"}));
    DsList_ClearDirect(list);
    // Takes the attachment off the hand slot so that its map has to show the placeholder for an
    // empty slot.
    builtincall::Real("skeleton_attachment_set", {"hand", ""}, self);
    EXPECT_EQ(builtincall::Real("skeleton_slot_data_instance", {list}, self), 1);
    CDS_List* l = DsList_Find(list);
    ASSERT_EQ(l->Size(), 3);
    // Each list item is the index of a map, one per slot in slot order. Item 1 is therefore hand,
    // between body and hitbox.
    const CDS_HashMap* hand = DsMap_Get(int32_t(l->GetItem(1)->real));
    ASSERT_NE(hand, nullptr);
    ScriptValue k;
    k.SetNewString("attachment");
    const DsMapEntry* e = hand->Find(k);
    k.Free();
    ASSERT_NE(e, nullptr);
    // An empty slot is spelled "(none)" in the map, whereas skeleton_attachment_get gives an empty
    // string for it.
    EXPECT_STREQ(e->value.GetStringText(), "(none)");
    // Only the list is destroyed here; the maps whose indices it held are left to
    // DataStructures_DestroyAll in TearDown.
    DsList_Destroy(list);
}

TEST_F(SkeletonDataBuiltinsTest, BoundsAfterADrawAndSlotsUnderAPoint) {
    // The caller draws its own sprite: its pose is the one posed.
    EXPECT_EQ(builtincall::Real("draw_skeleton", {sprite, "", "", 0, 100, 50, 1, 1, 0, 0xFFFFFF, 1}, self), -1);
    // Of the three slots only hitbox carries a bounding box, hence one.
    EXPECT_EQ(builtincall::Real("skeleton_get_num_bounds", {}, self), 1);
    ScriptValue r = builtincall::Call("skeleton_get_bounds", {0}, self);
    ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindArray));
    // The row is the point count, the name, then an x and y for each point: 2 + 4 * 2 = 10.
    ASSERT_EQ(r.arr->rows[0].length, 10);
    EXPECT_EQ(r.arr->rows[0].values[0].real, 4);
    EXPECT_STREQ(r.arr->rows[0].values[1].GetStringText(), "box");
    EXPECT_EQ(r.arr->rows[0].values[2].real, 90);
    EXPECT_EQ(r.arr->rows[0].values[3].real, 60);
    r.Free();
    // Index 1 is just past the single box, so the short two-value form returns even though the
    // skeleton has bounds.
    r = builtincall::Call("skeleton_get_bounds", {1}, self);
    ASSERT_EQ(r.arr->rows[0].length, 2);
    r.Free();
    r = builtincall::Call("skeleton_get_minmax", {}, self);
    ASSERT_EQ(r.arr->rows[0].length, 4);
    // Left, top, right, bottom. The box reaches 10 to each side of the draw position (100, 50),
    // giving 90, 40, 110 and 60.
    EXPECT_EQ(r.arr->rows[0].values[0].real, 90);
    EXPECT_EQ(r.arr->rows[0].values[1].real, 40);
    EXPECT_EQ(r.arr->rows[0].values[2].real, 110);
    EXPECT_EQ(r.arr->rows[0].values[3].real, 60);
    r.Free();
    const int32_t list = DsList_Create();
    builtincall::ExpectUndefined("skeleton_find_slot", {107, 50, list}, self);
    // The reverse of the slot order body, hand, hitbox: slots drawn later, and so on top, come
    // first.
    EXPECT_EQ(ListTexts(list), (std::vector<std::string>{"hitbox", "hand", "body"}));
    DsList_Destroy(list);
    // draw_skeleton_instance copies the instance's pose.
    ASSERT_TRUE(InstanceHash::Insert(100950, self));
    debug_.text.clear();
    EXPECT_EQ(builtincall::Real("draw_skeleton_instance", {100950, "", "", 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1}), -1);
    EXPECT_EQ(debug_.text, "");
    // Removed before TearDown deletes the instance, so the hash keeps no dangling pointer.
    InstanceHash::Remove(100950);
}

// ---------------------------------------------------------------------------
// Drawn on a recording device

// Two animations that pose the arm (and the hand on it) apart at frame 0.
const std::string kTwoPoses = skeletonfixture::Skeleton(
    R"("first": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}}},
     "second": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 90}, {"time": 1, "angle": 90}]}}})");

// Uses a device that records draws, so tests can compare the vertices themselves and not just
// return values. It loads the same skeleton with two animations that pose the arm differently.
class SkeletonDrawBuiltinsTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    SkeletonDrawBuiltinsTest() : DeviceBuiltinsTest(true) {}
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        Runner_InstallCollisionServices(true);
        files.bundle["art/hero.atlas"] = spritetest::Bytes(kAtlas, kAtlas + sizeof kAtlas - 1);
        files.bundle["art/hero.json"] = spritetest::Bytes(kTwoPoses.begin(), kTwoPoses.end());
        files.bundle["art/page.png"] = spritetest::EncodePng(std::vector<uint32_t>(64 * 32, 0xFFFFFFFFu), 64, 32);
        sprite = Sprite_Add("art/hero.json", 1, false, false, false, true, 0, 0);
        ASSERT_GE(sprite, 0);
        self = new CInstance(100.0f, 50.0f, 100960, -1, false);
        self->sprite_index = sprite;
        ASSERT_NE(self->GetSkeleton(), nullptr);
        // draw_skeleton_instance finds its source by id, so the instance stays in the hash for the
        // whole test.
        ASSERT_TRUE(InstanceHash::Insert(self->id, self));
    }
    // The batch is flushed while the sprite textures still exist, and the instance leaves the hash
    // before it is deleted.
    void TearDown() override {
        Batch_Flush();
        InstanceHash::Remove(100960);
        delete self;
        Sprite_FreeAll();
        DataStructures_DestroyAll();
        Runner_InstallCollisionServices(false);
        DeviceBuiltinsTest::TearDown();
    }
    // The vertices one draw built-in hands the device, drawn without an instance of its own.
    std::vector<BatchVertex> Drawn(const char* name, const std::vector<Arg>& args) {
        // Drops earlier records, so the vertices taken below belong to this one draw.
        device()->ClearRecords();
        EXPECT_EQ(builtincall::Real(name, args), -1) << name;
        return graphicstest::TakeDrawnVertices(*device());
    }
    // Compares positions and colours exactly, in order. Exact equality works because equal poses
    // go through the same arithmetic. Texture coordinates are left out, so the result speaks of
    // pose and tint, not of the image region used.
    static bool Same(const std::vector<BatchVertex>& a, const std::vector<BatchVertex>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].colour != b[i].colour) return false;
        return true;
    }

    spritetest::FakeFiles files;
    int32_t sprite = -1;
    CInstance* self = nullptr;
};

// Draws the two animations straight from the sprite as references, then checks which of them each
// instance copy matches.
TEST_F(SkeletonDrawBuiltinsTest, AnInstanceCopyDrawnWithoutNamesTakesTheFirstAnimation) {
    // The instance plays the second animation in its red skin.
    EXPECT_EQ(builtincall::Real("skeleton_animation_set", {"second"}, self), 1);
    EXPECT_EQ(builtincall::Real("skeleton_skin_set", {"red"}, self), 1);
    const auto first = Drawn("draw_skeleton", {sprite, "first", "", 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1});
    const auto second = Drawn("draw_skeleton", {sprite, "second", "", 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1});
    // Two visible slots at two triangles each: 2 * 6 = 12 vertices. The hitbox slot adds none.
    ASSERT_EQ(first.size(), 12u);  // body and hand
    // If both poses gave the same vertices, every comparison below would pass whatever animation
    // was chosen.
    ASSERT_FALSE(Same(first, second)) << "the two animations must pose the hand apart";
    // The expected vertices are held by reference, so first and second must outlive the table.
    struct Case {
        const char* animation;
        const std::vector<BatchVertex>& expected;
        const char* what;
    };
    const Case cases[] = {
        {"", first, "no name: the data's first animation, not the one the instance plays"},
        {"first", first, "named"},
        {"second", second, "named"},
    };
    for (const Case& c : cases) {
        const auto copy = Drawn("draw_skeleton_instance", {self->id, c.animation, "", 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1});
        EXPECT_TRUE(Same(copy, c.expected)) << c.what;
    }
    // The instance itself still plays its own.
    EXPECT_EQ(builtincall::Text("skeleton_animation_get", {}, self), "second");
    EXPECT_EQ(builtincall::Text("skeleton_skin_get", {}, self), "red");
}

}  // namespace test_skeleton_builtins
