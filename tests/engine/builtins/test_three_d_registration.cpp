// The 3D module's registrar: the legacy block only without version-2 mode,
// the common block always, the version-2 block only with it, every name in
// its order with its argument count; the names that share a routine (the
// colour spellings, the two light name sets, the filter and repeat
// spellings); and the version-2 block's opaque white draw colour and
// identity base of the script matrix stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/graphics/DrawState.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/BuiltinCallTestSupport.h"

namespace test_three_d_registration {

using builtincall::Row;

const Row kLegacyRows[] = {
    {"d3d_start", 0}, {"d3d_end", 0}, {"d3d_set_perspective", 1}, {"d3d_set_hidden", 1}, {"d3d_set_depth", 1},
    {"d3d_set_shading", 1}, {"d3d_set_fog", 4}, {"d3d_set_culling", 1}, {"d3d_set_zwriteenable", 1},
    {"d3d_primitive_begin", 1}, {"d3d_primitive_begin_texture", 2}, {"d3d_primitive_end", 0}, {"d3d_vertex", 3},
    {"d3d_vertex_color", 5}, {"d3d_vertex_colour", 5}, {"d3d_vertex_texture", 5}, {"d3d_vertex_texture_color",
    7}, {"d3d_vertex_texture_colour", 7}, {"d3d_vertex_normal", 6}, {"d3d_vertex_normal_color", 8},
    {"d3d_vertex_normal_colour", 8}, {"d3d_vertex_normal_texture", 8}, {"d3d_vertex_normal_texture_color", 10},
    {"d3d_vertex_normal_texture_colour", 10}, {"d3d_draw_block", 9}, {"d3d_draw_cylinder", 11},
    {"d3d_draw_cone", 11}, {"d3d_draw_ellipsoid", 10}, {"d3d_draw_wall", 9}, {"d3d_draw_floor", 9},
    {"d3d_set_projection", 9}, {"d3d_set_projection_ext", 13}, {"d3d_set_projection_ortho", 5},
    {"d3d_set_projection_perspective", 5}, {"d3d_transform_set_identity", 0}, {"d3d_transform_set_translation",
    3}, {"d3d_transform_set_scaling", 3}, {"d3d_transform_set_rotation_x", 1}, {"d3d_transform_set_rotation_y",
    1}, {"d3d_transform_set_rotation_z", 1}, {"d3d_transform_set_rotation_axis", 4},
    {"d3d_transform_add_translation", 3}, {"d3d_transform_add_scaling", 3}, {"d3d_transform_add_rotation_x", 1},
    {"d3d_transform_add_rotation_y", 1}, {"d3d_transform_add_rotation_z", 1},
    {"d3d_transform_add_rotation_axis", 4}, {"d3d_transform_stack_clear", 0}, {"d3d_transform_stack_empty", 0},
    {"d3d_transform_stack_push", 0}, {"d3d_transform_stack_pop", 0}, {"d3d_transform_stack_top", 0},
    {"d3d_transform_stack_discard", 0}, {"d3d_transform_vertex", 3}, {"d3d_model_create", 0},
    {"d3d_model_destroy", 1}, {"d3d_model_clear", 1}, {"d3d_model_load", 2}, {"d3d_model_save", 2},
    {"d3d_model_load_buffer", 2}, {"d3d_model_save_buffer", 2}, {"d3d_model_draw", 5},
    {"d3d_model_primitive_begin", 2}, {"d3d_model_primitive_end", 1}, {"d3d_model_vertex", 4},
    {"d3d_model_vertex_color", 6}, {"d3d_model_vertex_colour", 6}, {"d3d_model_vertex_texture", 6},
    {"d3d_model_vertex_texture_color", 8}, {"d3d_model_vertex_texture_colour", 8}, {"d3d_model_vertex_normal",
    7}, {"d3d_model_vertex_normal_color", 9}, {"d3d_model_vertex_normal_colour", 9},
    {"d3d_model_vertex_normal_texture", 9}, {"d3d_model_vertex_normal_texture_color", 11},
    {"d3d_model_vertex_normal_texture_colour", 11}, {"d3d_model_block", 9}, {"d3d_model_cylinder", 11},
    {"d3d_model_cone", 11}, {"d3d_model_ellipsoid", 10}, {"d3d_model_wall", 9}, {"d3d_model_floor", 9},
    {"d3d_light_define_ambient", 1}, {"d3d_light_define_direction", 5}, {"d3d_light_define_point", 6},
    {"d3d_light_enable", 2}, {"d3d_set_lighting", 1}, {"Zarnic_EnableAlphaBlend", 1}, {"draw_enable_alphablend",
    1}
};
const Row kCommonRows[] = {
    {"matrix_get", 1}, {"matrix_set", 2}, {"matrix_build_identity", 0}, {"matrix_build", 9},
    {"matrix_build_lookat", 9}, {"matrix_build_projection_ortho", 4}, {"matrix_build_projection_perspective",
    4}, {"matrix_build_projection_perspective_fov", 4}, {"matrix_multiply", 2}, {"matrix_transform_vertex", 4},
    {"frustum_build", 0}, {"frustum_test_sphere", 4}, {"draw_texture_flush", 0}, {"draw_flush", 0}
};
const Row kVersion2Rows[] = {
    {"matrix_stack_push", 0}, {"matrix_stack_pop", 0}, {"matrix_stack_set", 1}, {"matrix_stack_clear", 0},
    {"matrix_stack_top", 0}, {"matrix_stack_is_empty", 0}, {"gpu_set_blendenable", 1}, {"gpu_set_ztestenable",
    1}, {"gpu_set_zfunc", 1}, {"gpu_set_zwriteenable", 1}, {"gpu_set_fog", -1}, {"gpu_set_cullmode", 1},
    {"gpu_set_blendmode", 1}, {"gpu_set_blendmode_ext", -1}, {"gpu_set_blendmode_ext_sepalpha", -1},
    {"gpu_set_colorwriteenable", -1}, {"gpu_set_colourwriteenable", -1}, {"gpu_set_alphatestenable", 1},
    {"gpu_set_alphatestref", 1}, {"gpu_set_alphatestfunc", 1}, {"gpu_set_texfilter", 1},
    {"gpu_set_texfilter_ext", 2}, {"gpu_set_texrepeat", 1}, {"gpu_set_texrepeat_ext", 2}, {"gpu_set_tex_filter",
    1}, {"gpu_set_tex_filter_ext", 2}, {"gpu_set_tex_repeat", 1}, {"gpu_set_tex_repeat_ext", 2},
    {"gpu_set_tex_mip_filter", 1}, {"gpu_set_tex_mip_filter_ext", 2}, {"gpu_set_tex_mip_bias", 1},
    {"gpu_set_tex_mip_bias_ext", 2}, {"gpu_set_tex_min_mip", 1}, {"gpu_set_tex_min_mip_ext", 2},
    {"gpu_set_tex_max_mip", 1}, {"gpu_set_tex_max_mip_ext", 2}, {"gpu_set_tex_max_aniso", 1},
    {"gpu_set_tex_max_aniso_ext", 2}, {"gpu_set_tex_mip_enable", 1}, {"gpu_set_tex_mip_enable_ext", 2},
    {"gpu_get_blendenable", 0}, {"gpu_get_ztestenable", 0}, {"gpu_get_zfunc", 0}, {"gpu_get_zwriteenable", 0},
    {"gpu_get_fog", 0}, {"gpu_get_cullmode", 0}, {"gpu_get_blendmode", 0}, {"gpu_get_blendmode_ext", 0},
    {"gpu_get_blendmode_ext_sepalpha", 0}, {"gpu_get_blendmode_src", 0}, {"gpu_get_blendmode_dest", 0},
    {"gpu_get_blendmode_srcalpha", 0}, {"gpu_get_blendmode_destalpha", 0}, {"gpu_get_colorwriteenable", 0},
    {"gpu_get_colourwriteenable", 0}, {"gpu_get_alphatestenable", 0}, {"gpu_get_alphatestref", 0},
    {"gpu_get_alphatestfunc", 0}, {"gpu_get_texfilter", 0}, {"gpu_get_texfilter_ext", 1}, {"gpu_get_texrepeat",
    0}, {"gpu_get_texrepeat_ext", 1}, {"gpu_get_tex_filter", 0}, {"gpu_get_tex_filter_ext", 1},
    {"gpu_get_tex_repeat", 0}, {"gpu_get_tex_repeat_ext", 1}, {"gpu_get_tex_mip_filter", 0},
    {"gpu_get_tex_mip_filter_ext", 1}, {"gpu_get_tex_mip_bias", 0}, {"gpu_get_tex_mip_bias_ext", 1},
    {"gpu_get_tex_min_mip", 0}, {"gpu_get_tex_min_mip_ext", 1}, {"gpu_get_tex_max_mip", 0},
    {"gpu_get_tex_max_mip_ext", 1}, {"gpu_get_tex_max_aniso", 0}, {"gpu_get_tex_max_aniso_ext", 1},
    {"gpu_get_tex_mip_enable", 0}, {"gpu_get_tex_mip_enable_ext", 1}, {"gpu_push_state", 0}, {"gpu_pop_state",
    0}, {"gpu_get_state", 0}, {"gpu_set_state", 1}, {"draw_light_define_ambient", 1},
    {"draw_light_define_direction", 5}, {"draw_light_define_point", 6}, {"draw_light_enable", 2},
    {"draw_set_lighting", 1}, {"draw_light_get_ambient", 0}, {"draw_light_get", 1}, {"draw_get_lighting", 0}
};

// Names registered with one routine, within one mode.
const std::vector<std::vector<const char*>> kLegacyTwins = {
    {"d3d_vertex_color", "d3d_vertex_colour"},
    {"d3d_vertex_texture_color", "d3d_vertex_texture_colour"},
    {"d3d_vertex_normal_color", "d3d_vertex_normal_colour"},
    {"d3d_vertex_normal_texture_color", "d3d_vertex_normal_texture_colour"},
    {"d3d_model_vertex_color", "d3d_model_vertex_colour"},
    {"d3d_model_vertex_texture_color", "d3d_model_vertex_texture_colour"},
    {"d3d_model_vertex_normal_color", "d3d_model_vertex_normal_colour"},
    {"d3d_model_vertex_normal_texture_color", "d3d_model_vertex_normal_texture_colour"},
    {"Zarnic_EnableAlphaBlend", "draw_enable_alphablend"},
};
const std::vector<std::vector<const char*>> kVersion2Twins = {
    {"gpu_set_colorwriteenable", "gpu_set_colourwriteenable"},
    {"gpu_get_colorwriteenable", "gpu_get_colourwriteenable"},
    {"gpu_set_texfilter", "gpu_set_tex_filter"},
    {"gpu_set_texfilter_ext", "gpu_set_tex_filter_ext"},
    {"gpu_set_texrepeat", "gpu_set_tex_repeat"},
    {"gpu_set_texrepeat_ext", "gpu_set_tex_repeat_ext"},
    {"gpu_get_texfilter", "gpu_get_tex_filter"},
    {"gpu_get_texfilter_ext", "gpu_get_tex_filter_ext"},
    {"gpu_get_texrepeat", "gpu_get_tex_repeat"},
    {"gpu_get_texrepeat_ext", "gpu_get_tex_repeat_ext"},
};
// The legacy light names and the version-2 names that run the same routine.
const std::pair<const char*, const char*> kLightNames[] = {
    {"d3d_light_define_ambient", "draw_light_define_ambient"},
    {"d3d_light_define_direction", "draw_light_define_direction"},
    {"d3d_light_define_point", "draw_light_define_point"},
    {"d3d_light_enable", "draw_light_enable"},
    {"d3d_set_lighting", "draw_set_lighting"},
};

constexpr int kLegacyCount = sizeof kLegacyRows / sizeof kLegacyRows[0];
constexpr int kCommonCount = sizeof kCommonRows / sizeof kCommonRows[0];
constexpr int kVersion2Count = sizeof kVersion2Rows / sizeof kVersion2Rows[0];
static_assert(kLegacyCount + kCommonCount + kVersion2Count == 193);

class ThreeDRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        savedVersion2_ = Version2Mode;
        savedColour_ = Draw_GetColour();
        Function_FreeTable();
    }
    void TearDown() override {
        Function_FreeTable();
        Draw_SetColour(savedColour_);
        Version2Mode = savedVersion2_;
    }
    // A fresh table of the registrar's names in the given mode.
    static void Register(uint8_t version2) {
        Function_FreeTable();
        Version2Mode = version2;
        Function_3D_Init();
    }

private:
    uint8_t savedVersion2_ = 0;
    uint32_t savedColour_ = 0;
};

TEST_F(ThreeDRegistrationTest, EachModeRegistersItsBlocksInOrderAndNothingOfTheOther) {
    struct Case {
        uint8_t version2;
        std::span<const Row> first, second, absent;
    };
    const Case cases[] = {
        {0, kLegacyRows, kCommonRows, kVersion2Rows},
        {1, kCommonRows, kVersion2Rows, kLegacyRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version2));
        Register(c.version2);
        EXPECT_EQ(g_BuiltinTable.count, static_cast<int>(c.first.size() + c.second.size()));
        builtincall::ExpectRegisteredRows(c.first);
        builtincall::ExpectRegisteredRows(c.second, static_cast<int>(c.first.size()));
        for (const Row& row : c.absent) EXPECT_EQ(builtincall::RegisteredCount(row.name), -2) << row.name;
    }
}

TEST_F(ThreeDRegistrationTest, SpellingsOfOneBuiltinShareItsRoutine) {
    struct Case {
        uint8_t version2;
        const std::vector<std::vector<const char*>>* twins;
    };
    for (const Case& c : {Case{0, &kLegacyTwins}, Case{1, &kVersion2Twins}}) {
        Register(c.version2);
        for (const auto& group : *c.twins) {
            const BuiltinRoutine routine = builtincall::RoutineOf(group[0]);
            ASSERT_NE(routine, nullptr) << group[0];
            for (const char* name : group) EXPECT_EQ(builtincall::RoutineOf(name), routine) << name;
        }
    }
    // The two light name sets run the same routines; each set exists in its mode only.
    Register(0);
    std::vector<BuiltinRoutine> legacy;
    for (const auto& [oldName, newName] : kLightNames) {
        legacy.push_back(builtincall::RoutineOf(oldName));
        EXPECT_EQ(builtincall::RegisteredCount(newName), -2) << newName;
    }
    Register(1);
    for (size_t i = 0; i < legacy.size(); ++i) {
        EXPECT_NE(legacy[i], nullptr) << kLightNames[i].first;
        EXPECT_EQ(builtincall::RoutineOf(kLightNames[i].second), legacy[i]) << kLightNames[i].second;
        EXPECT_EQ(builtincall::RegisteredCount(kLightNames[i].first), -2) << kLightNames[i].first;
    }
}

TEST_F(ThreeDRegistrationTest, OnlyTheVersion2BlockMakesTheDrawColourOpaqueWhite) {
    for (uint8_t version2 : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(version2));
        Draw_SetColour(0xFF000000u);
        Register(version2);
        EXPECT_EQ(Draw_GetColour(), version2 ? 0xFFFFFFFFu : 0xFF000000u);
    }
}

// Entry 0 of the script matrix stack, read through the stack's own top
// routine while nothing is pushed.
std::vector<double> StackBase() {
    ScriptValue result{};
    result.SetUndefined();
    builtins3d::F_MatrixStackTop(result, nullptr, nullptr, 0, nullptr);
    std::vector<double> out;
    if (result.Kind() == kKindArray && result.arr && result.arr->rowCount > 0)
        for (int32_t i = 0; i < result.arr->rows[0].length; ++i) out.push_back(result.arr->rows[0].values[i].real);
    result.Free();
    return out;
}

TEST_F(ThreeDRegistrationTest, OnlyTheVersion2BlockSetsTheStackBaseToIdentity) {
    const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<double> scaled = identity;
    scaled[0] = scaled[5] = scaled[10] = 3;
    for (uint8_t version2 : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(version2));
        ScriptValue cleared{};
        builtins3d::F_MatrixStackClear(cleared, nullptr, nullptr, 0, nullptr);
        cleared.Free();
        ScriptValue matrix{};
        matrix.SetUndefined();
        for (int32_t i = 0; i < 16; ++i) matrix.ArrayElementForWrite(i)->SetReal(scaled[static_cast<size_t>(i)]);
        ScriptValue ignored{};
        ignored.SetUndefined();
        builtins3d::F_MatrixStackSet(ignored, nullptr, nullptr, 1, &matrix);
        ignored.Free();
        matrix.Free();
        ASSERT_EQ(StackBase(), scaled);
        Register(version2);
        EXPECT_EQ(StackBase(), version2 ? identity : scaled);
    }
    ScriptValue ignored{};
    builtins3d::F_MatrixStackClear(ignored, nullptr, nullptr, 0, nullptr);
    ignored.Free();
    EXPECT_EQ(StackBase(), identity);
}

}  // namespace test_three_d_registration
