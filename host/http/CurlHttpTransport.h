// The HTTP client's transport over libcurl: http and https only (redirects
// too), certificates and host names checked, connect and stall time-outs.
#pragma once

#include "engine/system/HttpClient.h"

class CurlHttpTransport final : public IHttpTransport {
public:
    // Initialises libcurl for the process; make it on the main thread before any request.
    CurlHttpTransport();
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    bool Perform(const HttpTransfer& transfer, IHttpTransferSink& sink, HttpTransferError& error) override;

private:
    bool m_ready = false;
};
