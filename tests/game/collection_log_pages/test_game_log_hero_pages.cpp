// The collection log's hero pages and the page of the heroes from mods in the
// generated game, drawn by the real controller with the log's popup open on
// the main menu: each hero's rows (name and hit points, gun picture, gun
// name, bulleted description lowered by the gun name's height), the unlock
// hint of the five heroes a player unlocks, the page surface's layout in
// Chinese, Korean and Japanese and the latch it sets there; the mod hero's
// rows from the mods' map in the Latin small font, its gun name in the
// language's.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/game/collection_log_pages/PageDrawSupport.h"

namespace loghero {

using namespace logpages;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

const std::string kBullet = "\xE2\x80\xA2";

struct Hero {
    const char* key;
    const char* rating;
    const char* weapon;
    double picture;
    std::vector<const char*> descriptions;
    bool lockable;
};
// Hero by hero number, as the log's characters count them.
const std::vector<Hero> kHeroes = {
    {"duck", "   5/5 ", "weapon_name_26", 1290, {"duck_des_0", "duck_des_1"}, false},
    {"platypus", "   2/2 ", "weapon_name_12", 1025, {"platypus_des_0", "platypus_des_1"}, false},
    {"bluebird", "   3/4 ", "weapon_name_0", 1019, {"bluebird_des_0", "bluebird_des_1"}, false},
    {"chicken", "   4/4 ", "weapon_name_25", 1280, {"chicken_des_0", "chicken_des_1", "chicken_des_2"}, false},
    {"parrot", "   3/3 ", "weapon_name_23", 1244, {"parrot_des_0", "parrot_des_1", "parrot_des_2"}, false},
    {"penguin", "   4/4 ", "weapon_name_29", 1307, {"penguin_des_0", "penguin_des_1"}, true},
    {"seagull", "   3/3 ", "weapon_name_28", 1322, {"seagull_des_0"}, true},
    {"egg", "   1/1 ", "weapon_name_27", 1296, {"egg_des_0", "egg_des_1", "egg_des_2"}, true},
    {"enigma", "   2/2 ", "random_weapon", 3720, {"enigma_des_0", "enigma_des_1"}, true},
    {"slacker", "   4/4 ", "weapon_name_0", 1019, {"slacker_des_0", "slacker_des_1", "slacker_des_2"}, true},
};

std::string Mark(const char* key) { return std::string("[") + key + "]"; }

// Every text a hero page looks up, as "[key]"; the seagull's description
// and the enigma's name carry a "#".
void MarkTexts(CInstance* c) {
    for (const Hero& h : kHeroes) {
        SetLanguageText(c, h.key, Mark(h.key));
        SetLanguageText(c, h.weapon, Mark(h.weapon));
        for (const char* d : h.descriptions) SetLanguageText(c, d, Mark(d));
    }
    SetLanguageText(c, "hp", "HP");
    SetLanguageText(c, "seagull_des_0", "[sea#gull]");
    SetLanguageText(c, "enigma", "[eni#gma]");
}

// The hero page of hero h chosen in the language at the scroll offset, the
// hero's lock flag and the latch as given.
std::function<void(CInstance*)> Choose(int32_t h, const Language& lan, double offset, bool locked, double latch = 0) {
    return [h, lan, offset, locked, latch](CInstance* c) {
        MarkTexts(c);
        Use(lan);
        Set(c, var::collectible_state, game::row::Col_Char_Duck + h);
        Set(c, var::log_position, h);
        Set(c, var::log_locked, locked ? 1 : 0);
        Set(c, var::log_text_set, latch);
        Set(c, var::log_text_page_offset, offset);
        SetText(c, var::log_unlock_msg, "To unlock:\nhint#more");
    };
}

std::string Read(PageRun& r, CInstance* c) { return r.Page(c) + " | set " + Num(Get(c, var::log_text_set)); }

// The description block as the page draws it: bullets, a blank line between.
std::string Block(const Hero& h) {
    std::string block;
    for (size_t i = 0; i < h.descriptions.size(); ++i)
        block += (i ? "\n\n" : "") + kBullet + Mark(h.descriptions[i]);
    return block;
}
std::string Name(const Hero& h) { return std::string(h.key == std::string("enigma") ? "[eni#gma]" : Mark(h.key)) + h.rating + "HP"; }

// The open form on the screen: from the stone's corner, font 0, lines 8
// apart; a one-line gun name is 8 high.
std::string OpenShown(const Hero& h, double nameHeight = 8) {
    std::string block = Block(h);
    if (h.key == std::string("seagull")) block = kBullet + "[sea\r\ngull]";
    return J({Text(150, 25, Name(h), 0), Sprite(h.picture, 158, 44), Ext(171, 39, Mark(h.weapon), 8, 110, 0),
              Ext(150, 42 + nameHeight, block, 8, 132, 0)});
}

// Each hero's page on the screen in English: its name, hit points and label
// in one unwrapped row, its gun's picture and name, its description; the
// five that can be locked show only the unlock hint while locked, the other
// five their page whatever the flag. The screen's layout leaves the latch.
TEST(LogHeroPages, EachHeroDrawsItsRowsOrItsUnlockHint) {
    PageRun run;
    std::map<std::string, std::string> want;
    const std::string hint = Ext(150, 25, "To unlock:\nhint\r\nmore", 8, 130, 0);
    for (int32_t i = 0; i < int32_t(kHeroes.size()); ++i) {
        const Hero& h = kHeroes[size_t(i)];
        run.Case(std::string(h.key) + " open", Choose(i, kEnglish, 0, false), Read);
        want[std::string(h.key) + " open"] = OpenShown(h) + " | set 0";
        run.Case(std::string(h.key) + " locked", Choose(i, kEnglish, 0, true), Read);
        want[std::string(h.key) + " locked"] = (h.lockable ? hint : OpenShown(h)) + " | set 0";
    }
    run.Expect(want);
}

// In Chinese, Korean and Japanese the rows go into the page surface, each
// lifted by the scroll: the name at (4, 1), the picture at (12, 24), the gun
// name at (23, 19), the description 2 above the gun name's foot, lines 14
// apart; the first open draw sets the latch, a locked hero's hint (at (4, 2))
// leaves it. A gun name too long for 110 pixels takes two lines and pushes
// the description down by the second.
TEST(LogHeroPages, TheCjkLayoutScrollsSetsTheLatchAndAWrappingGunNameLowersTheDescription) {
    PageRun run;
    const Hero& duck = kHeroes[0];
    const Hero& seagull = kHeroes[6];
    const std::string longName = "[a gun with a name too long for one line]";
    const auto cjkDuck = [&](double o, double nameHeight) {
        return J({Text(4, 1 - o, Name(duck), 5), Sprite(1290, 12, 24 - o), Ext(23, 19 - o, Mark(duck.weapon), 14, 110, 5),
                  Ext(4, 17 - o + nameHeight, Block(duck), 14, 132, 5)});
    };
    run.Case("zh, first view", Choose(0, kChinese, -4, false), Read);
    run.Case("ko, offset 0, latch set", Choose(0, kKorean, 0, false, 1), Read);
    run.Case("jp, scrolled by 10", Choose(0, kJapanese, 10, false), Read);
    run.Case("zh, locked penguin", Choose(5, kChinese, -4, true), Read);
    run.Case("es on the screen", Choose(0, kSpanish, 38, false), Read);
    const auto longGun = [&](const Language& lan) {
        return [&, lan](CInstance* c) {
            Choose(6, lan, 0, false)(c);
            SetLanguageText(c, "weapon_name_28", longName);
        };
    };
    run.Case("en, long gun name", longGun(kEnglish), Read);
    run.Case("jp, long gun name", longGun(kJapanese), Read);
    // The gun name's height as the engine measures it, in either small font.
    run.Case("heights", [](CInstance*) {}, [&](PageRun&, CInstance* c) {
        using namespace script;
        std::string out;
        for (const Language* lan : {&kEnglish, &kJapanese}) {
            Value r;
            Builtin(c, c, r, builtin::draw_set_font, lan->font);
            for (const std::string& text : {Mark(seagull.weapon), longName})
                out += " " + Num(BuiltinReal(c, c, builtin::string_height_ext, text.c_str(), lan->lineHeight, 110));
        }
        return out;
    });
    const std::map<std::string, std::string> lines = run.run.Run();
    ASSERT_TRUE(lines.count("heights"));
    // One line is a line apart; the long name takes two in font 0, three in the wider CJK font.
    ASSERT_EQ(lines.at("heights"), " 8 16 14 42");
    const std::map<std::string, std::string> want = {
        {"zh, first view", cjkDuck(-4, 14) + " | set 1"},
        {"ko, offset 0, latch set", cjkDuck(0, 14) + " | set 1"},
        {"jp, scrolled by 10", cjkDuck(10, 14) + " | set 1"},
        {"zh, locked penguin", Ext(4, 6, "To unlock:\nhint\r\nmore", 14, 130, 5) + " | set 0"},
        {"es on the screen", OpenShown(duck) + " | set 0"},
        {"en, long gun name",
         J({Text(150, 25, Name(seagull), 0), Sprite(1322, 158, 44), Ext(171, 39, longName, 8, 110, 0),
            Ext(150, 58, kBullet + "[sea\r\ngull]", 8, 132, 0)}) + " | set 0"},
        {"jp, long gun name",
         J({Text(4, 1, Name(seagull), 5), Sprite(1322, 12, 24), Ext(23, 19, longName, 14, 110, 5),
            Ext(4, 59, kBullet + "[sea\r\ngull]", 14, 132, 5)}) + " | set 1"},
    };
    for (const auto& [name, line] : want) {
        ASSERT_TRUE(lines.count(name)) << name;
        EXPECT_EQ(lines.at(name), line) << name;
    }
}

// --- The heroes from mods

// Mod hero 1 chosen: its entries in the mods' map (a "#" in its name stays),
// its prepared description of two bulleted lines (one with a "#"), its gun.
std::function<void(CInstance*)> ChooseMod(const Language& lan, double offset, double latch,
                                          const std::string& gun = "[gun]") {
    return [lan, offset, latch, gun](CInstance* c) {
        using namespace script;
        Use(lan);
        Value map, r;
        Builtin(c, c, map, builtin::ds_map_create);
        SetGlobal(var::custom_characters, map.Real());
        Builtin(c, c, r, builtin::ds_map_replace, map, "1_des_name_en", "Mod#hero");
        Builtin(c, c, r, builtin::ds_map_replace, map, "1_hp", "3");
        Builtin(c, c, r, builtin::ds_map_replace, map, "1_hp_max", "5");
        Builtin(c, c, r, builtin::ds_map_replace, map, "0_des_name_en", "Other");
        SetLanguageText(c, "hp", "HP");
        SetGlobal(var::additional_characters, 2);
        Set(c, var::collectible_state, game::row::Col_Char_Custom);
        Set(c, var::log_position, 11);
        Set(c, var::log_text_set, latch);
        Set(c, var::log_text_page_offset, offset);
        SetText(c, var::log_custom_char_num, "1");
        SetText(c, var::log_custom_char_des, kBullet + "line 0##" + kBullet + "line#1");
        SetText(c, var::log_custom_char_wep_name, gun);
        Set(c, var::log_custom_char_wep, 1307);
    };
}

std::string ReadMod(PageRun& r, CInstance* c) {
    return r.Page(c) + " | then f" + r.FontAfter(c) + " set " + Num(Get(c, var::log_text_set));
}

const std::string kModName = "Mod#hero   3/5 HP";
const std::string kModBlock = kBullet + "line 0\r\n\r\n" + kBullet + "line\r\n1";

// The mod hero's page selects font 0 for the mod's texts and the language's
// small font for the gun name, and leaves font 0 set; its description is
// measured and spaced as font 0's whatever the language. In Chinese,
// Korean and Japanese its picture and gun name stand 4 higher than a
// built-in hero's. It never touches the latch.
TEST(LogCustomHeroPage, TheModsTextsTakeFontZeroAndTheGunNameTheLanguagesFont) {
    PageRun run;
    const std::string longGun = "[a gun with a name too long for one line]";
    run.Case("en", ChooseMod(kEnglish, 0, 0), ReadMod);
    run.Case("en, latch set", ChooseMod(kEnglish, 0, 1), ReadMod);
    run.Case("zh, first view", ChooseMod(kChinese, -4, 0), ReadMod);
    run.Case("ko, offset 0", ChooseMod(kKorean, 0, 1), ReadMod);
    run.Case("jp, long gun name", ChooseMod(kJapanese, 0, 0, longGun), ReadMod);
    run.Case("en, long gun name", ChooseMod(kEnglish, 0, 0, longGun), ReadMod);
    const auto cjk = [&](double o, const std::string& gun, double nameHeight) {
        return J({Font(0), Text(4, 1 - o, kModName, 0), Sprite(1307, 12, 20 - o), Font(5),
                  Ext(23, 15 - o, gun, 14, 110, 5), Font(0), Ext(4, 17 - o + nameHeight, kModBlock, 8, 132, 0)});
    };
    const auto screen = [&](const std::string& gun, double nameHeight) {
        return J({Font(0), Text(150, 25, kModName, 0), Sprite(1307, 158, 44), Font(0), Ext(171, 39, gun, 8, 110, 0),
                  Font(0), Ext(150, 42 + nameHeight, kModBlock, 8, 132, 0)});
    };
    run.Expect({
        {"en", screen("[gun]", 8) + " | then f0 set 0"},
        {"en, latch set", screen("[gun]", 8) + " | then f0 set 1"},
        {"zh, first view", cjk(-4, "[gun]", 8) + " | then f0 set 0"},
        {"ko, offset 0", cjk(0, "[gun]", 8) + " | then f0 set 1"},
        // Measured in font 0 at 8 a line: two lines, though drawn 14 apart.
        {"jp, long gun name", cjk(0, longGun, 16) + " | then f0 set 0"},
        {"en, long gun name", screen(longGun, 16) + " | then f0 set 0"},
    });
}

}  // namespace loghero
