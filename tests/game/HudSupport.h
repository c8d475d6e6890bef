// What the HUD tests share: a draw call as one line (the call, its
// arguments and the draw state in force), and the controller's calls of a
// frame, which are the GUI draw's.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/GameHarness.h"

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

// The draw calls the controller made in a frame, in order, as lines.
inline std::vector<std::string> ControllerDraws(const gameharness::GameHarness& h, int32_t frame, int32_t controller) {
    std::vector<std::string> lines;
    for (const gameharness::DrawCall& d : h.draws)
        if (d.frame == frame && d.instance == controller) lines.push_back(Describe(d));
    return lines;
}

}  // namespace hudtest
