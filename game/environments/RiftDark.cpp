// The rift's darkness: five dark patches, one near each top corner, each
// bottom corner and the bottom middle of the room, at the darkness's depth.
// Its parent's Create is left out on purpose: the patches are all it makes.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace rift_dark {

constexpr int32_t kPatch = game::object::o_rift_dark_patch;
constexpr double kLooks[5] = {game::sprite::s_rift_dark_looks_1, game::sprite::s_rift_dark_looks_2,
                              game::sprite::s_rift_dark_looks_3, game::sprite::s_rift_dark_looks_4,
                              game::sprite::s_rift_dark_looks_5};

// A patch's zone in room coordinates: a base and the offsets drawn onto it.
struct Zone {
    double x, xLo, xHi, y, yLo, yHi;
};
constexpr Zone kZones[5] = {
    {46, 0, 20, 51, -10, 50},        // top left
    {52, -10, 50, 286, -50, 50},     // bottom left
    {297, -100, 100, 297, -10, 30},  // bottom middle
    {485, -20, 10, 297, -50, 50},    // bottom right
    {510, -20, 10, 36, -10, 50},     // top right
};

}  // namespace rift_dark

ScriptValue* tsl_Script_RiftDarkCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_dark;
    namespace builtin = game::builtin;
    result->SetReal(0.0);
    Frame frame(__func__);
    for (const Zone& z : kZones) {
        frame.Line(1);
        const double x = z.x + effect_common::IrandomRange(self, other, z.xLo, z.xHi);
        const double y = z.y + effect_common::IrandomRange(self, other, z.yLo, z.yHi);
        frame.Line(2);
        const int32_t id = effect_common::Create(self, other, x, y, Get(self, game::var::depth), kPatch);
        const double look =
            BuiltinReal(self, other, builtin::choose, kLooks[0], kLooks[1], kLooks[2], kLooks[3], kLooks[4]);
        if (CInstance* patch = InstanceHash::Find(id)) Set(patch, game::var::sprite_index, look);
    }
    return result;
}
