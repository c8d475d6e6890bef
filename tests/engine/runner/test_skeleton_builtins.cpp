// The skeleton built-ins before any skeleton data exists: each answers as for
// an instance without a skeleton (numbers, empty names, the bounding-box
// arrays), the list built-ins refuse a sprite that is not a skeleton and then
// a missing list, draw_skeleton_instance names a missing instance or one
// without skeleton data, and no routine reads past the arguments it is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsTables.h"
#include "engine/object/Instance.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/GraphicsBuiltins.h"
#include "engine/runner/SpriteTable.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace test_skeleton_builtins {

using builtincall::Arg;

// GetStringText can return null, and building a std::string from null is undefined, so null
// becomes "". Tests can then compare with "" whether the error text is unset or empty.
std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }

// Each test starts with a freshly filled built-in table and its own captured debug console, so
// neither registrations nor output carry over from another test.
class SkeletonBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        // Emptying the table first means that the entries a test finds come from the
        // Function_Graphics_Init call below and not from an earlier test.
        Function_FreeTable();
        Function_Graphics_Init();
        // Console_SetDebug hands back the console it replaces, which is kept for TearDown.
        oldDebug_ = Console_SetDebug(&debug_);
    }
    void TearDown() override {
        // debug_ dies with the fixture, so the old console has to be back in place before that, or
        // the global would point at a destroyed object.
        Console_SetDebug(oldDebug_);
        // Sprites and lists made by the tests are released here, which is why the test bodies do
        // not free them.
        Sprite_FreeAll();
        DataStructures_DestroyAll();
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }

    // Collects debug output as one growing string. A test that compares it exactly clears it just
    // before the call it checks.
    consoletest::CaptureConsole debug_;

private:
    // Borrowed pointer to the console that was active before the test; it is put back and not
    // deleted.
    tagIConsole* oldDebug_ = nullptr;
};

TEST_F(SkeletonBuiltinsTest, WithoutASkeletonEachAnswersItsDefault) {
    // This instance is not entered in InstanceHash: the built-ins get it directly as self, and the
    // test deletes it at the end.
    CInstance* self = new CInstance(0.0f, 0.0f, 100900, -1, false);
    // A value other than 0 makes a stray write visible. The skeleton_animation_set_frame row asks
    // for frame 4, for example, and the check near the end still expects 3.
    self->image_index = 3.0f;
    // The default is not uniform: some built-ins answer 0 and others -1, so each row states its
    // own expected number. Names that occur twice cover a second kind of argument, or the second
    // spelling of colour.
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
    for (const auto& c : numbers) EXPECT_EQ(builtincall::Real(c.name, c.args, self), c.want) << c.name;
    // These answer with a string, so they are read through Text and must give an empty one.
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
    for (const auto& c : names) EXPECT_EQ(builtincall::Text(c.name, c.args, self), "") << c.name;
    // No slot is found: the list stays empty and the result unset.
    const int32_t list = DsList_Create();
    // The list is looked up and dereferenced below, so a failed creation has to stop the test
    // here.
    ASSERT_GE(list, 0);
    builtincall::ExpectUndefined("skeleton_find_slot", {1, 2, list}, self);
    EXPECT_EQ(DsList_Find(list)->Size(), 0);
    // Nothing acted on the instance, and nothing was reported.
    EXPECT_EQ(self->image_index, 3.0f);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(debug_.text, "");
    delete self;
}

// The ASSERT lines guard the reads after them: the kind is checked before arr is followed, and the
// row length before its values are indexed.
TEST_F(SkeletonBuiltinsTest, BoundsAnswerTheirEmptyArrays) {
    ScriptValue r = builtincall::Call("skeleton_get_minmax", {});
    ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindArray));
    ASSERT_EQ(r.arr->rowCount, 1);
    ASSERT_EQ(r.arr->rows[0].length, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.arr->rows[0].values[i].Kind(), static_cast<uint32_t>(kKindReal)) << i;
        EXPECT_EQ(r.arr->rows[0].values[i].real, 0.0) << i;
    }
    // The result holds an array and r is reused for the next call, so it is freed by hand first.
    r.Free();
    // Every index past the (zero) bounds gives [0, ""].
    for (double index : {0.0, 1.0, -1.0}) {
        // With zero bounds even index 0 is out of range, so 0, 1 and -1 must all give the same
        // pair.
        r = builtincall::Call("skeleton_get_bounds", {index});
        ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindArray)) << index;
        ASSERT_EQ(r.arr->rows[0].length, 2) << index;
        // row points into the array held by r, so it may be used only until r.Free() at the end of
        // the pass.
        const ScriptValue* row = r.arr->rows[0].values;
        EXPECT_EQ(row[0].Kind(), static_cast<uint32_t>(kKindReal)) << index;
        EXPECT_EQ(row[0].real, 0.0) << index;
        ASSERT_EQ(row[1].Kind(), static_cast<uint32_t>(kKindString)) << index;
        EXPECT_STREQ(row[1].GetStringText(), "") << index;
        r.Free();
    }
}

TEST_F(SkeletonBuiltinsTest, ListBuiltinsRefuseASpriteThatIsNotASkeletonThenAMissingList) {
    // Its kind is left as Sprite_New made it, which the built-ins must refuse. The other sprite
    // differs from it just by the kind set below.
    const int32_t bitmap = Sprite_New();
    const int32_t skeleton = Sprite_New();
    // Setting the kind is enough to get past the sprite check. No skeleton data is attached, so
    // the calls further down still have nothing to list.
    Sprite_Get(skeleton)->kind = kSpriteKindSkeleton;
    const int32_t list = DsList_Create();
    ASSERT_GE(list, 0);
    // The refusal is spelled out in full because it cannot be built from the name:
    // skeleton_slot_data reports itself as skeleton_slot_map.
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"skeleton_animation_list", "skeleton_animation_list: Sprite is not a Skeleton"},
        {"skeleton_skin_list", "skeleton_skin_list: Sprite is not a Skeleton"},
        {"skeleton_bone_list", "skeleton_bone_list: Sprite is not a Skeleton"},
        {"skeleton_slot_list", "skeleton_slot_list: Sprite is not a Skeleton"},
        {"skeleton_slot_data", "skeleton_slot_map: Sprite is not a Skeleton"},
    };
    for (const auto& c : cases) {
        // The list passed here exists, so the refusal can come only from the sprite. The three
        // values are a sprite of the wrong kind, a negative index and an index this test never
        // created.
        for (double sprite : {static_cast<double>(bitmap), -1.0, 99.0}) {
            // Clears the text of the previous call, which could otherwise satisfy the search below
            // on its own.
            Error_ResetState();
            EXPECT_EQ(builtincall::Real(c.name, {sprite, list}), -1) << c.name << " " << sprite;
            EXPECT_NE(LastError().find(c.refusal), std::string::npos) << c.name << " " << sprite << LastError();
        }
        // A skeleton sprite passes; then the list must exist.
        for (double missing : {-1.0, 1000000.0}) {
            Error_ResetState();
            EXPECT_EQ(builtincall::Real(c.name, {skeleton, missing}), -1) << c.name;
            EXPECT_NE(LastError().find("Data structure with index does not exist."), std::string::npos) << c.name;
            // Checks the order as well: once the sprite is accepted, the sole complaint is about
            // the list.
            EXPECT_EQ(LastError().find("Sprite is not a Skeleton"), std::string::npos) << c.name;
        }
        Error_ResetState();
        // With both arguments valid the answer is still -1, so the return value alone does not
        // tell a refusal from a skeleton without data; the empty error text does.
        EXPECT_EQ(builtincall::Real(c.name, {skeleton, list}), -1) << c.name;
        EXPECT_EQ(LastError(), "") << c.name;
        EXPECT_EQ(DsList_Find(list)->Size(), 0) << c.name << ": the list is left untouched";
    }
}

TEST_F(SkeletonBuiltinsTest, DrawSkeletonInstanceNamesAMissingInstanceOrOneWithoutSkeletonData) {
    CInstance* instance = new CInstance(0.0f, 0.0f, 100901, -1, false);
    // The built-in gets a number and has to find the instance by it, so the instance is registered
    // under the same id it was built with.
    ASSERT_TRUE(InstanceHash::Insert(100901, instance));
    // The expected lines start with skeleton_draw_instance although the built-in is called
    // draw_skeleton_instance. They are compared whole, including the line break.
    const struct {
        double id;
        std::string line;
    } cases[] = {
        {100901, "skeleton_draw_instance: specified instance 100901 does not have skeleton data\n"},
        {100902, "skeleton_draw_instance: could not find specified instance 100902\n"},
        {-4, "skeleton_draw_instance: could not find specified instance -4\n"},
    };
    for (const auto& c : cases) {
        // The comparison below is exact, so output from the previous id must be gone.
        debug_.text.clear();
        // All eleven values, as a script may pass them.
        EXPECT_EQ(builtincall::Real("draw_skeleton_instance", {c.id, "walk", "red", 0, 1, 2, 1, 1, 0, 0xFFFFFF, 1}),
                  -1)
            << c.id;
        EXPECT_EQ(debug_.text, c.line) << c.id;
    }
    // The messages go to the debug console and leave the script error text empty.
    EXPECT_EQ(LastError(), "");
    // Removed before the delete, so that the hash never holds a pointer to a freed instance.
    InstanceHash::Remove(100901);
    delete instance;
}

// Each routine called with fewer values than it reads (the registered count
// and fewer): the missing ones are 0, never read from past the given array.
TEST_F(SkeletonBuiltinsTest, NoRoutineReadsPastTheArgumentsGiven) {
    CInstance* instance = new CInstance(0.0f, 0.0f, 100903, -1, false);
    ASSERT_TRUE(InstanceHash::Insert(100903, instance));
    // Walking the table instead of a fixed list of names brings in every registered routine with
    // one of the two prefixes.
    for (int i = 0; i < g_BuiltinTable.count; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int argCount = 0;
        Function_GetEntry(i, &name, &routine, &argCount);
        const std::string n = name;
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // draw_skeleton_time gives 0 and stays, while a name without either prefix gives npos
        // twice and is skipped.
        if (n.rfind("skeleton_", 0) != 0 && n.rfind("draw_skeleton", 0) != 0) continue;
        // Runs from no values up to and including the registered count, so a routine registered
        // with 4 is called five times.
        for (int given = 0; given <= argCount; ++given) {
            // Exactly the given values on the heap, so a read past them is caught.
            std::vector<builtincall::Arg> args(static_cast<size_t>(given), Arg(0));
            // Naming a real instance first lets a routine that looks one up find it and go on to
            // its later arguments, instead of stopping at the lookup.
            if (given > 0) args[0] = Arg(100903);
            // The result is not checked, since what matters is that the call reads nothing out of
            // range. It may hold a string or an array, so it is freed.
            ScriptValue r = builtincall::CallRoutine(routine, args);
            r.Free();
        }
    }
    // The loop above also called draw_skeleton_instance, so its messages have to go before the
    // exact comparison.
    debug_.text.clear();
    // draw_skeleton_instance with its registered four reads the id from them.
    ScriptValue r = builtincall::CallRoutine(builtincall::RoutineOf("draw_skeleton_instance"), {100903, "a", "b", 0});
    EXPECT_EQ(builtincall::TakeReal(r, "draw_skeleton_instance"), -1);
    EXPECT_EQ(debug_.text, "skeleton_draw_instance: specified instance 100903 does not have skeleton data\n");
    // With none, the id reads as 0.
    debug_.text.clear();
    // No instance is registered under 0, so the message shows which id the routine took for the
    // missing argument.
    r = builtincall::CallRoutine(builtincall::RoutineOf("draw_skeleton_instance"), {});
    r.Free();
    EXPECT_EQ(debug_.text, "skeleton_draw_instance: could not find specified instance 0\n");
    InstanceHash::Remove(100903);
    delete instance;
}

}  // namespace test_skeleton_builtins
