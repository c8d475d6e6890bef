// The skeleton animation and drawing built-ins. No skeleton runtime is loaded
// yet: no sprite carries skeleton data and no instance gets an animation
// state, so every routine answers as for a sprite or instance without one,
// after the argument checks that do not depend on a skeleton (the sprite's
// kind, the list handle, the instance id).
#include <cstdint>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsTables.h"
#include "engine/object/Instance.h"
#include "engine/runner/GraphicsArrays.h"
#include "engine/runner/GraphicsBuiltins.h"
#include "engine/runner/SpriteTable.h"

namespace {

using Args = ScriptValue*;


// True for a sprite of the skeleton kind.
bool IsSkeletonSprite(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    return sprite && sprite->kind == kSpriteKindSkeleton;
}

// The list handle is valid, else the data-structure report.
bool ListExists(int32_t handle) {
    if (DsList_Find(handle)) return true;
    Ds_ReportBadHandle();
    return false;
}


// ---------------------------------------------------------------------------
// Acting on the calling instance's skeleton: without one, the default answer.

void F_SkeletonAnimationSet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }
void F_SkeletonAnimationSetExt(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
// skeleton_animation_get and skeleton_animation_get_ext.
void F_SkeletonAnimationGet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetString(""); }
void F_SkeletonAnimationMix(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonAnimationGetDuration(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(0.0);
}
void F_SkeletonAnimationGetFrames(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }
void F_SkeletonAnimationClear(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }
void F_SkeletonAnimationGetFrame(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonAnimationSetFrame(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }
void F_SkeletonSkinSet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonSkinGet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetString(""); }
void F_SkeletonAttachmentSet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonAttachmentGet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetString(""); }
void F_SkeletonAttachmentCreate(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
// The _colour and _color spellings.
void F_SkeletonAttachmentCreateColour(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(-1.0);
}
void F_SkeletonCollisionDrawSet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonBoneDataGet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonBoneDataSet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonBoneStateGet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonBoneStateSet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonSlotColourSet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonSlotColourGet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonSlotAlphaGet(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_SkeletonSlotDataInstance(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
// Without a skeleton the list is left alone and the result has no meaning.
void F_SkeletonFindSlot(ScriptValue&, CInstance*, CInstance*, int, Args) {}

// The pose's bounding box: [0, 0, 0, 0] when there is none.
void F_SkeletonGetMinMax(ScriptValue& result, CInstance*, CInstance*, int, Args) { Graphics_ResultRow(result, 4); }
void F_SkeletonGetNumBounds(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }
// No bounding box with that index: [0, ""].
void F_SkeletonGetBounds(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    if (ScriptValue* row = Graphics_ResultRow(result, 2)) row[1].SetString("");
}

// ---------------------------------------------------------------------------
// The sprite's skeleton data into a list: the sprite must be a skeleton and
// the list must exist. No sprite carries skeleton data yet, so a skeleton
// sprite adds no names.

template <const char* Refusal>
void ListFromSprite(ScriptValue& result, int argc, Args args) {
    result.SetReal(-1.0);
    if (!IsSkeletonSprite(Arg_GivenInt32(argc, args, 0))) {
        Error_Report(Refusal, false);
        return;
    }
    ListExists(Arg_GivenInt32(argc, args, 1));
}

constexpr char kAnimationListRefusal[] = "skeleton_animation_list: Sprite is not a Skeleton";
constexpr char kSkinListRefusal[] = "skeleton_skin_list: Sprite is not a Skeleton";
constexpr char kBoneListRefusal[] = "skeleton_bone_list: Sprite is not a Skeleton";
constexpr char kSlotListRefusal[] = "skeleton_slot_list: Sprite is not a Skeleton";
constexpr char kSlotDataRefusal[] = "skeleton_slot_map: Sprite is not a Skeleton";

void F_SkeletonAnimationList(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite<kAnimationListRefusal>(result, argc, args);
}
void F_SkeletonSkinList(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite<kSkinListRefusal>(result, argc, args);
}
void F_SkeletonBoneList(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite<kBoneListRefusal>(result, argc, args);
}
void F_SkeletonSlotList(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite<kSlotListRefusal>(result, argc, args);
}
void F_SkeletonSlotData(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite<kSlotDataRefusal>(result, argc, args);
}

// ---------------------------------------------------------------------------
// Draws: only skeleton sprites draw, and none has skeleton data yet.

void F_DrawSkeleton(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_DrawSkeletonTime(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }
void F_DrawSkeletonCollision(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(-1.0); }

// Reads only the id of its eleven values until there is a pose to draw.
void F_DrawSkeletonInstance(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    const int32_t id = Arg_GivenInt32(argc, args, 0);
    CInstance* instance = InstanceHash::Find(id);
    if (!instance) {
        Console_Debug()->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    if (!instance->GetSkeleton())
        Console_Debug()->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
}

}  // namespace

void GraphicsRows_SkeletonsBeforeBlend() {
    static const BuiltinRow kSkeletonRows[] = {
        {"skeleton_animation_set", F_SkeletonAnimationSet, 1},
        {"skeleton_animation_get", F_SkeletonAnimationGet, 0},
        {"skeleton_animation_mix", F_SkeletonAnimationMix, 3},
        {"skeleton_animation_set_ext", F_SkeletonAnimationSetExt, 2},
        {"skeleton_animation_get_ext", F_SkeletonAnimationGet, 1},
        {"skeleton_animation_get_duration", F_SkeletonAnimationGetDuration, 1},
        {"skeleton_animation_get_frames", F_SkeletonAnimationGetFrames, 1},
        {"skeleton_animation_clear", F_SkeletonAnimationClear, 1},
        {"skeleton_skin_set", F_SkeletonSkinSet, 2},
        {"skeleton_skin_get", F_SkeletonSkinGet, 2},
        {"skeleton_attachment_set", F_SkeletonAttachmentSet, 2},
        {"skeleton_attachment_get", F_SkeletonAttachmentGet, 2},
        {"skeleton_attachment_create", F_SkeletonAttachmentCreate, 8},
        {"skeleton_attachment_create_colour", F_SkeletonAttachmentCreateColour, 10},
        {"skeleton_attachment_create_color", F_SkeletonAttachmentCreateColour, 10},
        {"skeleton_collision_draw_set", F_SkeletonCollisionDrawSet, 1},
        {"skeleton_bone_data_get", F_SkeletonBoneDataGet, 2},
        {"skeleton_bone_data_set", F_SkeletonBoneDataSet, 2},
        {"skeleton_bone_state_get", F_SkeletonBoneStateGet, 2},
        {"skeleton_bone_state_set", F_SkeletonBoneStateSet, 2},
        {"draw_skeleton", F_DrawSkeleton, 11},
        {"draw_skeleton_time", F_DrawSkeletonTime, 11},
        {"draw_skeleton_instance", F_DrawSkeletonInstance, 4},
        {"draw_skeleton_collision", F_DrawSkeletonCollision, 9},
    };
    Function_AddRows(kSkeletonRows);
}

void GraphicsRows_SkeletonsAfterBlend() {
    static const BuiltinRow kSkeletonRows[] = {
        {"skeleton_animation_list", F_SkeletonAnimationList, 2},
        {"skeleton_skin_list", F_SkeletonSkinList, 2},
        {"skeleton_bone_list", F_SkeletonBoneList, 2},
        {"skeleton_slot_list", F_SkeletonSlotList, 2},
        {"skeleton_slot_data", F_SkeletonSlotData, 2},
        {"skeleton_slot_data_instance", F_SkeletonSlotDataInstance, 1},
        {"skeleton_slot_colour_set", F_SkeletonSlotColourSet, 3},
        {"skeleton_slot_color_set", F_SkeletonSlotColourSet, 3},
        {"skeleton_slot_colour_get", F_SkeletonSlotColourGet, 1},
        {"skeleton_slot_color_get", F_SkeletonSlotColourGet, 1},
        {"skeleton_slot_alpha_get", F_SkeletonSlotAlphaGet, 1},
        {"skeleton_animation_get_frame", F_SkeletonAnimationGetFrame, 1},
        {"skeleton_animation_set_frame", F_SkeletonAnimationSetFrame, 2},
        {"skeleton_get_minmax", F_SkeletonGetMinMax, 0},
        {"skeleton_get_num_bounds", F_SkeletonGetNumBounds, 0},
        {"skeleton_get_bounds", F_SkeletonGetBounds, 1},
        {"skeleton_find_slot", F_SkeletonFindSlot, 3},
    };
    Function_AddRows(kSkeletonRows);
}
