// Asynchronous results into game code. Everything that finishes after the
// call that started it (HTTP requests, dialogs, buffer saves and loads,
// events posted by other subsystems) is a request record on one list guarded
// by "HttpMutex"; once a frame the main thread walks it, lets each record
// progress and turns each finished one into an other-event with its ds_map in
// `async_load`, destroying the map right after the event. Lock order:
// "HttpMutex", then "DsMutex"; both are re-entrant, so an event may post more.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kAsyncStateMade = 1;
inline constexpr int32_t kAsyncStateInProgress = 3;
inline constexpr int32_t kAsyncStateFinished = 7;

// Asynchronous other-event numbers.
inline constexpr int32_t kAsyncEventHttp = 62;
inline constexpr int32_t kAsyncEventDialog = 63;
inline constexpr int32_t kAsyncEventNetworking = 68;
inline constexpr int32_t kAsyncEventSteam = 69;
inline constexpr int32_t kAsyncEventSocial = 70;
inline constexpr int32_t kAsyncEventSaveLoad = 72;
inline constexpr int32_t kAsyncEventAudioRecording = 73;
inline constexpr int32_t kAsyncEventAudioPlayback = 74;
inline constexpr int32_t kAsyncEventSystem = 75;

struct HttpRequestContext;
// Builds the result map, stores its id through mapOut and returns the event number.
using AsyncCompletionHandler = int32_t (*)(HttpRequestContext* record, void* userData, int32_t* mapOut);
using AsyncRecordHook = void (*)(HttpRequestContext* record);

// One request. Made on any thread; the constructor links it into the list
// (at the head, or at the tail when `append` is set and the list is not
// empty); the walk unlinks and deletes it once its status is finished.
struct HttpRequestContext {
    HttpRequestContext(const char* url, int32_t blockSize, AsyncCompletionHandler completion,
                       AsyncRecordHook cleanup, void* userData, bool append);
    // Releases the block, the url and the header map; does not unlink.
    virtual ~HttpRequestContext();
    HttpRequestContext(const HttpRequestContext&) = delete;
    HttpRequestContext& operator=(const HttpRequestContext&) = delete;

    // Adds "Key: value" lines (cut at CR and LF, in place) to the header map;
    // a key already there keeps its first value; lines without ": " are skipped.
    void ParseHeaders(char* text);

    // Null when memory runs out: `new` then makes no record.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    HttpRequestContext* next = nullptr;
    bool active = true;  // the walk looks at active records only
    int32_t status = kAsyncStateMade;
    AsyncCompletionHandler completion = nullptr;
    AsyncRecordHook cleanup = nullptr;  // after delivery; may be null
    AsyncRecordHook process = nullptr;  // at every walk while listed; may be null
    void* userData = nullptr;           // owned by the callbacks
    char* url = nullptr;                // memory-manager copy, or null
    int32_t id = 0;                     // from a counter every record raises
    int32_t httpStatus = 200;
    int32_t headerMap = -1;             // ds_map of the response headers
    int64_t byteCount = 0;
    int64_t sizeDownloaded = 0;
    int64_t contentLength = -1;         // unknown
    uint8_t* block = nullptr;           // receive block, every byte 0xFF; null for size 0
    int32_t blockSize = 0;
};

// The lock of the request list (usable before any constructor ran).
class Mutex;
Mutex& Async_HttpMutex();
// Leaves one level of the list's lock.
void HttpMutex_Unlock();

// Posts a finished record delivering the map with the event at the next walk,
// after every record already listed (any thread). The record, or null when
// none could be made (the map is then destroyed).
HttpRequestContext* Async_PostMapEvent(int32_t mapId, int32_t eventNumber);
// The same, and the buffer with the id is freed once the event was delivered.
HttpRequestContext* Async_PostMapEventWithBuffer(int32_t mapId, int32_t bufferId, int32_t eventNumber);
// The callbacks of posted events: the map and the event number of the user
// record; the clean-up destroys a map still alive, frees the buffer and the
// user record.
int32_t Async_PostedEventComplete(HttpRequestContext* record, void* userData, int32_t* mapOut);
void Async_PostedEventCleanup(HttpRequestContext* record);

// Records on the list.
int32_t Async_RequestCount();
// The id the next record will get.
int32_t Async_NextRequestId();
// Takes that id for a request that makes no record of its own: the counter
// advances as if one had been made.
int32_t Async_TakeRequestId();
// The listed record with the id, or null.
HttpRequestContext* Async_FindRequest(int32_t id);

// Set (main thread) when a sprite or background download starts.
void Async_MarkLoadPending();
bool Async_LoadPending();

// The map of the asynchronous event being performed, -1 outside one.
int32_t Async_LoadMap();
void Async_SetLoadMap(int32_t mapId);

// Once per frame (main thread): runs the records' process callbacks, reports
// downloads in progress and delivers every finished record.
void Async_ProcessRequests();
// Performs other-event `eventNumber` on the instances whose objects have it;
// only the asynchronous numbers are performed.
void Async_PerformEvent(int32_t eventNumber);
// The progress map of a request in progress; returns 62.
int32_t Async_HttpProgressMap(HttpRequestContext* record, void* userData, int32_t* mapOut);
// Unlinks the record from the list without deleting it; false when it was not listed.
bool Async_UnlinkRequest(HttpRequestContext* record);
// Shut-down: deletes every record (clean-up callbacks run) without events.
void Async_FreeRequests();
