// The rift's rain: twenty drops fall straight down and start again above the
// room once they reach the ground, drawn through a surface of their own; ten
// splashes play on the ground, each jumping somewhere else after every loop.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/SurfaceLayer.h"

namespace rift_rain {

namespace var = game::var;
namespace builtin = game::builtin;

// Simulates and draws the rain from one instance, while the splashes are separate instances that
// it creates once. The drops are rows of the rain_drop array on that instance: Create fills them,
// Step moves or restarts them, and Draw reads them. Create has to run first, since it also sets
// the speed, the ground and the surface variable the other events use. Destroy gives the surface
// back. A splash afterwards looks after itself, taking a new place whenever its animation ends.
constexpr int32_t kSplash = game::object::o_rift_rain_drop_hit;
constexpr double kDropSprite = game::sprite::s_rift_rain_drop;
constexpr int32_t kDrops = 20, kSplashes = 10;
// At a Dtr() of 1, a drop starting at -32 is at 337 after 41 steps and at 346 after 42, which is
// past the ground.
constexpr double kSpeed = 9, kGround = 340;
constexpr double kLeft = 48, kRight = 496;
// Heights are negative because y grows downwards: "highest" is the smallest y. The first fill
// reaches further up than a restart, which spreads the first arrivals over a longer time.
constexpr double kFirstHighest = -800, kRestartHighest = -600, kLowestStart = -32;
constexpr double kSplashTop = 48, kSplashBottom = 254;
constexpr double kSurfaceWidth = 544, kSurfaceHeight = 334;

enum Column : int32_t { kX, kY };

// The row is the drop's number and must stay below kDrops, as Create fills no further rows.
inline void Put(CInstance* self, int32_t row, Column c, double v) {
    script::Set(self, var::rain_drop, v, script::Element(row, c));
}
inline double At(CInstance* self, int32_t row, Column c) {
    return script::Get(self, var::rain_drop, script::Element(row, c));
}
using effect_common::Irandom;
using effect_common::RandomRange;
// A function pointer under a shorter name; auto can deduce it only while IrandomRange is a single
// function without overloads.
constexpr auto Range = effect_common::IrandomRange;

// A drop above the room, somewhere up to `highest`: its x, then its y.
void Start(CInstance* self, CInstance* other, int32_t row, double highest) {
    Put(self, row, kX, Range(self, other, kLeft, kRight));
    Put(self, row, kY, Range(self, other, kLowestStart, highest));
}

}  // namespace rift_rain

ScriptValue* tsl_Script_RiftRainCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_rain;
    result->SetReal(0.0);
    Frame frame(__func__);
    StartPausable(self, other, frame);
    // Stands for "no surface yet"; Draw makes the real one.
    Set(self, var::rain_surf, -1);
    frame.Line(3);
    for (int32_t i = 0; i < kDrops; ++i) Start(self, other, i, kFirstHighest);
    frame.Line(4);
    Set(self, var::spd, kSpeed);
    // Speed and ground are kept on the instance and read again in every step that isn't held, so a
    // change there takes effect at once.
    Set(self, var::max_y, kGround);
    frame.Line(5);
    for (int32_t k = 0; k < kSplashes; ++k) {
        // The height first: the splash's depth follows it.
        const double yy = Range(self, other, kSplashTop, kSplashBottom);
        const double xx = Range(self, other, kLeft, kRight);
        // The depth is the negated height, so a splash lower on the screen is drawn in front: at y
        // 254 it gets -254, at y 48 only -48.
        CInstance* splash = InstanceHash::Find(effect_common::Create(self, other, xx, yy, -yy, kSplash));
        // Both values are drawn before the null check, so a splash that isn't found uses up as
        // many random numbers as one that is.
        const double speed = RandomRange(self, other, 0.12, 0.14);
        const double frameIndex = Irandom(self, other, 3);
        if (!splash) continue;
        Set(splash, var::delta_image_speed, speed);
        Set(splash, var::image_index, frameIndex);
    }
    return result;
}

ScriptValue* tsl_Script_RiftRain(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_rain;
    result->SetReal(0.0);
    Frame frame(__func__);
    // Returns before any drop moves. Draw makes no such check itself, so the held rain stays
    // visible.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double fall = Get(self, var::spd) * Dtr();
    const double ground = Get(self, var::max_y);
    for (int32_t i = 0; i < kDrops; ++i) {
        // The test uses the height from before this step's fall, so a drop that lands at 346 keeps
        // that place until the next step restarts it.
        const double y = At(self, i, kY);
        // A drop that starts again does not also fall this step.
        if (Ge(y, ground))
            Start(self, other, i, kRestartHighest);
        else
            Put(self, i, kY, y + fall);
    }
    return result;
}

ScriptValue* tsl_Script_RiftRainDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_rain;
    result->SetReal(0.0);
    Frame frame(__func__);
    Value r;
    // The first frame only makes the layer.
    frame.Line(1);
    if (!surface_layer::Ready(self, other, var::rain_surf, kSurfaceWidth, kSurfaceHeight, frame, 2)) return result;
    // Reached only once Ready has returned true; the loop has no early exit, so this Begin is
    // always matched by the Show below.
    surface_layer::Begin(self, other, var::rain_surf, surface_layer::kWhite, 0);
    for (int32_t i = 0; i < kDrops; ++i)
        Builtin(self, other, r, builtin::draw_sprite, kDropSprite, 0, At(self, i, kX), At(self, i, kY));
    // Shown at (0, 0), so the drops' room coordinates serve unchanged as surface coordinates.
    surface_layer::Show(self, other, var::rain_surf, 0, 0);
    return result;
}

ScriptValue* tsl_Script_RiftRainDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    // The engine doesn't free a surface along with the instance that holds its number, so this has
    // to be done here.
    surface_layer::Free(self, other, game::var::rain_surf);
    return result;
}

// Here self is the splash, not the rain. It is rewound and moved instead of being destroyed and
// created again, so the number of splashes stays the same.
ScriptValue* tsl_Script_RiftRainDropHitEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace rift_rain;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    Set(self, var::image_index, 0);
    frame.Line(2);
    const double yy = Range(self, other, kSplashTop, kSplashBottom);
    Set(self, var::y, yy);
    frame.Line(3);
    Set(self, var::x, Range(self, other, kLeft, kRight));
    frame.Line(4);
    // Has to follow the new height, or the splash would keep the drawing order of the place it
    // left.
    Set(self, var::depth, -yy);
    return result;
}
