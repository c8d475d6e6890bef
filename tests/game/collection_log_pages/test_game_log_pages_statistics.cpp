// The collection log's statistics pages drawn by the real controller in the
// generated game: the main menu is brought to rest through the real start-up
// and the log opened as its opener does; each case chooses a page, a
// language and the figures right before one frame's GUI draw and reads what
// the page drew there (on the screen, or in Chinese, Korean and Japanese on
// the page surface) and the first-draw latch it left.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/function/DsGrid.h"
#include "game/common/GameText.h"
#include "tests/game/hud/PopupDrawSupport.h"

namespace logstatisticspages {

namespace var = game::var;
namespace builtin = game::builtin;
namespace row = game::row;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr double kLogKind = 3;
constexpr double kEnglish = 0, kChinese = 6, kSpanish = 7, kKorean = 9, kJapanese = 10;
constexpr int32_t kGenerator = game::object::o_MainMenuGenerator;

// A text as the lines show it: line breaks spelled out.
std::string Spelled(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else
            out += ch;
    }
    return out;
}

void Write(CInstance* c, const VariableRefEntry& v, int32_t i, const char* text) {
    script::Value t(text);
    script::Write(c, v.slot, *t, i);
}
void Figures(CInstance* c, const VariableRefEntry& v, std::initializer_list<const char*> texts) {
    int32_t i = 0;
    for (const char* t : texts) Write(c, v, i++, t);
}

// Locks exactly the lockable heroes named.
void LockHeroes(std::initializer_list<int32_t> locked, double value = 1) {
    const int32_t grid = int32_t(GetGlobal(var::log_locked));
    for (int32_t h = 5; h < 10; ++h) {
        bool on = false;
        for (int32_t l : locked) on = on || l == h;
        ScriptValue v;
        v.InitUnset();
        v.SetReal(on ? value : 0);
        DsGrid_SetDirect(grid, 4, h, v);
    }
}

// Forgets the page surface, as a lost one reads.
void LoseSurface(CInstance* c) {
    const double s = script::GetOf(kGenerator, var::log_surf);
    script::Value r;
    if (script::Truth(script::BuiltinReal(c, c, builtin::surface_exists, s)))
        script::Builtin(c, c, r, builtin::surface_free, s);
    script::SetOf(kGenerator, var::log_surf, -1);
}

// What every case draws from: the figures below, the stone at rest, the
// heroes open, the latch down, the first view.
void Base(CInstance* c) {
    Figures(c, var::items_stats, {"12 / 77", "30", "Bomb", "2 / 5"});
    Figures(c, var::artefacts_stats, {"9 / 75", "41", "Clover", "3 / 11"});
    Figures(c, var::abilities_stats, {"4 / 14", "8", "Dash", "1 / 5"});
    Figures(c, var::weapons_stats, {"20 / 57", "65", "Pistol", "7 / 14"});
    Figures(c, var::char_stats, {"5 / 5"});
    Figures(c, var::enmies_stats, {"17 / 34", "250", "Frog"});
    Figures(c, var::bosses_stats, {"2 / 6", "3", "Swamp"});
    for (int32_t k = 0; k < 10; ++k) Set(c, var::col_char, 10 * k + 1, k);
    LockHeroes({});
    Set(c, var::popup_stone_x, 95);
    Set(c, var::popup_stone_y_current, 39);
    Set(c, var::log_text_page_offset, -4);
    Set(c, var::log_text_set, 0);
    Set(c, var::log_position, 0);
}

struct PageCase {
    std::string name;
    double language;
    int32_t page;
    std::function<void(CInstance*)> set;  // after the base
    std::string want;                     // the page's draws, then " | latch n"
};

// The page's statements in the case's frame: from the page's start, while
// the GUI draw stays on the line that runs the page.
struct PageRun : popupdraw::DrawRun {
    std::vector<PageCase> cases;
    size_t pageStart = 0;
    double language = -1;

    PageRun() : popupdraw::DrawRun(popupdraw::Snapshot{}) {
        gameharness::GameHarness& h = run.run.harness;
        for (int32_t r = row::Col_Gen_Items; r <= row::Col_Gen_General; ++r)
            h.WatchScript(r, [this](CInstance*, CInstance*, int, ScriptValue**) {
                if (InCaseFrame() && !pageStart) pageStart = statements.size();
            });
    }

    void Add(const PageCase& k) {
        DrawRun::Add(
            k.name, kLogKind,
            [this, k](CInstance* c) {
                if (language != k.language) gametest::UseLanguage(c, k.language);
                language = k.language;
                Base(c);
                Set(c, var::collectible_state, k.page);
                if (k.set) k.set(c);
                pageStart = 0;
            },
            [this](CInstance* c) { return Read(c); });
    }

    std::string Read(CInstance* c) {
        const double surface = script::GetOf(kGenerator, var::log_surf);
        std::string line;
        for (size_t i = pageStart; pageStart && i < statements.size(); ++i) {
            const gameharness::DrawCall& d = statements[i].call;
            if (statements[i].line != statements[pageStart].line || d.function == "surface_reset_target") break;
            if (d.frame != run.start || d.instance != c->id) continue;
            // Place, text, then the other numbers, in the order of the call.
            std::string shown = d.function;
            for (size_t n = 0; n < d.numbers.size() && n < 2; ++n) shown += " " + Num(d.numbers[n]);
            for (const std::string& t : d.texts) shown += " '" + Spelled(t) + "'";
            for (size_t n = 2; n < d.numbers.size(); ++n) shown += " " + Num(d.numbers[n]);
            shown += " | f" + Num(d.font) + " h" + Num(d.halign) + " v" + Num(d.valign) + " c" + Num(d.colour);
            if (d.target >= 0) shown += d.target == surface ? " on surface" : " on " + Num(d.target);
            line += (line.empty() ? "" : " ; ") + shown;
        }
        return (line.empty() ? "nothing" : line) + " | latch " + Num(Get(c, var::log_text_set));
    }

    void Go() {
        for (const PageCase& k : cases) Add(k);
        const std::map<std::string, std::string> lines = run.Run();
        for (const PageCase& k : cases) {
            EXPECT_TRUE(lines.count(k.name)) << k.name;
            if (lines.count(k.name)) {
                EXPECT_EQ(lines.at(k.name), k.want) << k.name;
            }
        }
    }
};

// The draw state the GUI draw leaves the page: left, top, the colour of the
// popup's counter; the small font of the language and its line height.
const std::string kDefault = " 8 132 | f0 h0 v0 c14212319";
const std::string kCjk = " 14 132 | f5 h0 v0 c14212319 on surface";
const std::string kScreen = "draw_text_ext 245 64 '";
const std::string kSurface = "draw_text_ext 4 5 '";

// The four pages of things one collects: heading, blank line, found,
// unlocked, total, favourite; Spanish with the words of the category's gender.
TEST(LogStatisticsPages, ItemsArtefactsAbilitiesAndWeapons) {
    PageRun run;
    run.cases = {
        {"items en", kEnglish, row::Col_Gen_Items, nullptr,
         kScreen + "Item statistics\\n\\nFound: 12 / 77\\nUnlocked: 2 / 5\\nTotal collected: 30\\nFavourite: Bomb'" +
             kDefault + " | latch 0"},
        {"artefacts en", kEnglish, row::Col_Gen_Artefacts, nullptr,
         kScreen + "Artefact statistics\\n\\nFound: 9 / 75\\nUnlocked: 3 / 11\\nTotal collected: 41\\n"
                   "Favourite: Clover'" + kDefault + " | latch 0"},
        {"abilities en", kEnglish, row::Col_Gen_Abilities, nullptr,
         kScreen + "Ability statistics\\n\\nFound: 4 / 14\\nUnlocked: 1 / 5\\nTotal collected: 8\\nFavourite: Dash'" +
             kDefault + " | latch 0"},
        {"weapons en", kEnglish, row::Col_Gen_Weapons, nullptr,
         kScreen + "Weapon statistics\\n\\nFound: 20 / 57\\nUnlocked: 7 / 14\\nTotal collected: 65\\n"
                   "Favourite: Pistol'" + kDefault + " | latch 0"},
        // Nothing taken yet: the figures the controller starts with.
        {"items en, before the first figures", kEnglish, row::Col_Gen_Items,
         [](CInstance* c) { Figures(c, var::items_stats, {" ", " ", " ", " "}); },
         kScreen + "Item statistics\\n\\nFound:  \\nUnlocked:  \\nTotal collected:  \\nFavourite:  '" + kDefault +
             " | latch 0"},
        // Any entry, any latch: the same page, the latch untouched.
        {"weapons en, entry 40, latch up", kEnglish, row::Col_Gen_Weapons,
         [](CInstance* c) {
             Set(c, var::log_position, 40);
             Set(c, var::log_text_set, 1);
         },
         kScreen + "Weapon statistics\\n\\nFound: 20 / 57\\nUnlocked: 7 / 14\\nTotal collected: 65\\n"
                   "Favourite: Pistol'" + kDefault + " | latch 1"},
        // The stone sliding in: the page moves with it; a "#" breaks the line.
        {"items en, stone sliding", kEnglish, row::Col_Gen_Items,
         [](CInstance* c) {
             Set(c, var::popup_stone_y_current, -100);
             Write(c, var::items_stats, 2, "Big#Bomb");
         },
         "draw_text_ext 245 -75 'Item statistics\\n\\nFound: 12 / 77\\nUnlocked: 2 / 5\\nTotal collected: 30\\n"
         "Favourite: Big\\r\\nBomb'" + kDefault + " | latch 0"},
        {"items es", kSpanish, row::Col_Gen_Items, nullptr,
         kScreen + "Estadísticas de objetos\\n\\nConseguidos: 12 / 77\\nDesbloqueados: 2 / 5\\nTotal recogido: 30\\n"
                   "Favorito: Bomb'" + kDefault + " | latch 0"},
        {"artefacts es", kSpanish, row::Col_Gen_Artefacts, nullptr,
         kScreen + "Estadísticas de artefactos\\n\\nConseguidos: 9 / 75\\nDesbloqueados: 3 / 11\\n"
                   "Total recogido: 41\\nFavorito: Clover'" + kDefault + " | latch 0"},
        {"abilities es", kSpanish, row::Col_Gen_Abilities, nullptr,
         kScreen + "Estadísticas de habilidades\\n\\nConseguidas: 4 / 14\\nDesbloqueadas: 1 / 5\\n"
                   "Total recogido: 8\\nFavorita: Dash'" + kDefault + " | latch 0"},
        {"weapons es", kSpanish, row::Col_Gen_Weapons, nullptr,
         kScreen + "Estadísticas de armas\\n\\nConseguidas: 20 / 57\\nDesbloqueadas: 7 / 14\\n"
                   "Total recogido: 65\\nFavorita: Pistol'" + kDefault + " | latch 0"},
        // French: the plain words, as every language but Spanish.
        {"items fr", 8, row::Col_Gen_Items, nullptr,
         kScreen + "Statistiques des objets\\n\\nDécouvertes: 12 / 77\\nDisponible: 2 / 5\\nTotal collecté: 30\\n"
                   "Favori: Bomb'" + kDefault + " | latch 0"},
        // The first Chinese frame has no page surface yet: it is made, and no page drawn.
        {"items zh, no surface yet", kChinese, row::Col_Gen_Items,
         LoseSurface, "nothing | latch 0"},
        {"items zh", kChinese, row::Col_Gen_Items, nullptr,
         kSurface + "道具统计\\n\\n已获得: 12 / 77\\n已解锁: 2 / 5\\n总收集数: 30\\n最爱: Bomb'" + kCjk + " | latch 0"},
        {"artefacts zh", kChinese, row::Col_Gen_Artefacts, nullptr,
         kSurface + "神器统计\\n\\n已获得: 9 / 75\\n已解锁: 3 / 11\\n总收集数: 41\\n最爱: Clover'" + kCjk + " | latch 0"},
        {"abilities zh", kChinese, row::Col_Gen_Abilities, nullptr,
         kSurface + "技能统计\\n\\n已获得: 4 / 14\\n已解锁: 1 / 5\\n总收集数: 8\\n最爱: Dash'" + kCjk + " | latch 0"},
        // At offset 0 the page's origin and the surface's place give the screen's (245, 64).
        {"abilities zh, offset 0", kChinese, row::Col_Gen_Abilities,
         [](CInstance* c) { Set(c, var::log_text_page_offset, 0); },
         "draw_text_ext 4 1 '技能统计\\n\\n已获得: 4 / 14\\n已解锁: 1 / 5\\n总收集数: 8\\n最爱: Dash'" + kCjk +
             " | latch 0"},
        // Scrolled: the anchor lifted by the offset; the stone's place does not matter on the surface.
        {"weapons zh, offset 20, stone sliding", kChinese, row::Col_Gen_Weapons,
         [](CInstance* c) {
             Set(c, var::log_text_page_offset, 20);
             Set(c, var::popup_stone_y_current, -100);
         },
         "draw_text_ext 4 -19 '武器统计\\n\\n已获得: 20 / 57\\n已解锁: 7 / 14\\n总收集数: 65\\n最爱: Pistol'" + kCjk +
             " | latch 0"},
    };
    run.Go();
}

const char* const kHeroesEn = "Duck: 1\\nPlatypus: 11\\nBluebird: 21\\nChicken: 31\\nParrot: 41\\n";

// The heroes' page: the lockable heroes' lines only while open, the last one
// without a line end; in Chinese, Korean and Japanese it raises the latch.
// The enemies' and bosses' pages: kinds killed, kills, the nemesis. The
// general page: its one text as it stands.
TEST(LogStatisticsPages, CharactersEnemiesBossesAndGeneral) {
    PageRun run;
    const std::string head = kScreen + "Character statistics\\n\\nUnlocked: 5 / 5\\n\\nTimes played\\n" + kHeroesEn;
    run.cases = {
        {"characters en", kEnglish, row::Col_Gen_Characters, nullptr,
         head + "Penguin: 51\\nSeagull: 61\\nEgg: 71\\nEnigma: 81\\nSlacker: 91'" + kDefault + " | latch 0"},
        {"characters en, all locked", kEnglish, row::Col_Gen_Characters,
         [](CInstance* c) {
             LockHeroes({5, 6, 7, 8, 9});
             Figures(c, var::char_stats, {"0 / 5"});
         },
         kScreen + "Character statistics\\n\\nUnlocked: 0 / 5\\n\\nTimes played\\n" + kHeroesEn + "'" + kDefault +
             " | latch 0"},
        {"characters en, only the slacker open", kEnglish, row::Col_Gen_Characters,
         [](CInstance*) { LockHeroes({5, 6, 7, 8}); }, head + "Slacker: 91'" + kDefault + " | latch 0"},
        // Any lock value but 0 hides; the egg and enigma held by a 2.
        {"characters en, cells of 2", kEnglish, row::Col_Gen_Characters,
         [](CInstance*) { LockHeroes({7, 8}, 2); },
         head + "Penguin: 51\\nSeagull: 61\\nSlacker: 91'" + kDefault + " | latch 0"},
        {"characters en, never played", kEnglish, row::Col_Gen_Characters,
         [](CInstance* c) {
             for (int32_t k = 0; k < 10; ++k) Set(c, var::col_char, 0, k);
         },
         kScreen + "Character statistics\\n\\nUnlocked: 5 / 5\\n\\nTimes played\\nDuck: 0\\nPlatypus: 0\\n"
                   "Bluebird: 0\\nChicken: 0\\nParrot: 0\\nPenguin: 0\\nSeagull: 0\\nEgg: 0\\nEnigma: 0\\nSlacker: 0'" +
             kDefault + " | latch 0"},
        {"enemies en", kEnglish, row::Col_Gen_Enemies, nullptr,
         kScreen + "Enemy statistics\\n\\nFound: 17 / 34\\nTotal kills: 250\\nNemesis: Frog'" + kDefault +
             " | latch 0"},
        {"bosses en, no nemesis", kEnglish, row::Col_Gen_Bosses,
         [](CInstance* c) { Figures(c, var::bosses_stats, {"0 / 6", "0", " "}); },
         kScreen + "Boss statistics\\n\\nFound: 0 / 6\\nTotal kills: 0\\nNemesis:  '" + kDefault + " | latch 0"},
        // The bosses' figures as the controller starts them: two numbers and a space.
        {"bosses en, before the first figures", kEnglish, row::Col_Gen_Bosses,
         [](CInstance* c) {
             Set(c, var::bosses_stats, 0, 0);
             Set(c, var::bosses_stats, 0, 1);
             Write(c, var::bosses_stats, 2, " ");
         },
         kScreen + "Boss statistics\\n\\nFound: 0\\nTotal kills: 0\\nNemesis:  '" + kDefault + " | latch 0"},
        {"general en, latch up", kEnglish, row::Col_Gen_General,
         [](CInstance* c) { Set(c, var::log_text_set, 1); },
         "draw_text 245 64 'General' | f0 h0 v0 c14212319 | latch 1"},
        {"general en, a #", kEnglish, row::Col_Gen_General,
         [](CInstance* c) {
             script::Value map, r;
             script::ReadGlobal(var::lan_map.slot, *map);
             script::Builtin(c, c, r, builtin::ds_map_replace, map, "general", "Gen#eral");
         },
         "draw_text 245 64 'Gen#eral' | f0 h0 v0 c14212319 | latch 0"},
        {"characters es", kSpanish, row::Col_Gen_Characters, [](CInstance*) { LockHeroes({5, 6, 7, 8}); },
         kScreen + "Estadísticas de personajes\\n\\nDesbloqueado: 5 / 5\\n\\nPartidas jugadas\\nPato: 1\\n"
                   "Ornitorrinco: 11\\nPájaro azul: 21\\nPollo: 31\\nLoro: 41\\nVago: 91'" + kDefault + " | latch 0"},
        {"enemies es", kSpanish, row::Col_Gen_Enemies, nullptr,
         kScreen + "Estadísticas de enemigos\\n\\nConseguidos: 17 / 34\\nBajas totales: 250\\nRival: Frog'" +
             kDefault + " | latch 0"},
        {"bosses es", kSpanish, row::Col_Gen_Bosses, nullptr,
         kScreen + "Estadísticas de jefes\\n\\nConseguidos: 2 / 6\\nBajas totales: 3\\nRival: Swamp'" + kDefault +
             " | latch 0"},
        {"general es", kSpanish, row::Col_Gen_General, nullptr,
         "draw_text 245 64 'Resumen' | f0 h0 v0 c14212319 | latch 0"},
        // The frame that makes the surface draws no page, and leaves the latch.
        {"characters zh, no surface yet", kChinese, row::Col_Gen_Characters, LoseSurface, "nothing | latch 0"},
        {"characters zh", kChinese, row::Col_Gen_Characters, [](CInstance*) { LockHeroes({6}); },
         kSurface + "角色统计\\n\\n已解锁: 5 / 5\\n\\n游玩次数\\n鸭子: 1\\n鸭嘴兽: 11\\n蓝鸟: 21\\n小鸡: 31\\n鹦鹉: 41\\n"
                    "企鹅: 51\\n蛋: 71\\n谜: 81\\n懒虫: 91'" + kCjk + " | latch 1"},
        {"characters zh, latch up", kChinese, row::Col_Gen_Characters,
         [](CInstance* c) {
             LockHeroes({5, 6, 7, 8, 9});
             Set(c, var::log_text_set, 1);
         },
         kSurface + "角色统计\\n\\n已解锁: 5 / 5\\n\\n游玩次数\\n鸭子: 1\\n鸭嘴兽: 11\\n蓝鸟: 21\\n小鸡: 31\\n鹦鹉: 41\\n'" +
             kCjk + " | latch 1"},
        {"enemies zh", kChinese, row::Col_Gen_Enemies, nullptr,
         kSurface + "敌人统计\\n\\n已获得: 17 / 34\\n总击杀数: 250\\n宿敌: Frog'" + kCjk + " | latch 0"},
        {"bosses zh", kChinese, row::Col_Gen_Bosses, nullptr,
         kSurface + "首领统计\\n\\n已获得: 2 / 6\\n总击杀数: 3\\n宿敌: Swamp'" + kCjk + " | latch 0"},
        {"general zh", kChinese, row::Col_Gen_General, nullptr,
         "draw_text 4 5 '综合' | f5 h0 v0 c14212319 on surface | latch 0"},
        // Korean and Japanese: the same layout and latch.
        {"characters ko", kKorean, row::Col_Gen_Characters, [](CInstance*) { LockHeroes({5, 6, 7, 8, 9}); },
         kSurface + "캐릭터 통계\\n\\n해금: 5 / 5\\n\\n플레이 횟수\\n오리: 1\\n오리너구리: 11\\n파랑새: 21\\n닭: 31\\n"
                    "앵무새: 41\\n'" + kCjk + " | latch 1"},
        {"enemies jp", kJapanese, row::Col_Gen_Enemies, nullptr,
         kSurface + "敵の統計\\n\\n発見数: 17 / 34\\n合計撃破数: 250\\n宿敵: Frog'" + kCjk + " | latch 0"},
    };
    run.Go();
}

}  // namespace logstatisticspages
