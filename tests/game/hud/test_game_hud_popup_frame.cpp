// The popup panel's frame (the dim, the stone, the title and the menu rows)
// and the reset and rename popups' messages, drawn by the real controller in
// the generated game: the main menu is brought to rest through the real
// start-up and a popup is opened as its opener does; each case sets what the
// draw reads right before one frame's GUI draw and reads that frame's
// popup draws (every value it set is put back before the next frame).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/game/hud/HudSupport.h"
#include "tests/game/hud/PopupCaseSupport.h"
#include "tests/game/hud/PopupDrawSupport.h"

namespace popupframetest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr double kX = 95, kY = 30;  // where the cases put the stone
constexpr double kMenuY = 150;      // the list hangs 16 above this
constexpr int32_t kHintLine = 1966;  // the hint row's first line: not the frame's

// Every text the frame may look up, put in the language as "[key]" so a
// drawn text names its key.
void MarkTexts(CInstance* c) {
    using namespace script;
    Value map, r;
    ReadGlobal(var::lan_map.slot, *map);
    for (const char* key : {"keyboard_layout", "controller_layout", "reset_save", "name", "reset_msg", "rename_msg"}) {
        const std::string text = std::string("[") + key + "]";
        Builtin(c, c, r, builtin::ds_map_replace, map, key, text.c_str());
    }
}

// What a case may change, put back before the next frame.
popupdraw::Snapshot Kept() {
    popupdraw::Snapshot s;
    s.globals = {&var::paused, &var::menu_lock, &var::popup_content, &var::popup_index,
                 &var::run,    &var::players,   &var::waiting_key};
    s.own = {&var::mm_popup_mode, &var::mm_popup_appear, &var::mm_popup_disappear, &var::pause_index_depth,
             &var::popup_menu_index_show, &var::popup_menu_index_count, &var::popup_menu_y};
    return s;
}

std::string Hex(double colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", uint32_t(colour < 0 ? 0 : colour));
    return text;
}

// A draw as the tests compare it: a rectangle with its alpha, a sprite, a
// text with its colour and alignments (and "ext" with its spacing and width).
std::string Show(const gameharness::DrawCall& d) {
    std::string line = d.function;
    for (double n : d.numbers) line += " " + Num(n);
    for (const std::string& t : d.texts) line += " \"" + t + "\"";
    // Alpha is kept in 256 steps: two decimals tell 0.7 from 1.
    if (d.function == "draw_rectangle_colour") line += " a" + Num(std::round(d.alpha * 100) / 100);
    if (d.function.rfind("draw_text", 0) == 0)
        line += " | " + Hex(d.colour) + " h" + Num(d.halign) + " v" + Num(d.valign);
    return line;
}

// A draw-case run with the stone in the cases' place and the texts marked.
struct FrameRun : popupdraw::DrawRun {
    FrameRun() : popupdraw::DrawRun(Kept()) {
        prepare = [](CInstance* self) {
            MarkTexts(self);
            using namespace script;
            Set(self, var::popup_stone_x, kX);
            Set(self, var::popup_stone_y_current, kY);
            Set(self, var::popup_text_offset, 0);
            Set(self, var::popup_menu_y, kMenuY);
        };
    }

    // The popup block's draws of the case's frame before its hint row, as
    // lines (Show); `keep` picks among them.
    std::string Drawn(CInstance* c, const std::function<bool(const gameharness::DrawCall&)>& keep) {
        std::string text;
        for (const hudtest::Statement* s : PopupStatements(c, [&keep](const hudtest::Statement& s) {
                 return s.line < kHintLine && keep(s.call);
             }))
            text += (text.empty() ? "" : " ; ") + Show(s->call);
        return text;
    }

    void Add(const std::string& name, double kind, std::function<void(CInstance*)> set,
             std::function<std::string(FrameRun&, CInstance*)> read) {
        popupdraw::DrawRun::Add(name, kind, std::move(set), [this, read](CInstance* c) { return read(*this, c); });
    }
};

void Rows(CInstance* c, std::initializer_list<const char*> texts, double first) {
    using namespace script;
    int32_t i = int32_t(first);
    for (const char* t : texts) {
        Value v;
        v->SetString(t);
        Write(c, var::popup_menu.slot, *v, i++);
    }
}

bool MenuText(const gameharness::DrawCall& d) {
    return d.function == "draw_text" && d.font == script::GetGlobal(var::font_menu);
}

constexpr double Rgb(int r, int g, int b) { return double(r | (g << 8) | (b << 16)); }

// Draws in order, as Drawn gives them.
std::string J(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& p : parts)
        if (!p.empty()) text += (text.empty() ? "" : " ; ") + p;
    return text;
}

// A text drawn twice as the panel draws it: the lower copy a pixel down, then the face.
std::string Twice(double x, double y, const std::string& text, double lower, double face, double halign = 1) {
    const std::string state = " h" + Num(halign) + " v1";
    return "draw_text " + Num(x) + " " + Num(y + 1) + " \"" + text + "\" | " + Hex(lower) + state + " ; draw_text " +
           Num(x) + " " + Num(y) + " \"" + text + "\" | " + Hex(face) + state;
}

// The panel: the screen dimmed at 0.7, the stone where the popup stands; the
// title (contents 1, 2, 4, 5 their own, any other but 0 and 3 a blank) twice
// a pixel apart; the rows hung from the last one, 16 above popup_menu_y, each
// selected while the cursor is live, greyed at depth or on a daily run's
// restart, else normal. A row the popup never wrote is not drawn.
TEST(HudPopupFrame, ThePanelDimsShowsTheStoneTheTitleAndTheRowsInTheirLooks) {
    const double selLow = Rgb(222, 142, 35), selFace = Rgb(236, 203, 72);
    const double normLow = Rgb(126, 125, 114), normFace = Rgb(62, 59, 54);
    const double greyLow = Rgb(111, 110, 100), greyFace = Rgb(92, 91, 82);
    const double titleLow = Rgb(115, 114, 104), titleFace = Rgb(90, 87, 79);
    const double cx = kX + 144;
    // Row i of a list whose last row is `last`.
    const auto rowY = [](double i, double last) { return kY + kMenuY - (last + 1) * 16 + i * 16; };
    const auto list = [](CInstance* c, std::initializer_list<const char*> texts, double first, double index) {
        Rows(c, texts, first);
        script::Set(c, var::popup_menu_index_show, first);
        script::Set(c, var::popup_menu_index_count, first + double(texts.size()) - 1);
        script::SetGlobal(var::popup_index, index);
    };
    const auto panel = [](const gameharness::DrawCall& d) {
        return d.function == "draw_rectangle_colour" || d.function == "draw_sprite" || MenuText(d);
    };
    FrameRun run;
    std::map<std::string, std::string> want;

    // The main menu's reset popup, cursor on "back": dim, stone, title, rows.
    run.Add("reset popup", 4, [list](CInstance* c) { list(c, {"[reset]", "[back]"}, 0, 1); },
            [panel](FrameRun& r, CInstance* c) { return r.Drawn(c, panel); });
    want["reset popup"] = J({"draw_rectangle_colour 0 0 480 270 0 0 0 0 0 a0.7", "draw_sprite 3591 0 95 30",
                             Twice(cx, kY + 33, "[reset_save]", titleLow, titleFace),
                             Twice(cx, rowY(0, 1), "[reset]", normLow, normFace),
                             Twice(cx, rowY(1, 1), "[back]", selLow, selFace)});
    // No row lights while the lock is set and the popup slides.
    run.Add("sliding in", 4, [list](CInstance* c) {
        list(c, {"[reset]", "[back]"}, 0, 1);
        script::Set(c, var::mm_popup_appear, 1);
        script::SetGlobal(var::menu_lock, 1);
    }, [](FrameRun& r, CInstance* c) { return r.Drawn(c, MenuText); });
    want["sliding in"] = J({Twice(cx, kY + 33, "[reset_save]", titleLow, titleFace),
                            Twice(cx, rowY(0, 1), "[reset]", normLow, normFace),
                            Twice(cx, rowY(1, 1), "[back]", normLow, normFace)});
    // A popup standing still lights its cursor's row even under the lock.
    run.Add("still, locked", 4, [list](CInstance* c) {
        list(c, {"[reset]", "[back]"}, 0, 0);
        script::SetGlobal(var::menu_lock, 1);
    }, [](FrameRun& r, CInstance* c) { return r.Drawn(c, MenuText); });
    want["still, locked"] = J({Twice(cx, kY + 33, "[reset_save]", titleLow, titleFace),
                               Twice(cx, rowY(0, 1), "[reset]", selLow, selFace),
                               Twice(cx, rowY(1, 1), "[back]", normLow, normFace)});
    // Titles by content (no rows: the first shown row lies past the last).
    const std::pair<double, const char*> titles[] = {{1, "[keyboard_layout]"}, {2, "[controller_layout]"},
                                                     {5, "[name]"},            {6, " "},
                                                     {7, " "},                 {-1, " "},
                                                     {2.5, " "},               {3, nullptr}};
    for (const auto& entry : titles) {
        const double content = entry.first;
        const char* title = entry.second;
        const std::string name = "title " + Num(content);
        run.Add(name, 4, [content](CInstance* c) {
            script::SetGlobal(var::popup_content, content);
            // The collection log's page reads its category's row, which the
            // log's popup content writes (the rows past the others' two).
            if (content == 3) {
                script::Value r;
                script::Script(c, c, r, game::row::PopupContent);
            }
            script::Set(c, var::popup_menu_index_show, 1);
            script::Set(c, var::popup_menu_index_count, 0);
        }, [](FrameRun& r, CInstance* c) { return r.Drawn(c, MenuText); });
        want[name] = title ? Twice(cx, kY + 33, title, titleLow, titleFace) : "";
    }
    // A daily run's pause, drawn while paused whatever the menu's popup mode:
    // the restart row (3 with one player, 2 with more) greyed, but lit under
    // the cursor; the pause shows no title.
    for (double players : {1.0, 2.0})
        for (double cursorOnRestart : {0.0, 1.0}) {
            const std::string name = "daily pause " + Num(players) + (cursorOnRestart > 0 ? " on restart" : "");
            const double first = players < 2 ? 2 : 1;
            run.Add(name, 4, [list, players, first, cursorOnRestart](CInstance* c) {
                using namespace script;
                SetGlobal(var::paused, 1);
                Set(c, var::mm_popup_mode, 0);
                SetGlobal(var::popup_content, 0);
                SetGlobal(var::run, 2);
                SetGlobal(var::players, players);
                SetGlobal(var::menu_lock, 0);
                list(c, {"[continue]", "[restart]", "[quit]"}, first, cursorOnRestart > 0 ? first + 1 : first + 2);
            }, [](FrameRun& r, CInstance* c) { return r.Drawn(c, MenuText); });
            const double last = first + 2;
            want[name] = J({Twice(cx, rowY(first, last), "[continue]", normLow, normFace),
                            cursorOnRestart > 0 ? Twice(cx, rowY(first + 1, last), "[restart]", selLow, selFace)
                                                : Twice(cx, rowY(first + 1, last), "[restart]", greyLow, greyFace),
                            cursorOnRestart > 0 ? Twice(cx, rowY(last, last), "[quit]", normLow, normFace)
                                                : Twice(cx, rowY(last, last), "[quit]", selLow, selFace)});
        }
    // At depth every row but the cursor's is greyed.
    run.Add("depth", 4, [list](CInstance* c) {
        list(c, {"[a]", "[b]", "[c]"}, 0, 0);
        script::Set(c, var::pause_index_depth, 1);
    }, [](FrameRun& r, CInstance* c) { return r.Drawn(c, MenuText); });
    want["depth"] = J({Twice(cx, kY + 33, "[reset_save]", titleLow, titleFace),
                       Twice(cx, rowY(0, 2), "[a]", selLow, selFace), Twice(cx, rowY(1, 2), "[b]", greyLow, greyFace),
                       Twice(cx, rowY(2, 2), "[c]", greyLow, greyFace)});
    // The menu's popup mode at 0 outside a pause: no panel at all.
    run.Add("closed", 4, [](CInstance* c) { script::Set(c, var::mm_popup_mode, 0); },
            [](FrameRun& r, CInstance* c) { return r.Drawn(c, [](const gameharness::DrawCall&) { return true; }); });
    want["closed"] = "";

    const auto lines = run.run.Run();
    for (const auto& [name, expected] : want) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(lines.count(name)) << "no line";
        EXPECT_EQ(lines.at(name), expected);
    }
}

// The reset and rename popups: the message in the small font, wrapped at
// 220 and centred on the stone; the name in the medium font twice, in the
// typing colours while a name is typed (with "_" after the centred name's
// last letter on the marker's frames) and the resting ones otherwise.
TEST(HudPopupFrame, TheMessagesWrapAndTheNameShowsWhetherItIsBeingTyped) {
    struct NameCase {
        const char* name;
        double content, waiting, marker;
        const char* user;
    };
    const NameCase cases[] = {
        {"reset", 4, 0, 0, "Wren"},
        {"typing, marker", 5, 1, 1, "Wren Tailor"},
        {"typing, empty name", 5, 1, 1, ""},
        {"typing, no marker", 5, 1, 0, "Wren"},
        {"resting, marker", 5, 0, 1, "Wren"},
    };
    FrameRun run;
    for (const NameCase& k : cases)
        run.Add(k.name, k.content, [k](CInstance* c) {
            using namespace script;
            SetGlobal(var::popup_content, k.content);
            SetGlobal(var::waiting_key, k.waiting);
            Set(c, var::enter_letter_marker, k.marker);
            Value name;
            name->SetString(k.user);
            Write(c, var::user_name.slot, *name);
            Set(c, var::popup_menu_index_show, 1);
            Set(c, var::popup_menu_index_count, 0);
        }, [](FrameRun& r, CInstance* c) {
            using namespace script;
            const double medium = GetGlobal(var::font_medium), small = GetGlobal(var::font_small);
            const std::string drawn = r.Drawn(c, [medium, small](const gameharness::DrawCall& d) {
                return (d.function == "draw_text_ext" && d.font == small) ||
                       (d.function == "draw_text" && d.font == medium);
            });
            // What the expectations need of the game: the small font's line
            // spacing and the name's width in the medium font.
            Value name, width, r2;
            Read(c, var::user_name.slot, *name);
            Builtin(c, c, r2, builtin::draw_set_font, medium);
            Builtin(c, c, width, builtin::string_width, name.Get());
            return drawn + " | lh " + Num(GetGlobal(var::font_small_lh)) + " width " + Num(width.Real());
        });
    const auto lines = run.run.Run();
    const double cx = kX + 144, message = Rgb(223, 220, 216), marker = Rgb(87, 85, 78);
    for (const NameCase& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(lines.count(k.name));
        const std::string got = lines.at(k.name);
        const size_t tail = got.rfind(" | lh ");
        ASSERT_NE(tail, std::string::npos);
        const double lh = std::atof(got.c_str() + tail + 6);
        const double width = std::atof(got.c_str() + got.rfind(" width ") + 7);
        const bool typing = k.waiting == 1;
        std::string want = "draw_text_ext " + Num(cx) + " " + Num(kY + (k.content == 4 ? 93 : 68)) + " " + Num(lh) +
                           " 220 \"[" + (k.content == 4 ? "reset_msg" : "rename_msg") + "]\" | " + Hex(message) +
                           " h1 v1";
        if (k.content == 5) {
            want = J({want, Twice(cx, kY + 110, k.user, typing ? Rgb(126, 125, 114) : Rgb(111, 110, 100),
                                  typing ? Rgb(62, 59, 54) : Rgb(92, 91, 82))});
            if (typing && k.marker == 1)
                want = J({want, "draw_text " + Num(cx + std::nearbyint(width * 0.5)) + " " + Num(kY + 111) + " \"_\" | " +
                                    Hex(marker) + " h0 v1"});
        }
        EXPECT_EQ(got.substr(0, tail), want);
        if (std::string(k.user).empty()) {
            EXPECT_EQ(width, 0);
        }
        if (k.content == 5 && std::string(k.user).size() > 4) {
            EXPECT_GT(width, 30);
        }
    }
}

}  // namespace popupframetest
