// The scripted HTTP/1.1 test server on POSIX sockets.
#include "tests/host/http/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>

namespace httptest {

namespace {

// Plays scripted HTTP answers to real socket clients, one worker thread for each accepted
// connection. Start opens the listener and runs AcceptLoop on its own thread; that loop hands each
// socket to Serve, which reads one request, records it, picks a response through Lookup and plays
// its mode. m_mutex guards the routes, the recorded requests, the workers, the open sockets and
// m_released, while m_changed wakes both tests waiting for a request count and workers holding an
// answer back. Stop has to wake blocked threads before it joins them, so its order of steps
// matters.
bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool SendAll(int fd, const std::string& text) { return SendAll(fd, text.data(), text.size()); }

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Binds to loopback but does not listen, which lets RefusedPort share it. On failure it returns
// -1, leaves no descriptor open and does not write `port`.
int OpenListener(uint16_t wanted, uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Lets a fixed port be bound again while connections of an earlier listener are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(wanted);
    socklen_t length = sizeof address;
    // With `wanted` 0 the kernel picks the port during bind, so getsockname has to read the
    // address back afterwards to learn it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// The first matching line wins. The colon is part of the comparison, so "X-A" does not match
// "X-AB: 2"; for "X-A: 1" the four characters "x-a:" match, the space is skipped and "1" comes
// back. A header with an empty value also returns an empty string, which only HasHeader tells from
// an absent one.
std::string ReceivedRequest::Header(const std::string& name) const {
    const std::string wanted = Lower(name) + ":";
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        // The last line has no CR LF, because Serve cuts the text just before the blank line. It
        // ends at the end of the string, and the step of 2 below then ends the loop.
        if (end == std::string::npos) end = headers.size();
        const std::string line = headers.substr(start, end - start);
        if (Lower(line.substr(0, wanted.size())) == wanted) {
            size_t value = wanted.size();
            while (value < line.size() && line[value] == ' ') ++value;
            return line.substr(value);
        }
        start = end + 2;
    }
    return {};
}

bool ReceivedRequest::HasHeader(const std::string& name) const {
    // The leading CR LF ties the name to the start of a line, so "Accept" is not found inside
    // "X-Accept:". The same two characters are put before the header text so that its first line
    // can match too.
    const std::string wanted = "\r\n" + Lower(name) + ":";
    return Lower("\r\n" + headers).find(wanted) != std::string::npos;
}

LocalHttpServer::LocalHttpServer() = default;

LocalHttpServer::~LocalHttpServer() { Stop(); }

bool LocalHttpServer::Start(uint16_t port) {
    m_listenFd = OpenListener(port, &m_port);
    if (m_listenFd < 0) return false;
    if (::listen(m_listenFd, 64) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    // Has to be cleared before the thread exists, or AcceptLoop would leave at once when the
    // server is started again after a Stop.
    m_stopping = false;
    // Returns only once the thread is past its start-up: a test may fork a
    // game at once, and a thread caught starting can hold the allocator's
    // lock, which the child then never gets back.
    std::promise<void> started;
    std::future<void> running = started.get_future();
    m_acceptThread = std::thread([this, &started] {
        started.set_value();
        AcceptLoop();
    });
    running.wait();
    return true;
}

void LocalHttpServer::Stop() {
    // Makes a Stop without a running listener do nothing, so the destructor may follow an explicit
    // Stop.
    if (m_listenFd < 0) return;
    // Set before the lock is taken: a waiting worker then either sees the flag when it tests its
    // condition or is already asleep when notify_all comes.
    m_stopping = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        // Wakes the threads blocked on their connections.
        for (int fd : m_openFds) ::shutdown(fd, SHUT_RDWR);
    }
    m_changed.notify_all();
    ::shutdown(m_listenFd, SHUT_RDWR);
    // The accept thread is joined first because it is the one that adds workers; after this
    // m_workers no longer grows. On Linux the shutdown above makes a blocked accept4 return.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    // The workers are moved out under the lock and joined without it. Serve takes m_mutex before
    // it ends, so joining with the lock held would deadlock.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers) worker.join();
    ::close(m_listenFd);
    m_listenFd = -1;
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// A prefix that is already known gets its response replaced. Workers play a copy, so the change
// reaches only requests looked up later.
void LocalHttpServer::Respond(const std::string& prefix, const ScriptedResponse& response) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& route : m_routes) {
        if (route.first == prefix) {
            route.second = response;
            return;
        }
    }
    m_routes.emplace_back(prefix, response);
}

// The flag stays set, so a kHoldBody response that starts after this call does not wait either.
void LocalHttpServer::Release() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

std::vector<ReceivedRequest> LocalHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

size_t LocalHttpServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

// Counts requests since the server was constructed, not since the call, so it returns at once when
// enough have already come.
bool LocalHttpServer::WaitForRequests(size_t count, int32_t timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= count; });
}

// Returns 0 when no socket could be bound.
uint16_t LocalHttpServer::RefusedPort() {
    uint16_t port = 0;
    const int fd = OpenListener(0, &port);
    if (fd >= 0) ::close(fd);
    return port;
}

// Returns a copy, so the caller can send it without the lock while Respond changes the routes.
ScriptedResponse LocalHttpServer::Lookup(const std::string& target) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const ScriptedResponse* best = nullptr;
    size_t bestLength = 0;
    for (const auto& route : m_routes) {
        // A target shorter than the prefix compares unequal. With routes "/" and "/big", the
        // target "/big" matches both and length 4 beats 1. Testing `best` lets an empty prefix of
        // length 0 match as well.
        if (target.compare(0, route.first.size(), route.first) == 0 && (!best || route.first.size() > bestLength)) {
            best = &route.second;
            bestLength = route.first.size();
        }
    }
    if (best) return *best;
    ScriptedResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    missing.body = "not found";
    return missing;
}

void LocalHttpServer::AcceptLoop() {
    while (!m_stopping) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping) break;
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested again under the lock. A connection accepted while Stop runs is either in
        // m_openFds before Stop shuts those down, or it is closed here; otherwise its worker could
        // block in recv and Stop would never finish joining.
        if (m_stopping) {
            ::close(fd);
            break;
        }
        m_openFds.push_back(fd);
        m_workers.emplace_back([this, fd] { Serve(fd); });
    }
}

void LocalHttpServer::Serve(int fd) {
    std::string data;
    char chunk[16384];
    size_t headerEnd = std::string::npos;
    // Searches the whole buffer after each read, since the blank line can be split between two
    // chunks. If the peer closes first, headerEnd stays npos and nothing is recorded or answered.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        data.append(chunk, static_cast<size_t>(got));
    }
    ReceivedRequest request;
    if (headerEnd != std::string::npos) {
        const std::string head = data.substr(0, headerEnd);
        const size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        request.headers = lineEnd == std::string::npos ? std::string() : head.substr(lineEnd + 2);
        const size_t space1 = requestLine.find(' ');
        const size_t space2 = requestLine.find(' ', space1 + 1);
        request.method = requestLine.substr(0, space1);
        // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so two characters from 4 give "/x".
        // Without a second space the length becomes huge and substr takes the rest of the line.
        if (space1 != std::string::npos) request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
        // The reads above may have gone past the blank line; those bytes are the start of the body
        // and count towards Content-Length.
        request.body = data.substr(headerEnd + 4);
        const std::string stated = request.Header("Content-Length");
        const size_t wanted = stated.empty() ? 0 : static_cast<size_t>(std::strtoull(stated.c_str(), nullptr, 10));
        while (request.body.size() < wanted) {
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            request.body.append(chunk, static_cast<size_t>(got));
        }
        {
            // Recorded after the body was read but before any answer, so WaitForRequests also sees
            // requests that are held or never answered.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        m_changed.notify_all();
    }

    if (headerEnd != std::string::npos && !m_stopping) {
        const ScriptedResponse response = Lookup(request.target);
        // extraHeaders goes in unchanged, so each of its lines has to bring its own CR LF.
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n" +
                           response.extraHeaders + "Connection: close\r\n";
        switch (response.mode) {
            case ResponseMode::kFixed:
            case ResponseMode::kSlow:
            case ResponseMode::kHoldBody:
                head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
                break;
            case ResponseMode::kLyingLength:
                head += "Content-Length: " + std::to_string(response.statedLength) + "\r\n";
                break;
            case ResponseMode::kNoLength:
            case ResponseMode::kSilent:
                break;
        }
        head += "\r\n";
        const bool isHead = request.method == "HEAD";
        switch (response.mode) {
            case ResponseMode::kFixed:
            case ResponseMode::kNoLength:
            case ResponseMode::kLyingLength:
                if (SendAll(fd, head) && !isHead) SendAll(fd, response.body);
                break;
            case ResponseMode::kSilent: {
                std::unique_lock<std::mutex> lock(m_mutex);
                // Release also wakes this wait, but the condition looks only at m_stopping, so the
                // worker sleeps on until Stop, even if the client has gone.
                m_changed.wait(lock, [&] { return m_stopping.load(); });
                break;
            }
            case ResponseMode::kSlow: {
                if (!SendAll(fd, head)) break;
                // A chunkBytes of 0 would keep `at` from advancing, so the step is at least 1.
                const size_t step = std::max<size_t>(1, response.chunkBytes);
                for (size_t at = 0; at < response.body.size() && !m_stopping; at += step) {
                    if (!SendAll(fd, response.body.data() + at, std::min(step, response.body.size() - at))) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(response.chunkDelayMs));
                }
                break;
            }
            case ResponseMode::kHoldBody: {
                if (!SendAll(fd, head)) break;
                // When chunkBytes exceeds the body, all of it goes out before the wait and the
                // rest is empty.
                const size_t first = std::min(response.chunkBytes, response.body.size());
                if (!SendAll(fd, response.body.data(), first)) break;
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_changed.wait(lock, [&] { return m_released || m_stopping.load(); });
                }
                if (!m_stopping) SendAll(fd, response.body.data() + first, response.body.size() - first);
                break;
            }
        }
    }
    ::shutdown(fd, SHUT_WR);
    {
        // The descriptor leaves the list before it is closed. The kernel may reuse the number at
        // once, and Stop would then shut down an unrelated socket.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    }
    // Lets the client see the end before the socket goes.
    while (::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
    ::close(fd);
}

}  // namespace httptest
