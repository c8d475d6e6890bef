// Which of the window system's size reports belong to an overtaken request:
// by the serial the server numbered a report with against the last
// request's mark, and by the sizes of the requests not answered yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/gl/SDLSizeReports.h"

namespace test_sdl_size_reports {

struct Event {
    bool request;  // a request (mark, size), else a report (serial, size)
    uint64_t serial;
    int32_t width, height;
    bool stale = false;  // a report's verdict
};

struct Case {
    const char* name;
    std::vector<Event> events;
};

Event Ask(uint64_t mark, int32_t w, int32_t h) { return {true, mark, w, h}; }
Event Report(uint64_t serial, int32_t w, int32_t h, bool stale) { return {false, serial, w, h, stale}; }

TEST(SDLSizeReports, AReportFromBeforeTheLastRequestIsStaleAndOneFromOutsideIsNot) {
    const Case cases[] = {
        {"the answer to the only request", {Ask(10, 960, 540), Report(12, 960, 540, false)}},
        {"made before the request reached the server", {Ask(10, 960, 540), Report(9, 1920, 1080, true)}},
        {"a serial of 0 is no order", {Ask(10, 960, 540), Report(0, 960, 540, false)}},
        // Without a window manager: fullscreen, then a window asked in the
        // next frame; the fullscreen's report, made before, comes after.
        {"the fullscreen's late report",
         {Ask(10, 1920, 1080), Ask(20, -1, -1), Ask(30, 960, 540), Report(15, 1920, 1080, true),
          Report(31, 960, 540, false)}},
        // A window manager carries the earlier request out after the later
        // one reached the server: the report is numbered after both.
        {"a manager's late answer to an earlier request",
         {Ask(10, 1920, 1080), Ask(20, -1, -1), Report(25, 1920, 1080, true), Ask(30, 960, 540),
          Report(35, 960, 540, false)}},
        {"the engine's request still to come",
         {Ask(10, 1920, 1080), Ask(20, -1, -1), Report(21, 1920, 1080, true), Report(22, 1200, 700, false)}},
        {"a resize from outside after the answer",
         {Ask(10, 960, 540), Report(11, 960, 540, false), Report(40, 1200, 700, false)}},
        {"a resize from outside to an answered size",
         {Ask(10, 960, 540), Report(11, 960, 540, false), Report(40, 1200, 700, false), Report(41, 960, 540, false)}},
        // A request the window system never answers (the window had the size
        // already) leaves nothing that a later size from outside would meet.
        {"an unanswered request, then sizes from outside",
         {Ask(10, 960, 540), Ask(20, 1280, 720), Report(25, 1000, 600, false), Report(26, 960, 540, false)}},
        {"one request answered twice", {Ask(10, 960, 540), Report(12, 960, 540, false), Report(13, 960, 540, false)}},
        {"requests of one size", {Ask(10, 960, 540), Ask(20, 1920, 1080), Ask(30, 960, 540), Report(31, 960, 540, false),
                                  Report(32, 1920, 1080, false)}},
        {"a mark lower than the last keeps the last",
         {Ask(30, 960, 540), Ask(20, 640, 360), Report(25, 1920, 1080, true)}},
        // Six are kept: the two oldest of eight are forgotten, so a report of
        // one of them counts as a size from outside.
        {"more requests than kept",
         {Ask(1, 100, 100), Ask(2, 200, 200), Ask(3, 300, 300), Ask(4, 400, 400), Ask(5, 500, 500),
          Ask(6, 600, 600), Ask(7, 700, 700), Ask(8, 800, 800), Report(9, 300, 300, true),
          Report(10, 700, 700, true), Report(11, 100, 100, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDLSizeReports reports;
        for (size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            if (e.request) {
                reports.Asked(e.serial, e.width, e.height);
                continue;
            }
            EXPECT_EQ(reports.Stale(e.serial, e.width, e.height), e.stale)
                << "report " << i << ": " << e.width << "x" << e.height << " numbered " << e.serial;
        }
    }
}

TEST(SDLSizeReports, ResetForgetsTheRequests) {
    SDLSizeReports reports;
    reports.Asked(50, 1920, 1080);
    reports.Asked(60, 960, 540);
    reports.Reset();
    EXPECT_FALSE(reports.Stale(5, 1920, 1080));
}

}  // namespace test_sdl_size_reports
