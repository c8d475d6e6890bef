// The dungeon boss's burrow hole: it keeps its floor clear, pushing players
// off while the boss is down, living enemies always and corpses while the
// boss is down, and kicking pickups that lie on it out again.
#include "game/bosses/DungeonBossPieces.h"

namespace dungeon_boss_hole {
namespace {

namespace var = game::var;
using namespace dungeon_boss_pieces;

// Pickups kicked out, kind by kind.
constexpr int32_t kPickups[] = {game::object::o_hearth, game::object::o_coin, game::object::o_key,
                                game::object::o_item};

struct Hole {
    double id, x, y, push, bossDied;
};

// Every instance of `kind` on the hole is thrown off it: `away` sets the
// push on one that `pushed` lets go, inside the `with` (the hole its other).
template <typename Pushed, typename Away>
void OffTheHole(CInstance* self, CInstance* other, int32_t kind, const Hole& hole, Pushed&& pushed, Away&& away) {
    script::With(self, other, kind, [&] {
        if (!pushed(self) || !MeetsHere(self, other, hole.id)) return;
        away(self, other);
    });
}

// A push's direction: from the instance to the hole's position, since a
// push moves it against its direction.
double ToTheHole(CInstance* in, CInstance* by, const Hole& hole) {
    using namespace script;
    return Direction(in, by, Get(in, var::x), Get(in, var::y), hole.x, hole.y);
}

}  // namespace
}  // namespace dungeon_boss_hole

ScriptValue* tsl_Script_DungeonBossHoleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::push, 1);
    Set(self, var::boss_died, 0);
    return result;
}

ScriptValue* tsl_Script_DungeonBossHole(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_hole;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    const Hole hole{double(self->id), Get(self, var::x), Get(self, var::y), Get(self, var::push),
                    Get(self, var::boss_died)};
    const bool down = Eq(hole.push, 1);
    frame.Line(3);
    // A short strong shove, renewed while the player still stands on it.
    if (down)
        OffTheHole(self, other, kPlayer, hole, [](CInstance*) { return true; }, [&](CInstance* p, CInstance* by) {
            Set(p, var::knockoff, 3);
            Set(p, var::knockoff_dir, ToTheHole(p, by, hole));
            Set(p, var::knockoff_fade, 1);
        });
    frame.Line(4);
    // A corpse may lie on the hole while the boss is up; nothing living may.
    OffTheHole(
        self, other, kEnemy, hole, [&](CInstance* e) { return down || Gt(Get(e, var::enemy_lives), 0); },
        [&](CInstance* e, CInstance* by) {
            Set(e, var::knockoff_dir, ToTheHole(e, by, hole));
            Set(e, var::knockoff, 1);
            Set(e, var::knockoff_fade, 0.1);
        });
    frame.Line(5);
    // After the death, loot still flying keeps its launch and is kicked
    // only once it rests on the hole.
    const bool keepMoving = Eq(hole.bossDied, 1);
    for (const int32_t kind : kPickups) {
        if (!effect_common::Exists(self, other, kind)) continue;
        OffTheHole(
            self, other, kind, hole,
            [&](CInstance* p) { return !(keepMoving && Gt(Get(p, var::spd), 0)); },
            [&](CInstance* p, CInstance* by) {
                Set(p, var::spd, 3);
                // A kick flies along its direction: from the hole's position to the pickup.
                Set(p, var::dir, Direction(p, by, hole.x, hole.y, Get(p, var::x), Get(p, var::y)));
            });
    }
    return result;
}
