// The audio engine core on a current library context with no device thread:
// sources keep the state the calls give them, so every step is seen as made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Timing.h"
#include "engine/sound/ALSource.h"
#include "engine/sound/AudioEmitter.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/OggToneSupport.h"
#include "tests/engine/sound/SoundTestSupport.h"

// Named: the test files of this program share translation units.
namespace audiomaintest {

// ---------------------------------------------------------------------------
// Byte images.

struct Bytes {
    // Positions in the image are kept as offsets taken from Size() before an append. The vector
    // may move its storage as it grows, so a pointer into it would not last.
    std::vector<uint8_t> b;
    size_t Size() const { return b.size(); }
    // Appends the value lowest byte first whatever the host's byte order: 0x01020304 goes in as 04
    // 03 02 01. Returning *this lets the appends be chained.
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Copies the bit pattern, not the number, so 0.5f goes in as the word 0x3F000000.
    Bytes& F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    // The terminator is not written. Names that need one are followed by Fill(1, 0), while chunk
    // tags such as "RIFF" must stay exactly four bytes.
    Bytes& Text(const char* t) {
        b.insert(b.end(), t, t + std::strlen(t));
        return *this;
    }
    Bytes& Fill(size_t n, uint8_t value) {
        b.insert(b.end(), n, value);
        return *this;
    }
    // Overwrites four bytes in place and never grows the image, so at + 4 must not exceed Size().
    // The tests use it to spoil one word of a finished image.
    void Put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// A RIFF WAVE image of PCM samples.
std::vector<uint8_t> Wave(uint32_t channels, uint32_t rate, uint32_t bits, uint32_t dataBytes) {
    Bytes w;
    // The RIFF size word stays 0. The lengths the tests expect follow from the size of the data
    // chunk instead.
    w.Text("RIFF").U32(0).Text("WAVE");
    w.Text("fmt ").U32(16);
    // The 16-bit fields are written as a low byte and a zero high byte, so channels, bits and the
    // bytes per frame must each stay below 256. The value 1 here is the format tag for PCM.
    w.b.push_back(1);
    w.b.push_back(0);
    w.b.push_back(static_cast<uint8_t>(channels));
    w.b.push_back(0);
    // The second word is bytes per second, which fixes how long a wave lasts. 8000 Hz, one
    // channel, 16 bits gives 16000, so 16000 data bytes last 1 s; 4000 Hz, two channels, 8 bits
    // gives 8000, so 4000 data bytes last 0.5 s.
    w.U32(rate).U32(rate * channels * bits / 8);
    w.b.push_back(static_cast<uint8_t>(channels * bits / 8));
    w.b.push_back(0);
    w.b.push_back(static_cast<uint8_t>(bits));
    w.b.push_back(0);
    w.Text("data").U32(dataBytes).Fill(dataBytes, 0x11);
    return w.b;
}

// One SOND entry to be written. audioIndex picks a wave from the AUDO list and may lie past its
// end, which is how a sound without data is made.
struct TestSound {
    const char* name;
    int32_t kind;
    float volume;
    int32_t group;
    int32_t audioIndex;
};

// A data file holding a SOND chunk over `sounds` and an AUDO list over `waves`.
struct GameImage {
    Bytes file;
    // Offsets into file, not pointers, because the tests may still append to the image or patch it
    // before loading.
    size_t sond = 0, sondSize = 0, audo = 0, audoSize = 0;
    std::vector<size_t> entryOffsets;   // of the SOND entries
    std::vector<size_t> textOffsets;    // of the names

    // Builds the image back to front in meaning: names, then waves, then the AUDO list, then the
    // SOND entries and last the SOND list. Each part refers only to parts already written, so its
    // offsets are known when it is appended.
    GameImage(const std::vector<TestSound>& sounds, const std::vector<std::vector<uint8_t>>& waves) {
        file.Text("FORM").U32(0);
        std::vector<size_t> fileNames;
        for (const TestSound& s : sounds) {
            textOffsets.push_back(file.Size());
            file.Text(s.name).Fill(1, 0);
            fileNames.push_back(file.Size());
            file.Text(s.name).Text(".wav").Fill(1, 0);
        }
        std::vector<size_t> waveOffsets;
        for (const auto& w : waves) {
            // The AUDO list points at the length word in front of the wave, not at the first byte
            // of the wave.
            waveOffsets.push_back(file.Size());
            file.U32(static_cast<uint32_t>(w.size()));
            file.b.insert(file.b.end(), w.begin(), w.end());
        }
        audo = file.Size();
        file.U32(static_cast<uint32_t>(waves.size()));
        for (size_t o : waveOffsets) file.U32(static_cast<uint32_t>(o));
        audoSize = file.Size() - audo;
        for (size_t i = 0; i < sounds.size(); ++i) {
            entryOffsets.push_back(file.Size());
            const TestSound& s = sounds[i];
            // An entry is nine words, 36 bytes: name offset at 0, kind at 4, file name offset at
            // 12, volume at 20, group at 28 and audio index at 32. The tests that spoil an entry
            // rely on these positions.
            file.U32(static_cast<uint32_t>(textOffsets[i])).U32(static_cast<uint32_t>(s.kind)).U32(0);
            file.U32(static_cast<uint32_t>(fileNames[i])).U32(0).F32(s.volume).F32(0.0f);
            file.U32(static_cast<uint32_t>(s.group)).U32(static_cast<uint32_t>(s.audioIndex));
        }
        sond = file.Size();
        file.U32(static_cast<uint32_t>(sounds.size()));
        for (size_t o : entryOffsets) file.U32(static_cast<uint32_t>(o));
        sondSize = file.Size() - sond;
    }
    // Passes the chunk and also the whole file, because the offsets inside the chunk count from
    // the start of the file. The pointers are worked out at the call, so earlier appends to the
    // image do no harm.
    bool Load() {
        return Audio_Load(file.b.data() + sond, static_cast<uint32_t>(sondSize), file.b.data(), file.Size());
    }
    // The last argument is the audio group the list belongs to. Only sounds of that group are
    // bound, so those of group 1 stay without data after this call.
    bool Bind() {
        return Audio_WAVs(file.b.data() + audo, static_cast<uint32_t>(audoSize), file.b.data(), file.Size(), 0);
    }
};

// ---------------------------------------------------------------------------
// Console and clock seams.

std::string g_console;
// Text piles up over a whole test. A test that compares the console exactly must clear g_console
// first; one that only searches it need not.
void CaptureConsole(const char* text) { g_console += text; }

// The time stands still until a test moves it, so fades and tick times come out as exact numbers.
uint64_t g_fakeMicros = 0;
// A frequency of 1000000 makes one step of FakeCounter one microsecond.
bool FakeFrequency(uint64_t* frequency) {
    *frequency = 1000000;
    return true;
}
uint64_t FakeCounter() { return g_fakeMicros; }
// The same moment in milliseconds: 5000000 microseconds read as 5000.
uint64_t FakeTicks() { return g_fakeMicros / 1000; }
const TimingClockSource kFakeClock = {FakeFrequency, FakeCounter, FakeTicks};

int32_t SourceState(int32_t source) {
    // If the query writes nothing, 0 is returned, which is neither AL_PLAYING nor AL_STOPPED, so a
    // failed query cannot pass for a real state.
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}
float SourceFloat(int32_t source, int32_t parameter) {
    // The start value of -1 plays the same part here: none of the values the tests expect is
    // negative.
    float value = -1.0f;
    alGetSourcef(source, parameter, &value);
    return value;
}

// Sounds: 0 "beep" (1 s of 16-bit mono at 8000 Hz), 1 "hum" (0.5 s of 8-bit
// stereo at 4000 Hz, volume 0.5), 2 "silent" (no data).
class AudioMain : public soundtest::CurrentContextTest {
protected:
    void SetUp() override {
        soundtest::CurrentContextTest::SetUp();
        g_console.clear();
        // Hooked before the audio calls below, since one test looks for the lines that loading and
        // binding print.
        previousHook = DebugOutput_SetHook(CaptureConsole);
        g_fakeMicros = 5000000;
        // The source must be in place before Timing_Init, because audio time is counted from that
        // moment: with the clock at 5000000 here, advancing by 1000 makes the next tick read 1000.
        Timing_SetClockSource(&kFakeClock);
        Timing_Init();
        // Both switches are set before Audio_Init. With audio disabled, Audio_Init clears the
        // new-audio flag and leaves no sources, and these switches outlive a single test.
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
        Audio_Init(nullptr);
        // "silent" asks for wave 5 of a list of two, so it loads as a sound but gets no data.
        game = new GameImage({{"beep", 0, 1.0f, 0, 0}, {"hum", 0, 0.5f, 0, 1}, {"silent", 0, 1.0f, 0, 5}},
                             {Wave(1, 8000, 16, 16000), Wave(2, 4000, 8, 4000)});
        ASSERT_TRUE(game->Load());
        ASSERT_TRUE(game->Bind());
        // Binding only gives a sound its data entry; this step makes the AL buffer from it. It has
        // to follow both Load and Bind.
        Audio_PrepareSounds();
        // Takes any error left over from the setup, so that a test reading the pending error sees
        // only its own.
        alGetError();
    }
    void TearDown() override {
        // A test that ended early may have left audio switched off, so both switches are turned on
        // again before Audio_Quit.
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
        Audio_Quit();
        Audio_SetNewAudio(false);
        // The image goes only after Audio_Quit, as the sounds were bound to data inside it.
        delete game;
        // Timing_Init is run again after the fake clock is taken out, so the time base set from it
        // does not carry over to later tests.
        Timing_SetClockSource(nullptr);
        Timing_Init();
        DebugOutput_SetHook(previousHook);
        soundtest::CurrentContextTest::TearDown();
    }
    // Goes from voice id to voice record to AL source. An id with no voice gives 0, which the
    // tests treat as no source.
    int32_t SourceOfVoice(int32_t voiceId) {
        const CSoundVoice* voice = Audio_FindVoice(voiceId);
        return voice ? Audio_GetSource(voice->sourceIndex) : 0;
    }
    // AL_GAIN reads what the mixer applied last; the tests want what was set.
    float SourceGain(int32_t source) {
        // Reads the gain stored in the source record by the last set. The -1 for an unknown source
        // cannot match a gain the tests expect.
        const ALsource_struct* s = ALsource_Find(context, source);
        return s ? s->gain : -1.0f;
    }
    // Only moves the clock. Fades and tick times follow at the next Audio_Tick.
    void Advance(int64_t micros) { g_fakeMicros += static_cast<uint64_t>(micros); }

    // Owned by the fixture. It stays null if the setup stops early, and deleting null does
    // nothing.
    GameImage* game = nullptr;
    DebugOutputHook previousHook = nullptr;
};

TEST_F(AudioMain, LoadReadsTheEntries) {
    ASSERT_EQ(Audio_SoundCount(), 3);
    EXPECT_STREQ(Audio_GetName(0), "beep");
    EXPECT_STREQ(Audio_GetName(1), "hum");
    // With three sounds, 3 is the first index past the end. Unknown ids give a readable
    // placeholder, not null.
    EXPECT_STREQ(Audio_GetName(3), "<undefined>");
    EXPECT_STREQ(Audio_GetName(-1), "<undefined>");
    EXPECT_EQ(Audio_FindSoundByName("hum"), 1);
    // Names are matched with case.
    EXPECT_EQ(Audio_FindSoundByName("Hum"), -1);
    const CSoundAsset* hum = Audio_GetSound(1);
    ASSERT_NE(hum, nullptr);
    EXPECT_FLOAT_EQ(hum->gain, 0.5f);
    EXPECT_STREQ(hum->fileName, "hum.wav");
    EXPECT_GT(hum->alBuffer, 0);
    // The data index 5 was past the list: the sound keeps its place in the table, without an entry
    // or a buffer, and the binding as a whole still succeeded.
    EXPECT_EQ(Audio_GetSound(2)->dataEntry, nullptr);
    EXPECT_EQ(Audio_GetSound(2)->alBuffer, 0);
    EXPECT_NE(g_console.find("Audio_Load()\n"), std::string::npos);
    EXPECT_NE(g_console.find("Audio_WAVs()\n"), std::string::npos);
}

TEST_F(AudioMain, KindsSetTheDataFlags) {
    struct Case {
        int32_t kind;
        uint8_t file, memory, decompress;
    } cases[] = {{-3, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {99, 1, 1, 0}, {100, 1, 1, 0},
                 {101, 0, 0, 0}, {102, 0, 1, 0}, {103, 0, 0, 1}, {104, 0, 0, 0}};
    for (const Case& c : cases) {
        CSoundAsset sound;
        // The flags start at 7, a value no case expects, so the test also shows that each flag is
        // written when the result is 0.
        sound.streamFromFile = sound.compressedInMemory = sound.decompressOnLoad = 7;
        CSoundAsset_SetKind(&sound, c.kind);
        EXPECT_EQ(sound.streamFromFile, c.file) << c.kind;
        EXPECT_EQ(sound.compressedInMemory, c.memory) << c.kind;
        EXPECT_EQ(sound.decompressOnLoad, c.decompress) << c.kind;
    }
}

// Loading a second image replaces the sound table, so the indexes here are those of `twins`: both
// 1 and 2 carry the name, and 2 is returned.
TEST_F(AudioMain, TheLaterOfTwoSameNamesIsFound) {
    GameImage twins({{"a", 0, 1.0f, 0, 0}, {"twin", 0, 1.0f, 0, 0}, {"twin", 0, 1.0f, 0, 0}}, {Wave(1, 8000, 16, 8)});
    ASSERT_TRUE(twins.Load());
    EXPECT_EQ(Audio_FindSoundByName("twin"), 2);
}

TEST_F(AudioMain, HostileSoundChunksFailTheLoad) {
    struct Case {
        const char* what;
        // A plain function pointer, which is enough because the lambdas capture nothing and work
        // on the image they are handed.
        void (*spoil)(GameImage& g);
    } cases[] = {
        {"count past the chunk", [](GameImage& g) { g.file.Put32(g.sond, 1000); }},
        {"entry past the file", [](GameImage& g) { g.file.Put32(g.sond + 4, static_cast<uint32_t>(g.file.Size())); }},
        {"entry running off the end",
         [](GameImage& g) { g.file.Put32(g.sond + 4, static_cast<uint32_t>(g.file.Size() - 20)); }},
        {"name past the file", [](GameImage& g) { g.file.Put32(g.entryOffsets[0], 0xFFFFFFF0u); }},
        {"file name past the file", [](GameImage& g) { g.file.Put32(g.entryOffsets[0] + 12, 0x7FFFFFFFu); }},
        {"unterminated name",
         [](GameImage& g) {
             // The new last byte has no zero after it, so a name starting there runs up to the end
             // of the file without ending.
             g.file.b.push_back('x');
             g.file.Put32(g.entryOffsets[0], static_cast<uint32_t>(g.file.Size() - 1));
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh image, so one spoiled word is the only difference. A count
        // of 1000 cannot fit a chunk with room for one offset, and an entry at Size() - 20 has 20
        // of its 36 bytes.
        GameImage g({{"beep", 0, 1.0f, 0, 0}}, {Wave(1, 8000, 16, 8)});
        c.spoil(g);
        EXPECT_FALSE(g.Load()) << c.what;
        // A failed load leaves an empty table, not the sounds of the load before it.
        EXPECT_EQ(Audio_SoundCount(), 0) << c.what;
    }
    // Two bytes are too few even for the count word.
    const uint8_t tiny[2] = {1, 0};
    EXPECT_FALSE(Audio_Load(tiny, 2, tiny, 2));
}

TEST_F(AudioMain, HostileDataListsFailTheBinding) {
    struct Case {
        const char* what;
        void (*spoil)(GameImage& g);
    } cases[] = {
        {"count past the list", [](GameImage& g) { g.file.Put32(g.audo, 50); }},
        {"entry past the file", [](GameImage& g) { g.file.Put32(g.audo + 4, static_cast<uint32_t>(g.file.Size())); }},
        {"entry length past the file",
         [](GameImage& g) {
             // Reads the first offset in the AUDO list back from its three low bytes, enough for
             // an image of this size. It leads to the wave's length word, which is then made
             // larger than the file.
             const uint8_t* p = g.file.b.data() + g.audo + 4;
             g.file.Put32(static_cast<size_t>(p[0] | (p[1] << 8) | (p[2] << 16)), 0x7FFFFFF0u);
         }},
    };
    for (const Case& c : cases) {
        GameImage g({{"beep", 0, 1.0f, 0, 0}}, {Wave(1, 8000, 16, 8)});
        // The sounds are loaded from the intact image, so the failure below belongs to the binding
        // alone.
        ASSERT_TRUE(g.Load()) << c.what;
        c.spoil(g);
        EXPECT_FALSE(g.Bind()) << c.what;
    }
}

TEST_F(AudioMain, IdRanges) {
    // Voice ids start one above the base and count up with each play. These two plays are what
    // makes 400001 and 400002 valid in the table below.
    EXPECT_EQ(Audio_PlaySound(0, 1.0, 0), kAudioVoiceBase + 1);
    EXPECT_EQ(Audio_PlaySound(1, 1.0, 0), kAudioVoiceBase + 2);
    EXPECT_EQ(Audio_GetSound(kAudioVoiceBase), nullptr);
    EXPECT_EQ(Audio_GetSound(3), nullptr);
    struct Case {
        int32_t id;
        bool valid;
    } cases[] = {{0, true},       {2, true},       {3, false},     {-1, false},         {100000, false},
                 {199999, false}, {200000, true},  {299999, true}, {350000, true},      {399999, true},
                 {400001, true},  {400002, true},  {400003, false}, {kAudioVoiceBase, false}};
    // From 200000 to 399999 an id passes by its range alone: nothing has been created there. Sound
    // ids need an entry in the table, and voice ids need a voice.
    for (const Case& c : cases) EXPECT_EQ(Audio_IsValidSoundId(c.id), c.valid) << c.id;
    EXPECT_STREQ(Audio_GetName(kAudioVoiceBase + 2), "hum");
    EXPECT_STREQ(Audio_GetName(kAudioVoiceBase + 9), "<undefined>");
    // A voice id has no type, although it is valid and its name resolves to that of its sound.
    EXPECT_EQ(Audio_GetType(kAudioVoiceBase + 1), -1);
    EXPECT_EQ(Audio_GetType(0), 0);
    EXPECT_EQ(Audio_GetType(77), -1);
}

TEST_F(AudioMain, PlayingAMissingSoundGivesZero) {
    // A missing sound gives 0, unlike a play refused for lack of a source, which gives -1. Callers
    // that test only for -1 would take this as a voice.
    EXPECT_EQ(Audio_PlaySound(42, 1.0, 0), 0);
    EXPECT_NE(g_console.find("Error: no sound exists for soundid 42\n"), std::string::npos);
    EXPECT_EQ(Audio_PlaySoundAt(42, 0, 0, 0, 1, 10, 1, 0, 1.0), 0);
}

TEST_F(AudioMain, APlaySetsUpTheSource) {
    // The arguments are sound, priority and loop flag. "hum" is used because its volume of 0.5
    // shows that the sound's gain reaches the source.
    const int32_t voice = Audio_PlaySound(1, 2.0, 1);
    const int32_t source = SourceOfVoice(voice);
    ASSERT_NE(source, 0);
    EXPECT_EQ(SourceState(source), AL_PLAYING);
    EXPECT_FLOAT_EQ(SourceGain(source), 0.5f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_MAX_DISTANCE), 100000.0f);
    int32_t looping = 0, relative = 0;
    alGetSourcei(source, AL_LOOPING, &looping);
    alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(looping, 1);
    // A play without a position is relative to the listener; the placed play further down is not.
    EXPECT_EQ(relative, 1);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    // A sound id counts as playing when one of its voices is, so 1 answers yes and 0, never played
    // here, no.
    EXPECT_TRUE(Audio_IsPlaying(1));
    EXPECT_FALSE(Audio_IsPlaying(0));

    // After the position 3, 4, 5 come the reference distance 10, the maximum distance 200 and the
    // rolloff factor 2, which the checks below read back from the source.
    const int32_t at = Audio_PlaySoundAt(0, 3, 4, 5, 10, 200, 2, 0, 1.0);
    const int32_t atSource = SourceOfVoice(at);
    alGetSourcei(atSource, AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(relative, 0);
    EXPECT_FLOAT_EQ(SourceFloat(atSource, AL_MAX_DISTANCE), 200.0f);
    EXPECT_FLOAT_EQ(SourceFloat(atSource, AL_REFERENCE_DISTANCE), 10.0f);
    EXPECT_FLOAT_EQ(SourceFloat(atSource, AL_ROLLOFF_FACTOR), 2.0f);
}

TEST_F(AudioMain, ASoundWithoutDataStillGivesAVoiceId) {
    // A valid-looking id does not prove that anything is heard; Audio_IsPlaying is the call that
    // tells.
    const int32_t voice = Audio_PlaySound(2, 1.0, 0);
    EXPECT_GT(voice, kAudioVoiceBase);
    EXPECT_FALSE(Audio_IsPlaying(voice));
}

TEST_F(AudioMain, StealingFollowsPriority) {
    std::vector<int32_t> ids;
    // Looping keeps all 128 voices busy for the whole test, so a new play can only get a source by
    // taking one.
    for (int i = 0; i < 128; ++i) ids.push_back(Audio_PlaySound(0, 5.0, 1));
    ASSERT_EQ(Audio_VoiceCount(), 128);
    for (int32_t id : ids) ASSERT_TRUE(Audio_IsPlaying(id));
    // An equal priority is not enough to take a voice: 5 against 5 is refused just as 4 is.
    EXPECT_EQ(Audio_PlaySound(0, 5.0, 0), -1);
    EXPECT_EQ(Audio_PlaySound(0, 4.0, 0), -1);

    // Priority 6 beats all the others, which are equal, and the first slot is the one taken. The
    // slot then holds a new voice id, so the old id stops answering.
    const int32_t stealer = Audio_PlaySound(0, 6.0, 0);
    ASSERT_GT(stealer, ids.back());
    EXPECT_FALSE(Audio_IsPlaying(ids[0]));
    EXPECT_EQ(Audio_GetVoice(0)->voiceId, stealer);
    EXPECT_TRUE(Audio_IsPlaying(ids[1]));

    // A soft-stopped voice goes first, whatever the new priority.
    Audio_StopSound(ids[10]);
    // Priority 0 is below every playing voice and still gets slot 10, because the voice there was
    // stopped and is only waiting for its ticks to run out.
    const int32_t low = Audio_PlaySound(0, 0.0, 0);
    ASSERT_GT(low, stealer);
    EXPECT_EQ(Audio_GetVoice(10)->voiceId, low);
    EXPECT_TRUE(Audio_IsPlaying(ids[11]));
    EXPECT_EQ(Audio_VoiceCount(), 128);
}

TEST_F(AudioMain, AStoppedSourceIsReused) {
    const int32_t first = Audio_PlaySound(0, 1.0, 0);
    // Stopped directly through AL, without telling the engine. The next play notices that the
    // source has stopped and takes slot 0 again, so the count stays at 1.
    alSourceStop(SourceOfVoice(first));
    const int32_t second = Audio_PlaySound(1, 1.0, 0);
    EXPECT_EQ(Audio_VoiceCount(), 1);
    EXPECT_EQ(Audio_GetVoice(0)->voiceId, second);
}

TEST_F(AudioMain, SoftStopEndsOnTheSecondTick) {
    const int32_t voice = Audio_PlaySound(0, 1.0, 1);
    const int32_t source = SourceOfVoice(voice);
    // The record is watched directly, since Audio_IsPlaying says no from the moment of the stop,
    // while the record and its source live on for two ticks.
    CSoundVoice* record = Audio_GetVoice(0);
    Audio_StopSound(voice);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_TRUE(record->inUse);
    EXPECT_EQ(SourceState(source), AL_PLAYING);
    // The stop only silences the source. It keeps running until the second tick, which stops it
    // and frees the record.
    EXPECT_FLOAT_EQ(SourceGain(source), 0.0f);
    Audio_Tick();
    EXPECT_TRUE(record->inUse);
    EXPECT_EQ(SourceState(source), AL_PLAYING);
    EXPECT_FLOAT_EQ(SourceGain(source), 0.0f);
    Audio_Tick();
    EXPECT_FALSE(record->inUse);
    EXPECT_EQ(SourceState(source), AL_STOPPED);
}

TEST_F(AudioMain, StopByVoiceAndBySound) {
    const int32_t a = Audio_PlaySound(0, 1.0, 1);
    const int32_t b = Audio_PlaySound(0, 1.0, 1);
    const int32_t c = Audio_PlaySound(1, 1.0, 1);
    // 0 is a sound id, so both of its voices stop and the voice of sound 1 goes on.
    Audio_StopSound(0);
    EXPECT_FALSE(Audio_IsPlaying(a));
    EXPECT_FALSE(Audio_IsPlaying(b));
    EXPECT_TRUE(Audio_IsPlaying(c));
    Audio_StopAll(true);
    EXPECT_FALSE(Audio_IsPlaying(c));
    // Unlike Audio_StopSound, this stop frees the records at once; no tick is run in between.
    for (int32_t i = 0; i < Audio_VoiceCount(); ++i) EXPECT_FALSE(Audio_GetVoice(i)->inUse);
}

TEST_F(AudioMain, PauseAndResume) {
    const int32_t a = Audio_PlaySound(0, 1.0, 1);
    const int32_t b = Audio_PlaySound(1, 1.0, 1);
    Audio_PauseSound(a);
    EXPECT_TRUE(Audio_IsPaused(a));
    EXPECT_TRUE(Audio_IsPlaying(a));   // a paused voice counts as playing
    EXPECT_FALSE(Audio_IsPaused(b));
    Audio_ResumeSound(a);
    EXPECT_FALSE(Audio_IsPaused(a));
    Audio_PauseAll();
    EXPECT_TRUE(Audio_IsPaused(0));
    EXPECT_TRUE(Audio_IsPaused(1));
    Audio_ResumeAll();
    // The AL state is read here because Audio_IsPlaying would also say yes for a voice still
    // paused.
    EXPECT_EQ(SourceState(SourceOfVoice(a)), AL_PLAYING);
    EXPECT_EQ(SourceState(SourceOfVoice(b)), AL_PLAYING);
}

TEST_F(AudioMain, SoundFadeRunsOnTheTickClock) {
    const int32_t voice = Audio_PlaySound(0, 1.0, 1);
    const int32_t source = SourceOfVoice(voice);
    Audio_Tick();
    // The time is in milliseconds, while the clock counts microseconds: the fade spans 1000000
    // steps of the fake clock.
    Audio_SetSoundGain(0, 0.5f, 1000);
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 1.0f);
    Audio_Tick();   // the same moment: nothing moved yet
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 1.0f);
    // Half of the fade: from 1.0 towards 0.5 the gain has reached 0.75, and the source follows it.
    Advance(500000);
    Audio_Tick();
    EXPECT_NEAR(Audio_GetGain(0), 0.75f, 1e-6);
    EXPECT_NEAR(SourceGain(source), 0.75f, 1e-6);
    Advance(500000);
    Audio_Tick();
    EXPECT_NEAR(Audio_GetGain(0), 0.5f, 1e-6);
    // Exactly at the end the gain has arrived, but the fade is still on record. It is cleared by
    // the first tick later than the end, hence the single microsecond below.
    EXPECT_NE(Audio_GetSound(0)->fadeEndTime, 0);
    Advance(1);
    Audio_Tick();
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 0.5f);
    EXPECT_EQ(Audio_GetSound(0)->fadeEndTime, 0);
    EXPECT_FLOAT_EQ(SourceGain(source), 0.5f);
}

TEST_F(AudioMain, ImmediateGainsAndVoiceFades) {
    const int32_t voice = Audio_PlaySound(1, 1.0, 1);   // sound gain 0.5
    const int32_t source = SourceOfVoice(voice);
    // The source gets the product of both gains: voice 0.5 times sound 0.5 is 0.25. Raising the
    // sound's gain to 1.0 then gives 0.5 without touching the voice's own.
    Audio_SetSoundGain(voice, 0.5f, 0);
    EXPECT_FLOAT_EQ(Audio_GetGain(voice), 0.5f);
    EXPECT_FLOAT_EQ(SourceGain(source), 0.25f);
    Audio_SetSoundGain(1, 1.0f, 0);
    EXPECT_FLOAT_EQ(SourceGain(source), 0.5f);
    // Negative gains are held at 0, which is also where the fade below starts.
    Audio_SetSoundGain(voice, -3.0f, 0);
    EXPECT_FLOAT_EQ(Audio_GetGain(voice), 0.0f);

    // From 0 to 1 over two seconds: after one second the gain is 0.5, and the second step of
    // 1000001 lands just past the end.
    Audio_SetSoundGain(voice, 1.0f, 2000);
    Advance(1000000);
    Audio_Tick();
    EXPECT_NEAR(Audio_GetGain(voice), 0.5f, 1e-6);
    EXPECT_NEAR(SourceGain(source), 0.5f, 1e-6);
    Advance(1000001);
    Audio_Tick();
    EXPECT_FLOAT_EQ(Audio_GetGain(voice), 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetGain(kAudioVoiceBase + 77), 0.0f);
}

TEST_F(AudioMain, PitchIsClamped) {
    const int32_t voice = Audio_PlaySound(0, 1.0, 1);
    const int32_t source = SourceOfVoice(voice);
    struct Case {
        float asked, stored;
    } cases[] = {{0.0f, 0.0039f}, {-2.0f, 0.0039f}, {1000.0f, 256.0f}, {2.0f, 2.0f}, {0.5f, 0.5f}};
    // From the second round on, the voice still has the pitch of the round before when the sound's
    // is set. The source must then hold the sound's new value alone: in the round for 2, that is 2
    // and not 2 times 256. Pitches replace each other where gains multiply.
    for (const Case& c : cases) {
        Audio_SetPitch(0, c.asked);
        EXPECT_FLOAT_EQ(Audio_GetPitch(0), c.stored) << c.asked;
        EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), c.stored) << c.asked;
        Audio_SetPitch(voice, c.asked);
        EXPECT_FLOAT_EQ(Audio_GetPitch(voice), c.stored) << c.asked;
    }
    // A voice's own pitch does not touch the sound's.
    Audio_SetPitch(0, 1.0f);
    Audio_SetPitch(voice, 3.0f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(0), 1.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 3.0f);
}

TEST_F(AudioMain, TrackPositionOfSoundsAndVoices) {
    // On a sound this sets where later plays begin. The sound lasts 1.0 s; positions at or past
    // the length are ignored, and negative ones are held at 0.
    Audio_SetTrackPos(0, 0.25f);
    EXPECT_DOUBLE_EQ(Audio_GetTrackPos(0), 0.25);
    Audio_SetTrackPos(0, 1.0f);   // at the length: unchanged
    EXPECT_DOUBLE_EQ(Audio_GetTrackPos(0), 0.25);
    Audio_SetTrackPos(0, 7.0f);
    EXPECT_DOUBLE_EQ(Audio_GetTrackPos(0), 0.25);
    Audio_SetTrackPos(0, -1.0f);
    EXPECT_DOUBLE_EQ(Audio_GetTrackPos(0), 0.0);
    Audio_SetTrackPos(0, 0.5f);

    const int32_t voice = Audio_PlaySound(0, 1.0, 0);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.5, 1e-3);   // new plays begin at the start offset
    // On a voice it moves the running source itself.
    Audio_SetTrackPos(voice, 0.75f);
    EXPECT_NEAR(SourceFloat(SourceOfVoice(voice), AL_SEC_OFFSET), 0.75f, 1e-3);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.75, 1e-3);

    g_console.clear();
    // Positions in queues are refused with a message, before anything is looked up that a test
    // would have to create.
    Audio_SetTrackPos(kAudioQueueBase + 3, 0.1f);
    EXPECT_EQ(g_console, "Error: audio_sound_set_track_position not supported on sound queues.\n");
}

TEST_F(AudioMain, LengthOfWaves) {
    EXPECT_DOUBLE_EQ(Audio_SoundLength(0), 1.0);
    EXPECT_DOUBLE_EQ(Audio_SoundLength(1), 0.5);
    // Both a sound without data and an id without a sound give -1, so 0 is not the mark for an
    // unknown length.
    EXPECT_DOUBLE_EQ(Audio_SoundLength(2), -1.0);
    EXPECT_DOUBLE_EQ(Audio_SoundLength(9), -1.0);
    const int32_t voice = Audio_PlaySound(1, 1.0, 0);
    // A voice id gives the length of its sound.
    EXPECT_DOUBLE_EQ(Audio_SoundLength(voice), 0.5);
}

TEST_F(AudioMain, ChannelCountIsRounded) {
    EXPECT_EQ(Audio_SourceCount(), 128);
    const int32_t before = Audio_PlaySound(0, 1.0, 0);
    struct Case {
        int32_t asked, sources;
    } cases[] = {{5, 6}, {1, 4}, {2, 4}, {3, 6}, {6, 8}, {7, 10}, {8, 8}};
    // The expected counts fit asked + (asked & 3), with a least count of 4: 5 gives 5 + 1 = 6, 7
    // gives 7 + 3 = 10, 8 stays 8, and 1 would give 2 and is raised to 4. A larger request can
    // therefore end with fewer sources, as 7 and 8 show.
    for (const Case& c : cases) {
        Audio_SetChannelCount(c.asked);
        EXPECT_EQ(Audio_SourceCount(), c.sources) << c.asked;
    }
    // Setting the count drops every voice, so ids held from before no longer play.
    EXPECT_EQ(Audio_VoiceCount(), 0);
    EXPECT_FALSE(Audio_IsPlaying(before));
    const int32_t after = Audio_PlaySound(0, 1.0, 0);
    EXPECT_GT(after, before);   // voice ids keep counting
    // The last case left eight sources and one is already in use, so seven of these plays fit and
    // the eighth is refused: its priority of 1 is no higher than theirs.
    for (int i = 0; i < 8; ++i) Audio_PlaySound(0, 1.0, 1);
    EXPECT_EQ(Audio_VoiceCount(), 8);
    EXPECT_EQ(Audio_PlaySound(0, 1.0, 1), -1);
}

// Counts past the limit are held to it: no rounding may overflow into a
// count that leaves no sources at all.
TEST_F(AudioMain, ChannelCountsOutsideTheRangeStillLeaveSources) {
    struct Case {
        int32_t asked, sources;
        // The line depends on the number asked for, not on the rounded one: kAudioMaxChannels - 1
        // is rounded past the limit and held to it in silence.
        bool limited;   // the limit line is printed
    } cases[] = {
        {0, 4, false},
        {-1, 4, false},
        {INT32_MIN, 4, false},
        {12, 12, false},
        {kAudioMaxChannels - 1, kAudioMaxChannels, false},   // rounds past the limit
        {kAudioMaxChannels - 2, kAudioMaxChannels, false},
        {kAudioMaxChannels - 3, kAudioMaxChannels - 2, false},
        {kAudioMaxChannels, kAudioMaxChannels, false},
        {kAudioMaxChannels + 1, kAudioMaxChannels, true},
        {INT32_MAX - 1, kAudioMaxChannels, true},
        {INT32_MAX, kAudioMaxChannels, true},
        {9, 10, false},
    };
    for (const Case& c : cases) {
        g_console.clear();
        Audio_SetChannelCount(c.asked);
        EXPECT_EQ(Audio_SourceCount(), c.sources) << c.asked;
        const bool limited = g_console.find("is too high") != std::string::npos;
        EXPECT_EQ(limited, c.limited) << c.asked << ": " << g_console;
        // Counting sources is not enough: a voice that starts and is still playing after a tick
        // shows that they can be used.
        const int32_t voice = Audio_PlaySound(0, 1.0, 1);
        EXPECT_GT(voice, 0) << c.asked;
        EXPECT_TRUE(Audio_IsPlaying(voice)) << c.asked;
        Audio_Tick();
        EXPECT_TRUE(Audio_IsPlaying(voice)) << c.asked;
    }
    g_console.clear();
    // The message shows the number as it was asked for, then the one used.
    Audio_SetChannelCount(INT32_MAX);
    EXPECT_EQ(g_console, "Audio channel count 2147483647 is too high: the most is " +
                             std::to_string(kAudioMaxChannels) + "\nAudio setting channel count to " +
                             std::to_string(kAudioMaxChannels) + "\n");
}

TEST_F(AudioMain, CheckErrorTakesAndPrintsThePendingError) {
    float unused = 0.0f;
    g_console.clear();
    // 0x7777 is no source parameter, so AL records AL_INVALID_ENUM, which is 0xA002 or 40962 in
    // the printed line.
    alGetSourcef(Audio_GetSource(0), 0x7777, &unused);
    EXPECT_EQ(Audio_CheckError("here"), AL_INVALID_ENUM);
    EXPECT_EQ(g_console, "OpenAL error: 40962 (here)\n");
    // Reading the error also clears it, so a second check finds nothing.
    EXPECT_EQ(Audio_CheckError("again"), AL_NONE);
    alGetSourcef(Audio_GetSource(0), 0x7777, &unused);
    g_console.clear();
    // Without a label the brackets are left out as well.
    EXPECT_EQ(Audio_CheckError(nullptr), AL_INVALID_ENUM);
    EXPECT_EQ(g_console, "OpenAL error: 40962\n");
}

TEST_F(AudioMain, NothingIsReadiedWhileDisabled) {
    GameImage other({{"late", 0, 1.0f, 0, 0}}, {Wave(1, 8000, 16, 16)});
    // This load replaces the fixture's table, so sound 0 is now "late", bound but not yet readied.
    ASSERT_TRUE(other.Load());
    ASSERT_TRUE(other.Bind());
    Audio_SetDisabled(true);
    Audio_PrepareSounds();
    Audio_SetDisabled(false);
    // The call made while disabled was dropped, not put off: the data is there, but a buffer
    // appears only when Audio_PrepareSounds is called again.
    EXPECT_NE(Audio_GetSound(0)->dataEntry, nullptr);
    EXPECT_EQ(Audio_GetSound(0)->alBuffer, 0);
    Audio_PrepareSounds();
    EXPECT_GT(Audio_GetSound(0)->alBuffer, 0);
}

TEST_F(AudioMain, TheTickKeepsTheClock) {
    // 0 stands for no tick yet.
    EXPECT_EQ(Audio_FirstTickTime(), 0);
    Advance(1000);
    Audio_Tick();
    const int64_t first = Audio_TickTime();
    // Tick time counts from Timing_Init in the setup, not from the clock's own zero: 5001000 less
    // 5000000 is 1000.
    EXPECT_EQ(first, 1000);
    EXPECT_EQ(Audio_FirstTickTime(), first);
    EXPECT_EQ(alPlayTimestamp.load(), first);
    Advance(16000);
    Audio_Tick();
    EXPECT_EQ(Audio_TickTime(), first + 16000);
    EXPECT_EQ(alPlayTimestamp.load(), first + 16000);
    // The first tick's time is taken once and stays, while the tick time and the play timestamp
    // move on together.
    EXPECT_EQ(Audio_FirstTickTime(), first);
}

TEST_F(AudioMain, SoundsOfAnUnloadedGroupDoNotPlay) {
    Bytes agrp;
    // Two groups: the count and two offsets fill bytes 0 to 11, the entries at 12 and 16 hold the
    // name offsets 20 and 28, and "default" with its terminator fills the eight bytes between the
    // names. The chunk size passed below, 12, covers the count and offsets only.
    agrp.U32(2).U32(12).U32(16).U32(20).U32(28).Text("default").Fill(1, 0).Text("music").Fill(1, 0);
    ASSERT_TRUE(AudioGroup_Load(agrp.b.data(), 12, agrp.b.data(), agrp.Size()));
    GameImage grouped({{"near", 0, 1.0f, 0, 0}, {"far", 0, 1.0f, 1, 1}},
                      {Wave(1, 8000, 16, 16000), Wave(2, 4000, 8, 4000)});
    ASSERT_TRUE(grouped.Load());
    ASSERT_TRUE(grouped.Bind());
    Audio_PrepareSounds();
    EXPECT_GT(Audio_GetSound(0)->alBuffer, 0);
    EXPECT_EQ(Audio_GetSound(1)->dataEntry, nullptr);   // bound by its own group's file

    g_console.clear();
    // The two play calls differ here: for a group that is not loaded this one gives -1 and the
    // placed one gives 0.
    EXPECT_EQ(Audio_PlaySound(1, 1.0, 0), -1);
    EXPECT_EQ(g_console, "far: Audio Group 1 is not loaded\n");
    EXPECT_EQ(Audio_PlaySoundAt(1, 0, 0, 0, 1, 10, 1, 0, 1.0), 0);

    // The same list bound again, now as group 1. "far" asks for index 1 and so gets the second
    // wave, 4000 bytes at 8000 bytes a second, which makes the 0.5 s checked below.
    ASSERT_TRUE(Audio_WAVs(grouped.file.b.data() + grouped.audo, static_cast<uint32_t>(grouped.audoSize),
                           grouped.file.b.data(), grouped.file.Size(), 1));
    EXPECT_NE(Audio_GetSound(1)->dataEntry, nullptr);
    Audio_PrepareGroup(1);
    EXPECT_GT(Audio_GetSound(1)->alBuffer, 0);
    EXPECT_DOUBLE_EQ(Audio_SoundLength(1), 0.5);

    Audio_PlaySound(0, 1.0, 1);
    EXPECT_FALSE(Audio_GroupHasNoVoices(0));
    EXPECT_TRUE(Audio_GroupHasNoVoices(1));
}

// Ogg sounds from the data file: 0 kept compressed and streamed from memory,
// 1 decoded whole when readied.
class AudioCompressed : public AudioMain {
protected:
    void SetUp() override {
        AudioMain::SetUp();
        // A tone of 22050 Hz, one channel and 0.5 s. A failure to make it ends the setup here,
        // before any image is built.
        const std::vector<uint8_t>& tone = soundtest::OggTone(22050, 1, 300, 0.5);
        ASSERT_FALSE(tone.empty()) << "tone tool failed";
        // Both Ogg sounds share entry 0 of the list and differ only in kind, 102 against 103.
        // Loading this image replaces the sounds of the base fixture, whose image stays allocated
        // until its own teardown.
        packed = new GameImage({{"packed", 102, 1.0f, 0, 0}, {"unpacked", 103, 1.0f, 0, 0}, {"plain", 0, 1.0f, 0, 1}},
                               {tone, Wave(1, 8000, 16, 16000)});
        ASSERT_TRUE(packed->Load());
        ASSERT_TRUE(packed->Bind());
        Audio_PrepareSounds();
    }
    void TearDown() override {
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
        Audio_Quit();   // joins the streaming workers before the image goes
        delete packed;
        // The base teardown calls Audio_Quit once more, so that call has to stand being repeated.
        AudioMain::TearDown();
    }
    // Ticks until the streaming channel let the voice go (the workers run on
    // their own 16 ms beat).
    bool TickUntilReleased(const CSoundVoice* voice) {
        for (int i = 0; i < 300 && voice->inUse; ++i) {
            Audio_Tick();
            if (voice->inUse) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !voice->inUse;
    }
    GameImage* packed = nullptr;
};

TEST_F(AudioCompressed, KindsAreReadiedAsTheyAsk) {
    const CSoundAsset* streamed = Audio_GetSound(0);
    const CSoundAsset* decoded = Audio_GetSound(1);
    // The streamed sound keeps its packed bytes and gets no buffer, so code that takes a missing
    // buffer for a missing sound would be wrong here. Its length is known all the same.
    EXPECT_NE(streamed->compressedData, nullptr);
    EXPECT_EQ(streamed->alBuffer, 0);
    EXPECT_GT(decoded->alBuffer, 0);
    EXPECT_EQ(decoded->sampleRate, 22050);
    EXPECT_NEAR(Audio_SoundLength(1), 0.5, 0.01);
    EXPECT_NEAR(Audio_SoundLength(0), 0.5, 0.01);
    // A sound from the data file is type 0 even when it is streamed; type 1 belongs to streams
    // made with Audio_CreateStream.
    EXPECT_EQ(Audio_GetType(0), 0);
    EXPECT_EQ(Audio_GetType(1), 0);

    const int32_t whole = Audio_PlaySound(1, 1.0, 0);
    EXPECT_EQ(Audio_FindVoice(whole)->streamed, 0);
    EXPECT_TRUE(Audio_IsPlaying(whole));
}

TEST_F(AudioCompressed, AStreamedVoiceStopsThroughItsChannel) {
    const int32_t id = Audio_PlaySound(0, 1.0, 1);
    // The record is kept by pointer because the test goes on watching it after the voice has
    // stopped playing.
    CSoundVoice* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->streamed, 1);
    EXPECT_TRUE(Audio_IsPlaying(id));
    EXPECT_TRUE(Audio_IsValidSoundId(id));
    Audio_StopSound(id);
    EXPECT_FALSE(Audio_IsPlaying(id));
    Audio_Tick();
    Audio_Tick();
    // After two ticks a plain voice would be free. A streamed one is only marked as stopped, and
    // its record stays in use until the channel has finished with it.
    EXPECT_EQ(voice->streamStopped, 1);
    // Until its channel lets it go the voice is found again, but not playing.
    for (int i = 0; i < 300 && voice->inUse; ++i) {
        Audio_Tick();
        EXPECT_FALSE(Audio_IsPlaying(id));
        EXPECT_FALSE(Audio_IsPlaying(0));
        // The channel's worker runs on real time, not on the fake clock, so the test must really
        // wait. 300 rounds of 5 ms allow about 1.5 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(voice->inUse);
    EXPECT_EQ(voice->streamStopped, 0);
}

TEST_F(AudioCompressed, StreamedVoicesAreStolenOnlyByStreamedSounds) {
    Audio_SetChannelCount(1);   // four sources
    ASSERT_EQ(Audio_SourceCount(), 4);
    const int32_t streamed = Audio_PlaySound(0, 1.0, 1);
    for (int i = 0; i < 3; ++i) Audio_PlaySound(2, 1.0, 1);
    ASSERT_EQ(Audio_VoiceCount(), 4);
    EXPECT_EQ(Audio_GetVoice(0)->voiceId, streamed);

    // Slot 0 and slot 1 both have priority 1, but slot 0 is streamed, so the plain sound passes it
    // over and takes slot 1.
    const int32_t plain = Audio_PlaySound(2, 5.0, 0);
    ASSERT_GT(plain, streamed);
    EXPECT_EQ(Audio_GetVoice(0)->voiceId, streamed);
    EXPECT_EQ(Audio_GetVoice(1)->voiceId, plain);

    // A streamed sound may take the streamed voice: 5 beats its priority of 1, and the slot stays
    // a streamed one.
    const int32_t second = Audio_PlaySound(0, 5.0, 0);
    ASSERT_GT(second, plain);
    EXPECT_EQ(Audio_GetVoice(0)->voiceId, second);
    EXPECT_EQ(Audio_GetVoice(0)->streamed, 1);
}

TEST_F(AudioCompressed, AStolenSoftStoppedStreamedVoicePlaysOn) {
    Audio_SetChannelCount(1);   // four sources
    const int32_t old = Audio_PlaySound(0, 1.0, 1);
    // Priority 5 puts these out of reach of the next play, which leaves the stopped voice in slot
    // 0 as the only one it can take.
    for (int i = 0; i < 3; ++i) Audio_PlaySound(2, 5.0, 1);
    Audio_StopSound(old);
    const int32_t fresh = Audio_PlaySound(0, 1.0, 1);
    ASSERT_GT(fresh, old);
    CSoundVoice* voice = Audio_GetVoice(0);
    EXPECT_EQ(voice->voiceId, fresh);
    // Four ticks go past the two that end a soft stop. If the old voice's countdown had stayed in
    // the record, the new play would be cut off on the second.
    for (int i = 0; i < 4; ++i) {
        Audio_Tick();
        EXPECT_TRUE(Audio_IsPlaying(fresh)) << "tick " << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The same on an emitter: the countdown of the stolen voice must not reach
// the play either.
TEST_F(AudioCompressed, AStolenSoftStoppedStreamedVoicePlaysOnAnEmitter) {
    Audio_SetChannelCount(1);   // four sources
    const int32_t emitter = Audio_CreateEmitter();
    // The order differs from Audio_PlaySound: emitter, sound, loop flag, priority.
    const int32_t old = Audio_PlaySoundOn(emitter, 0, 1, 1.0);
    for (int i = 0; i < 3; ++i) Audio_PlaySound(2, 5.0, 1);
    Audio_StopSound(old);
    // Makes sure the countdown is really running before the voice is taken; otherwise the check
    // for 0 below would prove nothing.
    ASSERT_NE(Audio_GetVoice(0)->stopCountdown, 0);
    const int32_t fresh = Audio_PlaySoundOn(emitter, 0, 1, 1.0);
    ASSERT_GT(fresh, old);
    CSoundVoice* voice = Audio_GetVoice(0);
    EXPECT_EQ(voice->voiceId, fresh);
    EXPECT_EQ(voice->stopCountdown, 0);
    for (int i = 0; i < 4; ++i) {
        Audio_Tick();
        EXPECT_TRUE(Audio_IsPlaying(fresh)) << "tick " << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Audio_FreeEmitter(emitter);
}

// Gives each test a temporary game folder with a save folder inside it. "both.ogg" exists in both
// places, which lets a test see which one is searched first.
class AudioStreams : public AudioMain {
protected:
    void SetUp() override {
        AudioMain::SetUp();
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name into it.
        char pattern[] = "/tmp/audio_main_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        saves = folder + "saves/";
        ASSERT_EQ(mkdir(saves.c_str(), 0700), 0);
        // The path callbacks capture nothing, so they reach the folders through static pointers.
        // These point into `folder` and `saves`, which must not change while the callbacks are
        // installed.
        g_folder = folder.c_str();
        g_saves = saves.c_str();
        LoadSavePathSources sources;
        sources.gameDirectory = [] { return g_folder; };
        sources.saveRoot = [] { return g_saves; };
        previous = LoadSave_SetPathSources(sources);
        for (const std::string& path : Files()) {
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            // The contents do not matter: creating a stream only finds the file and fills in a
            // record, without decoding it.
            std::fputs("not really ogg", f);
            std::fclose(f);
        }
    }
    void TearDown() override {
        LoadSave_SetPathSources(previous);
        // rmdir removes only empty directories, so the files go first, then the save folder, then
        // the folder around it.
        for (const std::string& path : Files()) std::remove(path.c_str());
        rmdir(saves.c_str());
        rmdir(folder.c_str());
        AudioMain::TearDown();
    }
    std::vector<std::string> Files() const {
        return {folder + "music.ogg", folder + "both.ogg", saves + "both.ogg", saves + "saved.ogg"};
    }
    static inline const char* g_folder = nullptr;
    static inline const char* g_saves = nullptr;
    std::string folder, saves;
    LoadSavePathSources previous;
};

TEST_F(AudioStreams, CreateDestroyAndReuse) {
    const int32_t stream = Audio_CreateStream("music.ogg");
    ASSERT_EQ(stream, kAudioStreamBase);
    EXPECT_NE(g_console.find("create stream 300000\n"), std::string::npos);
    const CSoundAsset* record = Audio_GetSound(stream);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->fileName), folder + "music.ogg");
    EXPECT_EQ(Audio_GetType(stream), 1);
    // The same file opened twice gives two separate streams, each with its own slot and id.
    EXPECT_EQ(Audio_CreateStream("music.ogg"), kAudioStreamBase + 1);

    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    // Until the next tick a second destroy still succeeds, although the stream is already hidden
    // from Audio_GetSound. Once the tick has freed the slot, the same call gives -1.
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_GetSound(stream), nullptr);
    EXPECT_EQ(Audio_GetType(stream), -1);
    EXPECT_EQ(Audio_StreamSlotCount(), 2);
    EXPECT_NE(Audio_GetStreamSlot(0), nullptr);   // kept until the tick frees it

    Audio_Tick();
    EXPECT_EQ(Audio_GetStreamSlot(0), nullptr);
    EXPECT_EQ(Audio_DestroyStream(stream), -1);
    // The lowest free slot is used again, so an old stream id can come to mean a new stream.
    EXPECT_EQ(Audio_CreateStream("music.ogg"), kAudioStreamBase);
}

TEST_F(AudioStreams, TheSaveAreaComesFirst) {
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"saved.ogg", saves + "saved.ogg"}, {"both.ogg", saves + "both.ogg"}, {"music.ogg", folder + "music.ogg"}};
    for (const Case& c : cases) {
        const CSoundAsset* stream = Audio_GetSound(Audio_CreateStream(c.name));
        ASSERT_NE(stream, nullptr) << c.name;
        EXPECT_EQ(std::string(stream->fileName), c.path);
        EXPECT_EQ(std::string(stream->resolvedPath), c.path);
        // A stream carries the same two flags as sounds of kind 1, and its length is still 0 right
        // after creation.
        EXPECT_EQ(stream->streamFromFile, 1);
        EXPECT_EQ(stream->compressedInMemory, 1);
        EXPECT_EQ(stream->length, 0.0f);
    }
}

TEST_F(AudioStreams, MissingFilesAndBadIds) {
    EXPECT_EQ(Audio_CreateStream("nothing.ogg"), -1);
    EXPECT_NE(g_console.find("audio_create_stream : could not file file 'nothing.ogg'\n"), std::string::npos);
    g_console.clear();
    EXPECT_EQ(Audio_DestroyStream(12), -1);
    EXPECT_EQ(g_console, "audio_destroy_stream : Invalid stream id: 12\n");
    EXPECT_EQ(Audio_DestroyStream(kAudioVoiceBase), -1);
    // An id in the stream range fails as well when no stream was made in its slot.
    EXPECT_EQ(Audio_DestroyStream(kAudioStreamBase + 5), -1);
}

TEST_F(AudioMain, OffValues) {
    const int32_t voice = Audio_PlaySound(0, 1.0, 1);
    // Audio can be off in two ways, disabled or with the new-audio flag clear. Both must give the
    // same harmless answers.
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "disabled" : "new audio clear");
        if (mode == 0)
            Audio_SetDisabled(true);
        else
            Audio_SetNewAudio(false);
        EXPECT_TRUE(Audio_IsOff());
        EXPECT_EQ(Audio_PlaySound(0, 1.0, 0), -1);
        EXPECT_EQ(Audio_PlaySoundAt(0, 0, 0, 0, 1, 2, 3, 0, 1.0), -1);
        EXPECT_FLOAT_EQ(Audio_GetGain(0), 0.0f);
        EXPECT_FLOAT_EQ(Audio_GetPitch(0), 1.0f);
        EXPECT_DOUBLE_EQ(Audio_GetTrackPos(voice), 0.0);
        EXPECT_DOUBLE_EQ(Audio_SoundLength(0), -1.0);
        EXPECT_FALSE(Audio_IsPlaying(voice));
        EXPECT_FALSE(Audio_IsPaused(voice));
        EXPECT_EQ(Audio_GetType(0), -1);
        EXPECT_STREQ(Audio_GetName(0), "<undefined>");
        EXPECT_EQ(Audio_CreateStream("x.ogg"), -1);
        EXPECT_EQ(Audio_DestroyStream(kAudioStreamBase), -1);
        // These calls must leave no trace. Once audio is on again the voice still plays, gain and
        // pitch are still 1.0, and the 128 sources are unchanged.
        Audio_StopSound(voice);
        Audio_SetSoundGain(0, 0.1f, 0);
        Audio_SetPitch(0, 3.0f);
        Audio_SetChannelCount(5);
        EXPECT_EQ(Audio_SourceCount(), 128);
        // Both switches are set back whichever one the round had changed, so the second round
        // starts from the same state.
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
        EXPECT_TRUE(Audio_IsPlaying(voice));
        EXPECT_FLOAT_EQ(Audio_GetGain(0), 1.0f);
        EXPECT_FLOAT_EQ(Audio_GetPitch(0), 1.0f);
    }
    Audio_SetDisabled(true);
    EXPECT_FALSE(Audio_IsValidSoundId(0));
    Audio_SetDisabled(false);
    EXPECT_TRUE(Audio_IsValidSoundId(0));
}

// Uses no fixture, as a disabled Audio_Init makes no sources. The flag is set first so that its
// clearing can be seen.
TEST(AudioMainInit, DisabledClearsTheNewAudioFlag) {
    Audio_SetNewAudio(true);
    Audio_SetDisabled(true);
    Audio_Init(nullptr);
    EXPECT_FALSE(Audio_NewAudio());
    EXPECT_EQ(Audio_SourceCount(), 0);
    // The switch is shared by the whole program, so it is put back for the tests that follow.
    Audio_SetDisabled(false);
}

}  // namespace audiomaintest
