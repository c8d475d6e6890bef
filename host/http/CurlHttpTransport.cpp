// One HTTP transfer per call on libcurl's easy interface.
#include "host/http/CurlHttpTransport.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Performs a whole HTTP exchange inside one blocking Perform call, which makes a fresh easy
// handle, URL handle and header list and frees them before it returns. A Transfer on Perform's
// stack links libcurl's callbacks to the caller's sink: OnHeader gathers the header block, OnBody
// passes data on and OnProgress polls for an abort. The sink gets Connected, then ResponseStarted
// at most once, then Body for each chunk. Failures come back as a step name and a message, and the
// constructor's global initialisation must have succeeded before a transfer can run.
constexpr long kChunkBytes = 32768;
constexpr long kMaxRedirects = 30;
constexpr const char* kUserAgent = "Tessic HTTP";

void Fail(HttpTransferError& error, const char* step, const char* message) {
    std::snprintf(error.step, sizeof error.step, "%s", step);
    std::snprintf(error.message, sizeof error.message, "%s", message);
}

// Joins libcurl's general text for the code with the transfer's own detail, as "general (detail)";
// a null or empty detail leaves the general text alone.
void FailCurl(HttpTransferError& error, const char* step, CURLcode code, const char* detail) {
    if (detail && *detail) {
        char message[sizeof error.message];
        std::snprintf(message, sizeof message, "%s (%s)", curl_easy_strerror(code), detail);
        Fail(error, step, message);
    } else {
        Fail(error, step, curl_easy_strerror(code));
    }
}

// A method goes into the request line as it stands: only a plain token may.
bool IsToken(const char* text) {
    if (!text || !*text) return false;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) continue;
        // c is not zero here, so strchr cannot match its own terminator. Spaces, CR and LF are
        // refused: "GET /x" is not a token.
        if (!std::strchr("!#$%&'*+-.^_`|~", c)) return false;
    }
    return true;
}

// State of one transfer, shared with libcurl's callbacks.
struct Transfer {
    CURL* easy = nullptr;
    IHttpTransferSink* sink = nullptr;
    std::string headers;   // the latest response's header block
    bool started = false;  // ResponseStarted was called
    bool sinkRefused = false;

    // Runs at the first body chunk, or from Perform when no body arrived; the flag makes later
    // calls do nothing. The length is -1 when the server gave none.
    void StartResponse() {
        if (started) return;
        started = true;
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
        sink->ResponseStarted(static_cast<int32_t>(code), headers.c_str(), static_cast<int64_t>(length));
    }
};

// libcurl passes one header line at a time, not zero-terminated, and treats a return other than
// the byte count as an error.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Each response (redirects, interim answers) starts a fresh block.
    if (bytes >= 5 && std::memcmp(data, "HTTP/", 5) == 0) t->headers.clear();
    t->headers.append(data, bytes);
    return bytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    t->StartResponse();
    if (!t->sink->Body(data, bytes)) {
        t->sinkRefused = true;
        // Taking fewer bytes than offered makes libcurl end the transfer with a write error.
        return 0;
    }
    return bytes;
}

// A non-zero return makes libcurl abort. It also calls this while no data moves, so a stalled
// transfer can still be cancelled.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->sink->Aborted() ? 1 : 0;
}

// The caller's header lines, split at CR and LF so none reaches the wire
// inside a line; empty lines dropped. Also notes whether it names a type.
curl_slist* HeaderList(const char* text, bool* namesType) {
    curl_slist* list = nullptr;
    *namesType = false;
    if (!text) return nullptr;
    const char* line = text;
    while (*line) {
        // "A: 1\r\nB: 2" gives a length of 4 and the entry "A: 1"; the loop below then skips both
        // line-end characters and stops at "B: 2".
        const size_t length = std::strcspn(line, "\r\n");
        if (length > 0) {
            std::string entry(line, length);
            if (entry.size() >= 13 && strncasecmp(entry.c_str(), "Content-Type:", 13) == 0) *namesType = true;
            curl_slist* grown = curl_slist_append(list, entry.c_str());
            if (!grown) {
                // A failed append leaves the old list allocated, so it has to be freed here.
                curl_slist_free_all(list);
                return nullptr;
            }
            list = grown;
        }
        line += length;
        while (*line == '\r' || *line == '\n') ++line;
    }
    return list;
}

// Returns the old head when the append fails, so the caller still holds the list and can free it.
curl_slist* Append(curl_slist* list, const char* line) {
    curl_slist* grown = curl_slist_append(list, line);
    return grown ? grown : list;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport() { m_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }

CurlHttpTransport::~CurlHttpTransport() {
    if (m_ready) curl_global_cleanup();
}

// Returns true once the exchange completes, whatever the HTTP status: a 404 is a success here and
// reaches the sink as its code. The error is filled in only when the result is false.
bool CurlHttpTransport::Perform(const HttpTransfer& transfer, IHttpTransferSink& sink, HttpTransferError& error) {
    if (!m_ready) {
        Fail(error, "InternetOpen", "the transfer library could not be initialised");
        return false;
    }
    const char* method = transfer.method ? transfer.method : "GET";
    if (!IsToken(method)) {
        Fail(error, "HttpOpenRequest", "the method is not a plain token");
        return false;
    }

    CURLU* address = curl_url();
    if (!address) {
        Fail(error, "InternetCanonicalizeUrl", "out of memory");
        return false;
    }
    CURLUcode parsed = curl_url_set(address, CURLUPART_URL, transfer.url ? transfer.url : "", 0);
    if (parsed != CURLUE_OK) {
        Fail(error, "InternetCanonicalizeUrl", curl_url_strerror(parsed));
        curl_url_cleanup(address);
        return false;
    }
    if (transfer.secure) {
        // A plain address that names port 443 still goes over TLS.
        char* scheme = nullptr;
        if (curl_url_get(address, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
            strcasecmp(scheme, "http") == 0)
            curl_url_set(address, CURLUPART_SCHEME, "https", 0);
        curl_free(scheme);
    }

    CURL* easy = curl_easy_init();
    if (!easy) {
        Fail(error, "InternetConnect", "the transfer could not be made");
        curl_url_cleanup(address);
        return false;
    }
    Transfer state;
    state.easy = easy;
    state.sink = &sink;
    char detail[CURL_ERROR_SIZE] = {};

    bool namesType = false;
    curl_slist* headers = HeaderList(transfer.headers, &namesType);
    headers = Append(headers, "Expect:");  // the body goes at once, as the caller gave it
    // A name with nothing after the colon tells libcurl to leave out the header it would otherwise
    // add itself.
    if (!transfer.acceptAny) headers = Append(headers, "Accept:");
    const bool hasBody = transfer.body && transfer.bodyLength > 0;
    const bool isGet = std::strcmp(method, "GET") == 0;
    const bool isPost = std::strcmp(method, "POST") == 0;
    const bool isHead = std::strcmp(method, "HEAD") == 0;
    // A POST without data still takes the body path, so that it goes out with a length of zero.
    const bool sendsBody = hasBody || isPost;
    // libcurl would label a body as a form; the caller's headers decide.
    if (sendsBody && !namesType) headers = Append(headers, "Content-Type:");

    CURLcode set = CURLE_OK;
    // Keeps the first failure; later options are still applied but cannot overwrite it.
    auto opt = [&](CURLcode code) {
        if (set == CURLE_OK) set = code;
    };
    opt(curl_easy_setopt(easy, CURLOPT_CURLU, address));
    opt(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    opt(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    opt(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L));
    // A server that redirects in a circle must still end the request.
    opt(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects));
    opt(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    opt(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    opt(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    opt(curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent));
    opt(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail));
    opt(curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kChunkBytes));
    opt(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer.connectTimeoutMs)));
    opt(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L));
    // Whole seconds: the stall time is rounded up, never below one.
    const long stallSeconds = transfer.stallTimeoutMs <= 1000 ? 1L : (transfer.stallTimeoutMs + 999L) / 1000L;
    // 1000 ms gives 1 second, and 1500 ms gives 2499 / 1000 = 2. With the limit of 1 byte per
    // second, a transfer slower than that for this long times out.
    opt(curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds));
    opt(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader));
    opt(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state));
    opt(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody));
    opt(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state));
    opt(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
    opt(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress));
    opt(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state));
    if (headers) opt(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers));
    if (sendsBody) {
        // Without an explicit size libcurl would measure the body with strlen and cut binary data
        // at its first zero byte.
        opt(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(hasBody ? transfer.bodyLength : 0)));
        // libcurl keeps this pointer without copying, so the body must stay valid until the
        // transfer ends. A null pointer would make it ask a read callback for data instead.
        opt(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, hasBody ? static_cast<const void*>(transfer.body) : ""));
        // Setting POSTFIELDS turns the request into a POST, so other methods, such as PUT, have
        // their name put back.
        if (!isPost) opt(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method));
    } else if (isGet) {
        opt(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
    } else if (isHead) {
        opt(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
    } else {
        opt(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method));
    }

    bool ok = false;
    if (set != CURLE_OK) {
        FailCurl(error, "HttpOpenRequest", set, nullptr);
    } else {
        sink.Connected();
        const CURLcode result = curl_easy_perform(easy);
        if (result == CURLE_OK) {
            state.StartResponse();  // a response without a body
            ok = true;
        } else {
            long code = 0;
            // One example is a redirect chain longer than kMaxRedirects: the last response's code
            // and headers still reach the sink, and the step is then "InternetReadFile".
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            // The headers came but the body did not: the response still counts.
            if (!state.started && code > 0 && !state.headers.empty()) state.StartResponse();
            FailCurl(error, state.started ? "InternetReadFile" : "HttpSendRequest", result,
                     state.sinkRefused ? nullptr : detail);
        }
    }
    // The easy handle goes first because it still refers to the header list and the URL handle.
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    curl_url_cleanup(address);
    return ok;
}
