// A download service for the sprite and background tables' tests: it keeps
// every request started (with the load-pending marks before it) and answers
// one when the test says, as the asynchronous walk would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/sprite/ImageDownloads.h"
#include "tests/engine/function/DsMapTestValues.h"

namespace spritetest {

class FakeImageDownloads {
public:
    struct Started {
        std::string url;
        int32_t kind = -1;
        int32_t marksBefore = -1;  // load-pending marks when it started
        ImageDownloadRequest* request = nullptr;
    };
    // The event a request gave when answered.
    struct Answer {
        int32_t event = -1;
        int32_t keys = -1;
        std::string filename;
        double id = -9, httpStatus = -9, status = -9;
    };

    FakeImageDownloads() {
        s_self = this;
        ImageDownloadServices services;
        services.markLoadPending = [] { ++s_self->marks; };
        services.request = [](const char* url, int32_t kind, ImageDownloadRequest* request) {
            s_self->started.push_back({url ? url : "", kind, s_self->marks, request});
        };
        ImageDownload_SetServices(&services);
    }
    ~FakeImageDownloads() {
        ImageDownload_SetServices(nullptr);
        for (Started& s : started) delete s.request;
        s_self = nullptr;
    }
    FakeImageDownloads(const FakeImageDownloads&) = delete;
    FakeImageDownloads& operator=(const FakeImageDownloads&) = delete;

    // Answers request `i` with the status and body (none: no byte arrived);
    // the request goes, as after its delivery, and so does its map.
    Answer Finish(size_t i, int32_t httpStatus, const std::vector<uint8_t>* body) {
        Answer a;
        if (i >= started.size() || !started[i].request) {
            ADD_FAILURE() << "no request " << i;
            return a;
        }
        ImageDownload download;
        download.url = started[i].url.c_str();
        download.httpStatus = httpStatus;
        if (body && !body->empty()) {
            download.data = body->data();
            download.size = static_cast<int32_t>(body->size());
        }
        int32_t map = -1;
        // The real service decodes on the download's thread, then delivers.
        started[i].request->Decode(download);
        a.event = started[i].request->Loaded(download, &map);
        a.keys = DsMap_Get(map) ? DsMap_Get(map)->Size() : -1;
        a.filename = dsmapvalues::MapText(map, "filename");
        a.id = dsmapvalues::MapReal(map, "id");
        a.httpStatus = dsmapvalues::MapReal(map, "http_status");
        a.status = dsmapvalues::MapReal(map, "status");
        DsMap_Destroy(map);
        delete started[i].request;
        started[i].request = nullptr;
        return a;
    }

    std::vector<Started> started;
    int32_t marks = 0;

private:
    static inline FakeImageDownloads* s_self = nullptr;
};

}  // namespace spritetest
