// Buffer sound, play queue and recorder built-ins: argument conversion and
// one call into the audio engine each; with audio disabled they return at
// once, leaving the result as the caller prepared it.
#include "engine/builtins/SoundBufferBuiltins.h"

#include <cstdint>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/sound/ALCapture.h"
#include "engine/sound/AudioBuffers.h"
#include "engine/sound/AudioMain.h"

namespace {

// Kept as doubles because they go unchanged into the number field of a DsMapPair.
constexpr double kRecordingFormat = 4.0;  // buffer_s16
constexpr double kRecordingChannels = 0.0;  // audio_mono

}  // namespace

// Each argument is converted into a local of its own, which fixes the order of the conversions;
// C++ does not fix it for conversions written inside the call.
void F_AudioCreateBufferSound(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (Audio_IsDisabled()) return;
    const int32_t buffer = Arg_GetInt32(args, 0);
    const int32_t format = Arg_GetInt32(args, 1);
    const int32_t rate = Arg_GetInt32(args, 2);
    const int32_t offset = Arg_GetInt32(args, 3);
    const int32_t length = Arg_GetInt32(args, 4);
    const int32_t kind = Arg_GetInt32(args, 5);
    result.SetReal(Audio_CreateBufferSound(buffer, format, rate, offset, length, kind));
}

// The result is whatever the engine answers, and it is written only with audio enabled.
void F_AudioFreeBufferSound(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (Audio_IsDisabled()) return;
    result.SetReal(Audio_FreeBufferSound(Arg_GetInt32(args, 0)));
}

void F_AudioCreatePlayQueue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (Audio_IsDisabled()) return;
    const int32_t format = Arg_GetInt32(args, 0);
    const int32_t rate = Arg_GetInt32(args, 1);
    const int32_t kind = Arg_GetInt32(args, 2);
    // The queue's format and rate are fixed here; F_AudioQueueSound later passes only a buffer and
    // the part of it to play.
    result.SetReal(Audio_CreatePlayQueue(format, rate, kind));
}

void F_AudioFreePlayQueue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (Audio_IsDisabled()) return;
    result.SetReal(Audio_FreePlayQueue(Arg_GetInt32(args, 0)));
}

void F_AudioQueueSound(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (Audio_IsDisabled()) return;
    const int32_t queue = Arg_GetInt32(args, 0);
    const int32_t buffer = Arg_GetInt32(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    const int32_t length = Arg_GetInt32(args, 3);
    // offset and length are handed on as given, so any range check is up to the engine.
    result.SetReal(Audio_QueueSound(queue, buffer, offset, length));
}

void F_AudioStartRecording(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (Audio_IsDisabled()) return;
    result.SetReal(Audio_StartRecording(Arg_GetInt32(args, 0)));
}

void F_AudioStopRecording(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // There is no test for disabled audio, so unlike its neighbours this one always writes the
    // result.
    result.SetReal(Audio_StopRecording(Arg_GetInt32(args, 0)));
}

void F_AudioGetRecorderCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (Audio_IsDisabled()) return;
    result.SetReal(Audio_GetRecorderCount());
}

void F_AudioGetRecorderInfo(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (Audio_IsDisabled()) return;
    const int32_t device = Arg_GetInt32(args, 0);
    const char* name = Audio_GetRecorderName(device);
    // A device without a name is taken as one that does not exist, and the script gets -1 in place
    // of a map.
    if (!name) {
        result.SetReal(-1.0);
        return;
    }
    // An entry with a text carries it in the third field and 0 as its number; number entries have
    // null there. Format, rate and channels are constants, so they are equal for every device, and
    // only name and index vary.
    const DsMapPair pairs[] = {
        {"name", 0.0, name},
        {"index", double(device), nullptr},
        {"data_format", kRecordingFormat, nullptr},
        {"sample_rate", double(kALCaptureRate), nullptr},
        {"channels", kRecordingChannels, nullptr},
    };
    // The pair count comes from the array, five at present, so a new pair needs no other change. A
    // map is made on every successful call and nothing here frees it.
    result.SetReal(DsMap_CreateFromPairArray(pairs, static_cast<int32_t>(sizeof(pairs) / sizeof(pairs[0]))));
}
