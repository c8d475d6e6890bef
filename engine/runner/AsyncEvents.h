// Asynchronous results into game code. Other threads leave finished work on
// one request list guarded by "HttpMutex"; once a frame the main thread walks
// it and turns each result into an other-event with its ds_map in
// `async_load`, destroying the map right after the event. Lock order:
// "HttpMutex", then "DsMutex".
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kAsyncStateInProgress = 3;
inline constexpr int32_t kAsyncStateFinished = 7;
inline constexpr int32_t kAsyncEventHttp = 62;
inline constexpr int32_t kAsyncEventSystem = 75;

struct HttpRequestContext;
// Builds the result map, stores its id through mapOut and returns the event number.
using AsyncCompletionHandler = int32_t (*)(HttpRequestContext* record, void* data, int32_t* mapOut);
using AsyncRecordHook = void (*)(HttpRequestContext* record);

struct HttpRequestContext {
    HttpRequestContext* next = nullptr;
    uint8_t active = 1;
    int32_t state = kAsyncStateInProgress;
    AsyncCompletionHandler completion = nullptr;
    AsyncRecordHook cleanup = nullptr;
    AsyncRecordHook perFrame = nullptr;
    void* data = nullptr;
    int32_t id = 0;
    char* url = nullptr;  // memory-manager text owned by the record, or null
    int64_t received = 0;
    int64_t contentLength = -1;

    static void* operator new(size_t size);
    static void operator delete(void* block);
};

// The lock of the request list (made on first use).
class Mutex;
Mutex& Async_HttpMutex();
// Appends a record at the end of the list (any thread).
void Async_AddRequest(HttpRequestContext* record);
// A finished record whose event (number) carries the map (any thread).
void Async_PostMapEvent(int32_t mapId, int32_t eventNumber);
// Records on the list.
int32_t Async_RequestCount();

// The map of the asynchronous event being performed, -1 outside one.
int32_t Async_LoadMap();
void Async_SetLoadMap(int32_t mapId);

// Once per frame (main thread): delivers every finished record.
void Async_ProcessRequests();
// Performs other-event `eventNumber` on the instances whose objects have it;
// only the asynchronous numbers are performed.
void Async_PerformEvent(int32_t eventNumber);
// The progress map of a request in progress; returns 62.
int32_t Async_HttpProgressMap(HttpRequestContext* record, void* data, int32_t* mapOut);
// Shut-down: deletes every record (cleanup hooks run) without events.
void Async_FreeRequests();
