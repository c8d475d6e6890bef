// The sound, CD and audio built-ins: the registered names in their order,
// -noaudio leaving results untouched (with its three exceptions), the
// deprecated music lines, the legacy rows over the legacy sound table, the
// drive-less CD rows, the side roads that answer "nothing there", and calls
// through to the audio engine on a current library context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/builtins/SoundBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/Options.h"
#include "engine/function/DsMap.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CommandLine.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/AudioEmitter.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/AudioSyncGroup.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/BundleFilesSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/datafile/ChunkTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace test_sound_builtins {

using builtincall::Arg;

// Each row pairs a registered name with its argument count, and the position counts too, since the
// registration test checks the order. The table also drives the -noaudio test, which picks rows by
// the prefixes "audio_" and "sound_" and calls them with argCount zeros. A built-in added to the
// registration therefore needs its row here at the same place.
const builtincall::Row kOrder[] = {
    {"sound_play", 1},
    {"sound_loop", 1},
    {"sound_stop", 1},
    {"sound_stop_all", 0},
    {"sound_isplaying", 1},
    {"sound_volume", 2},
    {"sound_fade", 3},
    {"sound_pan", 2},
    {"sound_background_tempo", 1},
    {"sound_global_volume", 1},
    {"sound_set_search_directory", 1},
    {"sound_effect_set", 2},
    {"sound_effect_chorus", 8},
    {"sound_effect_compressor", 7},
    {"sound_effect_echo", 6},
    {"sound_effect_flanger", 8},
    {"sound_effect_gargle", 3},
    {"sound_effect_equalizer", 4},
    {"sound_effect_reverb", 5},
    {"sound_3d_set_sound_position", 4},
    {"sound_3d_set_sound_velocity", 4},
    {"sound_3d_set_sound_distance", 3},
    {"sound_3d_set_sound_cone", 7},
    {"cd_init", 0},
    {"cd_present", 0},
    {"cd_number", 0},
    {"cd_playing", 0},
    {"cd_paused", 0},
    {"cd_track", 0},
    {"cd_length", 0},
    {"cd_track_length", 1},
    {"cd_position", 0},
    {"cd_track_position", 0},
    {"cd_play", 2},
    {"cd_stop", 0},
    {"cd_pause", 0},
    {"cd_resume", 0},
    {"cd_set_position", 1},
    {"cd_set_track_position", 1},
    {"cd_open_door", 0},
    {"cd_close_door", 0},
    {"MCI_command", 1},
    {"audio_listener_position", 3},
    {"audio_listener_velocity", 3},
    {"audio_listener_orientation", 6},
    {"audio_emitter_position", 4},
    {"audio_emitter_velocity", 4},
    {"audio_system", 0},
    {"audio_emitter_create", 0},
    {"audio_emitter_free", 1},
    {"audio_play_sound", 3},
    {"audio_play_sound_on", 4},
    {"audio_play_sound_at", 9},
    {"audio_falloff_set_model", 1},
    {"audio_stop_sound", 1},
    {"audio_pause_sound", 1},
    {"audio_resume_sound", 1},
    {"audio_pause_all", 0},
    {"audio_resume_all", 0},
    {"audio_is_playing", 1},
    {"audio_is_paused", 1},
    {"audio_exists", 1},
    {"audio_system_is_available", 0},
    {"audio_sound_is_playable", 1},
    {"audio_master_gain", 1},
    {"audio_emitter_exists", 1},
    {"audio_get_type", 1},
    {"audio_emitter_gain", 2},
    {"audio_emitter_pitch", 2},
    {"audio_emitter_falloff", 4},
    {"audio_channel_num", 1},
    {"audio_play_music", 2},
    {"audio_stop_music", 0},
    {"audio_pause_music", 0},
    {"audio_resume_music", 0},
    {"audio_music_is_playing", 0},
    {"audio_music_gain", 2},
    {"audio_sound_gain", 3},
    {"audio_sound_pitch", 2},
    {"audio_stop_all", 0},
    {"audio_sound_length", 1},
    {"audio_emitter_get_gain", 1},
    {"audio_emitter_get_pitch", 1},
    {"audio_emitter_get_x", 1},
    {"audio_emitter_get_y", 1},
    {"audio_emitter_get_z", 1},
    {"audio_emitter_get_vx", 1},
    {"audio_emitter_get_vy", 1},
    {"audio_emitter_get_vz", 1},
    {"audio_listener_set_position", 4},
    {"audio_listener_set_velocity", 4},
    {"audio_listener_set_orientation", 7},
    {"audio_listener_get_data", 1},
    {"audio_set_master_gain", 2},
    {"audio_get_master_gain", 1},
    {"audio_sound_get_gain", 1},
    {"audio_sound_get_pitch", 1},
    {"audio_get_name", 1},
    {"audio_sound_set_track_position", 2},
    {"audio_sound_get_track_position", 1},
    {"audio_group_load", 1},
    {"audio_group_unload", 1},
    {"audio_group_is_loaded", 1},
    {"audio_group_load_progress", 1},
    {"audio_group_name", 1},
    {"audio_group_stop_all", 1},
    {"audio_group_set_gain", 3},
    {"audio_create_buffer_sound", 6},
    {"audio_free_buffer_sound", 1},
    {"audio_create_play_queue", 3},
    {"audio_free_play_queue", 1},
    {"audio_queue_sound", 4},
    {"audio_start_recording", 1},
    {"audio_stop_recording", 1},
    {"audio_get_recorder_count", 0},
    {"audio_get_recorder_info", 1},
    {"audio_sound_get_listener_mask", 1},
    {"audio_sound_set_listener_mask", 2},
    {"audio_emitter_get_listener_mask", 1},
    {"audio_emitter_set_listener_mask", 2},
    {"audio_get_listener_mask", 0},
    {"audio_set_listener_mask", 1},
    {"audio_get_listener_info", 1},
    {"audio_get_listener_count", 0},
    {"audio_create_sync_group", 1},
    {"audio_destroy_sync_group", 1},
    {"audio_play_in_sync_group", 4},
    {"audio_start_sync_group", 1},
    {"audio_pause_sync_group", 1},
    {"audio_resume_sync_group", 1},
    {"audio_stop_sync_group", 1},
    {"audio_sync_group_get_track_pos", 1},
    {"audio_sync_group_debug", 1},
    {"audio_sync_group_is_playing", 1},
    {"audio_create_stream", 1},
    {"audio_destroy_stream", 1},
    {"audio_debug", 1},
};
// Derived from the array, so it follows the table by itself: 137 rows at present.
constexpr int kOrderCount = static_cast<int>(sizeof(kOrder) / sizeof(kOrder[0]));

// Compares just the prefix's length. A text shorter than the prefix differs at its terminating
// zero, so the comparison ends there and gives false.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// `count` zero arguments.
std::vector<Arg> Zeros(int count) { return std::vector<Arg>(static_cast<size_t>(count), Arg(0)); }

using runnertest::BundleFiles;

// Common ground for the tests: a table holding just the sound rows, captured consoles, and the
// audio switches in a known state. Those switches are process-wide, so both SetUp and TearDown put
// them back. That way a test may end with audio disabled or the new system on without changing the
// next one.
class SoundBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    // The base fixture and the memory manager come first, then the consoles, so that text printed
    // from here on is captured. The table is emptied before Function_Sound_Init fills it; rows
    // left by other built-ins would otherwise upset the exact count and order the registration
    // test expects.
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        consoles = std::make_unique<runnertest::ConsoleCapture>();
        Function_FreeTable();
        Function_Sound_Init();
        Option_ResetProcessDefaults();
        Runner_Settings().noAudio = false;
        Audio_SetDisabled(false);
        Audio_SetNewAudio(false);
    }
    // Undoes SetUp and also drops the legacy sounds a test may have added. The captured consoles
    // go before the base fixture is torn down, the reverse of the order in which they were made.
    void TearDown() override {
        Function_FreeTable();
        Sound_FreeAll();
        Option_ResetProcessDefaults();
        Runner_Settings().noAudio = false;
        Audio_SetDisabled(false);
        Audio_SetNewAudio(false);
        consoles.reset();
        QuietErrorsTest::TearDown();
    }

    // -noaudio as the runner sets it: both the runner's and the engine's switch.
    static void SetNoAudio(bool on) {
        // The two switches are separate state, so a test that set just one of them would leave the
        // runner and the engine disagreeing about whether audio is off.
        Runner_Settings().noAudio = on;
        Audio_SetDisabled(on);
    }
    // The new audio system on or off: the data file's option and the engine's flag.
    static void SetNewAudio(bool on) {
        // Built-ins may look at the option or at the engine's flag, so both are kept equal.
        // TearDown reverts them separately too, with Option_ResetProcessDefaults for the option
        // and Audio_SetNewAudio(false) for the flag.
        chunktest::LoadOldOptions({{8, uint8_t(on ? 1 : 0)}});
        Audio_SetNewAudio(on);
    }

    // Hands over the error text gathered since the last call and empties it, so that a following
    // check sees new text alone. The error state is reset as well, which lets one test provoke a
    // fatal error many times in a loop.
    std::string TakeErrors() {
        std::string s = consoles->output.text;
        consoles->output.text.clear();
        Error_ResetState();
        return s;
    }
    // The same take-and-clear for the debug console. It leaves the error state alone, so after a
    // provoked error TakeErrors is the one to call.
    std::string TakeDebug() {
        std::string s = consoles->debug.text;
        consoles->debug.text.clear();
        return s;
    }

    // Holds a capture between SetUp and TearDown and is null outside that span. TakeErrors and
    // TakeDebug dereference it without a check, so a derived fixture may call them after this
    // class's SetUp has run.
    std::unique_ptr<runnertest::ConsoleCapture> consoles;
};

// ---- registration ----

TEST_F(SoundBuiltinsTest, RegistersEveryNameInItsOrderWithItsArgumentCount) {
    // Checked first and fatally: the row comparison walks kOrder, so this is the line that notices
    // extra rows registered after the last expected one.
    ASSERT_EQ(g_BuiltinTable.count, kOrderCount);
    builtincall::ExpectRegisteredRows(kOrder);
}

TEST_F(SoundBuiltinsTest, TheFourLegacyThreeDimensionalRowsAreTheLegacyTablesRoutines) {
    // Compares routine addresses, not results, so a separate function that merely behaved alike
    // would fail here.
    const struct {
        const char* name;
        BuiltinRoutine routine;
    } cases[] = {
        {"sound_3d_set_sound_position", F_Sound3DSetSoundPosition},
        {"sound_3d_set_sound_velocity", F_Sound3DSetSoundVelocity},
        {"sound_3d_set_sound_distance", F_Sound3DSetSoundDistance},
        {"sound_3d_set_sound_cone", F_Sound3DSetSoundCone},
    };
    for (const auto& c : cases) EXPECT_EQ(builtincall::RoutineOf(c.name), c.routine) << c.name;
}

// ---- -noaudio ----

TEST_F(SoundBuiltinsTest, DisabledAudioLeavesEveryAudioAndLegacyResultUntouched) {
    SetNoAudio(true);
    // These rows give a result even with audio disabled, so the untouched-result check cannot hold
    // for them. ThreeAudioRowsRunWithAudioDisabled covers them instead.
    const char* const kAlwaysRun[] = {"audio_system_is_available", "audio_sound_is_playable", "audio_stop_recording"};
    int checked = 0;
    for (const builtincall::Row& row : kOrder) {
        // Skips the "cd_" rows and MCI_command, which answer the same way whatever the audio
        // switches say.
        if (!StartsWith(row.name, "audio_") && !StartsWith(row.name, "sound_")) continue;
        bool always = false;
        for (const char* name : kAlwaysRun) always = always || std::strcmp(name, row.name) == 0;
        if (always) continue;
        SCOPED_TRACE(row.name);
        // Arguments match the row's registered count, so the undefined result comes from the
        // routine and not from a wrong number of arguments.
        builtincall::ExpectUndefined(row.name, Zeros(row.argCount));
        ++checked;
    }
    // With 137 rows this is 137 - 19 - 3 = 115. The count guards against the prefix filter quietly
    // skipping rows, which would let the loop pass without testing them.
    EXPECT_EQ(checked, kOrderCount - 19 - 3);  // all but the CD and MCI rows and the three that always run
    // Silence is part of the contract: even the deprecated music rows keep their line to
    // themselves under -noaudio.
    EXPECT_EQ(TakeDebug(), "");
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(SoundBuiltinsTest, ThreeAudioRowsRunWithAudioDisabled) {
    // Both passes expect identical answers, which shows that these rows ignore the switch. Sound 0
    // is not playable in either pass because this fixture loads no sounds; the engine fixture,
    // which has one, gets 1 for the same call.
    for (bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        SetNoAudio(disabled);
        EXPECT_EQ(builtincall::Real("audio_system_is_available", {}), 1.0);
        EXPECT_EQ(builtincall::Real("audio_sound_is_playable", {0}), 0.0);
        EXPECT_EQ(builtincall::Real("audio_stop_recording", {0}), -1.0);
    }
}

TEST_F(SoundBuiltinsTest, AudioSystemTellsWhetherTheNewAudioSystemIsInUse) {
    SetNewAudio(true);
    EXPECT_EQ(builtincall::Real("audio_system", {}), 1.0);
    SetNewAudio(false);
    EXPECT_EQ(builtincall::Real("audio_system", {}), 0.0);
}

// ---- deprecated music ----

TEST_F(SoundBuiltinsTest, DeprecatedMusicRowsPrintTheirLineAndDoNothingElse) {
    const struct {
        const char* name;
        int argCount;
        const char* line;
        // Picks the kind of result while audio is enabled: true for a real 0, false for a result
        // left undefined.
        bool answersZero;
    } cases[] = {
        {"audio_play_music", 2, "audio_play_music :: deprecated function\n", false},
        {"audio_stop_music", 0, "audio_stop_music :: deprecated function\n", false},
        {"audio_pause_music", 0, "audio_pause_music :: deprecated function\n", false},
        {"audio_resume_music", 0, "audio_resume_music :: deprecated function\n", false},
        {"audio_music_gain", 2, "audio_music_gain :: deprecated function\n", false},
        {"audio_music_is_playing", 0, "audio_music_is_playing :: deprecated function\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed on each turn, because the previous case ended with audio disabled.
        SetNoAudio(false);
        // The arguments are not read: a text where a number would go raises nothing.
        std::vector<Arg> args(static_cast<size_t>(c.argCount), Arg("not a number"));
        // Just audio_music_is_playing takes the first branch, since a question needs some answer;
        // the other five leave their result undefined.
        if (c.answersZero) EXPECT_EQ(builtincall::Real(c.name, args), 0.0);
        else builtincall::ExpectUndefined(c.name, args);
        EXPECT_EQ(TakeDebug(), c.line);
        EXPECT_EQ(TakeErrors(), "");

        // Under -noaudio the same call prints nothing, and even audio_music_is_playing gives no
        // result in place of its 0.
        SetNoAudio(true);
        builtincall::ExpectUndefined(c.name, args);
        EXPECT_EQ(TakeDebug(), "");
    }
}

// ---- legacy sounds ----

// Legacy rows that name a sound, with the arguments after the sound.
struct LegacyCase {
    const char* name;
    // Holds the arguments from the second one on, so a row's full argument count is rest.size() +
    // 1. For example sound_fade takes 3 and lists 2 here.
    std::vector<double> rest;
};
// Rows that report a missing sound. sound_isplaying is left out because it answers 0 without an
// error, and the sound_3d rows have tests of their own because they act differently under the new
// audio system.
const LegacyCase kLegacyNamingRows[] = {
    {"sound_play", {}},
    {"sound_loop", {}},
    {"sound_stop", {}},
    {"sound_volume", {0.5}},
    {"sound_fade", {0.5, 1000}},
    {"sound_pan", {-0.5}},
    {"sound_effect_set", {1}},
    {"sound_effect_chorus", {1, 2, 3, 4, 5, 6, 7}},
    {"sound_effect_compressor", {1, 2, 3, 4, 5, 6}},
    {"sound_effect_echo", {1, 2, 3, 4, 5}},
    {"sound_effect_flanger", {1, 2, 3, 4, 5, 6, 7}},
    {"sound_effect_gargle", {1, 2}},
    {"sound_effect_equalizer", {1, 2, 3}},
    {"sound_effect_reverb", {1, 2, 3, 4}},
};

std::vector<Arg> WithSound(double sound, const std::vector<double>& rest) {
    // With braces the vector starts with one element, the sound itself. Parentheses would ask for
    // a number of elements instead.
    std::vector<Arg> args{sound};
    for (double d : rest) args.emplace_back(d);
    return args;
}

TEST_F(SoundBuiltinsTest, LegacyRowsReportAMissingSoundAndReturnNothing) {
    for (const LegacyCase& c : kLegacyNamingRows) {
        SCOPED_TRACE(c.name);
        // Nothing was added to the legacy table in this test, so 3 names no sound, and neither
        // would another index.
        builtincall::ExpectUndefined(c.name, WithSound(3, c.rest));
        EXPECT_NE(TakeErrors().find("Sound does not exist."), std::string::npos);
    }
    // sound_isplaying answers 0 instead of reporting.
    EXPECT_EQ(builtincall::Real("sound_isplaying", {3}), 0.0);
    // The loop has already taken its own errors, so text found here could come from
    // sound_isplaying alone.
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(SoundBuiltinsTest, LegacyRowsThatPlayReloadADiscardedSound) {
    BundleFiles files;
    // Supplies the bytes behind the name "beep.wav", so that a discarded sound can be loaded again
    // from its file.
    files.files["beep.wav"] = "RIFF-beep";
    Sound_Init();
    // The first sound added gets index 0. The calls below pass 0 literally, so a different index
    // would make them test a missing sound.
    ASSERT_EQ(Sound_Add("beep.wav", 0, true), 0);
    CLegacySound* sound = Sound_Get(0);
    ASSERT_NE(sound, nullptr);
    // sound_stop and sound_volume are here on purpose: they start no playback, yet they too bring
    // a discarded sound back.
    const LegacyCase cases[] = {
        {"sound_play", {}}, {"sound_loop", {}}, {"sound_stop", {}}, {"sound_volume", {0.5}}, {"sound_fade", {0.5, 10}},
    };
    for (const LegacyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Discard leaves hardwareId negative, and a value of 0 or more afterwards shows that the
        // row reloaded the sound. It has to be repeated for each row, as the row before has just
        // undone it.
        sound->Discard();
        ASSERT_LT(sound->hardwareId, 0);
        builtincall::ExpectUndefined(c.name, WithSound(0, c.rest));
        EXPECT_GE(sound->hardwareId, 0);
        EXPECT_EQ(TakeErrors(), "");
    }
    sound->Discard();
    // The answer is 0 because the sound is not playing, but asking is enough to reload it, as the
    // next check shows.
    EXPECT_EQ(builtincall::Real("sound_isplaying", {0}), 0.0);
    EXPECT_GE(sound->hardwareId, 0);

    // With the new audio system on they leave the legacy sound alone.
    SetNewAudio(true);
    // Discarded once more because the sound_isplaying call above reloaded it. Otherwise hardwareId
    // would be valid from the start and the last check could not tell whether a row had touched
    // the sound.
    sound->Discard();
    for (const LegacyCase& c : cases) builtincall::ExpectUndefined(c.name, WithSound(0, c.rest));
    // Here the result is undefined, where the same call gave 0 with the new audio system off.
    builtincall::ExpectUndefined("sound_isplaying", {0});
    EXPECT_LT(sound->hardwareId, 0);
}

TEST_F(SoundBuiltinsTest, WithTheNewAudioSystemOnlyThreeThreeDimensionalRowsStillLookUp) {
    SetNewAudio(true);
    // No legacy sound exists here, so a row that still did the look-up would print "Sound does not
    // exist." The empty error text after the loop shows that none of them got that far.
    for (const LegacyCase& c : kLegacyNamingRows) {
        SCOPED_TRACE(c.name);
        builtincall::ExpectUndefined(c.name, WithSound(0, c.rest));
    }
    builtincall::ExpectUndefined("sound_stop_all", {});
    builtincall::ExpectUndefined("sound_global_volume", {1});
    EXPECT_EQ(TakeErrors(), "");

    // These three do the look-up even with the new system on, so the missing sound 0 is reported
    // for each of them.
    const LegacyCase threeD[] = {
        {"sound_3d_set_sound_cone", {1, 2, 3, 30, 60, 0.5}},
        {"sound_3d_set_sound_distance", {10, 100}},
        {"sound_3d_set_sound_velocity", {1, 2, 3}},
    };
    for (const LegacyCase& c : threeD) {
        SCOPED_TRACE(c.name);
        builtincall::ExpectUndefined(c.name, WithSound(0, c.rest));
        EXPECT_NE(TakeErrors().find("Sound does not exist."), std::string::npos);
    }
    // The fourth 3D row stands apart: for the same missing sound it stays silent under the new
    // audio system.
    builtincall::ExpectUndefined("sound_3d_set_sound_position", {0, 1, 2, 3});
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(SoundBuiltinsTest, LegacyRowsReadTheirArgumentsBeforeTheLookUp) {
    // A text where a number goes is an argument error, for a sound that
    // exists or not, even though the row has nothing to do.
    builtincall::ExpectUndefined("sound_pan", {3, "pan"});
    // Messages count arguments from 1, so the text at index 1 is reported as argument 2. Sound 3
    // is missing as well, yet the type error still appears.
    const std::string errors = TakeErrors();
    EXPECT_NE(errors.find("argument 2 incorrect type (string)"), std::string::npos) << errors;
}

// The four 3D rows read every argument before the look-up too: for a
// missing sound a text among them is that argument's error, with no report
// of the missing sound before it (the error is fatal: none comes after it).
TEST_F(SoundBuiltinsTest, ThreeDimensionalRowsReadTheirArgumentsBeforeTheLookUp) {
    const struct {
        const char* name;
        int argCount;
    } rows[] = {
        {"sound_3d_set_sound_cone", 7},
        {"sound_3d_set_sound_distance", 3},
        {"sound_3d_set_sound_position", 4},
        {"sound_3d_set_sound_velocity", 4},
    };
    for (const auto& row : rows) {
        // Starts at 1 to leave the sound's own argument valid, then puts the text at each later
        // place in turn. For sound_3d_set_sound_distance that means wrong = 1 and 2, reported as
        // arguments 2 and 3.
        for (int wrong = 1; wrong < row.argCount; ++wrong) {
            SCOPED_TRACE(std::string(row.name) + " argument " + std::to_string(wrong + 1));
            std::vector<Arg> args = Zeros(row.argCount);
            args[0] = Arg(3);  // no such sound
            args[static_cast<size_t>(wrong)] = Arg("text");
            builtincall::ExpectUndefined(row.name, args);
            const std::string errors = TakeErrors();
            const size_t argument =
                errors.find("argument " + std::to_string(wrong + 1) + " incorrect type (string)");
            ASSERT_NE(argument, std::string::npos) << errors;
            // When the missing-sound message is absent, find gives npos, the largest size_t, and
            // the comparison holds. It fails only if that message stands before the argument
            // error. The assertion above has already ruled out npos on the left side.
            EXPECT_LT(argument, errors.find("Sound does not exist.")) << errors;
        }
    }
}

// ---- CD and MCI ----

TEST_F(SoundBuiltinsTest, CdRowsAnswerAsForAnAbsentDriveWhateverTheAudioSwitches) {
    const struct {
        const char* name;
        int argCount;
        // True where the row answers a real 0, as the queries do; false for the commands, and for
        // cd_init, which give no result.
        bool answersZero;
    } cases[] = {
        {"cd_init", 0, false},        {"cd_present", 0, true},     {"cd_number", 0, true},
        {"cd_playing", 0, true},      {"cd_paused", 0, true},      {"cd_track", 0, true},
        {"cd_length", 0, true},       {"cd_track_length", 1, true}, {"cd_position", 0, true},
        {"cd_track_position", 0, true}, {"cd_play", 2, false},      {"cd_stop", 0, false},
        {"cd_pause", 0, false},       {"cd_resume", 0, false},     {"cd_set_position", 1, false},
        {"cd_set_track_position", 1, false}, {"cd_open_door", 0, false}, {"cd_close_door", 0, false},
    };
    // Both passes expect the same results, because the CD rows do not follow the audio switches.
    for (bool disabled : {false, true}) {
        SetNoAudio(disabled);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.answersZero) EXPECT_EQ(builtincall::Real(c.name, Zeros(c.argCount)), 0.0);
            else builtincall::ExpectUndefined(c.name, Zeros(c.argCount));
        }
        EXPECT_EQ(builtincall::Text("MCI_command", {"status cdaudio mode"}), "");
    }
    EXPECT_EQ(TakeErrors(), "");
}

// ---- sync groups and the debug switches ----

TEST_F(SoundBuiltinsTest, SyncGroupRowsOfGroupsThatDoNotExist) {
    SetNewAudio(true);
    // The two queries mark a missing group differently: "is it playing" answers 0, while the track
    // position answers -1, which cannot be mistaken for a real position of 0.
    EXPECT_EQ(builtincall::Real("audio_sync_group_is_playing", {0}), 0.0);
    EXPECT_EQ(builtincall::Real("audio_sync_group_get_track_pos", {3}), -1.0);
    // The last two arguments are never read.
    EXPECT_EQ(builtincall::Real("audio_play_in_sync_group", {0, 0, "unread", "unread"}), -1.0);
    EXPECT_EQ(TakeDebug(), "Error: no sound exists for soundid 0\n");
    // Control rows given a missing group do nothing and raise no script error, so a script may
    // stop or destroy a group twice.
    for (const char* name : {"audio_destroy_sync_group", "audio_start_sync_group", "audio_pause_sync_group",
                             "audio_resume_sync_group", "audio_stop_sync_group"}) {
        SCOPED_TRACE(name);
        builtincall::ExpectUndefined(name, {5});
    }
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(SoundBuiltinsTest, DebugRowsReplaceTheOverlayWordAndGiveNoResult) {
    // Starts as 2 so that the first check can tell replacing from merging: had the row merely
    // added its bit, the word would be 18 and not 16.
    uint32_t word = 2;
    // The engine writes through this pointer to a local variable. It must be set back to null
    // before the test returns, or a later debug row would write to a dead stack slot.
    Audio_SetDebugOverlayWord(&word);
    builtincall::ExpectUndefined("audio_debug", {1});
    EXPECT_EQ(word, 16u);
    builtincall::ExpectUndefined("audio_debug", {0.5});  // true only above 0: 0.5 counts as 0 once an integer
    EXPECT_EQ(word, 0u);
    // Starts with 16 + 2 + 1 set, and the row leaves exactly 32, so the bits of the other debug
    // row are lost too. The argument counts just as above zero or not: 2 switches on and -1
    // switches off.
    word = 0x13;
    builtincall::ExpectUndefined("audio_sync_group_debug", {2});
    EXPECT_EQ(word, 32u);
    builtincall::ExpectUndefined("audio_sync_group_debug", {-1});
    EXPECT_EQ(word, 0u);
    Audio_SetDebugOverlayWord(nullptr);
}

// ---- through to the audio engine ----

// A mono 16-bit WAV image of `frames` frames at `rate`.
std::vector<uint8_t> WavImage(int32_t frames, int32_t rate) {
    std::vector<uint8_t> w;
    // Writes the lowest byte first by shifting, so the image is the same on hosts of either byte
    // order. For example 0x01020304 becomes 04 03 02 01.
    auto u32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&w](uint16_t v) {
        w.push_back(uint8_t(v));
        w.push_back(uint8_t(v >> 8));
    };
    // One channel of 16-bit samples takes 2 bytes a frame, so 11025 frames give 22050 bytes.
    const uint32_t dataBytes = uint32_t(frames) * 2;
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and size field, 8 bytes in all: a 44-byte header less 8
    // is 36. With 22050 data bytes the field holds 22086 and the whole image is 22094 bytes long.
    u32(36 + dataBytes);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the "fmt " body that follows: format 1 (PCM), one channel, the sample rate, bytes
    // per second, bytes per frame and bits per sample add up to 16 bytes.
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    // Bytes per second, which must agree with the rate and the 2-byte frame: 22050 * 2 = 44100.
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    // A sawtooth repeating every 40 frames, from -8000 up to 39 * 400 - 8000 = 7600, well inside
    // 16 bits. Going through int16_t keeps the two's complement pattern of the negative samples.
    for (int32_t i = 0; i < frames; ++i) u16(uint16_t(int16_t((i % 40) * 400 - 8000)));
    return w;
}

// A data-file image holding one SOND list (at 0) with one plain sound named
// "tone" and an AUDO list with its WAV image.
struct SoundFile {
    std::vector<uint8_t> bytes;
    // Size of the list head alone: the count and one offset, 4 bytes each. The record and the
    // names lie beyond it and are reached through offsets from the start of the image. audoSize
    // follows the same rule.
    uint32_t sondSize = 8;
    // Filled in by OneToneFile, since it depends on the length of the names placed before the
    // list.
    uint32_t audoOffset = 0;
    uint32_t audoSize = 8;
};

SoundFile OneToneFile(int32_t frames, int32_t rate) {
    SoundFile f;
    std::vector<uint8_t>& b = f.bytes;
    // Stores a little-endian value at an absolute offset and grows the image when the offset lies
    // past its end. It serves both to fill in reserved fields and to append.
    auto put32 = [&b](size_t at, uint32_t v) {
        if (b.size() < at + 4) b.resize(at + 4);
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // Appends the text with its terminating zero and returns the offset where it starts, which the
    // record then stores.
    auto text = [&b](const char* s) {
        const size_t at = b.size();
        b.insert(b.end(), s, s + std::strlen(s) + 1);
        return uint32_t(at);
    };
    // Reserves the 8-byte list head and a 36-byte record before the names are appended. So "tone"
    // lands at 44 and "tone.wav" at 49, and the image is 58 bytes long before padding.
    b.resize(8 + 36, 0);
    put32(0, 1);
    // Offset of the only record, right behind the count and this offset itself.
    put32(4, 8);
    const uint32_t name = text("tone");
    const uint32_t file = text("tone.wav");
    put32(8 + 0, name);
    put32(8 + 4, 0);   // plain WAV
    put32(8 + 12, file);
    float volume = 1.0f;
    uint32_t volumeBits = 0;
    // Copies the float's bit pattern instead of converting its value: 1.0f is stored as
    // 0x3F800000, where a cast to an integer would store 1.
    std::memcpy(&volumeBits, &volume, 4);
    put32(8 + 20, volumeBits);
    put32(8 + 28, 0);  // group 0
    put32(8 + 32, 0);  // audio index 0
    while (b.size() % 4) b.push_back(0);
    // Taken after padding to a multiple of 4, so 58 becomes 60. The next writes then extend the
    // image: the count at 60, the entry's offset at 64 with the value 68.
    f.audoOffset = uint32_t(b.size());
    put32(f.audoOffset, 1);
    put32(f.audoOffset + 4, f.audoOffset + 8);
    const std::vector<uint8_t> wav = WavImage(frames, rate);
    // The length goes at 68 and grows the image to 72 bytes, so the WAV bytes inserted next follow
    // it directly. Inserting before this write would break that layout.
    put32(f.audoOffset + 8, uint32_t(wav.size()));
    b.insert(b.end(), wav.begin(), wav.end());
    return f;
}

// The audio engine started on a current library context without a device
// thread, with the one tone loaded.
class SoundBuiltinsEngineTest : public SoundBuiltinsTest {
protected:
    // At 22050 frames a second this tone lasts 0.5 seconds, so track positions such as 0.125 and
    // 0.25 fall inside it.
    static constexpr int32_t kFrames = 11025;
    static constexpr int32_t kRate = 22050;

    // The order matters. The context is current before the engine starts, the new audio system is
    // switched on after the base SetUp has switched it off, and the sound record is loaded before
    // its WAV data. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        SoundBuiltinsTest::SetUp();
        context = alcCreateContext(nullptr, nullptr);
        ASSERT_NE(context, nullptr);
        alcMakeContextCurrent(context);
        // Reading the error clears it, so an error left from earlier is not taken for one caused
        // by the engine's own calls.
        alGetError();
        SetNewAudio(true);
        // Kept in the fixture and not in a local, so that pointers into its bytes stay valid until
        // after Audio_Quit.
        file = OneToneFile(kFrames, kRate);
        const uint8_t* base = file.bytes.data();
        ASSERT_TRUE(Audio_Load(base, file.sondSize, base, file.bytes.size()));
        ASSERT_TRUE(Audio_WAVs(base + file.audoOffset, file.audoSize, base, file.bytes.size(), 0));
        Audio_Init(nullptr);
        Audio_PrepareSounds();
        // Throws away what loading and starting printed, so the tests check their own debug text.
        TakeDebug();
    }
    void TearDown() override {
        // The engine is shut down while its context is still current. Then the context is released
        // and destroyed, and last the base fixture resets the switches.
        Audio_Quit();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        SoundBuiltinsTest::TearDown();
    }

    ALCcontext_struct* context = nullptr;
    SoundFile file;
};

TEST_F(SoundBuiltinsEngineTest, PlayControlAndQueryAVoice) {
    EXPECT_EQ(builtincall::Real("audio_exists", {0}), 1.0);
    EXPECT_EQ(builtincall::Real("audio_sound_is_playable", {0}), 1.0);
    EXPECT_EQ(builtincall::Real("audio_exists", {1}), 0.0);
    EXPECT_EQ(builtincall::Text("audio_get_name", {0}), "tone");
    EXPECT_EQ(builtincall::Real("audio_get_type", {0}), 0.0);
    // 11025 / 22050 = 0.5 seconds.
    EXPECT_NEAR(builtincall::Real("audio_sound_length", {0}), double(kFrames) / kRate, 1e-6);

    const double voice = builtincall::Real("audio_play_sound", {0, 5, 0});
    // Handles of playing voices lie above kAudioVoiceBase, which keeps them apart from sound ids
    // such as 0. A failed play answers 0, so this check must stop the test before the handle is
    // used.
    ASSERT_GT(voice, kAudioVoiceBase);
    EXPECT_EQ(builtincall::Real("audio_is_playing", {voice}), 1.0);
    EXPECT_EQ(builtincall::Real("audio_is_paused", {voice}), 0.0);

    builtincall::ExpectUndefined("audio_sound_gain", {voice, 0.5, 0});
    // Script results are doubles while the gain is compared at float precision, so the cast keeps
    // rounding from failing the check.
    EXPECT_FLOAT_EQ(float(builtincall::Real("audio_sound_get_gain", {voice})), 0.5f);
    builtincall::ExpectUndefined("audio_sound_pitch", {voice, 2});
    EXPECT_FLOAT_EQ(float(builtincall::Real("audio_sound_get_pitch", {voice})), 2.0f);

    builtincall::ExpectUndefined("audio_pause_sound", {voice});
    EXPECT_EQ(builtincall::Real("audio_is_paused", {voice}), 1.0);
    builtincall::ExpectUndefined("audio_resume_sound", {voice});
    EXPECT_EQ(builtincall::Real("audio_is_paused", {voice}), 0.0);
    // The voice was resumed just above, so the paused state seen next can come from
    // audio_pause_all alone.
    builtincall::ExpectUndefined("audio_pause_all", {});
    EXPECT_EQ(builtincall::Real("audio_is_paused", {voice}), 1.0);
    builtincall::ExpectUndefined("audio_resume_all", {});
    EXPECT_EQ(builtincall::Real("audio_is_paused", {voice}), 0.0);

    builtincall::ExpectUndefined("audio_sound_set_track_position", {voice, 0.25});
    // The tolerance is one frame, because 0.25 seconds is frame 5512.5 at this rate and cannot
    // fall on a whole frame.
    EXPECT_NEAR(builtincall::Real("audio_sound_get_track_position", {voice}), 0.25, 1.0 / kRate);

    builtincall::ExpectUndefined("audio_stop_sound", {voice});
    EXPECT_EQ(builtincall::Real("audio_is_playing", {voice}), 0.0);
}

TEST_F(SoundBuiltinsEngineTest, SoundIdRowsActOnTheSound) {
    // Nothing is playing yet, so the row gets a sound id and not a voice handle; the position is
    // kept on the sound and read back from it.
    builtincall::ExpectUndefined("audio_sound_set_track_position", {0, 0.125});
    EXPECT_NEAR(builtincall::Real("audio_sound_get_track_position", {0}), 0.125, 1e-6);
    builtincall::ExpectUndefined("audio_sound_gain", {0, 0.25, 0});
    EXPECT_FLOAT_EQ(float(builtincall::Real("audio_sound_get_gain", {0})), 0.25f);

    const double first = builtincall::Real("audio_play_sound", {0, 1, 1});
    const double second = builtincall::Real("audio_play_sound", {0, 1, 1});
    // Two plays of one sound give two voices with rising handles, so the second does not replace
    // the first. Both must be stopped by the single audio_stop_all below.
    ASSERT_GT(second, first);
    builtincall::ExpectUndefined("audio_stop_all", {});
    EXPECT_EQ(builtincall::Real("audio_is_playing", {first}), 0.0);
    EXPECT_EQ(builtincall::Real("audio_is_playing", {second}), 0.0);
}

TEST_F(SoundBuiltinsEngineTest, PitchOfAVoiceIsClampedByTheEngine) {
    const double voice = builtincall::Real("audio_play_sound", {0, 1, 0});
    ASSERT_GT(voice, kAudioVoiceBase);
    builtincall::ExpectUndefined("audio_sound_pitch", {voice, 1000});
    // The engine holds 1000 to its upper limit of 256, and the getter shows the held value, not
    // the one asked for.
    EXPECT_FLOAT_EQ(float(builtincall::Real("audio_sound_get_pitch", {voice})), 256.0f);
    builtincall::ExpectUndefined("audio_sound_pitch", {voice, 0});
    // The lower limit is 0.0039 itself. The tolerance is tight enough to tell it from 1/256 =
    // 0.00390625, which is about 0.000006 away.
    EXPECT_NEAR(builtincall::Real("audio_sound_get_pitch", {voice}), 0.0039, 1e-6);
}

TEST_F(SoundBuiltinsEngineTest, MissingSoundsAndStreams) {
    // A play that fails answers 0, whereas a stream that cannot be created and the type of a
    // missing sound answer -1. For audio_get_type this matters, as 0 is a valid type there.
    EXPECT_EQ(builtincall::Real("audio_play_sound", {7, 1, 0}), 0.0);
    EXPECT_NE(TakeDebug().find("Error: no sound exists for soundid 7\n"), std::string::npos);
    EXPECT_EQ(builtincall::Real("audio_create_stream", {"missing.ogg"}), -1.0);
    EXPECT_NE(TakeDebug().find("audio_create_stream : could not file file 'missing.ogg'\n"), std::string::npos);
    EXPECT_EQ(builtincall::Real("audio_get_type", {7}), -1.0);
}

TEST_F(SoundBuiltinsEngineTest, ChannelCountFalloffAndPositionedPlays) {
    // Asking for 5 gives 6 sources, and the debug line names the count really set.
    builtincall::ExpectUndefined("audio_channel_num", {5});
    EXPECT_EQ(Audio_SourceCount(), 6);
    EXPECT_NE(TakeDebug().find("Audio setting channel count to 6\n"), std::string::npos);

    // An unknown model is reported in the debug text. The valid model set after it is the one that
    // counts for the play below, and 3 maps to AL_LINEAR_DISTANCE.
    builtincall::ExpectUndefined("audio_falloff_set_model", {9});
    EXPECT_NE(TakeDebug().find("Attempting to set audio falloff to unknown model\n"), std::string::npos);
    builtincall::ExpectUndefined("audio_falloff_set_model", {3});
    EXPECT_EQ(Audio_GetFalloffModel(), AL_LINEAR_DISTANCE);

    const double voice = builtincall::Real("audio_play_sound_at", {0, 10, 20, 30, 100, 1000, 2, 0, 1});
    ASSERT_GT(voice, kAudioVoiceBase);
    EXPECT_EQ(builtincall::Real("audio_is_playing", {voice}), 1.0);
    // Follows the script's handle to the library's source: the handle finds the voice, the voice
    // knows its source index, and the index gives the source name. The result of Audio_FindVoice
    // is used unchecked, which relies on the voice having just been found playing.
    const int32_t source = Audio_GetSource(Audio_FindVoice(int32_t(voice))->sourceIndex);
    const struct {
        int32_t parameter;
        float value;
    } falloff[] = {{AL_REFERENCE_DISTANCE, 100.0f}, {AL_MAX_DISTANCE, 1000.0f}, {AL_ROLLOFF_FACTOR, 2.0f}};
    for (const auto& f : falloff) {
        // Starts at a value no case expects, so a query that fails and writes nothing shows up as
        // a mismatch.
        float value = -1.0f;
        alGetSourcef(source, f.parameter, &value);
        EXPECT_EQ(value, f.value) << std::hex << f.parameter;
    }
    int32_t model = -1;
    alGetSourcei(source, AL_DISTANCE_MODEL, &model);
    EXPECT_EQ(model, AL_LINEAR_DISTANCE);
}

// A script's count past the limit is held to it and sound plays on.
TEST_F(SoundBuiltinsEngineTest, HugeChannelCountsKeepTheSoundPlaying) {
    const struct {
        // A double, because scripts pass reals: 1e10 does not fit in 32 bits and must still end at
        // the limit like 2147483647. At the other end, -3 and 0 are raised to 4, while 16 is taken
        // as asked.
        double asked;
        int32_t sources;
    } cases[] = {{2147483647.0, kAudioMaxChannels}, {1e10, kAudioMaxChannels}, {-3, 4}, {0, 4}, {16, 16}};
    for (const auto& c : cases) {
        builtincall::ExpectUndefined("audio_channel_num", {c.asked});
        EXPECT_EQ(Audio_SourceCount(), c.sources) << c.asked;
        // Each new channel count must still leave a source for a fresh voice, and the voice must
        // outlive an engine tick.
        const double voice = builtincall::Real("audio_play_sound", {0, 1, 1});
        ASSERT_GT(voice, kAudioVoiceBase) << c.asked;
        Audio_Tick();
        EXPECT_EQ(builtincall::Real("audio_is_playing", {voice}), 1.0) << c.asked;
    }
    // The loop never takes the debug text, so the message from the first case is still there to be
    // found.
    EXPECT_NE(TakeDebug().find("Audio channel count 2147483647 is too high"), std::string::npos);
}

TEST_F(SoundBuiltinsEngineTest, EmittersThroughTheirRows) {
    const double emitter = builtincall::Real("audio_emitter_create", {});
    ASSERT_GE(emitter, 0.0);
    EXPECT_EQ(builtincall::Real("audio_emitter_exists", {emitter}), 1.0);
    builtincall::ExpectUndefined("audio_emitter_position", {emitter, 1, 2, 3});
    builtincall::ExpectUndefined("audio_emitter_velocity", {emitter, 4, 5, 6});
    builtincall::ExpectUndefined("audio_emitter_gain", {emitter, 0.5});
    builtincall::ExpectUndefined("audio_emitter_pitch", {emitter, 1.5});
    // Mask 6 is binary 110. It differs from the default listener mask of 1, so the voice played on
    // this emitter can be seen to take it over.
    builtincall::ExpectUndefined("audio_emitter_set_listener_mask", {emitter, 6});
    const struct {
        const char* name;
        double value;
    } getters[] = {
        {"audio_emitter_get_x", 1},   {"audio_emitter_get_y", 2},    {"audio_emitter_get_z", 3},
        {"audio_emitter_get_vx", 4},  {"audio_emitter_get_vy", 5},   {"audio_emitter_get_vz", 6},
        {"audio_emitter_get_gain", 0.5}, {"audio_emitter_get_pitch", 1.5}, {"audio_emitter_get_listener_mask", 6},
    };
    // Exact comparison is fine: these values, 0.5 and 1.5 among them, have exact float forms.
    for (const auto& g : getters) EXPECT_EQ(builtincall::Real(g.name, {emitter}), g.value) << g.name;

    const double voice = builtincall::Real("audio_play_sound_on", {emitter, 0, 0, 1});
    ASSERT_GT(voice, kAudioVoiceBase);
    EXPECT_EQ(builtincall::Real("audio_sound_get_listener_mask", {voice}), 6.0);
    // After the play the voice has a mask of its own, so it can be changed from 6 to 2 through the
    // voice's handle.
    builtincall::ExpectUndefined("audio_sound_set_listener_mask", {voice, 2});
    EXPECT_EQ(builtincall::Real("audio_sound_get_listener_mask", {voice}), 2.0);

    builtincall::ExpectUndefined("audio_emitter_free", {emitter});
    EXPECT_EQ(builtincall::Real("audio_emitter_exists", {emitter}), 0.0);
}

// The real held under a key of a map, NaN when the map or key is missing.
double MapReal(int32_t handle, const char* key) {
    CDS_HashMap* map = DsMap_Get(handle);
    // NaN equals nothing, not even itself, so a missing map or key fails an EXPECT_EQ whatever
    // value was expected.
    if (!map) return std::nan("");
    ScriptValue k{};
    k.SetString(key);
    const DsMapEntry* e = map->Find(k);
    // The key was needed for the look-up alone and is freed on each path. The entry belongs to the
    // map, so it can still be read on the next line.
    k.Free();
    return e && e->value.Kind() == kKindReal ? e->value.real : std::nan("");
}

std::string MapText(int32_t handle, const char* key) {
    CDS_HashMap* map = DsMap_Get(handle);
    if (!map) return "<no map>";
    ScriptValue k{};
    k.SetString(key);
    const DsMapEntry* e = map->Find(k);
    k.Free();
    return e && e->value.Kind() == kKindString ? e->value.GetStringText() : "<no text>";
}

TEST_F(SoundBuiltinsEngineTest, TheListenerThroughItsRowsAndMaps) {
    builtincall::ExpectUndefined("audio_listener_position", {1, 2, 3});
    // Takes the listener's index first, unlike the two rows around it. Both forms reach the same
    // listener, as the map read below shows.
    builtincall::ExpectUndefined("audio_listener_set_velocity", {0, 4, 5, 6});
    builtincall::ExpectUndefined("audio_listener_orientation", {0, 0, -1, 0, 1, 0});
    // Must have no effect: the map below still holds 1, 2, 3 and not 9, 9, 9.
    builtincall::ExpectUndefined("audio_listener_set_position", {1, 9, 9, 9});  // only listener 0 exists

    const double data = builtincall::Real("audio_listener_get_data", {0});
    ASSERT_GE(data, 0.0);
    const struct {
        const char* key;
        double value;
    } keys[] = {
        {"x", 1}, {"y", 2}, {"z", 3}, {"vx", 4}, {"vy", 5}, {"vz", 6},
        {"lookat_x", 0}, {"lookat_y", 0}, {"lookat_z", -1}, {"up_x", 0}, {"up_y", 1}, {"up_z", 0},
    };
    for (const auto& k : keys) EXPECT_EQ(MapReal(int32_t(data), k.key), k.value) << k.key;
    // Together with the twelve keys checked above, this shows that the map holds nothing else.
    EXPECT_EQ(DsMap_Get(int32_t(data))->Size(), 12);
    EXPECT_EQ(builtincall::Real("audio_listener_get_data", {1}), -1.0);

    const double info = builtincall::Real("audio_get_listener_info", {0});
    ASSERT_GE(info, 0.0);
    EXPECT_EQ(MapText(int32_t(info), "name"), "default");
    EXPECT_EQ(MapReal(int32_t(info), "mask"), 1.0);
    EXPECT_EQ(MapReal(int32_t(info), "index"), 0.0);
    EXPECT_EQ(builtincall::Real("audio_get_listener_info", {1}), -1.0);
    // The rows make a new map and hand its handle to the caller, who has to destroy it.
    DsMap_Destroy(int32_t(data));
    DsMap_Destroy(int32_t(info));

    EXPECT_EQ(builtincall::Real("audio_get_listener_count", {}), 1.0);
    builtincall::ExpectUndefined("audio_master_gain", {0.25});
    // Set through the row without an index and read through the one with it, so both work on the
    // same gain. A listener that does not exist answers 0 further down.
    EXPECT_FLOAT_EQ(float(builtincall::Real("audio_get_master_gain", {0})), 0.25f);
    builtincall::ExpectUndefined("audio_set_master_gain", {0, 0.75});
    EXPECT_FLOAT_EQ(float(builtincall::Real("audio_get_master_gain", {0})), 0.75f);
    EXPECT_EQ(builtincall::Real("audio_get_master_gain", {1}), 0.0);

    EXPECT_EQ(builtincall::Real("audio_get_listener_mask", {}), 1.0);
    builtincall::ExpectUndefined("audio_set_listener_mask", {3});
    EXPECT_EQ(builtincall::Real("audio_get_listener_mask", {}), 3.0);
    // Puts back the mask of 1 seen before the change.
    builtincall::ExpectUndefined("audio_set_listener_mask", {1});
}

TEST_F(SoundBuiltinsEngineTest, GroupRowsOnTheDefaultGroup) {
    EXPECT_EQ(builtincall::Real("audio_group_is_loaded", {0}), 1.0);
    EXPECT_EQ(builtincall::Real("audio_group_load_progress", {0}), 100.0);
    EXPECT_EQ(builtincall::Text("audio_group_name", {-1}), "<undefined>");
    const double voice = builtincall::Real("audio_play_sound", {0, 1, 1});
    ASSERT_GT(voice, kAudioVoiceBase);
    // The tone's record puts it in group 0, so stopping that group has to end this voice.
    builtincall::ExpectUndefined("audio_group_stop_all", {0});
    EXPECT_EQ(builtincall::Real("audio_is_playing", {voice}), 0.0);
}

TEST_F(SoundBuiltinsEngineTest, DisabledAudioLeavesTheEngineAlone) {
    // Started while audio is still enabled, so that the disabled calls below have a real voice
    // they could harm.
    const double voice = builtincall::Real("audio_play_sound", {0, 1, 1});
    ASSERT_GT(voice, kAudioVoiceBase);
    SetNoAudio(true);
    builtincall::ExpectUndefined("audio_play_sound", {0, 1, 0});
    builtincall::ExpectUndefined("audio_stop_sound", {voice});
    builtincall::ExpectUndefined("audio_sound_gain", {voice, 0.0, 0});
    // Audio must be enabled again before the checks, as the query rows give no result while it is
    // disabled. The voice then still plays, and its gain is 1, not the 0 asked for meanwhile.
    SetNoAudio(false);
    EXPECT_EQ(builtincall::Real("audio_is_playing", {voice}), 1.0);
    EXPECT_FLOAT_EQ(float(builtincall::Real("audio_sound_get_gain", {voice})), 1.0f);
}

}  // namespace test_sound_builtins
