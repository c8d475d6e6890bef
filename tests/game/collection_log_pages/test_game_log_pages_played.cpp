// The collection log as a player meets it: a first start of the generated
// game driven by key presses takes the main page's Log entry, and the keys
// then walk the log from the items' statistics to an item, back to the
// category row, over to the characters and up to a hero. What the GUI draw
// showed of the page after each press is read from the draw records, in
// English on the screen and in Japanese on the page surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/common/GameText.h"
#include "tests/game/PlayedRunSupport.h"

namespace logpagesplayed {

using namespace played_run_test;
namespace var = game::var;
namespace row = game::row;

constexpr int32_t kGenerator = game::object::o_MainMenuGenerator;

// From the category row: up onto the grid's last row (item 8), down again,
// right to the characters, up to the grid's first row (the duck).
const std::vector<int32_t> kKeys = {kUp, kDown, kRight, kRight, kRight, kRight, kUp, kUp, kUp};

std::string Spelled(const std::string& text) {
    std::string out;
    for (char ch : text) out += ch == '\n' ? std::string("\\n") : ch == '\r' ? std::string("\\r") : std::string(1, ch);
    return out;
}

// What the log showed in one frame: the controller's texts and sprites at
// the page's place (on the screen, or on the page surface), and where the
// surface went.
std::string PageOfFrame(const gameharness::GameHarness& h, int32_t frame, double surface) {
    std::string line;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.numbers.size() < 2) continue;
        const bool onSurface = surface >= 0 && d.target == surface;
        std::string shown;
        if (d.function == "draw_surface" && d.numbers.size() >= 3 && d.numbers[0] == surface) {
            shown = "surface at " + Num(d.numbers[1]) + "," + Num(d.numbers[2]);
        } else if (d.function == "draw_text" || d.function == "draw_text_ext") {
            // The page's texts: from its origin on (the grid and its counter lie left and above).
            const bool page = onSurface || (d.numbers[0] >= 245 && d.numbers[1] >= 64 && d.numbers[1] < 190);
            if (!page) continue;
            shown = d.function + " " + Num(d.numbers[0]) + "," + Num(d.numbers[1]) + " '" + Spelled(d.text) + "'";
        } else if (d.function == "draw_sprite" && d.numbers.size() >= 4 &&
                   (onSurface || (d.numbers[2] >= 245 && d.numbers[3] >= 64 && d.numbers[3] < 190))) {
            shown = "sprite " + Num(d.numbers[0]) + " " + Num(d.numbers[2]) + "," + Num(d.numbers[3]);
        } else {
            continue;
        }
        line += (line.empty() ? "" : " ; ") + shown + (onSurface ? " on surface" : "");
    }
    return line.empty() ? "nothing" : line;
}

// A first start in the language, browsed with kKeys, in a child of the
// test: "opened" is what the frame before the first log key showed, with
// the page chosen; "press i" names where key i was pressed, the page then
// chosen and what the page showed six frames on.
std::map<std::string, std::string> BrowseLog(double language, std::string* report) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    MenuDriver menus(h);
    menus.logKeys = kKeys;
    bool chosen = false;
    size_t reported = 0;  // log presses reported
    double surface = -1;
    h.beforeFrame = [&](int32_t frame) {
        CInstance* c = Controller();
        if (!c) return;
        // The language as the options apply it, once the menu is up.
        if (!chosen && script::Eq(script::Get(c, var::state), kMainMenuState)) {
            if (language != 0) gametest::UseLanguage(c, language);
            chosen = true;
        }
        if (!chosen) return;
        if (script::Truth(script::BuiltinReal(c, c, game::builtin::instance_exists, kGenerator)))
            surface = script::GetOf(kGenerator, var::log_surf);
        const size_t before = menus.logPressed;
        menus.Tick(frame);
        const std::string state = Num(script::Get(c, var::collectible_state));
        if (before == 0 && menus.logPressed == 1)
            h.Report("opened = " + state + " | " + PageOfFrame(h, frame - 1, surface));
        std::vector<const MenuDriver::KeyPress*> log;
        for (const MenuDriver::KeyPress& p : menus.presses)
            if (p.where.rfind("log ", 0) == 0) log.push_back(&p);
        if (reported < log.size() && frame == log[reported]->frame + 7) {
            h.Report("press " + std::to_string(reported) + " = " + log[reported]->where + " -> " + state + " | " +
                     PageOfFrame(h, frame - 1, surface));
            if (++reported == kKeys.size()) h.FinishAfterThisFrame();
        }
    };
    const int code = h.RunInChild(gametest::GeneratedDataFile(), 1500);
    EXPECT_EQ(code, 0) << h.output;
    *report = h.report + h.output;
    return controllerstep::Lines(h.report);
}

// The lines of a browse: where each press was made, the page it chose and
// what that page showed.
struct Step {
    const char* where;
    double page;
    std::string shown;
};

void Expect(const std::map<std::string, std::string>& lines, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string key = "press " + std::to_string(i);
        ASSERT_TRUE(lines.count(key)) << key;
        const std::string& line = lines.at(key);
        const std::string head = std::string(steps[i].where) + " -> " + Num(steps[i].page);
        EXPECT_EQ(line.substr(0, line.find(" | ")), head) << key;
        EXPECT_EQ(line.substr(line.find(" | ") + 3), steps[i].shown) << key;
    }
}

// In English the page is drawn straight onto the screen at the stone's text
// origin (95 + 150, 39 + 25).
TEST(LogPagesPlayed, AFirstStartOpensTheLogAndBrowsesItsPagesByKeys) {
    std::string report;
    const std::map<std::string, std::string> lines = BrowseLog(0, &report);
    ASSERT_TRUE(lines.count("opened")) << report;
    const std::string items =
        "draw_text_ext 245,64 'Item statistics\\n\\nFound: 0 / 77\\nUnlocked: 0 / 5\\nTotal collected: 0\\n"
        "Favourite:  '";
    EXPECT_EQ(lines.at("opened"), "1121 | " + items);
    const auto at = [](const char* text) { return std::string("draw_text_ext 245,64 '") + text + "'"; };
    Expect(lines, {
        // Item 8, not found on a first start.
        {"log 0 3 0", row::Col_Items, at("You have not found this item yet.")},
        {"log 0 2 0", row::Col_Gen_Items, items},
        {"log 0 3 0", row::Col_Gen_Artefacts,
         at("Artefact statistics\\n\\nFound: 0 / 75\\nUnlocked: 0 / 11\\nTotal collected: 0\\nFavourite:  ")},
        {"log 1 3 0", row::Col_Gen_Abilities,
         at("Ability statistics\\n\\nFound: 1 / 14\\nUnlocked: 0 / 5\\nTotal collected: 0\\nFavourite:  ")},
        {"log 2 3 0", row::Col_Gen_Weapons,
         at("Weapon statistics\\n\\nFound: 5 / 57\\nUnlocked: 0 / 14\\nTotal collected: 0\\nFavourite:  ")},
        // A first start: the five lockable heroes still locked.
        {"log 3 3 0", row::Col_Gen_Characters,
         at("Character statistics\\n\\nUnlocked: 0 / 5\\n\\nTimes played\\nDuck: 0\\nPlatypus: 0\\nBluebird: 0\\n"
            "Chicken: 0\\nParrot: 0\\n")},
        // The enigma still locked: its unlock hint. The parrot and the duck
        // open: name row, weapon picture and name, descriptions below them.
        {"log 4 3 0", row::Col_Char_Enigma, at("to unlock:\\nBuy five weapons in one run.")},
        {"log 4 2 0", row::Col_Char_Parrot,
         "draw_text 245,64 'Parrot   3/3 HP' ; sprite 1244 253,83 ; draw_text_ext 266,78 'Teeny-tiny laser' ; "
         "draw_text_ext 245,89 '•Starts with 3 hearts and the teeny-tiny laser.\\n\\n•Its ability recharges in 40% "
         "less time.\\n\\n•Enemies drop coins 70% less often.'"},
        {"log 4 1 0", row::Col_Char_Duck,
         "draw_text 245,64 'Duck   5/5 HP' ; sprite 1290 253,83 ; draw_text_ext 266,78 'Drizzler' ; "
         "draw_text_ext 245,89 '•Starts with 5 hearts and the drizzler.\\n\\n•Its shots reach only half as far.'"},
    });
}

// In Japanese the page goes through the page surface: drawn there at (4, 5),
// the first view's offset, and the surface at the stone's (95 + 146, 39 + 24).
TEST(LogPagesPlayed, InJapaneseThePagesGoThroughThePageSurface) {
    std::string report;
    const std::map<std::string, std::string> lines = BrowseLog(10, &report);
    ASSERT_TRUE(lines.count("opened")) << report;
    const auto at = [](const char* text) {
        return std::string("draw_text_ext 4,5 '") + text + "' on surface ; surface at 241,63";
    };
    const std::string items =
        at("アイテムの統計\\n\\n発見数: 0 / 77\\n解放: 0 / 5\\n合計入手数: 0\\nお気に入り:  ");
    EXPECT_EQ(lines.at("opened"), "1121 | " + items);
    Expect(lines, {
        {"log 0 3 0", row::Col_Items, at("この アイテムは まだ 見つけていません")},
        {"log 0 2 0", row::Col_Gen_Items, items},
        {"log 0 3 0", row::Col_Gen_Artefacts,
         at("アーティファクトの統計\\n\\n発見数: 0 / 75\\n解放: 0 / 11\\n合計入手数: 0\\nお気に入り:  ")},
        {"log 1 3 0", row::Col_Gen_Abilities,
         at("アビリティの統計\\n\\n発見数: 1 / 14\\n解放: 0 / 5\\n合計入手数: 0\\nお気に入り:  ")},
        {"log 2 3 0", row::Col_Gen_Weapons,
         at("武器の統計\\n\\n発見数: 5 / 57\\n解放: 0 / 14\\n合計入手数: 0\\nお気に入り:  ")},
        {"log 3 3 0", row::Col_Gen_Characters,
         at("キャラクターの統計\\n\\n解放: 0 / 5\\n\\nプレイ回数\\nアヒル: 0\\nカモノハシ: 0\\n青い鳥: 0\\n"
            "ニワトリ: 0\\nオウム: 0\\n")},
        // The unlock hint a pixel lower than the page's other texts; the
        // hero's rows and weapon picture all on the surface.
        {"log 4 3 0", row::Col_Char_Enigma,
         "draw_text_ext 4,6 '解放条件:\\n1回のランで 武器を 5つ 買う' on surface ; surface at 241,63"},
        {"log 4 2 0", row::Col_Char_Parrot,
         "draw_text 4,5 'オウム   3/3 体力' on surface ; sprite 1244 12,28 on surface ; "
         "draw_text_ext 23,23 'ちびちびレーザー' on surface ; draw_text_ext 4,35 '•ハート3と ちびちびレーザーで "
         "スタート\\n\\n•アビリティの 再使用時間 -40%\\n\\n•敵が コインを 落とす率 -70%' on surface ; surface at 241,63"},
        {"log 4 1 0", row::Col_Char_Duck,
         "draw_text 4,5 'アヒル   5/5 体力' on surface ; sprite 1290 12,28 on surface ; "
         "draw_text_ext 23,23 '霧雨' on surface ; draw_text_ext 4,35 '•ハート5と 霧雨で スタート\\n\\n•射程が 半分しかない' "
         "on surface ; surface at 241,63"},
    });
}

}  // namespace logpagesplayed
