// What the rift boss does when one of its animations ends: poses held, the
// opening's timers, the grab turned into the throw, pieces off the pile it
// eats, the end of its collapse, the breaths of the final-hit scene, the run
// to the portal it opens, and, once it has jumped in, the rewards, the loot
// at the portal and its leaving.
#include "game/bosses/BossRewards.h"
#include "game/bosses/EvilTealMoves.h"

namespace evil_teal_end {
namespace {

using namespace evil_teal_moves;
using effect_common::Create;
using effect_common::IrandomRange;
using effect_common::RandomRange;

namespace sprite = game::sprite;

constexpr int32_t kPilePart = game::object::o_rift_pile_part;
constexpr int32_t kCrow = game::object::o_rift_crow;
constexpr int32_t kPortal = game::object::o_rift_portal;
constexpr double kPortalX = 272, kEscapeY = 109, kEscapeSide = 24;
constexpr double kLootX = 270, kLootY = 98, kLootDirection = 270;
constexpr double kSmokeX = 272, kSmokeY = 94;
constexpr double kLongBreathAfter = 4;

void Hold(CInstance* self, double frame) {
    script::Set(self, var::delta_image_speed, 0);
    script::Set(self, var::image_index, frame);
}

// How far above its origin the pile's pieces come off, by its size; 0 for
// a size no pile has.
double PieceRise(double pileNum) {
    using script::Eq;
    if (Eq(pileNum, 1)) return 12;
    if (Eq(pileNum, 2)) return 7;
    if (Eq(pileNum, 3)) return 4;
    return 0;
}

// A bite: pieces fly up off the pile being eaten (none from a pile that is
// gone or of no known size), with the sound of it.
void Bite(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* pile = LiveInstance(self, other, Get(self, var::set_pile));
    const double rise = pile ? PieceRise(Get(pile, var::pile_num)) : 0;
    if (pile && Gt(rise, 0)) {
        const double px = Get(pile, var::x), py = Get(pile, var::y), depth = Get(pile, var::depth);
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t piece = Create(self, other, px + IrandomRange(self, other, -5, 5), py - rise, depth - 1,
                                         kPilePart);
            SetOf(piece, var::dir, IrandomRange(self, other, 40, 140));
            SetOf(piece, var::spd, RandomRange(self, other, 1, 5));
        }
    }
    NewSound(self, other, game::sound::snd_evil_teal_eat_state, 15);
}

void ShortBreath(CInstance* self, CInstance* other) {
    using namespace script;
    const double count = Get(self, var::breathe_count) + 1;
    Set(self, var::breathe_count, count);
    if (Gt(count, kLongBreathAfter)) {
        Set(self, var::breathe_count, 0);
        Pose(self, sprite::s_evil_teal_long_breath, 0, 0.1);
    }
    NewSound(self, other, game::sound::snd_evil_teal_end_short_breath, 15);
}

// Up from the ground: a run to beside the portal on the boss's own side,
// and the portal opened for it.
void StartEscape(CInstance* self, CInstance* other) {
    using namespace script;
    Pose(self, sprite::s_evil_teal_run, 0, 0.16);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double side = Gt(x, kPortalX) ? kEscapeSide : -kEscapeSide;
    Set(self, var::dir, Direction(self, other, x, y, kPortalX - side, kEscapeY));
    Set(self, var::escape_dist, Distance(self, other, x, y, kPortalX + side, kEscapeY));
    Set(self, var::escape_start_x, x);
    Set(self, var::escape_start_y, y);
    Set(self, var::escape_dir, Direction(self, other, x, y, kPortalX + side, kEscapeY));
    Set(self, var::dead_stage, 2);
    SetOf(kPortal, var::stage, 2);
    SetOf(kPortal, var::delta_alarm, 1, 0);
    SetOf(kPortal, var::close_portal, 0);
}

// Gone through the portal: the unhurt players' rewards, the loot thrown
// down from the portal, a puff of smoke, and the boss and its shadow gone.
void Defeat(CInstance* self, CInstance* other) {
    using namespace script;
    boss_rewards::Boss boss = boss_rewards::Take(self);
    boss.x = kLootX;
    boss.y = kLootY;
    boss.lootAimed = true;
    boss.lootDirection = kLootDirection;
    boss.lootScattered = false;
    boss_rewards::RewardPlayers(self, other, boss);
    for (double n = IrandomRange(self, other, 5, 6); Gt(n, 0); --n) {
        const int32_t smoke = Create(self, other, kSmokeX, kSmokeY, -999, kSmoke);
        SetOf(smoke, var::smoke_spd, RandomRange(self, other, 0.5, 1.5));
        SetOf(smoke, var::smoke_dir, RandomRange(self, other, 230, 310));
    }
    Value r;
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) Builtin(self, other, r, builtin::instance_destroy, shadow);
    effect_common::Destroy(self, other);
}

}  // namespace
}  // namespace evil_teal_end

ScriptValue* tsl_Script_EvilTealEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace evil_teal_end;
    namespace var = game::var;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    const double ended = Get(self, var::sprite_index);
    if (Eq(ended, sprite::s_evil_teal_appear)) {
        frame.Line(2);
        Hold(self, 1);
        Set(self, var::delta_alarm, Seconds(0.6), 0);
    } else if (Eq(ended, sprite::s_evil_teal_rise)) {
        frame.Line(3);
        Hold(self, 9);
        Set(self, var::life_bar_appeared, 0);
        Set(self, var::life_bar_invisible, 0);
        Set(self, var::delta_alarm, Seconds(0.5), 1);
        Set(self, var::boss_music_playing, 1);
        SetGlobal(var::change_music, 1);
    } else if (Eq(ended, sprite::s_evil_teal_attack_wind_up) || Eq(ended, sprite::s_evil_teal_attack_jump) ||
               Eq(ended, sprite::s_evil_teal_vomit)) {
        frame.Line(4);
        Hold(self, 2);
    } else if (Eq(ended, sprite::s_evil_teal_vomit_wind_up)) {
        frame.Line(5);
        Pose(self, sprite::s_evil_teal_vomit, 0, 0.1);
        Set(self, var::vomit_spawn_count, 0);
        NewSound(self, other, game::sound::snd_evil_teal_end, 15);
    } else if (Eq(ended, sprite::s_evil_teal_eat)) {
        frame.Line(6);
        Bite(self, other);
    } else if (Eq(ended, sprite::s_evil_teal_fall)) {
        frame.Line(7);
        Hold(self, 6);
        Set(self, var::on_ground, 1);
        SetOf(kCrow, var::stop_running, 1);
    } else if (Eq(ended, sprite::s_evil_teal_short_breath)) {
        frame.Line(8);
        ShortBreath(self, other);
    } else if (Eq(ended, sprite::s_evil_teal_long_breath)) {
        frame.Line(9);
        // From the end of the first long breath the players may take their shot.
        Pose(self, sprite::s_evil_teal_short_breath, 0, 0.05);
        SetGlobal(var::can_use_weapon, 1);
        Set(self, var::can_take_damage, 1);
        NewSound(self, other, game::sound::snd_evil_teal_end_short_breath, 15);
    } else if (Eq(ended, sprite::s_evil_teal_grab)) {
        frame.Line(10);
        Set(self, var::sprite_index, sprite::s_evil_teal_throw);
        Set(self, var::image_index, 0);
        Set(self, var::throw_stage, 1);
    } else if (Eq(ended, sprite::s_evil_teal_throw)) {
        frame.Line(11);
        Hold(self, 9);
        Set(self, var::attack_type_selected, 0);
    } else if (Eq(ended, sprite::s_evil_teal_death)) {
        frame.Line(12);
        StartEscape(self, other);
    } else if (Eq(ended, sprite::s_evil_teal_portal_jump)) {
        frame.Line(13);
        Defeat(self, other);
    }
    return result;
}
