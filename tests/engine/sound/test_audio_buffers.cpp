// Buffer sounds, play queues and recorders of the audio engine, over fake
// script buffers and events: argument checks and their texts, lengths, the
// use count a sound holds, a moved block re-pointed in whole frames, queues
// played out on a hand-mixed device with their events in order, and
// recorders on a manual capture device delivering their samples.
#include "tests/engine/sound/AudioBufferTestSupport.h"

#include "engine/sound/ALBuffer.h"
#include "engine/sound/ALSource.h"

namespace buffertest {
namespace {

constexpr int32_t kU8 = 1, kS16 = 4;
constexpr int32_t kMono = 0, kStereo = 1;

// ---------------------------------------------------------------------------
// Buffer sounds

TEST_F(AudioBuffersTest, CreatingABufferSoundChecksItsArgumentsInOrder) {
    const int32_t hundred = AddBuffer(std::vector<uint8_t>(100, 0x80));
    const int32_t empty = AddBuffer({});
    const struct {
        int32_t buffer, format, rate, offset, length, kind;
        const char* console;  // the line printed, or null
        const char* error;    // the message shown, or null
    } cases[] = {
        {hundred, 2, 8000, 0, 0, kMono, nullptr, "audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)"},
        {99, kU8, 8000, 0, 0, kMono, "audio_create_buffer_sound: Invalid buffer id: 99\n", nullptr},
        {empty, kU8, 8000, 0, 0, kMono, "audio_create_buffer_sound: not queueing data, buffer 1 is empty\n", nullptr},
        {hundred, kU8, 8000, 0, 0, 3, nullptr,
         "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d"},
        {hundred, kU8, 8000, 50, 60, kMono,
         "audio_create_buffer_sound: not enough data in buffer to create sound with offset 50 length 60\n", nullptr},
        // Offset and length that would wrap round in 32 bits, and a negative length.
        {hundred, kU8, 8000, 10, INT32_MAX, kMono,
         "audio_create_buffer_sound: not enough data in buffer to create sound with offset 10 length 2147483647\n",
         nullptr},
        {hundred, kU8, 8000, 10, -20, kMono,
         "audio_create_buffer_sound: not enough data in buffer to create sound with offset 10 length -20\n", nullptr},
        // An odd length of 16-bit samples: the library refuses the data.
        {hundred, kS16, 8000, 0, 33, kMono,
         "OpenAL error: 40963 (Audio_CreateBufferSound(2))\naudio_create_buffer_sound: can't create buffer from this "
         "data - please check the parameters\n",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.console ? c.console : c.error);
        error_last.SetString("");
        EXPECT_EQ(Audio_CreateBufferSound(c.buffer, c.format, c.rate, c.offset, c.length, c.kind), -1);
        EXPECT_EQ(TakeConsole(), c.console ? c.console : "");
        EXPECT_STREQ(LastError(), c.error ? c.error : "");
    }
    // Nothing holds the buffer after a refusal.
    EXPECT_EQ(g_buffers[hundred].useCount, 0);
    EXPECT_EQ(Audio_BufferSoundSlotCount() > 0 ? Audio_GetBufferSound(0) : nullptr, nullptr);
}

TEST_F(AudioBuffersTest, ABufferSoundHasItsRateClampedItsLengthInSecondsAndHoldsItsBuffer) {
    const int32_t stereo = AddBuffer(std::vector<uint8_t>(176400, 0));
    const int32_t id = Audio_CreateBufferSound(stereo, kS16, 44100, 0, 0, kStereo);
    ASSERT_EQ(id, 100000);
    EXPECT_DOUBLE_EQ(Audio_SoundLength(id), 1.0);
    EXPECT_EQ(g_buffers[stereo].useCount, 1);
    EXPECT_EQ(g_buffers[stereo].holds, 1);
    // audio_exists does not take buffer sounds, though they play.
    EXPECT_FALSE(Audio_IsValidSoundId(id));

    const int32_t bytes = AddBuffer(std::vector<uint8_t>(100, 0x80));
    const int32_t slow = Audio_CreateBufferSound(bytes, kU8, 500, 10, 0, kMono);
    const int32_t fast = Audio_CreateBufferSound(bytes, kU8, 96000, 0, 0, kMono);
    ASSERT_EQ(slow, 100001);
    int32_t frequency = 0, size = 0;
    alGetBufferi(Audio_GetSound(slow)->alBuffer, AL_FREQUENCY, &frequency);
    alGetBufferi(Audio_GetSound(slow)->alBuffer, AL_SIZE, &size);
    EXPECT_EQ(frequency, 1000);
    EXPECT_EQ(size, 90);  // offset 10, length 0: bytes 10..99
    EXPECT_EQ(ALbuffer_Find(context, Audio_GetSound(slow)->alBuffer)->data, g_buffers[bytes].bytes.data() + 10);
    alGetBufferi(Audio_GetSound(fast)->alBuffer, AL_FREQUENCY, &frequency);
    EXPECT_EQ(frequency, 48000);
    EXPECT_EQ(g_buffers[bytes].useCount, 2);

    const int32_t voice = Audio_PlaySound(slow, 1.0, 0);
    EXPECT_GT(voice, kAudioVoiceBase);
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_EQ(Audio_FreeBufferSound(slow), 1);
    EXPECT_FALSE(Audio_IsPlaying(voice));  // stopped at once
    EXPECT_EQ(Audio_FreeBufferSound(slow), 0);
    EXPECT_EQ(Audio_FreeBufferSound(99999), 0);
    EXPECT_EQ(g_buffers[bytes].useCount, 1);
    // The freed slot is taken first.
    EXPECT_EQ(Audio_CreateBufferSound(bytes, kU8, 8000, 0, 0, kMono), 100001);
}

TEST_F(AudioBuffersTest, FreeingASoundWhoseBufferWentLowersNothingAndTheSeventeenthSoundGrowsTheTable) {
    const int32_t bytes = AddBuffer(std::vector<uint8_t>(8, 1));
    std::vector<int32_t> ids;
    for (int i = 0; i < 17; ++i) ids.push_back(Audio_CreateBufferSound(bytes, kU8, 8000, 0, 0, kMono));
    EXPECT_EQ(ids.back(), 100016);
    EXPECT_EQ(Audio_BufferSoundSlotCount(), 32);
    // Use count pushed below zero by a stray free is reported.
    g_buffers[bytes].useCount = 0;
    EXPECT_EQ(Audio_FreeBufferSound(ids[0]), 1);
    EXPECT_EQ(TakeConsole(), "Decrementing buffer ref count to less than zero\n");
    g_buffers.erase(bytes);
    EXPECT_EQ(Audio_FreeBufferSound(ids[1]), 1);
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(AudioBuffersTest, AMovedBlockRepointsItsSoundsInWholeFramesWhileTheyPlay) {
    const int32_t bytes = AddBuffer(S16(400));
    const int32_t whole = Audio_CreateBufferSound(bytes, kS16, 8000, 100, 400, kStereo);  // frames of 4 bytes
    const int32_t other = AddBuffer(S16(10));
    const int32_t elsewhere = Audio_CreateBufferSound(other, kS16, 8000, 0, 0, kMono);
    const int32_t voice = Audio_PlaySound(whole, 1.0, 0);
    Mix(10);
    const ALbuffer_struct* b = ALbuffer_Find(context, Audio_GetSound(whole)->alBuffer);
    const ALbuffer_struct* untouched = ALbuffer_Find(context, Audio_GetSound(elsewhere)->alBuffer);
    const uint8_t* before = untouched->data;

    // Grown: the same 400 bytes at the new place.
    std::vector<uint8_t> grown = g_buffers[bytes].bytes;
    grown.resize(2000);
    Audio_BufferMoved(bytes, grown.data(), 2000);
    EXPECT_EQ(b->data, grown.data() + 100);
    EXPECT_EQ(b->size, 400);
    // Shrunk to 303 bytes: 203 of the sound's bytes remain, 200 in whole frames.
    std::vector<uint8_t> shrunk(grown.begin(), grown.begin() + 303);
    Audio_BufferMoved(bytes, shrunk.data(), 303);
    EXPECT_EQ(b->data, shrunk.data() + 100);
    EXPECT_EQ(b->size, 200);
    EXPECT_EQ(b->frames, 50);
    EXPECT_EQ(untouched->data, before);
    Mix(100);  // past the new end: the sound ends instead of reading beyond it
    EXPECT_FALSE(Audio_IsPlaying(voice));
    // Shrunk below its offset: nothing is left to play.
    std::vector<uint8_t> tiny(50, 0);
    Audio_BufferMoved(bytes, tiny.data(), 50);
    EXPECT_EQ(b->data, nullptr);
    EXPECT_EQ(b->frames, 0);
}

// ---------------------------------------------------------------------------
// Play queues

TEST_F(AudioBuffersTest, CreatingAQueueChecksKindRateAndFormat) {
    error_last.SetString("");
    EXPECT_EQ(Audio_CreatePlayQueue(kS16, 8000, 5), -1);
    EXPECT_STREQ(LastError(), "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
    EXPECT_EQ(Audio_CreatePlayQueue(2, 8000, kMono), -1);
    EXPECT_STREQ(LastError(), "audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)");
    const int32_t queue = Audio_CreatePlayQueue(kS16, 200, kMono);
    EXPECT_EQ(queue, 200000);
    EXPECT_EQ(Audio_GetSound(queue)->sampleRate, 1000);
    EXPECT_EQ(Audio_GetSound(Audio_CreatePlayQueue(kU8, 96000, kStereo))->sampleRate, 48000);
    EXPECT_EQ(TakeConsole(), "create queue 200000\ncreate queue 200001\n");
    EXPECT_EQ(Audio_QueueSound(200005, 0, 0, 0), -1);
    EXPECT_EQ(TakeConsole(), "audio_queue_buffer_sound : Invalid queue id: 200005\n");
    EXPECT_EQ(Audio_QueueSound(queue, 77, 0, 0), -1);
    EXPECT_EQ(TakeConsole(),
              "audio_create_buffer_sound: Invalid buffer id: 77\n"
              "audio_queue_buffer_sound : Invalid buffer sound id: -1\n");
    EXPECT_EQ(Audio_FreePlayQueue(200007), 0);
}

TEST_F(AudioBuffersTest, AQueuePlaysItsBuffersInOrderAndReportsEachFinishedOne) {
    const int32_t queue = Audio_CreatePlayQueue(kS16, 8000, kMono);
    const int32_t buffers[3] = {AddBuffer(S16(100)), AddBuffer(S16(100)), AddBuffer(S16(100))};
    int32_t voice = -1;
    for (int32_t b : buffers) {
        const int32_t v = Audio_QueueSound(queue, b, 0, 0);
        if (voice < 0) voice = v;
        EXPECT_EQ(v, voice);  // one voice for the whole queue
    }
    EXPECT_EQ(g_buffers[buffers[0]].useCount, 1);
    // Queueing does not start it; playing does, and a second play while it plays is refused.
    EXPECT_FALSE(Audio_IsPlaying(queue));
    const int32_t playing = Audio_PlaySound(queue, 1.0, 0);
    EXPECT_GT(playing, voice);
    EXPECT_EQ(Audio_PlaySound(queue, 1.0, 0), -1);
    for (int i = 0; i < 4; ++i) {
        Mix(100);
        Audio_Tick();
    }
    ASSERT_EQ(g_events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_events[i].event, 74);
        EXPECT_EQ(g_events[i].a, queue);
        EXPECT_EQ(g_events[i].b, buffers[i]);
        EXPECT_EQ(g_events[i].c, 0);
        EXPECT_EQ(g_buffers[buffers[i]].useCount, 0);  // its buffer sound is gone
    }
    EXPECT_EQ(Audio_GetBufferSound(0), nullptr);
    // More buffers queue onto the same voice and play again.
    g_events.clear();
    EXPECT_GT(Audio_QueueSound(queue, buffers[0], 0, 0), 0);
    EXPECT_GT(Audio_PlaySound(queue, 1.0, 0), 0);
    Mix(150);
    Audio_Tick();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].b, buffers[0]);
}

TEST_F(AudioBuffersTest, FreeingAQueueReportsItsUnplayedBuffersAsShutDown) {
    const int32_t queue = Audio_CreatePlayQueue(kU8, 8000, kMono);
    const int32_t a = AddBuffer(std::vector<uint8_t>(100, 0x90));
    const int32_t b = AddBuffer(std::vector<uint8_t>(100, 0x70));
    Audio_QueueSound(queue, a, 0, 0);
    Audio_QueueSound(queue, b, 0, 0);
    EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].a, queue);
    EXPECT_EQ(g_events[0].b, a);
    EXPECT_EQ(g_events[0].c, 1);
    EXPECT_EQ(g_events[1].b, b);
    EXPECT_EQ(g_events[1].c, 1);
    EXPECT_EQ(g_buffers[a].useCount, 0);
    EXPECT_EQ(g_buffers[b].useCount, 0);
    EXPECT_EQ(Audio_GetSound(queue), nullptr);
    // The slot is free for the next queue, whose voice is its own.
    const int32_t next = Audio_CreatePlayQueue(kU8, 8000, kMono);
    EXPECT_EQ(next, queue);
    g_events.clear();
    Audio_QueueSound(next, a, 0, 0);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(AudioBuffersTest, AQueueVoiceStoppedOtherwiseReportsItsFinishedBuffersAsShutDown) {
    const int32_t queue = Audio_CreatePlayQueue(kS16, 8000, kMono);
    const int32_t a = AddBuffer(S16(100));
    const int32_t b = AddBuffer(S16(100));
    Audio_QueueSound(queue, a, 0, 0);
    Audio_QueueSound(queue, b, 0, 0);
    const int32_t voice = Audio_PlaySound(queue, 1.0, 0);
    Mix(120);  // the first buffer is done, not yet drained by a tick
    Audio_StopSound(voice);
    for (int i = 0; i < 3; ++i) Audio_Tick();  // the soft stop releases the voice
    // The stop counts the unplayed buffer as processed too; while the voice
    // counted down, the tick reported nothing as finished.
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].b, a);
    EXPECT_EQ(g_events[0].c, 1);
    EXPECT_EQ(g_events[1].b, b);
    EXPECT_EQ(g_events[1].c, 1);
}

TEST_F(AudioBuffersTest, AQueuesTrackPositionIsItsVoicesUntilAnotherSoundTakesTheVoice) {
    const int32_t queue = Audio_CreatePlayQueue(kS16, 8000, kMono);
    Audio_QueueSound(queue, AddBuffer(S16(800)), 0, 0);
    Audio_PlaySound(queue, 1.0, 0);
    Mix(400);
    EXPECT_NEAR(Audio_GetTrackPos(queue), 0.05, 1e-3);
    Mix(500);
    Audio_Tick();  // finished and drained
    // A plain sound gets the stopped voice; its position is not the queue's.
    const int32_t other = Audio_CreateBufferSound(AddBuffer(S16(8000)), kS16, 8000, 0, 0, kMono);
    const int32_t voice = Audio_PlaySound(other, 1.0, 0);
    ASSERT_GT(voice, kAudioVoiceBase);
    ASSERT_EQ(Audio_FindVoice(voice)->sourceIndex, 0);  // the queue's voice it was
    Mix(1600);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.2, 1e-3);
    EXPECT_EQ(Audio_GetTrackPos(queue), 0.0);
}

// ---------------------------------------------------------------------------
// Recording

TEST_F(AudioBuffersTest, RecordersAreKnownOnlyFromTheLastCount) {
    g_endpoints = {"Microphone", "Line in"};
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_EQ(TakeConsole(), "audio_start_recording: device 0 not available\n");
    EXPECT_EQ(Audio_GetRecorderCount(), 2);
    EXPECT_STREQ(Audio_GetRecorderName(1), "Line in");
    const struct {
        int32_t device;
        const char* info;
        const char* start;
    } cases[] = {
        {-1, "audio_get_recorder_info: device -1 not available\n", "audio_start_recording: device -1 out of range\n"},
        {2, "audio_get_recorder_info: device 2 no longer attached\n", "audio_start_recording: device 2 not available\n"},
        {3, "audio_get_recorder_info: device 3 not available\n", "audio_start_recording: device 3 out of range\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Audio_GetRecorderName(c.device), nullptr);
        EXPECT_EQ(TakeConsole(), c.info);
        EXPECT_EQ(Audio_StartRecording(c.device), -1);
        EXPECT_EQ(TakeConsole(), c.start);
    }
}

TEST_F(AudioBuffersTest, ARecorderOpensOnceDeliversItsSamplesAndClosesItsDevice) {
    g_endpoints = {"Microphone", "Line in"};
    ASSERT_EQ(Audio_GetRecorderCount(), 2);
    EXPECT_EQ(Audio_StartRecording(1), 0);
    ManualCaptureDevice* device = ManualCaptureDevice::g_last;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->opened, 1);
    EXPECT_TRUE(device->started);
    EXPECT_EQ(Audio_StartRecording(1), -1);
    EXPECT_EQ(TakeConsole(), "audio_start_recording: device 1 already recording\n");

    // 1600 samples are exactly 0.1 s: not yet; one more and the tick delivers.
    std::vector<float> packet(1600, 0.5f);
    device->ProcessPacket(packet.data(), 1600, false);
    Audio_Tick();
    EXPECT_TRUE(g_events.empty());
    const float one = -0.25f;
    device->ProcessPacket(&one, 1, false);
    Audio_Tick();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].event, 73);
    EXPECT_EQ(g_events[0].b, 0);  // channel
    EXPECT_EQ(g_events[0].c, 3202);
    const FakeBuffer& got = g_buffers[g_events[0].a];
    EXPECT_EQ(got.used, 3202);
    int16_t first, last;
    std::memcpy(&first, got.bytes.data(), 2);
    std::memcpy(&last, got.bytes.data() + 3200, 2);
    EXPECT_EQ(first, static_cast<int16_t>(0.5f * 32767));
    EXPECT_EQ(last, static_cast<int16_t>(-0.25f * 32767));
    EXPECT_EQ(device->AvailableSamples(), 0);

    EXPECT_EQ(Audio_StopRecording(0), 0);
    EXPECT_EQ(ManualCaptureDevice::g_deleted, 1);  // closing deletes the device
    EXPECT_EQ(Audio_StopRecording(0), -1);
    EXPECT_EQ(TakeConsole(), "audio_stop_recording : recorder 0 is not currently recording\n");
    // A device that cannot be opened.
    ManualCaptureDevice::failOpen = true;
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_EQ(TakeConsole(), "audio_start_recording : Unable to open recording device 'Microphone'\n");
    EXPECT_EQ(ManualCaptureDevice::g_deleted, 2);
}

TEST_F(AudioBuffersTest, ShutDownStopsEveryRecorder) {
    g_endpoints = {"Microphone", "Line in"};
    Audio_GetRecorderCount();
    EXPECT_EQ(Audio_StartRecording(0), 0);
    EXPECT_EQ(Audio_StartRecording(1), 1);
    Audio_Quit();
    EXPECT_EQ(ManualCaptureDevice::g_deleted, 2);
    EXPECT_EQ(Audio_StopRecording(0), -1);
}

}  // namespace
}  // namespace buffertest
