// Buffer sounds, play queues and recorders of the audio engine.
#include "engine/sound/AudioBuffers.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/platform/Fatal.h"
#include "engine/sound/ALCapture.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/ZNOpenAL.h"

namespace {

// Turns ranges of the program's data buffers into sounds, strings such sounds together on play
// queues, and delivers recorded audio in new buffers. All access to those buffers goes through the
// callbacks in g_services. Sounds and queues live in slot tables, and an id is the table's base
// plus the slot. Audio_QueueSound makes a sound and queues it on the queue's voice;
// Audio_ProcessQueues later takes played ones off, frees them and posts an event. Recording needs
// Audio_GetRecorderCount first, since it fills the name list that Audio_StartRecording looks
// devices up in.
constexpr int32_t kFormatU8 = 1;
constexpr int32_t kFormatS16 = 4;
constexpr int32_t kKindStereo = 1;
constexpr int32_t kMinRate = 1000;
constexpr int32_t kMaxRate = 48000;
constexpr size_t kBufferSoundGrowth = 16;
constexpr double kQueuePriority = 10.0;

// One open capture device. It exists from the start of a recording until Audio_StopRecording, and
// its slot in g_recorders is the channel number callers use.
struct AudioRecorder {
    int32_t sampleRate = kALCaptureRate;
    int32_t format = AL_FORMAT_MONO16;
    // An own copy, because the strings in g_recorderNames are freed whenever the devices are
    // listed again.
    char* deviceName = nullptr;
    uint8_t recording = 0;
    ALCdevice_struct* device = nullptr;
};

// Each callback may be null and is tested before it is called.
AudioBufferServices g_services;
// A null entry is a free slot. Entries must not be moved or erased while ids are in use, because
// the id encodes the slot.
std::vector<CSoundAsset*> g_bufferSounds;
std::vector<CSoundAsset*> g_queues;
std::vector<char*> g_recorderNames;
std::vector<AudioRecorder*> g_recorders;

// Copies the terminator too. The result belongs to the caller and is freed with delete[].
char* CopyText(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

bool KindValid(int32_t kind) { return kind >= 0 && kind <= 2; }

// Tests only for the 8-bit format and treats anything else as 16-bit, so callers must have checked
// the format. A kind other than stereo, 3D included, gets a mono format.
int32_t LibraryFormat(int32_t format, int32_t kind) {
    const bool stereo = kind == kKindStereo;
    if (format == kFormatU8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

CSoundAsset* BufferSoundOf(int32_t id) {
    // Widened first, so that subtracting the base from a very negative id cannot overflow. An id
    // outside the table gives null, as does a free slot.
    const int64_t slot = static_cast<int64_t>(id) - kAudioBufferSoundBase;
    if (slot < 0 || slot >= static_cast<int64_t>(g_bufferSounds.size())) return nullptr;
    return g_bufferSounds[static_cast<size_t>(slot)];
}

CSoundAsset* QueueOf(int32_t id) {
    const int64_t slot = static_cast<int64_t>(id) - kAudioQueueBase;
    if (slot < 0 || slot >= static_cast<int64_t>(g_queues.size())) return nullptr;
    return g_queues[static_cast<size_t>(slot)];
}

// The queue's voice while it still plays for the queue (a stolen one does not).
CSoundVoice* QueueVoice(const CSoundAsset* queue, int32_t queueId) {
    CSoundVoice* voice = queue->queueVoice;
    return voice && voice->soundId == queueId ? voice : nullptr;
}

// Deletes the record and tries to delete its library buffer. A buffer that a source still holds
// survives the attempt, which the second alIsBuffer call detects; it is then emptied here and
// deleted in Audio_ProcessQueueBuffers once it is unqueued.
void DeleteBufferSound(CSoundAsset* sound) {
    if (!sound) return;
    if (sound->alBuffer > 0 && alIsBuffer(sound->alBuffer)) {
        alDeleteBuffers(1, &sound->alBuffer);
        // Still queued on a source: it must not read the bytes it no longer holds.
        if (alIsBuffer(sound->alBuffer)) alBufferRepoint(sound->alBuffer, nullptr, 0);
    }
    sound->alBuffer = 0;
    delete sound;
}

// The bytes a buffer sound covers inside a block of `size` bytes.
int32_t BytesInside(const CSoundAsset* sound, int32_t size) {
    // With offset 100 and length 50, a block of 120 bytes holds 20 of them; a block of 80 gives
    // -20, which becomes 0. The sum is made in 64 bits so it cannot overflow.
    const int64_t end = static_cast<int64_t>(sound->bufferOffset) + sound->bufferLength;
    const int64_t inside = (end < size ? end : size) - sound->bufferOffset;
    return inside > 0 ? static_cast<int32_t>(inside) : 0;
}

// Places the source on the listener with no distance model, so a queue is heard at its own gain.
// This is needed for a fresh voice, whose source may still carry another sound's settings.
void SetSourceDefaults(int32_t source, const CSoundAsset* queue) {
    alSourcef(source, AL_MAX_DISTANCE, Audio_DefaultMaxDistance());
    alSourcef(source, AL_GAIN, queue->gain);
    alSourcef(source, AL_PITCH, queue->pitch);
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSourcei(source, AL_DISTANCE_MODEL, AL_NONE);
}

// Pointers handed out by Audio_GetRecorderName end here.
void ClearRecorderNames() {
    for (char*& name : g_recorderNames) delete[] name;
    g_recorderNames.clear();
}

// Frees only the record and its name; the device must be closed before. The slot is set to null
// and not erased, so the other channel numbers stay valid.
void FreeRecorder(size_t slot) {
    AudioRecorder* recorder = g_recorders[slot];
    delete[] recorder->deviceName;
    delete recorder;
    g_recorders[slot] = nullptr;
}

}  // namespace

AudioBufferServices Audio_SetBufferServices(const AudioBufferServices& services) {
    // Hands back the previous set, so a caller can put it back later.
    return std::exchange(g_services, services);
}

// ---------------------------------------------------------------------------
// Buffer sounds.

int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t kind) {
    if (format != kFormatU8 && format != kFormatS16) {
        Error_ShowMessage("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    uint8_t* data = nullptr;
    int32_t used = 0;
    // Fetches the address of the data and the count of used bytes, which bounds the range checked
    // below.
    if (!g_services.find || !g_services.find(bufferId, &data, &used)) {
        DebugConsole_Output("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferId);
        return -1;
    }
    if (used <= 0) {
        DebugConsole_Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferId);
        return -1;
    }
    // A rate out of range is pulled to the nearest limit and not refused: 500 becomes 1000 and
    // 96000 becomes 48000.
    if (rate < kMinRate) rate = kMinRate;
    if (rate > kMaxRate) rate = kMaxRate;
    if (!KindValid(kind)) {
        Error_ShowMessage("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (offset < 0) offset = 0;
    // In 64 bits, so a large offset and length cannot wrap round into range;
    // a negative length is no range at all.
    if (length < 0 || static_cast<int64_t>(offset) + length > used) {
        DebugConsole_Output(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d\n", offset,
            length);
        return -1;
    }
    // Length 0 means everything from the offset on: with 1000 used bytes and offset 200, it
    // becomes 800.
    if (length == 0) length = used - offset;

    // The lowest free slot is taken, so the id of a freed sound is given out again.
    size_t slot = 0;
    while (slot < g_bufferSounds.size() && g_bufferSounds[slot]) ++slot;
    // When the table is full, slot equals the old size and so names the first of the new null
    // entries.
    if (slot == g_bufferSounds.size()) g_bufferSounds.resize(g_bufferSounds.size() + kBufferSoundGrowth, nullptr);
    CSoundAsset* sound = new CSoundAsset();
    g_bufferSounds[slot] = sound;

    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    // Stored before the error check, so that DeleteBufferSound can clean up whatever was
    // generated.
    sound->alBuffer = buffer;
    if (Audio_CheckError("Audio_CreateBufferSound(1)") != AL_NONE) {
        DeleteBufferSound(sound);
        g_bufferSounds[slot] = nullptr;
        return -1;
    }
    // The library reads the bytes in place. That is why the buffer is held below and why
    // Audio_BufferMoved must be told when its memory moves.
    alBufferData(buffer, LibraryFormat(format, kind), data + offset, length, rate);
    if (Audio_CheckError("Audio_CreateBufferSound(2)") != AL_NONE) {
        DeleteBufferSound(sound);
        g_bufferSounds[slot] = nullptr;
        DebugConsole_Output(
            "audio_create_buffer_sound: can't create buffer from this data - please check the parameters\n");
        return -1;
    }
    sound->channels = kind == kKindStereo ? 2 : 1;
    const int32_t bytesPerSample = format == kFormatU8 ? 1 : 2;
    // The inner division is in whole frames and drops a partial one. For 16-bit stereo at 44100
    // Hz, 176400 bytes are 44100 frames, or 1 second.
    sound->length = static_cast<float>(static_cast<double>(length / (sound->channels * bytesPerSample)) / rate);
    sound->sampleRate = rate;
    sound->sourceBufferId = bufferId;
    sound->bufferOffset = offset;
    sound->bufferLength = length;
    sound->groupId = 0;
    // Taken only after the last failure exit, so a failed call leaves no hold behind.
    // Audio_FreeBufferSound and Audio_FreeBufferTables give it back.
    if (g_services.hold) g_services.hold(bufferId, +1);
    return kAudioBufferSoundBase + static_cast<int32_t>(slot);
}

int32_t Audio_FreeBufferSound(int32_t id) {
    CSoundAsset* sound = BufferSoundOf(id);
    if (!sound) return 0;
    // Several voices can play the same sound, so all of them are checked. They are stopped before
    // the sound they refer to is deleted.
    const int32_t voices = Audio_VoiceCount();
    for (int32_t i = 0; i < voices; ++i) {
        CSoundVoice* voice = Audio_GetVoice(i);
        if (voice && voice->inUse && voice->soundId == id) Audio_StopVoice(voice, true);
    }
    // Called with null outputs, find only tells whether the buffer still exists; the hold is not
    // touched if it is gone.
    if (g_services.find && g_services.find(sound->sourceBufferId, nullptr, nullptr) && g_services.hold &&
        g_services.hold(sound->sourceBufferId, -1) < 0)
        DebugConsole_Output("Decrementing buffer ref count to less than zero\n");
    DeleteBufferSound(sound);
    g_bufferSounds[static_cast<size_t>(id - kAudioBufferSoundBase)] = nullptr;
    return 1;
}

// Must run when a buffer's memory moves or changes size, since the library keeps pointers into it.
// A sound whose range now lies wholly outside gets no data, and one partly outside is shortened.
void Audio_BufferMoved(int32_t bufferId, const uint8_t* data, int32_t size) {
    for (CSoundAsset* sound : g_bufferSounds) {
        if (!sound || sound->sourceBufferId != bufferId || sound->alBuffer <= 0) continue;
        const int32_t inside = BytesInside(sound, size);
        alBufferRepoint(sound->alBuffer, inside > 0 ? data + sound->bufferOffset : nullptr, inside);
        // Reads and drops the error, so that a later check does not blame an unrelated call.
        alGetError();
    }
}

// ---------------------------------------------------------------------------
// Play queues.

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t kind) {
    if (!KindValid(kind)) {
        Error_ShowMessage("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (rate < kMinRate) rate = kMinRate;
    if (format != kFormatU8 && format != kFormatS16) {
        Error_ShowMessage("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    size_t slot = 0;
    while (slot < g_queues.size() && g_queues[slot]) ++slot;
    if (slot == g_queues.size()) g_queues.push_back(nullptr);
    CSoundAsset* queue = new CSoundAsset();
    // Marks a queue as having no library buffer of its own; the sounds queued on it bring theirs.
    queue->alBuffer = -1;
    queue->channels = 1;
    queue->length = 0.0f;
    // The upper limit is applied here and the lower one above, giving the same range as for buffer
    // sounds.
    queue->sampleRate = rate < kMaxRate ? rate : kMaxRate;
    queue->queueFormat = format;
    // Holds the kind from 0 to 2, not a number of channels. Audio_QueueSound passes it on as the
    // kind of each new sound.
    queue->queueChannels = kind;
    queue->isQueue = 1;
    g_queues[slot] = queue;
    const int32_t id = kAudioQueueBase + static_cast<int32_t>(slot);
    DebugConsole_Output("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length) {
    if (Audio_IsOff()) return -1;
    CSoundAsset* queue = QueueOf(queueId);
    if (!queue) {
        DebugConsole_Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    // Format, rate and kind come from the queue, so all its sounds match. The range is checked in
    // there too, and a failure gives -1.
    const int32_t soundId =
        Audio_CreateBufferSound(bufferId, queue->queueFormat, queue->sampleRate, offset, length, queue->queueChannels);
    const CSoundAsset* sound = soundId >= 0 ? BufferSoundOf(soundId) : nullptr;
    if (!sound) {
        DebugConsole_Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    // Null for the first sound, and also when the voice has since been taken over by another
    // sound; both cases allocate a new voice.
    CSoundVoice* voice = QueueVoice(queue, queueId);
    if (!voice) {
        voice = Audio_AllocVoice(queue, queueId, kQueuePriority);
        if (!voice) {
            // No voice to queue on: the sound would hold its buffer forever.
            Audio_FreeBufferSound(soundId);
            return -1;
        }
        voice->voiceId = Audio_NextVoiceId();
        // This ties the voice to the queue: QueueVoice and Audio_ProcessQueues recognise it by
        // this id.
        voice->soundId = queueId;
        voice->gain = 1.0f;
        voice->fadeStartGain = voice->fadeTargetGain = 0.0f;
        voice->fadeStartTime = voice->fadeEndTime = 0;
        voice->listenerMask = Audio_DefaultListenerMask();
        voice->loop = 0;
        voice->priority = static_cast<float>(kQueuePriority);
        SetSourceDefaults(Audio_GetSource(voice->sourceIndex), queue);
        queue->queueVoice = voice;
    }
    const int32_t source = Audio_GetSource(voice->sourceIndex);
    if (sound->alBuffer > 0) {
        // The library takes an array of ids, and here the sound's own field serves as an array of
        // one.
        alSourceQueueBuffers(source, 1, &sound->alBuffer);
        if (alGetError() != AL_NONE) DebugConsole_Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        alSourcei(source, AL_LOOPING, 0);
    }
    if (alGetError() != AL_NONE) DebugConsole_Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    // The caller gets the id of the voice, not of the sound. The sound stays internal and is freed
    // after it has played.
    return voice->voiceId;
}

void Audio_ProcessQueueBuffers(CSoundVoice* voice, int32_t queueId, int32_t shutdown) {
    if (!voice) return;
    const int32_t source = Audio_GetSource(voice->sourceIndex);
    int32_t processed = 0;
    // The count is read once and each pass removes one buffer, oldest first. If the query fails,
    // it stays 0 and nothing is done.
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Queue ids end where stream ids begin. For other voices the buffers are still cleaned up, but
    // no event is posted.
    const bool isQueue = voice->soundId >= kAudioQueueBase && voice->soundId < kAudioStreamBase;
    for (int32_t i = 0; i < processed; ++i) {
        int32_t unqueued = 0;
        // Unqueueing comes first because it gives up the source's use of the buffer; only then can
        // the deletion below succeed.
        alSourceUnqueueBuffers(source, 1, &unqueued);
        int32_t bufferId = -1;
        bool found = false;
        for (size_t slot = 0; slot < g_bufferSounds.size(); ++slot) {
            const CSoundAsset* sound = g_bufferSounds[slot];
            if (!sound || sound->alBuffer != unqueued) continue;
            // Read before the sound is freed on the next line. If no sound matches, the event
            // carries -1.
            bufferId = sound->sourceBufferId;
            Audio_FreeBufferSound(kAudioBufferSoundBase + static_cast<int32_t>(slot));
            found = true;
            break;
        }
        // A buffer whose sound was freed while queued goes with its unqueue.
        if (!found && unqueued > 0) alDeleteBuffers(1, &unqueued);
        if (isQueue && g_services.postQueueEvent) g_services.postQueueEvent(queueId, bufferId, shutdown);
    }
}

int32_t Audio_FreePlayQueue(int32_t queueId) {
    CSoundAsset* queue = QueueOf(queueId);
    if (!queue) return 0;
    if (CSoundVoice* voice = QueueVoice(queue, queueId)) {
        const int32_t source = Audio_GetSource(voice->sourceIndex);
        // Played and stopped, every queued buffer counts as processed.
        alSourcePlay(source);
        // This order matters: stopping marks all buffers as processed, the next call frees them
        // and posts events with shutdown set to 1, and only then is the voice released.
        alSourceStop(source);
        Audio_ProcessQueueBuffers(voice, queueId, 1);
        Audio_StopVoice(voice, true);
        // A later queue in this slot gets this id again: the voice is not its.
        voice->soundId = -1;
    }
    delete queue;
    g_queues[static_cast<size_t>(queueId - kAudioQueueBase)] = nullptr;
    return 1;
}

void Audio_ProcessQueues() {
    for (size_t slot = 0; slot < g_queues.size(); ++slot) {
        if (!g_queues[slot]) continue;
        const int32_t queueId = kAudioQueueBase + static_cast<int32_t>(slot);
        const int32_t voices = Audio_VoiceCount();
        for (int32_t i = 0; i < voices; ++i) {
            CSoundVoice* voice = Audio_GetVoice(i);
            // A voice with a stop countdown running is passed over. A queue has one voice, so the
            // search ends at the first match.
            if (voice && voice->stopCountdown == 0 && voice->soundId == queueId) {
                Audio_ProcessQueueBuffers(voice, queueId, 0);
                break;
            }
        }
    }
}

// Drops the pointers without touching the voices, for use when these are no longer valid. The next
// Audio_QueueSound on a queue then allocates a new one.
void Audio_ForgetQueueVoices() {
    for (CSoundAsset* queue : g_queues)
        if (queue) queue->queueVoice = nullptr;
}

// ---------------------------------------------------------------------------
// Recording.

int32_t Audio_GetRecorderCount() {
    // The list is rebuilt on each call, so names and device numbers from an earlier call no longer
    // count.
    ClearRecorderNames();
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    if (list) {
        // The names stand one after another, each with its terminator, and an empty string ends
        // the list. Stepping by length plus 1 lands on the next name.
        for (const char* name = list; *name; name += std::strlen(name) + 1) g_recorderNames.push_back(CopyText(name));
    }
    return static_cast<int32_t>(g_recorderNames.size());
}

const char* Audio_GetRecorderName(int32_t device) {
    const int32_t count = static_cast<int32_t>(g_recorderNames.size());
    // An index equal to the count passes here and gets the second message. With two names, 2 is
    // reported as no longer attached and 3 as not available.
    if (device < 0 || device > count) {
        DebugConsole_Output("audio_get_recorder_info: device %d not available\n", device);
        return nullptr;
    }
    if (device == count || !g_recorderNames[static_cast<size_t>(device)]) {
        DebugConsole_Output("audio_get_recorder_info: device %d no longer attached\n", device);
        return nullptr;
    }
    return g_recorderNames[static_cast<size_t>(device)];
}

int32_t Audio_StartRecording(int32_t device) {
    const int32_t count = static_cast<int32_t>(g_recorderNames.size());
    if (device < 0 || device > count) {
        DebugConsole_Output("audio_start_recording: device %d out of range\n", device);
        return -1;
    }
    if (device == count || !g_recorderNames[static_cast<size_t>(device)]) {
        DebugConsole_Output("audio_start_recording: device %d not available\n", device);
        return -1;
    }
    const char* name = g_recorderNames[static_cast<size_t>(device)];
    AudioRecorder* recorder = nullptr;
    // Matched by name and not by index, because the list may have been rebuilt in another order
    // since the device was opened.
    for (AudioRecorder* open : g_recorders)
        if (open && std::strcmp(open->deviceName, name) == 0) recorder = open;
    if (!recorder) {
        size_t slot = 0;
        while (slot < g_recorders.size() && g_recorders[slot]) ++slot;
        // The slot is made before the device is opened. If opening fails, it stays null and the
        // next start uses it.
        if (slot == g_recorders.size()) g_recorders.push_back(nullptr);
        ALCdevice_struct* capture = alcCaptureOpenDevice(name, kALCaptureRate, AL_FORMAT_MONO16, kALCaptureRingSamples);
        Audio_CheckError("alcCaptureOpenDevice");
        if (!capture) {
            DebugConsole_Output("audio_start_recording : Unable to open recording device '%s'\n", name);
            return -1;
        }
        recorder = new AudioRecorder();
        recorder->device = capture;
        recorder->deviceName = CopyText(name);
        g_recorders[slot] = recorder;
    } else if (recorder->recording) {
        DebugConsole_Output("audio_start_recording: device %d already recording\n", device);
        return -1;
    }
    alcCaptureStart(recorder->device);
    Audio_CheckError("alcCaptureStart");
    recorder->recording = 1;
    // The slot is searched for again because a recorder found by name was not given one above.
    for (size_t slot = 0; slot < g_recorders.size(); ++slot)
        if (g_recorders[slot] == recorder) return static_cast<int32_t>(slot);
    DebugConsole_Output("audio_start_recording: error finding recording device\n");
    return -1;
}

int32_t Audio_StopRecording(int32_t channel) {
    AudioRecorder* recorder =
        channel >= 0 && static_cast<size_t>(channel) < g_recorders.size() ? g_recorders[static_cast<size_t>(channel)]
                                                                          : nullptr;
    if (!recorder || !recorder->recording) {
        DebugConsole_Output("audio_stop_recording : recorder %d is not currently recording\n", channel);
        return -1;
    }
    // Capture is stopped before the device is closed, and the record that points to it is freed
    // last. The channel number can then be given to another recording.
    alcCaptureStop(recorder->device);
    // Closing deletes the device.
    alcCaptureCloseDevice(recorder->device);
    recorder->device = nullptr;
    FreeRecorder(static_cast<size_t>(channel));
    return 0;
}

void Audio_DeliverRecordings() {
    for (size_t slot = 0; slot < g_recorders.size(); ++slot) {
        AudioRecorder* recorder = g_recorders[slot];
        if (!recorder || !recorder->recording) continue;
        // The start value of -1 makes a failed query fall below the threshold.
        int32_t samples = -1;
        alcGetIntegerv(recorder->device, ALC_CAPTURE_SAMPLES, 1, &samples);
        // Waits for more than a tenth of a second, which keeps the buffers from becoming tiny. At
        // 16000 Hz that means at least 1601 samples.
        if (!(static_cast<float>(samples) / static_cast<float>(recorder->sampleRate) > 0.1f)) continue;
        if (!g_services.create) continue;
        uint8_t* data = nullptr;
        // Devices are opened as 16-bit mono, so a sample takes two bytes: 1700 samples need 3400.
        const int32_t bytes = samples * 2;
        const int32_t bufferId = g_services.create(bytes, &data);
        // Nothing has been taken from the device yet, so the samples wait there for the next call.
        if (bufferId < 0 || !data) continue;
        alcCaptureSamples(recorder->device, data, samples);
        // Set before the event is posted, so that its receiver finds the buffer's size already
        // right.
        if (g_services.setUsed) g_services.setUsed(bufferId, bytes);
        if (g_services.postRecordingEvent)
            g_services.postRecordingEvent(bufferId, static_cast<int32_t>(slot), bytes);
    }
}

void Audio_StopAllRecorders() {
    for (size_t slot = 0; slot < g_recorders.size(); ++slot)
        if (g_recorders[slot]) Audio_StopRecording(static_cast<int32_t>(slot));
    // Stopping only sets slots to null, which keeps the loop above valid; the table itself is
    // emptied here.
    g_recorders.clear();
    ClearRecorderNames();
}

// ---------------------------------------------------------------------------
// Tables.

CSoundAsset* Audio_GetBufferSound(int32_t slot) {
    return slot >= 0 && static_cast<size_t>(slot) < g_bufferSounds.size() ? g_bufferSounds[static_cast<size_t>(slot)]
                                                                          : nullptr;
}

CSoundAsset* Audio_GetQueue(int32_t slot) {
    return slot >= 0 && static_cast<size_t>(slot) < g_queues.size() ? g_queues[static_cast<size_t>(slot)] : nullptr;
}

// Counts slots, free ones included, so a loop over them must expect null from
// Audio_GetBufferSound.
int32_t Audio_BufferSoundSlotCount() { return static_cast<int32_t>(g_bufferSounds.size()); }
int32_t Audio_QueueSlotCount() { return static_cast<int32_t>(g_queues.size()); }

// Empties both tables at shutdown without stopping voices or posting events. A library buffer
// still queued on a source is emptied by DeleteBufferSound, so it no longer points at the data.
void Audio_FreeBufferTables() {
    for (CSoundAsset*& sound : g_bufferSounds) {
        if (!sound) continue;
        // The buffers outlive the engine: they may be deleted and resized again.
        if (g_services.hold) g_services.hold(sound->sourceBufferId, -1);
        DeleteBufferSound(sound);
        sound = nullptr;
    }
    g_bufferSounds.clear();
    for (CSoundAsset*& queue : g_queues) {
        // Queues own no library buffer, so a plain delete is enough, and a free slot's null is
        // harmless.
        delete queue;
        queue = nullptr;
    }
    g_queues.clear();
}
