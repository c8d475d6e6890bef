// The scripts' HTTP built-ins over a stand-in transport that records what it
// was asked to send and answers at once: the scheme test, the request ids,
// the six- and eight-key result maps, the header text built from a map, the
// bodies http_request sends, the answer written into an empty buffer and
// http_get_file's folders and file.
#include "engine/builtins/HttpBuiltins.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/function/DsMap.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/HttpClient.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"
#include "tests/engine/system/AsyncTestSupport.h"

namespace test_http_builtins {

using builtincall::Arg;

// What the transport was given for one transfer.
struct SentTransfer {
    // Null pointers in the transfer are recorded as empty texts, so a test can compare these
    // fields without checking for null first.
    std::string url, method, headers, body;
    bool hasBody = false;
};

// Answers every transfer with the scripted response; records each one.
class RecordingTransport final : public IHttpTransport {
public:
    // The transfer's pointers are copied into owned strings, so a record stays readable after the
    // call has returned. The lock covers only the recording and is released before the sink is
    // called, so no sink call runs while the mutex is held.
    bool Perform(const HttpTransfer& t, IHttpTransferSink& sink, HttpTransferError& error) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            SentTransfer s;
            s.url = t.url ? t.url : "";
            s.method = t.method ? t.method : "";
            s.headers = t.headers ? t.headers : "";
            // A body counts only with both a pointer and a positive length. That also keeps the
            // assign below from seeing a null pointer or a negative length.
            s.hasBody = t.body != nullptr && t.bodyLength > 0;
            if (s.hasBody) s.body.assign(reinterpret_cast<const char*>(t.body), static_cast<size_t>(t.bodyLength));
            sent_.push_back(s);
        }
        // The connection is reported before the scripted failure is considered, so a failing
        // transfer also passes through this step.
        sink.Connected();
        // The failure returns before ResponseStarted, so the sink is given no status code, no
        // headers and no body. Whatever code the script then sees was not supplied by this
        // transport.
        if (fail) {
            std::snprintf(error.step, sizeof error.step, "%s", "InternetConnect");
            std::snprintf(error.message, sizeof error.message, "%s", "refused");
            return false;
        }
        // The announced length is the real body size: 5 for "hello", 0 for an empty body. In the
        // empty case Body is not called at all.
        sink.ResponseStarted(status, rawHeaders.c_str(), static_cast<int64_t>(body.size()));
        if (!body.empty()) sink.Body(body.data(), body.size());
        return true;
    }
    // Hands out a copy taken under the lock, so a test can loop over it while the list itself
    // stays free to grow.
    std::vector<SentTransfer> Sent() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }

    // These four script the next answer and are not covered by the mutex. Tests set them before
    // starting a request and change them again only after RunUntil has seen the earlier ones
    // finish.
    int32_t status = 200;
    std::string rawHeaders = "HTTP/1.1 200 OK\r\nX-Test: yes\r\n\r\n";
    std::string body = "hello";
    bool fail = false;

private:
    // Guards sent_ and nothing else.
    std::mutex mutex_;
    std::vector<SentTransfer> sent_;
};

// One final event 62 as the object saw it.
struct Seen {
    // NaN is equal to nothing, itself included, so a number that was never filled in cannot pass
    // an equality check by chance.
    int32_t keys = 0;
    double id = NAN, httpStatus = NAN, status = NAN, result = NAN, contentLength = NAN, sizeDownloaded = NAN;
    std::string url, text, header;
};
// Grows by one for each final event and is emptied only in SetUp. Within one test the entries of
// earlier requests therefore stay, and counts given to RunUntil are totals.
std::vector<Seen> g_seen;

// Copies what the tests need out of the event's map while the handler runs, so that later checks
// do not depend on the map still existing.
void OnHttp(CInstance*, CInstance*) {
    using dsmapvalues::MapReal;
    using dsmapvalues::MapText;
    const int32_t map = Async_LoadMap();
    // Progress events are not recorded. Counting them would end RunUntil before the final answer
    // had come.
    if (MapReal(map, "status") == 1.0) return;  // progress
    Seen s;
    // A size of -1 tells a handle that names no map from a map that is merely empty.
    s.keys = DsMap_Get(map) ? DsMap_Get(map)->Size() : -1;
    s.id = MapReal(map, "id");
    s.url = MapText(map, "url");
    s.httpStatus = MapReal(map, "http_status");
    s.status = MapReal(map, "status");
    // "result" is read both as a number and as a text, because an answer put into a buffer gives a
    // position there and other answers give a text. Each test checks the reading that fits its
    // request.
    s.result = MapReal(map, "result");
    s.text = MapText(map, "result");
    s.contentLength = MapReal(map, "contentLength");
    s.sizeDownloaded = MapReal(map, "sizeDownloaded");
    // "response_headers" holds the handle of a second map, stored as a real. It is cast back to an
    // integer to look up the one header that the scripted response carries.
    s.header = MapText(static_cast<int32_t>(MapReal(map, "response_headers")), "X-Test");
    g_seen.push_back(s);
}
const ScriptTableEntry kRows[] = {{"http", nullptr, OnHttp}};

// The path sources are plain function pointers and cannot reach a fixture member, so the root
// lives in a static that SetUp fills and TearDown clears.
std::string& SaveRoot() {
    static std::string root;
    return root;
}
// The pointer leads into the static string and is good only until that string is next changed.
const char* SaveRootText() { return SaveRoot().c_str(); }

class HttpBuiltinsTest : public ::testing::Test {
protected:
    // Puts the recording transport and a fresh save folder in place before any built-in is
    // registered. The table is emptied just before FileRows_Http, so the HTTP rows start at index
    // 0, which the row test relies on.
    void SetUp() override {
        g_seen.clear();
        listener_.Begin(kRows, 1, {kAsyncEventHttp});
        ASSERT_TRUE(folder_.Made());
        SaveRoot() = folder_.Path() + "/";
        // Save root and working directory are the same folder here, so a relative name leads to
        // one place whichever of the two is consulted.
        LoadSavePathSources sources;
        sources.saveRoot = SaveRootText;
        sources.workingDirectory = SaveRootText;
        oldSources_ = LoadSave_SetPathSources(sources);
        HTTP_SetTransport(&transport_);
        HTTP_SetPrintErrors(false);
        Error_ResetState();
        Function_FreeTable();
        FileRows_Http();
    }
    // The client is shut down and the requests are freed before the transport is taken away and
    // the buffers are freed, because a request still running can hold on to both.
    void TearDown() override {
        HTTP_Shutdown();
        Async_FreeRequests();
        HTTP_SetTransport(nullptr);
        HTTP_SetPrintErrors(false);
        Function_FreeTable();
        Buffer_FreeAll();
        LoadSave_SetPathSources(oldSources_);
        SaveRoot().clear();
        listener_.End();
    }

    // Frames until `count` final events arrived (or a generous bound passed).
    void RunUntil(size_t count) {
        // The count is the total since SetUp, so a second request in the same test waits for 2.
        // The loop makes at most 5000 rounds with a sleep of 1 ms each, which bounds the wait at
        // some seconds instead of hanging.
        for (int i = 0; i < 5000 && g_seen.size() < count; ++i) {
            HTTP_Tick();
            Async_ProcessRequests();
            // Sleeps only while an answer is missing, which leaves the processor to whatever is
            // carrying out the transfer.
            if (g_seen.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Checks for equality, so a surplus final event fails here just as a missing one does.
        ASSERT_EQ(g_seen.size(), count);
    }

    // Builds a script map and returns its handle. Key and value are freed right after Add, so the
    // entries must not depend on these temporaries.
    static int32_t HeaderMap(std::initializer_list<std::pair<Arg, Arg>> entries) {
        const int32_t handle = DsMap_Create();
        CDS_HashMap* map = DsMap_Get(handle);
        for (const auto& [k, v] : entries) {
            ScriptValue key = k.ToValue(), value = v.ToValue();
            map->Add(key, value);
            key.Free();
            value.Free();
        }
        return handle;
    }

    // The length goes in and out through the pointer. A null result turns into "<null>", which
    // keeps it apart from the empty text expected for an unknown map. The returned text belongs to
    // the caller and is released with MM_FREE.
    static std::string Headers(int32_t map, int64_t* length) {
        char* text = Http_HeadersFromMap(map, length);
        std::string s = text ? text : "<null>";
        if (text) MM_FREE(text);
        return s;
    }

    runnertest::ConsoleCapture console_;
    asynctest::AsyncListener listener_;
    filetest::TempFolder folder_{"http_builtins"};
    // Holds the path sources that were in force before SetUp, for TearDown to put back.
    LoadSavePathSources oldSources_;
    RecordingTransport transport_;
};

TEST_F(HttpBuiltinsTest, TheRowsComeInTheirOrderWithTheirCounts) {
    static const builtincall::Row kExpected[] = {
        {"http_get", 1},     {"http_get_file", 2},
        {"http_post_string", 2}, {"http_request", 4},
        {"http_get_request_crossorigin", 0}, {"http_set_request_crossorigin", 1},
    };
    builtincall::ExpectRegisteredRows(kExpected);
    const char* after = nullptr;
    // Asks for the index one past the last expected row, here 6. A row registered in addition
    // would give its name and fail the check.
    Function_GetEntry(static_cast<int>(std::size(kExpected)), &after, nullptr, nullptr);
    EXPECT_EQ(after, nullptr);
}

TEST_F(HttpBuiltinsTest, OnlyExactHttpAndHttpsSchemesStartARequestButEveryCallSwitchesErrorPrintingOn) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
    };
    // The refused schemes differ from the accepted ones in letter case, in the protocol, in a
    // missing slash ("http:/") or by being no URL at all, such as an empty text or the number 5.
    const Case cases[] = {
        {"http_get", {"HTTP://example.com/"}},
        {"http_get", {"Https://example.com/"}},
        {"http_get", {"ftp://example.com/"}},
        {"http_get", {"http:/example.com/"}},
        {"http_get", {""}},
        {"http_get", {5}},
        {"http_post_string", {"HTTPS://example.com/", "a=1"}},
        {"http_get_file", {"file:///etc/passwd", "x.txt"}},
        {"http_request", {"Http://example.com/", "GET", -1, ""}},
    };
    // Reading the next id does not use it up. Comparing it before and after the loop shows that a
    // refused call takes no id either.
    const int32_t nextId = Async_NextRequestId();
    for (const Case& c : cases) {
        // Switched off again before each call, so that the check below cannot be satisfied by an
        // earlier call.
        HTTP_SetPrintErrors(false);
        EXPECT_EQ(builtincall::Real(c.name, c.args), -1.0) << c.name;
        EXPECT_TRUE(HTTP_PrintErrors()) << c.name;
    }
    EXPECT_EQ(Async_RequestCount(), 0);
    EXPECT_EQ(Async_NextRequestId(), nextId);
    EXPECT_TRUE(transport_.Sent().empty());
}

TEST_F(HttpBuiltinsTest, ConsecutiveGetsTakeConsecutiveIdsAndAnswerWithTheSixKeyMap) {
    transport_.status = 201;
    transport_.rawHeaders = "HTTP/1.1 201 Created\r\nX-Test: yes\r\n\r\n";
    // Read before the first call, so the two requests must get exactly this id and the one after
    // it.
    const int32_t expected = Async_NextRequestId();
    const double first = builtincall::Real("http_get", {"http://127.0.0.1:9/a"});
    const double second = builtincall::Real("http_get", {"https://127.0.0.1:9/b?q=1"});
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected + 1);
    RunUntil(2);
    for (const Seen& s : g_seen) {
        EXPECT_EQ(s.keys, 6);
        EXPECT_EQ(s.text, "hello");
        EXPECT_EQ(s.httpStatus, 201.0);
        EXPECT_EQ(s.status, 0.0);
        EXPECT_EQ(s.header, "yes");
        // The events are matched to their requests by id and not by position, so the test holds
        // whichever of the two answers comes first.
        EXPECT_EQ(s.url, s.id == first ? "http://127.0.0.1:9/a" : "https://127.0.0.1:9/b?q=1");
    }
    EXPECT_NE(g_seen[0].id, g_seen[1].id);
    for (const SentTransfer& t : transport_.Sent()) {
        EXPECT_EQ(t.method, "GET");
        EXPECT_FALSE(t.hasBody);
    }
}

TEST_F(HttpBuiltinsTest, AnEmptyBodyIsStatusMinusOneWithTheServersCodeAndATextStopsAtItsFirstZeroByte) {
    transport_.body = "";
    builtincall::Real("http_get", {"http://h/empty"});
    RunUntil(1);
    // The two codes are separate: "status" is -1 because no body came, while "http_status" still
    // gives the 200 the server sent.
    EXPECT_EQ(g_seen[0].status, -1.0);
    EXPECT_EQ(g_seen[0].text, "");
    EXPECT_EQ(g_seen[0].httpStatus, 200.0);

    // The explicit length of 5 is needed, since building the string from the literal alone would
    // stop at the zero byte. All five bytes are sent to the sink, but the script's text ends after
    // "ab".
    transport_.body = std::string("ab\0cd", 5);
    builtincall::Real("http_get", {"http://h/zero"});
    RunUntil(2);
    EXPECT_EQ(g_seen[1].status, 0.0);
    EXPECT_EQ(g_seen[1].text, "ab");
}

TEST_F(HttpBuiltinsTest, AFailedTransferStillAnswersWithStatusMinusOneAndThePresetCode) {
    transport_.fail = true;
    const double id = builtincall::Real("http_post_string", {"http://h/post", "a=1"});
    RunUntil(1);
    EXPECT_EQ(g_seen[0].id, id);
    EXPECT_EQ(g_seen[0].status, -1.0);
    // The transport failed before it reported any status, so this 200 is the value the request
    // started with and not an answer from the server.
    EXPECT_EQ(g_seen[0].httpStatus, 200.0);
    EXPECT_EQ(g_seen[0].text, "");
}

TEST_F(HttpBuiltinsTest, APostSendsTheWholeBodyAsAForm) {
    // The body is large and has its own first and last letters, so a body cut short or shifted
    // would not compare equal.
    std::string body(200000, 'x');
    body[0] = 'a';
    body.back() = 'z';
    builtincall::Real("http_post_string", {"http://h/form", body});
    RunUntil(1);
    const std::vector<SentTransfer> sent = transport_.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, body);
    EXPECT_EQ(g_seen[0].keys, 6);
}

TEST_F(HttpBuiltinsTest, HeaderTextFollowsTheMapAndDropsLinesWithBreaks) {
    struct Case {
        const char* what;
        std::vector<std::pair<Arg, Arg>> entries;
        // A length of -1 stands for a body size not known yet; 10 is a known body that a
        // Content-Length entry can shorten but not lengthen.
        int64_t lengthIn;
        std::string text;
        int64_t lengthOut;
    };
    // With a body of 10, an entry of 5 gives 5, while entries of 50 and -3 both leave 10 and have
    // their line rewritten to 10. With an unknown length of -1, an entry of 7 is taken as it is. A
    // key or value with a line break loses its whole line, and the other lines stay.
    const Case cases[] = {
        {"plain and numbers", {{"X-A", "1"}, {"X-Num", 42}, {"X-Frac", 0.5}}, -1,
         "X-A: 1\r\nX-Num: 42\r\nX-Frac: 0.50\r\n", -1},
        {"key with a line feed", {{"X-A", "1"}, {"X-B\nEvil", "2"}}, -1, "X-A: 1\r\n", -1},
        {"value with a carriage return", {{"X-A", "1\r\nHost: evil"}, {"X-C", "3"}}, -1, "X-C: 3\r\n", -1},
        {"length lowers the body", {{"Content-Length", "5"}}, 10, "Content-Length: 5\r\n", 5},
        {"length never raises it", {{"Content-Length", "50"}}, 10, "Content-Length: 10\r\n", 10},
        {"negative length ignored", {{"Content-Length", "-3"}}, 10, "Content-Length: 10\r\n", 10},
        {"length sets an unknown one", {{"Content-Length", 7}}, -1, "Content-Length: 7\r\n", 7},
        {"any letter case counts", {{"content-length", "4"}}, 10, "content-length: 4\r\n", 4},
    };
    for (const Case& c : cases) {
        const int32_t map = DsMap_Create(1);  // one bucket: the map keeps the insertion order
        for (const auto& [k, v] : c.entries) {
            ScriptValue key = k.ToValue(), value = v.ToValue();
            DsMap_Get(map)->Add(key, value);
            key.Free();
            value.Free();
        }
        // A copy, because the function writes the final length back and the case table is
        // constant.
        int64_t length = c.lengthIn;
        EXPECT_EQ(Headers(map, &length), c.text) << c.what;
        EXPECT_EQ(length, c.lengthOut) << c.what;
        DsMap_Destroy(map);
    }
    // Neither -1 nor 9999 names a map. The text is then empty, not null, and the length keeps its
    // 12.
    int64_t length = 12;
    EXPECT_EQ(Headers(-1, &length), "");
    EXPECT_EQ(Headers(9999, &length), "");
    EXPECT_EQ(length, 12);
}

TEST_F(HttpBuiltinsTest, ABufferBodyIsSentUpToTheStatedLengthWithThatLengthsLine) {
    const int32_t buffer = Buffer_Create(10, kBufferFixed, 1);
    IBuffer* b = Buffer_Get(buffer);
    ASSERT_NE(b, nullptr);
    b->WriteBytes(kBufferU8, "0123456789", 10);
    ASSERT_EQ(b->usedSize, 10);
    // The buffer holds ten bytes and the entry says 5, so only "01234" is sent and the header line
    // agrees with the bytes that follow.
    const int32_t map = HeaderMap({{"Content-Length", 5}, {"X-K", "v"}});
    const double id = builtincall::Real("http_request", {"http://h/put", "PUT", map, buffer});
    EXPECT_GE(id, 0.0);
    RunUntil(1);
    const std::vector<SentTransfer> sent = transport_.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].body, "01234");
    // Searched for line by line, because this map is not made with a single bucket and the order
    // of its lines is not fixed.
    EXPECT_NE(sent[0].headers.find("Content-Length: 5\r\n"), std::string::npos) << sent[0].headers;
    EXPECT_NE(sent[0].headers.find("X-K: v\r\n"), std::string::npos) << sent[0].headers;
    EXPECT_EQ(g_seen[0].keys, 6);  // a buffer holding data gets a text answer
    EXPECT_EQ(g_seen[0].text, "hello");
}

TEST_F(HttpBuiltinsTest, AStringBodyIsSentWholeAndADroppedLineNeverReachesTheTransport) {
    const int32_t map = HeaderMap({{"X-Bad", "a\r\nInjected: 1"}, {"Content-Type", "text/plain"}});
    builtincall::Real("http_request", {"http://h/p", "POST", map, "body text"});
    RunUntil(1);
    const std::vector<SentTransfer> sent = transport_.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "body text");
    // An exact comparison works here since just one line survives. It also shows that no
    // Content-Length line is added to the header text for a string body.
    EXPECT_EQ(sent[0].headers, "Content-Type: text/plain\r\n");
    EXPECT_EQ(g_seen[0].text, "hello");
}

TEST_F(HttpBuiltinsTest, AnEmptyBufferTakesTheAnswerAndTheResultIsItsNewPosition) {
    struct Case {
        int32_t size, kind, seek;
        std::string body;
        std::string kept;  // what the buffer holds from its start after
        double position;
    };
    // The fixed buffer of 4 keeps "hell" and stops at 4. The last case starts at position 2, so
    // the six bytes of "abcdef" end at 8, behind two zero bytes.
    const Case cases[] = {
        {0, kBufferGrow, 0, "hello world", "hello world", 11.0},
        {4, kBufferFixed, 0, "hello world", "hell", 4.0},
        {0, kBufferGrow, 0, "", "", 0.0},
        {4, kBufferGrow, 2, "abcdef", std::string("\0\0abcdef", 8), 8.0},  // at the position, grown to fit
    };
    // Events pile up in g_seen over the cases, so each round waits for one more than the last.
    size_t events = 0;
    for (const Case& c : cases) {
        transport_.body = c.body;
        const int32_t buffer = Buffer_Create(c.size, c.kind, 1);
        Buffer_Get(buffer)->Seek(kBufferSeekStart, c.seek);
        const double id = builtincall::Real("http_request", {"http://h/get", "GET", -1, buffer});
        ASSERT_GE(id, 0.0);
        EXPECT_EQ(Buffer_Get(buffer)->useCount, 1);  // not deleted while the request runs
        RunUntil(++events);
        const Seen& s = g_seen.back();
        const IBuffer* b = Buffer_Get(buffer);
        ASSERT_NE(b, nullptr);
        // The hold on the buffer is given up once the answer has been delivered.
        EXPECT_EQ(b->useCount, 0);
        EXPECT_EQ(s.keys, 8);
        EXPECT_EQ(s.id, id);
        EXPECT_EQ(s.result, c.position);
        EXPECT_EQ(b->position, static_cast<int32_t>(c.position));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->data), c.kept.size()), c.kept);
        // Both sizes describe what the server sent, not what fitted: for the fixed buffer they are
        // 11 although only 4 bytes were kept.
        EXPECT_EQ(s.contentLength, static_cast<double>(c.body.size()));
        EXPECT_EQ(s.sizeDownloaded, static_cast<double>(c.body.size()));
        EXPECT_EQ(s.status, c.body.empty() ? -1.0 : 0.0);
        EXPECT_FALSE(transport_.Sent().back().hasBody);
    }
}

TEST_F(HttpBuiltinsTest, ABodyNamingNoBufferSendsNothingAndAnswersAsText) {
    // A number as the body is taken as a buffer handle. As 9999 names none, nothing is sent, not
    // even the digits as a text.
    builtincall::Real("http_request", {"http://h/x", "DELETE", -1, 9999});
    builtincall::Real("http_request", {"http://h/y", "GET", -1, ""});
    RunUntil(2);
    for (const SentTransfer& t : transport_.Sent()) EXPECT_FALSE(t.hasBody);
    for (const Seen& s : g_seen) {
        EXPECT_EQ(s.keys, 6);
        EXPECT_EQ(s.text, "hello");
    }
}

TEST_F(HttpBuiltinsTest, AMethodThatIsNoPlainTokenStartsNothing) {
    // A space or a line break would end the method early in the request line, and an empty one
    // would leave it without a method. Each is refused before a request exists, so the count stays
    // 0.
    for (const char* method : {"GET /x HTTP/1.1\r\nHost: evil\r\n\r\nGET", "GE T", "", "GET\n"})
        EXPECT_EQ(builtincall::Real("http_request", {"http://h/", method, -1, ""}), -1.0) << method;
    EXPECT_EQ(Async_RequestCount(), 0);
    EXPECT_TRUE(transport_.Sent().empty());
}

TEST_F(HttpBuiltinsTest, GetFileMakesTheFoldersAtOnceAndWritesTheBodyThere) {
    transport_.body = "file bytes";
    const std::string path = SaveRoot() + "sub/dir/got.txt";
    builtincall::Real("http_get_file", {"http://h/f", "sub/dir/got.txt"});
    // The folders exist as soon as the built-in returns, but the file must not appear before the
    // frames in RunUntil have handled the answer.
    EXPECT_TRUE(std::filesystem::is_directory(SaveRoot() + "sub/dir"));
    EXPECT_FALSE(filetest::Exists(path));
    RunUntil(1);
    EXPECT_EQ(g_seen[0].keys, 6);
    // The result is the full path of the written file, not the relative name that the script
    // passed.
    EXPECT_EQ(g_seen[0].text, path);
    EXPECT_EQ(g_seen[0].status, 0.0);
    EXPECT_EQ(filetest::ReadFile(path), "file bytes");

    transport_.body = "";
    builtincall::Real("http_get_file", {"http://h/f", "empty.txt"});
    RunUntil(2);
    EXPECT_EQ(g_seen[1].status, 0.0);  // an empty body still makes the file
    EXPECT_TRUE(filetest::Exists(SaveRoot() + "empty.txt"));
    EXPECT_EQ(filetest::ReadFile(SaveRoot() + "empty.txt"), "");
}

TEST_F(HttpBuiltinsTest, GetFileOfANameOutsideTheSaveAreaWritesNothingAndAnswersMinusOne) {
    // The suffix is added to the folder's own name, so this file lies beside the save folder and
    // not inside it.
    const std::string outside = folder_.Path() + "_outside.txt";
    const double id = builtincall::Real("http_get_file", {"http://h/f", outside});
    EXPECT_GE(id, 0.0);  // the request still goes out and is answered
    RunUntil(1);
    EXPECT_EQ(g_seen[0].id, id);
    EXPECT_EQ(g_seen[0].status, -1.0);
    EXPECT_EQ(g_seen[0].text, "");
    EXPECT_FALSE(filetest::Exists(outside));
    // Removes the file in case the check above failed, so that a later run does not find it.
    std::remove(outside.c_str());
}

TEST_F(HttpBuiltinsTest, CrossOriginAnswersAnEmptyTextAndItsSetterDoesNothing) {
    EXPECT_EQ(builtincall::Text("http_get_request_crossorigin", {}), "");
    builtincall::ExpectUndefined("http_set_request_crossorigin", {"use-credentials"});
    EXPECT_EQ(builtincall::Text("http_get_request_crossorigin", {}), "");
}

}  // namespace test_http_builtins
