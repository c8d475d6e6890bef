// Which kind each random enemy is: the extra enemy first, then the area's
// table by level (the swamp's also by the enemies still to come), and from
// the second loop on a chance of the later loops' kind. Every draw is the
// level's seeded one, in the tables' order, so a seed gives the same enemies.
#include <cstddef>
#include <cstdint>

#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/generator/Spawning.h"

namespace generator::spawn {

namespace {

namespace var = game::var;

constexpr double kExtraKind = 27;
constexpr double kLaterLoopKind = 28;
// The later loops' kind replaces a draw below these, by area.
constexpr double kLaterLoopBound[6] = {15, 15, 12, 12, 10, 10};

struct Draws {
    CInstance* self;
    CInstance* other;
    double operator()(double n) const { return run::irand(self, other, {.n = n}); }
    bool Below(double bound) const { return script::Lt((*this)(99), bound); }
    // The kind of the drawn entry of a row's list.
    template <size_t N>
    double Pick(const double (&kinds)[N]) const {
        const double d = (*this)(N - 1);
        for (size_t k = 0; k < N; ++k)
            if (script::Eq(d, double(k))) return kinds[k];
        return kinds[N - 1];
    }
    // The pair: one more draw between kinds 0 and 7.
    double Pair() const { return script::Eq((*this)(1), 0) ? 0 : 7; }
};

// -1 for the pair in a row's list.
constexpr double kPair = -1;

// The area of world_number, or -1 outside 0 to 5.
int32_t AreaIndex(double world) {
    for (int32_t a = 0; a < 6; ++a)
        if (script::Eq(world, a)) return a;
    return -1;
}

template <size_t N>
double PickWithPair(const Draws& draw, const double (&kinds)[N]) {
    const double kind = draw.Pick(kinds);
    return kind == kPair ? draw.Pair() : kind;
}

double AreaKind(const Draws& draw, int32_t area, double level, double enemiesAfter) {
    using script::Lt;
    switch (area) {
        case 0: {
            static constexpr double kFour[] = {kPair, 3, 8, 9};
            static constexpr double kThree[] = {kPair, 3, 9};
            if (script::Gt(enemiesAfter, 5)) return draw.Below(40) ? draw.Pair() : PickWithPair(draw, kFour);
            return Lt(level, 2) ? PickWithPair(draw, kThree) : PickWithPair(draw, kFour);
        }
        case 1: {
            static constexpr double kEarly[] = {kPair, 1, 2, 5};
            static constexpr double kLate[] = {kPair, 1, 2, 5, 10};
            return Lt(level, 2) ? PickWithPair(draw, kEarly) : PickWithPair(draw, kLate);
        }
        case 2: {
            static constexpr double kEarly[] = {kPair, 6, 13};
            static constexpr double kLate[] = {kPair, 4, 6, 11, 12, 13};
            return Lt(level, 1) ? PickWithPair(draw, kEarly) : PickWithPair(draw, kLate);
        }
        case 3: {
            static constexpr double kLast[] = {kPair, 16};
            if (!Lt(level, 1) && draw.Below(15)) return 14;
            if (draw.Below(Lt(level, 1) ? 20 : 15)) return 17;
            if (!Lt(level, 3) && draw.Below(23)) return 15;
            return PickWithPair(draw, kLast);
        }
        case 4: {
            static constexpr double kEarly[] = {19, 20, 22};
            static constexpr double kLate[] = {19, 20, 21, 22};
            if (Lt(level, 2)) return draw.Below(8) ? draw.Pair() : draw.Pick(kEarly);
            return draw.Below(5) ? draw.Pair() : draw.Pick(kLate);
        }
        default: {
            static constexpr double kKinds[] = {23, 24, 25, 26};
            return draw.Below(7) ? draw.Pair() : draw.Pick(kKinds);
        }
    }
}

}  // namespace

void ChooseWalkingKind(CInstance* self, CInstance* other, SpawnLocals& s) {
    using namespace script;
    if (Eq(s.extraFlag, 1) && Eq(s.extraCount, 0)) {
        s.extraCount = 1;
        Set(self, var::enemy_type, kExtraKind);
        return;
    }
    const int32_t area = AreaIndex(GetGlobal(var::world_number));
    if (area < 0) return;
    const Draws draw{self, other};
    double kind = AreaKind(draw, area, GetGlobal(var::level_number), s.enemyCount);
    if (Gt(GetGlobal(var::loop_number), 1) && draw.Below(kLaterLoopBound[area])) kind = kLaterLoopKind;
    Set(self, var::enemy_type, kind);
}

void ChooseStaticKind(CInstance* self, CInstance* other) {
    using namespace script;
    const int32_t area = AreaIndex(GetGlobal(var::world_number));
    if (area < 0) return;
    const double level = GetGlobal(var::level_number);
    // Areas 1 to 4 have a kind of their own beside kind 0; the graveyard and
    // the dungeon only from their second level.
    double kind = 0;
    const bool ownKind = (area == 2 || area == 3) || ((area == 1 || area == 4) && !Lt(level, 1));
    if (ownKind) kind = Eq(Draws{self, other}(1), 0) ? 0 : area;
    Set(self, var::enemy_type, kind);
}

}  // namespace generator::spawn
