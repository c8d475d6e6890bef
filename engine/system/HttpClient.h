// The HTTP client: each request runs on a worker thread of its own (at most 8
// at once, later ones wait oldest-first) and its outcome reaches the scripts
// through the asynchronous request list. The wire itself is behind
// IHttpTransport, which a host back-end installs; without one every request
// completes as failed, so a game without network still gets its event.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/system/AsyncEvents.h"

// Request status words beyond the list's own (1 made, 3 body arriving, 7 finished).
inline constexpr int32_t kHttpStatusUnderWay = 5;     // request opened (GET, form POST, full GET)
inline constexpr int32_t kHttpStatusPostUnderWay = 6; // full request with the method POST
inline constexpr int32_t kHttpStatusWaitPost = 8;     // waiting for a free worker: form POST
inline constexpr int32_t kHttpStatusWaitGet = 9;      // ... GET
inline constexpr int32_t kHttpStatusWaitFull = 10;    // ... full request

inline constexpr int32_t kHttpMaxThreads = 8;
inline constexpr int32_t kHttpBufferSize = 131072;
inline constexpr size_t kHttpMaxUrlLength = 2048;

// Limits read once from the environment: ENGINE_HTTP_MAX_RESPONSE_BYTES,
// ENGINE_HTTP_CONNECT_TIMEOUT_MS, ENGINE_HTTP_STALL_TIMEOUT_MS.
struct HttpSettings {
    int64_t maxResponseBytes = 67108864;  // a longer body ends the request as failed
    int32_t connectTimeoutMs = 10000;
    int32_t stallTimeoutMs = 30000;       // below 1 byte/s for this long fails
};
const HttpSettings& HTTP_Settings();
// Test seam: replaces the settings (null: read the environment again).
void HTTP_SetSettings(const HttpSettings* settings);

// One transfer as the transport sees it. Texts stay valid during Perform.
struct HttpTransfer {
    const char* url = nullptr;
    const char* method = "GET";    // sent as given
    const char* headers = nullptr; // caller's header lines ("Key: value" split at CR/LF); may be null
    const uint8_t* body = nullptr;
    int64_t bodyLength = 0;        // 0: no body
    bool secure = false;           // https, or the URL names port 443: TLS with certificate and host checks
    bool acceptAny = false;        // send "Accept: */*" (every method but GET)
    int32_t connectTimeoutMs = 10000;
    int32_t stallTimeoutMs = 30000;
};

// What the transport reports while a transfer runs (on the worker thread).
class IHttpTransferSink {
public:
    virtual ~IHttpTransferSink() = default;
    // The request is set up and about to go out.
    virtual void Connected() = 0;
    // The final response's status line and headers arrived (raw, CR LF
    // separated); contentLength -1 when the response names none. Called once,
    // before any body bytes.
    virtual void ResponseStarted(int32_t statusCode, const char* rawHeaders, int64_t contentLength) = 0;
    // A chunk of the body; false ends the transfer (the transport then fails
    // with the step "InternetReadFile").
    virtual bool Body(const void* data, size_t size) = 0;
    // Set when the engine shuts down: the transport gives up as soon as it can.
    virtual bool Aborted() const = 0;
};

// The failing step ("InternetConnect", "HttpOpenRequest", "HttpSendRequest",
// "InternetReadFile", ...) and the transport's own message.
struct HttpTransferError {
    char step[64] = {};
    char message[384] = {};
};

// Performs one transfer on the calling thread; must be callable from several
// worker threads at once. False with `error` filled when a step failed.
class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    virtual bool Perform(const HttpTransfer& transfer, IHttpTransferSink& sink, HttpTransferError& error) = 0;
};

// Installs the transport (null: none, requests fail). Not while requests run.
void HTTP_SetTransport(IHttpTransport* transport);
IHttpTransport* HTTP_Transport();

// Starters. Each makes a record (taking the next request id) and starts its
// worker: true when a worker started (or the request could not start at all
// and completes failed), false when it waits for a free worker.
bool HTTP_Request(const char* url, int32_t ignored, AsyncCompletionHandler completion, AsyncRecordHook cleanup,
                  void* user);
// A request's own step on its worker thread, once the transfer ended (not
// after a shut-down or a removal stopped it) and before the completion runs
// on the main thread: the status and the body as the completion will see
// them (no body: null and 0). It may touch only what `user` owns and the
// thread-safe services, and allocates nothing through the out-of-memory
// handler; the main thread reads what it left once it ended. `abort` reads
// true once a shut-down or a removal wants the worker back: a step that
// takes long gives up soon after.
using HttpWorkerStep = void (*)(void* user, const char* url, int32_t httpStatus, const uint8_t* body, int64_t size,
                                const std::atomic<bool>* abort);
// HTTP_Request with such a step.
bool HTTP_RequestThen(const char* url, int32_t ignored, AsyncCompletionHandler completion, AsyncRecordHook cleanup,
                      void* user, HttpWorkerStep step);
bool HTTP_PostForm(const char* url, const char* body, AsyncCompletionHandler completion, AsyncRecordHook cleanup,
                   void* user);
// Any method with the caller's header text; bodyLength -1: `body` is a
// zero-terminated text (null: no body).
bool HTTP_RequestFull(const char* url, const char* method, const char* headers, const void* body,
                      AsyncCompletionHandler completion, AsyncRecordHook cleanup, void* user, int64_t bodyLength);

// Once per frame on the main thread, before the request list is walked:
// publishes the workers' progress, finishes ended requests (status 7) and
// starts waiting ones.
void HTTP_Tick();
// Lowers the longest body request `id` may receive to `maxBytes` (a higher
// value leaves the request's limit as it is): a longer body ends the request
// as failed with no bytes, as the engine's own limit does. The caller sets it
// right after starting the request, on the main thread; a body that arrived
// whole before then is judged when the request finishes. False when no
// request of that id is running or waiting.
bool HTTP_LimitResponse(int32_t id, int64_t maxBytes);
// The bytes of the body a finished record holds in its block: never more
// than the block's size.
int64_t HTTP_ReceivedBytes(const HttpRequestContext* record);
// Stops the record's worker if any, unlinks the record from the list and deletes it.
void HTTP_RemoveRequest(HttpRequestContext* record);
// Set by the script built-ins: workers' errors are then printed as "HttpError:%s\n".
void HTTP_SetPrintErrors(bool on);
bool HTTP_PrintErrors();
// Aborts every transfer and joins the workers; waiting requests stay listed
// unstarted. Call before the request list is freed (shut-down, restart).
void HTTP_Shutdown();

// Workers running and requests waiting (for tests and diagnostics).
int32_t HTTP_RunningCount();
int32_t HTTP_WaitingCount();
// The record of request `id` while its worker runs or it waits; null otherwise.
HttpRequestContext* HTTP_FindRequest(int32_t id);
