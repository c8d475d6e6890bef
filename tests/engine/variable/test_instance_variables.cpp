// The per-instance built-in variables: what each write stores and reads back,
// alarms and their index folding, image_single, flags, deferred depth, layers,
// the sprite-derived sizes, the bounding box and the path and time-line record.
#include "tests/engine/variable/VariableTestSupport.h"

using namespace vartest;

namespace instance_variables {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class InstanceVariableTest : public VariableTest {};

// The value a double has after passing through a float. F(0.1) is slightly above 0.1, and the
// exact comparisons below would fail without it. Values such as 12.25 or -7.5 fit a float exactly
// and are written plainly.
constexpr double F(double d) { return static_cast<double>(static_cast<float>(d)); }

// Each row writes one double and compares what comes back exactly. The rows show which rule a
// setter uses. Nearest rounding takes ties to the even number, so 2.5 gives 2 and 3.5 gives 4. A
// blend of -1 wraps to 4294967295. A solid of -1 is on, because it rounds to something other than
// zero, while a timeline_running of -1 is off, because that rule wants a positive result. A
// direction of 450 comes back as 90, but -90 stays as it is.
TEST_F(InstanceVariableTest, WrittenValuesReadBackNarrowedByTheirRule) {
    struct Case {
        const char* name;
        double written;
        double read;
    };
    const Case cases[] = {
        // float
        {"x", 12.25, 12.25},
        {"x", 0.1, F(0.1)},
        {"y", -7.5, -7.5},
        {"xprevious", 3.3, F(3.3)},
        {"yprevious", 4, 4},
        {"xstart", 1e10, F(1e10)},
        {"ystart", -2, -2},
        {"friction", 0.25, 0.25},
        {"gravity", 0.5, 0.5},
        {"gravity_direction", 90, 90},
        {"image_speed", 0.3, F(0.3)},
        {"image_index", 2.5, 2.5},
        {"image_xscale", -2, -2},
        {"image_yscale", 3, 3},
        {"image_angle", 45, 45},
        {"image_alpha", 0.1, F(0.1)},
        {"depth", -100.7, F(-100.7)},
        {"hspeed", 3, 3},
        {"vspeed", -4, -4},
        {"speed", 6, 6},
        {"direction", 450, 90},
        {"direction", -90, -90},
        {"path_speed", 4.5, 4.5},
        {"path_scale", 2, 2},
        {"path_orientation", 33.3, F(33.3)},
        {"timeline_position", 7.5, 7.5},
        {"timeline_speed", 0.1, F(0.1)},
        // clamped path positions
        {"path_position", 0.25, 0.25},
        {"path_position", 1.5, 1},
        {"path_position", -3, 0},
        {"path_positionprevious", 2, 1},
        {"path_positionprevious", -1, 0},
        // nearest-float
        {"mask_index", 2.5, 2},
        {"mask_index", 3.5, 4},
        {"path_endaction", 2.5, 2},
        {"timeline_index", 3.5, 4},
        {"timeline_index", 0.50000001, 0},
        // unsigned colour
        {"image_blend", 255, 255},
        {"image_blend", -1, 4294967295.0},
        // flag-nonzero
        {"solid", -1, 1},
        {"solid", 0.5, 0},
        {"visible", -1, 1},
        {"visible", 0.5, 0},
        {"visible", 0.6, 1},
        {"persistent", 2, 1},
        {"persistent", 0.4, 0},
        // flag-nearest
        {"timeline_running", -1, 0},
        {"timeline_running", 1, 1},
        {"timeline_running", 0.5, 0},
        {"timeline_loop", 0.6, 1},
        {"timeline_loop", -3, 0},
        // truncating integer conversion
        {"sprite_index", 1.7, 1},
        {"sprite_index", -1, -1},
    };
    for (const Case& c : cases) {
        // A new instance for each row, so that no row depends on what an earlier one stored: speed
        // and direction, for example, share state with hspeed and vspeed.
        CInstance* self = NewInstance();
        EXPECT_TRUE(SetNumber(self, c.name, c.written)) << c.name;
        EXPECT_EQ(GetNumber(self, c.name), c.read) << c.name << " written " << c.written;
    }
    // Odd values are narrowed or clamped, never reported as errors.
    EXPECT_TRUE(g_fatal.empty());
}

// A string that reads as a number is stored as that number. Any other string raises an error, and
// since RecordFatal returns, the test carries on after it and can inspect the text.
TEST_F(InstanceVariableTest, NumberTextsConvertAndOtherTextsRaiseTheConversionError) {
    CInstance* self = NewInstance();
    Text number("12.5");
    EXPECT_TRUE(Set(self, "x", number.value));
    EXPECT_EQ(self->x, 12.5f);
    EXPECT_TRUE(g_fatal.empty());

    Text word("abc");
    Set(self, "y", word.value);
    // Stops the test when nothing was recorded. The search then looks for a part of the text, so
    // wording around the message does not matter.
    ASSERT_FALSE(g_fatal.empty());
    EXPECT_TRUE(AnyContains(g_fatal, "unable to convert string \"abc\" to number"));
}

TEST_F(InstanceVariableTest, IdentityAndCollisionTreeReadTheRecord) {
    CInstance* self = NewInstance(0, 0, false, 1);
    EXPECT_EQ(GetNumber(self, "id"), self->id);
    EXPECT_EQ(GetNumber(self, "object_index"), 1);
    EXPECT_EQ(GetNumber(self, "in_collision_tree"), 0);
    self->instanceFlags |= kInstanceInSpatialIndex;
    EXPECT_EQ(GetNumber(self, "in_collision_tree"), 1);
}

// The steps build on one another. Components 3 and -4 give a speed of 5. Turning to 180 keeps that
// speed and gives the components -5 and 0. A speed of 2 then keeps the direction and gives an
// hspeed of -2. The comparisons allow a small error because the components come from float
// trigonometry.
TEST_F(InstanceVariableTest, MotionSettersKeepBothFormsOfTheSpeedVector) {
    CInstance* self = NewInstance();
    SetNumber(self, "hspeed", 3);
    SetNumber(self, "vspeed", -4);
    EXPECT_NEAR(GetNumber(self, "speed"), 5, 1e-5);
    SetNumber(self, "direction", 180);
    EXPECT_NEAR(GetNumber(self, "hspeed"), -5, 1e-5);
    EXPECT_NEAR(GetNumber(self, "vspeed"), 0, 1e-5);
    SetNumber(self, "speed", 2);
    EXPECT_NEAR(GetNumber(self, "hspeed"), -2, 1e-5);
}

TEST_F(InstanceVariableTest, XAndYMoveTheInstanceAndMarkItsBox) {
    CInstance* self = NewInstance(1, 2);
    // Cleared by hand so that the check below proves the write set it again.
    self->instanceFlags &= ~static_cast<uint32_t>(kInstanceBBoxDirty);
    const int moved = spatial.moved;
    SetNumber(self, "x", 10);
    EXPECT_EQ(self->x, 10.0f);
    EXPECT_EQ(self->y, 2.0f);
    EXPECT_TRUE(self->instanceFlags & kInstanceBBoxDirty);
    // Asks for at least one mark, not an exact number. The checks around it show that a write to
    // one coordinate leaves the other alone.
    EXPECT_GT(spatial.moved, moved);
    SetNumber(self, "y", 20);
    EXPECT_EQ(self->x, 10.0f);
    EXPECT_EQ(self->y, 20.0f);
}

// The valid indices are 0 to 11; 12, -1, -7 and plain access all land on alarm 0. Values are
// rounded down, not truncated: 2.7 gives 2, and -0.5 gives -1 where truncation would give 0. The
// last write to alarm 0 stores 4, which is what the reads at 12 and -7 return, while alarm 11
// keeps its 9.
TEST_F(InstanceVariableTest, AlarmIndexOutsideTheRangeMeansAlarmZero) {
    CInstance* self = NewInstance();
    EXPECT_TRUE(SetNumber(self, "alarm", 5, 12));
    EXPECT_EQ(self->GetAlarm(0), 5);
    EXPECT_TRUE(SetNumber(self, "alarm", 2.7));  // plain access
    EXPECT_EQ(self->GetAlarm(0), 2);
    EXPECT_TRUE(SetNumber(self, "alarm", -0.5, 0));
    EXPECT_EQ(self->GetAlarm(0), -1);
    EXPECT_TRUE(SetNumber(self, "alarm", 9, 11));
    EXPECT_EQ(self->GetAlarm(11), 9);
    EXPECT_TRUE(SetNumber(self, "alarm", 4, -1));
    EXPECT_EQ(self->GetAlarm(0), 4);

    EXPECT_EQ(GetNumber(self, "alarm", 11), 9);
    EXPECT_EQ(GetNumber(self, "alarm", 12), 4);
    EXPECT_EQ(GetNumber(self, "alarm", -7), 4);
    EXPECT_EQ(GetNumber(self, "alarm", 3), -1);  // not running
}

// The variable has no storage of its own. It reads -1 while image_speed is not zero, and the image
// index once the animation stands still. Writing 2 stops the animation on frame 2. Writing -1 sets
// the speed to 1, not back to the earlier 0.5, and leaves the frame where it was.
TEST_F(InstanceVariableTest, ImageSingleStopsOrRestartsTheAnimation) {
    CInstance* self = NewInstance();
    self->image_index = 1.0f;
    self->image_speed = 0.5f;
    EXPECT_EQ(GetNumber(self, "image_single"), -1);

    SetNumber(self, "image_single", 2);
    EXPECT_EQ(self->image_speed, 0.0f);
    EXPECT_EQ(self->image_index, 2.0f);
    EXPECT_EQ(GetNumber(self, "image_single"), 2);

    SetNumber(self, "image_single", -1);
    EXPECT_EQ(self->image_speed, 1.0f);
    EXPECT_EQ(self->image_index, 2.0f);
}

// Turning solid on marks the instance as moved once and makes its box dirty. Turning it off
// removes the instance from the index, unless its object carries kObjectDefKeepIndexed or every
// instance is indexed.
TEST_F(InstanceVariableTest, SolidTakesTheInstanceOutOfTheIndexUnlessItIsKept) {
    CInstance* plain = NewInstance(0, 0, false, 0);
    plain->instanceFlags &= ~static_cast<uint32_t>(kInstanceBBoxDirty);
    const int moved = spatial.moved;
    SetNumber(plain, "solid", 1);
    EXPECT_TRUE(plain->instanceFlags & kInstanceSolid);
    EXPECT_TRUE(plain->instanceFlags & kInstanceBBoxDirty);
    EXPECT_EQ(spatial.moved, moved + 1);

    int removed = spatial.removed;
    SetNumber(plain, "solid", 0);
    EXPECT_FALSE(plain->instanceFlags & kInstanceSolid);
    EXPECT_EQ(spatial.removed, removed + 1);

    // Kept by its object's flags.
    CInstance* kept = NewInstance(0, 0, false, 1);
    // The count is taken again, since the write to the plain instance has raised it by one.
    removed = spatial.removed;
    SetNumber(kept, "solid", 0);
    EXPECT_EQ(spatial.removed, removed);

    // Kept while every instance is indexed.
    SpatialIndex_AllIndexed = true;
    SetNumber(plain, "solid", 0);
    EXPECT_EQ(spatial.removed, removed);
}

// The identity flag stands for an instance drawn with no scaling, fading or tint. Each property is
// changed and put back before the next is tried, so every loss of the flag can be put down to one
// write.
TEST_F(InstanceVariableTest, AlphaAndBlendRecomputeTheIdentityTransform) {
    CInstance* self = NewInstance();
    self->UpdateIdentityTransform();
    // The later checks that the flag is gone would prove nothing if it had not been set to begin
    // with, so the test stops here in that case.
    ASSERT_TRUE(self->instanceFlags & kInstanceIdentityTransform);
    self->instanceFlags &= ~static_cast<uint32_t>(kInstanceBBoxDirty);

    SetNumber(self, "image_alpha", 0.5);
    EXPECT_FALSE(self->instanceFlags & kInstanceIdentityTransform);
    SetNumber(self, "image_alpha", 1);
    EXPECT_TRUE(self->instanceFlags & kInstanceIdentityTransform);
    EXPECT_FALSE(self->instanceFlags & kInstanceBBoxDirty);  // alpha does not move the box

    SetNumber(self, "image_blend", 0);
    EXPECT_FALSE(self->instanceFlags & kInstanceIdentityTransform);
    // White is the neutral blend, so the flag returns, just as it did for an alpha of 1.
    SetNumber(self, "image_blend", 0xFFFFFF);
    EXPECT_TRUE(self->instanceFlags & kInstanceIdentityTransform);

    // Unlike alpha, the scale changes the shape of the instance, so this write must mark the box
    // too.
    SetNumber(self, "image_xscale", -1);
    EXPECT_FALSE(self->instanceFlags & kInstanceIdentityTransform);
    EXPECT_TRUE(self->instanceFlags & kInstanceBBoxDirty);
}

// A depth write stores the value at once and puts the instance on a list of changes. Writing the
// depth it already has lists nothing. Writing -5 and then 7 lists it once, with the last value
// standing.
TEST_F(InstanceVariableTest, DepthChangesAreListedOncePerStep) {
    CInstance* self = NewInstance();
    // Assigned directly, past the setter, so that the list is still empty when the first write
    // comes.
    self->depth = 10.0f;
    SetNumber(self, "depth", 10);
    EXPECT_EQ(DepthChangeList.count, 0);

    SetNumber(self, "depth", -5);
    SetNumber(self, "depth", 7);
    EXPECT_EQ(DepthChangeList.count, 1);
    EXPECT_TRUE(DepthChangeList.Contains(self));
    EXPECT_EQ(self->depth, 7.0f);

    CInstance* other = NewInstance();
    SetNumber(other, "depth", 3);
    EXPECT_EQ(DepthChangeList.count, 2);
}

// Rooms with two layers: 7 (depth 300) and 8 (made for an instance depth).
class LayerRooms final : public VariableRoomServices {
public:
    // Leaves out untouched and returns false for an unknown id. The last field of the result marks
    // a layer that was made for an instance depth.
    bool FindLayer(int32_t layerId, RoomLayerInfo& out) override {
        if (layerId == 7) {
            out = {7, 300, false};
            return true;
        }
        if (layerId == 8) {
            out = {8, 50, true};
            return true;
        }
        return false;
    }
    void LayerRemoveInstance(CInstance* instance) override {
        ++removals;
        // Only the flag is cleared; the layer id stays on the instance.
        instance->instanceFlags &= ~static_cast<uint32_t>(kInstanceOnLayer);
    }
    void LayerAddInstance(int32_t layerId, CInstance* instance) override {
        RoomLayerInfo info;
        // An unknown layer returns before the counter, so additions counts only instances that
        // really went onto a layer.
        if (!FindLayer(layerId, info)) return;
        ++additions;
        instance->instanceFlags |= kInstanceOnLayer;
        instance->layerId = info.id;
        // The instance takes over the depth of its layer, which is how a layer write also changes
        // depth.
        instance->depth = static_cast<float>(info.depth);
    }
    int removals = 0;
    int additions = 0;
};

// Every write first takes the instance off its layer and then adds it to the new one, without
// checking whether the two are the same. The counters and the instance's own fields carry over
// from step to step, so the order of the writes matters.
TEST_F(InstanceVariableTest, LayerMovesTheInstanceBetweenLayers) {
    LayerRooms layers;
    VariableServices_SetRooms(&layers);
    CInstance* self = NewInstance();
    EXPECT_EQ(GetNumber(self, "layer"), -1);  // on no layer

    SetNumber(self, "layer", 7.9);  // truncated
    EXPECT_TRUE(self->instanceFlags & kInstanceOnLayer);
    EXPECT_EQ(self->layerId, 7);
    EXPECT_EQ(self->depth, 300.0f);
    EXPECT_EQ(GetNumber(self, "layer"), 7);

    // The same layer again: taken off and put back.
    SetNumber(self, "layer", 7);
    // Two writes have made two removals, so the first one asked for a removal even though the
    // instance was on no layer.
    EXPECT_EQ(layers.removals, 2);
    EXPECT_EQ(layers.additions, 2);

    // A layer the room made for a depth reads as none.
    SetNumber(self, "layer", 8);
    EXPECT_EQ(self->layerId, 8);
    EXPECT_EQ(GetNumber(self, "layer"), -1);

    // An id naming no layer: kept, but on no layer.
    SetNumber(self, "layer", 99);
    // LayerAddInstance returned before storing an id, so the setter itself must have stored the
    // 99.
    EXPECT_EQ(self->layerId, 99);
    EXPECT_FALSE(self->instanceFlags & kInstanceOnLayer);
    EXPECT_EQ(GetNumber(self, "layer"), -1);
    // The layers 7, 7 and 8 account for the three; the write of 99 added none.
    EXPECT_EQ(layers.additions, 3);
    VariableServices_SetRooms(&rooms);
}

// Sprite 0 is 32 x 16 with origin (4, 2). Scales of -2 and 0.5 give a width of -64, a height of 8
// and offsets of -8 and 1, so a negative scale carries its sign through. The frame count is not
// scaled.
TEST_F(InstanceVariableTest, SpriteSizesAreScaledAndZeroWithoutASprite) {
    CInstance* self = NewInstance();
    EXPECT_EQ(GetNumber(self, "sprite_width"), 0);
    EXPECT_EQ(GetNumber(self, "sprite_yoffset"), 0);
    EXPECT_EQ(GetNumber(self, "image_number"), 0);

    SetNumber(self, "sprite_index", 0);
    SetNumber(self, "image_xscale", -2);
    SetNumber(self, "image_yscale", 0.5);
    EXPECT_EQ(GetNumber(self, "sprite_width"), -64);
    EXPECT_EQ(GetNumber(self, "sprite_height"), 8);
    EXPECT_EQ(GetNumber(self, "sprite_xoffset"), -8);
    EXPECT_EQ(GetNumber(self, "sprite_yoffset"), 1);
    EXPECT_EQ(GetNumber(self, "image_number"), 4);
}

// The index is first set to 6 while there is no sprite to limit it. Assigning a sprite with 4
// frames then resets it to 0; wrapping would have given 2.
TEST_F(InstanceVariableTest, SpriteIndexResetsAnImageIndexBeyondTheFrames) {
    CInstance* self = NewInstance();
    SetNumber(self, "image_index", 6);
    SetNumber(self, "sprite_index", 0);  // 4 frames
    EXPECT_EQ(GetNumber(self, "image_index"), 0);
    SetNumber(self, "image_index", 3.5);  // not wrapped by the write
    EXPECT_EQ(GetNumber(self, "image_index"), 3.5);
}

// Reading an edge brings a dirty box up to date and clears the flag. The sprite's box runs from 0
// to 7, so at (10, 20) it covers 10 to 17 across and 20 to 27 down.
TEST_F(InstanceVariableTest, BoundingBoxIsRecomputedAfterAMove) {
    CInstance* self = NewInstance();
    SetNumber(self, "sprite_index", 1);  // 8 x 8, origin (0, 0)
    SetNumber(self, "x", 10);
    SetNumber(self, "y", 20);
    EXPECT_EQ(GetNumber(self, "bbox_left"), 10);
    EXPECT_EQ(GetNumber(self, "bbox_right"), 17);
    EXPECT_EQ(GetNumber(self, "bbox_top"), 20);
    EXPECT_EQ(GetNumber(self, "bbox_bottom"), 27);
    EXPECT_FALSE(self->instanceFlags & kInstanceBBoxDirty);

    SetNumber(self, "x", 30);
    // The right edge is read first this time, 30 + 7 = 37, which shows that the recompute does not
    // rely on bbox_left being read before the others.
    EXPECT_EQ(GetNumber(self, "bbox_right"), 37);
    EXPECT_EQ(GetNumber(self, "bbox_left"), 30);
}

TEST_F(InstanceVariableTest, MaskIndexMarksTheBox) {
    CInstance* self = NewInstance();
    // Cleared by hand so that only the mask write can set it. Without that mark, a later bbox read
    // could return the box of the old mask.
    self->instanceFlags &= ~static_cast<uint32_t>(kInstanceBBoxDirty);
    SetNumber(self, "mask_index", 1);
    EXPECT_EQ(self->mask_index, 1);
    EXPECT_TRUE(self->instanceFlags & kInstanceBBoxDirty);
}

// Path and time-line values live in a separate record that a new instance lacks. Without it the
// getters answer with fixed values, and these differ from those of a fresh record for
// timeline_position (-1, then 0) and timeline_speed (-1, then 1).
TEST_F(InstanceVariableTest, PathAndTimeLineReadTheirDefaultsUntilTheRecordExists) {
    CInstance* self = NewInstance();
    struct Case {
        const char* name;
        double absent;
        double fresh;  // once the record exists
    };
    const Case cases[] = {
        {"path_index", -1, -1},        {"path_position", 0, 0},     {"path_positionprevious", 0, 0},
        {"path_speed", 0, 0},          {"path_scale", 0, 0},        {"path_orientation", 0, 0},
        {"path_endaction", 0, 0},      {"timeline_index", -1, -1},  {"timeline_position", -1, 0},
        {"timeline_speed", -1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GetNumber(self, c.name), c.absent) << c.name;
    // Reading alone must not make the record.
    EXPECT_EQ(self->pathTimeline, nullptr);

    // The value equals what path_speed already reads as, so it is the write itself, not a change,
    // that makes the record.
    SetNumber(self, "path_speed", 0);  // makes the record
    ASSERT_NE(self->pathTimeline, nullptr);
    for (const Case& c : cases) EXPECT_EQ(GetNumber(self, c.name), c.fresh) << c.name;

    // Setting the time line keeps its position.
    SetNumber(self, "timeline_position", 12);
    SetNumber(self, "timeline_index", 2);
    EXPECT_EQ(GetNumber(self, "timeline_position"), 12);
    EXPECT_EQ(GetNumber(self, "timeline_index"), 2);
}

TEST_F(InstanceVariableTest, EachRecordSetterMakesTheRecord) {
    const char* const setters[] = {"path_position", "path_positionprevious", "path_speed",       "path_scale",
                                   "path_orientation", "path_endaction",      "timeline_index",   "timeline_position",
                                   "timeline_speed"};
    for (const char* name : setters) {
        // Each name needs its own instance, since a record made by an earlier setter would hide
        // one that makes none.
        CInstance* self = NewInstance();
        // For path_endaction and timeline_index 0.25 rounds to 0, and even so the record must
        // appear.
        EXPECT_TRUE(SetNumber(self, name, 0.25)) << name;
        EXPECT_NE(self->pathTimeline, nullptr) << name;
    }
}

}  // namespace instance_variables
