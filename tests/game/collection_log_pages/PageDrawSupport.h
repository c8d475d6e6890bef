// What the tests of the log's entry, hero and custom hero pages share: a run
// of draw cases with the log's popup open in the generated game (the real
// main menu brought to rest through the real start-up), each case setting
// what a page reads right before a frame's GUI draw; the page's own draws
// (from the page script's start to the popup's next statement, or to the end
// of the page surface) as lines, on the surface in its own places, on the
// screen from the stone's corner; the calls of the description wrapper by
// frame; and the languages' small fonts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/hud/PopupCaseSupport.h"
#include "tests/game/hud/PopupDrawSupport.h"

namespace logpages {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr double kX = 100, kY = 30;  // where every case puts the popup stone
constexpr double kLog = 3;           // the log's popup
constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;

// A language as a case takes it: its number and its small font.
struct Language {
    const char* name;
    double number, font, lineHeight;
};
constexpr Language kEnglish{"en", 0, 0, 8};
constexpr Language kSpanish{"es", 7, 0, 8};
constexpr Language kChinese{"zh", 6, 5, 14};
constexpr Language kKorean{"ko", 9, 5, 14};
constexpr Language kJapanese{"jp", 10, 5, 14};

// The popup selects the small font before it runs the page.
inline void Use(const Language& l) {
    script::SetGlobal(var::lan_number, l.number);
    script::SetGlobal(var::font_small, l.font);
    script::SetGlobal(var::font_small_lh, l.lineHeight);
}

inline void SetText(CInstance* c, const VariableRefEntry& v, const std::string& text) {
    script::Value t(text.c_str());
    script::Write(c, v.slot, *t);
}
inline std::string TextOf(CInstance* c, const VariableRefEntry& v) {
    script::Value t;
    script::Read(c, v.slot, *t);
    return t->Kind() == kKindString && t->GetStringText() ? t->GetStringText() : "unset";
}
// The language's text of the key replaced, in the map the game has loaded.
inline void SetLanguageText(CInstance* c, const char* key, const std::string& text) {
    script::Value map, r;
    script::ReadGlobal(var::lan_map.slot, *map);
    script::Builtin(c, c, r, builtin::ds_map_replace, map, key, text.c_str());
}

// A text with its line ends shown: "\n" as "/", a "#" turned into a line
// break ("\r\n") as "#".
inline std::string Escaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += '#';
            ++i;
        } else if (text[i] == '\n') {
            out += '/';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The lines the reads give, as the expectations write them: "ext x,y sSEP
// wWIDTH fFONT 'text'", "text x,y fFONT 'text'", "sprite N x,y", "font F".
inline std::string Ext(double x, double y, const std::string& text, double sep, double width, double font) {
    return "ext " + Num(x) + "," + Num(y) + " s" + Num(sep) + " w" + Num(width) + " f" + Num(font) + " '" +
           Escaped(text) + "'";
}
inline std::string Text(double x, double y, const std::string& text, double font) {
    return "text " + Num(x) + "," + Num(y) + " f" + Num(font) + " '" + Escaped(text) + "'";
}
inline std::string Sprite(double sprite, double x, double y) {
    return "sprite " + Num(sprite) + " " + Num(x) + "," + Num(y);
}
inline std::string Font(double font) { return "font " + Num(font); }

// Lines joined as the reads join them.
inline std::string J(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

// What a case may change among the numbers, put back before the next frame.
inline popupdraw::Snapshot Kept() {
    popupdraw::Snapshot s;
    s.globals = {&var::lan_number, &var::font_small, &var::font_small_lh, &var::additional_characters,
                 &var::popup_index, &var::popup_collectibles_index};
    s.own = {&var::popup_stone_x, &var::popup_stone_y_current, &var::log_text_page_offset, &var::log_locked};
    return s;
}

// The log's page rows, which the run watches to find where a page starts.
constexpr int32_t kFirstPage = game::row::Col_Gen_Items, kLastPage = game::row::Col_Char_Custom;

struct PageRun : popupdraw::DrawRun {
    std::vector<size_t> pageStarts;  // statements before each page run
    std::vector<int32_t> pageFrames;
    std::map<int32_t, int32_t> wraps;  // calls of the description wrapper by frame

    PageRun() : popupdraw::DrawRun(Kept()) {
        gameharness::GameHarness& h = run.run.harness;
        for (int32_t row = game::row::Col_Items; row <= kLastPage; ++row)
            h.WatchScript(row, [this](CInstance*, CInstance*, int, ScriptValue**) {
                pageStarts.push_back(statements.size());
                pageFrames.push_back(Now());
            });
        h.WatchScript(game::row::WrapText, [this](CInstance*, CInstance*, int, ScriptValue**) { ++wraps[Now()]; });
        prepare = [](CInstance* c) {
            using namespace script;
            Set(c, var::popup_stone_x, kX);
            Set(c, var::popup_stone_y_current, kY);
            SetGlobal(var::popup_content, kLog);
            SetGlobal(var::popup_index, 3);
            Set(c, var::log_text_page_offset, 0);
            Use(kEnglish);
            // The page surface made already, so that the case's frame draws its page.
            Value r;
            const double surface = GetOf(kMainMenuGenerator, var::log_surf);
            if (!Truth(BuiltinReal(c, c, builtin::surface_exists, surface)))
                SetOf(kMainMenuGenerator, var::log_surf, BuiltinReal(c, c, builtin::surface_create, 138, 126));
        };
    }

    // The page's draws of the case's frame (the last page run in it), as lines.
    std::string Page(CInstance* c) const {
        const int32_t frame = run.start;
        const size_t from = Start();
        if (from == statements.size()) return "no page";
        const double surface = script::GetOf(kMainMenuGenerator, var::log_surf);
        std::string out;
        for (size_t i = from; i < End(c, from); ++i) {
            const gameharness::DrawCall& d = statements[i].call;
            if (d.frame == frame && d.instance == c->id) out += (out.empty() ? "" : "; ") + Show(d, surface);
        }
        return out;
    }
    // Where the case frame's page run starts among the statements, and where
    // it ends: at the page surface's end, or at the popup's next line of its
    // own (the page runs within one).
    size_t Start() const {
        size_t from = statements.size();
        for (size_t i = 0; i < pageFrames.size(); ++i)
            if (pageFrames[i] == run.start) from = pageStarts[i];
        return from;
    }
    size_t End(CInstance* c, size_t from) const {
        int32_t line = -1;
        for (size_t i = from; i < statements.size(); ++i) {
            const hudtest::Statement& s = statements[i];
            if (s.call.frame != run.start || s.call.instance != c->id) continue;
            if (line < 0) line = s.line;
            if (s.call.function == "surface_reset_target" || s.line != line) return i;
        }
        return statements.size();
    }
    // The font in force once the page has run: the one the next statement found.
    std::string FontAfter(CInstance* c) const {
        const size_t end = End(c, Start());
        return end < statements.size() ? Num(statements[end].call.font) : "none";
    }

    static std::string Show(const gameharness::DrawCall& d, double surface) {
        const bool onSurface = d.target >= 0 && d.target == surface;
        const double dx = onSurface ? 0 : kX, dy = onSurface ? 0 : kY;
        const std::string where = onSurface ? "" : d.target >= 0 ? " on " + Num(d.target) : "";
        const std::string text = d.texts.empty() ? "" : d.texts.front();
        const auto& n = d.numbers;
        if (d.function == "draw_text_ext" && n.size() >= 4)
            return Ext(n[0] - dx, n[1] - dy, text, n[2], n[3], d.font) + where;
        if (d.function == "draw_text" && n.size() >= 2) return Text(n[0] - dx, n[1] - dy, text, d.font) + where;
        if (d.function == "draw_sprite" && n.size() >= 4) return Sprite(n[0], n[2] - dx, n[3] - dy) + where;
        if (d.function == "draw_set_font" && !n.empty()) return Font(n[0]);
        std::string line = d.function;
        for (double v : n) line += " " + Num(v);
        return line + where;
    }

    // A case of one frame: its set, then what its read makes of that frame.
    void Case(const std::string& name, std::function<void(CInstance*)> set,
              std::function<std::string(PageRun&, CInstance*)> read) {
        Add(name, kLog, std::move(set), [this, read](CInstance* c) { return read(*this, c); });
    }
    // The page's draws of the case's frame.
    void Case(const std::string& name, std::function<void(CInstance*)> set) {
        Case(name, std::move(set), [](PageRun& r, CInstance* c) { return r.Page(c); });
    }
    // A case read after `frames` frames of drawing (its own and those after it).
    void LongCase(const std::string& name, int32_t frames, std::function<void(CInstance*)> set,
                  std::function<std::string(PageRun&, CInstance*)> read) {
        Case(name, std::move(set), read);
        popupcase::Case& k = run.cases.back();
        k.steps = frames + 1;
        k.read = [this, read, frames](int32_t step, CInstance* c, const std::string&) {
            return step == frames ? read(*this, c) : std::string();
        };
    }

    // The wrapper's calls in the case's frame and the frames after it.
    std::string Wraps(int32_t frames) const {
        std::string out;
        for (int32_t f = 0; f < frames; ++f) {
            const auto it = wraps.find(run.start + f);
            out += (f ? " " : "") + Num(it == wraps.end() ? 0 : it->second);
        }
        return out;
    }

    // Runs the cases and checks each against its expectation.
    void Expect(const std::map<std::string, std::string>& want) {
        const std::map<std::string, std::string> lines = run.Run();
        for (const auto& [name, line] : want) {
            ASSERT_TRUE(lines.count(name)) << name;
            EXPECT_EQ(lines.at(name), line) << name;
        }
    }
};

}  // namespace logpages
