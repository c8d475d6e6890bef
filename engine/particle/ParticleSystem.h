// The engine's effect particles: the global tables of particle types and
// particle systems, the emitters of each system, particle creation and the
// per-step update. Drawing, the shape images and the layer elements of
// systems live beside this (ParticleDraw.h, ParticleLayers.h). Main thread
// only.
#pragma once

#include <cstdint>

class CSprite;

// Shapes 0..13 (pt_shape_*), emitter region shapes and distributions.
inline constexpr int32_t kParticleShapeCount = 14;
enum ParticleRegionShape : int32_t {
    kRegionRectangle = 0,
    kRegionEllipse = 1,
    kRegionDiamond = 2,
    kRegionLine = 3,
};
enum ParticleDistribution : int32_t {
    kDistrLinear = 0,
    kDistrGaussian = 1,
    kDistrInvGaussian = 2,
};
enum ParticleColourMode : int32_t {
    kColourOne = 0,
    kColourFade2 = 1,
    kColourFade3 = 2,
    kColourRGB = 3,
    kColourHSV = 4,
    kColourMix = 5,
};

struct ParticleType {
    int32_t sprite;  // -1: draw the shape
    bool animate;
    bool stretch;
    bool randomFrame;
    bool orientationRelative;  // the motion direction is added to the drawn angle
    bool additive;             // kept by ParticleType_Clear
    bool preset;               // made by the effect presets
    int32_t shape;
    float sizeMin, sizeMax, sizeIncrement, sizeWiggle;
    float xScale, yScale;
    int32_t lifeMin, lifeMax;
    int32_t deathType, deathNumber;
    int32_t stepType, stepNumber;
    float speedMin, speedMax, speedIncrement, speedWiggle;
    float directionMin, directionMax, directionIncrement, directionWiggle;
    float gravityAmount, gravityDirection;
    float orientationMin, orientationMax, orientationIncrement, orientationWiggle;
    int32_t colourMode;
    // Modes 0, 1, 2, 5: colours 1 to 3 in the first three. Mode 3: red, green
    // and blue ranges (min, max each); mode 4: hue, saturation, value ranges.
    int32_t colour[6];
    float alpha1, alpha2, alpha3;
};

// One live particle. Records sit by value in their system's list, so code
// keeps indices across anything that may append (spawns grow the list).
struct Particle {
    bool alive;
    int32_t type;
    int32_t age;
    int32_t lifetime;
    float x, y;  // room coordinates, before the system offset
    float previousX, previousY;
    float speed;
    float direction;  // degrees
    float angle;      // drawn angle, degrees
    uint32_t colour;  // 0xBBGGRR
    float alpha;
    float size;
    int32_t frameOffset;  // 0..9999 with a random frame, else 0
    int32_t wiggleSeed;   // 0..99999, phase of every wiggle
    int32_t generation;   // spawns made from this one within one life pass
};

struct ParticleEmitter {
    bool exists;
    int32_t streamNumber;  // per update; -n: one with a chance of 1 in n
    float xMin, xMax, yMin, yMax;
    int32_t distribution;
    int32_t shape;
    int32_t streamType;
};

// The most particles one system holds: types that spawn each other would
// otherwise multiply every step until memory and frame time run out.
inline constexpr int32_t kParticleSystemMaxParticles = 1000000;

struct ParticleSystem {
    Particle* particles;  // one contiguous block of `particleCapacity` records
    int32_t particleCapacity;  // doubles when full, up to kParticleSystemMaxParticles
    int32_t particleCount;  // the live ones, always first
    ParticleEmitter* emitters;
    int32_t emitterCapacity;
    int32_t emitterCount;  // slots in use, existing or destroyed
    bool drawOldToNew;
    bool automaticUpdate;
    bool automaticDraw;
    bool destroyAtRoomChange;
    float depth;
    float x, y;            // added to every particle when drawn
    int32_t layerElement;  // -1 none (layer mode)
    bool fullReported;     // the limit's console line was printed
};

// ---------------------------------------------------------------------------
// What the particles need of the runner, which sits above this module (the
// game speed and the measured rate; sprites come from the sprite table
// below). The defaults answer 30 frames a second; the runner installs its
// own at start-up, tests their own. The caller keeps it alive.

class ParticleRunnerServices {
public:
    virtual ~ParticleRunnerServices() = default;
    // The game speed (frames per second the game asked for).
    virtual double GameSpeed() { return 30.0; }
    // The frames counted in the last whole second.
    virtual int32_t MeasuredFps() { return 30; }
};
ParticleRunnerServices* Particle_SetRunnerServices(ParticleRunnerServices* services);  // null: the defaults
ParticleRunnerServices& Particle_RunnerServices();

// ---------------------------------------------------------------------------
// Tables. Creation takes the lowest free id; the table grows by one slot when
// none is free. Get answers null for an id naming nothing.

ParticleType* ParticleType_Get(int32_t type);
int32_t ParticleType_TableSize();  // slots, existing or not
ParticleSystem* ParticleSystem_Get(int32_t system);
int32_t ParticleSystem_TableSize();

int32_t ParticleType_CountLive();
int32_t ParticleSystem_CountLive();
int32_t ParticleEmitter_CountLive();  // existing emitters of every system

// Types
int32_t ParticleType_Create();  // -1 only when memory ran out
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
void ParticleType_Clear(int32_t type);
void ParticleType_DestroyAll();
void ParticleType_Shape(int32_t type, int32_t shape);
void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool randomFrame);
void ParticleType_Size(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_Scale(int32_t type, float xScale, float yScale);
void ParticleType_Life(int32_t type, int32_t min, int32_t max);
void ParticleType_Step(int32_t type, int32_t number, int32_t stepType);
void ParticleType_Death(int32_t type, int32_t number, int32_t deathType);
void ParticleType_Speed(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_Direction(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_Orientation(int32_t type, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_Gravity(int32_t type, float amount, float direction);
void ParticleType_Colour1(int32_t type, uint32_t c1);
void ParticleType_Colour2(int32_t type, uint32_t c1, uint32_t c2);
void ParticleType_Colour3(int32_t type, uint32_t c1, uint32_t c2, uint32_t c3);
void ParticleType_ColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                            int32_t bmax);
void ParticleType_ColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                            int32_t vmax);
void ParticleType_ColourMix(int32_t type, uint32_t c1, uint32_t c2);
void ParticleType_Alpha1(int32_t type, float a);
void ParticleType_Alpha2(int32_t type, float a1, float a2);
void ParticleType_Alpha3(int32_t type, float a1, float a2, float a3);
void ParticleType_Blend(int32_t type, bool additive);

// Systems. Create answers -1 when, in layer mode, no element could be made
// for the layer.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
void ParticleSystem_Destroy(int32_t system);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t system);
void ParticleSystem_Clear(int32_t system);
void ParticleSystem_SetDrawOrder(int32_t system, bool oldToNew);
// Sets the depth and queues the system for the move of its layer element.
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
void ParticleSystem_SetAutomaticUpdate(int32_t system, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t system, bool on);
void ParticleSystem_Update(int32_t system);
// Creation stops at kParticleSystemMaxParticles, printing one console line
// the first time a system reaches it.
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t n);
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour, int32_t n);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_CountParticles(int32_t system);

// Emitters
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t n);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t n);

// A value in [min, max) by the distribution (the emitters' regions).
float Particle_RandomInRange(float min, float max, int32_t distribution);
// The gaussian's rejection test: abscissa x is kept against the uniform draw
// u when e^(-x^2/2), rounded to float, exceeds u. The exponential is the
// correctly rounded one, so which draws are kept, and so how many the
// generator gives up, is the same on every machine.
bool Particle_GaussianKeeps(float x, float u);

// ---------------------------------------------------------------------------
// Engine hooks

// Early start-up: every type and system goes.
void Particle_Reset();
// The frame, after End Step: every system with automatic update, in index order.
void ParticleSystem_UpdateAll();
// The deferred-change step: the systems queued by ParticleSystem_SetDepth
// move to a layer at their depth (layer mode), then the queue empties.
void ParticleSystem_ApplyDepthMoves();
int32_t ParticleSystem_QueuedDepthMoves();  // for tests
// Shut-down: all systems, emitters and types, then the shape textures.
void Particle_Shutdown();
