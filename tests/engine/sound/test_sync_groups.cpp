// Sync groups: layered Ogg sounds mixed in lock-step by the group's "Ogg Sync
// Thread" onto its own source, mixed here by hand on a manual device while
// the thread runs; and the audio engine's checks in front of them.
#include <gtest/gtest.h>

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Fatal.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/AudioSyncGroup.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/OggDecode.h"
#include "engine/sound/OggSyncGroup.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/AudioEngineTestSupport.h"
#include "tests/engine/sound/OggToneSupport.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace syncgrouptest {

std::string g_console;

using soundtest::WaitFor;

constexpr int32_t kRate = 8000;     // the manual device's rate: one source frame per output frame
constexpr int32_t kSources = 8;     // four workers: each group holds 8 / 4 = 2 sounds
constexpr int32_t kBlockFrames = 4096;  // 16 KiB of 16-bit stereo

class SyncGroup : public soundtest::CurrentContextTest {
protected:
    void SetUp() override {
        soundtest::CurrentContextTest::SetUp();
        g_console.clear();
        previousHook = DebugOutput_SetHook([](const char* text) { g_console += text; });
        soundtest::UseManualDevice(context, &device, kRate);
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
        Audio_CreateSources(kSources);
    }
    void TearDown() override {
        Audio_Quit();
        Audio_SetNewAudio(false);
        context->device = nullptr;
        DebugOutput_SetHook(previousHook);
        soundtest::CurrentContextTest::TearDown();
    }

    CSoundAsset* Tone(int channels, int frequency, double seconds, float gain = 1.0f) {
        const std::vector<uint8_t>& image = soundtest::OggTone(kRate, channels, frequency, seconds);
        EXPECT_TRUE(seconds == 0 || !image.empty()) << "tone tool failed";
        CSoundAsset& sound = sounds.emplace_back();
        sound.name = "layer";
        sound.compressedInMemory = 1;
        sound.compressedData = image.data();
        sound.compressedSize = static_cast<uint32_t>(image.size());
        sound.gain = gain;
        return &sound;
    }
    int32_t Add(int32_t group, CSoundAsset* sound) {
        return COggAudio_Get()->PlaySound(-1, sound, false, 0.0f, 1, group);
    }
    // Waits for two whole passes of the group's thread begun after this call.
    void Sync(int32_t group) {
        const uint64_t seen = COggAudio_SyncGroupPasses(group);
        ASSERT_TRUE(WaitFor([&] { return COggAudio_SyncGroupPasses(group) >= seen + 2; })) << "sync thread stalled";
    }
    int32_t SourceOf(int32_t group) {
        SyncGroupDebugInfo info;
        return COggAudio_SyncGroupInfo(group, &info) ? info.source : 0;
    }
    int32_t State(int32_t group) {
        int32_t state = 0;
        alGetSourcei(SourceOf(group), AL_SOURCE_STATE, &state);
        return state;
    }
    // Mixes `frames` in chunks shorter than a block, the thread refilling between them.
    void Mix(int32_t group, int64_t frames, int32_t chunk = 2000) {
        for (int64_t done = 0; done < frames; done += chunk) {
            Sync(group);
            const size_t at = output.size();
            output.resize(at + static_cast<size_t>(chunk) * 2);
            ALu_MixData(&device, output.data() + at, chunk);
            ALu_UpdatePositions(&device, chunk);
        }
    }
    // The largest left-channel magnitude in each window of `window` frames.
    std::vector<int> Peaks(size_t from, size_t to, size_t window) const {
        std::vector<int> peaks;
        for (size_t i = from; i + window <= to && i + window <= output.size() / 2; i += window) {
            int peak = 0;
            for (size_t j = i; j < i + window; ++j) peak = std::max(peak, std::abs(int(output[2 * j])));
            peaks.push_back(peak);
        }
        return peaks;
    }

    ALCdevice_struct device;
    std::vector<int16_t> output;
    std::deque<CSoundAsset> sounds;
    DebugOutputHook previousHook = nullptr;
};

// The whole decoded image, interleaved 16-bit samples.
std::vector<int16_t> Decode(const CSoundAsset* sound) {
    SOggMemorySource source;
    source.data = sound->compressedData;
    source.size = sound->compressedSize;
    const ov_callbacks callbacks = {OggMem_Read,
                                    [](void* s, ogg_int64_t offset, int origin) {
                                        return OggMem_Seek(s, static_cast<int64_t>(offset), origin);
                                    },
                                    OggMem_Close, OggMem_Tell};
    OggVorbis_File vf;
    std::vector<int16_t> samples;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return samples;
    char chunk[4096];
    int bitstream = 0;
    long n;
    while ((n = ov_read(&vf, chunk, sizeof chunk, &bitstream)) > 0) {
        const size_t at = samples.size();
        samples.resize(at + static_cast<size_t>(n) / 2);
        std::memcpy(samples.data() + at, chunk, static_cast<size_t>(n));
    }
    ov_clear(&vf);
    return samples;
}

TEST_F(SyncGroup, FourAndEightSecondLayersStayAligned) {
    // Different tones, so any slip of one layer against the other shows: the
    // output is, frame for frame, the short layer at (group frame mod 4 s)
    // plus the long one at (group frame mod 8 s).
    CSoundAsset* shortLayer = Tone(2, 700, 4.0);
    CSoundAsset* longLayer = Tone(2, 330, 8.0);
    const std::vector<int16_t> a = Decode(shortLayer);
    const std::vector<int16_t> b = Decode(longLayer);
    ASSERT_EQ(a.size(), static_cast<size_t>(4 * kRate * 2));
    ASSERT_EQ(b.size(), static_cast<size_t>(8 * kRate * 2));
    const int32_t group = COggAudio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    EXPECT_EQ(Add(group, shortLayer), 0);
    EXPECT_EQ(Add(group, longLayer), 1);
    COggAudio_StartSyncGroup(group);
    EXPECT_TRUE(COggAudio_IsSyncGroupPlaying(group));
    Sync(group);
    ASSERT_EQ(State(group), AL_PLAYING);

    const size_t frames = static_cast<size_t>(18 * kRate);
    Mix(group, static_cast<int64_t>(frames));
    // The first block ramps the group's gain up from 0.
    size_t worst = 0;
    int worstDifference = 0;
    for (size_t n = kBlockFrames; n < frames; ++n) {
        for (size_t side = 0; side < 2; ++side) {
            const int expected = std::clamp(int(a[(n % (a.size() / 2)) * 2 + side]) + int(b[(n % (b.size() / 2)) * 2 + side]),
                                            -32767, 32767);
            const int difference = std::abs(expected - output[2 * n + side]);
            if (difference > worstDifference) {
                worstDifference = difference;
                worst = n;
            }
        }
    }
    EXPECT_LE(worstDifference, 2) << "layers out of step at frame " << worst;
    // Both layers were decoded block by block all along.
    SOggChannelPosition first, second;
    ASSERT_TRUE(COggAudio_FindSyncChannel(group, 0, &first));
    ASSERT_TRUE(COggAudio_FindSyncChannel(group, 1, &second));
    EXPECT_EQ(first.source, SourceOf(group));
    EXPECT_GE(first.blocks, static_cast<int32_t>(frames / kBlockFrames));
    // The decoding thread goes on between the two reads: it may have decoded
    // the next block of the first layer and not yet of the second.
    EXPECT_LE(std::abs(first.blocks - second.blocks), 1) << first.blocks << " " << second.blocks;
    SyncGroupDebugInfo info;
    ASSERT_TRUE(COggAudio_SyncGroupInfo(group, &info));
    EXPECT_EQ(info.restarts, 0);
    // The track position follows the frames mixed (within the blocks the thread runs ahead).
    EXPECT_NEAR(COggAudio_GetSyncGroupPosition(group), static_cast<double>(frames) / kRate,
                2.0 * kBlockFrames / kRate);
    COggAudio_Tick();
    EXPECT_EQ(g_console.find("): "), std::string::npos) << g_console;
}

TEST_F(SyncGroup, TheShortLayerAloneRestartsOnTheGroupClock) {
    // The 8 s layer silent: the 3 s layer's sound comes back exactly every
    // 3 s, its cycles continuing without a gap at the wrap.
    CSoundAsset* shortLayer = Tone(2, 500, 3.0);
    CSoundAsset* longLayer = Tone(2, 1000, 8.0, 0.0f);
    const int32_t group = COggAudio_CreateSyncGroup(true);
    Add(group, shortLayer);
    Add(group, longLayer);
    COggAudio_StartSyncGroup(group);
    Mix(group, 7 * kRate);
    int crossings = 0;
    for (size_t i = 1; i < static_cast<size_t>(7 * kRate); ++i)
        if (output[2 * (i - 1)] < 0 && output[2 * i] >= 0) ++crossings;
    EXPECT_NEAR(crossings, 500 * 7, 3);
    // The silent layer was never decoded.
    SOggChannelPosition silent;
    ASSERT_TRUE(COggAudio_FindSyncChannel(group, 1, &silent));
    EXPECT_EQ(silent.blocks, 0);
    // Raised, it joins at the group's position: the blocks count again.
    longLayer->gain = 1.0f;
    Mix(group, kRate);
    ASSERT_TRUE(COggAudio_FindSyncChannel(group, 1, &silent));
    EXPECT_GT(silent.blocks, 0);
}

TEST_F(SyncGroup, SoundsBeyondTheCapacityAreRefusedAndNotCounted) {
    const int32_t group = COggAudio_CreateSyncGroup(false);
    ASSERT_GE(group, 0);
    CSoundAsset* tone = Tone(2, 400, 1.0);
    EXPECT_EQ(Add(group, tone), 0);
    EXPECT_EQ(Add(group, tone), 1);
    EXPECT_EQ(Add(group, tone), -1);
    EXPECT_EQ(Add(group, tone), -1);
    const std::string line = "Too many sounds added to sync group, not adding this one.\n";
    EXPECT_EQ(g_console, line + line);
    SyncGroupDebugInfo info;
    ASSERT_TRUE(COggAudio_SyncGroupInfo(group, &info));
    EXPECT_EQ(info.added, 2);
    SyncChannelDebugInfo channel;
    EXPECT_FALSE(COggAudio_SyncChannelInfo(group, 2, &channel));
}

TEST_F(SyncGroup, StartingAPlayingGroupIsReportedAndChangesNothing) {
    const int32_t group = COggAudio_CreateSyncGroup(true);
    Add(group, Tone(2, 400, 1.0));
    COggAudio_StartSyncGroup(group);
    Mix(group, 6000);
    Sync(group);  // every processed block refilled: nothing moves until more is mixed
    SyncGroupDebugInfo before;
    COggAudio_SyncGroupInfo(group, &before);
    COggAudio_StartSyncGroup(group);
    Sync(group);
    COggAudio_Tick();
    EXPECT_EQ(g_console, "(" + std::to_string(group) + "): OggSyncThread already playing, ignoring new play request\n");
    SyncGroupDebugInfo after;
    COggAudio_SyncGroupInfo(group, &after);
    EXPECT_EQ(after.framesQueued, before.framesQueued);
    EXPECT_EQ(State(group), AL_PLAYING);
}

TEST_F(SyncGroup, PauseResumeStopAndPlayAgainFromTheStart) {
    const int32_t group = COggAudio_CreateSyncGroup(true);
    Add(group, Tone(2, 400, 2.0));
    COggAudio_StartSyncGroup(group);
    Mix(group, 10000);
    COggAudio_PauseSyncGroup(group);
    Sync(group);
    EXPECT_EQ(State(group), AL_PAUSED);
    COggAudio_ResumeSyncGroup(group);
    Sync(group);
    EXPECT_EQ(State(group), AL_PLAYING);
    COggAudio_StopSyncGroup(group);
    EXPECT_FALSE(COggAudio_IsSyncGroupPlaying(group));
    Sync(group);
    EXPECT_EQ(State(group), AL_STOPPED);
    // The sounds stay added; a new play starts the group clock at 0.
    COggAudio_StartSyncGroup(group);
    Sync(group);
    EXPECT_EQ(State(group), AL_PLAYING);
    SyncGroupDebugInfo info;
    COggAudio_SyncGroupInfo(group, &info);
    EXPECT_EQ(info.framesQueued, 2 * kBlockFrames);
    EXPECT_LT(COggAudio_GetSyncGroupPosition(group), 0.1);
}

TEST_F(SyncGroup, MixedLayersClampToTheSymmetricSixteenBitRange) {
    // Two half-scale layers at gain 1.5 add to about 1.5 x full scale.
    const int32_t group = COggAudio_CreateSyncGroup(true);
    Add(group, Tone(2, 250, 1.0, 1.5f));
    Add(group, Tone(2, 250, 1.0, 1.5f));
    COggAudio_StartSyncGroup(group);
    Mix(group, 8000);
    const auto [low, high] = std::minmax_element(output.begin() + 400, output.end());
    EXPECT_EQ(*high, 32767);
    EXPECT_EQ(*low, -32767);
}

TEST_F(SyncGroup, AStreamOfNoFramesIsNotMixed) {
    const int32_t group = COggAudio_CreateSyncGroup(true);
    CSoundAsset* empty = Tone(2, 400, 0.0);
    if (empty->compressedSize == 0) GTEST_SKIP() << "the tone tool writes no image of no frames";
    Add(group, empty);
    Add(group, Tone(2, 400, 1.0));
    COggAudio_StartSyncGroup(group);
    Mix(group, 3 * kRate);
    const std::vector<int> peaks = Peaks(200, static_cast<size_t>(3 * kRate), 200);
    for (int peak : peaks) EXPECT_GT(peak, 10000);
    SOggChannelPosition none;
    ASSERT_TRUE(COggAudio_FindSyncChannel(group, 0, &none));
    EXPECT_EQ(none.blocks, 0);
}

TEST_F(SyncGroup, PositionsOfEmptyAndDestroyedGroups) {
    const int32_t group = COggAudio_CreateSyncGroup(false);
    ASSERT_GE(group, 0);
    EXPECT_EQ(COggAudio_GetSyncGroupPosition(group), 0.0);
    // Starting a group without sounds plays nothing.
    COggAudio_StartSyncGroup(group);
    EXPECT_FALSE(COggAudio_IsSyncGroupPlaying(group));
    COggAudio_DestroySyncGroup(group);
    EXPECT_EQ(COggAudio_GetSyncGroupPosition(group), -1.0);
    EXPECT_FALSE(COggAudio_IsSyncGroupPlaying(group));
    EXPECT_EQ(COggAudio_SyncGroupCount(), 0);
    // The slot is taken again.
    EXPECT_EQ(COggAudio_CreateSyncGroup(false), group);
}

TEST_F(SyncGroup, AFailedOpenFinishesTheGroupAndTheTickFreesIt) {
    std::vector<uint8_t> junk(64, 0x5a);
    CSoundAsset& bad = sounds.emplace_back();
    bad.name = "junk";
    bad.compressedInMemory = 1;
    bad.compressedData = junk.data();
    bad.compressedSize = static_cast<uint32_t>(junk.size());
    const int32_t group = COggAudio_CreateSyncGroup(false);
    Add(group, &bad);
    COggAudio_StartSyncGroup(group);
    ASSERT_TRUE(WaitFor([&] {
        SyncGroupDebugInfo info;
        COggAudio_Tick();
        return !COggAudio_SyncGroupInfo(group, &info);
    }));
    EXPECT_NE(g_console.find("): failed to open stream file!"), std::string::npos) << g_console;
    EXPECT_EQ(COggAudio_SyncGroupCount(), 0);
}

// ---- the audio engine's layer ----

class SyncGroupEngine : public audiotest::AudioEngineTest {};

TEST_F(SyncGroupEngine, PlaysInAGroupCheckTheSound) {
    Load(audiotest::BuildGame({{"plain", 0, 0}}, {"audiogroup_default"}, {audiotest::WavImage(100)}));
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_GE(group, 0);
    audiotest::TakeConsole();
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), -1);
    EXPECT_EQ(audiotest::TakeConsole(), "Error: cannot play uncompressed sounds in a sync group\n");
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 5), -1);
    EXPECT_EQ(audiotest::TakeConsole(), "Error: no sound exists for soundid 5\n");
    Audio_SetNewAudio(false);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), -1);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(group));
    EXPECT_EQ(audiotest::TakeConsole(), "");
    Audio_SetNewAudio(true);
    EXPECT_FALSE(Audio_SyncGroupIsPlaying(77));
    EXPECT_EQ(Audio_SyncGroupTrackPos(77), -1.0);
}

TEST_F(SyncGroupEngine, AStreamedSoundOfAnUnloadedGroupIsRefused) {
    Load(audiotest::BuildGame({{"music", 1, 0, 1.0f, 102}}, {"audiogroup_default", "music_group"}, {}));
    const int32_t group = Audio_CreateSyncGroup(false);
    audiotest::TakeConsole();
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 0), -1);
    EXPECT_EQ(audiotest::TakeConsole(), "music: Audio Group 1 is not loaded\n");
}

TEST_F(SyncGroupEngine, DebugSwitchesReplaceTheWholeOverlayWord) {
    uint32_t word = 0x2 | 0x1;
    Audio_SetDebugOverlayWord(&word);
    Audio_SetDebug(true);
    EXPECT_EQ(word, 16u);
    Audio_SetSyncGroupDebug(3);
    EXPECT_EQ(word, 32u);
    EXPECT_EQ(COggAudio_DebugGroup(), 3);
    word = 0xff;
    Audio_SetSyncGroupDebug(-1);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(COggAudio_DebugGroup(), -1);
    word = 0xff;
    Audio_SetDebug(false);
    EXPECT_EQ(word, 0u);
    Audio_SetDebugOverlayWord(nullptr);
}

}  // namespace syncgrouptest
