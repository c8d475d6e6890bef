// The download service of the sprite and background tables.
#include "engine/sprite/ImageDownloads.h"

#include <cstring>

#include "engine/function/DsMap.h"

namespace {

ImageDownloadServices g_services;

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

ImageSignature ImageDownload_Signature(const uint8_t* data, int32_t size) {
    if (!data) return ImageSignature::kNone;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageSignature::kJpeg;
    if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0) return ImageSignature::kGif;
    if (size >= 4 && data[0] == 0x89 && std::memcmp(data + 1, "PNG", 3) == 0) return ImageSignature::kPng;
    return ImageSignature::kNone;
}
