// The id a pickup or an ability draw gets: a seeded position in the pool,
// then the candidate there must be unlocked, of this area and loop, not used
// up, allowed by the co-op rules and not held, and finally win its weight
// draw; otherwise the pick draws again. Every draw comes from the caller's
// seeded generator, so a seed and the same pools give the same ids.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/ItemsCalls.h"
#include "game/RunCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pick_by_probability {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kNoLimit = 99999;  // the count of artefacts and abilities
constexpr double kNone = -1;        // no id could ever pass: the caller makes nothing

enum Kind { kItem = 0, kArtefact = 1, kAbility = 2, kUnknown = -1 };

// The live instance a value names, or none.
inline CInstance* LiveInstance(const ScriptValue& v) {
    if (!script::IsNumber(v)) return nullptr;
    const double id = ScriptValue_ToReal(v);
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return nullptr;
    CInstance* instance = InstanceHash::Find(static_cast<int32_t>(id));
    return instance && !instance->IsMarked() && !instance->IsDeactivated() ? instance : nullptr;
}

// A player that is not there has no lives.
inline bool Alive(CInstance* player) { return player && script::Gt(script::Get(player, var::player_lives), 0); }

// An ability held by the instance in an element of the controller's
// story_ui_text; a missing controller, element or instance holds none.
struct Held {
    bool known = false;
    double ability = 0;
};

inline Held HeldBy(CInstance* self, CInstance* other, int32_t element) {
    using namespace script;
    Held held;
    Value controller, whole, entry;
    Builtin(self, other, controller, builtin::instance_find, kMainController, 0);
    CInstance* main = LiveInstance(controller.Get());
    if (!main) return held;
    Read(main, var::story_ui_text.slot, *whole);
    if (whole->Kind() != kKindArray || !Read(main, var::story_ui_text.slot, *entry, element)) return held;
    if (CInstance* player = LiveInstance(entry.Get())) {
        held.known = true;
        held.ability = Get(player, var::ability);
    }
    return held;
}

// What holds for the whole call: nothing here changes while the pick draws.
struct Pick {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    const ScriptValue* pool = nullptr;
    const ScriptValue* weights = nullptr;
    const ScriptValue* areas = nullptr;
    const ScriptValue* loops = nullptr;
    Kind kind = kUnknown;
    double offset = 0;
    bool lockApplies = false;  // the collection log's lock counts in normal and challenge runs
    double players = 0, world = 0, loop = 0;
    script::Value locks, limits;
    bool partnered = false;  // the first player lives and so does its partner
    Held held1, held2;
};

// A read of a list element or grid cell; false when it gives no number.
inline bool ListNumber(Pick& p, const ScriptValue& list, double at, double& out) {
    script::Value v;
    script::Builtin(p.self, p.other, v, builtin::ds_list_find_value, list, at);
    if (!script::IsNumber(*v)) return false;
    out = v.Real();
    return true;
}
inline bool GridNumber(Pick& p, const script::Value& grid, double x, double y, double& out) {
    script::Value v;
    script::Builtin(p.self, p.other, v, builtin::ds_grid_get, grid, x, y);
    if (!script::IsNumber(*v)) return false;
    out = v.Real();
    return true;
}

struct Candidate {
    bool passes = false;  // every test but the weight draw passed
    double weight = 0;
    double entry = 0;  // the id as the pool holds it
};

// The tests of the candidate at a pool position, all but the weight draw.
// None of them draws, so only the weight draw has to come last.
inline Candidate Test(Pick& p, double position) {
    using namespace script;
    Candidate c;
    if (!ListNumber(p, *p.pool, position, c.entry)) return c;
    const double id = c.entry - p.offset;
    double locked = 0, count = kNoLimit, area = 0, first = 0;
    bool allowed = true;
    if (p.kind == kItem) {
        double weight = 0;
        c.weight = ListNumber(p, *p.weights, id, weight) ? weight : 0;
        if (!GridNumber(p, p.limits, 0, id, count)) return c;
    } else if (p.kind == kArtefact) {
        if (Gt(p.players, 1)) {
            const double coop = items::CoopArtefacts(p.self, p.other, {.id = id + 1000});
            allowed = Eq(coop, 0) || (Eq(coop, 1) && p.partnered);
        }
    } else {
        const bool held = (p.held1.known && Eq(id, p.held1.ability)) || (p.held2.known && Eq(id, p.held2.ability));
        if (held)
            allowed = false;
        else if (Eq(p.players, 1))
            allowed = Eq(items::CoopAbilities(p.self, p.other, {.id = id + 800}), 0);
    }
    if (p.lockApplies && !GridNumber(p, p.locks, double(p.kind), id, locked)) return c;
    if (!ListNumber(p, *p.areas, id, area) || !ListNumber(p, *p.loops, id, first)) return c;
    c.passes = Eq(locked, 0) && (Eq(area, -1) || Eq(area, p.world)) && Le(first, p.loop) && Gt(count, 0) && allowed;
    return c;
}

inline Kind KindOf(const ScriptValue& v) {
    if (!script::IsNumber(v)) return kUnknown;
    const double kind = ScriptValue_ToReal(v);
    if (script::Eq(kind, 0)) return kItem;
    if (script::Eq(kind, 1)) return kArtefact;
    if (script::Eq(kind, 2)) return kAbility;
    return kUnknown;
}

inline void Prepare(Pick& p) {
    using namespace script;
    const double run = GetGlobal(var::run);
    p.lockApplies = Eq(run, 0) || Eq(run, 3);
    p.players = GetGlobal(var::players);
    p.world = GetGlobal(var::world_number);
    p.loop = GetGlobal(var::loop_number);
    ReadGlobal(var::log_locked.slot, *p.locks);
    ReadGlobal(var::items_limit.slot, *p.limits);
    p.offset = p.kind == kArtefact ? 1000 : p.kind == kAbility ? 800 : 0;
    if (p.kind == kArtefact && Gt(p.players, 1)) {
        Value first;
        Builtin(p.self, p.other, first, builtin::instance_find, kPlayer, 0);
        CInstance* player = LiveInstance(first.Get());
        if (Alive(player)) {
            Value coop;
            Read(player, var::player_coop.slot, *coop);
            p.partnered = !(IsNumber(*coop) && Eq(coop.Real(), -1)) && Alive(LiveInstance(coop.Get()));
        }
    }
    if (p.kind == kAbility) {
        p.held1 = HeldBy(p.self, p.other, 0);
        p.held2 = Gt(p.players, 1) ? HeldBy(p.self, p.other, 1) : p.held1;
    }
}

inline double Draw(Pick& p, double n) { return run::irand(p.self, p.other, {.n = n}); }

}  // namespace pick_by_probability

ScriptValue* tsl_Script_PickByProbability(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    const items::PickByProbabilityParams params(argc, args);
    using namespace script;
    namespace s = pick_by_probability;
    Frame frame(__func__);
    result->SetReal(s::kNone);
    if (!params.pool() || !params.weights() || !params.areas() || !params.loops() || !params.kind()) return result;
    s::Pick p;
    p.self = self;
    p.other = other;
    p.pool = params.pool();
    p.weights = params.weights();
    p.areas = params.areas();
    p.loops = params.loops();
    p.kind = s::KindOf(*params.kind());
    if (p.kind == s::kUnknown) return result;
    frame.Line(1);
    s::Prepare(p);
    Value sizeValue;
    Builtin(self, other, sizeValue, game::builtin::ds_list_size, *p.pool);
    const double size = IsNumber(*sizeValue) ? sizeValue.Real() : 0;
    // No id that could ever pass (an empty pool, or every id locked, of
    // another area or a later loop, used up, refused by the co-op rules or
    // held) would leave the pick drawing for ever: it answers -1 instead. The
    // scan draws nothing, so where an id can pass the draws are the same as
    // without it.
    bool any = false;
    for (double k = 0; !any && Lt(k, size); k += 1) any = s::Test(p, k).passes;
    if (!any) return result;
    frame.Line(2);
    for (;;) {
        frame.Line(3);
        const double position = s::Draw(p, std::max(0.0, size - 1));
        frame.Line(4);
        const s::Candidate c = s::Test(p, position);
        frame.Line(5);
        if (c.passes && Eq(s::Draw(p, c.weight), 0)) {
            result->SetReal(c.entry);
            return result;
        }
    }
}
