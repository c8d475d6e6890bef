// A small HTTP/1.1 server for tests: listens on 127.0.0.1 at a port the
// system picks, answers each connection with a scripted response on a thread
// of its own and records what it received. One request per connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

// One request as received.
struct ReceivedRequest {
    std::string method;
    std::string target;   // path with query
    std::string headers;  // header lines as received, CR LF separated
    std::string body;     // read by Content-Length
    // Value of a header (case-insensitive name), empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

enum class ResponseMode {
    kFixed,          // status, headers, Content-Length and body
    kNoLength,       // no Content-Length: the body ends when the connection closes
    kLyingLength,    // Content-Length `statedLength`, then the body, then close
    kSilent,         // reads the request, never answers (closes on Stop)
    kSlow,           // Content-Length, then the body in `chunkBytes` pieces `chunkDelayMs` apart
    kHoldBody,       // headers and the first `chunkBytes` bytes, then waits for Release() before the rest
};

struct ScriptedResponse {
    ResponseMode mode = ResponseMode::kFixed;
    int32_t status = 200;
    std::string reason = "OK";
    std::string extraHeaders;  // "Key: value\r\n" lines
    std::string body;
    int64_t statedLength = 0;  // kLyingLength
    size_t chunkBytes = 1024;  // kSlow, kHoldBody
    int32_t chunkDelayMs = 10; // kSlow
};

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Binds (to `port`, 0: one the system picks) and starts listening; false
    // when the socket could not be made.
    bool Start(uint16_t port = 0);
    // Closes the listener and every open connection and joins all threads.
    void Stop();
    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path = "/") const;

    // The response for requests whose target starts with `prefix` (longest
    // prefix wins); others get 404.
    void Respond(const std::string& prefix, const ScriptedResponse& response);
    // Lets held responses (kHoldBody) continue.
    void Release();

    std::vector<ReceivedRequest> Requests() const;
    size_t RequestCount() const;
    // Waits until at least `count` requests were received (false on time-out).
    bool WaitForRequests(size_t count, int32_t timeoutMs) const;

    // A port on 127.0.0.1 where nothing listens (bound, then closed).
    static uint16_t RefusedPort();

private:
    void AcceptLoop();
    void Serve(int fd);
    ScriptedResponse Lookup(const std::string& target) const;

    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::pair<std::string, ScriptedResponse>> m_routes;
    std::vector<ReceivedRequest> m_requests;
    std::vector<std::thread> m_workers;
    std::vector<int> m_openFds;
    bool m_released = false;
};

}  // namespace httptest
