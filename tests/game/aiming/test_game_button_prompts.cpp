// The prompts over the players: the keyboard player's key cap for the action
// binding (the cap's picture naming the bound key), the item label beside it
// (its layouts, colours, end caps and its surface's life), and both on the
// players of a running level.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/items/FloorItemSupport.h"
#include "tests/game/hud/HudSupport.h"

namespace button_prompts {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr int32_t kButtonText = game::object::o_ingame_button_text;
constexpr double kPadGlyph = 906;

CInstance* Live(double id) {
    CInstance* i = id >= kFirstInstanceId ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i && (i->instanceFlags & kInstanceMarkedForDestruction) == 0 ? i : nullptr;
}

double Glyph(CInstance* c) { return script::ScriptReal(c, c, game::row::SetInteractButtonSprite); }

// ---------------------------------------------------------------------------
// The key caps

TEST(ButtonPrompts, EveryActionKeyShowsItsOwnCapAndAnyOtherKeyTheQuestionCap) {
    struct Odd {
        const char* name;
        double key;
        double glyph;
    };
    // Near a code within the engine's tolerance, and what is no key at all.
    const Odd odd[] = {{"Y a millionth over", 89.000001, 870}, {"A a little under", 64.999991, 861},
                       {"Y too far over", 89.00002, 894},      {"enter", 13, 894},
                       {"escape", 27, 894},                     {"F1", 112, 894},
                       {"keypad 0", 96, 894},                   {"control", 17, 894},
                       {"alt", 18, 894},                        {"below every key", -1, 894},
                       {"far past", 1e9, 894},                  {"half a code", 65.5, 894}};
    controllerstep::StepRun run;
    run.afterStep = [&](int32_t f, CInstance* c) {
        if (f != 2) return;
        std::string capped;
        int32_t others = 0, otherGlyphs = 0;
        for (int32_t key = 0; key <= 255; ++key) {
            script::SetGlobal(var::bind_key_action, key);
            const double g = Glyph(c);
            if (g == 894) {
                ++others;
                continue;
            }
            if (g < 851 || g > 905) ++otherGlyphs;
            capped += std::to_string(key) + ":" + Num(g) + " ";
        }
        run.harness.Report("capped = " + capped);
        run.harness.Report("question caps = " + Num(others) + ", out of range " + Num(otherGlyphs));
        for (const Odd& o : odd) {
            script::SetGlobal(var::bind_key_action, o.key);
            run.harness.Report(std::string(o.name) + " = " + Num(Glyph(c)));
        }
        // A binding that is text names no key.
        script::Value text("89");
        script::WriteGlobal(var::bind_key_action.slot, *text);
        run.harness.Report("text = " + Num(Glyph(c)));
        script::SetGlobal(var::bind_key_action, 89);
        Glyph(c);
        run.harness.Report("binding kept = " + Num(script::GetGlobal(var::bind_key_action)));
    };
    const auto lines = controllerstep::Lines(run.Run(3));
    auto at = [&](const std::string& k) { return lines.count(k) ? lines.at(k) : "none"; };
    EXPECT_EQ(at("capped"),
              "8:893 9:905 16:903 32:904 33:902 34:901 35:898 36:899 37:889 38:887 "
              "39:890 40:888 45:900 46:897 48:851 49:852 50:853 51:854 52:855 53:856 "
              "54:857 55:858 56:859 57:860 65:861 66:862 67:863 68:864 69:865 70:866 "
              "71:867 72:868 73:869 74:871 75:872 76:873 77:874 78:875 79:876 80:877 "
              "81:878 82:879 83:880 84:881 85:882 86:883 87:884 88:885 89:870 90:886 "
              "162:895 163:896 164:891 165:892 ");
    EXPECT_EQ(at("question caps"), "202, out of range 0");
    for (const Odd& o : odd) EXPECT_EQ(at(o.name), Num(o.glyph)) << o.name;
    EXPECT_EQ(at("text"), "894");
    EXPECT_EQ(at("binding kept"), "89");
}

// The art of each sprite of the game's manifest, by index (its last column);
// a slim key cap ("slimkey_<name>") as the cap of that name it is.
std::map<double, std::string> ManifestArt() {
    std::ifstream in(std::string(GAME_MANIFEST_DIR) + "/sprites.tsv");
    std::map<double, std::string> art;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        const size_t tab = line.find('\t'), last = line.rfind('\t');
        std::string kind = line.substr(last + 1);
        if (kind.rfind("slimkey_", 0) == 0) kind = "key_" + kind.substr(8);
        art[std::stod(line.substr(0, tab))] = kind;
    }
    return art;
}

// Whatever key is bound to the action, the cap the keyboard player is shown
// is drawn with that key's name as the key-name table gives it (its picture
// for the arrows, Space and Shift); a key the table does not name gets the
// question cap. Rebinding the action changes the cap with it.
TEST(ButtonPrompts, TheCapOfTheBoundActionKeyIsDrawnWithThatKeysName) {
    const std::map<double, std::string> art = ManifestArt();
    ASSERT_FALSE(art.empty());
    controllerstep::StepRun run;
    run.afterStep = [&](int32_t f, CInstance* c) {
        if (f != 2) return;
        int32_t named = 0;
        std::string wrong;
        for (int32_t key = 0; key <= 255; ++key) {
            script::SetGlobal(var::bind_key_action, key);
            const double glyph = Glyph(c);
            script::Value name;
            script::Script(c, c, name, game::row::SetKeyText, double(key));
            const char* text = name->Kind() == kKindString ? name->GetStringText() : nullptr;
            const std::string wanted = text && std::string(text) != ":(" ? std::string("key_") + text : "key_?";
            if (wanted != "key_?") ++named;
            const auto found = art.find(glyph);
            const std::string drawn = found == art.end() ? "(none)" : found->second;
            if (drawn != wanted) wrong += std::to_string(key) + ":" + drawn + " ";
        }
        run.harness.Report("named = " + Num(named));
        run.harness.Report("wrong = " + (wrong.empty() ? std::string("none") : wrong));
        // Rebound from E to Space and back: the cap follows.
        script::SetGlobal(var::bind_key_action, 69);
        const double e = Glyph(c);
        script::SetGlobal(var::bind_key_action, 32);
        const double space = Glyph(c);
        run.harness.Report("rebound = " + art.at(e) + " " + art.at(space));
    };
    const auto lines = controllerstep::Lines(run.Run(3));
    auto at = [&](const std::string& k) { return lines.count(k) ? lines.at(k) : "none"; };
    EXPECT_EQ(at("named"), "54");
    EXPECT_EQ(at("wrong"), "none");
    EXPECT_EQ(at("rebound"), "key_E key_SPACE");
}

// ---------------------------------------------------------------------------
// The label

// A draw of a label as a line: the call, its numbers and text, its colour,
// and where it went (the label's surface or the room); a text's font and
// alignment too.
std::string Line(const gameharness::DrawCall& d, double surface) {
    std::string line = d.function;
    for (double n : d.numbers) line += " " + hudtest::N(n);
    for (const std::string& t : d.texts) line += " \"" + t + "\"";
    // A clear does not use the colour in force.
    if (d.function != "draw_clear_alpha") {
        char colour[16];
        std::snprintf(colour, sizeof colour, "%06X", uint32_t(d.colour < 0 ? 0 : d.colour));
        line += std::string(" | ") + colour;
    }
    if (d.function == "draw_text")
        line += " f" + hudtest::N(d.font) + " h" + hudtest::N(d.halign) + " v" + hudtest::N(d.valign);
    // Outside a surface of its own the draw goes to the room (the application surface, 0).
    line += d.target == surface ? " surface" : d.target <= 0 ? " room" : " target " + hudtest::N(d.target);
    return line;
}

std::vector<std::string> DrawsOf(const gameharness::GameHarness& h, int32_t frame, double id, double surface) {
    std::vector<std::string> lines;
    for (const gameharness::DrawCall& d : h.draws)
        if (d.frame == frame && d.instance == int32_t(id)) lines.push_back(Line(d, surface));
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "; ") + l;
    return out.empty() ? "nothing" : out;
}

std::string Hex(double colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", uint32_t(colour));
    return text;
}

// The label's draws each layout gives, for the name's width w and the
// font in use.
struct LabelLook {
    double nh, textLeft, textRight, textY, surfY;
    double caps[4];  // item right, artefact right, item left, artefact left
};
constexpr LabelLook kTall{14, 4, 2, 13, 7, {918, 920, 917, 919}};
constexpr LabelLook kPlain{9, 4, 3, 4, 5, {914, 916, 913, 915}};
const std::string kLightBox = Hex(229 + 230 * 256.0 + 223 * 65536.0), kDarkText = Hex(55 + 55 * 256.0 + 53 * 65536.0);
const std::string kDarkBox = Hex(30 + 30 * 256.0 + 30 * 65536.0), kLightText = Hex(235 + 234 * 256.0 + 233 * 65536.0);

std::string Expected(const LabelLook& l, bool artefact, double x, double y, double w, const std::string& name,
                     double font) {
    const bool left = x < 272 - 0.00001;
    const std::string box = artefact ? kDarkBox : kLightBox, text = artefact ? kLightText : kDarkText;
    std::string out = "draw_clear_alpha 16777215 0 surface; ";
    if (left)
        out += "draw_rectangle 0 0 " + hudtest::N(w + 2) + " " + hudtest::N(l.nh) + " 0 | " + box + " surface; " +
               "draw_sprite " + hudtest::N(l.caps[artefact ? 1 : 0]) + " 0 " + hudtest::N(w + 2) + " 0 | " + box +
               " surface; ";
    else
        out += "draw_rectangle 3 0 " + hudtest::N(w + 5) + " " + hudtest::N(l.nh) + " 0 | " + box + " surface; " +
               "draw_sprite " + hudtest::N(l.caps[artefact ? 3 : 2]) + " 0 0 0 | " + box + " surface; ";
    out += "draw_text " + hudtest::N(left ? l.textLeft : l.textRight) + " " + hudtest::N(l.textY) + " \"" + name +
           "\" | " + text + " f" + hudtest::N(font) + " h0 v1 surface; ";
    out += "draw_surface <s> " + hudtest::N(left ? x + 4 : x - 9 - w) + " " + hudtest::N(y - l.surfY) + " | " + text +
           " room";
    return out;
}

struct LabelCase {
    double language;
    double x;
    double artefact;
    const char* name;
    bool tall;
};

TEST(ButtonPrompts, TheLabelDrawsItsBoxCapAndNameIntoItsSurfaceFromTheSecondFrameOnOnTheFreeSide) {
    const LabelCase cases[] = {
        {0, 100, 0, "Spear", false},      {0, 272, 1, "Spear", false},     {0, 271.9, 0, "Spear", false},
        {0, 272.000001, 0, "Spear", false}, {6, 300, 0, " ", true},        {9, 50, 2, "Golden gun", true},
        {10, 400, 1, "Ice cube", true},   {8, 120, 0, " ", false},         {11, 420, -1, "Reaper", false},
        {5, 20, 0, "A very long name that runs well past the right end of the label's own surface", false},
    };
    constexpr double kY = 100;
    constexpr int32_t kMake = 3;
    struct Made {
        double id = -1, surface = -1, w = 0;
        std::string firstFrame, secondFrame, created;
    };
    std::vector<Made> made(std::size(cases));
    controllerstep::StepRun run;
    run.afterStep = [&](int32_t f, CInstance* c) {
        if (f == kMake) {
            for (size_t k = 0; k < std::size(cases); ++k) {
                const LabelCase& lc = cases[k];
                script::SetGlobal(var::lan_number, lc.language);
                made[k].id = script::BuiltinReal(c, c, builtin::instance_create_depth, lc.x, kY, 0, kButtonText);
                CInstance* t = Live(made[k].id);
                if (!t) continue;
                made[k].created = "surface " + Num(script::Get(t, var::title_surf)) + " name \"" +
                                  flooritems::Text(t, var::item_name) + "\" artefact " +
                                  Num(script::Get(t, var::artefact));
                script::Value name(lc.name);
                script::Write(t, var::item_name.slot, *name);
                script::Set(t, var::artefact, lc.artefact);
                script::Set(t, var::visible, 1);
            }
            script::SetGlobal(var::lan_number, 0);
        }
        if (f == kMake + 1 || f == kMake + 2) {
            for (size_t k = 0; k < std::size(cases); ++k) {
                CInstance* t = Live(made[k].id);
                if (!t) continue;
                const double s = script::Get(t, var::title_surf);
                if (f == kMake + 1) {
                    made[k].surface = s;
                    made[k].firstFrame = Joined(DrawsOf(run.harness, kMake, made[k].id, s));
                } else {
                    made[k].secondFrame = Joined(DrawsOf(run.harness, kMake + 1, made[k].id, s));
                    if (s != made[k].surface) made[k].secondFrame += " (a new surface)";
                }
            }
        }
        if (f != kMake + 2) return;
        // The width in the label's font, as the engine measures it.
        script::Value r;
        script::Builtin(c, c, r, builtin::draw_set_font, script::GetGlobal(var::font_small));
        for (size_t k = 0; k < std::size(cases); ++k) {
            made[k].w = script::BuiltinReal(c, c, builtin::string_width, cases[k].name);
            const std::string tag = "case " + std::to_string(k);
            run.harness.Report(tag + " created = " + made[k].created);
            run.harness.Report(tag + " first = " + made[k].firstFrame);
            std::string second = made[k].secondFrame;
            const std::string s = " " + hudtest::N(made[k].surface) + " ";
            if (const size_t at = second.find("draw_surface" + s); at != std::string::npos)
                second.replace(at, std::string("draw_surface" + s).size(), "draw_surface <s> ");
            run.harness.Report(tag + " second = " + second);
            run.harness.Report(tag + " w = " + hudtest::N(made[k].w));
            run.harness.Report(tag + " surface made = " +
                               Num(script::BuiltinReal(c, c, builtin::surface_exists, made[k].surface)));
        }
        run.harness.Report("font = " + Num(script::GetGlobal(var::font_small)));
    };
    const auto lines = controllerstep::Lines(run.Run(kMake + 3));
    auto at = [&](const std::string& k) { return lines.count(k) ? lines.at(k) : "none"; };
    ASSERT_NE(at("font"), "none");
    const double font = std::stod(at("font"));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const LabelCase& lc = cases[k];
        const std::string tag = "case " + std::to_string(k);
        const double w = std::stod(at(tag + " w"));
        EXPECT_GT(w, 0) << tag;
        EXPECT_EQ(at(tag + " created"), "surface -1 name \" \" artefact 0") << tag;
        // The first frame only makes and clears the surface.
        EXPECT_EQ(at(tag + " first"), "draw_clear_alpha 16777215 0 surface") << tag;
        EXPECT_EQ(at(tag + " surface made"), "1") << tag;
        EXPECT_EQ(at(tag + " second"), Expected(lc.tall ? kTall : kPlain, lc.artefact != 0, lc.x, kY, w, lc.name, font))
            << tag;
    }
}

// The functions a label drew in a frame, in order.
std::string Calls(const gameharness::GameHarness& h, int32_t frame, double id) {
    std::string out;
    for (const gameharness::DrawCall& d : h.draws)
        if (d.frame == frame && d.instance == int32_t(id)) out += (out.empty() ? "" : " ") + d.function;
    return out.empty() ? "nothing" : out;
}

TEST(ButtonPrompts, TheLabelKeepsItsSurfaceWhileHiddenRemakesALostOneAndFreesItWhenDestroyed) {
    controllerstep::StepRun run;
    double shown = -1, never = -1, other = -1, surface = -1;
    auto report = [&](const std::string& k, const std::string& v) { run.harness.Report(k + " = " + v); };
    auto exists = [](CInstance* c, double s) { return Num(script::BuiltinReal(c, c, builtin::surface_exists, s)); };
    run.afterStep = [&](int32_t f, CInstance* c) {
        CInstance* t = Live(shown);
        switch (f) {
            case 3:
                script::SetGlobal(var::lan_number, 0);
                for (double* id : {&shown, &never, &other}) {
                    *id = script::BuiltinReal(c, c, builtin::instance_create_depth, 100, 100, 0, kButtonText);
                    if (CInstance* i = Live(*id)) script::Set(i, var::visible, id == &never ? 0 : 1);
                }
                return;
            case 4:
                report("first", Calls(run.harness, 3, shown));
                if (t) surface = script::Get(t, var::title_surf);
                return;
            case 5:
                report("second", Calls(run.harness, 4, shown));
                if (t) script::Set(t, var::visible, 0);
                return;
            case 6:
                report("hidden", Calls(run.harness, 5, shown));
                report("kept while hidden", exists(c, surface));
                if (t) script::Set(t, var::visible, 1);
                return;
            case 7: {
                report("shown again", Calls(run.harness, 6, shown));
                script::Value r;
                script::Builtin(c, c, r, builtin::surface_free, surface);
                return;
            }
            case 8:
                report("after the loss", Calls(run.harness, 7, shown));
                if (t) report("remade", exists(c, script::Get(t, var::title_surf)));
                if (t) surface = script::Get(t, var::title_surf);
                return;
            case 9: {
                report("next", Calls(run.harness, 8, shown));
                const double others = Live(other) ? script::Get(Live(other), var::title_surf) : -99;
                report("never drawn surface", Live(never) ? Num(script::Get(Live(never), var::title_surf)) : "gone");
                script::Value r;
                script::Builtin(c, c, r, builtin::instance_destroy, shown);
                report("freed with the label", exists(c, surface) == "0" ? "yes" : "no");
                script::Builtin(c, c, r, builtin::instance_destroy, never);
                report("another's surface kept", exists(c, others));
                std::string neverDrew;
                for (int32_t k = 3; k <= 8; ++k) neverDrew += Calls(run.harness, k, never) + " ";
                report("invisible label", neverDrew);
                return;
            }
            default:
                return;
        }
    };
    const auto lines = controllerstep::Lines(run.Run(10));
    auto at = [&](const std::string& k) { return lines.count(k) ? lines.at(k) : "none"; };
    const std::string full = "draw_clear_alpha draw_rectangle draw_sprite draw_text draw_surface";
    EXPECT_EQ(at("first"), "draw_clear_alpha");
    EXPECT_EQ(at("second"), full);
    EXPECT_EQ(at("hidden"), "nothing");
    EXPECT_EQ(at("kept while hidden"), "1");
    EXPECT_EQ(at("shown again"), full);
    EXPECT_EQ(at("after the loss"), "draw_clear_alpha");
    EXPECT_EQ(at("remade"), "1");
    EXPECT_EQ(at("next"), full);
    EXPECT_EQ(at("never drawn surface"), "-1");
    EXPECT_EQ(at("freed with the label"), "yes");
    EXPECT_EQ(at("another's surface kept"), "1");
    EXPECT_EQ(at("invisible label"), "nothing nothing nothing nothing nothing nothing ");
}

// ---------------------------------------------------------------------------
// On the players of a running level

TEST(ButtonPrompts, APlayersCreationMakesThePromptAndLabelThatShowOverItBesideAnItem) {
    using flooritems::kX;
    using flooritems::kY;
    flooritems::FloorRun run;
    run.steps = 3;
    // The keyboard plays the first slot, its action on Y, when the players are made.
    auto enter = run.before;
    run.before = [&run, enter](int32_t frame) {
        if (frame == run.enterFrame) {
            script::SetGlobal(var::with_keyboard, 0);
            script::SetGlobal(var::bind_key_action, 89);
            script::SetGlobal(var::lan_number, 0);
        }
        if (enter) enter(frame);
    };
    run.setUp = [&run](int32_t, CInstance*) {
        for (int32_t s = 0; s < 2; ++s) {
            CInstance* p = run.P(s);
            CInstance* b = p ? Live(script::Get(p, var::take_button)) : nullptr;
            CInstance* t = p ? Live(script::Get(p, var::take_button_text)) : nullptr;
            if (!b || !t) continue;
            run.harness.Report("made " + Num(s) + " = glyph " + Num(script::Get(b, var::sprite_index)) + " above " +
                               Num(script::Get(p, var::y) - script::Get(b, var::y)) + " seen " +
                               Num(script::Get(b, var::visible)) + "; label at the glyph " +
                               Num(script::Get(t, var::x) == script::Get(b, var::x) &&
                                   script::Get(t, var::y) == script::Get(b, var::y)) +
                               " seen " + Num(script::Get(t, var::visible)));
        }
    };
    double items[2] = {-1, -1};
    run.stage = [&](int32_t k, CInstance* c) {
        // The player step places the prompts of players with a device: the
        // keyboard's, and a pad's for the second.
        script::SetGlobal(var::with_keyboard, 0);
        if (k != 0) return;
        flooritems::DestroyAll(c, flooritems::kItem);
        for (int32_t s = 0; s < 2; ++s)
            if (CInstance* p = run.P(s)) flooritems::ReadyPlayer(p, kX + flooritems::kApart * s, kY);
        if (CInstance* p = run.P(1)) script::Set(p, var::player_pad, 0);
        items[0] = flooritems::MakeItem(c, flooritems::kAnItem, kX + 10, kY);
        items[1] = flooritems::MakeItem(c, flooritems::kAnArtefact, kX + flooritems::kApart + 10, kY);
    };
    run.look = [&](int32_t k) {
        std::string out;
        for (int32_t s = 0; s < 2; ++s) {
            CInstance* p = run.P(s);
            CInstance* b = p ? Live(script::Get(p, var::take_button)) : nullptr;
            CInstance* t = p ? Live(script::Get(p, var::take_button_text)) : nullptr;
            if (!b || !t) return std::string("step ") + Num(k) + ": no prompt";
            const double drawFrame = flooritems::FloorRun::kFirst + k - 1;
            out += "step " + Num(k) + " player " + Num(s) + " = glyph " + Num(script::Get(b, var::sprite_index)) +
                   " seen " + Num(script::Get(b, var::visible)) + " at " + Num(script::Get(b, var::x) - p->x) + "," +
                   Num(script::Get(b, var::y) - p->y) + " depth " + Num(b->depth - p->depth) + "; label \"" +
                   flooritems::Text(t, var::item_name) + "\" artefact " + Num(script::Get(t, var::artefact)) +
                   " seen " + Num(script::Get(t, var::visible)) + " depth " + Num(t->depth - b->depth) +
                   "; drew " + Calls(run.harness, int32_t(drawFrame), script::Get(p, var::take_button_text)) + "\n";
        }
        return out;
    };
    const auto lines = controllerstep::Lines(run.Go());
    auto at = [&](const std::string& k) { return lines.count(k) ? lines.at(k) : "none"; };
    EXPECT_EQ(at("made 0"), "glyph 870 above 18 seen 0; label at the glyph 1 seen 0");
    EXPECT_EQ(at("made 1"), "glyph " + Num(kPadGlyph) + " above 18 seen 0; label at the glyph 1 seen 0");
    const std::string name0 = "item at " + Num(kX + 10) + "," + Num(kY);
    const std::string name1 = "item at " + Num(kX + flooritems::kApart + 10) + "," + Num(kY);
    // Shown from the step the item lies in reach; its label drawn from the draw after its first.
    EXPECT_EQ(at("step 0 player 0"), "glyph 870 seen 1 at 0,-17 depth -200; label \"" + name0 +
                                         "\" artefact 0 seen 1 depth 1; drew nothing");
    EXPECT_EQ(at("step 1 player 0"), "glyph 870 seen 1 at 0,-17 depth -200; label \"" + name0 +
                                         "\" artefact 0 seen 1 depth 1; drew draw_clear_alpha");
    EXPECT_EQ(at("step 2 player 0"), "glyph 870 seen 1 at 0,-17 depth -200; label \"" + name0 +
                                         "\" artefact 0 seen 1 depth 1; drew draw_clear_alpha draw_rectangle "
                                         "draw_sprite draw_text draw_surface");
    EXPECT_EQ(at("step 2 player 1"), "glyph 906 seen 1 at 0,-17 depth -200; label \"" + name1 +
                                         "\" artefact 1 seen 1 depth 1; drew draw_clear_alpha draw_rectangle "
                                         "draw_sprite draw_text draw_surface");
}

}  // namespace button_prompts
