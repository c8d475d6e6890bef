// The download service of the sprite and background tables.
#include "engine/sprite/ImageDownloads.h"

#include <atomic>
#include <cstring>

#include "engine/function/DsMap.h"

namespace {

// Connects image loads to an installed download service and guards the single decode of each
// request. ImageDownload_Start passes the request to the service, which later runs Loaded; Decode
// may run before that on the download's thread, or from within Loaded.
ImageDownloadServices g_services;
std::atomic<const ImageDecodeObserver*> g_decodeObserver{nullptr};
// The published pointer refers to this copy, filled before the release store so that a decoding
// thread's acquire load sees complete callbacks.
ImageDecodeObserver g_observerCopy;

}  // namespace

void ImageDownload_SetServices(const ImageDownloadServices* services) {
    g_services = services ? *services : ImageDownloadServices{};
}

bool ImageDownload_Available() { return g_services.request != nullptr; }

// The match is case-sensitive, and a null name is no address.
bool ImageDownload_IsUrl(const char* name) {
    return name && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

// Takes ownership either way, so the caller must not use the request afterwards.
bool ImageDownload_Start(const char* url, int32_t kind, ImageDownloadRequest* request) {
    if (!g_services.request) {
        delete request;
        return false;
    }
    if (g_services.markLoadPending) g_services.markLoadPending();
    g_services.request(url, kind, request);
    return true;
}

// Status reflects bytes, not success: a 404 with a body gives 0 here, yet ImageDownload_Usable
// rejects it.
int32_t ImageDownload_ResultMap(const ImageDownload& download, int32_t index) {
    const char* none = nullptr;
    return DsMap_CreateFromPairs(4, "filename", 0.0, download.url ? download.url : "", "id", double(index), none,
                                 "http_status", double(download.httpStatus), none, "status",
                                 download.data && download.size > 0 ? 0.0 : -1.0, none);
}

bool ImageDownload_Usable(const ImageDownload& download) {
    return download.httpStatus == 200 && download.data && download.size > 0;
}

// Set while no decode runs (a test's set-up and tear-down).
void ImageDownload_SetDecodeObserver(const ImageDecodeObserver* observer) {
    if (observer) g_observerCopy = *observer;
    g_decodeObserver.store(observer ? &g_observerCopy : nullptr, std::memory_order_release);
}

void ImageDownloadRequest::Decode(const ImageDownload& download) {
    if (m_decoded) return;
    const ImageDecodeObserver* observer = g_decodeObserver.load(std::memory_order_acquire);
    if (observer && observer->started) observer->started(download.url, download.abort);
    const ImageDecodeError outcome = DecodeImage(download);
    if (observer && observer->ended) observer->ended(download.url, outcome);
    // Set whatever the outcome, so a failed decode isn't tried again.
    m_decoded = true;
}
