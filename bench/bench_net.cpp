// Networking round trips over loopback: a 64-byte packet from an engine client
// to an engine server of the same program, which echoes it from its networking
// event as a script would (reading async_load, calling network_send_packet),
// the client's event seeing the echo; against a plain POSIX TCP echo loop (the
// server side waits with poll, then reads and writes back) in the same run.
// The ratio printed is the engine's round trips per second over the plain loop's.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/RatioReporter.h"
#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/net/Network.h"
#include "engine/net/Server.h"
#include "engine/net/Socket.h"
#include "engine/platform/Fatal.h"
#include "engine/net/NetHost.h"

namespace {

constexpr int32_t kPayload = 64;
// Both wait loops stop at this count, so a lost packet cannot keep the engine benchmark polling
// forever.
constexpr int64_t kSpinBound = 10000000;  // polls without an answer before the run gives up

// ---------------------------------------------------------------------------
// The engine pair

struct EnginePair {
    int32_t server = -1;
    int32_t client = -1;
    int32_t buffer = -1;
    bool echoed = false;
    bool ready = false;
};
// The event handler is given nothing but a map id, so the client's id and the echo flag reach it
// through this global.
EnginePair g_pair;

ScriptValue Number(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}

// A missing entry and an entry that is not a real both give -1.
double MapNumber(CDS_HashMap* map, const ScriptValue& key) {
    const DsMapEntry* entry = map->Find(key);
    return entry && entry->value.Kind() == kKindReal ? entry->value.real : -1.0;
}

// The server's side echoes what it got; the client's side notes the echo.
void EchoEvent(int32_t mapId) {
    // The key strings are built on the first event and kept, so later events pay for look-ups
    // alone.
    static ScriptValue keyType = [] { ScriptValue v{}; v.SetString("type"); return v; }();
    static ScriptValue keyId = [] { ScriptValue v{}; v.SetString("id"); return v; }();
    static ScriptValue keyBuffer = [] { ScriptValue v{}; v.SetString("buffer"); return v; }();
    static ScriptValue keySize = [] { ScriptValue v{}; v.SetString("size"); return v; }();
    CDS_HashMap* map = DsMap_Get(mapId);
    if (!map || MapNumber(map, keyType) != kNetworkEventData) return;
    const double id = MapNumber(map, keyId);
    // Both ends live in one process and share this handler, so the socket id tells them apart: the
    // client's own id means the echo has come home, any other id is the server's side and gets the
    // reply.
    if (id == g_pair.client) {
        g_pair.echoed = true;
        return;
    }
    ScriptValue args[3] = {Number(id), Number(MapNumber(map, keyBuffer)), Number(MapNumber(map, keySize))};
    ScriptValue result{};
    F_NetworkSendPacket(result, nullptr, nullptr, 3, args);
}

void Quiet(const char*) {}

bool SetUpEnginePair() {
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count; later calls reuse the first connection.
    if (g_pair.ready) return true;
    DebugOutput_SetHook(Quiet);
    Network_SetEventDispatch(EchoEvent);
    ScriptValue result{};
    // Port 0 lets the system pick a free port, which is why the listener is asked for its real
    // address before the client connects.
    ScriptValue serverArgs[3] = {Number(kSocketTcp), Number(0), Number(4)};
    F_NetworkCreateServer(result, nullptr, nullptr, 3, serverArgs);
    g_pair.server = static_cast<int32_t>(result.real);
    if (g_pair.server < 0) return false;
    NetAddress local;
    if (NetHost().localAddress(Network_Table()[g_pair.server].server->listener->handle, &local) != 0) return false;
    ScriptValue socketArgs[1] = {Number(kSocketTcp)};
    F_NetworkCreateSocket(result, nullptr, nullptr, 1, socketArgs);
    g_pair.client = static_cast<int32_t>(result.real);
    // The middle argument starts empty because Number makes reals only; it gets its string next
    // and is freed once the connect call is done.
    ScriptValue connectArgs[3] = {Number(g_pair.client), ScriptValue{}, Number(local.port)};
    connectArgs[1].SetString("127.0.0.1");
    F_NetworkConnect(result, nullptr, nullptr, 3, connectArgs);
    connectArgs[1].Free();
    if (result.real != 0) return false;
    g_pair.buffer = Buffer_Create(kPayload, kBufferFixed, 1);
    IBuffer* b = Buffer_Get(g_pair.buffer);
    if (!b) return false;
    // The cast keeps the low byte: i = 36 stores 252, i = 37 gives 259 and stores 3.
    for (int32_t i = 0; i < kPayload; ++i) b->data[i] = static_cast<uint8_t>(i * 7);
    // Set last, so a set-up that failed part way is tried again from the start on the next call.
    g_pair.ready = true;
    return true;
}

void BM_RoundTrip_Engine(benchmark::State& state) {
    if (!SetUpEnginePair()) {
        state.SkipWithError("the engine client and server could not be connected");
        return;
    }
    ScriptValue args[3] = {Number(g_pair.client), Number(g_pair.buffer), Number(kPayload)};
    ScriptValue result{};
    int64_t polls = 0;
    for (auto _ : state) {
        // Cleared before the send; a flag left true from the previous trip would end the wait at
        // once.
        g_pair.echoed = false;
        F_NetworkSendPacket(result, nullptr, nullptr, 3, args);
        // Counts polls for one trip: an echo noted during the third poll leaves 3 here. This one
        // thread drives both ends through Network_Poll.
        int64_t spins = 0;
        while (!g_pair.echoed && ++spins < kSpinBound) Network_Poll();
        polls += spins;
        if (!g_pair.echoed) {
            state.SkipWithError("no echo came back");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["polls_per_trip"] = static_cast<double>(polls) / static_cast<double>(state.iterations());
}
// Wall-clock time sets the rate, since part of a round trip is spent in the kernel and not on this
// thread.
BENCHMARK(BM_RoundTrip_Engine)->UseRealTime();

// ---------------------------------------------------------------------------
// The plain loop

struct PlainPair {
    int client = -1;
    int server = -1;
};

PlainPair MakePlainPair() {
    PlainPair pair;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port makes bind choose one; getsockname writes it back into the same struct,
    // which connect then uses.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        if (listener >= 0) ::close(listener);
        return pair;
    }
    pair.client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // One thread can do both steps because the kernel completes the handshake from the listen
    // backlog, before accept4 is called.
    if (::connect(pair.client, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        pair.server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    // Turns off Nagle's algorithm, which could hold small packets back until earlier ones are
    // acknowledged.
    const int one = 1;
    ::setsockopt(pair.client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(pair.server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return pair;
}

// TCP may deliver a packet in pieces: 40 bytes and then 24 take two passes to reach 64. A closed
// peer (0) and an error (-1) both return false.
bool ReadAll(int fd, uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::recv(fd, bytes + done, count - done, 0);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void BM_RoundTrip_PlainTcp(benchmark::State& state) {
    // Connected on the first call and kept open for the repeated calls.
    static PlainPair pair = MakePlainPair();
    if (pair.client < 0 || pair.server < 0) {
        state.SkipWithError("the plain pair could not be connected");
        return;
    }
    uint8_t out[kPayload];
    uint8_t in[kPayload];
    for (int32_t i = 0; i < kPayload; ++i) out[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        if (::send(pair.client, out, kPayload, MSG_NOSIGNAL) != kPayload) break;
        pollfd p{pair.server, POLLIN, 0};
        int64_t spins = 0;
        // A zero timeout makes poll return at once, so this spins as the engine's loop does
        // instead of sleeping.
        while (::poll(&p, 1, 0) == 0 && ++spins < kSpinBound) {
        }
        // The order is the trip itself: the server reads, the server writes back, the client
        // reads. The first failure skips the rest.
        if (!ReadAll(pair.server, in, kPayload) || ::send(pair.server, in, kPayload, MSG_NOSIGNAL) != kPayload ||
            !ReadAll(pair.client, in, kPayload)) {
            state.SkipWithError("the plain echo failed");
            return;
        }
        benchmark::DoNotOptimize(in[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTrip_PlainTcp)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        const double engine = r.FamilyTime("BM_RoundTrip_Engine");
        const double plain = r.FamilyTime("BM_RoundTrip_PlainTcp");
        // Without a positive time for both there is no ratio to print, and the division stays
        // clear of zero.
        if (engine <= 0 || plain <= 0) return;
        // Times are per trip, so the rates' ratio is the times' ratio turned over: plain 10 and
        // engine 12.5 give 0.8, which just meets the goal.
        const double ratio = plain / engine;  // round trips per second, engine over plain
        std::printf("ratio round trips engine/plain = %.3f (goal >= 0.80%s)\n", ratio, ratio >= 0.8 ? "" : ", missed");
    });
}
