// Sprites and backgrounds named by an http:// or https:// address load in
// the background: the table starts a GET through the download service, the
// image is decoded off the main thread (on the download's own thread) once
// the body is in, and the table fills its slot on the main thread, just
// before the image-loaded event (other-event 60) delivers the result map. The
// HTTP client sits above the sprite and draw modules, so the runner installs
// the service at start-up; without it such a name loads as a missing file
// would.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/graphics/ImageDecoders.h"

inline constexpr int32_t kImageLoadedEvent = 60;
// The request kinds the GET is started with.
inline constexpr int32_t kImageDownloadSprite = 5;
inline constexpr int32_t kImageDownloadBackground = 7;

// What a finished download hands back.
struct ImageDownload {
    const char* url = "";
    int32_t httpStatus = 200;       // 200 when no response came
    const uint8_t* data = nullptr;  // null when no byte arrived
    int32_t size = 0;               // bytes at data
    // Decoded on the download's own thread: the decode may wait there for
    // room in the picture budget, and gives up soon after `abort` reads true.
    bool onWorker = false;
    const std::atomic<bool>* abort = nullptr;
};

// A slot's load waiting for its download, owned by the request.
class ImageDownloadRequest {
public:
    virtual ~ImageDownloadRequest() = default;
    // Decodes the downloaded image into the request, on the thread that
    // received it, before Loaded. The decode touches nothing of the engine's
    // but the memory manager and prints nothing.
    void Decode(const ImageDownload& download);
    // Main thread: fills the slot from the download (decoding it first when
    // Decode has not run), stores the result map's id through mapOut and
    // returns the event number to deliver.
    virtual int32_t Loaded(const ImageDownload& download, int32_t* mapOut) = 0;

protected:
    // Decode's work, once a request: only what the request owns. What it
    // found, for the observer.
    virtual ImageDecodeError DecodeImage(const ImageDownload& download) = 0;
    // Loaded's first step.
    void EnsureDecoded(const ImageDownload& download) {
        if (!m_decoded) Decode(download);
    }

private:
    bool m_decoded = false;
};

// Test seam: called on the thread that decodes a download, with its
// address, as its decode starts (with the download's abort flag, null on the
// main thread) and as it ends (with what it found: kAborted for a decode that
// gave up). Null: nothing is called.
struct ImageDecodeObserver {
    void (*started)(const char* url, const std::atomic<bool>* abort) = nullptr;
    void (*ended)(const char* url, ImageDecodeError outcome) = nullptr;
};
void ImageDownload_SetDecodeObserver(const ImageDecodeObserver* observer);

struct ImageDownloadServices {
    // Marks that a download of a sprite or background started.
    void (*markLoadPending)() = nullptr;
    // Starts a GET of url with the kind and takes the request: Loaded runs
    // when it ends, failed or not, and the request is deleted after, or when
    // it is dropped undelivered (shut-down).
    void (*request)(const char* url, int32_t kind, ImageDownloadRequest* request) = nullptr;
};
// Installs the services (copied); null takes them away.
void ImageDownload_SetServices(const ImageDownloadServices* services);
bool ImageDownload_Available();

// A name beginning "http://" or "https://".
bool ImageDownload_IsUrl(const char* name);
// Marks the load pending and starts the request, which it takes (false and
// the request deleted without a service).
bool ImageDownload_Start(const char* url, int32_t kind, ImageDownloadRequest* request);
// The event's map: "filename" (the address), "id" (the slot's index),
// "http_status" and "status" (-1 when no byte arrived, else 0).
int32_t ImageDownload_ResultMap(const ImageDownload& download, int32_t index);
// A download the loaders take: status 200 with bytes.
bool ImageDownload_Usable(const ImageDownload& download);
