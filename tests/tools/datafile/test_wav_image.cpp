// WAV images made by the writer: the RIFF layout, the audio library reading
// them into buffers of the right format, and the tone's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/WavImage.h"

namespace wav_image {

using dftest::Get32;

int16_t SampleAt(const std::vector<uint8_t>& wav, size_t index) {
    return int16_t(uint16_t(wav[44 + 2 * index] | (wav[45 + 2 * index] << 8)));
}

TEST(WavImage, RiffLayoutOfAStereoImage) {
    const int16_t samples[] = {1, -1, 300, -300, 32767, -32768};
    const std::vector<uint8_t> wav = Wav_Encode16(samples, 3, 2, 22050);
    ASSERT_EQ(wav.size(), 44u + 12u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(Get32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(Get32(wav, 16), 16u);
    EXPECT_EQ(Get32(wav, 20), 1u | (2u << 16));      // PCM, two channels
    EXPECT_EQ(Get32(wav, 24), 22050u);
    EXPECT_EQ(Get32(wav, 28), 22050u * 4);           // bytes a second
    EXPECT_EQ(Get32(wav, 32), 4u | (16u << 16));     // frame bytes, bits
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(Get32(wav, 40), 12u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(SampleAt(wav, i), samples[i]) << i;
}

TEST(WavImage, ImpossibleFormatsGiveNoImage) {
    const int16_t samples[] = {0, 0, 0};
    EXPECT_TRUE(Wav_Encode16(samples, 1, 3, 8000).empty());
    EXPECT_TRUE(Wav_Encode16(samples, 1, 0, 8000).empty());
    EXPECT_TRUE(Wav_Encode16(samples, 1, 1, 0).empty());
    EXPECT_TRUE(Wav_Tone(440.0, 10, 0, 0.5).empty());
}

TEST(WavImage, TheToneHasItsAmplitudeAndFrequency) {
    // 1 kHz at 8 kHz: eight samples a period, the peak at the second.
    const std::vector<uint8_t> wav = Wav_Tone(1000.0, 800, 8000, 0.5);
    ASSERT_EQ(wav.size(), 44u + 1600u);
    EXPECT_EQ(SampleAt(wav, 0), 0);
    EXPECT_EQ(SampleAt(wav, 2), 16384);   // 32767 * 0.5, rounded
    EXPECT_EQ(SampleAt(wav, 6), -16384);
    int crossings = 0;
    for (size_t i = 1; i < 800; ++i)
        if ((SampleAt(wav, i - 1) < 0) != (SampleAt(wav, i) < 0)) ++crossings;
    EXPECT_NEAR(crossings, 200, 2);   // two a period, 100 periods
}

class WavImageLibrary : public soundtest::CurrentContextTest {};

TEST_F(WavImageLibrary, TheAudioLibraryReadsTheImagesIntoBuffers) {
    const int16_t stereo[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        std::vector<uint8_t> wav;
        int32_t rate, channels, size;
    } cases[] = {
        {Wav_Tone(440.0, 1000, 44100, 1.0), 44100, 1, 2000},
        {Wav_Encode16(stereo, 4, 2, 11025), 11025, 2, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const int32_t buffer = ZNOpenAL_LoadWav(c.wav.data(), int32_t(c.wav.size()));
        ASSERT_NE(buffer, 0);
        EXPECT_EQ(alGetError(), AL_NONE);
        int32_t value = 0;
        alGetBufferi(buffer, AL_FREQUENCY, &value);
        EXPECT_EQ(value, c.rate);
        alGetBufferi(buffer, AL_CHANNELS, &value);
        EXPECT_EQ(value, c.channels);
        alGetBufferi(buffer, AL_BITS, &value);
        EXPECT_EQ(value, 16);
        alGetBufferi(buffer, AL_SIZE, &value);
        EXPECT_EQ(value, c.size);
    }
}

}  // namespace wav_image
