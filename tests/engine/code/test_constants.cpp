// The constant registry: the built-in set and the platform's after it,
// lookups (case and newest-first rules), constants from the game's options,
// and the asset lookup by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/Constants.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"

namespace constants {

// Fills the constant registry in different modes and checks counts, positions and values, then how
// lookups treat case, duplicates and shared strings or arrays. The registry starts empty, so a
// test that wants the built-in set chooses its flags first and registers afterwards. Message boxes
// go through a hook into a list, which lets the option-constant tests compare the exact text. The
// asset tests install small lookup functions that are asked before the constants. Mode, hook,
// lookups and registry are global, so teardown restores or clears them.
std::vector<std::string> g_boxes;
// Stores a copy of the text, so it can be compared after the caller's buffer is gone.
void RecordBox(const char* text) { g_boxes.emplace_back(text); }

class ConstantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        g_boxes.clear();
        // Setting a hook returns the one it replaces, which teardown puts back.
        m_oldBox = Registry_SetMessageBoxHook(RecordBox);
        m_oldVersion2 = Version2Mode;
        Version2Mode = 0;
        Constant_SetSandboxFlag(false);
        // Drops whatever was registered earlier, so counts and positions in a test start from
        // zero.
        Constant_FreeAll();
    }
    void TearDown() override {
        Constant_FreeAll();
        Constant_SetSandboxFlag(false);
        Constant_SetOptionConstants(nullptr, nullptr, 0);
        // A lookup left installed would answer before the constants in a later test.
        for (int k = 0; k < kAssetLookupKindCount; ++k) Asset_SetNameLookup(static_cast<AssetLookupKind>(k), nullptr);
        Version2Mode = m_oldVersion2;
        Registry_SetMessageBoxHook(m_oldBox);
    }
    RegistryMessageBoxHook m_oldBox = nullptr;
    uint8_t m_oldVersion2 = 0;
};

// Checks that the constant is defined and holds exactly this number.
::testing::AssertionResult HasNumber(const char* name, double expected) {
    const ScriptValue* v = Constant_Find(name);
    if (!v) return ::testing::AssertionFailure() << name << " is not defined";
    // Checked before the number is read, so a string or array constant fails with its kind instead
    // of a meaningless value.
    if (v->Kind() != kKindReal) return ::testing::AssertionFailure() << name << " has kind " << v->Kind();
    // An exact comparison, without tolerance: the stored double must equal the expected one bit
    // for value.
    if (v->real != expected) return ::testing::AssertionFailure() << name << " is " << v->real << ", not " << expected;
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// The built-in set

// The built-in set's 479, then the platform's 88 (their kbv_* need the
// major-version switch).
constexpr int32_t kFirstStartBuiltins = 479;
// Together with the built-in set this makes 567 entries, at positions 0 to 566.
constexpr int32_t kFirstStartPlatform = 88;

TEST_F(ConstantsTest, FirstStartRegisters479BuiltInsThenThePlatformsConstants) {
    Constant_RegisterBuiltins();
    EXPECT_EQ(Constant_Count(), kFirstStartBuiltins + kFirstStartPlatform);
    const char* name = nullptr;
    // Entries keep the order of registration: 478 is the last built-in, 479 the platform's first
    // and 566 its last. These three names pin the border between the sets.
    ASSERT_TRUE(Constant_GetEntry(kFirstStartBuiltins - 1, &name, nullptr));
    EXPECT_STREQ(name, "buffer_surface_copy");
    ASSERT_TRUE(Constant_GetEntry(kFirstStartBuiltins, &name, nullptr));
    EXPECT_STREQ(name, "os_unknown");
    ASSERT_TRUE(Constant_GetEntry(Constant_Count() - 1, &name, nullptr));
    EXPECT_STREQ(name, "ds_type_priority");
}

// Both sets name the operating systems: a lookup, newest first, finds the
// platform's entry, of the same value; os_tvos is the built-in set's alone,
// os_amazon the platform's.
TEST_F(ConstantsTest, AnOperatingSystemNamedByBothSetsIsFoundInThePlatforms) {
    Constant_RegisterBuiltins();
    // Walks from the end like a newest-first lookup, but returns the position, which tells the
    // set: below 479 built-in, otherwise platform. It gives -1 for an unknown name.
    auto newest = [](const char* wanted) {
        for (int32_t i = Constant_Count() - 1; i >= 0; --i) {
            const char* name = nullptr;
            if (Constant_GetEntry(i, &name, nullptr) && std::strcmp(name, wanted) == 0) return i;
        }
        return -1;
    };
    // Counts duplicates, which a lookup by name cannot show because it stops at the first match.
    auto entries = [](const char* wanted) {
        int32_t n = 0;
        for (int32_t i = 0; i < Constant_Count(); ++i) {
            const char* name = nullptr;
            if (Constant_GetEntry(i, &name, nullptr) && std::strcmp(name, wanted) == 0) ++n;
        }
        return n;
    };
    for (const char* name : {"os_unknown", "os_windows", "os_psp", "os_linux", "os_uwp"}) {
        EXPECT_EQ(entries(name), 2) << name;
        // Being found at 479 or later means the platform's entry hides the built-in one.
        EXPECT_GE(newest(name), kFirstStartBuiltins) << name;
    }
    // The count must be checked as well, since the -1 for a missing name would also pass the
    // position test that follows.
    EXPECT_EQ(entries("os_tvos"), 1);
    EXPECT_LT(newest("os_tvos"), kFirstStartBuiltins);
    EXPECT_TRUE(HasNumber("os_tvos", 20));
    EXPECT_EQ(entries("os_amazon"), 1);
    EXPECT_GE(newest("os_amazon"), kFirstStartBuiltins);
    EXPECT_TRUE(HasNumber("os_amazon", 19));
}

TEST_F(ConstantsTest, FirstStartValues) {
    Constant_RegisterBuiltins();
    // Colours hold blue in the high byte and red in the low one: c_orange 0x40A0FF is red FF,
    // green A0, blue 40. The value of pi is the single-precision one widened to double, so the
    // exact comparison would fail against a full double pi. Names from different groups may share
    // a value, such as ev_alarm and ev_step_end, both 2.
    const struct {
        const char* name;
        double value;
    } cases[] = {
        {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7},
        {"true", 1}, {"false", 0}, {"pi", 3.1415927410125732},
        {"pr_pointlist", 1}, {"pr_trianglefan", 6},
        {"c_aqua", 0xFFFF00}, {"c_black", 0}, {"c_blue", 0xFF0000}, {"c_red", 0x0000FF}, {"c_navy", 0x800000},
        {"c_maroon", 0x000080}, {"c_orange", 0x40A0FF}, {"c_yellow", 0x00FFFF}, {"c_silver", 0xC0C0C0},
        {"bm_zero", 1}, {"bm_subtract", 3}, {"bm_inv_dest_colour", 10}, {"bm_src_alpha_sat", 11},
        {"audio_falloff_exponent_distance_clamped", 6}, {"audio_new_system", 1}, {"audio_3d", 2},
        {"fa_center", 1}, {"fa_bottom", 2}, {"mb_any", -1}, {"mb_middle", 3},
        {"vk_nokey", 0}, {"vk_enter", 13}, {"vk_return", 13}, {"vk_backspace", 8}, {"vk_printscreen", 44},
        {"vk_right", 39}, {"vk_up", 38}, {"vk_f1", 112}, {"vk_f7", 118}, {"vk_f12", 123}, {"vk_numpad0", 96},
        {"vk_numpad9", 105}, {"vk_multiply", 106}, {"vk_divide", 111}, {"vk_lshift", 160}, {"vk_rshift", 161},
        {"vk_lcontrol", 162}, {"vk_ralt", 165},
        {"gp_face1", 32769}, {"gp_select", 32777}, {"gp_padr", 32784}, {"gp_axisrv", 32788},
        {"ev_create", 0}, {"ev_clean_up", 12}, {"ev_step", 3}, {"ev_alarm", 2}, {"ev_collision", 4},
        {"ev_trigger", 11}, {"ev_global_release", 13}, {"ev_joystick1_left", 16}, {"ev_joystick1_button1", 21},
        {"ev_joystick1_button8", 28}, {"ev_joystick2_down", 34}, {"ev_joystick2_button8", 43},
        {"ev_global_left_button", 50}, {"ev_global_middle_release", 58}, {"ev_mouse_wheel_down", 61},
        {"ev_no_more_health", 9}, {"ev_user0", 10}, {"ev_user15", 25}, {"ev_close_button", 30},
        {"ev_step_end", 2}, {"ev_async", 62}, {"ev_gui", 64}, {"ev_iap", 66}, {"ev_system_event", 75},
        {"ty_string", 1}, {"dll_cdecl", 0}, {"dll_stdcall", 1}, {"fa_readonly", 1}, {"fa_archive", 32},
        {"cr_beam", -4}, {"cr_size_nesw", -6}, {"cr_size_all", -22},
        {"pt_shape_snow", 13}, {"ps_distr_invgaussian", 2}, {"ps_shape_line", 3}, {"ps_deflect_horizontal", 1},
        {"ef_snow", 11}, {"display_portrait_flipped", 3},
        {"os_unknown", -1}, {"os_windows", 0}, {"os_psp", 2}, {"os_linux", 6}, {"os_uwp", 18}, {"os_tvos", 20},
        {"phy_joint_angle", 8}, {"phy_joint_motor_speed", 7}, {"phy_joint_frequency", 18},
        {"phy_debug_render_collision_pairs", 64}, {"matrix_world", 2}, {"ov_achievements", 5},
        {"lb_disp_time_ms", 3}, {"ugc_result_success", 1}, {"ugc_query_RankedByTextSearch", 11},
        {"ugc_sortorder_ForModeration", 6}, {"ugc_list_Followed", 8}, {"ugc_match_ControllerBindings", 11},
        {"timezone_utc", 1}, {"buffer_vbuffer", 4}, {"buffer_u8", 1}, {"buffer_s32", 6}, {"buffer_text", 13},
        {"buffer_seek_end", 2}, {"buffer_surface_copy", 0},
    };
    for (const auto& c : cases) EXPECT_TRUE(HasNumber(c.name, c.value));
}

TEST_F(ConstantsTest, FirstStartLeavesOutTheNewerGroups) {
    Constant_RegisterBuiltins();
    // Near spellings are deliberate: ev_clean_up and bm_inv_dest_colour are defined in this mode,
    // while ev_cleanup and bm_inv_dest_color must not be.
    for (const char* name : {"ev_cleanup", "ev_gesture", "ev_pre_create", "ev_gesture_tap", "ev_global_gesture_tap",
                             "tf_linear", "mip_on", "bm_inv_dest_color", "cr_size_ne", "os_19", "kbv_type_default"})
        EXPECT_EQ(Constant_Find(name), nullptr) << name;
}

TEST_F(ConstantsTest, Version2ModeAddsTheNewerGroupsAndDropsOsPsp) {
    // Set before registering, because the groups are selected at that point. The total becomes 513
    // built-ins plus 110 platform constants, 623 in all.
    Version2Mode = 1;
    Constant_RegisterBuiltins();
    // 35 more built-ins less os_psp; the platform's 23 kbv_* more, less its os_psp.
    EXPECT_EQ(Constant_Count(), kFirstStartBuiltins + 35 - 1 + kFirstStartPlatform + 23 - 1);
    EXPECT_TRUE(HasNumber("ev_cleanup", 12));
    // The older spelling stays available beside the new one, with the same value.
    EXPECT_TRUE(HasNumber("ev_clean_up", 12));
    EXPECT_TRUE(HasNumber("ev_gesture", 13));
    EXPECT_TRUE(HasNumber("ev_pre_create", 14));
    EXPECT_TRUE(HasNumber("ev_gesture_tap", 0));
    EXPECT_TRUE(HasNumber("ev_gesture_rotate_end", 12));
    // The global gesture events lie 64 above the plain ones: tap 0 becomes 64 and rotate_end 12
    // becomes 76.
    EXPECT_TRUE(HasNumber("ev_global_gesture_tap", 64));
    EXPECT_TRUE(HasNumber("ev_global_gesture_pinch_out", 72));
    EXPECT_TRUE(HasNumber("ev_global_gesture_rotate_end", 76));
    EXPECT_TRUE(HasNumber("tf_anisotropic", 2));
    EXPECT_TRUE(HasNumber("mip_markedonly", 2));
    // Both sets drop the name; if one of them kept it, the lookup would still find it.
    EXPECT_EQ(Constant_Find("os_psp"), nullptr);
}

TEST_F(ConstantsTest, SandboxFlagLeavesOutTheExternalCallAndFileAttributeConstants) {
    // Like the mode, this has to be in place before the constants are registered.
    Constant_SetSandboxFlag(true);
    Constant_RegisterBuiltins();
    // The eight names below are missing from the 479, which leaves 471; the platform's 88 do not
    // depend on the flag.
    EXPECT_EQ(Constant_Count(), 471 + kFirstStartPlatform);
    for (const char* name : {"dll_cdecl", "dll_stdcall", "fa_readonly", "fa_hidden", "fa_sysfile", "fa_volumeid",
                             "fa_directory", "fa_archive"})
        EXPECT_EQ(Constant_Find(name), nullptr) << name;
    EXPECT_TRUE(HasNumber("ty_real", 0));
    EXPECT_TRUE(HasNumber("fa_center", 1));  // text alignment, not a file attribute
}

TEST_F(ConstantsTest, RegistrationAfterFreeAllStartsAgain) {
    Constant_RegisterBuiltins();
    // Has to empty the registry completely: leftovers would push the second count above 567.
    Constant_FreeAll();
    EXPECT_EQ(Constant_Count(), 0);
    EXPECT_EQ(Constant_Find("c_red"), nullptr);
    Constant_RegisterBuiltins();
    EXPECT_EQ(Constant_Count(), kFirstStartBuiltins + kFirstStartPlatform);
    EXPECT_TRUE(HasNumber("c_red", 255));
}

// ---------------------------------------------------------------------------
// Lookups

TEST_F(ConstantsTest, FindIgnoresCaseAndTakesTheNewest) {
    Constant_RegisterBuiltins();
    EXPECT_TRUE(HasNumber("C_RED", 255));
    EXPECT_TRUE(HasNumber("Vk_Left", 37));
    // A spelling that differs just in case is accepted as a further entry. It is newer than the
    // built-in c_red, so it hides that one for every spelling.
    Constant_AddReal("C_Red", 7);
    EXPECT_TRUE(HasNumber("c_red", 7));
    EXPECT_TRUE(HasNumber("C_RED", 7));
    // A shorter or longer name is no match: the whole name is compared, not a prefix.
    EXPECT_EQ(Constant_Find("c_re"), nullptr);
    EXPECT_EQ(Constant_Find("c_redd"), nullptr);
    EXPECT_EQ(Constant_Find(""), nullptr);
    EXPECT_EQ(Constant_Find(nullptr), nullptr);
}

TEST_F(ConstantsTest, FindOnlyFoldsAsciiLetters) {
    Constant_AddReal("a_b", 1);
    // These are the UTF-8 bytes of an accented e around a plain t. The capital's second byte is
    // 0x89 instead of 0xA9, again a difference of 32, so folding by that bit alone would wrongly
    // match them.
    Constant_AddReal("\xC3\xA9t\xC3\xA9", 2);
    EXPECT_EQ(Constant_Find("a\x7F" "b"), nullptr);  // '_' and DEL differ by 32 but are not letters
    EXPECT_EQ(Constant_Find("A_B")->real, 1);
    EXPECT_EQ(Constant_Find("\xC3\x89T\xC3\x89"), nullptr);
    // The T folds to t while the other bytes match unchanged.
    EXPECT_EQ(Constant_Find("\xC3\xA9T\xC3\xA9")->real, 2);
}

TEST_F(ConstantsTest, AddKeepsCopiesOfNameAndValue) {
    // A writable array, so the test can alter the name after it has been registered.
    char name[] = "my_text";
    ScriptValue s;
    s.InitUnset();
    s.SetString("hello");
    // Kept separately, because the count is read again after s has given up its reference.
    SharedString* record = s.str;
    Constant_Add(name, s);
    name[0] = 'x';
    // One reference belongs to s and one to the registry; the text itself is not duplicated.
    EXPECT_EQ(record->refCount, 2);
    s.Free();
    EXPECT_EQ(record->refCount, 1);

    const ScriptValue* v = Constant_Find("my_text");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Kind(), kKindString);
    EXPECT_STREQ(v->GetStringText(), "hello");
    // The changed buffer must not show through: the entry is still found under the old name and
    // not under the new one.
    EXPECT_EQ(Constant_Find("xy_text"), nullptr);
    Constant_FreeAll();  // releases the last reference (the sanitizer build sees a leak otherwise)
}

TEST_F(ConstantsTest, AddingAStoredValueAgainSurvivesTheTableGrowing) {
    ScriptValue s;
    s.InitUnset();
    s.SetString("kept");
    // After s is freed, the registry holds the sole reference to the text.
    Constant_Add("first", s);
    s.Free();
    // Re-adding a constant's own value while the arrays move keeps the text alive.
    for (int i = 0; i < 200; ++i) Constant_Add(("copy" + std::to_string(i)).c_str(), *Constant_Find("first"));
    EXPECT_STREQ(Constant_Find("copy199")->GetStringText(), "kept");
    // One reference for the first entry and one for each of the 200 copies.
    EXPECT_EQ(Constant_Find("first")->str->refCount, 201);
}

TEST_F(ConstantsTest, ArrayConstantsAreSharedButNeverOwnedByATableSlot) {
    ScriptValue a;
    a.InitUnset();
    a.SetReal(0);
    // Writing an element turns the real into an array and makes this value its owner.
    a.ArrayElementForWrite(ArrayIndex_Pack(0, 2))->SetReal(5);
    ScriptArray* array = a.arr;
    ASSERT_EQ(array->owner, &a);
    // Adding raises the count but leaves the owner as it was, the address of the local value.
    Constant_Add("table", a);
    EXPECT_EQ(array->refCount, 2);
    EXPECT_EQ(array->owner, &a);
    // The array outlives its owner through the registry's reference, and the owner field is
    // cleared instead of pointing at a freed value.
    a.Free();
    ASSERT_EQ(array->refCount, 1);
    ASSERT_EQ(array->owner, nullptr);

    // Copies made while the table grows: the slots move, so none may become the owner.
    for (int i = 0; i < 200; ++i) Constant_Add(("arr" + std::to_string(i)).c_str(), *Constant_Find("table"));
    // One original slot plus 200 copies. The owner is the address of a value, so naming a slot
    // would leave it stale as soon as the table moved.
    EXPECT_EQ(array->refCount, 201);
    EXPECT_EQ(array->owner, nullptr);

    ScriptValue result;
    result.InitUnset();
    // The lookup hands out the same array and counts the result as one more holder, which Free
    // takes back.
    ASSERT_TRUE(Asset_FindByName("arr150", result));
    EXPECT_EQ(result.Kind(), kKindArray);
    EXPECT_EQ(result.arr, array);
    EXPECT_EQ(array->refCount, 202);
    result.Free();
    EXPECT_EQ(array->refCount, 201);
}

// ---------------------------------------------------------------------------
// Constants from the game's options

TEST_F(ConstantsTest, ValidNames) {
    // The first character must be an ASCII letter or an underscore, and later ones may also be
    // digits. Inner or leading spaces fail because this check does no trimming, and null counts as
    // invalid.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"a", true}, {"_", true}, {"Z9_", true}, {"_x9", true}, {"MAX_SPEED", true},
        {"", false}, {"9a", false}, {"a-b", false}, {"a b", false}, {" a", false}, {"a.b", false},
        {"\xC3\xA9t\xC3\xA9", false}, {"ab\xC3\xA9", false}, {nullptr, false},
    };
    // The replacement text is there because a null char pointer must not be streamed.
    for (const auto& c : cases) EXPECT_EQ(Constant_IsValidName(c.text), c.valid) << (c.text ? c.text : "(null)");
}

TEST_F(ConstantsTest, DataConstantIsTrimmedAndDefinedAsZero) {
    // Spaces, tab, carriage return and line feed are stripped from both ends before the name is
    // checked. The given value has no effect: "123" still yields 0.
    EXPECT_TRUE(Constant_DefineFromData("  \tMyConst \r\n", "123"));
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_TRUE(HasNumber("MyConst", 0));
    EXPECT_EQ(Constant_Count(), 1);
    // Quoted text also defines a real zero, not a string constant.
    EXPECT_TRUE(Constant_DefineFromData("other", "\"text\""));
    EXPECT_TRUE(HasNumber("other", 0));
}

TEST_F(ConstantsTest, DataConstantWithAnInvalidNameIsRejectedWithAMessage) {
    // The message shows the name after trimming, followed by two spaces. An empty, blank or null
    // name therefore leaves three spaces in a row.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"1abc", "Constant name 1abc  is not valid."},
        {"  bad name ", "Constant name bad name  is not valid."},
        {"", "Constant name   is not valid."},
        {"   ", "Constant name   is not valid."},
        {nullptr, "Constant name   is not valid."},
        {"caf\xC3\xA9", "Constant name caf\xC3\xA9  is not valid."},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the size check proves exactly one message per rejected name.
        g_boxes.clear();
        EXPECT_FALSE(Constant_DefineFromData(c.name, "1"));
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], c.message);
    }
    // A rejected name leaves no entry behind.
    EXPECT_EQ(Constant_Count(), 0);
}

TEST_F(ConstantsTest, OverlongInvalidNameMessageIsCut) {
    std::string name(3000, 'x');
    // The one bad character lies beyond the 1023 characters that the message keeps, so the check
    // must read the whole name, not a shortened copy.
    name[1500] = '-';
    EXPECT_FALSE(Constant_DefineFromData(name.c_str(), "0"));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].size(), 1023u);
    // Searching backwards from position 0 is a test for the start of the string: the cut takes
    // away the end.
    EXPECT_EQ(g_boxes[0].rfind("Constant name xxx", 0), 0u);
}

TEST_F(ConstantsTest, PrepareDefinesTheOptionConstantsInOrder) {
    // The repeated name is not an error: it adds a third entry, and the padded one is trimmed
    // before it is stored.
    const char* names[] = {"GRAVITY", " JUMP ", "GRAVITY"};
    const char* values[] = {"9.8", "5", "1"};
    Constant_SetOptionConstants(names, values, 3);
    // Reads the list installed just before, so the options must be set first.
    EXPECT_TRUE(Code_Constant_Prepare());
    EXPECT_EQ(Constant_Count(), 3);
    EXPECT_TRUE(HasNumber("JUMP", 0));
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ConstantsTest, PrepareStopsAtTheFirstRejectedName) {
    const char* names[] = {"ok_one", "2bad", "never"};
    const char* values[] = {"1", "2", "3"};
    Constant_SetOptionConstants(names, values, 3);
    EXPECT_FALSE(Code_Constant_Prepare());
    // What was defined before the failure stays registered; there is no rollback.
    EXPECT_NE(Constant_Find("ok_one"), nullptr);
    // The third name is valid but is not reached, since the loop ends at the second.
    EXPECT_EQ(Constant_Find("never"), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Constant name 2bad  is not valid.");
}

TEST_F(ConstantsTest, PrepareWithoutAListSucceeds) {
    // The count of 5 is there on purpose: null lists must be noticed before the count is used to
    // read them.
    Constant_SetOptionConstants(nullptr, nullptr, 5);
    EXPECT_TRUE(Code_Constant_Prepare());
    EXPECT_EQ(Constant_Count(), 0);
}

// ---------------------------------------------------------------------------
// Asset lookup by name

// Each resource table knows the name "shared" under an index that tells which
// table answered; "sprite_only" only the sprite table knows.
int32_t ByKind(int kind, const char* name) {
    // The answer names the table: kind 3 gives 30, so the tests can see which one replied.
    if (std::strcmp(name, "shared") == 0) return kind * 10;
    if (kind == kAssetSprite && std::strcmp(name, "sprite_only") == 0) return 3;
    // Clashes with a constant on purpose; 4 cannot be mistaken for the colour's 255.
    if (kind == kAssetSprite && std::strcmp(name, "c_red") == 0) return 4;
    // Means that the name is unknown, and the search goes on to the next table.
    return -1;
}
// The lookup receives just a name, so the kind is built into a separate function for each table.
template <int K>
int32_t Lookup(const char* name) {
    return ByKind(K, name);
}
// Position and template argument must agree, since tests install entry k for kind k.
const AssetNameLookup kLookups[kAssetLookupKindCount] = {
    Lookup<0>, Lookup<1>, Lookup<2>, Lookup<3>, Lookup<4>, Lookup<5>,
    Lookup<6>, Lookup<7>, Lookup<8>, Lookup<9>, Lookup<10>,
};

TEST_F(ConstantsTest, AssetLookupTriesTheTablesInOrder) {
    for (int k = 0; k < kAssetLookupKindCount; ++k) Asset_SetNameLookup(static_cast<AssetLookupKind>(k), kLookups[k]);
    ScriptValue result;
    result.InitUnset();
    // Take the tables away from the front: each time the next one answers.
    for (int first = 0; first < kAssetLookupKindCount; ++first) {
        // With first = 3, tables 0 to 2 are already removed and the answer must be 30. The search
        // therefore follows the numeric order of the kinds.
        ASSERT_TRUE(Asset_FindByName("shared", result)) << first;
        EXPECT_EQ(result.Kind(), kKindReal);
        EXPECT_EQ(result.real, first * 10) << first;
        Asset_SetNameLookup(static_cast<AssetLookupKind>(first), nullptr);
    }
    // No table and no constant is left, so the lookup fails and overwrites the previous answer
    // with -1.
    EXPECT_FALSE(Asset_FindByName("shared", result));
    EXPECT_EQ(result.real, -1);
}

TEST_F(ConstantsTest, AssetLookupFallsBackToConstantsCaseSensitively) {
    Constant_RegisterBuiltins();
    ScriptValue result;
    result.InitUnset();
    EXPECT_TRUE(Asset_FindByName("c_red", result));
    EXPECT_EQ(result.real, 255);
    // Constant_Find would accept this spelling; the asset lookup compares exactly, even when it
    // reaches the constants.
    EXPECT_FALSE(Asset_FindByName("C_RED", result));
    EXPECT_EQ(result.Kind(), kKindReal);
    EXPECT_EQ(result.real, -1);

    // A name that is both a sprite and a constant gives the sprite.
    Asset_SetNameLookup(kAssetSprite, kLookups[kAssetSprite]);
    EXPECT_TRUE(Asset_FindByName("c_red", result));
    EXPECT_EQ(result.real, 4);
    EXPECT_TRUE(Asset_FindByName("sprite_only", result));
    EXPECT_EQ(result.real, 3);

    // Newest definition first.
    Constant_AddReal("vk_up", 1000);
    EXPECT_TRUE(Asset_FindByName("vk_up", result));
    EXPECT_EQ(result.real, 1000);
}

TEST_F(ConstantsTest, AssetLookupReleasesTheOldResultAndSharesStrings) {
    ScriptValue text;
    text.InitUnset();
    text.SetString("value");
    Constant_Add("named", text);
    text.Free();

    ScriptValue result;
    result.InitUnset();
    // Gives the result a string of its own, which the lookup has to release before storing the new
    // one.
    result.SetString("old content");
    ASSERT_TRUE(Asset_FindByName("named", result));
    EXPECT_STREQ(result.GetStringText(), "value");
    // The registry and the result each hold one reference to the same text.
    EXPECT_EQ(result.str->refCount, 2);
    result.Free();
    // A null name counts as not found and still sets the result to -1.
    EXPECT_FALSE(Asset_FindByName(nullptr, result));
    EXPECT_EQ(result.real, -1);
}

TEST_F(ConstantsTest, OutOfRangeLookupKindInstallsNothing) {
    // The kind count is one past the last valid kind, and -1 lies just below the first, so both
    // borders are tried.
    EXPECT_EQ(Asset_SetNameLookup(static_cast<AssetLookupKind>(kAssetLookupKindCount), kLookups[0]), nullptr);
    EXPECT_EQ(Asset_SetNameLookup(static_cast<AssetLookupKind>(-1), kLookups[0]), nullptr);
    ScriptValue result;
    result.InitUnset();
    // Lookup 0 knows this name and would answer 0, so a failure here shows that neither call
    // stored it.
    EXPECT_FALSE(Asset_FindByName("shared", result));
}

}  // namespace constants
