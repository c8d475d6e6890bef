// The game and room built-ins and the game module's registrar.
#include "engine/builtins/GameBuiltins.h"

#include "engine/builtins/CollisionMotionBuiltins.h"
#include "engine/builtins/GameSaveBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/platform/Timing.h"
#include "engine/room/ElementBuiltinSupport.h"
#include "engine/room/InstanceBuiltins.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"
#include "engine/runstate/RunnerCalls.h"

using element_builtins::CountIs;

namespace game_builtins {

// The room and game routines here share one shape: CountIs checks the argument count first, and
// only a match goes on to read arguments or issue the command. With a wrong count args is never
// touched, so a call without arguments cannot read past its list. This routine leaves the result
// as the caller set it.
void F_RoomGoto(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (CountIs(argc, 1, "room_goto")) Command_GotoRoom(Arg_GetInt32(args, 0));
}

// Takes its starting point from the running game, not from an argument, which is why args is left
// unnamed.
void F_RoomGotoPrevious(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue*) {
    if (CountIs(argc, 0, "room_goto_previous")) Command_GotoPreviousRoom();
}

void F_RoomGotoNext(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue*) {
    if (CountIs(argc, 0, "room_goto_next")) Command_GotoNextRoom();
}

// The result is set to -1 before any check, so a wrong count, an invalid room and the first room
// all answer -1. With a room order of 4, 7, 2, room_previous(7) gives 4 and room_previous(4) gives
// -1. Validity is tested before the neighbour is looked up, so Room_Previous is asked only about a
// valid room that has one before it.
void F_RoomPrevious(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "room_previous")) return;
    const int32_t room = Arg_GetInt32(args, 0);
    if (Room_IsValid(room) && room != Room_First()) result.SetReal(Room_Previous(room));
}

// Mirror of F_RoomPrevious with the last room as the end: in the order 4, 7, 2, room_next(7) gives
// 2 and room_next(2) gives -1. The order does not wrap round.
void F_RoomNext(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "room_next")) return;
    const int32_t room = Arg_GetInt32(args, 0);
    if (Room_IsValid(room) && room != Room_Last()) result.SetReal(Room_Next(room));
}

void F_RoomRestart(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue*) {
    if (CountIs(argc, 0, "room_restart")) Command_RestartRoom();
}

// Registered with -1, so there is no CountIs check and both game_end() and game_end(3) are
// accepted. Arguments after the first are ignored: game_end(3, 9) passes a count of 1 and a
// pointer to the 3.
void F_GameEnd(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // EndGame takes an array of pointers to values, not the values themselves. Without arguments
    // the single slot is null and the count passed is 0, so the count decides whether the slot may
    // be read. The array lives on this stack frame and must not be kept after the call.
    ScriptValue* first[1] = {argc >= 1 ? &args[0] : nullptr};
    Runner_Calls().EndGame(argc >= 1 ? 1 : 0, first);
}

void F_GameRestart(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue*) {
    if (CountIs(argc, 0, "game_restart")) Command_RestartGame();
}

// Answers -1 whatever the arguments are. CountIs is called only for what it does on a mismatch;
// its return value makes no difference here.
void F_TransitionDefine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue*) {
    result.SetReal(-1.0);
    CountIs(argc, 2, "transition_define");
}

// As with transition_define, the answer is -1 even for a correct call, so scripts see no
// transition as existing.
void F_TransitionExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue*) {
    result.SetReal(-1.0);
    CountIs(argc, 1, "transition_exists");
}

void F_Sleep(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CountIs(argc, 1, "sleep")) return;
    // The cast comes before the multiplication so the product is formed in 64 bits: 3000000
    // becomes 3000000000, which an int32_t could not hold. Zero and negative values are passed on
    // unchanged from here.
    Timing_SleepImpl(static_cast<int64_t>(Arg_GetInt32(args, 0)) * 1000);
}

}  // namespace game_builtins

// Adds one entry per call, so a line's position matters as much as its content: a name inserted in
// the middle would shift all the later ones. The two using directives let routines of both
// namespaces be named without a prefix, so a routine name must not exist in both.
void Game_RegisterBuiltins() {
    using namespace game_builtins;
    using namespace instance_builtins;
    // The order is the call numbering of compiled code: it never changes.
    Function_Add("move_random", F_MoveRandom, 2);
    Function_Add("place_free", F_PlaceFree, 2);
    Function_Add("place_empty", F_PlaceEmpty, 2);  // also takes the object as a third argument
    Function_Add("place_meeting", F_PlaceMeeting, 3);
    Function_Add("place_snapped", F_PlaceSnapped, 2);
    Function_Add("move_snap", F_MoveSnap, 2);
    Function_Add("move_towards_point", F_MoveTowardsPoint, 3);
    // Takes only 1 argument, whereas the solid and all forms after it take 2.
    Function_Add("move_contact", F_MoveContact, 1);
    Function_Add("move_contact_solid", F_MoveContactSolid, 2);
    Function_Add("move_contact_all", F_MoveContactAll, 2);
    Function_Add("move_outside_solid", F_MoveOutsideSolid, 2);
    Function_Add("move_outside_all", F_MoveOutsideAll, 2);
    Function_Add("move_bounce", F_MoveBounce, 1);
    // Shares its routine with move_bounce, so the two behave alike. Both entries are still needed,
    // since each name holds its own place in the numbering.
    Function_Add("move_bounce_solid", F_MoveBounce, 1);
    Function_Add("move_bounce_all", F_MoveBounceAll, 1);
    Function_Add("move_wrap", F_MoveWrap, 3);
    Function_Add("motion_set", F_MotionSet, 2);
    Function_Add("motion_add", F_MotionAdd, 2);
    Function_Add("distance_to_point", F_DistanceToPoint, 2);
    Function_Add("distance_to_object", F_DistanceToObject, 1);
    Function_Add("path_start", F_PathStart, 4);
    Function_Add("path_end", F_PathEnd, 0);
    Function_Add("mp_linear_step", F_MpLinearStep, 4);
    Function_Add("mp_linear_path", F_MpLinearPath, 5);
    Function_Add("mp_linear_step_object", F_MpLinearStepObject, 4);
    Function_Add("mp_linear_path_object", F_MpLinearPathObject, 5);
    Function_Add("mp_potential_settings", F_MpPotentialSettings, 4);
    Function_Add("mp_potential_step", F_MpPotentialStep, 4);
    Function_Add("mp_potential_path", F_MpPotentialPath, 6);
    Function_Add("mp_potential_step_object", F_MpPotentialStepObject, 4);
    Function_Add("mp_potential_path_object", F_MpPotentialPathObject, 6);
    // The grid's size and cells are fixed by these 6 arguments; the later grid calls name an
    // existing grid first. That makes 3 for a cell (grid and two coordinates) and 5 for a
    // rectangle (grid and two corners).
    Function_Add("mp_grid_create", F_MpGridCreate, 6);
    Function_Add("mp_grid_destroy", F_MpGridDestroy, 1);
    Function_Add("mp_grid_clear_all", F_MpGridClearAll, 1);
    Function_Add("mp_grid_clear_cell", F_MpGridClearCell, 3);
    Function_Add("mp_grid_clear_rectangle", F_MpGridClearRectangle, 5);
    Function_Add("mp_grid_add_cell", F_MpGridAddCell, 3);
    Function_Add("mp_grid_get_cell", F_MpGridGetCell, 3);
    Function_Add("mp_grid_add_rectangle", F_MpGridAddRectangle, 5);
    Function_Add("mp_grid_add_instances", F_MpGridAddInstances, 3);
    Function_Add("mp_grid_path", F_MpGridPath, 7);
    Function_Add("mp_grid_draw", F_MpGridDraw, 1);
    Function_Add("mp_grid_to_ds_grid", F_MpGridToDsGrid, 2);
    Function_Add("collision_point", F_CollisionPoint, 5);
    Function_Add("collision_point_list", F_CollisionPointList, 7);
    Function_Add("collision_rectangle", F_CollisionRectangle, 7);
    Function_Add("collision_rectangle_list", F_CollisionRectangleList, 9);
    Function_Add("collision_circle", F_CollisionCircle, 6);
    Function_Add("collision_circle_list", F_CollisionCircleList, 8);
    Function_Add("collision_ellipse", F_CollisionEllipse, 7);
    Function_Add("collision_ellipse_list", F_CollisionEllipseList, 9);
    Function_Add("collision_line", F_CollisionLine, 7);
    Function_Add("collision_line_list", F_CollisionLineList, 9);
    Function_Add("instance_find", F_InstanceFind, 2);
    Function_Add("instance_exists", F_InstanceExists, 1);
    Function_Add("instance_number", F_InstanceNumber, 1);
    Function_Add("instance_position", F_InstancePosition, 3);
    Function_Add("instance_position_list", F_InstancePositionList, 5);
    Function_Add("instance_nearest", F_InstanceNearest, 3);
    Function_Add("instance_furthest", F_InstanceFurthest, 3);
    Function_Add("instance_place", F_InstancePlace, 3);
    Function_Add("instance_place_list", F_InstancePlaceList, 5);
    // Games with layers create instances at a depth or on a layer only.
    if (!GameData_MajorAbove1()) Function_Add("instance_create", F_InstanceCreate, 3);
    // Where instance_create is skipped, this name and all after it come one place earlier than in
    // a game without layers. The header must therefore be loaded before registration, or the
    // numbering would not fit the game's compiled code.
    Function_Add("instance_create_depth", F_InstanceCreateDepth, 4);
    Function_Add("instance_create_layer", F_InstanceCreateLayer, 4);
    Function_Add("instance_copy", F_InstanceCopy, 1);
    Function_Add("instance_change", F_InstanceChange, 2);
    // No fixed count, so F_InstanceDestroy receives whatever number the script passed and has to
    // look at argc itself.
    Function_Add("instance_destroy", F_InstanceDestroy, -1);
    Function_Add("position_empty", F_PositionEmpty, 2);
    Function_Add("position_meeting", F_PositionMeeting, 3);
    Function_Add("position_destroy", F_PositionDestroy, 2);
    Function_Add("position_change", F_PositionChange, 4);
    Function_Add("instance_id_get", F_InstanceIdGet, 1);
    // Deactivating everything or a region takes one argument more than activating it: 1 against 0,
    // and 6 against 5. The object forms take 1 each.
    Function_Add("instance_deactivate_all", F_InstanceDeactivateAll, 1);
    Function_Add("instance_deactivate_object", F_InstanceDeactivateObject, 1);
    Function_Add("instance_deactivate_region", F_InstanceDeactivateRegion, 6);
    Function_Add("instance_activate_all", F_InstanceActivateAll, 0);
    Function_Add("instance_activate_object", F_InstanceActivateObject, 1);
    Function_Add("instance_activate_region", F_InstanceActivateRegion, 5);
    Function_Add("instance_deactivate_region_special", F_InstanceDeactivateRegionSpecial, 8);
    Function_Add("room_goto", F_RoomGoto, 1);
    Function_Add("room_goto_previous", F_RoomGotoPrevious, 0);
    Function_Add("room_goto_next", F_RoomGotoNext, 0);
    Function_Add("room_previous", F_RoomPrevious, 1);
    Function_Add("room_next", F_RoomNext, 1);
    Function_Add("room_restart", F_RoomRestart, 0);
    Function_Add("game_end", F_GameEnd, -1);
    Function_Add("game_restart", F_GameRestart, 0);
    Function_Add("game_load", F_GameLoad, 1);
    Function_Add("game_save", F_GameSave, 1);
    Function_Add("game_save_buffer", F_GameSaveBuffer, 1);
    Function_Add("game_load_buffer", F_GameLoadBuffer, 1);
    // The transition names keep their entries although their routines only answer -1; removing
    // them would move sleep and the geometry names up.
    Function_Add("transition_define", F_TransitionDefine, 2);
    Function_Add("transition_exists", F_TransitionExists, 1);
    Function_Add("sleep", F_Sleep, 1);
    // The counts are sums of the shapes' numbers: a point has 2, a rectangle 4, a triangle 6, a
    // circle 3. So point_in_triangle takes 2 + 6 = 8 and rectangle_in_triangle 4 + 6 = 10.
    Function_Add("point_in_rectangle", F_PointInRectangle, 6);
    Function_Add("point_in_triangle", F_PointInTriangle, 8);
    Function_Add("point_in_circle", F_PointInCircle, 5);
    Function_Add("rectangle_in_rectangle", F_RectangleInRectangle, 8);
    Function_Add("rectangle_in_triangle", F_RectangleInTriangle, 10);
    Function_Add("rectangle_in_circle", F_RectangleInCircle, 7);
}
