// The key-name table, the duplicate check and the start-up's copy of the
// bindings from key_map, run by the controller of the generated game in its
// real start-up.
#include <set>
#include <sstream>

#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace key_bindings {

using settingsgame::Num;
using settingsgame::SettingsRun;
namespace var = game::var;
namespace row = game::row;
namespace builtin = game::builtin;

// Strings come back in quotes and numbers bare, so the key name "7" and the number 7 stay distinct
// in a report. The string test comes first because the last line turns whatever is left into a
// number.
std::string Text(const ScriptValue& v) {
    if (const char* t = v.GetStringText()) return std::string("\"") + t + "\"";
    if (v.Kind() == kKindUndefined || v.Kind() == kKindUnset) return "undefined";
    return Num(ScriptValue_ToReal(v));
}

template <typename A>
std::string Call(CInstance* self, CInstance* other, int32_t script, A&& arg) {
    script::Value r;
    script::Script(self, other, r, script, std::forward<A>(arg));
    // Text builds its own std::string while r is still alive, so the caller gets no pointer into
    // the script value.
    return Text(r.Get());
}

// Runs `body` once in frame 1's End Step of the controller; what it reports comes back.
std::string RunOnce(std::function<void(SettingsRun&, CInstance*, CInstance*)> body) {
    SettingsRun run;
    // The lambda holds run and body by reference. That works because Run finishes before either of
    // them goes out of scope.
    run.each = [&](int32_t frame, CInstance* self, CInstance* other) {
        if (frame == 1) body(run, self, other);
    };
    return run.Run(3);
}

TEST(GameKeyNames, NamesAndCodesConvertAsTheTableSaysAndNothingElseHasOne) {
    struct Name {
        const char* name;
        const char* code;
    };
    struct Code {
        double code;
        const char* name;
    };
    const std::string report = RunOnce([](SettingsRun& run, CInstance* self, CInstance* other) {
        // Names match in exact case and only from the table: "W" gives 87, while "w", "Space" and
        // the empty name give -1. None of the results or expected codes holds a space, which the
        // parsing further down needs.
        for (const Name& n : {Name{"W", "87"}, Name{"SHIFT", "16"}, Name{"ALT-R", "165"}, Name{"7", "55"},
                              Name{"w", "-1"}, Name{":(", "-1"}, Name{"ENTER", "-1"}, Name{"Space", "-1"},
                              Name{"", "-1"}})
            run.harness.Report(std::string(n.name) + " " + Call(self, other, row::SetKeyNumber, n.name) + " " + n.code);
        // The expected name is wrapped in quotes because Text quotes the string it gets. 87.000001
        // must still find "W", so the lookup has to accept a tiny difference from the whole code.
        for (const Code& c : {Code{87, "W"}, Code{16, "SHIFT"}, Code{46, "DEL"}, Code{48, "0"}, Code{13, ":("},
                              Code{17, ":("}, Code{-1, ":("}, Code{87.000001, "W"}})
            run.harness.Report(Num(c.code) + " " + Call(self, other, row::SetKeyText, c.code) + " \"" + c.name + "\"");
        // Every code 0 to 300: the named ones convert back.
        std::string named;
        int count = 0;
        for (int code = 0; code <= 300; ++code) {
            script::Value name;
            script::Script(self, other, name, row::SetKeyText, code);
            // A result that is not a string becomes "?", since a std::string cannot be built from
            // a null pointer. It is then counted as a name and makes the final list differ.
            const std::string text = name->GetStringText() ? name->GetStringText() : "?";
            if (text == ":(") continue;
            ++count;
            named += " " + text;
            // The script's own value is passed back, not the C++ copy. If two codes shared one
            // name, at least one of them would fail here, as the name converts back to a single
            // code.
            const std::string back = Call(self, other, row::SetKeyNumber, name);
            if (back != Num(code)) run.harness.Report("no round trip: " + text + " " + back + " " + Num(code));
        }
        run.harness.Report("named " + std::to_string(count) + named);
    });
    std::istringstream in(report);
    std::string line, last;
    // The checks run here on the finished report, after the game run has ended. The callback
    // itself only writes lines.
    while (std::getline(in, line)) {
        // The summary ends in key names, not in a result and its expected value, so it must not
        // reach the comparison below. If it never arrives, last stays empty and the final check
        // fails.
        if (line.rfind("named ", 0) == 0) {
            last = line;
            continue;
        }
        ASSERT_NE(line.rfind("no round trip", 0), 0u) << line;
        // "<input> <result> <expected>"
        const size_t a = line.rfind(' ');
        // The fields are cut from the right because the input can be empty. "W 87 87" has its last
        // spaces at 4 and 1, which gives "87" and "87"; the empty name's " -1 -1" has them at 3
        // and 0 and still splits correctly.
        const size_t b = line.rfind(' ', a - 1);
        EXPECT_EQ(line.substr(b + 1, a - b - 1), line.substr(a + 1)) << line;
    }
    // By code: BKSP TAB SHIFT SPACE PGUP PGDOWN END HOME LEFT UP RIGHT DOWN INSERT DEL, the digits, the letters, Ctrl, Alt.
    EXPECT_EQ(last,
              "named 54 BKSP TAB SHIFT SPACE PGUP PGDOWN END HOME LEFT UP RIGHT DOWN INSERT DEL 0 1 2 3 4 5 6 7 8 9 "
              "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z CTRL-L CTRL-R ALT-L ALT-R");
}

// Writes the eleven binding globals directly, so the duplicate check is tested without key_map or
// KeyBinding. It needs a running game and is therefore called inside the callback.
void DefaultCodes() {
    const std::pair<const VariableRefEntry*, double> codes[] = {
        {&var::bind_key_action, 69},    {&var::bind_key_up, 87},          {&var::bind_key_down, 83},
        {&var::bind_key_left, 65},      {&var::bind_key_right, 68},       {&var::bind_key_aim_up, 73},
        {&var::bind_key_aim_down, 75},  {&var::bind_key_aim_left, 74},    {&var::bind_key_aim_right, 76},
        {&var::bind_key_nmm_fire, 32},  {&var::bind_key_nmm_ability, 16},
    };
    for (const auto& [v, code] : codes) script::SetGlobal(*v, code);
}

// A key bound to another binding than the one being changed is a duplicate;
// the binding's own key, or a key no binding has, is not.
TEST(GameKeyNames, TheDuplicateCheckSkipsOnlyTheBindingBeingChanged) {
    struct Case {
        double rebinding, code;
        const char* expected;
    };
    // rebinding counts the bindings in the order of DefaultCodes, from 0 for action to 10 for
    // nmm_ability. {1, 87} is up keeping its own key, so "0"; {1, 69} is up taking action's key,
    // so "1"; {1, 13} is a key without a binding, so "0".
    const Case cases[] = {{1, 87, "0"}, {1, 69, "1"}, {1, 13, "0"}, {5, 73, "0"}, {0, 73, "1"}, {10, 16, "0"},
                          {0, 32, "1"}};
    const std::string report = RunOnce([&](SettingsRun& run, CInstance* self, CInstance* other) {
        DefaultCodes();
        for (const Case& c : cases) {
            // The number must be set before each call, because the script gets only the key code
            // as its argument and the binding to skip comes from this global.
            script::SetGlobal(var::rebind_key_number, c.rebinding);
            run.harness.Report(Call(self, other, row::CheckDuplicateKey, c.code));
        }
        // Two other bindings on one key.
        script::SetGlobal(var::bind_key_aim_left, 74);
        // Now down and aim_left both hold 74 while action is being changed. The answer must still
        // be 1, a flag and not a count of the matches.
        script::SetGlobal(var::bind_key_down, 74);
        script::SetGlobal(var::rebind_key_number, 0);
        run.harness.Report(Call(self, other, row::CheckDuplicateKey, 74));
    });
    std::string expected;
    for (const Case& c : cases) expected += std::string(c.expected) + "\n";
    // The extra "1" belongs to the check with two bindings on one key, which is not in the case
    // table.
    EXPECT_EQ(report, expected + "1\n");
}

// The controller's start-up order: key_map filled (by the save file's names
// through SetKeyNumber, or the default codes), then KeyBinding and
// KeyBindingText; a name not in the table gives -1 and ":(", and a later
// rebinding leaves key_map alone.
TEST(GameKeyBindings, TheBindingsComeFromKeyMapAndShowTheirKeyNames) {
    struct Case {
        const char* name;
        const char* savedUp;  // nullptr: no save file, the default codes
        std::string expected;
    };
    // The names follow the order of byNumber and texts, with action first, not the order of keys.
    const std::string names = "\"E\" \"W\" \"S\" \"A\" \"D\" \"I\" \"K\" \"J\" \"L\" \"SPACE\" \"SHIFT\"";
    const Case cases[] = {
        {"no save file", nullptr, "codes 69 87 83 65 68 73 75 74 76 32 16\ntexts " + names + "\n"},
        {"saved names", "W", "codes 69 87 83 65 68 73 75 74 76 32 16\ntexts " + names + "\n"},
        {"a lower-case name", "w",
         "codes 69 -1 83 65 68 73 75 74 76 32 16\ntexts \"E\" \":(\" \"S\" \"A\" \"D\" \"I\" \"K\" \"J\" \"L\" "
         "\"SPACE\" \"SHIFT\"\n"},
    };
    // keys, codes and savedNames are parallel arrays, so a change to one needs the same change in
    // the others. They start with up, so index 0 is the entry that savedUp replaces.
    const char* keys[] = {"bind_key_up",       "bind_key_down",      "bind_key_left",     "bind_key_right",
                          "bind_key_action",   "bind_key_aim_up",    "bind_key_aim_down", "bind_key_aim_left",
                          "bind_key_aim_right", "bind_key_nmm_fire", "bind_key_nmm_ability"};
    const double codes[] = {87, 83, 65, 68, 69, 73, 75, 74, 76, 32, 16};
    // The null entry is never read: at index 0 the loop takes savedUp instead, and it uses names
    // only when savedUp is not null.
    const char* savedNames[] = {nullptr, "S", "A", "D", "E", "I", "K", "J", "L", "SPACE", "SHIFT"};
    // This order is the one the expected lines are written in: action's 69 comes first although
    // keys has it fifth. texts below must keep the same order, so that each name lines up with its
    // code.
    const VariableRefEntry* byNumber[] = {&var::bind_key_action, &var::bind_key_up, &var::bind_key_down,
                                          &var::bind_key_left, &var::bind_key_right, &var::bind_key_aim_up,
                                          &var::bind_key_aim_down, &var::bind_key_aim_left, &var::bind_key_aim_right,
                                          &var::bind_key_nmm_fire, &var::bind_key_nmm_ability};
    const VariableRefEntry* texts[] = {&var::bind_text_action, &var::bind_text_up, &var::bind_text_down,
                                       &var::bind_text_left, &var::bind_text_right, &var::bind_text_aim_up,
                                       &var::bind_text_aim_down, &var::bind_text_aim_left, &var::bind_text_aim_right,
                                       &var::bind_text_nmm_fire, &var::bind_text_nmm_ability};
    for (const Case& c : cases) {
        const std::string report = RunOnce([&](SettingsRun& run, CInstance* self, CInstance* other) {
            const double map = script::BuiltinReal(self, other, builtin::ds_map_create);
            // Pointing key_map at a fresh map makes the entries written below the only ones
            // KeyBinding can find there.
            script::SetGlobal(var::key_map, map);
            for (int i = 0; i < 11; ++i) {
                script::Value r, code;
                if (c.savedUp) {
                    // The saved name goes through the game's own conversion, so "w" is stored as
                    // -1 under bind_key_up while the other ten keys get their usual codes.
                    script::Script(self, other, code, row::SetKeyNumber, i == 0 ? c.savedUp : savedNames[i]);
                    script::Builtin(self, other, r, builtin::ds_map_set, map, keys[i], code);
                } else {
                    script::Builtin(self, other, r, builtin::ds_map_set, map, keys[i], codes[i]);
                }
            }
            script::Value r;
            script::Script(self, other, r, row::KeyBinding);
            script::Script(self, other, r, row::KeyBindingText);
            std::string line = "codes";
            for (const VariableRefEntry* v : byNumber) line += " " + Num(script::GetGlobal(*v));
            line += "\ntexts";
            for (const VariableRefEntry* v : texts) {
                script::Value t;
                // The codes are globals, but the texts are variables of the controller, so they
                // are read through self.
                script::Read(self, v->slot, *t);
                line += " " + Text(t.Get());
            }
            run.harness.Report(line);
            // A rebinding writes the code variable only.
            script::SetGlobal(var::bind_key_up, 38);
            script::Value inMap;
            script::Builtin(self, other, inMap, builtin::ds_map_find_value, map, "bind_key_up");
            // The map must still hold what was stored for up: -1 in the "w" case, otherwise 87.
            // The 38 just written differs from both, so a change that reached the map would be
            // noticed. A line is reported only on a mismatch, and that extra line makes the
            // comparison after the run fail.
            if (Text(inMap.Get()) != Num(c.savedUp && std::string(c.savedUp) == "w" ? -1 : 87))
                run.harness.Report("key_map changed: " + Text(inMap.Get()));
        });
        EXPECT_EQ(report, c.expected) << c.name;
    }
}

}  // namespace key_bindings
