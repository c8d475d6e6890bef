// The layout's enemies (pass 6 of the layout interpreter): each enemy
// character becomes one enemy at its cell's centre, of a kind fixed by the
// character and, for the digits, by the area. The kind goes through the
// generator's enemy_type, which the enemy's Create copies. The lunch box
// thins the enemies out with the engine's generator, one draw per cell.
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/layouts/LayoutScan.h"

namespace layouts {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kNone = -1;
constexpr int32_t kAreas = 6;

struct Kind {
    int32_t object;  // kNone: no enemy
    double type;
};

constexpr Kind E(double type) { return {kEnemy, type}; }
constexpr Kind S(double type) { return {kEnemyStatic, type}; }
constexpr Kind kNo{kNone, 0};

// The digits "1" to "6" by area 0 to 5 (swamp, graveyard, red forest,
// dried-out lake, dungeon, rift).
constexpr Kind kDigits[6][kAreas] = {
    {E(3), E(2), E(4), E(14), S(4), E(23)},    // "1"
    {E(8), E(1), E(6), E(15), E(20), E(24)},   // "2"
    {E(9), E(5), S(2), E(16), E(19), E(25)},   // "3"
    {kNo, S(1), E(11), E(17), E(21), E(26)},   // "4"
    {kNo, E(10), E(13), S(3), E(22), kNo},     // "5"
    {kNo, kNo, E(12), kNo, kNo, kNo},          // "6"
};

Kind KindOf(const char* ch) {
    if (Is(ch, 'z')) return E(0);
    if (Is(ch, 'a')) return E(7);
    if (Is(ch, 'e')) return S(0);
    if (ch[0] < '1' || ch[0] > '6' || ch[1] != '\0') return kNo;
    const double area = script::GetGlobal(var::world_number);
    for (int32_t a = 0; a < kAreas; ++a)
        if (script::Eq(area, a)) return kDigits[ch[0] - '1'][a];
    return kNo;
}

// Whether the lunch box leaves the cell out: with the box held, 31 in 100
// cells are skipped; a value other than 0 or 1 skips every cell.
bool LunchBoxSkips(LayoutScan& s) {
    using namespace script;
    const double box = GetGlobal(var::inv_lunch_box);
    if (Eq(box, 0)) return false;
    if (Eq(box, 1)) return Lt(BuiltinReal(s.self, s.other, builtin::irandom, 99), 31);
    return true;
}

}  // namespace

void PlaceLayoutEnemies(LayoutScan& s) {
    using namespace script;
    Value made;
    s.ForEachCell([&](int32_t c, int32_t r) {
        if (LunchBoxSkips(s)) return;
        const Kind k = KindOf(s.CharAt(c));
        if (k.object == kNone) return;
        Set(s.self, var::enemy_type, k.type);
        Builtin(s.self, s.other, made, builtin::instance_create_depth, 16.0 * c + 40, 16.0 * r + 40, 0, k.object);
    });
}

}  // namespace layouts
