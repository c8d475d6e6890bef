// The collection log's counters on the controller: zeroed at a first start,
// read from and written to their sections of the save file (keys in plain
// text, values the base64 of the number's text), and zeroed again by the
// progress reset. All four walk the counters in one order, which is also the
// order of the keys in the file.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "game/common/CollectibleKeys.h"
#include "game/common/EngineParts.h"
#include "game/common/GameFiles.h"
#include "game/common/GameScript.h"

namespace collectible_counters {

namespace var = game::var;
namespace builtin = game::builtin;

using collectible_keys::Family;
using collectible_keys::Key;

// The scripts' own line numbers, on their frame.
struct FrameLines {
    script::Frame& frame;
    void operator()(int32_t n) const { frame.Line(n); }
};

template <typename Visit>
void EachCounter(CInstance* self, script::Frame& frame, Visit&& visit) {
    collectible_keys::EachCounter(self, FrameLines{frame}, visit);
}
template <typename Visit>
void EachStat(CInstance* self, script::Frame& frame, Visit&& visit) {
    collectible_keys::EachStat(self, FrameLines{frame}, visit);
}

void SaveOne(CInstance* self, CInstance* other, const char* section, const std::string& key, int32_t slot,
             int32_t element) {
    script::Value value, text, encoded, r;
    script::Read(self, slot, *value, element);
    script::Builtin(self, other, text, builtin::string, value);
    script::Builtin(self, other, encoded, builtin::base64_encode, text);
    script::Builtin(self, other, r, builtin::ini_write_string, section, key.c_str(), encoded);
}

// What a stored value loads as. The decoded text goes through `real` when it
// is a number, as the game writes it; "NaN" comes back as such. Any other
// text is damage (the game never writes one; `real` would take a number it
// starts with, or end the game with its conversion error): the counter takes
// its default, 0, and the console names the key.
void LoadOne(CInstance* self, CInstance* other, const char* section, const std::string& key, int32_t slot,
             int32_t element) {
    script::Value fallback, stored, decoded, number;
    script::Builtin(self, other, fallback, builtin::base64_encode, "0");
    script::Builtin(self, other, stored, builtin::ini_read_string, section, key.c_str(), fallback);
    script::Builtin(self, other, decoded, builtin::base64_decode, stored);
    const char* text = decoded->Kind() == kKindString ? decoded->GetStringText() : nullptr;
    const collectible_keys::StoredCount count = collectible_keys::StoredCountOf(text);
    if (count == collectible_keys::StoredCount::kNumber) {
        script::Builtin(self, other, number, builtin::real, decoded);
        script::Write(self, slot, *number, element);
        return;
    }
    const bool notANumber = count == collectible_keys::StoredCount::kNotANumber;
    script::WriteReal(self, slot, notANumber ? std::numeric_limits<double>::quiet_NaN() : 0.0, element);
    if (notANumber) return;
    const char* file = stored->Kind() == kKindString ? stored->GetStringText() : nullptr;
    const std::string shown = text ? text : "";
    gamefiles::Tell(self, other,
                    gamefiles::NoNumberText(key, file ? file : "", &shown) + ": it takes its default, 0");
}

}  // namespace collectible_counters

ScriptValue* tsl_Script_CreateCollectibles(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    namespace here = collectible_counters;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    here::EachCounter(self, frame, [&](const here::Family& f, int32_t i) {
        script::Set(self, *f.array, 0.0, script::Element(f.row, i));
    });
    return result;
}

ScriptValue* tsl_Script_ResetCollectibles(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    namespace here = collectible_counters;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    here::EachCounter(self, frame, [&](const here::Family& f, int32_t i) {
        script::Value array, r;
        script::Read(self, f.array->slot, *array);
        script::Builtin(self, other, r, game::builtin::array_set_2D, array, f.row, i, 0);
    });
    here::EachStat(self, frame, [&](int32_t i) { script::Set(self, game::var::other_stat, 0.0, i); });
    return result;
}

ScriptValue* tsl_Script_SaveCollectibles(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    namespace here = collectible_counters;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    here::EachCounter(self, frame, [&](const here::Family& f, int32_t i) {
        here::SaveOne(self, other, f.section, here::Key(f.prefix, i), f.array->slot, script::Element(f.row, i));
    });
    here::EachStat(self, frame, [&](int32_t i) {
        here::SaveOne(self, other, collectible_keys::kStatSection, here::Key(collectible_keys::kStatPrefix, i),
                      game::var::other_stat.slot, i);
    });
    return result;
}

ScriptValue* tsl_Script_LoadCollectibles(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    namespace here = collectible_counters;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    here::EachCounter(self, frame, [&](const here::Family& f, int32_t i) {
        here::LoadOne(self, other, f.section, here::Key(f.prefix, i), f.array->slot, script::Element(f.row, i));
    });
    here::EachStat(self, frame, [&](int32_t i) {
        here::LoadOne(self, other, collectible_keys::kStatSection, here::Key(collectible_keys::kStatPrefix, i),
                      game::var::other_stat.slot, i);
    });
    return result;
}
