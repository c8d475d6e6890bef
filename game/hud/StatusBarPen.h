// The drawing calls the status bar and the daily strip make, by name, each
// with the stack-trace line of its statement; one result value serves every
// call of a frame.
#pragma once

#include "game/common/EngineParts.h"
#include "game/hud/HudParts.h"

namespace hud::bar {

namespace builtin = game::builtin;
namespace var = game::var;

constexpr double Rgb(int r, int g, int b) { return double(r | (g << 8) | (b << 16)); }
constexpr double kBlack = 0, kWhite = 0xFFFFFF;
constexpr double kLeft = 0, kCentre = 1, kRight = 2, kMiddle = 1;
constexpr double kGrey = Rgb(77, 77, 77);  // the reload shade and the greyed ability icon

struct Pen {
    CInstance* self;
    CInstance* other;
    script::Value r;

    Pen(CInstance* s, CInstance* o) : self(s), other(o) {}
    template <typename... A>
    void Call(int32_t line, const BuiltinRefEntry& f, A&&... args) {
        HudLine(line);
        script::Builtin(self, other, r, f, std::forward<A>(args)...);
    }
    void Sprite(int32_t line, double sprite, double sub, double x, double y) {
        Call(line, builtin::draw_sprite, sprite, sub, x, y);
    }
    void Colour(int32_t line, double c) { Call(line, builtin::draw_set_colour, c); }
    // The text form of a value, as `string` makes it, into `out`.
    void Text(const script::Value& v, script::Value& out) {
        script::Builtin(self, other, out, builtin::string, v);
    }
};

// The live instance a value names, or none: a column's player may be gone,
// or the level entered without story slots.
inline CInstance* LiveInstance(const ScriptValue& v) {
    if (!script::IsNumber(v)) return nullptr;
    const double id = ScriptValue_ToReal(v);
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return nullptr;
    CInstance* instance = InstanceHash::Find(static_cast<int32_t>(id));
    return instance && !instance->IsMarked() && !instance->IsDeactivated() ? instance : nullptr;
}

}  // namespace hud::bar
