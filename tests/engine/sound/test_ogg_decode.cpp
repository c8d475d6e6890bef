// Whole-sound Ogg decoding: generated tones decode to their frames, rate and
// pitch into a library buffer; hostile images fail cleanly; the memory
// callbacks never leave the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/Fatal.h"
#include "engine/sound/ALBuffer.h"
#include "engine/sound/OggDecode.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/OggToneSupport.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace oggtest {

// Generated tones, whole or deliberately damaged, go through DecompressOgg, and the returned
// buffer id, the sound's fields and the console text are compared with values worked out from the
// tone's parameters. The fixture's hook appends debug output to this namespace-level string, which
// a case clears before decoding so that it sees its own messages alone. Decode wraps an image in a
// sound, runs the decoder and passes the sample block to the current context, so a context must be
// current whenever a buffer is expected. The memory callback tests need no context and drive the
// read, seek, tell and close functions on a plain source struct.
std::string g_console;

const std::vector<uint8_t>& Tone(int rate, int channels, int frequency, double seconds) {
    return soundtest::OggTone(rate, channels, frequency, seconds);
}

// The page checksum, so a test can change header fields and still pass the
// container's check.
void FixPageCrc(std::vector<uint8_t>& image, size_t pageStart, size_t pageLength) {
    // The checksum covers the whole page with its own four bytes, 22 to 25, taken as zero, so they
    // are cleared before the sum is run.
    for (int i = 22; i < 26; ++i) image[pageStart + i] = 0;
    uint32_t crc = 0;
    for (size_t i = 0; i < pageLength; ++i) {
        // Ogg's CRC starts at zero and shifts the top bit out first, so each byte enters at bits
        // 24 to 31. The reflected CRC-32 of zlib would give another value.
        crc ^= static_cast<uint32_t>(image[pageStart + i]) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    // Stored low byte first, as Ogg stores its header numbers.
    for (int i = 0; i < 4; ++i) image[pageStart + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// The first page holds only the 30-byte identification packet: a 27-byte
// header, one lacing byte, then the packet.
constexpr size_t kFirstPageLength = 28 + 30;
// Within the packet the channel count follows a type byte, the six letters "vorbis" and a
// four-byte version: 1 + 6 + 4 = 11. The four-byte sample rate comes right after it, at 12.
constexpr size_t kChannelsAt = 28 + 11;
constexpr size_t kRateAt = 28 + 12;

class OggDecode : public soundtest::CurrentContextTest {
protected:
    void SetUp() override {
        soundtest::CurrentContextTest::SetUp();
        g_console.clear();
        previousHook = DebugOutput_SetHook([](const char* text) { g_console += text; });
    }
    void TearDown() override {
        // The hook is put back before the base teardown, so anything printed while the context
        // goes away no longer reaches g_console.
        DebugOutput_SetHook(previousHook);
        soundtest::CurrentContextTest::TearDown();
    }
    // Decodes an image; a made buffer is handed its block so the context frees it.
    int32_t Decode(const std::vector<uint8_t>& image, CSoundAsset* out = nullptr) {
        CSoundAsset sound;
        sound.name = "tone";
        // An empty vector's data() need not be null, so the null pointer is passed explicitly.
        // Otherwise the pointer borrows the image's bytes, and a sound copied to `out` must not
        // have it read after the image is gone.
        sound.compressedData = image.empty() ? nullptr : image.data();
        sound.compressedSize = static_cast<uint32_t>(image.size());
        const int32_t id = DecompressOgg(&sound);
        if (id != 0) alBufferOwnsData(id);
        if (out) *out = sound;
        return id;
    }
    DebugOutputHook previousHook = nullptr;
};

struct ToneCase {
    int rate;
    int channels;
    int frequency;
    double seconds;
};

TEST_F(OggDecode, TonesDecodeToTheirFramesRateAndPitch) {
    const ToneCase cases[] = {
        {44100, 1, 441, 1.0},
        {22050, 2, 1000, 0.5},
        {48000, 2, 300, 0.25},
        {8000, 1, 200, 0.05},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.frequency << " Hz tone");
        const std::vector<uint8_t>& image = Tone(c.rate, c.channels, c.frequency, c.seconds);
        ASSERT_FALSE(image.empty()) << "tone tool failed";
        g_console.clear();
        CSoundAsset sound;
        const int32_t id = Decode(image, &sound);
        ASSERT_NE(id, 0) << g_console;
        EXPECT_EQ(g_console, "Decoding ogg tone ...\n");

        // Adding a half rounds to the nearest frame, so a product a hair under a whole number does
        // not lose one. 22050 Hz for 0.5 s gives 11025 frames.
        const int64_t frames = static_cast<int64_t>(c.rate * c.seconds + 0.5);
        EXPECT_EQ(sound.totalFrames, frames);
        EXPECT_EQ(sound.sampleRate, c.rate);
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_NEAR(sound.length, c.seconds, 1e-4);

        int32_t size = 0, rate = 0, channels = 0, bits = 0;
        alGetBufferi(id, AL_SIZE, &size);
        alGetBufferi(id, AL_FREQUENCY, &rate);
        alGetBufferi(id, AL_CHANNELS, &channels);
        alGetBufferi(id, AL_BITS, &bits);
        // Two bytes per sample: 11025 stereo frames take 11025 * 2 * 2 = 44100 bytes.
        EXPECT_EQ(size, frames * c.channels * 2);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(bits, 16);

        // The tone's pitch: rising zero crossings per channel, and the
        // channels carry the same tone.
        const ALbuffer_struct* b = ALbuffer_Find(context, id);
        ASSERT_NE(b, nullptr);
        const int16_t* s = reinterpret_cast<const int16_t*>(b->data);
        // One rising crossing per cycle: 1000 Hz for 0.5 s gives 500. The tolerance of 2 allows
        // for cycles cut at either end.
        const double expected = c.frequency * c.seconds;
        for (int ch = 0; ch < c.channels; ++ch) {
            int crossings = 0;
            int peak = 0;
            for (int64_t i = 1; i < frames; ++i) {
                // Samples are interleaved, so a channel's neighbouring samples lie c.channels
                // apart.
                const int prev = s[(i - 1) * c.channels + ch];
                const int cur = s[i * c.channels + ch];
                if (prev < 0 && cur >= 0) ++crossings;
                peak = std::max(peak, std::abs(cur));
            }
            EXPECT_NEAR(crossings, expected, 2.0) << "channel " << ch;
            EXPECT_NEAR(peak, 16384, 2500) << "channel " << ch;  // half scale
        }
        if (c.channels == 2) {
            int64_t apart = 0;
            for (int64_t i = 0; i < frames; ++i) apart = std::max<int64_t>(apart, std::abs(s[2 * i] - s[2 * i + 1]));
            // Vorbis is lossy, so the two channels may differ slightly even for the same tone; 600
            // is under 4% of the half-scale peak.
            EXPECT_LT(apart, 600);
        }
    }
}

TEST_F(OggDecode, AnImageOfNothingButSilenceEndsWithoutABuffer) {
    // Zero seconds: the headers are whole but there is no sample to hold.
    const std::vector<uint8_t>& image = Tone(44100, 1, 440, 0.0);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(Decode(image), 0);
    EXPECT_NE(g_console.find("failed to allocate buffer of 0 bytes for sound tone"), std::string::npos) << g_console;
}

TEST_F(OggDecode, HostileImagesFailCleanly) {
    const std::vector<uint8_t>& good = Tone(22050, 1, 500, 0.3);
    ASSERT_GT(good.size(), 200u);
    struct Hostile {
        const char* what;
        std::vector<uint8_t> image;
        // The default leaves out the error number, since different kinds of damage may be reported
        // with different codes.
        const char* text = "opening ogg stream for tone\n";
    };
    std::vector<Hostile> cases;
    cases.push_back({"zero length", {}});
    cases.push_back({"ten bytes", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
    // The identification packet is whole here, but the comment and setup headers that must follow
    // it are absent.
    cases.push_back({"the first page only", std::vector<uint8_t>(good.begin(), good.begin() + kFirstPageLength)});
    std::vector<uint8_t> garbage(4096);
    // A fixed seed gives the same garbage on every run. The bytes come from bits 16 to 23 because
    // the low bits of such a generator repeat quickly.
    uint32_t seed = 12345;
    for (uint8_t& byte : garbage) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    cases.push_back({"garbage", garbage});
    std::vector<uint8_t> flipped = good;
    flipped[kChannelsAt] ^= 0x5A;  // the page checksum no longer matches
    cases.push_back({"corrupted header byte", flipped});
    for (uint8_t count : {0, 3, 255}) {
        std::vector<uint8_t> channels = good;
        channels[kChannelsAt] = count;
        // With the checksum made good again, the page passes the container's check and the decoder
        // meets the channel count itself.
        FixPageCrc(channels, 0, kFirstPageLength);
        cases.push_back({"channel count rewritten", channels});
    }
    std::vector<uint8_t> rate = good;
    for (size_t i = 0; i < 4; ++i) rate[kRateAt + i] = 0;
    FixPageCrc(rate, 0, kFirstPageLength);
    cases.push_back({"rate 0", rate});
    // A last page claiming 2^30 frames: the decoded size would pass 32 bits.
    // (The tone is long enough for the first audio page not to be the last.)
    std::vector<uint8_t> huge = Tone(44100, 2, 440, 5.0);
    // A page header is at least 27 bytes, so the backward search starts at the last offset where
    // one fits and huge[last + 26] stays inside the image.
    size_t last = huge.size() - 27;
    while (last > 0 && std::memcmp(&huge[last], "OggS", 4) != 0) --last;
    // A page is its 27-byte header, one lacing byte per segment (their number is at offset 26),
    // and as many packet bytes as the lacing values add up to.
    size_t lastLength = 27 + huge[last + 26];
    for (size_t i = 0; i < huge[last + 26]; ++i) lastLength += huge[last + 27 + i];
    // Ending exactly at the image's end shows that a real page was found, not the same four
    // letters inside packet data.
    ASSERT_EQ(last + lastLength, huge.size());
    // The granule position is eight bytes at offset 6, low byte first, so 0x40 in byte 3 makes
    // 0x40000000 = 2^30. At 4 bytes per stereo frame that is 2^32 bytes, one more than 32 bits can
    // hold.
    for (size_t i = 0; i < 8; ++i) huge[last + 6 + i] = i == 3 ? 0x40 : 0;
    FixPageCrc(huge, last, lastLength);
    cases.push_back({"total past 32 bits", huge, "Error -131 opening ogg stream for tone\n"});
    const std::vector<uint8_t>& three = Tone(22050, 3, 500, 0.1);
    if (!three.empty()) cases.push_back({"three channels", three});

    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.what);
        g_console.clear();
        EXPECT_EQ(Decode(h.image), 0);
        EXPECT_NE(g_console.find(h.text), std::string::npos) << g_console;
        // Reading the error also clears it, so one case's error cannot show up in the next.
        EXPECT_EQ(alGetError(), AL_NONE);
    }
}

TEST_F(OggDecode, ACutImageDecodesWhatItHoldsAndNoMore) {
    const std::vector<uint8_t>& good = Tone(22050, 2, 500, 1.0);
    CSoundAsset whole;
    const int32_t full = Decode(good, &whole);
    ASSERT_NE(full, 0);
    int32_t fullSize = 0;
    alGetBufferi(full, AL_SIZE, &fullSize);
    for (size_t cut : {good.size() / 2, good.size() - 1, good.size() * 3 / 4}) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        CSoundAsset sound;
        const int32_t id = Decode(part, &sound);
        if (id == 0) continue;  // a cut inside the setup pages does not open
        int32_t size = 0;
        alGetBufferi(id, AL_SIZE, &size);
        EXPECT_GT(size, 0);
        EXPECT_LE(size, fullSize);
        // A 16-bit stereo frame is 4 bytes, so even a cut stream must end on a whole frame.
        EXPECT_EQ(size % 4, 0);
        EXPECT_LE(sound.totalFrames, whole.totalFrames);
    }
}

TEST_F(OggDecode, WithoutAContextTheBlockIsFreedAndNoBufferMade) {
    const std::vector<uint8_t>& good = Tone(22050, 1, 500, 0.1);
    alcMakeContextCurrent(nullptr);
    // A non-fatal check, so the context is made current again below even when it fails.
    EXPECT_EQ(Decode(good), 0);  // ASan reports the block if it leaked
    alcMakeContextCurrent(context);
}

TEST(OggMemory, ReadsStopAtTheEnd) {
    const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    SOggMemorySource s;
    s.data = data;
    s.size = sizeof data;
    uint8_t out[16] = {};
    // The result counts bytes, not items as fread would: 2 * 3 = 6.
    EXPECT_EQ(OggMem_Read(out, 2, 3, &s), 6u);
    EXPECT_EQ(out[5], 5);
    EXPECT_EQ(OggMem_Tell(&s), 6);
    // Sixteen bytes are asked for at position 6, but only bytes 6 to 9 remain.
    EXPECT_EQ(OggMem_Read(out, 1, 16, &s), 4u);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[3], 9);
    EXPECT_EQ(OggMem_Read(out, 1, 16, &s), 0u);
    EXPECT_EQ(OggMem_Tell(&s), 10);
    s.position = 0;
    EXPECT_EQ(OggMem_Read(out, SIZE_MAX, 2, &s), 10u);  // an overflowing ask reads what is there
    EXPECT_EQ(OggMem_Close(&s), 0);
}

TEST(OggMemory, SeeksStayInsideTheBlock) {
    struct Case {
        uint64_t from;
        int64_t offset;
        int origin;
        int result;
        uint64_t position;
    };
    // Origins 0, 1 and 2 count from the start, the position and the end. A target outside 0 to 100
    // returns -1 yet still moves to the nearer end: 5 - 6 = -1 leaves 0, and 100 + 1 = 101 leaves
    // 100. An unknown origin leaves the position at 5. The INT64 extremes check that the sum is
    // clamped instead of wrapping.
    const Case cases[] = {
        {5, 3, 0, 0, 3},         {5, 2, 1, 0, 7},       {5, -2, 1, 0, 3},   {5, -4, 2, 0, 96},
        {5, 0, 2, 0, 100},       {5, 1, 2, -1, 100},    {5, 101, 0, -1, 100}, {5, -1, 0, -1, 0},
        {5, -6, 1, -1, 0},       {5, -101, 2, -1, 0},   {5, 1, 3, -1, 5},   {5, 1, -1, -1, 5},
        {5, INT64_MAX, 1, -1, 100}, {5, INT64_MIN, 1, -1, 0}, {5, INT64_MIN, 2, -1, 0},
    };
    std::vector<uint8_t> data(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from origin " << c.origin);
        SOggMemorySource s;
        s.data = data.data();
        s.size = data.size();
        s.position = c.from;
        EXPECT_EQ(OggMem_Seek(&s, c.offset, c.origin), c.result);
        EXPECT_EQ(s.position, c.position);
        EXPECT_EQ(OggMem_Tell(&s), static_cast<long>(c.position));
    }
}

}  // namespace oggtest
