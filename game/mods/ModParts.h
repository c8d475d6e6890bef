// What the mod loader's scripts share: the custom characters' map entry
// under a mod's number, the bounds a mod's files are held to, and a look at
// the head of a file a player supplied before the engine is given it.
#pragma once

#include <cstdint>
#include <string>

#include "game/common/GameScript.h"
#include "game/common/GameText.h"

namespace mods {

// Above these sizes a file is not read: a settings file makes no mod, a
// picture or a sound gets its placeholder.
inline constexpr double kMostConfigBytes = 64 * 1024;
inline constexpr double kMostImageBytes = 1024 * 1024;
inline constexpr double kMostSoundBytes = 8 * 1024 * 1024;
// The largest picture (all frames side by side) a mod may bring.
inline constexpr uint32_t kMostImageWidth = 1024, kMostImageHeight = 256;

inline std::string TextOf(const ScriptValue& v) {
    const char* text = v.GetStringText();
    return text ? text : "";
}

inline double Arg(const ScriptValue* given) { return given ? ScriptValue_ToReal(*given) : 0; }
inline std::string TextArg(const ScriptValue* given) { return given ? TextOf(*given) : ""; }

// The key string(n) + suffix of custom_characters.
inline void Key(CInstance* self, CInstance* other, double n, const char* suffix, script::Value& key) {
    script::NumberText(self, other, n, key);
    script::Join(key, suffix);
}

// Sets the entry string(n) + suffix of custom_characters, adding or replacing it.
inline void Store(CInstance* self, CInstance* other, double n, const char* suffix, const ScriptValue& value) {
    using namespace script;
    Value key, map, r;
    Key(self, other, n, suffix, key);
    ReadGlobal(game::var::custom_characters.slot, *map);
    Builtin(self, other, r, game::builtin::ds_map_set, map, key, value);
}
inline void Store(CInstance* self, CInstance* other, double n, const char* suffix, double value) {
    script::Value v(value);
    Store(self, other, n, suffix, v.Get());
}

// The first `count` bytes (at most 32) of a file a player supplied, when it
// is a plain file reached through no symbolic link, no larger than `most`
// bytes and at least `count` long; false otherwise, as for a missing file.
inline bool FileHead(CInstance* self, CInstance* other, const std::string& path, double most, int32_t count,
                     uint8_t* head) {
    using namespace script;
    namespace builtin = game::builtin;
    if (!Truth(BuiltinReal(self, other, builtin::file_exists_nolink, path.c_str()))) return false;
    const double file = BuiltinReal(self, other, builtin::file_bin_open, path.c_str(), 0);
    if (Lt(file, 0)) return false;
    const double size = BuiltinReal(self, other, builtin::file_bin_size, file);
    const bool fits = Le(size, most) && Ge(size, count) && count <= 32;
    for (int32_t i = 0; fits && i < count; ++i)
        head[i] = static_cast<uint8_t>(BuiltinReal(self, other, builtin::file_bin_read_byte, file));
    Value r;
    Builtin(self, other, r, builtin::file_bin_close, file);
    return fits;
}

}  // namespace mods
