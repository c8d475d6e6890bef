// What the physics module asks of the runner (events, instances by object,
// the game speed, the profiler and the context text of its messages), and the wiring of physics into start-up and
// shut-down. The runner sits above physics, so the wiring is done from here.
#pragma once

#include <cstdint>

class PhysicsRunnerServices;

// The runner's answers to the physics module's questions.
PhysicsRunnerServices& Runner_PhysicsServices();

struct Room;
// Steps per second for a world's update speed and for its per-frame step:
// the game speed as a whole number in layered games, the room's speed in
// older ones. A game speed no integer holds keeps the room's.
int32_t Runner_PhysicsRate(const Room* room);

// Start-up ("Physics.."): installs the runner's services, physics' own seams
// and the step hook, registers the physics_* built-ins, and in debug mode
// routes the module's messages to Physics_MessageHook (dropped otherwise).
void Runner_StartPhysics(bool debugMode);
// Shut-down, once the rooms and instances are gone: the seams and the step
// hook come out, then the fixture definitions and joint records left go.
void Runner_StopPhysics();
