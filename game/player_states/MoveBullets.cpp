// The shot's bullets: the bonuses of the step (moving along the aim, the
// golden bullets, the second wind), then the bullets themselves, the whole
// volley in one step or one shot of a burst. Every bullet is made first and
// given its values after: its Create has run by then, so what is written
// here overwrites its defaults.
#include <cmath>

#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace shot_bullets {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kStartOffset = 3;       // the bullet starts right of and below the muzzle
constexpr double kBulletDepth = 0;
constexpr double kAlongTheAim = 90;      // degrees within which moving helps the shot
constexpr double kDegreesToRadians = 0.01745;  // the game's own factor, not the exact one
constexpr double kSpeedShare = 0.7;
constexpr double kRangePerSpeed = 10;
constexpr double kCoinBonusPerBullet = 0.005;  // per golden bullet and coin
constexpr double kSecondWindFactor = 2;
constexpr double kBookChance = 6;        // a roll of 0 to 6 of 0 to 99 hits double
constexpr double kBookRoll = 99;
constexpr int32_t kBookFactor = 2;  // enters the product as the real 2

int32_t Index(CInstance* self) { return Real_ToInt32(script::Get(self, var::player_number)); }

// The lines of the two forms' statements: the volley's pass and the burst's
// single shot are the same statements at lines of their own.
struct Lines {
    int32_t create, count, owner, meleeTest, meleeSpeed, speed, dir, range, spread, number, bulletCount, knockoff,
        knockoffFade, hitpointsStatic, bookTest, bookHitpoints, bookFlag, hitpoints, soundLine, environmentSoundLine, fired,
        golden;
};
constexpr Lines kVolleyLines = {257, 258, 259, 260, 261, 263, 265, 266, 267, 268, 269,
                                270, 271, 272, 273, 275, 276, 279, 281, 282, 284, 285};
constexpr Lines kBurstLines = {288, 289, 290, 291, 292, 294, 296, 297, 0, 298, 299,
                               300, 301, 302, 303, 305, 306, 309, 311, 312, 314, 315};

// A fire point offset as a sum takes it: a value that holds no number is the
// runtime's error.
double Offset(CInstance* self, const VariableRefEntry& v) {
    script::Value value;
    script::Read(self, v.slot, *value);
    return ScriptValue_ToReal(value.Get());
}

// A gun value handed to the bullet as it stands, whatever its kind. A gun
// that is gone leaves `held` as the last read left it.
void HandOver(int32_t gun, const VariableRefEntry& from, int32_t bullet, const VariableRefEntry& to,
              script::Value& held) {
    Variable_GetValue(gun, from.slot - kVariableIdBase, NoArrayIndex, *held);
    script::WriteTo(bullet, to.slot, held.Get());
}
void HandOver(int32_t gun, int32_t bullet, const VariableRefEntry& v, script::Value& held) {
    HandOver(gun, v, bullet, v, held);
}

// The knock-back the bullet takes: the gun's value times the player's factor
// by the runtime's multiplication, the gun's value on the left, so the kinds
// combine as script values do (two int32s stay an int32, a bool stays a
// bool) and a value that is no number is the "*=" error. The gun's value
// lands in the statement's own `read`, which a gun that is gone leaves as the
// last read left it (undefined before any).
void KnockBack(CInstance* self, int32_t gun, int32_t bullet, script::Value& read) {
    namespace var = game::var;
    Variable_GetValue(gun, var::player_hit_knockoff.slot - kVariableIdBase, NoArrayIndex, *read);
    script::Value factor;
    script::Read(self, var::special_knockoff.slot, *factor);
    ScriptValue product = ScriptValue_Mul_VV(read.Get(), factor.Get());
    script::WriteTo(bullet, var::player_hit_knockoff.slot, product);
    product.Free();
}

// Element p of a per-player global, read as an array element is: a global
// that is no array, or an element outside it, is the runtime's error.
void PlayerElement(const VariableRefEntry& v, int32_t p, script::Value& out) {
    script::Value global;
    script::ReadGlobal(v.slot, *global);
    out.Reset();
    if (const ScriptValue* element = global->ArrayElement(p)) out->Assign(*element);
}

// The training book is held when the player's element compares equal to 1
// as the script's == compares it: an element that is no number (undefined,
// a text that reads as none) is simply not equal, with no error.
bool HoldsTheBook(int32_t p) {
    script::Value element;
    PlayerElement(game::var::inv_training_book, p, element);
    const script::Value one(1.0);
    return Value_Compare(element.Get(), one.Get(), script::kCompareEpsilon, false) == 0;
}

// Replaces the running value by the next one the formula forms from it.
void Then(ScriptValue& running, ScriptValue next) {
    running.Free();
    running = next;
}

// A bullet's damage, written to it: the operands fetched in their order (the
// player's special power, the gun's damage, the artefacts' element, the
// hero's), then left to right by the runtime's sum and products, so the
// kinds combine as script values do and an operand that is no number is its
// operator's error: the gun's damage times (the hero's factor plus the coin
// bonus), [times the book's double, a real 2], times the second wind, the
// special power and the artefacts' factor.
void WriteDamage(CInstance* self, int32_t gun, int32_t bullet, const MoveLocals& m, int32_t p, bool doubled) {
    using namespace script;
    Value power, hitpoints, artefacts, hero;
    Read(self, var::special_power.slot, *power);
    Variable_GetValue(gun, var::bullet_hitpoints.slot - kVariableIdBase, NoArrayIndex, *hitpoints);
    PlayerElement(var::artefact_mp_give_damage, p, artefacts);
    PlayerElement(var::mp_give_damage, p, hero);
    ScriptValue share = ScriptValue_Add_VV(hero.Get(), ScriptValue_MakeReal(m.coin_bonus));
    ScriptValue damage = ScriptValue_Mul_VV(hitpoints.Get(), share);
    share.Free();
    if (doubled) Then(damage, ScriptValue_Mul_VI(damage, kBookFactor));
    Then(damage, ScriptValue_Mul_VV(damage, ScriptValue_MakeReal(m.damage_factor)));
    Then(damage, ScriptValue_Mul_VV(damage, power.Get()));
    Then(damage, ScriptValue_Mul_VV(damage, artefacts.Get()));
    WriteTo(bullet, var::bullet_hitpoints.slot, damage);
    damage.Free();
}

// One bullet with all its values, and the gun's marks for it. `volley`: a
// pass of the one-step volley (the bullet takes the gun's spread and the gun
// its fire mark); otherwise the burst's shot.
void MakeBullet(CInstance* self, CInstance* other, int32_t gun, MoveLocals& m, const Lines& at, bool volley,
                script::Value& held, script::Value& knockRead) {
    using namespace script;
    const int32_t p = Index(self);
    MoveLine(at.create);
    {
        Value object;
        Variable_GetValue(gun, var::bullet.slot - kVariableIdBase, NoArrayIndex, *object);
        // x's offset is taken before y is read.
        const double bx = (Get(self, var::x) + kStartOffset) + Offset(self, var::fire_off_x);
        const double by = (Get(self, var::y) + kStartOffset) + Offset(self, var::fire_off_y);
        m.new_bullet = BuiltinReal(self, other, builtin::instance_create_depth, bx, by, kBulletDepth, object);
    }
    const int32_t b = Real_ToInt32(m.new_bullet);
    MoveLine(at.count);
    SetOf(gun, var::bullets, GetOf(gun, var::bullets) + 1);
    MoveLine(at.owner);
    SetOf(b, var::bullet_id, Get(self, var::id));
    MoveLine(at.meleeTest);
    if (Eq(GetOf(gun, var::melee), 1)) {
        MoveLine(at.meleeSpeed);
        SetOf(b, var::bullet_speed, GetOf(gun, var::bullet_speed) + m.speed_bonus);
    } else {
        MoveLine(at.speed);
        SetOf(b, var::bullet_speed,
              ((GetOf(gun, var::bullet_speed) + m.speed_bonus) * GetGlobal(var::artefact_mp_bullet_speed, p)) *
                  Get(self, var::special_bullet_speed));
    }
    MoveLine(at.dir);
    // The side first, then how far; the accuracy counts in whole degrees.
    const double side = BuiltinReal(self, other, builtin::choose, 1, -1);
    const double most = double(Real_ToInt64(GetGlobal(var::artefact_mp_weapon_accuracy, p)));
    const double deviation = BuiltinReal(self, other, builtin::irandom_range, 0, most) * side;
    SetOf(b, var::bullet_dir, (m.dir + deviation) + m.move_aim_offset);
    MoveLine(at.range);
    SetOf(b, var::bullet_distance,
          ((GetOf(gun, var::bullet_distance) + m.range_bonus) * GetGlobal(var::mp_weapon_range, p)) *
              GetGlobal(var::artefact_mp_weapon_range, p));
    if (volley) {
        MoveLine(at.spread);
        HandOver(gun, b, var::bullet_spread, held);
    }
    MoveLine(at.number);
    HandOver(gun, var::bullets, b, var::bullet_number, held);
    MoveLine(at.bulletCount);
    HandOver(gun, b, var::bullet_count, held);
    MoveLine(at.knockoff);
    KnockBack(self, gun, b, knockRead);
    MoveLine(at.knockoffFade);
    HandOver(gun, b, var::player_hit_knockoff_fade, held);
    MoveLine(at.hitpointsStatic);
    HandOver(gun, b, var::bullet_hitpoints_static, held);
    MoveLine(at.bookTest);
    // The roll is made only while the book is held.
    const bool doubled = HoldsTheBook(p) && Le(BuiltinReal(self, other, builtin::irandom, kBookRoll), kBookChance);
    if (doubled) {
        MoveLine(at.bookHitpoints);
        WriteDamage(self, gun, b, m, p, true);
        MoveLine(at.bookFlag);
        m.book_crit = 1;
    } else {
        MoveLine(at.hitpoints);
        WriteDamage(self, gun, b, m, p, false);
    }
    MoveLine(at.soundLine);
    HandOver(gun, b, var::bullet_sound, held);
    MoveLine(at.environmentSoundLine);
    HandOver(gun, b, var::bullet_environment_sound, held);
    MoveLine(at.fired);
    SetOf(gun, volley ? var::fire : var::fire_multi, 1);
    MoveLine(at.golden);
    // The golden gun's other sound while its coins last; the coins are not
    // read for any other gun.
    if (Eq(Get(self, var::gun), Get(self, var::golden_gun)) && Gt(GetGlobal(var::inv_coins, p), 0))
        SetOf(gun, var::fire_alternative, 1);
}

}  // namespace shot_bullets

// Moving along the aim speeds the shot and lengthens its range, by how
// straight along it the player moves; standing, or moving 90 degrees off the
// aim or more, adds nothing.
void ShotSpeedAndRangeBonus(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    using namespace shot_bullets;
    MoveLine(225);
    m.speed_bonus = 0;
    MoveLine(226);
    m.range_bonus = 0;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double vx = Get(self, var::player_speed_x), vy = Get(self, var::player_speed_y);
    MoveLine(227);
    m.move_dir = BuiltinReal(self, other, builtin::point_direction, Get(self, var::xprevious),
                             Get(self, var::yprevious), x, y);
    MoveLine(228);
    m.move_speed = BuiltinReal(self, other, builtin::point_distance, 0, 0, vx, vy);
    MoveLine(229);
    const double off = std::fabs(BuiltinReal(self, other, builtin::angle_difference, m.dir, m.move_dir));
    if (!Lt(off, kAlongTheAim)) return;
    const double step = BuiltinReal(self, other, builtin::point_distance, x, y, x + vx, y + vy);
    if (!(Gt(step, 0) && Ne(m.move_speed, 0))) return;
    MoveLine(230);
    m.speed_bonus =
        (BuiltinReal(self, other, builtin::cos, off * kDegreesToRadians) * std::fabs(step)) * kSpeedShare;
    MoveLine(231);
    m.range_bonus = m.move_speed * kRangePerSpeed;
}

// The damage terms every bullet of the shot shares: the golden bullets pay
// by the coins carried, the second wind doubles on the last life; no bullet
// has hit double yet.
void ShotDamageTerms(CInstance* self, CInstance*, MoveLocals& m) {
    using namespace script;
    namespace var = game::var;
    using namespace shot_bullets;
    const int32_t p = Index(self);
    MoveLine(242);
    m.coin_bonus = 0;
    MoveLine(243);
    if (Gt(GetGlobal(var::inv_golden_bullet, p), 0)) {
        MoveLine(244);
        m.coin_bonus = GetGlobal(var::inv_coins, p) * (kCoinBonusPerBullet * GetGlobal(var::inv_golden_bullet, p));
    }
    MoveLine(248);
    if (Eq(GetGlobal(var::inv_second_wind, p), 1) && Eq(Get(self, var::player_lives), 1)) {
        MoveLine(249);
        m.damage_factor = kSecondWindFactor;
    } else {
        MoveLine(251);
        m.damage_factor = 1;
    }
    MoveLine(254);
    m.book_crit = 0;
}

// A volley gun fires the whole part of its count in this step (none at 0 or
// less, the count read once); a burst gun one shot, after which the gun
// waits its pause between shots before the next may leave.
void ShotBullets(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    namespace var = game::var;
    using namespace shot_bullets;
    const int32_t gun = Real_ToInt32(Get(self, var::player_gun));
    Value held, knockRead;
    knockRead->SetUndefined();
    MoveLine(255);
    if (Eq(GetOf(gun, var::bullet_multi), 0)) {
        MoveLine(256);
        for (int32_t left = Real_ToInt32(GetOf(gun, var::bullet_count)); left > 0;) {
            --left;
            MakeBullet(self, other, gun, m, kVolleyLines, true, held, knockRead);
        }
        return;
    }
    MakeBullet(self, other, gun, m, kBurstLines, false, held, knockRead);
    const int32_t p = Index(self);
    MoveLine(318);
    const double spread = GetOf(gun, var::bullet_spread);
    const double artefact = GetGlobal(var::artefact_mp_reload_time, p);
    const double hero = GetGlobal(var::mp_reload_time, p);
    SetOf(gun, var::delta_alarm,
          ((((spread * hero) * artefact) * Get(self, var::ability_shoot_fast)) * Get(self, var::special_cooldown)) *
              QfSpeed(),
          1);
    MoveLine(319);
    SetOf(gun, var::shot_multi, 0);
}

}  // namespace player_states
