// The graveyard boss's flung blobs: one arc each, a splat where they end
// while the level is played; and the splats, stains that stay for the room.
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/bosses/BossRemains.h"
#include "game/common/EffectCommon.h"

namespace graveyard_boss_drops {
namespace {

namespace var = game::var;

constexpr int32_t kSplat = game::object::o_graveyard_boss_splat;

}  // namespace
}  // namespace graveyard_boss_drops

ScriptValue* tsl_Script_GraveyardBossDropCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_graveyard_boss_drops_drop_1,
                    game::sprite::s_graveyard_boss_drops_drop_2, game::sprite::s_graveyard_boss_drops_drop_3));
    frame.Line(4);
    boss_remains::StartDropHop(self, other);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossDrop(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossDropDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss_drops;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    boss_remains::SplatWhereItWent(self, other, kSplat);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossSplatCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_graveyard_boss_drops_splat_1,
                    game::sprite::s_graveyard_boss_drops_splat_2, game::sprite::s_graveyard_boss_drops_splat_3,
                    game::sprite::s_graveyard_boss_drops_splat_4, game::sprite::s_graveyard_boss_drops_splat_5,
                    game::sprite::s_graveyard_boss_drops_splat_6, game::sprite::s_graveyard_boss_drops_splat_7));
    return result;
}
