// What the modules between the engine's libraries and the runner ask of the
// runner above them: the game end and a pending game change of the built-ins,
// the window's focus, the stop of every legacy sound, and the profiler the
// remote debugger drives. The runner installs its calls at start-up
// (Runner_InstallServices); until then each does nothing and answers false.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScriptValue;

// Where the debugger's profile block goes (the buffer's typed writes).
class ProfilerBlockWriter {
public:
    virtual ~ProfilerBlockWriter() = default;
    virtual void WriteU32(uint32_t value) = 0;
    virtual void WriteS32(int32_t value) = 0;
    virtual void WriteF32(float value) = 0;
    virtual void WriteBytes(const void* bytes, size_t length) = 0;
};

class RunnerCalls {
public:
    virtual ~RunnerCalls() = default;
    // game_end: with one argument or more the first is the exit code.
    virtual void EndGame(int argc, ScriptValue** args) {}
    // What dad_player_run leaves: the game to run, the return target (null:
    // none) and the save folder of the launched game.
    virtual void SetPendingGameChange(const char* gameFile, const char* returnTarget, const char* saveFolder) {}
    // The main window has the keyboard focus.
    virtual bool WindowHasFocus() { return false; }
    // sound_stop_all's stop of every legacy sound and of the music.
    virtual void StopAllLegacySounds() {}
    // The profiler: recording on or off, suspended while the game is paused,
    // and its data as the debugger's profile block.
    virtual void SetProfilerActive(bool on) {}
    virtual void SetProfilerSuspended(bool suspended) {}
    virtual void WriteProfile(ProfilerBlockWriter& writer) {}
};

RunnerCalls& Runner_Calls();
// Installs the runner's calls (kept alive by the caller); null restores the
// defaults. Returns the previous ones.
RunnerCalls* Runner_SetCalls(RunnerCalls* calls);
