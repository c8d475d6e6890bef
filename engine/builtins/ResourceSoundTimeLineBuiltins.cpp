// Resource built-ins: legacy sounds and time lines, and the 3D settings of
// legacy sounds with their (empty) platform hooks.
#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/Options.h"
#include "engine/object/TimelineTable.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"

namespace {

// With the newer audio engine chosen, the legacy sound changes do nothing.
bool NewAudio() { return Option_Get().newAudio; }

// The callers below test the returned pointer before they use it, so an index without a sound ends
// in a default result or in no action.
CLegacySound* ArgSound(const ScriptValue* args) { return Sound_Get(Arg_GetInt32(args, 0)); }

// ---- legacy sounds ----

void F_SoundExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The id is read once and then checked with the lookup of the engine in use, because each
    // engine has its own check for a valid id.
    const int32_t id = Arg_GetInt32(args, 0);
    const bool exists = NewAudio() ? Audio_IsValidSoundId(id) : Sound_IsValid(id);
    result.SetReal(exists ? 1.0 : 0.0);
}

void F_SoundGetName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t id = Arg_GetInt32(args, 0);
    // The same choice as in F_SoundExists, so a name comes from the engine that the existence
    // check asked.
    result.SetString(NewAudio() ? Audio_GetName(id) : Sound_GetName(id));
}

void F_SoundGetKind(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Looks in the legacy table whichever engine is chosen. A missing sound gives -1, the value
    // that stands for "no such resource" in the time line readers too.
    const CLegacySound* s = ArgSound(args);
    result.SetReal(s ? s->kind : -1.0);
}

void F_SoundGetPreload(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const CLegacySound* s = ArgSound(args);
    // A missing sound and a sound without preload both read as 0; unlike the kind reader, this one
    // has no separate value for a missing sound.
    result.SetReal(s && s->preload ? 1.0 : 0.0);
}

void F_SoundDiscard(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The test stands before the first argument is read, so with the newer engine the call has no
    // effect, whatever it was given.
    if (NewAudio()) return;
    if (CLegacySound* s = ArgSound(args)) s->Discard();
}

void F_SoundRestore(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (NewAudio()) return;
    if (CLegacySound* s = ArgSound(args)) s->Restore();
}

void F_SoundAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (NewAudio()) return;
    const char* file = Arg_GetString(args, 0);
    result.SetReal(Sound_Add(file, Arg_GetInt32(args, 1), Arg_GetBool(args, 2)));
}

void F_SoundReplace(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (NewAudio()) return;
    const int32_t index = Arg_GetInt32(args, 0);
    // The index is checked before the file name is read: for an unknown sound the result is 0 and
    // arguments 1 to 3 are never converted.
    if (!Sound_IsValid(index)) {
        result.SetReal(0.0);
        return;
    }
    const char* file = Arg_GetString(args, 1);
    result.SetReal(Sound_Replace(index, file, Arg_GetInt32(args, 2), Arg_GetBool(args, 3)));
}

void F_SoundDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (NewAudio()) return;
    // The validity check and the delete are handed over as functions, so sounds and time lines
    // share one delete path and differ only in these two and in the message.
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), Sound_IsValid, Sound_Delete,
                            "Trying to delete non-existing sound.");
}

// ---- time lines ----

CTimeLine* ArgTimeLine(const ScriptValue* args) { return TimeLine_Get(Arg_GetInt32(args, 0)); }

void F_TimeLineExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(TimeLine_IsValid(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_TimeLineGetName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetString(TimeLine_GetName(Arg_GetInt32(args, 0)));
}

void F_TimeLineAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(TimeLine_New()); }

void F_TimeLineDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The same shared path as for sounds, here with the time line table's check and delete.
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), TimeLine_IsValid, TimeLine_Delete,
                            "Trying to delete non-existing timeline.");
}

void F_TimeLineMomentClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Argument 1 is read only once the time line is found, so an unknown time line ends the call
    // quietly.
    if (CTimeLine* t = ArgTimeLine(args)) t->RemoveMoment(Arg_GetInt32(args, 1));
}

void F_TimeLineClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CTimeLine* t = ArgTimeLine(args)) t->Clear();
}

void F_TimeLineMomentAdd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    // The name stays registered with three arguments, but none of them is read and no time line
    // changes; the script only leaves this line on the console.
    Console_Debug()->Output("timeline_moment_add :: deprecated function\n");
}

void F_TimeLineMomentAddScript(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CTimeLine* t = ArgTimeLine(args);
    if (!t) return;
    const int32_t time = Arg_GetInt32(args, 1);
    const int32_t script = Arg_GetInt32(args, 2);
    // FindMoment gives a negative value when no moment lies at this time, so a result of 0 counts
    // as found. This keeps one moment for a time: with a moment at 30, a call for 30 goes to
    // SetMomentScript, while a call for 31 adds a second moment.
    if (t->FindMoment(time) >= 0) t->SetMomentScript(time, script);
    else t->AddMomentScript(time, script);
}

void F_TimeLineSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const CTimeLine* t = ArgTimeLine(args);
    // An empty time line gives 0 and a missing one -1, so a script can tell them apart.
    result.SetReal(t ? t->GetMomentCount() : -1.0);
}

void F_TimeLineMaxMoment(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Takes the time of the last moment by index: with three moments it reads index 2. That is the
    // greatest time only as long as the time line keeps its moments sorted by time.
    const CTimeLine* t = ArgTimeLine(args);
    // GetMomentTime gives 0 for the index -1 of an empty time line.
    result.SetReal(t ? t->GetMomentTime(t->GetMomentCount() - 1) : -1.0);
}

// The legacy sound of the index for a 3D setting, or null (after the report).
CLegacySound* Sound3DTarget(int32_t index) {
    // The report is made here once for the four 3D handlers; they need only skip their setter when
    // they get null.
    CLegacySound* s = Sound_Get(index);
    if (!s) Error_Report("Sound does not exist.", false);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// 3D settings

void Sound_Set3DCone(int32_t, double, double, double, int32_t, int32_t, double) {}
// The first parameter of these hooks is the sound's hardware id and not its index in the table;
// the handlers below translate it with GetHardwareId before the call.
void Sound_Set3DDistance(int32_t, double, double) {}
void Sound_Set3DPosition(int32_t, double, double, double) {}
void Sound_Set3DVelocity(int32_t, double, double, double) {}

// Each row reads and converts every argument, in order, before it looks the
// sound up: a value of the wrong kind is its argument's error, whether the
// sound exists or not.
void F_Sound3DSetSoundCone(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // With audio switched off nothing is read or reported, so not even a missing sound gives a
    // message.
    if (Runner_Settings().noAudio) return;
    const int32_t index = Arg_GetInt32(args, 0);
    // Declarators in one declaration are evaluated from left to right, while the arguments of a
    // function call have no fixed order in C++. Reading into locals first therefore keeps the
    // order of the argument errors.
    const double x = Arg_GetReal(args, 1), y = Arg_GetReal(args, 2), z = Arg_GetReal(args, 3);
    const int32_t angleIn = Arg_GetInt32(args, 4), angleOut = Arg_GetInt32(args, 5);
    const double volumeOut = Arg_GetReal(args, 6);
    if (CLegacySound* s = Sound3DTarget(index))
        Sound_Set3DCone(s->GetHardwareId(), x, y, z, angleIn, angleOut, volumeOut);
}

void F_Sound3DSetSoundDistance(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (Runner_Settings().noAudio) return;
    const int32_t index = Arg_GetInt32(args, 0);
    const double minimum = Arg_GetReal(args, 1), maximum = Arg_GetReal(args, 2);
    if (CLegacySound* s = Sound3DTarget(index)) Sound_Set3DDistance(s->GetHardwareId(), minimum, maximum);
}

void F_Sound3DSetSoundPosition(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Position alone also gives way to the newer audio engine; the other three settings test only
    // noAudio.
    if (Runner_Settings().noAudio || NewAudio()) return;
    const int32_t index = Arg_GetInt32(args, 0);
    const double x = Arg_GetReal(args, 1), y = Arg_GetReal(args, 2), z = Arg_GetReal(args, 3);
    if (CLegacySound* s = Sound3DTarget(index)) Sound_Set3DPosition(s->GetHardwareId(), x, y, z);
}

void F_Sound3DSetSoundVelocity(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (Runner_Settings().noAudio) return;
    const int32_t index = Arg_GetInt32(args, 0);
    const double x = Arg_GetReal(args, 1), y = Arg_GetReal(args, 2), z = Arg_GetReal(args, 3);
    if (CLegacySound* s = Sound3DTarget(index)) Sound_Set3DVelocity(s->GetHardwareId(), x, y, z);
}

// ---------------------------------------------------------------------------
// Registration

void Resource_RegisterLegacySounds(const ResourceRegistration&) {
    // A row holds the script name, the handler and the number of arguments. The number has to
    // cover the highest position the handler reads: F_SoundReplace reads 0 to 3, so its row says
    // 4. Two names may share a handler, as sound_delete and audio_delete do.
    static const BuiltinRow kRows[] = {
        {"sound_name", F_SoundGetName, 1},
        {"sound_exists", F_SoundExists, 1},
        {"sound_get_name", F_SoundGetName, 1},
        {"sound_get_kind", F_SoundGetKind, 1},
        {"sound_get_preload", F_SoundGetPreload, 1},
        {"sound_discard", F_SoundDiscard, 1},
        {"sound_restore", F_SoundRestore, 1},
        {"sound_add", F_SoundAdd, 3},
        {"sound_replace", F_SoundReplace, 4},
        {"sound_delete", F_SoundDelete, 1},
        {"audio_delete", F_SoundDelete, 1},
    };
    Function_AddRows(kRows);
}

void Resource_RegisterTimeLines(const ResourceRegistration&) {
    // The registration settings are not looked at, so these rows are added for every format.
    static const BuiltinRow kRows[] = {
        {"timeline_name", F_TimeLineGetName, 1},
        {"timeline_exists", F_TimeLineExists, 1},
        {"timeline_get_name", F_TimeLineGetName, 1},
        {"timeline_add", F_TimeLineAdd, 0},
        {"timeline_delete", F_TimeLineDelete, 1},
        {"timeline_moment_clear", F_TimeLineMomentClear, 2},
        {"timeline_clear", F_TimeLineClear, 1},
        {"timeline_moment_add", F_TimeLineMomentAdd, 3},
        {"timeline_moment_add_script", F_TimeLineMomentAddScript, 3},
        {"timeline_size", F_TimeLineSize, 1},
        {"timeline_max_moment", F_TimeLineMaxMoment, 1},
    };
    Function_AddRows(kRows);
}
