// The collision, geometry, motion and path built-ins of the game module:
// shape queries and their _list forms, placement and point tests, distances,
// pure geometry, motion of the calling instance, paths and the motion-planning
// grids and planners. Game_RegisterBuiltins adds them to the built-in table.
//
// Every routine has the built-in signature; a wrong argument count is shown
// as "<name>() - wrong number of arguments" without ending the run.
#pragma once

#include "engine/code/BuiltinTable.h"

// Placement and point tests
void F_PlaceFree(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Registered with 2 arguments; a third, when given, is the object (else all).
void F_PlaceEmpty(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Unlike F_PlaceFree, which looks at solid instances only, this test takes the object to look for
// as its third argument, so solidity plays no part in the answer. The caller's own collision mask
// is tried at the given position.
void F_PlaceMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Tests whether the caller already lies on a grid of the given horizontal and vertical spacing;
// F_MoveSnap is the call that puts it there.
void F_PlaceSnapped(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The position_ tests look at a single point, where the place_ tests above try the caller's whole
// mask at a position.
void F_PositionEmpty(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PositionMeeting(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Acts on the instances found at the point, and the caller can be one of them, so script code
// after the call cannot assume that self is still wanted.
void F_PositionDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Takes the new object and a flag that decides whether the destroy and create events run for the
// instances being changed.
void F_PositionChange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Shape queries: the id of an instance met, or -4. The _list forms append the
// ids to a ds_list (nearest first when ordered) and give their count.
void F_CollisionPoint(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The result is a count, so nothing met reads as 0 here and as -4 in the plain form; a test
// written for one is wrong for the other. Because ids are appended, a list used again still holds
// its earlier entries unless the script clears it.
void F_CollisionPointList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionRectangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionRectangleList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionCircle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionCircleList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The ellipse is given by the two corners of its bounding box, like the rectangle, while the
// circle takes a centre and a radius.
void F_CollisionEllipse(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionEllipseList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionLine(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_CollisionLineList(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Distances from the caller's bounding box
void F_DistanceToPoint(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Measures the gap between bounding boxes, not between origins, so touching or overlapping boxes
// give 0 even when the two positions are far apart.
void F_DistanceToObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Pure geometry
void F_PointInRectangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// This group works from its arguments alone; self and other are there because every table entry
// shares one signature.
void F_PointInTriangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PointInCircle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The answer has three values, not two: 0 for no overlap, 1 for wholly inside and 2 for partly
// inside. Treating it as a plain yes or no merges the last two.
void F_RectangleInRectangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_RectangleInTriangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_RectangleInCircle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Motion of the caller
void F_MotionSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Adds a vector to the caller's present motion, where F_MotionSet replaces it. Speed 3 in
// direction 0 plus speed 4 in direction 90 gives speed 5, not 7.
void F_MotionAdd(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Must stay declared ahead of F_MoveBounceSolid, whose initialiser takes this address. Both names
// lead to one body, so a change here alters both, and the routine cannot tell which name the
// script used.
void F_MoveBounce(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// move_bounce_solid is the same routine as move_bounce.
inline constexpr BuiltinRoutine F_MoveBounceSolid = &F_MoveBounce;
void F_MoveBounceAll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MoveContact(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Unlike the bounce pair, this is a function of its own beside F_MoveContact and needs its own
// definition.
void F_MoveContactSolid(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MoveContactAll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MoveOutsideSolid(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MoveOutsideAll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Rounds the caller's position to the nearest grid point: with a spacing of 16, an x of 37 becomes
// 32.
void F_MoveSnap(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Sets direction and speed once and does not stop at the target, so a script has to end the motion
// itself or the instance runs past the point.
void F_MoveTowardsPoint(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MoveRandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MoveWrap(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Paths
void F_PathStart(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_PathEnd(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Motion-planning grids and planners (engine/room/MotionPlanningRoutines.h)
void F_MpLinearStep(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The step routines move the caller by one step per call; the path routines leave it in place and
// fill a path that F_PathStart can then follow.
void F_MpLinearPath(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The object forms take the object to avoid where the plain forms take a flag that chooses between
// solid and all instances.
void F_MpLinearStepObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpLinearPathObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Stores settings that later potential steps and paths use, so it has to run before them and
// affects every later caller, not just this one.
void F_MpPotentialSettings(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpPotentialStep(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpPotentialPath(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpPotentialStepObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpPotentialPathObject(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Returns the id that the other grid routines take first. The grid lives until F_MpGridDestroy is
// called with that id, and is not tied to the instance that made it.
void F_MpGridCreate(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpGridDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpGridClearAll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpGridClearCell(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpGridClearRectangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Marks a cell as forbidden, the opposite of F_MpGridClearCell; the rectangle forms do the same
// for each cell an area touches.
void F_MpGridAddCell(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpGridGetCell(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpGridAddRectangle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpGridAddInstances(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpGridPath(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MpGridDraw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Copies into a ds_grid that the script has already made; it does not create one.
void F_MpGridToDsGrid(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
