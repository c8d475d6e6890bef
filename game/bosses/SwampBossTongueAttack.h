// What the swamp boss's attack state shares with its tongue attack: the
// objects and sprites it uses, the target player, and the tongue's blocks
// of one step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace swamp_boss_attack {

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kLog = game::object::o_swamp_log;
constexpr int32_t kZitBall = game::object::o_swamp_boss_zit_ball;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kNoOne = -4;

constexpr double kMouthOpenSprite = game::sprite::s_swamp_boss_tongue_attack_mouth_open;
constexpr double kMouthCloseSprite = game::sprite::s_swamp_boss_tongue_attack_mouth_close;
constexpr double kZitPoseSprite = game::sprite::s_swamp_boss_tongue_attack_zit_pose;
constexpr double kTonguePoseSprite = game::sprite::s_swamp_boss_tongue_attack_pose;
constexpr double kHookedSprite = game::sprite::s_swamp_boss_alarms_alarm3;

// How far the reach is searched when a line meets no level object: the
// tongue then ends there as at a wall.
constexpr double kReachLimit = 1000;

struct Point {
    double x, y;
};

// The nearest player, the furthest one when the nearest is down, and the
// nearest again when both are down. Without any player the boss's own
// position stands in.
Point TargetPlayer(CInstance* self, CInstance* other);

// One step of the tongue attack while the mouth is open: aim, grow, and at
// full length the wall strike or the hook, then the pulling in.
void TongueStep(CInstance* self, CInstance* other, script::Frame& frame, double d);

// The tongue and tip shown once, then stretched and placed every step.
void ShowAndFollow(CInstance* self, CInstance* other, script::Frame& frame);

}  // namespace swamp_boss_attack
