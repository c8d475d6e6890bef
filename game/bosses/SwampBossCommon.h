// What the swamp boss's own scripts share: the objects it makes or looks
// for, its tongue's hit variants and where its tongue leaves its body.
#pragma once

#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace swamp_boss_common {

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kHearth = game::object::o_hearth;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kShadow = game::object::o_swamp_boss_shadow;
constexpr int32_t kTongue = game::object::o_swamp_boss_tongue;
constexpr int32_t kTongueTip = game::object::o_swamp_boss_tongue_tip;
constexpr double kNoOne = -4;
constexpr double kWhite = 16777215;
// The arena point the walking leash holds the boss to.
constexpr double kLeashX = 272, kLeashY = 192;

// Tongue and tip sprites and their hit-flash forms.
constexpr game::SpriteIndex kTongueToHit[3][2] = {
    {game::sprite::s_swamp_boss_tongue_attack_body_1, game::sprite::s_swamp_boss_common_tongue_to_hit_2},
    {game::sprite::s_swamp_boss_common_tongue_to_hit_3, game::sprite::s_swamp_boss_common_tongue_to_hit_4},
    {game::sprite::s_swamp_boss_common_tongue_to_hit_5, game::sprite::s_swamp_boss_common_tongue_to_hit_6}};
constexpr game::SpriteIndex kTipToHit[3][2] = {
    {game::sprite::s_swamp_boss_common_tip_to_hit_1, game::sprite::s_swamp_boss_common_tip_to_hit_2},
    {game::sprite::s_swamp_boss_common_tip_to_hit_3, game::sprite::s_swamp_boss_common_tip_to_hit_4},
    {game::sprite::s_swamp_boss_common_tip_to_hit_5, game::sprite::s_swamp_boss_common_tip_to_hit_6}};
constexpr game::SpriteIndex kHitToTongue[3][2] = {
    {game::sprite::s_swamp_boss_common_tongue_to_hit_2, game::sprite::s_swamp_boss_tongue_attack_body_1},
    {game::sprite::s_swamp_boss_common_tongue_to_hit_4, game::sprite::s_swamp_boss_common_tongue_to_hit_3},
    {game::sprite::s_swamp_boss_common_tongue_to_hit_6, game::sprite::s_swamp_boss_common_tongue_to_hit_5}};
constexpr game::SpriteIndex kHitToTip[3][2] = {
    {game::sprite::s_swamp_boss_common_tip_to_hit_2, game::sprite::s_swamp_boss_common_tip_to_hit_1},
    {game::sprite::s_swamp_boss_common_tip_to_hit_4, game::sprite::s_swamp_boss_common_tip_to_hit_3},
    {game::sprite::s_swamp_boss_common_tip_to_hit_6, game::sprite::s_swamp_boss_common_tip_to_hit_5}};

// The six places the tongue leaves from, straight or bent, either way the
// boss faces, taken from its position (x, y).
inline void SetTongueOrigins(CInstance* self, double x, double y) {
    using script::Set;
    namespace var = game::var;
    Set(self, var::tongue_start_x_left, x - 8);
    Set(self, var::tongue_start_x_right, x + 8);
    Set(self, var::tongue_start_y_normal, y - 8);
    Set(self, var::tongue_start_x_bend_left, x - 24);
    Set(self, var::tongue_start_x_bend_right, x + 24);
    Set(self, var::tongue_start_y_bend, y - 12);
}

// An instance of that id that still exists.
inline bool Live(CInstance* self, CInstance* other, double id) {
    return id >= 100000 &&
           script::Truth(script::BuiltinReal(self, other, game::builtin::instance_exists, id));
}

// A sprite of the pairs (from, to) on the instance becomes its partner; any
// other sprite, or an instance that is gone, stays as it is.
template <size_t N>
void SwapSprite(CInstance* self, CInstance* other, double id, const double (&pairs)[N][2]) {
    using namespace script;
    if (!Live(self, other, id)) return;
    const double sprite = GetOf(int32_t(id), game::var::sprite_index);
    for (const auto& p : pairs)
        if (Eq(sprite, p[0])) {
            SetOf(int32_t(id), game::var::sprite_index, p[1]);
            return;
        }
}

// Writes a variable of a companion only while it exists.
inline void SetOn(CInstance* self, CInstance* other, double id, const VariableRefEntry& v, double value) {
    if (Live(self, other, id)) script::SetOf(int32_t(id), v, value);
}

}  // namespace swamp_boss_common
