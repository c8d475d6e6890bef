// The HTTP client's records, worker threads and per-frame hand-over.
#include "engine/system/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/QuitSignals.h"

namespace {

enum class RequestKind { kGet, kPostForm, kFull };

constexpr size_t kErrorTextSize = 512;

char* CopyBytes(const void* data, size_t size, bool terminate) {
    char* copy = static_cast<char*>(MM_ALLOC(size + (terminate ? 1 : 0), false));
    if (!copy) return nullptr;
    if (size) std::memcpy(copy, data, size);
    if (terminate) copy[size] = '\0';
    return copy;
}

char* CopyText(const char* text) { return text ? CopyBytes(text, std::strlen(text), true) : nullptr; }

// True for https, or when the address names port 443.
bool UrlIsSecure(const char* url) {
    const char* sep = std::strstr(url, "://");
    if (!sep) return false;
    const size_t schemeLength = static_cast<size_t>(sep - url);
    if (schemeLength == 5 && strncasecmp(url, "https", 5) == 0) return true;
    const char* authority = sep + 3;
    const char* end = authority + std::strcspn(authority, "/?#");
    // The host part follows any user name and password.
    for (const char* p = end; p > authority; --p) {
        if (p[-1] == '@') {
            authority = p;
            break;
        }
    }
    const char* portStart = nullptr;
    if (*authority == '[') {
        const char* close = static_cast<const char*>(std::memchr(authority, ']', static_cast<size_t>(end - authority)));
        if (close && close + 1 < end && close[1] == ':') portStart = close + 2;
    } else {
        for (const char* p = end; p > authority; --p) {
            if (p[-1] == ':') {
                portStart = p;
                break;
            }
        }
    }
    if (!portStart || portStart >= end) return false;
    long port = 0;
    for (const char* p = portStart; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        port = port * 10 + (*p - '0');
        if (port > 65535) return false;
    }
    return port == 443;
}

// A request's record. The worker touches only the atomics, its own counters
// and the receive block; the main thread publishes the atomics into the
// list's fields each frame and reads the rest once the worker has ended.
struct HttpRecord final : HttpRequestContext, IHttpTransferSink {
    HttpRecord(const char* urlText, AsyncCompletionHandler onComplete, AsyncRecordHook onCleanup, void* user)
        : HttpRequestContext(urlText, kHttpBufferSize, onComplete, onCleanup, user, false) {}
    ~HttpRecord() override {
        if (method) MM_FREE(method);
        if (headerText) MM_FREE(headerText);
        if (body) MM_FREE(body);
        if (responseHeaders) MM_FREE(responseHeaders);
    }

    void Connected() override {
        if (kind == RequestKind::kFull) {
            if (std::strcmp(method, "POST") == 0) {
                workerStatus.store(kHttpStatusPostUnderWay, std::memory_order_relaxed);
            } else if (std::strcmp(method, "GET") == 0) {
                workerStatus.store(kHttpStatusUnderWay, std::memory_order_relaxed);
            }
        } else {
            workerStatus.store(kHttpStatusUnderWay, std::memory_order_relaxed);
        }
    }

    // The headers go into the map on the main thread (Publish): the map's
    // values are made by allocations that end the game when memory runs out,
    // which a worker never asks for. A copy that cannot be had fails the
    // transfer.
    void ResponseStarted(int32_t statusCode, const char* rawHeaders, int64_t length) override {
        responseCode.store(statusCode, std::memory_order_relaxed);
        if (rawHeaders && *rawHeaders && !responseHeaders) {
            const size_t size = std::strlen(rawHeaders) + 1;
            char* copy = static_cast<char*>(MM_TRY_ALLOC(size, false));
            if (copy) {
                std::memcpy(copy, rawHeaders, size);
                responseHeaders = copy;
                headersArrived.store(true, std::memory_order_release);
            } else {
                outOfMemory = true;
            }
        }
        workerStatus.store(kAsyncStateInProgress, std::memory_order_relaxed);
        // Reported only: the length is the server's word and sizes nothing.
        responseLength.store(length >= 0 ? length : -1, std::memory_order_relaxed);
    }

    bool Body(const void* data, size_t size) override {
        if (outOfMemory) return false;
        if (size == 0) return true;
        const int64_t wanted = received + static_cast<int64_t>(size);
        if (wanted > cap.load(std::memory_order_relaxed)) {
            overCap = true;
            return false;
        }
        if (!block || wanted > blockSize) {
            int64_t capacity = block ? blockSize : kHttpBufferSize;
            while (capacity < wanted) capacity += capacity / 2;
            if (capacity > INT32_MAX) {
                overCap = true;
                return false;
            }
            // The server sizes this block: memory that runs out fails the transfer.
            void* grown = MM_TRY_REALLOC(block, static_cast<size_t>(capacity));
            if (!grown) {
                outOfMemory = true;
                return false;
            }
            block = static_cast<uint8_t*>(grown);
            blockSize = static_cast<int32_t>(capacity);
        }
        std::memcpy(block + received, data, size);
        received = wanted;
        receivedShared.store(received, std::memory_order_relaxed);
        return true;
    }

    bool Aborted() const override { return abort.load(std::memory_order_relaxed); }

    // Written into the record's own room: the worker allocates nothing for it.
    void SetError(const char* step, const char* message) {
        std::snprintf(errorRoom, sizeof errorRoom, "%s: %s\n", step, message);
        errorText = errorRoom;
    }

    void SetOverCapError() {
        char message[128];
        std::snprintf(message, sizeof message, "the response is longer than %lld bytes",
                      static_cast<long long>(cap.load(std::memory_order_relaxed)));
        SetError("InternetReadFile", message);
    }

    // Copies what the worker left into the list's fields (main thread, after the join).
    void Publish() {
        status = workerStatus.load(std::memory_order_relaxed);
        contentLength = responseLength.load(std::memory_order_relaxed);
        sizeDownloaded = receivedShared.load(std::memory_order_relaxed);
    }

    RequestKind kind = RequestKind::kGet;
    HttpWorkerStep workerStep = nullptr;
    char* method = nullptr;
    char* headerText = nullptr;
    uint8_t* body = nullptr;
    int64_t bodyLength = 0;
    char* errorText = nullptr;  // errorRoom once an error was set
    char errorRoom[kErrorTextSize] = {};
    // The final response's headers as they came (the worker's copy); parsed
    // into the map on the main thread once headersArrived reads true.
    char* responseHeaders = nullptr;
    std::atomic<bool> headersArrived{false};
    bool headersParsed = false;  // main thread only
    // The longest body taken: the engine's limit, lowered by the request's
    // own (set on the main thread while the worker may be reading).
    std::atomic<int64_t> cap{0};
    int32_t connectTimeoutMs = 0;
    int32_t stallTimeoutMs = 0;
    int64_t received = 0;  // worker only
    bool overCap = false;  // worker only
    bool outOfMemory = false;  // worker only: a block of the response could not be had
    std::atomic<int32_t> workerStatus{kAsyncStateMade};
    std::atomic<int32_t> responseCode{-1};
    std::atomic<int64_t> responseLength{-1};
    std::atomic<int64_t> receivedShared{0};
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
};

struct ThreadEntry {
    std::thread thread;
    HttpRecord* record = nullptr;
};

// Main-thread state; the lock covers starters that may come from elsewhere.
std::mutex g_tableMutex;
ThreadEntry g_table[kHttpMaxThreads];
int32_t g_count = 0;
std::deque<HttpRecord*> g_waiting;  // oldest first
IHttpTransport* g_transport = nullptr;
std::atomic<bool> g_printErrors{false};

HttpSettings* g_settingsOverride = nullptr;
HttpSettings g_settingsOverrideStorage;

int64_t ReadSetting(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*end != '\0' || value <= 0) return fallback;
    return value;
}

const HttpSettings& EnvironmentSettings() {
    static const HttpSettings settings = [] {
        HttpSettings s;
        s.maxResponseBytes = ReadSetting("ENGINE_HTTP_MAX_RESPONSE_BYTES", s.maxResponseBytes);
        const int64_t connect = ReadSetting("ENGINE_HTTP_CONNECT_TIMEOUT_MS", s.connectTimeoutMs);
        const int64_t stall = ReadSetting("ENGINE_HTTP_STALL_TIMEOUT_MS", s.stallTimeoutMs);
        s.connectTimeoutMs = static_cast<int32_t>(std::min<int64_t>(connect, INT32_MAX));
        s.stallTimeoutMs = static_cast<int32_t>(std::min<int64_t>(stall, INT32_MAX));
        return s;
    }();
    return settings;
}

void Worker(HttpRecord* record, IHttpTransport* transport) {
    MemoryManager::MarkWorkerThread();
    HttpTransfer transfer;
    transfer.url = record->url ? record->url : "";
    transfer.method = record->kind == RequestKind::kGet        ? "GET"
                      : record->kind == RequestKind::kPostForm ? "POST"
                                                               : record->method;
    transfer.headers = record->headerText;
    transfer.body = record->body;
    transfer.bodyLength = record->bodyLength;
    transfer.secure = UrlIsSecure(transfer.url);
    transfer.acceptAny = std::strcmp(transfer.method, "GET") != 0;
    transfer.connectTimeoutMs = record->connectTimeoutMs;
    transfer.stallTimeoutMs = record->stallTimeoutMs;
    HttpTransferError error;
    const bool performed = transport->Perform(transfer, *record, error);
    if (record->outOfMemory) {
        // What arrived is not kept: the response came in part.
        record->SetError("InternetReadFile", "out of memory");
    } else if (!performed) {
        if (record->overCap) {
            record->SetOverCapError();
        } else {
            record->SetError(error.step[0] ? error.step : "HttpSendRequest",
                             error.message[0] ? error.message : "the transfer failed");
        }
    }
    if (record->workerStep && !record->Aborted()) {
        // What Complete will make of it: a body past the limit is none.
        const int32_t code = record->responseCode.load(std::memory_order_relaxed);
        const bool over = record->overCap || record->received > record->cap.load(std::memory_order_relaxed);
        const bool none = over || record->outOfMemory || !record->block;
        const int64_t bytes = none ? 0 : std::min<int64_t>(record->received, record->blockSize);
        record->workerStep(record->userData, transfer.url, code >= 0 ? code : 200, bytes > 0 ? record->block : nullptr,
                           bytes, &record->abort);
    }
    record->finished.store(true, std::memory_order_release);
}

// Ends a record that never got a worker: it completes as failed at the next walk.
void FinishUnstarted(HttpRecord* record) {
    record->byteCount = 0;
    record->sizeDownloaded = 0;
    record->status = kAsyncStateFinished;
}

// Starts the record's worker when a place is free. False when all are taken.
// A worker that cannot be made ends the record as failed (true).
bool StartThread(HttpRecord* record) {
    if (g_count >= kHttpMaxThreads) return false;
    IHttpTransport* transport = g_transport;
    if (!transport) {
        DebugConsole_Output("%s: %s\n", "InternetOpen", "no HTTP transport is installed");
        FinishUnstarted(record);
        return true;
    }
    ThreadEntry& entry = g_table[g_count];
    try {
        // The process's quit signals stay with the main thread.
        const QuitSignalsHeldBack held;
        entry.thread = std::thread(Worker, record, transport);
    } catch (const std::system_error& failure) {
        DebugConsole_Output("%s: %s\n", "Create Http Thread", failure.what());
        FinishUnstarted(record);
        return true;
    }
    entry.record = record;
    ++g_count;
    return true;
}

void StartDeferred() {
    while (g_count < kHttpMaxThreads && !g_waiting.empty()) {
        HttpRecord* record = g_waiting.front();
        g_waiting.pop_front();
        record->status = kAsyncStateMade;
        StartThread(record);
    }
}

// Makes the record and starts it; `waitStatus` when no worker is free.
bool Start(RequestKind kind, const char* url, const char* method, const char* headers, const void* body,
           int64_t bodyLength, AsyncCompletionHandler completion, AsyncRecordHook cleanup, void* user,
           int32_t waitStatus, HttpWorkerStep step = nullptr) {
    HttpRecord* record = new HttpRecord(url, completion, cleanup, user);
    if (!record) {
        DebugConsole_Output("%s: %s\n", "InternetOpen", "out of memory");
        return true;
    }
    record->kind = kind;
    record->workerStep = step;
    // Taken now, on the starting thread: workers never read the settings.
    const HttpSettings& settings = HTTP_Settings();
    record->cap.store(settings.maxResponseBytes, std::memory_order_relaxed);
    record->connectTimeoutMs = settings.connectTimeoutMs;
    record->stallTimeoutMs = settings.stallTimeoutMs;
    bool usable = true;
    if (kind == RequestKind::kFull) {
        record->method = CopyText(method ? method : "GET");
        usable = record->method != nullptr;
    }
    if (headers && *headers) {
        record->headerText = CopyText(headers);
        usable = usable && record->headerText;
    }
    if (body && bodyLength > 0) {
        record->body = reinterpret_cast<uint8_t*>(CopyBytes(body, static_cast<size_t>(bodyLength), false));
        record->bodyLength = record->body ? bodyLength : 0;
        usable = usable && record->body;
    }
    if (!usable) {
        DebugConsole_Output("%s: %s\n", "InternetOpen", "out of memory");
        FinishUnstarted(record);
        return true;
    }
    if (!url || std::strlen(url) >= kHttpMaxUrlLength) {
        // Too long to canonicalise: reported now, completed as failed.
        DebugConsole_Output("%s: %s\n", "InternetCanonicalizeUrl", "the address is longer than 2048 bytes");
        FinishUnstarted(record);
        return true;
    }
    std::lock_guard<std::mutex> lock(g_tableMutex);
    if (StartThread(record)) return true;
    record->status = waitStatus;
    g_waiting.push_back(record);
    return false;
}

void PrintError(const HttpRecord* record) {
    if (record->errorText && g_printErrors.load(std::memory_order_relaxed))
        DebugConsole_Output("HttpError:%s\n", record->errorText);
}

// The worker has ended (joined): its results become the record's. Transfers
// stopped by a shut-down report nothing.
void Complete(HttpRecord* record, bool report) {
    // A limit set after the whole body had arrived still holds.
    if (!record->overCap && record->received > record->cap.load(std::memory_order_relaxed)) {
        record->overCap = true;
        record->SetOverCapError();
    }
    record->Publish();
    const int32_t code = record->responseCode.load(std::memory_order_relaxed);
    if (code >= 0) record->httpStatus = code;
    record->byteCount = record->overCap || record->outOfMemory ? 0 : record->received;
    record->sizeDownloaded = record->byteCount;
    if (report) PrintError(record);
    record->status = kAsyncStateFinished;
}

// The record of request `id` while its worker runs or it waits (the table
// lock held); null otherwise.
HttpRecord* FindRecord(int32_t id) {
    for (int32_t i = 0; i < g_count; ++i)
        if (g_table[i].record->id == id) return g_table[i].record;
    for (HttpRecord* record : g_waiting)
        if (record->id == id) return record;
    return nullptr;
}

// Records whose headers arrived and wait for the map, gathered under the
// table lock and parsed after it (the map takes the data structures' lock,
// which a starter on another thread may hold while it waits for this one).
struct HeadersToParse {
    HttpRecord* records[2 * kHttpMaxThreads];
    int32_t count = 0;
    void Note(HttpRecord* record) {
        if (record->headersParsed || !record->headersArrived.load(std::memory_order_acquire)) return;
        record->headersParsed = true;
        if (count < 2 * kHttpMaxThreads) records[count++] = record;
    }
    // Main thread: the records are deleted only there, after this.
    void Parse() {
        for (int32_t i = 0; i < count; ++i) records[i]->ParseHeaders(records[i]->responseHeaders);
    }
};

// Removes table place `index` (the last entry moves into it).
ThreadEntry TakeEntry(int32_t index) {
    ThreadEntry taken = std::move(g_table[index]);
    --g_count;
    if (index != g_count) g_table[index] = std::move(g_table[g_count]);
    g_table[g_count].record = nullptr;
    return taken;
}

}  // namespace

const HttpSettings& HTTP_Settings() { return g_settingsOverride ? *g_settingsOverride : EnvironmentSettings(); }

void HTTP_SetSettings(const HttpSettings* settings) {
    if (settings) {
        g_settingsOverrideStorage = *settings;
        g_settingsOverride = &g_settingsOverrideStorage;
    } else {
        g_settingsOverride = nullptr;
    }
}

void HTTP_SetTransport(IHttpTransport* transport) { g_transport = transport; }
IHttpTransport* HTTP_Transport() { return g_transport; }

bool HTTP_Request(const char* url, int32_t ignored, AsyncCompletionHandler completion, AsyncRecordHook cleanup,
                  void* user) {
    (void)ignored;
    return Start(RequestKind::kGet, url, nullptr, nullptr, nullptr, 0, completion, cleanup, user, kHttpStatusWaitGet);
}

bool HTTP_RequestThen(const char* url, int32_t ignored, AsyncCompletionHandler completion, AsyncRecordHook cleanup,
                      void* user, HttpWorkerStep step) {
    (void)ignored;
    return Start(RequestKind::kGet, url, nullptr, nullptr, nullptr, 0, completion, cleanup, user, kHttpStatusWaitGet,
                 step);
}

bool HTTP_PostForm(const char* url, const char* body, AsyncCompletionHandler completion, AsyncRecordHook cleanup,
                   void* user) {
    const int64_t length = body ? static_cast<int64_t>(std::strlen(body)) : 0;
    return Start(RequestKind::kPostForm, url, nullptr, "Content-Type: application/x-www-form-urlencoded", body, length,
                 completion, cleanup, user, kHttpStatusWaitPost);
}

bool HTTP_RequestFull(const char* url, const char* method, const char* headers, const void* body,
                      AsyncCompletionHandler completion, AsyncRecordHook cleanup, void* user, int64_t bodyLength) {
    int64_t length = bodyLength;
    if (!body) {
        length = 0;
    } else if (length == -1) {
        length = static_cast<int64_t>(std::strlen(static_cast<const char*>(body)));
    } else if (length < 0) {
        length = 0;
    }
    return Start(RequestKind::kFull, url, method, headers, body, length, completion, cleanup, user,
                 kHttpStatusWaitFull);
}

void HTTP_Tick() {
    HeadersToParse headers;
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        for (int32_t i = 0; i < g_count; ++i) {
            HttpRecord* record = g_table[i].record;
            headers.Note(record);
            if (!record->finished.load(std::memory_order_acquire)) {
                record->Publish();
                continue;
            }
            ThreadEntry entry = TakeEntry(i);
            entry.thread.join();
            headers.Note(record);
            Complete(record, true);
            // The entry moved into this place is looked at next frame.
            StartDeferred();
        }
    }
    headers.Parse();
}

bool HTTP_LimitResponse(int32_t id, int64_t maxBytes) {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    HttpRecord* record = FindRecord(id);
    if (!record) return false;
    if (maxBytes < record->cap.load(std::memory_order_relaxed)) record->cap.store(maxBytes, std::memory_order_relaxed);
    return true;
}

int64_t HTTP_ReceivedBytes(const HttpRequestContext* record) {
    if (!record->block || record->byteCount <= 0) return 0;
    return record->byteCount < record->blockSize ? record->byteCount : record->blockSize;
}

void HTTP_RemoveRequest(HttpRequestContext* request) {
    if (!request) return;
    {
        std::unique_lock<std::mutex> lock(g_tableMutex);
        for (int32_t i = 0; i < g_count; ++i) {
            if (g_table[i].record != request) continue;
            ThreadEntry entry = TakeEntry(i);
            entry.record->abort.store(true, std::memory_order_relaxed);
            entry.thread.join();
            StartDeferred();
            break;
        }
        for (auto it = g_waiting.begin(); it != g_waiting.end(); ++it) {
            if (*it == request) {
                g_waiting.erase(it);
                break;
            }
        }
    }
    Async_UnlinkRequest(request);
    if (request->cleanup) request->cleanup(request);
    delete request;
}

void HTTP_SetPrintErrors(bool on) { g_printErrors.store(on, std::memory_order_relaxed); }
bool HTTP_PrintErrors() { return g_printErrors.load(std::memory_order_relaxed); }

void HTTP_Shutdown() {
    HeadersToParse headers;
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        for (int32_t i = 0; i < g_count; ++i) g_table[i].record->abort.store(true, std::memory_order_relaxed);
        while (g_count > 0) {
            ThreadEntry entry = TakeEntry(g_count - 1);
            entry.thread.join();
            headers.Note(entry.record);
            Complete(entry.record, false);
        }
        g_waiting.clear();
    }
    headers.Parse();
}

int32_t HTTP_RunningCount() {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    return g_count;
}

int32_t HTTP_WaitingCount() {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    return static_cast<int32_t>(g_waiting.size());
}

HttpRequestContext* HTTP_FindRequest(int32_t id) {
    std::lock_guard<std::mutex> lock(g_tableMutex);
    return FindRecord(id);
}
