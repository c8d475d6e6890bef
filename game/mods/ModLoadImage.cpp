// One picture of a mod as a sprite: the file's frames side by side with the
// given origin, the fixed hero box and speed; a missing or unusable file
// gets the placeholder of that animation.
#include <cstdint>
#include <string>

#include "game/ModsCalls.h"
#include "game/mods/ModParts.h"

namespace {

namespace builtin = game::builtin;

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int32_t kPngHead = 24;  // signature, the header chunk's length and name, width, height

uint32_t BigEndian(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// A PNG of a size the game takes; anything else is left unread, since the
// decoder would hold the whole picture in memory.
bool UsableImage(CInstance* self, CInstance* other, const std::string& path) {
    uint8_t head[kPngHead] = {};
    if (!mods::FileHead(self, other, path, mods::kMostImageBytes, kPngHead, head)) return false;
    for (int32_t i = 0; i < 8; ++i)
        if (head[i] != kPngSignature[i]) return false;
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return false;
    return BigEndian(head + 16) <= mods::kMostImageWidth && BigEndian(head + 20) <= mods::kMostImageHeight;
}

void Placeholder(CInstance* self, CInstance* other, const std::string& name, script::Value& sprite) {
    script::Builtin(self, other, sprite, builtin::asset_get_index, ("s_custom_" + name).c_str());
}

}  // namespace

ScriptValue* tsl_Script_ModLoadImage(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    const mods::ModLoadImageParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const std::string folder = mods::TextArg(params.folder()), name = mods::TextArg(params.name());
    const double n = params.number();

    frame.Line(1);
    const std::string path = folder + "/" + name + ".png";
    Value sprite, r;
    frame.Line(2);
    if (UsableImage(self, other, path)) {
        Builtin(self, other, sprite, builtin::sprite_add, path.c_str(), params.frames(), 0, 0, params.x_origin(),
                params.y_origin());
        if (Gt(BuiltinReal(self, other, builtin::sprite_get_width, sprite), 0)) {
            Builtin(self, other, r, builtin::sprite_collision_mask, sprite, 0, params.mask(), 10, 9, 21, 22, 1, 0);
            Builtin(self, other, r, builtin::sprite_set_speed, sprite, 1, 1);
        } else {
            Builtin(self, other, r, builtin::sprite_delete, sprite);
            Placeholder(self, other, name, sprite);
        }
    } else {
        frame.Line(3);
        Placeholder(self, other, name, sprite);
    }
    frame.Line(4);
    mods::Store(self, other, n, ("_" + name).c_str(), sprite.Get());
    return result;
}
