// What a door records when the run reaches a new area or a new loop: the
// area's tournament map and its announcement, the crag unlock, challenge
// marks, the weapon purchases cleared and the loop achievements.
#include <string>

#include "game/level_features/DoorRecords.h"

namespace level_features {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
// LoopRecords compares os_type with these two values and returns before any Steam builtin is
// called on either console.
constexpr double kOsPs4 = 14;
constexpr double kOsXboxOne = 15;
// The value of the global run that marks a challenge run. AreaRecords unlocks maps in it as it
// does in run 0, and LoopRecords writes challenge marks only in it.
constexpr double kChallengeRun = 3;

// The letter is what gets stored and searched for in maps_list. The key only finds the area's
// display name, so changing a letter would make a map already in the list count as new.
struct AreaEntry {
    const char* letter;  // the map's entry in maps_list
    const char* key;     // the area's name in lan_map
};
// By area 1 to 5 (area 0's map starts unlocked).
constexpr AreaEntry kAreas[6] = {{"A", "swamp"},    {"B", "graveyard"}, {"C", "red_forest"},
                                 {"D", "dry_lakes"}, {"E", "dungeon"},   {"F", "rift"}};

// The text of a key in the current language; a key the language lacks
// reads as the runtime's text of what the map answers.
std::string Text(CInstance* self, CInstance* other, const char* key) {
    using namespace script;
    // The map handle is read from the global on each call, so the text follows whichever language
    // map is loaded at that moment.
    Value map, v;
    ReadGlobal(var::lan_map.slot, *map);
    Builtin(self, other, v, builtin::ds_map_find_value, map, key);
    // ds_map_find_value answers undefined for a key the map lacks. Passing that through string()
    // gives every caller something it can join into a sentence.
    if (v->Kind() != kKindString) {
        Value text;
        Builtin(self, other, text, builtin::string, v);
        v.Reset();
        v->CopyFrom(*text);
    }
    // A null text pointer becomes an empty string, because building a std::string from null is
    // undefined behaviour.
    const char* t = v->Kind() == kKindString ? v->GetStringText() : nullptr;
    return t ? t : "";
}

// The announcement that the area's tournament map is unlocked, in the word
// order of the current language.
std::string Announcement(CInstance* self, CInstance* other, const char* areaKey) {
    using namespace script;
    const auto T = [&](const char* k) { return Text(self, other, k); };
    const std::string n = T(areaKey);
    // The number is compared with Eq, one language at a time, and a number without a branch of its
    // own, such as 0, 5 or 8, falls through to the last return. A language with another word order
    // or word ending needs its branch above that.
    const double lan = GetGlobal(var::lan_number);
    const std::string tournament = " (" + T("tournament") + ")";
    // For area 1 this joins the graveyard name, a space, the area word, the bracketed tournament
    // word, "##" and the unlocked_f text.
    if (Eq(lan, 1)) return n + " " + T("area") + tournament + "##" + T("unlocked_f");
    if (Eq(lan, 2)) return T("area") + " " + T("unlocked") + ":##" + n + tournament;
    if (Eq(lan, 3)) return n + " " + T("area_end") + tournament + "##" + T("unlocked_end");
    if (Eq(lan, 4)) return T("area") + " " + n + tournament + "##" + T("unlocked_f");
    // This language wraps the name in two ready-made halves, so the tournament word is left out
    // and any spacing must come from the texts themselves.
    if (Eq(lan, 6)) return T("unlocked_area_part1") + n + T("unlocked_area_part2");
    if (Eq(lan, 7)) return T("area") + " " + n + tournament + "##" + T("unlocked_f_s");
    if (Eq(lan, 9)) return n + " " + T("area") + tournament + " " + T("unlocked");
    // No space is put between the name and the area word here, unlike in the branch above.
    if (Eq(lan, 10)) return n + T("area") + tournament + " " + T("unlocked");
    return n + " " + T("area") + tournament + "##" + T("unlocked");
}

// ds_list_find_index gives -1 for an absent entry, and 0 is a hit on the first one, so the test
// has to be against -1 and not for truth.
bool InList(CInstance* self, CInstance* other, const VariableRefEntry& list, const char* entry) {
    using namespace script;
    return !Eq(BuiltinReal(self, other, builtin::ds_list_find_index, GetGlobal(list), entry), -1);
}

// Adds without looking for duplicates. AreaRecords and CragCheck both call InList on the same list
// first.
void AddToList(CInstance* self, CInstance* other, const VariableRefEntry& list, const char* entry) {
    script::Value r;
    script::Builtin(self, other, r, builtin::ds_list_add, script::GetGlobal(list), entry);
}

}  // namespace

// All conditions are tested before anything is written, so a refused area leaves no partial
// record. The letter in maps_list doubles as the mark that the area is done: a later visit stops
// there and queues no second announcement.
void AreaRecords(CInstance* self, CInstance* other, int32_t area) {
    using namespace script;
    // The range check also guards the index into kAreas, which has entries 0 to 5. Area 0 is
    // turned away because its map needs no unlocking.
    if (area < 1 || area > 5) return;
    const double run = GetGlobal(var::run);
    if (!Eq(run, 0) && !Eq(run, kChallengeRun)) return;
    if (!Eq(GetGlobal(var::dont_unlock), 0)) return;
    if (InList(self, other, var::maps_list, kAreas[area].letter)) return;
    AddToList(self, other, var::maps_list, kAreas[area].letter);
    // The flag is indexed by area number, the same index as kAreas: entering area 2 adds "C" and
    // clears map_locked[2].
    SetGlobal(var::map_locked, 0, area);
    const std::string text = Announcement(self, other, kAreas[area].key);
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, GetGlobal(var::end_unlocked), text.c_str());
}

// Both graveyard_no_damage entries must be 1, and the cell at column 3, row 49 of the log_locked
// grid must still be 1. The search of unlock_now then keeps a repeated call from queuing "crag"
// twice.
void CragCheck(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(GetGlobal(var::graveyard_no_damage, 0), 1) || !Eq(GetGlobal(var::graveyard_no_damage, 1), 1)) return;
    if (!Eq(BuiltinReal(self, other, builtin::ds_grid_get, GetGlobal(var::log_locked), 3, 49), 1)) return;
    if (InList(self, other, var::unlock_now, "crag")) return;
    AddToList(self, other, var::unlock_now, "crag");
}

// The three parts have different conditions: marks need a challenge run, the purchases are cleared
// on every call, and achievements need Steam. The clearing must stay above the platform returns,
// or consoles would keep their purchases into the next loop.
void LoopRecords(CInstance* self, CInstance* other) {
    using namespace script;
    if (Eq(GetGlobal(var::run), kChallengeRun)) {
        const int32_t counted = Lt(GetGlobal(var::players), 2) ? 1 : 2;
        for (int32_t k = 0; k < counted; ++k) {
            // The value read here is used as an instance id: it is tested for existence, and then
            // its skin is read.
            const double e = GetOf(kMainController, var::story_ui_text, k);
            // An instance that is gone is skipped with continue, so the other player can still
            // earn a mark.
            if (!Truth(BuiltinReal(self, other, builtin::instance_exists, e))) continue;
            Value challenge, skin, key, r;
            Builtin(self, other, challenge, builtin::string, GetGlobal(var::challenge));
            Builtin(self, other, skin, builtin::string, GetOf(static_cast<int32_t>(e), var::skin));
            // The mark joins challenge and skin with an underscore, so challenge 4 with skin 2
            // gives "4_2". Null texts count as empty.
            const std::string mark = std::string(challenge->GetStringText() ? challenge->GetStringText() : "") + "_" +
                                     (skin->GetStringText() ? skin->GetStringText() : "");
            // ds_map_set overwrites an existing key, so finishing the same pair again leaves a
            // single mark.
            Builtin(self, other, r, builtin::ds_map_set, GetGlobal(var::challenges_completed), mark.c_str(), 1);
        }
    }
    for (int32_t k = 0; k < 4; ++k) SetGlobal(var::weapons_purchased, 0, k);
    const double os = Get(self, var::os_type);
    if (Eq(os, kOsPs4) || Eq(os, kOsXboxOne)) return;
    if (!Gt(BuiltinReal(self, other, builtin::steam_initialised), 0.5)) return;
    const double loop = GetGlobal(var::loop_number);
    // The loop number is matched exactly, so a call in loop 4 or later sets no achievement. The
    // artefact count matters only in loop 2, where 25 is already enough.
    if (Eq(loop, 2)) {
        script::BuiltinReal(self, other, builtin::steam_set_achievement, "ach_deja_vu");
        if (Ge(GetGlobal(var::artefacts_collected), 25))
            script::BuiltinReal(self, other, builtin::steam_set_achievement, "ach_deceptive_mind");
    } else if (Eq(loop, 3)) {
        script::BuiltinReal(self, other, builtin::steam_set_achievement, "ach_loop_the_loop");
    }
}

}  // namespace level_features
