// What the HUD tests share: a draw call as one line (the call, its
// arguments and the draw state in force), the controller's calls of a
// frame, which are the GUI draw's, the GUI draw's statements as they run
// (each draw-state setting and draw call with the draw's line in force, so
// that a frame reads as the blocks it ran), and the draw state in force.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "tests/game/common/GameHarness.h"

namespace hudtest {

// Up to four decimals, trailing zeros dropped, without a negative zero.
inline std::string N(double d) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", d);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// "function a b c \"text\" | colour alpha font halign valign [shader s] [target t]";
// the shader and the target are shown only when one is set.
inline std::string Describe(const gameharness::DrawCall& d) {
    std::string line = d.function;
    for (double n : d.numbers) line += " " + N(n);
    for (const std::string& t : d.texts) line += " \"" + t + "\"";
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06X", uint32_t(std::max(0.0, d.colour)));
    line += std::string(" | ") + colour + " a" + N(d.alpha) + " f" + N(d.font) + " h" + N(d.halign) + " v" + N(d.valign);
    if (d.shader >= 0) line += " shader " + N(d.shader);
    if (d.target >= 0) line += " target " + N(d.target);
    return line;
}

// A report's lines, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The draw calls the controller made in a frame, in order, as lines.
inline std::vector<std::string> ControllerDraws(const gameharness::GameHarness& h, int32_t frame, int32_t controller) {
    std::vector<std::string> lines;
    for (const gameharness::DrawCall& d : h.draws)
        if (d.frame == frame && d.instance == controller) lines.push_back(Describe(d));
    return lines;
}

// --- The GUI draw's statements, by the blocks they belong to.

// A draw-state setting or draw call of the GUI draw (what it was, with the
// draw state in force as the harness records a draw), and the draw's line.
struct Statement {
    gameharness::DrawCall call;
    int32_t line = -1;  // the GUI draw's line in force (-1: not in the GUI draw)
};

// The part of the GUI draw a line lies in, by the draw's own numbering.
inline const char* BlockOfLine(int32_t line) {
    struct Range {
        int32_t first, last;
        const char* block;
    };
    static constexpr Range kRanges[] = {
        {4, 7, "start"},           {10, 71, "panels"},         {75, 286, "bar"},
        {287, 301, "strip"},       {302, 305, "bar"},          {306, 376, "title"},
        {382, 383, "small font"},  {386, 474, "round"},        {483, 483, "top"},
        {484, 503, "boss"},        {510, 512, "bottom"},       {514, 624, "descriptions"},
        {630, 677, "board"},       {681, 988, "results"},      {989, 1032, "level end"},
        {1039, 1041, "menu font"}, {1043, 1160, "menu hints"}, {1161, 2063, "popup"},
        {2064, 2069, "corner"},    {2070, 2077, "version"},    {2078, 2078, "left"},
        {2079, 2082, "fade"},      {2083, 2091, "first load"}, {2092, 2152, "loading"},
        {2153, 1 << 30, "debug"},
    };
    for (const Range& r : kRanges)
        if (line >= r.first && line <= r.last) return r.block;
    return "?";
}

namespace detail {
inline constexpr const char* kTraced[] = {
    "draw_set_font",         "draw_set_colour",      "draw_set_halign", "draw_set_valign",  "draw_set_alpha",
    "draw_text",             "draw_text_ext",        "draw_sprite",     "draw_sprite_ext",  "draw_sprite_part_ext",
    "draw_rectangle",        "draw_rectangle_colour", "draw_rectangle_color", "draw_surface", "draw_clear_alpha",
    "surface_create",        "surface_set_target",   "surface_reset_target",  "shader_set",   "shader_reset",
};
inline constexpr int32_t kTracedCount = int32_t(sizeof kTraced / sizeof kTraced[0]);
inline BuiltinRoutine g_tracedOriginal[kTracedCount] = {};
inline std::vector<Statement>* g_statements = nullptr;

// The GUI draw's line: its own record's, past the records of what it called.
inline int32_t GuiDrawLine() {
    for (const StackTraceRecord* r = StackTrace_Head(); r; r = r->previous)
        if (r->name && std::string(r->name) == "tsl_Script_UIDraw") return r->line;
    return -1;
}
// A getter's answer as a number (-99 when it is missing or not a number).
inline double StateNow(const char* getter) {
    int index = -1;
    double value = -99;
    if (Function_FindIndex(getter, &index) && index >= 0 && index < g_BuiltinTable.count) {
        ScriptValue v;
        v.InitUnset();
        g_BuiltinTable.entries[index].routine(v, nullptr, nullptr, 0, nullptr);
        if (v.Kind() == kKindReal) value = v.real;
        v.Free();
    }
    return value;
}
template <int32_t N>
void TracedCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_statements && gameharness::g_harness) {
        Statement s;
        gameharness::DrawCall& c = s.call;
        c.function = kTraced[N];
        gameharness::detail::ReadArguments(argc, args, c.numbers, c.texts);
        if (!c.texts.empty()) c.text = c.texts.front();
        c.frame = gameharness::g_harness->FramesStarted() - 1;
        c.instance = self ? self->id : -4;
        c.colour = StateNow("draw_get_colour");
        c.alpha = StateNow("draw_get_alpha");
        c.font = StateNow("draw_get_font");
        c.halign = StateNow("draw_get_halign");
        c.valign = StateNow("draw_get_valign");
        c.blendMode = -99;
        c.shader = StateNow("shader_current");
        c.target = StateNow("surface_get_target");
        s.line = GuiDrawLine();
        g_statements->push_back(std::move(s));
    }
    g_tracedOriginal[N](result, self, other, argc, args);
}
template <int32_t... N>
constexpr std::array<BuiltinRoutine, sizeof...(N)> TracedCalls(std::integer_sequence<int32_t, N...>) {
    return {&TracedCall<N>...};
}
}  // namespace detail

// Records the statements into `into` from now on (in the running game, after
// the harness's own recording is in place: from beforeFirstRoom or later).
inline void TraceStatements(std::vector<Statement>* into) {
    static constexpr auto kCalls = detail::TracedCalls(std::make_integer_sequence<int32_t, detail::kTracedCount>{});
    detail::g_statements = into;
    for (int32_t n = 0; n < detail::kTracedCount; ++n) {
        int index = -1;
        if (!Function_FindIndex(detail::kTraced[n], &index) || index < 0 || index >= g_BuiltinTable.count) continue;
        if (g_BuiltinTable.entries[index].routine == kCalls[size_t(n)]) continue;
        detail::g_tracedOriginal[n] = g_BuiltinTable.entries[index].routine;
        g_BuiltinTable.entries[index].routine = kCalls[size_t(n)];
    }
}

// The parts of the GUI draw that ran in a frame, in order, one name for a run
// of statements of the same part.
inline std::string BlocksOfFrame(const std::vector<Statement>& statements, int32_t frame, int32_t controller) {
    std::string text;
    const char* last = nullptr;
    for (const Statement& s : statements) {
        if (s.call.frame != frame || s.call.instance != controller || s.line < 0) continue;
        const char* block = BlockOfLine(s.line);
        if (last && std::string(last) == block) continue;
        text += (text.empty() ? "" : ", ") + std::string(block);
        last = block;
    }
    return text;
}

// The draws (not the settings) of one part of the GUI draw in a frame, as lines.
inline std::vector<std::string> DrawsOfBlock(const std::vector<Statement>& statements, int32_t frame,
                                             int32_t controller, const char* block) {
    std::vector<std::string> lines;
    for (const Statement& s : statements) {
        if (s.call.frame != frame || s.call.instance != controller || s.line < 0) continue;
        if (std::string(BlockOfLine(s.line)) != block || s.call.function.rfind("draw_set_", 0) == 0) continue;
        lines.push_back(Describe(s.call));
    }
    return lines;
}

// The draw state in force now: "colour alpha font halign valign".
inline std::string DrawStateNow() {
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06X", uint32_t(std::max(0.0, detail::StateNow("draw_get_colour"))));
    return std::string(colour) + " a" + N(detail::StateNow("draw_get_alpha")) + " f" +
           N(detail::StateNow("draw_get_font")) + " h" + N(detail::StateNow("draw_get_halign")) + " v" +
           N(detail::StateNow("draw_get_valign"));
}

}  // namespace hudtest
