// The skeleton animation and drawing built-ins: argument checks, finding the
// skeleton to act on (the calling instance's, or a sprite's data) and the
// lists and maps to fill; the skeleton work itself is the sprite module's
// (engine/sprite/SkeletonSprite.h).
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/builtins/GraphicsArrays.h"
#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsTables.h"
#include "engine/object/Instance.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/SpriteTable.h"

namespace {

using Args = ScriptValue*;

// ---------------------------------------------------------------------------
// Arguments

int32_t I(int argc, Args args, int n) { return Arg_GivenInt32(argc, args, n); }
// Like I, it hands argc down together with the index, so the argument helper can tell a given
// argument from one left out.
float F(int argc, Args args, int n) { return Arg_GivenFloat(argc, args, n); }
// The range test comes before args is touched, so an argument that was not passed reads as the
// fallback text. With argc 1, n = 0 converts the first argument and n = 1 gives the fallback.
const char* S(int argc, Args args, int n) { return n < argc ? Arg_GetString(args, n) : ""; }
// A colour argument: 0xBBGGRR (-1 is white).
uint32_t C(int argc, Args args, int n) { return static_cast<uint32_t>(I(argc, args, n)) & 0xFFFFFFu; }
// A name that may be left out: a text, and not empty.
const char* Name(int argc, Args args, int n) {
    // The range test must come first, because args holds no entry at or past argc. A value that is
    // not a string counts as left out; it is not converted to text, so a number given in a name's
    // place has the same effect as no name.
    if (n >= argc || args[n].Kind() != kKindString) return nullptr;
    const char* text = Arg_GetString(args, n);
    // Folds a null text and an empty one into null, so the draw calls see a single form of "no
    // name".
    return text && *text ? text : nullptr;
}

// Instance_IsGame is tested before self is used, so a caller that is not a game instance gives
// null. A non-null answer therefore also shows that self may be dereferenced, which the animation
// setters rely on when they write self->image_index.
CSkeletonAnimation* SkeletonOf(CInstance* self) { return Instance_IsGame(self) ? self->GetSkeleton() : nullptr; }

// The skeleton sprite with usable data, or null.
CSprite* SkeletonSprite(int32_t index) {
    // Both an index without a sprite and a sprite of another kind give null. The sprite's skeleton
    // pointer is not looked at here, so each user tests sprite->skeleton before going through it.
    CSprite* sprite = Sprite_Get(index);
    return sprite && sprite->kind == kSpriteKindSkeleton ? sprite : nullptr;
}

// Reports the bad handle itself, so a caller only has to return. Callers look for their skeleton
// or sprite first, which means a call that fails on that test never gets as far as the list
// report.
bool ListExists(int32_t handle) {
    if (DsList_Find(handle)) return true;
    Ds_ReportBadHandle();
    return false;
}

// ---------------------------------------------------------------------------
// Animation

void F_SkeletonAnimationSet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    // Failure is 0 here, while F_SkeletonAnimationSetExt answers -1 for the same case; scripts can
    // see the difference.
    result.SetReal(0.0);
    CSkeletonAnimation* s = SkeletonOf(self);
    if (!s) return;
    s->SetAnimation(S(argc, args, 0));
    // The instance's frame counter and the frame of track 0 go back to the start together. If only
    // one were reset, image_index and the skeleton would disagree about the frame. The reset
    // follows SetAnimation so that it acts on the newly chosen animation.
    self->image_index = 0.0f;
    s->SetAnimationFrame(0, 0.0f);
    result.SetReal(1.0);
}

void F_SkeletonAnimationSetExt(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    CSkeletonAnimation* s = SkeletonOf(self);
    if (!s) return;
    const int32_t track = I(argc, args, 1);
    s->SetAnimationOnTrack(S(argc, args, 0), track);
    // Only track 0 is tied to image_index. Setting an animation on track 1 while image_index is 7
    // leaves it at 7, so an overlay does not restart the base animation; on track 0 both counters
    // restart, as in F_SkeletonAnimationSet.
    if (track == 0) {
        self->image_index = 0.0f;
        s->SetAnimationFrame(0, 0.0f);
    }
    result.SetReal(1.0);
}

// skeleton_animation_get and skeleton_animation_get_ext: the track only when one argument is given.
void F_SkeletonAnimationGet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    // Any argument count other than 1 means track 0. Without a skeleton the result is still a
    // text, so scripts get the same type either way.
    result.SetString(s ? s->GetAnimationName(argc == 1 ? I(argc, args, 0) : 0) : "");
}

// The result tells only whether the caller has a skeleton: it is 1 after SetMix whatever that call
// made of the two names.
void F_SkeletonAnimationMix(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (CSkeletonAnimation* s = SkeletonOf(self)) {
        s->SetMix(S(argc, args, 0), S(argc, args, 1), F(argc, args, 2));
        result.SetReal(1.0);
    }
}

// A caller without a skeleton gets 0, not the -1 that many of the other built-ins here use.
void F_SkeletonAnimationGetDuration(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    result.SetReal(s ? s->GetAnimationDuration(S(argc, args, 0)) : 0.0);
}

void F_SkeletonAnimationGetFrames(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    result.SetReal(s ? s->GetAnimationFrameCount(S(argc, args, 0)) : 0.0);
}

// The result stays 0 whether or not there was a skeleton to act on, so a script learns nothing
// from it.
void F_SkeletonAnimationClear(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (CSkeletonAnimation* s = SkeletonOf(self)) s->ClearTrack(I(argc, args, 0));
}

void F_SkeletonAnimationGetFrame(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    // -1 marks the missing skeleton, because 0 is a frame number that a track can really be on.
    result.SetReal(s ? s->GetFrame(I(argc, args, 0)) : -1.0);
}

// Moves the frame of the given track without writing self->image_index here, unlike
// F_SkeletonAnimationSet, which sets both. The result stays 0 in every case.
void F_SkeletonAnimationSetFrame(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (CSkeletonAnimation* s = SkeletonOf(self)) s->SetAnimationFrame(I(argc, args, 0), F(argc, args, 1));
}

// ---------------------------------------------------------------------------
// Skins, slots and attachments

void F_SkeletonSkinSet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    // Set first so that the path without a skeleton needs no else branch; the 1 further down
    // replaces it.
    result.SetReal(-1.0);
    if (CSkeletonAnimation* s = SkeletonOf(self)) {
        s->SetSkin(S(argc, args, 0));
        result.SetReal(1.0);
    }
}

// Takes no arguments into account; the skin belongs to the calling instance's skeleton, not to its
// sprite.
void F_SkeletonSkinGet(ScriptValue& result, CInstance* self, CInstance*, int, Args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    result.SetString(s ? s->GetSkinName() : "");
}

void F_SkeletonAttachmentSet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    CSkeletonAnimation* s = SkeletonOf(self);
    if (!s) return;
    const char* slot = S(argc, args, 0);
    // The type of the second argument picks its meaning. A string is the name of an attachment and
    // goes straight through, so "12" in quotes names an attachment; the number 12 goes to the
    // other branch and selects sprite 12.
    if (argc > 1 && args[1].Kind() == kKindString) {
        s->SetAttachment(slot, Arg_GetString(args, 1), false);
    } else {
        // A sprite index: an attachment named after the sprite, made once.
        CSprite* sprite = Sprite_Get(I(argc, args, 1));
        // Without a sprite, or with an unnamed one, name is null. The creation is then skipped and
        // SetAttachment receives null as the attachment name.
        const char* name = sprite && sprite->name ? sprite->name : nullptr;
        // The sprite's name is the key, so a second call with the same sprite finds the attachment
        // made by the first and only selects it. The new attachment uses subimage 0, the sprite's
        // own origin, white and an alpha of 1.
        if (name && !s->HasMadeAttachment(name))
            s->CreateAttachmentFromSprite(name, sprite, 0, float(sprite->xOrigin), float(sprite->yOrigin), 1.0f, 1.0f,
                                          0.0f, 0xFFFFFFu, 1.0f);
        // Runs after the creation because the slot refers to the attachment by name, so the name
        // has to be known to the skeleton by then.
        s->SetAttachment(slot, name, false);
    }
    result.SetReal(1.0);
}

void F_SkeletonAttachmentGet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    result.SetString(s ? s->GetAttachmentName(S(argc, args, 0)) : "");
}

// skeleton_attachment_create and its colour forms.
void CreateAttachment(ScriptValue& result, CInstance* self, int argc, Args args, uint32_t colour, float alpha) {
    // Shared by the plain and the coloured built-ins. Arguments 0 to 7 mean the same in both, and
    // only colour and alpha differ, which is why the callers supply those two.
    result.SetReal(-1.0);
    CSkeletonAnimation* s = SkeletonOf(self);
    CSprite* sprite = Sprite_Get(I(argc, args, 1));
    const int32_t subimage = I(argc, args, 2);
    // A missing skeleton, a missing sprite or a negative subimage ends the call quietly with -1.
    // Only the wrong kind of sprite, tested next, is written to the console.
    if (!s || !sprite || subimage < 0) return;
    // This test dereferences sprite, so it has to stay below the null test. A sprite that is
    // itself a skeleton fails here.
    if (sprite->kind != kSpriteKindBitmap) {
        Console_Debug()->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                                sprite->name ? sprite->name : "");
        return;
    }
    // Arguments 3 to 7 fill the places where F_SkeletonAttachmentSet puts the sprite's origin, 1,
    // 1 and 0, so a script can choose here what that built-in fixes.
    s->CreateAttachmentFromSprite(S(argc, args, 0), sprite, subimage, F(argc, args, 3), F(argc, args, 4),
                                  F(argc, args, 5), F(argc, args, 6), F(argc, args, 7), colour, alpha);
    result.SetReal(1.0);
}

void F_SkeletonAttachmentCreate(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    // White and an alpha of 1 are the same defaults that F_SkeletonAttachmentSet uses for a
    // sprite.
    CreateAttachment(result, self, argc, args, 0xFFFFFFu, 1.0f);
}

// The _colour and _color spellings.
void F_SkeletonAttachmentCreateColour(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    // The two extra arguments follow the eight shared ones, at indices 8 and 9. The colour is cut
    // to its low 24 bits: -1 becomes 0xFFFFFF, and 0x120000FF becomes 0x0000FF.
    CreateAttachment(result, self, argc, args, C(argc, args, 8), F(argc, args, 9));
}

// The flag is stored on the calling instance's skeleton, so other instances of the same sprite are
// not changed by this call.
void F_SkeletonCollisionDrawSet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (CSkeletonAnimation* s = SkeletonOf(self)) {
        s->drawCollision = Arg_GivenBool(argc, args, 0);
        result.SetReal(1.0);
    }
}

// Op is a member function chosen at compile time, so each bone setter is one instantiation. The
// result has three values: -1 without a skeleton, 0 when Op refuses, 1 when it succeeds.
template <bool (CSkeletonAnimation::*Op)(const char*, int32_t)>
void BoneOp(ScriptValue& result, CInstance* self, int argc, Args args) {
    result.SetReal(-1.0);
    if (CSkeletonAnimation* s = SkeletonOf(self)) result.SetReal((s->*Op)(S(argc, args, 0), I(argc, args, 1)) ? 1.0 : 0.0);
}

// The const twin of BoneOp. A pointer to a const member function has a type of its own and does
// not convert to the non-const one, so the getters cannot be passed to BoneOp.
template <bool (CSkeletonAnimation::*Op)(const char*, int32_t) const>
void BoneQuery(ScriptValue& result, CInstance* self, int argc, Args args) {
    result.SetReal(-1.0);
    if (CSkeletonAnimation* s = SkeletonOf(self)) result.SetReal((s->*Op)(S(argc, args, 0), I(argc, args, 1)) ? 1.0 : 0.0);
}

// The answer itself does not come back as the result: the getter receives the handle in argument
// 1, and the result only says whether it succeeded.
void F_SkeletonBoneDataGet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    BoneQuery<&CSkeletonAnimation::GetBoneData>(result, self, argc, args);
}
void F_SkeletonBoneDataSet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    BoneOp<&CSkeletonAnimation::SetBoneData>(result, self, argc, args);
}
void F_SkeletonBoneStateGet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    BoneQuery<&CSkeletonAnimation::GetBoneState>(result, self, argc, args);
}
// The setter pairs with BoneOp and the getter with BoneQuery; swapping the templates does not
// compile as long as the getters are const and the setters are not.
void F_SkeletonBoneStateSet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    BoneOp<&CSkeletonAnimation::SetBoneState>(result, self, argc, args);
}

void F_SkeletonSlotColourSet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (CSkeletonAnimation* s = SkeletonOf(self)) {
        const char* slot = S(argc, args, 0);
        s->SetSlotColour(slot, I(argc, args, 1));
        s->SetSlotAlpha(slot, F(argc, args, 2));
        result.SetReal(1.0);
    }
}

void F_SkeletonSlotColourGet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    // -1 means that the caller has no skeleton; the same holds for F_SkeletonSlotAlphaGet.
    result.SetReal(s ? s->GetSlotColour(S(argc, args, 0)) : -1.0);
}

void F_SkeletonSlotAlphaGet(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    result.SetReal(s ? s->GetSlotAlpha(S(argc, args, 0)) : -1.0);
}

void F_SkeletonSlotDataInstance(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    CSkeletonAnimation* s = SkeletonOf(self);
    // The skeleton is tested first, so a caller without one gets -1 and no handle report, even if
    // the list handle is bad as well.
    if (!s || !ListExists(I(argc, args, 0))) return;
    // Reads the state of the calling instance's own skeleton, in contrast to F_SkeletonSlotData,
    // which goes by the data of a sprite and needs no instance.
    s->ListSlotState(I(argc, args, 0));
    result.SetReal(1.0);
}

// Leaves the result as the caller prepared it; what is found goes into the list named by argument
// 2, so that list must exist before the call.
void F_SkeletonFindSlot(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    if (!s || !ListExists(I(argc, args, 2))) return;
    // The search belongs to the sprite, but it also takes self, so it can work with this instance
    // and the point in arguments 0 and 1. If the instance has no valid sprite, the list is left as
    // it was.
    if (CSprite* sprite = Sprite_Get(self->sprite_index))
        sprite->FindSkeletonSlots(self, F(argc, args, 0), F(argc, args, 1), I(argc, args, 2));
}

// ---------------------------------------------------------------------------
// Bounds

// The pose's bounding box: [0, 0, 0, 0] when there is none.
void F_SkeletonGetMinMax(ScriptValue& result, CInstance* self, CInstance*, int, Args) {
    // The row is made before anything is tested, so a script gets a four-entry array even when
    // there is no skeleton or no box.
    ScriptValue* row = Graphics_ResultRow(result, 4);
    CSkeletonAnimation* s = SkeletonOf(self);
    float box[4] = {};
    // The row is tested first because Graphics_ResultRow can give null. GetMinMax writes through
    // references into box, and those values reach the row only after it has returned true.
    if (!row || !s || !s->GetMinMax(box[0], box[1], box[2], box[3])) return;
    for (int i = 0; i < 4; ++i) row[i].SetReal(box[i]);
}

// Gives the range for F_SkeletonGetBounds: without a skeleton the count is 0, so a script that
// loops up to it does nothing.
void F_SkeletonGetNumBounds(ScriptValue& result, CInstance* self, CInstance*, int, Args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    result.SetReal(s ? s->GetBoundsCount() : 0.0);
}

// [n, name, x0, y0, ...], or [0, ""] without a bounding box of that index.
void F_SkeletonGetBounds(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    CSkeletonAnimation* s = SkeletonOf(self);
    const char* name = nullptr;
    int32_t count = 0;
    const float* points = nullptr;
    // name, count and points are meaningful only after GetBounds returns true. On failure a
    // two-entry row is still made, and only its text entry is written here.
    if (!s || !s->GetBounds(I(argc, args, 0), name, count, points)) {
        if (ScriptValue* row = Graphics_ResultRow(result, 2)) row[1].SetString("");
        return;
    }
    // Two leading entries plus an x and a y for each point. A box of 4 points makes 2 + 2 * 4 = 10
    // entries: the count, the name, and the coordinates at 2 to 9.
    ScriptValue* row = Graphics_ResultRow(result, 2 + 2 * count);
    if (!row) return;
    row[0].SetReal(count);
    row[1].SetString(name);
    // points holds x and y by turns, so the loop runs over 2 * count floats and not over count
    // points.
    for (int32_t i = 0; i < 2 * count; ++i) row[2 + i].SetReal(points[i]);
}

// ---------------------------------------------------------------------------
// The sprite's skeleton data into a list: the sprite must be a skeleton and
// the list must exist.

enum class ListKind { Animations, Skins, Bones, Slots, SlotData };

// The shared path of the five list built-ins. refusal is the complete error text, so that the
// message names the built-in that the script called; kind selects the listing at the end.
void ListFromSprite(ScriptValue& result, int argc, Args args, const char* refusal, ListKind kind) {
    result.SetReal(-1.0);
    CSprite* sprite = SkeletonSprite(I(argc, args, 0));
    if (!sprite) {
        Error_Report(refusal, false);
        return;
    }
    const int32_t list = I(argc, args, 1);
    // The order matters for what the script sees: a bad handle is reported by ListExists, while
    // skeleton data that is absent or not complete ends the call without a message. IsComplete is
    // reached only after the null test.
    if (!ListExists(list) || !sprite->skeleton || !sprite->skeleton->IsComplete()) return;
    // The listing functions are members of CSkeletonAnimation, so a local one is built from the
    // sprite's data. It belongs to no instance and is gone when the function returns, so no
    // running animation is touched.
    const CSkeletonAnimation data(*sprite->skeleton);
    switch (kind) {
    case ListKind::Animations: data.ListAnimations(list); break;
    case ListKind::Skins: data.ListSkins(list); break;
    case ListKind::Bones: data.ListBones(list); break;
    case ListKind::Slots: data.ListSlots(list); break;
    // The only kind that changes the result. The other four fill their list and leave -1, so for
    // them a script should look at the list and not at the result.
    case ListKind::SlotData:
        data.ListSlotData(list);
        result.SetReal(1.0);
        break;
    }
}

// The instance parameters are unnamed in this wrapper and its siblings: the skeleton comes from
// the sprite in argument 0, so any caller can use them, with or without a skeleton of its own.
void F_SkeletonAnimationList(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite(result, argc, args, "skeleton_animation_list: Sprite is not a Skeleton", ListKind::Animations);
}
void F_SkeletonSkinList(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite(result, argc, args, "skeleton_skin_list: Sprite is not a Skeleton", ListKind::Skins);
}
void F_SkeletonBoneList(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite(result, argc, args, "skeleton_bone_list: Sprite is not a Skeleton", ListKind::Bones);
}
void F_SkeletonSlotList(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite(result, argc, args, "skeleton_slot_list: Sprite is not a Skeleton", ListKind::Slots);
}
void F_SkeletonSlotData(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    ListFromSprite(result, argc, args, "skeleton_slot_map: Sprite is not a Skeleton", ListKind::SlotData);
}

// ---------------------------------------------------------------------------
// Draws: only skeleton sprites draw.

void F_DrawSkeleton(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    // Stays -1 in every case, drawn or not; the other skeleton draws do the same.
    result.SetReal(-1.0);
    const int32_t index = I(argc, args, 0);
    CSprite* sprite = SkeletonSprite(index);
    if (!sprite || !sprite->skeleton) return;
    // The caller's own sprite draws with the caller's animation state.
    CInstance* instance = Instance_IsGame(self) && self->sprite_index == index ? self : nullptr;
    // Argument 3 passes through an integer, so only a whole number reaches DrawAnimation.
    // F_DrawSkeletonTime hands its argument 3 on as a float and keeps the fraction.
    sprite->skeleton->DrawAnimation(Name(argc, args, 1), Name(argc, args, 2), float(I(argc, args, 3)),
                                    F(argc, args, 4), F(argc, args, 5), F(argc, args, 6), F(argc, args, 7),
                                    F(argc, args, 8), C(argc, args, 9), F(argc, args, 10), instance);
}

// Never uses the calling instance, even if it shows the same sprite: the pose follows from the
// names and the time that are passed in.
void F_DrawSkeletonTime(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    CSprite* sprite = SkeletonSprite(I(argc, args, 0));
    // SkeletonSprite vouches only for the kind of the sprite, so the data pointer needs this test
    // of its own.
    if (!sprite || !sprite->skeleton) return;
    sprite->skeleton->DrawAtTime(Name(argc, args, 1), Name(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                                 F(argc, args, 5), F(argc, args, 6), F(argc, args, 7), F(argc, args, 8),
                                 C(argc, args, 9), F(argc, args, 10));
}

void F_DrawSkeletonCollision(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    CSprite* sprite = SkeletonSprite(I(argc, args, 0));
    if (!sprite || !sprite->skeleton) return;
    // There is one name here and not two, so every later argument sits one place lower than in the
    // other draws: the colour is argument 8, not 9.
    sprite->skeleton->DrawCollision(Name(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                                    F(argc, args, 5), F(argc, args, 6), F(argc, args, 7), C(argc, args, 8));
}

void F_DrawSkeletonInstance(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    const int32_t id = I(argc, args, 0);
    // The instance is looked up by the id in argument 0, so it need not be the caller. The two
    // failures that follow are written to the console with that id.
    CInstance* instance = InstanceHash::Find(id);
    if (!instance) {
        Console_Debug()->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    if (!instance->GetSkeleton()) {
        Console_Debug()->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    // The test above covers the instance's own animation object, this one the data of the sprite
    // it shows now. Both are needed, because the draw is called on the sprite's skeleton and
    // receives the instance. This second failure is silent.
    CSprite* sprite = SkeletonSprite(instance->sprite_index);
    if (!sprite || !sprite->skeleton) return;
    sprite->skeleton->DrawInstanceCopy(instance, Name(argc, args, 1), Name(argc, args, 2), F(argc, args, 3),
                                       F(argc, args, 4), F(argc, args, 5), F(argc, args, 6), F(argc, args, 7),
                                       F(argc, args, 8), C(argc, args, 9), F(argc, args, 10));
}

}  // namespace

// Adds the first of two groups of rows. Both the plain and the _ext form of skeleton_animation_get
// lead to one function, which tells them apart by argument count, and the two spellings of colour
// share a function too.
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
    // The array is passed whole with no separate count, so a row can be added above without
    // another edit here.
    Function_AddRows(kSkeletonRows);
}

// Adds the second group: the lists, slots, frames and bounds. It is a separate function so that
// its caller can register other rows between the two groups.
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
