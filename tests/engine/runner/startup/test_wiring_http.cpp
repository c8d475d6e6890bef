// Script HTTP requests through the real start-up, headless, over the real
// transfer back-end: an object asks a server started by the test and a port
// where nothing listens, and its asynchronous HTTP event sees both answers
// with the ids the calls returned. Without any transport (no network) both
// requests still end, as failures.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/HttpClient.h"
#include "host/http/CurlHttpTransport.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/host/http/LocalHttpServer.h"

namespace wiring_http {

// Runs a small game that sends two GET requests from its Create event, one to a local server and
// one to a port that refuses, and collects the finished answers in its HTTP event. The addresses,
// returned ids and answers pass between fixture, events and test body through g_seen, so SetUp
// must fill in the addresses before Run. The second finished answer ends the game with code 0,
// while the Step event ends it with 9 if the answers take too long.
constexpr int32_t kOtherHttp = 62;

enum Ref { kHttpGet, kRefCount };
// The negative index stands until binding replaces it; the first test expects it to be 0 or more
// after the run.
BuiltinRefEntry g_refs[kRefCount] = {{"http_get", -7}};

struct Answer {
    int32_t keys;
    double id, status, httpStatus;
    std::string url, result, header;
};
struct Seen {
    std::string served, refused;  // the two addresses asked
    // No returned id is expected to be negative, so -9 shows a call that never happened.
    double servedId = -9, refusedId = -9;
    int frames = 0;
    std::vector<Answer> answers;
};
Seen g_seen;

// The served address is asked first, which is why the test expects refusedId to be servedId + 1.
void AskAtStart(CInstance* self, CInstance*) {
    g_seen.servedId = rungame::CallBoundReal(g_refs[kHttpGet], self, {g_seen.served});
    g_seen.refusedId = rungame::CallBoundReal(g_refs[kHttpGet], self, {g_seen.refused});
}

void Step(CInstance*, CInstance*) {
    // A non-zero exit code makes the test's check on Run fail instead of letting the game loop for
    // good.
    if (++g_seen.frames == 20000) rungame::EndGame(9);  // the answers never came
}

void OnHttp(CInstance*, CInstance*) {
    using dsmapvalues::MapReal;
    using dsmapvalues::MapText;
    const int32_t map = Async_LoadMap();
    // Progress events are left out, otherwise one could count as one of the two answers and end
    // the game early.
    if (MapReal(map, "status") == 1.0) return;  // still arriving
    Answer a;
    // A missing map gives -1, which cannot match the 6 keys the tests expect.
    a.keys = DsMap_Get(map) ? DsMap_Get(map)->Size() : -1;
    a.id = MapReal(map, "id");
    a.status = MapReal(map, "status");
    a.httpStatus = MapReal(map, "http_status");
    a.url = MapText(map, "url");
    a.result = MapText(map, "result");
    // The response_headers entry holds the index of a second map, stored as a real, so it is cast
    // back before the header is looked up in it.
    a.header = MapText(static_cast<int32_t>(MapReal(map, "response_headers")), "X-Served-By");
    g_seen.answers.push_back(a);
    if (g_seen.answers.size() == 2) rungame::EndGame(0);
}

class HttpWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        ASSERT_TRUE(server_.Start());
        httptest::ScriptedResponse response;
        response.body = "seed=12345";
        response.extraHeaders = "X-Served-By: wiring\r\n";
        // Registered by path alone; the request adds ?day=3 and still gets this response.
        server_.Respond("/seed", response);
        g_seen.served = server_.Url("/seed?day=3");
        g_seen.refused = "http://127.0.0.1:" + std::to_string(httptest::LocalHttpServer::RefusedPort()) + "/x";
        previous_ = HTTP_Transport();
        HTTP_SetTransport(&transport_);
    }
    void TearDown() override {
        // transport_ is a member of the fixture, so the earlier transport goes back in before the
        // fixture is destroyed and leaves a dangling pointer.
        HTTP_SetTransport(previous_);
        server_.Stop();
        RunnerGameTest::TearDown();
    }

    httptest::LocalHttpServer server_;
    CurlHttpTransport transport_;
    IHttpTransport* previous_ = nullptr;
};

TEST_F(HttpWiring, AGameGetsTheServersAnswerAndAFailedRequestInItsHttpEvent) {
    AddObject("o_online", {{kEventCreate, 0, AskAtStart}, {kEventStep, 0, Step}, {kEventOther, kOtherHttp, OnHttp}});
    Place(AddRoom("r_online"), "o_online", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;

    EXPECT_GE(g_refs[kHttpGet].index, 0);
    EXPECT_GE(g_seen.servedId, 0.0);
    EXPECT_EQ(g_seen.refusedId, g_seen.servedId + 1);
    ASSERT_EQ(g_seen.answers.size(), 2u) << output;
    for (const Answer& a : g_seen.answers) {
        EXPECT_EQ(a.keys, 6);
        // The two answers may finish in either order, so each is matched by its id and not by its
        // position.
        if (a.id == g_seen.servedId) {
            EXPECT_EQ(a.url, g_seen.served);
            EXPECT_EQ(a.status, 0.0);
            EXPECT_EQ(a.httpStatus, 200.0);
            EXPECT_EQ(a.result, "seed=12345");
            EXPECT_EQ(a.header, "wiring");
        } else {
            EXPECT_EQ(a.id, g_seen.refusedId);
            EXPECT_EQ(a.url, g_seen.refused);
            EXPECT_EQ(a.status, -1.0);
            // Even with no response from a server http_status reads 200; the failure shows only in
            // status, which is -1.
            EXPECT_EQ(a.httpStatus, 200.0);
            EXPECT_EQ(a.result, "");
        }
    }
    const std::vector<httptest::ReceivedRequest> received = server_.Requests();
    // Only the served request reaches the server, as the other went to a port where nothing
    // listens.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, "/seed?day=3");
    EXPECT_EQ(received[0].Header("User-Agent"), "Tessic HTTP");
    // The script built-ins switched the error printing on.
    EXPECT_NE((output + debugLog).find("HttpError:"), std::string::npos) << output << debugLog;
}

TEST_F(HttpWiring, WithoutATransportEveryRequestStillEndsAsAFailure) {
    // Replaces the transport SetUp installed; TearDown still restores the one from before it.
    HTTP_SetTransport(nullptr);
    AddObject("o_offline", {{kEventCreate, 0, AskAtStart}, {kEventStep, 0, Step}, {kEventOther, kOtherHttp, OnHttp}});
    Place(AddRoom("r_offline"), "o_offline", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;

    ASSERT_EQ(g_seen.answers.size(), 2u) << output;
    EXPECT_NE(g_seen.answers[0].id, g_seen.answers[1].id);
    for (const Answer& a : g_seen.answers) {
        EXPECT_TRUE(a.id == g_seen.servedId || a.id == g_seen.refusedId) << a.id;
        EXPECT_EQ(a.keys, 6);
        EXPECT_EQ(a.status, -1.0);
        EXPECT_EQ(a.httpStatus, 200.0);
        EXPECT_EQ(a.result, "");
    }
    // The server is running here too, so a count of 0 shows that nothing was sent.
    EXPECT_EQ(server_.RequestCount(), 0u);
}

}  // namespace wiring_http
