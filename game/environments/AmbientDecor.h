// What the red forest's and the lake's living decor share: the engine's random
// numbers and the instance built-ins in one line each, for scripts that step
// every frame in numbers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/common/GameScript.h"

namespace ambient_decor {

constexpr int32_t kTreeLeaf = 150;     // o_redforest_tree_leaf
constexpr int32_t kFlakes = 202;       // o_driedoutlake_flakes
constexpr int32_t kFlake = 203;        // o_driedoutlake_flake
constexpr int32_t kSmallFlake = 204;   // o_driedoutlake_small_flake

inline double Irandom(CInstance* self, CInstance* other, double n) {
    return script::BuiltinReal(self, other, game::builtin::irandom, n);
}
inline double IrandomRange(CInstance* self, CInstance* other, double a, double b) {
    return script::BuiltinReal(self, other, game::builtin::irandom_range, a, b);
}
inline double RandomRange(CInstance* self, CInstance* other, double a, double b) {
    return script::BuiltinReal(self, other, game::builtin::random_range, a, b);
}
inline double Round(CInstance* self, CInstance* other, double v) {
    return script::BuiltinReal(self, other, game::builtin::round, v);
}
inline double Create(CInstance* self, CInstance* other, double x, double y, double depth, int32_t object) {
    return script::BuiltinReal(self, other, game::builtin::instance_create_depth, x, y, depth, object);
}
inline void Destroy(CInstance* self, CInstance* other) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::instance_destroy);
}
inline void Inherited(CInstance* self, CInstance* other) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::event_inherited);
}

}  // namespace ambient_decor
