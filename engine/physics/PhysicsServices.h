// Where physics meets the rest of the engine: what physics asks of the
// runner (events, instance lookup, game speed; the object names and parents
// it reads from the object table below), and physics' answers to the seams the lower modules left open
// (InstancePhysics, VariablePhysicsServices, the room services' world
// members, the runner's step hook, the library's message hook).
//
// Start-up ("Physics.." in the runner's start-up; the runner sits above this
// module, so it does the wiring): it installs its PhysicsRunnerServices,
// calls Physics_InstallServices(true), Runner_SetPhysicsStepHook
// (Physics_StepHook) and Function_Physics_Init() (PhysicsBuiltins.h), and
// Physics_Init(Physics_MessageHook) when debug mode is on. The runner's room
// services forward their four physics members to PhysicsRoom_*. Shut-down:
// Physics_InstallServices(false), the step hook cleared, then
// Physics_Shutdown() frees the fixture definitions and joint records left.
#pragma once

#include <cstdint>

class CInstance;
class PhysicsWorld;
class PhysicsObject;
class PhysicsFixture;
class InstancePhysics;
class VariablePhysicsServices;
struct Room;

// ---------------------------------------------------------------------------
// What physics needs from the runner (which sits above it). The defaults do
// nothing and find nothing, so the module runs headless in unit tests; tests
// install their own. The caller keeps an installed object alive.

class PhysicsRunnerServices {
public:
    virtual ~PhysicsRunnerServices() = default;

    // Runs the event with self and other (collision events, End of Path).
    virtual void PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {}
    // The update speed a new world gets: the game speed (frames per second)
    // in files of the newer format, else the room speed.
    virtual int32_t WorldUpdateSpeed(const Room* room) { return 30; }
    // Profiler marker around the step (group 6, id 6) when profiling is on.
    virtual void ProfilerPush(int32_t group, int32_t id) {}
    virtual void ProfilerPop() {}
    // The context text appended to library messages (the runner keeps it in
    // Physics_SetMessageContext): the built-in or step being run.
    virtual void SetMessageContext(const char* text) {}
};
PhysicsRunnerServices* PhysicsServices_SetRunner(PhysicsRunnerServices* services);  // null: the defaults
PhysicsRunnerServices& PhysicsServices_Runner();

// ---------------------------------------------------------------------------
// Physics' implementations of the seams.

// InstancePhysics (object/Instance.h): fixture definitions for an object's
// physics settings, binding them, destroying and deleting physics objects.
InstancePhysics& Physics_InstancePhysics();
// VariablePhysicsServices (variable/VariableServices.h): the phy_* variables.
VariablePhysicsServices& Physics_VariableServices();

// Installs (or with false removes) Physics_InstancePhysics and
// Physics_VariableServices.
void Physics_InstallServices(bool on);

// RoomServices' members (room/Room.h) forward here. The room owns the world.
PhysicsWorld* PhysicsRoom_CreateWorld(float pixelsToMetres, int32_t framesPerSecond);
void PhysicsRoom_SetGravity(PhysicsWorld* world, float gravityX, float gravityY);
PhysicsWorld* PhysicsRoom_CopyWorld(const PhysicsWorld* source);
void PhysicsRoom_DestroyWorld(PhysicsWorld* world);

// The runner's step hook (runner/StepPasses.h): steps the current room's
// world at `rate` frames per second; `anyPath` when an instance had a path.
void Physics_StepHook(PhysicsWorld* world, float rate, bool anyPath);

// ---------------------------------------------------------------------------
// Library assertions. Debian's Box2D keeps b2Assert as assert(), which
// aborts, so it is never allowed to fire: every input that could trip one is
// checked by our code first. What the module itself detects as a library
// misuse (a refused value, a clamped limit) goes, in debug mode only, to the
// runner's Physics_MessageHook (runner/LoaderUtilities.h) through this
// module's message hook.
using PhysicsMessageHook = void (*)(bool suppress, const wchar_t* message);
// Debug mode: installs the reporting hook (the runner passes
// Physics_MessageHook) and empties the context text. Without it messages are dropped.
void Physics_Init(PhysicsMessageHook hook);
// Sends a message when a hook is installed.
void Physics_Message(const wchar_t* message);

// Program exit: fixture definitions and joint records still registered.
void Physics_Shutdown();
