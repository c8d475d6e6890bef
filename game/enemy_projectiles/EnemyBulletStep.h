// The straight shots of the enemies share one Create and one step: the pause,
// a first step that may turn the sprite, the depth, a range, the flight
// (whole or in parts of at most 2 pixels), the wall with what it shakes,
// breaks, wakes and uncovers, then the player. A bullet is one row of what it
// does differently (BulletKind); its own file holds the row and the two
// scripts that run it.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace enemy_bullet {

// What a bullet does in its first unpaused step, when first_time is 1.
enum class FirstStep : uint8_t {
    kNone,      // nothing of its own: it flies from the first step on
    kTurn,      // turns its sprite to dir + turn, then flies on in the same step
    kTurnOnly,  // turns its sprite to dir + turn, and that is the whole step
};

// The angle an effect is given: left as made, the flight's, or back along it
// (dir + 180, not brought into 0 to 360).
enum class EffectAngle : uint8_t { kAsMade, kDir, kBack };

// A one-shot effect the bullet leaves where it ends.
struct Effect {
    int32_t object = -1;  // none
    double speed = 0;     // its delta_image_speed
    EffectAngle angle = EffectAngle::kAsMade;
    double ahead = 0;         // pixels along dir from the bullet
    bool depthZero = false;   // at depth 0 rather than the bullet's
};

// One sound, or one of three picked with equal chance.
struct Sound {
    double sound[3] = {-1, -1, -1};
    int32_t count = 0;
};

// The delta_image_speed a Create leaves alone (the parent's stays).
inline constexpr double kParentsImageSpeed = -1;

struct BulletKind {
    const char* createName = "";
    const char* stepName = "";
    // --- Create
    double spd = 0;
    double imageSpeed = kParentsImageSpeed;
    bool turnsInCreate = false;  // image_angle = dir (that is 0) in Create
    double knockoff = 0, knockoffFade = 0;
    double range = 0;            // max_dist from the point of creation; 0: no range
    bool randomFrame = false;    // starts on a random one of its four frames
    // --- Step
    FirstStep first = FirstStep::kNone;
    double turn = 0;                // added to dir for the sprite's angle
    bool depthBeforeTurn = false;   // the depth is set also in the turning step
    bool rangeBeforeDepth = false;  // the range is tested on the depth of the step before
    double depthOffset = 4;         // depth = -y - offset
    bool parts = false;             // flies in parts of at most 2 px; a wall or a hit ends the step
    bool singlePrecision = false;   // its move is worked out in single precision
    double slowDown = 0, slowest = 0;  // speed lost per step at dtr 1 after the move, and its floor
    bool statues = false;           // wakes graveyard statues in area 1
    bool backWrapped = true;        // hits push along (dir + 180) mod 360, else dir + 180
    Effect wall{}, rangeEnd{};
    Sound wallSound{};
    double rangeSound = -1, hitSound = -1;
};

// The Create of a bullet: the parent's Create, then the neutral values the
// firing enemy overwrites right after.
void Create(CInstance* self, CInstance* other, const BulletKind& kind);
// The Step of a bullet.
void Step(CInstance* self, CInstance* other, const BulletKind& kind);

}  // namespace enemy_bullet
