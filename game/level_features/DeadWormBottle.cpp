// The dead worm's bottle: a breakable whose Destroy sounds within the shared
// budget, throws one item of its seeded stream the way the blow went, and
// spills acid puddles, splashes, glass pieces and smoke.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/level_features/PropPieces.h"

namespace dead_worm_bottle {

// DeadWormBottleCreate seeds the bottle's own generator, makes its shadow and gives the blow's
// fields neutral values. When the bottle is destroyed, DeadWormBottleDestroy reads the
// controller's state once and lets it decide what follows: loot only in play, no debris while
// loading, but the shadow removed in either case. The glass pieces it makes then run the two Part
// scripts, which scatter them and hand their motion to the shared prop_pieces helpers.
constexpr int32_t kShadow = game::object::o_dead_worm_bottle_shadow;
constexpr int32_t kPart = game::object::o_dead_worm_bottle_part;
constexpr int32_t kAcidPuddle = game::object::o_acid_puddle;
constexpr int32_t kAcidSplash = game::object::o_acid_part;
// The three entries name the same sound, so which of them is picked makes no difference to the
// ear.
constexpr game::SoundIndex kBreakSounds[] = {game::sound::snd_dead_worm_bottle_break,
                                             game::sound::snd_dead_worm_bottle_break,
                                             game::sound::snd_dead_worm_bottle_break};
constexpr double kItemChance = 100, kThrowSpeed = 3.5, kNobody = -1;

}  // namespace dead_worm_bottle

ScriptValue* tsl_Script_DeadWormBottleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The inherited event goes first, so the values set below win over whatever it leaves in the
    // same fields.
    event_rows::Inherited(self, other);
    frame.Line(2);
    // The run's place alone: the one bottle of its level pays the same item for a seed.
    Value r;
    // Loop 1, world 2, level 3 gives the seed 10203. The position is left out, so moving the
    // bottle within its level does not change the seed.
    run::InitiateGenerator(self, other, r,
                           {.seed = 10000 * GetGlobal(var::loop_number) + 100 * GetGlobal(var::world_number) +
                                    GetGlobal(var::level_number)});
    frame.Line(3);
    // The bottle must not animate by itself, since DeadWorm writes its image_index from the worm's
    // frame.
    Set(self, var::image_speed, 0);
    frame.Line(4);
    // The shadow's id is kept because Destroy has to remove that very instance.
    Set(self, var::shadow,
        effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 0, dead_worm_bottle::kShadow));
    frame.Line(5);
    // Destroy passes destruct_dir to the loot throw, so it needs a value even if no blow ever sets
    // one; 0 is the fallback direction.
    Set(self, var::destruct_dir, 0);
    Set(self, var::destruct_player, dead_worm_bottle::kNobody);
    return result;
}

ScriptValue* tsl_Script_DeadWormBottleDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace dead_worm_bottle;
    using effect_common::Create;
    using effect_common::IrandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double state = prop_pieces::ControllerState(self, other);
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(1);
    prop_pieces::BreakSound(self, other, state, kBreakSounds);
    frame.Line(2);
    // Both conditions must hold before anything is paid out, so a bottle removed while a level
    // loads drops no item.
    if (Eq(state, prop_pieces::kGameState) && Eq(GetGlobal(var::t_on), 0)) {
        // The two offsets are drawn into locals because C++ leaves the order in which function
        // arguments are evaluated open; this keeps x drawn before y.
        const double dx = IrandomRange(self, other, -1, 1);
        const double dy = IrandomRange(self, other, -1, 1);
        // The item chance is 100 and the others are 0, so an item is the one kind of loot asked
        // for. It starts below the bottle's origin: with y at 50, between 59 and 61.
        combat::DropLoot(self, other,
                         {.coin = 0.0, .key = 0.0, .heart = 0.0, .item = kItemChance, .artefact = 0.0, .ability = 0.0,
                          .direction = Get(self, var::destruct_dir), .speed = kThrowSpeed, .x = x + dx,
                          .y = y + 10 + dy, .player = kNobody});
    }
    frame.Line(3);
    const double shadow = Get(self, var::shadow);
    // The shadow may already be gone by now, so its id is tested before it is destroyed.
    if (effect_common::Live(self, other, shadow)) {
        Value r;
        Builtin(self, other, r, game::builtin::instance_destroy, shadow);
    }
    frame.Line(4);
    // This return must stay below the shadow's removal: a bottle cleared during loading still
    // takes its shadow along, but leaves no puddles, splashes, glass or smoke behind.
    if (Eq(state, prop_pieces::kLoadingState)) return result;
    for (int32_t i = 0; i < 3; ++i) {
        const double dx = IrandomRange(self, other, -10, 10);
        const double dy = IrandomRange(self, other, -10, 10);
        Create(self, other, x + dx, y + dy, 1, kAcidPuddle);
    }
    const double splashes = IrandomRange(self, other, 3, 4);
    for (int32_t i = 0; i < int32_t(splashes); ++i) {
        const double dx = IrandomRange(self, other, -1, 1);
        const double dy = IrandomRange(self, other, -1, 1);
        Create(self, other, x + dx, y + dy, 0, kAcidSplash);
    }
    // The six pieces start on the same point; each one spreads itself out in its own Create
    // script.
    for (int32_t i = 0; i < 6; ++i) Create(self, other, x, y, 0, kPart);
    const double puffs = IrandomRange(self, other, 5, 7);
    for (int32_t i = 0; i < int32_t(puffs); ++i) prop_pieces::Smoke(self, other, x, y, 0.3, 0.6);
    return result;
}

ScriptValue* tsl_Script_DeadWormBottlePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using effect_common::IrandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    // The pause field is cleared after the inherited event, so a new piece starts with no pause
    // recorded.
    Set(self, var::pause_started, 0);
    frame.Line(2);
    // The shift is added to the position the piece was created at, so a piece made at x 100 ends
    // up between 94 and 106.
    Set(self, var::x, Get(self, var::x) + IrandomRange(self, other, -6, 6));
    Set(self, var::y, Get(self, var::y) + IrandomRange(self, other, -6, 6));
    frame.Line(3);
    Set(self, var::rot_speed, prop_pieces::Spin(self, other));
    frame.Line(4);
    // Each piece picks its shape by itself, so with six pieces and four sprites some shapes repeat
    // in every break.
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_dead_worm_bottle_part_1,
                    game::sprite::s_dead_worm_bottle_part_2, game::sprite::s_dead_worm_bottle_part_3,
                    game::sprite::s_dead_worm_bottle_part_4));
    frame.Line(5);
    prop_pieces::Hop(self, other);
    return result;
}

ScriptValue* tsl_Script_DeadWormBottlePart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // A piece has no step logic of its own; a change to its motion belongs in prop_pieces::Step
    // and reaches whatever else calls that helper.
    prop_pieces::Step(self, other, frame);
    return result;
}
