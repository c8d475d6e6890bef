// The rift boss room's piles: solid mounds that push players out and knock
// foes away, in one of three looks and three stages, bursting when the
// boss's black explosion asks; and the stage each pile starts at.
#include <cmath>
#include <cstdint>

#include "game/BossesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/bosses/RiftCreatures.h"

namespace rift_pile {

namespace var = game::var;
using namespace rift_creatures;

constexpr double kFirstPile = game::sprite::s_rift_pile_first, kFirstShadow = game::sprite::s_rift_pile_first_shadow;
constexpr double kNoSprite = -4;
constexpr double kRaisedKind = 18;
constexpr int32_t kStages = 3;
// A push never takes more passes than a player could be deep in a pile.
constexpr int32_t kMostPushes = 1024;

// Players in the pile go straight out, away from its middle.
void PushPlayers(CInstance* self, CInstance* other) {
    using namespace script;
    const double pile = self->id;
    const double px = Get(self, var::x), py = Get(self, var::y);
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kPlayer, [&] {
        if (!Meets(s, o, Get(s, var::x), Get(s, var::y), pile)) return;
        const double d = Direction(s, o, Get(s, var::x), Get(s, var::y), px, py) + 180;
        const double ux = LengthX(s, o, 1, d), uy = LengthY(s, o, 1, d);
        for (int32_t n = 0; n < kMostPushes && Meets(s, o, Get(s, var::x), Get(s, var::y), pile); ++n) {
            Set(s, var::x, Get(s, var::x) + ux);
            Set(s, var::y, Get(s, var::y) + uy);
        }
    });
}

// Foes in the pile are knocked away and walk on away from it; the ones the
// boss shakes out of it are left alone.
void KnockEnemies(CInstance* self, CInstance* other) {
    using namespace script;
    const double pile = self->id;
    const double px = Get(self, var::x), py = Get(self, var::y);
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kEnemy, [&] {
        if (Eq(Get(s, var::enemy_type), kRaisedKind)) return;
        const double ex = Get(s, var::x), ey = Get(s, var::y);
        if (!Meets(s, o, ex, ey, pile)) return;
        Set(s, var::knockoff_dir, Direction(s, o, ex, ey, px, py));
        Set(s, var::knockoff, 1);
        Set(s, var::knockoff_fade, 0.1);
        Set(s, var::dir, Direction(s, o, px, py, ex, ey));
    });
}

void Burst(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    const double dir = Get(self, var::explode_dir);
    frame.Line(31);
    Set(self, var::explode, 0);
    frame.Line(32);
    for (int32_t i = 0; i < 7; ++i) {
        const double px = x + IrandomRange(self, other, -10, 10);
        const double py = y + IrandomRange(self, other, -10, 3);
        const int32_t part = Create(self, other, px, py, depth, kPileFinalPart);
        SetOf(part, var::dir, dir + IrandomRange(self, other, -30, 30));
    }
    frame.Line(33);
    for (int32_t i = 0; i < 6; ++i) {
        const double sx = x + IrandomRange(self, other, -5, 5);
        const double sy = y - IrandomRange(self, other, -5, 5);
        const int32_t smoke = Create(self, other, sx, sy, depth, kSmoke);
        SetOf(smoke, var::smoke_spd, RandomRange(self, other, 0.5, 2));
        SetOf(smoke, var::smoke_dir, dir + IrandomRange(self, other, -40, 40));
    }
    frame.Line(34);
    script::BuiltinReal(self, other, game::builtin::instance_destroy, ShadowOf(self));
    effect_common::Destroy(self, other);
}

}  // namespace rift_pile

ScriptValue* tsl_Script_RiftPileCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_pile;
    result->SetReal(0.0);
    Frame frame(__func__);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::shadow, Create(self, other, Get(self, var::x), Get(self, var::y), 0, kPileShadow));
    frame.Line(4);
    Set(self, var::first_time, 1);
    Set(self, var::pile_num, 0);
    Set(self, var::stage, 0);
    Set(self, var::explode, 0);
    Set(self, var::explode_dir, 0);
    frame.Line(5);
    for (int32_t k = 0; k < kStages; ++k) Set(self, var::sprite_pile, kNoSprite, k);
    for (int32_t k = 0; k < kStages; ++k) Set(self, var::sprite_pile_shadow, kNoSprite, k);
    frame.Line(6);
    Set(self, var::depth, -Get(self, var::y) - 4);
    return result;
}

ScriptValue* tsl_Script_RiftPile(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_pile;
    result->SetReal(0.0);
    Frame frame(__func__);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(2);
    if (Eq(Get(self, var::first_time), 1)) {
        // The look and stage the layout gave are read once, on the first step.
        Set(self, var::first_time, 0);
        const double look = Get(self, var::pile_num);
        for (double n = 1; n <= 3; ++n) {
            if (!Eq(look, n)) continue;
            for (int32_t k = 0; k < kStages; ++k) {
                Set(self, var::sprite_pile, kFirstPile + n + 3 * k, k);
                Set(self, var::sprite_pile_shadow, kFirstShadow + n + 3 * k, k);
            }
        }
        const double stage = std::trunc(Get(self, var::stage));
        const bool known = stage >= 0 && stage < kStages;
        const int32_t k = known ? int32_t(stage) : 0;
        Set(self, var::sprite_index, known ? Get(self, var::sprite_pile, k) : kNoSprite);
        SetOf(ShadowOf(self), var::sprite_index,
              known ? Get(self, var::sprite_pile_shadow, k) : kNoSprite);
        return result;
    }
    frame.Line(3);
    PushPlayers(self, other);
    frame.Line(4);
    KnockEnemies(self, other);
    frame.Line(5);
    if (Eq(Get(self, var::explode), 1)) Burst(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_PilesStartingStage(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                           ScriptValue** args) {
    const bosses::PilesStartingStageParams params(argc, args);
    using namespace script;
    result->SetReal(0.0);
    Frame frame(__func__);
    const double index = params.pile(), base = params.base(), count = params.count();
    frame.Line(1);
    // The last two piles of a layout that placed one more than its base
    // start grown; every other pile starts bare.
    if (Ge(index, base - 1) && Ne(base, count)) {
        frame.Line(2);
        result->SetReal(Eq(rift_creatures::Irandom(self, other, 1), 1) ? 1 : 2);
    }
    return result;
}
