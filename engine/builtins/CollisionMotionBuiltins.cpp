// The collision, geometry, motion and path built-ins. They convert arguments
// and results and hand the work to the room's collision and motion commands;
// what they decide themselves is the target resolution, the order of list
// results, the distances, move_random, move_wrap and the path check.
#include "engine/builtins/CollisionMotionBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/RandomSeed.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/path/PathTable.h"
#include "engine/room/CollisionQueries.h"
#include "engine/room/InstanceBuiltins.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/MotionCommands.h"
#include "engine/room/MotionPlanningRoutines.h"
#include "engine/room/ShapeGeometry.h"
#include "engine/room/SpatialIndex.h"

namespace {

using Args = ScriptValue*;

// An integer, because place_meeting compares it with a resolved target; kNoneFound is the same
// number as a double for results.
constexpr int32_t kNoOne = -4;
// What the single collision queries return when nothing is hit, and also when the argument count
// is wrong, since it is set before the check.
constexpr double kNoneFound = -4.0;
// Serves two purposes in distance_to_object: the answer when there is nothing to measure, and the
// starting minimum. A float holds 1000000 exactly.
constexpr float kFarAway = 1000000.0f;
// Bounds the search in move_random, so a crowded room costs at most this many placement tests per
// call.
constexpr int32_t kRandomPlaceTries = 100;
// Coordinates are floats, so place_snapped accepts a position this close to a grid line instead of
// asking for equality.
constexpr double kSnapTolerance = 0.001;

// A wrong count is shown (the run goes on) and the built-in does nothing more.
bool CountIs(int argc, int wanted, const char* name) {
    // Callers set their default result before coming here, so a refused call still returns
    // something defined by that built-in.
    if (argc == wanted) return true;
    char text[96];
    // The buffer is ample: the longest names passed in this file have 24 characters and the fixed
    // text adds 30, well under 96 with the terminator.
    std::snprintf(text, sizeof text, "%s() - wrong number of arguments", name);
    Error_ShowMessage(text, false);
    return false;
}

// Either flag alone rules an instance out. The pointer is read without a null test, so callers
// pass only instances they already hold.
bool IsLive(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0;
}

// A target the commands can look for: all, an object or an instance id.
bool Searchable(int32_t target) { return target >= 0 || target == kQueryTargetAll; }

// Turns the pointer result of a query into the script's number: the instance id, or -4 for null.
double Id(const CInstance* instance) { return instance ? instance->id : kNoneFound; }

// The box is computed lazily. Call this before reading bbox directly, or a moved instance may be
// measured at its former place; when the dirty flag is clear it costs one test.
void RefreshBox(CInstance* instance) {
    if (instance->instanceFlags & kInstanceBBoxDirty) instance->ComputeBoundingBox(true);
}

// ---------------------------------------------------------------------------
// Shape queries

enum class Shape { Point, Rectangle, Ellipse, Line };

// Sends one query to the command of its shape. With a null list the returned instance is the
// answer; with a list the hits are gathered there and ShapeList ignores the return value. Point
// reads only x1 and y1. A negative target other than kQueryTargetAll gives null and leaves the
// list as it was.
CInstance* RunShape(Shape shape, CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                    bool precise, bool notMe, CInstanceArray* list) {
    if (!Searchable(target)) return nullptr;
    switch (shape) {
    case Shape::Point: return Command_CollisionPoint(self, x1, y1, target, precise, notMe, list);
    case Shape::Rectangle: return Command_CollisionRectangle(self, x1, y1, x2, y2, target, precise, notMe, list);
    case Shape::Ellipse: return Command_CollisionEllipse(self, x1, y1, x2, y2, target, precise, notMe, list);
    case Shape::Line: return Command_CollisionLine(self, x1, y1, x2, y2, target, precise, notMe, list);
    }
    // Reached only by a value outside the four enumerators; it gives the function a return on
    // every path.
    return nullptr;
}

// The list forms: (shape arguments..., object, precise, not me, list, ordered).
// Each shape gives its argument count before the object and its ordering point.
void ShapeList(Shape shape, ScriptValue& result, CInstance* self, CInstance* other, Args args, int shapeArgs) {
    // Set before the list is looked up, so an index that names no list returns 0 and no query is
    // run.
    result.SetReal(0.0);
    // The fixed arguments follow the shape's own. For a circle shapeArgs is 3, so the object is
    // argument 3, precise 4, not me 5, the list 6 and ordered 7: eight in all, the count
    // collision_circle_list checks.
    CDS_List* out = DsList_Get(Arg_GetInt32(args, shapeArgs + 3));
    if (!out) return;
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), x2 = 0.0f, y2 = 0.0f;
    // The ordering point starts as the first coordinate pair, which is right as it stands for a
    // point, a circle's centre and the start of a line. It is copied here because x1 and y1 change
    // below for a circle.
    float ox = x1, oy = y1;
    // An ellipse with three shape arguments can only be the circle form; the true ellipse passes
    // four. Centre (100, 50) with radius 10 becomes the box (90, 40) to (110, 60), while ox and oy
    // stay at (100, 50).
    if (shape == Shape::Ellipse && shapeArgs == 3) {  // circle: centre and radius
        const float r = Arg_GetFloat(args, 2);
        // The far corner has to be worked out first, while x1 and y1 still hold the centre.
        x2 = x1 + r;
        y2 = y1 + r;
        x1 -= r;
        y1 -= r;
    } else if (shapeArgs == 4) {
        x2 = Arg_GetFloat(args, 2);
        y2 = Arg_GetFloat(args, 3);
        // Rectangles and ellipses order their hits from the middle of the box: corners (0, 0) and
        // (40, 20) give (20, 10). A line keeps its first end, so its hits are ordered from where
        // it starts.
        if (shape != Shape::Line) {
            ox = (x1 + x2) / 2.0f;
            oy = (y1 + y2) / 2.0f;
        }
    }
    // The script's target is resolved against self and other before the query, because RunShape
    // turns away negative values other than kQueryTargetAll.
    const int32_t target = InstanceTarget_Id(self, other, Arg_GetInt32(args, shapeArgs));
    const bool precise = Arg_GetBool(args, shapeArgs + 1);
    const bool notMe = Arg_GetBool(args, shapeArgs + 2);
    const bool ordered = Arg_GetBool(args, shapeArgs + 4);
    CInstanceArray hits;
    RunShape(shape, self, x1, y1, x2, y2, target, precise, notMe, &hits);
    // The ordering point matters only together with the ordered flag. result is handed over too,
    // since this call is what can replace the 0 set at the top.
    InstanceList_Append(result, out, hits, ordered, ox, oy);
    // No return lies between the query and this call, so the array is released on every path that
    // could have filled it.
    hits.Free();
}

// The single forms: (four coordinates, object, precise, not me).
void ShapeSingle(Shape shape, ScriptValue& result, CInstance* self, CInstance* other, Args args, float x1, float y1,
                 float x2, float y2, int objectArg) {
    // objectArg is the number of shape arguments before the object: 2 for a point, 3 for a circle,
    // 4 for the others. The two flags follow it directly.
    const int32_t target = InstanceTarget_Id(self, other, Arg_GetInt32(args, objectArg));
    const bool precise = Arg_GetBool(args, objectArg + 1);
    const bool notMe = Arg_GetBool(args, objectArg + 2);
    // The null list asks for a single instance instead of a collection; Id turns a miss into -4.
    result.SetReal(Id(RunShape(shape, self, x1, y1, x2, y2, target, precise, notMe, nullptr)));
}

// ---------------------------------------------------------------------------
// position_meeting over the tree

struct PointMeeting {
    // Already resolved by the caller: kQueryTargetAll, an object index, or an instance id from
    // kFirstInstanceId upwards.
    int32_t target;
    float x, y;
    bool met;
};

// Visited for each instance whose box the tree search touches. True means go on with the next
// candidate, false ends the search, so each rejection returns true.
bool PointMeetingCallback(CInstance* instance, void* context) {
    auto* q = static_cast<PointMeeting*>(context);
    if (!Instance_IsGame(instance) || !IsLive(instance)) return true;
    // Object indices and instance ids share one number range, split at kFirstInstanceId. From
    // there on the target must be this very instance; below it, it is an object index.
    if (q->target >= kFirstInstanceId) {
        if (instance->id != q->target) return true;
    } else if (q->target != kQueryTargetAll && instance->objectIndex != q->target) {
        // An instance also matches when its object descends from the target. Without an object
        // definition there is no ancestry to ask, so it is passed over.
        if (!instance->objectDef || !instance->objectDef->InheritsFrom(q->target)) return true;
    }
    // Touching the box only makes an instance a candidate; this test decides whether the point
    // really meets it.
    if (!instance->CollidePoint(q->x, q->y, true)) return true;
    q->met = true;
    // One hit answers the question, so the remaining candidates need no test.
    return false;
}

// ---------------------------------------------------------------------------
// Paths

// The path record, or null after "Trying to assign to a non-existing path.".
PathResource* ArgPath(const ScriptValue* args, int n) {
    const int32_t path = Arg_GetInt32(args, n);
    // The index is checked before Path_Get, so the callers need only a null test and the message
    // is raised in one place.
    if (!Path_IsValid(path)) {
        Error_Report("Trying to assign to a non-existing path.", false);
        return nullptr;
    }
    return Path_Get(path);
}

// Yes-or-no answers reach the script as the reals 1 and 0. Queries that return a number with more
// than two outcomes must not use this, as it would lose the difference.
void ResultFlag(ScriptValue& result, bool value) { result.SetReal(value ? 1.0 : 0.0); }

}  // namespace

// ===========================================================================
// Placement and point tests

void F_PlaceFree(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 2, "place_free")) return;
    ResultFlag(result, Command_PlaceFree(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1)));
}

void F_PlaceEmpty(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(0.0);
    // Three arguments pass silently. Any other count goes on to CountIs, which accepts two and
    // reports the rest.
    if (argc != 3 && !CountIs(argc, 2, "place_empty")) return;
    // Without a third argument every instance counts as an obstacle; with one, only the resolved
    // target does.
    const int32_t target = argc == 3 ? InstanceTarget_Id(self, other, Arg_GetInt32(args, 2)) : kQueryTargetAll;
    ResultFlag(result, Command_PlaceEmpty(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), target));
}

void F_PlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 3, "place_meeting")) return;
    const int32_t target = InstanceTarget_Id(self, other, Arg_GetInt32(args, 2));
    // The comparison comes after the resolution, so it also catches a keyword that resolved to no
    // instance. The answer stays 0 and no query is run.
    if (target == kNoOne) return;
    ResultFlag(result, Command_PlaceMeeting(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), target));
}

void F_PlaceSnapped(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 2, "place_snapped") || !Instance_IsGame(self)) return;
    const double hsnap = Arg_GetReal(args, 0);
    const double vsnap = Arg_GetReal(args, 1);
    // nearbyint rounds halves to even in the default rounding mode.
    const auto off = [](double v, double snap) {
        // Measures the distance to the nearest multiple of the snap. With snap 16, 33 gives 33 /
        // 16 = 2.06, rounded to 2, so it is 1 away from 32 and counts as off; 31.9995 is 0.0005
        // away from 32 and counts as snapped.
        return std::fabs(v - std::nearbyint(v / snap) * snap) >= kSnapTolerance;
    };
    // A snap of zero or less leaves its axis unchecked, which also keeps zero out of the division.
    // With both at zero the answer is 1 wherever the instance stands.
    if (hsnap > 0.0 && off(self->x, hsnap)) return;
    if (vsnap > 0.0 && off(self->y, vsnap)) return;
    result.SetReal(1.0);
}

void F_PositionEmpty(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 2, "position_empty")) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    // The command returns an instance or null, so the negation gives 1 exactly when nothing was
    // found at the point.
    ResultFlag(result, !Command_InstancePosition(x, y, kQueryTargetAll, nullptr));
}

void F_PositionMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    // This built-in answers with a boolean value, unlike its neighbours, which return the reals 1
    // and 0.
    result.SetBool(false);
    if (!CountIs(argc, 3, "position_meeting")) return;
    const int32_t target = InstanceTarget_Id(self, other, Arg_GetInt32(args, 2));
    // A target that names no instance, object or kQueryTargetAll answers false before any index
    // work is done.
    if (!Searchable(target)) return;
    ObjectDef* definition = nullptr;
    // The index chooses the method: search the tree, walk the instances, or neither, in which case
    // the answer stays false. The definition is filled in for the call's sake and not used
    // afterwards.
    switch (SpatialIndex_PrepareQuery(target, &definition)) {
    case kQueryUseTree: {
        // Has to come before the search, so that instances moved since the last update are found
        // under their present boxes.
        SpatialIndex_RefreshMoved();
        const InstanceRTree* tree = SpatialIndex_EnsureTree();
        if (!tree) return;
        // The tree is keyed by integers, so this branch works with whole coordinates, and the
        // callback tests the same whole point. The walking branch below passes the coordinates on
        // as floats.
        const int32_t x = Arg_GetInt32(args, 0);
        const int32_t y = Arg_GetInt32(args, 1);
        const int32_t corner[2] = {x, y};
        // The initialisers follow the field order: target, x, y, met. met starts false and is
        // changed only by the callback.
        PointMeeting q{target, static_cast<float>(x), static_cast<float>(y), false};
        int32_t hits = 0;
        // The same corner serves as minimum and maximum, making the search box a single point.
        // hits is required by the signature; the answer is read from q.met, since a touched box is
        // not yet a meeting.
        tree->Search(corner, corner, hits, PointMeetingCallback, &q);
        result.SetBool(q.met);
        return;
    }
    case kQueryWalk:
        result.SetBool(Command_PositionOccupied(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), target));
        return;
    default:
        return;
    }
}

void F_PositionDestroy(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "position_destroy")) return;
    Command_PositionDestroy(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

void F_PositionChange(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 4, "position_change")) return;
    Command_PositionChange(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2), Arg_GetBool(args, 3));
}

// ===========================================================================
// Shape queries

void F_CollisionPoint(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(kNoneFound);
    if (!CountIs(argc, 5, "collision_point")) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    // The point is passed as both corners to fit the four-coordinate helper, which does not use
    // the second one for this shape. The object is argument 2.
    ShapeSingle(Shape::Point, result, self, other, args, x, y, x, y, 2);
}

void F_CollisionPointList(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 7, "collision_point_list")) return;
    // Seven arguments: two for the point and the five that follow every list shape.
    ShapeList(Shape::Point, result, self, other, args, 2);
}

void F_CollisionRectangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(kNoneFound);
    if (!CountIs(argc, 7, "collision_rectangle")) return;
    ShapeSingle(Shape::Rectangle, result, self, other, args, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), 4);
}

void F_CollisionRectangleList(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 9, "collision_rectangle_list")) return;
    ShapeList(Shape::Rectangle, result, self, other, args, 4);
}

void F_CollisionCircle(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(kNoneFound);
    if (!CountIs(argc, 6, "collision_circle")) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), r = Arg_GetFloat(args, 2);
    // A circle is an ellipse in a square box: centre (100, 50) and radius 10 give (90, 40) to
    // (110, 60). The radius takes argument 2, which moves the object to 3.
    ShapeSingle(Shape::Ellipse, result, self, other, args, x - r, y - r, x + r, y + r, 3);
}

void F_CollisionCircleList(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 8, "collision_circle_list")) return;
    // The 3 is more than an offset: together with Ellipse it tells ShapeList to read a centre and
    // radius instead of two corners.
    ShapeList(Shape::Ellipse, result, self, other, args, 3);
}

void F_CollisionEllipse(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(kNoneFound);
    if (!CountIs(argc, 7, "collision_ellipse")) return;
    ShapeSingle(Shape::Ellipse, result, self, other, args, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), 4);
}

void F_CollisionEllipseList(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 9, "collision_ellipse_list")) return;
    // The same shape as the circle form, but with 4 shape arguments, so the values are read as two
    // corners and the hits are ordered from their middle.
    ShapeList(Shape::Ellipse, result, self, other, args, 4);
}

void F_CollisionLine(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(kNoneFound);
    if (!CountIs(argc, 7, "collision_line")) return;
    ShapeSingle(Shape::Line, result, self, other, args, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), 4);
}

void F_CollisionLineList(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 9, "collision_line_list")) return;
    ShapeList(Shape::Line, result, self, other, args, 4);
}

// ===========================================================================
// Distances

void F_DistanceToPoint(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 2, "distance_to_point") || !Instance_IsGame(self)) return;
    const double x = Arg_GetReal(args, 0);
    const double y = Arg_GetReal(args, 1);
    // The box is read field by field below, so any pending recomputation has to happen first.
    RefreshBox(self);
    const InstanceBBox& box = self->bbox;
    // Both gaps stay 0 while the point lies within the box on that axis, so a point inside or on
    // the edge is at distance 0.
    double dx = 0.0, dy = 0.0;
    // For a box from 10 to 20, x = 25 gives 5 and x = 4 gives -6. The sign does no harm because
    // the gap is squared.
    if (x > box.right) dx = x - box.right;
    else if (box.left > x) dx = x - box.left;
    if (y > box.bottom) dy = y - box.bottom;
    else if (box.top > y) dy = y - box.top;
    result.SetReal(std::sqrt(dx * dx + dy * dy));
}

void F_DistanceToObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args) {
    // Set before the checks, so a wrong count also answers "far away" and not 0, which would read
    // as touching.
    result.SetReal(kFarAway);
    if (!CountIs(argc, 1, "distance_to_object") || !Instance_IsGame(self)) return;
    // As the starting minimum it also caps the answer: an instance farther away than this does not
    // lower it.
    float nearest = kFarAway;
    // The callback returns false to keep the walk going, the reverse of the tree callback above.
    // It does so every time, because the nearest instance is known only after all were seen.
    InstanceTarget_ForEach(self, other, Arg_GetInt32(args, 0), [&](CInstance* instance) {
        // The caller is left out, since measuring against its own box would always give 0 when the
        // target includes its own object.
        if (instance == self || !IsLive(instance)) return false;
        // Inside the loop, so the caller's box is recomputed only if there is something to compare
        // it with; later rounds find the flag cleared unless something set it again.
        RefreshBox(self);
        RefreshBox(instance);
        const InstanceBBox& mine = self->bbox;
        const InstanceBBox& theirs = instance->bbox;
        // Gaps and squares in 64 bits: boxes more than 46,341 pixels apart
        // would overflow 32-bit squares.
        int64_t dx = 0, dy = 0;
        // Overlap on an axis leaves its gap at 0. With mine from 0 to 10 and theirs from 30 to 40,
        // dx is 20; with a vertical gap of 15 the distance is sqrt(400 + 225) = 25.
        if (theirs.left > mine.right) dx = int64_t{theirs.left} - mine.right;
        else if (theirs.right < mine.left) dx = int64_t{theirs.right} - mine.left;
        if (theirs.top > mine.bottom) dy = int64_t{theirs.top} - mine.bottom;
        else if (theirs.bottom < mine.top) dy = int64_t{theirs.bottom} - mine.top;
        // The root is taken in double and narrowed only at the end, to match the float minimum it
        // is compared with.
        const float distance = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (distance < nearest) nearest = distance;
        return false;
    });
    result.SetReal(nearest);
}

// ===========================================================================
// Pure geometry

void F_PointInRectangle(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 6, "point_in_rectangle")) return;
    ResultFlag(result, PointInRectangle(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                        Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5)));
}

void F_PointInTriangle(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 8, "point_in_triangle")) return;
    ResultFlag(result, PointInTriangle(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                       Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                                       Arg_GetFloat(args, 6), Arg_GetFloat(args, 7)));
}

void F_PointInCircle(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 5, "point_in_circle")) return;
    ResultFlag(result, PointInCircle(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                     Arg_GetFloat(args, 3), Arg_GetFloat(args, 4)));
}

void F_RectangleInRectangle(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 8, "rectangle_in_rectangle")) return;
    // The number is passed on as it comes and not through ResultFlag, which would turn every kind
    // of overlap into 1. The triangle and circle forms below do the same.
    result.SetReal(RectangleInRectangle(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                        Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                                        Arg_GetFloat(args, 6), Arg_GetFloat(args, 7)));
}

void F_RectangleInTriangle(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 10, "rectangle_in_triangle")) return;
    result.SetReal(RectangleInTriangle(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                       Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                                       Arg_GetFloat(args, 6), Arg_GetFloat(args, 7), Arg_GetFloat(args, 8),
                                       Arg_GetFloat(args, 9)));
}

void F_RectangleInCircle(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 7, "rectangle_in_circle")) return;
    result.SetReal(RectangleInCircle(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                     Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                                     Arg_GetFloat(args, 6)));
}

// ===========================================================================
// Motion of the caller

void F_MotionSet(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "motion_set") || !Instance_IsGame(self)) return;
    self->SetDirection(Arg_GetFloat(args, 0));
    self->SetSpeed(Arg_GetFloat(args, 1));
}

void F_MotionAdd(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "motion_add") || !Instance_IsGame(self)) return;
    self->AddMotion(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

void F_MoveBounce(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 1, "move_bounce") || !Instance_IsGame(self)) return;
    // The last flag separates this from move_bounce_all, which shares the command and passes true.
    Command_MoveBounce(self, Arg_GetBool(args, 0), false);
}

void F_MoveBounceAll(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 1, "move_bounce_all") || !Instance_IsGame(self)) return;
    Command_MoveBounce(self, Arg_GetBool(args, 0), true);
}

void F_MoveContact(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 1, "move_contact") || !Instance_IsGame(self)) return;
    const float direction = Arg_GetFloat(args, 0);
    // The position the instance holds now decides the command: if it is free, it moves on until
    // contact; if it is blocked, it is moved out. The script gives no distance in this form, so
    // both commands receive -1.
    if (Command_PlaceFree(self, self->x, self->y)) Command_MoveContact(self, direction, -1.0f, false);
    else Command_MoveOutside(self, direction, -1.0f, false);
}

void F_MoveContactSolid(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "move_contact_solid") || !Instance_IsGame(self)) return;
    // The contact and outside commands each serve two built-ins; the final flag is false for the
    // solid form and true for the all form.
    Command_MoveContact(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), false);
}

void F_MoveContactAll(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "move_contact_all") || !Instance_IsGame(self)) return;
    Command_MoveContact(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), true);
}

void F_MoveOutsideSolid(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "move_outside_solid") || !Instance_IsGame(self)) return;
    Command_MoveOutside(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), false);
}

void F_MoveOutsideAll(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "move_outside_all") || !Instance_IsGame(self)) return;
    Command_MoveOutside(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), true);
}

void F_MoveSnap(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "move_snap") || !Instance_IsGame(self)) return;
    Command_MoveSnap(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

void F_MoveTowardsPoint(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 3, "move_towards_point") || !Instance_IsGame(self)) return;
    Command_MoveTowardsPoint(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_MoveRandom(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    // The room is needed for its size, so with no current room the instance stays where it is.
    if (!CountIs(argc, 2, "move_random") || !Instance_IsGame(self) || !CurrentRoom) return;
    const int32_t hsnap = Arg_GetInt32(args, 0);
    const int32_t vsnap = Arg_GetInt32(args, 1);
    const int32_t width = CurrentRoom->width;
    const int32_t height = CurrentRoom->height;
    // The defaults fit an instance without a sprite or mask: its origin alone is placed, anywhere
    // from 0 up to the room's size.
    int32_t lowX = 0, lowY = 0, rangeX = width, rangeY = height;
    // Either a sprite or a mask is enough to give the instance a box to keep in the room.
    if (Instance_FindSprite(self->sprite_index) || Instance_FindSprite(self->mask_index)) {
        // The whole box stays inside the room.
        RefreshBox(self);
        const InstanceBBox& box = self->bbox;
        // Goes through double and rounds to a whole number, with halves to even in the default
        // mode, so box offsets at fractional positions do not simply lose their fraction.
        const auto rint = [](float v) { return Real_ToInt32(std::nearbyint(static_cast<double>(v))); };
        // The distance from the box's left edge to the origin, which is the smallest x that keeps
        // the edge at 0 or beyond.
        lowX = rint(self->x - static_cast<float>(box.left));
        lowY = rint(self->y - static_cast<float>(box.top));
        // Room 640 wide, x = 100, box 92 to 108: lowX is 8 and the range is (640 + 100 - 108) - 8
        // = 624. The largest draw, 623, puts x at 631 and the right edge at 639, the last pixel
        // column.
        rangeX = Int32_Sub(rint(static_cast<float>(width) + self->x - static_cast<float>(box.right)), lowX);
        rangeY = Int32_Sub(rint(static_cast<float>(height) + self->y - static_cast<float>(box.bottom)), lowY);
    }
    // A box exactly filling the room leaves nowhere to draw from: stay put.
    if (rangeX == 0 || rangeY == 0) return;
    // If no try finds a free place, the loop simply ends and the instance keeps its position.
    for (int32_t attempt = 0; attempt < kRandomPlaceTries; ++attempt) {
        // Each try draws x first and then y. Changing the order or the number of draws would give
        // a seeded game different positions.
        float nx = static_cast<float>(Int32_Add(lowX, Random_Below(rangeX)));
        float ny = static_cast<float>(Int32_Add(lowY, Random_Below(rangeY)));
        // Snaps down to a multiple of the grid: with hsnap 16, 45 becomes floor(2.8125) * 16 = 32.
        // Zero or a negative snap leaves the drawn value and avoids dividing by zero.
        if (hsnap > 0) nx = std::floor(nx / static_cast<float>(hsnap)) * static_cast<float>(hsnap);
        if (vsnap > 0) ny = std::floor(ny / static_cast<float>(vsnap)) * static_cast<float>(vsnap);
        // Tests the snapped position, since that is where the instance will go; the raw draw might
        // be free while the snapped place is not.
        if (Command_PlaceFree(self, nx, ny)) {
            self->SetPosition(nx, ny);
            return;
        }
    }
}

void F_MoveWrap(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    // The wrap distance comes from the room's size, so without a current room nothing moves.
    if (!CountIs(argc, 3, "move_wrap") || !Instance_IsGame(self) || !CurrentRoom) return;
    const bool horizontal = Arg_GetBool(args, 0);
    const bool vertical = Arg_GetBool(args, 1);
    const float margin = Arg_GetFloat(args, 2);
    const float width = static_cast<float>(CurrentRoom->width);
    const float height = static_cast<float>(CurrentRoom->height);
    if (horizontal) {
        // Width 640 and margin 16: x = -17 becomes -17 + 640 + 32 = 655. That is still within 656,
        // so the next test does not send it straight back. Exactly -16 does not wrap.
        if (self->x < -margin) self->SetPosition(self->x + width + 2.0f * margin, self->y);
        // The mirror case: 657 becomes 657 - 640 - 32 = -15. Each call shifts by one span only, so
        // an instance several rooms away needs several calls to return.
        if (self->x > width + margin) self->SetPosition(self->x - width - 2.0f * margin, self->y);
    }
    // x is read again from the instance, so a horizontal wrap made just above is kept and both
    // axes can wrap in one call.
    if (vertical) {
        if (self->y < -margin) self->SetPosition(self->x, self->y + height + 2.0f * margin);
        if (self->y > height + margin) self->SetPosition(self->x, self->y - height - 2.0f * margin);
    }
}

// ===========================================================================
// Paths

void F_PathStart(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 4, "path_start") || !Instance_IsGame(self)) return;
    const int32_t path = Arg_GetInt32(args, 0);
    const float speed = Arg_GetFloat(args, 1);
    const int32_t endAction = Arg_GetInt32(args, 2);
    const bool absolute = Arg_GetBool(args, 3);
    // The script's flag says absolute while StartPath takes the opposite sense, hence the
    // negation. The path goes in as an index, not as the record the mp path built-ins fetch.
    self->StartPath(path, speed, 1.0f, 0.0f, !absolute, endAction);
}

void F_PathEnd(ScriptValue&, CInstance* self, CInstance*, int argc, Args) {
    if (!CountIs(argc, 0, "path_end") || !Instance_IsGame(self)) return;
    // Ending a path is starting path -1, so both built-ins go through the same method and there is
    // no separate stop routine.
    self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

// ===========================================================================
// Motion planning

void F_MpLinearStep(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 4, "mp_linear_step") || !Instance_IsGame(self)) return;
    // With no object argument, the step is checked against kQueryTargetAll and the script's flag
    // is passed through.
    ResultFlag(result, MotionPlanning().MotionPlan_LinearStep(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                                              Arg_GetFloat(args, 2), kQueryTargetAll,
                                                              Arg_GetBool(args, 3)));
}

void F_MpLinearStepObject(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 4, "mp_linear_step_object") || !Instance_IsGame(self)) return;
    // The fourth argument is now the object to avoid, so the script has no flag to give and true
    // is passed in its place. The other object forms below follow the same pattern.
    ResultFlag(result, MotionPlanning().MotionPlan_LinearStep(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                                              Arg_GetFloat(args, 2), Arg_GetInt32(args, 3), true));
}

void F_MpLinearPath(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 5, "mp_linear_path") || !Instance_IsGame(self)) return;
    // The path is looked up before result is written, so with a wrong count or an unknown path
    // this built-in leaves result as it received it. The other built-ins that fill a path behave
    // the same way.
    PathResource* path = ArgPath(args, 0);
    if (!path) return;
    result.SetReal(0.0);
    ResultFlag(result, MotionPlanning().MotionPlan_LinearPath(self, path, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                                              Arg_GetFloat(args, 3), kQueryTargetAll,
                                                              Arg_GetBool(args, 4)));
}

void F_MpLinearPathObject(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 5, "mp_linear_path_object") || !Instance_IsGame(self)) return;
    PathResource* path = ArgPath(args, 0);
    if (!path) return;
    result.SetReal(0.0);
    ResultFlag(result, MotionPlanning().MotionPlan_LinearPath(self, path, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                                              Arg_GetFloat(args, 3), Arg_GetInt32(args, 4), true));
}

void F_MpPotentialSettings(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // These settings belong to no instance, so self is not checked and the call works from any
    // caller.
    if (!CountIs(argc, 4, "mp_potential_settings")) return;
    MotionPlanning().MotionPlan_PotentialSettings(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                                                  Arg_GetBool(args, 3));
}

void F_MpPotentialStep(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 4, "mp_potential_step") || !Instance_IsGame(self)) return;
    ResultFlag(result, MotionPlanning().MotionPlan_PotentialStep(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                                                 Arg_GetFloat(args, 2), kQueryTargetAll,
                                                                 Arg_GetBool(args, 3)));
}

void F_MpPotentialStepObject(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 4, "mp_potential_step_object") || !Instance_IsGame(self)) return;
    ResultFlag(result, MotionPlanning().MotionPlan_PotentialStep(self, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                                                 Arg_GetFloat(args, 2), Arg_GetInt32(args, 3), true));
}

void F_MpPotentialPath(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 6, "mp_potential_path") || !Instance_IsGame(self)) return;
    PathResource* path = ArgPath(args, 0);
    if (!path) return;
    result.SetReal(0.0);
    // One number more than the linear form, which is why the flag or object sits at argument 5
    // here and at 4 there.
    ResultFlag(result, MotionPlanning().MotionPlan_PotentialPath(self, path, Arg_GetFloat(args, 1),
                                                                 Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                                                                 Arg_GetFloat(args, 4), kQueryTargetAll,
                                                                 Arg_GetBool(args, 5)));
}

void F_MpPotentialPathObject(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 6, "mp_potential_path_object") || !Instance_IsGame(self)) return;
    PathResource* path = ArgPath(args, 0);
    if (!path) return;
    result.SetReal(0.0);
    ResultFlag(result, MotionPlanning().MotionPlan_PotentialPath(self, path, Arg_GetFloat(args, 1),
                                                                 Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                                                                 Arg_GetFloat(args, 4), Arg_GetInt32(args, 5), true));
}

void F_MpGridCreate(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // A refused call returns -1, not the 0 that the yes-or-no built-ins use.
    result.SetReal(-1.0);
    if (!CountIs(argc, 6, "mp_grid_create")) return;
    result.SetReal(MotionPlanning().MPGrid_Create(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                                  Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5)));
}

void F_MpGridDestroy(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 1, "mp_grid_destroy")) return;
    MotionPlanning().MPGrid_Destroy(Arg_GetInt32(args, 0));
}

void F_MpGridClearAll(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 1, "mp_grid_clear_all")) return;
    MotionPlanning().MPGrid_ClearAll(Arg_GetInt32(args, 0));
}

void F_MpGridClearCell(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 3, "mp_grid_clear_cell")) return;
    MotionPlanning().MPGrid_ClearCell(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_MpGridClearRectangle(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 5, "mp_grid_clear_rectangle")) return;
    MotionPlanning().MPGrid_ClearRectangle(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                           Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

void F_MpGridAddCell(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 3, "mp_grid_add_cell")) return;
    MotionPlanning().MPGrid_AddCell(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_MpGridGetCell(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Starts at -1, so a wrong count differs from the 0 that other built-ins return on refusal.
    result.SetReal(-1.0);
    if (!CountIs(argc, 3, "mp_grid_get_cell")) return;
    result.SetReal(
        MotionPlanning().MPGrid_GetCell(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_MpGridAddRectangle(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 5, "mp_grid_add_rectangle")) return;
    MotionPlanning().MPGrid_AddRectangle(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                         Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

void F_MpGridAddInstances(ScriptValue&, CInstance* self, CInstance* other, int argc, Args args) {
    if (!CountIs(argc, 3, "mp_grid_add_instances")) return;
    const int32_t grid = Arg_GetInt32(args, 0);
    const int32_t target = Arg_GetInt32(args, 1);
    const bool precise = Arg_GetBool(args, 2);
    const MotionPlanningRoutines& planning = MotionPlanning();
    // The caller is not left out here, unlike in distance_to_object: if the target covers it, it
    // is added to the grid too. False keeps the walk going through all matches.
    InstanceTarget_ForEach(self, other, target, [&](CInstance* instance) {
        // Instances marked for destruction or deactivated are skipped, so they leave no blocked
        // cells behind.
        if (IsLive(instance)) planning.MPGrid_AddInstance(grid, instance, precise);
        return false;
    });
}

void F_MpGridPath(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 7, "mp_grid_path")) return;
    // The grid is argument 0 here, so the path moves to 1. It is checked first, and with an
    // unknown path no search is run.
    PathResource* path = ArgPath(args, 1);
    if (!path) return;
    result.SetReal(0.0);
    ResultFlag(result, MotionPlanning().MPGrid_FindPath(Arg_GetInt32(args, 0), path, Arg_GetInt32(args, 2),
                                                        Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                                                        Arg_GetInt32(args, 5), Arg_GetBool(args, 6)));
}

void F_MpGridDraw(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 1, "mp_grid_draw")) return;
    MotionPlanning().MPGrid_Draw(Arg_GetInt32(args, 0));
}

void F_MpGridToDsGrid(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "mp_grid_to_ds_grid")) return;
    MotionPlanning().MPGrid_ToDsGrid(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
