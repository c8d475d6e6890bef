// Effect particles:
// (1) one update of a system of 100,000 particles that wiggle, fall under
//     gravity and fade between two colours, against a plain loop over
//     struct-of-arrays doing the same maths on the same particles (with the
//     C library's sine, cosine and atan2 in double); goal: at most 1.5 times,
//     also as the median of --benchmark_repetitions=3
//     --benchmark_enable_random_interleaving=true.
// (2) step plus draw of 10,000 particles of a built-in shape on the
//     recording device (and the draw alone), in nanoseconds per particle,
//     beside a bare loop doing the same step maths and writing the same quads.
// (3) growth: 200,000 particles made one per call in a fresh system, as
//     spawns and streams make them, against a std::vector growing by
//     push_back of records made with the same draws (goal: at most 1.5
//     times), and beside the same particles made in one call that reserves
//     them all at once (which also skips the fresh pages a growing list
//     touches).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/BenchDeviceLayer.h"
#include "bench/RatioReporter.h"
#include "engine/function/RandomSeed.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/BuiltinImages.h"
#include "engine/graphics/Colour.h"
#include "engine/particle/ParticleDraw.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/BuiltinImageBlock.h"
#include "host/gpu/RecordingGPUDevice.h"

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

// A system of the measured particles, from a fixed seed.
int32_t MakeSystem() {
    Particle_Reset();
    Random_SetSeed(7);
    const int32_t type = MakeType();
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(system, 400, 300, type, kUpdateParticles);
    return system;
}

void BM_UpdateEngine(benchmark::State& state) {
    const int32_t system = MakeSystem();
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
    const int32_t system = MakeSystem();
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

// ---------------------------------------------------------------------------
// Step plus draw: 10,000 particles of a built-in shape updated and drawn into
// the batch of a recording device (its log off) each frame, once unturned
// (the fast corner path) and once spinning, against a bare loop that moves
// 10,000 records and writes the same six vertices each into one array.

constexpr int32_t kDrawnParticles = 10000;

// The device layer, the shape textures from the compiled images and one
// system of 10,000 long-lived flares spreading from the middle.
class DrawScene {
public:
    explicit DrawScene(IGPUDevice* device) : layer_(device, 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu)) {
        BuiltinImage_Init(BuiltinImage_Block());
        Particle_CreateShapeTextures();
        for (int32_t spin = 0; spin < 2; ++spin) {
            types_[spin] = ParticleType_Create();
            ParticleType_Shape(types_[spin], 8);  // flare
            ParticleType_Life(types_[spin], 1 << 30, 1 << 30);
            ParticleType_Size(types_[spin], 0.2f, 0.6f, 0.0f, 0.0f);
            ParticleType_Speed(types_[spin], 0.5f, 1.5f, 0.0f, 0.0f);
            ParticleType_Direction(types_[spin], 0.0f, 360.0f, 0.0f, 0.0f);
            ParticleType_Colour2(types_[spin], 0xFFFFFFu, 0x2040FFu);
            ParticleType_Alpha2(types_[spin], 1.0f, 0.2f);
            if (spin) ParticleType_Orientation(types_[spin], 0.0f, 360.0f, 3.0f, 0.0f, false);
            systems_[spin] = ParticleSystem_Create(-1, true);
            ParticleSystem_CreateParticles(systems_[spin], 320.0f, 240.0f, types_[spin], kDrawnParticles);
        }
    }
    ~DrawScene() {
        for (int32_t spin = 0; spin < 2; ++spin) {
            ParticleSystem_Destroy(systems_[spin]);
            ParticleType_Destroy(types_[spin]);
        }
        Particle_DeleteShapeTextures();
        BuiltinImage_Init(nullptr);
    }
    bool Ok() const {
        return layer_.Ok() && Particle_ShapeTexture(8) >= 0 &&
               ParticleSystem_CountParticles(systems_[0]) == kDrawnParticles &&
               ParticleSystem_CountParticles(systems_[1]) == kDrawnParticles;
    }
    void UnturnedFrame() { Frame(systems_[0]); }
    void SpinningFrame() { Frame(systems_[1]); }
    void DrawOnlyFrame() {
        ParticleSystem_Draw(systems_[0]);
        EndFrame();
    }

private:
    static void Frame(int32_t system) {
        ParticleSystem_Update(system);
        ParticleSystem_Draw(system);
        EndFrame();
    }
    // As a real frame ends: the vertex buffers written this frame are free for the next.
    static void EndFrame() {
        Batch_Flush();
        Batch_EndFrame();
    }
    benchgpu::BenchDeviceLayer layer_;
    int32_t types_[2] = {-1, -1};
    int32_t systems_[2] = {-1, -1};
};

void BM_ParticleStepDrawUnturned(benchmark::State& state) {
    benchgpu::RunSceneFrames<DrawScene, &DrawScene::UnturnedFrame>(state);
}
BENCHMARK(BM_ParticleStepDrawUnturned)->Unit(benchmark::kMicrosecond);

void BM_ParticleStepDrawSpinning(benchmark::State& state) {
    benchgpu::RunSceneFrames<DrawScene, &DrawScene::SpinningFrame>(state);
}
BENCHMARK(BM_ParticleStepDrawSpinning)->Unit(benchmark::kMicrosecond);

void BM_ParticleDrawOnly(benchmark::State& state) {
    benchgpu::RunSceneFrames<DrawScene, &DrawScene::DrawOnlyFrame>(state);
}
BENCHMARK(BM_ParticleDrawOnly)->Unit(benchmark::kMicrosecond);

// The floor: the same step maths (move along the direction, the two-colour
// fade and the alpha ramp) and the same quads, on plain records straight into
// one array, with nothing around them.
void BM_BareStepAndQuads(benchmark::State& state) {
    struct Bare {
        float x, y, speed, direction, half;
        int32_t age, lifetime;
    };
    std::vector<Bare> records(kDrawnParticles);
    for (int32_t i = 0; i < kDrawnParticles; ++i)
        records[size_t(i)] = {320.0f, 240.0f, 0.5f + float(i % 11) * 0.1f, float(i % 360), 8.0f + float(i % 17), 0,
                              1 << 30};
    std::vector<BatchVertex> vertices(size_t(kDrawnParticles) * 6);
    constexpr float kRad = 3.1415927f / 180.0f;
    for (auto _ : state) {
        BatchVertex* v = vertices.data();
        for (Bare& r : records) {
            ++r.age;
            r.x += std::cos(r.direction * kRad) * r.speed;
            r.y -= std::sin(r.direction * kRad) * r.speed;
            const float t = float(r.age) / float(r.lifetime);
            const float h = 2.0f * t;
            const float alpha = h < 1.0f ? (1.0f - h) * 1.0f + h * 0.6f : (2.0f - h) * 0.6f + (h - 1.0f) * 0.2f;
            const uint32_t colour = (Colour_Merge(0xFFFFFFu, 0x2040FFu, t < 1.0f ? t : 1.0f) & 0xFFFFFFu) |
                                    uint32_t(alpha * 255.0f) << 24;
            const float cx = std::trunc(r.x), cy = std::trunc(r.y), hw = r.half;
            const float xs[6] = {cx - hw, cx + hw, cx + hw, cx + hw, cx - hw, cx - hw};
            const float ys[6] = {cy - hw, cy - hw, cy + hw, cy + hw, cy + hw, cy - hw};
            const float us[6] = {0, 1, 1, 1, 0, 0};
            const float ts[6] = {0, 0, 1, 1, 1, 0};
            for (int32_t k = 0; k < 6; ++k) *v++ = BatchVertex{us[k], ts[k], colour, xs[k], ys[k], 0.0f};
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareStepAndQuads)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Growth: a list that fills one particle at a time must not be copied over
// and over; made all at once it is reserved in one step.

constexpr int32_t kGrownParticles = 200000;

template <bool kOneAtATime>
void GrowSystem(benchmark::State& state) {
    Particle_Reset();
    Random_SetSeed(7);
    const int32_t type = ParticleType_Create();
    for (auto _ : state) {
        const int32_t system = ParticleSystem_Create(-1, true);
        if (kOneAtATime) {
            for (int32_t i = 0; i < kGrownParticles; ++i) ParticleSystem_CreateParticles(system, 10, 20, type, 1);
        } else {
            ParticleSystem_CreateParticles(system, 10, 20, type, kGrownParticles);
        }
        benchmark::DoNotOptimize(ParticleSystem_Get(system)->particles);
        if (ParticleSystem_CountParticles(system) != kGrownParticles) state.SkipWithError("particles missing");
        ParticleSystem_Destroy(system);
    }
    state.SetItemsProcessed(state.iterations() * kGrownParticles);
    Particle_Reset();
}

void BM_GrowOneAtATime(benchmark::State& state) { GrowSystem<true>(state); }
BENCHMARK(BM_GrowOneAtATime)->Unit(benchmark::kMillisecond);

void BM_GrowAllAtOnce(benchmark::State& state) { GrowSystem<false>(state); }
BENCHMARK(BM_GrowAllAtOnce)->Unit(benchmark::kMillisecond);

// A default type draws only the wiggle seed; everything else is its minimum.
void BM_GrowStdVector(benchmark::State& state) {
    Random_SetSeed(7);
    for (auto _ : state) {
        std::vector<Particle> particles;
        for (int32_t i = 0; i < kGrownParticles; ++i) {
            Particle p{};
            p.alive = true;
            p.x = p.previousX = 10.0f;
            p.y = p.previousY = 20.0f;
            p.lifetime = 100;
            p.colour = 0xFFFFFF;
            p.alpha = p.size = 1.0f;
            p.wiggleSeed = Random_Below(100000);
            particles.push_back(p);
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(state.iterations() * kGrownParticles);
}
BENCHMARK(BM_GrowStdVector)->Unit(benchmark::kMillisecond);

// Nanoseconds per particle of a benchmark timed in microseconds per frame.
void PrintPerParticle(const RatioReporter& r, const char* label, const char* name) {
    if (r.Has(name)) std::printf("%s: %.1f ns per particle\n", label, r.Time(name) * 1000.0 / kDrawnParticles);
}

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("update: 100,000 particles / plain arrays", "BM_UpdateEngine", "BM_UpdatePlainArrays", 1.5);
        r.PrintMedianRatio("update: 100,000 particles / plain arrays", "BM_UpdateEngine", "BM_UpdatePlainArrays", 1.5);
        PrintPerParticle(r, "step + draw, 10,000 unturned shapes", "BM_ParticleStepDrawUnturned");
        PrintPerParticle(r, "step + draw, 10,000 spinning shapes", "BM_ParticleStepDrawSpinning");
        PrintPerParticle(r, "draw alone, 10,000 unturned shapes", "BM_ParticleDrawOnly");
        PrintPerParticle(r, "bare move + quads, 10,000", "BM_BareStepAndQuads");
        r.PrintRatio("step + draw: 10,000 unturned shapes / bare move + quads", "BM_ParticleStepDrawUnturned",
                     "BM_BareStepAndQuads");
        r.PrintRatio("growth: 200,000 particles one at a time / std::vector push_back", "BM_GrowOneAtATime",
                     "BM_GrowStdVector", 1.5);
        r.PrintRatio("growth: 200,000 particles one at a time / all at once", "BM_GrowOneAtATime",
                     "BM_GrowAllAtOnce");
    });
}
