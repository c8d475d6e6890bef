// The game's sound effects: the fire-and-forget call at the sound volume, and
// o_sound, which owns one voice that follows the pause, ends itself when a
// one-shot is over and in loop mode follows its owner's loop_volume.
#include "game/CommonCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSoundObject = game::object::o_sound;
constexpr double kVoiceIdBase = 400000;  // ids below it name sound assets, not voices

// A number argument as the sound scripts read it: 0 when none was passed or it is unset.
double Given(const ScriptValue* v) {
    if (!v) return 0.0;
    const int kind = v->Kind();
    if (kind == kKindUnset || kind == kKindUndefined) return 0.0;
    return ScriptValue_ToReal(*v);
}

// A stored voice is only called when it is one: 0 (no sound, or none yet)
// would name sound asset 0 and change or wait on every voice of it.
bool IsVoice(double id) { return id >= kVoiceIdBase; }

bool VoicePlaying(CInstance* self, CInstance* other, double voice) {
    return IsVoice(voice) && script::Truth(script::BuiltinReal(self, other, builtin::audio_is_playing, voice));
}

// -1 keeps the voice's pitch, 0 draws one from [0.95, 1.05), any other value is the pitch.
void ApplyPitch(CInstance* self, CInstance* other, double voice, double pitch) {
    if (script::Eq(pitch, -1) || !IsVoice(voice)) return;
    script::Value r;
    if (script::Eq(pitch, 0)) {
        const double drawn = script::BuiltinReal(self, other, builtin::random_range, 0.95, 1.05);
        script::Builtin(self, other, r, builtin::audio_sound_pitch, voice, drawn);
    } else {
        script::Builtin(self, other, r, builtin::audio_sound_pitch, voice, pitch);
    }
}

void SetGain(CInstance* self, CInstance* other, double voice, double gain) {
    if (!IsVoice(voice)) return;
    script::Value r;
    script::Builtin(self, other, r, builtin::audio_sound_gain, voice, gain, 0.0);
}

}  // namespace

// (sound, priority, loop, pitch): one voice at the sound volume; the result is 0, never the voice.
ScriptValue* tsl_Script_PlaySound(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    const settings::PlaySoundParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double sound = Given(params.sound()), priority = Given(params.priority_value()),
                 loop = Given(params.loop_value()), pitch = Given(params.pitch_value());
    frame.Line(1);
    const double voice = script::BuiltinReal(self, other, builtin::audio_play_sound, sound, priority, loop);
    frame.Line(2);
    SetGain(self, other, voice, script::GetGlobal(var::snd_volume));
    frame.Line(3);
    ApplyPitch(self, other, voice, pitch);
    frame.Line(4);
    return result;
}

// (sound, priority, pitch): a new o_sound that will play the sound; its id.
ScriptValue* tsl_Script_PlayNewSound(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    const settings::PlayNewSoundParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double id = script::BuiltinReal(self, other, builtin::instance_create_depth, 0.0, 0.0, 0.0, kSoundObject);
    frame.Line(2);
    const auto selector = static_cast<int32_t>(id);
    script::SetOf(selector, var::sound, Given(params.sound()));
    script::SetOf(selector, var::priority, Given(params.priority_value()));
    script::SetOf(selector, var::pitch, Given(params.pitch_value()));
    frame.Line(3);
    result->SetReal(id);
    return result;
}

ScriptValue* tsl_Script_SoundCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using script::Set;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Event_InheritedDirect(self, other);
    frame.Line(2);
    Set(self, var::pause_started, 0);
    Set(self, var::sound, -1);
    Set(self, var::priority, 10);
    Set(self, var::pitch, -1);
    Set(self, var::loop, 0);
    Set(self, var::loop_volume, 0);
    Set(self, var::first_frame, 1);
    Set(self, var::play, -1);
    return result;
}

// Every step of an o_sound: frozen while paused (only its voice pauses),
// else a one-shot starts once and ends with its voice, and a loop sounds
// while loop_volume is above 0 at snd_volume x loop_volume.
ScriptValue* tsl_Script_Sound(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using script::Get;
    using script::Set;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::Value r;
    frame.Line(1);
    if (script::Paused()) {
        common::PauseGame(self, other, r);
        const double voice = Get(self, var::play);
        if (VoicePlaying(self, other, voice)) script::Builtin(self, other, r, builtin::audio_pause_sound, voice);
        return result;
    }
    frame.Line(2);
    common::UnpauseGame(self, other, r);
    {
        const double voice = Get(self, var::play);
        if (IsVoice(voice) && script::Truth(script::BuiltinReal(self, other, builtin::audio_is_paused, voice)))
            script::Builtin(self, other, r, builtin::audio_resume_sound, voice);
    }
    const double loop = Get(self, var::loop);
    if (script::Eq(loop, 0)) {
        frame.Line(3);
        if (script::Eq(Get(self, var::first_frame), 1)) {
            const double sound = Get(self, var::sound);
            if (script::Ne(sound, -1)) {
                const double voice =
                    script::BuiltinReal(self, other, builtin::audio_play_sound, sound, Get(self, var::priority), loop);
                Set(self, var::play, voice);
                SetGain(self, other, voice, script::GetGlobal(var::snd_volume));
                ApplyPitch(self, other, voice, Get(self, var::pitch));
            }
            Set(self, var::first_frame, 0);
        }
        frame.Line(4);
        if (!VoicePlaying(self, other, Get(self, var::play))) script::Builtin(self, other, r, builtin::instance_destroy);
        return result;
    }
    frame.Line(5);
    if (script::Gt(Get(self, var::loop_volume), 0)) {
        if (script::Eq(Get(self, var::first_frame), 1)) {
            const double sound = Get(self, var::sound);
            if (script::Ne(sound, -1)) {
                const double voice =
                    script::BuiltinReal(self, other, builtin::audio_play_sound, sound, Get(self, var::priority), loop);
                Set(self, var::play, voice);
                ApplyPitch(self, other, voice, Get(self, var::pitch));
            }
            Set(self, var::first_frame, 0);
        }
        frame.Line(6);
        SetGain(self, other, Get(self, var::play), script::GetGlobal(var::snd_volume) * Get(self, var::loop_volume));
    } else {
        frame.Line(7);
        const double voice = Get(self, var::play);
        if (VoicePlaying(self, other, voice)) {
            script::Builtin(self, other, r, builtin::audio_stop_sound, voice);
            Set(self, var::first_frame, 1);
        }
    }
    return result;
}

// Whoever destroys an o_sound stops its own voice, and only that.
ScriptValue* tsl_Script_SoundDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double voice = script::Get(self, var::play);
    if (VoicePlaying(self, other, voice)) {
        script::Value r;
        script::Builtin(self, other, r, builtin::audio_stop_sound, voice);
    }
    return result;
}

void tsl_Object_o_sound_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::SoundCreate(self, other, r);
}

void tsl_Object_o_sound_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::Sound(self, other, r);
}

void tsl_Object_o_sound_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    settings::SoundDestroy(self, other, r);
}
