// The asynchronous request list and its once-a-frame delivery.
#include "engine/system/AsyncEvents.h"

#include <cstring>

#include "engine/buffer/BufferTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/ListedPass.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/RoomEvents.h"
#include "engine/variable/VariableServices.h"

namespace {

// Keeps a linked list of request records and turns finished ones into game events. Constructing a
// HttpRequestContext links it in, and Async_ProcessRequests walks the list: it runs the process
// callback, then reports progress or, for a finished record, asks the completion for a map and
// event number, publishes the map through Async_SetLoadMap and performs the event. PostEvent
// serves results that are ready already, by making a record that is finished from the start.
// g_httpMutex guards the list and the id counter, and is taken before DsMutex wherever both are
// held.
constexpr int32_t kEventOtherType = 7;
constexpr int32_t kFirstPerformedEvent = 60;

// Constant-initialised, so threads may post before any constructor ran.
Mutex g_httpMutex{"HttpMutex"};
HttpRequestContext* g_head = nullptr;
int32_t g_nextId = 0;
// Negative means no event map is set. Change it through Async_SetLoadMap, which keeps the runner's
// copy equal.
int32_t g_asyncLoad = -1;
bool g_loadPending = false;

// The user record of a posted event.
struct PostedEvent {
    int32_t mapId;
    int32_t eventNumber;
    int32_t bufferId;  // freed after delivery; -1 for none
};

// The clean-up goes first because it still reads the record, such as its userData. The record must
// already be off the list, or the list would keep a dangling pointer.
void DeleteRecord(HttpRequestContext* record) {
    if (record->cleanup) record->cleanup(record);
    delete record;
}

// Takes over the map and the buffer on every path: either the record's clean-up frees them later
// or they are freed here. After a null return the caller must not use either id.
HttpRequestContext* PostEvent(int32_t mapId, int32_t bufferId, int32_t eventNumber) {
    PostedEvent* posted = static_cast<PostedEvent*>(MM_ALLOC(sizeof(PostedEvent), true));
    if (!posted) {
        // Without a record the map (and the buffer) would never be freed.
        DsMap_Destroy(mapId);
        if (bufferId >= 0) Buffer_Free(bufferId);
        return nullptr;
    }
    posted->mapId = mapId;
    posted->eventNumber = eventNumber;
    posted->bufferId = bufferId;
    // Linked and finished under one hold of the lock, so a walk on another
    // thread never sees the record before it is finished.
    MutexLock lock(g_httpMutex);
    // Appending keeps posted events in the order they were posted.
    HttpRequestContext* record =
        new HttpRequestContext(nullptr, 0, Async_PostedEventComplete, Async_PostedEventCleanup, posted, true);
    if (!record) {
        MM_FREE(posted);
        DsMap_Destroy(mapId);
        if (bufferId >= 0) Buffer_Free(bufferId);
        return nullptr;
    }
    record->status = kAsyncStateFinished;
    return record;
}

}  // namespace

// Being noexcept matters: only then does a new expression test for null and skip the constructor,
// which is what PostEvent's check of the record relies on.
void* HttpRequestContext::operator new(size_t size) noexcept { return MM_ALLOC(size, true); }
void HttpRequestContext::operator delete(void* block) { MM_FREE(block); }

HttpRequestContext::HttpRequestContext(const char* urlText, int32_t size, AsyncCompletionHandler onComplete,
                                       AsyncRecordHook onCleanup, void* user, bool append) {
    MutexLock http(g_httpMutex);
    MutexLock ds(DsMutex);
    if (size > 0) {
        block = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size), false));
        // When the block cannot be had the record is still made, with a null block and blockSize
        // 0, so users of the block must test it.
        if (block) {
            std::memset(block, 0xFF, static_cast<size_t>(size));
            blockSize = size;
        }
    }
    status = kAsyncStateMade;
    active = true;
    // With an empty list an append takes the other branch, where next becomes null and the record
    // becomes the head.
    if (append && g_head) {
        HttpRequestContext* last = g_head;
        while (last->next) last = last->next;
        last->next = this;
    } else {
        next = g_head;
        g_head = this;
    }
    completion = onComplete;
    cleanup = onCleanup;
    userData = user;
    url = String_Duplicate(urlText);
    process = nullptr;
    // Posted events use up ids as well, so the ids of successive requests can have gaps.
    id = g_nextId++;
    httpStatus = 200;
    headerMap = DsMap_Create(CDS_HashMap::kDefaultBuckets);
}

HttpRequestContext::~HttpRequestContext() {
    MutexLock http(g_httpMutex);
    if (block) MM_FREE(block);
    block = nullptr;
    if (url) MM_FREE(url);
    url = nullptr;
    if (headerMap != -1) {
        MutexLock ds(DsMutex);
        DsMap_Destroy(headerMap);
        headerMap = -1;
    }
}

void HttpRequestContext::ParseHeaders(char* text) {
    if (!text) return;
    // Takes DsMutex alone; a caller that also needs the list's lock must take that one before
    // calling.
    MutexLock ds(DsMutex);
    CDS_HashMap* map = DsMap_Get(headerMap);
    char* line = text;
    while (*line) {
        char* end = line;
        while (*end && *end != '\r' && *end != '\n') ++end;
        // Read before the zero is written over the line break; afterwards every line would look
        // like the last one.
        const bool last = *end == '\0';
        *end = '\0';
        // The break in "A: 1\r\nB: 2" is cut twice, giving "A: 1", an empty piece and "B: 2"; the
        // empty piece is skipped here.
        if (map && end != line) {
            // Splits at the first match only: "Note: a: b" gives the key "Note" and the value "a:
            // b".
            char* separator = std::strstr(line, ": ");
            if (separator) {
                *separator = '\0';
                ScriptValue key, value;
                key.SetNewString(line);
                value.SetNewString(separator + 2);
                map->Add(key, value);
                key.Free();
                value.Free();
            }
        }
        if (last) break;
        line = end + 1;
    }
}

Mutex& Async_HttpMutex() { return g_httpMutex; }
void HttpMutex_Unlock() { g_httpMutex.Unlock(); }

HttpRequestContext* Async_PostMapEvent(int32_t mapId, int32_t eventNumber) { return PostEvent(mapId, -1, eventNumber); }

HttpRequestContext* Async_PostMapEventWithBuffer(int32_t mapId, int32_t bufferId, int32_t eventNumber) {
    return PostEvent(mapId, bufferId, eventNumber);
}

int32_t Async_PostedEventComplete(HttpRequestContext* record, void* userData, int32_t* mapOut) {
    (void)record;
    const PostedEvent* posted = static_cast<const PostedEvent*>(userData);
    *mapOut = posted->mapId;
    return posted->eventNumber;
}

void Async_PostedEventCleanup(HttpRequestContext* record) {
    PostedEvent* posted = static_cast<PostedEvent*>(record->userData);
    if (!posted) return;
    // After a normal delivery the walk has already destroyed the map, so it is looked up first.
    // When Async_FreeRequests drops the record undelivered, this is where the map goes.
    if (DsMap_Get(posted->mapId)) DsMap_Destroy(posted->mapId);
    if (posted->bufferId >= 0) Buffer_Free(posted->bufferId);
    MM_FREE(posted);
    record->userData = nullptr;
}

int32_t Async_RequestCount() {
    MutexLock lock(g_httpMutex);
    int32_t n = 0;
    for (HttpRequestContext* r = g_head; r; r = r->next) ++n;
    return n;
}

// Only a snapshot, as another thread may take the id right after; Async_TakeRequestId reserves
// one.
int32_t Async_NextRequestId() {
    MutexLock lock(g_httpMutex);
    return g_nextId;
}

int32_t Async_TakeRequestId() {
    MutexLock lock(g_httpMutex);
    return g_nextId++;
}

// The lock ends with the call. Code that goes on using the record while another thread could
// remove it has to hold Async_HttpMutex around both.
HttpRequestContext* Async_FindRequest(int32_t id) {
    MutexLock lock(g_httpMutex);
    for (HttpRequestContext* r = g_head; r; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

int32_t Async_LoadMap() { return g_asyncLoad; }

void Async_MarkLoadPending() { g_loadPending = true; }
bool Async_LoadPending() { return g_loadPending; }

void Async_SetLoadMap(int32_t mapId) {
    g_asyncLoad = mapId;
    VariableServices_Runner().asyncLoadMap = mapId;
}

int32_t Async_HttpProgressMap(HttpRequestContext* record, void* userData, int32_t* mapOut) {
    (void)userData;
    // Each entry is a key, a number and a text, with a null text for numeric entries. The leading
    // 5 matches the number of entries and has to change with them.
    const int32_t map = DsMap_CreateFromPairs(5, "id", static_cast<double>(record->id), static_cast<const char*>(nullptr),
                                              "status", 1.0, static_cast<const char*>(nullptr), "url", 0.0,
                                              record->url ? record->url : "", "contentLength",
                                              static_cast<double>(record->contentLength),
                                              static_cast<const char*>(nullptr), "sizeDownloaded",
                                              static_cast<double>(record->sizeDownloaded),
                                              static_cast<const char*>(nullptr));
    *mapOut = map;
    return kAsyncEventHttp;
}

void Async_PerformEvent(int32_t eventNumber) {
    // 65 and 68 are not in the set, so a completion returning one of them gets no event, though
    // the walk still destroys its map.
    const bool performed = (eventNumber >= 60 && eventNumber <= 64) || eventNumber == 66 || eventNumber == 67 ||
                           (eventNumber >= 69 && eventNumber <= 75);
    if (!performed) return;
    // Every instance listed for the event, without the filter of a pending room change.
    ForEachWithEvent(kEventOtherType, eventNumber, [eventNumber](CInstance* instance) {
        RoomEvents_Dispatch(instance, instance, instance->objectIndex, kEventOtherType, eventNumber);
    });
}

void Async_ProcessRequests() {
    // Other threads add under this lock, so even an empty list is read under it.
    MutexLock http(g_httpMutex);
    if (!g_head) return;
    // Both locks stay held while events run, so threads that post or use DsMutex wait until the
    // walk ends.
    MutexLock ds(DsMutex);
    HttpRequestContext* previous = nullptr;
    for (HttpRequestContext* record = g_head; record;) {
        if (!record->active) {
            // An inactive record stays listed, so it must still count as the predecessor for a
            // later unlink.
            previous = record;
            record = record->next;
            continue;
        }
        // Runs before the status is tested, so a record that its process callback finishes is
        // delivered in this same walk.
        if (record->process) record->process(record);
        if (record->status == kAsyncStateInProgress && record->completion) {
            Async_SetLoadMap(-1);
            int32_t map = -1;
            const int32_t number = Async_HttpProgressMap(record, record->userData, &map);
            Async_SetLoadMap(map);
            Async_PerformEvent(number);
            DsMap_Destroy(map);
            Async_SetLoadMap(-1);
        } else if (record->status == kAsyncStateFinished) {
            if (previous) {
                previous->next = record->next;
            } else {
                g_head = record->next;
            }
            record->next = nullptr;
            Async_SetLoadMap(-1);
            if (record->completion) {
                int32_t map = -1;
                const int32_t number = record->completion(record, record->userData, &map);
                // A completion may have set the load map itself; that one then stands and the
                // returned map is not published.
                if (map >= 0 && g_asyncLoad < 0) Async_SetLoadMap(map);
                // A number below 60 performs no event, but the map is still destroyed on the next
                // line.
                if (number >= kFirstPerformedEvent) Async_PerformEvent(number);
                if (g_asyncLoad >= 0) DsMap_Destroy(g_asyncLoad);
            }
            Async_SetLoadMap(-1);
            // Comes after the event, so a buffer attached to a posted event is still there while
            // the event reads it.
            DeleteRecord(record);
            // Events may have added or removed records: start again at the head.
            previous = nullptr;
            // Records nearer the head get their process callback again, and an event posted during
            // an event is delivered in this same walk.
            record = g_head;
            continue;
        }
        previous = record;
        record = record->next;
    }
}

// On true the record belongs to the caller. A plain delete does not run its cleanup hook, so the
// caller has to deal with userData.
bool Async_UnlinkRequest(HttpRequestContext* record) {
    MutexLock lock(g_httpMutex);
    // link points at the pointer that leads to the record, be it g_head or a next field, so
    // removing the head needs no case of its own.
    for (HttpRequestContext** link = &g_head; *link; link = &(*link)->next) {
        if (*link != record) continue;
        *link = record->next;
        record->next = nullptr;
        return true;
    }
    return false;
}

void Async_FreeRequests() {
    MutexLock lock(g_httpMutex);
    // Takes the head afresh each round and unlinks it before deleting, so the list stays whole if
    // a clean-up callback uses it.
    while (g_head) {
        HttpRequestContext* record = g_head;
        g_head = record->next;
        record->next = nullptr;
        DeleteRecord(record);
    }
}
