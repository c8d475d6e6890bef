// A tournament drop box: it falls 300 px onto a free box cell under a growing
// shadow, lands with a thud, plays its landing and then bursts into a gun
// chest with a blast, a scorch mark, smoke and a shake. Whoever it comes down
// on is hurt once.
#include <cmath>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/EventRows.h"

namespace drop_box {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kBox = game::object::o_box;
constexpr int32_t kBoxShadow = game::object::o_box_shadow;
constexpr int32_t kChest = game::object::o_chest;
constexpr int32_t kExplosionMark = game::object::o_explosion_mark;
constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr double kDropHeight = 300;
constexpr double kCellSize = 16, kCellOffset = 39;
constexpr double kLandedShadow = game::sprite::s_box_landed_shadow;
constexpr double kLastFallingShadowFrame = 8;
constexpr double kThud = game::sound::snd_box_thud, kSoundPriority = 11;
constexpr double kBurstFrame = 9;
constexpr double kHitWindow = 15, kHitReach = 10;

// The instance of an id while it stands; an object index or noone names none.
inline CInstance* Live(double id) {
    if (!(id >= 100000)) return nullptr;
    CInstance* i = InstanceHash::Find(Real_ToInt32(id));
    return i && !i->IsMarked() ? i : nullptr;
}

// The first free row of the box cells, or -1 when there is none.
inline int32_t AnyFreeRow(CInstance* generator, double last) {
    for (int32_t r = 0; script::Le(r, last); ++r)
        if (script::Eq(script::Get(generator, var::array_box, script::Element(r, 2)), 0)) return r;
    return -1;
}

// The hurt of a box that comes down on players: each at most once, and one
// who is invincible right now is left unmarked.
inline void HitPlayers(CInstance* self, CInstance* other, double x, double y) {
    using namespace script;
    const double me = double(self->id);
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, effect_common::kPlayer, [&] {
        const double px = Get(s, var::x), py = Get(s, var::y);
        if (Gt(BuiltinReal(s, o, builtin::point_distance, x, y, px, py), kHitReach)) return;
        if (Eq(Get(s, var::box_id), me) || Ne(Get(s, var::invincible), 0)) return;
        const double dir = BuiltinReal(s, o, builtin::point_direction, x, y - 50, px, py) + 180;
        Value r;
        combat::HitPlayer(s, o, r,
                          {.target = double(s->id), .damage = 1, .knock = 2, .fade = 0.1, .direction = dir, .cause = -1,
                           .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
        Set(s, var::box_id, me);
    });
}

// The box's burst: a chest on its cell, the blast, its mark and smoke; the box
// and its shadow go.
inline void Burst(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    using namespace effect_common;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0);
    const int32_t chest = Create(self, other, x, y, 0, kChest);
    SetOf(chest, var::chest_tile, Get(self, var::box_tile));
    Destroy(self, other);
    Create(self, other, x, y, -y - 4, kExplosionBig);
    if (Live(Get(self, var::box_shadow))) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy, Get(self, var::box_shadow));
    }
    Create(self, other, x, y, 3, kExplosionMark);
    const int32_t ring = Create(self, other, x, y, 0, kExplosionRing);
    SetOf(ring, var::circle_size_start, 40);
    SetOf(ring, var::attacker_id, double(self->id));
    SetOf(ring, var::simple_damage, 2);
    SetOf(ring, var::simple_knockoff, 3);
    SetOf(ring, var::simple_knockoff_fade, 0.1);
    SetGlobal(var::ss_amp, 5);
    SetGlobal(var::ss_f, 0.2);
    const double puffs = IrandomRange(self, other, 7, 10);
    for (int32_t k = 0; Lt(k, puffs); ++k) Create(self, other, x, y - 3, -999, kSmoke);
}

}  // namespace drop_box

ScriptValue* tsl_Script_BoxDrop(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    SetGlobal(var::start_drop_point, drop_box::kDropHeight);
    frame.Line(2);
    const int32_t g = int32_t(BuiltinReal(self, other, game::builtin::instance_find, drop_box::kLevelGenerator, 0));
    CInstance* generator = drop_box::Live(g);
    if (!generator) return result;
    const double last = GetGlobal(var::array_box_count);
    // With every cell taken (or none at all) the draw below would never end:
    // nothing drops then, and the seeded draws are left untouched.
    if (drop_box::AnyFreeRow(generator, last) < 0) return result;
    int32_t row = 0;
    do {
        row = int32_t(Irandom(self, other, last));
    } while (Ne(Get(generator, var::array_box, Element(row, 2)), 0));
    frame.Line(3);
    const double cx = Get(generator, var::array_box, Element(row, 0));
    const double cy = Get(generator, var::array_box, Element(row, 1));
    Set(self, var::chest_x, cx);
    Set(self, var::chest_y, cy);
    Set(generator, var::array_box, 1, Element(row, 2));
    frame.Line(4);
    const double x = cx * drop_box::kCellSize + drop_box::kCellOffset;
    const double y = cy * drop_box::kCellSize + drop_box::kCellOffset - GetGlobal(var::start_drop_point);
    const int32_t made = Create(self, other, x, y, 0, drop_box::kBox);
    SetOf(made, var::box_tile, row);
    return result;
}

ScriptValue* tsl_Script_BoxCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    const double y = Get(self, var::y), fall = GetGlobal(var::start_drop_point);
    Set(self, var::start_drop_y, y);
    Set(self, var::drop_speed, 2);
    Set(self, var::dropped, 0);
    Set(self, var::box_tile, 0);
    Set(self, var::box_shadow_dist, 150);
    Set(self, var::box_shadow_frame, BuiltinReal(self, other, game::builtin::round, 150.0 / 9));
    frame.Line(2);
    Set(self, var::box_shadow, Create(self, other, Get(self, var::x), y + fall, 0, drop_box::kBoxShadow));
    // Sorted as the landing row it falls to, a little in front of it.
    Set(self, var::depth, -(y + fall) - 5);
    Set(self, var::delta_image_speed, 0);
    return result;
}

ScriptValue* tsl_Script_Box(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(2);
    const double landing = Get(self, var::start_drop_y) + GetGlobal(var::start_drop_point);
    CInstance* shadow = drop_box::Live(Get(self, var::box_shadow));
    if (Eq(Get(self, var::dropped), 0)) {
        const double speed = Get(self, var::drop_speed);
        if (Le(Get(self, var::y), landing - speed)) {
            const double y = Get(self, var::y) + speed * d;
            Set(self, var::y, y);
            const double left = landing - y, dist = Get(self, var::box_shadow_dist);
            if (Lt(left, dist) && shadow) {
                // A long step may carry the box past its landing row; the
                // shadow stays on its last growing frame until it snaps.
                const double f = std::floor((dist - left) / Get(self, var::box_shadow_frame));
                const double last = drop_box::kLastFallingShadowFrame;
                Set(shadow, var::image_index, f < last ? f : last);
            }
        } else {
            Set(self, var::y, landing);
            Set(self, var::image_index, 1);
            Set(self, var::delta_image_speed, 0.3);
            Set(self, var::dropped, 1);
            if (shadow) Set(shadow, var::sprite_index, drop_box::kLandedShadow);
            Value r;
            settings::PlaySound(
                self, other, r,
                {.sound = drop_box::kThud, .priority = drop_box::kSoundPriority, .loop = 0, .pitch = -1});
        }
    }
    if (Ne(Get(self, var::dropped), 0) && Ge(Get(self, var::image_index), drop_box::kBurstFrame)) {
        drop_box::Burst(self, other, frame);
        shadow = nullptr;
    }
    frame.Line(4);
    if (shadow && Eq(Get(self, var::dropped), 1)) Set(shadow, var::image_index, Get(self, var::image_index));
    frame.Line(5);
    const double y = Get(self, var::y);
    if (Gt(y, landing - drop_box::kHitWindow)) drop_box::HitPlayers(self, other, Get(self, var::x), y);
    return result;
}
