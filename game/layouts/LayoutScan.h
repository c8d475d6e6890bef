// One pass over a loaded room layout: the rows of the generator's
// level_array, cell by cell in the order every pass visits them (rows 0 to
// 15, columns 0 to 28), each character read with string_char_at as the
// script language reads it. Column 0 reads position 1 again, so a
// layout's 28 characters land on columns 1 to 28.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

class CInstance;

namespace layouts {

inline constexpr int32_t kScanRows = 16;
inline constexpr int32_t kScanColumns = 29;

struct LayoutScan {
    CInstance* self;
    CInstance* other;
    script::Value row;   // the row string being scanned
    script::Value cell;  // the character last read

    LayoutScan(CInstance* s, CInstance* o) : self(s), other(o) {}

    // Whether level_array holds the layout's rows at all. Until the layout
    // table has filled it once there is nothing to scan, and a pass does
    // nothing rather than end the game.
    bool Loaded();
    // Row r of level_array; false after the runtime has reported that there
    // is no such row (an array too short), which ends the pass.
    bool LoadRow(int32_t r);
    // The character at column c of the loaded row ("" past its end).
    const char* CharAt(int32_t c);

    // Runs visit(c, r, character) for every cell in scan order.
    template <typename Visit>
    void ForEachCell(Visit&& visit) {
        if (!Loaded()) return;
        for (int32_t r = 0; r < kScanRows; ++r) {
            if (!LoadRow(r)) return;
            for (int32_t c = 0; c < kScanColumns; ++c) visit(c, r);
        }
    }
};

// Whether a cell's text is exactly the one character ch.
inline bool Is(const char* text, char ch) { return ch != '\0' && text[0] == ch && text[1] == '\0'; }

// Pass 6: the layout's enemies.
void PlaceLayoutEnemies(LayoutScan& scan);

}  // namespace layouts
