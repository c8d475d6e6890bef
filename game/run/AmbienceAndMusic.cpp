// The loading pass's last steps into a level: the level's ambient loop (the
// running level starts it), and the music player told what to do with the
// playing track, through its global requests only.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"

namespace runstate {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMusic = game::object::o_music;         // which holds the track table
constexpr double kShopAmbient = game::sound::snd_shop_ambience;
constexpr double kMenuAmbient = game::sound::snd_menu_ambience;  // the main menu's loop
constexpr game::SoundIndex kAreaAmbient[6] = {
    game::sound::snd_swamp_ambience,        game::sound::snd_graveyard_ambience, game::sound::snd_redforest_ambience,
    game::sound::snd_driedoutlake_ambience, game::sound::snd_dungeon_ambience,   game::sound::snd_rift_ambience};

constexpr double kBossLevel = 1;  // level_location
constexpr double kShop = 2;
constexpr double kLastArea = 5;

void ChooseAmbience(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    // The loop of the level left, if it still plays.
    const double playing = GetGlobal(var::level_ambient);
    const bool hadLoop = Truth(BuiltinReal(self, other, builtin::audio_is_playing, playing));
    if (Eq(GetGlobal(var::level_location), kShop)) {
        SetGlobal(var::level_ambient, kShopAmbient);
    } else {
        const double area = GetGlobal(var::world_number);
        for (int32_t a = 0; a < 6; ++a)
            if (Eq(area, a)) {
                SetGlobal(var::level_ambient, kAreaAmbient[a]);
                break;
            }
    }
    // An unchanged loop plays on without a break.
    if (hadLoop && !Eq(playing, GetGlobal(var::level_ambient)))
        Builtin(self, other, r, builtin::audio_stop_sound, playing);
    if (Truth(BuiltinReal(self, other, builtin::audio_is_playing, kMenuAmbient)))
        Builtin(self, other, r, builtin::audio_stop_sound, kMenuAmbient);
}

double LevelTrack(CInstance* self, CInstance* other, double location, double area) {
    using namespace script;
    if (Eq(location, kBossLevel))
        return Eq(area, kLastArea) ? GetOf(kMusic, var::music_end_boss) : GetOf(kMusic, var::music_boss, 0);
    if (Eq(location, kShop)) return GetOf(kMusic, var::music_shop, 0);
    // The built-in clamp: an area that is no number takes the first track.
    const double clamped = BuiltinReal(self, other, builtin::clamp, area, 0.0, kLastArea);
    return GetOf(kMusic, var::music_level, int32_t(std::trunc(clamped)));
}

void ChooseMusic(CInstance* self, CInstance* other, const LoadingLocals& locals) {
    using namespace script;
    Value r;
    const double location = GetGlobal(var::level_location);
    SetGlobal(var::music_track, LevelTrack(self, other, location, GetGlobal(var::world_number)));
    const double old = GetGlobal(var::music_track_old);
    const double bossTrack = GetOf(kMusic, var::music_boss, 0);
    if (Eq(GetGlobal(var::music_track), old) && !Eq(locals.musicRestart, 1)) {
        // The same track goes on, except the boss track: it is cut, to start
        // from its beginning when it is next asked for.
        if (Eq(old, bossTrack)) Builtin(self, other, r, builtin::audio_stop_sound, old);
        return;
    }
    // The menu track resumes where it was left when the menu comes back.
    if (Eq(old, GetOf(kMusic, var::music_menu, 0))) {
        Value voice;
        ReadGlobal(var::game_music.slot, *voice);
        SetGlobal(var::menu_music_time,
                  BuiltinReal(self, other, builtin::audio_sound_get_track_position, voice));
    }
    // A boss level stays silent after the fade until its boss asks for the music.
    if (!Eq(location, kBossLevel)) SetGlobal(var::change_music, 1);
    // A playing boss track is not faded: the music player stops it when it
    // starts the next track.
    if (!Eq(old, bossTrack)) SetGlobal(var::music_fade_out, 1);
}

}  // namespace

void AmbienceAndMusic(CInstance* self, CInstance* other, LoadingLocals& locals) {
    ChooseAmbience(self, other);
    ChooseMusic(self, other, locals);
}

}  // namespace runstate
