// Streaming channels: compressed sounds decoded block by block by the
// "OggThread" workers onto their voices' sources, mixed here by hand on a
// manual device while the workers run on their own threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/MpegDecode.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/Mp3ToneSupport.h"
#include "tests/engine/sound/OggToneSupport.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace oggstreamtest {

std::string g_console;
std::string g_folder;
const char* Folder() { return g_folder.c_str(); }

// Threads of this process whose name is `name`.
int ThreadsNamed(const char* name) {
    int count = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return -1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) ++count;
    }
    closedir(dir);
    return count;
}

// Polls a condition the workers bring about; false after five seconds.
bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

constexpr int32_t kSources = 8;
constexpr int32_t kRate = 8000;  // the manual device's rate: one source frame per output frame
constexpr int32_t kSoundId = 7;

// The audio engine's sources on a current context whose manual device
// (16-bit stereo at 8 kHz) the test mixes block by block.
class OggStream : public soundtest::CurrentContextTest {
protected:
    void SetUp() override {
        soundtest::CurrentContextTest::SetUp();
        g_console.clear();
        previousHook = DebugOutput_SetHook([](const char* text) { g_console += text; });
        device.frequency = kRate;
        device.format = AL_FORMAT_STEREO16;
        ALu_InitPanning(&device);
        context->device = &device;
        alLastMixTime = 0;
        alPlayTimestamp.store(0);
        char pattern[] = "/tmp/ogg_stream_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        g_folder = std::string(pattern) + "/";
        LoadSavePathSources sources;
        sources.gameDirectory = Folder;
        previousSources = LoadSave_SetPathSources(sources);
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
        Audio_CreateSources(kSources);
    }
    void TearDown() override {
        Audio_Quit();
        Audio_SetNewAudio(false);
        LoadSave_SetPathSources(previousSources);
        std::filesystem::remove_all(g_folder);
        for (CSoundAsset& sound : sounds) delete[] sound.resolvedPath;
        context->device = nullptr;
        DebugOutput_SetHook(previousHook);
        soundtest::CurrentContextTest::TearDown();
    }

    CSoundAsset* MemorySound(const std::vector<uint8_t>& image) {
        CSoundAsset& sound = sounds.emplace_back();
        sound.name = "tone";
        sound.compressedInMemory = 1;
        sound.compressedData = image.empty() ? nullptr : image.data();
        sound.compressedSize = static_cast<uint32_t>(image.size());
        return &sound;
    }
    // A sound streamed from a bundle file (written when `image` is given).
    CSoundAsset* FileSound(const char* fileName, const std::vector<uint8_t>* image) {
        if (image) {
            std::ofstream out(g_folder + fileName, std::ios::binary);
            out.write(reinterpret_cast<const char*>(image->data()), static_cast<std::streamsize>(image->size()));
        }
        CSoundAsset& sound = sounds.emplace_back();
        sound.name = "streamed";
        sound.streamFromFile = 1;
        sound.fileName = const_cast<char*>(fileName);
        return &sound;
    }

    // A voice of the audio engine playing `sound` on its streaming channel.
    CSoundVoice* Play(CSoundAsset* sound, bool loop, float startSeconds = 0.0f) {
        sound->startOffset = startSeconds;
        CSoundVoice* voice = Audio_AllocVoice(sound, kSoundId, 1.0);
        EXPECT_NE(voice, nullptr);
        if (!voice) return nullptr;
        voice->soundId = kSoundId;
        voice->voiceId = Audio_NextVoiceId();
        voice->loop = loop ? 1 : 0;
        EXPECT_TRUE(Audio_StartVoice(sound, voice));
        EXPECT_EQ(voice->streamed, 1);
        return voice;
    }

    int32_t Source(const CSoundVoice* voice) { return Audio_GetSource(voice->sourceIndex); }
    int32_t State(int32_t source) {
        int32_t state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
    // Waits until the worker of `channel` has run a whole pass that began
    // after this call: every command and every played block so far is seen.
    void Sync(int32_t channel) {
        const uint64_t seen = COggAudio_WorkerPasses(channel);
        ASSERT_TRUE(WaitFor([&] { return COggAudio_WorkerPasses(channel) >= seen + 2; })) << "worker stalled";
    }
    void Mix(int32_t frames) {
        const size_t at = output.size();
        output.resize(at + static_cast<size_t>(frames) * 2);
        ALu_MixData(&device, output.data() + at, frames);
        ALu_UpdatePositions(&device, frames);
    }
    // Mixes in chunks shorter than a block, letting the worker refill between
    // them, until the channel ends or `maxFrames` are mixed; the frames mixed
    // while the channel still held its sound.
    int64_t PlayOut(int32_t channel, int64_t maxFrames, int32_t chunk = 2000) {
        int64_t mixed = 0;
        while (mixed < maxFrames) {
            Sync(channel);
            if (!COggAudio_ChannelActive(channel)) break;
            Mix(chunk);
            mixed += chunk;
        }
        return mixed;
    }
    // Rising zero crossings of the left output channel.
    int Crossings(size_t fromFrame = 0) const {
        int crossings = 0;
        for (size_t i = fromFrame + 1; i < output.size() / 2; ++i)
            if (output[2 * (i - 1)] < 0 && output[2 * i] >= 0) ++crossings;
        return crossings;
    }
    size_t LastSoundingFrame() const {
        for (size_t i = output.size() / 2; i > 0; --i)
            if (output[2 * (i - 1)] != 0) return i;
        return 0;
    }

    ALCdevice_struct device;
    std::vector<int16_t> output;
    std::deque<CSoundAsset> sounds;
    LoadSavePathSources previousSources;
    DebugOutputHook previousHook = nullptr;
};

struct ToneCase {
    const char* what;
    int channels;
    int frequency;
    double seconds;
    bool fromFile;
};

TEST_F(OggStream, TonesPlayThroughOnceAndTheNextTickEndsTheirVoice) {
    const ToneCase cases[] = {
        {"mono in memory", 1, 250, 2.5, false},
        {"stereo in memory", 2, 400, 2.0, false},
        {"stereo from a bundle file", 2, 300, 1.5, true},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t>& image = soundtest::OggTone(kRate, c.channels, c.frequency, c.seconds);
        ASSERT_FALSE(image.empty()) << "tone tool failed";
        CSoundAsset* sound = c.fromFile ? FileSound("tone.ogg", &image) : MemorySound(image);
        output.clear();
        CSoundVoice* voice = Play(sound, false);
        ASSERT_NE(voice, nullptr);
        const int32_t channel = voice->sourceIndex;
        EXPECT_TRUE(COggAudio_ChannelActive(channel));
        Sync(channel);
        EXPECT_EQ(State(Source(voice)), AL_PLAYING);
        const int64_t frames = static_cast<int64_t>(c.seconds * kRate);
        const int64_t mixed = PlayOut(channel, frames * 2);
        // Every frame played once, in order: the tone's cycles, and silence
        // after its last frame.
        EXPECT_GE(mixed, frames);
        EXPECT_LT(mixed, frames + 2 * 2000);
        EXPECT_NEAR(Crossings(), c.frequency * c.seconds, 3.0);
        EXPECT_NEAR(static_cast<double>(LastSoundingFrame()), static_cast<double>(frames), 8.0);
        EXPECT_FALSE(COggAudio_ChannelActive(channel));
        EXPECT_EQ(State(Source(voice)), AL_STOPPED);
        // The voice lives until the tick sees its channel ended.
        EXPECT_EQ(voice->inUse, 1);
        COggAudio_Tick();
        EXPECT_EQ(voice->inUse, 0);
        EXPECT_EQ(g_console.find("): "), std::string::npos) << g_console;
    }
}

TEST_F(OggStream, ALoopingStreamShorterThanABlockKeepsFilling) {
    // 2000 frames of mono: a quarter of one 16 KiB block.
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 200, 0.25);
    ASSERT_FALSE(image.empty());
    CSoundVoice* voice = Play(MemorySound(image), true);
    ASSERT_NE(voice, nullptr);
    const int32_t channel = voice->sourceIndex;
    const int64_t frames = 6 * kRate;
    EXPECT_EQ(PlayOut(channel, frames), frames);
    EXPECT_TRUE(COggAudio_ChannelActive(channel));
    EXPECT_EQ(State(Source(voice)), AL_PLAYING);
    // 200 Hz for six seconds without a gap at any rewind.
    EXPECT_NEAR(Crossings(), 200 * 6, 6.0);
    for (size_t i = 0; i < output.size() / 2; i += kRate / 10) {
        int peak = 0;
        for (size_t j = i; j < i + kRate / 10 && j < output.size() / 2; ++j) peak = std::max(peak, std::abs(+output[2 * j]));
        EXPECT_GT(peak, 3000) << "silent at frame " << i;
    }
    SOggChannelPosition position;
    ASSERT_TRUE(COggAudio_FindChannel(channel, -1, &position));
    EXPECT_EQ(position.source, Source(voice));
    EXPECT_GE(position.blocks, 4);  // 48000 frames of 8192-frame blocks, the last two still queued
    COggAudio_Tick();
    EXPECT_EQ(voice->inUse, 1);
}

TEST_F(OggStream, SeekingPlaysFromTheNewPosition) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 2, 300, 3.0);
    ASSERT_FALSE(image.empty());
    CSoundVoice* voice = Play(MemorySound(image), false);
    ASSERT_NE(voice, nullptr);
    const int32_t channel = voice->sourceIndex;
    Sync(channel);
    Mix(1500);
    Sync(channel);
    COggAudio_SetChannelPosition(channel, 2.0f);
    Sync(channel);
    SOggChannelPosition position;
    ASSERT_TRUE(COggAudio_FindChannel(channel, -1, &position));
    EXPECT_FLOAT_EQ(position.startSeconds, 2.0f);
    EXPECT_EQ(position.blocks, 0);
    int32_t offset = -1;
    alGetSourcei(position.source, AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 0);
    // One second is left after the seek.
    const size_t from = output.size() / 2;
    PlayOut(channel, 4 * kRate);
    EXPECT_FALSE(COggAudio_ChannelActive(channel));
    EXPECT_NEAR(static_cast<double>(LastSoundingFrame() - from), kRate * 1.0, 8.0);
    EXPECT_NEAR(Crossings(from), 300.0, 3.0);
}

TEST_F(OggStream, AStartOffsetSkipsTheBeginning) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 300, 2.0);
    ASSERT_FALSE(image.empty());
    CSoundVoice* voice = Play(MemorySound(image), false, 1.5f);
    ASSERT_NE(voice, nullptr);
    PlayOut(voice->sourceIndex, 4 * kRate);
    EXPECT_NEAR(static_cast<double>(LastSoundingFrame()), kRate * 0.5, 8.0);
}

TEST_F(OggStream, PauseHoldsTheSourceAndResumeGoesOn) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 300, 2.0);
    ASSERT_FALSE(image.empty());
    CSoundVoice* voice = Play(MemorySound(image), false);
    ASSERT_NE(voice, nullptr);
    const int32_t channel = voice->sourceIndex;
    const int32_t source = Source(voice);
    Sync(channel);
    Mix(1000);
    COggAudio_PauseChannel(channel);
    EXPECT_EQ(State(source), AL_PAUSED);
    // A paused source is neither refilled into a replay nor ended.
    Mix(20000);
    Sync(channel);
    EXPECT_EQ(State(source), AL_PAUSED);
    EXPECT_TRUE(COggAudio_ChannelActive(channel));
    COggAudio_ResumeChannel(channel);
    EXPECT_EQ(State(source), AL_PLAYING);
    output.clear();
    const int64_t mixed = PlayOut(channel, 4 * kRate);
    EXPECT_GE(mixed, 2 * kRate - 1000);
    EXPECT_NEAR(static_cast<double>(LastSoundingFrame()), 2.0 * kRate - 1000, 8.0);
}

TEST_F(OggStream, PausedBeforeTheWorkerStartsItTheSoundStartsHeld) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 300, 3.0);
    ASSERT_FALSE(image.empty());
    Audio_SetSuspended(true);
    CSoundVoice* voice = Play(MemorySound(image), false);
    ASSERT_NE(voice, nullptr);
    const int32_t channel = voice->sourceIndex;
    const int32_t source = Source(voice);
    COggAudio_PauseChannel(channel);
    Audio_SetSuspended(false);
    Sync(channel);
    EXPECT_EQ(State(source), AL_PAUSED);
    int32_t queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 2);
    Mix(2000);
    EXPECT_EQ(LastSoundingFrame(), 0u);
    COggAudio_ResumeChannel(channel);
    EXPECT_EQ(State(source), AL_PLAYING);
    Mix(2000);
    EXPECT_GT(LastSoundingFrame(), 2000u);
    // A resume before the worker got to the play clears the mark.
    Audio_SetSuspended(true);
    CSoundVoice* second = Play(MemorySound(image), false);
    ASSERT_NE(second, nullptr);
    COggAudio_PauseChannel(second->sourceIndex);
    COggAudio_ResumeChannel(second->sourceIndex);
    Audio_SetSuspended(false);
    Sync(second->sourceIndex);
    EXPECT_EQ(State(Source(second)), AL_PLAYING);
}

TEST_F(OggStream, StopBeforeTheWorkerStartedLeavesTheSourceUntouched) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 300, 1.0);
    ASSERT_FALSE(image.empty());
    // A marker buffer on the channel's source shows whether anything touched it.
    const int32_t channel = 2;
    const int32_t source = Audio_GetSource(channel);
    int32_t marker = 0;
    alGenBuffers(1, &marker);
    std::vector<int16_t> pcm(100, 1000);
    alBufferData(marker, AL_FORMAT_MONO16, pcm.data(), 200, kRate);
    alSourcei(source, AL_BUFFER, marker);
    ASSERT_EQ(alGetError(), AL_NONE);

    Audio_SetSuspended(true);
    EXPECT_EQ(COggAudio_Get()->PlaySound(channel, MemorySound(image), false, 0.0f, 1, -1), channel / 4);
    EXPECT_TRUE(COggAudio_ChannelActive(channel));
    COggAudio_StopChannel(channel);
    Sync(channel);  // suspended passes do nothing
    EXPECT_TRUE(COggAudio_ChannelActive(channel));
    Audio_SetSuspended(false);
    Sync(channel);
    EXPECT_FALSE(COggAudio_ChannelActive(channel));
    int32_t attached = 0, queued = -1;
    alGetSourcei(source, AL_BUFFER, &attached);
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(attached, marker);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(State(source), AL_INITIAL);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteBuffers(1, &marker);
}

// A play asked for while the worker is carrying out the channel's stop (the
// pass has taken the stop, and waits here in its first library call for the
// library's lock, which the test holds) is the channel's sound: the stop's
// end must not mark the channel free, or the tick ends the new play's voice.
TEST_F(OggStream, APlayAskedWhileTheWorkerStopsTheChannelKeepsItActive) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 300, 1.0);
    ASSERT_FALSE(image.empty());
    CSoundAsset* sound = MemorySound(image);
    const int32_t channel = 1;
    ASSERT_GE(COggAudio_Get()->PlaySound(channel, sound, false, 0.0f, 1, -1), 0);
    Sync(channel);
    ASSERT_TRUE(COggAudio_ChannelActive(channel));
    {
        const ALCcontextCallLock held;
        ASSERT_NE(held.context, nullptr);
        COggAudio_StopChannel(channel);
        // Time for the worker's next pass to take the stop and wait on the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_GE(COggAudio_Get()->PlaySound(channel, sound, false, 0.0f, 1, -1), 0);
    }
    Sync(channel);
    EXPECT_TRUE(COggAudio_ChannelActive(channel));
    EXPECT_EQ(State(Audio_GetSource(channel)), AL_PLAYING);
}

TEST_F(OggStream, AChannelReadsItsSoundsGroupUntilItsStopIsDone) {
    // A voice handed to another sound leaves its channel decoding the old
    // sound until the worker's next pass; its group's bytes must stay.
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 300, 1.0);
    ASSERT_FALSE(image.empty());
    CSoundAsset* sound = MemorySound(image);
    sound->groupId = 3;
    const int32_t channel = 1;
    Audio_SetSuspended(true);
    ASSERT_GE(COggAudio_Get()->PlaySound(channel, sound, false, 0.0f, 1, -1), 0);
    EXPECT_TRUE(COggAudio_ReadsGroup(3));
    EXPECT_FALSE(COggAudio_ReadsGroup(0));
    COggAudio_StopChannel(channel);
    Sync(channel);  // suspended: the stop is not done yet
    EXPECT_TRUE(COggAudio_ReadsGroup(3));
    Audio_SetSuspended(false);
    Sync(channel);
    EXPECT_FALSE(COggAudio_ReadsGroup(3));
}

TEST_F(OggStream, ACutImagePlaysWhatItHoldsAndEnds) {
    const std::vector<uint8_t>& whole = soundtest::OggTone(kRate, 1, 250, 8.0);
    ASSERT_FALSE(whole.empty());
    // Cut a little way into the last page: the pages before it still play.
    size_t last = whole.size() - 4;
    while (last > 0 && std::memcmp(&whole[last], "OggS", 4) != 0) --last;
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(last + 40));
    CSoundVoice* voice = Play(MemorySound(cut), false);
    ASSERT_NE(voice, nullptr);
    const int64_t mixed = PlayOut(voice->sourceIndex, 10 * kRate);
    EXPECT_LT(mixed, 10 * kRate);
    EXPECT_GT(LastSoundingFrame(), 0u);
    EXPECT_LT(LastSoundingFrame(), 8u * kRate);
    COggAudio_Tick();
    EXPECT_EQ(voice->inUse, 0);
    EXPECT_EQ(g_console, "");
}

TEST_F(OggStream, FailuresArePrintedByTheTickAndEndTheVoice) {
    struct Case {
        const char* what;
        std::function<CSoundAsset*()> make;
        const char* text;
    };
    std::vector<uint8_t> garbage(3000);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    const std::string missing = g_folder + "gone.ogg";
    const std::vector<uint8_t>& three = soundtest::OggTone(kRate, 3, 250, 1.0);
    ASSERT_FALSE(three.empty());
    const Case cases[] = {
        {"garbage in memory", [&] { return MemorySound(garbage); }, "(0): ov_open_callbacks error -132\n"},
        {"three channels", [&] { return MemorySound(three); }, "(0): ov_open_callbacks error -133\n"},
        {"a missing file",
         [&] {
             CSoundAsset* sound = FileSound("gone.ogg", nullptr);
             sound->resolvedPath = new char[missing.size() + 1];
             std::memcpy(sound->resolvedPath, missing.c_str(), missing.size() + 1);
             return sound;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_console.clear();
        CSoundAsset* sound = c.make();
        CSoundVoice* voice = Play(sound, false);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->sourceIndex, 0);
        Sync(0);
        EXPECT_FALSE(COggAudio_ChannelActive(0));
        EXPECT_EQ(g_console, "");  // nothing printed from the worker itself
        COggAudio_Tick();
        const std::string expected = c.text ? c.text : "(0): Could not open Ogg file " + missing + "\n";
        EXPECT_EQ(g_console, expected);
        EXPECT_EQ(voice->inUse, 0);
        g_console.clear();
        COggAudio_Tick();  // printed once
        EXPECT_EQ(g_console, "");
    }
}

TEST_F(OggStream, ADamagedPageEndsTheStreamWithAReadError) {
    std::vector<uint8_t> image = soundtest::OggTone(kRate, 1, 250, 20.0);
    ASSERT_FALSE(image.empty());
    // The second audio page fails its checksum: the decoder meets a hole there.
    size_t page = 0;
    int found = 0;
    for (size_t i = 0; i + 4 <= image.size() && found < 4; ++i)
        if (std::memcmp(&image[i], "OggS", 4) == 0 && ++found == 4) page = i;
    ASSERT_GT(page, 0u);
    image[page + 200] ^= 0x55;
    CSoundVoice* voice = Play(MemorySound(image), false);
    ASSERT_NE(voice, nullptr);
    const int64_t mixed = PlayOut(voice->sourceIndex, 20 * kRate);
    EXPECT_LT(mixed, 20 * kRate);
    EXPECT_GT(LastSoundingFrame(), 0u);
    COggAudio_Tick();
    EXPECT_EQ(g_console, "(0): ov_read error: -3\n");
    EXPECT_EQ(voice->inUse, 0);
}

// The granule position (frames decoded by its end) of each page of an image.
std::vector<int64_t> PageGranules(const std::vector<uint8_t>& image, std::vector<size_t>* starts) {
    std::vector<int64_t> granules;
    for (size_t i = 0; i + 14 <= image.size(); ++i) {
        if (std::memcmp(&image[i], "OggS", 4) != 0) continue;
        int64_t g = 0;
        for (int b = 7; b >= 0; --b) g = (g << 8) | image[i + 6 + size_t(b)];
        granules.push_back(g);
        starts->push_back(i);
    }
    return granules;
}

// A stream that meets a read error partway through a block plays the
// frames decoded before it, sample for sample as the intact stream does, and
// ends there: the block is not dropped.
TEST_F(OggStream, AReadErrorPartwayThroughABlockPlaysWhatDecodedBeforeIt) {
    const std::vector<uint8_t>& whole = soundtest::OggTone(kRate, 1, 250, 20.0);
    ASSERT_FALSE(whole.empty());
    std::vector<size_t> starts;
    const std::vector<int64_t> granules = PageGranules(whole, &starts);
    // The first page whose end does not fall on a block's end is followed by a damaged one.
    const int64_t blockFrames = kOggBlockBytes / 2;
    size_t good = 0;
    for (size_t p = 0; p + 1 < granules.size(); ++p)
        if (granules[p] > 0 && granules[p] % blockFrames != 0) {
            good = p;
            break;
        }
    ASSERT_GT(good, 0u);
    const int64_t before = granules[good];
    std::vector<uint8_t> damaged = whole;
    damaged[starts[good + 1] + 200] ^= 0x55;

    // The intact stream a little past that frame.
    CSoundVoice* voice = Play(MemorySound(whole), false);
    ASSERT_NE(voice, nullptr);
    PlayOut(voice->sourceIndex, before + 4000);
    COggAudio_StopChannel(voice->sourceIndex);
    Sync(voice->sourceIndex);
    COggAudio_Tick();
    const std::vector<int16_t> intact = output;
    output.clear();
    voice = Play(MemorySound(damaged), false);
    ASSERT_NE(voice, nullptr);
    PlayOut(voice->sourceIndex, 22 * kRate);
    COggAudio_Tick();
    EXPECT_EQ(g_console, "(0): ov_read error: -3\n");
    EXPECT_EQ(voice->inUse, 0);

    // Silent after its last decoded frame, the same as the intact play up to it.
    EXPECT_NEAR(static_cast<double>(LastSoundingFrame()), static_cast<double>(before), 2.0);
    ASSERT_GE(intact.size(), size_t(before) * 2);
    ASSERT_GE(output.size(), size_t(before) * 2);
    EXPECT_TRUE(std::equal(output.begin(), output.begin() + before * 2, intact.begin()));
}

// The music's MPEG audio stream: a file that turns to garbage within its
// first block plays the frames decoded before it, as the intact file plays
// them, and then ends with the player's line.
TEST_F(OggStream, AnMp3ThatTurnsCorruptWithinItsFirstBlockPlaysItsGoodStart) {
    const std::vector<uint8_t>& tone = soundtest::Mp3Tone(kRate, 1, 250, 2 * kRate);
    ASSERT_FALSE(tone.empty()) << "the lame encoder (package lame) is needed";
    std::vector<uint8_t> corrupt = tone;
    for (size_t i = corrupt.size() / 4; i < corrupt.size(); ++i) corrupt[i] = static_cast<uint8_t>(i * 131 + 7);
    const auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const std::string intactPath = g_folder + "intact.mp3", corruptPath = g_folder + "corrupt.mp3";
    write(intactPath, tone);
    write(corruptPath, corrupt);

    // What the decoder gives before its error: less than a block.
    int64_t decoded = 0;
    {
        SMpegDecoder decoder;
        ASSERT_TRUE(MpegDecoder_Open(&decoder, corruptPath.c_str(), nullptr));
        ASSERT_EQ(decoder.rate, kRate);
        std::vector<char> chunk(4096);
        int32_t n;
        while ((n = MpegDecoder_Read(&decoder, chunk.data(), int32_t(chunk.size()), nullptr)) > 0) decoded += n / 2;
        MpegDecoder_Close(&decoder);
        ASSERT_EQ(n, -1) << "the garbage is a read error";
    }
    ASSERT_GT(decoded, kRate / 10);
    ASSERT_LT(decoded, kOggBlockBytes / 2);

    int32_t source = 0;
    alGenSources(1, &source);
    ASSERT_NE(source, 0);
    SOggStreamThread* stream = COggAudio_CreateSoloStream(source);
    ASSERT_NE(stream, nullptr);
    // Plays a file on the stream to its end (or for three seconds).
    const auto playOut = [&](const std::string& path) {
        CSoundAsset& sound = sounds.emplace_back();
        sound.name = "music";
        sound.streamFromFile = 1;
        sound.resolvedPath = new char[path.size() + 1];
        std::memcpy(sound.resolvedPath, path.c_str(), path.size() + 1);
        COggAudio_SoloPlay(stream, &sound, false);
        for (int i = 0; i < 3 * kRate / 2000 && COggAudio_SoloActive(stream); ++i) {
            const uint64_t seen = COggAudio_SoloPasses(stream);
            ASSERT_TRUE(WaitFor([&] { return COggAudio_SoloPasses(stream) >= seen + 2; }));
            Mix(2000);
        }
        EXPECT_FALSE(COggAudio_SoloActive(stream)) << path << " ended";
    };
    playOut(intactPath);
    const std::vector<int16_t> intact = output;
    output.clear();
    COggAudio_SoloFlushErrors(stream);
    EXPECT_EQ(g_console, "");
    playOut(corruptPath);
    COggAudio_SoloFlushErrors(stream);
    COggAudio_DestroySoloStream(stream);
    alDeleteSources(1, &source);
    EXPECT_EQ(g_console.rfind("error playing file for " + corruptPath + " - ", 0), 0u) << g_console;
    EXPECT_NEAR(static_cast<double>(LastSoundingFrame()), static_cast<double>(decoded), 2.0);
    // The frames before the damaged one sound as the intact file's do.
    const size_t same = static_cast<size_t>(decoded - 576) * 2;
    ASSERT_GE(output.size(), same);
    ASSERT_GE(intact.size(), same);
    EXPECT_TRUE(std::equal(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(same), intact.begin()));
}

TEST_F(OggStream, AStarvedSourcePlaysAgain) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 250, 5.0);
    ASSERT_FALSE(image.empty());
    CSoundVoice* voice = Play(MemorySound(image), false);
    ASSERT_NE(voice, nullptr);
    const int32_t channel = voice->sourceIndex;
    Sync(channel);
    // Both queued blocks (16384 frames of mono) play out before any refill.
    Mix(20000);
    EXPECT_EQ(State(Source(voice)), AL_STOPPED);
    Sync(channel);
    EXPECT_EQ(State(Source(voice)), AL_PLAYING);
    EXPECT_TRUE(COggAudio_ChannelActive(channel));
    // The rest follows on: five seconds in all, less the gap mixed while starved.
    PlayOut(channel, 6 * kRate);
    EXPECT_NEAR(Crossings(), 250.0 * 5.0, 3.0);
    EXPECT_NEAR(static_cast<double>(LastSoundingFrame()), 5.0 * kRate + (20000 - 16384), 8.0);
}

TEST_F(OggStream, AnUnresolvedFileSoundDoesNotPlay) {
    CSoundAsset* sound = FileSound("nowhere.ogg", nullptr);
    EXPECT_EQ(COggAudio_Get()->PlaySound(1, sound, false, 0.0f, 1, -1), -1);
    EXPECT_EQ(g_console, "COggAudio::PlaySound- could not find audio file for sound streamed\n");
    EXPECT_EQ(COggAudio_RunningWorkers(), 0);
    // Channels outside the player and sync groups (none exist) play nothing either.
    CSoundAsset* memory = MemorySound(soundtest::OggTone(kRate, 1, 300, 0.5));
    EXPECT_EQ(COggAudio_Get()->PlaySound(kSources, memory, false, 0.0f, 1, -1), -1);
    EXPECT_EQ(COggAudio_Get()->PlaySound(-1, memory, false, 0.0f, 1, -1), -1);
    EXPECT_EQ(COggAudio_Get()->PlaySound(0, memory, false, 0.0f, 1, 0), -1);
}

TEST_F(OggStream, PreparingAFileSoundResolvesItAndReadsItsInfo) {
    const std::vector<uint8_t>& image = soundtest::OggTone(22050, 2, 300, 1.5);
    ASSERT_FALSE(image.empty());
    CSoundAsset* sound = FileSound("music.ogg", &image);
    EXPECT_TRUE(COggAudio_PrepareStream(sound));
    ASSERT_NE(sound->resolvedPath, nullptr);
    EXPECT_EQ(std::string(sound->resolvedPath), g_folder + "music.ogg");
    EXPECT_EQ(sound->sampleRate, 22050);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->totalFrames, 33075);
    EXPECT_NEAR(sound->length, 1.5, 1e-4);

    CSoundAsset* memory = MemorySound(soundtest::OggTone(kRate, 1, 300, 0.5));
    EXPECT_TRUE(OggStream_ReadInfo(memory));
    EXPECT_EQ(memory->sampleRate, kRate);
    EXPECT_EQ(memory->channels, 1);
    EXPECT_EQ(memory->totalFrames, 4000);

    g_console.clear();
    CSoundAsset* missing = FileSound("absent.ogg", nullptr);
    EXPECT_FALSE(COggAudio_PrepareStream(missing));
    EXPECT_EQ(missing->resolvedPath, nullptr);
    EXPECT_EQ(g_console, "can't find file for streamed at " + g_folder + "absent.ogg\n");
}

TEST_F(OggStream, WorkerErrorsNeverPassTheirText) {
    // Every channel of worker 0 fails to open a file with a long path in one
    // pass: far more than the 2048-byte text holds.
    Audio_CreateSources(64);
    ASSERT_EQ(COggAudio_ChannelCount(), 64);
    const std::string longPath = g_folder + std::string(150, 'x') + ".ogg";
    Audio_SetSuspended(true);
    for (int32_t slot = 0; slot < 16; ++slot) {
        CSoundAsset* sound = FileSound("long.ogg", nullptr);
        sound->resolvedPath = new char[longPath.size() + 1];
        std::memcpy(sound->resolvedPath, longPath.c_str(), longPath.size() + 1);
        EXPECT_EQ(COggAudio_Get()->PlaySound(slot * 4, sound, false, 0.0f, 1, -1), slot);
    }
    Audio_SetSuspended(false);
    Sync(0);
    g_console.clear();
    COggAudio_Tick();
    const std::string line = "Could not open Ogg file " + longPath + "\n";
    ASSERT_EQ(g_console.compare(0, 5, "(0): "), 0);
    EXPECT_EQ(g_console.size(), 5u + 2047u);
    EXPECT_EQ(g_console.compare(5, line.size(), line), 0);
}

TEST_F(OggStream, DestroyedStreamsAreFreedOnceNoChannelPlaysThem) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 300, 2.0);
    ASSERT_FALSE(image.empty());
    std::ofstream(g_folder + "stream.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    const int32_t id = Audio_CreateStream("stream.ogg");
    ASSERT_GE(id, kAudioStreamBase) << g_console;
    const int32_t voiceId = Audio_PlaySound(id, 1.0, 1);
    CSoundVoice* voice = Audio_FindVoice(voiceId);
    ASSERT_NE(voice, nullptr);
    const int32_t channel = voice->sourceIndex;
    Sync(channel);
    Mix(1000);
    // Marked destroyed while its channel plays: the record stays.
    CSoundAsset* stream = Audio_GetSound(id);
    ASSERT_NE(stream, nullptr);
    stream->destroyed = 1;
    const int32_t slot = id - kAudioStreamBase;
    COggAudio_Tick();
    EXPECT_EQ(Audio_GetStreamSlot(slot), stream);
    COggAudio_StopChannel(channel);
    Sync(channel);
    EXPECT_FALSE(COggAudio_ChannelActive(channel));
    COggAudio_Tick();
    EXPECT_EQ(Audio_GetStreamSlot(slot), nullptr);
}

TEST_F(OggStream, TrackPositionsFollowTheBlocksPlayedAndSeeks) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 1, 300, 4.0);
    ASSERT_FALSE(image.empty());
    std::ofstream(g_folder + "track.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    const int32_t id = Audio_CreateStream("track.ogg");
    ASSERT_GE(id, kAudioStreamBase);
    const int32_t voiceId = Audio_PlaySound(id, 1.0, 0);
    CSoundVoice* voice = Audio_FindVoice(voiceId);
    ASSERT_NE(voice, nullptr);
    const int32_t channel = voice->sourceIndex;
    // Past the first block (8192 frames), so finished blocks count too.
    PlayOut(channel, 12000);
    EXPECT_NEAR(Audio_GetTrackPos(voiceId), 12000.0 / kRate, 1e-3);
    Audio_SetTrackPos(voiceId, 2.5f);
    Sync(channel);
    EXPECT_NEAR(Audio_GetTrackPos(voiceId), 2.5, 1e-3);
    PlayOut(channel, 10000);
    EXPECT_NEAR(Audio_GetTrackPos(voiceId), 2.5 + 10000.0 / kRate, 1e-3);
}

TEST_F(OggStream, ShutdownJoinsEveryWorker) {
    const std::vector<uint8_t>& image = soundtest::OggTone(kRate, 2, 300, 1.0);
    ASSERT_FALSE(image.empty());
    const int before = ThreadsNamed("OggThread");
    for (int32_t channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(COggAudio_Get()->PlaySound(channel, MemorySound(image), true, 0.0f, 1, -1), 0);
    }
    EXPECT_EQ(COggAudio_RunningWorkers(), 4);
    EXPECT_EQ(ThreadsNamed("OggThread"), before + 4);
    for (int32_t channel = 0; channel < 4; ++channel) Sync(channel);
    Mix(3000);
    COggAudio_Shutdown();
    EXPECT_EQ(COggAudio_RunningWorkers(), 0);
    // A joined thread's task entry can outlive the join by a moment on a busy machine.
    EXPECT_TRUE(WaitFor([&] { return ThreadsNamed("OggThread") == before; })) << ThreadsNamed("OggThread");
    EXPECT_FALSE(COggAudio_ChannelActive(0));
    for (int32_t channel = 0; channel < 4; ++channel) {
        int32_t queued = -1;
        alGetSourcei(Audio_GetSource(channel), AL_BUFFERS_QUEUED, &queued);
        EXPECT_EQ(queued, 0);
        EXPECT_EQ(State(Audio_GetSource(channel)), AL_STOPPED);
    }
    // Channels start their workers again on the next play.
    EXPECT_EQ(COggAudio_Get()->PlaySound(0, MemorySound(image), false, 0.0f, 1, -1), -1);  // no player now
}

}  // namespace oggstreamtest
