// The display name of a player slot's hero: a built-in hero's name in the
// current language, a custom hero's the English name its mod gave.
#include "game/HudCalls.h"
#include "game/common/CustomHero.h"
#include "game/hud/SlotPlayer.h"

namespace {

constexpr const char* kHeroKeys[custom_hero::kBuiltInHeroes] = {
    "duck", "platypus", "bluebird", "chicken", "parrot", "penguin", "seagull", "egg", "enigma", "slacker"};

}  // namespace

ScriptValue* tsl_Script_UIName(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    const hud::UINameParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0.0);
    double id = -1;
    frame.Line(2);
    if (!hud::SlotPlayer(params.slot(), id)) return result;
    frame.Line(3);
    const double hero = GetOf(int32_t(id), game::var::skin);
    const double builtIn = custom_hero::BuiltInCount();
    frame.Line(4);
    if (Lt(hero, builtIn)) {
        // A number below the count that is no hero of the table has no name.
        const int32_t row = custom_hero::Row(hero);
        if (row < 0) return result;
        Value name;
        LanguageText(self, other, kHeroKeys[row], name);
        result->Free();
        result->InitUnset();
        result->CopyFrom(*name);
        return result;
    }
    frame.Line(5);
    custom_hero::Lookup(self, other, result, hero - builtIn, "_des_name_en");
    return result;
}
