// The runner's side of physics: the services the module calls back into
// (events, the game speed and the profiler, all above it; physics reads
// object names, parents and each object's instances from the object module
// itself) and its installation at start-up and removal at
// shut-down.
#include "engine/runner/PhysicsRunnerServices.h"

#include <cmath>

#include "engine/code/RunState.h"
#include "engine/datafile/LoaderUtilities.h"
#include "engine/physics/PhysicsBuiltins.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/room/Room.h"
#include "engine/runner/Events.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/StepPasses.h"
#include "engine/runstate/GameSpeed.h"

namespace {

class RunnerPhysics final : public PhysicsRunnerServices {
public:
    void PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype) override {
        Event_Perform(self, other, type, subtype);
    }
    int32_t WorldUpdateSpeed(const Room* room) override { return Runner_PhysicsRate(room); }
    void ProfilerPush(int32_t group, int32_t id) override {
        m_pushed = Profiler_Recording;
        Profiler_PushIfActive(group, id);
    }
    // Pops only what was pushed, so profiling switched on inside the step
    // cannot unbalance the profiler's stack.
    void ProfilerPop() override {
        if (m_pushed) Profiler::Pop();
        m_pushed = false;
    }
    void SetMessageContext(const char* text) override { Physics_SetMessageContext(text); }

private:
    bool m_pushed = false;
};

RunnerPhysics g_services;

}  // namespace

// A speed no integer holds (game_set_speed with a huge value) keeps the
// room's rather than converting out of range.
int32_t Runner_PhysicsRate(const Room* room) {
    const int32_t roomSpeed = room ? room->speed : kRoomDefaultSpeed;
    if (!Version2Mode) return roomSpeed;
    const double fps = GameSpeed_Get().GetFPS();
    if (!std::isfinite(fps) || fps <= -2147483648.0 || fps >= 2147483648.0) return roomSpeed;
    return static_cast<int32_t>(fps);
}

PhysicsRunnerServices& Runner_PhysicsServices() { return g_services; }

void Runner_StartPhysics(bool debugMode) {
    PhysicsServices_SetRunner(&g_services);
    Physics_InstallServices(true);
    Runner_SetPhysicsStepHook(Physics_StepHook);
    Function_Physics_Init();
    // A run without debug mode must not keep an earlier debug run's reporting.
    Physics_Init(debugMode ? Physics_MessageHook : nullptr);
}

void Runner_StopPhysics() {
    Physics_InstallServices(false);
    Runner_SetPhysicsStepHook(nullptr);
    Physics_Shutdown();
    Physics_Init(nullptr);
    PhysicsServices_SetRunner(nullptr);
}
