// The asynchronous request list and its once-a-frame delivery.
#include "engine/runner/AsyncEvents.h"

#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/runner/StepPasses.h"
#include "engine/variable/VariableServices.h"

namespace {

// Keeps one linked list of request records and turns them into game events once a frame. Producers
// append under the list mutex; Async_ProcessRequests walks the list under the same mutex, gets a
// ds_map for each record it reports, makes it the current load map, performs the event and
// destroys the map. A record in progress stays on the list, while a finished one is unlinked,
// delivered once and deleted. Async_FreeRequests empties the list without events.
constexpr int32_t kEventOtherType = 7;

// Constant-initialised, so threads may post before any constructor ran.
Mutex g_httpMutex{"HttpMutex"};
// The list owns its records, oldest first; read or change it only with g_httpMutex held.
HttpRequestContext* g_head = nullptr;
// Has a second copy in the runner's variable services, so change it only through Async_SetLoadMap.
int32_t g_asyncLoad = -1;

// The record of a posted map: its completion hands the map over as it is.
struct PostedMap {
    int32_t mapId;
    int32_t eventNumber;
};

// Sets the load map itself as well as mapOut; Async_ProcessRequests then finds it set, and
// destroys it once after the event.
int32_t PostedMapCompletion(HttpRequestContext* record, void* data, int32_t* mapOut) {
    (void)record;
    const PostedMap* posted = static_cast<const PostedMap*>(data);
    *mapOut = posted->mapId;
    Async_SetLoadMap(posted->mapId);
    return posted->eventNumber;
}

void PostedMapCleanup(HttpRequestContext* record) {
    MM_FREE(record->data);
    record->data = nullptr;
}

void DeleteRecord(HttpRequestContext* record) {
    // The hook runs first because it still needs the record and its data. The url is freed here,
    // so a hook that frees it must also null it.
    if (record->cleanup) record->cleanup(record);
    if (record->url) MM_FREE(record->url);
    delete record;
}

}  // namespace

void* HttpRequestContext::operator new(size_t size) { return MM_ALLOC(size, true); }
void HttpRequestContext::operator delete(void* block) { MM_FREE(block); }

Mutex& Async_HttpMutex() { return g_httpMutex; }

// Takes the record over. Fill it in completely before the call, since the walk on the main thread
// may pick it up as soon as the lock is released.
void Async_AddRequest(HttpRequestContext* record) {
    if (!record) return;
    MutexLock lock(g_httpMutex);
    record->next = nullptr;
    // Following the address of each link lets an empty list need no special case: link then points
    // at g_head itself.
    HttpRequestContext** link = &g_head;
    while (*link) link = &(*link)->next;
    *link = record;
}

// Takes over the map on every path: it is destroyed after its event, at shut-down, or right here
// when memory ran out.
void Async_PostMapEvent(int32_t mapId, int32_t eventNumber) {
    PostedMap* posted = static_cast<PostedMap*>(MM_ALLOC(sizeof(PostedMap), true));
    HttpRequestContext* record = new HttpRequestContext;
    if (!posted || !record) {
        // Without a record the map would never be freed.
        if (posted) MM_FREE(posted);
        delete record;
        DsMap_Destroy(mapId);
        return;
    }
    posted->mapId = mapId;
    posted->eventNumber = eventNumber;
    // Being finished from the start, the record gets no progress event and is delivered by the
    // walk that reaches it.
    record->state = kAsyncStateFinished;
    record->completion = PostedMapCompletion;
    record->cleanup = PostedMapCleanup;
    record->data = posted;
    Async_AddRequest(record);
}

int32_t Async_RequestCount() {
    MutexLock lock(g_httpMutex);
    int32_t n = 0;
    for (HttpRequestContext* r = g_head; r; r = r->next) ++n;
    return n;
}

int32_t Async_LoadMap() { return g_asyncLoad; }

void Async_SetLoadMap(int32_t mapId) {
    g_asyncLoad = mapId;
    VariableServices_Runner().asyncLoadMap = mapId;
}

int32_t Async_HttpProgressMap(HttpRequestContext* record, void* data, int32_t* mapOut) {
    (void)data;
    // Each of the five entries is a key, a number and a text; only url passes a text, empty when
    // the record has none.
    const int32_t map = DsMap_CreateFromPairs(5, "id", static_cast<double>(record->id), static_cast<const char*>(nullptr),
                                              "status", 1.0, static_cast<const char*>(nullptr), "url", 0.0,
                                              record->url ? record->url : "", "contentLength",
                                              static_cast<double>(record->contentLength),
                                              static_cast<const char*>(nullptr), "sizeDownloaded",
                                              static_cast<double>(record->received), static_cast<const char*>(nullptr));
    *mapOut = map;
    return kAsyncEventHttp;
}

void Async_PerformEvent(int32_t eventNumber) {
    // Accepts 60 to 64, 66, 67 and 69 to 75; 65 and 68 are dropped like any number outside the
    // range.
    const bool performed = (eventNumber >= 60 && eventNumber <= 64) || eventNumber == 66 || eventNumber == 67 ||
                           (eventNumber >= 69 && eventNumber <= 75);
    if (!performed) return;
    Runner_DispatchPass(kEventOtherType, eventNumber);
}

void Async_ProcessRequests() {
    // Other threads append under this lock, so even an empty list is read under it.
    MutexLock http(g_httpMutex);
    if (!g_head) return;
    // Both locks stay held while the events run, so a thread that posts meanwhile waits until the
    // walk ends.
    MutexLock ds(DsMutex);
    HttpRequestContext* previous = nullptr;
    for (HttpRequestContext* record = g_head; record;) {
        if (!record->active) {
            previous = record;
            record = record->next;
            continue;
        }
        // Runs before the state is tested, so a hook that marks its record finished gets it
        // delivered in this same walk.
        if (record->perFrame) record->perFrame(record);
        if (record->state == kAsyncStateInProgress && record->completion) {
            Async_SetLoadMap(-1);
            int32_t map = -1;
            const int32_t number = Async_HttpProgressMap(record, record->data, &map);
            Async_SetLoadMap(map);
            Async_PerformEvent(number);
            DsMap_Destroy(map);
            Async_SetLoadMap(-1);
        } else if (record->state == kAsyncStateFinished) {
            // Unlinked before its completion and event run, so code called from them no longer
            // meets this record on the list.
            if (previous) {
                previous->next = record->next;
            } else {
                g_head = record->next;
            }
            Async_SetLoadMap(-1);
            if (record->completion) {
                int32_t map = -1;
                const int32_t number = record->completion(record, record->data, &map);
                // A completion may set the load map itself or only report it through mapOut; both
                // ways end with it set for the event.
                if (map >= 0 && g_asyncLoad < 0) Async_SetLoadMap(map);
                // A number below 60 skips the event, but the map is still destroyed below.
                if (number >= 60) Async_PerformEvent(number);
                if (g_asyncLoad >= 0) DsMap_Destroy(g_asyncLoad);
            }
            Async_SetLoadMap(-1);
            DeleteRecord(record);
            // Events may have added or removed records: start again at the head.
            previous = nullptr;
            record = g_head;
            continue;
        }
        previous = record;
        record = record->next;
    }
}

void Async_FreeRequests() {
    MutexLock lock(g_httpMutex);
    while (g_head) {
        HttpRequestContext* record = g_head;
        g_head = record->next;
        // An undelivered posted map has no other owner. Its id must be read before DeleteRecord,
        // whose cleanup hook frees the data.
        if (record->state == kAsyncStateFinished && record->completion == PostedMapCompletion)
            DsMap_Destroy(static_cast<PostedMap*>(record->data)->mapId);
        DeleteRecord(record);
    }
}
