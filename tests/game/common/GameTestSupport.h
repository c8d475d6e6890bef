// What every test of the game needs beside the harness: the build's
// generated data file, the game's code table in the harness with its written
// rows guarded, rows by their names, an object's live instances by its name,
// instances made and found by id, recorded lines and numbers by key, every
// digit of a number, a stand-in's arguments as numbers, the random seed, new
// lists, instances destroyed and counted, the controller, a few plain tests
// of numbers and a language chosen as the language option chooses it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/function/DsMap.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/settings/LanguageLayout.h"
#include "tests/game/common/GameHarness.h"

namespace gametest {

// The build's game/data.win: the test programs sit in <build>/tests/game.
inline std::string GeneratedDataFile() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
    for (int up = 0; up < 3 && !exe.empty(); ++up) exe.erase(exe.rfind('/'));
    return exe + "/game/data.win";
}

// The game's table in the harness: the rows with the game's own code refuse stand-ins.
inline void UseGameTable(gameharness::GameHarness& harness) { harness.UseTable(Game_FillLink, g_GameCodeRowDefined); }

// The row of a script or an object event in the game's table by its full name
// (tsl_Script_<Name>, tsl_Object_<object>_<Event>_<number>), for names built at run time;
// game::row and game::event name the rows at compile time. A name no row has fails the test and gives -1.
inline int32_t Row(const std::string& name) {
    for (int32_t i = 0; i < kGameCodeRows; ++i)
        if (g_GameCodeTable[i].name && name == g_GameCodeTable[i].name) return i;
    ADD_FAILURE() << "no row of the game's table is named " << name;
    return -1;
}
// Whether the row holds the game's own code (not the placeholder of an unwritten row).
inline bool RowHasCode(int32_t row) { return row >= 0 && row < kGameCodeRows && g_GameCodeRowDefined[row]; }

// The instance an id held as a number names; null for noone and gone ids.
inline CInstance* Find(double id) { return id >= kFirstInstanceId ? InstanceHash::Find(int32_t(id)) : nullptr; }
// As Find, and null too for an instance already marked for destruction.
inline CInstance* FindLive(double id) {
    CInstance* i = Find(id);
    return i && !i->IsMarked() ? i : nullptr;
}
// As FindLive, and null too for a deactivated instance.
inline CInstance* Live(double id) {
    CInstance* i = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i && (i->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0 ? i : nullptr;
}
inline bool Alive(double id) { return Live(id) != nullptr; }
// The first live instance of the object, null when none stands.
inline CInstance* First(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return ids.empty() ? nullptr : InstanceHash::Find(ids[0]);
}

// Makes an instance as the game's instance_create_depth does (its Create
// runs at once, by `by`); the new id.
inline double Make(CInstance* by, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(by, by, game::builtin::instance_create_depth, x, y, depth, object);
}
// As Make, with the arguments in instance_create_depth's own order.
inline double Create(CInstance* c, double x, double y, double depth, int32_t object) {
    return Make(c, object, x, y, depth);
}

// The line recorded under a key, or "missing".
inline std::string Text(const std::map<std::string, std::string>& lines, const std::string& key) {
    auto it = lines.find(key);
    return it == lines.end() ? "missing" : it->second;
}
// The number recorded under a key, or -99999.
inline double Number(const std::map<std::string, std::string>& lines, const std::string& key) {
    auto it = lines.find(key);
    return it == lines.end() ? -99999 : std::stod(it->second);
}
// Every digit of a number (no -0), where two results must agree to the bit.
inline std::string Digits(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", d + 0.0);
    return text;
}
// A stand-in's argument i as a number, or -99999 where it was not given.
inline double Arg(int argc, ScriptValue** args, int i) {
    return i < argc && args[i] ? ScriptValue_ToReal(*args[i]) : -99999;
}

// Writes a text into an instance's variable.
inline void SetText(CInstance* self, const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value t(text);
    script::Write(self, v.slot, t.Get(), element);
}
// Sets the run's seed global, a whole number.
inline void SetSeed(int64_t seed) {
    ScriptValue v;
    v.InitUnset();
    v.SetInt64(seed);
    script::WriteGlobal(game::var::seed.slot, v);
}
// Seeds the game's random numbers as random_set_seed does.
inline void Seed(CInstance* c, double seed) {
    script::Value r;
    script::Builtin(c, c, r, game::builtin::random_set_seed, seed);
}
// A new list holding the values; its handle.
inline double NewList(CInstance* c, std::initializer_list<double> values) {
    const double list = script::BuiltinReal(c, c, game::builtin::ds_list_create);
    script::Value r;
    for (double v : values) script::Builtin(c, c, r, game::builtin::ds_list_add, list, v);
    return list;
}

// Whether the instance or object is there as instance_exists sees it.
inline bool Exists(CInstance* c, double id) {
    return script::Truth(script::BuiltinReal(c, c, game::builtin::instance_exists, id));
}
// Destroys an instance, or every instance of an object, as instance_destroy does.
inline void Destroy(CInstance* c, double selector) {
    script::Value r;
    script::Builtin(c, c, r, game::builtin::instance_destroy, selector);
}
inline void DestroyAll(CInstance* by, int32_t object) {
    script::BuiltinReal(by, by, game::builtin::instance_destroy, object);
}
// How many live instances the object and its descendants have.
inline int32_t Count(int32_t object) { return int32_t(gameharness::LiveInstances(object).size()); }
// The game's controller while exactly one stands.
inline CInstance* Controller() {
    const std::vector<int32_t> ids = gameharness::LiveInstances(game::object::o_MainController);
    return ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr;
}
// An element as a test looks at it, where the array may not reach (a slot
// of a player the game never has): the real 0 there, with no error, where the
// game's own read would end the run with the runtime's error.
inline double ElementOr0(CInstance* instance, const VariableRefEntry& v, int32_t element) {
    ScriptValue out;
    out.InitUnset();
    const bool read = Variable_GetValue_Direct(instance, v.slot, element, out);
    const double d = read && out.Kind() != kKindUnset ? ScriptValue_ToReal(out) : 0.0;
    out.Free();
    return d;
}
// The same as script::Read (false where the element is not there), for a
// test that looks whether the array reaches an element.
inline bool ReadQuietly(CInstance* instance, int32_t id, ScriptValue& out, int32_t element) {
    out.Free();
    out.InitUnset();
    return Variable_GetValue_Direct(instance, id, element, out);
}
// The count of built-in heroes the collection log keeps (entry 4 of the
// controller's collectibles_count), with the log's play counter of each
// (col_char), as the controller's Create makes them for that many.
inline void SetBuiltInHeroes(CInstance* controller, double heroes) {
    script::Set(controller, game::var::collectibles_count, heroes, 4);
    for (int32_t k = 0; k < int32_t(heroes); ++k) {
        script::Value counter;
        if (!ReadQuietly(controller, game::var::col_char.slot, *counter, k))
            script::Set(controller, game::var::col_char, 0, k);
    }
}
inline double GlobalElementOr0(const VariableRefEntry& v, int32_t element) {
    ScriptValue out;
    out.InitUnset();
    const bool read = Variable_Global_Get(v.slot, element, out);
    const double d = read && out.Kind() != kKindUnset ? ScriptValue_ToReal(out) : 0.0;
    out.Free();
    return d;
}

inline bool Whole(double v) { return std::fabs(v - std::round(v)) < 1e-9; }
inline bool Whole(double v, double lo, double hi) { return v == std::floor(v) && v >= lo && v <= hi; }
inline bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }
inline double Rad(double degrees) { return degrees * M_PI / 180; }
inline std::string YesNo(bool b) { return b ? "yes" : "no"; }

// The ids of the live instances of the object so named and of its
// descendants, as instance_find counts them; a name no object has fails the test.
inline std::vector<int32_t> LiveInstances(const std::string& objectName) {
    const int32_t object = Object_FindIndex(objectName.c_str());
    if (object < 0) {
        ADD_FAILURE() << "no object is named " << objectName;
        return {};
    }
    return gameharness::LiveInstances(object);
}

// Sets an environment variable (or removes it, for a null value) for the
// object's life; the child runs inherit it.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    EnvSetting(const char* name, const std::string& value) : EnvSetting(name, value.c_str()) {}
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;
    ~EnvSetting() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool hadOld_ = false;
    std::string old_;
};

// The language chosen as the language option applies it: the texts of the
// one before destroyed, the language's loaded, its layout (the fonts and
// positions it draws with) set on the globals and on the controller.
inline void UseLanguage(CInstance* controller, double language) {
    script::SetGlobal(game::var::lan_number, language);
    ScriptValue texts;
    texts.InitUnset();
    script::ReadGlobal(game::var::lan_map.slot, texts);
    DsMap_Destroy(static_cast<int32_t>(ScriptValue_ToReal(texts)));
    texts.Free();
    script::Value loaded;
    script::Script(controller, controller, loaded, game::row::LoadText, language);
    settings::ApplyLanguageLayout(controller);
}

// The berserk achievement's checks: counts every call of its row (whose own
// code still runs), so a test sees each check that found a maximum high enough.
inline int32_t g_berserkCalls = 0;
inline void CountBerserkChecks(gameharness::GameHarness& harness) {
    harness.WatchScript(game::row::AchievementSetBerserk,
                        [](CInstance*, CInstance*, int, ScriptValue**) { ++g_berserkCalls; });
}

}  // namespace gametest
