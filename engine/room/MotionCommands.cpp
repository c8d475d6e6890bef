// Motion commands over the placement tests.
#include "engine/room/MotionCommands.h"

#include <cmath>

#include "engine/code/CrMath.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/CollisionQueries.h"

namespace {

// Degrees to radians with pi as a float, as in the instance's own motion code.
constexpr float kPi = 3.1415927f;
// The arithmetic runs in double but the constant keeps float precision, so 180 degrees gives about
// 3.14159274, not 3.14159265; a more exact pi would slightly shift the probed positions.
double Radians(float degrees) { return static_cast<double>(degrees) * static_cast<double>(kPi) / 180.0; }

// Every placement probe below goes through here with the command's own flag, so one call never
// mixes the two tests.
bool IsFree(CInstance* instance, float x, float y, bool againstAll) {
    return againstAll ? Command_PlaceEmpty(instance, x, y, kQueryTargetAll) : Command_PlaceFree(instance, x, y);
}

// Nearest integer, halves to even (the default rounding mode).
float RoundEven(float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v))); }

// The step count: 0 or less means 1000; otherwise the distance rounded, kept
// within int32 so that a huge or NaN distance cannot misbehave.
int32_t StepCount(float maxDistance) {
    // The negated test also catches NaN, which fails both comparisons and yields 0 steps.
    if (!(maxDistance > 0.0f)) return maxDistance <= 0.0f ? 1000 : 0;
    // Halves go to even: 2.5 gives 2 steps, and 0.5 gives 0, so no step is taken.
    const double n = std::nearbyint(static_cast<double>(maxDistance));
    return n >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(n);
}

// Finds the free angle nearest the heading on each side, in steps of 10 degrees, and reflects the
// heading about them. The heading itself is never probed.
void BounceAdvanced(CInstance* instance, bool againstAll, bool collided) {
    const float f = RoundEven(instance->direction / 10.0f) * 10.0f;
    const float speed = instance->speed;
    auto freeAt = [&](float angle) {
        const double theta = Radians(angle);
        const float nx = instance->x + static_cast<float>(CrMath_Cos(theta)) * speed;
        const float ny = instance->y - static_cast<float>(CrMath_Sin(theta)) * speed;
        return IsFree(instance, nx, ny, againstAll);
    };
    // Downward scan: when none of the 35 angles is free, m stays at f - 350. A single blocked
    // probe is enough to count as a collision.
    float m = f;
    for (int i = 1; i <= 35; ++i) {
        m = f - 10.0f * static_cast<float>(i);
        if (freeAt(m)) break;
        collided = true;
    }
    float o = f;
    for (int j = 1; j <= 35; ++j) {
        o = f + 10.0f * static_cast<float>(j);
        if (freeAt(o)) {
            // Reached uncollided only if f - 10 and f + 10 are both free and the start was too;
            // the direction then stays as it was, unrounded.
            if (!collided) return;
            break;
        }
        collided = true;
    }
    // With f = 40, m = -90 and o = 90 this gives 140, the mirror image at a vertical wall. The sum
    // is not wrapped here: f = 350 with equal scans gives 530.
    instance->SetDirection(180.0f + m + o - f);
}

void BounceAxes(CInstance* instance, bool againstAll) {
    const float x = instance->x;
    const float y = instance->y;
    // All three probes are taken before any speed changes, since they read the speeds that the
    // branches below reverse.
    const bool h = IsFree(instance, x + instance->hspeed, y, againstAll);
    const bool v = IsFree(instance, x, y + instance->vspeed, againstAll);
    const bool d = IsFree(instance, x + instance->hspeed, y + instance->vspeed, againstAll);
    if (h && v) {
        // Each axis is free alone but the diagonal is blocked, as at an outer corner: both speeds
        // reverse.
        if (d) return;
        instance->SetHspeed(-instance->hspeed);
        instance->SetVspeed(-instance->vspeed);
    } else if (h) {
        instance->SetVspeed(-instance->vspeed);
    } else if (v) {
        instance->SetHspeed(-instance->hspeed);
    } else {
        instance->SetHspeed(-instance->hspeed);
        instance->SetVspeed(-instance->vspeed);
    }
}

}  // namespace

void Command_MoveBounce(CInstance* instance, bool advanced, bool againstAll) {
    if (!instance) return;
    bool collided = false;
    // An overlapping start is first undone by going back to the previous position, so the bounce
    // probes start from there.
    if (!IsFree(instance, instance->x, instance->y, againstAll)) {
        instance->SetPosition(instance->xprevious, instance->yprevious);
        collided = true;
    }
    if (advanced)
        BounceAdvanced(instance, againstAll, collided);
    else
        BounceAxes(instance, againstAll);
}

// Advances one pixel at a time and tests each place before moving, so the instance ends on the
// last free one. A start that is already blocked leaves it where it is.
void Command_MoveContact(CInstance* instance, float direction, float maxDistance, bool againstAll) {
    if (!instance) return;
    const int32_t steps = StepCount(maxDistance);
    const double theta = Radians(direction);
    const float sx = static_cast<float>(CrMath_Cos(theta));
    // Room y grows downwards, hence the minus: direction 90 moves up.
    const float sy = static_cast<float>(-CrMath_Sin(theta));
    if (!IsFree(instance, instance->x, instance->y, againstAll)) return;
    for (int32_t i = 1; i <= steps; ++i) {
        const float nx = instance->x + sx;
        const float ny = instance->y + sy;
        if (!IsFree(instance, nx, ny, againstAll)) return;
        instance->SetPosition(nx, ny);
    }
}

// The reverse of Command_MoveContact: it moves first and tests afterwards. If the steps run out,
// the instance stays at the far end, still blocked.
void Command_MoveOutside(CInstance* instance, float direction, float maxDistance, bool againstAll) {
    if (!instance) return;
    const int32_t steps = StepCount(maxDistance);
    const double theta = Radians(direction);
    const float sx = static_cast<float>(CrMath_Cos(theta));
    const float sy = static_cast<float>(-CrMath_Sin(theta));
    if (IsFree(instance, instance->x, instance->y, againstAll)) return;
    for (int32_t i = 1; i <= steps; ++i) {
        instance->SetPosition(instance->x + sx, instance->y + sy);
        if (IsFree(instance, instance->x, instance->y, againstAll)) return;
    }
}

void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed) {
    if (!instance) return;
    // The offset to the point serves as a temporary velocity that carries the heading; the speed
    // must be set last to replace the offset's length.
    instance->SetHspeed(x - instance->x);
    instance->SetVspeed(y - instance->y);
    instance->SetSpeed(speed);
}

void Command_MoveSnap(CInstance* instance, float hsnap, float vsnap) {
    if (!instance) return;
    float x = instance->x;
    float y = instance->y;
    // A snap of 0 or less leaves its axis alone, which also avoids dividing by zero. Halves go to
    // even: with a snap of 16, both 24 and 40 become 32.
    if (hsnap > 0.0f) x = RoundEven(x / hsnap) * hsnap;
    if (vsnap > 0.0f) y = RoundEven(y / vsnap) * vsnap;
    instance->SetPosition(x, y);
}

void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical) {
    if (!instance || !CurrentRoom) return;
    float w = 0.0f;
    float h = 0.0f;
    // Without a sprite the margins stay 0 and the wrap distance is exactly the room size.
    if (const SpriteShape* shape = Instance_FindSprite(instance->sprite_index)) {
        w = static_cast<float>(shape->width) * instance->image_xscale;
        h = static_cast<float>(shape->height) * instance->image_yscale;
    }
    const float roomWidth = static_cast<float>(CurrentRoom->width);
    const float roomHeight = static_cast<float>(CurrentRoom->height);
    float x = instance->x;
    float y = instance->y;
    if (horizontal) {
        // Only movement away from the room wraps, so an instance placed beyond the opposite edge
        // is not sent straight back. With room width 640 and w = 32, x = 640 moving right becomes
        // -32.
        if (instance->hspeed < 0.0f && x < 0.0f)
            x = x + roomWidth + w;
        else if (instance->hspeed > 0.0f && x >= roomWidth)
            x = x - roomWidth - w;
    }
    if (vertical) {
        if (instance->vspeed < 0.0f && y < 0.0f)
            y = y + roomHeight + h;
        else if (instance->vspeed > 0.0f && y >= roomHeight)
            y = y - roomHeight - h;
    }
    instance->SetPosition(x, y);
}
