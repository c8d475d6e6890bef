// The loading screen's tile wave: one step of covering (mode 1) or
// uncovering (mode 0) a 9 x 15 grid of tiles that flip in a diagonal wave,
// each tile 0.1 of progress behind its neighbour above or to the left. Only
// the timing lives here; the GUI draw paints the tiles from these arrays.
// It runs every step of a transition, so it keeps no state of its own and
// allocates nothing.
#include "game/ControllerCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kRows = 9;        // i = 0 .. 8
constexpr int32_t kColumns = 15;    // j = 1 .. 15; column 0 holds the row's y
constexpr double kPitch = 32;
constexpr double kRowTop = 7;
constexpr double kColumnLeft = 16;
constexpr double kDelayPerTile = 10;  // (i + j) / 10 of progress
constexpr double kCoverSound = game::sound::snd_loading_screen_tiles_cover;
constexpr double kUncoverSound = game::sound::snd_loading_screen_tiles_uncover;
constexpr int32_t kLastRow = kRows - 1;
constexpr int32_t kLastColumn = kColumns;

int32_t At(int32_t i, int32_t j) { return script::Element(i, j); }

void PlayEffect(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 10, .loop = 0, .pitch = -1});
}

void Build(CInstance* self, CInstance* other) {
    using script::Set;
    for (int32_t i = 0; i < kRows; ++i) {
        Set(self, var::loading_tile, kPitch * i + kRowTop, At(i, 0));
        for (int32_t j = 1; j <= kColumns; ++j) {
            const double delay = double(i + j) / kDelayPerTile;
            Set(self, var::loading_tile, kPitch * (j - 1) + kColumnLeft, At(i, j));
            Set(self, var::tile_time, -delay, At(i, j));
            Set(self, var::tile_dis_time, 1 + delay, At(i, j));
        }
    }
    Set(self, var::loading_first_time, 0);
    PlayEffect(self, other, kCoverSound);
}

// The passes run over column 0 as well, which holds no tile and is never tested.
void Cover(CInstance* self, double step) {
    using namespace script;
    Set(self, var::loading, 1);
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t j = 0; j <= kColumns; ++j) {
            const double t = Get(self, var::tile_time, At(i, j));
            if (Lt(t + step, 1)) {
                Set(self, var::tile_time, t + step, At(i, j));
                continue;
            }
            Set(self, var::tile_time, 1, At(i, j));
            // Only the last tile of the wave ends the cover.
            if (Eq(Get(self, var::tile_time, At(kLastRow, kLastColumn)), 1)) {
                Set(self, var::loading_screen_complete, 1);
                Set(self, var::start_loading, 0);
            }
        }
    }
}

void Finish(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::loading_screen_complete, 0);
    Set(self, var::loading_first_time, 1);
    Set(self, var::loading, 0);
    Set(self, var::loaded, 1);
    Set(self, var::play_loading_sound, 0);
    const double surface = Get(self, var::loading_surf);
    if (Truth(BuiltinReal(self, other, builtin::surface_exists, surface))) {
        Value r;
        Builtin(self, other, r, builtin::surface_free, surface);
    }
}

void Uncover(CInstance* self, CInstance* other, double step) {
    using namespace script;
    if (Eq(Get(self, var::play_loading_sound), 0)) {
        PlayEffect(self, other, kUncoverSound);
        Set(self, var::play_loading_sound, 1);
    }
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t j = 0; j <= kColumns; ++j) {
            const double t = Get(self, var::tile_dis_time, At(i, j));
            if (Gt(t - step, 0)) {
                Set(self, var::tile_dis_time, t - step, At(i, j));
                continue;
            }
            Set(self, var::tile_dis_time, 0, At(i, j));
            if (Eq(Get(self, var::tile_dis_time, At(kLastRow, kLastColumn)), 0)) Finish(self, other);
        }
    }
}

}  // namespace

ScriptValue* tsl_Script_LoadingScreenTiles(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                           ScriptValue** args) {
    const controller::LoadingScreenTilesParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Without a mode only the build runs, as for any mode but 0 and 1.
    const double mode = params.mode(-1);
    const double step = Get(self, var::flip_speed) * Dtr();
    frame.Line(1);
    if (Eq(Get(self, var::loading_first_time), 1)) Build(self, other);
    if (Eq(mode, 1)) {
        frame.Line(2);
        Cover(self, step);
    } else if (Eq(mode, 0)) {
        frame.Line(3);
        Uncover(self, other, step);
    }
    return result;
}
