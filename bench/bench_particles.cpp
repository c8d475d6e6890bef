// Effect particles:
// (1) one update of a system of 100,000 particles that wiggle, fall under
//     gravity and fade between two colours, against a plain loop over
//     struct-of-arrays doing the same maths on the same particles; goal: at
//     most 1.5 times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/function/RandomSeed.h"
#include "engine/graphics/Colour.h"
#include "engine/particle/ParticleSystem.h"

namespace {

constexpr int32_t kUpdateParticles = 100000;
constexpr int32_t kForever = 1 << 30;  // no particle dies while measured
constexpr double kDegToRad = 3.1415927 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.1415927;

// The type both sides follow.
constexpr float kSpeedIncrement = -0.001f, kSpeedWiggle = 0.5f;
constexpr float kDirectionIncrement = 0.5f, kDirectionWiggle = 20.0f;
constexpr float kOrientationIncrement = 1.0f;
constexpr float kGravity = 0.05f, kGravityDirection = 270.0f;
constexpr float kSizeIncrement = 0.0001f;
constexpr uint32_t kColour1 = 0x2040FF, kColour2 = 0xFFC010;
constexpr float kAlpha1 = 1.0f, kAlpha2 = 0.6f, kAlpha3 = 0.2f;

int32_t MakeType() {
    const int32_t t = ParticleType_Create();
    ParticleType_Speed(t, 1, 3, kSpeedIncrement, kSpeedWiggle);
    ParticleType_Direction(t, 0, 360, kDirectionIncrement, kDirectionWiggle);
    ParticleType_Orientation(t, 0, 360, kOrientationIncrement, 0, false);
    ParticleType_Gravity(t, kGravity, kGravityDirection);
    ParticleType_Size(t, 0.5f, 1.0f, kSizeIncrement, 0);
    ParticleType_Colour2(t, kColour1, kColour2);
    ParticleType_Alpha3(t, kAlpha1, kAlpha2, kAlpha3);
    ParticleType_Life(t, kForever, kForever);
    return t;
}

void BM_UpdateEngine(benchmark::State& state) {
    Particle_Reset();
    Random_SetSeed(7);
    const int32_t type = MakeType();
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 400, 300, type, kUpdateParticles);
    for (auto _ : state) {
        ParticleSystem_Update(system);
        benchmark::DoNotOptimize(ParticleSystem_Get(system)->particles);
    }
    state.counters["particles"] = ParticleSystem_CountParticles(system);
    state.SetItemsProcessed(state.iterations() * kUpdateParticles);
    Particle_Reset();
}
BENCHMARK(BM_UpdateEngine)->Unit(benchmark::kMillisecond);

// The same particles as columns, updated in one pass by the same formulas.
struct Columns {
    std::vector<float> x, y, previousX, previousY, speed, direction, angle, alpha, size;
    std::vector<int32_t> age, lifetime, seed;
    std::vector<uint32_t> colour;
};

inline float Fold(float p) { return (p > 2.0f ? 4.0f - p : p) - 1.0f; }

void BM_UpdatePlainArrays(benchmark::State& state) {
    // Start from the engine's particles so both sides work the same numbers.
    Particle_Reset();
    Random_SetSeed(7);
    const int32_t type = MakeType();
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 400, 300, type, kUpdateParticles);
    Columns c;
    for (auto* v : {&c.x, &c.y, &c.previousX, &c.previousY, &c.speed, &c.direction, &c.angle, &c.alpha, &c.size})
        v->resize(kUpdateParticles);
    c.age.resize(kUpdateParticles);
    c.lifetime.resize(kUpdateParticles);
    c.seed.resize(kUpdateParticles);
    c.colour.resize(kUpdateParticles);
    for (int32_t i = 0; i < kUpdateParticles; ++i) {
        const Particle& p = ParticleSystem_Get(system)->particles[i];
        c.x[i] = p.x;
        c.y[i] = p.y;
        c.speed[i] = p.speed;
        c.direction[i] = p.direction;
        c.angle[i] = p.angle;
        c.size[i] = p.size;
        c.alpha[i] = p.alpha;
        c.age[i] = p.age;
        c.lifetime[i] = p.lifetime;
        c.seed[i] = p.wiggleSeed;
        c.colour[i] = p.colour;
    }
    Particle_Reset();

    int32_t live = kUpdateParticles;
    for (auto _ : state) {
        int32_t kept = 0;
        for (int32_t i = 0; i < live; ++i) {
            const int32_t age = c.age[i] + 1;
            if (age >= c.lifetime[i]) continue;  // dies: the next live one takes its place
            c.age[kept] = age;
            c.lifetime[kept] = c.lifetime[i];
            c.seed[kept] = c.seed[i];
            // Motion
            c.previousX[kept] = c.x[i];
            c.previousY[kept] = c.y[i];
            float speed = c.speed[i] + kSpeedIncrement;
            if (speed < 0.0f) speed = 0.0f;
            float direction = c.direction[i] + kDirectionIncrement;
            c.angle[kept] = c.angle[i] + kOrientationIncrement;
            const double d = direction * kDegToRad, g = kGravityDirection * kDegToRad;
            const double vx = std::cos(d) * speed + std::cos(g) * kGravity;
            const double vy = -std::sin(d) * speed - std::sin(g) * kGravity;
            if (vx != 0.0) {
                const double a = std::atan2(vy, vx) * kRadToDeg;
                direction = static_cast<float>(a <= 0.0 ? -a : 360.0 - a);
            } else if (vy != 0.0) {
                direction = vy > 0.0 ? 270.0f : 90.0f;
            }
            direction -= 360.0f * std::floor(direction / 360.0f);
            speed = static_cast<float>(std::sqrt(vx * vx + vy * vy));
            const int64_t seed = c.seed[kept];
            const float w = Fold(static_cast<float>((age + 3 * seed) % 24) / 6.0f);
            const float v = Fold(static_cast<float>((age + 4 * seed) % 20) / 5.0f);
            const double md = (direction + kDirectionWiggle * w) * kDegToRad;
            const double ms = speed + kSpeedWiggle * v;
            c.x[kept] = c.x[i] + static_cast<float>(std::cos(md) * ms);
            c.y[kept] = c.y[i] - static_cast<float>(std::sin(md) * ms);
            c.speed[kept] = speed;
            c.direction[kept] = direction;
            // Appearance
            float size = c.size[i] + kSizeIncrement;
            c.size[kept] = size < 0.0f ? 0.0f : size;
            const float t = static_cast<float>(age) / static_cast<float>(c.lifetime[kept]);
            c.colour[kept] = Colour_Merge(kColour1, kColour2, t < 1.0f ? t : 1.0f);
            const float h = 2.0f * static_cast<float>(age) / static_cast<float>(c.lifetime[kept]);
            c.alpha[kept] = h < 1.0f ? (1.0f - h) * kAlpha1 + h * kAlpha2 : (2.0f - h) * kAlpha2 + (h - 1.0f) * kAlpha3;
            ++kept;
        }
        live = kept;
        benchmark::DoNotOptimize(c.x.data());
        benchmark::DoNotOptimize(c.colour.data());
    }
    state.counters["particles"] = live;
    state.SetItemsProcessed(state.iterations() * kUpdateParticles);
}
BENCHMARK(BM_UpdatePlainArrays)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("update: 100,000 particles / plain arrays", "BM_UpdateEngine", "BM_UpdatePlainArrays", 1.5);
    });
}
