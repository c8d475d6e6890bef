// The paging of the collection log's page text in Chinese, Korean and
// Japanese: the window the page surface shows, the step of one page turn
// and the number of turns a text of a given height needs.
#pragma once

#include <algorithm>
#include <cmath>

#include "game/common/ScriptSupport.h"

namespace log_paging {

constexpr double kWindow = 118;       // pixels of text the page shows at once
constexpr double kStep = 42;          // pixels one page further moves on
constexpr double kFirstOffset = -4;   // the first view's scroll

// The turns past the first view a text of that height needs.
inline double TextPages(double height) {
    const double beyond = height - kWindow;
    double pages = std::trunc(std::trunc(std::max(1.0, beyond)) / kStep);
    // Whatever is left past the last whole step needs one page more; a
    // remainder within the comparison epsilon is none.
    if (script::Gt(std::fmod(beyond, kStep), script::kCompareEpsilon)) pages += 1;
    return pages;
}

// The scroll of view `page` of `pages`: the last shows the text's last window.
inline double ViewOffset(double page, double pages, double height) {
    return script::Eq(page, pages) ? height - kWindow : page * kStep + kFirstOffset;
}

}  // namespace log_paging
