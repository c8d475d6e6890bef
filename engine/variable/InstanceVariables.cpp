// The built-in variables of the instance that runs the code: position and
// motion, identity and flags, alarms, depth and layer, sprite and image state,
// bounding box, path and time line. Getters and setters are called by compiled
// code all the time: each is a field access or one instance operation.
#include <cmath>

#include "engine/code/BuiltinArgs.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/variable/BuiltinVariableDefs.h"
#include "engine/variable/VariableNarrowing.h"
#include "engine/variable/VariableServices.h"

namespace {

// Per-instance variables need an instance; a read or write without one is refused.
#define NEED_SELF() \
    if (!self) return false

inline bool Flag(const CInstance* self, uint32_t bit) { return (self->instanceFlags & bit) != 0; }
// Changes only the given bit and leaves the rest of the flag word alone. There are no side
// effects, so a flag that other structures depend on, such as solid, needs more work in its
// setter.
inline void SetFlag(CInstance* self, uint32_t bit, bool on) {
    if (on)
        self->instanceFlags |= bit;
    else
        self->instanceFlags &= ~bit;
}

// A float field read as a number and written with the rule float.
#define FLOAT_FIELD(field)                                                        \
    bool Get_##field(CInstance* self, int32_t, ScriptValue& result) {             \
        NEED_SELF();                                                              \
        result.SetReal(self->field);                                              \
        return true;                                                              \
    }                                                                             \
    bool Set_##field(CInstance* self, int32_t, const ScriptValue& value) {        \
        NEED_SELF();                                                              \
        self->field = Narrow_Float(Variable_ToReal(value));                       \
        return true;                                                              \
    }

// A float field whose setter is an instance operation.
#define FLOAT_OPERATION(name, field, operation)                                   \
    bool Get_##name(CInstance* self, int32_t, ScriptValue& result) {              \
        NEED_SELF();                                                              \
        result.SetReal(self->field);                                              \
        return true;                                                              \
    }                                                                             \
    bool Set_##name(CInstance* self, int32_t, const ScriptValue& value) {         \
        NEED_SELF();                                                              \
        self->operation(Narrow_Float(Variable_ToReal(value)));                    \
        return true;                                                              \
    }

// ---------------------------------------------------------------------------
// Position and motion

bool Get_x(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(self->x);
    return true;
}
bool Set_x(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // Goes through SetPosition with the current y rather than storing into the field, so a move
    // along one axis takes the same path as any other move. Set_y mirrors this with the current x.
    self->SetPosition(Narrow_Float(Variable_ToReal(value)), self->y);
    return true;
}
bool Get_y(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(self->y);
    return true;
}
bool Set_y(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    self->SetPosition(self->x, Narrow_Float(Variable_ToReal(value)));
    return true;
}

// The FLOAT_FIELD lines store straight into the instance and trigger nothing else. The four
// FLOAT_OPERATION lines read the field directly but write through an instance method, so changing
// one of them to FLOAT_FIELD would drop whatever that method does besides storing.
FLOAT_FIELD(xprevious)
FLOAT_FIELD(yprevious)
FLOAT_FIELD(xstart)
FLOAT_FIELD(ystart)
FLOAT_OPERATION(hspeed, hspeed, SetHspeed)
FLOAT_OPERATION(vspeed, vspeed, SetVspeed)
FLOAT_OPERATION(direction, direction, SetDirection)
FLOAT_OPERATION(speed, speed, SetSpeed)
FLOAT_FIELD(friction)
FLOAT_FIELD(gravity)
FLOAT_FIELD(gravity_direction)

// ---------------------------------------------------------------------------
// Identity, flags, alarms, depth and layer

bool Get_in_collision_tree(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    // Reports whether the instance is in the spatial index at this moment. The table gives it no
    // setter: membership changes through operations such as Set_solid, not by a script writing the
    // flag.
    result.SetReal(Flag(self, kInstanceInSpatialIndex) ? 1.0 : 0.0);
    return true;
}
bool Get_object_index(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    // Like id below, this is read-only to scripts, since its table entry has a null setter.
    result.SetReal(self->objectIndex);
    return true;
}
bool Get_id(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(self->id);
    return true;
}

// alarm[i]: indices outside 0..11 (a plain access included) mean alarm 0.
inline int32_t AlarmIndex(int32_t index) {
    // The cast to unsigned turns a negative index into a huge number, so one comparison covers
    // both ends: 11 stays 11, while 12 and -1 (which becomes 4294967295) both give 0.
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kInstanceAlarmCount) ? index : 0;
}
bool Get_alarm(CInstance* self, int32_t index, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(self->GetAlarm(AlarmIndex(index)));
    return true;
}
bool Set_alarm(CInstance* self, int32_t index, const ScriptValue& value) {
    NEED_SELF();
    // Narrowed to float, then floored: -0.5 sets -1, 2.7 sets 2.
    const float f = Narrow_Float(Variable_ToReal(value));
    // The floor must come before the conversion to an integer, because truncation alone would turn
    // -0.5 into 0 instead of -1.
    self->SetAlarm(AlarmIndex(index), Narrow_Truncate(std::floor(static_cast<double>(f))));
    return true;
}

bool Get_solid(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(Flag(self, kInstanceSolid) ? 1.0 : 0.0);
    return true;
}
// Solidity is tied to the spatial index, so this does more than flip a bit. Turning it on marks
// the instance as moved; turning it off may take the instance out of the index. Writing the value
// it already has repeats the same work.
bool Set_solid(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    if (Flag_NonZero(Variable_ToReal(value))) {
        // The box is marked out of date together with the flag, before the index is told of the
        // move. The next bounding box read through FreshBox then recomputes it.
        self->instanceFlags |= kInstanceSolid | kInstanceBBoxDirty;
        SpatialIndex_MarkMoved(self);
        return true;
    }
    self->instanceFlags &= ~static_cast<uint32_t>(kInstanceSolid);
    // When the index holds all instances, one that is no longer solid still belongs in it, so only
    // the flag changes.
    if (SpatialIndex_AllIndexed) return true;
    // An instance without an object definition is treated as having no object flags, so it is
    // removed from the index below.
    const uint32_t objectFlags = self->objectDef ? self->objectDef->flags : 0;
    // Some objects keep their instances indexed whether solid or not; this flag marks them, and
    // removing those instances here would take them out of the index while they are still expected
    // in it.
    if (!(objectFlags & kObjectDefKeepIndexed)) SpatialIndex_RemoveInstance(self);
    return true;
}

bool Get_visible(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(Flag(self, kInstanceVisible) ? 1.0 : 0.0);
    return true;
}
bool Set_visible(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // Any nonzero number turns the flag on, by the same rule as solid and persistent. The time
    // line flags further down use a different conversion, so the two are not interchangeable for
    // fractional values.
    SetFlag(self, kInstanceVisible, Flag_NonZero(Variable_ToReal(value)));
    return true;
}
bool Get_persistent(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(Flag(self, kInstancePersistent) ? 1.0 : 0.0);
    return true;
}
bool Set_persistent(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    SetFlag(self, kInstancePersistent, Flag_NonZero(Variable_ToReal(value)));
    return true;
}

bool Get_depth(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(self->depth);
    return true;
}
bool Set_depth(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    const float depth = Narrow_Float(Variable_ToReal(value));
    // The value is narrowed before the comparison, so both sides are floats. Writing 0.1 twice is
    // then seen as no change; comparing the double 0.1 with the stored float would differ each
    // time and queue the instance for nothing.
    if (depth == self->depth) return true;
    // The new depth can be read back at once, while the order of the room list follows later.
    self->depth = depth;
    // The room list is re-sorted (or the layer changed) when the step's
    // deferred changes are applied; each instance is listed once.
    if (!DepthChangeList.Contains(self)) DepthChangeList.Add(self);
    return true;
}

bool Get_layer(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    // -1 stands for three cases: the instance is not on a layer, its layer id is not found, or the
    // layer is a dynamic one. Scripts cannot tell them apart from this value.
    int32_t layer = -1;
    RoomLayerInfo info;
    if (Flag(self, kInstanceOnLayer) && VariableServices_Rooms().FindLayer(self->layerId, info) && !info.dynamic)
        layer = info.id;
    result.SetReal(layer);
    return true;
}
bool Set_layer(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // Converted before the instance leaves its layer, so the removal starts only once the new id
    // is known.
    const double d = Variable_ToReal(value);
    VariableRoomServices& rooms = VariableServices_Rooms();
    // Always off the current layer first, even when the id stays the same.
    rooms.LayerRemoveInstance(self);
    // The id is stored even when no such layer exists. The instance is then on no layer, the write
    // still reports success, and Get_layer reads -1 because the lookup fails.
    self->layerId = Narrow_Truncate(d);
    RoomLayerInfo info;
    if (rooms.FindLayer(self->layerId, info)) rooms.LayerAddInstance(self->layerId, self);
    return true;
}

// ---------------------------------------------------------------------------
// Sprite and image

bool Get_sprite_index(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(self->sprite_index);
    return true;
}
bool Set_sprite_index(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // Converted directly to an integer, without the narrowing through float that most setters here
    // use, and then handed to SetSprite rather than stored.
    self->SetSprite(ScriptValue_ToInt32(value));
    return true;
}

bool Get_image_index(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    // Reads through GetImageIndex, while the setter writes the raw field. Code that needs the
    // frame to show should use the method, since the field may hold a number beyond the last frame
    // until the animation step.
    result.SetReal(self->GetImageIndex());
    return true;
}
bool Set_image_index(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // Not wrapped here: the animation step wraps it.
    self->image_index = Narrow_Float(Variable_ToReal(value));
    return true;
}

bool Get_image_single(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    // Any nonzero image_speed, even 0.5, reads as -1, meaning the image is animating. Only a
    // stopped image reports its frame.
    result.SetReal(self->image_speed != 0.0f ? -1.0 : static_cast<double>(self->GetImageIndex()));
    return true;
}
bool Set_image_single(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    const double d = Variable_ToReal(value);
    // One variable controls two fields. Writing 3 stops the animation and selects frame 3, which
    // then reads back through Get_image_single; writing -1 sets the speed to 1 and leaves
    // image_index where it was. An earlier speed such as 0.25 is not remembered.
    if (d < 0.0) {
        self->image_speed = 1.0f;
    } else {
        self->image_speed = 0.0f;
        self->image_index = Narrow_Float(d);
    }
    return true;
}

bool Get_image_number(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    // Asked of the instance on each read instead of being cached here, so it follows a change of
    // sprite. It has no setter.
    result.SetReal(self->GetImageNumber());
    return true;
}

// image_speed is a plain store. The two scales and the angle go through instance methods, because
// they change the shape the instance covers and not only how it is drawn.
FLOAT_FIELD(image_speed)
FLOAT_OPERATION(image_xscale, image_xscale, SetImageXscale)
FLOAT_OPERATION(image_yscale, image_yscale, SetImageYscale)
FLOAT_OPERATION(image_angle, image_angle, SetImageAngle)

bool Get_image_alpha(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(self->image_alpha);
    return true;
}
bool Set_image_alpha(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // Stored before UpdateIdentityTransform runs, so that the update sees the new alpha.
    // Set_image_blend keeps the same order.
    self->image_alpha = Narrow_Float(Variable_ToReal(value));
    self->UpdateIdentityTransform();  // the box does not depend on alpha
    return true;
}

bool Get_image_blend(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(self->image_blend);
    return true;
}
bool Set_image_blend(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // The value is passed as a one-element argument list, read at index 0. It avoids the float
    // route on purpose of precision: a float holds 24 significant bits, so 4278190081 would come
    // back as 4278190080.
    self->image_blend = Arg_GetUInt32(&value, 0);
    self->UpdateIdentityTransform();
    return true;
}

bool Get_mask_index(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(self->mask_index);
    return true;
}
bool Set_mask_index(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // Uses the Narrow_NearestFloat conversion, as path_endaction and timeline_index do, not the
    // integer conversion of sprite_index. Swapping them could change what fractional input
    // selects.
    self->SetMaskIndex(Narrow_NearestFloat(Variable_ToReal(value)));
    return true;
}

// The sprite's size and origin scaled by the instance, in float arithmetic; 0 without a sprite.
bool Get_sprite_width(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    const SpriteShape* s = Instance_FindSprite(self->sprite_index);
    // The scale's sign is kept, so a mirrored instance has a negative width: a 32-pixel sprite at
    // image_xscale -2 gives -64. The cast keeps the product in float, and the result is not
    // rounded to whole pixels.
    result.SetReal(s ? static_cast<float>(s->width) * self->image_xscale : 0.0f);
    return true;
}
bool Get_sprite_height(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    const SpriteShape* s = Instance_FindSprite(self->sprite_index);
    // The vertical counterpart uses image_yscale; image_angle plays no part in either size, so a
    // rotated instance reports the same numbers.
    result.SetReal(s ? static_cast<float>(s->height) * self->image_yscale : 0.0f);
    return true;
}
bool Get_sprite_xoffset(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    const SpriteShape* s = Instance_FindSprite(self->sprite_index);
    // The origin scales and mirrors like the size: an origin of 16 at scale -1.5 gives -24.
    result.SetReal(s ? static_cast<float>(s->xOrigin) * self->image_xscale : 0.0f);
    return true;
}
bool Get_sprite_yoffset(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    const SpriteShape* s = Instance_FindSprite(self->sprite_index);
    result.SetReal(s ? static_cast<float>(s->yOrigin) * self->image_yscale : 0.0f);
    return true;
}

// ---------------------------------------------------------------------------
// Bounding box: recomputed first when out of date.

inline const InstanceBBox& FreshBox(CInstance* self) {
    // A read can therefore modify the instance, which is why the parameter is not const. Setters
    // only need to raise the dirty flag, and several changes in a row cost one computation at the
    // next read.
    if (self->instanceFlags & kInstanceBBoxDirty) self->ComputeBoundingBox(true);
    return self->bbox;
}
bool Get_bbox_left(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    // All four edges must go through FreshBox; reading bbox directly could return the position
    // from before the last move.
    result.SetReal(FreshBox(self).left);
    return true;
}
bool Get_bbox_right(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(FreshBox(self).right);
    return true;
}
bool Get_bbox_top(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(FreshBox(self).top);
    return true;
}
bool Get_bbox_bottom(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(FreshBox(self).bottom);
    return true;
}

// ---------------------------------------------------------------------------
// Path and time line. Without a record each reads the value in parentheses of
// its getter; the setters make the record.

#define RECORD_GETTER(name, field, absent)                                       \
    bool Get_##name(CInstance* self, int32_t, ScriptValue& result) {             \
        NEED_SELF();                                                             \
        const InstancePathTimeline* r = self->pathTimeline;                      \
        result.SetReal(r ? static_cast<double>(r->field) : (absent));            \
        return true;                                                             \
    }

// A record field that the setter only stores (float).
#define RECORD_FLOAT_STORE(name)                                                 \
    bool Set_##name(CInstance* self, int32_t, const ScriptValue& value) {        \
        NEED_SELF();                                                             \
        const float f = Narrow_Float(Variable_ToReal(value));                    \
        InstancePathTimeline* r = self->EnsurePathTimeline();                    \
        if (!r) return false;                                                    \
        r->name = f;                                                             \
        return true;                                                             \
    }

// With no record, path_index and the three time line values read -1 and the others 0. A store
// macro converts the value, creates the record if needed and fails only if it cannot be made. Even
// writing path_speed = 0 creates one, after which every getter reads the record's own fields
// instead of the fallback. path_index has no setter here, so scripts cannot switch paths by
// assignment.
RECORD_GETTER(path_index, path_index, -1.0)
RECORD_GETTER(path_position, path_position, 0.0)
RECORD_GETTER(path_positionprevious, path_positionprevious, 0.0)
RECORD_GETTER(path_speed, path_speed, 0.0)
RECORD_GETTER(path_scale, path_scale, 0.0)
RECORD_GETTER(path_orientation, path_orientation, 0.0)
RECORD_GETTER(path_endaction, path_endaction, 0.0)
RECORD_GETTER(timeline_index, timeline_index, -1.0)
RECORD_GETTER(timeline_position, timeline_position, -1.0)
RECORD_GETTER(timeline_speed, timeline_speed, -1.0)

RECORD_FLOAT_STORE(path_speed)
RECORD_FLOAT_STORE(path_scale)
RECORD_FLOAT_STORE(path_orientation)
RECORD_FLOAT_STORE(timeline_position)
RECORD_FLOAT_STORE(timeline_speed)

bool Set_path_position(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // Unlike the RECORD_FLOAT_STORE setters, this and the next three hand the value to an instance
    // method and report success without checking a result.
    self->SetPathPosition(Narrow_Float(Variable_ToReal(value)));
    return true;
}
bool Set_path_positionprevious(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    self->SetPathPositionPrevious(Narrow_Float(Variable_ToReal(value)));
    return true;
}
bool Set_path_endaction(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    self->SetPathEndAction(Narrow_NearestFloat(Variable_ToReal(value)));
    return true;
}
bool Set_timeline_index(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // Together with path_endaction this takes a whole-number setting, hence the different
    // conversion from the two path positions above.
    self->SetTimelineIndex(Narrow_NearestFloat(Variable_ToReal(value)));
    return true;
}

bool Get_timeline_running(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(Flag(self, kInstanceTimelineRunning) ? 1.0 : 0.0);
    return true;
}
bool Set_timeline_running(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    // The running and looping switches are bits on the instance, not fields of the record. Writing
    // them creates no record, and they can be read and set before a time line is assigned.
    SetFlag(self, kInstanceTimelineRunning, Flag_Nearest(Variable_ToReal(value)));
    return true;
}
bool Get_timeline_loop(CInstance* self, int32_t, ScriptValue& result) {
    NEED_SELF();
    result.SetReal(Flag(self, kInstanceTimelineLoops) ? 1.0 : 0.0);
    return true;
}
bool Set_timeline_loop(CInstance* self, int32_t, const ScriptValue& value) {
    NEED_SELF();
    SetFlag(self, kInstanceTimelineLoops, Flag_Nearest(Variable_ToReal(value)));
    return true;
}

// The macro argument gives both the script-visible name and the function names, so they cannot
// drift apart. Renaming a getter here also renames the variable that BuiltinVariable_FindDef looks
// for.
#define RW(name) {#name, Get_##name, Set_##name}
// The null setter is what makes a variable read-only: registration passes it on, and
// Variable_BuiltIn_GlobalSet refuses an entry without one.
#define RO(name) {#name, Get_##name, nullptr}

// The order here does not affect ids, because entries are found by name and numbered by the
// registration name lists. A new variable needs an entry here and a name in one of those lists.
const BuiltinVariableDef kDefs[] = {
    RW(x),
    RW(y),
    RW(xprevious),
    RW(yprevious),
    RW(xstart),
    RW(ystart),
    RW(hspeed),
    RW(vspeed),
    RW(direction),
    RW(speed),
    RW(friction),
    RW(gravity),
    RW(gravity_direction),
    RO(in_collision_tree),
    RO(object_index),
    RO(id),
    RW(alarm),
    RW(solid),
    RW(visible),
    RW(persistent),
    RW(depth),
    RO(bbox_left),
    RO(bbox_right),
    RO(bbox_top),
    RO(bbox_bottom),
    RW(sprite_index),
    RW(image_index),
    RW(image_single),
    RO(image_number),
    RO(sprite_width),
    RO(sprite_height),
    RO(sprite_xoffset),
    RO(sprite_yoffset),
    RW(image_xscale),
    RW(image_yscale),
    RW(image_angle),
    RW(image_alpha),
    RW(image_blend),
    RW(image_speed),
    RW(mask_index),
    RO(path_index),
    RW(path_position),
    RW(path_positionprevious),
    RW(path_speed),
    RW(path_scale),
    RW(path_orientation),
    RW(path_endaction),
    RW(timeline_index),
    RW(timeline_position),
    RW(timeline_speed),
    RW(timeline_running),
    RW(timeline_loop),
    RW(layer),
};

}  // namespace

// The table is a static array, so the pointer stays valid for the whole run and FindDef may return
// addresses inside it. The count follows the array size by itself.
BuiltinVariableDefTable InstanceVariables_Defs() {
    return {kDefs, static_cast<int32_t>(sizeof kDefs / sizeof kDefs[0])};
}
