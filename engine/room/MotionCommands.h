// Moving one instance by rules: bouncing off obstacles, moving until contact,
// moving out of a collision, heading for a point, snapping to a grid and
// wrapping around the room (the cores of move_* and their action forms).
// Obstacles are the solid instances (Command_PlaceFree), or every instance
// when againstAll is set (Command_PlaceEmpty with all). Angles are degrees,
// 0 pointing right and 90 up; a step at angle d is (cos d, -sin d).
#pragma once

#include "engine/object/Instance.h"

// Reverses the motion where it is blocked: around the direction in steps of
// 10 degrees when advanced, else per axis with hspeed and vspeed.
void Command_MoveBounce(CInstance* instance, bool advanced, bool againstAll);
// Steps of one pixel in the direction while the next position is free; a
// largest distance of 0 or less means 1000 steps.
void Command_MoveContact(CInstance* instance, float direction, float maxDistance, bool againstAll);
// Steps of one pixel in the direction until the instance is free.
void Command_MoveOutside(CInstance* instance, float direction, float maxDistance, bool againstAll);
// Heads for (x, y) at the given speed.
void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed);
// Snaps x and y (each only with a snap above 0) to the nearest multiple,
// halves to even.
void Command_MoveSnap(CInstance* instance, float hsnap, float vsnap);
// An instance moving out of the current room comes back in from the other side.
void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical);
