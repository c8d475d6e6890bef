// The software mixer, driven by hand on a device record no thread runs:
// panning set-up, spatial gains and Doppler, resampling, gain ramps, routing,
// the advance through buffers and queues, and the output conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/Fatal.h"
#include "engine/sound/ALBuffer.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/ALSource.h"
#include "engine/sound/ZNOpenAL.h"

namespace mixertest {

// Angles in these tests are in radians, while the cone angles set on sources are in degrees.
constexpr float kPi = 3.14159265358979323846f;
// The gain each of two speakers gets when a direction lies half way between them, about 0.7071.
// The squares add up to one (0.5 + 0.5), which is the constant power rule the panning tests check.
const float kHalfRoot2 = std::cos(kPi / 4.0f);

// ---------------------------------------------------------------------------
// Pure functions.

TEST(MixerTables, LUTPositionsGoRoundTheListener) {
    // One step is pi/256, so 512 steps make a full turn clockwise from straight ahead. The second
    // half comes back negative: position 320 is (320 - 512) * pi/256 = -3pi/4, to the left. The
    // half-way position 256 is reported as -pi, not +pi, so a comparison at that point has to
    // expect the negative sign.
    const struct {
        int32_t position;
        float radians;
    } cases[] = {{0, 0.0f}, {64, kPi / 4}, {128, kPi / 2}, {192, 3 * kPi / 4}, {256, -kPi}, {320, -3 * kPi / 4},
                 {384, -kPi / 2}, {448, -kPi / 4}};
    for (const auto& c : cases) EXPECT_NEAR(ALu_LUTPosToAngle(c.position), c.radians, 1e-6f) << c.position;
}

// Pins the table that tells how much of a source channel goes to an interleaved output position.
// Channel 0 is left and 1 is right. A layout without a row, such as three outputs, and a channel
// past the second get 0 throughout, so such a combination falls silent instead of reading out of
// the table.
TEST(MixerTables, StereoRoutes) {
    // {outputs, source channel, gains at positions 0..7}
    const struct {
        int32_t outputs;
        int32_t channel;
        float gains[8];
    } cases[] = {
        {1, 0, {0.5f}},
        {1, 1, {0.5f}},
        {2, 0, {1, 0}},
        {2, 1, {0, 1}},
        {4, 0, {1, 0, 1, 0}},
        {4, 1, {0, 1, 0, 1}},
        {6, 0, {1, 0, 0.5f, 0.5f, 1, 0}},
        {6, 1, {0, 1, 0.5f, 0.5f, 0, 1}},
        {8, 0, {1, 0, 0.5f, 0.5f, 1, 0, 1, 0}},
        {8, 1, {0, 1, 0.5f, 0.5f, 0, 1, 0, 1}},
        // 6.1: as 5.1 on the front and side pairs; the back centre gets nothing.
        {7, 0, {1, 0, 0.5f, 0.5f, 1, 0, 0}},
        {7, 1, {0, 1, 0.5f, 0.5f, 0, 1, 0}},
        {3, 0, {0, 0, 0}},
        {2, 2, {0, 0}},
    };
    // Positions at or past the output count are asked for as well and must give 0. Gains a row
    // leaves out are zero-initialised, so short rows such as {0.5f} are complete.
    for (const auto& c : cases)
        for (int32_t p = 0; p < 8; ++p)
            EXPECT_EQ(ALu_StereoRouteGain(c.outputs, c.channel, p), p < c.outputs ? c.gains[p] : 0.0f)
                << c.outputs << " outputs, channel " << c.channel << ", position " << p;
}

// The pick depends on the channel count and the bytes per sample together. A pair with no
// resampler gives a null pointer, which the mixer has to test before calling;
// UnmixableFormatIsSkippedWithANoteButAdvances shows what it does then.
TEST(MixerTables, ResamplerPickedByChannelsAndSampleSize) {
    EXPECT_EQ(ALu_PickResampler(1, 1), &Resample_Mono8);
    EXPECT_EQ(ALu_PickResampler(1, 2), &Resample_Mono16);
    EXPECT_EQ(ALu_PickResampler(1, 4), &Resample_MonoFloat);
    EXPECT_EQ(ALu_PickResampler(2, 1), &Resample_Stereo8);
    EXPECT_EQ(ALu_PickResampler(2, 2), &Resample_Stereo16);
    EXPECT_EQ(ALu_PickResampler(2, 4), &Resample_StereoFloat);
    EXPECT_EQ(ALu_PickResampler(1, 8), nullptr);
    EXPECT_EQ(ALu_PickResampler(4, 2), nullptr);
    EXPECT_EQ(ALu_PickResampler(0, 0), nullptr);
}

TEST(MixerTables, SixteenBitOutputClampsAndTruncates) {
    // The scale is 32768, and the fraction is cut towards zero: 0.99999 * 32768 = 32767.67 gives
    // 32767, and -4.0e-5 * 32768 = -1.31 gives -1. Positive full scale does not fit in 16 bits and
    // stops at 32767, while -1.0 fits exactly. NaN becomes 0, so a broken sample is silent instead
    // of a loud click.
    const struct {
        float mix;
        int16_t out;
    } cases[] = {{1.5f, 32767},     {-2.0f, -32768},    {0.5f, 16384},   {-0.5f, -16384},
                 {0.99999f, 32767}, {-1.0f, -32768},    {0.0f, 0},       {1.0e-5f, 0},
                 {-4.0e-5f, -1},    {std::numeric_limits<float>::infinity(), 32767},
                 {-std::numeric_limits<float>::infinity(), -32768},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        // Starts at a value that is no expected result, so a conversion that writes nothing fails
        // even in the rows that expect 0.
        int16_t out = 12345;
        ALu_ConvertOutput(&c.mix, &out, 1, 2);
        EXPECT_EQ(out, c.out) << c.mix;
    }
    // The same cases as one block, so the wide conversion sees them too, at
    // every offset within its lanes.
    constexpr size_t kCases = sizeof(cases) / sizeof(cases[0]);
    // Twelve cases in a block of 20: the highest index used is 7 + 11 = 18, so the shifted cases
    // stay inside and the rest is zero padding. The length is the same for each shift, so only the
    // place of a case within the block changes.
    for (size_t shift = 0; shift < 8; ++shift) {
        float block[kCases + 8] = {};
        int16_t converted[kCases + 8];
        for (size_t i = 0; i < kCases; ++i) block[shift + i] = cases[i].mix;
        ALu_ConvertOutput(block, converted, static_cast<int32_t>(kCases + 8), 2);
        for (size_t i = 0; i < kCases; ++i)
            EXPECT_EQ(converted[shift + i], cases[i].out) << cases[i].mix << " @" << shift;
    }
    // Float output is a copy; other sample sizes are left alone.
    const float mix[2] = {1.5f, -0.25f};
    // A float device gets the mix without clamping, so 1.5 has to come through as 1.5; the limit
    // belongs to the 16-bit conversion alone.
    float f[2] = {};
    ALu_ConvertOutput(mix, f, 2, 4);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[1], -0.25f);
    // The 7s are markers: with a sample size of 1 the call must return without touching the
    // output.
    uint8_t bytes[2] = {7, 7};
    ALu_ConvertOutput(mix, bytes, 2, 1);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[1], 7);
}

// The last three arguments of ALu_MixGains are the ramp length, the first output frame and the
// frame count. Within the ramp, frame k plays at previous + (next - previous) * k / length, so
// frame 0 still has the old gain and the new one is reached at frame k = length.
TEST(MixerTables, GainRampFromPreviousToNew) {
    // A mono source on two outputs: output 0 ramps 0 -> 1 over 4 frames,
    // output 1 holds 0.5.
    const float scratch[6] = {1, 1, 1, 1, 1, 1};
    // Interleaved: six frames of two outputs, with frame k of output j at 2 * k + j. The mixer
    // adds to this array, so it has to start at zero.
    float mix[12] = {};
    // Gain arrays have nine entries, one per possible output position; the entries not named here
    // are zero.
    const float previous[9] = {0.0f, 0.5f};
    const float next[9] = {1.0f, 0.5f};
    ALu_MixGains(1, scratch, 2, mix, previous, next, 4, 0, 6);
    const float expect0[6] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(mix[2 * k], expect0[k]) << k;
        EXPECT_FLOAT_EQ(mix[2 * k + 1], 0.5f) << k;
    }

    // Without a ramp the previous gain holds; gains at or below 0.001 add nothing.
    float quiet[4] = {};
    // The two values lie on either side of the silence threshold: 0.001 itself still counts as
    // silent, 0.002 is mixed.
    const float small[9] = {0.001f, 0.002f};
    ALu_MixGains(1, scratch, 2, quiet, small, small, 0, 0, 2);
    EXPECT_EQ(quiet[0], 0.0f);
    EXPECT_FLOAT_EQ(quiet[1], 0.002f);

    // A ramp cut short by the count stops part way, and the offset moves the start.
    float cut[8] = {};
    // Offset 1 and count 2 write frames 1 and 2 of the four. The ramp is counted from the offset,
    // not from the start of the block, so frame 1 has gain 0 and frame 2 has 1/4. Frames 0 and 3
    // must keep their zeros.
    ALu_MixGains(1, scratch, 2, cut, previous, next, 4, 1, 2);
    EXPECT_EQ(cut[0], 0.0f);
    EXPECT_EQ(cut[1], 0.0f);
    EXPECT_FLOAT_EQ(cut[2], 0.0f);
    EXPECT_FLOAT_EQ(cut[4], 0.25f);
    EXPECT_EQ(cut[6], 0.0f);
}

// The routing table and the gains work together here: the left and right samples are weighted by
// ALu_StereoRouteGain before the output gain is applied. Positions 2 and 3 get 0.5 * 1.0 + 0.5 *
// 0.25 = 0.625, and positions 4 and 5 repeat the front pair.
TEST(MixerTables, StereoSourceOnFiveOneSpreadsHalfIntoCentreAndLfe) {
    // Left 1.0, right 0.25; every output position at gain 1.
    const float scratch[2] = {1.0f, 0.25f};
    float mix[6] = {};
    float gains[9];
    for (float& g : gains) g = 1.0f;
    ALu_MixGains(2, scratch, 6, mix, gains, gains, 0, 0, 1);
    const float expect[6] = {1.0f, 0.25f, 0.625f, 0.625f, 1.0f, 0.25f};
    for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(mix[j], expect[j]) << j;
}

// ---------------------------------------------------------------------------
// Panning set-up.

TEST(MixerPanning, LayoutsPerDeviceFormat) {
    // The order lists which speaker each interleaved output position feeds. It differs from layout
    // to layout: the quad order runs round the listener from back left, while the larger layouts
    // start with the front pair. An unknown format gives no outputs, and the panning checks are
    // skipped for it.
    const struct {
        int32_t format;
        int32_t outputs;
        std::vector<int32_t> order;
    } cases[] = {
        {AL_FORMAT_MONO16, 1, {kALChannelFC}},
        {AL_FORMAT_STEREO_FLOAT32, 2, {kALChannelFL, kALChannelFR}},
        {AL_FORMAT_QUAD16, 4, {kALChannelBL, kALChannelFL, kALChannelFR, kALChannelBR}},
        {AL_FORMAT_51CHN32, 6, {kALChannelFL, kALChannelFR, kALChannelFC, kALChannelLFE, kALChannelBL, kALChannelBR}},
        {AL_FORMAT_61CHN16, 7,
         {kALChannelFL, kALChannelFR, kALChannelFC, kALChannelLFE, kALChannelSL, kALChannelSR, kALChannelBC}},
        {AL_FORMAT_71CHN16, 8,
         {kALChannelFL, kALChannelFR, kALChannelFC, kALChannelLFE, kALChannelSL, kALChannelSR, kALChannelBL,
          kALChannelBR}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        // A new record for each row, so no panning or order of the layout before can make a row
        // pass.
        ALCdevice_struct device;
        device.format = c.format;
        ALu_InitPanning(&device);
        EXPECT_EQ(device.outputChannels, c.outputs) << c.format;
        for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(device.outputOrder[i], c.order[i]) << c.format;
        // The LFE never takes part in panning, and each direction's power is one.
        for (int32_t p = 0; p < kALPanningPositions && c.outputs > 0; ++p) {
            // The panning table is indexed by speaker constant, not by output position, so
            // outputOrder is needed to get from one to the other.
            EXPECT_EQ(device.panning[p][kALChannelLFE], 0.0f);
            // The sum runs over the whole row of speakers. A sum of squares of one keeps the
            // loudness even while a source moves round; a plain sum of one would make it dip
            // between two speakers.
            float power = 0;
            for (float g : device.panning[p]) power += g * g;
            EXPECT_NEAR(power, 1.0f, 1e-5f) << c.format << " position " << p;
        }
    }
}

// Between two neighbouring speakers the gains are cos and sin of t * pi/2, where t is how far the
// direction has gone from the first speaker to the second. On stereo the two are 180 degrees
// apart, so the pair also has to cover the half circle behind the listener.
TEST(MixerPanning, SpeakerPairsShareEachDirection) {
    ALCdevice_struct stereo;
    stereo.format = AL_FORMAT_STEREO16;
    ALu_InitPanning(&stereo);
    // Ahead: half way between FL (-90) and FR (90).
    EXPECT_NEAR(stereo.panning[0][kALChannelFL], kHalfRoot2, 1e-6f);
    EXPECT_NEAR(stereo.panning[0][kALChannelFR], kHalfRoot2, 1e-6f);
    // 45 degrees right: t = 135/180 of a quarter turn.
    EXPECT_NEAR(stereo.panning[64][kALChannelFL], std::cos(3 * kPi / 8), 1e-6f);
    EXPECT_NEAR(stereo.panning[64][kALChannelFR], std::sin(3 * kPi / 8), 1e-6f);
    // Behind-right (135 degrees) wraps from FR round to FL.
    EXPECT_NEAR(stereo.panning[192][kALChannelFR], std::cos(kPi / 8), 1e-6f);
    // At 135 degrees the direction is 45 of the 180 degrees from FR on to FL, so t = 0.25 and the
    // angle is pi/8: most of the sound stays right and a little comes in on the left.
    EXPECT_NEAR(stereo.panning[192][kALChannelFL], std::sin(kPi / 8), 1e-6f);

    ALCdevice_struct mono;
    mono.format = AL_FORMAT_MONO16;
    ALu_InitPanning(&mono);
    // With one speaker there is no pair to share with, so each direction plays the centre at full
    // gain. The odd stride samples positions between the multiples of 64 the other checks use.
    for (int32_t p = 0; p < kALPanningPositions; p += 37) EXPECT_EQ(mono.panning[p][kALChannelFC], 1.0f);

    ALCdevice_struct surround;
    surround.format = AL_FORMAT_51CHN16;
    ALu_InitPanning(&surround);
    EXPECT_NEAR(surround.panning[0][kALChannelFC], 1.0f, 1e-6f);  // straight ahead: the centre speaker
    // Directly behind, the two back speakers must carry the whole power between them. The check
    // leaves open how they split it.
    EXPECT_NEAR(surround.panning[256][kALChannelBL] * surround.panning[256][kALChannelBL] +
                    surround.panning[256][kALChannelBR] * surround.panning[256][kALChannelBR],
                1.0f, 1e-5f);
}

// ---------------------------------------------------------------------------
// The manual device: a float stereo (or other) device record at 48 kHz, a
// current context on it, and helpers to make buffers and sources.

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override { Open(AL_FORMAT_STEREO_FLOAT32); }
    void TearDown() override { Close(); }

    // Builds the device by hand in the order the mixer needs: the format comes before
    // ALu_InitPanning, which reads it, and the context is made current because mixing does nothing
    // without one. Zeroed times keep a delayed start of one test out of the next, and the error is
    // read once to clear it. Call Close first when a device is already open, or the old device and
    // context leak.
    void Open(int32_t format) {
        device = new ALCdevice_struct();
        device->format = format;
        device->frequency = 48000;
        ALu_InitPanning(device);
        context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
        alPlayTimestamp = 0;
        alLastMixTime = 0;
        alGetError();
    }
    // Undoes Open in reverse: the context stops being current before it is destroyed, and it is
    // destroyed before the device it was created on. A test may call Close and Open itself to
    // change the format; TearDown then closes the second device.
    void Close() {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        delete device;
        context = nullptr;
        device = nullptr;
    }

    // A buffer over bytes the fixture keeps alive.
    int32_t Buffer(int32_t format, std::vector<uint8_t> bytes, int32_t frequency) {
        // The buffer is given a pointer into this storage, so the bytes have to stay where they
        // are. When the outer vector grows it moves the inner vectors, and a moved vector keeps
        // its heap block, so pointers handed out earlier remain valid. The storage goes away with
        // the fixture, after TearDown has closed the context.
        data.push_back(std::move(bytes));
        int32_t id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, format, data.back().data(), static_cast<int32_t>(data.back().size()), frequency);
        EXPECT_EQ(alGetError(), AL_NONE);
        return id;
    }
    // Samples are copied in the host's byte order. A sample is worth its value over 32768, so
    // 16384 plays as 0.5 and 8192 as 0.25.
    int32_t Mono16(const std::vector<int16_t>& samples, int32_t frequency = 48000) {
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return Buffer(AL_FORMAT_MONO16, bytes, frequency);
    }
    // A constant signal interpolates to itself, so the expected level does not depend on the
    // buffer's rate or on the position. Tests of gains, timing and routing use it to keep
    // resampling out of their numbers.
    int32_t Constant16(int16_t value, int32_t frames, int32_t frequency = 48000) {
        return Mono16(std::vector<int16_t>(static_cast<size_t>(frames), value), frequency);
    }
    int32_t Source() {
        int32_t id = 0;
        alGenSources(1, &id);
        return id;
    }
    // A non-spatial source playing `buffer` (AL_BUFFER) at `gain`.
    int32_t Play(int32_t buffer, float gain = 1.0f, bool looping = false) {
        // Non-spatial, so the output is sample times gain without panning. The gain is set before
        // the play, so the first block starts at it instead of ramping. Sources that need a
        // position or a queue are built from Source() directly.
        const int32_t id = Source();
        alSourcei(id, AL_BUFFER, buffer);
        alSourcei(id, AL_SOURCE_NON_SPATIAL, 1);
        alSourcei(id, AL_LOOPING, looping ? 1 : 0);
        alSourcef(id, AL_GAIN, gain);
        alSourcePlay(id);
        EXPECT_EQ(alGetError(), AL_NONE);
        return id;
    }
    // Gives the mixer's own record, for fields the AL calls do not read back, such as the fraction
    // or the current buffer, and for setting states the calls would not produce.
    ALsource_struct* Record(int32_t id) { return ALsource_Find(context, id); }
    int32_t State(int32_t id) {
        int32_t state = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        return state;
    }
    // One block: mix (float output), then advance.
    std::vector<float> Block(int32_t frames) {
        // For float devices only, since the result is a vector of floats; tests on 16-bit devices
        // call ALu_MixData with their own array. Mixing reads from the current position and does
        // not move it, so it has to come first: advancing before it would skip a block of samples.
        std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(ALCdevice_Channels(device->format)));
        ALu_MixData(device, out.data(), frames);
        ALu_UpdatePositions(device, frames);
        return out;
    }

    ALCdevice_struct* device = nullptr;
    ALCcontext_struct* context = nullptr;
    // Bytes behind the buffers. Close does not empty it, so it holds the data of earlier devices
    // until the test ends.
    std::vector<std::vector<uint8_t>> data;
};

// ---------------------------------------------------------------------------
// Spatial parameters.

// A spatial source set up by a table row, read through ALu_CalcSourceParams.
struct SpatialCase {
    const char* name;
    float position[3];
    int32_t model;
    float ref, max, roll;
    // The gain is passed to the call, while the limits go into the record. They clamp the product
    // of gain and distance attenuation, not the gain alone.
    float gain, minGain, maxGain;
    float left, right;  // expected gains of FL and FR
};

TEST_F(MixerTest, DistanceModelsAndPanning) {
    const float r2 = kHalfRoot2;
    // The largest float as maximum distance means no limit in practice.
    const float flt = std::numeric_limits<float>::max();
    // With d the distance, the inverse model gives ref / (ref + roll * (d - ref)), so 1 / (1 + 3)
    // at 4. The linear one gives 1 - roll * (d - ref) / (max - ref): 1 - 4/8 = 0.5 at 6, and 1 +
    // 1/8 = 1.125 at 1. The exponent model gives (d / ref) to the power -roll, so 4^-2 = 1/16. The
    // clamped models first bring d into ref..max. A max at or below ref must give an attenuation
    // of 1, not a division by zero.
    const SpatialCase cases[] = {
        // Straight ahead at the reference distance: both sides cos(pi/4).
        {"ahead", {0, 0, -1}, AL_INVERSE_DISTANCE_CLAMPED, 1, flt, 1, 1, 0, 1, r2, r2},
        // Inside the reference to the right: half the pan vector, the rest ambient.
        {"inside reference", {0.5f, 0, 0}, AL_INVERSE_DISTANCE_CLAMPED, 1, flt, 1, 1, 0, 1, 0.5f * r2,
         0.5f + 0.5f * r2},
        // Inverse clamped at distance 4 to the right: a quarter, all on the right.
        {"inverse clamped at 4", {4, 0, 0}, AL_INVERSE_DISTANCE_CLAMPED, 1, flt, 1, 1, 0, 1, 0, 0.25f},
        {"inverse clamped past max", {0, 0, -8}, AL_INVERSE_DISTANCE_CLAMPED, 1, 2, 1, 1, 0, 1, r2 * 0.5f, r2 * 0.5f},
        {"inverse clamped, ref over max", {0, 0, -8}, AL_INVERSE_DISTANCE_CLAMPED, 4, 2, 1, 1, 0, 1, r2, r2},
        // Unclamped inside the reference: attenuation 2 times gain 0.5; the
        // shortened pan vector and the ambient part add back up to cos(pi/4).
        {"inverse unclamped inside", {0, 0, -0.5f}, AL_INVERSE_DISTANCE, 1, flt, 1, 0.5f, 0, 1, r2, r2},
        // Linear below the reference: attenuation 1.125 before the max-gain clamp.
        {"linear below reference", {0, 0, -1}, AL_LINEAR_DISTANCE, 2, 10, 1, 0.5f, 0, 1, 0.5625f * r2, 0.5625f * r2},
        {"linear below reference, capped", {0, 0, -1}, AL_LINEAR_DISTANCE, 2, 10, 1, 1, 0, 1, r2, r2},
        {"linear clamped half way", {0, 0, -6}, AL_LINEAR_DISTANCE_CLAMPED, 2, 10, 1, 1, 0, 1, 0.5f * r2, 0.5f * r2},
        {"linear, max equals ref", {0, 0, -6}, AL_LINEAR_DISTANCE, 2, 2, 1, 1, 0, 1, r2, r2},
        {"exponent", {0, 0, -4}, AL_EXPONENT_DISTANCE, 1, flt, 2, 1, 0, 1, r2 / 16, r2 / 16},
        {"exponent clamped", {0, 0, -4}, AL_EXPONENT_DISTANCE_CLAMPED, 1, 2, 2, 1, 0, 1, r2 / 4, r2 / 4},
        {"none", {0, 0, -4}, AL_NONE, 1, flt, 1, 1, 0, 1, r2, r2},
        {"unknown model", {0, 0, -4}, 0x1234, 1, flt, 1, 1, 0, 1, r2, r2},
        {"min gain lifts", {0, 0, -1}, AL_NONE, 1, flt, 1, 0, 0.3f, 1, 0.3f * r2, 0.3f * r2},
        {"max gain caps", {0, 0, -1}, AL_NONE, 1, flt, 1, 1, 0, 0.4f, 0.4f * r2, 0.4f * r2},
        {"left", {-2, 0, 0}, AL_NONE, 1, flt, 1, 1, 0, 1, 1, 0},
        {"behind", {0, 0, 3}, AL_NONE, 1, flt, 1, 1, 0, 1, r2, r2},
        // At the listener: no direction, all ambient.
        {"at the listener", {0, 0, 0}, AL_NONE, 0, flt, 1, 1, 0, 1, 1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        // A new source for each row, so fields the row does not name still have their starting
        // values.
        const int32_t id = Source();
        ALsource_struct* s = Record(id);
        // The values go straight into the record. That lets the row with the unknown model reach
        // the calculation, which must then apply no attenuation.
        std::memcpy(s->position, c.position, sizeof s->position);
        s->distanceModel = c.model;
        s->referenceDistance = c.ref;
        s->maxDistance = c.max;
        s->rolloffFactor = c.roll;
        s->minGain = c.minGain;
        s->maxGain = c.maxGain;
        // The result layout: gains for nine output positions, then the Doppler pitch factor at
        // index 9. Positions the device does not have must be written as 0, because the array
        // comes in uninitialised.
        float out[10];
        ALu_CalcSourceParams(s, context, device, c.gain, out);
        EXPECT_NEAR(out[0], c.left, 2e-6f) << c.name;
        EXPECT_NEAR(out[1], c.right, 2e-6f) << c.name;
        for (int i = 2; i < 9; ++i) EXPECT_EQ(out[i], 0.0f) << c.name;
        EXPECT_FLOAT_EQ(out[9], 1.0f) << c.name;
    }
}

TEST_F(MixerTest, ListenerFrameAndGain) {
    const int32_t id = Source();
    ALsource_struct* s = Record(id);
    const float p[3] = {10, 0, 5};
    std::memcpy(s->position, p, sizeof p);
    // No attenuation by distance, so the numbers below come from panning and the listener's gain
    // of 0.5 alone.
    s->distanceModel = AL_NONE;
    float out[10];

    // A listener at (10, 0, 0) facing +z with y up has the source straight ahead.
    alListener3f(AL_POSITION, 10, 0, 0);
    // Three floats for the facing direction, then three for up. From (10, 0, 0) the source is at
    // (0, 0, 5), which is straight ahead for a listener facing +z.
    const float orientation[6] = {0, 0, 1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 0.5f);
    ALu_CalcSourceParams(s, context, device, 1.0f, out);
    EXPECT_NEAR(out[0], 0.5f * kHalfRoot2, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f * kHalfRoot2, 1e-6f);

    // Turned to face +x (right = at x up = +z), the source at +z lies to the right.
    const float facingX[6] = {1, 0, 0, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, facingX);
    ALu_CalcSourceParams(s, context, device, 1.0f, out);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);

    // A relative source ignores where the listener is and how it faces.
    s->relative = true;
    const float ahead[3] = {0, 0, -1};
    std::memcpy(s->position, ahead, sizeof ahead);
    ALu_CalcSourceParams(s, context, device, 1.0f, out);
    EXPECT_NEAR(out[0], 0.5f * kHalfRoot2, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f * kHalfRoot2, 1e-6f);
}

// The angle between the source's direction and the line to the listener is compared with the cone
// angles as they stand, without halving them. Between the edges the gain is interpolated: 135
// degrees is half way from 90 to 180, so 1 + (0.2 - 1) * 0.5 = 0.6. A zero direction has no angle
// and switches the cone off.
TEST_F(MixerTest, ConeShapesTheGain) {
    // The source sits ahead of the listener at distance 1 and points along
    // `direction`; {inner, outer} = {90, 180}, outer gain 0.2.
    const struct {
        float direction[3];
        float cone;
    } cases[] = {
        {{0, 0, 1}, 1.0f},                                      // facing the listener: 0 degrees
        {{1, 0, 0}, 1.0f},                                      // 90 degrees: the inner edge
        {{0.70710678f, 0, -0.70710678f}, 0.6f},                 // 135 degrees
        {{0, 0, -1}, 0.2f},                                     // facing away: 180 degrees
        {{0, 0, 0}, 1.0f},                                      // no direction
    };
    for (const auto& c : cases) {
        const int32_t id = Source();
        ALsource_struct* s = Record(id);
        // Distance 1 is the reference distance a new source starts with, so the default model
        // attenuates nothing and the cone is the one factor left besides the panning.
        s->position[2] = -1;
        std::memcpy(s->direction, c.direction, sizeof s->direction);
        s->coneInnerAngle = 90;
        s->coneOuterAngle = 180;
        s->coneOuterGain = 0.2f;
        float out[10];
        ALu_CalcSourceParams(s, context, device, 1.0f, out);
        EXPECT_NEAR(out[0], c.cone * kHalfRoot2, 1e-5f) << c.direction[0] << "," << c.direction[2];
    }
    // Beyond a narrower outer angle the outer gain holds.
    const int32_t id = Source();
    ALsource_struct* s = Record(id);
    s->position[2] = -1;
    // The source faces away, 180 degrees off its axis. Carrying the slope from 30 to 60 on to that
    // angle would give a negative gain, 1 - 0.9 * 5 = -3.5, so the interpolation has to stop at
    // the outer edge.
    s->direction[2] = -1;
    s->coneInnerAngle = 30;
    s->coneOuterAngle = 60;
    s->coneOuterGain = 0.1f;
    float out[10];
    ALu_CalcSourceParams(s, context, device, 1.0f, out);
    EXPECT_NEAR(out[0], 0.1f * kHalfRoot2, 1e-6f);
}

TEST_F(MixerTest, DopplerPitchFactor) {
    // The source 10 units ahead; velocities along the line to the listener.
    const struct {
        const char* name;
        float sourceVz, listenerVz, sourceFactor;
        float pitch;
    } cases[] = {
        {"still", 0, 0, 1, 1.0f},
        {"source approaching", 34.33f, 0, 1, 343.3f / (343.3f - 34.33f)},
        {"source receding", -34.33f, 0, 1, 343.3f / (343.3f + 34.33f)},
        {"listener approaching", 0, -34.33f, 1, (343.3f + 34.33f) / 343.3f},
        {"half factor", 34.33f, 0, 0.5f, 343.3f / (343.3f - 0.5f * 34.33f)},
        {"factor 0", 34.33f, 0, 0, 1.0f},
        {"faster than sound", 1e6f, 0, 1, 343.3f / (343.3f - (343.3f - 1.0f))},
        {"receding faster than sound", -1e6f, 0, 1, 343.3f / (343.3f - (1.0f - 343.3f))},
    };
    for (const auto& c : cases) {
        const int32_t id = Source();
        ALsource_struct* s = Record(id);
        s->position[2] = -10;
        s->velocity[2] = c.sourceVz;
        s->dopplerFactor = c.sourceFactor;
        // The listener belongs to the context and outlives the row, so its velocity is set each
        // time, zero included. The sources are new in each row.
        alListener3f(AL_VELOCITY, 0, 0, c.listenerVz);
        float out[10];
        ALu_CalcSourceParams(s, context, device, 1.0f, out);
        EXPECT_NEAR(out[9], c.pitch, c.pitch * 1e-5f) << c.name;
    }
}

// Pins which factors a non-spatial source keeps. Panning and Doppler are left out, so its speed of
// 300 must not change the pitch, but distance and gain still count. Each of the six outputs gets
// the full value instead of a share of the power.
TEST_F(MixerTest, NonSpatialSourcePlaysEveryOutputAtPlainGainAndPitch) {
    Close();
    Open(AL_FORMAT_51CHN32);
    const int32_t id = Source();
    ALsource_struct* s = Record(id);
    s->nonSpatial = true;
    s->position[0] = 50;
    s->velocity[0] = -300;
    float out[10];
    // Unpanned, but still attenuated by its distance (50, inverse clamped).
    ALu_CalcSourceParams(s, context, device, 0.75f, out);
    // With reference and rolloff at 1 the attenuation at distance 50 is 1 / (1 + 49), so each
    // output gets 0.75 / 50 = 0.015.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[i], 0.75f / 50) << i;
    for (int i = 6; i < 9; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(out[9], 1.0f);

    s->distanceModel = AL_NONE;
    ALu_CalcSourceParams(s, context, device, 0.75f, out);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[i], 0.75f) << i;

    // A spatial source on 5.1 gives the LFE the plain gain.
    s->nonSpatial = false;
    ALu_CalcSourceParams(s, context, device, 0.75f, out);
    // The panning table has 0 for the LFE, so a panned value would leave it silent for spatial
    // sources; the plain gain is what reaches it.
    EXPECT_FLOAT_EQ(out[3], 0.75f);
}

// A NaN gain would spread through the whole sum, since the sources share one mix, so it has to be
// caught per source. A bad position takes away direction and distance and silences the source. A
// bad velocity affects the pitch alone, which falls back to 1, and the row does not ask for
// silence.
TEST_F(MixerTest, NonFiniteInputsMixAsSilenceAtPlainPitch) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float position[3];
        float velocity[3];
        float listener[3];
        bool silent;
    } cases[] = {
        {"nan position", {nan, 0, -1}, {0, 0, 0}, {0, 0, 0}, true},
        {"infinite position", {inf, 0, 0}, {0, 0, 0}, {0, 0, 0}, true},
        {"nan listener", {0, 0, -1}, {0, 0, 0}, {nan, nan, nan}, true},
        {"nan velocity", {0, 0, -1}, {nan, nan, nan}, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        // Set in each row because the listener is shared; otherwise the NaN position of one row
        // would still be there in the next.
        alListener3f(AL_POSITION, c.listener[0], c.listener[1], c.listener[2]);
        const int32_t id = Source();
        ALsource_struct* s = Record(id);
        std::memcpy(s->position, c.position, sizeof s->position);
        std::memcpy(s->velocity, c.velocity, sizeof s->velocity);
        float out[10];
        ALu_CalcSourceParams(s, context, device, 1.0f, out);
        for (int i = 0; i < 9; ++i) EXPECT_TRUE(std::isfinite(out[i])) << c.name << " " << i;
        if (c.silent) {
            EXPECT_EQ(out[0], 0.0f) << c.name;
            EXPECT_EQ(out[1], 0.0f) << c.name;
        }
        EXPECT_EQ(out[9], 1.0f) << c.name;
    }

    // Mixed on a 16-bit device, such a source leaves silence, not noise.
    alListener3f(AL_POSITION, 0, 0, 0);
    Close();
    Open(AL_FORMAT_STEREO16);
    const int32_t id = Source();
    alSourcei(id, AL_BUFFER, Constant16(16384, 64));
    alSource3f(id, AL_POSITION, nan, nan, nan);
    alSourcePlay(id);
    // 64 stereo frames filled with 99, so the zeros below have to be written by the mixer and
    // cannot be left over from the vector.
    std::vector<int16_t> out(128, 99);
    ALu_MixData(device, out.data(), 64);
    for (int16_t v : out) EXPECT_EQ(v, 0);
    ALu_UpdatePositions(device, 64);
    EXPECT_EQ(State(id), AL_STOPPED);  // it still advanced at the plain pitch
}

// ---------------------------------------------------------------------------
// Steps and resampling.

TEST_F(MixerTest, FixedPointStep) {
    // The step is how far a source moves per output frame, with 14 bits of fraction, so 16384 is
    // one buffer frame. It is buffer rate / device rate * pitch * factor * 16384, cut to a whole
    // number: 44100 / 48000 gives 15052.8 and so 15052. A huge pitch stops at kALMaxStep instead
    // of overflowing the integer, and a rate or factor of 0 gives a step of 0.
    const struct {
        int32_t bufferFrequency;
        float pitch;
        float pitchFactor;
        int64_t step;
    } cases[] = {
        {44100, 1, 1, 15052},
        {48000, 1, 1, 16384},
        {24000, 1, 1, 8192},
        {48000, 2, 1, 32768},
        {48000, 1, 1.5f, 24576},
        {48000, 0.001f, 1, 16},
        {48000, 1e30f, 1, kALMaxStep},
        {48000, 1, 0, 0},
        {0, 1, 1, 0},
    };
    const int32_t id = Source();
    ALsource_struct* s = Record(id);
    for (const auto& c : cases) {
        ALbuffer_struct b{};
        b.frequency = c.bufferFrequency;
        s->pitch = c.pitch;
        EXPECT_EQ(ALu_SourceStep(s, &b, device, c.pitchFactor), c.step) << c.bufferFrequency << " " << c.pitch;
    }
}

// Whole frames and fraction must both follow from the summed steps: 1000 * 15052 = 15052000, which
// is 918 frames and a remainder of 11488. Dropping the remainder at the end of a block would make
// the pitch drift and click at each boundary.
TEST_F(MixerTest, A44kBufferAdvances15052PerFrame) {
    const int32_t id = Play(Constant16(0, 44100, 44100));
    Block(1000);
    ALsource_struct* s = Record(id);
    const uint64_t acc = 1000ull * 15052;
    EXPECT_EQ(s->playPosition, acc >> 14);
    EXPECT_EQ(s->fraction, acc & 0x3FFF);
}

TEST_F(MixerTest, LinearInterpolationAtHalfSpeed) {
    // 24 kHz on 48 kHz: every other output frame is a midpoint.
    const int32_t id = Play(Mono16({0, 8192, 16384, -16384}, 24000));
    const std::vector<float> out = Block(8);
    // The step is 8192, half a frame. Frame 5 lies between 0.5 and -0.5 and gives 0. Frame 7 lies
    // past the last sample, which has no successor, so that sample is held instead of reading
    // beyond the buffer.
    const float expect[8] = {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.0f, -0.5f, -0.5f};
    for (int k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(out[2 * k], expect[k]) << k;
        EXPECT_FLOAT_EQ(out[2 * k + 1], expect[k]) << k;
    }
    EXPECT_EQ(State(id), AL_STOPPED);
    // Eight output frames use up exactly four buffer frames, so the source ends with this block
    // and its position goes back to the start.
    EXPECT_EQ(Record(id)->playPosition, 0u);
}

// Each output frame k of a source read from frame 0 at `step` is the linear
// interpolation the fixed-point position k * step names.
std::vector<float> ReferenceResample(const std::vector<float>& samples, int64_t step, int32_t frames) {
    std::vector<float> out;
    for (int32_t k = 0; k < frames; ++k) {
        // Worked out from k each time, not summed up, so a mixer that loses part of its fraction
        // between blocks disagrees with it from the second block on.
        const uint64_t acc = static_cast<uint64_t>(k) * static_cast<uint64_t>(step);
        const uint64_t i = acc >> 14;
        // The list ends where the samples end and may be shorter than `frames`; the caller expects
        // silence from there on.
        if (i >= samples.size()) break;
        const float f = static_cast<float>(acc & 0x3FFF) / 16384.0f;
        const float next = i + 1 < samples.size() ? samples[i + 1] : samples[i];
        out.push_back((1.0f - f) * samples[i] + f * next);
    }
    return out;
}

TEST_F(MixerTest, ResampledFramesFollowTheFixedPointPosition) {
    const struct {
        const char* name;
        int32_t format;
        int32_t frequency;
        float pitch;
        int32_t deviceFormat;
    } cases[] = {
        {"16-bit 44.1k", AL_FORMAT_MONO16, 44100, 1.0f, AL_FORMAT_STEREO_FLOAT32},
        {"8-bit 22.05k", AL_FORMAT_MONO8, 22050, 1.0f, AL_FORMAT_STEREO_FLOAT32},
        {"float 44.1k at pitch 1.37", AL_FORMAT_MONO_FLOAT32, 44100, 1.37f, AL_FORMAT_STEREO_FLOAT32},
        {"16-bit at pitch 3.3", AL_FORMAT_MONO16, 48000, 3.3f, AL_FORMAT_STEREO_FLOAT32},
        {"16-bit, huge steps", AL_FORMAT_MONO16, 48000, 32768.0f, AL_FORMAT_STEREO_FLOAT32},
        {"16-bit 44.1k on a mono device", AL_FORMAT_MONO16, 44100, 1.0f, AL_FORMAT_MONO_FLOAT32},
        {"8-bit at pitch 0.37 on a mono device", AL_FORMAT_MONO8, 48000, 0.37f, AL_FORMAT_MONO_FLOAT32},
    };
    constexpr int32_t kFrames = 300000;
    // An odd block length, so most steps leave a fraction at the block's end that the next block
    // has to pick up.
    constexpr int32_t kBlock = 509;
    for (const auto& c : cases) {
        Close();
        Open(c.deviceFormat);
        std::vector<float> expectSamples(kFrames);
        std::vector<uint8_t> bytes;
        // A fixed seed and a generator that wraps at 32 bits give the same noise on each run.
        // Noise is used because with a constant or smooth signal a read one frame off could pass
        // unnoticed. The samples are taken from the high bits, since the low bits of such a
        // generator repeat quickly.
        uint32_t x = 777u;
        for (int32_t i = 0; i < kFrames; ++i) {
            x = x * 1664525u + 1013904223u;
            if (c.format == AL_FORMAT_MONO8) {
                const uint8_t v = static_cast<uint8_t>(x >> 24);
                bytes.push_back(v);
                // 8-bit samples are unsigned with silence at 128, and 0.0078125 is 1/128: 192
                // becomes 0.5 and 0 becomes -1.
                expectSamples[i] = (static_cast<int32_t>(v) - 128) * 0.0078125f;
            } else if (c.format == AL_FORMAT_MONO16) {
                const int16_t v = static_cast<int16_t>(x >> 16);
                // The low byte goes first, which is the order a little-endian host reads back.
                bytes.push_back(static_cast<uint8_t>(v & 0xFF));
                bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
                expectSamples[i] = v * 0.000030517578125f;
            } else {
                // The top 24 bits, moved to the range from -2^23 up and divided by 2^23, lie in -1
                // to just under 1 and fit a float exactly, so nothing is rounded before the
                // comparison.
                const float v = static_cast<float>(static_cast<int32_t>(x >> 8) - (1 << 23)) / (1 << 23);
                uint8_t raw[4];
                std::memcpy(raw, &v, 4);
                bytes.insert(bytes.end(), raw, raw + 4);
                expectSamples[i] = v;
            }
        }
        const int32_t id = Source();
        alSourcei(id, AL_BUFFER, Buffer(c.format, bytes, c.frequency));
        alSourcei(id, AL_SOURCE_NON_SPATIAL, 1);
        alSourcef(id, AL_PITCH, c.pitch);
        alSourcePlay(id);
        // ALu_SourceStep needs just the rate from the buffer, so a bare record will do. Taking the
        // step from the mixer's own function keeps its truncation and its cap in the reference;
        // the step's value has its own test.
        ALbuffer_struct b{};
        b.frequency = c.frequency;
        const int64_t step = ALu_SourceStep(Record(id), &b, device, 1.0f);
        const std::vector<float> expect = ReferenceResample(expectSamples, step, 3 * kBlock);
        const int32_t channels = ALCdevice_Channels(c.deviceFormat);
        std::vector<float> got;
        for (int block = 0; block < 3; ++block) {
            const std::vector<float> out = Block(kBlock);
            // The first output of each frame stands for the rest, since a non-spatial mono source
            // plays alike on both sides.
            for (int32_t k = 0; k < kBlock; ++k) got.push_back(out[static_cast<size_t>(k) * channels]);
        }
        // A mono device plays the centre at the plain gain; both carry the samples as they are.
        ASSERT_LE(expect.size(), got.size()) << c.name;
        // Compared for exact equality, so the mixer has to round as ReferenceResample does.
        // Writing the same interpolation with its terms arranged differently can change the last
        // bit and fail here.
        for (size_t k = 0; k < expect.size(); ++k) ASSERT_EQ(got[k], expect[k]) << c.name << " frame " << k;
        // Covers rows whose step is large enough to run off the end of the buffer: what follows
        // must be silence, not stale samples.
        for (size_t k = expect.size(); k < got.size(); ++k) ASSERT_EQ(got[k], 0.0f) << c.name << " frame " << k;
    }
}

TEST_F(MixerTest, EveryBufferFormatConvertsToTheSameLevel) {
    // Half scale in each format; stereo buffers carry (half, quarter).
    auto bytesOf = [](const auto& v) {
        // Copies the samples' memory as it is, for 16-bit and float vectors alike.
        std::vector<uint8_t> b(sizeof v[0] * v.size());
        std::memcpy(b.data(), v.data(), b.size());
        return b;
    };
    const struct {
        const char* name;
        int32_t format;
        std::vector<uint8_t> bytes;
        float left, right;
    } cases[] = {
        {"mono8", AL_FORMAT_MONO8, {192, 192, 192, 192}, 0.5f, 0.5f},
        {"mono16", AL_FORMAT_MONO16, bytesOf(std::vector<int16_t>{16384, 16384, 16384, 16384}), 0.5f, 0.5f},
        {"mono float", AL_FORMAT_MONO_FLOAT32, bytesOf(std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}), 0.5f, 0.5f},
        {"stereo8", AL_FORMAT_STEREO8, {192, 160, 192, 160, 192, 160, 192, 160}, 0.5f, 0.25f},
        {"stereo16", AL_FORMAT_STEREO16,
         bytesOf(std::vector<int16_t>{16384, 8192, 16384, 8192, 16384, 8192, 16384, 8192}), 0.5f, 0.25f},
        {"stereo float", AL_FORMAT_STEREO_FLOAT32,
         bytesOf(std::vector<float>{0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f}), 0.5f, 0.25f},
    };
    for (const auto& c : cases) {
        // The buffer's rate equals the device's, so each output frame is one buffer frame and no
        // interpolation takes part. In 8 bits 192 is (192 - 128) / 128 = 0.5 and 160 is 0.25.
        const int32_t id = Play(Buffer(c.format, c.bytes, 48000));
        const std::vector<float> out = Block(4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(out[2 * k], c.left) << c.name << " frame " << k;
            EXPECT_FLOAT_EQ(out[2 * k + 1], c.right) << c.name << " frame " << k;
        }
        // Block sums the sources that play, so this one must not be heard in the next row.
        alSourceStop(id);
    }
}

TEST_F(MixerTest, UnmixableFormatIsSkippedWithANoteButAdvances) {
    // The hook is a plain function pointer and its lambda cannot capture, so the text has to live
    // in static storage. It is cleared because it would keep its content if the test ran again in
    // one process.
    static std::string console;
    console.clear();
    const DebugOutputHook previous = DebugOutput_SetHook([](const char* text) { console += text; });
    const std::vector<double> samples(4, 0.5);
    std::vector<uint8_t> bytes(samples.size() * sizeof(double));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    data.push_back(bytes);
    // alBufferData refuses doubles, so the record is filled by hand.
    int32_t bid = 0;
    alGenBuffers(1, &bid);
    // The fields are filled in to agree with each other: one channel of 8 bytes makes a frame size
    // of 8, and 32 bytes make 4 frames. The advance relies on the frame count even though no
    // sample is read.
    ALbuffer_struct* b = ALbuffer_Find(context, bid);
    b->data = data.back().data();
    b->size = static_cast<int32_t>(bytes.size());
    b->format = AL_FORMAT_MONO_DOUBLE_EXT;
    b->frequency = 48000;
    b->frameSize = 8;
    b->frames = 4;
    const int32_t id = Play(bid);
    const std::vector<float> out = Block(2);
    // Put back before the checks, so the hook does not stay installed after the test.
    DebugOutput_SetHook(previous);
    EXPECT_EQ(console, "no mixing function for 1 source channels 8 source bytes\n");
    for (float v : out) EXPECT_EQ(v, 0.0f);
    // A source that cannot be heard still keeps time: two frames mixed, two frames on. Otherwise
    // it would never end and a queue behind it would never be reached.
    EXPECT_EQ(Record(id)->playPosition, 2u);
}

// ---------------------------------------------------------------------------
// Gains over blocks.

TEST_F(MixerTest, FirstBlockStartsWithoutRampThenGainChangesRamp) {
    const int32_t id = Play(Constant16(16384, 4800), 0.5f);
    std::vector<float> out = Block(100);
    // Half scale times gain 0.5 from the very first frame. A ramp up from 0 would soften the
    // attack of each sound.
    for (float v : out) EXPECT_FLOAT_EQ(v, 0.25f);
    float gain = 0;
    alGetSourcef(id, AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.5f);

    // The new gain reads back only after the next block, which ramps to it.
    alSourcef(id, AL_GAIN, 1.0f);
    alGetSourcef(id, AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.5f);
    out = Block(100);
    // The ramp spans the block: frame 0 still plays at the old gain, and frame 99 reaches 0.25 +
    // 0.25 * 0.99 = 0.4975. The next block goes on at 0.5, so there is no jump at the boundary.
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_NEAR(out[2 * 50], 0.25f + 0.25f * 50 / 100, 1e-5f);
    EXPECT_NEAR(out[2 * 99], 0.25f + 0.25f * 99 / 100, 1e-5f);
    alGetSourcef(id, AL_GAIN, &gain);
    EXPECT_EQ(gain, 1.0f);
    // The target has become the previous gain, so a third block holds it level.
    out = Block(100);
    for (float v : out) EXPECT_NEAR(v, 0.5f, 1e-6f);
}

TEST_F(MixerTest, SourcesAddAndSixteenBitOutputClamps) {
    Close();
    Open(AL_FORMAT_STEREO16);
    Play(Constant16(24576, 64));  // 0.75
    Play(Constant16(24576, 64));
    Play(Constant16(-32768, 64), 0.25f);  // -0.25
    // Block returns floats, so the 16-bit output is fetched with ALu_MixData itself. Clamping
    // comes after the sum, 0.75 + 0.75 - 0.25 = 1.25; clamping after each added source would give
    // 1 - 0.25 = 0.75 instead.
    std::vector<int16_t> out(2 * 16);
    ALu_MixData(device, out.data(), 16);
    for (int16_t v : out) EXPECT_EQ(v, 32767);  // 1.25 clamps

    std::vector<int16_t> quiet(2 * 16);
    // Sources are numbered from 1 in a new context, so 1 and 2 are the two loud ones. The
    // positions have not moved, since ALu_MixData does not advance, and the third source is left
    // alone at -0.25 * 32768 = -8192.
    alSourceStop(1);
    alSourceStop(2);
    ALu_MixData(device, quiet.data(), 16);
    for (int16_t v : quiet) EXPECT_EQ(v, -8192);
}

TEST_F(MixerTest, ListenerMaskRoutesSourcesToDevices) {
    const int32_t heard = Play(Constant16(16384, 4800));
    const int32_t other = Play(Constant16(16384, 4800));
    // A source is mixed when its mask and the device's share a bit. Mask 2 has nothing in common
    // with the device until that is set to 3, and then both sources add up to 1.0.
    alSourceListenerMask(other, 2);
    std::vector<float> out = Block(10);
    for (float v : out) EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(Record(heard)->playPosition, 10u);
    device->listenerMask = 3;
    out = Block(10);
    for (float v : out) EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(MixerTest, DelayedStartLinesUpWithThePlayTime) {
    const int64_t last = 5000000;
    // Times are in microseconds. Both are set before the play, so the source starts with a start
    // time that lies inside the next block.
    alLastMixTime = last;
    alPlayTimestamp = last + 10000;  // 10 ms into the next block: 480 frames at 48 kHz
    const int32_t id = Play(Constant16(16384, 48000));
    const std::vector<float> out = Block(1600);
    EXPECT_EQ(out[2 * 479], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 480], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 1599 + 1], 0.5f);
    // The frames of the block that were left after the wait, 1600 - 480 = 1120. The position moves
    // by those alone; counting the silent ones too would skip the first 480 samples.
    EXPECT_EQ(Record(id)->delayedFrames, 1120);
    EXPECT_EQ(Record(id)->playPosition, 1120u);

    // The delay counts output frames, whatever the buffer's rate.
    alLastMixTime = last;
    alPlayTimestamp = last + 10000;
    const int32_t slow = Play(Constant16(16384, 48000, 24000));
    // Set again after the play so that the start still lies 10 ms after the last mix when the
    // block is made.
    alLastMixTime = last;
    const std::vector<float> slowOut = Block(1600);
    EXPECT_EQ(Record(slow)->delayedFrames, 1120);
    EXPECT_FLOAT_EQ(slowOut[2 * 479], 0.5f);  // only the first source so far
    EXPECT_FLOAT_EQ(slowOut[2 * 480], 1.0f);
    // 1120 output frames at half speed are 560 buffer frames. The first source is already running
    // and is not held back a second time.
    EXPECT_EQ(Record(slow)->playPosition, 560u);
    alSourceStop(id);
    alSourceStop(slow);

    // A start time a whole block or more away plays at once.
    alLastMixTime = last;
    // 40 ms are 1920 frames at 48 kHz, more than the 1600 of the block, so the start time is
    // ignored and the source plays from frame 0.
    alPlayTimestamp = last + 40000;
    const int32_t later = Play(Constant16(16384, 48000));
    alLastMixTime = last;
    Block(1600);
    EXPECT_EQ(Record(later)->delayedFrames, 0);
    EXPECT_EQ(Record(later)->playPosition, 1600u);
}

// ---------------------------------------------------------------------------
// Advancing through buffers.

TEST_F(MixerTest, OneFrameLoopKeepsPlaying) {
    // The hardest loop for the interpolation: the frame after the last one is the frame itself.
    // The step is below one frame and the position wraps many times in a block, yet it must never
    // reach frame 1, which does not exist, and the loop must not count as ended.
    const int32_t id = Play(Constant16(16384, 1, 44100), 1.0f, true);
    for (int block = 0; block < 3; ++block) {
        const std::vector<float> out = Block(256);
        for (float v : out) ASSERT_FLOAT_EQ(v, 0.5f) << block;
        EXPECT_EQ(State(id), AL_PLAYING);
        EXPECT_EQ(Record(id)->playPosition, 0u);
    }
}

TEST_F(MixerTest, LoopWrapsToTheLoopStart) {
    // Four frames at the device rate, 10 frames mixed: 0 1 2 3 0 1 2 3 0 1.
    const int32_t id = Play(Mono16({0, 4096, 8192, 12288}), 1.0f, true);
    const std::vector<float> out = Block(10);
    for (int k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(out[2 * k], 0.125f * (k % 4)) << k;
    // Ten frames into a loop of four: 10 - 2 * 4 = 2, so the next block goes on with the third
    // sample.
    EXPECT_EQ(Record(id)->playPosition, 2u);
    EXPECT_EQ(State(id), AL_PLAYING);
}

TEST_F(MixerTest, QueueEndingMidBlockLeavesSilenceAndStops) {
    const int32_t a = Constant16(16384, 100);
    const int32_t b = Constant16(8192, 100);
    const int32_t id = Source();
    alSourcei(id, AL_SOURCE_NON_SPATIAL, 1);
    // The buffers play in the order of this array, 100 frames each, so 200 of the 256 frames have
    // sound.
    const int32_t ids[2] = {a, b};
    alSourceQueueBuffers(id, 2, ids);
    alSourcePlay(id);
    const std::vector<float> out = Block(256);
    EXPECT_FLOAT_EQ(out[2 * 0], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 98], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.25f);  // continues into the second buffer
    EXPECT_FLOAT_EQ(out[2 * 199], 0.25f);
    for (int k = 200; k < 256; ++k) ASSERT_EQ(out[2 * k], 0.0f) << k;
    EXPECT_EQ(State(id), AL_STOPPED);
    ALsource_struct* s = Record(id);
    EXPECT_EQ(s->playPosition, 0u);
    // A queue that has run out has no current buffer and counts both buffers as processed, so they
    // can be taken off. A source with a single AL_BUFFER differs: it keeps its buffer, as
    // BufferSourceEndsWithItsBufferStillCurrent shows.
    EXPECT_EQ(s->currentBuffer, nullptr);
    int32_t processed = 0;
    alGetSourcei(id, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 2);
}

TEST_F(MixerTest, QueueAdvancesOneBufferAtATime) {
    const int32_t ids[3] = {Constant16(1, 100), Constant16(2, 100), Constant16(3, 100)};
    const int32_t id = Source();
    alSourceQueueBuffers(id, 3, ids);
    alSourcePlay(id);
    Block(150);
    ALsource_struct* s = Record(id);
    EXPECT_EQ(s->processed, 1);
    // The position counts within the current buffer, not from the start of the queue: 150 - 100 =
    // 50. The first buffer is counted as processed as soon as it is passed, while the source plays
    // on.
    EXPECT_EQ(s->playPosition, 50u);
    EXPECT_EQ(s->currentBuffer, ALbuffer_Find(context, ids[1]));
    EXPECT_EQ(State(id), AL_PLAYING);
}

TEST_F(MixerTest, BufferSourceEndsWithItsBufferStillCurrent) {
    const int32_t buffer = Constant16(16384, 50);
    const int32_t id = Play(buffer);
    const std::vector<float> out = Block(64);
    EXPECT_FLOAT_EQ(out[2 * 49], 0.5f);
    EXPECT_EQ(out[2 * 50], 0.0f);
    EXPECT_EQ(State(id), AL_STOPPED);
    EXPECT_EQ(Record(id)->playPosition, 0u);
    // The buffer stays attached after the end, which is what lets the next play work without
    // setting it again.
    EXPECT_EQ(Record(id)->currentBuffer, ALbuffer_Find(context, buffer));
    // Playing again starts it from the beginning.
    alSourcePlay(id);
    const std::vector<float> again = Block(8);
    EXPECT_FLOAT_EQ(again[0], 0.5f);
}

TEST_F(MixerTest, PositionPastTheEndWrapsOrEndsBeforeAnyRead) {
    const int32_t looping = Play(Mono16({0, 8192, 16384, 24576}), 1.0f, true);
    // Written into the record by hand. A looping source takes the position modulo its length, 4002
    // mod 4 = 2, so the first two outputs are samples 2 and 3.
    Record(looping)->playPosition = 4 * 1000 + 2;  // far past the end
    const int32_t ended = Play(Constant16(16384, 4));
    // Without a loop such a position ends the source, and it must do so before the mixer turns the
    // position into an address far outside the four frames.
    Record(ended)->playPosition = 1u << 30;
    const std::vector<float> out = Block(2);
    EXPECT_FLOAT_EQ(out[0], 0.5f);   // frame 2 of the loop; the other adds nothing
    EXPECT_FLOAT_EQ(out[2], 0.75f);
    EXPECT_EQ(State(ended), AL_STOPPED);
    EXPECT_EQ(State(looping), AL_PLAYING);
}

TEST_F(MixerTest, QueueOfMixedFormatsChangesResamplerAtTheBoundary) {
    const int32_t mono = Constant16(16384, 4);
    // Left at 255 and right at 128, which is silence in 8 bits: the right output stays 0 only if
    // the data is read as stereo.
    const std::vector<uint8_t> stereo = {255, 128, 255, 128, 255, 128, 255, 128};
    const int32_t st = Buffer(AL_FORMAT_STEREO8, stereo, 48000);
    const int32_t id = Source();
    alSourcei(id, AL_SOURCE_NON_SPATIAL, 1);
    const int32_t ids[2] = {mono, st};
    alSourceQueueBuffers(id, 2, ids);
    alSourcePlay(id);
    // The first block stops reading at the format change; the advance still
    // moves into the stereo buffer, whose resampler the next block uses.
    std::vector<float> out = Block(6);
    EXPECT_FLOAT_EQ(out[2 * 3], 0.5f);
    EXPECT_EQ(out[2 * 4], 0.0f);
    // Six frames take the position through the four mono frames and two into the stereo buffer.
    // The second block therefore plays stereo frames 2 and 3, and the first two are never heard.
    EXPECT_EQ(Record(id)->currentBuffer, ALbuffer_Find(context, st));
    out = Block(2);
    EXPECT_FLOAT_EQ(out[0], 127.0f / 128.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST_F(MixerTest, NothingHappensWithoutACurrentContext) {
    Play(Constant16(16384, 64));
    alcMakeContextCurrent(nullptr);
    // The 9s are markers: without a current context the output must not even be cleared.
    std::vector<float> out(8, 9.0f);
    ALu_MixData(device, out.data(), 4);
    ALu_UpdatePositions(device, 4);
    for (float v : out) EXPECT_EQ(v, 9.0f);
    alcMakeContextCurrent(context);
    // The source was playing, so a position still at 0 shows that the advance was skipped along
    // with the mix.
    EXPECT_EQ(Record(1)->playPosition, 0u);
}

TEST_F(MixerTest, SurroundDeviceRoutesAStereoSource) {
    Close();
    Open(AL_FORMAT_51CHN32);
    const std::vector<uint8_t> bytes = {255, 128, 255, 128};  // left only
    Play(Buffer(AL_FORMAT_STEREO8, bytes, 48000));
    const std::vector<float> out = Block(1);
    const float l = 127.0f / 128.0f;
    // The left channel's row of the six-output routing table, scaled by the sample: full on
    // positions 0 and 4, half on 2 and 3, and nothing on the right-hand ones. Played non-spatially
    // at gain 1, so no further factor comes in.
    const float expect[6] = {l, 0, l / 2, l / 2, l, 0};
    for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(out[j], expect[j]) << j;
}

}  // namespace mixertest
