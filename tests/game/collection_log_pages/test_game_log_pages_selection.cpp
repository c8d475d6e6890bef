// The collection log's page choice through the real controller in the
// generated game: once the menu is up, each case sets the tab, the cursor,
// the language, the hero locks and the mod heroes, runs a choice on the
// controller and reports its answer and the page state it leaves; then the
// popup itself turns the characters page of Chinese, Korean and Japanese.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/function/DsGrid.h"
#include "game/common/GameText.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/hud/PopupCaseSupport.h"

namespace logpageselection {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr double kNone = -1e9;  // a statistics page's choice: no entry

std::string Text(CInstance* c, const VariableRefEntry& v) {
    script::Value out;
    script::Read(c, v.slot, *out);
    if (out->Kind() == kKindString) return std::string("'") + (out->GetStringText() ? out->GetStringText() : "") + "'";
    return script::IsNumber(*out) ? Num(out.Real()) : "kind " + std::to_string(out->Kind());
}
std::string Lang(CInstance* c, const char* key) {
    script::Value text;
    script::LanguageText(c, c, key, text);
    return text->GetStringText() ? text->GetStringText() : "(missing)";
}

// The page state every case starts from: values no choice gives.
void Sentinels(CInstance* c) {
    Set(c, var::log_text_size, 77);
    Set(c, var::log_text_pages, 5);
    Set(c, var::log_text_current_page, 3);
    Set(c, var::log_text_page_offset, 11);
    script::Value s("kept");
    for (const VariableRefEntry* v : {&var::log_custom_char_num, &var::log_custom_char_des,
                                      &var::log_custom_char_wep_name})
        script::Write(c, v->slot, *s);
    Set(c, var::log_custom_char_wep, -77);
}
std::string PageState(CInstance* c) {
    return Num(Get(c, var::log_text_size)) + " " + Num(Get(c, var::log_text_pages)) + " " +
           Num(Get(c, var::log_text_current_page)) + " " + Num(Get(c, var::log_text_page_offset));
}
std::string HeroState(CInstance* c) {
    return Text(c, var::log_custom_char_num) + " " + Text(c, var::log_custom_char_des) + " " +
           Text(c, var::log_custom_char_wep_name) + " " + Text(c, var::log_custom_char_wep);
}

// Locks the lockable heroes 5 .. 5 + n - 1, opens the others.
void LockHeroes(CInstance* c, int32_t n, double value = 1) {
    const int32_t grid = int32_t(GetGlobal(var::log_locked));
    for (int32_t h = 5; h < 10; ++h) {
        ScriptValue v;
        v.InitUnset();
        v.SetReal(h < 5 + n ? value : 0);
        DsGrid_SetDirect(grid, 4, h, v);
    }
}

// The mod heroes' map: k's description lines and weapon as given.
void ModHero(CInstance* c, int32_t k, double lines, const std::vector<const char*>& des, const char* weapon) {
    script::Value map, r;
    script::ReadGlobal(var::custom_characters.slot, *map);
    if (!script::IsNumber(*map) || map.Real() < 0) {
        SetGlobal(var::custom_characters, script::BuiltinReal(c, c, builtin::ds_map_create));
        script::ReadGlobal(var::custom_characters.slot, *map);
    }
    const std::string n = std::to_string(k);
    script::Builtin(c, c, r, builtin::ds_map_replace, map, (n + "_des_en_num").c_str(), lines);
    for (size_t i = 0; i < des.size(); ++i)
        script::Builtin(c, c, r, builtin::ds_map_replace, map, (n + "_des_en_" + std::to_string(i)).c_str(), des[i]);
    script::Builtin(c, c, r, builtin::ds_map_replace, map, (n + "_weapon").c_str(), weapon);
    // The rest the mod loader writes for every hero, which its page shows.
    script::Builtin(c, c, r, builtin::ds_map_replace, map, (n + "_des_name_en").c_str(), ("Mod " + n).c_str());
    script::Builtin(c, c, r, builtin::ds_map_replace, map, (n + "_hp").c_str(), "3");
    script::Builtin(c, c, r, builtin::ds_map_replace, map, (n + "_hp_max").c_str(), "4");
}

struct Choice {
    std::string name;
    double language, category, entry;  // entry kNone: the statistics page
    double tab = -1;                   // -1: the category's own
    std::function<void(CInstance*)> set;
    std::string want;
};

// The case's pick on the controller, as the log's cursor makes it.
double Pick(CInstance* c, const Choice& k) {
    SetGlobal(var::lan_number, k.language);
    SetGlobal(var::popup_collectibles_index, k.tab >= 0 ? k.tab : k.category);
    SetGlobal(var::additional_characters, 0);
    SetGlobal(var::collectibles_page_current, 0);
    SetGlobal(var::popup_index, 0);
    SetGlobal(var::popup_h_index, 0);
    LockHeroes(c, 0);
    Sentinels(c);
    if (k.set) k.set(c);
    script::Value answer;
    if (k.entry == kNone)
        script::Script(c, c, answer, game::row::PickCollectiblesGeneral, k.category);
    else
        script::Script(c, c, answer, game::row::PickCollectible, k.category, k.entry);
    return answer.Real();
}

// A pick the game never makes, which ends the run with the runtime's error:
// what the run printed.
std::string PickToItsError(const Choice& k) {
    controllerstep::StepRun run;
    run.before = [&](int32_t frame) {
        if (CInstance* c = frame == 2 ? controllerstep::Controller() : nullptr) Pick(c, k);
    };
    return run.RunToItsError(3);
}

// Each case on the controller, between two frames of the menu at rest.
std::map<std::string, std::string> Choose(const std::vector<Choice>& cases) {
    controllerstep::StepRun run;
    run.before = [&](int32_t frame) {
        if (frame != 2) return;
        CInstance* c = controllerstep::Controller();
        if (!c) return run.harness.Report("no controller");
        for (const Choice& k : cases) {
            const double answer = Pick(c, k);
            run.harness.Report(k.name + " = " + Num(answer) + " | " + PageState(c) + " | " + HeroState(c));
        }
        SetGlobal(var::lan_number, 0);
    };
    const auto lines = controllerstep::Lines(run.Run(3));
    for (const Choice& k : cases) {
        EXPECT_TRUE(lines.count(k.name)) << k.name << run.harness.output;
        if (lines.count(k.name)) {
            EXPECT_EQ(lines.at(k.name), k.want) << k.name;
        }
    }
    return lines;
}

const std::string kUntouched = "77 5 3 11 | 'kept' 'kept' 'kept' -77";
const std::string kNoHero = " | 'kept' 'kept' 'kept' -77";

// The statistics page of each category; in Chinese, Korean and Japanese the
// characters page is 14 pixels shorter per locked hero and the others fit,
// every one on its first view at -4; elsewhere the page state stays.
TEST(LogPageSelection, TheStatisticsPagesAndTheirHeights) {
    std::vector<Choice> cases;
    for (int32_t c = 0; c <= 7; ++c)
        cases.push_back({"english " + std::to_string(c), 0, double(c), kNone, -1, nullptr,
                         Num(game::row::Col_Gen_Items + c) + " | " + kUntouched});
    const std::vector<Choice> more = {
        {"english 8", 0, 8, kNone, -1, nullptr, "-1 | " + kUntouched},
        {"english -1", 0, -1, kNone, -1, nullptr, "-1 | " + kUntouched},
        {"english near 3", 0, 3.000001, kNone, -1, nullptr, "1124 | " + kUntouched},
        {"english 2.5", 0, 2.5, kNone, -1, nullptr, "-1 | " + kUntouched},
        {"spanish characters", 7, 4, kNone, -1, [](CInstance* c) { LockHeroes(c, 5); }, "1125 | " + kUntouched},
        // Heroes 5 to 9 locked one after another: 210 - 14 n, the turns its rule gives.
        {"chinese characters, 0 locked", 6, 4, kNone, -1, nullptr, "1125 | 210 3 0 -4" + kNoHero},
        {"chinese characters, 1 locked", 6, 4, kNone, -1, [](CInstance* c) { LockHeroes(c, 1); },
         "1125 | 196 2 0 -4" + kNoHero},
        {"korean characters, 2 locked", 9, 4, kNone, -1, [](CInstance* c) { LockHeroes(c, 2); },
         "1125 | 182 2 0 -4" + kNoHero},
        {"japanese characters, 3 locked", 10, 4, kNone, -1, [](CInstance* c) { LockHeroes(c, 3); },
         "1125 | 168 2 0 -4" + kNoHero},
        {"japanese characters, 4 locked", 10, 4, kNone, -1, [](CInstance* c) { LockHeroes(c, 4); },
         "1125 | 154 1 0 -4" + kNoHero},
        {"japanese characters, 5 locked", 10, 4, kNone, -1, [](CInstance* c) { LockHeroes(c, 5); },
         "1125 | 140 1 0 -4" + kNoHero},
        // Only a cell holding 1 is a lock.
        {"japanese characters, cells of 2", 10, 4, kNone, -1, [](CInstance* c) { LockHeroes(c, 5, 2); },
         "1125 | 210 3 0 -4" + kNoHero},
        {"chinese items", 6, 0, kNone, -1, nullptr, "1121 | 1 0 0 -4" + kNoHero},
        {"korean general", 9, 7, kNone, -1, nullptr, "1128 | 1 0 0 -4" + kNoHero},
        {"japanese past the table", 10, 9, kNone, -1, nullptr, "-1 | 1 0 0 -4" + kNoHero},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    Choose(cases);
}

// An entry below the tab's count has its category's page, a hero his own,
// whether locked or not; the count is the tab's, not the category's. Only a
// mod hero changes anything.
TEST(LogPageSelection, TheEntryPages) {
    const auto locked = [](CInstance* c) { LockHeroes(c, 5); };
    const auto mods = [](double n) { return [n](CInstance*) { SetGlobal(var::additional_characters, n); }; };
    const std::vector<Choice> cases = {
        {"item 0", 0, 0, 0, -1, nullptr, "1129 | " + kUntouched},
        {"item 76", 0, 0, 76, -1, nullptr, "1129 | " + kUntouched},
        {"item 77", 0, 0, 77, -1, nullptr, "-1 | " + kUntouched},
        {"item -1", 0, 0, -1, -1, nullptr, "1129 | " + kUntouched},
        {"artefact 74", 0, 1, 74, -1, nullptr, "1130 | " + kUntouched},
        {"artefact 75", 0, 1, 75, -1, nullptr, "-1 | " + kUntouched},
        {"ability 13", 0, 2, 13, -1, nullptr, "1131 | " + kUntouched},
        {"ability 14", 0, 2, 14, -1, nullptr, "-1 | " + kUntouched},
        {"weapon 56", 0, 3, 56, -1, nullptr, "1132 | " + kUntouched},
        {"weapon 57", 0, 3, 57, -1, nullptr, "-1 | " + kUntouched},
        {"enemy 33", 0, 5, 33, -1, nullptr, "1133 | " + kUntouched},
        {"enemy 34", 0, 5, 34, -1, nullptr, "-1 | " + kUntouched},
        {"boss 5", 0, 6, 5, -1, nullptr, "1134 | " + kUntouched},
        {"boss 6", 0, 6, 6, -1, nullptr, "-1 | " + kUntouched},
        {"duck", 0, 4, 0, -1, nullptr, "1135 | " + kUntouched},
        {"chicken", 0, 4, 3, -1, nullptr, "1138 | " + kUntouched},
        {"penguin, locked", 0, 4, 5, -1, locked, "1140 | " + kUntouched},
        {"slacker, locked", 0, 4, 9, -1, locked, "1144 | " + kUntouched},
        {"slacker, chinese", 6, 4, 9, -1, nullptr, "1144 | " + kUntouched},
        {"hero 3.5", 0, 4, 3.5, -1, nullptr, "-1 | " + kUntouched},
        {"hero 10, no mods", 0, 4, 10, -1, nullptr, "-1 | " + kUntouched},
        {"hero 11, one mod", 0, 4, 11, -1, mods(1), "-1 | " + kUntouched},
        {"general 0", 0, 7, 0, -1, nullptr, "-1 | " + kUntouched},
        {"items, bosses' tab", 0, 0, 20, 6, nullptr, "-1 | " + kUntouched},
        {"bosses, items' tab", 0, 6, 20, 0, nullptr, "1134 | " + kUntouched},
    };
    Choose(cases);
    // A category past the log's eight (the game's cursor stops at the last)
    // reads past their counts: the runtime's error.
    const std::string said = PickToItsError({"category 8", 0, 8, 0, -1, nullptr, ""});
    EXPECT_NE(said.find("second index out of bounds request 0,8 maximum size is 1"), std::string::npos) << said;
    EXPECT_NE(said.find("called from - tsl_Script_PickCollectible"), std::string::npos) << said;
}

// A mod hero: its number from the cursor, its lines each led by a bullet and
// joined by "##", its weapon rounded from the mod's text, named by its log
// number and pictured by its own; the page unscrolled and unturned, its
// height kept.
TEST(LogPageSelection, AModHerosPageGathersItsTexts) {
    const auto cursor = [](double page, double row, double column, double mods) {
        SetGlobal(var::collectibles_page_current, page);
        SetGlobal(var::popup_index, row);
        SetGlobal(var::popup_h_index, column);
        SetGlobal(var::additional_characters, mods);
    };
    // The weapons' names in English, by log number.
    controllerstep::StepRun names;
    names.before = [&](int32_t frame) {
        if (frame != 2) return;
        CInstance* c = controllerstep::Controller();
        for (const char* key : {"weapon_name_0", "weapon_name_25", "weapon_name_26", "weapon_name_27"})
            names.harness.Report(std::string(key) + " = " + Lang(c, key));
    };
    const auto name = controllerstep::Lines(names.Run(3));
    ASSERT_EQ(name.size(), 4u) << names.harness.output;
    const auto n = [&name](const char* log) { return name.at(std::string("weapon_name_") + log); };
    const std::vector<Choice> cases = {
        // Entry 11, the second mod hero: weapon 25 stands as log number 27.
        {"two lines", 0, 4, 11, -1,
         [cursor](CInstance* c) {
             cursor(0, 2, 3, 2);
             ModHero(c, 1, 2, {"Flies far", "Eats bread"}, "25.4");
         },
         "1145 | 77 0 0 0 | '1' '\xE2\x80\xA2" "Flies far##\xE2\x80\xA2" "Eats bread' '" + n("27") + "' 1296"},
        // Entry 10, the first: a hero without lines; weapon 27 stands as 26.
        {"no lines, chinese", 6, 4, 10, -1,
         [cursor](CInstance* c) {
             cursor(0, 2, 2, 1);
             ModHero(c, 0, 0, {}, "26.6");
         },
         "1145 | 77 0 0 0 | '0' '' '" + n("26") + "' 1290"},
        // Entry 12 from the second grid page's first cell; weapon 26 stands as 25.
        {"one line, weapon 26", 0, 4, 12, -1,
         [cursor](CInstance* c) {
             cursor(1, 0, 0, 3);
             ModHero(c, 2, 1, {"Sleeps"}, "26");
         },
         "1145 | 77 0 0 0 | '2' '\xE2\x80\xA2Sleeps' '" + n("25") + "' 1280"},
        // A weapon outside the table: the pistol's name and no picture.
        {"weapon 57", 0, 4, 10, -1,
         [cursor](CInstance* c) {
             cursor(0, 2, 2, 1);
             ModHero(c, 0, 1, {"Odd"}, "57");
         },
         "1145 | 77 0 0 0 | '0' '\xE2\x80\xA2Odd' '" + n("0") + "' -4"},
    };
    Choose(cases);
}

// The characters page turned by the popup's own page key in Chinese, Korean
// and Japanese: the category row's left key from the enemies chooses it and
// clears the latch, its first draw raises the latch, then each press shows
// the next view, the last one the text's foot, and then the first again.
// Elsewhere the key turns nothing. A mod hero chosen as the player select
// does, the latch kept, has no views to turn.
TEST(LogPageSelection, TheCharactersPageTurnsThroughItsViews) {
    popupcase::PopupCaseRun run;
    struct Cycle {
        std::string name;
        double language;
        int32_t locked;
        int32_t presses;
        std::string want;
    };
    const std::vector<Cycle> cycles = {
        // The first case's first Japanese frame makes the page surface.
        {"japanese, none locked", 10, 0, 5, "210 3 0 -4 set 0 ; set 1 ; 1 38 ; 2 80 ; 3 92 ; 0 -4 ; 1 38"},
        {"chinese, one locked", 6, 1, 4, "196 2 0 -4 set 0 ; set 1 ; 1 38 ; 2 78 ; 0 -4 ; 1 38"},
        {"korean, two locked", 9, 2, 3, "182 2 0 -4 set 0 ; set 1 ; 1 38 ; 2 64 ; 0 -4"},
        {"japanese, three locked", 10, 3, 3, "168 2 0 -4 set 0 ; set 1 ; 1 38 ; 2 50 ; 0 -4"},
        {"japanese, four locked", 10, 4, 3, "154 1 0 -4 set 0 ; set 1 ; 1 36 ; 0 -4 ; 1 36"},
        {"chinese, all locked", 6, 5, 2, "140 1 0 -4 set 0 ; set 1 ; 1 22 ; 0 -4"},
        {"english", 0, 0, 2, "1 0 7 9 set 0 ; set 0 ; 7 9 ; 7 9"},
    };
    for (const Cycle& y : cycles) {
        popupcase::Case k;
        k.name = y.name;
        k.kind = 3;
        k.steps = 2 + y.presses;
        const double language = y.language;
        const int32_t locked = y.locked;
        k.setUp = [language, locked](CInstance* c) {
            SetGlobal(var::lan_number, language);
            SetGlobal(var::popup_index, 3);
            SetGlobal(var::popup_collectibles_index, 5);
            LockHeroes(c, locked);
            Set(c, var::log_text_size, 1);
            Set(c, var::log_text_pages, 0);
            Set(c, var::log_text_current_page, 7);
            Set(c, var::log_text_page_offset, 9);
            Set(c, var::log_text_set, 1);
        };
        k.press = [](int32_t step, CInstance* c) {
            popupcase::Axes(c, step == 0 ? -1 : 0, 0);
            if (step >= 2) Set(c, var::key_dismis2, 1);
        };
        k.read = [](int32_t step, CInstance* c, const std::string&) {
            const std::string view = Num(Get(c, var::log_text_current_page)) + " " +
                                     Num(Get(c, var::log_text_page_offset));
            if (step == 0)
                return Num(Get(c, var::log_text_size)) + " " + Num(Get(c, var::log_text_pages)) + " " + view +
                       " set " + Num(Get(c, var::log_text_set));
            if (step == 1) return "set " + Num(Get(c, var::log_text_set));
            return view;
        };
        run.cases.push_back(k);
    }
    popupcase::Case mod;
    mod.name = "japanese, a mod hero from the player select";
    mod.kind = 3;
    mod.steps = 2;
    mod.setUp = [](CInstance* c) {
        SetGlobal(var::lan_number, 10);
        SetGlobal(var::popup_collectibles_index, 4);
        SetGlobal(var::collectibles_page_current, 0);
        SetGlobal(var::popup_index, 2);
        SetGlobal(var::popup_h_index, 2);
        SetGlobal(var::additional_characters, 1);
        ModHero(c, 0, 1, {"Odd"}, "3");
        // The page before it: three views, its latch up.
        Set(c, var::log_text_size, 210);
        Set(c, var::log_text_pages, 3);
        Set(c, var::log_text_set, 1);
        script::Value state;
        script::Script(c, c, state, game::row::PickCollectible, 4, 10);
        script::Write(c, var::collectible_state.slot, *state);
        SetGlobal(var::popup_index, 3);
    };
    mod.press = [](int32_t, CInstance* c) {
        popupcase::Axes(c, 0, 0);
        Set(c, var::key_dismis2, 1);
    };
    mod.read = [](int32_t, CInstance* c, const std::string&) {
        return Num(Get(c, var::collectible_state)) + " " + Num(Get(c, var::log_text_pages)) + " " +
               Num(Get(c, var::log_text_current_page)) + " " + Num(Get(c, var::log_text_page_offset)) + " set " +
               Num(Get(c, var::log_text_set));
    };
    run.cases.push_back(mod);
    const auto lines = run.Run();
    for (const Cycle& y : cycles) EXPECT_EQ(lines.count(y.name) ? lines.at(y.name) : "none", y.want) << y.name;
    EXPECT_EQ(lines.count(mod.name) ? lines.at(mod.name) : "none", "1145 0 0 0 set 1 ; 1145 0 0 0 set 1");
}

}  // namespace logpageselection
