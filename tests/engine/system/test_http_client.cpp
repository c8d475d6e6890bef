// The HTTP client over a scripted transport (no network): the thread table
// and its oldest-first queue, the status words of each request kind, the
// receive buffer's growth and cap, failures and their console lines, request
// bodies and headers as handed to the transport, shut-down and removal.
#include "engine/system/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/system/AsyncTestSupport.h"

namespace test_http_client {

using namespace std::chrono_literals;

// What the completion saw of a finished record.
struct Finished {
    // These are copies, so a test can still read them after the record has left the request table.
    int32_t id;
    int32_t httpStatus;
    int64_t byteCount;
    int64_t contentLength;
    int64_t sizeDownloaded;
    int32_t blockSize;
    std::string body;
    std::string contentType;  // from the response header map
};
// Filled in the order completions arrive and read by the tests without a lock. SetUp empties it,
// and tests that loop over cases empty it again so that index 0 is the current case's request.
std::vector<Finished> g_finished;
std::vector<std::string> g_console;
int32_t g_progressEvents = 0;

// Copies the body by byteCount rather than as a C string, so zero bytes inside it survive. A null
// block or a count of 0 leaves body empty.
int32_t OnComplete(HttpRequestContext* record, void*, int32_t* mapOut) {
    Finished f{record->id, record->httpStatus, record->byteCount, record->contentLength, record->sizeDownloaded,
               record->blockSize, std::string(), std::string()};
    if (record->block && record->byteCount > 0)
        f.body.assign(reinterpret_cast<const char*>(record->block), static_cast<size_t>(record->byteCount));
    // contentType stays "" when the record has no header map. A test that expects "<absent>"
    // therefore also shows that the map existed and only lacked the entry.
    if (DsMap_Get(record->headerMap)) f.contentType = dsmapvalues::MapText(record->headerMap, "Content-Type");
    g_finished.push_back(f);
    *mapOut = -1;
    return 0;
}

void OnProgress(CInstance*, CInstance*) { ++g_progressEvents; }
// One row, matching the count of 1 that SetUp passes to the listener. A second row would need that
// count raised.
const ScriptTableEntry kRows[] = {{"progress", nullptr, OnProgress}};

// Each call becomes its own entry. Console() joins them, so tests compare the whole output and not
// how it was split into calls.
void Capture(const char* text) { g_console.emplace_back(text); }

// How every transfer of the fake answers.
struct Script {
    int32_t code = 200;
    std::string headers = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    int64_t contentLength = -1;
    std::string body;
    // The largest piece given to the sink at once: a body of 40000 bytes goes over as 32768 and
    // then 7232.
    size_t chunk = 32768;
    // This hold comes before any status, header or body byte, so a request can be observed while
    // connected but unanswered.
    bool holdConnected = false;  // wait for Release after Connected
    // Checked inside the body loop, so it has no effect when the scripted body is empty.
    bool holdStarted = false;    // wait for Release after the first chunk
    // With an empty body the transfer fails before ResponseStarted, so the client never gets a
    // code. With a body, the code, the headers and all the bytes arrive first.
    bool fail = false;           // then fail with step/message (after the body when one is scripted)
    std::string step = "HttpSendRequest";
    std::string message = "refused";
};

// One transfer as Perform received it. The strings are own copies, so they can be compared after
// the request is gone.
struct Seen {
    std::string url, method, headers, body;
    bool secure;
    bool acceptAny;
};

// Perform runs on several client workers at once. The mutex guards the list of transfers and the
// hold counters, while whole_ is atomic. The script is read without a lock, so a test has to set
// it before it makes the request and leave it alone until that request has finished.
class FakeTransport : public IHttpTransport {
public:
    Script script;

    bool Perform(const HttpTransfer& t, IHttpTransferSink& sink, HttpTransferError& error) override {
        {
            // Recorded before Connected and before any hold, so a held transfer already counts in
            // Transfers(). Null headers and a null body are both stored as empty strings, so tests
            // can't tell null from empty here.
            std::lock_guard<std::mutex> lock(m_);
            seen_.push_back({t.url, t.method, t.headers ? t.headers : "",
                             std::string(reinterpret_cast<const char*>(t.body), t.body ? size_t(t.bodyLength) : 0),
                             t.secure, t.acceptAny});
        }
        sink.Connected();
        // Hold returns false only when the sink reports an abort, so a transfer let go by a test
        // carries on below.
        if (script.holdConnected && !Hold(sink)) return Aborted(error);
        bool responded = false;
        // Skipped only for a failure without a body. Such a request never hears a status code,
        // which is how the failure test shows what httpStatus holds when no response came.
        if (!script.fail || !script.body.empty()) {
            sink.ResponseStarted(script.code, script.headers.c_str(), script.contentLength);
            responded = true;
        }
        // The last piece is the remainder: 150000 bytes go over as four pieces of 32768 and one of
        // 18928.
        for (size_t at = 0; at < script.body.size(); at += script.chunk) {
            const size_t n = std::min(script.chunk, script.body.size() - at);
            // The sink refuses a piece when the body breaks a limit. The tests on limits expect
            // the client's own line about the length, so the text set here has to give way to it
            // in the console.
            if (!sink.Body(script.body.data() + at, n)) {
                std::snprintf(error.step, sizeof error.step, "InternetReadFile");
                std::snprintf(error.message, sizeof error.message, "refused by sink");
                return false;
            }
            // Only the first piece can hold, so exactly one piece has been delivered while a test
            // looks at the record.
            if (at == 0 && script.holdStarted && !Hold(sink)) return Aborted(error);
        }
        (void)responded;
        if (script.fail) {
            std::snprintf(error.step, sizeof error.step, "%s", script.step.c_str());
            std::snprintf(error.message, sizeof error.message, "%s", script.message.c_str());
            return false;
        }
        // Counts only transfers that delivered everything and did not fail. It goes up before
        // Perform returns, so the worker may still be finishing its request when WaitWhole sees
        // the new value.
        ++whole_;
        return true;
    }

    // Waits until `n` transfers have handed over their whole body.
    bool WaitWhole(int n) {
        // Polls with a time limit, so a transfer that never gets there fails the test instead of
        // hanging it.
        const auto limit = std::chrono::steady_clock::now() + 5s;
        while (whole_.load() < n && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
        return whole_.load() >= n;
    }

    // Lets every held transfer go on.
    void Release() {
        // The flag is never cleared again: after this call every later hold passes straight
        // through. A test that needs more holds afterwards uses ReleaseOne.
        std::lock_guard<std::mutex> lock(m_);
        released_ = true;
        cv_.notify_all();
    }
    // Lets one held transfer go on.
    void ReleaseOne() {
        // A token stays until one Hold takes it, so it isn't lost if no transfer is waiting yet.
        // All waiters are woken because WaitHeld sleeps on the same condition variable, and a
        // single wake-up could go to it instead of a held transfer.
        std::lock_guard<std::mutex> lock(m_);
        ++tokens_;
        cv_.notify_all();
    }
    // Waits until `n` transfers are held.
    bool WaitHeld(int n) {
        // The number is a running total of holds, not of transfers held right now: it never goes
        // down. After eight holds and one ReleaseOne, the next transfer to hold makes it 9.
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, 5s, [&] { return held_ >= n; });
    }
    int Held() {
        std::lock_guard<std::mutex> lock(m_);
        return held_;
    }
    std::vector<Seen> Transfers() {
        std::lock_guard<std::mutex> lock(m_);
        return seen_;
    }

private:
    // Blocks the calling worker until a release or an abort. The count is raised and announced
    // first, so WaitHeld returns only once the transfer has really reached this point.
    bool Hold(IHttpTransferSink& sink) {
        std::unique_lock<std::mutex> lock(m_);
        ++held_;
        cv_.notify_all();
        while (!released_ && tokens_ == 0) {
            if (sink.Aborted()) return false;
            // The wait is cut into 2 ms slices because an abort does not signal this condition
            // variable. Without the time limit a shut-down would wait for a worker that never
            // wakes to look at Aborted().
            cv_.wait_for(lock, 2ms);
        }
        // After a general release no token is needed, so none is used up.
        if (!released_) --tokens_;
        return true;
    }
    static bool Aborted(HttpTransferError& error) {
        std::snprintf(error.step, sizeof error.step, "InternetReadFile");
        std::snprintf(error.message, sizeof error.message, "aborted");
        return false;
    }
    std::mutex m_;
    std::condition_variable cv_;
    bool released_ = false;
    int tokens_ = 0;
    int held_ = 0;
    std::atomic<int> whole_{0};
    std::vector<Seen> seen_;
};

// Every test starts with empty logs, the fake transport in place and error lines switched on.
// Client, settings and console hook are shared by the whole process, so TearDown has to put each
// of them back.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_finished.clear();
        g_console.clear();
        g_progressEvents = 0;
        listener_.Begin(kRows, 1, {kAsyncEventHttp});
        // The earlier hook is kept so that TearDown can reinstall it.
        previousHook_ = DebugOutput_SetHook(Capture);
        HTTP_SetTransport(&transport_);
        HTTP_SetPrintErrors(true);
        HTTP_SetSettings(nullptr);
    }
    void TearDown() override {
        // The order matters. Held transfers are let go, then the shut-down joins the workers, and
        // only then are the records freed and the transport taken away, since a running worker
        // uses both. The fake itself is a member and outlives this function.
        transport_.Release();
        HTTP_Shutdown();
        Async_FreeRequests();
        HTTP_SetTransport(nullptr);
        HTTP_SetSettings(nullptr);
        HTTP_SetPrintErrors(false);
        DebugOutput_SetHook(previousHook_);
        listener_.End();
    }
    // Frames until `count` requests completed (or a time limit).
    void RunUntil(size_t count) {
        // Each round is one frame: the client's tick, then the pass that runs completions. The
        // count covers all requests finished since g_finished was last cleared, so a second
        // request in the same test waits for 2.
        const auto limit = std::chrono::steady_clock::now() + 5s;
        while (g_finished.size() < count && std::chrono::steady_clock::now() < limit) {
            HTTP_Tick();
            Async_ProcessRequests();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GE(g_finished.size(), count);
    }
    // Frames until request `id` shows `status` (or a time limit).
    bool WaitStatus(int32_t id, int32_t status) {
        // Runs the client's tick but not Async_ProcessRequests, so the caller can run that pass
        // itself and count the events of exactly one frame.
        const auto limit = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < limit) {
            HTTP_Tick();
            HttpRequestContext* record = HTTP_FindRequest(id);
            if (record && record->status == status) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    std::string Console() const {
        std::string all;
        for (const std::string& line : g_console) all += line;
        return all;
    }
    // The pointer leads into g_finished and is good only until the next completion is added or the
    // list is cleared. Null means that no request with this id has completed.
    const Finished* FinishedById(int32_t id) const {
        for (const Finished& f : g_finished)
            if (f.id == id) return &f;
        return nullptr;
    }

    FakeTransport transport_;
    asynctest::AsyncListener listener_;
    DebugOutputHook previousHook_ = nullptr;
};

// Drives the table one release at a time. All transfers hold after connecting, so a place becomes
// free only when the test gives out a token, and the order in which waiting requests start can be
// seen step by step.
TEST_F(HttpClientTest, EightWorkersRunAndLaterRequestsWaitOldestFirst) {
    transport_.script.holdConnected = true;
    // This is the id the next request will get, and ids go up by one per request, so the ninth
    // request is first + 8.
    const int32_t first = Async_NextRequestId();
    for (int i = 0; i < 8; ++i) {
        // True means the request started at once; false, as for the three below, means it was
        // queued.
        EXPECT_TRUE(HTTP_Request(("http://h/" + std::to_string(i)).c_str(), 0, OnComplete, nullptr, nullptr));
    }
    // Each kind waits with its own status word.
    EXPECT_FALSE(HTTP_Request("http://h/get", 0, OnComplete, nullptr, nullptr));
    EXPECT_FALSE(HTTP_PostForm("http://h/post", "a=1", OnComplete, nullptr, nullptr));
    EXPECT_FALSE(HTTP_RequestFull("http://h/full", "PUT", "", nullptr, OnComplete, nullptr, nullptr, -1));
    EXPECT_EQ(HTTP_RunningCount(), 8);
    EXPECT_EQ(HTTP_WaitingCount(), 3);
    ASSERT_TRUE(transport_.WaitHeld(8));
    EXPECT_EQ(HTTP_FindRequest(first + 8)->status, kHttpStatusWaitGet);
    EXPECT_EQ(HTTP_FindRequest(first + 9)->status, kHttpStatusWaitPost);
    EXPECT_EQ(HTTP_FindRequest(first + 10)->status, kHttpStatusWaitFull);
    // Nothing more starts while all eight run.
    for (int frame = 0; frame < 5; ++frame) HTTP_Tick();
    EXPECT_EQ(transport_.Transfers().size(), 8u);
    // Each finished worker hands its place to the oldest waiting request.
    const int32_t order[] = {first + 8, first + 9, first + 10};
    // Step 0 frees one place, the waiting GET starts and holds, and the running total of holds
    // goes from 8 to 9. Steps 1 and 2 do the same for the form and the full request, giving 10 and
    // 11.
    for (int step = 0; step < 3; ++step) {
        transport_.ReleaseOne();
        const auto limit = std::chrono::steady_clock::now() + 5s;
        while (transport_.Held() < 9 + step && std::chrono::steady_clock::now() < limit) {
            HTTP_Tick();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(transport_.Held(), 9 + step);
        for (int later = 0; later < 3; ++later) {
            // A started one may already have finished and left the table.
            const HttpRequestContext* record = HTTP_FindRequest(order[later]);
            // A range test that relies on the three waiting words lying next to each other, with
            // the POST word lowest and the full request's word highest.
            const bool waiting =
                record && record->status >= kHttpStatusWaitPost && record->status <= kHttpStatusWaitFull;
            // After step 0 only requests 1 and 2 still wait, after step 1 only request 2, and
            // after step 2 none.
            EXPECT_EQ(waiting, later > step) << "step " << step << " request " << later;
        }
        // Still full after each step, because the freed place was taken at once: after the last
        // step 11 made minus 3 finished leaves 8.
        EXPECT_EQ(HTTP_RunningCount(), 8);
    }
    transport_.Release();
    RunUntil(11);
    const std::vector<Seen> transfers = transport_.Transfers();
    ASSERT_EQ(transfers.size(), 11u);
    // Only entries 8 to 10 are compared by position. The first eight workers race each other to
    // the fake, so their order in the list is not fixed.
    EXPECT_EQ(transfers[8].url, "http://h/get");
    EXPECT_EQ(transfers[9].url, "http://h/post");
    EXPECT_EQ(transfers[10].url, "http://h/full");
    EXPECT_EQ(transfers[9].method, "POST");
    EXPECT_EQ(transfers[10].method, "PUT");
    for (int32_t id = first; id < first + 11; ++id) EXPECT_NE(FinishedById(id), nullptr) << id;
    EXPECT_EQ(HTTP_RunningCount(), 0);
    EXPECT_EQ(HTTP_WaitingCount(), 0);
}

// The ninth request must wait while eight are held and must still reach the transport later,
// without being made again.
TEST_F(HttpClientTest, NinthStartsOnlyOnceOneOfTheEightHasFinished) {
    transport_.script.holdConnected = true;
    for (int i = 0; i < 9; ++i) HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    ASSERT_TRUE(transport_.WaitHeld(8));
    EXPECT_EQ(HTTP_WaitingCount(), 1);
    transport_.Release();
    RunUntil(9);
    EXPECT_EQ(transport_.Transfers().size(), 9u);
}

struct StatusCase {
    const char* kind;  // "get", "form", or a method of a full request
    // The status word expected between Connected and the first part of the response.
    int32_t connectedStatus;
};

class HttpStatusTest : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpStatusTest, StatusWordFollowsTheRequestKind) {
    const StatusCase& c = GetParam();
    transport_.script.holdConnected = true;
    const int32_t id = Async_NextRequestId();
    // The lower-case words "get" and "form" pick the two simple calls. Anything else, "GET" and
    // "post" included, goes to the full request as its method.
    if (std::strcmp(c.kind, "get") == 0) {
        HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    } else if (std::strcmp(c.kind, "form") == 0) {
        HTTP_PostForm("http://h/", "x=1", OnComplete, nullptr, nullptr);
    } else {
        HTTP_RequestFull("http://h/", c.kind, "", "body", OnComplete, nullptr, nullptr, -1);
    }
    // Perform reports Connected before it holds, so once this returns the worker has passed that
    // point and a single tick is enough.
    ASSERT_TRUE(transport_.WaitHeld(1));
    HTTP_Tick();
    EXPECT_EQ(HTTP_FindRequest(id)->status, c.connectedStatus);
    transport_.Release();
    RunUntil(1);
    EXPECT_EQ(g_finished[0].httpStatus, 200);
}

// The method of a full request is compared with its case: "POST" shows 6, while "post" falls in
// with PUT and DELETE and shows 1. A full "GET" shows the same 5 as the simple calls.
INSTANTIATE_TEST_SUITE_P(Kinds, HttpStatusTest,
                         ::testing::Values(StatusCase{"get", 5}, StatusCase{"form", 5}, StatusCase{"GET", 5},
                                           StatusCase{"POST", 6}, StatusCase{"PUT", 1}, StatusCase{"post", 1},
                                           StatusCase{"DELETE", 1}));

// The hold after the first piece freezes the download at 32768 of 40000 bytes, so the size shown
// part-way can be checked exactly. One processing pass then has to send one progress event.
TEST_F(HttpClientTest, BodyArrivingShowsStatusThreeAndProgressEvents) {
    transport_.script.body = std::string(40000, 'b');
    transport_.script.contentLength = 40000;
    transport_.script.holdStarted = true;
    const int32_t id = Async_NextRequestId();
    HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    ASSERT_TRUE(transport_.WaitHeld(1));
    ASSERT_TRUE(WaitStatus(id, kAsyncStateInProgress));
    HttpRequestContext* record = HTTP_FindRequest(id);
    EXPECT_EQ(record->contentLength, 40000);
    EXPECT_EQ(record->sizeDownloaded, 32768);
    Async_ProcessRequests();
    EXPECT_EQ(g_progressEvents, 1);
    transport_.Release();
    RunUntil(1);
    EXPECT_EQ(g_finished[0].byteCount, 40000);
    EXPECT_EQ(g_finished[0].sizeDownloaded, 40000);
    EXPECT_EQ(g_finished[0].contentType, "text/plain");
}

// A body size, the length the server claims for it (-1 where it states none), and the block size
// the record should end with.
struct GrowthCase {
    size_t bodyBytes;
    int64_t statedLength;
    int32_t expectedBlock;
};

class HttpGrowthTest : public HttpClientTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(HttpGrowthTest, BufferGrowsByHalfPerChunkThatDoesNotFit) {
    const GrowthCase& c = GetParam();
    std::string body(c.bodyBytes, '\0');
    // The pattern runs through all 256 byte values, so a copy that stopped at a zero byte would be
    // caught: index 219 gives 219 * 7 + 3 = 1536, which is 0 as a byte.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + 3);
    transport_.script.body = body;
    transport_.script.contentLength = c.statedLength;
    HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    const Finished& f = g_finished[0];
    EXPECT_EQ(f.byteCount, static_cast<int64_t>(c.bodyBytes));
    EXPECT_EQ(f.body, body);
    // A body of 131072 bytes fills the first block exactly and leaves it as it is; one byte more
    // adds half, giving 196608. 500000 bytes no longer fit in 442368, so the block ends at 663552.
    // An empty body still reports the first size.
    EXPECT_EQ(f.blockSize, c.expectedBlock);
    EXPECT_EQ(f.contentLength, c.statedLength);
}

// The stated length sizes nothing: the block grows 131072, 196608, 294912,
// 442368, 663552 whatever the server claims.
INSTANTIATE_TEST_SUITE_P(Lengths, HttpGrowthTest,
                         ::testing::Values(GrowthCase{500000, -1, 663552}, GrowthCase{500000, 500000, 663552},
                                           GrowthCase{500000, 2000000000, 663552}, GrowthCase{131072, -1, 131072},
                                           GrowthCase{131073, 10, 196608}, GrowthCase{0, 0, 131072}));

TEST_F(HttpClientTest, BodyPastTheCapEndsWithNoBytes) {
    HttpSettings settings;
    settings.maxResponseBytes = 100000;
    HTTP_SetSettings(&settings);
    // Three pieces make 98304 bytes and fit; the fourth would make 131072 and breaks the cap.
    transport_.script.body = std::string(150000, 'x');
    HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    // The pieces that had fitted are dropped too: a body that is too long is reported as none, not
    // as a shortened one.
    EXPECT_EQ(g_finished[0].byteCount, 0);
    EXPECT_EQ(g_finished[0].sizeDownloaded, 0);
    EXPECT_NE(Console().find("HttpError:InternetReadFile: the response is longer than 100000 bytes\n"),
              std::string::npos)
        << Console();
}

// The cap is inclusive: 98304 bytes and a last piece of 1696 make exactly 100000, which is kept
// and prints nothing.
TEST_F(HttpClientTest, BodyExactlyAtTheCapIsKept) {
    HttpSettings settings;
    settings.maxResponseBytes = 100000;
    HTTP_SetSettings(&settings);
    transport_.script.body = std::string(100000, 'y');
    HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    EXPECT_EQ(g_finished[0].byteCount, 100000);
    EXPECT_EQ(Console(), "");
}

// A request's own limit: a longer body ends the request with no bytes and
// the engine's own line, whether the limit came while the body was on its
// way or after it had arrived whole; a body at the limit is kept; a limit
// above the engine's leaves the engine's.
TEST_F(HttpClientTest, ARequestsOwnLimitEndsALongerBody) {
    struct Case {
        const char* name;
        size_t body;
        int64_t limit;
        // Chooses when the limit is set: false holds the transfer right after connecting, true
        // waits until the whole body has been handed over.
        bool afterTheBody;
        int64_t engineLimit;
        int64_t bytes;
        const char* line;
    };
    const int64_t usual = HttpSettings().maxResponseBytes;
    const Case cases[] = {
        {"longer", 2000, 1000, false, usual, 0,
         "HttpError:InternetReadFile: the response is longer than 1000 bytes\n\n"},
        {"at the limit", 1000, 1000, false, usual, 1000, ""},
        {"limited after the body came", 2000, 1000, true, usual, 0,
         "HttpError:InternetReadFile: the response is longer than 1000 bytes\n\n"},
        {"above the engine's", 2000, 5000, false, 1500, 0,
         "HttpError:InternetReadFile: the response is longer than 1500 bytes\n\n"},
    };
    // Running totals that mirror the fake's own counters, which are not reset between cases.
    int held = 0, whole = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpSettings settings;
        settings.maxResponseBytes = c.engineLimit;
        HTTP_SetSettings(&settings);
        g_finished.clear();
        g_console.clear();
        transport_.script.body = std::string(c.body, 'z');
        transport_.script.holdConnected = !c.afterTheBody;
        const int32_t id = Async_NextRequestId();
        HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
        if (c.afterTheBody)
            ASSERT_TRUE(transport_.WaitWhole(++whole));
        else
            ASSERT_TRUE(transport_.WaitHeld(++held));
        // No frame has run since the request was made, so it has not completed and can still be
        // found, even when its body is already there.
        EXPECT_TRUE(HTTP_LimitResponse(id, c.limit));
        // A single token, because Release would switch off the holds that later cases depend on.
        if (!c.afterTheBody) transport_.ReleaseOne();
        RunUntil(1);
        EXPECT_EQ(g_finished[0].byteCount, c.bytes);
        EXPECT_EQ(g_finished[0].sizeDownloaded, c.bytes);
        EXPECT_EQ(Console(), c.line);
        // A body that was held and then kept also raises the fake's count of whole transfers. "at
        // the limit" makes it 1, so the next case has to wait for 2; without this line it would
        // wait for 1 and go on before its own body had arrived.
        if (!c.afterTheBody && c.bytes > 0) ++whole;
    }
    // An id that no request has yet been given is answered with false.
    EXPECT_FALSE(HTTP_LimitResponse(Async_NextRequestId(), 10));
}

TEST_F(HttpClientTest, FailureKeepsStatus200AndPrintsOnlyWhenBuiltinsAreUsed) {
    transport_.script.fail = true;
    transport_.script.step = "HttpSendRequest";
    transport_.script.message = "Couldn't connect to server";
    HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    // The failing script has no body, so no response was ever reported: 200 is what the record
    // holds without one, and it does not mean success. Callers have to look at the byte count as
    // well.
    EXPECT_EQ(g_finished[0].httpStatus, 200);
    EXPECT_EQ(g_finished[0].byteCount, 0);
    EXPECT_EQ(Console(), "HttpError:HttpSendRequest: Couldn't connect to server\n\n");

    g_console.clear();
    HTTP_SetPrintErrors(false);
    HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    // The first request is still in g_finished, so the second one brings the count to 2.
    RunUntil(2);
    EXPECT_EQ(Console(), "");
}

TEST_F(HttpClientTest, FailureAfterPartOfTheBodyKeepsWhatArrived) {
    transport_.script.fail = true;
    // A code other than 200, so the test can tell a status taken from the response from the value
    // a record has without one.
    transport_.script.code = 206;
    transport_.script.body = "partial";
    transport_.script.step = "InternetReadFile";
    transport_.script.message = "cut";
    HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    EXPECT_EQ(g_finished[0].httpStatus, 206);
    EXPECT_EQ(g_finished[0].body, "partial");
    EXPECT_EQ(Console(), "HttpError:InternetReadFile: cut\n\n");
}

// With no transport no worker is taken: both calls return true, nothing is running, and one
// processing pass without a tick delivers both completions.
TEST_F(HttpClientTest, WithoutTransportRequestsCompleteFailed) {
    HTTP_SetTransport(nullptr);
    const int32_t id = Async_NextRequestId();
    EXPECT_TRUE(HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr));
    EXPECT_TRUE(HTTP_PostForm("http://h/", "a", OnComplete, nullptr, nullptr));
    EXPECT_EQ(HTTP_RunningCount(), 0);
    Async_ProcessRequests();
    ASSERT_EQ(g_finished.size(), 2u);
    for (int32_t made = id; made < id + 2; ++made) {
        const Finished* f = FinishedById(made);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->byteCount, 0);
        EXPECT_EQ(f->httpStatus, 200);
    }
    EXPECT_NE(Console().find("InternetOpen: "), std::string::npos);
}

// An address of exactly kHttpMaxUrlLength bytes is already refused, and one byte less goes through
// whole. The refused one still gets its completion, with no bytes, so the caller hears of it in
// the usual way.
TEST_F(HttpClientTest, OverlongUrlFailsAtOnceWithoutReachingTheTransport) {
    const std::string base = "http://h/";
    const std::string longUrl = base + std::string(kHttpMaxUrlLength - base.size(), 'a');
    const std::string fitting = base + std::string(kHttpMaxUrlLength - 1 - base.size(), 'a');
    EXPECT_TRUE(HTTP_Request(longUrl.c_str(), 0, OnComplete, nullptr, nullptr));
    EXPECT_EQ(Console(), "InternetCanonicalizeUrl: the address is longer than 2048 bytes\n");
    Async_ProcessRequests();
    ASSERT_EQ(g_finished.size(), 1u);
    EXPECT_EQ(g_finished[0].byteCount, 0);
    EXPECT_TRUE(transport_.Transfers().empty());

    HTTP_Request(fitting.c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(2);
    ASSERT_EQ(transport_.Transfers().size(), 1u);
    EXPECT_EQ(transport_.Transfers()[0].url, fitting);
}

TEST_F(HttpClientTest, BodiesAndHeadersReachTheTransportAsGiven) {
    // A zero byte in the middle and a byte above 127 show that the body is passed by its stated
    // length and not as text.
    const char binary[] = {'a', '\0', 'b', '\xff'};
    HTTP_PostForm("http://h/form", "k=v&w=x", OnComplete, nullptr, nullptr);
    // Each request finishes before the next is made. Run together, the workers could reach the
    // fake in any order and the indexes below would not match.
    RunUntil(1);
    // A length of -1 has the body measured as a C string, so all nine bytes of "text body" arrive.
    HTTP_RequestFull("http://h/text", "PATCH", "X-A: 1\r\n", "text body", OnComplete, nullptr, nullptr, -1);
    RunUntil(2);
    HTTP_RequestFull("http://h/bin", "PUT", nullptr, binary, OnComplete, nullptr, nullptr, 4);
    RunUntil(3);
    // A null body counts as empty even though a length of 10 is given.
    HTTP_RequestFull("http://h/none", "GET", "", nullptr, OnComplete, nullptr, nullptr, 10);
    RunUntil(4);
    // Other negative lengths are not treated like -1: with -5 the body is sent empty although the
    // text is there.
    HTTP_RequestFull("http://h/neg", "POST", "", "abc", OnComplete, nullptr, nullptr, -5);
    RunUntil(5);
    const std::vector<Seen> t = transport_.Transfers();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].method, "POST");
    EXPECT_EQ(t[0].body, "k=v&w=x");
    EXPECT_EQ(t[0].headers, "Content-Type: application/x-www-form-urlencoded");
    EXPECT_TRUE(t[0].acceptAny);
    EXPECT_EQ(t[1].method, "PATCH");
    EXPECT_EQ(t[1].body, "text body");
    EXPECT_EQ(t[1].headers, "X-A: 1\r\n");
    EXPECT_EQ(t[2].body, std::string(binary, 4));
    EXPECT_EQ(t[3].method, "GET");
    EXPECT_EQ(t[3].body, "");
    EXPECT_FALSE(t[3].acceptAny);
    EXPECT_EQ(t[4].body, "");
}

struct SecureCase {
    const char* url;
    bool secure;
};

class HttpSecureTest : public HttpClientTest, public ::testing::WithParamInterface<SecureCase> {};

// Only the scheme and the port decide. The scheme is matched without regard to case, and the port
// is the one after the host: not a password (u:443@h), not part of the path or the query, not the
// start of a longer number (4430), and not confused by the colons inside [::1].
TEST_P(HttpSecureTest, SecureForHttpsOrPort443) {
    HTTP_Request(GetParam().url, 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    ASSERT_EQ(transport_.Transfers().size(), 1u);
    EXPECT_EQ(transport_.Transfers()[0].secure, GetParam().secure) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Urls, HttpSecureTest,
                         ::testing::Values(SecureCase{"https://h/p?q=1", true}, SecureCase{"HTTPS://h/", true},
                                           SecureCase{"http://h:443/p", true}, SecureCase{"http://u:p@h:443/", true},
                                           SecureCase{"http://[::1]:443/", true}, SecureCase{"http://h/", false},
                                           SecureCase{"http://h:4430/", false}, SecureCase{"http://h:44/443", false},
                                           SecureCase{"http://u:443@h/", false},
                                           SecureCase{"http://h/?a=:443", false}));

// Ten requests make eight held transfers and two waiting ones. The shut-down must end the first by
// way of the abort check in Hold and drop the others before they reach the transport, and it runs
// no completion for either group.
TEST_F(HttpClientTest, ShutdownAbortsRunningTransfersAndJoinsThem) {
    transport_.script.holdConnected = true;
    for (int i = 0; i < 10; ++i) HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    ASSERT_TRUE(transport_.WaitHeld(8));
    HTTP_Shutdown();
    EXPECT_EQ(HTTP_RunningCount(), 0);
    EXPECT_EQ(HTTP_WaitingCount(), 0);
    EXPECT_EQ(transport_.Transfers().size(), 8u);
    Async_FreeRequests();
    EXPECT_EQ(Async_RequestCount(), 0);
    EXPECT_TRUE(g_finished.empty());
    EXPECT_EQ(Console(), "");  // the stopped transfers' errors are not reported
}

int g_cleanups = 0;
void CountCleanup(HttpRequestContext*) { ++g_cleanups; }

// Removing a running request cleans it up at once and starts the waiting one within the same call,
// with no tick in between: the running count is back at 8 and the queue is empty. The removed
// request never completes, so eight of the nine do.
TEST_F(HttpClientTest, RemovedRequestsLeaveTheListAndFreeASlot) {
    g_cleanups = 0;
    transport_.script.holdConnected = true;
    const int32_t first = Async_NextRequestId();
    for (int i = 0; i < 9; ++i) HTTP_Request("http://h/", 0, OnComplete, CountCleanup, nullptr);
    ASSERT_TRUE(transport_.WaitHeld(8));
    const int32_t before = Async_RequestCount();
    HTTP_RemoveRequest(HTTP_FindRequest(first));  // running: its place goes to the waiting one
    EXPECT_EQ(Async_RequestCount(), before - 1);
    EXPECT_EQ(g_cleanups, 1);
    EXPECT_EQ(HTTP_RunningCount(), 8);
    EXPECT_EQ(HTTP_WaitingCount(), 0);
    EXPECT_EQ(HTTP_FindRequest(first), nullptr);
    transport_.Release();
    RunUntil(8);
    EXPECT_EQ(g_finished.size(), 8u);
    EXPECT_EQ(FinishedById(first), nullptr);
}

// What a request's worker step saw, and whether it had run when the
// completion came.
struct StepSeen {
    int runs = 0;
    std::thread::id thread;
    // Starts at a value no case expects, so a step that did not run can't pass for one that saw a
    // status.
    int32_t httpStatus = -1;
    std::string body;
    // Kept apart from body, because a null pointer and an empty body would both leave the string
    // empty.
    bool bodyNull = false;
    bool ranBeforeCompletion = false;
};

// Runs on the worker and writes without a lock. The test reads the result only after the
// completion, which comes after the step. The body is copied here because the tests look at it
// later.
void RecordStep(void* user, const char* url, int32_t httpStatus, const uint8_t* body, int64_t size,
                const std::atomic<bool>*) {
    auto* seen = static_cast<StepSeen*>(user);
    ++seen->runs;
    seen->thread = std::this_thread::get_id();
    seen->httpStatus = httpStatus;
    seen->bodyNull = body == nullptr;
    if (body) seen->body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(size));
    EXPECT_STREQ(url, "http://h/step");
}

// The step and the completion get the same user pointer, so the completion can check that the step
// has run exactly once before it.
int32_t CompleteAfterStep(HttpRequestContext* record, void* user, int32_t* mapOut) {
    static_cast<StepSeen*>(user)->ranBeforeCompletion = static_cast<StepSeen*>(user)->runs == 1;
    return OnComplete(record, user, mapOut);
}

// The step runs on the request's worker thread, once, before the completion,
// with the status and the body the completion sees: none for a body past the
// cap, what arrived for a transfer that failed part-way.
TEST_F(HttpClientTest, AWorkerStepSeesWhatTheCompletionWillSeeOnTheWorkerThread) {
    const struct Case {
        const char* name;
        int32_t code;
        std::string body;
        bool fail;
        int64_t cap;
        int32_t stepStatus;
        std::string stepBody;
    } cases[] = {
        {"whole", 200, "hello", false, 1000, 200, "hello"},
        {"not found", 404, "gone", false, 1000, 404, "gone"},
        {"past the cap", 200, std::string(1500, 'x'), false, 1000, 200, ""},
        {"cut", 200, "part", true, 1000, 200, "part"},
    };
    for (const Case& c : cases) {
        g_finished.clear();
        HttpSettings settings;
        settings.maxResponseBytes = c.cap;
        HTTP_SetSettings(&settings);
        // Back to the defaults, so a failure or a code set by one case does not carry over into
        // the next.
        transport_.script = Script{};
        transport_.script.code = c.code;
        transport_.script.body = c.body;
        transport_.script.fail = c.fail;
        // Lives on the stack of this round; RunUntil keeps it in place until both the step and the
        // completion have used it.
        StepSeen seen;
        HTTP_RequestThen("http://h/step", 0, CompleteAfterStep, nullptr, &seen, RecordStep);
        RunUntil(1);
        EXPECT_EQ(seen.runs, 1) << c.name;
        EXPECT_NE(seen.thread, std::this_thread::get_id()) << c.name;
        EXPECT_TRUE(seen.ranBeforeCompletion) << c.name;
        EXPECT_EQ(seen.httpStatus, c.stepStatus) << c.name;
        EXPECT_EQ(seen.body, c.stepBody) << c.name;
        // A body with no bytes reaches the step as a null pointer, so a step has to check for null
        // before it reads.
        EXPECT_EQ(seen.bodyNull, c.stepBody.empty()) << c.name;
        ASSERT_EQ(g_finished.size(), 1u) << c.name;
        EXPECT_EQ(g_finished[0].httpStatus, c.code) << c.name;
        EXPECT_EQ(g_finished[0].body, c.stepBody) << c.name;
    }
}

// Unlike a transfer that fails part-way, whose step does run, one stopped by a shut-down ends with
// neither step nor completion. The user data therefore can't count on either of them to release
// it.
TEST_F(HttpClientTest, AWorkerStepDoesNotRunForATransferAShutDownStopped) {
    transport_.script.holdConnected = true;
    StepSeen seen;
    HTTP_RequestThen("http://h/step", 0, CompleteAfterStep, nullptr, &seen, RecordStep);
    ASSERT_TRUE(transport_.WaitHeld(1));
    HTTP_Shutdown();
    EXPECT_EQ(seen.runs, 0);
    Async_FreeRequests();
    EXPECT_TRUE(g_finished.empty());
}

// A step that takes long is told when the worker is wanted back: it reads
// the abort flag, which a shut-down sets before it joins the worker.
std::atomic<bool> g_stepStarted{false};
std::atomic<bool> g_stepSawAbort{false};
void StepUntilAborted(void*, const char*, int32_t, const uint8_t*, int64_t, const std::atomic<bool>* abort) {
    // Tells the test that the worker is inside the step, so the shut-down does not come before it.
    g_stepStarted = true;
    // The limit only keeps a broken build from hanging: the flag ends the wait.
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!(abort && abort->load()) && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    // Reads the flag again, because the loop also ends at its time limit; only a flag that is set
    // counts as seen.
    g_stepSawAbort = abort && abort->load();
}

TEST_F(HttpClientTest, AWorkerStepThatTakesLongSeesTheAbortFlagOfAShutDown) {
    g_stepStarted = false;
    g_stepSawAbort = false;
    transport_.script.body = "image bytes";
    HTTP_RequestThen("http://h/step", 0, OnComplete, nullptr, nullptr, StepUntilAborted);
    // No ticks run here: the step starts on the worker by itself as soon as the body is in.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (!g_stepStarted && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(g_stepStarted);
    HTTP_Shutdown();
    EXPECT_EQ(HTTP_RunningCount(), 0);
    // The shut-down has joined the worker by now, so the step has returned and its result is
    // final.
    EXPECT_TRUE(g_stepSawAbort);
    Async_FreeRequests();
}

// A worker allocates nothing through the out-of-memory handler, which ends
// the game: with every block a worker asks for failing, the response's
// headers, its body, an error's text and the step's run fail the request
// (no bytes, the line of a failed read), and the handler is never called.
std::atomic<int> g_handlerCalls{0};
// Only counts and returns. The counter is atomic because a call could come from a worker thread.
void CountHandlerCall(const char*, int) { ++g_handlerCalls; }

TEST_F(HttpClientTest, AWorkersFailedBlocksFailItsRequestNeverThroughTheOutOfMemoryHandler) {
    const struct Case {
        const char* name;
        std::string body;
        bool fail;
        bool step;
    } cases[] = {
        {"headers and a body", "a body of some bytes", false, false},
        {"headers, a body and a step", "a body of some bytes", false, true},
        {"a transfer that fails", "", true, false},
    };
    g_handlerCalls = 0;
    MemoryManager::SetOutOfMemoryHandler(CountHandlerCall);
    // Makes the workers' blocks fail from the smallest size up; the 0 set after the loop switches
    // this off again.
    MemoryManager::SetTestWorkerFailureSize(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_finished.clear();
        g_console.clear();
        transport_.script = Script{};
        transport_.script.body = c.body;
        transport_.script.fail = c.fail;
        StepSeen seen;
        if (c.step)
            HTTP_RequestThen("http://h/step", 0, OnComplete, nullptr, &seen, RecordStep);
        else
            HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
        RunUntil(1);
        EXPECT_EQ(g_finished[0].byteCount, 0);
        EXPECT_EQ(g_finished[0].contentType, "<absent>") << "the headers were not kept";
        // The scripted failure keeps its own step and message even with no memory to be had. In
        // the other cases the lost blocks turn a good transfer into a failed read.
        EXPECT_EQ(Console(), c.fail ? "HttpError:HttpSendRequest: refused\n\n" : "HttpError:InternetReadFile: out of memory\n\n");
        if (c.step) {
            // The step still runs once and gets no body, so a caller who waits for it is not left
            // hanging.
            EXPECT_EQ(seen.runs, 1);
            EXPECT_TRUE(seen.bodyNull);
        }
    }
    // Both settings apply to the whole process, so they are undone before the last check and
    // before any other test runs.
    MemoryManager::SetTestWorkerFailureSize(0);
    MemoryManager::SetOutOfMemoryHandler(nullptr);
    EXPECT_EQ(g_handlerCalls.load(), 0);
}

// Nothing a worker asks for is in the form whose failure ends the game: with
// every such request of a worker failing, requests still deliver their
// headers, their bodies and their errors, and the handler is never called.
TEST_F(HttpClientTest, AWorkerAsksForNoBlockInTheFormThatEndsTheGame) {
    g_handlerCalls = 0;
    MemoryManager::SetOutOfMemoryHandler(CountHandlerCall);
    MemoryManager::SetTestWorkerFailureSize(1, true);
    // 200000 bytes make the block grow twice, from 131072 to 196608 and then to 294912, so the
    // growth path is tested as well as the first block.
    transport_.script.body = std::string(200000, 'b');  // past the first block: it grows
    StepSeen seen;
    HTTP_RequestThen("http://h/step", 0, OnComplete, nullptr, &seen, RecordStep);
    RunUntil(1);
    // Changed only after the first request has finished, since its worker reads the script without
    // a lock.
    transport_.script = Script{};
    transport_.script.fail = true;
    HTTP_Request("http://h/", 0, OnComplete, nullptr, nullptr);
    RunUntil(2);
    MemoryManager::SetTestWorkerFailureSize(0);
    MemoryManager::SetOutOfMemoryHandler(nullptr);
    EXPECT_EQ(g_handlerCalls.load(), 0);
    // The list is not cleared in this test, so entry 0 is still the request that succeeded. The
    // console holds only the second request's line, which shows that the first one reported
    // nothing.
    EXPECT_EQ(g_finished[0].body, std::string(200000, 'b'));
    EXPECT_EQ(g_finished[0].contentType, "text/plain");
    EXPECT_EQ(seen.body.size(), 200000u);
    EXPECT_EQ(Console(), "HttpError:HttpSendRequest: refused\n\n");
}

}  // namespace test_http_client

namespace test_http_client {

TEST(HttpSettingsTest, OverrideReplacesAndNullRestoresTheEnvironmentsValues) {
    // A copy taken before the override, so the end of the test can compare with it whatever the
    // environment says.
    const HttpSettings environment = HTTP_Settings();
    // The built-in value is checked only where the variable is not set, so the test also passes on
    // a machine that configures the client through its environment.
    if (!std::getenv("ENGINE_HTTP_MAX_RESPONSE_BYTES")) {
        EXPECT_EQ(environment.maxResponseBytes, 67108864);
    }
    if (!std::getenv("ENGINE_HTTP_CONNECT_TIMEOUT_MS")) {
        EXPECT_EQ(environment.connectTimeoutMs, 10000);
    }
    if (!std::getenv("ENGINE_HTTP_STALL_TIMEOUT_MS")) {
        EXPECT_EQ(environment.stallTimeoutMs, 30000);
    }
    HttpSettings changed;
    // Three different values, so a mix-up between the fields would show.
    changed.maxResponseBytes = 5;
    changed.connectTimeoutMs = 6;
    changed.stallTimeoutMs = 7;
    HTTP_SetSettings(&changed);
    EXPECT_EQ(HTTP_Settings().maxResponseBytes, 5);
    EXPECT_EQ(HTTP_Settings().connectTimeoutMs, 6);
    EXPECT_EQ(HTTP_Settings().stallTimeoutMs, 7);
    // Null drops the override. Without it the tiny limits would stay in force for every later test
    // in the process.
    HTTP_SetSettings(nullptr);
    EXPECT_EQ(HTTP_Settings().maxResponseBytes, environment.maxResponseBytes);
    EXPECT_EQ(HTTP_Settings().stallTimeoutMs, environment.stallTimeoutMs);
}

}  // namespace test_http_client
