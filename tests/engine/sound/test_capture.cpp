// The capture side of the audio library: the ring buffer, a manual capture
// device's packet conversion to 16 kHz mono 16-bit (rate steps, stereo
// down-mix, clipping, silence, packets bigger than the scratch), the
// endpoint list and the capture calls.
#include "tests/engine/sound/AudioBufferTestSupport.h"

#include <cmath>

namespace buffertest {
namespace {

// A write takes what fits and a read gives what is there; both return the byte count instead of
// failing on a short transfer.
TEST(RingBuffer, HoldsOneByteLessThanItsSizeAndWraps) {
    RingBuffer ring(8);
    const uint8_t in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(ring.Write(in, 10), 7);
    EXPECT_EQ(ring.Available(), 7);
    uint8_t out[10] = {};
    EXPECT_EQ(ring.Read(out, 10), 7);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 7), std::vector<uint8_t>(in, in + 7));
    EXPECT_EQ(ring.Available(), 0);
    // Across the end of the block.
    EXPECT_EQ(ring.Write(in, 5), 5);
    // Five bytes in and two out leave three, so the four written next bring the ring to 7, its
    // limit. The read of 10 therefore starts at byte 3 and ends at 9.
    EXPECT_EQ(ring.Read(out, 2), 2);
    EXPECT_EQ(ring.Write(in + 5, 4), 4);
    EXPECT_EQ(ring.Read(out, 10), 7);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{3, 4, 5, 6, 7, 8, 9}));
    // Zero and negative lengths move nothing and return 0.
    EXPECT_EQ(ring.Read(out, 0), 0);
    EXPECT_EQ(ring.Write(in, -1), 0);
}

// The manual device takes its settings from static members, which outlive a test, so each test
// starts by resetting them along with the deletion count and the console text.
class CaptureDevice : public ::testing::Test {
protected:
    void SetUp() override {
        previousHook = DebugOutput_SetHook(CaptureConsole);
        g_console.clear();
        ManualCaptureDevice::nextRate = 0;
        ManualCaptureDevice::nextChannels = 1;
        ManualCaptureDevice::nextBits = 32;
        ManualCaptureDevice::failOpen = false;
        ManualCaptureDevice::g_deleted = 0;
    }
    void TearDown() override { DebugOutput_SetHook(previousHook); }

    // An open, recording device of the stream format.
    void Open(ManualCaptureDevice& device, int32_t rate, int32_t channels, int32_t bits) {
        // The format reaches the device through the statics, so they must be set before
        // OpenCapture. ASSERT_TRUE returns without a value, which is why this helper has to stay
        // void.
        ManualCaptureDevice::nextRate = rate;
        ManualCaptureDevice::nextChannels = channels;
        ManualCaptureDevice::nextBits = bits;
        device.OpenCapture(kALCaptureRate, kALCaptureRingSamples);
        ASSERT_TRUE(device.IsOpen());
        device.StartCapture();
    }
    // Reads exactly the available count and so empties the ring; a later Drain sees only the
    // packets processed after this one.
    std::vector<int16_t> Drain(ALCdevice_struct& device) {
        std::vector<int16_t> out(static_cast<size_t>(device.AvailableSamples()));
        device.CaptureSamples(out.data(), static_cast<int32_t>(out.size()));
        return out;
    }
    // A 48 kHz stereo stream read every third frame (step 49152), left and right averaged.
    static void ExpectEveryThirdFrameDownMixed(const std::vector<float>& packet, const std::vector<int16_t>& got) {
        // Two floats a frame and one frame kept in three make six floats per output sample: 960
        // floats give 160.
        ASSERT_EQ(got.size(), packet.size() / 6);
        for (size_t i = 0; i < got.size(); ++i) {
            // Step 49152 is 3 * 16384, so there is no fraction to carry: output 1 reads frame 3,
            // at packet[6] and packet[7].
            const float l = packet[2 * (3 * i)], r = packet[2 * (3 * i) + 1];
            // Both channels are scaled before averaging and the cast truncates toward zero. With l
            // = 0.003 and r = -0.0015 the mean is about 24.6, giving 24. The comparison is exact,
            // so a different rounding in the conversion fails here.
            ASSERT_EQ(got[i], static_cast<int16_t>(static_cast<int32_t>((l * 32767.0f + r * 32767.0f) * 0.5f))) << i;
        }
    }
    DebugOutputHook previousHook = nullptr;
};

// The channels differ in sign and size, so using one channel alone gives other values than the
// average. The return value counts mono output samples, not input frames.
TEST_F(CaptureDevice, A48kHzStereoFloatPacketOf480FramesGives160MonoSamples) {
    ManualCaptureDevice device;
    Open(device, 48000, 2, 32);
    std::vector<float> packet(480 * 2);
    for (int32_t f = 0; f < 480; ++f) {
        packet[2 * f] = static_cast<float>(f) / 1000.0f;
        packet[2 * f + 1] = -static_cast<float>(f) / 2000.0f;
    }
    EXPECT_EQ(device.ProcessPacket(packet.data(), 480, false), 160);
    ExpectEveryThirdFrameDownMixed(packet, Drain(device));
}

TEST_F(CaptureDevice, PacketsBiggerThanTheScratchConvertInPiecesLikeOneWholeRun) {
    // 4800 stereo float frames are 37.5 KiB, almost five scratches.
    ManualCaptureDevice device;
    Open(device, 48000, 2, 32);
    std::vector<float> packet(4800 * 2);
    for (size_t i = 0; i < packet.size(); ++i) packet[i] = std::sin(static_cast<float>(i) * 0.01f) * 0.8f;
    // The helper indexes the whole packet, so a frame lost or repeated where two pieces meet would
    // shift the samples after it and fail.
    EXPECT_EQ(device.ProcessPacket(packet.data(), 4800, false), 1600);
    ExpectEveryThirdFrameDownMixed(packet, Drain(device));
    // A mono packet at 44.1 kHz: the fractional step carries across the pieces.
    ManualCaptureDevice odd;
    // A second device starts with its own read position, untouched by the 48 kHz run.
    Open(odd, 44100, 1, 32);
    std::vector<float> mono(5000);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<float>(i % 200) / 400.0f;
    // 2.75625 * 16384 is 45158.4, truncated to 45158; the position counts in 1/16384ths of an
    // input frame.
    const int64_t step = static_cast<int64_t>(44100.0 / 16000.0 * 16384.0);
    // Rounded up, because output 0 reads frame 0: 81920000 / 45158 is about 1814.08, so 1815
    // samples. The last, number 1814, reads frame 4999, still inside the packet.
    const int64_t expected = (5000 * 16384 + step - 1) / step;
    EXPECT_EQ(odd.ProcessPacket(mono.data(), 5000, false), expected);
    const std::vector<int16_t> monoGot = Drain(odd);
    ASSERT_EQ(static_cast<int64_t>(monoGot.size()), expected);
    // The input frame is picked by truncation, without interpolation: outputs 0 to 4 read frames
    // 0, 2, 5, 8 and 11.
    for (int64_t i = 0; i < expected; ++i)
        ASSERT_EQ(monoGot[static_cast<size_t>(i)],
                  static_cast<int16_t>(static_cast<int32_t>(mono[static_cast<size_t>(i * step / 16384)] * 32767.0f)))
            << i;
}

TEST_F(CaptureDevice, SamplesOutsideFullScaleClipAndSilenceOrRecordingOffGiveZeros) {
    ManualCaptureDevice device;
    // At 16000 Hz each input frame gives one output sample, so the results line up with the
    // inputs.
    Open(device, 16000, 1, 32);
    const float loud[5] = {2.0f, -3.0f, 1.0f, -1.0f, NAN};
    EXPECT_EQ(device.ProcessPacket(loud, 5, false), 5);
    // The scale is 32767, so -1.0 gives -32767 and only the clipped -3.0 reaches -32768. NaN
    // becomes 0.
    EXPECT_EQ(Drain(device), (std::vector<int16_t>{32767, -32768, 32767, -32767, 0}));
    // The silence flag overrides the data but keeps the count, so the stream does not get shorter.
    // A stopped device does the same below.
    EXPECT_EQ(device.ProcessPacket(loud, 5, true), 5);
    EXPECT_EQ(Drain(device), std::vector<int16_t>(5, 0));
    device.StopCapture();
    EXPECT_EQ(device.ProcessPacket(loud, 3, false), 3);
    EXPECT_EQ(Drain(device), std::vector<int16_t>(3, 0));
    // 16-bit mono samples are taken as they are.
    ManualCaptureDevice pcm;
    Open(pcm, 16000, 1, 16);
    const int16_t samples[3] = {-5, 7, 32000};
    EXPECT_EQ(pcm.ProcessPacket(samples, 3, false), 3);
    EXPECT_EQ(Drain(pcm), (std::vector<int16_t>{-5, 7, 32000}));
    // Any other layout is refused with its line.
    ManualCaptureDevice quad;
    Open(quad, 16000, 4, 32);
    // One frame of four channels needs four floats, which loud has. The refusal returns 0 samples.
    EXPECT_EQ(quad.ProcessPacket(loud, 1, false), 0);
    EXPECT_EQ(g_console, "Unhandled input format : 4 channels, 32 bits per sample\n");
}

TEST_F(CaptureDevice, TheRingDropsWhatDoesNotFit) {
    ManualCaptureDevice device;
    Open(device, 16000, 1, 32);
    std::vector<float> packet(40000, 0.25f);
    // The result counts converted samples, including those the full ring then drops: 40000
    // returned, 31999 kept.
    EXPECT_EQ(device.ProcessPacket(packet.data(), 40000, false), 40000);
    EXPECT_EQ(device.AvailableSamples(), 31999);  // 64000 bytes hold 63999, whole samples 63998
    // Samples after a full ring still read whole.
    std::vector<int16_t> out(31999);
    device.CaptureSamples(out.data(), 31999);
    // An odd byte left behind by the full ring would pair the halves of neighbouring samples from
    // here on. Both values truncate toward zero from 16383.5.
    const float next[2] = {0.5f, -0.5f};
    device.ProcessPacket(next, 2, false);
    EXPECT_EQ(Drain(device), (std::vector<int16_t>{16383, -16383}));
}

TEST_F(CaptureDevice, TheEndpointListAndOpeningByName) {
    const ALCaptureBackend previous = ZNOpenAL_SetCaptureBackend(ManualBackend());
    // The unnamed endpoint is left out of the list but keeps its place in the numbering, so
    // Headset is still index 2.
    g_endpoints = {"Mic", "", "Headset"};
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The names are separated by zero bytes, so the length is passed explicitly: 4 bytes for Mic
    // and 8 for Headset. One more zero ends the list.
    EXPECT_EQ(std::string(list, 12), std::string("Mic\0Headset\0", 12));
    EXPECT_EQ(list[12], 0);
    // The requested 44100 Hz stereo does not decide the stream: the device is opened at 16000 Hz.
    ALCdevice_struct* device = alcCaptureOpenDevice("Headset", 44100, AL_FORMAT_STEREO16, 10);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(ManualCaptureDevice::g_last->opened, 2);  // the endpoint's own index
    EXPECT_EQ(ManualCaptureDevice::g_last->streamRate, 16000);
    int32_t samples = -1;
    // Starts from -1 so that the 0 is known to have been written by the call.
    alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &samples);
    EXPECT_EQ(samples, 0);
    alcCaptureStart(device);
    const float level = 0.5f;
    ManualCaptureDevice::g_last->ProcessPacket(&level, 1, false);
    int16_t got = 0;
    alcCaptureSamples(device, &got, 1);
    EXPECT_EQ(got, static_cast<int16_t>(0.5f * 32767));
    EXPECT_TRUE(alcCaptureCloseDevice(device));
    EXPECT_EQ(ManualCaptureDevice::g_deleted, 1);

    // An unknown name creates no device: the deletion count rises only by the failed open that
    // follows.
    EXPECT_EQ(alcCaptureOpenDevice("Speaker", 16000, AL_FORMAT_MONO16, 32000), nullptr);
    EXPECT_EQ(g_console, "could not find device Speaker\n");
    ManualCaptureDevice::failOpen = true;
    EXPECT_EQ(alcCaptureOpenDevice("Mic", 16000, AL_FORMAT_MONO16, 32000), nullptr);
    EXPECT_EQ(ManualCaptureDevice::g_deleted, 2);  // the half-open device went

    // Names that do not fit the list end it.
    g_console.clear();
    // Each name takes 401 bytes with its zero. Two fill 802, the third is dropped whole and
    // reported by its index, and the closing zero follows the second.
    g_endpoints.assign(3, std::string(400, 'x'));
    list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    EXPECT_EQ(std::strlen(list), 400u);
    EXPECT_EQ(std::strlen(list + 401), 400u);
    EXPECT_EQ(list[802], 0);
    EXPECT_EQ(g_console, "out of space for device string 2\n");
    ZNOpenAL_SetCaptureBackend(previous);
    EXPECT_STREQ(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER), "");
}

}  // namespace
}  // namespace buffertest
