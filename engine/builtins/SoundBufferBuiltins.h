// The audio built-ins of script PCM: buffer sounds, play queues and
// recording, registered by the sound module's registrar in its fixed order.
#pragma once

#include "engine/code/BuiltinTable.h"

void F_AudioCreateBufferSound(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args);
void F_AudioFreeBufferSound(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args);
void F_AudioCreatePlayQueue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args);
void F_AudioFreePlayQueue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args);
void F_AudioQueueSound(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args);
void F_AudioStartRecording(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args);
// Runs with audio disabled too.
void F_AudioStopRecording(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args);
void F_AudioGetRecorderCount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args);
void F_AudioGetRecorderInfo(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args);
