// The collection log's popup drawn by the real controller in the generated
// game: the main menu is brought to rest through the real start-up and the
// log opened as its opener does; each case then sets what the log reads
// right before a frame's GUI draw and reads what the log drew after its
// picture (up to the popup's hint row), relative to the stone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/hud/PopupCaseSupport.h"

namespace popuplogtest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Element;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;
using script::SetOf;

constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr double kX = 100, kY = 30;          // the stone's place in every case
constexpr double kLogPicture = game::sprite::s_hud_popup_log_picture;
constexpr double kPageRow = game::row::Col_Gen_General;  // draws one line at the page's text origin
constexpr double kSmallFont = 2;

// The grids and maps the cases fill: made once, cleared before each case.
struct Store {
    double grid = -1, map = -1;
    double smallFont = -1;  // the game's, put back after each case's frame
    bool generatorAway = false;  // the generator deactivated for the case's frame
    double generatorSurface = -1;
};

// What every case starts from: the log of category 0 with nothing in it, one
// page, the cursor on the category row while the popup slides in (unlit
// arrows), English, no page.
void Base(CInstance* c, Store& store) {
    using namespace script;
    Value r;
    if (store.grid < 0) {
        store.grid = BuiltinReal(c, c, builtin::ds_grid_create, 8, 40);
        store.map = BuiltinReal(c, c, builtin::ds_map_create);
    }
    Builtin(c, c, r, builtin::ds_grid_clear, store.grid, 0);
    // The small font another than font 0, so that the grid's font tells from the counter's.
    store.smallFont = GetGlobal(var::font_small);
    SetGlobal(var::font_small, kSmallFont);
    SetGlobal(var::log_locked, store.grid);
    SetGlobal(var::custom_characters, store.map);
    Set(c, var::popup_stone_x, kX);
    Set(c, var::popup_stone_y_current, kY);
    Set(c, var::mm_popup_mode, 1);
    Set(c, var::mm_popup_appear, 1);
    Set(c, var::mm_popup_disappear, 0);
    SetGlobal(var::paused, 0);
    SetGlobal(var::popup_content, 3);
    SetGlobal(var::menu_lock, 1);
    SetGlobal(var::popup_index, 3);
    SetGlobal(var::popup_h_index, 0);
    SetGlobal(var::popup_collectibles_index, 0);
    SetGlobal(var::collectibles_page_current, 0);
    SetGlobal(var::additional_characters, 0);
    SetGlobal(var::os_console, 0);
    SetGlobal(var::menu_gamepad, 0);
    SetGlobal(var::lan_number, 0);
    Value empty("");
    Write(c, var::popup_menu.slot, *empty, 3);
    for (int32_t k = 0; k < 8; ++k) {
        Set(c, var::collectibles_count, 0, k);
        Set(c, var::collectibles_pages, 1, k);
    }
    for (int32_t n = 0; n < 40; ++n) {
        for (int32_t k = 0; k < 4; ++k) Set(c, var::col_count, 0, Element(k, n));
        for (int32_t k = 0; k < 2; ++k) {
            Set(c, var::col_enm, 0, Element(k, n));
            Set(c, var::col_boss, 0, Element(k, n));
        }
    }
    Set(c, var::collectible_state, -1);
    Set(c, var::log_position, 7);
    Set(c, var::log_text_pages, 0);
    Set(c, var::log_text_page_offset, -4);
    Set(c, var::log_text_set, 0);
    Set(c, var::btn_log_page_down, 3631);
}

void Lock(const Store& store, CInstance* c, double cat, double n) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_grid_set, store.grid, cat, n, 1);
}
void ModType(const Store& store, CInstance* c, const char* key, double type) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_map_replace, store.map, key, type);
}
// Forgets the page surface, as a lost one reads.
void LoseSurface(CInstance* c) {
    script::Value r;
    const double s = script::GetOf(kMainMenuGenerator, var::log_surf);
    if (script::Truth(script::BuiltinReal(c, c, builtin::surface_exists, s)))
        script::Builtin(c, c, r, builtin::surface_free, s);
    SetOf(kMainMenuGenerator, var::log_surf, -1);
}

// One draw as the lines show it: sprites by number and place from the stone,
// through a shader or onto the page surface; texts with their draw state.
std::string Show(const gameharness::DrawCall& d, double surface) {
    // On the surface its own places; on the screen the stone's.
    const bool onSurface = d.target >= 0 && d.target == surface;
    const auto at = [onSurface](double x, double y) {
        return " " + Num(onSurface ? x : x - kX) + "," + Num(onSurface ? y : y - kY);
    };
    std::string line;
    if (d.function == "draw_sprite" && d.numbers.size() >= 4) {
        line = "s" + Num(d.numbers[0]) + at(d.numbers[2], d.numbers[3]);
    } else if (d.function == "draw_text" && d.numbers.size() >= 2) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "%06X", uint32_t(d.colour < 0 ? 0 : d.colour));
        line = "'" + d.text + "'" + at(d.numbers[0], d.numbers[1]) + " " +
               "f" + Num(d.font) + " h" + Num(d.halign) + " v" +
               Num(d.valign) + " " + colour;
    } else if (d.function == "draw_surface" && d.numbers.size() >= 3) {
        line = std::string(d.numbers[0] == surface ? "surface" : "other surface") + at(d.numbers[1], d.numbers[2]);
    } else if (d.function == "surface_create") {
        line = "make";
        for (double n : d.numbers) line += " " + Num(n);
    } else if (d.function == "draw_clear_alpha") {
        line = "clear";
        for (double n : d.numbers) line += " " + Num(n);
    } else {
        line = d.function;
    }
    if (d.shader >= 0) line += " shader " + Num(d.shader);
    if (d.target >= 0) line += d.target == surface ? " on surface" : " on " + Num(d.target);
    return line;
}

struct LogCase {
    const char* name;
    std::function<void(CInstance* c, Store& store)> set;
    std::string want;
};

// The picture the log's lookup gives entry n of category cat, for the cells
// the cases draw: items, abilities, weapons by log number, heroes' idle
// sprites, enemies and bosses.
double Picture(int32_t cat, int32_t n) {
    static const std::map<int32_t, std::vector<double>> kPictures = {
        {0, {2412, 2416, 2420, 2424, 2428}},
        {2, {3213, 3208, 3203}},
        {3, {1019, 1021, 1023, 1050, 1051, 1052, 1066, 1112, 1122, 1087, 1089, 1085, 1025, 1138, 1100, 1151, 1163,
             1178, 1190, 1200, 1211, 1224, 1233, 1244, 1256, 1280, 1290, 1296, 1322, 1307}},
        {4, {730, 741, 752, 763, 774, 785, 796, 807, 829, 840}},
        {5, {3551, 3552}},
        {6, {3585, 3586}},
    };
    const auto it = kPictures.find(cat);
    return it != kPictures.end() && n >= 0 && size_t(n) < it->second.size() ? it->second[size_t(n)] : -1;
}

// The cell of entry i of a page, as the grid lays it out.
std::string Cell(double sprite, int32_t i, const char* more = "") {
    return "s" + Num(sprite) + " " + Num(23 + 34 * (i % 4)) + "," + Num(65 + 34 * (i / 4)) + more;
}

// A run of cases, one frame each, from the menu at rest with the log opened.
struct LogRun {
    controllerstep::StepRun run;
    std::vector<LogCase> cases;
    std::vector<hudtest::Statement> statements;
    Store store;
    int32_t first = -1;
    size_t mark = 0, hints = 0;
    int32_t controller = -4;

    LogRun() {
        run.harness.beforeFirstRoom = [this] { hudtest::TraceStatements(&statements); };
        run.afterStep = [this](int32_t frame, CInstance* c) {
            if (first >= 0 || !script::Eq(Get(c, var::state), game::row::MainMenuState) ||
                !playerselect::MenuAtRest(c))
                return;
            popupcase::PopupCaseRun::Open(c, 3);
            first = frame + 2;
        };
        run.harness.WatchEvent(game::event::o_MainController_Draw_64, [this](CInstance* self, CInstance*) {
            const int32_t n = Case();
            if (n < 0) return;
            controller = self->id;
            Base(self, store);
            cases[size_t(n)].set(self, store);
            mark = statements.size();
            hints = 0;
        });
        run.harness.WatchScript(game::row::DrawMenuHint, [this](CInstance*, CInstance*, int, ScriptValue**) {
            if (Case() >= 0 && hints == 0) hints = statements.size();
        });
        run.before = [this](int32_t frame) {
            const int32_t n = frame - 1 - (first < 0 ? frame : first);
            if (first >= 0 && n >= 0 && n < int32_t(cases.size())) Read(n);
        };
    }
    int32_t Case() const {
        const int32_t n = run.harness.FramesStarted() - 1 - first;
        return first >= 0 && n >= 0 && n < int32_t(cases.size()) ? n : -1;
    }
    void Read(int32_t n) {
        if (store.generatorAway) {
            controllerstep::Call(controllerstep::Controller(), "instance_activate_object", {kMainMenuGenerator});
            SetGlobal(var::paused, 0);
            store.generatorAway = false;
        }
        const double surface = script::GetOf(kMainMenuGenerator, var::log_surf);
        const size_t end = hints ? hints : statements.size();
        std::string line;
        bool after = false;
        for (size_t i = mark; i < end && i < statements.size(); ++i) {
            const gameharness::DrawCall& d = statements[i].call;
            if (d.instance != controller || d.frame != first + n) continue;
            if (std::string(hudtest::BlockOfLine(statements[i].line)) != "popup") continue;
            bool state = d.function.rfind("draw_set_", 0) == 0 || d.function.rfind("shader_", 0) == 0;
            state = state || d.function == "surface_set_target" || d.function == "surface_reset_target";
            if (state) continue;
            if (!after) {
                after = d.function == "draw_sprite" && !d.numbers.empty() && d.numbers[0] == kLogPicture;
                continue;
            }
            line += (line.empty() ? "" : "; ") + Show(d, surface);
        }
        SetGlobal(var::font_small, store.smallFont);
        run.harness.Report(std::string(cases[size_t(n)].name) + " = " + (after ? line : "no log"));
    }
    std::map<std::string, std::string> Run() {
        std::map<std::string, std::string> lines =
            controllerstep::Lines(run.Run(int32_t(90 + cases.size())));
        for (const LogCase& k : cases) {
            EXPECT_TRUE(lines.count(k.name)) << "case " << k.name << " did not run";
            if (lines.count(k.name)) {
                EXPECT_EQ(lines.at(k.name), k.want) << k.name;
            }
        }
        return lines;
    }
};

const std::string kUnlit = "s3601 139,160; s3603 147,160; ";
const std::string kLit = "s3600 139,160; s3602 147,160; ";
std::string Counter(const char* text) { return std::string("'") + text + "' 74,36 f0 h1 v1 D8DCDF"; }

// The head: the arrows lit only on the live category row, the counter "1 / 1"
// unless there are pages P > 1, the page arrows and their glyphs by page p
// and P, by the input in use; then the grid by category, count and lock, and
// the cursor's frame on the grid rows.
TEST(HudPopupLog, TheHeadGridAndFrameFollowThePagesEntriesAndCursor) {
    LogRun run;
    const auto pages = [](double p, double page) {
        return [p, page](CInstance* c, Store&) {
            Set(c, var::collectibles_pages, p, 0);
            SetGlobal(var::collectibles_page_current, page);
        };
    };
    const std::string cells5 = Cell(Picture(0, 0), 0) + "; " + Cell(Picture(0, 1), 1, " shader 2") + "; " +
                               Cell(Picture(0, 2), 2) + "; " + Cell(3622, 3) + "; " + Cell(3622, 4);
    std::string weapons1;  // page 1 of 30 weapons, nothing found, entry 12 locked
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t n = 12 + i;
        weapons1 += (i ? "; " : "") + (n == 12 ? Cell(3622, i) : n == 23 ? Cell(Picture(3, 23), i)
                                                                        : Cell(Picture(3, n), i, " shader 2"));
    }
    std::string weapons2;  // page 2: 24 to 29
    for (int32_t i = 0; i < 6; ++i)
        weapons2 += (i ? "; " : "") + Cell(Picture(3, 24 + i), i, i == 0 ? " shader 2" : "");
    std::string heroes;  // 10 built in, the 4th locked, 2 custom (the first locked), each its badge alone
    for (int32_t i = 0; i < 10; ++i) heroes += (i ? "; " : "") + Cell(i == 3 ? 3622 : Picture(4, i), i);
    heroes += "; s3623 99,142; s3624 133,142";
    run.cases = {
        {"one page", pages(1, 0), kUnlit + Counter("1 / 1")},
        {"no pages, page 2", pages(0, 2), kUnlit + Counter("1 / 1")},
        {"negative pages", pages(-2, 0), kUnlit + Counter("1 / 1")},
        {"3 pages, first", pages(3, 0), kUnlit + Counter("1 / 3") + "; s3605 134,35; s3614 131,28"},
        {"3 pages, middle", pages(3, 1),
         kUnlit + Counter("2 / 3") + "; s3604 14,35; s3606 17,28; s3605 134,35; s3614 131,28"},
        {"3 pages, last", pages(3, 2), kUnlit + Counter("3 / 3") + "; s3604 14,35; s3606 17,28"},
        {"3 pages, middle, pad",
         [](CInstance* c, Store&) {
             Set(c, var::collectibles_pages, 3, 0);
             SetGlobal(var::collectibles_page_current, 1);
             SetGlobal(var::menu_gamepad, 1);
         },
         kUnlit + Counter("2 / 3") + "; s3604 14,35; s3607 17,28; s3605 134,35; s3615 131,28"},
        {"one page, page 1", pages(1, 1), kUnlit + Counter("1 / 1") + "; s3604 14,35; s3606 17,28; s3605 134,35; s3614 131,28"},
        // The category row lit: the cursor on it and the menus free, or the popup standing still.
        {"row 3, free, sliding", [](CInstance*, Store&) { SetGlobal(var::menu_lock, 0); }, kLit + Counter("1 / 1")},
        {"row 3, locked, still", [](CInstance* c, Store&) { Set(c, var::mm_popup_appear, 0); },
         kLit + Counter("1 / 1")},
        {"row 3, locked, closing",
         [](CInstance* c, Store&) {
             Set(c, var::mm_popup_appear, 0);
             Set(c, var::mm_popup_disappear, 1);
         },
         kUnlit + Counter("1 / 1")},
        {"row 0, free: frame", [](CInstance*, Store&) {
             SetGlobal(var::menu_lock, 0);
             SetGlobal(var::popup_index, 0);
         },
         kUnlit + Counter("1 / 1") + "; s3599 6,48"},
        {"row 2, column 3: frame", [](CInstance*, Store&) {
             SetGlobal(var::popup_index, 2);
             SetGlobal(var::popup_h_index, 3);
         },
         kUnlit + Counter("1 / 1") + "; s3599 108,116"},
        {"row 4: no frame", [](CInstance*, Store&) { SetGlobal(var::popup_index, 4); }, kUnlit + Counter("1 / 1")},
        // Items: found, not found (shader 2), found, locked, locked over a count.
        {"items, 5 entries",
         [](CInstance* c, Store& s) {
             Set(c, var::collectibles_count, 5, 0);
             Set(c, var::col_count, 1, Element(0, 0));
             Set(c, var::col_count, 3, Element(0, 2));
             Set(c, var::col_count, 2, Element(0, 4));
             Lock(s, c, 0, 3);
             Lock(s, c, 0, 4);
         },
         kUnlit + Counter("1 / 1") + "; " + cells5},
        {"items, a page past the count",
         [](CInstance* c, Store&) {
             Set(c, var::collectibles_count, 12, 0);
             Set(c, var::collectibles_pages, 2, 0);
             SetGlobal(var::collectibles_page_current, 1);
         },
         kUnlit + Counter("2 / 2") + "; s3604 14,35; s3606 17,28"},
        {"abilities: entry 0 always shown",
         [](CInstance* c, Store&) {
             SetGlobal(var::popup_collectibles_index, 2);
             Set(c, var::collectibles_count, 3, 2);
             Set(c, var::col_count, 1, Element(2, 2));
         },
         kUnlit + Counter("1 / 1") + "; " + Cell(Picture(2, 0), 0) + "; " + Cell(Picture(2, 1), 1, " shader 2") + "; " +
             Cell(Picture(2, 2), 2)},
        {"weapons, page 1: 23 always shown, 12 locked",
         [](CInstance* c, Store& s) {
             SetGlobal(var::popup_collectibles_index, 3);
             Set(c, var::collectibles_count, 30, 3);
             Set(c, var::collectibles_pages, 3, 3);
             SetGlobal(var::collectibles_page_current, 1);
             Lock(s, c, 3, 12);
         },
         kUnlit + Counter("2 / 3") + "; s3604 14,35; s3606 17,28; s3605 134,35; s3614 131,28; " + weapons1},
        {"weapons, page 2: 24 not, 25 to 29 always shown",
         [](CInstance* c, Store&) {
             SetGlobal(var::popup_collectibles_index, 3);
             Set(c, var::collectibles_count, 30, 3);
             Set(c, var::collectibles_pages, 3, 3);
             SetGlobal(var::collectibles_page_current, 2);
         },
         kUnlit + Counter("3 / 3") + "; s3604 14,35; s3606 17,28; " + weapons2},
        {"enemies: never locked, row 1 counts",
         [](CInstance* c, Store& s) {
             SetGlobal(var::popup_collectibles_index, 5);
             Set(c, var::collectibles_count, 2, 5);
             Set(c, var::col_enm, 5, Element(0, 0));
             Set(c, var::col_enm, 1, Element(1, 1));
             Lock(s, c, 5, 0);
             Lock(s, c, 5, 1);
         },
         kUnlit + Counter("1 / 1") + "; " + Cell(Picture(5, 0), 0, " shader 2") + "; " + Cell(Picture(5, 1), 1)},
        {"bosses: never locked",
         [](CInstance* c, Store& s) {
             SetGlobal(var::popup_collectibles_index, 6);
             Set(c, var::collectibles_count, 2, 6);
             Set(c, var::col_boss, 4, Element(1, 1));
             Lock(s, c, 6, 0);
         },
         kUnlit + Counter("1 / 1") + "; " + Cell(Picture(6, 0), 0, " shader 2") + "; " + Cell(Picture(6, 1), 1)},
        {"heroes with two custom ones",
         [](CInstance* c, Store& s) {
             SetGlobal(var::popup_collectibles_index, 4);
             Set(c, var::collectibles_count, 10, 4);
             SetGlobal(var::additional_characters, 2);
             Lock(s, c, 4, 3);
             Lock(s, c, 4, 10);
             ModType(s, c, "0_mod_type", 0);
             ModType(s, c, "1_mod_type", 1);
         },
         kUnlit + Counter("1 / 1") + "; " + heroes},
        {"heroes, page 1: custom ones only",
         [](CInstance* c, Store& s) {
             SetGlobal(var::popup_collectibles_index, 4);
             Set(c, var::collectibles_count, 11, 4);
             Set(c, var::collectibles_pages, 2, 4);
             SetGlobal(var::collectibles_page_current, 1);
             SetGlobal(var::additional_characters, 3);
             ModType(s, c, "1_mod_type", 0);
         },
         kUnlit + Counter("2 / 2") + "; s3604 14,35; s3606 17,28; s3623 31,74; s3624 65,74"},
        {"a category past the table", [](CInstance*, Store&) { SetGlobal(var::popup_collectibles_index, -1); },
         kUnlit + Counter("1 / 1")},
    };
    run.Run();
}

// The entry's page: straight onto the screen, or in languages 6, 9 and 10
// through the generator's 138x126 surface, which the frame that finds it
// missing makes without a page; the more-text glyph only there, also in that
// frame. A state that names none of the log's page scripts draws no page.
TEST(HudPopupLog, ThePageGoesThroughTheSurfaceInThreeLanguages) {
    LogRun run;
    const auto page = [](double lan, double pages, double set, bool lose) {
        return [lan, pages, set, lose](CInstance* c, Store&) {
            Set(c, var::collectible_state, kPageRow);
            SetGlobal(var::lan_number, lan);
            Set(c, var::log_text_pages, pages);
            Set(c, var::log_text_set, set);
            if (lose) LoseSurface(c);
        };
    };
    const std::string head = kUnlit + Counter("1 / 1") + "; ";
    const std::string direct = "'General' 150,25 f2 h0 v0 D8DCDF";
    const std::string onSurface =
        "clear 16777215 0 on surface; 'General' 4,5 f2 h0 v0 D8DCDF on surface; surface 146,24";
    const std::string made = "make 138 126; clear 16777215 0 on surface";
    run.cases = {
        {"english, page", page(0, 1, 1, false), head + direct},
        {"english, no page", [](CInstance*, Store&) {}, kUnlit + Counter("1 / 1")},
        {"english, not a page script",
         [](CInstance* c, Store&) { Set(c, var::collectible_state, game::row::UIDraw); }, kUnlit + Counter("1 / 1")},
        {"english, no script", [](CInstance* c, Store&) { Set(c, var::collectible_state, 99999); },
         kUnlit + Counter("1 / 1")},
        {"korean, surface lost", page(9, 1, 1, true), head + made + "; s3630 146,146"},
        {"korean, next frame", page(9, 1, 1, false), head + onSurface + "; s3630 146,146"},
        {"english after korean", page(0, 1, 1, false), head + direct},
        {"chinese, pad", [page](CInstance* c, Store& s) {
             page(6, 2, 1, false)(c, s);
             SetGlobal(var::menu_gamepad, 1);
         },
         head + onSurface + "; s3631 146,146"},
        {"japanese, text not set", page(10, 2, 0, false), head + onSurface},
        {"japanese, no more text", page(10, 0, 1, false), head + onSurface},
        {"japanese, no page", [](CInstance*, Store&) { SetGlobal(var::lan_number, 10); },
         kUnlit + Counter("1 / 1") + "; clear 16777215 0 on surface; surface 146,24"},
        {"japanese, lost again", page(10, 1, 1, true), head + made + "; s3630 146,146"},
        // Paused with no generator to hold the surface: no page, and none made.
        {"korean, no generator", [page](CInstance* c, Store& s) {
             page(9, 1, 1, false)(c, s);
             controllerstep::Call(c, "instance_deactivate_object", {kMainMenuGenerator});
             s.generatorAway = true;
             SetGlobal(var::paused, 1);
         },
         head + "s3630 146,146"},
        {"korean, generator back", page(9, 1, 1, false), head + onSurface + "; s3630 146,146"},
    };
    run.Run();
    EXPECT_EQ(run.run.harness.report.find("other surface"), std::string::npos);
}

}  // namespace popuplogtest
