// The request record and its list: ids, the receive block and header map of a
// new record, head or tail linking, posting order, posted buffers freed after
// delivery, the response header parser, progress reports and shut-down.
#include "engine/system/AsyncEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/function/DsMap.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/EventObjectLists.h"
#include "engine/runner/Events.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/system/AsyncTestSupport.h"

namespace test_async_requests {

// What one performed event saw: async_load, the map's "id" and "status"
// (NaN when absent), and whether the buffer named by g_watchBuffer existed.
struct Seen {
    int32_t map;
    double id;
    double status;
    bool bufferAlive;
};
// The event callback is a plain function with no user data, so what it saw, and the buffer it
// should look for, pass through globals that SetUp resets.
std::vector<Seen> g_seen;
int32_t g_watchBuffer = -1;

using dsmapvalues::MapReal;

using dsmapvalues::MapText;

// Takes its readings while the event runs, because the map and any posted buffer are gone once the
// walk has finished with the record.
void OnAsync(CInstance*, CInstance*) {
    const int32_t map = Async_LoadMap();
    g_seen.push_back({map, MapReal(map, "id"), MapReal(map, "status"), Buffer_Get(g_watchBuffer) != nullptr});
}
const ScriptTableEntry kRows[] = {{"async", nullptr, OnAsync}};

class AsyncRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        g_watchBuffer = -1;
        listener_.Begin(kRows, 1, {kAsyncEventHttp, kAsyncEventSaveLoad, kAsyncEventSystem});
    }
    // Pending records go first, which also frees the maps and buffers they hold. Buffers a test
    // left over follow, and the listener's instance and object tables come last.
    void TearDown() override {
        Async_FreeRequests();
        Buffer_FreeAll();
        listener_.End();
    }
    // The tag, stored under "id", tells maps apart in g_seen. The null text leaves the real number
    // as the pair's value; its cast gives the variadic call an argument of the pointer type it is
    // meant to read.
    static int32_t NewMap(double tag) {
        return DsMap_CreateFromPairs(1, "id", tag, static_cast<const char*>(nullptr));
    }
    asynctest::AsyncListener listener_;
};

TEST_F(AsyncRequestsTest, EventsPostedInOneFrameArriveInPostingOrderWithTheirOwnMapsAndAreGoneAfter) {
    const int32_t first = NewMap(11.0);
    const int32_t second = NewMap(22.0);
    Async_PostMapEvent(first, kAsyncEventSystem);
    Async_PostMapEvent(second, kAsyncEventSystem);
    EXPECT_TRUE(g_seen.empty());  // nothing before the walk
    Async_ProcessRequests();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].map, first);
    EXPECT_EQ(g_seen[0].id, 11.0);
    EXPECT_EQ(g_seen[1].map, second);
    EXPECT_EQ(g_seen[1].id, 22.0);
    EXPECT_EQ(DsMap_Get(first), nullptr);
    EXPECT_EQ(DsMap_Get(second), nullptr);
    EXPECT_EQ(Async_RequestCount(), 0);
}

TEST_F(AsyncRequestsTest, RequestIdsRiseByOneForEveryRecordPostedEventsIncluded) {
    // Asking for the next id does not use it up: the first record made afterwards gets exactly
    // that number.
    const int32_t start = Async_NextRequestId();
    HttpRequestContext* posted = Async_PostMapEvent(NewMap(0.0), kAsyncEventSystem);
    // The constructor links the record into the list, which then owns it. That is why the tests
    // never delete a record themselves.
    HttpRequestContext* made = new HttpRequestContext("http://a/", 0, nullptr, nullptr, nullptr, true);
    const int32_t buffer = Buffer_Create(4, kBufferGrow, 1);
    HttpRequestContext* withBuffer = Async_PostMapEventWithBuffer(NewMap(0.0), buffer, kAsyncEventSystem);
    ASSERT_NE(posted, nullptr);
    ASSERT_NE(withBuffer, nullptr);
    EXPECT_EQ(posted->id, start);
    EXPECT_EQ(made->id, start + 1);
    EXPECT_EQ(withBuffer->id, start + 2);
    EXPECT_EQ(Async_NextRequestId(), start + 3);
    made->status = kAsyncStateFinished;  // delivered (no completion: no event) and deleted by the walk
    Async_ProcessRequests();
    EXPECT_EQ(Async_RequestCount(), 0);
}

TEST_F(AsyncRequestsTest, ANewRecordHasItsBlockOfFFBytesCountersStatusesAndHeaderMap) {
    struct Case {
        const char* url;
        int32_t blockSize;
    };
    // The cases cover a normal URL with a block, a null URL without a block, and an empty URL,
    // which must still be copied rather than treated as null.
    for (const Case& c : {Case{"http://example.invalid/x", 16}, Case{nullptr, 0}, Case{"", 1}}) {
        HttpRequestContext* r = new HttpRequestContext(c.url, c.blockSize, nullptr, nullptr, nullptr, false);
        SCOPED_TRACE(c.blockSize);
        EXPECT_TRUE(r->active);
        EXPECT_EQ(r->status, kAsyncStateMade);
        EXPECT_EQ(r->httpStatus, 200);
        EXPECT_EQ(r->byteCount, 0);
        EXPECT_EQ(r->sizeDownloaded, 0);
        EXPECT_EQ(r->contentLength, -1);
        EXPECT_EQ(r->process, nullptr);
        EXPECT_EQ(r->blockSize, c.blockSize);
        if (c.blockSize == 0) {
            // A size of zero gives a null block, not an empty allocation.
            EXPECT_EQ(r->block, nullptr);
        } else {
            ASSERT_NE(r->block, nullptr);
            for (int32_t i = 0; i < c.blockSize; ++i) EXPECT_EQ(r->block[i], 0xFF) << i;
        }
        if (c.url) {
            ASSERT_NE(r->url, nullptr);
            EXPECT_NE(r->url, c.url);  // a copy
            EXPECT_STREQ(r->url, c.url);
        } else {
            EXPECT_EQ(r->url, nullptr);
        }
        // The index is saved now because the walk below deletes the record, after which r must not
        // be read.
        const int32_t headers = r->headerMap;
        ASSERT_NE(DsMap_Get(headers), nullptr);
        EXPECT_EQ(DsMap_Get(headers)->Size(), 0);
        // The walk deletes a finished record: its header map goes with it.
        r->status = kAsyncStateFinished;
        Async_ProcessRequests();
        EXPECT_EQ(DsMap_Get(headers), nullptr);
    }
}

// Records are linked at the head unless appended onto a non-empty list; the
// walk visits them in list order (their process callbacks tell the order).
std::vector<int32_t> g_visited;
void Visit(HttpRequestContext* record) { g_visited.push_back(record->id); }

TEST_F(AsyncRequestsTest, RecordsGoAtTheHeadUnlessAppendedOntoAListThatIsNotEmpty) {
    g_visited.clear();
    // The records keep their initial status, so the walk calls their process callback but neither
    // delivers nor deletes them. The id is returned as the record's name in g_visited.
    auto make = [](bool append) {
        HttpRequestContext* r = new HttpRequestContext(nullptr, 0, nullptr, nullptr, nullptr, append);
        r->process = Visit;
        return r->id;
    };
    const int32_t a = make(true);   // empty list: at the head all the same
    const int32_t b = make(true);   // tail
    const int32_t c = make(false);  // head
    const int32_t d = make(true);   // tail
    Async_ProcessRequests();
    // The list grows as a, then a b, then c a b, then c a b d.
    EXPECT_EQ(g_visited, (std::vector<int32_t>{c, a, b, d}));
    EXPECT_EQ(Async_RequestCount(), 4);  // none finished: all stay
    g_visited.clear();
    Async_ProcessRequests();
    EXPECT_EQ(g_visited.size(), 4u);  // the process callbacks run at every walk
}

TEST_F(AsyncRequestsTest, APostedBufferIsFreedOnlyAfterItsEventWasDelivered) {
    const int32_t buffer = Buffer_Create(8, kBufferFixed, 1);
    ASSERT_GE(buffer, 0);
    g_watchBuffer = buffer;
    const int32_t map = NewMap(5.0);
    Async_PostMapEventWithBuffer(map, buffer, kAsyncEventSystem);
    // Posting alone must leave the buffer alive, since the event has yet to read it.
    EXPECT_NE(Buffer_Get(buffer), nullptr);
    Async_ProcessRequests();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].map, map);
    EXPECT_TRUE(g_seen[0].bufferAlive);  // the event could still read it
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
    EXPECT_EQ(DsMap_Get(map), nullptr);
    // An event number that performs nothing still frees its buffer.
    const int32_t quiet = Buffer_Create(8, kBufferFixed, 1);
    // The map is handed over as well, so neither it nor the buffer may be used after the walk.
    Async_PostMapEventWithBuffer(NewMap(0.0), quiet, 59);
    Async_ProcessRequests();
    EXPECT_EQ(Buffer_Get(quiet), nullptr);
    EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(AsyncRequestsTest, ShutDownDropsUndeliveredEventsWithTheirMapsAndBuffers) {
    const int32_t buffer = Buffer_Create(8, kBufferFixed, 1);
    const int32_t map = NewMap(1.0);
    const int32_t other = NewMap(2.0);
    Async_PostMapEventWithBuffer(map, buffer, kAsyncEventSystem);
    Async_PostMapEvent(other, kAsyncEventSystem);
    Async_FreeRequests();
    EXPECT_EQ(Async_RequestCount(), 0);
    EXPECT_EQ(DsMap_Get(map), nullptr);
    EXPECT_EQ(DsMap_Get(other), nullptr);
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
    // A walk after the shut-down shows that the dropped events are really gone and not merely
    // missing from the count.
    Async_ProcessRequests();
    EXPECT_TRUE(g_seen.empty());
}

// A completion that posts a further event: it is appended and delivered in the same walk.
int32_t PostAnother(HttpRequestContext*, void*, int32_t* mapOut) {
    *mapOut = DsMap_CreateFromPairs(1, "id", 1.0, static_cast<const char*>(nullptr));
    // This runs inside the walk, before the event for *mapOut is performed. The posted record does
    // not use this completion, so the chain ends after one further event.
    Async_PostMapEvent(DsMap_CreateFromPairs(1, "id", 2.0, static_cast<const char*>(nullptr)), kAsyncEventSystem);
    return kAsyncEventSystem;
}

TEST_F(AsyncRequestsTest, AnEventPostedWhileDeliveringArrivesInTheSameWalk) {
    // The completion supplies both the map, through its last parameter, and the event number, as
    // its result.
    HttpRequestContext* r = new HttpRequestContext(nullptr, 0, PostAnother, nullptr, nullptr, false);
    r->status = kAsyncStateFinished;
    Async_ProcessRequests();
    ASSERT_EQ(g_seen.size(), 2u);
    // Map 2.0 was posted first, yet 1.0 arrives first: the finished record's own event is
    // performed when its completion returns, and the appended record is reached later in the walk.
    EXPECT_EQ(g_seen[0].id, 1.0);
    EXPECT_EQ(g_seen[1].id, 2.0);
    EXPECT_EQ(Async_RequestCount(), 0);
}

TEST_F(AsyncRequestsTest, ADownloadInProgressReportsEveryWalkAndStays) {
    // A completion must be set for progress to be reported, but it is not called while the
    // download runs. If it were, each walk would post an extra event and the maps would carry ids
    // 1.0 and 2.0.
    HttpRequestContext* r = new HttpRequestContext("http://host/file", 0, PostAnother, nullptr, nullptr, false);
    r->status = kAsyncStateInProgress;
    r->contentLength = 100;
    r->sizeDownloaded = 40;
    Async_ProcessRequests();
    Async_ProcessRequests();
    ASSERT_EQ(g_seen.size(), 2u);
    // The progress map carries the record's own id. Reading r is still valid here because an
    // unfinished record stays in the list.
    EXPECT_EQ(g_seen[0].id, static_cast<double>(r->id));
    EXPECT_EQ(g_seen[0].status, 1.0);
    EXPECT_EQ(DsMap_Get(g_seen[0].map), nullptr);  // the progress map is destroyed after its event
    EXPECT_EQ(Async_RequestCount(), 1);
    // A record without a completion callback reports nothing.
    r->completion = nullptr;
    // The count stays at the two events from the earlier walks.
    Async_ProcessRequests();
    EXPECT_EQ(g_seen.size(), 2u);
}

TEST_F(AsyncRequestsTest, InactiveRecordsAreNotLookedAt) {
    HttpRequestContext* r = new HttpRequestContext(nullptr, 0, PostAnother, nullptr, nullptr, false);
    r->active = false;
    // Finished and with a completion, the record would be delivered and deleted if it were active,
    // so the flag alone holds it back. TearDown frees it.
    r->status = kAsyncStateFinished;
    Async_ProcessRequests();
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(Async_RequestCount(), 1);
}

TEST_F(AsyncRequestsTest, HeaderLinesFillTheHeaderMapFirstValueKept) {
    HttpRequestContext* r = new HttpRequestContext(nullptr, 0, nullptr, nullptr, nullptr, false);
    // The lines end in \r\n, \n or a lone \r, and the run of breaks in the middle yields no
    // entries. A line splits at its first ": ", so "Date: Mon: 12" gives the key "Date" and the
    // value "Mon: 12", while "NoSpace:value" has no such separator and is skipped.
    char text[] =
        "HTTP/1.1 200 OK\r\n"
        "Content-Type: text/html\r\n"
        "X-Twice: first\r\n"
        "X-Twice: second\n"
        "\r\n\r\n"
        "Date: Mon: 12\r"
        "NoSpace:value\n"
        "Blank: \n"
        ": no key\r\n"
        "Last: end";
    r->ParseHeaders(text);
    r->ParseHeaders(nullptr);  // nothing
    const int32_t h = r->headerMap;
    struct Case {
        const char* key;
        const char* value;
    };
    // An empty value and an empty key are both stored. MapText answers "<absent>" for a key that
    // is not in the map, which sets "Blank" apart from the skipped lines.
    const Case cases[] = {{"Content-Type", "text/html"},
                          {"X-Twice", "first"},
                          {"Date", "Mon: 12"},
                          {"Blank", ""},
                          {"", "no key"},
                          {"Last", "end"},
                          {"NoSpace:value", "<absent>"},
                          {"NoSpace", "<absent>"},
                          {"HTTP/1.1 200 OK", "<absent>"}};
    for (const Case& c : cases) EXPECT_EQ(MapText(h, c.key), c.value) << c.key;
    // Six keys are present: Content-Type, X-Twice, Date, Blank, the empty key and Last. The status
    // line and the second X-Twice add nothing.
    EXPECT_EQ(DsMap_Get(h)->Size(), 6);
    // A text without any line break is one line.
    char one[] = "Server: tiny";
    r->ParseHeaders(one);
    EXPECT_EQ(MapText(h, "Server"), "tiny");
    // Dropping an unfinished record also destroys its header map; the index in h was copied
    // earlier, so it can still be looked up.
    Async_FreeRequests();
    EXPECT_EQ(DsMap_Get(h), nullptr);
}

}  // namespace test_async_requests
