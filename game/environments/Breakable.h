// What every piece of breakable decor shares: a seeded stream fixed by the
// run's place and the decor's own, a shadow under it, and a Destroy that
// sounds within the shared budget, pays a shovel-carrying breaker, scatters
// debris and smoke and lets the enemies path through its cell again. The
// debris pieces hop away on the shared bounce motion, spinning.
#pragma once

#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"
#include "game/common/LevelGenerator.h"

namespace breakable {

constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kGameState = game::row::GameState;
constexpr double kLoadingState = game::row::LoadingState;
constexpr double kShovelIcon = game::sprite::s_shovel_picture;
constexpr double kSoundPriority = 11;
constexpr double kThrowSpeed = 3.5;
constexpr double kFirstId = 100000;
constexpr double kNobody = -1;

// One kind of decor: its objects, sprites and sounds.
struct Kind {
    const char* createName;
    const char* destroyName;
    int32_t shadowObject;
    int32_t partObject;
    const VariableRefEntry* shadowLink;
    double sprites[3];        // decor sprites to choose from; 0: keep the object's own
    double shadowSprites[3];  // the shadow's sprite for each decor sprite in order
    double sounds[2];
    double soundBelow, soundAdd;  // plays while destruct_limit is below, then adds
    bool typedParts;              // each piece learns which of the three sprites it came from
};

using effect_common::Live;

using effect_common::ControllerState;

inline void SeedStream(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    Value r;
    run::InitiateGenerator(self, other, r,
                           {.seed = 10000 * GetGlobal(var::loop_number) + 100 * GetGlobal(var::world_number) +
                                    GetGlobal(var::level_number) + Get(self, var::x) + Get(self, var::y)});
}

inline void Create(CInstance* self, CInstance* other, const Kind& k) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(k.createName);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    SeedStream(self, other);
    frame.Line(3);
    if (k.sprites[0] > 0)
        Set(self, var::sprite_index,
            BuiltinReal(self, other, builtin::choose, k.sprites[0], k.sprites[1], k.sprites[2]));
    frame.Line(4);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, x, y, 1, k.shadowObject);
    frame.Line(5);
    if (k.sprites[0] > 0 && Live(self, other, shadow)) {
        const double own = Get(self, var::sprite_index);
        for (int32_t i = 0; i < 3; ++i)
            if (Eq(own, k.sprites[i])) {
                SetOf(int32_t(shadow), var::sprite_index, k.shadowSprites[i]);
                break;
            }
    }
    frame.Line(6);
    Set(self, *k.shadowLink, shadow);
    frame.Line(7);
    Set(self, var::destruct_dir, 0);
    Set(self, var::destruct_player, kNobody);
}

// Coins, keys and hearts for the credited player's shovels, thrown the way
// the blow went; a player that is gone, or an id that names no player
// slot, credits nobody.
inline void Loot(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    const double breaker = Get(self, var::destruct_player);
    if (Eq(breaker, kNobody) || !Live(self, other, breaker)) return;
    const double number = GetOf(int32_t(breaker), var::player_number);
    if (!(number > -1 && number < 4)) return;
    const int32_t p = int32_t(number);
    const double e = GetGlobal(var::inv_shovel, p);
    if (!Gt(e, 0)) return;
    const double dx = BuiltinReal(self, other, builtin::irandom_range, -1, 1);
    const double dy = BuiltinReal(self, other, builtin::irandom_range, -1, 1);
    const double n = combat::DropLoot(self, other,
                                      {.coin = e, .key = 0.4 * e, .heart = 0.5 * e, .item = 0, .artefact = 0,
                                       .ability = 0, .direction = Get(self, var::destruct_dir), .speed = kThrowSpeed,
                                       .x = Get(self, var::x) + 8 + dx, .y = Get(self, var::y) + 8 + dy,
                                       .player = breaker});
    if (!Gt(n, 0) || !Live(self, other, breaker)) return;
    Value r;
    effects::SendToItemsEffect(self, other, r,
                               {.side = GetOf(int32_t(breaker), var::story_id), .sprite = kShovelIcon, .number = 0,
                                .duration = 4 * QfSpeed(), .merge = 0});
}

// (x - 32) div 16: the left side truncated toward zero, then divided.
inline double Cell(double v) { return double(int64_t(v - 32) / 16); }

inline void Destroy(CInstance* self, CInstance* other, const Kind& k) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(k.destroyName);
    Value r;
    frame.Line(1);
    const double state = ControllerState(self, other);
    if (Eq(state, kGameState) && Lt(GetGlobal(var::destruct_limit), k.soundBelow)) {
        const double sound = BuiltinReal(self, other, builtin::choose, k.sounds[0], k.sounds[1]);
        settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
        SetGlobal(var::destruct_limit, GetGlobal(var::destruct_limit) + k.soundAdd);
    }
    frame.Line(2);
    if (Eq(state, kGameState) && Eq(GetGlobal(var::t_on), 0)) Loot(self, other);
    frame.Line(3);
    const double shadow = Get(self, *k.shadowLink);
    if (Live(self, other, shadow)) Builtin(self, other, r, builtin::instance_destroy, shadow);
    frame.Line(4);
    if (Eq(ControllerState(self, other), kLoadingState)) return;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(5);
    const double type = Eq(Get(self, var::sprite_index), k.sprites[1]) ? 1
                        : Eq(Get(self, var::sprite_index), k.sprites[2]) ? 2
                                                                         : 0;
    for (int32_t i = 0; i < 6; ++i) {
        const double part = BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, k.partObject);
        if (k.typedParts && part >= kFirstId) SetOf(int32_t(part), var::type, type);
    }
    frame.Line(6);
    const double puffs = BuiltinReal(self, other, builtin::irandom_range, 5, 7);
    for (int32_t i = 0; i < int32_t(puffs); ++i) {
        const double puff = BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, kSmoke);
        const double spd = BuiltinReal(self, other, builtin::random_range, 0.3, 0.6);
        if (puff >= kFirstId) SetOf(int32_t(puff), var::smoke_spd, spd);
    }
    frame.Line(7);
    // No generator, or one that has no grid yet: no cell to free.
    Value grid;
    if (!level_generator::Number(self, other, var::enemy_grid, grid)) return;
    Builtin(self, other, r, builtin::mp_grid_clear_cell, grid, Cell(x), Cell(y));
}

// The order of the spin's two draws: its speed, then its way, or the other
// way round. Each kind of debris keeps its own.
enum class SpinDraws { kSpeedFirst, kWayFirst };

// A debris piece's start: jittered off the decor, spinning one way or the
// other at 4 to 10 degrees a step, hopping twice from `hop` pixels, with one
// of its four or five sprites.
// Without sprites (the lake's pieces) the piece waits for its first step to
// learn which plant it came from.
inline void PartCreate(CInstance* self, CInstance* other, const char* name, const double* sprites,
                       int32_t spriteCount = 4, double hop = 28, SpinDraws spinDraws = SpinDraws::kSpeedFirst) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(name);
    Value r;
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -6, 6));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::irandom_range, -6, 6));
    frame.Line(4);
    if (spinDraws == SpinDraws::kWayFirst) {
        const double way = BuiltinReal(self, other, builtin::choose, -1, 1);
        Set(self, var::rot_speed, BuiltinReal(self, other, builtin::irandom_range, 4, 10) * way);
    } else {
        const double spin = BuiltinReal(self, other, builtin::irandom_range, 4, 10);
        Set(self, var::rot_speed, spin * BuiltinReal(self, other, builtin::choose, -1, 1));
    }
    frame.Line(5);
    if (sprites && spriteCount == 5) {
        Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, sprites[0], sprites[1], sprites[2],
                                                 sprites[3], sprites[4]));
    } else if (sprites) {
        Set(self, var::sprite_index,
            BuiltinReal(self, other, builtin::choose, sprites[0], sprites[1], sprites[2], sprites[3]));
    } else {
        Set(self, var::first_time, 1);
        Set(self, var::type, 0);
    }
    frame.Line(6);
    effect_common::StartRandomBounce(self, other, {0.4, 0.8, 0.87, 0.9, 1.08, 1.12}, 2, hop, 0, 0.03);
}

// One step of the hop; the spin goes on after the piece has landed.
inline void PartStep(CInstance* self, CInstance* other, const char* name) {
    using namespace script;
    Frame frame(name);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return;
    effect_common::HopAndSpin(self, other, frame, 3, dtr);
}

}  // namespace breakable
