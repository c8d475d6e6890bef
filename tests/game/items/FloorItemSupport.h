// What the floor-item tests share: two device-less players in the move state
// of a running level, items of each class laid out as their creators make
// them, one case a step, and a look at each step once both players' move
// states are over and before any item has moved on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/items/ItemSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace flooritems {

namespace var = game::var;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;
using script::SetOf;

constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr double kX = 200, kY = 120;  // where the first player stands
constexpr double kApart = 120;        // the second player stands this far to the right

// Catalogue numbers of each class (the class goes by the bounds 800 and 1000).
constexpr double kAnItem = 5, kAGun = 600, kAnAbility = 805, kAnArtefact = 1003;

inline CInstance* Find(double id) {
    CInstance* i = id >= kFirstInstanceId ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i && (i->instanceFlags & kInstanceMarkedForDestruction) == 0 ? i : nullptr;
}

inline bool Exists(CInstance* by, double id) {
    return script::Truth(script::BuiltinReal(by, by, game::builtin::instance_exists, id));
}

// A text a variable holds, or "<n>" for a number.
inline std::string Text(CInstance* i, const VariableRefEntry& v) {
    if (!i) return "<gone>";
    script::Value out;
    script::Read(i, v.slot, *out);
    if (out->Kind() == kKindString) return out->GetStringText();
    return "<" + Num(out.Real()) + ">";
}

// A player in the move state standing still at (x, y), its take prompt
// hidden and nothing outlined, its item flags clear, its keys up.
inline void ReadyPlayer(CInstance* p, double x, double y) {
    runstatetest::AtRestInMoveState(p, x, y);
    Set(p, var::xprevious, x);
    Set(p, var::yprevious, y);
    for (const VariableRefEntry* v : {&var::key_action, &var::key_action2, &var::key_ability, &var::item_dist})
        Set(p, *v, 0);
    Set(p, var::player_lives, 1);
    Set(p, var::nearest_item_old, -1);
    Set(p, var::player_item_des_text, 0);
    SetOf(int32_t(Get(p, var::take_button)), var::visible, 0);
    SetOf(int32_t(Get(p, var::take_button_text)), var::visible, 0);
    const int32_t n = int32_t(Get(p, var::player_number));
    SetGlobal(var::artefact_venom, 0, n);
    SetGlobal(var::artefact_newts_tongue, 0, n);
}

// An item of the class of `number` at (x, y), made as its creators make one
// of that class, then given `number` and its own name and description (so
// that each item's texts tell it apart), lying still. Its id, or -1.
inline double MakeItem(CInstance* creator, double number, double x, double y) {
    using namespace script;
    const double kind = Lt(number, 600)    ? itemtest::kKindItem
                        : Lt(number, 800)  ? itemtest::kKindGun
                        : Lt(number, 1000) ? itemtest::kKindAbility
                                           : itemtest::kKindArtefact;
    const double given = Eq(kind, itemtest::kKindGun) || Eq(kind, itemtest::kKindAbility) ? number : -1;
    const double id = itemtest::MakePickup(creator, kind, x, y, given);
    CInstance* i = Find(id);
    if (!i) return -1;
    Set(i, var::item_number, number);
    const std::string tag = Num(x) + "," + Num(y);
    Value name(("item at " + tag).c_str());
    Write(i, var::item_name.slot, *name);
    Value text(("about the item at " + tag).c_str());
    Write(i, var::item_des_text.slot, *text);
    // Two distinct looks, so that the outline shows.
    Set(i, var::item_sprite, game::sprite::s_swamp_door_next_area_shadow);
    Set(i, var::outline_sprite, game::sprite::s_swamp_door_area_light_top);
    Set(i, var::sprite_index, game::sprite::s_swamp_door_next_area_shadow);
    for (const VariableRefEntry* v : {&var::kick_off, &var::spd, &var::dir}) Set(i, *v, 0);
    return id;
}

using gametest::DestroyAll;

// Two players in the move state of a running level, the first at (kX, kY),
// the second kApart to its right. From frame kFirst on, `stage` sets the
// step's case up (k counts from 0) and `look` reports on it once both
// players' move states are over (or as many as `movers` says, for a case
// that keeps a player out of its state), before any item has stepped, else
// at the step's end (an empty report is left out); the calls of
// SwitchItemActions (item, taker, origin) of the step are kept.
struct FloorRun : runstatetest::LevelRun {
    static constexpr int32_t kFirst = 5;
    int32_t steps = 1;
    std::function<void(int32_t k, CInstance* controller)> stage;
    std::function<std::string(int32_t k)> look;
    std::vector<std::vector<double>> takes;
    int32_t movers = 2;  // the move states the look waits for; a stage may lower it
    int32_t movesBegun = 0;
    bool looked = true;

    FloorRun() {
        level.slots = {0, 1};
        harness.WatchScript(game::row::SwitchItemActions, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::vector<double> call;
            for (int i = 0; i < argc; ++i) call.push_back(args[i] ? ScriptValue_ToReal(*args[i]) : -99999);
            takes.push_back(std::move(call));
        });
        harness.WatchScript(game::row::PlayerMoveState, [this](CInstance*, CInstance*, int, ScriptValue**) {
            ++movesBegun;
        });
        // The players were made before any item, so an item steps after them.
        harness.WatchEvent(game::event::o_item_Step_0, [this](CInstance*, CInstance*) {
            if (movesBegun >= movers) Look();
        });
        afterStep = [this](int32_t, CInstance*) { Look(); };
        beforeStep = [this](int32_t frame, CInstance* controller) {
            const int32_t k = frame - kFirst;
            if (k < 0 || k >= steps) return;
            movesBegun = 0;
            movers = 2;
            looked = false;
            takes.clear();
            SetGlobal(var::t_on, 0);
            SetGlobal(var::all_doors_open, 0);
            SetGlobal(var::door_no_entry, 0);
            SetGlobal(var::with_keyboard, -1);
            SetGlobal(var::with_mouse, -1);
            if (stage) stage(k, controller);
        };
    }
    void Look() {
        if (looked) return;
        looked = true;
        if (!look) return;
        const std::string line = look(harness.FramesStarted() - 1 - kFirst);
        if (!line.empty()) harness.Report(line);
    }
    std::string Go() { return Run(kFirst + steps + 1); }
    CInstance* P(int32_t slot) const { return PlayerIn(slot); }
    // The takes of the step, as "n by player k origin o".
    std::string Takes() const {
        std::string out;
        for (const std::vector<double>& t : takes) {
            std::string who = t.size() > 1 ? Num(t[1]) : "?";
            for (int32_t s = 0; s < 2; ++s)
                if (P(s) && t.size() > 1 && t[1] == P(s)->id) who = "player " + Num(s);
            out += (out.empty() ? "" : ", ") + (t.empty() ? std::string("?") : Num(t[0])) + " by " + who +
                   " origin " + (t.size() > 2 ? Num(t[2]) : "?");
        }
        return out.empty() ? "no take" : out;
    }
};

}  // namespace flooritems
