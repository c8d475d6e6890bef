// The acid puddle: it grows from a tenth to full size, lies for three to four
// seconds (shorter once items cut the acid's life) with a few bubbles, then
// shrinks away, and all the while burns the feet of the players who stand in
// it and, unless the small spore is held, every enemy, static enemy and boss
// under it. All puddles share one looping sizzle: the puddle that owns it sets
// its volume to its own size and, fading, hands it to a full-size puddle.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/pickups/PickupBlast.h"

namespace pickups_acid_puddle {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kPuddle = game::object::o_acid_puddle;
constexpr int32_t kBubble = game::object::o_acid_bubble;
constexpr double kPools[2] = {game::sprite::s_acid_puddle_pools_1, game::sprite::s_acid_puddle_pools_2};
constexpr double kAcidSprite = game::sprite::s_killedby_acid;    // what hurt the player, in the death notes
constexpr double kToxicIcon = game::sprite::s_toxic_substance_picture;  // the toxic substance's notice
constexpr double kToxicIconSeconds = 4;
constexpr double kSizzle = game::sound::snd_acid_puddle_sizzle, kSizzlePriority = 14, kSizzleFade = 0.2;
constexpr double kStartScale = 0.1, kGrowth = 0.15, kShrink = 0.02;
constexpr double kMaxBubbles = 2;
constexpr double kSoundCheckFrames = 5;
constexpr double kFeet = 8;             // the top of a player's box is no foot
constexpr double kNoone = -4;

inline double Id(const CInstance* i) { return double(i->id); }

// The live instance an id names, else null: the shared sound may have been
// swept away with the level it was made in.
inline CInstance* Live(double id) {
    if (!(id >= 100000)) return nullptr;
    CInstance* i = InstanceHash::Find(Real_ToInt32(id));
    return i && (i->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0 ? i : nullptr;
}

// What one step works with, read once.
struct Step {
    CInstance* self;
    CInstance* other;
    double dtr, x, y, scale, sound;
};

using effect_common::Direction;

// The sound's volume, when this puddle owns one (a sound that went is not written).
inline void Volume(const Step& s, double volume) {
    if (!script::Eq(s.sound, -1)) script::SetOf(Real_ToInt32(s.sound), var::loop_volume, volume);
}

inline void MakeBubble(Step& s, double dx, double dy) {
    using namespace script;
    const double b = BuiltinReal(s.self, s.other, builtin::instance_create_depth, s.x + dx, s.y + dy, 0, kBubble);
    SetOf(Real_ToInt32(b), var::puddle_id, Id(s.self));
    Set(s.self, var::bubbles, Get(s.self, var::bubbles) + 1);
}

inline double IrandomRange(const Step& s, double a, double b) {
    return script::BuiltinReal(s.self, s.other, builtin::irandom_range, a, b);
}

void Grow(Step& s) {
    using namespace script;
    const double grown = s.scale + Get(s.self, var::scale_up_spd) * s.dtr;
    if (Lt(grown, 1)) {
        s.scale = grown;
        Set(s.self, var::image_xscale, grown);
        Volume(s, grown);
        return;
    }
    s.scale = 1;
    Set(s.self, var::image_xscale, 1);
    Set(s.self, var::scale_up, 0);
    const double lying = QfSpeed() * BuiltinReal(s.self, s.other, builtin::random_range, 3, 4) *
                         GetGlobal(var::mp_acid_fade);
    Set(s.self, var::delta_alarm, BuiltinReal(s.self, s.other, builtin::round, lying), 0);
    Volume(s, 1);
    const double n = Get(s.self, var::max_bubbles);
    for (int32_t k = 0; Lt(k, n); ++k) {
        const double dx = IrandomRange(s, -3, 3);
        const double dy = IrandomRange(s, -3, 3);
        MakeBubble(s, dx, dy);
    }
}

// A fading owner looks for a full-size puddle without the sound every five
// frames and hands the sound to the first it finds; while none takes it the
// volume follows the owner down.
void HandOver(Step& s) {
    using namespace script;
    const double checked = Get(s.self, var::check_frames);
    if (Lt(checked, kSoundCheckFrames)) {
        Set(s.self, var::check_frames, checked + s.dtr);
        return;
    }
    Set(s.self, var::check_frames, 0);
    bool found = false;
    for (int32_t i = 0; Lt(i, BuiltinReal(s.self, s.other, builtin::instance_number, kPuddle)); ++i) {
        CInstance* p = Live(BuiltinReal(s.self, s.other, builtin::instance_find, kPuddle, i));
        if (!p || !Eq(Get(p, var::acid_sound), -1) || !Eq(Get(p, var::image_xscale), 1)) continue;
        Set(p, var::acid_sound, s.sound);
        s.sound = -1;
        Set(s.self, var::acid_sound, -1);
        found = true;
        break;
    }
    if (!found) Volume(s, s.scale);
}

void Fade(Step& s) {
    using namespace script;
    const double shrink = Get(s.self, var::scale_down_spd) * s.dtr;
    if (Le(s.scale - shrink, 0)) {
        Volume(s, 0);
        Value r;
        Builtin(s.self, s.other, r, builtin::instance_destroy);
        return;
    }
    s.scale -= shrink;
    Set(s.self, var::image_xscale, s.scale);
    if (!Eq(s.sound, -1)) HandOver(s);
}

void Lie(Step& s) {
    using namespace script;
    if (Lt(Get(s.self, var::bubbles), Get(s.self, var::max_bubbles)) &&
        Le(BuiltinReal(s.self, s.other, builtin::irandom, 5), 1) &&
        Gt(Get(s.self, var::delta_alarm, 0), BuiltinReal(s.self, s.other, builtin::round, QfSpeed() * 0.5))) {
        const double dx = IrandomRange(s, -5, 5);
        const double dy = IrandomRange(s, -4, 4);
        MakeBubble(s, dx, dy);
    }
    if (Eq(s.sound, -1)) return;
    const double checked = Get(s.self, var::check_frames);
    if (Lt(checked, kSoundCheckFrames)) {
        Set(s.self, var::check_frames, checked + s.dtr);
        return;
    }
    Set(s.self, var::check_frames, 0);
    // A sound that went has no volume to read.
    if (CInstance* sound = Live(s.sound); sound && !Eq(Get(sound, var::loop_volume), 1))
        Set(sound, var::loop_volume, 1);
}

// The players who stand in the puddle with their feet, wear no boots, are
// alive, may be hurt and are not off the ground: each adds to its toxic timer
// until the timer is past its most, then takes the acid's damage.
void BurnPlayers(Step& s) {
    using namespace script;
    using pickups_blast::PlayerSlot;
    if (!Truth(BuiltinReal(s.self, s.other, builtin::place_meeting, s.x, s.y, kPlayer))) return;
    const double puddle = Id(s.self), owner = Get(s.self, var::owner);
    Value name, sprite;
    Read(s.self, var::show_name.slot, *name);
    Read(s.self, var::show_sprite.slot, *sprite);
    CInstance* self = s.self;
    CInstance* other = s.other;
    With(self, other, kPlayer, [&] {
        const int32_t slot = PlayerSlot(Get(self, var::player_number));
        if (slot < 0 || !Eq(GetGlobal(var::inv_rubber_boots, slot), 0)) return;
        const double feet = BuiltinReal(self, other, builtin::collision_rectangle, Get(self, var::bbox_left),
                                        Get(self, var::bbox_top) + kFeet, Get(self, var::bbox_right),
                                        Get(self, var::bbox_bottom), puddle, 0, 1);
        if (Eq(feet, kNoone)) return;
        if (!Gt(Get(self, var::player_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        if (Eq(Get(self, var::state), game::row::PlayerAbilityState) && Eq(Get(self, var::ability), 0)) return;
        const double timer = Get(self, var::toxic_damage_timer);
        if (Le(timer, Get(self, var::toxic_damage_timer_max))) {
            Set(self, var::toxic_damage_timer, timer + s.dtr);
            return;
        }
        double damage = 1;
        Value r;
        if (Eq(GetGlobal(var::artefact_toxic_substance, slot), 1)) {
            damage = 3;
            effects::SendToItemsEffect(self, other, r,
                                       {.side = Get(self, var::story_id), .sprite = kToxicIcon, .number = 0,
                                        .duration = Seconds(kToxicIconSeconds), .merge = 0});
        }
        const double dir = Direction(self, other, s.x, s.y, Get(self, var::x), Get(self, var::y));
        combat::HitPlayer(self, other, r,
                          {.target = Id(self), .damage = damage, .knock = -1, .fade = 0, .direction = dir,
                           .cause = owner, .killed_by_name = name, .killed_by_sprite = sprite, .attacker = -1});
    });
}

// Enemies, static enemies and one boss under the puddle, each at the pace its
// own damage alarm allows.
void BurnMonsters(Step& s) {
    using namespace script;
    const double puddle = Id(s.self), owner = Get(s.self, var::owner);
    CInstance* self = s.self;
    CInstance* other = s.other;
    Value r;
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kEnemy))) {
        With(self, other, kEnemy, [&] {
            if (!Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), puddle)))
                return;
            if (!Gt(Get(self, var::enemy_lives), 0) || !Eq(Get(self, var::damage_alarm_on), 0) ||
                !Eq(Get(self, var::invincible), 0))
                return;
            // An enemy in its hit reaction is left alone, unless the hit
            // state holds it frozen.
            const bool hit = Eq(Get(self, var::state), game::row::EnemyHitState);
            const bool frozen = Gt(Get(self, var::freeze_time), 0);
            if (hit != frozen) return;
            const double dir = Direction(self, other, Get(self, var::x), Get(self, var::y), s.x, s.y);
            combat::HitEnemy(self, other, r,
                             {.enemy = Id(self), .damage = 1, .knock = -1, .fade = 0, .direction = dir, .alarm_on = 1,
                              .attacker = owner});
        });
    }
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kEnemyStatic))) {
        With(self, other, kEnemyStatic, [&] {
            if (!Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), puddle)))
                return;
            if (!Gt(Get(self, var::enemy_lives), 0) || Eq(Get(self, var::state), game::row::EnemyStaticHitState) ||
                !Eq(Get(self, var::damage_alarm_on), 0) || !Eq(Get(self, var::invincible), 0))
                return;
            const double dir = Direction(self, other, Get(self, var::x), Get(self, var::y), s.x, s.y);
            combat::HitStaticEnemy(
                self, other, r,
                {.enemy = Id(self), .damage = 1, .splat = 0, .direction = dir, .alarm_on = 1, .attacker = owner});
        });
    }
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kBoss)) ||
        !Truth(BuiltinReal(self, other, builtin::place_meeting, s.x, s.y, kBoss)))
        return;
    CInstance* boss = Live(BuiltinReal(self, other, builtin::instance_place, s.x, s.y, kBoss));
    if (!boss || !Gt(Get(boss, var::boss_lives), 0) || !Eq(Get(boss, var::damage_alarm_on), 0) ||
        !Eq(Get(boss, var::can_take_damage), 1))
        return;
    combat::HitBoss(self, other, r, {.boss = Id(boss), .damage = 1, .attacker = owner});
    // The boss's own step clears it again.
    SetOf(boss->id, var::damage_alarm_on, 1);
}

}  // namespace pickups_acid_puddle

ScriptValue* tsl_Script_AcidPuddleCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_acid_puddle;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, kPools[0], kPools[1]));
    Set(self, var::image_xscale, kStartScale);
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    Set(self, var::scale_up, 1);
    Set(self, var::scale_up_spd, kGrowth);
    Set(self, var::scale_down, 0);
    Set(self, var::scale_down_spd, kShrink);
    Set(self, var::bubbles, 0);
    Set(self, var::max_bubbles, kMaxBubbles);
    Set(self, var::owner, -1);
    Value texts, name;
    ReadGlobal(var::lan_map.slot, *texts);
    Builtin(self, other, name, builtin::ds_map_find_value, texts, "acid");
    Write(self, var::show_name.slot, *name);
    Set(self, var::show_sprite, kAcidSprite);
    Set(self, var::check_frames, 0);
    frame.Line(3);
    // One sizzle for the level. A sound the level's sweep took away counts as
    // none, so a later level sizzles again.
    const double shared = GetGlobal(var::acid_sizzling_sound);
    if (Eq(shared, -1) || !Live(shared)) {
        const double sound =
            settings::PlayNewSound(self, other, {.sound = kSizzle, .priority = kSizzlePriority, .pitch = -1});
        SetGlobal(var::acid_sizzling_sound, sound);
        SetOf(Real_ToInt32(sound), var::loop, 1);
        SetOf(Real_ToInt32(sound), var::destroy_spd, kSizzleFade);
    }
    frame.Line(4);
    // Only a lone puddle takes the sound; the others may be handed it later.
    const bool alone = Eq(BuiltinReal(self, other, builtin::instance_number, kPuddle), 1);
    Set(self, var::acid_sound, alone ? GetGlobal(var::acid_sizzling_sound) : -1);
    return result;
}

ScriptValue* tsl_Script_AcidPuddle(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_acid_puddle;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    Step s{self, other, dtr, Get(self, var::x), Get(self, var::y), Get(self, var::image_xscale),
           Get(self, var::acid_sound)};
    frame.Line(3);
    if (Eq(Get(self, var::scale_up), 1)) Grow(s);
    frame.Line(4);
    const bool fading = Eq(Get(self, var::scale_down), 1);
    // A puddle that shrinks away in this step still burns in it.
    if (fading) Fade(s);
    frame.Line(5);
    if (!fading) Lie(s);
    frame.Line(6);
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    frame.Line(7);
    BurnPlayers(s);
    frame.Line(8);
    if (Eq(GetGlobal(var::artefact_small_spore), 0)) BurnMonsters(s);
    return result;
}

ScriptValue* tsl_Script_AcidPuddleAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::scale_down, 1);
    return result;
}
