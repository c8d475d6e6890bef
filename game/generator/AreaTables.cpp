// The entries the red forest, lake and rift tables share.
#include "game/generator/AreaTables.h"

#include <cmath>

#include "game/common/GameScript.h"

namespace generator {

bool WholeCode(double code, int32_t& k) {
    // Far beyond every code (and NaN): equal to none.
    if (!(std::fabs(code) < 1e7)) return false;
    k = int32_t(std::lround(code));
    return script::Eq(code, k);
}

bool PaintObjectEntry(const PaintCell& cell, int32_t k, const AreaObjects& objects) {
    if (k >= 51 && k <= 77) {
        CreateAt(cell, objects.walls[k - 51], 0);
        return true;
    }
    if (k >= 100 && k <= 102) {
        Tile10(cell, 30 + (k - 100));
        CreateAt(cell, objects.solids[k - 100], 0);
        return true;
    }
    // Only the anchor holds the code; the footprint's code + 1 is no entry's.
    if (k >= 1000 && k <= 1100 && k % 10 == 0) {
        CreateAt(cell, objects.bigs[(k - 1000) / 10], 0);
        return true;
    }
    return false;
}

}  // namespace generator
