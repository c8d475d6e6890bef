// What the pieces of the unlock ceremony share: their objects, the sound call
// and the one-line built-ins they use.
#pragma once

#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"

namespace unlock_common {

constexpr int32_t kSpark = game::object::o_unlock_lock_spark;
constexpr int32_t kLock = game::object::o_unlock_lock;
constexpr int32_t kText = game::object::o_unlock_lock_text;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kNoOne = -4;
constexpr double kPriority = 12;
constexpr double kPitchAsIs = -1;

inline void PlayNew(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kPriority, .pitch = kPitchAsIs});
}
template <typename... A>
void Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f, A&&... args) {
    script::Value r;
    script::Builtin(self, other, r, f, static_cast<A&&>(args)...);
}
inline void SetScale(CInstance* self, double xs, double ys) {
    script::Set(self, game::var::image_xscale, xs);
    script::Set(self, game::var::image_yscale, ys);
}
// Moves the instance len pixels toward dir (degrees, 90 up the screen).
inline void Move(CInstance* self, CInstance* other, double len, double dir) {
    using namespace script;
    Set(self, game::var::x, Get(self, game::var::x) + BuiltinReal(self, other, game::builtin::lengthdir_x, len, dir));
    Set(self, game::var::y, Get(self, game::var::y) + BuiltinReal(self, other, game::builtin::lengthdir_y, len, dir));
}

}  // namespace unlock_common
