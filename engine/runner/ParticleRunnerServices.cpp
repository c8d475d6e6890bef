// The runner's answers to the particle module (the game speed and the
// measured rate, both the runner's own state) and its wiring into start-up,
// the frame and shut-down.
#include "engine/runner/ParticleRunnerServices.h"

#include "engine/particle/ParticleBuiltins.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/GameSpeed.h"

namespace {

class RunnerParticles final : public ParticleRunnerServices {
public:
    double GameSpeed() override { return GameSpeed_Get().GetFPS(); }
    int32_t MeasuredFps() override { return Runner_Pacer().fps; }
};

RunnerParticles g_services;

}  // namespace

void Runner_StartParticles() {
    Particle_SetRunnerServices(&g_services);
    Function_Particle_Init();
}

void Runner_StopParticles() {
    Particle_Shutdown();
    Particle_SetRunnerServices(nullptr);
}

void Runner_UpdateParticles() {
    Profiler_PushIfActive(kProfilerGroupSection, kProfParticleSystemUpdateAll);
    ParticleSystem_UpdateAll();
    Profiler_PopIfActive();
}
