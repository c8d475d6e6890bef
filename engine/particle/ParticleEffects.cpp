// The effect presets: twelve kinds in three sizes on two persistent systems,
// with their 35 types set up anew on every call and their speeds and
// lifetimes scaled to the frame rate.
#include "engine/particle/ParticleEffects.h"

#include <cmath>

#include "engine/code/RunState.h"
#include "engine/function/RandomSeed.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/room/Room.h"

namespace {

// Plays preset effects by configuring a fixed set of particle types and emitting particles of them
// into one of two systems, below or above. Effect_Create has Effect_Prepare restore missing
// systems and types, packs its arguments and the speed factor into a Preset, and passes that to
// the function for the kind. Each of those sets up its type before emitting. Types are shared
// between calls, so a new effect also changes what living particles of the same type are drawn
// with. The ids persist between calls until they are forgotten or found to be gone.
enum EffectKind : int32_t {
    kExplosion = 0,
    kRing,
    kEllipse,
    kFirework,
    kSmoke,
    kSmokeUp,
    kStar,
    kSpark,
    kFlare,
    kCloud,
    kRain,
    kSnow,
};

// Shape numbers in the order of the shape textures, only those the presets use.
enum Shape : int32_t {
    kShapeLine = 3,
    kShapeStar = 4,
    kShapeRing = 6,
    kShapeFlare = 8,
    kShapeSpark = 9,
    kShapeExplosion = 10,
    kShapeSnow = 13,
};

// The first preset type of each kind, in creation order (explosion 6 types,
// rain and snow one each, the others three: small, medium, large).
constexpr int32_t kFirstType[kEffectKindCount] = {0, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 34};

// Ids of the two systems, -1 until made. They may go stale, so Effect_Prepare tests them on every
// call.
int32_t g_below = -1;
int32_t g_above = -1;
bool g_typesMade = false;
// Meaningful only while g_typesMade is true.
int32_t g_types[kEffectTypeCount];

// True when every preset type is still there and still ours.
bool TypesIntact() {
    if (!g_typesMade) return false;
    for (int32_t id : g_types) {
        const ParticleType* t = ParticleType_Get(id);
        // An id can exist again as somebody else's type after a destroy, and the preset mark tells
        // the two apart.
        if (t == nullptr || !t->preset) return false;
    }
    return true;
}

void MakeTypes() {
    // A script destroyed one or took its slot: the rest go and the set is
    // made afresh, leaving the script's type alone.
    if (g_typesMade)
        for (int32_t id : g_types) {
            const ParticleType* t = ParticleType_Get(id);
            if (t != nullptr && t->preset) ParticleType_Destroy(id);
        }
    for (int32_t& id : g_types) {
        id = ParticleType_Create();
        // The mark is what TypesIntact later looks for. Without it the whole set would be remade
        // on every effect.
        if (ParticleType* t = ParticleType_Get(id)) t->preset = true;
    }
    g_typesMade = true;
}

// The setters below keep the wiggles and the settings a preset does not list.
void Size(int32_t type, float min, float max, float increment) {
    // ParticleType_Size takes all four values at once, so the present wiggle is read back and
    // passed in again.
    const ParticleType* t = ParticleType_Get(type);
    ParticleType_Size(type, min, max, increment, t != nullptr ? t->sizeWiggle : 0.0f);
}
void Speed(int32_t type, float min, float max, float increment) {
    const ParticleType* t = ParticleType_Get(type);
    ParticleType_Speed(type, min, max, increment, t != nullptr ? t->speedWiggle : 0.0f);
}
void SpeedRange(int32_t type, float min, float max) {
    const ParticleType* t = ParticleType_Get(type);
    // Goes through Speed, so both the increment and the wiggle survive.
    Speed(type, min, max, t != nullptr ? t->speedIncrement : 0.0f);
}
void Direction(int32_t type, float min, float max) {
    const ParticleType* t = ParticleType_Get(type);
    ParticleType_Direction(type, min, max, t != nullptr ? t->directionIncrement : 0.0f,
                           t != nullptr ? t->directionWiggle : 0.0f);
}
// Unlike the setters above, this one and the next reset the increment and wiggle to 0.
void FullTurnOrientation(int32_t type) { ParticleType_Orientation(type, 0.0f, 360.0f, 0.0f, 0.0f, false); }
void FullTurnDirection(int32_t type) { ParticleType_Direction(type, 0.0f, 360.0f, 0.0f, 0.0f); }
void Life(int32_t type, int32_t lifetime) { ParticleType_Life(type, lifetime, lifetime); }

int32_t RoundHalfEven(double value) {
    // Under the default rounding mode ties go to the even number: 12.5 gives 12 and 13.5 gives 14.
    const double r = std::nearbyint(value);
    // Written as a negated comparison so that a NaN is caught here too and never reaches the cast.
    if (!(r > -2147483648.0)) return INT32_MIN;
    if (r >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

struct Preset {
    bool below;
    float x, y;
    uint32_t colour;
    // The factor from Effect_SpeedFactor: speeds and growth are multiplied by it, lifetimes
    // divided by it.
    float e;
    int32_t size;  // 0 small, 1 medium, 2 large

    int32_t L(float n) const { return Effect_Lifetime(n, e); }
    int32_t System() const { return below ? g_below : g_above; }
    void Emit(int32_t type, float px, float py, uint32_t c, int32_t count) const {
        ParticleSystem_CreateParticlesColour(System(), px, py, type, c, count);
    }
};

void Explosion(const Preset& p) {
    struct Row {
        float size, grow, speed, slow, lifeMin, lifeMax, smokeGrow;
    };
    constexpr Row kRows[3] = {{0.1f, 0.05f, 2.0f, -0.1f, 10, 15, 0.1f},
                              {0.3f, 0.1f, 4.0f, -0.18f, 12, 17, 0.2f},
                              {0.4f, 0.2f, 7.0f, -0.2f, 15, 20, 0.4f}};
    const Row& r = kRows[p.size];
    const float e = p.e;
    // Explosions use two types per size, burst then smoke, so the large one takes types 4 and 5.
    const int32_t burst = g_types[kFirstType[kExplosion] + 2 * p.size];
    ParticleType_Shape(burst, kShapeExplosion);
    Size(burst, r.size, r.size, r.grow * e);
    FullTurnOrientation(burst);
    FullTurnDirection(burst);
    Speed(burst, r.speed * e, r.speed * e, r.slow * e);
    ParticleType_Alpha2(burst, 0.6f, 0.0f);
    ParticleType_Life(burst, p.L(r.lifeMin), p.L(r.lifeMax));
    p.Emit(burst, p.x, p.y, p.colour, 20);

    const int32_t smoke = g_types[kFirstType[kExplosion] + 2 * p.size + 1];
    ParticleType_Shape(smoke, kShapeExplosion);
    Size(smoke, r.size, r.size, r.smokeGrow * e);
    FullTurnOrientation(smoke);
    ParticleType_Alpha2(smoke, 0.8f, 0.0f);
    Life(smoke, p.L(r.lifeMax));
    // A single puff in colour 0, black, whatever colour was asked. It lives as long as the
    // longest-lived burst particle may.
    p.Emit(smoke, p.x, p.y, 0, 1);
}

void Ring(const Preset& p, bool ellipse) {
    constexpr float kGrowRing[3] = {0.15f, 0.25f, 0.4f};
    constexpr float kGrowEllipse[3] = {0.2f, 0.35f, 0.6f};
    constexpr float kLife[3][2] = {{10, 12}, {13, 15}, {18, 20}};
    const int32_t type = g_types[kFirstType[ellipse ? kEllipse : kRing] + p.size];
    ParticleType_Shape(type, kShapeRing);
    // Starts at nothing and grows. For a medium ring a factor of 0.5 halves the growth to 0.125
    // but doubles the life from 13-15 to 26-30 steps, so the final size stays about the same.
    Size(type, 0.0f, 0.0f, (ellipse ? kGrowEllipse : kGrowRing)[p.size] * p.e);
    // Half height turns the ring into an ellipse. The two kinds have types of their own, so plain
    // rings are not flattened.
    if (ellipse) ParticleType_Scale(type, 1.0f, 0.5f);
    ParticleType_Alpha2(type, 1.0f, 0.0f);
    ParticleType_Life(type, p.L(kLife[p.size][0]), p.L(kLife[p.size][1]));
    p.Emit(type, p.x, p.y, p.colour, 1);
}

void Firework(const Preset& p) {
    constexpr float kTopSpeed[3] = {3.0f, 6.0f, 8.0f};
    constexpr float kGravity[3] = {0.1f, 0.15f, 0.17f};
    constexpr float kLife[3][2] = {{15, 25}, {20, 30}, {30, 40}};
    constexpr int32_t kCount[3] = {75, 150, 250};
    // Type 13 for all sizes, so its speed, gravity and life are those of the latest firework,
    // whatever its size.
    const int32_t type = g_types[kFirstType[kFirework] + 1];  // one type serves every size
    ParticleType_Shape(type, kShapeFlare);
    Size(type, 0.1f, 0.2f, 0.0f);
    FullTurnDirection(type);
    ParticleType_Alpha2(type, 1.0f, 0.4f);
    SpeedRange(type, 0.5f * p.e, kTopSpeed[p.size] * p.e);
    // 270 degrees points down the screen, so the sparks arc and fall.
    ParticleType_Gravity(type, kGravity[p.size] * p.e, 270.0f);
    ParticleType_Life(type, p.L(kLife[p.size][0]), p.L(kLife[p.size][1]));
    p.Emit(type, p.x, p.y, p.colour, kCount[p.size]);
}

void Smoke(const Preset& p, bool up) {
    constexpr float kSize[3][2] = {{0.2f, 0.4f}, {0.4f, 0.7f}, {0.4f, 1.0f}};
    constexpr float kSpeed[3][2] = {{3, 4}, {5, 6}, {6, 7}};
    constexpr float kLife[3] = {25, 30, 50};
    constexpr int32_t kCount[3] = {6, 11, 16};
    constexpr int32_t kSpread[3] = {5, 15, 30};
    const int32_t type = g_types[kFirstType[up ? kSmokeUp : kSmoke] + p.size];
    ParticleType_Shape(type, kShapeExplosion);
    // The negative increment shrinks the puffs while their alpha fades.
    Size(type, kSize[p.size][0], kSize[p.size][1], -0.01f * p.e);
    ParticleType_Alpha2(type, 0.4f, 0.0f);
    Life(type, p.L(kLife[p.size]));
    // Plain smoke leaves speed and direction as the type has them.
    if (up) {
        SpeedRange(type, kSpeed[p.size][0] * p.e, kSpeed[p.size][1] * p.e);
        Direction(type, 90.0f, 90.0f);
    }
    const int32_t d = kSpread[p.size];
    for (int32_t i = 0; i < kCount[p.size]; ++i) {
        // Scatters each puff over a square of side 2d round the point: for d = 5 the shift runs
        // from -5 to just under 5. Drawing x before y matters, as swapping them changes the result
        // for a given random seed.
        const float px = p.x - float(d) + float(Random_Below(2 * d));
        const float py = p.y - float(d) + float(Random_Below(2 * d));
        p.Emit(type, px, py, p.colour, 1);
    }
}

void Star(const Preset& p, int32_t kind, int32_t shape) {
    constexpr float kSize[3][2] = {{0.4f, 0.3f}, {0.75f, 0.75f}, {1.2f, 1.2f}};
    constexpr float kShrink[3] = {-0.02f, -0.03f, -0.04f};
    constexpr float kLife[3] = {20, 25, 30};
    // Star, spark and flare share all the numbers here but not the types: a large flare is 27 + 2
    // = 29.
    const int32_t type = g_types[kFirstType[kind] + p.size];
    ParticleType_Shape(type, shape);
    Size(type, kSize[p.size][0], kSize[p.size][1], kShrink[p.size] * p.e);
    FullTurnOrientation(type);
    Life(type, p.L(kLife[p.size]));
    p.Emit(type, p.x, p.y, p.colour, 1);
}

void Cloud(const Preset& p) {
    constexpr float kSize[3] = {2, 4, 8};
    const int32_t type = g_types[kFirstType[kCloud] + p.size];
    ParticleType_Shape(type, kShapeExplosion);
    // With the flattening below, size 4 makes a built-in shape 256 pixels wide and 128 high.
    Size(type, kSize[p.size], kSize[p.size], 0.0f);
    ParticleType_Scale(type, 1.0f, 0.5f);
    // Fades in from nothing and out again, so a cloud neither pops up nor vanishes suddenly.
    ParticleType_Alpha3(type, 0.0f, 0.3f, 0.0f);
    Life(type, p.L(100));
    p.Emit(type, p.x, p.y, p.colour, 1);
}

// Rain and snow fall over the whole room, whatever x and y were asked.
void Weather(const Preset& p, bool snow) {
    constexpr int32_t kRainCount[3] = {2, 5, 9};
    constexpr int32_t kSnowCount[3] = {1, 3, 7};
    // Without a room both sizes are 0, which also makes the lifetimes below 0.
    const float width = CurrentRoom != nullptr ? float(CurrentRoom->width) : 0.0f;
    const float height = CurrentRoom != nullptr ? float(CurrentRoom->height) : 0.0f;
    // One type for each weather. The size asked changes only the number of particles.
    const int32_t type = g_types[kFirstType[snow ? kSnow : kRain]];
    if (snow) {
        ParticleType_Shape(type, kShapeSnow);
        Size(type, 0.1f, 0.25f, 0.0f);
        ParticleType_Alpha1(type, 0.6f);
        FullTurnOrientation(type);
        SpeedRange(type, 2.5f * p.e, 3.0f * p.e);
        ParticleType_Direction(type, 240.0f, 300.0f, 0.0f, 20.0f);
        // Lifetime follows the room's height so that flakes can cross it: a height of 480 with
        // factor 1 gives 240 steps.
        Life(type, RoundHalfEven(double(height) * 0.5 / double(p.e)));
    } else {
        ParticleType_Shape(type, kShapeLine);
        Size(type, 0.2f, 0.3f, 0.0f);
        // Relative orientation adds the direction of travel when drawn, so the streaks lie along
        // their fall.
        ParticleType_Orientation(type, 0.0f, 0.0f, 0.0f, 0.0f, true);
        SpeedRange(type, 7.0f * p.e, 7.0f * p.e);
        Direction(type, 260.0f, 260.0f);
        ParticleType_Alpha1(type, 0.4f);
        // Height 480 with factor 1 gives 96 steps, at speed 7 a path of 672 pixels. With factor
        // 0.5 it is 192 steps at 3.5, the same path.
        Life(type, RoundHalfEven(double(height) * 0.2 / double(p.e)));
    }
    const int32_t count = (snow ? kSnowCount : kRainCount)[p.size];
    for (int32_t i = 0; i < count; ++i) {
        // Spreads over 1.2 room widths, as rain at 260 degrees drifts left and must also reach the
        // right edge. Snow drifts both ways, so its range moves 60 to the left: for width 640 it
        // is -60 to 708.
        float px = static_cast<float>(Random_Real(1.0) * 1.2 * width);
        if (snow) px -= 60.0f;
        // Starts 10 to 30 pixels above the room, so particles enter from outside it.
        const float py = static_cast<float>(Random_Real(20.0) - 30.0);
        p.Emit(type, px, py, p.colour, 1);
    }
}

}  // namespace

float Effect_SpeedFactor() {
    const double s = Version2Mode ? Particle_RunnerServices().GameSpeed()
                                  : (CurrentRoom != nullptr ? double(CurrentRoom->speed) : 30.0);
    const double f = Particle_RunnerServices().MeasuredFps();
    // Effects are tuned for 30 steps a second and are never sped up. Past this test both divisors
    // exceed 30, so the factor stays above 0 and at most 1.
    if (s <= 30.0 || f <= 30.0) return 1.0f;
    // The target speed is used while the measured rate is close to it, which keeps small swings
    // out of the factor. 60 against 60 gives 30 / 60 = 0.5, but 60 against 40 is a ratio of 1.5
    // and gives 30 / 40 = 0.75.
    return static_cast<float>(s / f < 1.2 ? 30.0 / s : 30.0 / f);
}

// A life of 15 at factor 0.5 becomes 30 steps, the same time at twice the rate.
int32_t Effect_Lifetime(float n, float e) { return RoundHalfEven(double(n) / double(e)); }

void Effect_Prepare() {
    if (!ParticleSystem_Exists(g_below)) {
        g_below = ParticleSystem_Create(-1, true);
        // The larger depth is drawn earlier, so this system lies behind what has a smaller one.
        ParticleSystem_SetDepth(g_below, Version2Mode ? 50.0f : 100000.0f);
    }
    if (!ParticleSystem_Exists(g_above)) {
        g_above = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(g_above, Version2Mode ? -15000.0f : -100000.0f);
    }
    if (!TypesIntact()) MakeTypes();
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour) {
    Effect_Prepare();
    // Any size other than 0 or 2 counts as medium, which keeps p.size within the three-entry
    // tables.
    Preset p{below, x, y, colour, Effect_SpeedFactor(), size == 0 ? 0 : (size == 2 ? 2 : 1)};
    switch (kind) {
        case kExplosion: Explosion(p); break;
        case kRing: Ring(p, false); break;
        case kEllipse: Ring(p, true); break;
        case kFirework: Firework(p); break;
        case kSmoke: Smoke(p, false); break;
        case kSmokeUp: Smoke(p, true); break;
        case kStar: Star(p, kStar, kShapeStar); break;
        case kSpark: Star(p, kSpark, kShapeSpark); break;
        case kFlare: Star(p, kFlare, kShapeFlare); break;
        case kCloud: Cloud(p); break;
        case kRain: Weather(p, false); break;
        case kSnow: Weather(p, true); break;
        // An unknown kind emits nothing, though the systems and types have been made by now.
        default: break;
    }
}

void Effect_Clear() {
    // Removes only the particles; systems and types stay ready for the next effect.
    ParticleSystem_ClearParticles(g_below);
    ParticleSystem_ClearParticles(g_above);
}

int32_t Effect_BelowSystem() { return g_below; }
int32_t Effect_AboveSystem() { return g_above; }
int32_t Effect_PresetType(int32_t i) { return g_typesMade && i >= 0 && i < kEffectTypeCount ? g_types[i] : -1; }

// Destroys nothing: types still in the table would stay there while the next Effect_Prepare makes
// another full set.
void Effect_ForgetTypes() { g_typesMade = false; }

void Effect_Reset() {
    // Forgets the systems as well, again without destroying them, so the next effect creates both
    // anew.
    g_below = g_above = -1;
    g_typesMade = false;
}
