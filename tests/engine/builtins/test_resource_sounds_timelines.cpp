// The legacy sound and time-line built-ins: registration, the legacy sound
// table and its wave slots (add, replace, delete, discard and restore), the
// switch to the newer audio engine, the 3D settings, and the time lines'
// moments, deletion and an instance running a later time line.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/AudioChunks.h"
#include "engine/datafile/Options.h"
#include "engine/io/ByteStream.h"
#include "engine/object/TimelineTable.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/TimeLines.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sound/SoundHardware.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/BundleFilesSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/datafile/ChunkTestSupport.h"
#include "tests/engine/runner/FrameGameSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"
#include "tests/engine/sound/AudioEngineTestSupport.h"

namespace test_resource_sounds_timelines {

// ---- helpers ----

using runnertest::BundleFiles;

// WAVE images as the bundle's file texts: 16-bit mono, two bytes a frame.
constexpr uint32_t kBeepFrames = 4000;
// The two files differ in length so that a slot's loaded size tells which one it holds: 4000
// frames give 8000 bytes, 9000 frames give 18000.
constexpr uint32_t kBoomFrames = 9000;
// Built from an iterator pair, so the zero bytes inside the image are kept; a conversion through a
// C string would stop at the first of them.
std::string WavText(uint32_t frames) {
    const std::vector<uint8_t> image = audiotest::WavImage(frames);
    return std::string(image.begin(), image.end());
}

// Loads an options chunk of the older layout whose only set flag is the
// new-audio switch (or none).
void SetNewAudio(bool on) {
    chunktest::LoadOldOptions({{8, uint8_t(on ? 1 : 0)}});
    // A failed assertion here leaves only this helper: the switches are then not applied, and the
    // calling test runs on with the audio flags it had.
    ASSERT_EQ(Option_Get().newAudio, on);
    AudioChunks_ApplySwitches();
}

// A data image whose SOND chunk lists the named sound assets (a null name
// leaves an empty slot). The engine keeps pointers into it while loaded.
std::vector<uint8_t> SoundImage(const std::vector<const char*>& names) {
    // The offsets written below count from the start of the image, not of the chunk. For
    // {"snd_jump", null} the count is at 8, the two table slots at 12 and 16, the entry at 20 to
    // 55 and the 9-byte name at 56, 65 bytes in all.
    std::vector<uint8_t> image(8, 0);  // nothing lives at offset 0
    // Takes image.data() afresh on every call, because the resizes and the insert below can move
    // the buffer. The copy through memcpy also allows unaligned offsets, which arise once a name
    // of odd length comes before another entry.
    auto put = [&image](size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); };
    const size_t chunk = image.size();
    image.resize(chunk + 4 + 4 * names.size());
    put(chunk, uint32_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        // The table slot keeps the zero that resize gave it, and a zero offset marks the empty
        // slot.
        if (!names[i]) continue;
        const size_t entry = image.size();
        put(chunk + 4 + 4 * i, uint32_t(entry));
        image.resize(entry + 36, 0);
        const size_t name = image.size();
        // The length plus one takes the terminating zero along, so the name can be read in place
        // as a C string.
        image.insert(image.end(), names[i], names[i] + std::strlen(names[i]) + 1);
        put(entry, uint32_t(name));   // name
        put(entry + 12, uint32_t(name));  // file name
        const float volume = 1.0f;
        std::memcpy(image.data() + entry + 20, &volume, 4);
    }
    return image;
}

// The audio engine's tables go with its shut-down, which runs only with the
// new-audio flag set.
void FreeSoundAssets() {
    // The flags must be set before Audio_Quit, whatever the last test left in them. The new-audio
    // flag is cleared again afterwards, so that the built-ins are back on their legacy paths.
    Audio_SetDisabled(false);
    Audio_SetNewAudio(true);
    Audio_Quit();
    Audio_SetNewAudio(false);
}

using builtincall::Arg;

// Calls by name; each call ends with the error state reset.
double Real(const char* name, const std::vector<Arg>& args) {
    // The number is taken before the error state is reset. The reset leaves the captured console
    // text alone, so a test can still read the call's message with TakeErrors afterwards.
    const double d = builtincall::Real(name, args);
    Error_ResetState();
    return d;
}

// The text is held as a string of its own, so it outlives both the call's result and the reset.
std::string Text(const char* name, const std::vector<Arg>& args) {
    std::string s = builtincall::Text(name, args);
    Error_ResetState();
    return s;
}

// A built-in that returns nothing (or returned at once): the result stays undefined.
void Nothing(const char* name, const std::vector<Arg>& args) {
    builtincall::ExpectUndefined(name, args);
    Error_ResetState();
}

// Calls a routine by pointer, for the 3D setters, which neither registered family puts into the
// built-in table. The result belongs to the caller here and is freed after its kind is checked.
void Routine(BuiltinRoutine routine, const std::vector<Arg>& args) {
    ScriptValue result = builtincall::CallRoutine(routine, args);
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindUndefined));
    result.Free();
    Error_ResetState();
}

// Fixture with two wave files in the bundle, empty sound and time-line tables, running sound
// hardware and both families of built-ins registered. The console is captured, so that error
// messages can be checked as text.
class SoundsTimeLinesTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        consoles = std::make_unique<runnertest::ConsoleCapture>();
        files = std::make_unique<BundleFiles>();
        files->files["beep.wav"] = WavText(kBeepFrames);
        files->files["boom.wav"] = WavText(kBoomFrames);
        // Emptied first, so that the rows registered below start at 0; the registration test looks
        // entries up by row number.
        Function_FreeTable();
        Sound_Init();
        FreeSoundAssets();
        // The legacy sounds load into the sound hardware's library (headless: the null device).
        Audio_SetDisabled(false);
        // Follows the clearing of the tables and flags above, since a preloaded sound_add puts its
        // sound into a wave slot at once and needs the hardware running.
        Sound_StartHardware(true);
        TakeErrors();  // the library's note that it plays on the silent device
        TimeLine_FreeAll();
        Option_ResetProcessDefaults();
        Runner_Settings().noAudio = false;
        const ResourceRegistration reg{};
        // The order fixes the row numbers: the eleven sound names take rows 0 to 10 and the eleven
        // time-line names rows 11 to 21.
        Resource_RegisterLegacySounds(reg);
        Resource_RegisterTimeLines(reg);
    }
    void TearDown() override {
        Function_FreeTable();
        // The legacy sounds hold ids of wave slots, so they go before the hardware that owns the
        // slots is shut down.
        Sound_FreeAll();
        Sound_QuitHardware();
        FreeSoundAssets();
        TimeLine_FreeAll();
        Option_ResetProcessDefaults();
        Runner_Settings().noAudio = false;
        files.reset();
        consoles.reset();
        QuietErrorsTest::TearDown();
    }
    // Returns the console text and empties it, so each check sees only what was written since the
    // last one. An expected message must be taken before a later check for an empty text can pass.
    std::string TakeErrors() {
        std::string s = consoles->output.text;
        consoles->output.text.clear();
        return s;
    }
    static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    // Created in SetUp and reset in TearDown, so the capture lasts for one test and ends before
    // the base fixture tears down.
    std::unique_ptr<runnertest::ConsoleCapture> consoles;
    std::unique_ptr<BundleFiles> files;
};

// ---- registration ----

TEST_F(SoundsTimeLinesTest, RegistersBothFamiliesInOrder) {
    // Each row is a name and its argument count, in registration order; the shared-routine checks
    // below rely on these positions.
    const builtincall::Row kNames[] = {
        {"sound_name", 1}, {"sound_exists", 1}, {"sound_get_name", 1}, {"sound_get_kind", 1},
        {"sound_get_preload", 1}, {"sound_discard", 1}, {"sound_restore", 1}, {"sound_add", 3},
        {"sound_replace", 4}, {"sound_delete", 1}, {"audio_delete", 1},
        {"timeline_name", 1}, {"timeline_exists", 1}, {"timeline_get_name", 1}, {"timeline_add", 0},
        {"timeline_delete", 1}, {"timeline_moment_clear", 2}, {"timeline_clear", 1}, {"timeline_moment_add", 3},
        {"timeline_moment_add_script", 3}, {"timeline_size", 1}, {"timeline_max_moment", 1},
    };
    ASSERT_EQ(g_BuiltinTable.count, static_cast<int32_t>(std::size(kNames)));
    builtincall::ExpectRegisteredRows(kNames);
    // Shared routines: the name getters, and sound_delete with audio_delete.
    auto routineAt = [](int i) {
        // Starts as null so that a lookup that fills nothing gives a defined value. Two nulls
        // would compare equal, but the count asserted above already ensures that the rows asked
        // for exist.
        BuiltinRoutine r = nullptr;
        Function_GetEntry(i, nullptr, &r, nullptr);
        return r;
    };
    EXPECT_EQ(routineAt(0), routineAt(2));
    EXPECT_EQ(routineAt(9), routineAt(10));
    EXPECT_EQ(routineAt(11), routineAt(13));
}

// ---- legacy sounds ----

TEST_F(SoundsTimeLinesTest, AddLoadsTheFileIntoAWaveSlot) {
    // The arguments are file, kind and preload flag, and the result is the new sound's index. The
    // file name also becomes the sound's name, which the lookups below use.
    EXPECT_EQ(Real("sound_add", {"beep.wav", 0, 1}), 0);
    EXPECT_EQ(Real("sound_add", {"boom.wav", 2, 0}), 1);
    EXPECT_EQ(Real("sound_exists", {1}), 1);
    EXPECT_EQ(Text("sound_get_name", {0}), "beep.wav");
    EXPECT_EQ(Text("sound_name", {1}), "boom.wav");
    EXPECT_EQ(Real("sound_get_kind", {1}), 2);
    EXPECT_EQ(Real("sound_get_preload", {0}), 1);
    EXPECT_EQ(Real("sound_get_preload", {1}), 0);
    EXPECT_EQ(Sound_FindByName("boom.wav"), 1);
    // Preloaded at once; the other on its first use.
    const int32_t slot = Sound_Get(0)->hardwareId;
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(Wave_InUse(slot));
    // Only the sample data counts, without the WAVE header: 4000 frames of two bytes make 8000.
    EXPECT_EQ(Wave_LoadedSize(slot), int64_t(kBeepFrames * 2));
    // A negative id means not loaded. The field is read directly here, because GetHardwareId on
    // the next line would load the sound and hide the difference.
    EXPECT_LT(Sound_Get(1)->hardwareId, 0);
    const int32_t later = Sound_Get(1)->GetHardwareId();
    ASSERT_GE(later, 0);
    EXPECT_EQ(Wave_LoadedSize(later), int64_t(kBoomFrames * 2));
    EXPECT_EQ(TakeErrors(), "");

    // A file that cannot be read: -1; the slot stays, named, with an empty
    // sound that loads nothing.
    EXPECT_EQ(Real("sound_add", {"missing.wav", 0, 0}), -1);
    // The call returned -1, yet the table grew from 2 to 3: index 2 is used up by the failed
    // sound, and the next one added would get 3.
    EXPECT_EQ(Sound_Count(), 3);
    EXPECT_EQ(Text("sound_get_name", {2}), "missing.wav");
    EXPECT_EQ(Real("sound_get_kind", {2}), -1);
    EXPECT_LT(Sound_Get(2)->GetHardwareId(), 0);
    // Neither the failed add nor the later GetHardwareId took a wave slot, so only those of the
    // beep and the boom are there.
    EXPECT_EQ(Wave_Count(), 2);
}

TEST_F(SoundsTimeLinesTest, ReadersOfNoSound) {
    Real("sound_add", {"beep.wav", 0, 1});
    // With one sound at index 0 these are the first index past the end, a negative one and one far
    // outside. All of them must give the default results without an error message.
    for (double index : {1.0, -1.0, 100.0}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Real("sound_exists", {index}), 0);
        EXPECT_EQ(Text("sound_get_name", {index}), "<undefined>");
        EXPECT_EQ(Real("sound_get_kind", {index}), -1);
        EXPECT_EQ(Real("sound_get_preload", {index}), 0);
        Nothing("sound_discard", {index});
        Nothing("sound_restore", {index});
    }
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(SoundsTimeLinesTest, DiscardLetsTheBytesGoAndRestoreLoadsThemAgain) {
    Real("sound_add", {"beep.wav", 0, 1});
    Real("sound_add", {"boom.wav", 0, 1});
    CLegacySound* sound = Sound_Get(0);
    // Kept in a local because discarding makes the field negative, and the slot number is still
    // needed to check that the slot was released and is taken again.
    const int32_t slot = sound->hardwareId;
    Nothing("sound_discard", {0});
    EXPECT_LT(sound->hardwareId, 0);
    EXPECT_FALSE(Wave_InUse(slot));
    Nothing("sound_discard", {0});  // twice is harmless
    EXPECT_LT(sound->hardwareId, 0);

    Nothing("sound_restore", {0});
    ASSERT_GE(sound->hardwareId, 0);
    EXPECT_EQ(sound->hardwareId, slot);  // the freed slot is taken again
    EXPECT_EQ(Wave_LoadedSize(sound->hardwareId), int64_t(kBeepFrames * 2));
    EXPECT_EQ(Wave_Count(), 2);

    // Using a discarded sound loads it again first.
    Nothing("sound_discard", {1});
    const int32_t reloaded = Sound_Get(1)->GetHardwareId();
    EXPECT_GE(reloaded, 0);
    // The size of 18000 bytes shows that the right file came back, and not just that some slot was
    // assigned.
    EXPECT_EQ(Wave_LoadedSize(reloaded), int64_t(kBoomFrames * 2));
    // Restoring a loaded sound reloads it without taking another slot.
    Nothing("sound_restore", {1});
    EXPECT_EQ(Wave_Count(), 2);
}

TEST_F(SoundsTimeLinesTest, ReplaceReloadsTheSlot) {
    Real("sound_add", {"beep.wav", 0, 1});
    // The arguments are index, file, kind and preload flag. Kind and preload are taken over from
    // the call, while the name stays that of the first file.
    EXPECT_EQ(Real("sound_replace", {0, "boom.wav", 2, 1}), 1);
    EXPECT_EQ(Text("sound_get_name", {0}), "beep.wav");  // the name is kept
    EXPECT_EQ(Real("sound_get_kind", {0}), 2);
    EXPECT_EQ(Real("sound_get_preload", {0}), 1);
    // The new sound is loaded before the old one lets its slot go.
    EXPECT_EQ(Wave_Count(), 2);
    EXPECT_EQ(Sound_Get(0)->hardwareId, 1);
    EXPECT_FALSE(Wave_InUse(0));
    EXPECT_EQ(Wave_LoadedSize(1), int64_t(kBoomFrames * 2));
    // A failed load: 0, and the sound that was there stays.
    EXPECT_EQ(Real("sound_replace", {0, "missing.wav", 0, 0}), 0);
    // The failed call asked for kind 0, so a kind of still 2 shows that the existing sound's
    // settings were not overwritten before the load was known to succeed.
    EXPECT_EQ(Real("sound_get_kind", {0}), 2);
    // No legacy sound: 0, nothing created.
    EXPECT_EQ(Real("sound_replace", {3, "beep.wav", 0, 0}), 0);
    EXPECT_EQ(Sound_Count(), 1);
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(SoundsTimeLinesTest, DeleteEmptiesTheSlotAndReportsAMissingSound) {
    for (const char* name : {"sound_delete", "audio_delete"}) {
        SCOPED_TRACE(name);
        // The index is taken from the call because it differs by round: 0 for sound_delete and 1
        // for audio_delete, as the first round's emptied slot is not filled again.
        const double index = Real("sound_add", {"beep.wav", 0, 1});
        const int32_t slot = Sound_Get(int32_t(index))->hardwareId;
        ASSERT_TRUE(Wave_InUse(slot));
        EXPECT_EQ(Real(name, {index}), 1);
        EXPECT_EQ(TakeErrors(), "");
        EXPECT_EQ(Real("sound_exists", {index}), 0);
        EXPECT_EQ(Text("sound_get_name", {index}), "<undefined>");
        // In the second round two emptied entries have carried this name, and neither may be
        // found.
        EXPECT_EQ(Sound_FindByName("beep.wav"), -1);
        EXPECT_FALSE(Wave_InUse(slot));
        // A second delete finds the slot empty, so it returns 0 and writes the message instead of
        // passing silently.
        EXPECT_EQ(Real(name, {index}), 0);
        EXPECT_TRUE(Has(TakeErrors(), "Trying to delete non-existing sound."));
    }
    // Indices are not given out again.
    EXPECT_EQ(Real("sound_add", {"beep.wav", 0, 0}), 2);
}

TEST_F(SoundsTimeLinesTest, WithTheNewAudioEngineTheLegacyChangesReturnAtOnce) {
    // Must be added before the switch, since sound_add does nothing once the new engine is on. Its
    // kind 3 and its name differ from the asset's data, so the checks below can tell which table
    // answered.
    Real("sound_add", {"beep.wav", 3, 1});  // legacy sound 0
    SetNewAudio(true);
    const std::vector<uint8_t> image = SoundImage({"snd_jump", nullptr});
    // The chunk starts at offset 8, so the chunk pointer and size leave the padding out. The whole
    // image is passed as well, because the offsets inside the chunk count from its start.
    ASSERT_TRUE(Audio_Load(image.data() + 8, uint32_t(image.size() - 8), image.data(), image.size()));

    EXPECT_EQ(Real("sound_exists", {0}), 1);  // the sound asset
    EXPECT_EQ(Real("sound_exists", {1}), 0);  // an empty slot
    EXPECT_EQ(Text("sound_get_name", {0}), "snd_jump");
    // An empty slot within the table gives an empty name, while index 5, past the two slots, gives
    // "<undefined>".
    EXPECT_EQ(Text("sound_get_name", {1}), "");
    EXPECT_EQ(Text("sound_name", {5}), "<undefined>");
    // The legacy readers still read the legacy table.
    EXPECT_EQ(Real("sound_get_kind", {0}), 3);
    EXPECT_EQ(Real("sound_get_kind", {1}), -1);
    EXPECT_EQ(Real("sound_get_preload", {0}), 1);

    const int32_t slot = Sound_Get(0)->hardwareId;
    // All four give an undefined result here, the two deletes included, which return 1 or 0 with
    // the legacy engine. The legacy sound must come through with its slot and name unchanged.
    for (const char* name : {"audio_delete", "sound_delete", "sound_discard", "sound_restore"}) Nothing(name, {0});
    Nothing("sound_add", {"boom.wav", 0, 0});
    Nothing("sound_replace", {0, "boom.wav", 0, 0});
    EXPECT_EQ(TakeErrors(), "");
    EXPECT_TRUE(Sound_IsValid(0));
    EXPECT_EQ(Sound_Get(0)->hardwareId, slot);
    EXPECT_EQ(Sound_Count(), 1);
    EXPECT_STREQ(Sound_GetName(0), "beep.wav");

    // With audio switched off no sound asset is valid or named.
    Runner_Settings().noAudio = true;
    // Setting the flag alone is not enough for this check: the switches are applied again so that
    // the audio engine takes it over.
    AudioChunks_ApplySwitches();
    EXPECT_EQ(Real("sound_exists", {0}), 0);
    EXPECT_EQ(Text("sound_get_name", {0}), "<undefined>");
}

TEST_F(SoundsTimeLinesTest, WaveSlotsAreReusedAndGrowOneAtATime) {
    EXPECT_EQ(Wave_NewSlot(0), 0);
    EXPECT_EQ(Wave_NewSlot(3), 1);
    EXPECT_EQ(Wave_GetKind(1), 1);  // kind 3 is kept as 1
    EXPECT_EQ(Wave_NewSlot(2), 2);
    EXPECT_EQ(Wave_Count(), 3);
    // A freed slot is taken before the table grows: with 0, 1 and 2 handed out and 1 freed, the
    // next request gets 1 and the count stays 3; only the one after that gets 3.
    Wave_FreeSlot(1);
    EXPECT_EQ(Wave_NewSlot(0), 1);
    EXPECT_EQ(Wave_Count(), 3);
    EXPECT_EQ(Wave_NewSlot(0), 3);
    EXPECT_EQ(Wave_Count(), 4);
    EXPECT_EQ(Wave_LoadedSize(3), -1);  // a new slot has no loaded sound

    // From memory: a uint32 length, then a WAVE image; kinds 1 and 3 load nothing.
    const std::vector<uint8_t> wav = audiotest::WavImage(100);
    std::vector<uint8_t> block(4 + wav.size());
    const uint32_t length = uint32_t(wav.size());
    std::memcpy(block.data(), &length, 4);
    std::memcpy(block.data() + 4, wav.data(), wav.size());
    // 100 frames of two bytes are 200 bytes loaded. Kinds 1 and 3 still receive a valid slot,
    // whose size of -1 says that it holds no sound.
    const struct {
        int32_t kind;
        int64_t loaded;
    } cases[] = {{0, 200}, {1, -1}, {2, 200}, {3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const int32_t slot = Wave_LoadFromMemory(block.data(), c.kind);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(Wave_LoadedSize(slot), c.loaded);
        Wave_FreeSlot(slot);
    }
    // From a stream: its first `length` bytes, however large its buffer.
    ByteStream stream;
    stream.Write(wav.data(), int64_t(wav.size()));
    // The extra bytes make sure that the buffer is larger than the image, so a loader that used
    // the buffer's size instead of the given length would be noticed.
    stream.Write("\0\0\0\0", 4);
    EXPECT_GT(stream.GetSize(), int64_t(wav.size()));
    // Twenty bytes short of the full image is ten frames of two bytes, so 180 of the 200 data
    // bytes remain although the header still announces 200.
    const int32_t slot = Wave_LoadFromStream(&stream, int64_t(wav.size()) - 20, 0);
    EXPECT_EQ(Wave_LoadedSize(slot), 180);  // the data chunk cut to the whole frames given
    Wave_Clear();
    EXPECT_EQ(Wave_Count(), 0);
}

TEST_F(SoundsTimeLinesTest, ThreeDimensionalSettingsReloadADiscardedSound) {
    Real("sound_add", {"beep.wav", 0, 0});
    // One 3D setter: the arguments that follow the sound index, and whether the setter returns
    // before it looks the sound up when the new audio engine is on.
    struct Case {
        const char* name;
        BuiltinRoutine routine;
        std::vector<double> rest;
        bool skippedWithNewAudio;
    };
    const Case cases[] = {
        {"cone", F_Sound3DSetSoundCone, {1, 2, 3, 30, 60, 0.5}, false},
        {"distance", F_Sound3DSetSoundDistance, {10, 100}, false},
        {"position", F_Sound3DSetSoundPosition, {1, 2, 3}, true},
        {"velocity", F_Sound3DSetSoundVelocity, {1, 2, 3}, false},
    };
    auto callWith = [](const Case& c, double sound) {
        // The braces make a list with the sound index as its one element; the setter's own
        // arguments are appended behind it.
        std::vector<Arg> args{sound};
        for (double d : c.rest) args.emplace_back(d);
        Routine(c.routine, std::move(args));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLegacySound* sound = Sound_Get(0);
        // Each round starts from an unloaded sound, so an id of 0 or more after the call can only
        // come from the setter having loaded it.
        Nothing("sound_discard", {0});
        callWith(c, 0);
        EXPECT_GE(sound->hardwareId, 0);
        EXPECT_EQ(TakeErrors(), "");

        callWith(c, 4);
        EXPECT_TRUE(Has(TakeErrors(), "Sound does not exist."));

        // -noaudio: nothing at all.
        Runner_Settings().noAudio = true;
        // Discarding still works with audio off. The id must stay negative after both calls, and
        // the missing sound 4 must not be reported either.
        Nothing("sound_discard", {0});
        callWith(c, 0);
        callWith(c, 4);
        EXPECT_LT(sound->hardwareId, 0);
        EXPECT_EQ(TakeErrors(), "");
        Runner_Settings().noAudio = false;

        SetNewAudio(true);
        callWith(c, 4);
        // Position returns before the lookup and writes nothing; cone, distance and velocity still
        // look the sound up and report that 4 does not exist.
        EXPECT_EQ(Has(TakeErrors(), "Sound does not exist."), !c.skippedWithNewAudio);
        // Must come before the restore, which would return at once while the new engine is on.
        SetNewAudio(false);
        Nothing("sound_restore", {0});
    }
}

// ---- time lines ----

TEST_F(SoundsTimeLinesTest, ANewTimeLineIsEmpty) {
    EXPECT_EQ(Real("timeline_add", {}), 0);
    EXPECT_EQ(Real("timeline_exists", {0}), 1);
    // The name is a fixed prefix followed by the index, so the third time line added is
    // "__newtimeline2".
    EXPECT_EQ(Text("timeline_get_name", {0}), "__newtimeline0");
    EXPECT_EQ(Text("timeline_name", {0}), "__newtimeline0");
    EXPECT_EQ(Real("timeline_size", {0}), 0);
    // An empty time line gives 0 for both size and last moment; a missing one gives -1, so a
    // caller can tell the two apart.
    EXPECT_EQ(Real("timeline_max_moment", {0}), 0);
}

TEST_F(SoundsTimeLinesTest, MomentsStayInTimeOrder) {
    Real("timeline_add", {});
    // The arguments are time line, time and script. The times come in as 30, 10, 20, and each
    // script number is a tenth of its time, so the loop below also sees whether a script moved
    // along with its moment.
    Nothing("timeline_moment_add_script", {0, 30, 3});
    Nothing("timeline_moment_add_script", {0, 10, 1});
    Nothing("timeline_moment_add_script", {0, 20, 2});
    const CTimeLine* t = TimeLine_Get(0);
    ASSERT_EQ(Real("timeline_size", {0}), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t->GetMomentTime(i), 10 * (i + 1));
        EXPECT_EQ(t->GetMomentScript(i), i + 1);
    }
    EXPECT_EQ(Real("timeline_max_moment", {0}), 30);

    // The same time again: one moment, now running the second script.
    Nothing("timeline_moment_add_script", {0, 10, 7});
    EXPECT_EQ(Real("timeline_size", {0}), 3);
    EXPECT_EQ(t->GetMomentTime(0), 10);
    EXPECT_EQ(t->GetMomentScript(0), 7);

    // Negative times go in front.
    Nothing("timeline_moment_add_script", {0, -5, 9});
    EXPECT_EQ(t->GetMomentTime(0), -5);
    // The largest time is that of the last moment, so one put in front does not change it.
    EXPECT_EQ(Real("timeline_max_moment", {0}), 30);
}

TEST_F(SoundsTimeLinesTest, ClearingMoments) {
    Real("timeline_add", {});
    // Each script number equals its time, so a removal that shifted the times but not the scripts
    // would show up as an unequal pair.
    for (double time : {10.0, 20.0, 30.0}) Nothing("timeline_moment_add_script", {0, time, time});
    const CTimeLine* t = TimeLine_Get(0);
    Nothing("timeline_moment_clear", {0, 15});  // no moment at 15: nothing
    EXPECT_EQ(Real("timeline_size", {0}), 3);
    // Removing the middle moment closes the gap: 30 moves from position 2 to 1 together with its
    // script.
    Nothing("timeline_moment_clear", {0, 20});
    ASSERT_EQ(Real("timeline_size", {0}), 2);
    EXPECT_EQ(t->GetMomentTime(0), 10);
    EXPECT_EQ(t->GetMomentScript(0), 10);
    EXPECT_EQ(t->GetMomentTime(1), 30);
    EXPECT_EQ(t->GetMomentScript(1), 30);
    EXPECT_EQ(t->FindMoment(20), -1);
    Nothing("timeline_moment_clear", {0, 30});
    // With 30 gone the last moment is the one at 10, so the maximum goes down as well.
    EXPECT_EQ(Real("timeline_max_moment", {0}), 10);
    Nothing("timeline_clear", {0});
    EXPECT_EQ(Real("timeline_size", {0}), 0);
    EXPECT_EQ(Real("timeline_max_moment", {0}), 0);
    // Clearing takes away the moments only; the time line itself stays in the table.
    EXPECT_EQ(Real("timeline_exists", {0}), 1);
}

TEST_F(SoundsTimeLinesTest, AMissingTimeLine) {
    Real("timeline_add", {});
    for (double index : {1.0, -1.0}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Real("timeline_exists", {index}), 0);
        EXPECT_EQ(Text("timeline_get_name", {index}), "<undefined>");
        EXPECT_EQ(Real("timeline_size", {index}), -1);
        EXPECT_EQ(Real("timeline_max_moment", {index}), -1);
        Nothing("timeline_moment_add_script", {index, 10, 0});
        Nothing("timeline_moment_clear", {index, 10});
        Nothing("timeline_clear", {index});
    }
    // Adding a moment to an index that has no time line must not create one.
    EXPECT_EQ(TimeLine_Count(), 1);
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(SoundsTimeLinesTest, DeleteEmptiesTheSlotAndLaterTimeLinesKeepTheirIndices) {
    for (int i = 0; i < 3; ++i) Real("timeline_add", {});
    // Kept to compare the object itself: deleting index 1 must neither move the later time line
    // down nor replace it.
    CTimeLine* last = TimeLine_Get(2);
    EXPECT_EQ(Real("timeline_delete", {1}), 1);
    EXPECT_EQ(TakeErrors(), "");
    EXPECT_EQ(Real("timeline_exists", {1}), 0);
    EXPECT_EQ(Text("timeline_get_name", {1}), "<undefined>");
    EXPECT_EQ(TimeLine_Get(2), last);
    EXPECT_EQ(Text("timeline_get_name", {2}), "__newtimeline2");
    EXPECT_EQ(Real("timeline_delete", {1}), 0);
    EXPECT_TRUE(Has(TakeErrors(), "Trying to delete non-existing timeline."));
    // An index past the end is treated like an emptied slot: 0 and the same message.
    EXPECT_EQ(Real("timeline_delete", {7}), 0);
    EXPECT_TRUE(Has(TakeErrors(), "Trying to delete non-existing timeline."));
    // The emptied slot 1 is not filled again; indices go on from the end of the table.
    EXPECT_EQ(Real("timeline_add", {}), 3);
}

TEST_F(SoundsTimeLinesTest, MomentAddIsADeprecatedStub) {
    Real("timeline_add", {});
    Nothing("timeline_moment_add", {0, 10, "x = 1"});
    // The notice goes to the debug console and not to the error output, and the code text is not
    // turned into a moment.
    EXPECT_EQ(consoles->debug.text, "timeline_moment_add :: deprecated function\n");
    EXPECT_EQ(Real("timeline_size", {0}), 0);
}

// ---- an instance running a later time line ----

ScriptValue* LogMoment(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    frametest::g_log.push_back("line " + std::to_string(EventContext.objectIndex) + " at " +
                               std::to_string(EventContext.subtype));
    return result;
}
// Given straight to the new script in the test, so the game's own table needs just the one empty
// row that follows.
const ScriptTableEntry kMomentRow{"moment", LogMoment, nullptr};
const ScriptTableEntry kRows[] = {{"none", nullptr, nullptr}};

// Fixture with a whole game, as stepping a time line needs a room with an instance in it. Only the
// time-line built-ins are registered.
class TimeLineDeleteStepTest : public frametest::GameFixture {
protected:
    const ScriptTableEntry* Rows() const override { return kRows; }
    int32_t RowCount() const override { return 1; }
    void SetUp() override {
        GameFixture::SetUp();
        // After the base set-up, so that whatever it registered is gone and timeline_delete is the
        // one registered below.
        Function_FreeTable();
        Resource_RegisterTimeLines(ResourceRegistration{});
    }
    void TearDown() override {
        Function_FreeTable();
        GameFixture::TearDown();
    }
};

TEST_F(TimeLineDeleteStepTest, AnInstanceKeepsRunningItsTimeLineWhenAnEarlierOneIsDeleted) {
    const int32_t script = Script_New();
    Script_Get(script)->compiledRow = &kMomentRow;
    for (int i = 0; i < 2; ++i) {
        const int32_t line = TimeLine_New();
        TimeLine_Get(line)->AddMomentScript(i + 1, script);  // line 0 at 1, line 1 at 2
    }
    MakeRooms(MakeObject({}), {{0.0f, 0.0f}});
    Start();
    CInstance* instance = Nth(0);
    ASSERT_NE(instance, nullptr);
    InstancePathTimeline* record = instance->EnsurePathTimeline();
    record->timeline_index = 1;
    record->timeline_position = 0.0f;
    record->timelinePositionPrevious = 0.0f;
    record->timeline_speed = 1.0f;
    // The step passes over instances without this flag, whatever time line and speed their record
    // holds.
    instance->instanceFlags |= kInstanceTimelineRunning;

    EXPECT_EQ(Real("timeline_delete", {0}), 1);
    // The instance refers to its time line by index, so the index stays right only because
    // deleting 0 leaves the other one at 1.
    EXPECT_EQ(record->timeline_index, 1);
    // Drops what the start of the game may have logged, so that the comparison sees the three
    // steps alone.
    frametest::g_log.clear();
    Runner_TimeLineStep();
    Runner_TimeLineStep();
    Runner_TimeLineStep();
    EXPECT_EQ(frametest::g_log, (std::vector<std::string>{"line 1 at 2"}));
}

}  // namespace test_resource_sounds_timelines
