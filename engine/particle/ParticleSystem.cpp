// Particle types, systems and emitters: the two id tables, particle
// creation with its fixed order of random draws, and the update step (life
// with spawns and one compaction, motion with wiggles and gravity, size,
// colour and alpha, then the emitters' streams).
#include "engine/particle/ParticleSystem.h"

#include <cmath>
#include <cstring>

#include "engine/code/CrMath.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/function/RandomSeed.h"
#include "engine/graphics/Colour.h"
#include "engine/particle/ParticleDraw.h"
#include "engine/particle/ParticleEffects.h"
#include "engine/particle/ParticleLayers.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Degrees to radians with the engine's single-precision pi.
constexpr double kDegToRad = 3.1415927 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.1415927;
// The step's angles in float: the float forms of the engine's routines are
// several times cheaper than the double ones, and a particle's motion is
// kept in float anyway.
constexpr float kDegToRadF = 3.1415927f / 180.0f;
constexpr int32_t kParticleMinimumCapacity = 100;
constexpr uint32_t kWhite = 0xFFFFFF;

constexpr const char* kNoSystemCreate = "part_particles_create :: particle system does not exist!\n";
constexpr const char* kNoTypeCreate = "part_particles_create :: particle type does not exist!\n";
constexpr const char* kNoSystemStream = "part_emitter_stream :: particle system does not exist!\n";
constexpr const char* kNoEmitterStream = "part_emitter_stream :: specified emitter does not exist\n";
constexpr const char* kSpawnSelf = "Error: a particle cannot spawn another of the same type";
constexpr const char* kSystemFull = "Particle system %d is full: it holds at most %d particles\n";

// Both id tables hold pointers, so growing a table moves only the pointers and a ParticleType or
// ParticleSystem stays where it is until it is destroyed. The particle and emitter lists inside a
// system hold the records themselves and can move whenever they grow.
ParticleType** g_types = nullptr;
int32_t g_typeSlots = 0;
// More than a statistic: Spawn uses the number of live types as the limit on how many generations
// a chain of spawns may run, so it must be kept exact by create, destroy and destroy-all.
int32_t g_typeLive = 0;
ParticleSystem** g_systems = nullptr;
int32_t g_systemSlots = 0;
int32_t g_emitterLive = 0;

// Systems whose depth changed since the last deferred-change step.
int32_t* g_depthQueue = nullptr;
// Each system stands in the queue at most once. ParticleSystem_SetDepth looks for the id before
// adding it, and destroying a system takes its id out.
int32_t g_depthQueueCount = 0;
int32_t g_depthQueueCapacity = 0;

ParticleRunnerServices g_defaultServices;
// Never null: Particle_SetRunnerServices puts the defaults back when it is handed null, so
// Particle_RunnerServices can return a reference without a check.
ParticleRunnerServices* g_services = &g_defaultServices;

// The lowest empty slot of a pointer table, growing it by one slot when none
// is; -1 when memory ran out.
template <typename T>
int32_t TakeSlot(T**& table, int32_t& slots) {
    // Ids are reused. With slots 0, 1 and 2 taken and 1 destroyed, the next create answers 1, so
    // anything that still remembers an old id must be cleaned up when its owner goes.
    for (int32_t i = 0; i < slots; ++i)
        if (table[i] == nullptr) return i;
    T** grown = static_cast<T**>(MM_REALLOC(table, sizeof(T*) * (static_cast<size_t>(slots) + 1)));
    if (grown == nullptr) return -1;
    // The table is replaced only after the reallocation has succeeded, so running out of memory
    // leaves the old table and its slot count valid.
    table = grown;
    table[slots] = nullptr;
    return slots++;
}

float Real01() { return static_cast<float>(Random_Real(1.0)); }

// min + r (max - min) when max > min, else min without a draw.
float PlainRange(float min, float max) {
    // Written as a negated comparison so that a NaN bound also ends here. Because a fixed or
    // reversed range draws nothing, a type's settings decide how many random numbers each of its
    // particles uses up.
    if (!(max > min)) return min;
    return min + Real01() * (max - min);
}

// Gaussian abscissa in [-3, 3) by rejection.
float GaussianAbscissa() {
    for (;;) {
        // The two draws come in a fixed order, first the place and then the test value, and every
        // rejected try uses up both. The number of draws per result therefore varies.
        const float x = (Real01() - 0.5f) * 6.0f;
        if (Particle_GaussianKeeps(x, Real01())) return x;
    }
}

uint32_t ColourByte(int32_t value) { return static_cast<uint32_t>(value) & 0xFFu; }

int32_t Clamp255(int32_t value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// Truncation of a drawn real to an int32 without undefined behaviour.
int32_t Trunc(float value) {
    // The negated test catches NaN along with values at or below the lowest int32: NaN gives 0,
    // the others INT32_MIN. In between, the cast cuts towards zero, so 3.9 gives 3 and -0.5 gives
    // 0.
    if (!(value > -2147483648.0f)) return value != value ? 0 : INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Gives a new particle its colour. Up to three random numbers are drawn, depending on the mode and
// on which ranges are real ranges; the single-colour and fade modes draw none.
uint32_t InitialColour(const ParticleType& t) {
    switch (t.colourMode) {
        case kColourRGB: {
            // One statement per channel fixes the order of the draws as red, green, blue. Inside a
            // single expression C++ would leave that order open, and the same seed could give
            // other colours.
            const int32_t r = Trunc(PlainRange(float(t.colour[0]), float(t.colour[1])));
            const int32_t g = Trunc(PlainRange(float(t.colour[2]), float(t.colour[3])));
            const int32_t b = Trunc(PlainRange(float(t.colour[4]), float(t.colour[5])));
            // Red lies in the low byte and blue in the third. Values outside 0..255 wrap instead
            // of being held: 256 becomes 0, unlike the HSV mode below, where 300 becomes 255.
            return ColourByte(r) | ColourByte(g) << 8 | ColourByte(b) << 16;
        }
        case kColourHSV: {
            const int32_t h = Clamp255(Trunc(PlainRange(float(t.colour[0]), float(t.colour[1]))));
            const int32_t s = Clamp255(Trunc(PlainRange(float(t.colour[2]), float(t.colour[3]))));
            const int32_t v = Clamp255(Trunc(PlainRange(float(t.colour[4]), float(t.colour[5]))));
            return Colour_FromHSV(ColourRGB{float(h), float(s), float(v)});
        }
        case kColourMix:
            return Colour_Merge(uint32_t(t.colour[0]), uint32_t(t.colour[1]), Real01());
        // The fades start here too: at age 0 they show their first colour, and FadeColour takes
        // over from the first update.
        default:
            return uint32_t(t.colour[0]);
    }
}

// The colour of a particle that has lived: the fades follow age over
// lifetime, every other mode keeps what it was given.
void FadeColour(Particle& p, const ParticleType& t) {
    // The update step does not get in here: what survives the life pass has an age of at least 1
    // and a lifetime above its age. That is why the walk after the life pass can promise to draw
    // no random numbers.
    if (p.age < 1 || p.lifetime < 1) {
        p.colour = InitialColour(t);
        return;
    }
    const float u = static_cast<float>(p.age) / static_cast<float>(p.lifetime);
    if (t.colourMode == kColourFade2) {
        p.colour = Colour_Merge(uint32_t(t.colour[0]), uint32_t(t.colour[1]), u < 1.0f ? u : 1.0f);
    } else if (t.colourMode == kColourFade3) {
        // Stretches the life to 0..2, one unit for each half. At a quarter of the life v is 0.5,
        // midway between the first two colours; at three quarters it is 1.5, midway between the
        // second and the third.
        const float v = u * 2.0f < 2.0f ? u * 2.0f : 2.0f;
        p.colour = v < 1.0f ? Colour_Merge(uint32_t(t.colour[0]), uint32_t(t.colour[1]), v)
                            : Colour_Merge(uint32_t(t.colour[1]), uint32_t(t.colour[2]), v - 1.0f);
    }
}

// Fills in every field of a record that may hold anything, since the list's memory is reused. The
// order of the statements is also the order of the random draws (speed, direction, angle, life,
// colour, size, frame, wiggle seed), so moving one changes what a given seed produces.
void InitParticle(Particle& p, const ParticleType& t, int32_t type, float x, float y) {
    p.alive = true;
    p.type = type;
    p.x = p.previousX = x;
    p.y = p.previousY = y;
    p.speed = PlainRange(t.speedMin, t.speedMax);
    p.direction = PlainRange(t.directionMin, t.directionMax);
    p.angle = PlainRange(t.orientationMin, t.orientationMax);
    // The drawn value is cut, not rounded: for a life of 10 to 20 a draw of 0.55 gives 15.5 and so
    // 15 steps.
    p.lifetime = Trunc(PlainRange(float(t.lifeMin), float(t.lifeMax)));
    p.age = 0;
    p.colour = InitialColour(t);
    p.alpha = t.alpha1;
    p.size = PlainRange(t.sizeMin, t.sizeMax);
    p.frameOffset = t.randomFrame ? Random_Below(10000) : 0;
    // Shifts the particle's place in the two wiggle waves, so that particles made in the same step
    // do not all sway together.
    p.wiggleSeed = Random_Below(100000);
    p.generation = 0;
}

// Room for `count` records in all, held to the system's limit. A full list
// at least doubles (100 at first), so a list that fills one particle at a
// time moves only a few times; false (nothing changed) when memory ran out.
bool Reserve(ParticleSystem& s, int64_t count) {
    if (count <= s.particleCapacity) return true;
    int64_t capacity = static_cast<int64_t>(s.particleCapacity) * 2;
    if (capacity < kParticleMinimumCapacity) capacity = kParticleMinimumCapacity;
    if (capacity < count) capacity = count;
    if (capacity > kParticleSystemMaxParticles) capacity = kParticleSystemMaxParticles;
    // A list already at the limit cannot grow, yet the answer is true. True therefore does not
    // promise room for count records; callers have to test the limit themselves with SystemFull.
    if (capacity <= s.particleCapacity) return true;
    Particle* grown = static_cast<Particle*>(MM_REALLOC(s.particles, sizeof(Particle) * static_cast<size_t>(capacity)));
    if (grown == nullptr) return false;
    // The records may have moved: a Particle reference or pointer taken before this call must not
    // be used after it.
    s.particles = grown;
    s.particleCapacity = static_cast<int32_t>(capacity);
    return true;
}

int32_t SystemIndexOf(const ParticleSystem& s) {
    for (int32_t i = 0; i < g_systemSlots; ++i)
        if (g_systems[i] == &s) return i;
    return -1;
}

// Whether the system is at its limit; says so once in the system's life.
bool SystemFull(ParticleSystem& s) {
    if (s.particleCount < kParticleSystemMaxParticles) return false;
    if (!s.fullReported) {
        s.fullReported = true;
        DebugConsole_Output(kSystemFull, SystemIndexOf(s), kParticleSystemMaxParticles);
    }
    return true;
}

// n particles of an existing type appended at (x, y), as many as the limit
// leaves room for; all that are to come are reserved at once. Answers the
// index of the first.
int32_t AppendParticles(ParticleSystem& s, float x, float y, int32_t type, int32_t n) {
    const int32_t first = s.particleCount;
    // The type is not checked here, so each caller must have made sure that it exists. When
    // nothing can be added, the index returned equals the particle count and a loop from it to the
    // end does nothing.
    const ParticleType& t = *g_types[type];
    for (int32_t i = 0; i < n; ++i) {
        if (SystemFull(s)) break;
        // Below the limit a reservation always leaves room for one more.
        if (s.particleCount >= s.particleCapacity && !Reserve(s, static_cast<int64_t>(s.particleCount) + (n - i)))
            break;
        InitParticle(s.particles[s.particleCount], t, type, x, y);
        ++s.particleCount;
    }
    return first;
}

// How many a spawn number gives: n itself when positive, one with a chance
// of 1 in k for -k, none for 0.
int32_t SpawnCount(int32_t number) {
    if (number > 0) return number;
    if (number == 0) return 0;
    // Negated as a double because the lowest int32 has no positive counterpart. For -4 the draw is
    // scaled to 0..4 and cut, and only the part below 1 gives 0, which is one chance in four.
    const double k = -static_cast<double>(number);
    return static_cast<int64_t>(Random_Real(1.0) * k) == 0 ? 1 : 0;
}

// A spawn from the particle at `index`: the children get the next
// generation, and a chain stops once it is as many generations deep as there
// are types (two types spawning each other would otherwise never end, since
// new particles run in the same pass).
void Spawn(ParticleSystem& s, int32_t index, int32_t firstNew, int32_t type, int32_t number) {
    if (number == 0 || !ParticleType_Exists(type)) return;
    // Particles that were there when the pass began count as generation 0 whatever they carry from
    // an earlier step, so the limit applies to one pass and not to a particle's whole line of
    // descent.
    const int32_t parentGeneration = index < firstNew ? 0 : s.particles[index].generation;
    // With two live types, a particle from before the pass has children of generation 1, those
    // have children of generation 2, and these spawn nothing more in this pass.
    if (parentGeneration >= g_typeLive) return;
    const int32_t count = SpawnCount(number);
    if (count == 0) return;
    // The position is copied out first, because appending may move the particle list and the
    // parent with it.
    const float x = s.particles[index].x;
    const float y = s.particles[index].y;
    const int32_t first = AppendParticles(s, x, y, type, count);
    for (int32_t i = first; i < s.particleCount; ++i) s.particles[i].generation = parentGeneration + 1;
}

// Ages every particle, marks the ones whose time is up and lets both dying and living ones spawn.
// Dead records stay in place until CompactMoveAndChange, so the indices remain valid throughout
// the pass.
void UpdateLife(ParticleSystem& s) {
    const int32_t firstNew = s.particleCount;
    // The count is read afresh: spawned particles live through this pass too.
    for (int32_t i = 0; i < s.particleCount; ++i) {
        // This reference holds only until Spawn is called, which may move the list. Each path
        // therefore reads p before spawning and goes on to the next particle straight after.
        Particle& p = s.particles[i];
        ++p.age;
        const ParticleType* t = ParticleType_Get(p.type);
        // Age is raised before the test, so a lifetime of 1 or less ends in the first pass. The
        // type may already be gone, in which case the particle dies without children.
        if (p.age >= p.lifetime) {
            p.alive = false;
            if (t != nullptr) Spawn(s, i, firstNew, t->deathType, t->deathNumber);
            continue;
        }
        if (t == nullptr || t->stepNumber == 0) continue;
        // Only the step spawn refuses its own type. A death spawn may name the dying particle's
        // type, and then the generation limit is what ends the chain within the pass.
        if (t->stepType == p.type) {
            Error_Report(kSpawnSelf, false);
            continue;
        }
        Spawn(s, i, firstNew, t->stepType, t->stepNumber);
    }
}

// The triangle wave of the wiggles: phase p in [0, 4) gives -1..1.
inline float Fold(float p) { return (p > 2.0f ? 4.0f - p : p) - 1.0f; }

// Turns a velocity in room axes, where y grows downwards, back into direction and speed, where
// angles grow anticlockwise.
void VectorToMotion(Particle& p, double vx, double vy) {
    if (vx != 0.0) {
        const double d = CrMath_Atan2F(static_cast<float>(vy), static_cast<float>(vx)) * kRadToDeg;
        // The sign flips because y points down: a velocity of (1, 1), right and down, has an arc
        // tangent of 45 degrees and becomes direction 315.
        p.direction = static_cast<float>(d <= 0.0 ? -d : 360.0 - d);
    } else if (vy > 0.0) {
        p.direction = 270.0f;
    } else if (vy < 0.0) {
        p.direction = 90.0f;
    }  // no motion at all: the direction stays
    // Brings the angle into one turn: -90 becomes 270 and 450 becomes 90.
    p.direction -= 360.0f * std::floor(p.direction / 360.0f);
    p.speed = static_cast<float>(std::sqrt(vx * vx + vy * vy));
}

// A type's gravity as a vector, worked out once for a run of its particles.
struct GravityVector {
    int32_t type = -1;
    double x = 0.0, y = 0.0;
    void For(int32_t id, const ParticleType& t) {
        // Neighbouring particles of one type share the result, so the sine and cosine are worked
        // out again only when the type changes. The first id, -1, matches no real type. The object
        // must not outlive one walk, since it would not notice changed gravity settings.
        if (id == type) return;
        type = id;
        const double g = t.gravityDirection * kDegToRad;
        x = CrMath_Cos(g) * t.gravityAmount;
        y = CrMath_Sin(g) * t.gravityAmount;
    }
};

// Moves one particle by a step. The increments and gravity change its speed and direction for
// good; the wiggles bend only this step's movement and are not stored, so they do not add up.
void Move(Particle& p, const ParticleType& t, GravityVector& gravity) {
    p.previousX = p.x;
    p.previousY = p.y;
    p.speed += t.speedIncrement;
    // A negative increment brings the particle to rest; it does not make it run backwards.
    if (p.speed < 0.0f) p.speed = 0.0f;
    p.direction += t.directionIncrement;
    p.angle += t.orientationIncrement;
    if (t.gravityAmount != 0.0f) {
        gravity.For(p.type, t);
        const float d = p.direction * kDegToRadF;
        // Both y parts are negated, as up is negative in the room. With the default gravity
        // direction of 270 the sine is about -1, so gravity adds a positive amount to y and pulls
        // down the screen.
        VectorToMotion(p, CrMath_CosF(d) * p.speed + gravity.x, -CrMath_SinF(d) * p.speed - gravity.y);
    }
    const int64_t age = p.age;
    const int64_t seed = p.wiggleSeed;
    // The direction wave repeats every 24 steps and the speed wave every 20, so the two drift
    // against each other. With seed 0, age 0 gives w = -1, age 6 gives 0 and age 12 gives 1. The
    // sums are 64-bit so that a great age cannot overflow.
    const float w = Fold(static_cast<float>((age + 3 * seed) % 24) / 6.0f);
    const float v = Fold(static_cast<float>((age + 4 * seed) % 20) / 5.0f);
    const float md = (p.direction + t.directionWiggle * w) * kDegToRadF;
    const double ms = p.speed + t.speedWiggle * v;
    p.x += static_cast<float>(CrMath_CosF(md) * ms);
    p.y -= static_cast<float>(CrMath_SinF(md) * ms);
}

void ChangeAppearance(Particle& p, const ParticleType& t) {
    p.size += t.sizeIncrement;
    if (p.size < 0.0f) p.size = 0.0f;
    FadeColour(p, t);
    // Life runs from 0 to 2 with the middle alpha at 1. For alphas 1, 0.5 and 0, a particle at age
    // 25 of 100 has h = 0.5 and alpha 0.75; at age 75 it has h = 1.5 and alpha 0.25.
    const float h = p.lifetime >= 1 ? 2.0f * static_cast<float>(p.age) / static_cast<float>(p.lifetime) : 1.0f;
    p.alpha = h < 1.0f ? (1.0f - h) * t.alpha1 + h * t.alpha2 : (2.0f - h) * t.alpha2 + (h - 1.0f) * t.alpha3;
}

// After the life pass: the live particles close up at the front of the list,
// in order, and each moves and then changes its size, colour and alpha.
// Nothing here looks at another particle or draws a random number, so one
// walk does what a pass per stage would.
void CompactMoveAndChange(ParticleSystem& s) {
    GravityVector gravity;
    int32_t live = 0;
    for (int32_t i = 0; i < s.particleCount; ++i) {
        if (!s.particles[i].alive) continue;
        // The target never lies beyond the record being read, so no unread particle is
        // overwritten, and keeping the order preserves the oldest-first list that the draw order
        // setting relies on.
        if (live != i) s.particles[live] = s.particles[i];
        Particle& p = s.particles[live++];
        const ParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr) continue;  // a destroyed type: it only ages
        Move(p, *t, gravity);
        ChangeAppearance(p, *t);
    }
    s.particleCount = live;
}

// Only sets the fields and frees nothing: a caller with lists or a layer element to give up must
// do that first, or the last pointers to them are lost here.
void ResetSystem(ParticleSystem& s) {
    s.particles = nullptr;
    s.particleCapacity = 0;
    s.particleCount = 0;
    s.emitters = nullptr;
    s.emitterCapacity = 0;
    s.emitterCount = 0;
    s.drawOldToNew = true;
    s.automaticUpdate = true;
    s.automaticDraw = true;
    s.destroyAtRoomChange = false;
    s.depth = 0.0f;
    s.x = s.y = 0.0f;
    s.layerElement = -1;
    // ParticleSystem_Clear comes through here as well, so a cleared system that fills up again
    // reports it again.
    s.fullReported = false;
}

ParticleEmitter* FindEmitter(int32_t system, int32_t emitter) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || emitter < 0 || emitter >= s->emitterCount) return nullptr;
    ParticleEmitter* e = &s->emitters[emitter];
    return e->exists ? e : nullptr;
}

// Destroyed emitters left the live count when they were destroyed, so only those still marked as
// existing are taken off it here.
void FreeEmitters(ParticleSystem& s) {
    for (int32_t i = 0; i < s.emitterCount; ++i)
        if (s.emitters[i].exists) --g_emitterLive;
    MM_FREE(s.emitters);
    s.emitters = nullptr;
    s.emitterCapacity = 0;
    s.emitterCount = 0;
}

void DropFromDepthQueue(int32_t system) {
    int32_t kept = 0;
    for (int32_t i = 0; i < g_depthQueueCount; ++i)
        if (g_depthQueue[i] != system) g_depthQueue[kept++] = g_depthQueue[i];
    g_depthQueueCount = kept;
}

// A range setting: where it starts, its step increment and wiggle.
void SetRange(float& min, float& max, float& increment, float& wiggle, float newMin, float newMax,
              float newIncrement, float newWiggle) {
    min = newMin;
    max = newMax;
    increment = newIncrement;
    wiggle = newWiggle;
}

void CreateChecked(int32_t system, float x, float y, int32_t type, int32_t n, const uint32_t* colour) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        DebugConsole_Output("%s", kNoSystemCreate);
        return;
    }
    if (!ParticleType_Exists(type)) {
        DebugConsole_Output("%s", kNoTypeCreate);
        return;
    }
    if (n <= 0) return;
    const int32_t first = AppendParticles(*s, x, y, type, n);
    // Written over the colour drawn at creation, so the random draws are the same with or without
    // a given colour. It lasts for types with a fixed or drawn colour; a fading type replaces it
    // at the next update.
    if (colour != nullptr)
        for (int32_t i = first; i < s->particleCount; ++i) s->particles[i].colour = *colour;
}

}  // namespace

// The object is not copied, so it has to outlive its use here. The defaults are answered as null,
// which lets a caller hand the old value back later to restore what was there.
ParticleRunnerServices* Particle_SetRunnerServices(ParticleRunnerServices* services) {
    ParticleRunnerServices* old = g_services == &g_defaultServices ? nullptr : g_services;
    g_services = services != nullptr ? services : &g_defaultServices;
    return old;
}

ParticleRunnerServices& Particle_RunnerServices() { return *g_services; }

// ---------------------------------------------------------------------------
// Tables

ParticleType* ParticleType_Get(int32_t type) {
    return type >= 0 && type < g_typeSlots ? g_types[type] : nullptr;
}
int32_t ParticleType_TableSize() { return g_typeSlots; }
ParticleSystem* ParticleSystem_Get(int32_t system) {
    return system >= 0 && system < g_systemSlots ? g_systems[system] : nullptr;
}
int32_t ParticleSystem_TableSize() { return g_systemSlots; }

int32_t ParticleType_CountLive() { return g_typeLive; }
int32_t ParticleSystem_CountLive() {
    int32_t n = 0;
    for (int32_t i = 0; i < g_systemSlots; ++i) n += g_systems[i] != nullptr;
    return n;
}
int32_t ParticleEmitter_CountLive() { return g_emitterLive; }

// ---------------------------------------------------------------------------
// Types

int32_t ParticleType_Create() {
    const int32_t slot = TakeSlot(g_types, g_typeSlots);
    if (slot < 0) return -1;
    auto* t = static_cast<ParticleType*>(MM_ALLOC(sizeof(ParticleType), true));
    // The slot stays null after this failure, so the next create finds it again.
    if (t == nullptr) return -1;
    g_types[slot] = t;
    ++g_typeLive;
    ParticleType_Clear(slot);
    return slot;
}

void ParticleType_Destroy(int32_t type) {
    ParticleType* t = ParticleType_Get(type);
    if (t == nullptr) return;
    MM_FREE(t);
    // Particles, emitters and other types keep the bare index. While the slot is empty such
    // particles only age and nothing spawns from it; once a new type takes the slot, they follow
    // the new type.
    g_types[type] = nullptr;
    --g_typeLive;
}

bool ParticleType_Exists(int32_t type) { return ParticleType_Get(type) != nullptr; }

void ParticleType_Clear(int32_t type) {
    ParticleType* t = ParticleType_Get(type);
    if (t == nullptr) return;
    t->sprite = -1;
    t->animate = true;
    t->stretch = false;
    t->randomFrame = false;
    t->shape = 0;
    t->sizeMin = t->sizeMax = 1.0f;
    t->sizeIncrement = t->sizeWiggle = 0.0f;
    t->xScale = t->yScale = 1.0f;
    t->lifeMin = t->lifeMax = 100;
    // The zero numbers are what turn spawning off. Type 0 is a valid id, so the type fields alone
    // would not.
    t->deathType = t->deathNumber = 0;
    t->stepType = t->stepNumber = 0;
    t->speedMin = t->speedMax = t->speedIncrement = t->speedWiggle = 0.0f;
    t->directionMin = t->directionMax = t->directionIncrement = t->directionWiggle = 0.0f;
    t->gravityAmount = 0.0f;
    t->gravityDirection = 270.0f;
    t->orientationMin = t->orientationMax = t->orientationIncrement = t->orientationWiggle = 0.0f;
    t->orientationRelative = false;
    t->colourMode = kColourOne;
    t->colour[0] = t->colour[1] = t->colour[2] = static_cast<int32_t>(kWhite);
    t->alpha1 = t->alpha2 = t->alpha3 = 1.0f;
}

void ParticleType_DestroyAll() {
    for (int32_t i = 0; i < g_typeSlots; ++i) MM_FREE(g_types[i]);
    MM_FREE(g_types);
    g_types = nullptr;
    g_typeSlots = 0;
    g_typeLive = 0;
    // The presets lived in this table too. Their remembered ids would otherwise point at empty
    // slots, or at whatever types are made there next.
    Effect_ForgetTypes();
}

void ParticleType_Shape(int32_t type, int32_t shape) {
    if (ParticleType* t = ParticleType_Get(type)) {
        t->shape = shape;
        t->sprite = -1;
    }
}

void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool randomFrame) {
    if (ParticleType* t = ParticleType_Get(type)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomFrame = randomFrame;
    }
}

void ParticleType_Size(int32_t type, float min, float max, float increment, float wiggle) {
    if (ParticleType* t = ParticleType_Get(type))
        SetRange(t->sizeMin, t->sizeMax, t->sizeIncrement, t->sizeWiggle, min, max, increment, wiggle);
}

void ParticleType_Scale(int32_t type, float xScale, float yScale) {
    if (ParticleType* t = ParticleType_Get(type)) {
        t->xScale = xScale;
        t->yScale = yScale;
    }
}

void ParticleType_Life(int32_t type, int32_t min, int32_t max) {
    if (ParticleType* t = ParticleType_Get(type)) {
        t->lifeMin = min;
        t->lifeMax = max;
    }
}

void ParticleType_Step(int32_t type, int32_t number, int32_t stepType) {
    if (ParticleType* t = ParticleType_Get(type)) {
        t->stepNumber = number;
        t->stepType = stepType;
    }
}

void ParticleType_Death(int32_t type, int32_t number, int32_t deathType) {
    if (ParticleType* t = ParticleType_Get(type)) {
        t->deathNumber = number;
        t->deathType = deathType;
    }
}

void ParticleType_Speed(int32_t type, float min, float max, float increment, float wiggle) {
    if (ParticleType* t = ParticleType_Get(type))
        SetRange(t->speedMin, t->speedMax, t->speedIncrement, t->speedWiggle, min, max, increment, wiggle);
}

void ParticleType_Direction(int32_t type, float min, float max, float increment, float wiggle) {
    if (ParticleType* t = ParticleType_Get(type))
        SetRange(t->directionMin, t->directionMax, t->directionIncrement, t->directionWiggle, min, max, increment, wiggle);
}

void ParticleType_Orientation(int32_t type, float min, float max, float increment, float wiggle, bool relative) {
    if (ParticleType* t = ParticleType_Get(type)) {
        SetRange(t->orientationMin, t->orientationMax, t->orientationIncrement, t->orientationWiggle, min, max,
                 increment, wiggle);
        t->orientationRelative = relative;
    }
}

void ParticleType_Gravity(int32_t type, float amount, float direction) {
    if (ParticleType* t = ParticleType_Get(type)) {
        t->gravityAmount = amount;
        t->gravityDirection = direction;
    }
}

namespace {
void SetColours(int32_t type, int32_t mode, int32_t count, const int32_t* values) {
    ParticleType* t = ParticleType_Get(type);
    if (t == nullptr) return;
    t->colourMode = mode;
    // Copies only as many values as the mode uses; later entries keep older settings, which are
    // not read in this mode.
    for (int32_t i = 0; i < count; ++i) t->colour[i] = values[i];
}
}  // namespace

void ParticleType_Colour1(int32_t type, uint32_t c1) {
    const int32_t v[] = {int32_t(c1)};
    SetColours(type, kColourOne, 1, v);
}
void ParticleType_Colour2(int32_t type, uint32_t c1, uint32_t c2) {
    const int32_t v[] = {int32_t(c1), int32_t(c2)};
    SetColours(type, kColourFade2, 2, v);
}
void ParticleType_Colour3(int32_t type, uint32_t c1, uint32_t c2, uint32_t c3) {
    const int32_t v[] = {int32_t(c1), int32_t(c2), int32_t(c3)};
    SetColours(type, kColourFade3, 3, v);
}
void ParticleType_ColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                            int32_t bmax) {
    const int32_t v[] = {rmin, rmax, gmin, gmax, bmin, bmax};
    SetColours(type, kColourRGB, 6, v);
}
void ParticleType_ColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                            int32_t vmax) {
    const int32_t v[] = {hmin, hmax, smin, smax, vmin, vmax};
    SetColours(type, kColourHSV, 6, v);
}
void ParticleType_ColourMix(int32_t type, uint32_t c1, uint32_t c2) {
    const int32_t v[] = {int32_t(c1), int32_t(c2)};
    SetColours(type, kColourMix, 2, v);
}

void ParticleType_Alpha1(int32_t type, float a) { ParticleType_Alpha3(type, a, a, a); }
// The middle value is the average, so the two halves of the three-point ramp join into one
// straight line: 1 and 0 give 1, 0.5, 0.
void ParticleType_Alpha2(int32_t type, float a1, float a2) { ParticleType_Alpha3(type, a1, (a1 + a2) / 2.0f, a2); }
void ParticleType_Alpha3(int32_t type, float a1, float a2, float a3) {
    if (ParticleType* t = ParticleType_Get(type)) {
        t->alpha1 = a1;
        t->alpha2 = a2;
        t->alpha3 = a3;
    }
}

void ParticleType_Blend(int32_t type, bool additive) {
    if (ParticleType* t = ParticleType_Get(type)) t->additive = additive;
}

// ---------------------------------------------------------------------------
// Systems

int32_t ParticleSystem_Create(int32_t layerId, bool persistent) {
    const int32_t slot = TakeSlot(g_systems, g_systemSlots);
    auto* s = slot < 0 ? nullptr : static_cast<ParticleSystem*>(MM_ALLOC(sizeof(ParticleSystem), true));
    if (s == nullptr) return -1;
    // The element comes first: without one there is no system.
    int32_t element = -1;
    if (Version2Mode) {
        element = ParticleLayer_NewElement(layerId);
        if (element < 0) {
            MM_FREE(s);
            return -1;
        }
    }
    // The order matters from here: the reset must come before the attach, which sets the element,
    // depth and room-change flag, and the system must be in the table first, because the attach
    // looks it up by index and deletes the element when it finds none.
    ResetSystem(*s);
    g_systems[slot] = s;
    if (Version2Mode) ParticleLayer_Attach(slot, element, layerId, persistent);
    return slot;
}

void ParticleSystem_Destroy(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    ParticleSystem_Clear(system);
    // Without this a system made later in the same slot would inherit the pending move.
    DropFromDepthQueue(system);
    MM_FREE(s);
    g_systems[system] = nullptr;
}

void ParticleSystem_DestroyAll() {
    // Start-up and shut-down: the rooms and their elements go their own way.
    for (int32_t i = 0; i < g_systemSlots; ++i) {
        ParticleSystem* s = g_systems[i];
        if (s == nullptr) continue;
        MM_FREE(s->particles);
        FreeEmitters(*s);
        MM_FREE(s);
    }
    MM_FREE(g_systems);
    g_systems = nullptr;
    g_systemSlots = 0;
    MM_FREE(g_depthQueue);
    g_depthQueue = nullptr;
    g_depthQueueCount = g_depthQueueCapacity = 0;
}

bool ParticleSystem_Exists(int32_t system) { return ParticleSystem_Get(system) != nullptr; }

void ParticleSystem_Clear(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    // Must come before the reset, which sets the element id to -1; after that the element could no
    // longer be found and would stay on its layer. A cleared system has no element until a depth
    // or layer is set or a room starts.
    if (Version2Mode) ParticleLayer_Detach(system);
    MM_FREE(s->particles);
    FreeEmitters(*s);
    ResetSystem(*s);
}

void ParticleSystem_SetDrawOrder(int32_t system, bool oldToNew) {
    if (ParticleSystem* s = ParticleSystem_Get(system)) s->drawOldToNew = oldToNew;
}

void ParticleSystem_SetDepth(int32_t system, float depth) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    // The depth is stored at once while the move between layers waits for
    // ParticleSystem_ApplyDepthMoves, which reads the depth then. Setting 10 and then 20 in one
    // step causes a single move, to 20.
    s->depth = depth;
    if (!Version2Mode) return;  // without layers the depth is all there is
    for (int32_t i = 0; i < g_depthQueueCount; ++i)
        if (g_depthQueue[i] == system) return;
    if (g_depthQueueCount == g_depthQueueCapacity) {
        const int32_t capacity = g_depthQueueCapacity < 8 ? 8 : g_depthQueueCapacity * 2;
        auto* grown = static_cast<int32_t*>(MM_REALLOC(g_depthQueue, sizeof(int32_t) * static_cast<size_t>(capacity)));
        if (grown == nullptr) return;
        g_depthQueue = grown;
        g_depthQueueCapacity = capacity;
    }
    g_depthQueue[g_depthQueueCount++] = system;
}

void ParticleSystem_SetPosition(int32_t system, float x, float y) {
    if (ParticleSystem* s = ParticleSystem_Get(system)) {
        s->x = x;
        s->y = y;
    }
}

void ParticleSystem_SetAutomaticUpdate(int32_t system, bool on) {
    if (ParticleSystem* s = ParticleSystem_Get(system)) s->automaticUpdate = on;
}

void ParticleSystem_SetAutomaticDraw(int32_t system, bool on) {
    if (ParticleSystem* s = ParticleSystem_Get(system)) s->automaticDraw = on;
}

void ParticleSystem_Update(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    UpdateLife(*s);
    CompactMoveAndChange(*s);
    // Streams run last, so their particles stand where they were made, at age 0, until the next
    // update. A negative stream number such as -5 gives one particle in about every fifth update.
    for (int32_t i = 0; i < s->emitterCount; ++i) {
        const ParticleEmitter& e = s->emitters[i];
        if (e.exists && e.streamNumber != 0) ParticleEmitter_Burst(system, i, e.streamType, e.streamNumber);
    }
}

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t n) {
    CreateChecked(system, x, y, type, n, nullptr);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t n) {
    CreateChecked(system, x, y, type, n, &colour);
}

void ParticleSystem_ClearParticles(int32_t system) {
    // The memory is kept for the particles to come; emitters, depth and layer are left alone.
    if (ParticleSystem* s = ParticleSystem_Get(system)) s->particleCount = 0;
}

int32_t ParticleSystem_CountParticles(int32_t system) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    return s != nullptr ? s->particleCount : 0;
}

// ---------------------------------------------------------------------------
// Emitters

int32_t ParticleEmitter_Create(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return -1;
    // The emitter count is the number of slots ever used, not of live emitters, since destroying
    // one only clears its mark. The first unmarked slot is taken again before the list grows.
    int32_t slot = 0;
    while (slot < s->emitterCount && s->emitters[slot].exists) ++slot;
    if (slot == s->emitterCount) {
        if (s->emitterCount == s->emitterCapacity) {
            const int32_t capacity = s->emitterCapacity + 1;
            auto* grown = static_cast<ParticleEmitter*>(
                MM_REALLOC(s->emitters, sizeof(ParticleEmitter) * static_cast<size_t>(capacity)));
            if (grown == nullptr) return -1;
            s->emitters = grown;
            s->emitterCapacity = capacity;
        }
        ++s->emitterCount;
    }
    // A reused slot still holds the old emitter's region and stream. Zeroing it gives an empty
    // region at the origin and no stream.
    std::memset(&s->emitters[slot], 0, sizeof(ParticleEmitter));
    s->emitters[slot].exists = true;
    ++g_emitterLive;
    return slot;
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    if (ParticleEmitter* e = FindEmitter(system, emitter)) {
        e->exists = false;
        --g_emitterLive;
    }
}

void ParticleEmitter_DestroyAll(int32_t system) {
    if (ParticleSystem* s = ParticleSystem_Get(system)) FreeEmitters(*s);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return FindEmitter(system, emitter) != nullptr; }

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    if (ParticleEmitter* e = FindEmitter(system, emitter)) {
        std::memset(e, 0, sizeof(ParticleEmitter));
        e->exists = true;
    }
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution) {
    if (ParticleEmitter* e = FindEmitter(system, emitter)) {
        e->xMin = xMin;
        e->xMax = xMax;
        e->yMin = yMin;
        e->yMax = yMax;
        e->shape = shape;
        e->distribution = distribution;
    }
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t n) {
    ParticleEmitter* found = FindEmitter(system, emitter);
    if (found == nullptr) return;
    if (n < 0) {
        if (Random_Below(n) != 0) return;  // modulo |n|
        n = 1;
    }
    if (n == 0 || !ParticleType_Exists(type)) return;
    ParticleSystem& s = *ParticleSystem_Get(system);
    const int64_t needed = static_cast<int64_t>(s.particleCount) + n;
    if (needed >= s.particleCapacity && !Reserve(s, needed)) return;  // no memory: none at all
    const ParticleEmitter e = *found;
    const bool mixUniform = e.distribution == kDistrInvGaussian && e.shape != kRegionLine;
    // Only accepted places count, so a region that rejects some still gets n particles unless the
    // system fills up; the rejected tries do use up random numbers.
    for (int32_t made = 0; made < n;) {
        if (SystemFull(s)) break;  // no point drawing places for particles never made
        float a = Particle_RandomInRange(0.0f, 1.0f, e.distribution);
        float b = Particle_RandomInRange(0.0f, 1.0f, e.distribution);
        if (mixUniform) {
            // Inverse Gaussian values gather at both ends of the range, so using them for both
            // axes would crowd the corners. Making one axis, picked at random, uniform spreads the
            // particles along all four edges.
            const float u = Real01();
            if (Real01() < 0.5f)
                a = u;
            else
                b = u;
        }
        const float ea = a - 0.5f;
        const float fb = b - 0.5f;
        // The ellipse is tested as a circle of radius 0.5 in the unit square and stretched to the
        // region afterwards. A draw of 0.9 and 0.9 gives 0.16 + 0.16 = 0.32, above 0.25, and is
        // drawn again.
        if (e.shape == kRegionEllipse && ea * ea + fb * fb > 0.25f) continue;
        if (e.shape == kRegionDiamond && std::fabs(ea) + std::fabs(fb) > 0.5f) continue;
        // One value for both axes puts the particle on the line from (xMin, yMin) to (xMax, yMax).
        // The second value has been drawn all the same, and skipping it would shift the random
        // sequence.
        if (e.shape == kRegionLine) b = a;
        AppendParticles(s, e.xMin + (e.xMax - e.xMin) * a, e.yMin + (e.yMax - e.yMin) * b, type, 1);
        ++made;
    }
}

void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t n) {
    if (!ParticleSystem_Exists(system)) {
        DebugConsole_Output("%s", kNoSystemStream);
        return;
    }
    ParticleEmitter* e = FindEmitter(system, emitter);
    if (e == nullptr) {
        DebugConsole_Output("%s", kNoEmitterStream);
        return;
    }
    e->streamType = type;
    e->streamNumber = n;
}

// The double nearest e^t rounded to float is the float nearest e^t for
// every t = -x^2/2 of a float x in [-3, 3] (checked for every float in
// [-4.5, 0]): none of those doubles lies on a midpoint between two floats.
bool Particle_GaussianKeeps(float x, float u) {
    // The height of the bell curve at x is the chance of keeping it: at 0 it is 1, at 3 about
    // 0.011.
    const float y = static_cast<float>(CrMath_Exp(static_cast<double>(-x * x / 2.0f)));
    return y > u;
}

float Particle_RandomInRange(float min, float max, int32_t distribution) {
    const float span = max - min;
    if (!(span > 0.0f)) return min;
    // Maps -3..3 onto the range, so the peak falls in the middle: for 10 to 20, x = 0 gives 15.
    if (distribution == kDistrGaussian) return min + (GaussianAbscissa() + 3.0f) / 6.0f * span;
    if (distribution == kDistrInvGaussian) {
        float x = GaussianAbscissa();
        // Swaps the halves of the bell so that its peak is split between the two ends: 0.5 lands
        // at about 0.08 of the range and -0.5, moved to 5.5, at about 0.92.
        if (x < 0.0f) x += 6.0f;
        return min + x / 6.0f * span;
    }
    return min + Real01() * span;
}

// ---------------------------------------------------------------------------
// Engine hooks

void Particle_Reset() {
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
    // Emptying the type table has already dropped the preset types; this also drops the ids of the
    // two effect systems, which were destroyed just above.
    Effect_Reset();
}

void ParticleSystem_UpdateAll() {
    for (int32_t i = 0; i < g_systemSlots; ++i) {
        const ParticleSystem* s = g_systems[i];
        if (s != nullptr && s->automaticUpdate) ParticleSystem_Update(i);
    }
}

void ParticleSystem_ApplyDepthMoves() {
    // A move may queue nothing new, but walk by index anyway.
    for (int32_t i = 0; i < g_depthQueueCount; ++i) ParticleSystem_MoveToDepthLayer(g_depthQueue[i]);
    // Emptied only after the walk, so a depth set during a move for a system already in the queue
    // does not add it a second time.
    g_depthQueueCount = 0;
}

int32_t ParticleSystem_QueuedDepthMoves() { return g_depthQueueCount; }

void Particle_Shutdown() {
    ParticleSystem_DestroyAll();
    ParticleType_DestroyAll();
    Effect_Reset();
    ParticleLayer_ForgetNames();
    Particle_DeleteShapeTextures();
}
