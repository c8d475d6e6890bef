// The dungeon's wall boulder: a piece of wall with a boulder in an opening.
// A living player or enemy in its zone, once hazards may run, makes it
// rumble and push a rolling boulder out a moment later; the opening then
// stays empty for three seconds, reloads in its animation and is armed
// again at the animation's end. All its timing is delta alarms and the
// delta animation, so a pause holds the cycle where it is.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace dungeon_wall_boulder {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;
using effect_common::IrandomRange;
using effect_common::RandomRange;

constexpr int32_t kBoulder = game::object::o_dungeon_boulder;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kPlayer = effect_common::kPlayer;
constexpr int32_t kEnemy = effect_common::kEnemy;
constexpr double kNoone = -4;
constexpr double kLoaded = 4, kEmpty = 0;
constexpr double kReloadSpeed = 0.2;
constexpr double kRumbleSeconds = 0.2, kEmptySeconds = 3;
constexpr double kFeet = 8;  // the top of a player's box is no body
constexpr double kWiden = 2;
constexpr double kSmokeDepth = -999;
constexpr double kRumbleSounds[3] = {game::sound::snd_dungeon_wall_boulder_rumble_1,
                                     game::sound::snd_dungeon_wall_boulder_rumble_2,
                                     game::sound::snd_dungeon_wall_boulder_rumble_3};

// What each look of the wall fires, and from where.
struct Facing {
    game::SpriteIndex sprite;
    double dir, signX, signY, boulderDepth;
    double bx, by;      // the rolling boulder, from the wall's position
    game::SpriteIndex emerging;    // its sprite while it comes out
    double sx, sy;      // the dust, from the wall's position
};
constexpr Facing kFacings[4] = {
    {game::sprite::s_dungeon_wall_b_left_2, 0, 0, 1, -1, 12, 5,
     game::sprite::s_dungeon_walls_boulder_facings_emerging_1, 16, 8},
    {game::sprite::s_dungeon_wall_b_bottom_2, 90, 1, 0, 1, 8, -3,
     game::sprite::s_dungeon_walls_boulder_facings_emerging_2, 8, 0},
    {game::sprite::s_dungeon_wall_b_right_2, 180, 0, 1, -1, 3, 5,
     game::sprite::s_dungeon_walls_boulder_facings_emerging_3, 0, 8},
    {game::sprite::s_dungeon_wall_b_top_2, 270, 1, 0, -1, 8, 12,
     game::sprite::s_dungeon_walls_boulder_facings_emerging_4, 8, 9},
};

// A wall of an unknown look keeps the rightward one's position and sprite.
inline const Facing& FacingOf(double dir) {
    for (const Facing& f : kFacings)
        if (Eq(dir, f.dir)) return f;
    return kFacings[0];
}

inline void SetOn(double id, const VariableRefEntry& v, double value) {
    if (id >= 100000) SetOf(int32_t(id), v, value);
}

void FirstStep(CInstance* self) {
    const double sprite = Get(self, var::sprite_index);
    for (const Facing& f : kFacings)
        if (Eq(sprite, f.sprite)) {
            Set(self, var::dir, f.dir);
            Set(self, var::sign_x, f.signX);
            Set(self, var::sign_y, f.signY);
            Set(self, var::boulder_depth, f.boulderDepth);
            return;
        }
}

// Hazards run once the enemies are let go, or in a tournament once its
// countdown is over.
inline bool HazardsRun() {
    if (Eq(GetGlobal(var::t_on), 0)) return Eq(GetGlobal(var::free_enemies), 1);
    return Eq(GetGlobal(var::t_on), 1) && Le(GetGlobal(var::countdown_time), 0);
}

// A living player's box without its top, or a living enemy's mask, in the
// zone widened across the firing direction. Invincible players count.
bool SomebodyInZone(CInstance* self, CInstance* other) {
    const double wx = kWiden * Get(self, var::sign_x), wy = kWiden * Get(self, var::sign_y);
    const double x1 = Get(self, var::active_start_x) - wx, y1 = Get(self, var::active_start_y) - wy;
    const double x2 = Get(self, var::active_end_x) + wx, y2 = Get(self, var::active_end_y) + wy;
    bool in = false;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kPlayer, [&] {
        if (!Gt(Get(s, var::player_lives), 0)) return;
        const double overlap =
            BuiltinReal(s, o, builtin::rectangle_in_rectangle, x1, y1, x2, y2, Get(s, var::bbox_left),
                        Get(s, var::bbox_top) + kFeet, Get(s, var::bbox_right), Get(s, var::bbox_bottom));
        if (Gt(overlap, 0)) in = true;
    });
    s = self;
    o = other;
    With(s, o, kEnemy, [&] {
        if (!Gt(Get(s, var::enemy_lives), 0)) return;
        const double hit = BuiltinReal(s, o, builtin::collision_rectangle, x1, y1, x2, y2, double(s->id), 0, 0);
        if (!Eq(hit, kNoone)) in = true;
    });
    return in;
}

void Rumble(CInstance* self, CInstance* other) {
    Set(self, var::active, 0);
    Set(self, var::delta_alarm, Seconds(kRumbleSeconds), 1);
    Value r;
    const double sound =
        BuiltinReal(self, other, builtin::choose, kRumbleSounds[0], kRumbleSounds[1], kRumbleSounds[2]);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 11, .loop = 0, .pitch = -1});
}

void Release(CInstance* self, CInstance* other) {
    Set(self, var::boulder_go_now, 0);
    Set(self, var::delta_alarm, Seconds(kEmptySeconds), 0);
    Set(self, var::image_index, kEmpty);
    Set(self, var::delta_image_speed, 0);
    const double dir = Get(self, var::dir);
    const Facing& f = FacingOf(dir);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double depth = Get(self, var::depth) + Get(self, var::boulder_depth);
    const double boulder = BuiltinReal(self, other, builtin::instance_create_depth, x + f.bx, y + f.by, depth, kBoulder);
    SetOn(boulder, var::owner, double(self->id));
    SetOn(boulder, var::dir, dir);
    SetOn(boulder, var::sprite_index, f.emerging);
    const double puffs = IrandomRange(self, other, 3, 5);
    for (int32_t i = 0; i < int32_t(puffs); ++i) {
        const double puff =
            BuiltinReal(self, other, builtin::instance_create_depth, x + f.sx, y + f.sy, kSmokeDepth, kSmokeSmall);
        const double spd = RandomRange(self, other, 0.25, 0.6);
        const double turn = IrandomRange(self, other, -40, 40);
        SetOn(puff, var::smoke_spd, spd);
        SetOn(puff, var::smoke_dir, dir + turn);
    }
}

}  // namespace dungeon_wall_boulder

ScriptValue* tsl_Script_DungeonWallBoulderCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace dungeon_wall_boulder;
    result->SetReal(0.0);
    Frame frame(__func__);
    StartPausable(self, other, frame, 2);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, kLoaded);
    Set(self, var::first_time, 1);
    Set(self, var::active, 1);
    frame.Line(4);
    for (const VariableRefEntry* v : {&var::active_start_x, &var::active_start_y, &var::active_end_x,
                                      &var::active_end_y, &var::dir, &var::sign_x, &var::sign_y,
                                      &var::boulder_depth, &var::boulder_go_now})
        Set(self, *v, 0);
    return result;
}

ScriptValue* tsl_Script_DungeonWallBoulder(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace dungeon_wall_boulder;
    result->SetReal(0.0);
    Frame frame(__func__);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        FirstStep(self);
        return result;
    }
    frame.Line(4);
    const bool triggered = Eq(Get(self, var::active), 1) && HazardsRun() && SomebodyInZone(self, other);
    frame.Line(5);
    if (triggered) Rumble(self, other);
    frame.Line(6);
    if (Eq(Get(self, var::boulder_go_now), 1)) Release(self, other);
    return result;
}

ScriptValue* tsl_Script_DungeonWallBoulderAlarm0(CInstance* self, CInstance*, ScriptValue* result, int,
                                                 ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::delta_image_speed, dungeon_wall_boulder::kReloadSpeed);
    return result;
}

ScriptValue* tsl_Script_DungeonWallBoulderAlarm1(CInstance* self, CInstance*, ScriptValue* result, int,
                                                 ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::boulder_go_now, 1);
    return result;
}

ScriptValue* tsl_Script_DungeonWallBoulderEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_wall_boulder;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::active, 1);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, kLoaded);
    return result;
}
