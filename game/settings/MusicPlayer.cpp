// The music player o_music: the table of tracks, and in every step (paused
// or not) the requests other code posts through globals: change the track,
// fade out, fade in, apply the music volume, and keep the menu's track going.
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr double kVoiceIdBase = 400000;      // ids below it name sound assets, not voices
constexpr double kMusicPriority = 20;

constexpr double kMenuTrack = 883;
constexpr double kBossTrack = 884;
constexpr double kShopTrack = 885;
constexpr double kFirstAreaTrack = 886;  // areas 0 to 5: 886 to 891
constexpr double kEndBossTrack = 892;
constexpr double kCreditsTrack = 893;

constexpr double kFadeOutSpeed = 0.05;      // per step of dtr: 20 steps from 1 to 0
constexpr double kSlowFadeOutSpeed = 0.02;  // at level_location 1: 50 steps
constexpr double kFadeInSpeed = 0.02;       // 50 steps from 0 to 1

// game_music starts as 0, which would name sound asset 0: only a voice is called.
bool IsVoice(double id) { return id >= kVoiceIdBase; }

}  // namespace

// Sets up the state the step relies on. The track tables are filled first, because music_track and
// music_track_old are then read back from music_menu. No sound starts here: the step starts one,
// for the menu or on a change_music request.
ScriptValue* tsl_Script_MusicCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using script::Set;
    using script::SetGlobal;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Event_InheritedDirect(self, other);
    frame.Line(2);
    Set(self, var::music_menu, kMenuTrack, 0);
    // Area 0 gets 886 and area 5 gets 891, so the area tracks must keep consecutive numbers in
    // area order.
    for (int32_t area = 0; area < 6; ++area) Set(self, var::music_level, kFirstAreaTrack + area, area);
    Set(self, var::music_boss, kBossTrack, 0);
    Set(self, var::music_end_boss, kEndBossTrack);
    Set(self, var::music_shop, kShopTrack, 0);
    Set(self, var::music_end_credits, kCreditsTrack);
    frame.Line(3);
    SetGlobal(var::game_music, 0);
    SetGlobal(var::music_track, script::Get(self, var::music_menu, 0));
    SetGlobal(var::music_track_old, script::Get(self, var::music_menu, 0));
    SetGlobal(var::menu_music_time, 0);
    SetGlobal(var::change_music, 0);
    SetGlobal(var::music_fade_out, 0);
    SetGlobal(var::music_fade_in, 0);
    // Lets the first step past its muted test even when the volume is 0.
    SetGlobal(var::music_volume_changed, 1);
    frame.Line(4);
    Set(self, var::fade_volume, 1);
    return result;
}

// Serves the requests in a fixed order: menu track, change, fade out, fade in, gain. The gain
// comes last so that a voice started or a fade moved in this step is heard at its new volume at
// once. A change waits while a fade out runs, and as it is tested before the fade, it happens in
// the step after the fade ends.
ScriptValue* tsl_Script_Music(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using script::Eq;
    using script::Get;
    using script::GetGlobal;
    using script::Set;
    using script::SetGlobal;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::Value r;
    frame.Line(1);
    // Scales the fades: at dtr 2 a fade takes half as many steps as at dtr 1.
    const double dt = GetGlobal(var::dtr);
    frame.Line(2);
    // Muted: every request waits until the volume is raised.
    if (Eq(GetGlobal(var::music_volume), 0) && Eq(GetGlobal(var::music_volume_changed), 0)) return result;

    frame.Line(3);
    if (script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, kMainMenuGenerator)) &&
        Eq(GetGlobal(var::mm_destroy_obj), 1)) {
        const double voice = GetGlobal(var::game_music);
        // Starts the track only when no voice of it is running, so the menu does not stack a new
        // voice in each step.
        if (!IsVoice(voice) || !script::Truth(script::BuiltinReal(self, other, builtin::audio_is_playing, voice))) {
            SetGlobal(var::game_music, script::BuiltinReal(self, other, builtin::audio_play_sound,
                                                           GetGlobal(var::music_track), kMusicPriority, 1));
            // A new voice has not had the music volume applied yet; the flag makes the gain step
            // below do it.
            SetGlobal(var::music_volume_changed, 1);
        }
    }

    frame.Line(4);
    if (Eq(GetGlobal(var::change_music), 1) && Eq(GetGlobal(var::music_fade_out), 0)) {
        // A finished fade out leaves the factor at 0, which would make the new track silent. With
        // a fade in requested it stays 0, and the track rises from there.
        if (Eq(Get(self, var::fade_volume), 0) && Eq(GetGlobal(var::music_fade_in), 0)) Set(self, var::fade_volume, 1);
        SetGlobal(var::music_volume_changed, 1);
        // The old track is named by its asset: every voice of it stops.
        const double old = GetGlobal(var::music_track_old);
        if (script::Truth(script::BuiltinReal(self, other, builtin::audio_is_playing, old)))
            script::Builtin(self, other, r, builtin::audio_stop_sound, old);
        const double track = GetGlobal(var::music_track);
        // The credits track plays once; the others loop.
        const double loop = Eq(track, Get(self, var::music_end_credits)) ? 0 : 1;
        const double voice = script::BuiltinReal(self, other, builtin::audio_play_sound, track, kMusicPriority, loop);
        SetGlobal(var::game_music, voice);
        // The menu's track resumes from menu_music_time instead of its beginning. The voice test
        // keeps the position from being set on a sound asset when no voice was started.
        if (Eq(track, Get(self, var::music_menu, 0)) && IsVoice(voice))
            script::Builtin(self, other, r, builtin::audio_sound_set_track_position, voice,
                            GetGlobal(var::menu_music_time));
        SetGlobal(var::change_music, 0);
        // Remembered so that the next change knows which track to stop.
        SetGlobal(var::music_track_old, track);
    }

    frame.Line(5);
    if (Eq(GetGlobal(var::music_fade_out), 1)) {
        const double speed = Eq(GetGlobal(var::level_location), 1) ? kSlowFadeOutSpeed : kFadeOutSpeed;
        const double fade = Get(self, var::fade_volume);
        // The last step lands on exactly 0: from 0.04 at speed 0.05 and dtr 1 the result would be
        // -0.01, so the other branch runs. The change step tests for that 0.
        if (script::Gt(fade - speed * dt, 0)) {
            Set(self, var::fade_volume, fade - speed * dt);
        } else {
            Set(self, var::fade_volume, 0);
            SetGlobal(var::music_fade_out, 0);
            // Paused, not stopped: every voice of the current track.
            const double track = GetGlobal(var::music_track);
            if (script::Truth(script::BuiltinReal(self, other, builtin::audio_is_playing, track)))
                script::Builtin(self, other, r, builtin::audio_pause_sound, track);
        }
    }

    frame.Line(6);
    // When both fades are requested, the fade out runs to its end first, and the fade in can begin
    // in that same step.
    if (Eq(GetGlobal(var::music_fade_in), 1) && Eq(GetGlobal(var::music_fade_out), 0)) {
        const double fade = Get(self, var::fade_volume);
        if (script::Lt(fade + kFadeInSpeed * dt, 1)) {
            Set(self, var::fade_volume, fade + kFadeInSpeed * dt);
        } else {
            Set(self, var::fade_volume, 1);
            SetGlobal(var::music_fade_in, 0);
        }
    }

    frame.Line(7);
    if (Eq(GetGlobal(var::music_fade_out), 1) || Eq(GetGlobal(var::music_fade_in), 1) ||
        Eq(GetGlobal(var::music_volume_changed), 1)) {
        const double voice = GetGlobal(var::game_music);
        // The two factors multiply: a volume of 0.5 at fade 0.4 gives a gain of 0.2. The last
        // argument is the time the gain takes to get there, here none.
        if (IsVoice(voice))
            script::Builtin(self, other, r, builtin::audio_sound_gain, voice,
                            GetGlobal(var::music_volume) * Get(self, var::fade_volume), 0.0);
        // Once volume 0 has been applied, clearing this flag is what makes the following steps
        // return at the muted test.
        SetGlobal(var::music_volume_changed, 0);
    }
    return result;
}

void tsl_Object_o_music_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::MusicCreate(self, other, r);
}

void tsl_Object_o_music_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::Music(self, other, r);
}
