// The HTTP client on the libcurl transport against a local server: the
// worker limit, long and unknown lengths, a whole POST body, headers as sent,
// progress, refused and silent servers, shut-down mid-transfer, lying
// lengths, the size cap, redirects and the schemes that are refused.
#include "host/http/CurlHttpTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/platform/Fatal.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/HttpClient.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/system/AsyncTestSupport.h"
#include "tests/host/http/LocalHttpServer.h"

namespace test_curl_transport {

using namespace std::chrono_literals;
using httptest::LocalHttpServer;
using httptest::ResponseMode;
using httptest::ScriptedResponse;

// Runs the HTTP client through the libcurl transport against real local sockets and checks both
// ends. A test scripts the server, issues requests and calls RunUntil, which ticks the client and
// the async queue until enough completions have come in. OnComplete, OnProgress and Capture
// collect results in the globals g_finished, g_progress and g_console, which SetUp clears, so they
// add up within one test but not across tests. What went over the wire is read from the server's
// recorded requests.
struct Finished {
    int32_t id;
    int32_t httpStatus;
    int64_t byteCount;
    int64_t contentLength;
    int32_t blockSize;
    std::string body;
    std::string marker;  // the response's "X-Marker" header
};
std::vector<Finished> g_finished;
std::vector<std::string> g_console;
struct Progress {
    double contentLength;
    double sizeDownloaded;
};
std::vector<Progress> g_progress;

int32_t OnComplete(HttpRequestContext* record, void*, int32_t* mapOut) {
    Finished f{record->id, record->httpStatus, record->byteCount, record->contentLength, record->blockSize, {}, {}};
    // Copies by byte count and not up to a terminator, so zero bytes in a response are kept.
    // Without a block or with no bytes, the body stays empty.
    if (record->block && record->byteCount > 0)
        f.body.assign(reinterpret_cast<const char*>(record->block), static_cast<size_t>(record->byteCount));
    if (DsMap_Get(record->headerMap)) f.marker = dsmapvalues::MapText(record->headerMap, "X-Marker");
    g_finished.push_back(f);
    *mapOut = -1;
    return 0;
}

// The map is read while the event is being handled, and entries of different requests are not told
// apart, so a test that looks at progress should run a single request.
void OnProgress(CInstance*, CInstance*) {
    const int32_t map = Async_LoadMap();
    g_progress.push_back({dsmapvalues::MapReal(map, "contentLength"), dsmapvalues::MapReal(map, "sizeDownloaded")});
}
const ScriptTableEntry kRows[] = {{"progress", nullptr, OnProgress}};

void Capture(const char* text) { g_console.emplace_back(text); }

// The letters follow from the index: 0 gives 'a', 1 gives 13 and so 'n', 2 gives 26, which wraps
// to 'a' again. No byte is zero, so the text can also be passed as a C string without being cut.
std::string Pattern(size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 13) % 26);
    return text;
}

class CurlTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_finished.clear();
        g_console.clear();
        g_progress.clear();
        listener_.Begin(kRows, 1, {kAsyncEventHttp});
        previousHook_ = DebugOutput_SetHook(Capture);
        HTTP_SetTransport(&transport_);
        HTTP_SetPrintErrors(true);
        HTTP_SetSettings(nullptr);
        ASSERT_TRUE(server_.Start());
    }
    // The client is shut down while the transport and the server still exist. The transport is a
    // member of the fixture, so the client's pointer to it has to be cleared before the fixture is
    // destroyed.
    void TearDown() override {
        HTTP_Shutdown();
        Async_FreeRequests();
        server_.Stop();
        HTTP_SetTransport(nullptr);
        HTTP_SetSettings(nullptr);
        HTTP_SetPrintErrors(false);
        DebugOutput_SetHook(previousHook_);
        listener_.End();
    }
    // Settings not named here keep the defaults of HttpSettings. TearDown puts the client back
    // with a null pointer, so one test's limits do not reach the next.
    void UseSettings(int64_t cap, int32_t stallMs, int32_t connectMs = 5000) {
        HttpSettings settings;
        settings.maxResponseBytes = cap;
        settings.stallTimeoutMs = stallMs;
        settings.connectTimeoutMs = connectMs;
        HTTP_SetSettings(&settings);
    }
    // Frames until `count` requests completed (or a time limit).
    void RunUntil(size_t count, std::chrono::seconds limitAfter = 20s) {
        // Uses the steady clock, so a change of the system time cannot shorten or stretch the
        // limit.
        const auto limit = std::chrono::steady_clock::now() + limitAfter;
        // The count is a total for the test, not for this call: after RunUntil(1), a second
        // request is awaited with RunUntil(2). The short sleep gives the transfers time between
        // frames.
        while (g_finished.size() < count && std::chrono::steady_clock::now() < limit) {
            HTTP_Tick();
            Async_ProcessRequests();
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_GE(g_finished.size(), count);
    }
    std::string Console() const {
        std::string all;
        for (const std::string& line : g_console) all += line;
        return all;
    }

    CurlHttpTransport transport_;
    LocalHttpServer server_;
    asynctest::AsyncListener listener_;
    DebugOutputHook previousHook_ = nullptr;
};

TEST_F(CurlTransportTest, NineGetsRunEightAtOnceAndTheNinthAfterOneFinishes) {
    ScriptedResponse held;
    // Each answer stops after 10 of its 1000 bytes, so no request can finish and free its place
    // before Release.
    held.mode = ResponseMode::kHoldBody;
    held.body = Pattern(1000);
    held.chunkBytes = 10;
    server_.Respond("/", held);
    const int32_t first = Async_NextRequestId();
    for (int i = 0; i < 9; ++i) {
        HTTP_Request(server_.Url("/n" + std::to_string(i)).c_str(), 0, OnComplete, nullptr, nullptr);
    }
    ASSERT_TRUE(server_.WaitForRequests(8, 10000));
    // This wait is meant to time out: 300 ms without a ninth request show that it is being held
    // back and is not just late.
    EXPECT_FALSE(server_.WaitForRequests(9, 300));
    EXPECT_EQ(HTTP_RunningCount(), 8);
    // Ids are handed out in sequence from `first`, so the ninth request has first + 8.
    ASSERT_NE(HTTP_FindRequest(first + 8), nullptr);
    EXPECT_EQ(HTTP_FindRequest(first + 8)->status, kHttpStatusWaitGet);
    server_.Release();
    RunUntil(9);
    EXPECT_EQ(server_.RequestCount(), 9u);
    // The ninth could go out only after another had finished, so it has to be the last one
    // recorded. The server's release flag stays set, so its answer is not held.
    EXPECT_EQ(server_.Requests().back().target, "/n8");
    for (const Finished& f : g_finished) {
        EXPECT_EQ(f.httpStatus, 200);
        EXPECT_EQ(f.body, held.body);
    }
}

// A reportedLength of -1 is what the client has to report when the response carries no
// Content-Length.
struct LengthCase {
    ResponseMode mode;
    int64_t reportedLength;
};

class CurlLengthTest : public CurlTransportTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(CurlLengthTest, HalfMillionBytesArriveWholeInAGrownBlock) {
    ScriptedResponse response;
    response.mode = GetParam().mode;
    response.body = Pattern(500000);
    server_.Respond("/big", response);
    HTTP_Request(server_.Url("/big").c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    const Finished& f = g_finished[0];
    EXPECT_EQ(f.byteCount, 500000);
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of half a million
    // characters, as EXPECT_EQ would.
    EXPECT_TRUE(f.body == response.body);
    EXPECT_EQ(f.contentLength, GetParam().reportedLength);
    // Both cases expect the same block size, larger than the 500000 bytes received, whether or not
    // the length was stated.
    EXPECT_EQ(f.blockSize, 663552);
    EXPECT_EQ(Console(), "");
}

INSTANTIATE_TEST_SUITE_P(Lengths, CurlLengthTest,
                         ::testing::Values(LengthCase{ResponseMode::kFixed, 500000},
                                           LengthCase{ResponseMode::kNoLength, -1}));

TEST_F(CurlTransportTest, FormPostBodyIsSentWhole) {
    server_.Respond("/post", ScriptedResponse{});
    const std::string body = Pattern(200000);
    HTTP_PostForm(server_.Url("/post").c_str(), body.c_str(), OnComplete, nullptr, nullptr);
    RunUntil(1);
    // Fatal, because the next line takes element 0 of the recorded requests.
    ASSERT_EQ(server_.RequestCount(), 1u);
    const httptest::ReceivedRequest r = server_.Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_TRUE(r.body == body);
    EXPECT_EQ(r.Header("Content-Length"), "200000");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("User-Agent"), "Tessic HTTP");
    EXPECT_EQ(r.Header("Accept"), "*/*");
    // libcurl by itself adds "Expect: 100-continue" to large POSTs and then waits for an interim
    // answer before it sends the body. This server never sends one, so the header must not go out.
    EXPECT_FALSE(r.HasHeader("Expect"));
}

TEST_F(CurlTransportTest, FullRequestSendsTheCallersHeadersLineByLine) {
    server_.Respond("/put", ScriptedResponse{});
    // The zero byte in the middle shows that the length argument of 4 decides what is sent, not a
    // terminator.
    const char body[] = {'b', '\0', 'c', '\n'};
    // The header text mixes a bare LF, a CR LF, an empty line and a final lone CR. An empty line
    // sent as it stands would end the headers and push "X-C: 3" into the body, so X-C has to
    // arrive as a header and the body has to be exactly four bytes.
    HTTP_RequestFull(server_.Url("/put?q=1").c_str(), "PUT", "X-A: 1\nX-B: 2\r\n\r\nX-C: 3\r", body, OnComplete,
                     nullptr, nullptr, 4);
    RunUntil(1);
    HTTP_RequestFull(server_.Url("/put").c_str(), "GET", "X-D: 4\r\n", nullptr, OnComplete, nullptr, nullptr, -1);
    // Each request is finished before the next starts, which fixes the order of the recorded
    // requests checked below.
    RunUntil(2);
    // Sent as given, this method would put a request line of its own on the wire. The request
    // still has to complete, as RunUntil(3) expects, but with an error on the console.
    HTTP_RequestFull(server_.Url("/put").c_str(), "GET /x HTTP/1.0\r\n", "", nullptr, OnComplete, nullptr, nullptr, -1);
    RunUntil(3);
    const std::vector<httptest::ReceivedRequest> r = server_.Requests();
    ASSERT_EQ(r.size(), 2u);  // the method with a line break never goes out
    EXPECT_EQ(r[0].method, "PUT");
    EXPECT_EQ(r[0].target, "/put?q=1");
    EXPECT_EQ(r[0].Header("X-A"), "1");
    EXPECT_EQ(r[0].Header("X-B"), "2");
    EXPECT_EQ(r[0].Header("X-C"), "3");
    EXPECT_EQ(r[0].body, std::string(body, 4));
    EXPECT_FALSE(r[0].HasHeader("Content-Type"));
    EXPECT_EQ(r[1].method, "GET");
    EXPECT_EQ(r[1].Header("X-D"), "4");
    // libcurl adds an Accept header unless told otherwise; the caller's text has none here, so
    // none may appear.
    EXPECT_FALSE(r[1].HasHeader("Accept"));
    EXPECT_EQ(r[1].body, "");
    EXPECT_NE(Console().find("HttpError:HttpOpenRequest: "), std::string::npos) << Console();
}

TEST_F(CurlTransportTest, SlowBodyReportsProgressWithTheStatedLength) {
    ScriptedResponse slow;
    slow.mode = ResponseMode::kSlow;
    slow.body = Pattern(60000);
    // The body goes out as ten pieces of 6000 bytes, 30 ms apart. That is about 300 ms against
    // frames of 2 ms, so several frames fall in the middle of the transfer.
    slow.chunkBytes = 6000;
    slow.chunkDelayMs = 30;
    slow.extraHeaders = "X-Marker: slow\r\n";
    server_.Respond("/slow", slow);
    HTTP_Request(server_.Url("/slow").c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    ASSERT_FALSE(g_progress.empty());
    for (const Progress& p : g_progress) {
        EXPECT_EQ(p.contentLength, 60000.0);
        EXPECT_LE(p.sizeDownloaded, 60000.0);
    }
    // The first report has to come while bytes are still missing; a client that reported only at
    // the end would show 60000 here.
    EXPECT_LT(g_progress.front().sizeDownloaded, 60000.0);
    EXPECT_EQ(g_finished[0].byteCount, 60000);
    EXPECT_EQ(g_finished[0].marker, "slow");
}

TEST_F(CurlTransportTest, RefusedPortEndsWithNoBytesAndStatus200) {
    const std::string url = "http://127.0.0.1:" + std::to_string(LocalHttpServer::RefusedPort()) + "/";
    HTTP_Request(url.c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    // The status is 200 although no response ever came. A failed request is told by its zero bytes
    // and the console line, not by its status.
    EXPECT_EQ(g_finished[0].httpStatus, 200);
    EXPECT_EQ(g_finished[0].byteCount, 0);
    // rfind with position 0 can match only at the very start, so this tests that the console
    // begins with the text.
    EXPECT_EQ(Console().rfind("HttpError:HttpSendRequest: ", 0), 0u) << Console();
}

TEST_F(CurlTransportTest, SilentServerFailsAfterTheStallTime) {
    // A stall time of 1000 ms is well inside the 20 seconds RunUntil allows. The server never
    // answers and never closes, so only the client's time-out can end the request.
    UseSettings(67108864, 1000);
    ScriptedResponse silent;
    silent.mode = ResponseMode::kSilent;
    server_.Respond("/silent", silent);
    HTTP_Request(server_.Url("/silent").c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    EXPECT_EQ(g_finished[0].byteCount, 0);
    EXPECT_EQ(g_finished[0].httpStatus, 200);
    EXPECT_EQ(Console().rfind("HttpError:HttpSendRequest: ", 0), 0u) << Console();
}

// Covers two stages at once: one transfer still waits for its headers, the other has 1024 of
// 100000 bytes, the default chunkBytes. Neither can end by itself, so HTTP_Shutdown has to break
// them off.
TEST_F(CurlTransportTest, ShutdownMidTransferAbortsAndJoins) {
    ScriptedResponse silent;
    silent.mode = ResponseMode::kSilent;
    server_.Respond("/silent", silent);
    ScriptedResponse held;
    held.mode = ResponseMode::kHoldBody;
    held.body = Pattern(100000);
    server_.Respond("/held", held);
    HTTP_Request(server_.Url("/silent").c_str(), 0, OnComplete, nullptr, nullptr);
    HTTP_Request(server_.Url("/held").c_str(), 0, OnComplete, nullptr, nullptr);
    ASSERT_TRUE(server_.WaitForRequests(2, 10000));
    // About 100 ms of ticks let the first bytes of the held body arrive. The async queue is
    // deliberately not processed here, unlike in RunUntil.
    for (int frame = 0; frame < 20; ++frame) {
        HTTP_Tick();
        std::this_thread::sleep_for(5ms);
    }
    HTTP_Shutdown();
    EXPECT_EQ(HTTP_RunningCount(), 0);
    Async_FreeRequests();
    EXPECT_EQ(Async_RequestCount(), 0);
    // Requests broken off by the shut-down call no completion callback and print no error.
    EXPECT_TRUE(g_finished.empty());
    EXPECT_EQ(Console(), "");
}

// `kept` is the smaller of `stated` and `sent`, and `error` holds when fewer bytes came than
// stated. With 1000 stated and 500 sent, 500 are kept with an error; with 100 stated and 200 sent,
// the first 100 are kept and the surplus is dropped silently.
struct LyingCase {
    int64_t stated;
    size_t sent;
    int64_t kept;
    bool error;
};

class CurlLyingTest : public CurlTransportTest, public ::testing::WithParamInterface<LyingCase> {};

TEST_P(CurlLyingTest, LyingLengthKeepsWhatArrivedWithinIt) {
    const LyingCase& c = GetParam();
    ScriptedResponse lying;
    lying.mode = ResponseMode::kLyingLength;
    lying.statedLength = c.stated;
    lying.body = Pattern(c.sent);
    server_.Respond("/lie", lying);
    HTTP_Request(server_.Url("/lie").c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    EXPECT_EQ(g_finished[0].byteCount, c.kept);
    EXPECT_EQ(g_finished[0].body, lying.body.substr(0, static_cast<size_t>(c.kept)));
    EXPECT_EQ(g_finished[0].httpStatus, 200);
    // Compares the prefix test with the expected flag, so the case without an error also fails if
    // the read error is printed.
    EXPECT_EQ(Console().rfind("HttpError:InternetReadFile: ", 0) == 0, c.error) << Console();
}

INSTANTIATE_TEST_SUITE_P(Lengths, CurlLyingTest,
                         ::testing::Values(LyingCase{1000, 500, 500, true}, LyingCase{100, 200, 100, false},
                                           LyingCase{400000, 150000, 150000, true}));

TEST_F(CurlTransportTest, BodyPastTheCapEndsWithNoBytes) {
    // The stall time of 30000 ms lies beyond RunUntil's 20 seconds, so a stall cannot be what ends
    // this request in time.
    UseSettings(100000, 30000);
    ScriptedResponse big;
    // Without a Content-Length the client cannot see the excess in advance; it shows only once
    // more than 100000 bytes have come in.
    big.mode = ResponseMode::kNoLength;
    big.body = Pattern(500000);
    server_.Respond("/big", big);
    HTTP_Request(server_.Url("/big").c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    // The bytes received before the cap was passed are not handed over either, unlike a body that
    // merely ends too early.
    EXPECT_EQ(g_finished[0].byteCount, 0);
    EXPECT_EQ(Console(), "HttpError:InternetReadFile: the response is longer than 100000 bytes\n\n");
}

TEST_F(CurlTransportTest, RedirectsAreFollowedAndErrorsKeepTheirStatus) {
    ScriptedResponse moved;
    moved.status = 302;
    moved.reason = "Found";
    moved.extraHeaders = "Location: /final\r\nX-Marker: first\r\n";
    server_.Respond("/moved", moved);
    ScriptedResponse final;
    final.body = "done";
    final.extraHeaders = "X-Marker: final\r\n";
    server_.Respond("/final", final);
    HTTP_Request(server_.Url("/moved").c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    EXPECT_EQ(g_finished[0].httpStatus, 200);
    EXPECT_EQ(g_finished[0].body, "done");
    // Both responses carry X-Marker, so this shows that the headers handed over are those of the
    // last response and not of the redirect.
    EXPECT_EQ(g_finished[0].marker, "final");
    // No route matches this path, so the server's own 404 answers. An error status is still a
    // complete response, and its body has to arrive.
    HTTP_Request(server_.Url("/nowhere").c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(2);
    EXPECT_EQ(g_finished[1].httpStatus, 404);
    EXPECT_EQ(g_finished[1].body, "not found");
}

TEST_F(CurlTransportTest, ARedirectLoopEndsTheRequestFailed) {
    ScriptedResponse loop;
    loop.status = 302;
    loop.reason = "Found";
    loop.extraHeaders = "Location: /loop\r\n";
    server_.Respond("/loop", loop);
    HTTP_Request(server_.Url("/loop").c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    EXPECT_EQ(g_finished[0].byteCount, 0);
    // More than one request shows that the redirect was followed; the upper bound shows that
    // following ends. The server records every hop, as each is a request on its own connection.
    EXPECT_GT(server_.RequestCount(), 1u);
    EXPECT_LE(server_.RequestCount(), 32u);
}

TEST_F(CurlTransportTest, OnlyHttpAndHttpsAreSpokenEvenAfterARedirect) {
    ScriptedResponse toFile;
    toFile.status = 302;
    toFile.reason = "Found";
    toFile.extraHeaders = "Location: file:///etc/hostname\r\n";
    server_.Respond("/tofile", toFile);
    // Two addresses are refused as given, the third only after a redirect, which needs a check of
    // its own. /etc/hostname commonly exists on Linux, so an empty body points to a refusal and
    // not to a missing file.
    const std::string urls[] = {"file:///etc/hostname", "ftp://127.0.0.1:" + std::to_string(server_.Port()) + "/",
                                server_.Url("/tofile")};
    for (const std::string& url : urls) HTTP_Request(url.c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(3);
    for (const Finished& f : g_finished) {
        EXPECT_EQ(f.body, "");
        EXPECT_EQ(f.byteCount, 0);
    }
    EXPECT_EQ(server_.RequestCount(), 1u);  // only the redirecting one reached it
}

TEST_F(CurlTransportTest, PlainAddressNamingPort443SpeaksTls) {
    LocalHttpServer tlsPort;
    // Ports below 1024 usually need extra rights on Linux, and another process may hold this one,
    // so the test is skipped when the bind fails.
    if (!tlsPort.Start(443)) GTEST_SKIP() << "port 443 cannot be bound here";
    // The handshake counts as connecting: its time-out ends it.
    UseSettings(67108864, 1000, 1000);
    tlsPort.Respond("/", ScriptedResponse{});
    server_.Respond("/", ScriptedResponse{});
    HTTP_Request("http://127.0.0.1:443/x", 0, OnComplete, nullptr, nullptr);
    RunUntil(1);
    // The control case: the same plain scheme on another port has to go out as ordinary HTTP and
    // be answered.
    HTTP_Request(server_.Url("/x").c_str(), 0, OnComplete, nullptr, nullptr);
    RunUntil(2);
    // Joins the server's threads first, so the count read below is final.
    tlsPort.Stop();
    // The handshake is no HTTP request, and a plain server cannot answer it.
    EXPECT_EQ(tlsPort.RequestCount(), 0u);
    EXPECT_EQ(g_finished[0].byteCount, 0);
    EXPECT_EQ(server_.RequestCount(), 1u);
    EXPECT_EQ(g_finished[1].httpStatus, 200);
    EXPECT_EQ(Console().rfind("HttpError:HttpSendRequest: ", 0), 0u) << Console();
}

}  // namespace test_curl_transport
