// The sprite and background tables' downloads over the HTTP client.
#include "engine/runner/ImageDownloadServices.h"

#include "engine/sprite/ImageDownloads.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/HttpClient.h"

namespace {

int32_t Completed(HttpRequestContext* record, void* userData, int32_t* mapOut) {
    auto* request = static_cast<ImageDownloadRequest*>(userData);
    ImageDownload download;
    download.url = record->url ? record->url : "";
    download.httpStatus = record->httpStatus;
    download.size = static_cast<int32_t>(HTTP_ReceivedBytes(record));
    download.data = download.size > 0 ? record->block : nullptr;
    return request->Loaded(download, mapOut);
}

// On the download's worker thread: the image is decoded there, so no frame
// waits for it.
// It gives up soon after the abort flag reads true (a shut-down).
void DecodeOnWorker(void* userData, const char* url, int32_t httpStatus, const uint8_t* body, int64_t size,
                    const std::atomic<bool>* abort) {
    ImageDownload download;
    download.url = url ? url : "";
    download.httpStatus = httpStatus;
    download.size = static_cast<int32_t>(size);  // bodies stay below 2 GiB
    download.data = size > 0 ? body : nullptr;
    download.abort = abort;
    download.onWorker = true;
    static_cast<ImageDownloadRequest*>(userData)->Decode(download);
}

void Release(HttpRequestContext* record) {
    delete static_cast<ImageDownloadRequest*>(record->userData);
    record->userData = nullptr;
}

void Request(const char* url, int32_t kind, ImageDownloadRequest* request) {
    HTTP_RequestThen(url, kind, Completed, Release, request, DecodeOnWorker);
}

}  // namespace

void Runner_InstallImageDownloads(bool on) {
    ImageDownloadServices services;
    services.markLoadPending = Async_MarkLoadPending;
    services.request = Request;
    ImageDownload_SetServices(on ? &services : nullptr);
}
