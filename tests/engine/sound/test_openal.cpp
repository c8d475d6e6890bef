// The audio library's sources, buffers, listener, error word, WAVE loader,
// and its start-up and shut-down with the fallback to the silent device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/code/Console.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sound/ALBuffer.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/ALSource.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace openaltest {

// Sources and buffers made on the current context, and the timestamp reset.
class OpenAL : public soundtest::CurrentContextTest {
protected:
    // The base fixture goes first, then the global timestamp returns to 0.
    // PauseKeepsThePositionAndStopRestartsAtZero sets it to 123456, and a later test that plays a
    // source would otherwise copy that value into startTime.
    void TearDown() override {
        soundtest::CurrentContextTest::TearDown();
        alPlayTimestamp = 0;
    }
    // The id starts at 0, which the library treats as naming no source, so a failed generation
    // shows up in the calling test as an unknown source.
    int32_t Source() {
        int32_t id = 0;
        alGenSources(1, &id);
        return id;
    }
    // A buffer over `bytes` of 16-bit mono at `rate`.
    int32_t Buffer(int32_t bytes = 64, int32_t rate = 8000) {
        int32_t id = 0;
        alGenBuffers(1, &id);
        // All buffers of a test share this one store, and alBufferData keeps the pointer it is
        // given. Asking for the same 4096 samples again does not reallocate, so earlier buffers
        // stay valid. A caller may pass at most 8192 bytes.
        samples.resize(4096);
        alBufferData(id, AL_FORMAT_MONO16, samples.data(), bytes, rate);
        EXPECT_EQ(alGetError(), AL_NONE);
        return id;
    }
    // Reaches the record behind the API, so tests can read or set fields such as fraction and
    // startTime directly.
    ALsource_struct* Record(int32_t id) { return ALsource_Find(context, id); }
    float GetF(int32_t id, int32_t parameter) {
        // A getter that fails writes nothing, so -12345 coming back means the source or parameter
        // was refused. The integer reader below works the same way, and the deletion test relies
        // on it.
        float v = -12345.0f;
        alGetSourcef(id, parameter, &v);
        return v;
    }
    int32_t GetI(int32_t id, int32_t parameter) {
        int32_t v = -12345;
        alGetSourcei(id, parameter, &v);
        return v;
    }
    std::vector<int16_t> samples;
};

// ---------------------------------------------------------------------------
// Sources.

TEST_F(OpenAL, NewSourcesCountFromOneWithTheirDefaults) {
    // Ids are handed out in order from 1, which leaves 0 free to mean no source.
    int32_t ids[3] = {};
    alGenSources(3, ids);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 3);
    struct Case {
        int32_t parameter;
        float value;
    } floats[] = {{AL_PITCH, 1.0f},          {AL_GAIN, 1.0f},          {AL_MIN_GAIN, 0.0f},
                  {AL_MAX_GAIN, 1.0f},       {AL_CONE_OUTER_GAIN, 0.0f}, {AL_CONE_INNER_ANGLE, 360.0f},
                  {AL_CONE_OUTER_ANGLE, 360.0f}, {AL_REFERENCE_DISTANCE, 1.0f}, {AL_ROLLOFF_FACTOR, 1.0f},
                  {AL_MAX_DISTANCE, std::numeric_limits<float>::max()}, {AL_DOPPLER_FACTOR, 1.0f},
                  {AL_SEC_OFFSET, 0.0f},     {AL_SAMPLE_OFFSET, 0.0f},  {AL_BYTE_OFFSET, 0.0f}};
    // The defaults are read from the second source of the batch, so they are shown to hold for
    // more than the first record made.
    for (const Case& c : floats) {
        EXPECT_EQ(GetF(ids[1], c.parameter), c.value) << std::hex << c.parameter;
    }
    struct IntCase {
        int32_t parameter;
        int32_t value;
    } ints[] = {{AL_SOURCE_STATE, AL_INITIAL},   {AL_SOURCE_TYPE, AL_UNDETERMINED},
                {AL_DISTANCE_MODEL, AL_INVERSE_DISTANCE_CLAMPED}, {AL_LOOPING, 0}, {AL_SOURCE_RELATIVE, 0},
                {AL_BUFFER, 0},                  {AL_BUFFERS_QUEUED, 0}, {AL_BUFFERS_PROCESSED, 0},
                {AL_CONE_INNER_ANGLE, 360},      {AL_REFERENCE_DISTANCE, 1},
                // The largest float truncates to no 32-bit integer: the "indefinite" value.
                {AL_MAX_DISTANCE, INT32_MIN}};
    for (const IntCase& c : ints) {
        EXPECT_EQ(GetI(ids[1], c.parameter), c.value) << std::hex << c.parameter;
    }
    EXPECT_EQ(Record(ids[0])->listenerMask, 1u);
    EXPECT_EQ(alGetError(), AL_NONE);
}

// A pitch of 0 is accepted but stored as 0.001, so the stored rate of advance is never 0. The
// other accepted values come back as given. NaN is refused wherever it is tried, so a range check
// has to fail for NaN too and not only for numbers outside the limits.
TEST_F(OpenAL, FloatParametersKeepTheirRanges) {
    struct Case {
        int32_t parameter;
        float value;
        int32_t error;
        float stored;  // read back with alGetSourcef when no error
    } cases[] = {
        {AL_PITCH, 0.0f, AL_NONE, 0.001f},
        {AL_PITCH, 2.5f, AL_NONE, 2.5f},
        {AL_PITCH, -1.0f, AL_INVALID_VALUE, 0},
        {AL_PITCH, NAN, AL_INVALID_VALUE, 0},
        {AL_CONE_INNER_ANGLE, 0.0f, AL_NONE, 0.0f},
        {AL_CONE_INNER_ANGLE, 360.5f, AL_INVALID_VALUE, 0},
        {AL_CONE_OUTER_ANGLE, 90.0f, AL_NONE, 90.0f},
        {AL_CONE_OUTER_ANGLE, -0.5f, AL_INVALID_VALUE, 0},
        {AL_MIN_GAIN, 0.25f, AL_NONE, 0.25f},
        {AL_MIN_GAIN, 1.5f, AL_INVALID_VALUE, 0},
        {AL_MAX_GAIN, 0.75f, AL_NONE, 0.75f},
        {AL_MAX_GAIN, -0.1f, AL_INVALID_VALUE, 0},
        {AL_CONE_OUTER_GAIN, 1.0f, AL_NONE, 1.0f},
        {AL_CONE_OUTER_GAIN, 1.01f, AL_INVALID_VALUE, 0},
        {AL_DOPPLER_FACTOR, 0.5f, AL_NONE, 0.5f},
        {AL_DOPPLER_FACTOR, 2.0f, AL_INVALID_VALUE, 0},
        {AL_REFERENCE_DISTANCE, 50.0f, AL_NONE, 50.0f},
        {AL_REFERENCE_DISTANCE, -1.0f, AL_INVALID_VALUE, 0},
        {AL_ROLLOFF_FACTOR, 3.0f, AL_NONE, 3.0f},
        {AL_ROLLOFF_FACTOR, NAN, AL_INVALID_VALUE, 0},
        {AL_MAX_DISTANCE, 1000.0f, AL_NONE, 1000.0f},
        {AL_MAX_DISTANCE, -5.0f, AL_INVALID_VALUE, 0},
        {AL_SEC_OFFSET, -1.0f, AL_INVALID_VALUE, 0},
        {AL_SAMPLE_OFFSET, NAN, AL_INVALID_VALUE, 0},
        {AL_BYTE_OFFSET, -2.0f, AL_INVALID_VALUE, 0},
        {AL_POSITION, 1.0f, AL_INVALID_ENUM, 0},
        {AL_SOURCE_STATE, 1.0f, AL_INVALID_ENUM, 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own source, so a value accepted in one row cannot pass for the kept
        // value of the next.
        const int32_t id = Source();
        const float before = GetF(id, c.parameter);
        // The read above may itself raise an error for a parameter with no float value, such as
        // AL_POSITION. Reading the error word empties it, so the check below sees only what
        // alSourcef did.
        alGetError();
        alSourcef(id, c.parameter, c.value);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.parameter << " " << c.value;
        if (c.error == AL_NONE) {
            EXPECT_EQ(GetF(id, c.parameter), c.stored) << std::hex << c.parameter;
        } else if (c.error == AL_INVALID_VALUE) {
            // A refused value must leave the old one in place. Rows that expect AL_INVALID_ENUM
            // are not compared at all, since those parameters are not float settings.
            EXPECT_EQ(GetF(id, c.parameter), before) << std::hex << c.parameter;
        }
        alGetError();
    }
}

TEST_F(OpenAL, GainReadsTheAppliedGainUntilTheNextMixedBlock) {
    // A local device is enough here, because the test calls the mixer by hand and no thread runs.
    ALCdevice_struct device;
    device.format = AL_FORMAT_STEREO16;
    ALu_InitPanning(&device);
    context->device = &device;
    const int32_t id = Source();
    alSourcei(id, AL_BUFFER, Buffer(256));
    alSourcePlay(id);
    alSourcef(id, AL_GAIN, 0.5f);
    // The getter reports the gain the mixer last applied, while the record already holds the new
    // one. Code that sets a gain and reads it straight back therefore sees the old value until a
    // block has been mixed.
    EXPECT_EQ(GetF(id, AL_GAIN), 1.0f);
    EXPECT_EQ(Record(id)->gain, 0.5f);
    // 16 frames of two interleaved channels.
    int16_t out[16 * 2];
    ALu_MixData(&device, out, 16);
    EXPECT_EQ(GetF(id, AL_GAIN), 0.5f);
    // The device is on the stack and the context outlives this function, so the pointer has to be
    // dropped before the test returns.
    context->device = nullptr;
}

TEST_F(OpenAL, UnknownSourcesAreIgnoredBySettersAndNamedByGetters) {
    const int32_t id = Source();
    // A pitch of -1 and a looping value of 5 would be errors on a known source. No error here
    // means the id is looked up first and the value is not examined when nothing is found.
    alSourcef(77, AL_PITCH, -1.0f);
    alSource3f(77, AL_ORIENTATION, 0, 0, 0);
    alSourcei(77, AL_LOOPING, 5);
    alSourcePlay(77);
    alSourcePause(0);
    alSourceStop(77);
    EXPECT_EQ(alGetError(), AL_NONE);

    float f = 3.0f;
    int32_t i = 3;
    // Getters do report an unknown id. Each check reads the error word and so empties it, which
    // keeps every expectation tied to the call just above it.
    alGetSourcef(77, AL_PITCH, &f);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alGetSourcei(0, AL_LOOPING, &i);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alGetSourcef(id, AL_PITCH, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetSourcei(id, AL_LOOPING, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Looping has no float getter and pitch has no integer getter. The parameter has to match the
    // type of the call, even though both belong to the source.
    alGetSourcef(id, AL_LOOPING, &f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alGetSourcei(id, AL_PITCH, &i);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    // None of the failed reads wrote through its pointer.
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(i, 3);
}

TEST_F(OpenAL, VectorAndIntegerParameters) {
    const int32_t id = Source();
    alSource3f(id, AL_POSITION, 1, 2, 3);
    alSource3f(id, AL_VELOCITY, 4, 5, 6);
    alSource3f(id, AL_DIRECTION, 7, 8, 9);
    const ALsource_struct* s = Record(id);
    EXPECT_EQ(s->position[2], 3.0f);
    EXPECT_EQ(s->velocity[0], 4.0f);
    EXPECT_EQ(s->direction[1], 8.0f);
    // Gain is a single value, so the three-value setter refuses it as an unknown parameter.
    alSource3f(id, AL_GAIN, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);

    struct Case {
        int32_t parameter;
        int32_t value;
        int32_t error;
        int32_t readBack;
    } cases[] = {
        {AL_LOOPING, 1, AL_NONE, 1},          {AL_LOOPING, 2, AL_INVALID_VALUE, 1},
        {AL_SOURCE_RELATIVE, 1, AL_NONE, 1},  {AL_SOURCE_RELATIVE, -1, AL_INVALID_VALUE, 1},
        {AL_DISTANCE_MODEL, 12345, AL_NONE, 12345},
        {AL_DISTANCE_MODEL, AL_LINEAR_DISTANCE, AL_NONE, AL_LINEAR_DISTANCE},
        {AL_PITCH, 1, AL_INVALID_ENUM, 0},
    };
    // The rows run in order on one source. A refused value is therefore compared with what the row
    // before stored: looping 2 fails and still reads 1.
    for (const Case& c : cases) {
        alSourcei(id, c.parameter, c.value);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.parameter << " " << c.value;
        if (c.error != AL_INVALID_ENUM) {
            EXPECT_EQ(GetI(id, c.parameter), c.readBack);
        }
    }
    // This switch takes any integer tried here, with 7 counting as true, whereas looping and
    // source-relative accept 7 or 2 as little as -1 and want 0 or 1.
    alSourcei(id, AL_SOURCE_NON_SPATIAL, 7);
    EXPECT_TRUE(Record(id)->nonSpatial);
    alSourcei(id, AL_SOURCE_NON_SPATIAL, 0);
    EXPECT_FALSE(Record(id)->nonSpatial);
    alGetError();
}

TEST_F(OpenAL, BufferAttachmentOnlyWhenInitialOrStopped) {
    const int32_t id = Source();
    // Two buffers are made first so that the attached one has id 3. Reading AL_BUFFER then gives
    // 1, which shows it is a yes-or-no answer and cannot be confused with the id.
    Buffer();
    Buffer();
    const int32_t third = Buffer();
    alSourcei(id, AL_BUFFER, third);
    EXPECT_EQ(alGetError(), AL_NONE);
    EXPECT_EQ(GetI(id, AL_BUFFER), 1);  // not the buffer's id
    EXPECT_EQ(Record(id)->currentBuffer, ALbuffer_Find(context, third));

    // Both the playing and the paused state refuse a change of buffer, even a detach with 0, and
    // the attached buffer stays. The source has to be stopped before its buffer can be taken away.
    alSourcePlay(id);
    alSourcei(id, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourcePause(id);
    alSourcei(id, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(GetI(id, AL_BUFFER), 1);

    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 999);  // unknown: no buffer
    EXPECT_EQ(alGetError(), AL_NONE);
    EXPECT_EQ(GetI(id, AL_BUFFER), 0);
    EXPECT_EQ(Record(id)->playPosition, 0u);
}

TEST_F(OpenAL, PauseKeepsThePositionAndStopRestartsAtZero) {
    const int32_t id = Source();
    // 2000 bytes of 16-bit mono are 1000 frames, and at 1000 Hz they last one second. Frame 500
    // therefore reads as 0.5 seconds below.
    alSourcei(id, AL_BUFFER, Buffer(2000, 1000));
    alPlayTimestamp = 123456;
    // The source already exists with mask 1 when the default changes, so the 6 found on its record
    // shows that alSourcePlay copies the default mask. The timestamp reaches startTime by the same
    // call.
    alSetDefaultListenerMask(6);
    alSourcePlay(id);
    ALsource_struct* s = Record(id);
    EXPECT_EQ(s->startTime, 123456);
    EXPECT_EQ(s->listenerMask, 6u);
    EXPECT_TRUE(s->needsInit);
    // Set by hand to stand for progress made by the mixer.
    s->playPosition = 500;
    s->fraction = 77;
    EXPECT_EQ(GetI(id, AL_SAMPLE_OFFSET), 500);
    EXPECT_EQ(GetF(id, AL_SEC_OFFSET), 0.5f);

    alSourcePause(id);
    EXPECT_EQ(GetI(id, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_EQ(GetF(id, AL_SAMPLE_OFFSET), 500.0f);
    // Playing from the paused state resumes: both the frame position and the fraction between
    // frames survive, so nothing is repeated or skipped.
    alSourcePlay(id);
    EXPECT_EQ(s->playPosition, 500u);
    EXPECT_EQ(s->fraction, 77u);

    alSourceStop(id);
    EXPECT_EQ(GetI(id, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(s->playPosition, 500u);           // kept while stopped
    EXPECT_EQ(GetF(id, AL_SAMPLE_OFFSET), 0.0f);  // but reads 0
    // Playing after a stop starts over, and it is this call, not alSourceStop, that clears the
    // position and fraction.
    alSourcePlay(id);
    EXPECT_EQ(s->playPosition, 0u);
    EXPECT_EQ(s->fraction, 0u);
}

TEST_F(OpenAL, OffsetsMoveThePositionKeepingTheFraction) {
    const int32_t id = Source();
    alSourcef(id, AL_SEC_OFFSET, 1.0f);  // no buffer: position 0
    EXPECT_EQ(Record(id)->playPosition, 0u);
    alSourcei(id, AL_BUFFER, Buffer(4000, 8000));
    alSourcePlay(id);
    Record(id)->fraction = 9;
    // The seconds are turned into frames with the buffer's rate: 0.125 x 8000 = 1000. Without a
    // buffer there is no rate to use, which is why the first call of the test gives 0.
    alSourcef(id, AL_SEC_OFFSET, 0.125f);
    EXPECT_EQ(Record(id)->playPosition, 1000u);
    // A sample offset is cut down to a whole frame, not rounded, so 17.9 lands on 17.
    alSourcef(id, AL_SAMPLE_OFFSET, 17.9f);
    EXPECT_EQ(Record(id)->playPosition, 17u);
    // A non-negative byte offset raises no error and leaves the position where it was.
    alSourcef(id, AL_BYTE_OFFSET, 4.0f);
    EXPECT_EQ(Record(id)->playPosition, 17u);
    EXPECT_EQ(Record(id)->fraction, 9u);
    // Converting an infinite float to an integer is undefined in C++, so the setter has to bound
    // the value first. The test asks only for a large position, not for an exact one.
    alSourcef(id, AL_SAMPLE_OFFSET, INFINITY);  // stays a defined position
    EXPECT_GT(Record(id)->playPosition, 1000000u);
    EXPECT_EQ(alGetError(), AL_NONE);
}

TEST_F(OpenAL, QueueCountsAndUnqueueNeedsProcessedBuffers) {
    const int32_t id = Source();
    const int32_t a = Buffer(), b = Buffer(), c = Buffer();
    // Ids that name no buffer, here 0 and 999, are skipped without an error and the rest are
    // queued in order, so five entries give a count of three. The first real one becomes the
    // current buffer.
    const int32_t ids[] = {a, 0, b, 999, c};
    alSourceQueueBuffers(id, 5, ids);
    EXPECT_EQ(alGetError(), AL_NONE);
    EXPECT_EQ(GetI(id, AL_BUFFERS_QUEUED), 3);
    EXPECT_EQ(Record(id)->currentBuffer, ALbuffer_Find(context, a));

    int32_t out[3] = {-1, -1, -1};
    // No buffer is processed while the source has not played, so the call is refused whole: the
    // output stays at -1 and the queue keeps its three entries.
    alSourceUnqueueBuffers(id, 1, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(GetI(id, AL_BUFFERS_QUEUED), 3);

    // Stopping marks the whole queue as processed, even though none of it was played. That is what
    // makes unqueuing possible afterwards.
    alSourceStop(id);
    EXPECT_EQ(GetI(id, AL_BUFFERS_PROCESSED), 3);
    // Four are asked for and three are processed. The refusal has to come before any id is
    // written, because the output array has room for only three.
    alSourceUnqueueBuffers(id, 4, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Buffers leave from the head of the queue, oldest first. Two of three are taken, so one
    // remains both queued and processed, and it becomes the new head.
    alSourceUnqueueBuffers(id, 2, out);
    EXPECT_EQ(alGetError(), AL_NONE);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], b);
    EXPECT_EQ(GetI(id, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(GetI(id, AL_BUFFERS_PROCESSED), 1);
    EXPECT_EQ(Record(id)->currentBuffer, nullptr);  // the current one was unqueued
    EXPECT_EQ(Record(id)->queueHead, ALbuffer_Find(context, c));
}

TEST_F(OpenAL, ABufferStandsInOneQueueOnce) {
    const int32_t first = Source(), second = Source();
    const int32_t a = Buffer(), b = Buffer();
    // The second mention of the same buffer is dropped, so three ids make a queue of two. The
    // buffer b already stands in that queue, so the second source takes nothing and the use counts
    // stay at 1. Linking a buffer twice would upset the list, since the record itself stands in
    // the queue.
    const int32_t twice[] = {a, a, b};
    alSourceQueueBuffers(first, 3, twice);
    alSourceQueueBuffers(second, 1, &b);
    EXPECT_EQ(GetI(first, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(GetI(second, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(ALbuffer_Find(context, a)->useCount, 1);
    EXPECT_EQ(ALbuffer_Find(context, b)->useCount, 1);
    EXPECT_EQ(Record(first)->queueTail, ALbuffer_Find(context, b));
}

TEST_F(OpenAL, HeldBuffersCannotBeDeletedOrRefilled) {
    const int32_t id = Source();
    const int32_t queued = Buffer(), attached = Buffer();
    alSourceQueueBuffers(id, 1, &queued);
    const int32_t other = Source();
    alSourcei(other, AL_BUFFER, attached);
    // Both ways of holding a buffer count as use: standing in a queue and being attached. Either
    // one blocks new data and deletion, because a source may still read the samples.
    for (int32_t held : {queued, attached}) {
        alBufferData(held, AL_FORMAT_MONO16, samples.data(), 8, 8000);
        EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
        // A refused deletion is silent. No error word is read after the last pass of this loop,
        // and the check at the end of the test still finds AL_NONE.
        alDeleteBuffers(1, &held);
        EXPECT_TRUE(alIsBuffer(held));
    }
    // The stop has to come first, since only processed buffers can be unqueued. The attached
    // buffer is released by setting AL_BUFFER to 0, which its source allows because it was never
    // played. With both use counts at 0 the deletion goes through.
    alSourceStop(id);
    int32_t out = 0;
    alSourceUnqueueBuffers(id, 1, &out);
    alSourcei(other, AL_BUFFER, 0);
    EXPECT_EQ(ALbuffer_Find(context, queued)->useCount, 0);
    EXPECT_EQ(ALbuffer_Find(context, attached)->useCount, 0);
    const int32_t both[] = {queued, attached};
    alDeleteBuffers(2, both);
    EXPECT_FALSE(alIsBuffer(queued));
    EXPECT_FALSE(alIsBuffer(attached));
    EXPECT_EQ(alGetError(), AL_NONE);
}

TEST_F(OpenAL, DeletedSourcesComeBackMostRecentFirstWithTheirSettings) {
    int32_t ids[3] = {};
    alGenSources(3, ids);
    alSourcef(ids[0], AL_PITCH, 2.0f);
    alSourcef(ids[2], AL_PITCH, 3.0f);
    const int32_t buffer = Buffer();
    alSourceQueueBuffers(ids[2], 1, &buffer);
    // Source 1 is deleted first and source 3 after it, with the unknown id 555 passed over. This
    // order decides which id comes back first.
    alDeleteSources(1, &ids[0]);
    const int32_t more[] = {ids[2], 555};
    alDeleteSources(2, more);
    EXPECT_EQ(GetI(ids[0], AL_SOURCE_STATE), -12345);  // deleted: unknown
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    // A deleted source lets go of its buffers.
    EXPECT_EQ(ALbuffer_Find(context, buffer)->useCount, 0);

    // Freed records are reused last in, first out, so the ids are 3, then 1, and only then the new
    // 4. The pitches 3.0 and 2.0 come back with them. Whoever generates a source must set each
    // parameter it depends on and not count on the defaults. The queue, in contrast, is empty.
    int32_t again[3] = {};
    alGenSources(3, again);
    EXPECT_EQ(again[0], 3);
    EXPECT_EQ(again[1], 1);
    EXPECT_EQ(again[2], 4);
    EXPECT_EQ(GetF(3, AL_PITCH), 3.0f);
    EXPECT_EQ(GetF(1, AL_PITCH), 2.0f);
    EXPECT_EQ(GetI(3, AL_BUFFERS_QUEUED), 0);
    // The active list runs in generation order: 2, 3, 1, 4.
    std::vector<int32_t> order;
    // Source 2 was never deleted, so it leads, and each generated source joins at the tail. The
    // tail pointer has to follow, or the next source would be linked to the wrong record.
    for (ALsource_struct* s = context->sourceHead; s; s = s->next) order.push_back(s->id);
    EXPECT_EQ(order, (std::vector<int32_t>{2, 3, 1, 4}));
    EXPECT_EQ(context->sourceTail->id, 4);
}

TEST_F(OpenAL, TheErrorWordKeepsTheLastErrorOnce) {
    const int32_t id = Source();
    // The first call raises AL_INVALID_VALUE and the second AL_INVALID_ENUM. Only the later one is
    // kept, and reading it empties the word, so code that wants to know which call failed must ask
    // after each call.
    alSourcef(id, AL_PITCH, -1.0f);
    alSourcef(id, AL_LOOPING, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_EQ(alGetError(), AL_NONE);
}

// ---------------------------------------------------------------------------
// Buffers.

TEST_F(OpenAL, BufferDataChecksInOrder) {
    int32_t id = 0;
    alGenBuffers(1, &id);
    EXPECT_EQ(id, 1);
    samples.resize(64);
    const void* data = samples.data();
    // Some rows break several rules at once to pin down the order of the checks. Id 0 with a quad
    // format, size 0 and rate 0 gives AL_INVALID_NAME, so the name comes first. The quad format
    // with size 0 gives AL_INVALID_VALUE, so the size is tested before the format. Sizes must also
    // be whole frames: 3 bytes do not fill a 4-byte stereo frame, and 12 bytes are one and a half
    // 8-byte float frames.
    struct Case {
        int32_t id;
        int32_t format;
        int32_t size;
        int32_t rate;
        int32_t error;
    } cases[] = {
        {0, AL_FORMAT_QUAD16, 0, 0, AL_INVALID_NAME},
        {9, AL_FORMAT_MONO8, 4, 8000, AL_INVALID_NAME},
        {id, AL_FORMAT_QUAD16, 0, 8000, AL_INVALID_VALUE},
        {id, AL_FORMAT_STEREO16, -4, 8000, AL_INVALID_VALUE},
        {id, AL_FORMAT_QUAD16, 16, 8000, AL_INVALID_ENUM},
        {id, AL_FORMAT_71CHN32, 32, 8000, AL_INVALID_ENUM},
        {id, 0x1104, 4, 8000, AL_INVALID_ENUM},
        {id, AL_FORMAT_STEREO16, 3, 8000, AL_INVALID_VALUE},
        {id, AL_FORMAT_STEREO_FLOAT32, 12, 8000, AL_INVALID_VALUE},
        {id, AL_FORMAT_MONO16, 4, 0, AL_INVALID_VALUE},
        {id, AL_FORMAT_MONO16, 4, -44100, AL_INVALID_VALUE},
        {id, AL_FORMAT_STEREO8, 6, 22050, AL_NONE},
        {id, AL_FORMAT_MONO_DOUBLE_EXT, 16, 44100, AL_NONE},
        {id, AL_FORMAT_STEREO16, 8, 48000, AL_NONE},
    };
    for (const Case& c : cases) {
        alBufferData(c.id, c.format, data, c.size, c.rate);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.format << std::dec << " " << c.size << " " << c.rate;
    }
    // The accepted rows refill the same buffer, so the record describes the last one: 8 bytes of
    // 16-bit stereo make 4-byte frames and 2 of them.
    const ALbuffer_struct* b = ALbuffer_Find(context, id);
    EXPECT_EQ(b->data, data);  // not a copy
    EXPECT_EQ(b->frameSize, 4);
    EXPECT_EQ(b->frames, 2);
    struct Query {
        int32_t parameter;
        int32_t value;
    } queries[] = {{AL_FREQUENCY, 48000}, {AL_BITS, 16}, {AL_CHANNELS, 2}, {AL_SIZE, 8}};
    for (const Query& q : queries) {
        int32_t v = -1;
        alGetBufferi(id, q.parameter, &v);
        EXPECT_EQ(v, q.value) << std::hex << q.parameter;
    }
    // All three failed queries must leave this -1 untouched.
    int32_t v = -1;
    alGetBufferi(id, AL_PITCH, &v);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alGetBufferi(id + 1, AL_SIZE, &v);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alGetBufferi(id, AL_SIZE, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(alIsBuffer(0));
}

TEST_F(OpenAL, BufferNamesAndOwnedData) {
    int32_t ids[2] = {};
    alGenBuffers(2, ids);
    EXPECT_EQ(ids[1], 2);
    EXPECT_STREQ(ALbuffer_Find(context, ids[0])->name, "test");
    // The second name replaces the first although it is longer, and naming the unknown buffer 42
    // does nothing.
    alBufferName(ids[0], "music");
    alBufferName(ids[0], "music_2");
    alBufferName(42, "nothing");
    EXPECT_STREQ(ALbuffer_Find(context, ids[0])->name, "music_2");
    // Owned data goes back to the memory manager with the buffer (the
    // sanitizer build reports a leak otherwise).
    void* owned = MM_ALLOC(32, true);
    // The memory has to come from the memory manager, because setting the ownership flag hands its
    // release to alDeleteBuffers. Freeing it here as well would release it twice.
    alBufferData(ids[1], AL_FORMAT_MONO16, owned, 32, 44100);
    alBufferOwnsData(ids[1]);
    EXPECT_EQ(ALbuffer_Find(context, ids[1])->flags & kALBufferOwnsData, kALBufferOwnsData);
    alDeleteBuffers(2, ids);
    EXPECT_EQ(context->bufferHead, nullptr);
    // The list is empty, yet the next id is 3. Buffer ids are not reused, unlike those of sources,
    // so an old id cannot come to name a new buffer.
    int32_t next = 0;
    alGenBuffers(1, &next);
    EXPECT_EQ(next, 3);  // ids only grow
}

// Every live buffer is found by its id from either end of the list, with
// gaps where buffers were deleted; ids outside the list or deleted name none.
TEST_F(OpenAL, BuffersAreFoundByIdAcrossDeletions) {
    int32_t ids[9] = {};
    alGenBuffers(9, ids);
    // The gaps lie at the head, side by side in the middle, and at the tail, so a search from
    // either end has to cope with ids that no longer match their place in the list.
    const int32_t gone[] = {ids[0], ids[4], ids[5], ids[8]};
    alDeleteBuffers(4, gone);
    for (int32_t i = 0; i < 9; ++i) {
        const bool deleted = i == 0 || i == 4 || i == 5 || i == 8;
        ALbuffer_struct* b = ALbuffer_Find(context, ids[i]);
        if (deleted) {
            EXPECT_EQ(b, nullptr) << ids[i];
        } else {
            ASSERT_NE(b, nullptr) << ids[i];
            EXPECT_EQ(b->id, ids[i]);
        }
    }
    // Zero, a negative id, the id just past the last one made, and one far past it.
    for (const int32_t id : {0, -3, ids[8] + 1, ids[8] + 100}) EXPECT_EQ(ALbuffer_Find(context, id), nullptr) << id;
    // These five and the four above are all nine, so the last lookup runs on an empty list.
    const int32_t rest[] = {ids[1], ids[2], ids[3], ids[6], ids[7]};
    alDeleteBuffers(5, rest);
    EXPECT_EQ(ALbuffer_Find(context, ids[3]), nullptr);
}

TEST_F(OpenAL, PcmBuffersAreMonoOrStereoOf8Or16Bits) {
    samples.resize(8);
    struct Case {
        int32_t channels, bits, size, rate;
        int32_t format;  // 0: no buffer
    } cases[] = {
        {1, 8, 4, 8000, AL_FORMAT_MONO8},     {1, 16, 4, 8000, AL_FORMAT_MONO16},
        {2, 8, 4, 8000, AL_FORMAT_STEREO8},   {2, 16, 4, 8000, AL_FORMAT_STEREO16},
        {3, 16, 6, 8000, 0},                  {1, 24, 6, 8000, 0},
        {2, 16, 6, 8000, 0},                  {1, 16, 4, 0, 0},
    };
    // The refused rows fail for different reasons: 3 channels, 24 bits, 6 bytes that are one and a
    // half 4-byte frames, and a rate of 0. A refusal is told by the id 0 alone, and the error word
    // stays empty in every row.
    for (const Case& c : cases) {
        const int32_t id = ZNOpenAL_BufferFromPCM(samples.data(), c.size, c.channels, c.bits, c.rate);
        EXPECT_EQ(id != 0, c.format != 0) << c.channels << " " << c.bits << " " << c.size;
        if (id) {
            EXPECT_EQ(ALbuffer_Find(context, id)->format, c.format);
        }
        EXPECT_EQ(alGetError(), AL_NONE);
    }
    int32_t count = 0;
    // Four of the eight rows succeed, so counting the context's list gives 4.
    for (ALbuffer_struct* b = context->bufferHead; b; b = b->next) ++count;
    EXPECT_EQ(count, 4);  // failed attempts leave no buffer behind
}

// ---------------------------------------------------------------------------
// WAVE images.

struct Wav {
    // Every builder step appends here and returns the object, so an image reads as a chain of
    // chunks. Declared sizes are written as given and are not tied to the bytes that follow, which
    // is what lets the cases build damaged images.
    std::vector<uint8_t> bytes;
    // Takes exactly four characters, so a tag of three letters needs its trailing space, as in
    // "fmt ".
    Wav& Text(const char* t) {
        bytes.insert(bytes.end(), t, t + 4);
        return *this;
    }
    Wav& U32(uint32_t v) {
        // Lowest byte first, as RIFF requires: 22050 is 0x5622 and becomes 22 56 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Wav& U16(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    // The fill value 0x11 marks sample data. The load test looks for it in the first byte of a
    // buffer to show that the pointer lands on the samples and not on a chunk header.
    Wav& Bytes(size_t n, uint8_t value = 0x11) {
        bytes.insert(bytes.end(), n, value);
        return *this;
    }
    // The RIFF size is left at 0, and images with this header still load, so the loader does not
    // depend on that field.
    Wav& Header() { return Text("RIFF").U32(0).Text("WAVE"); }
    // Byte rate and frame size are derived from the arguments: 44100 Hz, 2 channels and 16 bits
    // give 176400 bytes a second and 4 bytes a frame. The size must be at least 16, because the
    // subtraction below is unsigned and would wrap to a huge count. The cases with a short chunk
    // are therefore spelled out by hand.
    Wav& Fmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, uint32_t size = 16) {
        Text("fmt ").U32(size).U16(tag).U16(channels).U32(rate).U32(rate * channels * bits / 8);
        U16(channels * bits / 8).U16(bits);
        return Bytes(size - 16, 0);
    }
    // The declared length and the bytes really present are separate, so a chunk can claim more
    // than the image holds.
    Wav& Data(uint32_t declared, size_t present) { return Text("data").U32(declared).Bytes(present); }
};

TEST_F(OpenAL, WaveImages) {
    // In the cut data chunk 1000 bytes are declared and 10 are present. Frames are 4 bytes, so two
    // whole ones fit and the buffer gets 8 bytes. Chunks of odd length are followed by a pad byte:
    // the LIST chunk declares 1 byte and writes 2, and the 17-byte fmt chunk is followed by one
    // more. A reader that ignored the padding would look for the next tag one byte off.
    struct Case {
        const char* what;
        Wav image;
        int32_t size;  // of the buffer; 0: no buffer
        int32_t format;
        int32_t rate;
    } cases[] = {
        {"16-bit mono", Wav().Header().Fmt(1, 1, 22050, 16).Data(8, 8), 8, AL_FORMAT_MONO16, 22050},
        {"8-bit stereo", Wav().Header().Fmt(1, 2, 8000, 8).Data(6, 6), 6, AL_FORMAT_STEREO8, 8000},
        {"a longer fmt chunk", Wav().Header().Fmt(1, 2, 44100, 16, 18).Data(4, 4), 4, AL_FORMAT_STEREO16, 44100},
        {"an odd chunk and its pad byte before the data",
         Wav().Header().Fmt(1, 1, 8000, 16).Text("LIST").U32(1).Bytes(2).Data(4, 4), 4, AL_FORMAT_MONO16, 8000},
        {"an odd fmt chunk", Wav().Header().Fmt(1, 1, 8000, 8, 17).Bytes(1).Data(3, 3), 3, AL_FORMAT_MONO8, 8000},
        {"a data chunk past the end is cut to whole frames",
         Wav().Header().Fmt(1, 2, 8000, 16).Data(1000, 10), 8, AL_FORMAT_STEREO16, 8000},
        {"float samples", Wav().Header().Fmt(3, 1, 8000, 32).Data(8, 8), 0, 0, 0},
        {"data before fmt", Wav().Header().Data(4, 4).Fmt(1, 1, 8000, 16).Data(4, 4), 0, 0, 0},
        {"not RIFF", Wav().Text("RIFX").U32(0).Text("WAVE").Fmt(1, 1, 8000, 16).Data(4, 4), 0, 0, 0},
        {"not WAVE", Wav().Text("RIFF").U32(0).Text("AVI ").Fmt(1, 1, 8000, 16).Data(4, 4), 0, 0, 0},
        {"a short fmt chunk", Wav().Header().Text("fmt ").U32(14).U16(1).U16(1).U32(8000).U32(0).U16(2), 0, 0, 0},
        {"a fmt chunk cut off", Wav().Header().Text("fmt ").U32(16).U16(1).U16(1).U32(8000), 0, 0, 0},
        {"a chunk longer than the image", Wav().Header().Fmt(1, 1, 8000, 16).Text("junk").U32(99).Bytes(4), 0, 0, 0},
        {"no data chunk", Wav().Header().Fmt(1, 1, 8000, 16), 0, 0, 0},
        {"24-bit samples", Wav().Header().Fmt(1, 1, 8000, 24).Data(6, 6), 0, 0, 0},
        {"rate 0", Wav().Header().Fmt(1, 1, 0, 16).Data(4, 4), 0, 0, 0},
        {"a rate past 31 bits", Wav().Header().Fmt(1, 1, 0x80000000u, 16).Data(4, 4), 0, 0, 0},
        {"an empty data chunk", Wav().Header().Fmt(1, 1, 8000, 16).Data(0, 0), 0, 0, 0},
        {"header only", Wav().Header(), 0, 0, 0},
        {"a cut header", Wav().Text("RIFF").U16(0), 0, 0, 0},
    };
    for (Case& c : cases) {
        const auto& bytes = c.image.bytes;
        // The buffer refers to the image without copying it, so the image has to live as long as
        // the buffer is used. Here the case table holds it until the end of the test.
        const int32_t id = ZNOpenAL_LoadWav(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(id != 0, c.size != 0) << c.what;
        if (id) {
            const ALbuffer_struct* b = ALbuffer_Find(context, id);
            EXPECT_EQ(b->size, c.size) << c.what;
            EXPECT_EQ(b->format, c.format) << c.what;
            EXPECT_EQ(b->frequency, c.rate) << c.what;
            // The buffer points into the image's data chunk.
            EXPECT_GE(b->data, bytes.data()) << c.what;
            EXPECT_LE(b->data + b->size, bytes.data() + bytes.size()) << c.what;
            EXPECT_EQ(b->data[0], 0x11) << c.what;
        }
        // Whether a refused image leaves an error is not checked, only that no buffer results. The
        // word is emptied before the next case.
        alGetError();
    }
    EXPECT_EQ(ZNOpenAL_LoadWav(nullptr, 100), 0);
    // The first image is a good one, so only the negative size can be the reason for the refusal.
    EXPECT_EQ(ZNOpenAL_LoadWav(cases[0].image.bytes.data(), -1), 0);
}

// ---------------------------------------------------------------------------
// Listener and context.

TEST_F(OpenAL, ListenerParameters) {
    alListenerf(AL_GAIN, -0.5f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alListenerf(AL_PITCH, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    // Neither refused call has changed the starting gain.
    EXPECT_EQ(context->listenerGain, 1.0f);
    alListenerf(AL_GAIN, 0.25f);
    EXPECT_EQ(context->listenerGain, 0.25f);

    // At the start the listener looks along negative z with y pointing up.
    EXPECT_EQ(context->listenerUp[1], 1.0f);
    EXPECT_EQ(context->listenerAt[2], -1.0f);
    // Six values: the viewing direction first, then the up vector. The z component of the
    // direction turns from -1 to 1, and up stays on y.
    const float orientation[] = {0, 0, 1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(context->listenerAt[2], 1.0f);
    EXPECT_EQ(context->listenerUp[1], 1.0f);
    EXPECT_EQ(context->listenerUp[2], 0.0f);

    const float position[] = {1, 2, 3};
    alListenerfv(AL_POSITION, position);
    alListener3f(AL_VELOCITY, 4, 5, 6);
    EXPECT_EQ(context->listenerPosition[1], 2.0f);
    EXPECT_EQ(context->listenerVelocity[2], 6.0f);
    // A single value passed through the vector call meets the same range check as in alListenerf.
    const float gain[] = {-1.0f};
    alListenerfv(AL_GAIN, gain);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alListener3f(AL_DIRECTION, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alListenerfv(AL_PITCH, position);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_EQ(context->speedOfSound, 343.3f);
}

TEST_F(OpenAL, DistanceModels) {
    // AL_NONE plays two parts in this table: as a model it is a permitted choice, and in the error
    // column it means that no error was raised.
    struct Case {
        int32_t model;
        int32_t error;
    } cases[] = {{AL_NONE, AL_NONE},
                 {AL_INVERSE_DISTANCE, AL_NONE},
                 {AL_EXPONENT_DISTANCE_CLAMPED, AL_NONE},
                 {AL_EXPONENT_DISTANCE_CLAMPED + 1, AL_INVALID_VALUE},
                 {AL_INVERSE_DISTANCE - 1, AL_INVALID_VALUE},
                 {1, AL_INVALID_VALUE}};
    // The permitted models are AL_NONE and the run from AL_INVERSE_DISTANCE to
    // AL_EXPONENT_DISTANCE_CLAMPED. The rows step one past each end of that run to fix its limits.
    for (const Case& c : cases) {
        alDistanceModel(c.model);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.model;
        if (c.error == AL_NONE) {
            EXPECT_EQ(context->distanceModel, c.model);
        }
    }
}

TEST_F(OpenAL, WithoutACurrentContextCallsDoNothing) {
    // Made while the context is still current, so the id is a good one and the calls below can
    // fail to act only for want of a context.
    const int32_t id = Source();
    alcMakeContextCurrent(nullptr);
    // The 7 must survive every call below: neither the generators nor the getters may write an id
    // or a value when there is no context.
    int32_t out = 7;
    float f = 7.0f;
    alGenSources(1, &out);
    alGenBuffers(1, &out);
    alGetSourcei(id, AL_SOURCE_STATE, &out);
    alGetSourcef(id, AL_PITCH, &f);
    alSourcef(id, AL_PITCH, -1.0f);
    alListenerf(AL_GAIN, -1.0f);
    alDistanceModel(5);
    alBufferData(1, AL_FORMAT_MONO8, &out, 1, 1);
    EXPECT_FALSE(alIsBuffer(1));
    EXPECT_EQ(ZNOpenAL_BufferFromPCM(&out, 2, 1, 16, 8000), 0);
    EXPECT_EQ(out, 7);
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(alGetError(), AL_NONE);
    // The context is made current again, and its lists show that nothing was added meanwhile:
    // there is no buffer, and head and tail are still the one source.
    alcMakeContextCurrent(context);
    EXPECT_EQ(context->bufferHead, nullptr);
    EXPECT_EQ(context->sourceHead, context->sourceTail);
}

TEST_F(OpenAL, DeviceStrings) {
    TErrStreamConsole debug;
    // The complaints about unsupported queries go to the debug console, so a capturing one is put
    // in its place and the earlier one is restored before this local object ends.
    tagIConsole* previous = Console_SetDebug(&debug);
    // This device is joined to no context, which is why its context count is 0 at the end, and the
    // fixture's context in turn has no device.
    ALCdevice_struct device;
    EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    EXPECT_STREQ(alcGetString(&device, ALC_DEVICE_SPECIFIER), "ZNOpenAL Device");
    EXPECT_STREQ(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER), "");  // no capture endpoints
    EXPECT_EQ(alcGetString(&device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_EQ(alcGetString(&device, 0x1234), nullptr);
    int32_t out = 99;
    // With room for 0 values nothing is written. With room for 1 the count of captured samples is
    // 0.
    alcGetIntegerv(&device, ALC_CAPTURE_SAMPLES, 0, &out);
    EXPECT_EQ(out, 99);
    alcGetIntegerv(&device, ALC_CAPTURE_SAMPLES, 1, &out);
    EXPECT_EQ(out, 0);
    alcGetIntegerv(&device, ALC_DEVICE_SPECIFIER, 1, &out);
    Console_SetDebug(previous);
    // Exactly three lines are expected, in call order. The parameters are printed in decimal:
    // 0x1234 shows as 4660 and ALC_DEVICE_SPECIFIER as 4101.
    EXPECT_STREQ(debug.Text(),
                 "ZNOpenAl alcGetString currently does not support getting the name of a device\n"
                 "ZNOpenAl alcGetString currently does not support parameter 4660\n"
                 "ZNOpenAl alcGetIntegerv currently does not support parameter 4101\n");
    EXPECT_EQ(ALCdevice_GetContextCount(&device), 0);
    EXPECT_EQ(alcGetContextsDevice(context), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), context);
}

TEST(OpenALConfig, OptionsKeepTheirDefaults) {
    EXPECT_STREQ(Config_GetString("general", "drivers", "wasapi"), "wasapi");
    // The caller's default is returned as it is, even when it is null, so a caller that passes
    // null has to be ready to get null back.
    EXPECT_EQ(Config_GetString("general", "drivers", nullptr), nullptr);
    EXPECT_EQ(Config_GetInt("general", "frequency", 44100), 44100);
}

// A manual device (16-bit stereo at 8 kHz) that the test mixes block by block.
class Playback : public OpenAL {
protected:
    // The device runs at 8000 Hz, the same as the default rate of Buffer, so at pitch 1 one mixed
    // frame uses up one buffer frame and the offsets in the tests can be counted by hand. The last
    // mix time is global and is reset so that no earlier test shows through.
    void SetUp() override {
        OpenAL::SetUp();
        device.frequency = 8000;
        device.format = AL_FORMAT_STEREO16;
        ALu_InitPanning(&device);
        context->device = &device;
        alLastMixTime = 0;
    }
    void TearDown() override {
        // The device is a member of this fixture, so the context lets go of it before the
        // context's own tear-down runs.
        context->device = nullptr;
        OpenAL::TearDown();
    }
    // Stands in for one turn of the mixing thread: a zeroed stereo block is mixed and the
    // positions are then updated by the same number of frames. Tests read offsets and states only
    // after both steps.
    void Mix(int32_t frames) {
        block.assign(static_cast<size_t>(frames) * 2, 0);
        ALu_MixData(&device, block.data(), frames);
        ALu_UpdatePositions(&device, frames);
    }
    ALCdevice_struct device;
    std::vector<int16_t> block;
};

TEST_F(Playback, AQueuedSourceThatEndsHasNoBufferLeft) {
    const int32_t id = Source();
    const int32_t buffers[] = {Buffer(20, 8000), Buffer(20, 8000)};  // 10 frames each
    alSourceQueueBuffers(id, 2, buffers);
    alSourcePlay(id);
    // 15 frames use up the first buffer and 5 frames of the second. The offset reads 5 because it
    // counts within the current buffer, not from the start of the queue.
    Mix(15);
    EXPECT_EQ(GetI(id, AL_BUFFERS_PROCESSED), 1);
    EXPECT_EQ(GetI(id, AL_SAMPLE_OFFSET), 5);
    // Only 5 frames are left, so the source runs dry inside this block and stops by itself. Both
    // buffers then count as processed, but they stay in the queue until they are taken out.
    Mix(15);
    EXPECT_EQ(GetI(id, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(GetI(id, AL_BUFFERS_PROCESSED), 2);
    EXPECT_EQ(GetI(id, AL_BUFFER), 0);
    EXPECT_EQ(Record(id)->playPosition, 0u);
    // Played again without new buffers it is playing, and silent.
    alSourcePlay(id);
    Mix(15);
    EXPECT_EQ(GetI(id, AL_SOURCE_STATE), AL_PLAYING);
    // The stream layer's way: stop, unqueue, queue again.
    alSourceStop(id);
    int32_t out[2] = {};
    // The ids come back in the order they were queued, so the same array can be handed straight to
    // the next queue call. The offset of 5 after 5 mixed frames shows that play began at the first
    // frame again.
    alSourceUnqueueBuffers(id, 2, out);
    EXPECT_EQ(out[0], buffers[0]);
    alSourceQueueBuffers(id, 2, out);
    alSourcePlay(id);
    Mix(5);
    EXPECT_EQ(GetI(id, AL_SAMPLE_OFFSET), 5);
    EXPECT_EQ(alGetError(), AL_NONE);
}

TEST_F(Playback, AnAttachedBufferStaysCurrentAndReplaysFromTheStart) {
    const int32_t id = Source();
    alSourcei(id, AL_BUFFER, Buffer(20, 8000));
    alSourcePlay(id);
    // The buffer has 10 frames, so a block of 12 runs past its end and stops the source. An
    // attached buffer stays current after that, where a queue that runs out leaves none, so
    // playing again needs no new attachment.
    Mix(12);
    EXPECT_EQ(GetI(id, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(GetI(id, AL_BUFFER), 1);
    alSourcePlay(id);
    Mix(4);
    EXPECT_EQ(GetI(id, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(GetI(id, AL_SAMPLE_OFFSET), 4);
    // Paused, it does not move.
    alSourcePause(id);
    // The offset was 4 before the pause and has to be 4 after another block.
    Mix(4);
    EXPECT_EQ(GetI(id, AL_SAMPLE_OFFSET), 4);
}

TEST_F(OpenAL, CallsWaitForTheMixingThreadsHoldOfTheLock) {
    const int32_t id = Source();
    // The two flags put the threads in order: held tells the test that the lock is taken, and
    // release tells the mixer thread to give it up.
    std::atomic<bool> held{false}, release{false};
    std::thread mixer([&] {
        MutexLock hold(ALCcontext_GetLock(context));
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    std::atomic<bool> done{false};
    std::thread caller([&] {
        alSourcef(id, AL_PITCH, 2.0f);
        done = true;
    });
    // Gives the caller time to reach the lock. If that thread starts late, done is still false, so
    // a slow machine cannot make this check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done);
    // Reads the record while the other thread holds the lock, which works because this lookup does
    // not wait for it. The pitch is still the old one, so the setter waits before it writes.
    EXPECT_EQ(Record(id)->pitch, 1.0f);
    // This has to come before the joins: the caller cannot finish until the mixer thread leaves
    // its scope and frees the lock.
    release = true;
    caller.join();
    mixer.join();
    EXPECT_EQ(Record(id)->pitch, 2.0f);
    // The owner re-enters: the listener's vector call runs its parts under the held lock.
    MutexLock hold(ALCcontext_GetLock(context));
    const float position[] = {1, 2, 3};
    alListenerfv(AL_POSITION, position);
    EXPECT_EQ(context->listenerPosition[2], 3.0f);
}

// ---------------------------------------------------------------------------
// Library start-up and shut-down.

// A render device whose steps can fail, counting what was done to it.
int g_deleted = 0;
int g_failStep = -1;  // 0 open, 1 reset, 2 start; -1 none
struct TestRenderDevice : ALCdevice_struct {
    // The count shows whether the library deleted a device that failed, and whether it left a
    // working one alone.
    ~TestRenderDevice() override { ++g_deleted; }
    void OpenPlayback(const char*) override {
        // The steps return nothing, so a device reports failure only through the error word. The
        // library has to look there after each step.
        if (g_failStep == 0) ALC_SetError(AL_INVALID_VALUE);
    }
    void ResetPlayback() override {
        if (g_failStep == 1) ALC_SetError(AL_INVALID_VALUE);
    }
    void StartPlayback() override {
        if (g_failStep == 2) ALC_SetError(AL_INVALID_VALUE);
    }
};
// The raw pointer passes to the library, and no test here deletes the device itself.
ALCdevice_struct* MakeTestDevice() { return new TestRenderDevice(); }

class Library : public ::testing::Test {
protected:
    void SetUp() override {
        // The fallback message goes to the output console, so a capturing one is installed for the
        // whole test.
        previousOutput = Console_SetOutput(&output);
        g_deleted = 0;
        g_failStep = -1;
    }
    // Closing comes first, so no device is in use when the factory is removed and the console
    // handed back. In tests that have already closed the library, this call only returns false.
    void TearDown() override {
        ZNOpenAL_Close();
        ZNOpenAL_SetRenderDeviceFactory(nullptr);
        Console_SetOutput(previousOutput);
    }
    // Counts how often the full message occurs. The text grows over the whole test, so a test with
    // several openings compares the count before and after each one.
    int FallbackLines() const {
        int n = 0;
        const std::string text = output.Text();
        const std::string line = "Could not initialize audio output device.  Falling back to use dummy output.\n";
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }
    TErrStreamConsole output;
    tagIConsole* previousOutput = nullptr;
};

TEST_F(Library, OpensOnceAndClosesOnce) {
    int argc = 0;
    char* argv[1] = {nullptr};
    // The two arguments must be both given or both null. One without the other is refused, and the
    // library stays closed.
    EXPECT_FALSE(ZNOpenAL_Open(&argc, nullptr));
    EXPECT_FALSE(ZNOpenAL_Open(nullptr, argv));
    EXPECT_FALSE(ZNOpenAL_IsOpen());
    EXPECT_TRUE(ZNOpenAL_Open(&argc, argv));
    // A second opening is refused while the first stands, and the context is the one made by the
    // first.
    EXPECT_FALSE(ZNOpenAL_Open(&argc, argv));
    ALCcontext_struct* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(alcGetContextsDevice(context)), nullptr);
    EXPECT_EQ(FallbackLines(), 1);  // no render device installed
    EXPECT_TRUE(ZNOpenAL_Close());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(ZNOpenAL_Close());
    // After a close the library can be opened again, this time with both arguments null. The
    // tear-down closes it.
    EXPECT_TRUE(ZNOpenAL_Open(nullptr, nullptr));
}

TEST_F(Library, ARenderDeviceFailingAStepFallsBackToTheNullDevice) {
    ZNOpenAL_SetRenderDeviceFactory(MakeTestDevice);
    // Step -1 makes nothing fail, so the first pass keeps the render device. The passes 0 to 2
    // fail at opening, reset and start in turn, and each must end with the failed device deleted
    // once, one message printed and the null device in its place.
    for (int step = -1; step <= 2; ++step) {
        g_failStep = step;
        g_deleted = 0;
        const int linesBefore = FallbackLines();
        ALCdevice_struct* device = alcOpenDevice(nullptr);
        ASSERT_NE(device, nullptr);
        const bool fellBack = step >= 0;
        EXPECT_EQ(dynamic_cast<ALCdevice_null*>(device) != nullptr, fellBack) << step;
        EXPECT_EQ(g_deleted, fellBack ? 1 : 0) << step;
        EXPECT_EQ(FallbackLines() - linesBefore, fellBack ? 1 : 0) << step;
        // The error raised by the failed step must not reach the caller, because the opening as a
        // whole succeeded.
        EXPECT_EQ(alGetError(), AL_NONE);
        EXPECT_TRUE(alcCloseDevice(device));
    }
}

TEST_F(Library, ClosingWhileSourcesPlayEndsTheMixingFirst) {
    EXPECT_TRUE(ZNOpenAL_Open(nullptr, nullptr));
    int32_t buffer = 0, source = 0;
    // 4800 samples at 48000 Hz last a tenth of a second, and looping keeps the source playing
    // until the close. The buffer points into this vector, so the vector has to outlive the
    // mixing.
    std::vector<int16_t> tone(4800, 1000);
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), static_cast<int32_t>(tone.size() * 2), 48000);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, buffer);
    alSourcei(source, AL_LOOPING, 1);
    alSourcePlay(source);
    EXPECT_EQ(alGetError(), AL_NONE);
    // The sources, buffers and lock go with the context (the sanitizer build
    // sees a use after free or a leak otherwise).
    EXPECT_TRUE(ZNOpenAL_Close());
    // The context is gone, so the old ids name nothing: the play call is ignored and the buffer is
    // no longer known.
    alSourcePlay(source);
    EXPECT_FALSE(alIsBuffer(buffer));
}

}  // namespace openaltest
