// Script PCM through the real start-up, frame loop and shut-down, on
// writer-made games whose code rows call the buffer, queue and recorder
// built-ins: a play queue's three buffers end in three playback events in
// order; a buffer sound holds its buffer and follows the buffer's
// resize; and a recorder on SDL's disk driver, fed a raw file the
// test writes, delivers the file's samples in recording events whose buffers
// go once delivered.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/function/DsMap.h"
#include "engine/sound/ALBuffer.h"
#include "engine/sound/ALCapture.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/ZNOpenAL.h"
#include "engine/system/AsyncEvents.h"
#include "host/audio/SDLCaptureDevice.h"
#include "tests/host/audio/DiskAudioSupport.h"

namespace wiring_audio_buffers {

// Call uses a Ref as the index into g_refs, so the enumerators and the table rows must keep the
// same order. A new built-in needs an entry at the same place in both; kRefCount stays last
// because it sizes the table.
enum Ref {
    kBufferCreate,
    kBufferFill,
    kBufferResize,
    kBufferDelete,
    kCreateBufferSound,
    kFreeBufferSound,
    kCreateQueue,
    kQueueSound,
    kFreeQueue,
    kPlay,
    kIsPlaying,
    kRecorderCount,
    kRecorderInfo,
    kStartRecording,
    kStopRecording,
    kRefCount
};
// SetUp passes this table to BindBuiltinRefs before a script runs, and Call then goes through the
// bound entry. A row left out would still compile and leave an empty entry at the end, with the
// rows after the gap answering for the wrong Ref.
BuiltinRefEntry g_refs[kRefCount] = {
    {"buffer_create", -7},           {"buffer_fill", -7},
    {"buffer_resize", -7},           {"buffer_delete", -7},
    {"audio_create_buffer_sound", -7},
    {"audio_free_buffer_sound", -7}, {"audio_create_play_queue", -7},
    {"audio_queue_sound", -7},       {"audio_free_play_queue", -7},
    {"audio_play_sound", -7},        {"audio_is_playing", -7},
    {"audio_get_recorder_count", -7}, {"audio_get_recorder_info", -7},
    {"audio_start_recording", -7},   {"audio_stop_recording", -7},
};

// Results come back as double, ids included, which is why the tests cast them to int32_t before
// asking the engine's own tables.
double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// kS16 serves both as the value type given to buffer_fill and as the sample format given to the
// audio built-ins.
constexpr int32_t kFixed = 0, kS16 = 4, kMono = 0;
using rungame::MapReal;

// The maps of the events 74 and 73 as they arrived.
struct QueueEvent {
    double queue, buffer, shutdown;
};
// The event handlers are plain functions and can capture nothing, so they leave their findings in
// globals. SetUp empties these so that one test doesn't count another's events.
std::vector<QueueEvent> g_queueEvents;
struct RecordingEvent {
    // No check expects -9, so a value that was never filled in shows up as a failure. The tests'
    // own locals start at -9 for the same reason.
    double buffer = -9, channel = -9, length = -9;
    int32_t used = -1;                 // the buffer's used size during the event
    std::vector<int16_t> samples;      // its samples, copied during the event
};
std::vector<RecordingEvent> g_recordingEvents;

void OnPlayback(CInstance*, CInstance*) {
    const CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    // An event without a map adds no entry, so it shows up as a missing event in the test's count.
    if (!map) return;
    g_queueEvents.push_back({MapReal(map, "queue_id"), MapReal(map, "buffer_id"), MapReal(map, "queue_shutdown")});
}

void OnRecording(CInstance*, CInstance*) {
    const CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    if (!map) return;
    RecordingEvent e;
    e.buffer = MapReal(map, "buffer_id");
    e.channel = MapReal(map, "channel_index");
    e.length = MapReal(map, "data_len");
    // The samples are copied here because the buffer no longer exists when the next frame's script
    // looks for it. If the id names no buffer, used stays at -1 and can't match the event's
    // data_len.
    if (const IBuffer* b = Buffer_Get(static_cast<int32_t>(e.buffer))) {
        e.used = b->usedSize;
        // Two bytes make one sample. The copy below takes its byte count from the rounded number
        // of samples, so an odd last byte would be left out: 3201 bytes give 1600 samples and a
        // copy of 3200 bytes.
        e.samples.resize(static_cast<size_t>(b->usedSize / 2));
        std::memcpy(e.samples.data(), b->data, e.samples.size() * 2);
    }
    g_recordingEvents.push_back(std::move(e));
}

class AudioBufferWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::ResetFrameScript(3000);
        g_queueEvents.clear();
        g_recordingEvents.clear();
        rungame::BindBuiltinRefs(g_refs);
        OptionsDesc options;
        options.newAudio = true;
        desc.options = options;
        // A single o_probe instance carries the whole test: its step event drives the frame
        // script, and its two async events fill the global lists that the script polls.
        ObjectDesc& probe = AddObject("o_probe", {{kEventStep, 0, rungame::FrameScriptStep}});
        On(probe, kEventOther, kAsyncEventAudioPlayback, Event("tsl_Object_o_probe_Other_74", OnPlayback));
        On(probe, kEventOther, kAsyncEventAudioRecording, Event("tsl_Object_o_probe_Other_73", OnRecording));
        Place(AddRoom("r_main"), "o_probe", 0, 0);
    }
    void TearDown() override {
        // The script captures locals of the test body by reference, and they are gone once the
        // body has returned. Dropping it here keeps a later step from reaching them.
        rungame::g_frameScript = nullptr;
        RunnerGameTest::TearDown();
    }
    // A fixed buffer of `samples` 16-bit samples of one value.
    static double SampleBuffer(CInstance* self, int32_t samples, int32_t value) {
        // buffer_create and buffer_fill count in bytes, so 50 samples ask for 100 bytes. The
        // alignment of 2 fits one 16-bit sample.
        const double b = Call(kBufferCreate, self, {samples * 2, kFixed, 2});
        Call(kBufferFill, self, {b, 0, kS16, value, samples * 2});
        return b;
    }
};

TEST_F(AudioBufferWiring, AQueuesThreeBuffersEndInThreePlaybackEventsInOrder) {
    double queue = -9, voices[3] = {-9, -9, -9}, played = -9, buffers[3] = {-9, -9, -9};
    int endFrame = 0;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        if (frame == 1) {
            queue = Call(kCreateQueue, self, {kS16, 8000, kMono});
            for (int i = 0; i < 3; ++i) {
                // Each buffer has its own length and sample value. At 8000 samples a second, 400,
                // 500 and 600 samples add up to 187.5 ms, so the events are spread over several
                // frames and the script has to wait for them.
                buffers[i] = SampleBuffer(self, 400 + 100 * i, 1000 * (i + 1));  // 50, 62.5 and 75 ms
                voices[i] = Call(kQueueSound, self, {queue, buffers[i], 0, 0});
            }
            // The queue is played only after all three buffers are in it. Playing it returns a
            // voice id of its own, above the one that the three audio_queue_sound calls share.
            played = Call(kPlay, self, {queue, 1, 0});
        }
        // endFrame is 0 until the third event has been seen, and is then set once. If that happens
        // in frame 20, the script ends the run in frame 25, and a fourth event in between would
        // break the count of three below.
        if (g_queueEvents.size() >= 3 && endFrame == 0) endFrame = frame;
        // A few frames more show that nothing else arrives.
        return endFrame > 0 && frame >= endFrame + 5;
    };
    ASSERT_EQ(Run(), 0) << output << debugLog;
    EXPECT_EQ(queue, kAudioQueueBase);
    EXPECT_GT(voices[0], kAudioVoiceBase);
    EXPECT_EQ(voices[1], voices[0]);
    EXPECT_EQ(voices[2], voices[0]);
    EXPECT_GT(played, voices[0]);
    // This has to be an ASSERT, since the loop below indexes three entries.
    ASSERT_EQ(g_queueEvents.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_queueEvents[i].queue, queue) << i;
        EXPECT_EQ(g_queueEvents[i].buffer, buffers[i]) << i;
        // The script never frees the queue, so each event must report a finished buffer and not a
        // queue shutdown.
        EXPECT_EQ(g_queueEvents[i].shutdown, 0) << i;
    }
}

// Each refusal is a line of its own on the debug console: what comes next
// starts a line of its own.
TEST_F(AudioBufferWiring, ARefusedBufferSoundEndsItsConsoleLine) {
    double tooLong = -9, oddLength = -9, noBuffer = -9;
    rungame::g_frameScript = [&](CInstance* self, int) {
        const double buffer = SampleBuffer(self, 50, 100);  // 100 bytes
        // Offset 50 plus length 60 asks for 110 bytes of a 100-byte buffer.
        tooLong = Call(kCreateBufferSound, self, {buffer, kS16, 8000, 50, 60, kMono});
        // Id 99 names no buffer. Its message is there to follow the refusal before it, so that the
        // log shows where that line ended.
        noBuffer = Call(kCreateBufferSound, self, {99, kS16, 8000, 0, 0, kMono});
        // An odd number of bytes of 16-bit samples: the library refuses the data.
        oddLength = Call(kCreateBufferSound, self, {buffer, kS16, 8000, 0, 33, kMono});
        noBuffer = Call(kCreateBufferSound, self, {99, kS16, 8000, 0, 0, kMono});
        Call(kBufferDelete, self, {buffer});
        return true;
    };
    ASSERT_EQ(Run(), 0) << output << debugLog;
    EXPECT_EQ(tooLong, -1);
    EXPECT_EQ(oddLength, -1);
    EXPECT_EQ(noBuffer, -1);
    // Both messages are searched for as one string, joined by the newline. Two separate searches
    // would also succeed if the messages ran together on one line.
    EXPECT_NE(debugLog.find("audio_create_buffer_sound: not enough data in buffer to create sound with offset 50 "
                            "length 60\naudio_create_buffer_sound: Invalid buffer id: 99\n"),
              std::string::npos)
        << debugLog;
    EXPECT_NE(debugLog.find("audio_create_buffer_sound: can't create buffer from this data - please check the "
                            "parameters\naudio_create_buffer_sound: Invalid buffer id: 99\n"),
              std::string::npos)
        << debugLog;
}

TEST_F(AudioBufferWiring, ABufferSoundHoldsItsBufferAndFollowsItsResize) {
    double sound = -9, voice = -9, freed = -9;
    bool existsAfterFree = true;
    int32_t useCount = -1;
    const ALbuffer_struct* seen = nullptr;
    const uint8_t* dataBefore = nullptr;
    const uint8_t* dataAfter = nullptr;
    const uint8_t* blockAfter = nullptr;
    int32_t sizeAfter = -1;
    double buffer = -9;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        if (frame == 1) {
            buffer = SampleBuffer(self, 8000, 3000);  // a second at 8 kHz
            // The buffer has 16000 bytes. Offset 2000 with length 0 makes the sound run from there
            // to the buffer's end, however long the buffer is, which is what lets the resize move
            // that end.
            sound = Call(kCreateBufferSound, self, {buffer, kS16, 8000, 2000, 0, kMono});
            // The last argument loops the sound, so it is still playing when frame 2 shrinks the
            // buffer.
            voice = Call(kPlay, self, {sound, 1, 1});
            // Held: buffer_delete would refuse it.
            useCount = Buffer_Get(static_cast<int32_t>(buffer))->useCount;
            ALCcontextCallLock lock;
            // The record's address is kept for frame 2. The resize is expected to change the data
            // and size inside this same record, not to replace it. The lock is held while the
            // record is looked up and read.
            seen = ALbuffer_Find(lock.context, Audio_GetSound(static_cast<int32_t>(sound))->alBuffer);
            dataBefore = seen->data;
            return false;
        }
        if (frame == 2) {
            // Shrunk while it plays: the sound now ends 1000 bytes after its offset.
            Call(kBufferResize, self, {buffer, 3001});
            ALCcontextCallLock lock;
            dataAfter = seen->data;
            sizeAfter = seen->size;
            blockAfter = Buffer_Get(static_cast<int32_t>(buffer))->data;
            return false;
        }
        // The sound goes first, because its hold on the buffer would make buffer_delete refuse.
        freed = Call(kFreeBufferSound, self, {sound});
        Call(kBufferDelete, self, {buffer});
        existsAfterFree = Buffer_Get(static_cast<int32_t>(buffer)) != nullptr;
        return true;
    };
    ASSERT_EQ(Run(), 0) << output << debugLog;
    EXPECT_EQ(sound, kAudioBufferSoundBase);
    EXPECT_GT(voice, kAudioVoiceBase);
    EXPECT_EQ(useCount, 1);
    EXPECT_NE(dataAfter, dataBefore);
    // The sound points into the buffer's own memory at its offset and has no copy. After the
    // resize it must therefore follow the new block.
    EXPECT_EQ(dataAfter, blockAfter + 2000);
    EXPECT_EQ(sizeAfter, 1000);  // 1001 bytes left, cut to whole samples
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(existsAfterFree);
}

// SDL's disk driver reads the capture stream from a raw file.
class DiskRecordingWiring : public AudioBufferWiring {
protected:
    void SetUp() override {
        AudioBufferWiring::SetUp();
        in_ = dir_ + "/in.raw";
        std::vector<float> levels(kSamples);
        for (int32_t i = 0; i < kSamples; ++i) levels[static_cast<size_t>(i)] = Level(i);
        ASSERT_TRUE(audiotest::WriteDiskAudio(in_, levels));
        // The driver choice and file paths must be in the environment before Run starts the audio.
        // The last argument, 1, replaces values that are already set.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", in_.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (dir_ + "/out.raw").c_str(), 1);
        // What the program's main installs.
        old_ = ZNOpenAL_SetCaptureBackend(SDLCapture_Backend());
    }
    void TearDown() override {
        // The previous backend goes back in before the SDL one is released, so the library no
        // longer refers to it by then.
        ZNOpenAL_SetCaptureBackend(old_);
        SDLCapture_Release();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIOFILE");
        AudioBufferWiring::TearDown();
    }
    static constexpr int32_t kSamples = 8000;
    // The levels climb from 1/2048 to 1000/2048 and start again every 1000 samples, so the file
    // holds eight rises. The + 1 keeps zero out, which tells a real sample from silence.
    static float Level(int32_t i) { return static_cast<float>(i % 1000 + 1) / 2048.0f; }
    std::string in_;
    ALCaptureBackend old_;
};

TEST_F(DiskRecordingWiring, ARecorderDeliversTheFilesSamplesInRecordingEvents) {
    double count = -9, channel = -9, again = -9, stopped = -9, stoppedAgain = -9;
    std::string name;
    double infoRate = -9, infoFormat = -9;
    std::vector<bool> bufferGoneAfter;
    size_t checked = 0;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        if (frame == 1) {
            count = Call(kRecorderCount, self, {});
            const double info = Call(kRecorderInfo, self, {0});
            if (const CDS_HashMap* map = DsMap_Get(static_cast<int32_t>(info))) {
                const DsMapEntry* entry = rungame::MapEntry(map, "name");
                // The text pointer is tested first because a std::string can't be built from null.
                name = entry && entry->value.GetStringText() ? entry->value.GetStringText() : "";
                infoRate = MapReal(map, "sample_rate");
                infoFormat = MapReal(map, "data_format");
            }
            channel = Call(kStartRecording, self, {0});
            // The recorder is already running, so the second start must be refused with -1.
            again = Call(kStartRecording, self, {0});
            return false;
        }
        // Each event's buffer is gone by the next frame.
        for (; checked < g_recordingEvents.size(); ++checked)
            bufferGoneAfter.push_back(Buffer_Get(static_cast<int32_t>(g_recordingEvents[checked].buffer)) == nullptr);
        size_t samples = 0;
        for (const RecordingEvent& e : g_recordingEvents) samples += e.samples.size();
        // The run goes on until 12000 samples have arrived, 4000 more than the file holds. At
        // 16000 a second that is 750 ms of recording.
        if (samples < static_cast<size_t>(kSamples) + 4000) return false;
        stopped = Call(kStopRecording, self, {channel});
        stoppedAgain = Call(kStopRecording, self, {channel});
        return true;
    };
    ASSERT_EQ(Run(), 0) << output << debugLog;
    EXPECT_GE(count, 1);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(infoRate, 16000);
    EXPECT_EQ(infoFormat, 4);
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(again, -1);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(stoppedAgain, -1);
    ASSERT_FALSE(g_recordingEvents.empty());
    std::vector<int16_t> all;
    for (size_t i = 0; i < g_recordingEvents.size(); ++i) {
        const RecordingEvent& e = g_recordingEvents[i];
        EXPECT_EQ(e.channel, 0) << i;
        EXPECT_EQ(e.used, e.length) << i;
        EXPECT_GT(e.length, 3200) << i;  // more than 100 ms of samples
        // The events cut the stream at arbitrary places, so the order is checked on the joined
        // samples.
        all.insert(all.end(), e.samples.begin(), e.samples.end());
    }
    // The loop runs over bufferGoneAfter and not over the events, since an event that comes after
    // the last script step has no entry there.
    for (size_t i = 0; i < bufferGoneAfter.size(); ++i) EXPECT_TRUE(bufferGoneAfter[i]) << i;
    EXPECT_TRUE(audiotest::CapturedInOrder(all, kSamples, Level, 1000));
}

}  // namespace wiring_audio_buffers
