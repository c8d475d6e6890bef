// The sound, CD and audio built-ins: argument conversion and one call into
// the audio engine, the legacy sound table or the (absent) CD drive each.
//
// Audio routines return at once with audio disabled and leave the result as
// the caller prepared it; routines without a result never write it.
#include "engine/builtins/SoundBuiltins.h"

#include <cstdint>

#include "engine/builtins/SoundBufferBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/platform/Fatal.h"
#include "engine/runstate/RunnerCalls.h"
#include "engine/sound/AudioEmitter.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/AudioSyncGroup.h"
#include "engine/sound/CdAudio.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sound/LegacyWaves.h"

namespace {

// Writes the signature that the table rows expect. Only result and args get names, so a body
// cannot see the instances or the argument count. Both are marked as possibly unused because some
// routines have no result and others no arguments. A template line may stand in front of it.
#define SOUND_BUILTIN(name) \
    void name([[maybe_unused]] ScriptValue& result, CInstance*, CInstance*, int, [[maybe_unused]] ScriptValue* args)

// Nearly every audio routine calls this before it reads an argument, so with audio off no argument
// is converted either.
bool Disabled() { return Audio_IsDisabled(); }

// Script truth values are numbers here: 1 for true, 0 for false.
void SetBool(ScriptValue& result, bool value) { result.SetReal(value ? 1.0 : 0.0); }

int32_t IntArg(const ScriptValue* args, int n) { return Arg_GetInt32(args, n); }
// Reads the full double and narrows it, so large or very fine coordinates lose digits. Converting
// 16777217 gives 16777216, as a float holds 24 significant bits.
float RealAsFloat(const ScriptValue* args, int n) { return static_cast<float>(Arg_GetReal(args, n)); }

// ---------------------------------------------------------------------------
// Playback and sound control

SOUND_BUILTIN(F_AudioPlaySound) {
    if (Disabled()) return;
    // Read into locals in argument order, because C++ leaves the order open for conversions inside
    // a call. The same pattern is used wherever a routine takes several arguments.
    const int32_t sound = IntArg(args, 0);
    const double priority = Arg_GetReal(args, 1);
    const int32_t loops = IntArg(args, 2);
    result.SetReal(Audio_PlaySound(sound, priority, loops));
}

SOUND_BUILTIN(F_AudioPlaySoundAt) {
    if (Disabled()) return;
    const int32_t sound = IntArg(args, 0);
    const double x = Arg_GetReal(args, 1);
    const double y = Arg_GetReal(args, 2);
    const double z = Arg_GetReal(args, 3);
    const double reference = Arg_GetReal(args, 4);
    const double maximum = Arg_GetReal(args, 5);
    const double factor = Arg_GetReal(args, 6);
    // loops stands before priority here and in F_AudioPlaySoundOn, but after it in
    // F_AudioPlaySound. The locals keep the script's order, and the call below uses the engine's.
    const int32_t loops = IntArg(args, 7);
    const double priority = Arg_GetReal(args, 8);
    result.SetReal(Audio_PlaySoundAt(sound, x, y, z, reference, maximum, factor, loops, priority));
}

// The emitter comes first and the sound second; both are plain integers, so the compiler would not
// notice if they were swapped.
SOUND_BUILTIN(F_AudioPlaySoundOn) {
    if (Disabled()) return;
    const int32_t emitter = IntArg(args, 0);
    const int32_t sound = IntArg(args, 1);
    const int32_t loops = IntArg(args, 2);
    const double priority = Arg_GetReal(args, 3);
    result.SetReal(Audio_PlaySoundOn(emitter, sound, loops, priority));
}

// No result is written, so a script cannot tell from this call whether anything was stopped.
// Pausing and resuming work the same way.
SOUND_BUILTIN(F_AudioStopSound) {
    if (Disabled()) return;
    Audio_StopSound(IntArg(args, 0));
}

SOUND_BUILTIN(F_AudioPauseSound) {
    if (Disabled()) return;
    Audio_PauseSound(IntArg(args, 0));
}

SOUND_BUILTIN(F_AudioResumeSound) {
    if (Disabled()) return;
    Audio_ResumeSound(IntArg(args, 0));
}

SOUND_BUILTIN(F_AudioPauseAll) {
    if (Disabled()) return;
    Audio_PauseAll();
}

SOUND_BUILTIN(F_AudioResumeAll) {
    if (Disabled()) return;
    Audio_ResumeAll();
}

SOUND_BUILTIN(F_AudioStopAll) {
    if (Disabled()) return;
    // The script has no say in this flag: audio_stop_all passes false every time.
    Audio_StopAll(false);
}

// With audio disabled the result is not set to 0 but left as it came in, so the value then depends
// on what the caller prepared.
SOUND_BUILTIN(F_AudioIsPlaying) {
    if (Disabled()) return;
    SetBool(result, Audio_IsPlaying(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioIsPaused) {
    if (Disabled()) return;
    SetBool(result, Audio_IsPaused(IntArg(args, 0)));
}

// Asks the same question as F_AudioSoundIsPlayable, but with audio disabled it leaves the result
// alone, while the other one still answers.
SOUND_BUILTIN(F_AudioExists) {
    if (Disabled()) return;
    SetBool(result, Audio_IsValidSoundId(IntArg(args, 0)));
}

// Runs with audio disabled too: then no sound is playable.
SOUND_BUILTIN(F_AudioSoundIsPlayable) { SetBool(result, Audio_IsValidSoundId(IntArg(args, 0))); }

SOUND_BUILTIN(F_AudioGetType) {
    if (Disabled()) return;
    result.SetReal(Audio_GetType(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioGetName) {
    if (Disabled()) return;
    const char* name = Audio_GetName(IntArg(args, 0));
    // An id without a name gives a text all the same, so the script never has to deal with another
    // type.
    result.SetString(name ? name : "");
}

// The last argument is the time in milliseconds over which the new gain is reached.
SOUND_BUILTIN(F_AudioSoundGain) {
    if (Disabled()) return;
    const int32_t id = IntArg(args, 0);
    const float gain = Arg_GetFloat(args, 1);
    const int32_t milliseconds = IntArg(args, 2);
    Audio_SetSoundGain(id, gain, milliseconds);
}

SOUND_BUILTIN(F_AudioSoundGetGain) {
    if (Disabled()) return;
    // Reads by the same kind of id that F_AudioSoundGain takes, and the value returned is the
    // engine's, not the one the script last asked for.
    result.SetReal(Audio_GetGain(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioSoundPitch) {
    if (Disabled()) return;
    const int32_t id = IntArg(args, 0);
    // The id is read in the statement before, so that it is converted ahead of the pitch.
    Audio_SetPitch(id, Arg_GetFloat(args, 1));
}

SOUND_BUILTIN(F_AudioSoundGetPitch) {
    if (Disabled()) return;
    result.SetReal(Audio_GetPitch(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioSoundLength) {
    if (Disabled()) return;
    result.SetReal(Audio_SoundLength(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioSoundSetTrackPosition) {
    if (Disabled()) return;
    const int32_t id = IntArg(args, 0);
    // Unlike the gain, the position takes no duration.
    Audio_SetTrackPos(id, Arg_GetFloat(args, 1));
}

SOUND_BUILTIN(F_AudioSoundGetTrackPosition) {
    if (Disabled()) return;
    result.SetReal(Audio_GetTrackPos(IntArg(args, 0)));
}

// Passes the requested number on and reports nothing back, so a script cannot learn here how many
// channels it got.
SOUND_BUILTIN(F_AudioChannelNum) {
    if (Disabled()) return;
    Audio_SetChannelCount(IntArg(args, 0));
}

// Tells whether the new audio system is on. The legacy sound routines further down act only when
// this is false, so the answer says which family of built-ins has an effect.
SOUND_BUILTIN(F_AudioSystem) {
    if (Disabled()) return;
    SetBool(result, Audio_NewAudio());
}

// A fixed 1 that does not depend on whether audio is enabled; F_AudioSystem is the one that looks
// at the state.
SOUND_BUILTIN(F_AudioSystemIsAvailable) { result.SetReal(1.0); }

SOUND_BUILTIN(F_AudioCreateStream) {
    if (Disabled()) return;
    // The argument is a text, and the number that comes back is what F_AudioDestroyStream later
    // takes.
    result.SetReal(Audio_CreateStream(Arg_GetString(args, 0)));
}

SOUND_BUILTIN(F_AudioDestroyStream) {
    if (Disabled()) return;
    result.SetReal(Audio_DestroyStream(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioDebug) {
    if (Disabled()) return;
    // Only values above zero switch it on: 1 gives true, while 0 and -1 give false.
    Audio_SetDebug(IntArg(args, 0) > 0);
}

// ---------------------------------------------------------------------------
// Deprecated music: one line each, arguments unread.

SOUND_BUILTIN(F_AudioPlayMusic) {
    if (Disabled()) return;
    // The message is written on each call, so a script that calls this every step fills the
    // console. With audio disabled even the message is left out.
    DebugConsole_Output("audio_play_music :: deprecated function\n");
}

SOUND_BUILTIN(F_AudioStopMusic) {
    if (Disabled()) return;
    DebugConsole_Output("audio_stop_music :: deprecated function\n");
}

SOUND_BUILTIN(F_AudioPauseMusic) {
    if (Disabled()) return;
    DebugConsole_Output("audio_pause_music :: deprecated function\n");
}

SOUND_BUILTIN(F_AudioResumeMusic) {
    if (Disabled()) return;
    DebugConsole_Output("audio_resume_music :: deprecated function\n");
}

SOUND_BUILTIN(F_AudioMusicGain) {
    if (Disabled()) return;
    DebugConsole_Output("audio_music_gain :: deprecated function\n");
}

SOUND_BUILTIN(F_AudioMusicIsPlaying) {
    if (Disabled()) return;
    DebugConsole_Output("audio_music_is_playing :: deprecated function\n");
    // The one music routine with a result: nothing can be playing, so the answer is 0.
    result.SetReal(0.0);
}

// ---------------------------------------------------------------------------
// Emitters

SOUND_BUILTIN(F_AudioEmitterCreate) {
    if (Disabled()) return;
    // The number returned is the handle that the other emitter routines take as their first
    // argument.
    result.SetReal(Audio_CreateEmitter());
}

// No result, so F_AudioEmitterExists is the way for a script to check a handle.
SOUND_BUILTIN(F_AudioEmitterFree) {
    if (Disabled()) return;
    Audio_FreeEmitter(IntArg(args, 0));
}

SOUND_BUILTIN(F_AudioEmitterExists) {
    if (Disabled()) return;
    SetBool(result, Audio_EmitterExists(IntArg(args, 0)));
}

// Takes the handle and three coordinates. F_AudioListenerPosition, by contrast, has no handle, and
// its coordinates start at argument 0.
SOUND_BUILTIN(F_AudioEmitterPosition) {
    if (Disabled()) return;
    const int32_t emitter = IntArg(args, 0);
    const float x = RealAsFloat(args, 1);
    const float y = RealAsFloat(args, 2);
    const float z = RealAsFloat(args, 3);
    Audio_SetEmitterPosition(emitter, x, y, z);
}

SOUND_BUILTIN(F_AudioEmitterVelocity) {
    if (Disabled()) return;
    const int32_t emitter = IntArg(args, 0);
    const float vx = RealAsFloat(args, 1);
    const float vy = RealAsFloat(args, 2);
    const float vz = RealAsFloat(args, 3);
    Audio_SetEmitterVelocity(emitter, vx, vy, vz);
}

// Takes effect without a duration, in contrast to F_AudioSoundGain and F_AudioGroupSetGain.
SOUND_BUILTIN(F_AudioEmitterGain) {
    if (Disabled()) return;
    const int32_t emitter = IntArg(args, 0);
    Audio_SetEmitterGain(emitter, RealAsFloat(args, 1));
}

SOUND_BUILTIN(F_AudioEmitterPitch) {
    if (Disabled()) return;
    const int32_t emitter = IntArg(args, 0);
    Audio_SetEmitterPitch(emitter, RealAsFloat(args, 1));
}

// The three distances and factors belong to this emitter alone; F_AudioPlaySoundAt takes the same
// three with each call, and F_AudioFalloffSetModel takes no emitter at all.
SOUND_BUILTIN(F_AudioEmitterFalloff) {
    if (Disabled()) return;
    const int32_t emitter = IntArg(args, 0);
    const float reference = RealAsFloat(args, 1);
    const float maximum = RealAsFloat(args, 2);
    const float factor = RealAsFloat(args, 3);
    Audio_SetEmitterFalloff(emitter, reference, maximum, factor);
}

// The eight emitter getters differ only in the value they read.
template <float (*Getter)(int32_t)>
SOUND_BUILTIN(F_AudioEmitterGet) {
    if (Disabled()) return;
    // Getter is a template argument and not a parameter, so each instantiation is a plain function
    // whose address fits in a table row. A new getter of the same type needs only a row.
    result.SetReal(Getter(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioEmitterGetListenerMask) {
    if (Disabled()) return;
    result.SetReal(Audio_GetEmitterListenerMask(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioEmitterSetListenerMask) {
    if (Disabled()) return;
    const int32_t emitter = IntArg(args, 0);
    // The cast keeps the bit pattern: -1 turns into 0xFFFFFFFF, which has every bit set, and 5
    // stays 5 with bits 0 and 2 set.
    Audio_SetEmitterListenerMask(emitter, static_cast<uint32_t>(IntArg(args, 1)));
}

// Takes no emitter or sound, so the choice holds for the engine as a whole.
SOUND_BUILTIN(F_AudioFalloffSetModel) {
    if (Disabled()) return;
    Audio_SetFalloffModel(IntArg(args, 0));
}

// ---------------------------------------------------------------------------
// The listener

SOUND_BUILTIN(F_AudioListenerPosition) {
    if (Disabled()) return;
    const float x = RealAsFloat(args, 0);
    const float y = RealAsFloat(args, 1);
    const float z = RealAsFloat(args, 2);
    // This older form has no listener argument and always means listener 0.
    // F_AudioListenerSetPosition does the same for a listener that the script names.
    Audio_SetListenerPosition(0, x, y, z);
}

SOUND_BUILTIN(F_AudioListenerVelocity) {
    if (Disabled()) return;
    const float vx = RealAsFloat(args, 0);
    const float vy = RealAsFloat(args, 1);
    const float vz = RealAsFloat(args, 2);
    Audio_SetListenerVelocity(0, vx, vy, vz);
}

// Orientation from six arguments starting at `first`.
void SetOrientation(int32_t listener, const ScriptValue* args, int first) {
    // The six values are collected first, so they are converted in order before the call.
    float v[6];
    for (int i = 0; i < 6; ++i) v[i] = RealAsFloat(args, first + i);
    Audio_SetListenerOrientation(listener, v[0], v[1], v[2], v[3], v[4], v[5]);
}

// The six values start at argument 0, so arguments 0 to 5 are read, for listener 0.
SOUND_BUILTIN(F_AudioListenerOrientation) {
    if (Disabled()) return;
    SetOrientation(0, args, 0);
}

// The listener's number takes argument 0, so the coordinates move up by one place compared with
// F_AudioListenerPosition.
SOUND_BUILTIN(F_AudioListenerSetPosition) {
    if (Disabled()) return;
    const int32_t listener = IntArg(args, 0);
    const float x = RealAsFloat(args, 1);
    const float y = RealAsFloat(args, 2);
    const float z = RealAsFloat(args, 3);
    Audio_SetListenerPosition(listener, x, y, z);
}

SOUND_BUILTIN(F_AudioListenerSetVelocity) {
    if (Disabled()) return;
    const int32_t listener = IntArg(args, 0);
    const float vx = RealAsFloat(args, 1);
    const float vy = RealAsFloat(args, 2);
    const float vz = RealAsFloat(args, 3);
    Audio_SetListenerVelocity(listener, vx, vy, vz);
}

SOUND_BUILTIN(F_AudioListenerSetOrientation) {
    if (Disabled()) return;
    const int32_t listener = IntArg(args, 0);
    // With the listener in argument 0 the values start at 1, so arguments 1 to 6 are read, which
    // matches the seven in the table row.
    SetOrientation(listener, args, 1);
}

SOUND_BUILTIN(F_AudioListenerGetData) {
    if (Disabled()) return;
    const AudioListener* l = Audio_GetListenerRecord(IntArg(args, 0));
    // An unknown listener gives -1 in place of a map, so a script has to check the result before
    // using it.
    if (l == nullptr) {
        result.SetReal(-1.0);
        return;
    }
    // The numbers are copied out of the record here. The map is a snapshot, and a later move of
    // the listener does not show in it.
    const DsMapPair pairs[] = {
        {"x", l->x, nullptr},
        {"y", l->y, nullptr},
        {"z", l->z, nullptr},
        {"vx", l->vx, nullptr},
        {"vy", l->vy, nullptr},
        {"vz", l->vz, nullptr},
        {"lookat_x", l->lookAtX, nullptr},
        {"lookat_y", l->lookAtY, nullptr},
        {"lookat_z", l->lookAtZ, nullptr},
        {"up_x", l->upX, nullptr},
        {"up_y", l->upY, nullptr},
        {"up_z", l->upZ, nullptr},
    };
    // The size is worked out from the array, so adding a pair above is enough.
    result.SetReal(DsMap_CreateFromPairArray(pairs, static_cast<int32_t>(sizeof(pairs) / sizeof(pairs[0]))));
}

SOUND_BUILTIN(F_AudioGetListenerInfo) {
    if (Disabled()) return;
    const int32_t listener = IntArg(args, 0);
    // Only listener 0 is described; any other number gives -1.
    if (listener != 0) {
        result.SetReal(-1.0);
        return;
    }
    // Constants, not read from the listener record, so they do not follow later changes to the
    // masks or to the listener.
    const DsMapPair pairs[] = {
        {"name", 0.0, "default"},
        {"mask", 1.0, nullptr},
        {"index", 0.0, nullptr},
    };
    result.SetReal(DsMap_CreateFromPairArray(pairs, static_cast<int32_t>(sizeof(pairs) / sizeof(pairs[0]))));
}

// Sets the gain of listener 0 only. F_AudioSetMasterGain is the form that names the listener, with
// the gain moved to argument 1.
SOUND_BUILTIN(F_AudioMasterGain) {
    if (Disabled()) return;
    Audio_SetMasterGain(0, RealAsFloat(args, 0));
}

SOUND_BUILTIN(F_AudioSetMasterGain) {
    if (Disabled()) return;
    const int32_t listener = IntArg(args, 0);
    Audio_SetMasterGain(listener, RealAsFloat(args, 1));
}

SOUND_BUILTIN(F_AudioGetMasterGain) {
    if (Disabled()) return;
    // The listener must be named here, as there is no short form for reading: pass 0 to see what
    // F_AudioMasterGain set.
    result.SetReal(Audio_GetMasterGain(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioGetListenerCount) {
    if (Disabled()) return;
    result.SetReal(Audio_ListenerCount());
}

// Reads the default mask, which belongs to no particular sound or emitter; those have getters of
// their own.
SOUND_BUILTIN(F_AudioGetListenerMask) {
    if (Disabled()) return;
    result.SetReal(Audio_DefaultListenerMask());
}

SOUND_BUILTIN(F_AudioSetListenerMask) {
    if (Disabled()) return;
    // The signed script value is taken over bit for bit, as in F_AudioEmitterSetListenerMask.
    Audio_SetDefaultListenerMask(static_cast<uint32_t>(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioSoundGetListenerMask) {
    if (Disabled()) return;
    result.SetReal(Audio_GetVoiceListenerMask(IntArg(args, 0)));
}

// Works on a voice, while F_AudioSetListenerMask sets the default. Changing one does not go
// through the other here.
SOUND_BUILTIN(F_AudioSoundSetListenerMask) {
    if (Disabled()) return;
    const int32_t voice = IntArg(args, 0);
    Audio_SetVoiceListenerMask(voice, static_cast<uint32_t>(IntArg(args, 1)));
}

// ---------------------------------------------------------------------------
// Groups

SOUND_BUILTIN(F_AudioGroupLoad) {
    if (Disabled()) return;
    // The truth value is the answer of the load call itself. F_AudioGroupIsLoaded and
    // F_AudioGroupLoadProgress are there to ask about the state afterwards.
    SetBool(result, AudioGroup_LoadFile(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioGroupUnload) {
    if (Disabled()) return;
    SetBool(result, AudioGroup_Unload(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioGroupIsLoaded) {
    if (Disabled()) return;
    SetBool(result, AudioGroup_IsLoaded(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioGroupLoadProgress) {
    if (Disabled()) return;
    result.SetReal(AudioGroup_Progress(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioGroupName) {
    if (Disabled()) return;
    const char* name = AudioGroup_GetName(IntArg(args, 0));
    // As with sound names, a group without a name still gives a text.
    result.SetString(name ? name : "");
}

// Acts on the sounds of one group, in contrast to F_AudioStopAll, which takes no argument.
SOUND_BUILTIN(F_AudioGroupStopAll) {
    if (Disabled()) return;
    Audio_StopGroup(IntArg(args, 0));
}

SOUND_BUILTIN(F_AudioGroupSetGain) {
    if (Disabled()) return;
    const int32_t group = IntArg(args, 0);
    const float gain = Arg_GetFloat(args, 1);
    const int32_t milliseconds = IntArg(args, 2);
    // Same argument order as F_AudioSoundGain, with a group in place of the sound and the time in
    // milliseconds last.
    Audio_SetGroupGain(group, gain, milliseconds);
}

// ---------------------------------------------------------------------------
// Sync groups

SOUND_BUILTIN(F_AudioCreateSyncGroup) {
    if (Disabled()) return;
    // The argument becomes a flag: 1 or more gives true, 0 and negative numbers give false. The
    // result is the number the other sync group routines take.
    result.SetReal(Audio_CreateSyncGroup(IntArg(args, 0) > 0));
}

// The group operations without a result differ only in the call.
template <void (*Operation)(int32_t)>
SOUND_BUILTIN(F_AudioSyncGroupAction) {
    // Each group operation becomes its own instantiation, so the table can hold its address. The
    // debug row goes through here as well, so its one argument is passed on like a group number.
    if (Disabled()) return;
    Operation(IntArg(args, 0));
}

// The last two arguments are not read.
SOUND_BUILTIN(F_AudioPlayInSyncGroup) {
    if (Disabled()) return;
    const int32_t group = IntArg(args, 0);
    const int32_t sound = IntArg(args, 1);
    result.SetReal(Audio_PlayInSyncGroup(group, sound));
}

// Without a sync group of that number the answer is whatever the engine gives; nothing is checked
// here.
SOUND_BUILTIN(F_AudioSyncGroupGetTrackPos) {
    if (Disabled()) return;
    result.SetReal(Audio_SyncGroupTrackPos(IntArg(args, 0)));
}

SOUND_BUILTIN(F_AudioSyncGroupIsPlaying) {
    if (Disabled()) return;
    SetBool(result, Audio_SyncGroupIsPlaying(IntArg(args, 0)));
}

// ---------------------------------------------------------------------------
// Legacy sounds. They act only with the new audio system off; the sound is a
// legacy index, a missing one reported. The back-ends are the legacy sound
// layer's (LegacyWaves.h).

bool LegacyOff() { return Audio_IsDisabled() || Audio_NewAudio(); }

// The sound of a legacy index, or null after the report.
CLegacySound* LegacyTarget(int32_t index) {
    // The report is made here, so callers only test for null and return. F_SoundIsPlaying must not
    // use this helper, because there a missing sound is a normal case.
    CLegacySound* s = Sound_Get(index);
    if (s == nullptr) Error_Report("Sound does not exist.", false);
    return s;
}

// Loop is the only difference between sound_play and sound_loop, so both rows share this body.
template <bool Loop>
SOUND_BUILTIN(F_SoundPlay) {
    if (LegacyOff()) return;
    CLegacySound* s = LegacyTarget(IntArg(args, 0));
    if (!s) return;
    const int32_t id = s->GetHardwareId();
    Wave_Play(s->FileName(), id, Loop);
    // Comes after the start so that the volume stored for the sound applies to this playback. The
    // final 1 is the fade time in milliseconds, so the change is practically immediate.
    Sound_SetVolume(id, static_cast<float>(s->volume), 1);
}

// Needs the file name and the hardware id, the same pair that F_SoundPlay starts the sound with.
SOUND_BUILTIN(F_SoundStop) {
    if (LegacyOff()) return;
    CLegacySound* s = LegacyTarget(IntArg(args, 0));
    if (!s) return;
    const int32_t id = s->GetHardwareId();
    Sound_Stop(s->FileName(), id);
}

SOUND_BUILTIN(F_SoundVolume) {
    if (LegacyOff()) return;
    // Both arguments are converted before the look-up, so they are read even when the sound turns
    // out to be missing.
    const int32_t index = IntArg(args, 0);
    const double volume = Arg_GetReal(args, 1);
    CLegacySound* s = LegacyTarget(index);
    if (!s) return;
    // Stored on the sound so that the next F_SoundPlay starts at this volume; the call below
    // changes what is playing now.
    s->volume = volume;
    Sound_SetVolume(s->GetHardwareId(), static_cast<float>(volume), 1);
}

// Does not store the target volume. A sound set to 0.8, faded to 0 over 500 ms and then played
// again starts at 0.8.
SOUND_BUILTIN(F_SoundFade) {
    if (LegacyOff()) return;
    const int32_t index = IntArg(args, 0);
    const double volume = Arg_GetReal(args, 1);
    const int32_t milliseconds = IntArg(args, 2);
    if (CLegacySound* s = LegacyTarget(index))
        Sound_SetVolume(s->GetHardwareId(), static_cast<float>(volume), milliseconds);
}

SOUND_BUILTIN(F_SoundEffectSet) {
    if (LegacyOff()) return;
    const int32_t index = IntArg(args, 0);
    (void)IntArg(args, 1);
    // The id is fetched and dropped. What a script can notice is the report for a missing sound,
    // which is why the look-up stays.
    if (CLegacySound* s = LegacyTarget(index)) (void)s->GetHardwareId();
}

// Effect settings and the pan: the sound and `Reals` values; nothing beyond
// the look-up, as this platform has no effects.
template <int Reals>
SOUND_BUILTIN(F_SoundEffect) {
    if (LegacyOff()) return;
    const int32_t index = IntArg(args, 0);
    // Argument 0 is the sound, so the values run from 1 up to and including Reals. With Reals = 7
    // that is 1 to 7, eight arguments in all, and the table row must say 8.
    for (int i = 1; i <= Reals; ++i) (void)Arg_GetReal(args, i);
    if (CLegacySound* s = LegacyTarget(index)) (void)s->GetHardwareId();
}

SOUND_BUILTIN(F_SoundStopAll) {
    if (LegacyOff()) return;
    // Goes through the runner's call table and not through the single-sound functions, so no index
    // is looked up and nothing can be reported as missing.
    Runner_Calls().StopAllLegacySounds();
}

// A missing sound is not reported: it is not playing.
SOUND_BUILTIN(F_SoundIsPlaying) {
    if (LegacyOff()) return;
    CLegacySound* s = Sound_Get(IntArg(args, 0));
    // Returns before s is used. Only here is the result written as 0; with the legacy system off
    // it stays as it was.
    if (s == nullptr) {
        result.SetReal(0.0);
        return;
    }
    const int32_t id = s->GetHardwareId();
    SetBool(result, Wave_IsPlaying(s->FileName(), id));
}

SOUND_BUILTIN(F_SoundGlobalVolume) {
    if (LegacyOff()) return;
    // Applies to no particular sound, so no index is read and the volumes stored on the sounds
    // keep their values.
    Sound_SetGlobalVolume(static_cast<float>(Arg_GetReal(args, 0)));
}

// The number is converted and then ignored, so the call has no effect on playback.
SOUND_BUILTIN(F_SoundBackgroundTempo) {
    if (LegacyOff()) return;
    (void)Arg_GetReal(args, 0);
}

// The text is converted and then ignored; sounds are still found by their own file names.
SOUND_BUILTIN(F_SoundSetSearchDirectory) {
    if (LegacyOff()) return;
    (void)Arg_GetString(args, 0);
}

// ---------------------------------------------------------------------------
// CD and MCI: the switches do not apply.

template <void (*Action)()>
SOUND_BUILTIN(F_CdAction) {
    // Runs with audio disabled and with either sound system. There is no result to write, so it is
    // left as it came in.
    Action();
}

// For queries that answer yes or no; the number queries use F_CdNumber, since the two function
// types cannot share one template parameter.
template <bool (*Query)()>
SOUND_BUILTIN(F_CdFlag) {
    SetBool(result, Query());
}

template <int32_t (*Query)()>
SOUND_BUILTIN(F_CdNumber) {
    // The integer widens to a double, which holds every int32 value exactly.
    result.SetReal(Query());
}

// For the setters with one integer argument. F_CdPlay takes two and F_CdTrackLength has a result,
// so each of those is written out.
template <void (*Action)(int32_t)>
SOUND_BUILTIN(F_CdSet) {
    Action(IntArg(args, 0));
}

SOUND_BUILTIN(F_CdPlay) {
    const int32_t first = IntArg(args, 0);
    const int32_t last = IntArg(args, 1);
    // Both numbers are passed on in script order, first before last, with no check that they form
    // a range.
    CD_Play(first, last);
}

SOUND_BUILTIN(F_CdTrackLength) { result.SetReal(CD_TrackLength(IntArg(args, 0))); }

// Text in, text out: the only routine in this section whose result is not a number.
SOUND_BUILTIN(F_MciCommand) { result.SetString(MCI_Command(Arg_GetString(args, 0))); }

}  // namespace

// Registers every name of this module in one call. Several names can share one body through
// template arguments: sound_pan, for example, is F_SoundEffect<1>, the sound and one value.
void Function_Sound_Init() {
    // Each row gives the script name, the function and a number of arguments. As the bodies made
    // by SOUND_BUILTIN cannot see the argument count, that number has to cover the highest index
    // the body reads: audio_play_sound_at reads up to args[8] and says 9.
    static const BuiltinRow kRows[] = {
        {"sound_play", F_SoundPlay<false>, 1},
        {"sound_loop", F_SoundPlay<true>, 1},
        {"sound_stop", F_SoundStop, 1},
        {"sound_stop_all", F_SoundStopAll, 0},
        {"sound_isplaying", F_SoundIsPlaying, 1},
        {"sound_volume", F_SoundVolume, 2},
        {"sound_fade", F_SoundFade, 3},
        {"sound_pan", F_SoundEffect<1>, 2},
        {"sound_background_tempo", F_SoundBackgroundTempo, 1},
        {"sound_global_volume", F_SoundGlobalVolume, 1},
        {"sound_set_search_directory", F_SoundSetSearchDirectory, 1},
        {"sound_effect_set", F_SoundEffectSet, 2},
        {"sound_effect_chorus", F_SoundEffect<7>, 8},
        {"sound_effect_compressor", F_SoundEffect<6>, 7},
        {"sound_effect_echo", F_SoundEffect<5>, 6},
        {"sound_effect_flanger", F_SoundEffect<7>, 8},
        {"sound_effect_gargle", F_SoundEffect<2>, 3},
        {"sound_effect_equalizer", F_SoundEffect<3>, 4},
        {"sound_effect_reverb", F_SoundEffect<4>, 5},
        {"sound_3d_set_sound_position", F_Sound3DSetSoundPosition, 4},
        {"sound_3d_set_sound_velocity", F_Sound3DSetSoundVelocity, 4},
        {"sound_3d_set_sound_distance", F_Sound3DSetSoundDistance, 3},
        {"sound_3d_set_sound_cone", F_Sound3DSetSoundCone, 7},
        {"cd_init", F_CdAction<CD_Init>, 0},
        {"cd_present", F_CdFlag<CD_IsPresent>, 0},
        {"cd_number", F_CdNumber<CD_NumberOfTracks>, 0},
        {"cd_playing", F_CdFlag<CD_IsPlaying>, 0},
        {"cd_paused", F_CdFlag<CD_IsPaused>, 0},
        {"cd_track", F_CdNumber<CD_Track>, 0},
        {"cd_length", F_CdNumber<CD_Length>, 0},
        {"cd_track_length", F_CdTrackLength, 1},
        {"cd_position", F_CdNumber<CD_Position>, 0},
        {"cd_track_position", F_CdNumber<CD_TrackPosition>, 0},
        {"cd_play", F_CdPlay, 2},
        {"cd_stop", F_CdAction<CD_Stop>, 0},
        {"cd_pause", F_CdAction<CD_Pause>, 0},
        {"cd_resume", F_CdAction<CD_Resume>, 0},
        {"cd_set_position", F_CdSet<CD_SetPosition>, 1},
        {"cd_set_track_position", F_CdSet<CD_SetTrackPosition>, 1},
        {"cd_open_door", F_CdAction<CD_OpenDoor>, 0},
        {"cd_close_door", F_CdAction<CD_CloseDoor>, 0},
        {"MCI_command", F_MciCommand, 1},
        {"audio_listener_position", F_AudioListenerPosition, 3},
        {"audio_listener_velocity", F_AudioListenerVelocity, 3},
        {"audio_listener_orientation", F_AudioListenerOrientation, 6},
        {"audio_emitter_position", F_AudioEmitterPosition, 4},
        {"audio_emitter_velocity", F_AudioEmitterVelocity, 4},
        {"audio_system", F_AudioSystem, 0},
        {"audio_emitter_create", F_AudioEmitterCreate, 0},
        {"audio_emitter_free", F_AudioEmitterFree, 1},
        {"audio_play_sound", F_AudioPlaySound, 3},
        {"audio_play_sound_on", F_AudioPlaySoundOn, 4},
        {"audio_play_sound_at", F_AudioPlaySoundAt, 9},
        {"audio_falloff_set_model", F_AudioFalloffSetModel, 1},
        {"audio_stop_sound", F_AudioStopSound, 1},
        {"audio_pause_sound", F_AudioPauseSound, 1},
        {"audio_resume_sound", F_AudioResumeSound, 1},
        {"audio_pause_all", F_AudioPauseAll, 0},
        {"audio_resume_all", F_AudioResumeAll, 0},
        {"audio_is_playing", F_AudioIsPlaying, 1},
        {"audio_is_paused", F_AudioIsPaused, 1},
        {"audio_exists", F_AudioExists, 1},
        {"audio_system_is_available", F_AudioSystemIsAvailable, 0},
        {"audio_sound_is_playable", F_AudioSoundIsPlayable, 1},
        {"audio_master_gain", F_AudioMasterGain, 1},
        {"audio_emitter_exists", F_AudioEmitterExists, 1},
        {"audio_get_type", F_AudioGetType, 1},
        {"audio_emitter_gain", F_AudioEmitterGain, 2},
        {"audio_emitter_pitch", F_AudioEmitterPitch, 2},
        {"audio_emitter_falloff", F_AudioEmitterFalloff, 4},
        {"audio_channel_num", F_AudioChannelNum, 1},
        {"audio_play_music", F_AudioPlayMusic, 2},
        {"audio_stop_music", F_AudioStopMusic, 0},
        {"audio_pause_music", F_AudioPauseMusic, 0},
        {"audio_resume_music", F_AudioResumeMusic, 0},
        {"audio_music_is_playing", F_AudioMusicIsPlaying, 0},
        {"audio_music_gain", F_AudioMusicGain, 2},
        {"audio_sound_gain", F_AudioSoundGain, 3},
        {"audio_sound_pitch", F_AudioSoundPitch, 2},
        {"audio_stop_all", F_AudioStopAll, 0},
        {"audio_sound_length", F_AudioSoundLength, 1},
        {"audio_emitter_get_gain", F_AudioEmitterGet<Audio_GetEmitterGain>, 1},
        {"audio_emitter_get_pitch", F_AudioEmitterGet<Audio_GetEmitterPitch>, 1},
        {"audio_emitter_get_x", F_AudioEmitterGet<Audio_GetEmitterX>, 1},
        {"audio_emitter_get_y", F_AudioEmitterGet<Audio_GetEmitterY>, 1},
        {"audio_emitter_get_z", F_AudioEmitterGet<Audio_GetEmitterZ>, 1},
        {"audio_emitter_get_vx", F_AudioEmitterGet<Audio_GetEmitterVX>, 1},
        {"audio_emitter_get_vy", F_AudioEmitterGet<Audio_GetEmitterVY>, 1},
        {"audio_emitter_get_vz", F_AudioEmitterGet<Audio_GetEmitterVZ>, 1},
        {"audio_listener_set_position", F_AudioListenerSetPosition, 4},
        {"audio_listener_set_velocity", F_AudioListenerSetVelocity, 4},
        {"audio_listener_set_orientation", F_AudioListenerSetOrientation, 7},
        {"audio_listener_get_data", F_AudioListenerGetData, 1},
        {"audio_set_master_gain", F_AudioSetMasterGain, 2},
        {"audio_get_master_gain", F_AudioGetMasterGain, 1},
        {"audio_sound_get_gain", F_AudioSoundGetGain, 1},
        {"audio_sound_get_pitch", F_AudioSoundGetPitch, 1},
        {"audio_get_name", F_AudioGetName, 1},
        {"audio_sound_set_track_position", F_AudioSoundSetTrackPosition, 2},
        {"audio_sound_get_track_position", F_AudioSoundGetTrackPosition, 1},
        {"audio_group_load", F_AudioGroupLoad, 1},
        {"audio_group_unload", F_AudioGroupUnload, 1},
        {"audio_group_is_loaded", F_AudioGroupIsLoaded, 1},
        {"audio_group_load_progress", F_AudioGroupLoadProgress, 1},
        {"audio_group_name", F_AudioGroupName, 1},
        {"audio_group_stop_all", F_AudioGroupStopAll, 1},
        {"audio_group_set_gain", F_AudioGroupSetGain, 3},
        {"audio_create_buffer_sound", F_AudioCreateBufferSound, 6},
        {"audio_free_buffer_sound", F_AudioFreeBufferSound, 1},
        {"audio_create_play_queue", F_AudioCreatePlayQueue, 3},
        {"audio_free_play_queue", F_AudioFreePlayQueue, 1},
        {"audio_queue_sound", F_AudioQueueSound, 4},
        {"audio_start_recording", F_AudioStartRecording, 1},
        {"audio_stop_recording", F_AudioStopRecording, 1},
        {"audio_get_recorder_count", F_AudioGetRecorderCount, 0},
        {"audio_get_recorder_info", F_AudioGetRecorderInfo, 1},
        {"audio_sound_get_listener_mask", F_AudioSoundGetListenerMask, 1},
        {"audio_sound_set_listener_mask", F_AudioSoundSetListenerMask, 2},
        {"audio_emitter_get_listener_mask", F_AudioEmitterGetListenerMask, 1},
        {"audio_emitter_set_listener_mask", F_AudioEmitterSetListenerMask, 2},
        {"audio_get_listener_mask", F_AudioGetListenerMask, 0},
        {"audio_set_listener_mask", F_AudioSetListenerMask, 1},
        {"audio_get_listener_info", F_AudioGetListenerInfo, 1},
        {"audio_get_listener_count", F_AudioGetListenerCount, 0},
        {"audio_create_sync_group", F_AudioCreateSyncGroup, 1},
        {"audio_destroy_sync_group", F_AudioSyncGroupAction<Audio_DestroySyncGroup>, 1},
        {"audio_play_in_sync_group", F_AudioPlayInSyncGroup, 4},
        {"audio_start_sync_group", F_AudioSyncGroupAction<Audio_StartSyncGroup>, 1},
        {"audio_pause_sync_group", F_AudioSyncGroupAction<Audio_PauseSyncGroup>, 1},
        {"audio_resume_sync_group", F_AudioSyncGroupAction<Audio_ResumeSyncGroup>, 1},
        {"audio_stop_sync_group", F_AudioSyncGroupAction<Audio_StopSyncGroup>, 1},
        {"audio_sync_group_get_track_pos", F_AudioSyncGroupGetTrackPos, 1},
        {"audio_sync_group_debug", F_AudioSyncGroupAction<Audio_SetSyncGroupDebug>, 1},
        {"audio_sync_group_is_playing", F_AudioSyncGroupIsPlaying, 1},
        {"audio_create_stream", F_AudioCreateStream, 1},
        {"audio_destroy_stream", F_AudioDestroyStream, 1},
        {"audio_debug", F_AudioDebug, 1},
    };
    // Checked at compile time, so a row that is lost or added by accident stops the build. Whoever
    // adds or removes a name on purpose has to change this number too.
    static_assert(sizeof(kRows) / sizeof(kRows[0]) == 137, "every sound, CD and audio name is registered");
    Function_AddRows(kRows);
}
