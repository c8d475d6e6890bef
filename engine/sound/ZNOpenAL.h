// The engine's audio library: an OpenAL-style interface (sources, buffers,
// listener, context, device) over its own software mixer and output devices.
// Every call but alGetError acts on the current context under its "ALC" lock.
#pragma once

#include <atomic>
#include <cstdint>

struct ALsource_struct;
struct ALbuffer_struct;
struct ALCcontext_struct;
struct ALCdevice_struct;

// ---------------------------------------------------------------------------
// Enumerants.

// Errors.
inline constexpr int32_t AL_NONE = 0;
inline constexpr int32_t AL_INVALID_NAME = 0xA001;
inline constexpr int32_t AL_INVALID_ENUM = 0xA002;
inline constexpr int32_t AL_INVALID_VALUE = 0xA003;

// Source float parameters.
inline constexpr int32_t AL_CONE_INNER_ANGLE = 0x1001;
inline constexpr int32_t AL_CONE_OUTER_ANGLE = 0x1002;
inline constexpr int32_t AL_PITCH = 0x1003;
inline constexpr int32_t AL_GAIN = 0x100A;
inline constexpr int32_t AL_MIN_GAIN = 0x100D;
inline constexpr int32_t AL_MAX_GAIN = 0x100E;
inline constexpr int32_t AL_REFERENCE_DISTANCE = 0x1020;
inline constexpr int32_t AL_ROLLOFF_FACTOR = 0x1021;
inline constexpr int32_t AL_CONE_OUTER_GAIN = 0x1022;
inline constexpr int32_t AL_MAX_DISTANCE = 0x1023;
inline constexpr int32_t AL_SEC_OFFSET = 0x1024;
inline constexpr int32_t AL_SAMPLE_OFFSET = 0x1025;
inline constexpr int32_t AL_BYTE_OFFSET = 0x1026;
inline constexpr int32_t AL_DOPPLER_FACTOR = 0xC000;

// Source (and listener) vectors.
inline constexpr int32_t AL_POSITION = 0x1004;
inline constexpr int32_t AL_DIRECTION = 0x1005;
inline constexpr int32_t AL_VELOCITY = 0x1006;
inline constexpr int32_t AL_ORIENTATION = 0x100F;

// Source integer parameters.
inline constexpr int32_t AL_SOURCE_RELATIVE = 0x0202;
inline constexpr int32_t AL_LOOPING = 0x1007;
inline constexpr int32_t AL_BUFFER = 0x1009;
inline constexpr int32_t AL_SOURCE_STATE = 0x1010;
inline constexpr int32_t AL_BUFFERS_QUEUED = 0x1015;
inline constexpr int32_t AL_BUFFERS_PROCESSED = 0x1016;
inline constexpr int32_t AL_SOURCE_TYPE = 0x1027;
inline constexpr int32_t AL_DISTANCE_MODEL = 0xD000;
inline constexpr int32_t AL_SOURCE_NON_SPATIAL = 0xE000;

// Source states and type.
inline constexpr int32_t AL_INITIAL = 0x1011;
inline constexpr int32_t AL_PLAYING = 0x1012;
inline constexpr int32_t AL_PAUSED = 0x1013;
inline constexpr int32_t AL_STOPPED = 0x1014;
inline constexpr int32_t AL_UNDETERMINED = 0x1030;

// Distance models (AL_NONE is 0 as well).
inline constexpr int32_t AL_INVERSE_DISTANCE = 0xD001;
inline constexpr int32_t AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
inline constexpr int32_t AL_LINEAR_DISTANCE = 0xD003;
inline constexpr int32_t AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
inline constexpr int32_t AL_EXPONENT_DISTANCE = 0xD005;
inline constexpr int32_t AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;

// Buffer queries.
inline constexpr int32_t AL_FREQUENCY = 0x2001;
inline constexpr int32_t AL_BITS = 0x2002;
inline constexpr int32_t AL_CHANNELS = 0x2003;
inline constexpr int32_t AL_SIZE = 0x2004;

// Sample formats. alBufferData takes the mono/stereo 8, 16, float and double
// ones; the rest serve as device output formats.
inline constexpr int32_t AL_FORMAT_MONO8 = 0x1100;
inline constexpr int32_t AL_FORMAT_MONO16 = 0x1101;
inline constexpr int32_t AL_FORMAT_STEREO8 = 0x1102;
inline constexpr int32_t AL_FORMAT_STEREO16 = 0x1103;
inline constexpr int32_t AL_FORMAT_QUAD8 = 0x1204;
inline constexpr int32_t AL_FORMAT_QUAD16 = 0x1205;
inline constexpr int32_t AL_FORMAT_QUAD32 = 0x1206;
inline constexpr int32_t AL_FORMAT_51CHN8 = 0x120A;
inline constexpr int32_t AL_FORMAT_51CHN16 = 0x120B;
inline constexpr int32_t AL_FORMAT_51CHN32 = 0x120C;
inline constexpr int32_t AL_FORMAT_61CHN8 = 0x120D;
inline constexpr int32_t AL_FORMAT_61CHN16 = 0x120E;
inline constexpr int32_t AL_FORMAT_61CHN32 = 0x120F;
inline constexpr int32_t AL_FORMAT_71CHN8 = 0x1210;
inline constexpr int32_t AL_FORMAT_71CHN16 = 0x1211;
inline constexpr int32_t AL_FORMAT_71CHN32 = 0x1212;
inline constexpr int32_t AL_FORMAT_QUAD8_LOKI = 0x10004;
inline constexpr int32_t AL_FORMAT_QUAD16_LOKI = 0x10005;
inline constexpr int32_t AL_FORMAT_MONO_FLOAT32 = 0x10010;
inline constexpr int32_t AL_FORMAT_STEREO_FLOAT32 = 0x10011;
inline constexpr int32_t AL_FORMAT_MONO_DOUBLE_EXT = 0x10012;
inline constexpr int32_t AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;

// Device queries.
inline constexpr int32_t ALC_DEVICE_SPECIFIER = 0x1005;
inline constexpr int32_t ALC_CAPTURE_DEVICE_SPECIFIER = 0x0310;
inline constexpr int32_t ALC_CAPTURE_SAMPLES = 0x0312;

// Bytes per sample and channel count of a format (0 for a value that is no
// format); the same table as ALCdevice_BytesPerSample / ALCdevice_Channels.
int32_t ZNOpenAL_FormatBytes(int32_t format);
int32_t ZNOpenAL_FormatChannels(int32_t format);

// ---------------------------------------------------------------------------
// Library globals.

// The start time of the current game frame in microseconds, written by the
// main thread each frame and copied into a source at play.
extern std::atomic<int64_t> alPlayTimestamp;

// ---------------------------------------------------------------------------
// Library start-up and shut-down.

// Opens the output device, makes a context on it and makes it current. Fails
// when already open or when exactly one of the two pointers is null.
bool ZNOpenAL_Open(int* argc, char** argv);
// Stops the device's mixing thread, then frees the context (sources, buffers,
// lock) and closes the device. False when not open.
bool ZNOpenAL_Close();
bool ZNOpenAL_IsOpen();

// The render device alcOpenDevice tries first; the host installs it. Without
// one (or when it fails a step) the library falls back to the null device.
using ZNOpenAL_RenderDeviceFactory = ALCdevice_struct* (*)();
ZNOpenAL_RenderDeviceFactory ZNOpenAL_SetRenderDeviceFactory(ZNOpenAL_RenderDeviceFactory factory);

// ---------------------------------------------------------------------------
// Devices and contexts.

ALCdevice_struct* alcOpenDevice(const char* name);
bool alcCloseDevice(ALCdevice_struct* device);
int32_t ALCdevice_GetContextCount(ALCdevice_struct* device);
const char* alcGetString(ALCdevice_struct* device, int32_t parameter);
void alcGetIntegerv(ALCdevice_struct* device, int32_t parameter, int32_t size, int32_t* out);

ALCcontext_struct* alcCreateContext(ALCdevice_struct* device, const int32_t* attributes);
// Frees the context with its sources, buffers (and the data they own) and
// lock. No device thread may still be mixing it.
void alcDestroyContext(ALCcontext_struct* context);
bool alcMakeContextCurrent(ALCcontext_struct* context);
ALCcontext_struct* alcGetCurrentContext();
ALCdevice_struct* alcGetContextsDevice(ALCcontext_struct* context);

// ---------------------------------------------------------------------------
// Listener and context parameters.

void alListener3f(int32_t parameter, float x, float y, float z);
void alListenerf(int32_t parameter, float value);
void alListenerfv(int32_t parameter, const float* values);
void alDistanceModel(int32_t model);
void alSetDefaultListenerMask(uint32_t mask);

// ---------------------------------------------------------------------------
// Sources.

void alGenSources(int32_t n, int32_t* ids);
void alDeleteSources(int32_t n, const int32_t* ids);
void alSourcef(int32_t id, int32_t parameter, float value);
void alSource3f(int32_t id, int32_t parameter, float x, float y, float z);
void alSourcei(int32_t id, int32_t parameter, int32_t value);
void alGetSourcef(int32_t id, int32_t parameter, float* out);
void alGetSourcei(int32_t id, int32_t parameter, int32_t* out);
void alSourcePlay(int32_t id);
void alSourcePause(int32_t id);
void alSourceStop(int32_t id);
void alSourceQueueBuffers(int32_t id, int32_t n, const int32_t* bufferIds);
void alSourceUnqueueBuffers(int32_t id, int32_t n, int32_t* outIds);
void alSourceListenerMask(int32_t id, uint32_t mask);

// ---------------------------------------------------------------------------
// Buffers.

void alGenBuffers(int32_t n, int32_t* ids);
void alDeleteBuffers(int32_t n, const int32_t* ids);
// The data is not copied: it must outlive the buffer unless the buffer owns it.
void alBufferData(int32_t id, int32_t format, const void* data, int32_t size, int32_t frequency);
void alGetBufferi(int32_t id, int32_t parameter, int32_t* out);
bool alIsBuffer(int32_t id);
void alBufferName(int32_t id, const char* text);
// Deleting the buffer then frees its data (which must come from MemoryManager).
void alBufferOwnsData(int32_t id);
// Points a filled buffer that does not own its data at new bytes (which must
// outlive it), cut to whole frames; its format and rate stay. Null data
// plays nothing. Sources playing it read the new bytes from the next block.
void alBufferRepoint(int32_t id, const void* data, int32_t size);

// ---------------------------------------------------------------------------
// Errors.

// The last error, which is then cleared to AL_NONE.
int32_t alGetError();

// ---------------------------------------------------------------------------
// WAVE images and raw PCM.

// A buffer over the data chunk of a RIFF WAVE image (which must outlive it), or 0.
int32_t ZNOpenAL_LoadWav(const void* image, int32_t length);
// A buffer over 8- or 16-bit mono or stereo PCM, or 0.
int32_t ZNOpenAL_BufferFromPCM(const void* data, int32_t size, int32_t channels, int32_t bits, int32_t rate);
