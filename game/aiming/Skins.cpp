// Heroes of the join menu's slots and of players: the ten sprites a hero
// wears (the locked figure in the menu while the log still locks it), the
// hero a slot gets when a player joins, and the step to the next hero that no
// other slot shows.
#include <cstdint>

#include "game/AimingCalls.h"
#include "game/CombatCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"

namespace skins {

namespace var = game::var;
using namespace script;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kHeroes = 4;            // collectibles_count's entry and log_locked's column of the heroes
constexpr double kLockedFigure = 3321;

// The sprite variables in the order of the animation numbers 0 to 9.
inline const VariableRefEntry* const kSprites[10] = {&var::idle,    &var::walk,    &var::die,      &var::hit,
                                                     &var::slide,   &var::jump_ingame, &var::idle_sk, &var::walk_sk,
                                                     &var::slide_sk, &var::jump};

// The slot's player number as an index of the per-player arrays, or -1.
int32_t PlayerIndex(CInstance* self) {
    const double n = Get(self, var::player_number);
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i)
        if (Eq(n, i)) return i;
    return -1;
}

// Whether any of the four slots (the caller's too) shows hero n.
bool Shown(CInstance* generator, double n) {
    for (int32_t j = 0; j < menuscene::kMenuPlayers; ++j) {
        CInstance* slot = menuscene::MenuPlayer(generator, j);
        if (!menuscene::FigureSetUp(slot)) continue;
        Value skin;
        if (Read(slot, var::skin.slot, *skin) && IsNumber(*skin) && Eq(skin.Real(), n)) return true;
    }
    return false;
}

// The number of built-in heroes, as the controller counts them; 0 without one.
double BuiltInHeroes(CInstance* self, CInstance* other) {
    if (!Truth(BuiltinReal(self, other, game::builtin::instance_exists, kMainController))) return 0;
    return GetOf(kMainController, var::collectibles_count, kHeroes);
}

// The log's lock of hero h: its cell in the heroes' column is 1. A number
// with no cell (such as -1) is not locked.
bool HeroLocked(CInstance* self, CInstance* other, double h) {
    Value grid;
    ReadGlobal(var::log_locked.slot, *grid);
    if (!IsNumber(*grid) || !(h >= 0 && h < 2147483647.0) || h != static_cast<double>(static_cast<int32_t>(h)))
        return false;
    const CDS_Grid2D* cells = DsGrid_Find(static_cast<int32_t>(grid.Real()));
    if (!cells || !cells->Inside(kHeroes, static_cast<int32_t>(h))) return false;
    return Eq(BuiltinReal(self, other, game::builtin::ds_grid_get, grid, kHeroes, h), 1);
}

void ReadLock(CInstance* self, CInstance* other, double h) {
    Set(self, var::locked_old, Get(self, var::locked));
    Set(self, var::locked, HeroLocked(self, other, h) ? 1 : 0);
}

double Wrap(double n, double maxSkins) {
    if (Gt(n, maxSkins)) return 0;
    if (Lt(n, 0)) return maxSkins;
    return n;
}

}  // namespace skins

// (honour): the ten sprite variables from skin; with honour 0 a locked hero
// shows the locked figure in every role.
ScriptValue* tsl_Script_SwitchSkins(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args) {
    const aiming::SwitchSkinsParams params(argc, args);
    using namespace script;
    namespace here = skins;
    Frame frame(__func__);
    result->SetReal(0);
    const double honour = script::NumberOr(params.ignore_lock_value(), 0);
    frame.Line(1);
    if (Eq(honour, 0) && Ne(Get(self, game::var::locked), 0)) {
        frame.Line(2);
        for (const VariableRefEntry* v : here::kSprites) Set(self, *v, here::kLockedFigure);
        return result;
    }
    frame.Line(3);
    const double skin = Get(self, game::var::skin);
    // A custom hero's mod may lack a sprite: it wears sprite 0 there, as a
    // number that names no hero does, rather than a value no sprite reads.
    Value sprite;
    for (int32_t k = 0; k < 10; ++k) {
        combat::ReturnIngameCharSprite(self, other, sprite, {.hero = skin, .kind = k});
        Set(self, *here::kSprites[k], IsNumber(*sprite) ? sprite.Real() : 0);
    }
    return result;
}

// The hero a joining player gets: the remembered one while no slot shows it,
// else the lowest free number (-1 when none is free); built-in heroes only in
// runs of kind 2 and above.
ScriptValue* tsl_Script_SetSkin(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace here = skins;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    double limit = GetGlobal(var::max_skins);
    if (Ge(GetGlobal(var::run), 2)) {
        const double last = here::BuiltInHeroes(self, other) - 1;
        limit = last > 0 ? last : 0;
    }
    frame.Line(2);
    const int32_t p = here::PlayerIndex(self);
    double remembered = p >= 0 ? GetGlobal(var::menu_p_skin, p) : -1;
    if (Ge(remembered, 0) && Gt(remembered, limit)) {
        remembered = limit;
        if (p >= 0) SetGlobal(var::menu_p_skin, limit, p);
    }
    frame.Line(3);
    CInstance* generator = menuscene::Generator();
    double chosen = -1;
    if (Ge(remembered, 0) && !here::Shown(generator, remembered)) {
        chosen = remembered;
    } else {
        frame.Line(4);
        // At most four numbers are shown, so the search ends within five.
        for (double h = 0; Le(h, limit); h += 1) {
            if (here::Shown(generator, h)) continue;
            chosen = h;
            break;
        }
    }
    frame.Line(5);
    if (p >= 0) SetGlobal(var::menu_p_skin, chosen, p);
    frame.Line(6);
    here::ReadLock(self, other, chosen);
    frame.Line(7);
    result->SetReal(chosen);
    return result;
}

// (step): the next hero in the wrapping list, stepping by `step`, that no
// slot shows; the old hero when every one is shown. skin itself is the
// caller's to set.
ScriptValue* tsl_Script_NextSkin(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                 ScriptValue** args) {
    const aiming::NextSkinParams params(argc, args);
    using namespace script;
    namespace var = game::var;
    namespace here = skins;
    Frame frame(__func__);
    result->SetReal(0);
    const double d = script::NumberOr(params.step_value(), 0);
    frame.Line(1);
    const double maxSkins = GetGlobal(var::max_skins);
    double s = Get(self, var::skin);
    double n = here::Wrap(s + d, maxSkins);
    frame.Line(2);
    CInstance* generator = menuscene::Generator();
    for (double pass = 0; Lt(pass, maxSkins + 1); pass += 1) {
        const double t = n;
        if (here::Shown(generator, n)) n = here::Wrap(n + d, maxSkins);
        if (Eq(n, t)) {
            s = n;
            break;
        }
    }
    frame.Line(3);
    const int32_t p = here::PlayerIndex(self);
    if (p >= 0) SetGlobal(var::menu_p_skin, s, p);
    frame.Line(4);
    here::ReadLock(self, other, s);
    frame.Line(5);
    result->SetReal(s);
    return result;
}
