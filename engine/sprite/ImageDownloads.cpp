// The download service of the sprite and background tables.
#include "engine/sprite/ImageDownloads.h"

#include <atomic>
#include <cstring>

#include "engine/function/DsMap.h"

namespace {

ImageDownloadServices g_services;
std::atomic<void (*)(const char*)> g_decodeObserver{nullptr};

}  // namespace

void ImageDownload_SetServices(const ImageDownloadServices* services) {
    g_services = services ? *services : ImageDownloadServices{};
}

bool ImageDownload_Available() { return g_services.request != nullptr; }

bool ImageDownload_IsUrl(const char* name) {
    return name && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

bool ImageDownload_Start(const char* url, int32_t kind, ImageDownloadRequest* request) {
    if (!g_services.request) {
        delete request;
        return false;
    }
    if (g_services.markLoadPending) g_services.markLoadPending();
    g_services.request(url, kind, request);
    return true;
}

int32_t ImageDownload_ResultMap(const ImageDownload& download, int32_t index) {
    const char* none = nullptr;
    return DsMap_CreateFromPairs(4, "filename", 0.0, download.url ? download.url : "", "id", double(index), none,
                                 "http_status", double(download.httpStatus), none, "status",
                                 download.data && download.size > 0 ? 0.0 : -1.0, none);
}

bool ImageDownload_Usable(const ImageDownload& download) {
    return download.httpStatus == 200 && download.data && download.size > 0;
}

void ImageDownload_SetDecodeObserver(void (*observer)(const char* url)) {
    g_decodeObserver.store(observer, std::memory_order_release);
}

void ImageDownloadRequest::Decode(const ImageDownload& download) {
    if (m_decoded) return;
    if (auto* observer = g_decodeObserver.load(std::memory_order_acquire)) observer(download.url);
    DecodeImage(download);
    m_decoded = true;
}
